// The editors of the drivers section: the known drivers, the cells of a
// driver and their editors and write-back, the list sheet and the single
// sheet, the editors around them, their tool boxes and their makers.
#include "qk_di/drivers_editor.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_data/channel.h"
#include "qk_di/completeness.h"
#include "qk_di/driver_file.h"
#include "qk_di/editor_makers.h"
#include "qk_di/icons.h"
#include "qk_di/kinds.h"
#include "qk_di/module.h"
#include "qk_di/settings.h"
#include "qk_di/texts.h"
#include "qk_di/tree_editing.h"
#include "qk_di/tree_viewer.h"
#include "qk_di/values.h"
#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "qk_sdi_/sdi_.h"
#include "qk_tool/file_paths.h"
#include "qk_tool/set_path_window.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "w32/codepage.h"

using namespace qk::literals;

namespace qk_didrv {

namespace {

using qk_data::CDriversTreeElem;

const char* const kDescription =
    "Ovladače slouží pro obsluhu V/V zařízení. Každý ovladač musí mít definováno jméno, mapovací a "
    "parametrický soubor."_cz;
const char* const kMenuConfigure = "Konfigurovat ovladač"_cz;
const char* const kMenuDocumentation = "Dokumentace";
const char* const kValueExpected = "<očekávána hodnota>"_cz;
const char* const kParameterTitle = "Parametr";
const char* const kValueTitle = "Hodnota";
// The cells' titles (columns of the list, rows of the single sheet).
const char* const kCellTitles[kDriverCells + 1] = {
    "", "Jméno"_cz, "Ovladač"_cz, "Mapovací soubor"_cz, "Parametrický soubor"_cz, "Skrytý"_cz};
// The list's columns: width mode, content flags, text limit.
struct TColumn {
  // One entry per list column, indexed by the cell number; entry 0 is a filler because cells count
  // from 1.
  DWORD widthMode;
  DWORD flags;
  DWORD limit;
};
// DS_GetColumnInfo adds this flag to the flags of every list column, so the table above leaves it
// out.
constexpr DWORD kEveryColumnFlag = 1u << 5;
constexpr DWORD kHiddenColumnKind = dv_leaf::wmMaximal;
constexpr DWORD kHiddenColumnFlags = 16;
constexpr DWORD kNameLimit = 64;
constexpr DWORD kFileLimit = 260;
const TColumn kColumns[kDriverCells + 1] = {{},
                                            {dv_leaf::wmStandard, 0, kNameLimit},
                                            {dv_leaf::wmStandard, 0, kNameLimit},
                                            {dv_leaf::wmStandard, 0, kFileLimit},
                                            {dv_leaf::wmStandard, 0, kFileLimit},
                                            {kHiddenColumnKind, kHiddenColumnFlags, 0}};
// The single sheet's columns.
constexpr DWORD kParameterColumnKind = dv_leaf::wmOptimal;
constexpr DWORD kParameterColumnFlags = 20;
constexpr DWORD kParameterLimit = 64;
constexpr DWORD kValueLimit = 255;
constexpr DWORD kToolGap = 8;
constexpr DWORD kToolGroup = 2;
constexpr DWORD kEditorGroup = qk_dicom::kDataPageSaved;
// The engine's system section that drivers are named in.
constexpr DWORD kSystemSectionKind = 4;
// A "High" constant is the greatest number of characters, so buffers are declared one longer for
// the terminator.
constexpr DWORD kMessageHigh = 255;
constexpr DWORD kIdHigh = 63;
constexpr DWORD kKnownNameHigh = 63;

// The bound is so large that it does not limit real texts; s must therefore be terminated and not
// null.
DWORD Len(const char* s) { return rtbase::StrLength(0xFFFFFFFEu, s); }

// Copies into a fixed buffer. high is the buffer's size without the terminator, and it must match
// the array passed.
void Assign(DWORD high, char* to, const std::string& text) {
  rtbase::StrAssign(high, to, DWORD(text.size()), text.c_str());
}

// For fixed fields and texts from outside: null gives an empty string, and reading stops at high
// even if no terminator was met.
std::string Bounded(DWORD high, const char* text) {
  return text == nullptr ? std::string() : std::string(text, rtbase::StrLength(high, text));
}

// Removes blanks and tabs at both ends only, so " a b " becomes "a b"; a text of blanks alone
// becomes empty.
std::string Trimmed(std::string t) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!t.empty() && blank(t.front())) t.erase(0, 1);
  while (!t.empty() && blank(t.back())) t.pop_back();
  return t;
}

