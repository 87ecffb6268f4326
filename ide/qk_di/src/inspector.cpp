// The data inspector: its creation, the tree contents of every variant,
// the error pane with incomplete data, and its settings in the registry.
#include "qk_di/inspector.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_desc/procedures.h"
#include "qk_di/completeness.h"
#include "qk_di/icons.h"
#include "qk_di/procedures.h"
#include "qk_di/settings_sheet.h"
#include "qk_di/texts.h"
#include "qk_di/values.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qke_com/editor_ide.h"
#include "qk_bmp/icons.h"
#include "qke_com/icons.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vkeys.h"

namespace qk_di {

using qk_dicom::CDITreeViewerItem;
using qk_dicom::IdentifierName;

// Indexed by the selector position counted from 1; element 0 repeats ditAll so that a position can
// be used without subtracting. The list box counts from 0: its selection 4 is position 5, which
// gives ditChannels.
const TDataInspectorTree treeSelectorOrder[kTreeSelectorPositions + 1] = {
    ditAll,      ditAll,      ditDataElements, ditConstants,          ditVariables, ditChannels, ditExpressions,
    ditScheduled, ditArchived, ditAlarmed,     ditArchivedAndAlarmed, ditDrivers,   ditModules,  ditSystem};

namespace {

constexpr vgr::TColor kDefault = vcont::CTreeViewerTreeElem::kDefaultTextColor;
// Section enumeration under "Datové elementy": every data element kind.
constexpr DWORD kAllKindsAny = 3840, kAllKindsNone = 0x2000000, kAllKindsAll = 0;
// Element kind bits the branches read.
constexpr DWORD kElementScalar = 1u << 15;
// In sections with shapes, CreateDataSectionTree sorts by these bits: the scalar bit is tested
// first and leads to the scalar or the buffer list, the array bit to the array list. An element
// with neither is not listed there.
constexpr DWORD kElementArray = 1u << 16;
constexpr DWORD kElementHidden = 1u << 25;
// Section kind bits: elements may be arrays or buffers.
constexpr DWORD kSectionWithShapes = 0x200 | 0x400;
constexpr DWORD kBufferType = 12;
// DescribeProcedures: event and user procedures.
constexpr DWORD kProcedureRequest = 30;
constexpr DWORD kEventProcedures = 1, kUserProcedures = 2;
constexpr DWORD kProcedureUser = kUserProcedures;
constexpr DWORD kSignatureTextHigh = 1023;
// Layout of the navigation panel.
constexpr std::int32_t kButtonSide = 20;
// The tree starts two pixels below this height, in Init and in NewRect alike.
constexpr std::int32_t kSelectorHeight = 22;
// Room for the two buttons of kButtonSide, 20 + 20 = 40, and also the least width the selector may
// shrink to.
constexpr std::int32_t kSelectorRoom = 40;
// Registry values of the inspector's own state.
constexpr char rkBasicAttr[] = "basic attr";
constexpr char rkNetworkAttr[] = "network attr";
constexpr char rkTreeType[] = "tree type";
constexpr char rkHorizontalRatio[] = "horizontal ratio";
constexpr char rkVerticalRatio[] = "vertical ratio";
constexpr char rkTreePath[] = "tree path";
constexpr DWORD kErrorBeep = 0x10;  // the platform's error sound

DWORD Len(const char* s) { return DWORD(std::strlen(s)); }
// An unchecked cast: it relies on the tree holding CDITreeViewerItem objects and nothing else.
// Null passes through as null.
CDITreeViewerItem* AsItem(vcont::CTreeViewerTreeElem* e) { return static_cast<CDITreeViewerItem*>(e); }

struct TSelectorEntry {
  TDataInspectorTree Variant;
  const char* Text;
  // The address of the icon variable, not its handle. The table is built before InitIcons has
  // filled the variables of qk_di_, so the handle is read when the selector is filled.
  vgr::TIcon* Icon;
};
// The selector's texts and icons by variant.
const TSelectorEntry kSelector[] = {
    {ditAll, qk_di_::_All, &qke_bmp::piData},
    {ditDataElements, qk_di_::_DataElements, &qk_di_::PiconDataElements},
    {ditConstants, qk_di_::_Constants, &qk_bmp::piDEConstGlo},
    {ditVariables, qk_di_::_Variables, &qk_bmp::piDEVarGlo},
    {ditChannels, qk_di_::_Channels, &qk_bmp::piDEChan},
    {ditExpressions, qk_di_::_Expressions, &qk_bmp::piDEExpression},
    {ditScheduled, qk_di_::_Scheduled, &qk_bmp::piDEScheduled},
    {ditArchived, qk_di_::_Archived, &qk_bmp::piDEArch},
    {ditAlarmed, qk_di_::_Alarmed, &qk_bmp::piDEAlarm},
    {ditArchivedAndAlarmed, qk_di_::_ArchivedAndAlarmed, &qk_bmp::piDEArchAlarm},
    {ditDrivers, qk_di_::_Drivers, &qk_bmp::piDrivers},
    {ditModules, qk_di_::_Modules, &qk_di_::PiconModule20},
    {ditSystem, qk_di_::_Settings, &qke_bmp::piSystemOptions},
};
// Null for a variant without a row. Init uses the result for the selector unchecked, so each
// variant in treeSelectorOrder needs a row in kSelector.
const TSelectorEntry* SelectorEntry(TDataInspectorTree v) {
  for (const TSelectorEntry& e : kSelector)
    if (e.Variant == v) return &e;
  return nullptr;
}

// The header text of a data element kind (2 to 9).
const char* KindHeaderText(DWORD dek) {
  // From dekConstant to dekArchivedAndAlarmed the element kinds have the same numbers as the tree
  // variants, so a cast is the whole conversion. CreateTree relies on this in the other direction.
  const TSelectorEntry* e = dek >= qk_dicom::dekConstant && dek <= qk_dicom::dekArchivedAndAlarmed
                                ? SelectorEntry(TDataInspectorTree(dek))
                                : nullptr;
  return e != nullptr ? e->Text : "";
}

// Reports the procedures of a section into its two lists.
class CProcedureItems : public qk_desc::CProcedureEnumerator {
 public:
  // Keeps plain pointers and owns nothing: the tree and the three items must outlive the
  // enumeration.
  CProcedureItems(qk_dicom::CDITreeViewer* tree, CDITreeViewerItem* events, CDITreeViewerItem* users,
                  CDITreeViewerItem* section)
      : tree_(tree), events_(events), users_(users), section_(section) {}
  // Called back by DescribeProcedures for a procedure of the section. It turns the report into a
  // tree item under the event or the user list and stores in it what later commands need: kind,
  // section, name, full signature and the procedure itself.
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD,
                            const char*, const vdstr::TDStringA* description, void* procedure) override {
    // Reduces the set of kinds to one. A procedure that is neither an event nor a user procedure
    // has no list and is skipped.
    const DWORD kind = qk_desc::PEKSetToPEK(kinds);
    CDITreeViewerItem* list = kind == kEventProcedures ? events_ : kind == kUserProcedures ? users_ : nullptr;
    if (list == nullptr) return;
    const std::string_view name =
        signature != nullptr ? std::string_view(signature, rtbase::StrLength(sigHigh, signature)) : std::string_view();
    // The description is the fuller text and wins when there is one; otherwise the bare name
    // serves both as display text and as signature.
    const std::string_view full =
        description != nullptr ? std::string_view(description->Chars(), description->length) : name;
    std::string_view shown = full;
    // Cuts the display text after its first dot: "Pump.OnStart(x)" is shown as "OnStart(x)". Text
    // without a dot stays whole.
    if (const std::size_t dot = shown.find('.'); dot != std::string_view::npos) shown.remove_prefix(dot + 1);
    // The length limit applies to the shown text alone; item->signature below gets the full text,
    // prefix included.
    const std::string text(shown.substr(0, kSignatureTextHigh));
    vgr::TIcon icon = !implemented                ? qk_bmp::piTreeProcDisable
                      : kind == kEventProcedures ? qk_bmp::piTreeProcEvent
                                                 : qk_bmp::piTreeProcUser;
    CDITreeViewerItem* item =
        tree_->AddTreeItem(qk_dicom::tikProcedure, section_->dataElementKind, list, DWORD(text.size()), text.c_str(),
                           icon, nullptr, nullptr, kDefault, false, false);
    if (item == nullptr) return;
    item->procedureKind = kind;
    item->section = section_->section;
    // A string_view need not end with a zero, so the shortened name goes through a std::string
    // before c_str() is taken.
    const std::string procedureName(name.substr(0, qk_dicom::kProcedureNameHigh));
    rtbase::StrAssign(qk_dicom::kProcedureNameHigh, item->procedureName, DWORD(procedureName.size()),
                      procedureName.c_str());
    utilkit::DStrAssignChars(item->signature, full.data(), DWORD(full.size()));
    // ContextMenu reads this flag: an event procedure that is not implemented cannot be deleted.
    item->defined = implemented;
    item->procedure = procedure;
  }

 private:
  qk_dicom::CDITreeViewer* tree_;
  CDITreeViewerItem *events_, *users_, *section_;
};

// The registry key of the inspector, or one below it.
bool OpenKey(vscan::CRegScannerA& reg, bool create, const char* sub = "") {
  const qk_dicom::TStr259_ path = qk_dicom::GetRegistryPath(Len(sub), sub);
  // Writers pass create, so the key is made on first use. Readers open it without creating and
  // take false as "nothing saved yet".
  return create ? reg.Create(0, "", Len(path.Text), path.Text, w32::HKEY_CURRENT_USER)
                : reg.Init(0, "", Len(path.Text), path.Text, w32::HKEY_CURRENT_USER);
}

// A ratio read from the registry: finite and inside the pane.
bool UsableRatio(double r) { return std::isfinite(r) && r > 0.0 && r < 1.0; }

// The key of a branch's value: "tree" and the texts of its ancestors.
std::string BranchKey(vcont::CTreeViewerTreeElem* item) {
  // The text of the item itself is left out, because it names the value stored under this key. For
  // an item below B, itself below A, the key is rsTree\A\B; for a top item it is rsTree alone.
  // Since texts form the key, a renamed branch does not find its old state.
  std::string key;
  for (vcont::CTreeViewerTreeElem* p = item->Parent(); p != nullptr; p = p->Parent()) key = "\\" + p->Text + key;
  return qk_dicom::rsTree + key;
}

// Every item with children, depth first from the top; f answers whether
// the item's children are walked too.
template <class F>
void WalkBranches(vcont::CTreeViewer& tree, F f) {
  // A stack replaces recursion. Items are pushed in reverse so that the first comes off first:
  // with roots A and B, B is pushed, then A, and A with its subtree is handled before B.
  std::vector<vcont::CTreeViewerTreeElem*> todo;
  for (auto it = tree.Roots().rbegin(); it != tree.Roots().rend(); ++it) todo.push_back(it->get());
  while (!todo.empty()) {
    vcont::CTreeViewerTreeElem* e = todo.back();
    todo.pop_back();
    // A leaf is dropped without calling f. The children are read after f returns, so f must not
    // delete the item it is given.
    if (e->Children().empty() || !f(e)) continue;
    for (auto it = e->Children().rbegin(); it != e->Children().rend(); ++it) todo.push_back(it->get());
  }
}

}  // namespace

