// Editing the inspector's tree: the in-place name editors, naming and
// renaming items, Insert and Delete, sections and elements added from the
// data elements overview and user procedures added at the tree. Every
// change goes into the compiler's identifier tree first, is then mirrored
// in the tree and reported to the environment (SetSaved 2, FALSE).
#include "qk_di/tree_editing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_attr/attributes.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_di/icons.h"
#include "qk_di/inspector.h"
#include "qk_di/attributes.h"
#include "qk_di/kinds.h"
#include "qk_di/modules_editor.h"
#include "qk_di/new_id_box.h"
#include "qk_di/procedures.h"
#include "qk_di/texts.h"
#include "qk_di/values.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_iprc/param_editor.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sys/scheduler.h"
#include "qke_com/editor_ide.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "utilkit/rect.h"
#include "views/vdlg.h"
#include "views/vkeys.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

namespace qk_di_ {

// Turns the selected tree item into a rename, an insertion, a deletion or an addition among the
// compiler's objects. InsertItem puts a temporary placeholder into the tree and then follows the
// path of ordinary naming: EditTreeItemName collects a name or a section kind in a modal box, and
// NameItem checks it, creates or renames the object and ties the item to it. Procedures go through
// the parameter editor instead. A false result makes InsertItem remove the placeholder. The shown
// data editor must let go before a name is edited or data are deleted, and it is shown anew after
// a change.
QK_RECORD(_NewProcedure, "<nová procedura>");
QK_RECORD(_CannotCreateElement, "Nelze vytvořit datový element");
QK_RECORD(_CannotCreateSection, "Nelze vytvořit datovou sekci");
QK_RECORD(_UnknownSection, "Neznámá datová sekce");
QK_RECORD(_CannotDeleteDriverWithChannels,
          "Nelze odstranit ovladač, pro který jsou definovány kanály");
// The blanks at both ends matter: DeleteItem joins the "are you sure" text, one of these phrases,
// the item's text and a question mark without adding any space.
QK_RECORD(_DeleteModule, " smazat modul ");
QK_RECORD(_DeleteDriver, " smazat ovladač ");
QK_RECORD(_DeleteSection, " smazat sekci ");
QK_RECORD(_DeleteElement, " smazat datový element ");
QK_RECORD(_DeleteProcedure, " smazat proceduru ");
QK_RECORD(_DeleteOther, " smazat ");

} // namespace qk_di_

namespace qk_di {

using qk_dicom::CDITreeViewerItem;
using qk_dicom::IdentifierName;

namespace {

constexpr vgr::TColor kTreeTextColour = vcont::CTreeViewerTreeElem::kDefaultTextColor;
// What new sections and elements are made with.
constexpr DWORD kNewObjectFlags = 0x800000;
// The constants ending in High give the longest text without its closing zero, so buffers are
// declared one larger: a name of 63 characters needs 64 bytes.
constexpr DWORD kNewNameHigh = 63;
constexpr DWORD kNewSecondHigh = 255;
constexpr DWORD kEditMessageHigh = 255;
constexpr DWORD kProcedureMessageHigh = 1023;
// The three texts of the parameter editor (1024 characters each).
constexpr DWORD kProcedureTextsHigh = 1023;
// The system sections modules and drivers are added to.
constexpr DWORD kModulesSystemSection = qk_diimp::kImportSystemSection;
constexpr DWORD kDriversSystemSection = 4;
// The name attribute of a section or element (the core takes an element's
// for a section's), set with purpose 0.
constexpr DWORD kNameAttribute = qk_dide::atElementName;
constexpr DWORD kSetPurpose = 0;
// The editors' gap right of an item's icon.
constexpr std::int32_t kEditorIconGap = 2;
// The combo box's height and lines.
constexpr std::int32_t kKeywordBoxHeight = 20;
constexpr DWORD kKeywordBoxLines = 8;
// The longest keyword the combo box must show whole.
constexpr char kWidestKeyword[] = "alarm_and_archive";
// Procedure kinds of tree items.
constexpr DWORD kEventProcedureKind = qk_diprc::kEventProcedure;
constexpr DWORD kUserProcedureKind = qk_diprc::kUserProcedure;

DWORD TextLength(const char* s) {
  return DWORD(std::strlen(s));
}
// Requires that the element really is a CDITreeViewerItem, as the cast does not check it. Null
// stays null, so the parent of a top item may be passed.
CDITreeViewerItem* TreeItem(vcont::CTreeViewerTreeElem* e) {
  return static_cast<CDITreeViewerItem*>(e);
}

// Removes blanks and tabs at both ends and leaves line ends alone. A text of blanks alone becomes
// empty, which NameItem takes as the empty name.
std::string TrimBlanks(std::string t) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!t.empty() && blank(t.front()))
    t.erase(0, 1);
  while (!t.empty() && blank(t.back()))
    t.pop_back();
  return t;
}

// Compares the range directly, so accented letters, which can be negative as char, need no
// conversion before the test.
bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// The section icons of the eight keywords, by data element kind 2 to 9.
vgr::TIcon KeywordIcon(DWORD dek) {
  switch (dek) {
  case qk_dicom::dekConstant:
    return qk_bmp::piDEConstGloSection;
  case qk_dicom::dekVariable:
    return qk_bmp::piDEVarGloSection;
  case qk_dicom::dekChannel:
    return qk_bmp::piDEChanSection;
  case qk_dicom::dekExpression:
    return qk_bmp::piDEExpressionSection;
  case qk_dicom::dekScheduled:
    return qk_bmp::piDEScheduledSection;
  case qk_dicom::dekArchived:
    return qk_bmp::piDEArchSection;
  case qk_dicom::dekAlarmed:
    return qk_bmp::piDEAlarmSection;
  case qk_dicom::dekArchivedAndAlarmed:
    return qk_bmp::piDEArchAlarmSection;
  default:
    // A kind outside the eight has no icon, and IconWidthOf counts a null icon as width 0.
    return nullptr;
  }
}

std::int32_t IconWidthOf(vgr::TIcon icon) {
  std::int32_t w = 0, h = 0;
  if (icon != nullptr) vgr::GetIconSize(icon, w, h);
  return w;
}

// Placeholders whose own text is no name.
bool IsNamingPlaceholder(DWORD kind) {
  // For these the name box opens empty instead of showing a caption such as "<přidat modul>", and
  // the result is not compared with a former name.
  return kind == qk_dicom::tikAddModule || kind == qk_dicom::tikAddDriver ||
         kind == qk_dicom::tikAddSection || kind == qk_dicom::tikAddDataElement ||
         kind == qk_dicom::tikNewSection || kind == qk_dicom::tikNewElement;
}

// The kinds whose items are named in place.
bool IsNameableKind(DWORD kind) {
  // Procedure items are left out, because AddProcedure gets their names from the parameter editor.
  switch (kind) {
  case qk_dicom::tikModule:
  case qk_dicom::tikAddModule:
  case qk_dicom::tikDriver:
  case qk_dicom::tikAddDriver:
  case qk_dicom::tikSection:
  case qk_dicom::tikNewSection:
  case qk_dicom::tikAddSection:
  case qk_dicom::tikElement:
  case qk_dicom::tikNewElement:
  case qk_dicom::tikAddDataElement:
    return true;
  default:
    return false;
  }
}