// Accepts both separators: "C:\x\a.dmf" gives "a.dmf". A path that ends in a separator gives an
// empty name.
std::string FileNamePart(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The name without its last extension, in lower case.
std::string LibraryStem(const std::string& path) {
  // The directory goes first, so a dot in a folder name is not taken for the extension.
  // "C:\v1.2\Abc.DLL" becomes "abc", and "a.b.dll" becomes "a.b".
  std::string name = FileNamePart(path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  // Lower case follows code page 1250, so accented Czech letters compare without regard to case
  // too.
  for (char& c : name) c = w32::ToLower1250(c);
  return name;
}

// The separators as the characters the name box refuses (code 0 ends the
// text anyway).
std::string RefusedNameChars() {
  // The separators are a set of bits, one per character code: code 46 is bit 6 of byte 5, since 46
  // / 8 = 5 and 46 % 8 = 6.
  std::string out;
  for (unsigned c = 1; c < 256; ++c)
    if ((qk_dicom::cSeparatorsAndDelimiters[c / 8] >> (c % 8)) & 1u) out += char(c);
  return out;
}

// Gives null both for no driver and for a driver without its data, so callers need a single test.
qk_data::TDriverReadData* Data(CDriversTreeElem* d) { return d != nullptr ? d->PReadData : nullptr; }

// The drivers of the identifier tree in their order: sections and the
// elements of sections that are no data sections.
std::vector<CDriversTreeElem*> DriversOf(qk_comp::CCompiler* compiler) {
  // The order of this list defines the list sheet's rows. It is built afresh on each call, so row
  // numbers are valid only until a driver is added or removed.
  std::vector<CDriversTreeElem*> out;
  if (compiler == nullptr) return out;
  qk_expr::CIdTree& tree = compiler->GlobalTree;
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    auto* section = dynamic_cast<qk_expr::CIdSection*>(tree.RootSection.Slot(i));
    if (section == nullptr) continue;
    // The element may itself be a section, so it is tested as a driver before its contents are
    // searched.
    if (auto* d = dynamic_cast<CDriversTreeElem*>(section)) {
      out.push_back(d);
      continue;
    }
    DWORD dek = qk_dicom::dekNone;
    qk_dicom::GetDEKOfKind(section->Kind, dek);
    // Data sections are skipped whole; only the elements of other sections are searched for
    // drivers.
    if (dek != qk_dicom::dekNone && section->AsDataElementSection() != nullptr) continue;
    for (DWORD k = 0; k < section->NumberOfElements(); ++k)
      if (auto* d = dynamic_cast<CDriversTreeElem*>(section->Slot(k))) out.push_back(d);
  }
  return out;
}

void ErrorBox(view::CView* owner, const std::string& line1, const char* line2) {
  vdlg::DoMessageBox(owner, vmsg_::_Error, line1.c_str(), line2, nullptr, vdlg::mbOK, vdlg::miStop);
}

// For a driver that never entered the tree. It was made with StorageNew, so it is ended with Done
// and given back to the same storage instead of being deleted.
void DisposeDriver(CDriversTreeElem* d) {
  d->Done();
  void* block = d;
  rtbase::StorageFree(block);
}

// The new driver of the list, or null with the box.
CDriversTreeElem* AppendDriver(view::CView* owner, qk_comp::CCompiler* c) {
  char id[kIdHigh + 1] = {};
  qk_dicom::GetNewIdentifierOfTIK(c, qk_dicom::tikDriver, kIdHigh, id);
  const DWORD idLen = Len(id);
  char msg[kMessageHigh + 1] = {};
  auto* d = utilkit::StorageNew<CDriversTreeElem>();
  d->PExpressionEngine = c;
  // The section is selected before the conflict check and the insertion, as it is before a rename
  // in WriteBack, so that both work with the section for drivers.
  c->SetSystemSection(kSystemSectionKind);
  bool ok = !c->CheckNewIdConflict(kMessageHigh, msg, idLen, id, d);
  if (ok) {
    d->SetId(idLen, id);
    ok = c->GlobalTree.AddElement(idLen, id, d);
    // A failed insertion may leave no message; the general text then keeps the box from showing an
    // empty line.
    if (!ok && msg[0] == 0) Assign(kMessageHigh, msg, qk_err_::_ecIdentifierRedefined);
  }
  if (!ok) {
    // On both failures the tree does not hold the driver, so it is released here. After success
    // the tree holds it.
    DisposeDriver(d);
    ErrorBox(owner, id, msg);
    return nullptr;
  }
  return d;
}

}  // namespace

// --- Known drivers ----------------------------------------------------------------------------------

bool SameLibrary(const std::string& a, const std::string& b) {
  // Two paths name the same library if their file names match without directory, extension and
  // case. An empty path matches nothing, not even another empty one.
  return !a.empty() && !b.empty() && LibraryStem(a) == LibraryStem(b);
}

// The driver manager calls this once per driver it reports during Refill. Paths and names over
// their limits are cut.
void CKnownDrivers::AddDrvInfo(DWORD pathHigh, const char* path, DWORD nameHigh, const char* name) {
  entries.push_back({Bounded(std::min(pathHigh, qk_data::kDriverFileHigh), path),
                     Bounded(std::min(nameHigh, kKnownNameHigh), name)});
}

// Old entries go even if there is no manager, which leaves the list empty. Pointers returned by
// ByPath and ByName do not survive this call.
void CKnownDrivers::Refill() {
  entries.clear();
  if (qk_serv::CDriverManager* m = qk_serv::GetDriverManager()) m->GetDrvInfo(this);
}

// The first matching entry wins when several share a stem.
const CKnownDrivers::TEntry* CKnownDrivers::ByPath(const std::string& path) const {
  for (const TEntry& e : entries)
    if (SameLibrary(e.path, path)) return &e;
  return nullptr;
}