// --- Creation ------------------------------------------------------------------------------------

CDataInspector::~CDataInspector() {
  // Frees the inspector's own lists and views. The editors are not touched here, since Done
  // deletes them.
  FreeErrors();
  incompleteData.DisposeTree();
  // The inner views first, the panes holding them last.
  while (!ownViews_.empty()) ownViews_.pop_back();
}

// Builds the views from the outside in: the stacked pane with editors above and errors below, then
// the side-by-side pane with navigation left and editor right, then the panel's controls, then the
// editors. The settings come last because they act on these views. The tree gets its contents
// later, through RebuildData.
void CDataInspector::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                          vtab::CTab*) {
  diIDE = ide;
  handler_ = handler;
  vsplit::CSplitterPane::Init(rect, vsplit::smStacked);
  // Takes ownership of a view and returns it with its own type. The order of these calls matters:
  // the destructor deletes in reverse, so a pane must be registered before the views placed in it.
  const auto own = [&](auto* v) {
    ownViews_.emplace_back(v);
    return v;
  };
  editorPane = own(new vsplit::CSplitterPane);
  editorPane->Init({0, 0, rect.w, rect.h}, vsplit::smSideBySide);
  editorPane->Ratio = verticalRatio;
  errorList = own(new vcont::CListBox);
  errorList->Init({0, 0, rect.w, rect.h / 5});
  // Makes the inspector receive the list's notifications, which ReceiveEvent tells apart by the
  // sending view.
  errorList->Receiver = this;
  SetViews(editorPane, errorList);
  Ratio = horizontalRatio;
  // Starts with the error pane hidden. It needs both editorPane and errorList, so it comes after
  // SetViews.
  ShowErrorPane(false);

  // The navigation panel: the selector and the two buttons above the tree.
  navigationPanel = own(new view::CDBNodeView);
  navigationPanel->Init({0, 0, rect.w / 2, rect.h});
  const std::int32_t w = navigationPanel->Rect.w;
  treeSelector = own(new vcont::CComboBox);
  // A panel 300 wide gives the selector 260; at 60 the difference would be 20, so the lower limit
  // of 40 applies.
  treeSelector->Init({0, 0, std::max(kSelectorRoom, w - kSelectorRoom), kSelectorHeight}, 0x70001,
                     kTreeSelectorPositions);
  treeSelector->Receiver = this;
  treeSelector->SetHelpText(qk_di_::_TreeSelectorHint);
  // Positions run from 1 and are passed as the entry's number, while SetSel below counts from 0,
  // so position 1 is selection 0.
  for (DWORD pos = 1; pos <= kTreeSelectorPositions; ++pos) {
    const TSelectorEntry* e = SelectorEntry(treeSelectorOrder[pos]);
    treeSelector->AddString(e->Text, e->Icon != nullptr ? *e->Icon : nullptr, pos);
  }
  treeSelector->SetSel(0);
  navigationPanel->Register(treeSelector);
  expertAttributesButton = own(new vtool::CToolCheckBox);
  // Takes the icon handles by value, so InitIcons must have run before the inspector is created.
  expertAttributesButton->Init({w - kSelectorRoom, 1, kButtonSide, kButtonSide}, qk_di_::PiconExpertAttr,
                               qk_di_::GiconExpertAttr, cmExpertAttributes,
                               qk_di_::_ExpertAttributesHint);
  networkAttributesButton = own(new vtool::CToolCheckBox);
  // In a panel 300 wide the expert button starts at 260 and this one at 280, ending exactly at the
  // edge.
  networkAttributesButton->Init({w - kSelectorRoom + kButtonSide, 1, kButtonSide, kButtonSide},
                                qk_di_::PiconNetworkAttr, qk_di_::GiconNetworkAttr, cmNetworkAttributes,
                                qk_di_::_NetworkAttributesHint);
  navigationPanel->Register(expertAttributesButton);
  navigationPanel->Register(networkAttributesButton);
  tree = own(new qk_dicom::CDITreeViewer);
  // The tree gets what is left below the selector: 22 + 2 = 24 pixels are taken, so a height of
  // 400 leaves 376. The limit at 0 keeps a very low window from giving a negative height.
  tree->Init({0, kSelectorHeight + 2, w, std::max(0, navigationPanel->Rect.h - kSelectorHeight - 2)}, ide);
  tree->Receiver = this;
  navigationPanel->Register(tree);
  editorPane->SetViews(navigationPanel, nullptr);
  // The editors over the editor area, in their order, from the makers
  // their modules registered.
  const std::int32_t left = navigationPanel->Rect.x + navigationPanel->Rect.w + editorPane->BarThickness;
  // Widths are relative to the editor pane: what remains to the right of the navigation panel and
  // the splitter bar, but not less than 0.
  const vcore::TRect area{0, 0, std::max(0, editorPane->Rect.w - left), editorPane->Rect.h};
  for (DWORD i = 0; i < kEditorCount; ++i) {
    // An editor module that registered no maker gives null here. That is allowed, and the users of
    // editors test each slot before using it.
    const TEditorMaker* maker = DataEditorMaker(kEditorSlots[i].treeItemKind);
    if (maker != nullptr)
      editors[i] = maker->Make(area, ide, this, &settings, kEditorSlots[i].context, kEditorSlots[i].flag);
  }
  // CreateTree returns early while there is no compiler, so at this stage the call sets buttons
  // and ratios. RebuildData calls it again once there is data to show.
  ReadSettings();
}

void CDataInspector::NewRect(const vcore::TRect& rect) {
  vsplit::CSplitterPane::NewRect(rect);
  // The base class divides the height between both panes by the ratio. While the error pane is
  // hidden, the editor pane has to be given the full height again after that.
  if (!errorPaneShown_ && editorPane != nullptr) editorPane->NewRect({0, 0, Rect.w, Rect.h});
  // The tree is the last control Init puts into the panel, so when it exists the selector and the
  // buttons do too. Before that, and after Done, this part is skipped.
  if (navigationPanel != nullptr && tree != nullptr) {
    const std::int32_t w = navigationPanel->Rect.w;
    // The same arithmetic as in Init; a change of the layout has to be made in both places.
    treeSelector->NewRect({0, 0, std::max(kSelectorRoom, w - kSelectorRoom), kSelectorHeight});
    expertAttributesButton->NewRect({w - kSelectorRoom, 1, kButtonSide, kButtonSide});
    networkAttributesButton->NewRect({w - kSelectorRoom + kButtonSide, 1, kButtonSide, kButtonSide});
    tree->NewRect({0, kSelectorHeight + 2, w, std::max(0, navigationPanel->Rect.h - kSelectorHeight - 2)});
  }
}

void CDataInspector::ShowErrorPane(bool shown) {
  // Set before the early return and before NewRect, which reads it to decide whether the editor
  // pane takes the whole height.
  errorPaneShown_ = shown;
  if (errorList == nullptr || editorPane == nullptr) return;
  errorList->SetVisible(shown);
  if (shown) {
    // The split starts again from the ratio read from the settings, and NewRect with the unchanged
    // rectangle shares out the space by it.
    Ratio = horizontalRatio;
    NewRect(Rect);
  } else {
    editorPane->NewRect({0, 0, Rect.w, Rect.h});
  }
  InvalidateView();
}

void CDataInspector::Done() {
  // Must come first: it reads the tree, the buttons and the panes, and their pointers are cleared
  // below.
  WriteSettings();
  FreeErrors();
  incompleteData.DisposeTree();
  // Editors are not in ownViews_, so they are closed and deleted here. Each slot is cleared, so a
  // second Done finds nothing to delete.
  for (qk_dicom::CAbstractDataEditor*& e : editors) {
    if (e == nullptr) continue;
    e->Done();
    delete e;
    e = nullptr;
  }
  currentEditor = nullptr;
  // These views still belong to ownViews_ and are deleted by the destructor. Clearing the pointers
  // makes the methods that test them do nothing from now on.
  navigationPanel = nullptr;
  tree = nullptr;
  treeSelector = nullptr;
  expertAttributesButton = networkAttributesButton = nullptr;
  vsplit::CSplitterPane::Done();
}

// --- Data and editors ----------------------------------------------------------------------------

void CDataInspector::RebuildData(qk_comp::CCompiler* newCompiler) {
  // Starts over with the data of a compiler. The order matters: old errors go, the full tree is
  // built, the editors get the compiler, and then ReadSettings switches to the saved tree variant
  // and shows the editor of the selected item, which needs all the earlier steps.
  compiler = newCompiler;
  FreeErrors();
  // With the list just emptied this clears the list box and hides the error pane, without beep or
  // box.
  ShowErrors(false, true, true);
  if (navigationPanel == nullptr) return;
  tree->SetCompiler(compiler);
  // With no current kind, the next ShowDataEditor sees a change of kind and places the panes anew.
  currentKind = qk_dicom::tikNone;
  currentItem = nullptr;
  // Position 1 and list selection 0 name the same entry and have to be set together.
  treeSelectorIndex = 1;
  treeSelector->SetSel(0);
  CreateTree(ditAll);
  for (qk_dicom::CAbstractDataEditor* e : editors)
    if (e != nullptr) e->InitData(compiler);
  // From here on WriteSettings is willing to save.
  state |= kStateDataValid;
  ReadSettings();
}

