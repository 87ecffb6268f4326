// The sql instrument's life (construction, defaults, the sheet and its
// container, initialisation and finalisation, the colours by name, Done)
// and the 13 events its procedures, jobs, reports and sheet fire.
#include <algorithm>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_main/log.h"
#include "qk_net/value.h"
#include "qk_tool/instrument_views.h"
#include "rtbase/str.h"
#include "vi_query/sql_instrument.h"
#include "vi_query/sql_sheet.h"
#include "vi_query_/texts.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vscreen.h"

namespace vi_query {

// Each letter after the # stands for one argument and one word of the names: s is filled with
// SetValueString, R with SetValueLongReal, C with SetValueCard32. So "#sRR" goes with "Name Row
// Column", and CallOnCellSelect must fill exactly these three values in this order.
const TSqlProcedureRecord kEventRecords[kEventCount] = {
    {"OnOpenDatabase#s", "Name"},
    {"OnCloseDatabase#s", "Name"},
    {"OnExecuteCommand#s", "Name"},
    {"OnOpenRecordset#s", "Name"},
    {"OnCloseRecordset#s", "Name"},
    {"OnRequery#s", "Name"},
    {"OnTableSelect#s", "Name"},
    {"OnQuerySelect#s", "Name"},
    {"OnRecordsetSelect#s", "Name"},
    {"OnRowSelect#sR", "Name Row"},
    {"OnCellSelect#sRR", "Name Row Column"},
    {"OnColumnSelect#ssR", "Name ColumnName ColumnIndex"},
    {"OnError#Cs", "ErrorCode ErrorMessage"},
};

namespace {

// These are highest indexes, not sizes: a buffer is declared with one more, so 79 gives 80 bytes
// with room for the terminating zero.
constexpr DWORD kEventErrorHigh = 255;
constexpr DWORD kCaptionHigh = 79;
constexpr DWORD kLogLineHigh = 79;
// The final flag byte of the instrument's own context.
constexpr std::uint8_t kOwnContextFlag = 1;

// Gives null until the stock contexts are ready, so an instrument made before that keeps the
// Colors it has. Callers must test the result.
const vgr::TGContext* StockContext(std::uint32_t kind) {
  return vcore::StockContextsReady() ? qk_tool::GetPQKGContext(kind) : nullptr;
}

// Empties the list from its head. Each element is unlinked before it is ended and deleted, so the
// list never points to freed storage, and the head is read anew on each round.
void DisposeCommands(vlist::CBList& list) {
  while (list.first != nullptr) {
    vlist::CBListElem* e = list.first;
    list.Locate(e);
    list.Remove();
    auto* c = static_cast<vi_odbc::CCommand*>(e);
    c->Done();
    delete c;
  }
}

}  // namespace

// The base's options are extended rather than replaced. The sheet pointer is still null when
// SetDefaults runs here, so its last step, clearing the sheet, is skipped.
CSQLInstrument::CSQLInstrument() {
  Connection = new vi_odbc::CODBC;
  Options |= kSqlViewOptions;
  SystemEvents = kSqlSystemEvents;
  SystemMethods = kSqlSystemMethods;
  std::fill(std::begin(EventIds), std::end(EventIds), kNoEvent);
  EventHandler.Attach(this);
  w32::InitializeCriticalSection(&TraceLock);
  SetDefaults();
}

// Done leaves Connection null, which marks an instrument that has already ended. Without the test
// TraceLock would be deleted a second time. The qualified name states that this class's Done runs,
// as virtual dispatch in a destructor would not reach a derived one.
CSQLInstrument::~CSQLInstrument() {
  if (Connection != nullptr) CSQLInstrument::Done();
}

// Serves both the constructor and Done, so it must work without a sheet as well as with filled
// command lists and a live sheet. It does not touch the connection, the container or the trace
// lists, which Done ends itself.
void CSQLInstrument::SetDefaults() {
  NewRect(view::TRect{0, 0, kDefaultWidth, kDefaultHeight});
  if (vcore::StockContextsReady())
    if (vgr::TGContext* own = MakeOwnContext(kOwnContextKind)) own->Flags = kOwnContextFlag | vgr::gcOwned;
  DataSourceFile[0] = UserName[0] = SettingsFile[0] = 0;
  // The whole array is zeroed, not just its first character, so that no part of an earlier
  // password stays in memory.
  std::memset(Password, 0, sizeof Password);
  DataSourceConst = UserNameConst = PasswordConst = SettingsFileConst = qk_vinst::kLiteralConst;
  Look = 0;
  CellEffect = dv_leaf::ceFlat;
  QueryOptions = 0;
  Busy = 0;
  DisposeCommands(Commands);
  DisposeCommands(RecordsetDefinitions);
  // Colors is a copy by value, so later changes to it leave the shared context alone. Its font
  // comes from a second stock context, and its flags are cleared so that the shared context's
  // flags are not carried over.
  if (const vgr::TGContext* shared = StockContext(kColorContextKind)) Colors = *shared;
  if (const vgr::TGContext* font = StockContext(kFontContextKind)) Colors.Font = font->Font;
  Colors.Flags = 0;
  LookSettings.Done();
  Debug = 0;
  std::fill(std::begin(EventIds), std::end(EventIds), kNoEvent);
  if (Sheet != nullptr) Sheet->Clear();
}

// Can be called again: the earlier container and sheet are ended first. It always answers true and
// leaves the error buffer untouched.
bool CSQLInstrument::CreateSheet(const view::TRect& rect, DWORD errHigh, char* errBuf) {
  (void)errHigh, (void)errBuf;
  NewRect(rect);
  char caption[kCaptionHigh + 1] = {};
  if (WinTitle != nullptr && WinTitle[0] != 0)
    rtbase::StrAssign(kCaptionHigh, caption, kCaptionHigh, WinTitle);
  else
    rtbase::StrAssign(kCaptionHigh, caption, sizeof Name.Text - 1, Name.Text);
  // The container's end takes the sheet with it, so the sheet is not deleted here. Its pointer
  // must still be cleared, because other methods test it to see whether a sheet exists.
  if (Container != nullptr) {
    Container->Done();
    delete Container;
    Container = nullptr;
    Sheet = nullptr;
  }
  Sheet = new CSQLSheet;
  // Setup comes before ApplyOwnColors, which writes straight into the sheet's graphics context,
  // and before the container takes the sheet in.
  Sheet->Setup(vcore::TRect{0, 0, Rect.w, Rect.h}, kCaptionHigh, caption, this);
  ApplyOwnColors();
  Container = new vdata::CDataContainer;
  Container->Init(vcore::TRect{0, 0, Rect.w, Rect.h}, Sheet);
  Container->ContainerOptions = kContainerMode;
  Register(Container);
  return true;
}

// Needs a sheet that has been set up. The alternative shadow colours are derived from TShadow and
// BShadow, so they are updated after both are set.
void CSQLInstrument::ApplyOwnColors() {
  Sheet->SetFont(Colors.Font, Colors.TextColor, true);
  Sheet->gc->PaperColor = Colors.PaperColor;
  Sheet->gc->TShadow = Colors.TShadow;
  Sheet->gc->BShadow = Colors.BShadow;
  Sheet->gc->InkColor = Colors.InkColor;
  vgr::UpdateShadowAltColors(Sheet->gc);
}

void CSQLInstrument::Done() {
  // First of all: nothing else may use the connection a worker runs on.
  TSQLJob* ended = LeaveJob();
  // Runs while the sheet still exists and, unless a running job took it along, the connection too.
  // Clearing the sheet releases recordsets whose statements belong to that connection.
  SetDefaults();
  if (Container != nullptr) {
    Container->Done();
    delete Container;
    Container = nullptr;
    Sheet = nullptr;
  }
  // The window goes before the job whose completion it was sent.
  EventHandler.Done();
  // The job goes before the connection, since freeing its recordset may still use the connection
  // they share. LeaveJob returns only ended jobs, and those do not own the connection, so the
  // delete below is the only one.
  FreeJob(ended);
  delete Connection;
  Connection = nullptr;
  {
    // The trace lists are emptied under their lock, and the lock is deleted only after it has been
    // left.
    w32::EnterCriticalSection(&TraceLock);
    ClearTraceList(TraceList, false);
    ClearTraceList(ErrorTraceList, false);
    w32::LeaveCriticalSection(&TraceLock);
  }
  w32::DeleteCriticalSection(&TraceLock);
  qk_vinst::CInstrument::Done();
}

void CSQLInstrument::PaintView() { vgr::Rectangle(0, 0, Rect.w, Rect.h); }

void CSQLInstrument::InitInstrument() { CreateSheet(Rect, 0, nullptr); }

// Changes the sheet's own context and not Colors, so a sheet created again starts from Colors.
// Blinking colours are ignored, and an unknown name changes no colour but still repaints.
void CSQLInstrument::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  if (blink || Sheet == nullptr) return;
  // The length is bounded by nameHigh, so the name may fill its buffer without a terminating zero.
  const std::string_view name(colorName, rtbase::StrLength(nameHigh, colorName));
  vgr::TGContext& gc = *Sheet->gc;
  if (name == "text") {
    Sheet->SetFont(Sheet->SheetFont(), color, true);
  } else if (name == "background") {
    gc.PaperColor = color;
  } else if (name == "top_shadow" || name == "bottom_shadow") {
    (name == "top_shadow" ? gc.TShadow : gc.BShadow) = color;
    vgr::UpdateShadowAltColors(&gc);
  } else if (name == "line") {
    gc.InkColor = color;
  }
  Sheet->InvalidateView();
}

