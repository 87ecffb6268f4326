// The inspector's "Parametry" page (CPropertiesEditor in
// qk_sdi/properties_sheet.h): the sheet in its scroller, the table
// counter, filling the sheet from the inspector's cells, the page's
// commands, menus and tool box, and its state in the registry.
#include <cstring>
#include <string>

#include "qk_bmp/icons.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi_/sdi_.h"
#include "sheetlib/texts.h"
#include "utilkit/regscan.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "w32/registry.h"

namespace qk_sdi {

namespace {

// These names and the four-byte format are the stored form of the page's state. LoadEditorState
// and SaveEditorState share them, so renaming one makes settings already in the registry
// unreadable under the new name.
constexpr char kExpandStandard[] = "expand standard table";
constexpr char kExpandStartup[] = "expand startup table";
constexpr char kExpandOne[] = "expand one table";
constexpr char kAutoAlign[] = "auto align columns";
constexpr char kPropertiesKey[] = "\\properties";
constexpr DWORD kBoolBytes = 4;
constexpr DWORD kNoMnemonic = 0xFFFFFFFF;
// No sheet nests its tables deeper than this.
constexpr DWORD kMaxTableDepth = 64;

// Leaves the caller's value untouched when it returns false, so an absent entry or one of another
// size changes no setting. Any nonzero byte counts as true: the bytes 0, 1, 0, 0 read as true
// although the first is zero.
bool ReadBool(vscan::CRegScannerA& s, const char* name, bool& value) {
  std::uint8_t data[kBoolBytes] = {};
  DWORD size = kBoolBytes, type = 0;
  if (!s.GetKeyData(DWORD(std::strlen(name)), name, data, size, type) || size != kBoolBytes) return false;
  value = (data[0] | data[1] | data[2] | data[3]) != 0;
  return true;
}

// Writes the low byte first, as REG_DWORD is stored: true becomes 1, 0, 0, 0, which ReadBool turns
// back into true.
void WriteBool(vscan::CRegScannerA& s, const char* name, bool value) {
  const std::uint8_t data[kBoolBytes] = {std::uint8_t(value ? 1 : 0), 0, 0, 0};
  s.SetKeyData(DWORD(std::strlen(name)), name, data, kBoolBytes, w32::REG_DWORD);
}

// Either bit alone is enough. Without an inspector the answer is false, so callers need no null
// check of their own before using the per-class key.
bool PerClass(const CInstrumentInspector* inspector) {
  return inspector && (inspector->Value & (ioPerClass | ioApplying)) != 0;
}

CInspectorEditor* MakePropertiesPage(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  auto* page = new CPropertiesEditor;
  page->Init(rect, inspector);
  return page;
}

// The page arrives as its base type; a page of another class fails the cast and is left alone.
void FillPage(CInspectorEditor* page, CInstrumentInspector*) {
  if (auto* p = dynamic_cast<CPropertiesEditor*>(page)) p->FillPropertiesSheet();
}

}  // namespace

CPropertiesEditor::~CPropertiesEditor() { DoneEditorFriends(); }

void CPropertiesEditor::Init(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  CInspectorEditor::Init(rect, inspector);
  // The sheet and its scroller are placed relative to the page, so the origin is zero and only the
  // width and height of rect are used.
  const vcore::TRect inner{0, 0, rect.w, rect.h};
  Sheet.Init(inner, inspector, this);
  Scroller = new sheetlib::CSheetScroller;
  Scroller->Init(inner, &Sheet);
  Scroller->Resize = kPageGravity;
  Register(Scroller);
}

// The counter may restart only because the sheet is emptied here too. Resetting it while tables
// remain would give out their handles a second time.
void CPropertiesEditor::ClearEditorData() {
  Sheet.ClearIndex();
  Sheet.Clear();
  TableCounter = 0;
}

// The counter is raised before use, so the first table after a clear gets kind + 1. It is shared
// by all kinds and by NewSubSheetRoot, so no count is used twice between two clears.
DWORD CPropertiesEditor::NewTableHandle(DWORD kind) { return kind + ++TableCounter; }

// The increment comes before the multiplication: with the counter at 2 the root is tkPaneSheet + 3
// * kSubSheetStride. Successive roots therefore lie at least one stride apart, which leaves a
// range of handles between them.
DWORD CPropertiesEditor::NewSubSheetRoot() { return tkPaneSheet + ++TableCounter * kSubSheetStride; }

// Rebuilds the whole sheet, so handles kept from before the call must not be used after it. The
// root handle is stored both here and in the sheet: GoToCell and SetSelect use the page's copy,
// and the two must stay equal.
void CPropertiesEditor::FillPropertiesSheet() {
  ClearEditorData();
  RootTable = Sheet.DescribeStandardTable(0xFFFFFFFF);
  Sheet.RootTable = RootTable;
  Sheet.Renumber();
}

// The cell editor is hidden in both cases; the check only decides which flag HideCellEditor gets,
// true when the data is refused. Callers can thus count on the editor being closed, not on the
// input being accepted.
void CPropertiesEditor::CloseCellEditor() {
  if (Sheet.CheckCellEditorData()) Sheet.HideCellEditor(false);
  else Sheet.HideCellEditor(true);
}

// State is loaded only for an inspector with an instrument and a class name, from which the
// registry paths are made. In other cases the page still activates, with the sheet as it stands.
bool CPropertiesEditor::ActivateEditor() {
  if (Inspector && Inspector->GetPInstrument() && !Inspector->ClassName.empty()) {
    // kRegistryPathHigh is the highest index, hence the extra element for the terminating zero.
    // Both buffers start as empty strings, and an empty class key makes the load skip the
    // per-class settings.
    char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
    Inspector->GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    LoadEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey);
    DWORD table = 0, row = 0, column = 0;
    // Asked for after the load, which may have moved the selection, so that the notification
    // carries the cell that is selected now.
    Sheet.GetSelInfo(table, row, column);
    Sheet.DS_Notify(sheetlib::nkCell, table, row, column);
  }
  return true;
}