// Deletes the items and detaches the tree from the compiler. The inspector keeps its own compiler
// pointer and its current editor.
void CDataInspector::EmptyTree() {
  if (tree != nullptr) {
    tree->DeleteTree(true);
    tree->SetCompiler(nullptr);
  }
  currentKind = qk_dicom::tikNone;
  // The items are gone with the tree.
  currentItem = nullptr;
}

bool CDataInspector::KindHasEditor(DWORD k) { return EditorSlotOfKind(k) < kEditorSlotCount; }

// Null is a valid answer even where KindHasEditor said yes: the slot can lie past kEditorCount, or
// no maker filled it. ShowDataEditor then shows the navigation panel with no editor beside it.
qk_dicom::CAbstractDataEditor* CDataInspector::EditorOfKind(DWORD k) const {
  const DWORD slot = EditorSlotOfKind(k);
  return slot < kEditorCount ? editors[slot] : nullptr;
}

// Asks the editor whether its data could be stored but stores nothing; the message is dropped.
// Without an editor there is nothing to hold the user back.
bool CDataInspector::CanBeLeft() {
  if (currentEditor == nullptr) return true;
  char msg[256] = {};
  return currentEditor->DataOK(sizeof msg - 1, msg);
}

// Checks the data first and lets the editor store and leave if they are good. False means the
// editor still holds data it could not store, and callers stop what they were about to do.
bool CDataInspector::Deactivate(bool keepModified) {
  if (currentEditor == nullptr) return true;
  char msg[256] = {};
  if (currentEditor->DataOK(sizeof msg - 1, msg)) return currentEditor->Deactivate(sizeof msg - 1, msg, keepModified);
  // Before generating, an editor that cannot store what it holds is still
  // asked to leave, so that it tells the user why (the procedure editor's
  // warning); it stays shown with its item.
  if (keepModified) {
    // The result is ignored on purpose of the return below: the call is made for its message, and
    // the answer stays false whatever it returns.
    currentEditor->Deactivate(sizeof msg - 1, msg, true);
    PutBackEditor();
  }
  return false;
}

// Shows the current item in its editor again after a refused departure. PutBack is optional for an
// editor's maker; without it nothing is done.
void CDataInspector::PutBackEditor() {
  if (currentEditor == nullptr || currentItem == nullptr) return;
  if (const TEditorMaker* maker = DataEditorMaker(currentKind); maker != nullptr && maker->PutBack != nullptr)
    maker->PutBack(currentEditor, ShowRecord(currentItem, true));
}

// Collects what a maker's Show or PutBack needs. The button states are read at the moment of the
// call, so showing an item again after a button was toggled is enough to pass on the new
// attributes.
TEditorShow CDataInspector::ShowRecord(CDITreeViewerItem* item, bool keepModified) const {
  TEditorShow show;
  show.item = item;
  show.tree = tree;
  show.keepModified = keepModified;
  show.expertAttributes = ExpertAttributes();
  show.networkAttributes = NetworkAttributes();
  return show;
}

// Moves the right-hand side to the selected item: find an item that has an editor, let the old
// editor store its data, swap the panes if the kind changed, then load and activate. If the old
// editor refuses, the selection goes back and nothing else changes.
void CDataInspector::ShowDataEditor(bool keepModified) {
  if (tree == nullptr) return;
  CDITreeViewerItem* item = tree->Selected();
  if (item == nullptr) return;
  // Climbs to the nearest ancestor with an editor and selects it. From a top item without one it
  // tries the first item of the tree; if that has none either, parent equals item and the search
  // ends instead of looping.
  while (!KindHasEditor(item->kind)) {
    CDITreeViewerItem* parent = AsItem(item->Parent());
    if (parent == nullptr) parent = AsItem(tree->GetFirst());
    if (parent == nullptr || parent == item) return;
    tree->SelectItem(parent);
    item = parent;
  }
  qk_dicom::CAbstractDataEditor* editor = EditorOfKind(item->kind);
  if (currentEditor != nullptr) {
    char msg[256] = {};
    if (!currentEditor->DataOK(sizeof msg - 1, msg)) {
      // currentItem still names the item being left, because it is updated at the very end of this
      // method.
      if (currentItem != nullptr) tree->SelectItem(currentItem);
      // The editor's message is added only if the editor has not reported errors of its own, so
      // one problem does not appear twice.
      if (errors.IsEmpty()) AddError(false, 0, 0, "", Len(msg), msg, qk_dicom::kNoErrorCode);
      ShowErrors(true, true, true);
      PutBackEditor();
      return;
    }
    // Needed even when both items use the same editor: its data must be stored for the old item
    // before Show loads the new one.
    currentEditor->Deactivate(sizeof msg - 1, msg, keepModified);
  }
  // Two items of the same kind share an editor, so moving between them leaves the panes alone and
  // just reloads.
  if (item->kind != currentKind) {
    if (diIDE != nullptr) diIDE->CheckEditorChange(qk_dicom::kDataPageSaved, item->kind);
    // Two kinds can share one editor object; in that case it is about to be placed again and must
    // not be forgotten.
    if (currentEditor != nullptr && currentEditor != editor) editorPane->Forget(currentEditor);
    // Placing the panes registers the navigation panel anew, which takes
    // its focus: the tree the user works in keeps it.
    const bool treeFocused = editorPane->Current == navigationPanel;
    editorPane->SetViews(navigationPanel, editor);
    if (treeFocused && editorPane->Current != navigationPanel) navigationPanel->Select();
  }
  if (editor != nullptr) {
    // The maker's Show hands the item to the editor before Activate, so the editor is activated
    // with its new data.
    if (const TEditorMaker* maker = DataEditorMaker(item->kind); maker != nullptr && maker->Show != nullptr)
      maker->Show(editor, ShowRecord(item, keepModified));
    editor->Activate(item->kind);
    editor->SetVisible(true);
    editor->InvalidateView();
  }
  // All three are set together at the end. Until then they describe the old item, which the
  // refusal branch depends on.
  currentKind = item->kind;
  currentItem = item;
  currentEditor = editor;
}

// --- Tree contents -------------------------------------------------------------------------------

bool CDataInspector::ExpertAttributes() const {
  // False while the button does not exist, that is before Init has made it and after Done.
  return expertAttributesButton != nullptr && expertAttributesButton->Checked();
}
bool CDataInspector::NetworkAttributes() const {
  return networkAttributesButton != nullptr && networkAttributesButton->Checked();
}

// A header has no parent and so stands at the top level of the tree.
CDITreeViewerItem* CDataInspector::AddHeader(DWORD kind, DWORD dek, const char* text, vgr::TIcon icon, bool bold) {
  return tree->AddTreeItem(kind, dek, nullptr, Len(text), text, icon, nullptr, bold ? vgr::CaptionFont() : nullptr,
                           kDefault, false, false);
}

// Adds a section with its whole contents, before a given sibling or, when before is null, at the
// end of the parent.
CDITreeViewerItem* CDataInspector::AddSectionItem(CDITreeViewerItem* parent, CDITreeViewerItem* before,
                                                  qk_expr::CDataElementSection* section, DWORD dek) {
  const std::string name = IdentifierName(section);
  // A section without a name still needs a text to click on. BranchKey uses this text too.
  const char* text = name.empty() ? qk_di_::_NoName : name.c_str();
  CDITreeViewerItem* item =
      before != nullptr
          ? tree->InsertTreeItem(qk_dicom::tikSection, dek, parent, before, Len(text), text, section->GetIconOfKind(),
                                 nullptr, nullptr, kDefault, false, false)
          : tree->AddTreeItem(qk_dicom::tikSection, dek, parent, Len(text), text, section->GetIconOfKind(), nullptr,
                              nullptr, kDefault, false, false);
  if (item == nullptr) return nullptr;
  item->section = section;
  // The address of the object is its identity in the tree: notifications and incomplete-data
  // entries carry the same number, and GetItemOfId finds the item by it.
  item->objectId = reinterpret_cast<std::uintptr_t>(section);
  CreateDataSectionTree(item);
  return item;
}

// Lists the global sections that match a kind, or those of all data element kinds, and closes the
// list with the "add" placeholder.
void CDataInspector::AddKindSections(CDITreeViewerItem* header, DWORD dek) {
  DWORD any = 0, none = 0, all = 0;
  if (dek == qk_dicom::dekAll) {
    any = kAllKindsAny, none = kAllKindsNone, all = kAllKindsAll;
  } else {
    // Translates one element kind into the three masks by which the compiler's enumeration chooses
    // sections.
    qk_dicom::GetEnumerateDEKindsOfDEK(dek, any, none, all);
  }
  // Carries the position of the enumeration from GetFirstSectionOfKind to the following
  // GetNextSectionOfKind calls.
  qk_expr::TSectionParseData pd;
  qk_expr::CIdSection* s = nullptr;
  for (bool more = compiler->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, qk_dicom::kDataSectionClass, any,
                                                   none, all, s);
       more; more = compiler->GetNextSectionOfKind(pd, s)) {
    qk_expr::CDataElementSection* section = s != nullptr ? s->AsDataElementSection() : nullptr;
    if (section == nullptr) continue;
    // Under a kind's header the masks chose the sections and the items take
    // the header's kind; under "Datové elementy" a section shows with the
    // kind of its kind word, and not at all without one.
    DWORD kind = dek;
    if (dek == qk_dicom::dekAll) {
      qk_dicom::GetDEKOfKind(section->Kind, kind);
      if (kind == qk_dicom::dekNone) continue;
    }
    AddSectionItem(header, nullptr, section, kind);
  }
  // The placeholder has to be the last child: new items are inserted before the last child of
  // their parent. Under the common header it carries no kind, because a section of any kind may be
  // added there.
  const DWORD addDek = dek == qk_dicom::dekAll ? qk_dicom::dekNone : dek;
  tree->AddTreeItem(qk_dicom::tikAddSection, addDek, header, Len(qk_di_::_AddSection), qk_di_::_AddSection,
                    dek == qk_dicom::dekAll ? qk_di_::PiconNewSection : qk_dicom::GetNewDataSectionIcon(dek), nullptr,
                    nullptr, kDefault, false, false);
}