// Counterpart of utilkit::StorageNew: the object is finished and its block given back to the
// rtbase storage, not deleted. It is meant for objects the identifier tree has not accepted; after
// a successful AddElement it must not be called.
template <class T> void ReleaseObject(T* object) {
  object->Done();
  void* block = object;
  rtbase::StorageFree(block);
}

// Whether the identifier tree still holds an imported module.
bool AnyImportedModule(qk_expr::CIdTree& tree) {
  // Searches two levels, the root's slots and the slots of each root section. DeleteItem asks
  // after taking a module out, to learn whether the import block's flag can be cleared.
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    auto* section = dynamic_cast<qk_expr::CIdSection*>(tree.RootSection.Slot(i));
    if (section == nullptr) continue;
    if (dynamic_cast<qk_data::CImportedModule*>(section) != nullptr) return true;
    for (DWORD k = 0; k < section->NumberOfElements(); ++k)
      if (dynamic_cast<qk_data::CImportedModule*>(section->Slot(k)) != nullptr) return true;
  }
  return false;
}

} // namespace

// --- In-place editors
// -------------------------------------------------------------------------------

void CInPlaceGuard::ReceiveEvent(vcore::TEvent* event) {
  // Two sources call this: the event hook, which delivers mouse presses wherever they fall, and
  // the combo box, whose Receiver it is while the editor runs. HookedEvent tells the first from
  // the second.
  if (event == nullptr || editor == nullptr) return;
  if (view::HookedEvent() && event->Kind == vcore::evMouseDown) {
    // The right button cancels even when it is pressed inside the editor, because the position is
    // not looked at before this test.
    if ((event->Button() & vcore::mbRight) != 0) {
      view::EndModalRun(editor, vcore::cmCancel);
      StopEvent(event);
      return;
    }
    // The editor's corner starts as 0,0 in its own coordinates and is converted, so that the mouse
    // position and the rectangle are compared in absolute coordinates.
    std::int32_t mx = 0, my = 0, ex = 0, ey = 0;
    vcore::GetMouseXY(mx, my);
    editor->ConvertToAbs(ex, ey);
    if (!vcore::Contains(vcore::TRect{ex, ey, editor->Rect.w, editor->Rect.h}, mx, my)) {
      // A press on a dropped list of the editor is the list's own.
      auto* combo = dynamic_cast<vcont::CComboBox*>(editor);
      if (combo != nullptr && combo->Dropped()) return;
      // What an outside press means is the caller's choice: the name box is run with cmOK, so the
      // typed name is taken, the section box with cmCancel.
      view::EndModalRun(editor, outsideCommand);
      StopEvent(event);
    }
    // A press inside is not stopped and so goes on to the editor itself.
    return;
  }
  // A line chosen in the combo box accepts it.
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Data == editor &&
      event->Code == vcont::ncSelectionConfirmed) {
    view::EndModalRun(editor, vcore::cmOK);
    StopEvent(event);
  }
}

// Runs an editor that the caller has initialised, with its rectangle relative to the tree, and
// returns cmOK or cmCancel; any other result counts as a cancel. The editor stays the caller's: it
// is neither finished nor deleted here, so its text or selection can still be read afterwards.
std::uint32_t RunInPlace(vcont::CTreeViewer* tree, view::CView* editor,
                         std::uint32_t outsideCommand) {
  if (tree == nullptr || editor == nullptr) return vcore::cmCancel;
  CInPlaceGuard guard;
  guard.editor = editor;
  guard.outsideCommand = outsideCommand;
  if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) combo->Receiver = &guard;
  // The editor lies over the tree in the tree's owner: selecting it there
  // leaves the tree's own pane alone.
  auto* owner = dynamic_cast<view::CNodeView*>(tree->Owner);
  if (owner == nullptr) return vcore::cmCancel;
  const vcore::TRect r = editor->Rect;
  // From the tree's coordinates to its owner's: an editor at 40,60 in a tree placed at 200,10
  // moves to 240,70 with its size unchanged.
  editor->NewRect({r.x + tree->Rect.x, r.y + tree->Rect.y, r.w, r.h});
  // The keys reach the editor through the selected views from the top
  // window down: every link of that chain is made again first (an editor
  // shown meanwhile may hold it).
  std::vector<view::CView*> chain;
  // The walk begins at the tree's owner and ends below the view that has no owner, as that one has
  // no parent in which it could be selected.
  for (view::CView* v = owner; v != nullptr && v->Owner != nullptr; v = v->Owner)
    chain.push_back(v);
  // The reverse order selects the outermost view first. A view that is already its owner's current
  // one is skipped, so an intact chain is left untouched.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->Owner->Current != *it) (*it)->Select();
  // The hook is set just around the modal run. The guard is a local object, so it has to be
  // forgotten before this function returns.
  view::RegisterEventHook(&guard, vcore::evMouseDown);
  const std::uint32_t result = owner->RunModal(editor, view::rmAsIs);
  view::ForgetEventHook(&guard);
  // A list still open is closed, and the pointer to the guard is cleared before the guard goes out
  // of scope.
  if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) {
    combo->Drop(false);
    combo->Receiver = nullptr;
  }
  // The editor lay over the tree, so the area it covered has to be drawn again.
  tree->InvalidateView();
  return result == vcore::cmOK ? vcore::cmOK : vcore::cmCancel;
}

void CInPlaceNameBox::Init(const vcore::TRect& rect, const std::string& text, std::int32_t room) {
  vcont::CEditBox::Init(rect, kNewNameHigh, text.c_str());
  SetRefusedChars(qk_dicom::SeparatorChars().c_str());
  startWidth_ = rect.w;
  // The room is raised to at least the starting width, which keeps the bounds of the clamp in Fit
  // in order: with a room of 50 and a box of 80 both bounds become 80.
  room_ = std::max(room, rect.w);
}

// Two widths of "W" are added to the text, so that there is space for the characters typed next
// before Fit widens the box.
std::int32_t CInPlaceNameBox::WidthFor(const std::string& text) const {
  vgr::HFONT font = vgr::DefaultFont();
  return vgr::GetTextW2(font, std::uint32_t(text.size()), text.data()) +
         2 * vgr::GetTextW2(font, 1, "W");
}

// Accepts looks at characters as they are entered, yet a digit can still come to the front, for
// example when the "a" of "a1" is deleted. An empty text passes, since a section may be unnamed.
bool CInPlaceNameBox::Valid() const {
  return Text().empty() || !IsDecimalDigit(Text().front());
}

void CInPlaceNameBox::Fit() {
  // With a starting width of 60 and a room of 200, a text needing 90 gives 90, one needing 250
  // gives 200, and one needing 40 keeps the box at 60.
  const std::int32_t w = std::clamp(WidthFor(Text()), startWidth_, room_);
  if (w != Rect.w) NewRect({Rect.x, Rect.y, w, Rect.h});
}

// Position 0 is the one place where a digit is refused, so "a1" can be typed and "1a" cannot.
bool CInPlaceNameBox::Accepts(char c, std::uint32_t at) {
  return !(at == 0 && IsDecimalDigit(c));
}