// Answers 0xFFFFFFFF when there is no colour to give: for a blinking colour, without a sheet, or
// for an unknown name.
DWORD CSQLInstrument::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (blink || Sheet == nullptr) return 0xFFFFFFFF;
  const std::string_view name(colorName, rtbase::StrLength(nameHigh, colorName));
  const vgr::TGContext& gc = *Sheet->gc;
  if (name == "text") return gc.TextColor;
  if (name == "background") return gc.PaperColor;
  if (name == "top_shadow") return gc.TShadow;
  if (name == "bottom_shadow") return gc.BShadow;
  if (name == "line") return gc.InkColor;
  return 0xFFFFFFFF;
}

// Tries GetFullPath first and, for a file that may not exist yet, Resolve. An answer with an empty
// path counts as a failure. If nothing is found, the text is returned as written, so the open that
// follows fails or succeeds on the user's own text.
std::string CSQLInstrument::LocatePath(const char* text, bool forNewFile) {
  char path[kPathHigh + 1] = {};
  const DWORD n = rtbase::StrLength(kPathHigh, text);
  if (PRed != nullptr && PRed->GetFullPath(n, text, kPathHigh, path) && path[0] != 0) return path;
  if (forNewFile && PRed != nullptr && PRed->Resolve(n, text, kPathHigh, path) && path[0] != 0) return path;
  return text;
}

