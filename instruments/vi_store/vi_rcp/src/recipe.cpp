// The recipe (vi_rcp/recipe.h): the class, its defaults and lifecycle,
// its colours, the files it names to the environment, and what follows the
// last entry of its section (the items' value types and fields, the form
// and, in a run, the first load of the data file).
#include "qk_comp/compiler.h"
#include "vi_rcp/recipe.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_expr/convert.h"
#include "qk_file/file_ops.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_net/value.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/icons.h"
#include "qk_proc/module.h"
#include "qk_sdi/module.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_arxb/dbf_table.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_store/archiver.h"
#include "vi_store_/icons.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace vi_rcp {

// The position of a name is the index given to ColorSlot, so the order must follow the cl
// constants.
const char* const ColorNames[kRecipeColors] = {"text",           "background",     "ink",        "paper",
                                               "selected_ink",   "selected_paper", "top_shadow", "bottom_shadow"};

namespace {

int gInitRuns = 0;

constexpr DWORD kEvents = 0xFF8F1;
constexpr DWORD kMethods = 0x1E85;
// The shared contexts the three contexts start from.
constexpr std::uint32_t kFormContext = 4;
constexpr std::uint32_t kEditContext = 27;
constexpr std::uint32_t kSelectContext = 26;
constexpr INT kDefaultSide = 100;
constexpr char kDbfExtension[] = "dbf";

// Where the name part of a path starts.
std::size_t NamePart(const char* path) {
  // Either separator may end the directory part, and the later one counts: a/b\c gives 4.
  const char* slash = std::strrchr(path, '/');
  const char* back = std::strrchr(path, '\\');
  const char* last = slash > back ? slash : back;
  return last != nullptr ? std::size_t(last - path) + 1 : 0;
}

}  // namespace

// Looks for a dot in the name part only, so C:/v1.2/mix becomes C:/v1.2/mix.dbf although its
// directory has a dot. An empty name stays empty.
void AddDbfExtension(DWORD high, char* name) {
  if (name[0] == '\0' || std::strchr(name + NamePart(name), '.') != nullptr) return;
  const std::size_t n = std::strlen(name);
  // n + 4 is where the terminator would land. If that is past high, the name is left as it is, not
  // cut short.
  if (n + 1 + std::strlen(kDbfExtension) > high) return;
  name[n] = '.';
  // The size of the array includes its terminator, so the name ends properly.
  std::memcpy(name + n + 1, kDbfExtension, sizeof kDbfExtension);
}

void Init_() {
  // Repeated calls end here, with gInitRuns carrying the state between them.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  qk_desc::Init_();
  vi_store_::Init_();
  vi_arxb::Init_();
  qk_arcom::Init_();
  qk_ardt::Init_();
  qk_comp::Init_();
  vdlg::Init_();
  qk_proc::Init_();
  qk_serv::Init_();
  qk_keyw::Init_();
  qk_file::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_odbc::Init_();
  qk_odbc_::Init_();
  qk_sdi::Init_();
  vstock::Init_();
}

qk_vinst::CInstrument* MakeRecipe() { return new CRecipe; }

// --- The instrument ----------------------------------------------------------------------------

CRecipe::CRecipe() {
  SystemMethods = kMethods;
  SystemEvents = kEvents;
  // SetDefaults frees the expressions before it clears them, so those pointers must already be
  // null when the constructor body starts. An expression member added to its list needs an initial
  // value in the class.
  SetDefaults();
}

CRecipe::~CRecipe() {
  DisposeItems();
  receivers.DisposeList();
  DoneWinFriends();
}

// With the reference empty, SetOutput passes over this output.
void CRecipe::FreeOutput(TOutput& output) {
  output.reference = qk_expr::kEmptyReference;
  FreeExpression(output.index);
}

void CRecipe::DisposeItems() {
  // The form goes first, while the items it was built from still exist.
  DisposeForm();
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    FreeExpression(item->inputExpr);
    FreeOutput(item->output);
    qk_def::DoneValue(&item->value);
    // The field belongs to the table, so the pointer is dropped and not freed.
    item->field = nullptr;
  }
  items.DisposeList();
}