// With a digit in front the box simply stays open, and the user can correct the name or press
// Escape.
void CInPlaceNameBox::EnterPressed() {
  if (Valid()) view::EndModalRun(this, vcore::cmOK);
}

void CInPlaceNameBox::ReceiveEvent(vcore::TEvent* event) {
  // Escape is taken before the edit box sees it. Hooked events are left out, because they are
  // watched here and not addressed to the box.
  if (event != nullptr && event->Kind == vcore::evKeyDown && !view::HookedEvent() &&
      vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE) {
    view::EndModalRun(this, vcore::cmCancel);
    StopEvent(event);
    return;
  }
  vcont::CEditBox::ReceiveEvent(event);
  // The width is adjusted after the edit box has worked on the event, when the text has its new
  // length.
  Fit();
}

void CInPlaceSectionBox::Init(const vcore::TRect& rect, std::uint32_t style, DWORD dek) {
  vcont::CComboBox::Init(rect, style, kKeywordBoxLines);
  // Lines are added in the order of the kinds, so a line's index plus kFirstKind is its kind.
  // SetSel and ChosenKind both rest on this, and a line in another place would choose the wrong
  // section kind.
  for (DWORD k = kFirstKind; k < kFirstKind + kLines; ++k)
    AddString(qk_dicom::SectionKeyword(k), KeywordIcon(k));
  // A kind outside the range, such as that of an item without one, selects the first line.
  SetSel(dek >= kFirstKind && dek < kFirstKind + kLines ? std::int32_t(dek - kFirstKind) : 0);
}

// Twice the icon's width is added to the longest keyword, which leaves space for the icon and a
// margin. The button's width is not included; EditTreeItemName adds it.
std::int32_t CInPlaceSectionBox::MinimumWidth() {
  return vgr::GetTextW2(vgr::DefaultFont(), TextLength(kWidestKeyword), kWidestKeyword) +
         2 * IconWidthOf(qk_bmp::piDEConstGloSection);
}

DWORD CInPlaceSectionBox::ChosenKind() const {
  const std::int32_t sel = GetSel();
  // Without a valid selection the first kind is returned, so the result lies within the listed
  // kinds.
  return kFirstKind + DWORD(sel >= 0 && sel < std::int32_t(kLines) ? sel : 0);
}

void CInPlaceSectionBox::ReceiveEvent(vcore::TEvent* event) {
  // While the list is dropped, Return and Escape belong to the list and go to the combo box; with
  // the list closed they end the modal run.
  if (event != nullptr && event->Kind == vcore::evKeyDown && !view::HookedEvent() && !Dropped()) {
    const std::uint32_t key = vcore::KeyVirtual(event->Code);
    if (key == vcore::VK_ESCAPE || key == vcore::VK_RETURN) {
      view::EndModalRun(this, key == vcore::VK_RETURN ? vcore::cmOK : vcore::cmCancel);
      StopEvent(event);
      return;
    }
  }
  vcont::CComboBox::ReceiveEvent(event);
}

// --- Inspector: helpers
// ------------------------------------------------------------------------------

void CDataInspector::DataChanged() {
  if (diIDE != nullptr) diIDE->SetSaved(qk_dicom::kDataPageSaved, false);
}

// Puts the text on the error list, shows the list and returns false, so that a failing method can
// report and leave in one statement.
bool CDataInspector::EditError(const std::string& text) {
  AddDataElementError(this, false, 0, 0, nullptr, DWORD(text.size()), text.c_str());
  ShowErrors(true, true, true);
  return false;
}

// --- Naming in place
// ---------------------------------------------------------------------------------

bool CDataInspector::EditTreeItemName() {
  if (tree == nullptr || compiler == nullptr) return false;
  // The shown data editor has to accept being left first. If it refuses, its errors are shown and
  // no name is edited.
  if (!CanBeLeft()) {
    ShowErrors(true, true, true);
    return false;
  }
  CDITreeViewerItem* item = tree->Selected();
  if (item == nullptr || !IsNameableKind(item->kind)) return false;
  vcore::TRect label;
  if (!tree->GetItemRect(item, vcont::CTreeViewerPane::erLabel, label)) return false;
  // The editor starts right of the icon, so the icon stays visible: a label at 30 with an icon 16
  // wide gives 30 + 16 + 2 = 48.
  const std::int32_t x = label.x + IconWidthOf(item->Icon) + kEditorIconGap;
  // The room reaches from there to the tree's right frame and is held at 0 or more. The name box
  // may still be wider, as its Init does not let the room fall below the starting width.
  const std::int32_t room =
      std::max<std::int32_t>(0, tree->Rect.w - vcont::CTreeViewer::kFrame - x);
  std::string name;
  DWORD chosenKind = qk_dicom::dekNone;
  // A section placeholder is asked for its kind, not for a name: the section is created unnamed
  // and can be named later like any other.
  if (item->kind == qk_dicom::tikNewSection || item->kind == qk_dicom::tikAddSection) {
    CInPlaceSectionBox box;
    const std::int32_t w =
        std::max(CInPlaceSectionBox::MinimumWidth() + vcont::CComboBox::kButtonWidth, label.w);
    // The drop-down setting restricts the box to choosing from the list.
    const std::uint32_t style =
        settings.comboStyle | (settings.dropDownList ? vcont::CComboBox::kListOnly : 0u);
    box.Init({x, label.y, w, std::max(kKeywordBoxHeight, label.h)}, style, item->dataElementKind);
    // The member points to a local box while the modal loop runs, and is cleared before the box is
    // finished so that no other method meets a dead editor.
    nameEditor = &box;
    const std::uint32_t end = RunInPlace(tree, &box, vcore::cmCancel);
    nameEditor = nullptr;
    // The selection is read before Done ends the box.
    chosenKind = box.ChosenKind();
    box.Done();
    if (end != vcore::cmOK) return false;
  } else {
    // An unnamed section's item shows "<bezejména>": its name is empty.
    const std::string former = IsNamingPlaceholder(item->kind) ? std::string()
                               : item->kind == qk_dicom::tikSection && item->section != nullptr
                                   ? IdentifierName(item->section)
                                   : item->Text;
    CInPlaceNameBox box;
    const std::string lead = item->LeadingText();
    // The item's leading text counts towards the starting width but is not placed in the box.
    const std::int32_t w = box.WidthFor(lead + former);
    box.Init({x, label.y, w, label.h}, former, room);
    nameEditor = &box;
    const std::uint32_t end = RunInPlace(tree, &box, vcore::cmOK);
    nameEditor = nullptr;
    // Checked again although Return already tests it: a press outside ends the run with cmOK
    // without passing through EnterPressed.
    const bool valid = box.Valid();
    name = TrimBlanks(box.Text());
    box.Done();
    if (end != vcore::cmOK || !valid) return false;
    // An unchanged name is no edit. The false result keeps DataChanged from marking the data as
    // unsaved.
    if (!IsNamingPlaceholder(item->kind) && name == former) return false;
  }
  if (!NameItem(item, name, chosenKind)) return false;
  DataChanged();
  return true;
}