namespace {

// Every object of a class among the identifier tree's sections and the
// elements of those sections (driver entries and imported modules lie in
// either), in their order.
template <class T, class F>
void ForEachOfClass(qk_expr::CIdTree& tree, F f) {
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    // Two levels are searched: the slots of the root section and the slots of sections found
    // there. Other root slots are passed over.
    auto* section = dynamic_cast<qk_expr::CIdSection*>(tree.RootSection.Slot(i));
    if (section == nullptr) continue;
    // A section that is itself of the wanted class is reported and its contents are not searched.
    if (auto* object = dynamic_cast<T*>(section)) {
      f(object);
      continue;
    }
    // A section of data elements holds neither.
    DWORD dek = qk_dicom::dekNone;
    qk_dicom::GetDEKOfKind(section->Kind, dek);
    if (dek != qk_dicom::dekNone && section->AsDataElementSection() != nullptr) continue;
    for (DWORD k = 0; k < section->NumberOfElements(); ++k)
      if (auto* object = dynamic_cast<T*>(section->Slot(k))) f(object);
  }
}

}  // namespace

void CDataInspector::AddDrivers(CDITreeViewerItem* header) {
  // Each driver's item keeps the driver pointer and, as objectId, its address. The placeholder
  // follows after the loop so that it stays last, which AddBeforeLastChild counts on.
  ForEachOfClass<qk_data::CDriversTreeElem>(compiler->GlobalTree, [&](qk_data::CDriversTreeElem* driver) {
    const std::string id = IdentifierName(driver);
    CDITreeViewerItem* item = tree->AddTreeItem(qk_dicom::tikDriver, 0, header, DWORD(id.size()), id.c_str(),
                                                qk_bmp::piDrivers, nullptr, nullptr, kDefault, false, false);
    if (item == nullptr) return;
    item->driver = driver;
    item->objectId = reinterpret_cast<std::uintptr_t>(driver);
  });
  tree->AddTreeItem(qk_dicom::tikAddDriver, 0, header, Len(qk_di_::_AddDriver), qk_di_::_AddDriver,
                    qk_bmp::piDrivers, nullptr, nullptr, kDefault, false, false);
}

void CDataInspector::AddModules(CDITreeViewerItem* header) {
  // Built like the drivers: the pointer and the address are kept in the item, and the "add"
  // placeholder comes last.
  ForEachOfClass<qk_data::CImportedModule>(compiler->GlobalTree, [&](qk_data::CImportedModule* module) {
    const std::string id = IdentifierName(module);
    CDITreeViewerItem* item = tree->AddTreeItem(qk_dicom::tikModule, 0, header, DWORD(id.size()), id.c_str(),
                                                qk_di_::PiconModule20, nullptr, nullptr, kDefault, false, false);
    if (item == nullptr) return;
    item->module = module;
    item->objectId = reinterpret_cast<std::uintptr_t>(module);
  });
  tree->AddTreeItem(qk_dicom::tikAddModule, 0, header, Len(qk_di_::_AddModule), qk_di_::_AddModule,
                    qk_di_::PiconModule20, nullptr, nullptr, kDefault, false, false);
}

// Replaces the whole tree by the contents of one variant. Saving and restoring the open branches
// is left to the callers, who call WriteTreeSettings before and ReadTreeSettings after. The editor
// is not changed until ShowDataEditor runs.
void CDataInspector::CreateTree(TDataInspectorTree variant) {
  if (compiler == nullptr || tree == nullptr) return;
  using namespace qk_dicom;
  tree->DeleteTree(false);
  // It pointed into the items just deleted. currentKind and currentEditor stay, so an editor of
  // the same kind can remain in place.
  currentItem = nullptr;
  const auto settingsItems = [&](bool programsBold) {
    AddHeader(tikSettings, 0, qk_di_::_Settings, qke_bmp::piSystemOptions, true);
    AddHeader(tikComment, 0, qk_di_::_Comment, qke_bmp::piText, true);
    AddHeader(tikDirectories, 0, qk_di_::_Directories, qke_bmp::piRED, true);
    return programsBold;
  };
  const auto drivers = [&] { AddDrivers(AddHeader(tikDrivers, 0, qk_di_::_Drivers, qk_bmp::piDrivers, true)); };
  const auto modules = [&] { AddModules(AddHeader(tikModules, 0, qk_di_::_Modules, qk_di_::PiconModule20, true)); };
  const auto programs = [&](bool bold) { AddHeader(tikPrograms, 0, qk_di_::_Programs, qk_di_::PiconWinApp, bold); };
  switch (variant) {
    case ditAll: {
      settingsItems(false);
      drivers();
      // The header is kept in a variable so that it can be expanded once its sections are in.
      CDITreeViewerItem* all = AddHeader(tikDataElements, dekAll, qk_di_::_DataElements, qk_di_::PiconDataElements,
                                         true);
      AddKindSections(all, dekAll);
      tree->Expand(all, false, false);
      modules();
      programs(false);
      break;
    }
    case ditDataElements:
      AddKindSections(AddHeader(tikDataElements, dekAll, qk_di_::_DataElements, qk_di_::PiconDataElements, true),
                      dekAll);
      break;
    case ditSystem:
      settingsItems(true);
      programs(true);
      break;
    case ditDrivers: drivers(); break;
    case ditModules: modules(); break;
    default:
      // For these variants the number of the variant is also the element kind, so ditConstants
      // lists the sections of kind dekConstant.
      if (variant >= ditConstants && variant <= ditArchivedAndAlarmed)
        AddKindSections(AddHeader(tikKindSections, DWORD(variant), KindHeaderText(variant),
                                  GetDataElementKindIcon(DWORD(variant)), true),
                        DWORD(variant));
      break;
  }
  // Called once after all items are added, and before the first one is selected.
  tree->TreeUpdated();
  vcont::CTreeViewerTreeElem* first = tree->GetFirst();
  tree->SelectItem(first);
  // A variant with one subject opens its first header right away. In ditAll the data elements were
  // expanded above, and the first item there is the settings header.
  if (variant != ditAll && variant != ditDataElements && first != nullptr) tree->Expand(first, false, true);
}

// Fills a section's item: its lists, the elements in them, a placeholder at the end of each list
// and, with expert attributes on, the procedures. It relies on AddSectionItem having set
// item->section.
void CDataInspector::CreateDataSectionTree(CDITreeViewerItem* item) {
  if (tree == nullptr || item == nullptr || item->section == nullptr) return;
  using namespace qk_dicom;
  qk_expr::CDataElementSection* section = item->section;
  const DWORD k = item->dataElementKind;
  // The section is stored in the list item too, because a new element or procedure takes its
  // section from the list it is added to.
  const auto list = [&](DWORD kind, const char* text, vgr::TIcon icon) {
    CDITreeViewerItem* l = tree->AddTreeItem(kind, k, item, Len(text), text, icon, nullptr, nullptr, kDefault,
                                             false, false);
    if (l != nullptr) l->section = section;
    return l;
  };
  // Sections that allow arrays and buffers get three lists; the others get a single one, and the
  // unused pointers stay null.
  const bool shapes = (section->Kind & kSectionWithShapes) != 0;
  CDITreeViewerItem *all = nullptr, *scalars = nullptr, *arrays = nullptr, *buffers = nullptr;
  if (shapes) {
    scalars = list(tikScalarDataElements, qk_di_::_ScalarList, GetDataElementsListIcon(k));
    arrays = list(tikArrayDataElements, qk_di_::_ArrayList, GetDataElementsListIcon(k));
    buffers = list(tikBufferDataElements, qk_di_::_BufferList, GetDataElementsListIcon(k));
  } else {
    all = list(tikSectionDataElements, qk_di_::_DataElements, GetDataElementsListIcon(k));
  }
  // The elements as listed: an alias (a channel's name) names its element.
  for (DWORD i = 0; i < section->NumberOfElements(); ++i) {
    // The slot gives the name to show, the object behind it gives kind, icon and identity. An item
    // under an alias therefore has the objectId of the real element.
    qk_expr::CIdTreeElem* slot = section->Slot(i);
    qk_expr::CIdTreeElem* self = slot != nullptr ? slot->GetSelf2() : nullptr;
    if (self == nullptr || (self->GetIdKind() & qk_expr::ikDataElement) == 0) continue;
    auto* element = static_cast<qk_expr::CDataElement*>(self);
    if ((element->Kind & kElementHidden) != 0) continue;
    CDITreeViewerItem* to = all;
    if (shapes) {
      // With the scalar bit set, type 12 goes to the buffers and any other type to the scalars.
      // With the array bit alone the element goes to the arrays. With neither, to is null and the
      // element is left out.
      if ((element->Kind & kElementScalar) != 0) to = element->Type == kBufferType ? buffers : scalars;
      else if ((element->Kind & kElementArray) != 0) to = arrays;
      else to = nullptr;
    }
    if (to == nullptr) continue;
    const std::string name = IdentifierName(slot);
    CDITreeViewerItem* it = tree->AddTreeItem(tikElement, k, to, DWORD(name.size()), name.c_str(), element->GetIcon(),
                                              nullptr, nullptr, kDefault, false, false);
    if (it == nullptr) continue;
    it->Flags |= vcont::tfDraggable;
    it->element = element;
    it->objectId = reinterpret_cast<std::uintptr_t>(element);
    it->section = section;
  }
  // Runs after the elements so that the placeholder ends up last in its list; lists that were not
  // created are null and skipped.
  for (CDITreeViewerItem* l : {all, scalars, arrays, buffers}) {
    if (l == nullptr) continue;
    CDITreeViewerItem* add = tree->AddTreeItem(tikAddDataElement, k, l, Len(qk_di_::_AddElement), qk_di_::_AddElement,
                                               GetNewDataElementIcon(k), nullptr, nullptr, kDefault, false, false);
    if (add != nullptr) add->section = section;
  }
  // Procedures are part of the tree only with expert attributes, which is why toggling that button
  // rebuilds the tree.
  if (!ExpertAttributes()) return;
  CDITreeViewerItem* events = list(tikProcedures, qk_di_::_EventProcedures, qk_bmp::piTreeProcEventList);
  CDITreeViewerItem* users = list(tikProcedures, qk_di_::_UserProcedures, qk_bmp::piTreeProcUserList);
  if (events == nullptr || users == nullptr) return;
  events->procedureKind = kEventProcedures;
  users->procedureKind = kUserProcedures;
  // Lives on the stack, so it is valid for the DescribeProcedures call below and no longer.
  CProcedureItems enumerator(tree, events, users, item);
  section->DescribeProcedures(kProcedureRequest, &enumerator);
  // Added after the enumeration, so it follows the user procedures. There is no placeholder for
  // event procedures.
  CDITreeViewerItem* add = tree->AddTreeItem(tikAddProcedure, k, users, Len(qk_di_::_AddProcedure),
                                             qk_di_::_AddProcedure, qk_bmp::piTreeProcUserNew, nullptr, nullptr,
                                             kDefault, false, false);
  if (add != nullptr) {
    add->procedureKind = kUserProcedures;
    add->section = section;
  }
  // An event list with nothing in it is removed again. The user list always stays useful, since it
  // offers the placeholder.
  if (events->Children().empty()) tree->Delete(events, false, false);
}