bool CPropertiesEditor::DeactivateEditor() {
  if (Inspector && Inspector->GetPInstrument() && !Inspector->ClassName.empty()) {
    char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
    Inspector->GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    SaveEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey);
  }
  // Outside the condition, so a cell editor is closed even when there is no instrument and nothing
  // is saved.
  CloseCellEditor();
  return true;
}

void CPropertiesEditor::SetSelect(bool on) {
  CInspectorEditor::SetSelect(on);
  if (!on || Sheet.IsSelected()) return;
  // With no cell selected yet, the selection starts at row 1 of the root table, in the value
  // column. An existing selection is kept, and an unfilled sheet has no root to select in.
  if (Sheet.SelTableElem == nullptr && RootTable != sheetlib::kNoHandle) Sheet.SelTableCell(RootTable, 1, kValueColumn);
  Sheet.Select();
}

// Asking has a side effect: the open cell editor is closed and its data checked. After that the
// page has nothing pending to report, hence the constant answer.
bool CPropertiesEditor::IsEditorModified() {
  CloseCellEditor();
  return false;
}

// Built on first request and kept; later calls return the same bar until DoneEditorFriends clears
// the pointer. InitItems comes last, once all menus have been added.
view::CMenuBar* CPropertiesEditor::GetEditorMenuBar() {
  if (MenuBar) return MenuBar;
  MenuBar = new view::CMenuBar;
  AddInspectorMenu(MenuBar, true);
  auto* columns = new view::CPopUpMenu;
  columns->AddItem(sheetlib_::_DefaultWidth, nullptr, kNoMnemonic, sheetlib_::PiconColumnDefaultWidth,
                   sheetlib_::GiconColumnDefaultWidth, cmDefaultColumnWidth);
  columns->AddItem(sheetlib_::_OptimalWidth, nullptr, kNoMnemonic, sheetlib_::PiconColumnOptimalWidth,
                   sheetlib_::GiconColumnOptimalWidth, cmOptimalColumnWidth);
  columns->AddItem(sheetlib_::_LeftAlignColumns, nullptr, kNoMnemonic, sheetlib_::PiconColumnAlignLeft,
                   sheetlib_::GiconColumnAlignLeft, cmAlignColumnsLeft);
  columns->AddItem(sheetlib_::_RightAlignColumns, nullptr, kNoMnemonic, sheetlib_::PiconColumnAlignRight,
                   sheetlib_::GiconColumnAlignRight, cmAlignColumnsRight);
  MenuBar->AddMenu(qk_sdi_::_Columns, kNoMnemonic, nullptr, nullptr, columns);
  AddHelpMenu(MenuBar);
  MenuBar->InitItems();
  return MenuBar;
}