// Carries out the edit according to the item's kind. True means that the compiler's object and the
// tree item both have their new state; the caller then reports the change. On a conflict the
// message is put on the error list and false is returned. The chosen kind matters for section
// placeholders, the name for the others.
bool CDataInspector::NameItem(CDITreeViewerItem* item, const std::string& name, DWORD chosenKind) {
  char message[kEditMessageHigh + 1] = {};
  // Captures the message by reference, so it reports whatever the last check or StrAssign wrote
  // there.
  const auto conflict = [&] { return EditError(name + ": " + message); };
  const DWORD high = DWORD(name.size());
  switch (item->kind) {
  case qk_dicom::tikModule:
  case qk_dicom::tikDriver: {
    qk_expr::CIdTreeElem* object = item->kind == qk_dicom::tikModule
                                       ? static_cast<qk_expr::CIdTreeElem*>(item->module)
                                       : static_cast<qk_expr::CIdTreeElem*>(item->driver);
    if (object == nullptr) return false;
    // Modules and drivers live in different system sections, so the right one is set before the
    // name is checked.
    compiler->SetSystemSection(item->kind == qk_dicom::tikModule ? kModulesSystemSection
                                                                 : kDriversSystemSection);
    if (compiler->CheckIdConflict(kEditMessageHigh, message, high, name.c_str())) return conflict();
    // ChangeId finds the object by its present name, which therefore has to be read before the
    // change.
    const std::string old = IdentifierName(object);
    if (!compiler->GlobalTree.ChangeId(DWORD(old.size()), old.c_str(), high, name.c_str())) {
      // ChangeId tells only success or failure, so the text for the error list is supplied here.
      rtbase::StrAssign(kEditMessageHigh, message, qk_err::High(qk_err_::_Identifier_redefined),
                        qk_err_::_Identifier_redefined);
      return conflict();
    }
    // Read back from the object, so that the tree shows the identifier as the compiler holds it.
    item->Text = IdentifierName(object);
    tree->TreeUpdated();
    ShowDataEditor(false);
    return true;
  }
  case qk_dicom::tikAddModule:
  case qk_dicom::tikAddDriver: {
    const bool module = item->kind == qk_dicom::tikAddModule;
    compiler->SetSystemSection(module ? kModulesSystemSection : kDriversSystemSection);
    qk_expr::CDataElementSection* made = nullptr;
    if (module) {
      auto* m = utilkit::StorageNew<qk_data::CImportedModule>();
      m->Scope |= qk_attr::sfScopeImported;
      made = m;
    } else {
      made = utilkit::StorageNew<qk_data::CDriversTreeElem>();
    }
    // The object gets its engine before it is handed to the conflict check and to the tree.
    made->PExpressionEngine = compiler;
    if (compiler->CheckNewIdConflict(kEditMessageHigh, message, high, name.c_str(), made)) {
      // Until AddElement accepts the object it belongs to this method, so both refusals have to
      // release it. Afterwards the identifier tree holds it.
      ReleaseObject(made);
      return conflict();
    }
    made->SetId(high, name.c_str());
    if (!compiler->GlobalTree.AddElement(high, name.c_str(), made)) {
      ReleaseObject(made);
      rtbase::StrAssign(kEditMessageHigh, message, qk_err::High(qk_err_::_Identifier_redefined),
                        qk_err_::_Identifier_redefined);
      return conflict();
    }
    const std::string text = IdentifierName(made);
    CDITreeViewerItem* parent = TreeItem(item->Parent());
    // The new item goes in front of the "add" placeholder, which stays in the list for the next
    // addition.
    CDITreeViewerItem* added = tree->InsertTreeItem(
        module ? qk_dicom::tikModule : qk_dicom::tikDriver, item->dataElementKind, parent, item,
        DWORD(text.size()), text.c_str(), module ? qk_di_::PiconModule20 : qk_bmp::piDrivers,
        nullptr, nullptr, kTreeTextColour, false, true);
    if (added == nullptr) return false;
    // The object's address is the item's id: GetItemOfId finds a section's item by it, and the
    // incomplete-data list is kept by it.
    added->objectId = reinterpret_cast<std::uintptr_t>(made);
    if (module) {
      added->module = static_cast<qk_data::CImportedModule*>(made);
      // An imported module now exists, so the import block is flagged. DeleteItem clears Flag1
      // again once AnyImportedModule finds none.
      compiler->Blocks[qk_comp::bkImport].Flag1 = 1;
      compiler->Blocks[qk_comp::bkImport].Flag2 = 1;
    } else {
      added->driver = static_cast<qk_data::CDriversTreeElem*>(made);
    }
    tree->SelectItem(added);
    ShowDataEditor(false);
    // A new driver lacks its files until its editor completes it.
    if (!module) AddIncompleteData(added->objectId, qk_dicom::ekIncompleteDefinition);
    return true;
  }
  case qk_dicom::tikSection:
  case qk_dicom::tikElement: {
    const bool section = item->kind == qk_dicom::tikSection;
    if ((section && item->section == nullptr) || (!section && item->element == nullptr))
      return false;
    // SetAttributeData takes a writable buffer, hence the copy of the constant name.
    std::string value = name;
    bool others = false;
    DWORD code = 0;
    // An empty name resets the name attribute instead of setting it to an empty text; a code of 0
    // means success in both cases.
    if (section)
      code = name.empty()
                 ? item->section->ResetAttributeData(kSetPurpose, kNameAttribute, 0, others)
                 : item->section->SetAttributeData(kSetPurpose, kNameAttribute, 0, value.data(),
                                                   others);
    else
      code = name.empty()
                 ? item->element->ResetAttributeData(kSetPurpose, kNameAttribute, 0, others)
                 : item->element->SetAttributeData(kSetPurpose, kNameAttribute, 0, value.data(),
                                                   others);
    if (code != 0) {
      // The core's messages reach the list while it works; its code
      // speaks when none came (the list still shows an earlier run's).
      if (errors.IsEmpty() || errorsShown) {
        char text[kEditMessageHigh + 1] = {};
        qk_err::GetErrorMessage(code, kEditMessageHigh, text);
        AddDataElementError(this, false, 0, 0, nullptr, TextLength(text),
                            (name + ": " + text).c_str());
      }
      ShowErrors(true, true, true);
      return false;
    }
    // The core's reset gives the name attribute up but leaves the
    // section its identifier; the section becomes unnamed as a rename
    // to the empty name would make it.
    if (section && name.empty()) item->section->SetIdAddress("", 0);
    // An emptied section name shows as the empty text until the tree is
    // built again.
    item->Text = section ? name : IdentifierName(item->element);
    // The text has changed length, so the item's size is counted again before the tree is updated.
    item->CountDimension();
    tree->TreeUpdated();
    ShowDataEditor(false);
    return true;
  }
  case qk_dicom::tikNewSection:
  case qk_dicom::tikAddSection:
    return NewSectionItem(item, chosenKind);
  case qk_dicom::tikNewElement:
  case qk_dicom::tikAddDataElement: {
    if (item->section == nullptr) return false;
    // The conflict check writes to this stand-alone object. Its qualified-name flag is needed
    // further down, once the real element exists.
    qk_expr::CIdTreeElem probe;
    if (compiler->CheckNewIdConflictSection(kEditMessageHigh, message, item->section, high,
                                            name.c_str(), &probe))
      return conflict();
    CDITreeViewerItem* list = TreeItem(item->Parent());
    // The list the item lies in decides the form: below the array list an array element is
    // created, below the buffer list a plain one that gets the buffer attributes.
    const bool array = list != nullptr && list->kind == qk_dicom::tikArrayDataElements;
    const bool buffer = list != nullptr && list->kind == qk_dicom::tikBufferDataElements;
    DWORD bits = 0;
    qk_dicom::GetCreateDEKindOfDEK(item->dataElementKind, bits);
    qk_expr::CDataElement* element = nullptr;
    if (!compiler->CreateElement(kNewObjectFlags, 0, bits, array, element) || element == nullptr)
      return EditError(qk_di_::_CannotCreateElement);
    // Replaces just the qualified-name flag with the one the check found; the other bits of Kind
    // remain as CreateElement set them.
    element->Kind =
        (element->Kind & ~qk_expr::kKindQualifiedName) | (probe.Kind & qk_expr::kKindQualifiedName);
    element->SetId(high, name.c_str());
    qk_dicom::SetNewDataElementAttributes(element, buffer);
    CDITreeViewerItem* next = nullptr;
    if (item->kind == qk_dicom::tikNewElement) {
      const auto& siblings = list->Children();
      // The bound i + 1 leaves out the last item, which has no follower. Then next stays null and
      // the element is added at the section's end.
      for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == item) next = TreeItem(siblings[i + 1].get());
    }
    // The order in the identifier tree follows the order in the view: the element goes before the
    // one shown after the placeholder. Where the follower is no element, such as the list's "add"
    // item, it is appended.
    const bool added =
        item->kind == qk_dicom::tikNewElement && next != nullptr && next->element != nullptr
            ? compiler->GlobalTree.InsertElementToSection(item->section, next->element, element)
            : compiler->GlobalTree.AddElementToSection(high, name.c_str(), item->section, element);
    if (!added) {
      // The section did not take the element, so it is disposed of here.
      qk_dicom::DisposeElement(element);
      return EditError(name + ": " + qk_err_::_Identifier_redefined);
    }
    return NewElementItem(item, element);
  }
  default:
    return false;
  }
}