// Adds one new section to an existing tree without rebuilding it, and marks the data page as
// unsaved.
CDITreeViewerItem* CDataInspector::AddDataSectionToTree(CDITreeViewerItem* parent,
                                                        qk_expr::CDataElementSection* section) {
  if (parent == nullptr || section == nullptr || tree == nullptr) return nullptr;
  DWORD dek = qk_dicom::dekNone;
  // The kind comes from the section itself, not from the header, because the common header holds
  // sections of all kinds.
  qk_dicom::GetDEKOfKind(section->Kind, dek);
  const auto& children = parent->Children();
  // The last child is the "add" placeholder; inserting before it keeps it last.
  CDITreeViewerItem* before = children.empty() ? nullptr : AsItem(children.back().get());
  CDITreeViewerItem* item = AddSectionItem(parent, before, section, dek);
  tree->TreeUpdated();
  if (diIDE != nullptr) diIDE->SetSaved(qk_dicom::kDataPageSaved, false);
  return item;
}

// --- Errors and incomplete data ------------------------------------------------------------------

void CDataInspector::AddError(bool warning, DWORD index, DWORD nameLength, const char* name, DWORD messageLength,
                              const char* message, DWORD code) {
  // Errors are collected in batches. Once a batch has been shown, the next error starts a new one
  // and the old items are freed first.
  if (errorsShown) FreeErrors();
  auto* item = new qk_dicom::CErrorItem;
  item->kind = warning ? qk_dicom::ekWarning : qk_dicom::ekError;
  item->index = index;
  item->code = code;
  if (name != nullptr)
    rtbase::StrAssign(qk_dicom::kErrorNameHigh, item->name, nameLength, std::string(name, nameLength).c_str());
  // A message is stored only when there is no code. With a code, GetErrorPText makes the text from
  // the code and would not use it.
  if (message != nullptr && code == qk_dicom::kNoErrorCode) {
    std::string text(message, messageLength);
    // The compiler's text is extended when it is exactly this one; any other message is kept word
    // for word.
    if (text == qk_err_::_Unexpected_end_of_source) text += qk_di_::_MessageOutOfPlace;
    utilkit::DStrAssignChars(item->message, text.data(), DWORD(text.size()));
  }
  errors.Append(item);
}

// Rebuilds the list box from errors and shows or hides the pane to match. A box takes the place of
// the beep, so the user gets one of them at most.
void CDataInspector::ShowErrors(bool showBox, bool beep, bool goToFirst) {
  if (errorList == nullptr) return;
  errorList->DeleteAll();
  vlist::CListElem* e = nullptr;
  for (bool more = errors.GetFirst(e); more; more = errors.GetNext(e)) {
    auto* item = static_cast<qk_dicom::CErrorItem*>(e);
    // Starts as null for each item; the block that GetErrorPText may create belongs to this loop
    // and is freed at its end.
    vdstr::TDStringA* text = nullptr;
    // Items with code 0 get no line. GoToSelError has to count lines by the same rule.
    if (item->GetErrorPText(text)) {
      std::string line(text != nullptr ? text->Chars() : "", text != nullptr ? text->length : 0);
      if (line.size() > qk_dicom::kErrorLineHigh) line.resize(qk_dicom::kErrorLineHigh);
      errorList->AddString(line.c_str(), item->GetErrorPIcon());
    }
    void* block = text;
    if (block != nullptr) rtbase::StorageFree(block);
  }
  if (!errors.IsEmpty()) {
    errorList->SetSel(0);
    ShowErrorPane(true);
    if (showBox) {
      char count[256];
      qk_err::FillErrorStringWithCount(errors.count, sizeof count - 1, count);
      vdlg::DoMessageBox(this, qk_err_::_Warning, count, nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
    } else if (beep) {
      vcore::MessageBeep(kErrorBeep);
    }
    // Comes after the box is closed, so the user sees the message first and then lands on the
    // first error.
    if (goToFirst) GoToSelError();
  } else {
    ShowErrorPane(false);
  }
  // Marks the batch as shown, even an empty one, so that the next AddError starts afresh.
  errorsShown = true;
}

void CDataInspector::GoToSelError() {
  if (currentEditor == nullptr || errorList == nullptr) return;
  const std::int32_t sel = errorList->GetSel();
  if (sel < 0) return;
  // The item of the selected line, among the items that have a line (the
  // list box keeps no pointers into the list, which may have been freed).
  qk_dicom::CErrorItem* item = nullptr;
  std::int32_t line = 0;
  vlist::CListElem* e = nullptr;
  for (bool more = errors.GetFirst(e); more && item == nullptr; more = errors.GetNext(e)) {
    auto* candidate = static_cast<qk_dicom::CErrorItem*>(e);
    if (candidate->code != 0 && line++ == sel) item = candidate;
  }
  if (item == nullptr) return;
  // Incomplete data can belong to any object, so its item is looked up by address and selected,
  // which may change the editor. Other errors concern the current editor, which places its own
  // cursor.
  if (item->kind == qk_dicom::ekIncompleteDefinition || item->kind == qk_dicom::ekInvalidData) {
    if (CDITreeViewerItem* t = tree->GetItemOfId(item->objectId)) {
      tree->SelectItem(t);
      ShowDataEditor(false);
    }
  } else {
    currentEditor->GoToError(item);
  }
}

void CDataInspector::FreeErrors() {
  vlist::CListElem* e = nullptr;
  for (bool more = errors.GetFirst(e); more;) {
    auto* item = static_cast<qk_dicom::CErrorItem*>(e);
    // The next item is fetched before this one is deleted, as its links are gone afterwards.
    more = errors.GetNext(e);
    // Done frees the message block, which delete alone would leave behind.
    item->Done();
    delete item;
  }
  // The list still refers to the deleted items until it is reset.
  errors.Reset();
  errorsShown = false;
}

void CDataInspector::StepError(bool next) {
  if (errors.IsEmpty() || errorList == nullptr || errorList->Count() == 0) return;
  const std::int32_t n = errorList->Count(), sel = errorList->GetSel();
  // Wraps at both ends. With three lines, next from 2 gives 0 and previous from 0 gives 2; with no
  // selection (-1) next gives 0 and previous gives 2.
  errorList->SetSel(next ? (sel + 1 >= n ? 0 : sel + 1) : (sel <= 0 ? n - 1 : sel - 1));
  GoToSelError();
}

// Remembers an object whose data are unfinished, at most once per address. object must be the
// address of a live CIdTreeElem or 0, since it is cast back and asked for its kind.
void CDataInspector::AddIncompleteData(std::uintptr_t object, qk_dicom::TErrorKind kind) {
  qk_dicom::CIncompleteDataTreeElem key;
  key.object = object;
  vtree::CAVLTreeElem* found = nullptr;
  if (incompleteData.Find(&key, found) && found != nullptr) {
    // A repeated report updates where it came from; the kind of the first report is kept.
    static_cast<qk_dicom::CIncompleteDataTreeElem*>(found)->treeKind = currentKind;
    return;
  }
  auto* entry = utilkit::StorageNew<qk_dicom::CIncompleteDataTreeElem>();
  entry->kind = kind;
  entry->treeKind = currentKind;
  entry->object = object;
  auto* id = reinterpret_cast<qk_expr::CIdTreeElem*>(object);
  qk_expr::CIdTreeElem* self = id != nullptr ? id->GetSelf2() : nullptr;
  // For a data element the entry also notes its section, so that removing the section can take its
  // elements along. For other objects this is not set here.
  if (self != nullptr && (self->GetIdKind() & qk_expr::ikDataElement) != 0)
    entry->section = reinterpret_cast<std::uintptr_t>(self->Section);
  incompleteData.Insert(entry);
}

// Forgets an object, for instance because it was completed or deleted. The address is used purely
// as a search key in this method and is not followed.
void CDataInspector::RemoveIncompleteData(std::uintptr_t object) {
  qk_dicom::CIncompleteDataTreeElem key;
  key.object = object;
  vtree::CAVLTreeElem* found = nullptr;
  if (!incompleteData.Find(&key, found) || found == nullptr) return;
  // An entry without a section is not a data element, so it may itself be a section with elements
  // recorded under it.
  if (static_cast<qk_dicom::CIncompleteDataTreeElem*>(found)->section == 0) {
    // A section's elements go first.
    std::vector<std::uintptr_t> elements;
    vtree::CAVLTreeElem* e = nullptr;
    // The addresses are collected first and deleted in a second loop, because deleting entries
    // while walking the tree would upset the walk.
    for (bool more = incompleteData.GetFirst(e); more && e != nullptr; more = incompleteData.GetNext(e, e))
      if (static_cast<qk_dicom::CIncompleteDataTreeElem*>(e)->section == object)
        elements.push_back(static_cast<qk_dicom::CIncompleteDataTreeElem*>(e)->object);
    for (std::uintptr_t o : elements) {
      key.object = o;
      incompleteData.Delete(&key);
    }
  }
  // The loop above has used key for the elements, so it must be set back to the object itself.
  key.object = object;
  incompleteData.Delete(&key);
  // Builds the error list again from what remains, without box or jump, so the pane hides itself
  // when nothing is left.
  CheckCompleteData(false, false);
}

// Tests each remembered object again and lists those still incomplete. True means nothing was
// found to report; the entries themselves are kept either way.
bool CDataInspector::CheckCompleteData(bool showBox, bool goToFirst) {
  FreeErrors();
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = incompleteData.GetFirst(e); more && e != nullptr; more = incompleteData.GetNext(e, e)) {
    auto* entry = static_cast<qk_dicom::CIncompleteDataTreeElem*>(e);
    CDITreeViewerItem* item = tree != nullptr ? tree->GetItemOfId(entry->object) : nullptr;
    // Objects without an item in the tree as it is built now are passed over, as there would be
    // nothing to jump to.
    if (item == nullptr) continue;
    std::string text = entry->kind == qk_dicom::ekInvalidData ? qk_di_::_InvalidData : qk_di_::_IncompleteDefinition;
    bool complete = true;
    // The order of the tests matters: an element's item also has its section set, so the element
    // must be tried before the section. An item with none of the three counts as complete.
    if (item->driver != nullptr) {
      complete = qk_didrv::IsDriverComplete(item->driver, nullptr);
      const std::string id = IdentifierName(item->driver);
      text += std::string(": ") + qk_di_::_Driver + (id.empty() ? "" : " " + id);
    } else if (item->element != nullptr) {
      complete = qk_dide::IsElementComplete(item->element, nullptr);
      char kindText[64];
      qk_dicom::GetDataElementKindText(item->dataElementKind, sizeof kindText - 1, kindText);
      text += std::string(": ") + kindText + " " + item->Text;
    } else if (item->section != nullptr) {
      complete = qk_dide::IsSectionComplete(item->section, nullptr);
      text += std::string(": ") + qk_di_::_Section + " " + item->LeadingText() + item->Text;
    }
    // An entry only says that the object was once reported; whether it is still incomplete is
    // decided by the tests above.
    if (complete) continue;
    auto* err = new qk_dicom::CErrorItem;
    err->kind = entry->kind;
    err->treeKind = entry->treeKind;
    // GoToSelError uses this address to find the item to select.
    err->objectId = entry->object;
    utilkit::DStrAssignChars(err->message, text.data(), DWORD(text.size()));
    errors.Append(err);
  }
  if (errors.IsEmpty()) {
    if (errorList != nullptr) {
      errorList->DeleteAll();
      errorList->InvalidateView();
    }
    ShowErrorPane(false);
    return true;
  }
  // The count box of ShowErrors is suppressed, because this method shows its own text below; the
  // beep sounds only when no box will follow.
  ShowErrors(false, !showBox, goToFirst);
  if (showBox)
    vdlg::DoMessageBox(this, qk_err_::_Warning, qk_di_::_IncompleteDataFound, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miStop);
  return false;
}

