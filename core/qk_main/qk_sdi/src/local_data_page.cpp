// The inspector's local data page (qk_sdi/local_data_page.h): the three
// sheets on their tabs, the local data frame pushed while the page is
// current, the page's commands and its state in the registry.
#include "qk_sdi/local_data_page.h"

#include <cstring>
#include <string>

#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_ild_/ild_.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/local_data.h"
#include "qk_sdi_/sdi_.h"
#include "utilkit/regscan.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "w32/registry.h"

namespace qk_sdi {

namespace {

// The frame kind of local data.
constexpr qk_expr::TIdTreeKind kLocalDataFrame = qk_expr::TIdTreeKind(2);
// The registry: the page's key below the inspector key, its value and the
// sheets' sub-keys.
constexpr char kLocalDataKey[] = "\\local data";
// The stored number is one-based: SaveEditorState writes GetSelected() + 1 and LoadEditorState
// hands the number to SelectTab, which takes 1 to 3. The third tab has index 2, is stored as 3 and
// comes back as index 2.
constexpr char kActiveTabValue[] = "active tab";
// Tab order ties this array to kKinds, kSheetFlags and the titles and icons in Init: index i must
// mean the same sheet in each of them, or a sheet would show one kind and keep its settings under
// another.
constexpr const char* kSheetKeys[] = {"\\const", "\\var", "\\static"};
constexpr DWORD kNoMnemonic = 0xFFFFFFFF;
// The sheets' data kinds, flags and icons, by tab.
constexpr qk_ild::TDataElementKind kKinds[] = {qk_ild::dekConstants, qk_ild::dekVariables, qk_ild::dekStatics};
constexpr bool kSheetFlags[] = {false, true, true};

CInspectorEditor* MakeLocalDataPage(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  auto* page = new CLocalDataEditor;
  page->Init(rect, inspector);
  return page;
}

}  // namespace

// Decides whether DeactivateEditor may throw the frame away. Slots can be null, so a count above
// zero proves nothing and each slot is looked at. An element directly in the root that is not a
// section makes the frame non-empty; a section counts only through its own slots. A root holding
// three sections with nothing but null slots is therefore empty, and so is a null frame.
bool FrameIsEmpty(qk_expr::CStackFrame* frame) {
  if (!frame) return true;
  const qk_expr::CIdSection& root = frame->Identifiers.RootSection;
  for (DWORD i = 0; i < root.Elements.count; ++i) {
    qk_expr::CIdTreeElem* e = root.Slot(i);
    if (!e) continue;
    auto* section = (e->GetIdKind() & qk_expr::ikSection) ? static_cast<qk_expr::CIdSection*>(e) : nullptr;
    if (!section) return false;
    for (DWORD j = 0; j < section->Elements.count; ++j)
      if (section->Slot(j)) return false;
  }
  return true;
}

CLocalDataEditor::~CLocalDataEditor() { DoneEditorFriends(); }

// The tabs are added before PageRect is asked for, and that rectangle places the containers. Each
// sheet starts at 0, 0 because it lies inside its container, while the container carries the
// offset of the page within the tab view.
void CLocalDataEditor::Init(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  CInspectorEditor::Init(rect, inspector);
  Tab = new vtab::CTab;
  Tab->Init(vcore::TRect{0, 0, rect.w, rect.h}, kLocalDataTabStyle);
  Tab->Resize = kPageGravity;
  Tab->Receiver = this;
  Register(Tab);
  const char* titles[] = {qk_ild_::_Tab_Constants, qk_ild_::_Tab_Variables, qk_ild_::_Tab_Statics};
  const vgr::TIcon icons[] = {qk_bmp::piDEConstLoc, qk_bmp::piDEVarLoc, qk_bmp::piDEStaticLoc};
  for (std::size_t i = 0; i < Sheets.size(); ++i) Tab->AddTab(titles[i], icons[i], icons[i]);
  const vcore::TRect page = Tab->PageRect();
  for (std::size_t i = 0; i < Sheets.size(); ++i) {
    auto* sheet = new qk_ild::CMultiAttributeSheet;
    sheet->Init(vcore::TRect{0, 0, page.w, page.h}, kSheetFlags[i], this, &ColorSet);
    auto* container = new vdata::CDataContainer;
    container->Init(page, sheet);
    container->Resize = kPageGravity;
    Tab->RegisterToTabIndex(std::int32_t(i), container);
    Sheets[i] = sheet;
    Containers[i] = container;
  }
  Tab->SelectTab(0);
}

// The menu bar, tool box and status bar are ended first, as they are held apart from the views
// registered in Init. The tab, sheets and containers are not deleted here; their pointers are
// dropped once the base class has finished.
void CLocalDataEditor::Done() {
  DoneEditorFriends();
  CInspectorEditor::Done();
  Tab = nullptr;
  Sheets = {};
  Containers = {};
}

// Returns null when there is no tab view or its selection lies outside the sheets, so a selection
// of -1 never becomes an array index.
qk_ild::CMultiAttributeSheet* CLocalDataEditor::ActiveSheet() {
  const std::int32_t at = Tab ? Tab->GetSelected() : -1;
  return at >= 0 && at < std::int32_t(Sheets.size()) ? Sheets[std::size_t(at)] : nullptr;
}

// Takes a one-based number and ignores those out of range, so a 0 or a 7 read from the registry
// leaves the current tab as it is.
void CLocalDataEditor::SelectTab(DWORD number) {
  if (Tab && number >= 1 && number <= Sheets.size()) Tab->SelectTab(std::int32_t(number - 1));
}

// Must run before the local frame is disposed of, because the sheets point into its sections.
// DeactivateEditor keeps that order.
void CLocalDataEditor::ClearEditorData() {
  for (qk_ild::CMultiAttributeSheet* s : Sheets)
    if (s) {
      s->Clear();
      // The sections may go with the frame: the sheet forgets them.
      s->Deactivate();
      s->Section = nullptr;
    }
}

void CLocalDataEditor::CloseEditors() {
  for (qk_ild::CMultiAttributeSheet* s : Sheets)
    if (s) s->HideCellEditor(false);
}

// May be called again while the page is active: isFramePushed guards the push, so one push is
// matched by one pop in DeactivateEditor. The frame belongs to the inspector, not to the page, and
// is made here when the instrument has no local data yet.
bool CLocalDataEditor::ActivateEditor() {
  if (!Inspector || !Inspector->PCompiler) return false;
  qk_comp::CCompiler* compiler = Inspector->PCompiler;
  if (!(Inspector->InspectorState & isFramePushed)) {
    if (!Inspector->LocalFrame) {
      Inspector->LocalFrame = new qk_expr::CStackFrame;
      Inspector->LocalFrame->Init(kLocalDataFrame, compiler);
    }
    compiler->PushStackFrame(Inspector->LocalFrame, false);
    Inspector->InspectorState |= isFramePushed;
  }
  // The sheets are bound anew at each activation, since ClearEditorData cut them off from their
  // sections.
  for (std::size_t i = 0; i < Sheets.size(); ++i)
    if (Sheets[i]) Sheets[i]->InitData(compiler, Inspector->LocalFrame, 0, kKinds[i]);
  if (Inspector->GetPInstrument()) {
    char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
    Inspector->GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    LoadEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey);
  }
  return true;
}