// Names are compared exactly, case included; the text comes from the combo box, whose items are
// these same names.
const CKnownDrivers::TEntry* CKnownDrivers::ByName(const std::string& name) const {
  for (const TEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

// --- The cells of a driver --------------------------------------------------------------------------

std::string CDriverCells::Value(CDriversTreeElem* d, DWORD cell, DWORD& colour) const {
  // Gives the text of one cell in the form the sheets show. The colour is reset first, so only the
  // placeholder for a missing value changes it.
  colour = dv_leaf::kDefaultColour;
  qk_data::TDriverReadData* data = Data(d);
  if (data == nullptr) return "";
  const std::string id = qk_dicom::IdentifierName(d);
  // With this mode the file cells show the stored path; otherwise they show only its last part.
  const bool full = compiler != nullptr && (compiler->Flags & qk_comp::kModeFullPaths) != 0;
  std::string text;
  switch (cell) {
    case dcName: return id;
    case dcLibrary: {
      // The cell shows the known name and not the stored path, so a library that no entry matches
      // reads as empty and gets the placeholder.
      const CKnownDrivers::TEntry* e = known.ByPath(Bounded(qk_data::kDriverFileHigh, data->DriverFile));
      text = e != nullptr ? e->name : "";
      break;
    }
    case dcMapFile:
    case dcParameterFile: {
      text = Bounded(qk_data::kDriverFileHigh, cell == dcMapFile ? data->MapFile : data->ParameterFile);
      if (!full) text = FileNamePart(text);
      break;
    }
    case dcHidden: {
      char b[32] = {};
      qk_dicom::BooleanToString(data->Invisible != 0, sizeof b - 1, b);
      return b;
    }
    default: return "";
  }
  // The placeholder is for display only. An editor must start with the empty text, and WriteBack
  // must compare with it, so readingForEditor turns the placeholder off.
  if (text.empty() && !id.empty() && !readingForEditor) {
    colour = settings != nullptr ? settings->colorRequired : dv_leaf::kDefaultColour;
    return kValueExpected;
  }
  return text;
}

// Creates the editor for a cell, filled with its present value. The caller gets it with an empty
// rectangle, and WriteBack later ends and deletes it.
view::CView* CDriverCells::OpenEditor(CDriversTreeElem* d, DWORD cell, bool fresh) {
  if (Data(d) == nullptr) return nullptr;
  DWORD colour = 0;
  readingForEditor = true;
  const std::string text = Value(d, cell, colour);
  readingForEditor = false;
  const auto combo = [&](const std::vector<std::string>& items) {
    auto* box = new vcont::CComboBox;
    DWORD style = settings != nullptr ? settings->comboStyle : qk_dicom::kComboStyleAutocomplete;
    // Bit 0 of the style is cleared when the drop-down list setting is off; the other style bits
    // stay as configured.
    if (settings != nullptr && !settings->dropDownList) style &= ~DWORD(1);
    box->Init(vcore::TRect{}, style, kDriverComboLines);
    // A newly appended driver gets an empty first item, so its combo box can also stand on no
    // value.
    if (fresh) box->AddString("");
    std::int32_t selected = 0;
    for (const std::string& item : items) {
      const std::int32_t at = box->AddString(item.c_str());
      // One is added to the position from AddString because selection counts from 1; 0 is left to
      // mean that no item matched.
      if (item == text) selected = at + 1;
    }
    // A value that is not among the items is still shown, as plain text.
    if (selected > 0) box->SetSelIndex(selected);
    else box->SetText(text.c_str());
    return box;
  };
  switch (cell) {
    case dcName: {
      auto* box = new vcont::CEditBox;
      box->Init(vcore::TRect{}, kDriverNameHigh, text.c_str());
      // Separators are refused while typing, so they do not reach the identifier checks.
      box->SetRefusedChars(RefusedNameChars().c_str());
      return box;
    }
    case dcLibrary: {
      std::vector<std::string> names;
      for (const CKnownDrivers::TEntry& e : known.entries) names.push_back(e.name);
      return combo(names);
    }
    case dcMapFile:
    case dcParameterFile: {
      auto* box = new CDriverFileBox;
      box->Init(vcore::TRect{}, compiler, text, cell == dcMapFile);
      return box;
    }
    case dcHidden: return combo({qk_dicom::arrNoYes[0], qk_dicom::arrNoYes[1]});
    default: return nullptr;
  }
}

// Delivers the notice directly, so the receiver has finished with it when this returns. The event
// lives on the stack and the pointers travel as integers, so they must be valid during the call.
void CDriverCells::Tell(std::uint32_t code, const void* p1, const void* p2) const {
  if (receiver == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = qk_dicom::kNotificationKind;
  ev.Code = code;
  ev.Target = receiver;
  qk_dicom::SetNotificationParameters(ev, reinterpret_cast<std::uintptr_t>(p1), reinterpret_cast<std::uintptr_t>(p2));
  receiver->ReceiveEvent(&ev);
}

// Sets the command's state for one editor context. No driver, or one the environment cannot
// configure, disables it.
void CDriverCells::EnableConfigure(DWORD context, CDriversTreeElem* d) const {
  if (ide == nullptr) return;
  if (d != nullptr && ide->DriverIsConfigurable(d)) ide->Enable(kEditorGroup, context, cmConfigureDriver);
  else ide->Disable(kEditorGroup, context, cmConfigureDriver);
}

CDriverCells::TWriteBack CDriverCells::WriteBack(view::CView* owner, CDriversTreeElem* d, DWORD cell,
                                                 view::CView*& editor, bool discard) {
  // Takes the text out of the editor, destroys the editor and then stores the text if it differs.
  // The result tells the sheet whether data changed and whether the cell should be offered again.
  TWriteBack result;
  std::string text;
  if (auto* file = dynamic_cast<CDriverFileBox*>(editor)) text = file->Text();
  else if (auto* edit = dynamic_cast<vcont::CEditBox*>(editor)) text = Trimmed(edit->Text());
  else if (auto* box = dynamic_cast<vcont::CComboBox*>(editor)) text = Trimmed(box->GetText());
  // The editor goes on every path, also when discarding, and the caller's pointer becomes null;
  // the text had to be read before this.
  editor->Done();
  delete editor;
  editor = nullptr;
  qk_data::TDriverReadData* data = Data(d);
  if (discard || data == nullptr || compiler == nullptr) return result;
  char msg[kMessageHigh + 1] = {};
  DWORD colour = 0;
  readingForEditor = true;
  // The old value is read in the same form the editor was given, so an untouched cell compares
  // equal even when only the file name was shown.
  const std::string old = Value(d, cell, colour);
  readingForEditor = false;
  if (text == old) {
    // The same map file is read again: the file may have changed.
    if (cell == dcMapFile && data->MapFile[0] != 0)
      d->LoadDMFFile(kMessageHigh, msg, qk_data::kDriverFileHigh, data->MapFile, true);
    return result;
  }
  result.changed = true;
  // A file name must be found by the application, or its path confirmed.
  const auto checkFile = [&] {
    // A file already found needs no question. Otherwise the path box opens, and leaving it without
    // confirming sets error but does not stop the callers below from storing the text.
    if (qk_tool::FileOnPath(compiler, DWORD(text.size()), text.c_str())) return;
    char buffer[qk_tool::kFileNameHigh + 1] = {};
    Assign(qk_tool::kFileNameHigh, buffer, text);
    if (!qk_tool::DoSetPathBox(owner, compiler, qk_tool::kFileNameHigh, buffer)) result.error = true;
  };
  switch (cell) {
    case dcName: {
      const std::string id = qk_dicom::IdentifierName(d);
      compiler->SetSystemSection(kSystemSectionKind);
      // The conflict check may fill msg, while a failed ChangeId may leave it empty; the box then
      // shows the general text. Either way the old name stays and the result is an error without a
      // change.
      if (compiler->CheckIdConflict(kMessageHigh, msg, DWORD(text.size()), text.c_str()) ||
          !compiler->GlobalTree.ChangeId(DWORD(id.size()), id.c_str(), DWORD(text.size()), text.c_str())) {
        ErrorBox(owner, text, msg[0] != 0 ? msg : qk_err_::_ecIdentifierRedefined);
        result = {false, true};
        return result;
      }
      // Sent after the tree has the new name, so a receiver that reads the identifier gets the new
      // one.
      Tell(ntDriverRenamed, d);
      break;
    }
    case dcLibrary: {
      // The typed text must be a known driver's name. Otherwise nothing is stored and the cell is
      // offered again, here without a message box.
      const CKnownDrivers::TEntry* e = known.ByName(text);
      if (e == nullptr) {
        result = {false, true};
        return result;
      }
      // The entry's path is stored and not its name; Value turns it back into the name for
      // display.
      Assign(qk_data::kDriverFileHigh, data->DriverFile, e->path);
      break;
    }
    case dcMapFile:
      checkFile();
      // Stored before the load, because LoadDMFFile is given the path from this field. An empty
      // text clears the field and loads nothing.
      Assign(qk_data::kDriverFileHigh, data->MapFile, text);
      if (!text.empty()) d->LoadDMFFile(kMessageHigh, msg, qk_data::kDriverFileHigh, data->MapFile, true);
      if (ide != nullptr) ide->DriverModified(d);
      break;
    case dcParameterFile:
      checkFile();
      Assign(qk_data::kDriverFileHigh, data->ParameterFile, text);
      if (ide != nullptr) ide->DriverModified(d);
      break;
    case dcHidden: data->Invisible = qk_dicom::StringToBoolean(DWORD(text.size()), text.c_str()) ? 1 : 0; break;
    default: break;
  }
  // Reached by each stored change, since a rename, a library or a file can alter whether the
  // driver counts as complete.
  IsDriverComplete(d, receiver);
  return result;
}

// --- What both sheets share -------------------------------------------------------------------------

void CDriverSheetBase::BindCells(qk_comp::CCompiler* compiler) {
  // Without a compiler the sheet is left as it was. Otherwise its contents are cleared before the
  // cells switch over, and the known drivers are read again.
  if (compiler == nullptr) return;
  Clear();
  cells.compiler = compiler;
  cells.known.Refill();
  // cells.settings is used without a test, so the editor's Build must have run before the first
  // binding.
  SetFont(vcore::IGCArray[dv_leaf::kSheetFontContext].Font, cells.settings->colorDefault, true);
  currentHandle = dv_leaf::kNoHandle;
  SetData();
}

// Only the change to unsaved is passed to the environment; marking the sheet as saved stays within
// the sheet.
void CDriverSheetBase::SetSaved(bool saved) {
  if (!saved && cells.ide != nullptr) cells.ide->SetSaved(kEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}

bool CDriverSheetBase::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                       DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                       vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                                       DWORD& rowMode, std::int32_t& rowDepth) {
  // The base fills in the defaults and its result is not used. Each sheet has just one table, so
  // any index but 1 returns false.
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != 1) return false;
  handle = table_;
  tableFlags = options_;
  return true;
}

void CDriverSheetBase::SaveLayout(bool write) {
  // Each sheet has its own key, and reading and writing use the same path, so what one stores the
  // other finds again.
  const qk_dicom::TStr259_ path = qk_dicom::GetRegistryPath(Len(layoutKey_), layoutKey_);
  const DWORD high = Len(path.Text);
  if (write) RegistryWriteSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER, false);
  else RegistryReadSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER);
}