// --- Events --------------------------------------------------------------------------------------

void CDataInspector::SelectorChanged() {
  const std::int32_t sel = treeSelector->GetSel();
  // Selection counts from 0, positions from 1; no selection is treated as position 1.
  const DWORD pos = sel >= 0 ? DWORD(sel) + 1 : 1;
  if (pos == treeSelectorIndex) return;
  if (currentEditor != nullptr) {
    char msg[256] = {};
    if (!currentEditor->DataOK(sizeof msg - 1, msg)) {
      // The list box has already moved to the new entry, so on refusal it is put back: position 5
      // becomes selection 4.
      treeSelector->SetSel(std::int32_t(treeSelectorIndex) - 1);
      return;
    }
  }
  treeSelectorIndex = pos;
  // Save, build, restore: the open branches must be written while the old tree still exists, and
  // read after the new one has been built.
  WriteTreeSettings();
  CreateTree(treeSelectorOrder[pos <= kTreeSelectorPositions ? pos : 1]);
  ReadTreeSettings();
  ShowDataEditor(false);
}

void CDataInspector::AttributesChanged(vtool::CToolCheckBox* button) {
  if (currentEditor != nullptr) {
    char msg[256] = {};
    if (!currentEditor->DataOK(sizeof msg - 1, msg)) {
      // The button has already changed its state when this runs, so a refusal flips it back.
      button->SetChecked(!button->Checked());
      return;
    }
  }
  // Expert attributes decide whether the tree lists procedures, so the tree is rebuilt. Network
  // attributes reach the editor through ShowRecord, and showing it again is enough.
  if (button == expertAttributesButton) {
    WriteTreeSettings();
    CreateTree(treeSelectorOrder[treeSelectorIndex <= kTreeSelectorPositions ? treeSelectorIndex : 1]);
    ReadTreeSettings();
  }
  ShowDataEditor(false);
}

void CDataInspector::ItemConfirmed() {
  // The item the user confirmed: a placeholder passed the selection to its
  // parent when it was reached, so the tree names it apart from the
  // selection (a command sent by an editor confirms the selection).
  CDITreeViewerItem* item = tree->ConfirmedItem() != nullptr ? AsItem(tree->ConfirmedItem()) : tree->Selected();
  if (!CanBeLeft() || item == nullptr) return;
  bool done = true;
  switch (item->kind) {
    // The placeholder must be the selected item, because EditTreeItemName is given no item to work
    // on.
    case qk_dicom::tikAddModule:
    case qk_dicom::tikAddDriver:
    case qk_dicom::tikAddSection:
    case qk_dicom::tikAddDataElement:
      tree->SelectItem(item);
      done = EditTreeItemName();
      break;
    case qk_dicom::tikAddProcedure:
      tree->SelectItem(item);
      done = AddProcedure();
      break;
    default:
      // Avoids selecting an item anew that is already selected.
      if (item != tree->Selected()) tree->SelectItem(item);
      ShowDataEditor(false);
      break;
  }
  // A placeholder left selected by a cancelled or refused naming passes the
  // selection to its parent again.
  if (!done && tree->Selected() != nullptr && !KindHasEditor(tree->Selected()->kind)) ShowDataEditor(false);
}

void CDataInspector::ContextMenu() {
  using namespace qk_dicom;
  CDITreeViewerItem* item = tree != nullptr ? tree->Selected() : nullptr;
  if (item == nullptr) return;
  const DWORD k = item->kind;
  // Headers, lists and placeholders have no menu.
  if (k != tikModule && k != tikDriver && k != tikSection && k != tikElement && k != tikProcedure) return;
  ShowDataEditor(false);
  view::CPopUpMenu menu;
  if (k == tikProcedure) {
    // Inserting is offered for user procedures alone. Deleting is offered for them and for event
    // procedures that are defined.
    if (item->procedureKind == kProcedureUser)
      menu.AddItem(qk_di_::_MenuInsert, vmsg_::_Ins, 0, nullptr, nullptr, cmInsertProcedure);
    if (item->procedureKind == kProcedureUser || item->defined)
      menu.AddItem(qk_di_::_MenuDelete, vmsg_::_Del, 0, nullptr, nullptr, kNotifyDelete);
  } else {
    // Modules and drivers can be deleted and renamed, but nothing can be inserted before them from
    // here.
    if (k != tikModule && k != tikDriver)
      menu.AddItem(qk_di_::_MenuInsert, vmsg_::_Ins, 0, nullptr, nullptr, cmInsertProcedure);
    menu.AddItem(qk_di_::_MenuDelete, vmsg_::_Del, 0, nullptr, nullptr, kNotifyDelete);
    menu.AddItem(qk_di_::_MenuRename, nullptr, 0, nullptr, nullptr, cmRenameItem);
  }
  // Happens for an event procedure that is not defined: neither condition above holds, so there is
  // no menu to show.
  if (menu.Items().empty()) return;
  menu.InitItems();
  // At the mouse, moved left or up so that the menu stays on the screen.
  std::int32_t x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  // On a screen 1920 wide with a menu 200 wide, a mouse at 1800 gives x = 1720. The outer limit of
  // 0 keeps the left edge visible if the menu is wider than the screen.
  x = std::max(0, std::min(x, vcore::ScreenWidth - menu.Rect.w));
  y = std::max(0, std::min(y, vcore::ScreenDepth - menu.Rect.h));
  const std::uint32_t command = menu.DoMenu(x, y);
  menu.Done();
  // Zero is taken as a menu closed without a choice.
  if (command == 0) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = command;
  ev.Target = this;
  // The choice goes through the same switch as commands from elsewhere, so a menu entry and a
  // command with the same code act alike.
  ReceiveEvent(&ev);
}

// Adds an item for a new object to the selected list, in front of the "add" placeholder that ends
// it. The selected item must therefore be the list or header, not the placeholder. The caller
// fills in the typed pointer such as element or driver.
CDITreeViewerItem* CDataInspector::AddBeforeLastChild(DWORD kind, const std::string& text, vgr::TIcon icon,
                                                      std::uintptr_t id) {
  CDITreeViewerItem* parent = tree->Selected();
  if (parent == nullptr) return nullptr;
  const auto& children = parent->Children();
  CDITreeViewerItem* before = children.empty() ? nullptr : AsItem(children.back().get());
  CDITreeViewerItem* item =
      before != nullptr
          ? tree->InsertTreeItem(kind, parent->dataElementKind, parent, before, DWORD(text.size()), text.c_str(), icon,
                                 nullptr, nullptr, kDefault, false, true)
          : tree->AddTreeItem(kind, parent->dataElementKind, parent, DWORD(text.size()), text.c_str(), icon, nullptr,
                              nullptr, kDefault, false, true);
  if (item != nullptr) item->objectId = id;
  return item;
}