// Creates an unnamed section of the chosen kind, either before the section that follows the
// placeholder or at the end of the tree. In the first case the placeholder itself becomes the
// section's item; in the second a new item is added and the "add" item remains.
bool CDataInspector::NewSectionItem(CDITreeViewerItem* item, DWORD chosenKind) {
  CDITreeViewerItem* parent = TreeItem(item->Parent());
  DWORD bits = 0;
  qk_dicom::GetCreateDEKindOfDEK(chosenKind, bits);
  qk_expr::CIdSection* made = nullptr;
  if (item->kind == qk_dicom::tikNewSection) {
    // Before the section of the item that follows the placeholder.
    CDITreeViewerItem* next = nullptr;
    if (parent != nullptr) {
      const auto& siblings = parent->Children();
      for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == item) next = TreeItem(siblings[i + 1].get());
    }
    // InsertItem puts the placeholder directly before the selected section, so the follower is
    // that section. Without it there is no place to insert at, and nothing has been created yet.
    if (next == nullptr || next->section == nullptr) return false;
    made = compiler->GlobalTree.InsertSection(kNewObjectFlags, qk_dicom::kDataSectionClass, bits,
                                              next->section, 0, "");
  } else {
    made =
        compiler->GlobalTree.AddSection(kNewObjectFlags, qk_dicom::kDataSectionClass, bits, 0, "");
  }
  qk_expr::CDataElementSection* section = made != nullptr ? made->AsDataElementSection() : nullptr;
  if (section == nullptr) return false;
  CDITreeViewerItem* shown = item;
  if (item->kind == qk_dicom::tikNewSection) {
    // The placeholder becomes the section's item.
    item->kind = qk_dicom::tikSection;
    item->dataElementKind = chosenKind;
    item->Text = qk_di_::_NoName;
    item->Icon = section->GetIconOfKind();
    item->section = section;
    item->objectId = reinterpret_cast<std::uintptr_t>(section);
    // This call gets only the item, so the kind, the section and the id are filled in before it.
    CreateDataSectionTree(item);
    item->CountDimension();
  } else {
    shown = AddSectionItem(parent, item, section, chosenKind);
    if (shown == nullptr) return false;
  }
  tree->Expand(shown, false, false);
  tree->TreeUpdated();
  // Selects the first entry below the section, or the section itself when it has none.
  tree->SelectItem(shown->Children().empty() ? shown : shown->Children().front().get());
  ShowDataEditor(false);
  return true;
}

bool CDataInspector::NewElementItem(CDITreeViewerItem* item, qk_expr::CDataElement* element) {
  // The element's item takes the placeholder's place (an insert) or comes
  // before it (the list's last item).
  const std::string name = IdentifierName(element);
  CDITreeViewerItem* shown = item;
  if (item->kind == qk_dicom::tikNewElement) {
    item->kind = qk_dicom::tikElement;
    item->Text = name;
    item->Icon = element->GetIcon();
    item->CountDimension();
  } else {
    shown =
        tree->InsertTreeItem(qk_dicom::tikElement, item->dataElementKind, TreeItem(item->Parent()),
                             item, DWORD(name.size()), name.c_str(), element->GetIcon(), nullptr,
                             nullptr, kTreeTextColour, false, false);
    if (shown == nullptr) return false;
  }
  // Both ways meet here. The pointers are set before the item is selected and its editor shown, as
  // these need to find the element.
  shown->Flags |= vcont::tfDraggable;
  shown->element = element;
  shown->section = item->section;
  shown->objectId = reinterpret_cast<std::uintptr_t>(element);
  tree->TreeUpdated();
  tree->SelectItem(shown);
  ShowDataEditor(false);
  return true;
}

// --- Insert and delete
// -------------------------------------------------------------------------------

void CDataInspector::InsertItem() {
  if (tree == nullptr || compiler == nullptr) return;
  CDITreeViewerItem* item = tree->Selected();
  if (item == nullptr ||
      (item->kind != qk_dicom::tikSection && item->kind != qk_dicom::tikElement &&
       item->kind != qk_dicom::tikProcedure))
    return;
  // User procedures alone can be inserted; an event procedure's item stands in the tree whether or
  // not the procedure is defined.
  if (item->kind == qk_dicom::tikProcedure && item->procedureKind != kUserProcedureKind) return;
  CDITreeViewerItem* parent = TreeItem(item->Parent());
  DWORD kind = qk_dicom::tikNewElement;
  const char* text = "";
  vgr::TIcon icon = qk_dicom::GetNewDataElementIcon(item->dataElementKind);
  if (item->kind == qk_dicom::tikProcedure) {
    kind = qk_dicom::tikNewProcedure;
    text = qk_di_::_NewProcedure;
    icon = qk_bmp::piTreeProcUserNew;
  } else if (item->kind == qk_dicom::tikSection) {
    kind = qk_dicom::tikNewSection;
    icon = qk_di_::PiconNewSection;
  }
  // The placeholder takes the place in front of the selected item and has the same parent. Its
  // follower later tells where the new object belongs among the compiler's objects.
  CDITreeViewerItem* placeholder =
      tree->InsertTreeItem(kind, item->dataElementKind, parent, item, TextLength(text), text, icon,
                           nullptr, nullptr, kTreeTextColour, false, true);
  if (placeholder == nullptr) return;
  // For an element or a procedure this is the section that will receive the new object, and naming
  // fails without it. For a new section it is a neighbour's pointer, replaced in NewSectionItem.
  placeholder->section = item->section;
  placeholder->procedureKind = item->procedureKind;
  // EditTreeItemName and AddProcedure both work on the selected item, so the placeholder has to be
  // selected first.
  tree->SelectItem(placeholder);
  const bool done = kind == qk_dicom::tikNewProcedure ? AddProcedure() : EditTreeItemName();
  if (done) return;
  // Refused or cancelled: the placeholder goes and the item is selected
  // again with its editor.
  tree->Delete(placeholder, false, false);
  tree->TreeUpdated();
  tree->SelectItem(item);
  ShowDataEditor(false);
}