// --- The list sheet ---------------------------------------------------------------------------------

CDriversSheet::CDriversSheet() : CDriverSheetBase(kDriversTable, kDriversTableOptions, qk_dicom::rsDriversSheet) {}

std::vector<CDriversTreeElem*> CDriversSheet::Drivers() const { return DriversOf(cells.compiler); }

// Rows count from 1. With three drivers, rows 1 to 3 give drivers and row 4, the line for adding,
// gives null, as does row 0.
CDriversTreeElem* CDriversSheet::DriverAt(DWORD row) const {
  const std::vector<CDriversTreeElem*> all = Drivers();
  return row >= 1 && row <= all.size() ? all[row - 1] : nullptr;
}

// Keeps the delete and configure commands in step with the selected row. The base handles the
// notice first, and codes that do not touch the table or the selection end here.
void CDriversSheet::DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) {
  dv_leaf::CSheetDataView::DS_Notify(code, a, b, c);
  if (code != dv_leaf::snTableShown && code != dv_leaf::snTableUpdated && code != dv_leaf::snCellSelected &&
      code != dv_leaf::snRowSelected)
    return;
  // An editor that is not active must not change the commands, since another one may be on show.
  if (owner == nullptr || !owner->active || cells.ide == nullptr || cells.compiler == nullptr) return;
  const DWORD rows = DS_ReadRowsCount(kDriversTable);
  // The row count includes the line for adding: with three drivers it is 4, so rows 1 to 3 allow
  // deleting and row 4 does not.
  if (selRow != 0 && selRow != rows && rows > 1) cells.ide->Enable(kEditorGroup, kDriversContext, cmDeleteDriver);
  else cells.ide->Disable(kEditorGroup, kDriversContext, cmDeleteDriver);
  if (code != dv_leaf::snTableShown) cells.EnableConfigure(kDriversContext, DriverAt(selRow));
}