void CSQLInstrument::NameLookSettings() {
  LookSettings.CreateSection(sizeof kQkSqlSection - 1, kQkSqlSection);
  LookSettings.SetKeyStr(sizeof kQkSqlNameKey - 1, kQkSqlNameKey, rtbase::StrLength(sizeof Name.Text - 1, Name.Text),
                         Name.Text);
}

// The sheet gets its connection before SetData, which builds its contents from it, and the look is
// read last, onto the sheet as filled. CompleteJob calls this after a successful asynchronous
// open.
void CSQLInstrument::DatabaseOpened() {
  if (Sheet == nullptr) return;
  Sheet->Connection = Connection;
  Sheet->SetData();
  char message[kSettingsMessageHigh + 1] = {};
  Sheet->ReadSettings(LookSettings, kSettingsMessageHigh, message);
}

// Opens the data source on the calling thread, unlike the OpenDatabase job. Without a data source
// file it succeeds with nothing opened, no settings read and no event fired. Only a failure of the
// base or of the connection makes it fail.
bool CSQLInstrument::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!qk_vinst::CInstrument::Initialize(state, errHigh, errBuf)) return false;
  if (DataSourceFile[0] == 0) return true;
  const std::string path = LocatePath(DataSourceFile, false);
  if (!Connection->Init(false, kPathHigh, path.c_str(), kLoginHigh, UserName, kLoginHigh, Password, this)) {
    // The error text is taken from the connection, which stays in place after the failure and is
    // deleted by Done.
    Connection->GetLastError(errHigh, errBuf);
    return false;
  }
  if (Sheet != nullptr) {
    Sheet->Connection = Connection;
    Sheet->SetData();
    if (SettingsFile[0] != 0) {
      const std::string file = LocatePath(SettingsFile, true);
      // A settings file that cannot be read does not stop the start: the settings begin empty
      // under the resolved name and the log gets a line. The look is applied to the sheet only
      // when the file was read.
      if (LookSettings.Init(DWORD(file.size()), file.c_str())) {
        char message[kSettingsMessageHigh + 1] = {};
        Sheet->ReadSettings(LookSettings, kSettingsMessageHigh, message);
      } else {
        // A new file is written at the end under this name.
        LookSettings.Create(0, "", DWORD(file.size()), file.c_str());
        std::string line = std::string(vi_query_::_CannotOpenFile) + " " + SettingsFile;
        // The line is cut to 79 characters, so a long file name loses its end rather than the
        // message its beginning.
        if (line.size() > kLogLineHigh) line.resize(kLogLineHigh);
        AddLogMessage(qk_vinst::lkError, true, DWORD(line.size()), line.c_str());
      }
    }
    // Comes after the file was read or the empty text created, since either one sets the contents
    // of LookSettings anew.
    NameLookSettings();
  }
  // Fired last, so that a handler finds the sheet filled and its look restored.
  CallOnOpenDatabase();
  return true;
}