void CDataInspector::DeleteItem() {
  if (tree == nullptr || compiler == nullptr) return;
  CDITreeViewerItem* item = tree->Selected();
  if (item == nullptr) return;
  const DWORD k = item->kind;
  if (k != qk_dicom::tikModule && k != qk_dicom::tikDriver && k != qk_dicom::tikSection &&
      k != qk_dicom::tikElement && k != qk_dicom::tikProcedure)
    return;
  // An event procedure that is not defined has nothing to delete.
  if (k == qk_dicom::tikProcedure && item->procedure == nullptr) return;
  const auto refuse = [&](const std::string& line1, const char* line2) {
    vdlg::DoMessageBox(this, qk_sdi_::_Warning, line1.c_str(), line2, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
  };
  // Channels are held below their driver, so a driver that still has elements is refused before
  // any question is asked.
  if (k == qk_dicom::tikDriver && item->driver != nullptr &&
      item->driver->NumberOfElements() != 0) {
    refuse(qk_di_::_CannotDeleteDriverWithChannels, nullptr);
    return;
  }
  if (k == qk_dicom::tikSection && item->section != nullptr &&
      qk_dicom::IsDataElementsInSectionUsed(compiler, item->section)) {
    refuse(IdentifierName(item->section), qk_di_::_CannotDeleteUsedSection);
    return;
  }
  // The reference flag tells that something uses the element; deleting it would leave that use
  // without its target.
  if (k == qk_dicom::tikElement && item->element != nullptr &&
      (item->element->StateFlags & qk_expr::sfReferenced) != 0) {
    refuse(IdentifierName(item->element), qk_di_::_CannotDeleteUsedElement);
    return;
  }
  const char* middle = k == qk_dicom::tikModule    ? qk_di_::_DeleteModule
                       : k == qk_dicom::tikDriver  ? qk_di_::_DeleteDriver
                       : k == qk_dicom::tikSection ? qk_di_::_DeleteSection
                       : k == qk_dicom::tikElement ? qk_di_::_DeleteElement
                                                   : qk_di_::_DeleteProcedure;
  const std::string question = std::string(vmsg_::_AreYouSure) + middle + item->Text + "?";
  // Below the item.
  vcore::TRect row;
  std::int32_t x = 0, y = 0;
  if (tree->GetItemRect(item, vcont::CTreeViewerPane::erLabel, row)) {
    x = row.x;
    y = row.y + row.h;
  }
  // Without a label rectangle x and y are still 0, so the question opens at the tree's corner.
  tree->ConvertToAbs(x, y);
  if (vdlg::DoMessageBoxAt(this, x, y, qk_sdi_::_Warning, question.c_str(), nullptr, nullptr,
                           vdlg::mbYesNo, vdlg::miQuestion) != vdlg::cmYes)
    return;
  // The shown editor lets go of the item before its data go.
  if (!Deactivate(false)) {
    ShowErrors(true, true, true);
    return;
  }
  // The item to select afterwards: the next sibling, unless it is a
  // placeholder that ends a list; then the previous one.
  CDITreeViewerItem* parent = TreeItem(item->Parent());
  CDITreeViewerItem *next = nullptr, *previous = nullptr;
  if (parent != nullptr) {
    const auto& siblings = parent->Children();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() != item) continue;
      if (i + 1 < siblings.size()) next = TreeItem(siblings[i + 1].get());
      if (i > 0) previous = TreeItem(siblings[i - 1].get());
    }
  }
  if (next != nullptr &&
      (next->kind == qk_dicom::tikAddModule || next->kind == qk_dicom::tikAddSection ||
       next->kind == qk_dicom::tikAddDataElement || next->kind == qk_dicom::tikAddProcedure))
    next = nullptr;
  // For the middle one of three elements the third is chosen, for the last one the element before
  // it, and for a single element the list that held it.
  CDITreeViewerItem* chosen = next != nullptr ? next : previous != nullptr ? previous : parent;
  bool keepItem = false;
  switch (k) {
  case qk_dicom::tikModule:
    compiler->GlobalTree.DeleteHandle(item->module->Handle);
    if (!AnyImportedModule(compiler->GlobalTree)) compiler->Blocks[qk_comp::bkImport].Flag1 = 0;
    break;
  case qk_dicom::tikDriver:
    // The entry is kept under the object's address, so it is removed while that address still
    // belongs to this driver. Sections and elements are treated alike.
    RemoveIncompleteData(item->objectId);
    // The environment is told while the driver still exists and its pointer can be used.
    if (diIDE != nullptr) diIDE->DriverWillBeDeleted(item->driver);
    compiler->GlobalTree.DeleteHandle(item->driver->Handle);
    break;
  case qk_dicom::tikSection:
    RemoveIncompleteData(item->objectId);
    // The elements go before the section that holds them.
    qk_dicom::DeleteElementsInSection(compiler, item->section);
    compiler->GlobalTree.DeleteHandle(item->section->Handle);
    break;
  case qk_dicom::tikElement:
    RemoveIncompleteData(item->objectId);
    compiler->GlobalTree.DeleteHandle(item->element->Handle);
    break;
  default: {
    auto* procedure = static_cast<qk_proc::CProcedureListElem*>(item->procedure);
    qk_diprc::RemoveProcedure(compiler, item->section, procedure);
    // The item may outlive the procedure, so its pointer is cleared at once.
    item->procedure = nullptr;
    // An event procedure's item stays, undefined.
    keepItem = item->procedureKind == kEventProcedureKind;
    break;
  }
  }
  if (keepItem) {
    item->defined = false;
    tree->SetIcons(item, qk_bmp::piTreeProcDisable, nullptr);
    chosen = item;
  } else {
    // The current item may lie anywhere below the deleted one, so its parents are walked up to the
    // root. A match clears the pointer before Delete removes the whole branch.
    for (vcont::CTreeViewerTreeElem* e = currentItem; e != nullptr; e = e->Parent())
      if (e == item) currentItem = nullptr;
    tree->Delete(item, false, false);
  }
  tree->TreeUpdated();
  tree->SelectItem(chosen);
  DataChanged();
  ShowDataEditor(false);
}

// --- Adding from the overview
// ------------------------------------------------------------------------