bool CDriversSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                     DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                     DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                     vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  // Columns and cells share their numbers, so index goes straight into the title and column
  // tables.
  if (table != kDriversTable || index < 1 || index > kDriverCells) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  if (title != nullptr) Assign(high, title, kCellTitles[index]);
  widthMode = kColumns[index].widthMode;
  contentFlags = kColumns[index].flags | kEveryColumnFlag;
  // The hidden column takes the longer of the no and yes words as its limit, since it shows
  // nothing else.
  maxChars = index == dcHidden ? std::max(Len(qk_dicom::arrNoYes[0]), Len(qk_dicom::arrNoYes[1]))
                               : kColumns[index].limit;
  return true;
}

DWORD CDriversSheet::DS_ReadRowsCount(DWORD table) {
  if (table != kDriversTable || cells.compiler == nullptr) return 0;
  // One row more than there are drivers, for the line that adds a new one; DriverAt returns null
  // for it.
  return DWORD(Drivers().size()) + 1;
}

bool CDriversSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                      DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  if (table != kDriversTable || text == nullptr) return false;
  CDriversTreeElem* d = DriverAt(row);
  if (d == nullptr) {
    // The line for adding shows its prompt but gives an editor an empty text; false tells the
    // caller that no driver stands behind the row.
    Assign(high, text, cells.readingForEditor ? "" : qk_di_::_AddRow);
    return false;
  }
  Assign(high, text, cells.Value(d, column, textColour));
  return true;
}

bool CDriversSheet::DS_AppendRow(DWORD table) {
  if (table != kDriversTable || cells.compiler == nullptr) return false;
  CDriversTreeElem* d = AppendDriver(this, cells.compiler);
  if (d == nullptr) return false;
  SetSaved(false);
  // The receiver hears of the driver before its completeness is reported, so the second notice
  // concerns a driver it already knows.
  cells.Tell(ntDriverAppended, d);
  // A new driver names no files yet: the inspector keeps it as incomplete.
  IsDriverComplete(d, cells.receiver);
  return true;
}

bool CDriversSheet::DS_DeleteRowNumber(DWORD table, DWORD row) {
  if (table != kDriversTable || cells.compiler == nullptr) return false;
  // The list is taken once before deleting. DriverAt would count again after each removal, and the
  // row numbers would no longer fit the selection.
  const std::vector<CDriversTreeElem*> all = Drivers();
  bool deleted = false, kept = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const DWORD r = DWORD(i + 1);
    // Covers the row asked for and the rows of a multiple selection in one pass.
    if (r != row && !IsRowSelected(r)) continue;
    CDriversTreeElem* d = all[i];
    // A driver that still has elements stays; the loop goes on with the others, and one warning
    // follows at the end however many were kept.
    if (d->NumberOfElements() != 0) {
      kept = true;
      continue;
    }
    // The environment and the receiver are told while the driver still exists. The handle is read
    // beforehand, since d must not be used after DeleteHandle.
    if (cells.ide != nullptr) cells.ide->DriverWillBeDeleted(d);
    const DWORD handle = d->Handle;
    cells.Tell(ntDriverRemoved, d);
    cells.compiler->GlobalTree.DeleteHandle(handle);
    SetSaved(false);
    deleted = true;
  }
  // Only after the loop, which still asks which rows are selected.
  CancelMultipleSelection();
  if (kept)
    vdlg::DoMessageBox(this, qk_err_::_Warning, qk_di_::_CannotDeleteDriverWithChannels, nullptr, nullptr,
                       vdlg::mbOK, vdlg::miExclamation);
  return deleted;
}