// The order matters: the state is saved while the tab and sheets are still set up, cell editors
// are closed before the sheets are cleared, and the sheets let go of the sections before the frame
// can be deleted.
bool CLocalDataEditor::DeactivateEditor() {
  if (Inspector && Inspector->GetPInstrument()) {
    char key[kRegistryPathHigh + 1] = "", classKey[kRegistryPathHigh + 1] = "";
    Inspector->GetRegistryPath(kRegistryPathHigh, key, kRegistryPathHigh, classKey);
    SaveEditorState(DWORD(std::strlen(key)), key, DWORD(std::strlen(classKey)), classKey);
  }
  CloseEditors();
  ClearEditorData();
  // The frame leaves the compiler's stack before it may be deleted, so the stack is not left with
  // a dangling pointer. DisposeLocalData also nulls LocalFrame, which makes the next
  // ActivateEditor build a fresh one.
  if (Inspector && (Inspector->InspectorState & isFramePushed)) {
    if (Inspector->PCompiler) Inspector->PCompiler->PopStackFrame();
    Inspector->InspectorState &= ~isFramePushed;
    // A frame left without elements goes: nothing local is written then.
    if (FrameIsEmpty(Inspector->LocalFrame)) DisposeLocalData(Inspector->LocalFrame);
  }
  return true;
}

// Asking has a side effect: open cell editors are closed first, so that DataSaved is asked of
// sheets with no cell still being edited.
bool CLocalDataEditor::IsEditorModified() {
  CloseEditors();
  for (qk_ild::CMultiAttributeSheet* s : Sheets)
    if (s && !s->DataSaved()) return true;
  return false;
}

// Built on the first request and kept until DoneEditorFriends. InitItems comes last, when the
// whole set of menus is in place.
view::CMenuBar* CLocalDataEditor::GetEditorMenuBar() {
  if (MenuBar) return MenuBar;
  MenuBar = new view::CMenuBar;
  AddInspectorMenu(MenuBar, true);
  auto* local = new view::CPopUpMenu;
  local->AddItem(qk_sdi_::_Delete, nullptr, kNoMnemonic, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                 cmDeleteLocalRow);
  MenuBar->AddMenu(qk_sdi_::_LocalData, kNoMnemonic, nullptr, nullptr, local);
  AddHelpMenu(MenuBar);
  MenuBar->InitItems();
  return MenuBar;
}