bool CDataInspector::AddDataSectionName(DWORD kind, DWORD nameHigh, const char* name,
                                        CDITreeViewerItem*& item) {
  // Cleared first, so a caller finds null after each failure.
  item = nullptr;
  CDITreeViewerItem* selected = tree != nullptr ? tree->Selected() : nullptr;
  if (selected == nullptr || compiler == nullptr) return false;
  // The length is bounded by nameHigh, and a null name counts as empty, which creates an unnamed
  // section.
  const std::string n =
      name != nullptr ? std::string(name, rtbase::StrLength(nameHigh, name)) : std::string();
  // Only a real name is tested, as several unnamed sections may exist side by side.
  if (!n.empty() && compiler->GlobalTree.IdExists(DWORD(n.size()), n.c_str()))
    return EditError(n + ": " + qk_err_::_Identifier_redefined);
  DWORD bits = 0;
  qk_dicom::GetCreateDEKindOfDEK(kind, bits);
  qk_expr::CIdSection* made = compiler->GlobalTree.AddSection(
      kNewObjectFlags, qk_dicom::kDataSectionClass, bits, DWORD(n.size()), n.c_str());
  qk_expr::CDataElementSection* section = made != nullptr ? made->AsDataElementSection() : nullptr;
  if (section == nullptr) return EditError(qk_di_::_CannotCreateSection);
  item = AddDataSectionToTree(selected, section);
  return item != nullptr;
}

void CDataInspector::AddDataSection(DWORD kind) {
  if (tree == nullptr || compiler == nullptr) return;
  char name[kNewNameHigh + 1] = {}, second[kNewSecondHigh + 1] = {};
  DWORD number = 0;
  if (!qk_dicom::DoNewIdBox(Rect, this, compiler, kind, true, kNewNameHigh, name, kNewSecondHigh,
                            second, number))
    return;
  CDITreeViewerItem* item = nullptr;
  if (!AddDataSectionName(kind, kNewNameHigh, name, item) || item == nullptr) return;
  tree->SelectItem(item);
  tree->TreeUpdated();
  ShowDataEditor(false);
}

void CDataInspector::AddDataElement(DWORD kind) {
  if (tree == nullptr || compiler == nullptr) return;
  char name[kNewNameHigh + 1] = {}, sectionName[kNewNameHigh + 1] = {};
  DWORD number = 0;
  if (!qk_dicom::DoNewIdBox(Rect, this, compiler, kind, false, kNewNameHigh, name, kNewNameHigh,
                            sectionName, number))
    return;
  const std::string elementName = name, wanted = sectionName;
  qk_expr::CDataElementSection* section = nullptr;
  if (wanted == qk_di_::_NoName) {
    // An unnamed section is told by its number among the kind's sections.
    DWORD any = 0, none = 0, all = 0;
    qk_dicom::GetEnumerateDEKindsOfDEK(kind, any, none, all);
    qk_expr::TSectionParseData pd;
    qk_expr::CIdSection* s = nullptr;
    DWORD n = 0;
    // Counting starts at 1: for number 2 the first matching section raises n to 1 and is passed
    // over, the second raises it to 2 and is taken. Sections that are no data element sections are
    // not counted, and number 0 finds none.
    for (bool more = compiler->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, qk_dicom::kDataSectionClass,
                                                     any, none, all, s);
         more && section == nullptr; more = compiler->GetNextSectionOfKind(pd, s)) {
      qk_expr::CDataElementSection* ds = s != nullptr ? s->AsDataElementSection() : nullptr;
      if (ds != nullptr && ++n == number) section = ds;
    }
    if (section == nullptr) {
      AddDataElementError(this, false, 0, DWORD(wanted.size()), wanted.c_str(),
                          TextLength(qk_di_::_UnknownSection), qk_di_::_UnknownSection);
      ShowErrors(true, true, true);
      return;
    }
  } else {
    qk_expr::CIdTreeElem* found = nullptr;
    if (!wanted.empty() &&
        compiler->GlobalTree.SearchId(DWORD(wanted.size()), wanted.c_str(), found) &&
        found != nullptr)
      if (auto* s = dynamic_cast<qk_expr::CIdSection*>(found)) section = s->AsDataElementSection();
    if (section == nullptr) {
      // A section not known yet is made first.
      CDITreeViewerItem* made = nullptr;
      if (!AddDataSectionName(kind, DWORD(wanted.size()), wanted.c_str(), made) || made == nullptr)
        return;
      section = made->section;
    }
  }
  // The size is 2 * 63 + 2 = 128 bytes: two names of 63 characters, one more character and the
  // closing zero.
  char longName[2 * kNewNameHigh + 2] = {};
  qk_dicom::CreateDataElemLongName2(section, DWORD(elementName.size()), elementName.c_str(),
                                    sizeof longName - 1, longName);
  char message[kEditMessageHigh + 1] = {};
  qk_expr::CIdTreeElem probe;
  // The combined name of section and element is tested, while the element itself is later given
  // the short name.
  if (compiler->CheckNewIdConflict(kEditMessageHigh, message, TextLength(longName), longName,
                                   &probe)) {
    EditError(elementName + ": " + message);
    return;
  }
  // The section's item is found by the section's address, the id given to it when it was added to
  // the tree.
  CDITreeViewerItem* sectionItem = tree->GetItemOfId(reinterpret_cast<std::uintptr_t>(section));
  if (sectionItem == nullptr || sectionItem->Children().empty()) return;
  // The element goes into the section's first list; accordingly it is created as neither an array
  // nor a buffer.
  CDITreeViewerItem* list = TreeItem(sectionItem->Children().front().get());
  DWORD bits = 0;
  qk_dicom::GetCreateDEKindOfDEK(kind, bits);
  qk_expr::CDataElement* element = nullptr;
  if (!compiler->CreateElement(kNewObjectFlags, 0, bits, false, element) || element == nullptr) {
    EditError(qk_di_::_CannotCreateElement);
    return;
  }
  element->Kind =
      (element->Kind & ~qk_expr::kKindQualifiedName) | (probe.Kind & qk_expr::kKindQualifiedName);
  const DWORD high = DWORD(elementName.size());
  element->SetId(high, elementName.c_str());
  qk_dicom::SetNewDataElementAttributes(element, false);
  // A refused element is not held by the section and is disposed of here, as in NameItem.
  if (!compiler->GlobalTree.AddElementToSection(high, elementName.c_str(), section, element)) {
    qk_dicom::DisposeElement(element);
    EditError(elementName + ": " + qk_err_::_Identifier_redefined);
    return;
  }
  const auto& children = list->Children();
  // The list's last child serves as the place to insert before, which keeps an "add" item at the
  // end. An empty list gets the element as its first child.
  CDITreeViewerItem* before = children.empty() ? nullptr : TreeItem(children.back().get());
  const std::string text = IdentifierName(element);
  CDITreeViewerItem* item =
      before != nullptr
          ? tree->InsertTreeItem(qk_dicom::tikElement, list->dataElementKind, list, before,
                                 DWORD(text.size()), text.c_str(), element->GetIcon(), nullptr,
                                 nullptr, kTreeTextColour, false, false)
          : tree->AddTreeItem(qk_dicom::tikElement, list->dataElementKind, list, DWORD(text.size()),
                              text.c_str(), element->GetIcon(), nullptr, nullptr, kTreeTextColour,
                              false, false);
  if (item == nullptr) return;
  item->Flags |= vcont::tfDraggable;
  item->element = element;
  item->section = section;
  item->objectId = reinterpret_cast<std::uintptr_t>(element);
  tree->SelectItem(item);
  tree->TreeUpdated();
  ShowDataEditor(false);
  DataChanged();
}