bool CDriversSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (table != kDriversTable || cells.compiler == nullptr) return false;
  appended_ = false;
  // Editing the line for adding first creates the driver. The row number stays the same, so the
  // lookup below counts on the new driver taking that row.
  if (DriverAt(row) == nullptr) {
    if (!DS_AppendRow(table)) return false;
    appended_ = true;
  }
  editor = cells.OpenEditor(DriverAt(row), column, appended_);
  return editor != nullptr;
}

void CDriversSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  CDriversTreeElem* d = table == kDriversTable ? DriverAt(row) : nullptr;
  // Called even when no driver belongs to the row, then with discard set, because WriteBack is
  // also what destroys the editor.
  const CDriverCells::TWriteBack w = cells.WriteBack(this, d, column, editor, discard || d == nullptr);
  appended_ = false;
  if (w.changed) SetSaved(false);
  // A refused value keeps its cell selected for another try.
  if (w.error && d != nullptr) SelCellNumber(row, column);
  // Repainted last, when the stored value and the selection are settled.
  UpdateCell(kDriversTable, row, column);
  if (w.changed && column == dcLibrary) cells.EnableConfigure(kDriversContext, d);
}

// --- The single sheet -------------------------------------------------------------------------------

CDriverSheet::CDriverSheet() : CDriverSheetBase(kDriverTable, kDriverTableOptions, qk_dicom::rsDriverSheet) {}

void CDriverSheet::Bind(qk_comp::CCompiler* compiler) {
  if (compiler == nullptr) return;
  // The driver belongs to the previous tree, so it is dropped before the cells change compiler;
  // ShowDriver sets a new one.
  driver = nullptr;
  BindCells(compiler);
  ShowTable(kDriverTable);
  SelCellNumber(1, dcValue);
  // Read after the table is shown, so that there are columns for the stored layout to apply to.
  SaveLayout(false);
}

// Null is allowed: the value cells then read as empty and the configure command is disabled.
void CDriverSheet::ShowDriver(CDriversTreeElem* shown) {
  driver = shown;
  cells.EnableConfigure(kDriverContext, driver);
  UpdateTable(kDriverTable);
}

bool CDriverSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                    DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                    DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                    vgr::HFONT& font, DWORD& colour) {
  if (table != kDriverTable || (index != dcParameter && index != dcValue)) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  if (index == dcParameter) {
    if (title != nullptr) Assign(high, title, kParameterTitle);
    widthMode = kParameterColumnKind;
    contentFlags = kParameterColumnFlags;
    maxChars = kParameterLimit;
  } else {
    if (title != nullptr) Assign(high, title, kValueTitle);
    // The width mode and flags of the value column stay as the base set them.
    maxChars = kValueLimit;
  }
  return true;
}

// The sheet is the list turned on its side: each row is one cell of the driver, and the row number
// is the cell number.
DWORD CDriverSheet::DS_ReadRowsCount(DWORD table) { return table == kDriverTable ? DWORD(kDriverCells) : 0; }

bool CDriverSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                     DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  if (table != kDriverTable || text == nullptr || row < 1 || row > kDriverCells) return false;
  if (column == dcParameter) Assign(high, text, kCellTitles[row]);
  else Assign(high, text, cells.Value(driver, row, textColour));
  return true;
}

bool CDriverSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (table != kDriverTable || column != dcValue || driver == nullptr) return false;
  // The driver existed before the editor was opened, so no empty item is added to the combo boxes.
  editor = cells.OpenEditor(driver, row, false);
  return editor != nullptr;
}

void CDriverSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  // Tells whether the editor belonged to a value of a driver; if not, the text is discarded but
  // the editor is still destroyed.
  const bool reached = table == kDriverTable && column == dcValue && driver != nullptr;
  const CDriverCells::TWriteBack w = cells.WriteBack(this, driver, row, editor, discard || !reached);
  if (w.changed) SetSaved(false);
  if (w.changed && row == dcLibrary) cells.EnableConfigure(kDriverContext, driver);
  // A refused value keeps its cell selected for another try.
  if (w.error && reached) SelCellNumber(row, column);
  UpdateCell(kDriverTable, row, column);
}

// --- Tool boxes -------------------------------------------------------------------------------------

namespace {

// The two buttons both tool boxes end with. Any place beyond 1 returns false, which marks the end
// of the answers.
bool ConfigureAnswer(DWORD place, qke_di::TAnswer& answer) {
  if (place == 0) answer = {qke_di::akButton, cmConfigureDriver, qk_di_::PiconDriverConfigurator,
                            qk_di_::GiconDriverConfigurator, kMenuConfigure};
  else if (place == 1)
    answer = {qke_di::akButton, cmDriverDocumentation, qk_di_::PiconDriverHelp, qk_di_::GiconDriverHelp,
              kMenuDocumentation};
  else return false;
  return true;
}

}  // namespace