vtool::CToolBox* CLocalDataEditor::GetEditorToolBox() {
  if (ToolBox) return ToolBox;
  ToolBox = MakeInspectorToolBox();
  ToolBox->AddSpace();
  if (vtool::CToolButton* b =
          ToolBox->AddTool(qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine, cmDeleteLocalRow, qk_sdi_::_Delete))
    b->Rect.w = b->Rect.h = kToolButtonSize;
  AddHelpButtons(ToolBox);
  return ToolBox;
}

// The class name and description are taken when the bar is created; later calls return the same
// bar without refreshing them.
view::CView* CLocalDataEditor::GetEditorStatusBar() {
  if (StatusBar) return StatusBar;
  StatusBar = new CInspectorStatusBar;
  StatusBar->Init(vcore::TRect{0, 0, Rect.w, 0});
  if (Inspector) StatusBar->SetTexts(Inspector->ClassName, Inspector->ClassDescription);
  return StatusBar;
}

// Nulling the pointers lets the getters build new views later and keeps the destructor, which
// calls this again after Done, from passing on views that were already ended.
void CLocalDataEditor::DoneEditorFriends() {
  EndPageViews({MenuBar, ToolBox, StatusBar});
  MenuBar = nullptr;
  ToolBox = nullptr;
  StatusBar = nullptr;
}

// The lengths and the class key are unused; this page keeps one state for all classes. If the
// page's key cannot be opened, the tab and the sheets' settings both stay as they are.
bool CLocalDataEditor::LoadEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
  (void)keyHigh, (void)classKeyHigh, (void)classKey;
  if (!key) return false;
  const std::string k = std::string(key) + kLocalDataKey;
  vscan::CRegScannerA s;
  if (!s.Init(0, "", DWORD(k.size()), k.c_str(), w32::HKEY_CURRENT_USER)) return false;
  DWORD tab = 0;
  if (s.GetKeyCard(DWORD(std::strlen(kActiveTabValue)), kActiveTabValue, tab)) SelectTab(tab);
  s.Done();
  for (std::size_t i = 0; i < Sheets.size(); ++i) {
    const std::string sub = k + kSheetKeys[i];
    if (Sheets[i]) Sheets[i]->RegistryReadSettings(0, "", DWORD(sub.size()), sub.c_str(), w32::HKEY_CURRENT_USER);
  }
  return true;
}

bool CLocalDataEditor::SaveEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
  (void)keyHigh, (void)classKeyHigh, (void)classKey;
  if (!key) return false;
  const std::string k = std::string(key) + kLocalDataKey;
  vscan::CRegScannerA s;
  if (!s.Create(0, "", DWORD(k.size()), k.c_str(), w32::HKEY_CURRENT_USER)) return false;
  // With a tab view but no selection, -1 + 1 stores 0, which SelectTab ignores on loading.
  s.SetKeyCard(DWORD(std::strlen(kActiveTabValue)), kActiveTabValue, Tab ? DWORD(Tab->GetSelected() + 1) : 1);
  s.Done();
  for (std::size_t i = 0; i < Sheets.size(); ++i) {
    const std::string sub = k + kSheetKeys[i];
    if (Sheets[i])
      Sheets[i]->RegistryWriteSettings(0, "", DWORD(sub.size()), sub.c_str(), w32::HKEY_CURRENT_USER, false);
  }
  return true;
}

// A handled command is stopped even when there was no active sheet or inspector to act on it. The
// others go on to the base class, which is reached only while the event's kind is still set.
void CLocalDataEditor::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    bool handled = true;
    switch (event->Code) {
      case cmDeleteLocalRow:
        if (qk_ild::CMultiAttributeSheet* s = ActiveSheet()) s->DeleteRow();
        break;
      case qk_ild::cmValueApplying:
        if (Inspector) Inspector->ResetErrors();
        break;
      case cmShowErrors:
        if (Inspector) Inspector->SetErrors();
        break;
      case qk_ild::cmValueRefused:
        if (Inspector) {
          // A refused value is turned into a cmSetErrors command and given to the inspector
          // directly, not posted.
          vcore::TEvent show{vcore::evCommand, cmSetErrors};
          Inspector->ReceiveEvent(&show);
        }
        break;
      default: handled = false; break;
    }
    if (handled) StopEvent(event);
  }
  if (event->Kind != 0) CInspectorEditor::ReceiveEvent(event);
}

void RegisterLocalDataPage() { RegisterEditorMaker(ekLocalData, MakeLocalDataPage); }

}  // namespace qk_sdi