// Brings the tree in line with a change an editor has already made to the data. p1 is the address
// of the object concerned and, for the insert codes, p2 that of the neighbour it goes before.
// False means the code is not a tree notification, and the caller passes it on.
bool CDataInspector::TreeNotification(std::uint32_t code, std::uintptr_t p1, std::uintptr_t p2) {
  using namespace qk_dicom;
  if (tree == nullptr) return false;
  const auto changed = [&] {
    if (diIDE != nullptr) diIDE->SetSaved(kDataPageSaved, false);
  };
  switch (code) {
    case ntItemRemoved:
      // Comes before the item is deleted: it drops the entry first, so the check it runs at its
      // end no longer visits this object.
      RemoveIncompleteData(p1);
      if (CDITreeViewerItem* item = tree->GetItemOfId(p1)) {
        // Walks up from the current item. If the removed item is the current one or one of its
        // ancestors, the current item is about to vanish with it and the pointer is cleared.
        for (vcont::CTreeViewerTreeElem* e = currentItem; e != nullptr; e = e->Parent())
          if (e == item) currentItem = nullptr;
        tree->Delete(item, false, false);
        tree->TreeUpdated();
      }
      return true;
    case ntSectionAdded:
      // AddDataSectionToTree marks the page as unsaved itself, so changed is not called here.
      AddDataSectionToTree(tree->Selected(), reinterpret_cast<qk_expr::CDataElementSection*>(p1));
      return true;
    case ntElementAdded: {
      auto* element = reinterpret_cast<qk_expr::CDataElement*>(p1);
      CDITreeViewerItem* parent = tree->Selected();
      if (element == nullptr || parent == nullptr) return true;
      if (CDITreeViewerItem* item = AddBeforeLastChild(tikElement, IdentifierName(element), element->GetIcon(), p1)) {
        item->Flags |= vcont::tfDraggable;
        item->element = element;
        // The selected item is the list, which carries the section the element belongs to.
        item->section = parent->section;
      }
      changed();
      return true;
    }
    case ntProcedureAdded: {
      // A user procedure's item, placed before "<přidat proceduru>" of the
      // selected list, in that placeholder's section.
      CDITreeViewerItem* parent = tree->Selected();
      if (p1 == 0 || parent == nullptr) return true;
      const auto& children = parent->Children();
      // The selected list ends with a placeholder that knows the section; the parent's own section
      // is used if there are no children.
      qk_expr::CDataElementSection* section =
          children.empty() ? parent->section : AsItem(children.back().get())->section;
      char name[qk_diprc::kProcedureTextHigh + 1] = {};
      qk_diprc::GetProcedureDisplayName(reinterpret_cast<qk_proc::CProcedureListElem*>(p1),
                                        qk_diprc::kProcedureTextHigh, name);
      if (CDITreeViewerItem* item = AddBeforeLastChild(tikProcedure, name, qk_bmp::piTreeProcUser, p1)) {
        DefineProcedureItem(item, reinterpret_cast<void*>(p1));
        item->section = section;
      }
      changed();
      return true;
    }
    case ntModuleAdded: {
      auto* module = reinterpret_cast<qk_data::CImportedModule*>(p1);
      if (module == nullptr) return true;
      if (CDITreeViewerItem* item = AddBeforeLastChild(tikModule, IdentifierName(module), qk_di_::PiconModule20, p1))
        item->module = module;
      changed();
      return true;
    }
    case ntDriverAdded: {
      auto* driver = reinterpret_cast<qk_data::CDriversTreeElem*>(p1);
      if (driver == nullptr) return true;
      if (CDITreeViewerItem* item = AddBeforeLastChild(tikDriver, IdentifierName(driver), qk_bmp::piDrivers, p1))
        item->driver = driver;
      changed();
      return true;
    }
    case ntSectionInserted: {
      auto* section = reinterpret_cast<qk_expr::CDataElementSection*>(p1);
      CDITreeViewerItem* before = tree->GetItemOfId(p2);
      // The neighbour must be a section, since the new one takes over its parent and its element
      // kind.
      if (section != nullptr && before != nullptr && before->kind == tikSection) {
        AddSectionItem(AsItem(before->Parent()), before, section, before->dataElementKind);
        tree->TreeUpdated();
      }
      return true;
    }
    case ntElementInserted: {
      auto* element = reinterpret_cast<qk_expr::CDataElement*>(p1);
      CDITreeViewerItem* before = tree->GetItemOfId(p2);
      // An element can be placed only before another element; the new item copies the kind, parent
      // and section of that neighbour.
      if (element == nullptr || before == nullptr || before->kind != tikElement) return true;
      const std::string name = IdentifierName(element);
      CDITreeViewerItem* item =
          tree->InsertTreeItem(tikElement, before->dataElementKind, AsItem(before->Parent()), before,
                               DWORD(name.size()), name.c_str(), element->GetIcon(), nullptr, nullptr, kDefault,
                               false, true);
      if (item != nullptr) {
        item->Flags |= vcont::tfDraggable;
        item->element = element;
        item->section = before->section;
        item->objectId = p1;
      }
      return true;
    }
    case ntNameChanged:
    case ntIdentifierChanged:
      if (CDITreeViewerItem* item = tree->GetItemOfId(p1)) {
        // The name is read from the object, so it must already have been changed when the
        // notification arrives.
        std::string name = IdentifierName(reinterpret_cast<qk_expr::CIdTreeElem*>(p1));
        // The two codes differ here: for ntNameChanged the text is cut to kItemTextHigh and an
        // unnamed section gets the substitute text, for ntIdentifierChanged the name is taken as
        // it is.
        if (code == ntNameChanged && name.size() > kItemTextHigh) name.resize(kItemTextHigh);
        if (code == ntNameChanged && name.empty() && item->kind == tikSection) name = qk_di_::_NoName;
        item->Text = name;
        tree->TreeUpdated();
      }
      return true;
    case ntIconChanged:
      if (CDITreeViewerItem* item = tree->GetItemOfId(p1); item != nullptr && item->element != nullptr) {
        item->Icon = item->element->GetIcon();
        // The new icon may differ in size, so the item is measured again before the view is
        // redrawn.
        item->CountDimension();
        tree->InvalidateView();
      }
      return true;
    default:
      return false;
  }
}

// Central switch for keys, commands and notifications. What is handled here is stopped; codes not
// known here go to the current editor as well, and whatever was not stopped ends with the base
// class.
void CDataInspector::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // F4 steps to the next error and Shift+F4 to the previous one. With Ctrl or Alt the key is left
  // to the others.
  if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_F4 &&
      (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
    StepError((event->Code & vcore::kcShift) == 0);
    StopEvent(event);
    return;
  }
  const bool command = (event->Kind & (vcore::evCommand | qk_dicom::kNotificationKind)) != 0;
  if (command) {
    bool handled = true;
    bool toEditor = false;
    const std::uintptr_t p1 = qk_dicom::NotificationP1(*event);
    const std::uintptr_t p2 = qk_dicom::NotificationP2(*event);
    switch (event->Code) {
      case vcont::ncSelectionConfirmed:
      case vcont::ncSelectionMoved:
        // The selector's choice, the tree's selection and confirmation and
        // the error list's confirmation; from any other view these codes
        // are the splitter's alone.
        if (event->Data == treeSelector && event->Code == vcont::ncSelectionConfirmed) SelectorChanged();
        else if (event->Data == tree && event->Code == vcont::tcSelectionMoved) ShowDataEditor(false);
        else if (event->Data == tree) ItemConfirmed();
        else if (event->Data == errorList && event->Code == vcont::ncSelectionConfirmed) GoToSelError();
        else handled = false;
        break;
      case vcont::tcContextClick:
        if (event->Data == tree) ContextMenu();
        else handled = false;
        break;
      case vcont::tcEditRequest:
        // A press on the text of the current item names it in place.
        if (event->Data == tree) EditTreeItemName();
        else handled = false;
        break;
      case cmExpertAttributes: AttributesChanged(expertAttributesButton); break;
      case cmNetworkAttributes: AttributesChanged(networkAttributesButton); break;
      case ntClearErrors:
        // Skipped when there are no errors, so the layout is not redone for nothing.
        if (!errors.IsEmpty()) {
          FreeErrors();
          ShowErrorPane(false);
          errorList->DeleteAll();
          errorList->InvalidateView();
        }
        break;
      case ntShowErrors: ShowErrors(false, true, true); break;
      case ntNextError: StepError(true); break;
      case ntPreviousError: StepError(false); break;
      case ntIncompleteData:
        // p2 carries the error kind, either invalid data or an incomplete definition.
        AddIncompleteData(p1, qk_dicom::TErrorKind(p2));
        break;
      case qk_dicom::kNotifyDelete: DeleteItem(); break;
      case qk_dicom::kNotifyInsert:
      case cmInsertProcedure: InsertItem(); break;
      case cmRenameItem: EditTreeItemName(); break;
      case ntCompleteData: RemoveIncompleteData(p1); break;
      default:
        // Tested as a range in front of TreeNotification, because each code in it encodes an
        // element kind.
        if (event->Code >= cmAddFirst && event->Code <= cmAddLast) {
          // The overview's commands: even codes add a section, odd ones an
          // element, of the kind 2 + (code - 13040) / 2.
          const DWORD kind = qk_dicom::dekConstant + (event->Code - cmAddFirst) / 2;
          // For code 13045 the offset is 5: 5 / 2 = 2 gives kind 4, and the odd offset asks for an
          // element. Code 13044 gives the same kind and asks for a section.
          if ((event->Code - cmAddFirst) % 2 == 0) AddDataSection(kind);
          else AddDataElement(kind);
          break;
        }
        handled = TreeNotification(event->Code, p1, p2);
        // A code that nobody here knows may be meant for the editor.
        toEditor = !handled;
        break;
    }
    if (handled) {
      StopEvent(event);
      return;
    }
    // An event already aimed at the editor is not sent to it a second time from here.
    if (toEditor && currentEditor != nullptr && event->Target != currentEditor) currentEditor->ReceiveEvent(event);
  }
  vsplit::CSplitterPane::ReceiveEvent(event);
}

// --- Settings ------------------------------------------------------------------------------------

void CDataInspector::WriteSettings() {
  vscan::CRegScannerA reg;
  // Without valid data nothing is written, so an emptied tree does not replace the saved branches.
  // The key is not opened in that case either.
  if (!DataValid() || !OpenKey(reg, true)) return;
  // Stored inverted: expert attributes switched on are saved as "basic attr" false. ReadSettings
  // turns the value round again.
  reg.SetKeyBool(Len(rkBasicAttr), rkBasicAttr, !ExpertAttributes());
  reg.SetKeyBool(Len(rkNetworkAttr), rkNetworkAttr, NetworkAttributes());
  reg.SetKeyCard(Len(rkTreeType), rkTreeType, treeSelectorIndex);
  reg.SetKeyReal(Len(rkHorizontalRatio), rkHorizontalRatio, Ratio);
  reg.SetKeyReal(Len(rkVerticalRatio), rkVerticalRatio, editorPane != nullptr ? editorPane->Ratio : verticalRatio);
  // This scanner is closed before the tree methods below open the same key with their own.
  reg.Done();
  settings.Save();
  // The old branch states are removed first, so that branches no longer in the tree leave nothing
  // behind. SelectorChanged writes without this step and so keeps the states saved for other
  // variants.
  DeleteTreeSettings();
  WriteTreeSettings();
}