vtool::CToolBox* CPropertiesEditor::GetEditorToolBox() {
  if (ToolBox) return ToolBox;
  ToolBox = MakeInspectorToolBox();
  ToolBox->AddSpace();
  ToolBox->AddTool(qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine, cmAppendItem, qk_sdi_::_Append);
  ToolBox->AddTool(qk_sdi_::PiconInsertLine, qk_sdi_::GiconInsertLine, cmInsertItem, qk_sdi_::_Insert);
  ToolBox->AddTool(qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine, cmDeleteItem, qk_sdi_::_Remove);
  ToolBox->AddSpace();
  ToolBox->AddCheck(qk_sdi_::PiconStamp, qk_sdi_::GiconStamp, cmCopyRows, qk_sdi_::_ISB_CopyData,
                    Inspector && (Inspector->Value & ioCopyRows));
  ToolBox->AddSpace();
  ToolBox->AddTool(sheetlib_::PiconColumnDefaultWidth, sheetlib_::GiconColumnDefaultWidth, cmDefaultColumnWidth,
                   sheetlib_::_DefaultWidth);
  ToolBox->AddTool(sheetlib_::PiconColumnOptimalWidth, sheetlib_::GiconColumnOptimalWidth, cmOptimalColumnWidth,
                   sheetlib_::_OptimalWidth);
  ToolBox->AddTool(sheetlib_::PiconColumnAlignLeft, sheetlib_::GiconColumnAlignLeft, cmAlignColumnsLeft,
                   sheetlib_::_LeftAlignColumns);
  ToolBox->AddTool(sheetlib_::PiconColumnAlignRight, sheetlib_::GiconColumnAlignRight, cmAlignColumnsRight,
                   sheetlib_::_RightAlignColumns);
  AddHelpButtons(ToolBox);
  // The row commands start disabled, and EnableEditorCommand turns them on. A newly built tool box
  // begins in this state whatever the selection is.
  for (std::uint32_t id : {cmAppendItem, cmInsertItem, cmDeleteItem}) ToolBox->Disable(id);
  return ToolBox;
}

view::CView* CPropertiesEditor::GetEditorStatusBar() {
  if (StatusBar) return StatusBar;
  StatusBar = new CInspectorStatusBar;
  StatusBar->Init(vcore::TRect{0, 0, Rect.w, 0});
  // The texts are taken once, when the bar is built; later calls return the bar without refreshing
  // them.
  if (Inspector) StatusBar->SetTexts(Inspector->ClassName, Inspector->ClassDescription);
  return StatusBar;
}

// Clearing the pointers matters as much as ending the views: the getters then build new ones, and
// the enable and check methods skip them instead of using ended views.
void CPropertiesEditor::DoneEditorFriends() {
  EndPageViews({MenuBar, ToolBox, StatusBar});
  MenuBar = nullptr;
  ToolBox = nullptr;
  StatusBar = nullptr;
}

// The menu bar and tool box are made on demand, so either may be missing; a call made before they
// exist leaves no trace.
void CPropertiesEditor::EnableEditorCommand(DWORD id) {
  if (MenuBar) MenuBar->Enable(id);
  if (ToolBox) ToolBox->Enable(id);
}

void CPropertiesEditor::DisableEditorCommand(DWORD id) {
  if (MenuBar) MenuBar->Disable(id);
  if (ToolBox) ToolBox->Disable(id);
}

void CPropertiesEditor::SetToolCheck(std::uint32_t id, bool on) {
  if (!ToolBox) return;
  if (on) ToolBox->Check(id);
  else ToolBox->Uncheck(id);
}