// Used by the constructor and by Done, so it both releases what an earlier section left and sets
// the starting state.
void CRecipe::SetDefaults() {
  Rect = {0, 0, kDefaultSide, kDefaultSide};
  dataFileSpec[0] = dataFile[0] = paneFile[0] = '\0';
  dataFileConst = paneFileConst = kNoConst;
  std::memset(dataViewId, 0, sizeof dataViewId);
  for (qk_expr::TExprTreeRecord** e : {&recordNumberExpr, &createRecordExpr, &deleteRecordExpr, &dataUpdateExpr,
                                       &fileUpdateExpr, &inputModeExpr})
    FreeExpression(*e);
  for (TOutput* o : {&recordSetOut, &recordsCountOut, &dataUpdatedOut, &fileUpdatedOut}) FreeOutput(*o);
  DisposeItems();
  receivers.DisposeList();
  vi_store::CopySharedContext(formGC, kFormContext);
  vi_store::CopySharedContext(editGC, kEditContext);
  vi_store::CopySharedContext(selectGC, kSelectContext);
  formGC.Flags = editGC.Flags = selectGC.Flags = 0;
  table.SetFileRedirection(PRed);
  copyData = false;
  // Armed from the start, so the first true request already moves the file.
  fileUpdateArmed = true;
  // Direct use may open message boxes; Invoke turns this off for the length of a call.
  interactive = true;
  paneView = nullptr;
  formView = nullptr;
  eventIds[evOnGetRecipe] = eventIds[evOnSetRecipe] = qk_vinst::kNoMethod;
}

void CRecipe::Done() {
  Hide();
  // Drops the items, and with them their pointers into the table's fields, before the table itself
  // is ended. The expressions are freed here as well; the destructor does not do it.
  SetDefaults();
  table.Done();
  CInstrument::Done();
}

void CRecipe::DoneWinFriends() {
  EndView(menuBar);
  EndView(toolBox);
  EndView(statusBar);
  EndView(browser);
}

bool CRecipe::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  const bool ok = CInstrument::Initialize(state, errHigh, errBuf);
  // Gives the count output a value at the start, before any record is added or deleted.
  if (ok) PublishCount();
  return ok;
}

void CRecipe::InitInstrument() { BuildForm(); }

// --- Colours -----------------------------------------------------------------------------------

vgr::TColor* CRecipe::ColorSlot(DWORD index) {
  switch (index) {
    case clText: return &formGC.InkColor;
    case clBackground: return &formGC.PaperColor;
    case clInk: return &editGC.InkColor;
    case clPaper: return &editGC.PaperColor;
    case clSelectedInk: return &selectGC.InkColor;
    case clSelectedPaper: return &selectGC.PaperColor;
    case clTopShadow: return &editGC.TShadow;
    case clBottomShadow: return &editGC.BShadow;
    default: return nullptr;
  }
}

vgr::TColor CRecipe::DefaultColor(DWORD index) const {
  // Fresh copies of the shared contexts, so the answer does not depend on colours set since.
  vgr::TGContext form, edit, select;
  vi_store::CopySharedContext(form, kFormContext);
  vi_store::CopySharedContext(edit, kEditContext);
  vi_store::CopySharedContext(select, kSelectContext);
  switch (index) {
    case clText: return form.InkColor;
    case clBackground: return form.PaperColor;
    case clInk: return edit.InkColor;
    case clPaper: return edit.PaperColor;
    case clSelectedInk: return select.InkColor;
    case clSelectedPaper: return select.PaperColor;
    case clTopShadow: return edit.TShadow;
    case clBottomShadow: return edit.BShadow;
    default: return 0;
  }
}

namespace {

INT ColorIndex(DWORD nameHigh, const char* name) {
  if (name == nullptr) return -1;
  // The length is bounded by nameHigh, so the name may come without a terminator. The match is
  // exact, including case.
  const std::size_t n = ::strnlen(name, std::size_t(nameHigh) + 1);
  for (DWORD i = 0; i < kRecipeColors; ++i)
    if (std::strlen(ColorNames[i]) == n && std::strncmp(ColorNames[i], name, n) == 0) return INT(i);
  return -1;
}

}  // namespace

void CRecipe::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // Blinking colours are not supported: setting one does nothing, and reading one gives 0.
  if (blink) return;
  const INT i = ColorIndex(nameHigh, colorName);
  if (i < 0) return;
  *ColorSlot(DWORD(i)) = color;
  // The form's context holds the text colour twice, and both must agree.
  if (i == clText) formGC.TextColor = color;
  if (i == clTopShadow || i == clBottomShadow) {
    // The selected items share the editor's shadows. The alternative shadow colours are derived
    // from these, so they are brought up to date in both contexts.
    selectGC.TShadow = editGC.TShadow;
    selectGC.BShadow = editGC.BShadow;
    vgr::UpdateShadowAltColors(&editGC);
    vgr::UpdateShadowAltColors(&selectGC);
  }
  InvalidateView();
}

DWORD CRecipe::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  if (blink) return 0;
  const INT i = ColorIndex(nameHigh, colorName);
  return i < 0 ? 0 : *ColorSlot(DWORD(i));
}