// Restores what WriteSettings saved. A missing or unusable value leaves the present setting as it
// is, and without a key nothing but settings.Load takes place.
void CDataInspector::ReadSettings() {
  settings.Load();
  vscan::CRegScannerA reg;
  if (!OpenKey(reg, false)) return;
  bool flag = false;
  if (reg.GetKeyBool(Len(rkBasicAttr), rkBasicAttr, flag) && expertAttributesButton != nullptr)
    expertAttributesButton->SetChecked(!flag);
  if (reg.GetKeyBool(Len(rkNetworkAttr), rkNetworkAttr, flag) && networkAttributesButton != nullptr)
    networkAttributesButton->SetChecked(flag);
  double r = 0;
  // A ratio of 0 or 1 would leave one pane without room, and a value that is not a number would
  // spoil the layout, so such values are ignored.
  if (reg.GetKeyReal(Len(rkHorizontalRatio), rkHorizontalRatio, r) && UsableRatio(r)) {
    horizontalRatio = float(r);
    Ratio = r;
    // With the error pane hidden the split is not visible; ShowErrorPane takes horizontalRatio
    // when it is needed.
    if (errorPaneShown_) NewRect(Rect);
  }
  if (reg.GetKeyReal(Len(rkVerticalRatio), rkVerticalRatio, r) && UsableRatio(r)) {
    verticalRatio = float(r);
    if (editorPane != nullptr) {
      editorPane->Ratio = r;
      // The same rectangle again, to make the pane share out its width by the new ratio.
      editorPane->NewRect(editorPane->Rect);
    }
  }
  DWORD type = 0;
  // The range check protects the index into treeSelectorOrder below.
  const bool haveType = reg.GetKeyCard(Len(rkTreeType), rkTreeType, type) && type >= 1 &&
                        type <= kTreeSelectorPositions;
  reg.Done();
  if (haveType && treeSelector != nullptr) {
    treeSelector->SetSel(std::int32_t(type) - 1);
    treeSelectorIndex = type;
    // The saved branches are read after the tree of the saved variant exists, since they are
    // looked up by its items.
    CreateTree(treeSelectorOrder[type]);
    ReadTreeSettings();
  }
  // Shows the editor for whichever item the steps above have left selected.
  ShowDataEditor(false);
}

// Saves the path of the selected item and, for each branch with children, whether it is open.
void CDataInspector::WriteTreeSettings() {
  if (tree == nullptr) return;
  vscan::CRegScannerA reg;
  if (!OpenKey(reg, true)) return;
  char path[kTreePathHigh + 1];
  tree->GetSelPath(kTreePathHigh, path);
  reg.SetKeyStr(Len(rkTreePath), rkTreePath, Len(path), path);
  // A level whose key cannot be made is skipped with its children.
  WalkBranches(*tree, [&](vcont::CTreeViewerTreeElem* e) {
    const std::string key = BranchKey(e);
    if (!reg.CreateSection(DWORD(key.size()), key.c_str())) return false;
    // The value has the item's own text as its name and lies under the key made from the texts of
    // its ancestors.
    reg.SetKeyBool(DWORD(e->Text.size()), e->Text.c_str(), e->Expanded());
    // The keys from BranchKey start at the inspector's key, so the scanner has to return there
    // before the next one.
    reg.SetRootSection();
    return true;
  });
  reg.Done();
}

void CDataInspector::ReadTreeSettings() {
  if (tree == nullptr) return;
  vscan::CRegScannerA reg;
  if (!OpenKey(reg, false)) return;
  char path[kTreePathHigh + 1] = {};
  const bool havePath = reg.GetKeyStr(Len(rkTreePath), rkTreePath, kTreePathHigh, path);
  // Set here and once more at the end: opening and closing branches comes in between, and the
  // selection should be what is restored last.
  if (havePath) tree->SetSelPath(kTreePathHigh, path);
  WalkBranches(*tree, [&](vcont::CTreeViewerTreeElem* e) {
    const std::string key = BranchKey(e);
    bool open = false;
    // A branch without a saved state stays as CreateTree left it.
    if (reg.SetSection(DWORD(key.size()), key.c_str()) &&
        reg.GetKeyBool(DWORD(e->Text.size()), e->Text.c_str(), open))
      tree->SetExpanded(e, open, false);
    reg.SetRootSection();
    // Goes on to the children even if nothing was found for this branch, since each level has a
    // key of its own.
    return true;
  });
  reg.Done();
  tree->TreeUpdated();
  // An empty path is not applied again.
  if (havePath && path[0] != 0) tree->SetSelPath(kTreePathHigh, path);
}

void CDataInspector::DeleteTreeSettings() {
  vscan::CRegScannerA reg;
  if (!OpenKey(reg, false)) return;
  // Removes the branch states alone; the attributes, ratios and the selected path are values
  // outside this section.
  reg.DeleteSection(Len(qk_dicom::rsTree), qk_dicom::rsTree);
  reg.Done();
}

// --- Exports -------------------------------------------------------------------------------------

void AddDataElementError(view::CView* view, bool warning, DWORD index, DWORD nameLength, const char* name,
                         DWORD messageLength, const char* message) {
  // A view of another class, or null, gives null, and the report is dropped. The other functions
  // for callers outside use the same test.
  auto* inspector = dynamic_cast<CDataInspector*>(view);
  if (inspector == nullptr) return;
  // AddError reads exactly nameLength characters of name, so the length is limited to what the
  // item can hold before it gets there.
  inspector->AddError(warning, index, std::min<DWORD>(nameLength, qk_dicom::kErrorNameHigh), name, messageLength,
                      message, qk_dicom::kNoErrorCode);
}

void AddDataElementErrorCode(view::CView* view, bool warning, DWORD index, DWORD code) {
  auto* inspector = dynamic_cast<CDataInspector*>(view);
  if (inspector == nullptr) return;
  // No name or text is passed: with a code, GetErrorPText makes the line from the code.
  inspector->AddError(warning, index, 0, nullptr, 0, nullptr, code);
}

// The caller receives the new inspector as a plain pointer. It has views and editors at this
// point, and its data arrive with RebuildData.
view::CView* MakeDataInspector(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                               vtab::CTab* tab) {
  auto* inspector = new CDataInspector;
  inspector->Init(rect, ide, handler, tab);
  return inspector;
}

bool InvalidateData(qk_comp::CCompiler*, view::CView* view) {
  auto* inspector = dynamic_cast<CDataInspector*>(view);
  if (inspector == nullptr) return true;
  // If the editor refuses to leave, nothing has been changed yet and the caller is told no.
  if (!inspector->Deactivate(false)) return false;
  // Must run before the next two calls, while the data still count as valid and the tree still has
  // its branches to save.
  inspector->WriteSettings();
  inspector->Invalidate();
  inspector->EmptyTree();
  return true;
}

void RebuildData(qk_comp::CCompiler* compiler, view::CView* view) {
  auto* inspector = dynamic_cast<CDataInspector*>(view);
  if (inspector == nullptr) return;
  // The answer is not looked at: the data are rebuilt whether or not the editor could store its
  // contents.
  inspector->Deactivate(false);
  inspector->RebuildData(compiler);
}

// Two conditions have to hold: the editor lets go of its data, and no incomplete object is found.
// The settings are saved between the two, so they are kept even if the second one fails.
bool CheckIfDataInspectorCanBeLeft(view::CView* view) {
  auto* inspector = dynamic_cast<CDataInspector*>(view);
  if (inspector == nullptr) return true;
  if (!inspector->Deactivate(false)) return false;
  inspector->WriteSettings();
  return inspector->CheckCompleteData(true, true);
}

bool UpdateDataBeforeGenerate(view::CView* view) {
  auto* inspector = dynamic_cast<CDataInspector*>(view);
  if (inspector == nullptr) return true;
  // With keepModified an editor that cannot store its data still gets the chance to tell the user
  // why.
  if (!inspector->Deactivate(true)) return false;
  inspector->WriteSettings();
  // Deactivate has made the editor leave its item, so it is shown again and the user can go on
  // working there. Incomplete data are not checked on this path.
  inspector->ShowDataEditor(true);
  return true;
}

void BuildCodeRequestCompleted(view::CView* view) {
  auto* inspector = dynamic_cast<CDataInspector*>(view);
  if (inspector == nullptr) return;
  // Uses the compiler the inspector already has. The settings editor is told afterwards, when it
  // has received the rebuilt data.
  inspector->RebuildData(inspector->compiler);
  // The settings editor asked for the build to show the receivers.
  const DWORD slot = EditorSlotOfKind(qk_dicom::tikSettings);
  if (slot < kEditorSlotCount)
    if (auto* settings = dynamic_cast<qk_disys::CSettingsEditor*>(inspector->editors[slot]))
      settings->BuildCodeRequestCompleted();
}

// Redraws the view and reads the driver's map file again after its configuration has changed. The
// view may be null, but the driver is needed.
void DriverConfigurationUpdated(view::CView* view, qk_data::CDriversTreeElem* driver) {
  if (driver == nullptr) return;
  if (view != nullptr) view->InvalidateView();
  // Without read data there is no file name to load from.
  if (driver->PReadData == nullptr) return;
  char msg[256] = {};
  char path[qk_data::kDriverFileHigh + 1] = {};
  // The copy holds at most kDriverFileHigh characters and its terminator, and the length passed
  // below is that of the copy.
  rtbase::StrAssign(qk_data::kDriverFileHigh, path, Len(driver->PReadData->MapFile), driver->PReadData->MapFile);
  driver->LoadDMFFile(sizeof msg - 1, msg, Len(path), path, true);
}

}  // namespace qk_di