void CPropertiesEditor::UpdateEditorTools() {
  const DWORD options = Inspector ? Inspector->Value : 0;
  SetToolCheck(cmCopyRows, (options & ioCopyRows) != 0);
  SetToolCheck(cmOneSubTableToggle, (options & ioOneSubTable) != 0);
}

void CPropertiesEditor::ApplyEditorSettings() {
  CloseCellEditor();
  const DWORD options = Inspector ? Inspector->Value : 0;
  // Changes one option and keeps the rest. With Options 5 and bit 4, off gives 1 and on gives 5
  // again. Without an inspector all three options below are cleared.
  auto follow = [&](DWORD bit, bool on) { Sheet.Options = on ? (Sheet.Options | bit) : (Sheet.Options & ~bit); };
  follow(sheetlib::soEditorOverGrid, (options & io3DEffect) != 0);
  follow(sheetlib::soOneSubTable, (options & ioOneSubTable) != 0);
  follow(sheetlib::soRefitOnExpand, (options & ioAlignColumns) != 0);
  UpdateEditorTools();
  Sheet.InvalidateView();
}

void CPropertiesEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand) && Inspector) {
    bool handled = true;
    switch (event->Code) {
      case cmCopyRows:
        Inspector->Value ^= ioCopyRows;
        SetToolCheck(cmCopyRows, (Inspector->Value & ioCopyRows) != 0);
        // The flag is already flipped here, but the event is not stopped, so later receivers still
        // see the command.
        handled = false;  // passed on
        break;
      case cmAppendItem:
        Sheet.AppendRow();
        break;
      case cmInsertItem:
        Sheet.InsertRow();
        break;
      case cmDeleteItem:
        Sheet.DeleteRow();
        break;
      case cmDefaultColumnWidth:
        Sheet.SetColumnsMode(sheetlib::cmDefault);
        break;
      case cmOptimalColumnWidth:
        Sheet.SetColumnsMode(sheetlib::cmOptimal);
        break;
      case cmAlignColumnsLeft:
        Sheet.AlignColumns(false);
        break;
      case cmAlignColumnsRight:
        Sheet.AlignColumns(true);
        break;
      case cmOneSubTableToggle:
        Inspector->Value ^= ioOneSubTable;
        // The sheet keeps its own copy of this option, so it is set from the inspector's new value
        // rather than flipped separately; two independent flips could drift apart.
        if (Inspector->Value & ioOneSubTable) Sheet.Options |= sheetlib::soOneSubTable;
        else Sheet.Options &= ~sheetlib::soOneSubTable;
        SetToolCheck(cmOneSubTableToggle, (Inspector->Value & ioOneSubTable) != 0);
        break;
      default:
        handled = false;
        break;
    }
    if (handled) StopEvent(event);
  }
  // The base class is called in every case, also for an event that was just stopped.
  CInspectorEditor::ReceiveEvent(event);
}

bool CPropertiesEditor::LoadEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
  (void)keyHigh, (void)classKeyHigh;
  // The cell selected now is selected again afterwards (opening and
  // closing tables moves the selection).
  DWORD table = 0, row = 0, column = 0;
  Sheet.GetSelInfo(table, row, column);
  if (PerClass(Inspector) && classKey && classKey[0]) {
    // The page has its own subkey below the class key: a class key ending in \Abc gives
    // \Abc\properties. SaveEditorState must build the same path.
    const std::string k = std::string(classKey) + kPropertiesKey;
    Sheet.RegistryReadSettings(0, "", DWORD(k.size()), k.c_str(), w32::HKEY_CURRENT_USER);
  }
  vscan::CRegScannerA s;
  // A missing key is no failure: the page keeps its present state and the load reports success.
  // Per-class settings have been read by then, as they do not depend on this key.
  if (!key || !s.Init(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER)) return true;
  bool on = false;
  if (ReadBool(s, kExpandStandard, on)) {
    if (on) Sheet.ExpandTable(kStandardTableState);
    else Sheet.CollapseTable(kStandardTableState);
  }
  if (ReadBool(s, kExpandStartup, on)) {
    if (on) Sheet.ExpandTable(kStartupTableState);
    else Sheet.CollapseTable(kStartupTableState);
  }
  if (ReadBool(s, kExpandOne, on)) {
    if (on) Sheet.Options |= sheetlib::soOneSubTable;
    else Sheet.Options &= ~sheetlib::soOneSubTable;
  }
  // Turning this on also refits and right-aligns the columns at once, while turning it off only
  // stops later refitting and recalculates the sheet's rectangle. An absent value does neither.
  if (ReadBool(s, kAutoAlign, on)) {
    if (on) {
      Sheet.Options |= sheetlib::soRefitOnExpand;
      Sheet.SetColumnsMode(sheetlib::cmOptimal);
      Sheet.AlignColumns(true);
    } else {
      Sheet.Options &= ~sheetlib::soRefitOnExpand;
      Sheet.CalcSheetRect();
    }
  }
  UpdateEditorTools();
  s.Done();
  Sheet.SelTableCell(table, row, column);
  return true;
}