// Answers by index, and false means there is nothing at that index. Gaps stand at 0 and 3, and the
// shared buttons follow at 4 and 5.
bool CDriversQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) {
  if (group != kToolGroup || id != kEditorGroup || key != kDriversContext) return false;
  switch (index) {
    case 0:
    case 3: answer = {qke_di::akGap, kToolGap, nullptr, nullptr, nullptr}; return true;
    case 1:
      answer = {qke_di::akButton, cmAppendDriver, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine,
                qk_di_::_MenuAppend};
      return true;
    case 2:
      answer = {qke_di::akButton, cmDeleteDriver, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                qk_di_::_MenuDelete};
      return true;
    // The subtraction cannot wrap, because 0 to 3 are handled above; 4 becomes place 0 and 6
    // becomes place 2, which is refused.
    default: return ConfigureAnswer(index - 4, answer);
  }
}

bool CDriverQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) {
  if (group != kToolGroup || id != kEditorGroup || key != kDriverContext) return false;
  if (index == 0) {
    answer = {qke_di::akGap, kToolGap, nullptr, nullptr, nullptr};
    return true;
  }
  // Here the shared buttons follow the only gap: index 1 becomes place 0 and index 2 becomes place
  // 1.
  return ConfigureAnswer(index - 1, answer);
}

// --- Editors ----------------------------------------------------------------------------------------

CDriversEditorBase::~CDriversEditorBase() {
  // A menu bar the environment never took is the editor's.
  if (menu != nullptr && diIDE == nullptr) {
    menu->Done();
    delete menu;
  }
}

void CDriversEditorBase::Build(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                               qk_dicom::CInspectorSettings* inspectorSettings, DWORD context,
                               CDriverSheetBase& sheet, qke_di::CToolBoxViewQuery& query, bool list) {
  // Common setup of both editors: the header, the sheet in its container, the menu and the
  // registration. sheet and query are kept by address, so they must live as long as the editor;
  // the two editors pass their own members.
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  sheet_ = &sheet;
  CDriverCells& cells = sheet.cells;
  editorContext = context;
  header.Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, Len(qk_di_::_Drivers), qk_di_::_Drivers,
              Len(kDescription), kDescription, qk_di_::PiconDriver40);
  Register(&header);
  // The cells get their environment, receiver and settings before the sheet is initialised, since
  // its callbacks go through them.
  cells.ide = ide;
  cells.receiver = handler;
  cells.settings = inspectorSettings;
  const vcore::TRect below{0, qk_dicom::kCommentViewHeight, rect.w,
                           std::max(0, rect.h - qk_dicom::kCommentViewHeight)};
  sheet.Init(below, kDriverSheetOptions, 0, "");
  // The settings are read here without a test, so inspectorSettings must not be null even though
  // some of the cells' methods allow for it.
  sheet.SetFont(vcore::IGCArray[dv_leaf::kSheetFontContext].Font, inspectorSettings->colorDefault, true);
  container.Init(below, &sheet);
  Register(&container);
  menu = new view::CMenuBar;
  auto* items = new view::CPopUpMenu;
  // Adding and deleting make sense only in the list; the single editor starts with the configure
  // item.
  if (list) {
    items->AddItem(qk_di_::_MenuAppend, nullptr, 0, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine,
                   cmAppendDriver);
    items->AddItem(qk_di_::_MenuDelete, nullptr, 0, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                   cmDeleteDriver);
    items->AddLine();
  }
  items->AddItem(kMenuConfigure, nullptr, 0, qk_di_::PiconDriverConfigurator, qk_di_::GiconDriverConfigurator,
                 cmConfigureDriver);
  items->AddItem(kMenuDocumentation, nullptr, 0, qk_di_::PiconDriverHelp, qk_di_::GiconDriverHelp,
                 cmDriverDocumentation);
  items->InitItems();
  menu->AddMenu(qk_di_::_Driver, 0, nullptr, nullptr, items);
  menu->InitItems();
  // Comes last, when the menu is complete. With an environment the menu is no longer released by
  // the destructor.
  if (ide != nullptr) ide->RegisterEditor(kEditorGroup, context, menu, &query, nullptr);
}

void CDriversEditorBase::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  header.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  // Uses the same division as Build: a fixed header, and the rest for the sheet, held at 0 when
  // the editor is lower than the header.
  container.NewRect({0, qk_dicom::kCommentViewHeight, rect.w, std::max(0, rect.h - qk_dicom::kCommentViewHeight)});
}

void CDriversEditorBase::Done() {
  // An open cell editor is closed while the sheet and its container still stand.
  if (sheet_ != nullptr) sheet_->HideCellEditor(true);
  CAbstractDataEditor::Done();
}

void CDriversEditorBase::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  // The binding follows the base, and a null compiler leaves the sheet unchanged.
  if (sheet_ != nullptr) sheet_->Bind(newCompiler);
}

// The modified state is kept in the sheet alone; the editor only turns it round.
bool CDriversEditorBase::DataModified() { return sheet_ != nullptr && !sheet_->DataSaved(); }
void CDriversEditorBase::SetModified(bool modified) {
  if (sheet_ != nullptr) sheet_->SetSaved(!modified);
}