// The failure flag goes only to the base: the look is saved after a failed run too. Without a
// settings file nothing is written, and without a sheet the settings are saved as they stand.
void CSQLInstrument::Finalize(bool failure) {
  qk_vinst::CInstrument::Finalize(failure);
  if (SettingsFile[0] == 0) return;
  char message[kSettingsMessageHigh + 1] = {};
  if (Sheet != nullptr) Sheet->WriteSettings(LookSettings, kSettingsMessageHigh, message);
  LookSettings.Save();
}

// Answers for kind 0 only, with index 0 for the data source and 1 for the settings file. The
// parameter out is the first byte of a text buffer, which must have room for kPathHigh bytes with
// the terminating zero.
bool CSQLInstrument::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  (void)capacity;
  if (kind != 0 || index > 1) return false;
  rtbase::StrAssign(kPathHigh - 1, reinterpret_cast<char*>(&out), kPathHigh, index == 0 ? DataSourceFile : SettingsFile);
  return true;
}

// --- Recordset looks ---------------------------------------------------------------------------

void CSQLInstrument::ReadRecordsetSettings(DWORD high, const char* name) {
  if (Sheet == nullptr) return;
  vscan::CTextScanner fresh;
  fresh.Create(0, "", 0, "");
  // The sheet is given a text holding this one section, so the looks of other tables are not read
  // again. Without a stored section the recordset keeps the look it has.
  if (!CopySheetSection(LookSettings, fresh, high, name)) return;
  char message[kSettingsMessageHigh + 1] = {};
  Sheet->ReadSettings(fresh, kSettingsMessageHigh, message);
}

// The sheet can only write all its looks at once, so they go to a temporary text, from which this
// recordset's section alone is copied. The other sections of LookSettings stay as they are, and
// the file changes only when Finalize saves.
void CSQLInstrument::WriteRecordsetSettings(DWORD high, const char* name) {
  if (Sheet == nullptr) return;
  vscan::CTextScanner fresh;
  fresh.Create(0, "", 0, "");
  char message[kSettingsMessageHigh + 1] = {};
  Sheet->WriteSettings(fresh, kSettingsMessageHigh, message);
  CopySheetSection(fresh, LookSettings, high, name);
}

void CSQLInstrument::DeleteRecordsetSettings(DWORD high, const char* name) {
  const std::string section =
      std::string(kSheetSectionPrefix) + std::string(name, rtbase::StrLength(high, name));
  // The name is cut at kSectionNameHigh characters, counted with the prefix.
  LookSettings.DeleteSection(DWORD(std::min<std::size_t>(section.size(), kSectionNameHigh)), section.c_str());
}

// --- Events ------------------------------------------------------------------------------------