// --- Procedures
// --------------------------------------------------------------------------------------

bool CDataInspector::AddProcedure() {
  if (tree == nullptr || compiler == nullptr) return false;
  CDITreeViewerItem* item = tree->Selected();
  if (item == nullptr ||
      (item->kind != qk_dicom::tikAddProcedure && item->kind != qk_dicom::tikNewProcedure))
    return false;
  // The parameter editor opens at the item (the inspector's coordinates).
  vcore::TRect label{};
  // The rectangle starts zeroed, so a label that cannot be found places the editor at the tree's
  // corner.
  tree->GetItemRect(item, vcont::CTreeViewerPane::erLabel, label);
  std::int32_t x = label.x, y = label.y + label.h, ix = 0, iy = 0;
  tree->ConvertToAbs(x, y);
  ConvertToAbs(ix, iy);
  vcom::CRect at;
  // Tree coordinates are made absolute and the inspector's corner is subtracted: an absolute
  // 340,220 in an inspector at 100,50 gives 240,170. Width and height are passed as 0.
  at.Init(x - ix, y - iy, 0, 0);
  char name[kProcedureTextsHigh + 1] = {}, decoration[kProcedureTextsHigh + 1] = {},
                                  declaration[kProcedureTextsHigh + 1] = {};
  vlist::CList parameters;
  DWORD resultType = qk_iprc::kNoResultType;
  const bool confirmed = qk_iprc::DoProcParamEditor(
      at, this, true, kProcedureTextsHigh, name, kProcedureTextsHigh, decoration,
      kProcedureTextsHigh, declaration, parameters, &resultType);
  // The header needs only the texts and the result type, so the parameter list is emptied whether
  // or not the editor was confirmed.
  parameters.DisposeList();
  if (!confirmed) return false;
  // The procedure's header: its name followed by its declaration.
  const std::string header = std::string(name) + declaration;
  return AddProcedureFromHeader(DWORD(header.size()), header.c_str(), resultType);
}

bool CDataInspector::AddProcedureFromHeader(DWORD headerLength, const char* header,
                                            DWORD resultType) {
  if (tree == nullptr || compiler == nullptr || compiler->PScheduler == nullptr) return false;
  CDITreeViewerItem* item = tree->Selected();
  if (item == nullptr ||
      (item->kind != qk_dicom::tikAddProcedure && item->kind != qk_dicom::tikNewProcedure) ||
      item->section == nullptr)
    return false;
  CDITreeViewerItem* parent = TreeItem(item->Parent());
  CDITreeViewerItem* next = nullptr;
  if (item->kind == qk_dicom::tikNewProcedure) {
    if (parent != nullptr) {
      const auto& siblings = parent->Children();
      for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == item) next = TreeItem(siblings[i + 1].get());
    }
    // A placeholder has to have a follower that gives its position. This is tested before anything
    // is created, so nothing needs undoing.
    if (next == nullptr) return false;
  }
  qk_expr::CDataElementSection* section = item->section;
  // The section's last procedure is remembered because CreateProcedure returns no pointer: a
  // changed LastProcedure is the sign that a new one was appended, even when the header had
  // errors.
  void* const formerLast = section->LastProcedure;
  char message[kProcedureMessageHigh + 1] = {};
  if (!qk_diprc::CreateProcedure(compiler, section, headerLength, header, resultType,
                                 kProcedureMessageHigh, message)) {
    // A procedure read with errors is taken out again.
    if (section->LastProcedure != formerLast && section->LastProcedure != nullptr) {
      auto* fresh = static_cast<qk_proc::CProcedureListElem*>(section->LastProcedure);
      qk_diprc::RemoveProcedure(compiler, section, fresh);
    }
    return EditError(message);
  }
  auto* fresh = static_cast<qk_proc::CProcedureListElem*>(section->LastProcedure);
  // An unchanged last procedure means that none was added, so there is nothing to tie the item to.
  if (fresh == nullptr || fresh == formerLast) return false;
  // An inserted procedure goes before the procedure of the item after the
  // placeholder; the section's last stays the one it was.
  if (next != nullptr && next->procedure != nullptr)
    qk_diprc::MoveProcedureBefore(compiler, section, fresh,
                                  static_cast<qk_proc::CProcedureListElem*>(next->procedure));
  std::string text(header, rtbase::StrLength(headerLength, header));
  text = TrimBlanks(text);
  // One closing semicolon is left out of the caption: "Init();" is shown as "Init()".
  if (!text.empty() && text.back() == ';') text.pop_back();
  // Has to be read now, because DefineProcedureItem changes the item's kind to tikProcedure.
  const bool wasAdd = item->kind == qk_dicom::tikAddProcedure;
  DefineProcedureItem(item, fresh);
  item->Text = text;
  tree->SetIcons(item, qk_bmp::piTreeProcUser, nullptr);
  // The "add" item itself has become the procedure's item, so a new one is appended at the end of
  // the list. An insertion used a temporary placeholder and leaves the old "add" item in place.
  if (wasAdd && parent != nullptr) {
    CDITreeViewerItem* add = tree->AddTreeItem(qk_dicom::tikAddProcedure, item->dataElementKind,
                                               parent, TextLength(qk_di_::_AddProcedure),
                                               qk_di_::_AddProcedure, qk_bmp::piTreeProcUserNew,
                                               nullptr, nullptr, kTreeTextColour, false, false);
    if (add != nullptr) {
      add->procedureKind = kUserProcedureKind;
      add->section = section;
    }
  }
  tree->TreeUpdated();
  ShowDataEditor(false);
  DataChanged();
  return true;
}

// Ties a tree item to a user procedure and fills in the name and signature kept with the item. It
// does nothing when either pointer is null; caption, icon and redrawing are left to the caller.
void CDataInspector::DefineProcedureItem(CDITreeViewerItem* item, void* procedure) {
  auto* p = static_cast<qk_proc::CProcedureListElem*>(procedure);
  if (item == nullptr || p == nullptr) return;
  item->kind = qk_dicom::tikProcedure;
  item->procedureKind = kUserProcedureKind;
  item->defined = true;
  item->procedure = p;
  std::string decorated(p->Decoration, rtbase::StrLength(qk_proc::kDecorationHigh, p->Decoration));
  // The name is the part of the decoration before '#': "Start#1" gives "Start". Without a '#',
  // find returns npos and substr keeps the whole text.
  decorated = decorated.substr(0, decorated.find('#'));
  rtbase::StrAssign(qk_dicom::kProcedureNameHigh, item->procedureName, DWORD(decorated.size()),
                    decorated.c_str());
  char signature[qk_diprc::kProcedureTextHigh + 1] = {};
  qk_diprc::GetProcedureSignature(p, qk_diprc::kProcedureTextHigh, signature);
  // The signature is built in a local buffer and copied to the item, which must not refer to that
  // buffer after the return.
  utilkit::DStrAssignChars(item->signature, signature, TextLength(signature));
}

} // namespace qk_di