void CDriversEditorBase::Configure(CDriversTreeElem* driver) {
  if (driver == nullptr) return;
  // The cell editor is closed first, so no half-typed value stands over the driver while it is
  // being configured.
  sheet_->HideCellEditor(false);
  if (diIDE != nullptr) diIDE->ConfigureDriver(driver);
}

void CDriversEditorBase::Documentation(CDriversTreeElem* driver) {
  // No driver need be selected here; a null one is passed on to the environment as it is.
  sheet_->HideCellEditor(false);
  if (diIDE != nullptr) diIDE->OpenDriverDocumentation(driver);
}

namespace {

// Tool boxes and menus send commands and other parts send notifications, and both kinds are
// handled alike by their code.
bool IsCommand(const vcore::TEvent* event) {
  return event != nullptr && (event->Kind & (vcore::evCommand | qk_dicom::kNotificationKind)) != 0;
}

}  // namespace

void CDriversEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                          qk_dicom::CInspectorSettings* inspectorSettings) {
  // Set before Build, since DS_Notify reads the owner to learn whether the editor is active.
  sheet.owner = this;
  Build(rect, ide, handler, inspectorSettings, kDriversContext, sheet, query, true);
}

void CDriversEditor::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    switch (event->Code) {
      case cmAppendDriver: sheet.AppendRow(); StopEvent(event); return;
      case cmDeleteDriver: sheet.DeleteRow(); StopEvent(event); return;
      // The driver is looked up before Configure closes the cell editor. Writing a cell back
      // changes the driver in place, so the pointer stays usable.
      case cmConfigureDriver: Configure(sheet.DriverAt(sheet.selRow)); StopEvent(event); return;
      case cmDriverDocumentation: Documentation(sheet.DriverAt(sheet.selRow)); StopEvent(event); return;
      default: break;
    }
  }
  CAbstractDataEditor::ReceiveEvent(event);
}

void CDriversEditor::Activate(DWORD treeItemKind) {
  CAbstractDataEditor::Activate(treeItemKind);
  sheet.currentHandle = dv_leaf::kNoHandle;
  sheet.ShowTable(kDriversTable);
  sheet.SelCellNumber(1, dcName);
  sheet.SaveLayout(false);
  // Sent by hand so that the delete and configure commands fit the first row, even if selecting it
  // brought no notice of its own.
  sheet.DS_Notify(dv_leaf::snRowSelected, kDriversTable, sheet.selRow, sheet.selColumn);
}

bool CDriversEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  // Closing the cell editor comes before the layout is stored and the base is left. The result is
  // true whatever the base returns, so this editor does not hold back a switch.
  sheet.HideCellEditor(false);
  sheet.SaveLayout(true);
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

void CDriverEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                         qk_dicom::CInspectorSettings* inspectorSettings) {
  sheet.owner = this;
  Build(rect, ide, handler, inspectorSettings, kDriverContext, sheet, query, false);
}

void CDriverEditor::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    switch (event->Code) {
      case cmConfigureDriver: Configure(sheet.driver); StopEvent(event); return;
      case cmDriverDocumentation: Documentation(sheet.driver); StopEvent(event); return;
      default: break;
    }
  }
  CAbstractDataEditor::ReceiveEvent(event);
}

// Nothing is selected here, unlike in the list: the table was shown when the compiler was bound,
// and the driver arrives through ShowDriver.
void CDriverEditor::Activate(DWORD treeItemKind) { CAbstractDataEditor::Activate(treeItemKind); }

bool CDriverEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  sheet.HideCellEditor(false);
  sheet.SaveLayout(true);
  // Cleared only after the cell editor is closed, because writing a value back still needs the
  // driver.
  sheet.driver = nullptr;
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

void CDriverEditor::ShowDriver(CDriversTreeElem* driver) { sheet.ShowDriver(driver); }

// --- Makers -----------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeList(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                                        qk_dicom::CInspectorSettings* settings, DWORD, bool) {
  auto* e = new CDriversEditor;
  // Init runs before the editor is returned, so the caller gets one that is already built and
  // registered with the environment.
  e->Init(rect, ide, handler, settings);
  return e;
}

qk_dicom::CAbstractDataEditor* MakeSingle(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                          view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings, DWORD,
                                          bool) {
  auto* e = new CDriverEditor;
  e->Init(rect, ide, handler, settings);
  return e;
}

void ShowSingle(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
  // The cast holds only because this function is registered together with MakeSingle. Without an
  // item the driver shown before stays.
  if (show.item != nullptr) static_cast<CDriverEditor*>(editor)->ShowDriver(show.item->driver);
}

// The makers are known as soon as the library is loaded.
struct TRegistration {
  // Runs during static initialisation, so RegisterDataEditor must work before other modules' Init_
  // functions have been called.
  TRegistration() { RegisterEditors(); }
} const g_registration;

}  // namespace

// Can run twice, once from the static object and once from Init_, so registering a kind again must
// be harmless. The list has no show function because it always shows all drivers.
void RegisterEditors() {
  qk_di::RegisterDataEditor(qk_dicom::tikDrivers, {&MakeList, nullptr});
  qk_di::RegisterDataEditor(qk_dicom::tikDriver, {&MakeSingle, &ShowSingle});
}

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the other modules are initialised, so a call that comes back here through them
  // returns at once and does not start over.
  done = true;
  qk_comp::Init_();
  qk_dicom::Init_();
  qk_di::Init_();
  RegisterEditors();
}

}  // namespace qk_didrv