// The switches are taken from the sheet itself, not from the inspector's options, so what is
// stored is what the sheet is using. The result is that of the per-class write, or true when there
// is none to do.
bool CPropertiesEditor::SaveEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
  (void)keyHigh, (void)classKeyHigh;
  vscan::CRegScannerA s;
  if (key && s.Create(0, "", DWORD(std::strlen(key)), key, w32::HKEY_CURRENT_USER)) {
    WriteBool(s, kExpandOne, (Sheet.Options & sheetlib::soOneSubTable) != 0);
    WriteBool(s, kAutoAlign, (Sheet.Options & sheetlib::soRefitOnExpand) != 0);
    WriteBool(s, kExpandStandard, Sheet.IsTableExpanded(kStandardTableState));
    WriteBool(s, kExpandStartup, Sheet.IsTableExpanded(kStartupTableState));
    s.Done();
  }
  if (PerClass(Inspector) && classKey && classKey[0]) {
    const std::string k = std::string(classKey) + kPropertiesKey;
    return Sheet.RegistryWriteSettings(0, "", DWORD(k.size()), k.c_str(), w32::HKEY_CURRENT_USER);
  }
  return true;
}

// An element without a table is ignored. For a sheet pane the cell at the given position replaces
// the element's own, unless the pane reports no table.
void CPropertiesEditor::GoToCell(CSyntaxListElem* element, DWORD position) {
  if (!element || element->SheetTable == 0xFFFFFFFF) return;
  DWORD target = element->SheetTable, row = element->SheetRow, column = element->SheetColumn;
  if (element->Token == qk_desc::stSheetPane)
    if (auto* pane = dynamic_cast<CSheetEditPane*>(element->EditPane)) {
      DWORD paneTable = kNoTableHandle, paneRow = 0, paneColumn = 0;
      pane->GetErrorCell(position, paneTable, paneRow, paneColumn);
      if (paneTable != kNoTableHandle) target = paneTable, row = paneRow, column = paneColumn;
    }
  // Every table on the way from the root down to the cell's is opened.
  DWORD table = target;
  // Walks from the cell's table up through its owners. For a table C inside B inside the root, it
  // opens C, then B, and stops at the root, which is not expanded here. The guard ends the walk
  // after 64 steps even if the owners formed a loop.
  for (DWORD guard = 0; table != RootTable && table != 0xFFFFFFFF && guard < kMaxTableDepth; ++guard) {
    Sheet.ExpandTable(table);
    // Preset to the end mark, so the walk stops if the lookup stores no owner.
    DWORD owner = 0xFFFFFFFF;
    Sheet.GetTableOwner(table, owner);
    table = owner;
  }
  Sheet.PrepareSheet();
  // Selected last, because opening tables moves the selection.
  Sheet.SelTableCell(target, row, column);
}

// The maker and the fill function are local to this file, so this registration is how other code
// reaches them. It must run before a page of kind ekProperties is requested.
void RegisterPropertiesPage() { RegisterEditorMaker(ekProperties, MakePropertiesPage, FillPage); }

}  // namespace qk_sdi