// --- Files for the environment -----------------------------------------------------------------

bool CRecipe::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  // Index 0 names the data file and 1 the pane file. A capacity of 0 is refused because capacity -
  // 1 would wrap.
  if (kind != 0 || index > 1 || capacity == 0) return false;
  char name[kFileHigh + 1] = "";
  rtbase::StrAssign(kFileHigh, name, kFileHigh, index == 0 ? dataFile : paneFile);
  // The extension is added to a local copy, so dataFile itself keeps the name as it was given.
  if (index == 0) AddDbfExtension(kFileHigh, name);
  char* buffer = reinterpret_cast<char*>(&out);
  rtbase::StrAssign(capacity - 1, buffer, kFileHigh, name);
  buffer[capacity - 1] = '\0';
  return true;
}

// --- End of reading ----------------------------------------------------------------------------

DWORD CRecipe::ValueTypeOf(const CRecipeItem& item) {
  const DWORD outputType =
      item.output.reference == qk_expr::kEmptyReference ? 0 : GetDataElementType(item.output.reference);
  switch (item.type) {
    // A numeric item takes over the type of its output if that is numeric, so the value is sent
    // without conversion. With no output or a non-numeric one it is a long real.
    case itNumeric: return outputType != 0 && qk_arcom::IsNumericValueType(outputType) ? outputType : qk_def::vtLongReal;
    case itLogical: return qk_def::vtBoolean;
    // A date is kept as a number only for a long real output, otherwise as text; GetRecipe
    // converts between the two.
    case itDate: return outputType == qk_def::vtLongReal ? qk_def::vtLongReal : qk_def::vtString;
    default: return qk_def::vtString;
  }
}

// Finds the fields again by name, leaving null where the table has none. It is needed after each
// step that may have rebuilt the table's fields, since the items hold plain pointers to them.
void CRecipe::RebindFields() {
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    vi_arxb::CDBFField* field = nullptr;
    item->field = table.FindField(kItemNameHigh, item->name, field) ? field : nullptr;
  }
}

// Drops all records and builds the fields from the items in list order. The table is left without
// a record, so the callers append one afterwards.
void CRecipe::DefineTable() {
  table.Reset();
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    INT type = item->type;
    item->field = table.AddField(kItemNameHigh, item->name, type, item->length, item->decPlaces);
  }
  if (!items.IsEmpty()) (void)table.CheckStructure();
}

// Also binds the items to the fields it finds. Type, length and decimals must agree for each item;
// the order of the fields does not matter.
bool CRecipe::TableMatchesItems() {
  RebindFields();
  DWORD matched = 0;
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    const vi_arxb::CDBFField* f = item->field;
    if (f == nullptr || f->Type != item->type || f->Length != item->length || f->Decimals != item->decPlaces)
      return false;
    ++matched;
  }
  // Refuses a file with extra fields: 3 items against 4 fields is no match, though each item was
  // found.
  return matched == table.FieldCount;
}

// Called by ReadSelf with its buffer: an item whose field the table
// refuses fails the section with the table's message.
bool CRecipe::ReadFinished(DWORD high, char* err) {
  table.Reset();
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    item->control = nullptr;
    qk_def::DoneValue(&item->value);
    const DWORD type = ValueTypeOf(*item);
    // The value gets its final type now, as GetRecipe later reads the type from it to know what to
    // convert to.
    if (type == qk_def::vtString) qk_def::SetValueString(&item->value, 0, "");
    else qk_expr::SetValueType(&item->value, type, 0, nullptr);
    INT fieldType = item->type;
    item->field = table.AddField(kItemNameHigh, item->name, fieldType, item->length, item->decPlaces);
    if (item->field == nullptr) {
      char message[vi_arxb::kLastErrorHigh + 1] = "";
      table.GetLastError(vi_arxb::kLastErrorHigh, message);
      // The items handled before this one already point to fields that the reset removes, so they
      // are bound again, which leaves them null.
      table.Reset();
      RebindFields();
      return vi_frame::Refuse(high, err, vi_arxb::kLastErrorHigh, message);
    }
  }
  if (!items.IsEmpty()) (void)table.CheckStructure();
  NewRect(Rect);
  // The form must exist before the first record is put into it below.
  BuildForm();
  if (CompiledForRun()) {
    // A file that cannot be opened or has other fields is no error here: the run starts with an
    // empty table and one blank record.
    if (!table.Open(kFileHigh, dataFile) || !TableMatchesItems()) {
      DefineTable();
      (void)table.AppendRecord();
    } else {
      RecordToValues();
      ValuesToForm();
    }
    RebindFields();
  }
  return true;
}

}  // namespace vi_rcp