void CSQLInstrument::CallEvent(int event, qk_def::TValue* arguments, DWORD count) {
  // An event without a handler has the id kNoEvent and is skipped, but its arguments are still
  // released at the end. CallEvent owns them in both cases, so callers must not release them
  // again.
  const std::int32_t id = EventIds[event];
  if (id != kNoEvent) {
    qk_def::TValue result{};
    char text[kEventErrorHigh + 1] = {};
    if (!Invoke(DWORD(id), arguments, result, kEventErrorHigh, text))
      qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text),
                            text);
    qk_def::DoneValue(&result);
  }
  for (DWORD i = 0; i < count; ++i) qk_def::DoneValue(&arguments[i]);
}

void CSQLInstrument::CallNameEvent(int event, DWORD high, const char* name) {
  qk_def::TValue a[1] = {};
  qk_def::SetValueString(&a[0], high, name);
  CallEvent(event, a, 1);
}

// Needs a live connection, which it asks for the name. CallOnCloseDatabase is given the name by
// its caller instead.
void CSQLInstrument::CallOnOpenDatabase() {
  char name[kDatabaseNameHigh + 1] = {};
  Connection->GetDatabaseName(kDatabaseNameHigh, name);
  CallNameEvent(evOpenDatabase, kDatabaseNameHigh, name);
}

void CSQLInstrument::CallOnCloseDatabase(DWORD high, const char* name) { CallNameEvent(evCloseDatabase, high, name); }
void CSQLInstrument::CallOnExecuteCommand(DWORD high, const char* name) {
  CallNameEvent(evExecuteCommand, high, name);
}
void CSQLInstrument::CallOnOpenRecordset(DWORD high, const char* name) { CallNameEvent(evOpenRecordset, high, name); }
void CSQLInstrument::CallOnCloseRecordset(DWORD high, const char* name) {
  CallNameEvent(evCloseRecordset, high, name);
}
void CSQLInstrument::CallOnRequery(DWORD high, const char* name) { CallNameEvent(evRequery, high, name); }
void CSQLInstrument::CallOnTableSelect(DWORD high, const char* name) { CallNameEvent(evTableSelect, high, name); }
void CSQLInstrument::CallOnQuerySelect(DWORD high, const char* name) { CallNameEvent(evQuerySelect, high, name); }
void CSQLInstrument::CallOnRecordsetSelect(DWORD high, const char* name) {
  CallNameEvent(evRecordsetSelect, high, name);
}

void CSQLInstrument::CallOnRowSelect(DWORD high, const char* name, DWORD row) {
  qk_def::TValue a[2] = {};
  qk_def::SetValueString(&a[0], high, name);
  // Rows and columns travel as reals. A double holds every 32-bit number exactly, so even
  // 4294967295 arrives unchanged.
  qk_def::SetValueLongReal(&a[1], double(row));
  CallEvent(evRowSelect, a, 2);
}

void CSQLInstrument::CallOnCellSelect(DWORD high, const char* name, DWORD row, DWORD column) {
  qk_def::TValue a[3] = {};
  qk_def::SetValueString(&a[0], high, name);
  qk_def::SetValueLongReal(&a[1], double(row));
  qk_def::SetValueLongReal(&a[2], double(column));
  CallEvent(evCellSelect, a, 3);
}

// The column's name comes before its index, as the signature "#ssR" demands.
void CSQLInstrument::CallOnColumnSelect(DWORD high, const char* name, DWORD columnHigh, const char* column,
                                        DWORD index) {
  qk_def::TValue a[3] = {};
  qk_def::SetValueString(&a[0], high, name);
  qk_def::SetValueString(&a[1], columnHigh, column);
  qk_def::SetValueLongReal(&a[2], double(index));
  CallEvent(evColumnSelect, a, 3);
}

// The code is passed as a 32-bit cardinal, not as a real like the row and column numbers, to match
// the C in "#Cs".
void CSQLInstrument::CallOnError(DWORD code, DWORD high, const char* text) {
  qk_def::TValue a[2] = {};
  qk_def::SetValueCard32(&a[0], code);
  qk_def::SetValueString(&a[1], high, text);
  CallEvent(evError, a, 2);
}

}  // namespace vi_query
