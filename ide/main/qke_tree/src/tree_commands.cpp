// The tree editor's commands (qke_tree/tree_editor.h): the tag area with
// the eye and the lock, the eye and lock commands, the edit commands of
// the trees, the edit state the services ask for, and the activation that
// opens the object menu or the properties.
//
// Rows: every tree takes the row height of the visibility tree's first
// root, the taller of its text line and its 20-pixel icon, so that the
// class icons (20 pixels) fit their rows whole.
//
// Tag area: painted between an element's icon and its text for the
// visibility elements outside "Neviditelné" that have one; a panel's
// element shows the panel's icon while its eye is open and the grey one
// while it is closed. A press less than 11 units into it turns a panel's
// eye, 11 or 12 units does nothing, from 13 units on it turns the lock.
// The eye's change (3077) shows or hides the panel through the window's
// notifications 102 and 100; the lock's change (3086, LockChanged) tells
// the instruments of the name.
//
// Edit commands (while one of the trees is selected): cut, copy and
// delete of the current instrument, copy of an information text as plain
// text, paste into the panel or timer the element gives, duplicate beside
// the original, the instrument's own window, help on its class, and the
// properties. A mouse over an instrument's element shows its place and size
// in the status line.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/icons.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_services.h"
#include "qke_com/status_line.h"
#include "qke_dlg/delete_instrument.h"
#include "qke_tree/tree_editor.h"
#include "utilkit/clipboard.h"
#include "views/vdlg.h"

namespace qke_tree {

namespace {

using qk_vinst::CInstrument;

// The commands the tag area sends the editor (Data: the element).
constexpr DWORD kCmEyeChanged = 3077;
constexpr DWORD kCmToggleLock = 3085;
constexpr DWORD kCmLockChanged = 3086;
// The notifications the eye sends.
constexpr DWORD kNotifyHide = 100;
constexpr DWORD kNotifyReveal = 102;
constexpr DWORD kNotifyToggleWindow = 104;
// Where the trees' activations come from, and their kinds.
constexpr DWORD kWhereTree = qke_com::skMenuAboveTrees;  // 9
enum : DWORD { akNothing = 0, akNoneSelected = 9, akInstrument = 10, akText = 14, akProcedure = 15 };
// The activation flags of an instrument (see ActivationFlags).
enum : DWORD {
  afPanelHidden = 0x1,
  afPanelShown = 0x2,
  afOwnerHidden = 0x4,
  afOwnerShown = 0x8,
  afUnlocked = 0x10,
  afLocked = 0x20,
  afPanel = 0x80,
  afOwnWindow = 0x40000000,
  afOwnerMenu = 0x80000000,
};
// The offset of a menu opened by a key beside the element.
constexpr std::int32_t kMenuOffset = 10;
// The longest information text put on the clipboard.
constexpr DWORD kClipboardTextHigh = 1023;
// The class flag of an owner whose menu adds the owner's commands, and the
// framework view flag that takes it back.
constexpr DWORD kOwnerMenuClassFlag = 1u << 2;
constexpr DWORD kOwnerMenuViewFlag = 1u << 14;


void SendToEditor(CTreeEditor* editor, DWORD command, CInstrumentTreeElem* element) {
  if (editor == nullptr) return;
  vcore::TEvent event;
  event.Kind = qke_com::ekPageCommand;
  event.Code = command;
  event.Data = element;
  editor->ReceiveEvent(&event);
}

}  // namespace

// --- Tag area -------------------------------------------------------------------------------

namespace {

// The tag area's width: the lock drawn at kLockStart ends inside it, and
// the text that follows never lies under the lock.
std::int32_t TagWidth() {
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(qke_bmp::piTreeNoLock, w, h);
  return std::max(kTagWidth, kLockStart + w);
}

}  // namespace

bool CInstrumentTreeElem::ShowsTag() const {
  return HasFlag(this, efVisibilityTree) && HasFlag(this, efTagArea) && !HasFlag(this, efSecondRoot);
}

void CInstrumentTreeElem::CountDimension() {
  vcont::CTreeViewerTreeElem::CountDimension();
  if (ShowsTag()) Width += TagWidth() + kTagGap;
  for (vgr::TIcon icon : {Icon, SecondIcon}) {
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(icon, w, h);
    Height = std::max(Height, h);
  }
}

void CInstrumentTreeElem::TakeTagIcons() {
  // Only a panel's visibility element shows an eye; the flags tell it, as
  // painting never reads the instrument.
  if (!ShowsTag() || !HasFlag(this, efTagShown)) return;
  Icon = SecondIcon = HasFlag(this, efTagSet) ? qk_bmp::sicPanel : qk_bmp::grsicPanel;
}

void CInstrumentTreeElem::PaintContent(const vcont::TItemPaint& at) {
  if (!ShowsTag()) {
    TagX = kNoClick;
    vcont::CTreeViewerTreeElem::PaintContent(at);
    return;
  }
  TagX = at.X;
  const std::int32_t top = at.Y + at.H / 2 - kTagHeight / 2;
  if (HasFlag(this, efTagShown)) vgr::PutIcon(at.X, top, HasFlag(this, efTagSet) ? qke_bmp::piEye : qke_bmp::piDisabledEye);
  vgr::TIcon lock = qke_bmp::piTreeNoLock;
  if (HasFlag(this, efLockMark)) lock = qke_bmp::piTreeLock;
  else if (InstrumentLocked) lock = qke_bmp::piTreeOwnLock;
  vgr::PutIcon(at.X + kLockStart, top, lock);
  vcont::TItemPaint text = at;
  text.X += TagWidth() + kTagGap;
  vcont::CTreeViewerTreeElem::PaintContent(text);
}

CInstrument* CInstrumentTreeElem::DraggedInstrument() { return StandsForInstrument(this) ? Item : nullptr; }

void CInstrumentTreePane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || Viewer == nullptr) return;
  auto* viewer = static_cast<CInstrumentTreeViewer*>(Viewer);
  if (event->Kind == vcore::evDragDrop && event->Info == qke_com::kDragMessageCode && event->Data != nullptr) {
    viewer->ReactToDragMessage(event);
    return;
  }
  if (event->Kind == vcore::evMouseMove && viewer->Environment != nullptr) {
    // The status line shows where an instrument under the mouse stands in
    // the source, and nothing elsewhere.
    const std::int32_t h = std::max(1, Viewer->ItemHeight());
    auto* e = event->Y >= 0 ? static_cast<CInstrumentTreeElem*>(ElementAt(Top() + event->Y / h)) : nullptr;
    if (StandsForInstrument(e)) {
      vcom::CRect position;
      position.Init(e->Item->Position.x, e->Item->Position.y, e->Item->Rect.w, e->Item->Rect.h);
      viewer->Environment->ShowStatusPosition(&position);
    } else {
      viewer->Environment->ShowStatusPosition(nullptr);
    }
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) && event->Y >= 0) {
    const std::int32_t h = std::max(1, Viewer->ItemHeight());
    auto* e = static_cast<CInstrumentTreeElem*>(ElementAt(Top() + event->Y / h));
    if (e != nullptr && e->ShowsTag() && e->TagX != kNoClick && event->X() >= e->TagX &&
        event->X() < e->TagX + kTagWidth) {
      StopEvent(event);
      viewer->TagChange(e, event->X() - e->TagX, !HasFlag(e, efTagSet));
      return;
    }
  }
  vcont::CTreeViewerPane::ReceiveEvent(event);
}

void CInstrumentTreePane::PaintView() {
  if (Viewer != nullptr)
    for (vcont::CTreeViewerTreeElem* e = Viewer->GetFirst(); e != nullptr; e = Viewer->GetNext(e))
      static_cast<CInstrumentTreeElem*>(e)->TakeTagIcons();
  vcont::CTreeViewerPane::PaintView();
}

void CInstrumentTreeViewer::CreatePane() {
  if (Pane == nullptr) {
    auto* pane = new CInstrumentTreePane;
    pane->Init(vcore::TRect{}, this);
    Pane = pane;
    RegisterFirst(pane);
  }
  vcont::CTreeViewer::CreatePane();
}

void CInstrumentTreeViewer::TagChange(CInstrumentTreeElem* element, std::int32_t click, bool value) {
  if (element == nullptr) return;
  if (!HasFlag(element, efTagArea)) {
    element->Flags &= ~Bit(efTagSet);
    return;
  }
  if (click == kNoClick || (click < kEyeEnd && HasFlag(element, efTagShown))) {
    if (value) element->Flags |= Bit(efTagSet);
    else element->Flags &= ~Bit(efTagSet);
    SendToEditor(Editor, kCmEyeChanged, element);
    PaintElement(element);
  } else if (click >= kLockStart) {
    element->Flags ^= Bit(efLockMark);
    SendToEditor(Editor, kCmLockChanged, element);
  }
}

// --- Eye and lock commands ------------------------------------------------------------------

void CTreeEditor::EyeChanged(CInstrumentTreeElem* element) {
  if (!StandsForInstrument(element) || !IsPanel(element->Item) || Environment == nullptr) return;
  Environment->Notify(HasFlag(element, efTagSet) ? kNotifyReveal : kNotifyHide,
                      reinterpret_cast<std::uintptr_t>(element->Item));
}

void CTreeEditor::ToggleLock(CInstrumentTreeElem* element) {
  auto* tree = element != nullptr ? static_cast<CInstrumentTreeViewer*>(element->Viewer()) : nullptr;
  if (tree != nullptr) tree->TagChange(element, kLockStart, false);
}

void CTreeEditor::UnlockAll() {
  if (Visibility == nullptr || SelectedViewer() != Visibility) return;
  auto* e = static_cast<CInstrumentTreeElem*>(Visibility->GetSelectedItem());
  if (!StandsForInstrument(e) || !IsPanel(e->Item)) return;
  if (HasFlag(e, efLockMark)) {
    ToggleLock(e);
    Visibility->InvalidateView();
  }
  for (const auto& c : e->Children()) c->Flags &= ~Bit(efLockMark);
  DWORD cursor = 0;
  CInstrument* child = nullptr;
  std::vector<CInstrument*> contents;
  while (e->Item->IEnumerate(cursor, child)) contents.push_back(child);
  for (CInstrument* c : contents) TellLock(c, 0, false);
  Visibility->InvalidateView();
}

// --- Selection and the current instrument ---------------------------------------------------

CInstrumentTreeViewer* CTreeEditor::SelectedViewer() const {
  // A tree keeps its selected state while another tree's head takes the
  // focus: the tree that took it last is the selected one.
  if (activeTree_ != nullptr && activeTree_->IsSelected()) return activeTree_;
  for (CInstrumentTreeViewer* v : {Visibility, Timing, Information})
    if (v != nullptr && v->IsSelected()) return v;
  return nullptr;
}

CInstrument* CTreeEditor::CurrentInstrument() const {
  CInstrumentTreeViewer* v = SelectedViewer();
  auto* e = v != nullptr ? static_cast<CInstrumentTreeElem*>(v->GetSelectedItem()) : nullptr;
  return StandsForInstrument(e) ? e->Item : nullptr;
}

void CTreeEditor::QueryEditState(bool& edit, bool& container, bool& secondContainer, bool& inMainPanel,
                                 CInstrument*& instrument, bool& several) {
  (void)secondContainer, (void)several;
  CInstrumentTreeViewer* v = SelectedViewer();
  auto* e = v != nullptr ? static_cast<CInstrumentTreeElem*>(v->GetSelectedItem()) : nullptr;
  if (e == nullptr) return;
  if (StandsForInstrument(e)) {
    edit = true;
    container = !HasFlag(e, efInformation) && (IsPanel(e->Item) || IsTimer(e->Item));
    view::CView* own = qk_tool::GetViewFromInstr(e->Item);
    inMainPanel = own != nullptr && Environment != nullptr && Environment->VisualEditor != nullptr &&
                  e->Item->PVOwner == nullptr && qke_com::HasVisualOwner(e->Item);
    instrument = e->Item;
  } else if (HasFlag(e, efInformation)) {
    edit = HasFlag(e, efInformationText);
  } else if (HasFlag(e, efGroup)) {
    container = true;
  }
}

// The services' query with the trees' answer in front: the tree editor
// answers for itself, every other pane is asked of the query it replaced.
struct TTreeEditStateQuery {
  CTreeEditor* Editor = nullptr;
  qke_com::TEditStateQuery Former;
  bool operator()(view::CView* pane, qke_com::TEditState& s) const {
    if (pane != Editor) return Former ? Former(pane, s) : false;
    bool edit = false, container = false, second = false, root = false, several = false;
    CInstrument* only = nullptr;
    Editor->QueryEditState(edit, container, second, root, only, several);
    s.Edit = edit;
    s.Container = container;
    s.Root = root;
    s.Several = edit ? 1 : 0;
    s.Instrument = only;
    return true;
  }
};

void CTreeEditor::HookEditState() {
  if (Environment == nullptr || Environment->InstrumentServices == nullptr) return;
  qke_com::CInstrumentServices* services = Environment->InstrumentServices;
  // The layout editor sets its query when it starts: the trees' answer
  // goes in front of whatever query is there now.
  if (auto* ours = services->QueryEditState.target<TTreeEditStateQuery>(); ours != nullptr && ours->Editor == this)
    return;
  services->QueryEditState = TTreeEditStateQuery{this, services->QueryEditState};
  hooked_ = true;
}

void CTreeEditor::UpdateEditCommands(DWORD value) {
  if (Environment == nullptr || Environment->InstrumentServices == nullptr) return;
  HookEditState();
  Environment->InstrumentServices->UpdateEditCommands(this, value);
}

void CTreeEditor::Done() {
  if (hooked_ && Environment != nullptr && Environment->InstrumentServices != nullptr) {
    qke_com::CInstrumentServices* services = Environment->InstrumentServices;
    if (auto* ours = services->QueryEditState.target<TTreeEditStateQuery>(); ours != nullptr && ours->Editor == this)
      services->QueryEditState = qke_com::TEditStateQuery(ours->Former);
  }
  hooked_ = false;
  Marks.Clear();
  qke_com::CEditorPane::Done();
}

// --- Activation -----------------------------------------------------------------------------

DWORD CTreeEditor::ActivationFlags(const CInstrumentTreeElem* e) const {
  if (!StandsForInstrument(e)) return 0;
  CInstrument* i = e->Item;
  DWORD flags = 0;
  if (HasFlag(e, efVisibilityTree)) {
    if (IsPanel(i)) {
      flags |= afPanel | (HasFlag(e, efTagSet) ? afPanelShown : afPanelHidden);
      flags |= HasFlag(e, efLockMark) ? afLocked : afUnlocked;
    } else if (i->PVOwner != nullptr && i->PVOwner->PVOwner != nullptr) {
      auto* owner = static_cast<CInstrumentTreeElem*>(e->Parent());
      flags |= HasFlag(owner, efTagSet) ? afOwnerShown : afOwnerHidden;
    }
  }
  if (qk_tool::CheckMinWindowSize(true, i)) flags |= afOwnWindow;
  if (CInstrument* owner = i->PVOwner; owner != nullptr && Environment != nullptr &&
                                        Environment->InstrumentServices != nullptr) {
    const qke_com::TInstrumentClassEntry* entry = Environment->InstrumentServices->Entry(DWORD(owner->ClassHandle));
    if (entry != nullptr && (entry->ClassFlags & kOwnerMenuClassFlag) && !(owner->Options & kOwnerMenuViewFlag))
      flags |= afOwnerMenu;
  }
  return flags;
}

void CTreeEditor::Activate(DWORD command, bool fromMouse, std::int32_t x, std::int32_t y, bool shift) {
  CInstrumentTreeViewer* v = SelectedViewer();
  if (v == nullptr) return;
  auto* e = static_cast<CInstrumentTreeElem*>(v->GetSelectedItem());
  CInstrument* instrument = nullptr;
  DWORD kind = akNoneSelected;
  std::string text;
  if (e != nullptr) {
    kind = akNothing;
    if (v != Information) {
      if (StandsForInstrument(e)) instrument = e->Item, kind = akInstrument;
    } else if (HasFlag(e, efInformationText)) {
      kind = akText;
      const std::size_t paren = e->Text.find('(');
      auto* top = Information->Roots().empty() ? nullptr
                                               : static_cast<CInstrumentTreeElem*>(Information->Roots()[0].get());
      if (HasFlag(e, efNamesInstrument) && paren != std::string::npos && top != nullptr && top->Item != nullptr) {
        kind = akProcedure;
        instrument = top->Item;
        text = e->Text.substr(0, paren);
      }
    } else if (StandsForInstrument(e)) {
      instrument = e->Item, kind = akInstrument;
    }
  }
  const DWORD flags = instrument != nullptr ? ActivationFlags(e) : 0;
  if (!fromMouse) {
    vcore::TRect r{};
    x = kMenuOffset, y = kMenuOffset;
    if (e != nullptr && v->GetItemRect(e, vcont::CTreeViewerPane::erRow, r)) x += r.x, y += r.y;
    v->ConvertToAbs(x, y);
  }
  bool atOnce = false, withoutMenu = false, invert = shift;
  switch (command) {
    case qke_com::cmProperties:
      withoutMenu = true;
      break;
    case qke_com::cmPropertiesArrange:
      withoutMenu = true;
      instrument = nullptr;
      break;
    case qke_com::kCmInspector:
      withoutMenu = true;
      invert = Environment != nullptr && (Environment->EditorOptions & qke_com::eoMenuAboveTrees);
      break;
    default:
      break;
  }
  vcore::TEvent event;
  event.Kind = vcore::evMouseDown;
  event.Code = std::uint32_t(x);
  event.Y = y;
  ObjectCommand(atOnce, withoutMenu, invert, instrument, kind, flags, kWhereTree, text.empty() ? nullptr : text.c_str(),
                &event);
}

// --- Commands -------------------------------------------------------------------------------

void CTreeEditor::RefreshInformation() {
  if (Information == nullptr || SelectedViewer() != Information) return;
  auto* top = Information->Roots().empty() ? nullptr : static_cast<CInstrumentTreeElem*>(Information->Roots()[0].get());
  if (top != nullptr && top->Item != nullptr) {
    CInstrument* shown = top->Item;
    top->Item = nullptr;
    ShowInformation(shown);
  } else {
    Information->SelectItem(nullptr);
  }
  if (!Information->Roots().empty()) Information->SelectItem(Information->Roots()[0].get());
}

void CTreeEditor::CutOrCopy(bool cut) {
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  CInstrument* current = CurrentInstrument();
  if (services == nullptr || current == nullptr || !(Environment->State & qke_com::stInstrumentSelected)) return;
  services->CollectForCut(current, true);
  if (cut) services->RemoveInstrument(current, true);
  services->CopyToClipboard(Timing != nullptr && SelectedViewer() == Timing, Visibility != nullptr && SelectedViewer() == Visibility);
  if (cut) RefreshInformation();
  UpdateEditCommands(0);
}

bool CTreeEditor::PasteTarget(CInstrumentTreeViewer* v, CInstrumentTreeElem* e, CInstrument*& owner,
                              CInstrument*& timer, qk::INT& caseIndex, bool& visual, bool& timing) const {
  owner = timer = nullptr;
  caseIndex = -1;
  visual = timing = false;
  if (v == nullptr || e == nullptr) return false;
  if (v == Visibility) {
    if (e == Visibility->FirstRoot) owner = WorkAreaInstrument();
    else if (e == Visibility->SecondRoot || HasFlag(e, efClassGroup)) owner = nullptr;
    else if (StandsForInstrument(e) && IsPanel(e->Item)) owner = e->Item;
    else return false;
    visual = true;
    return true;
  }
  if (v != Timing) return false;
  if (HasFlag(e, efClassGroup) || e == Timing->SecondRoot) {
    timing = true;
  } else if (e == Timing->FirstRoot || HasFlag(e, efSelectorCase) || (StandsForInstrument(e) && IsTimer(e->Item))) {
    qk::INT position = -1;
    TimingTarget(e, timer, caseIndex, position);
    timing = true;
  } else if (StandsForInstrument(e) && IsPanel(e->Item)) {
    owner = e->Item;
    visual = true;
  } else {
    return false;
  }
  return true;
}

void CTreeEditor::Paste() {
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  CInstrumentTreeViewer* v = SelectedViewer();
  if (services == nullptr || v == nullptr || v == Information || !(Environment->State & qke_com::stPastePossible) ||
      services->IsPasteEmpty(false))
    return;
  CInstrument* owner = nullptr;
  CInstrument* timer = nullptr;
  qk::INT caseIndex = -1;
  bool visual = false, timing = false;
  if (!PasteTarget(v, static_cast<CInstrumentTreeElem*>(v->GetSelectedItem()), owner, timer, caseIndex, visual, timing))
    return;
  services->PasteFromClipboard(false, true, timer, caseIndex, owner, timing, visual);
  Environment->SetSaved(qke_com::edStructures, false);
}

void CTreeEditor::Duplicate() {
  CInstrumentTreeViewer* v = Visibility != nullptr && SelectedViewer() == Visibility ? Visibility : Timing;
  auto* e = v != nullptr ? static_cast<CInstrumentTreeElem*>(v->GetSelectedItem()) : nullptr;
  qke_com::CInstrumentServices* services = Environment->InstrumentServices;
  if (services == nullptr || !StandsForInstrument(e) || !(Environment->State & qke_com::stInstrumentSelected)) return;
  // The copy goes where a paste onto the element's parent would put it.
  CInstrument* owner = nullptr;
  CInstrument* timer = nullptr;
  qk::INT caseIndex = -1;
  bool visual = false, timing = false;
  if (!PasteTarget(v, static_cast<CInstrumentTreeElem*>(e->Parent()), owner, timer, caseIndex, visual, timing)) return;
  const auto kept = vgr::GetStockMouse();
  vgr::SetStockMouse(vgr::smBusy);
  CInstrument* original = e->Item;
  services->DuplicateInstruments(&original, 1, timer, caseIndex, owner, timing, visual);
  Environment->SetSaved(qke_com::edStructures, false);
  vgr::SetStockMouse(kept);
}

void CTreeEditor::DeleteCurrent() {
  qke_com::CInstrumentServices* services = Environment != nullptr ? Environment->InstrumentServices : nullptr;
  CInstrument* current = CurrentInstrument();
  if (services == nullptr || current == nullptr || !(Environment->State & qke_com::stInstrumentSelected)) return;
  const std::uint32_t answer =
      qke_dlg::AskDeleteInstrument(nullptr, kElementTextHigh, current->Name.Text, false, false);
  if (answer != qke_dlg::daYes) return;
  services->RemoveInstrument(current, true);
  RefreshInformation();
  UpdateEditCommands(0);
}

void CTreeEditor::DoubleClick(CInstrumentTreeViewer* source, vcore::TEvent* event) {
  auto* e = static_cast<CInstrumentTreeElem*>(source->ConfirmedItem() != nullptr ? source->ConfirmedItem()
                                                                                 : source->GetSelectedItem());
  if (e == nullptr) return;
  if (source == Information && SelectedViewer() == Information) {
    if (!HasFlag(e, efNamesInstrument)) return;
    auto* top = Information->Roots().empty() ? nullptr
                                             : static_cast<CInstrumentTreeElem*>(Information->Roots()[0].get());
    if (top == nullptr) return;
    // A procedure entry opens the text editor at the shown instrument's
    // procedure of that name (the text before its parameters).
    if (HasFlag(e, efInformationText)) {
      const std::size_t paren = e->Text.find('(');
      if (top->Item == nullptr || paren == std::string::npos) return;
      const std::string name = e->Text.substr(0, paren);
      Environment->ShowInstrumentSource(top->Item, qke_com::kSourceAtProcedure, kClipboardTextHigh, name.c_str());
      return;
    }
    if (StandsForInstrument(e)) {
      CInstrument* named = e->Item;
      PassSelection(named, true);
      PassSelection(named, false);
      ShowInformation(named);
      UpdateEditCommands(0);
      if (!Information->Roots().empty()) Information->SelectItem(Information->Roots()[0].get());
    }
    return;
  }
  if (SelectedViewer() == source && StandsForInstrument(e))
    Activate(qke_com::kCmInspector, true, event != nullptr ? event->X() : 0, event != nullptr ? event->Y : 0, false);
}

bool CTreeEditor::Command(vcore::TEvent* event) {
  auto* element = static_cast<CInstrumentTreeElem*>(event->Data);
  const bool shift = (event->Modifiers() & vcore::kcShift) != 0;
  switch (event->Code) {
    case kCmEyeChanged:
      EyeChanged(element);
      break;
    case kCmLockChanged:
      if (StandsForInstrument(element)) LockChanged(element);
      break;
    case kCmToggleLock:
      if (element != nullptr && element->Viewer() == Visibility) ToggleLock(element);
      break;
    case qke_com::cmLock:
    case qke_com::cmUnlock: {
      if (Visibility == nullptr || SelectedViewer() != Visibility) break;
      auto* e = static_cast<CInstrumentTreeElem*>(Visibility->GetSelectedItem());
      const bool marked = HasFlag(e, efLockMark);
      if (StandsForInstrument(e) && marked == (event->Code == qke_com::cmUnlock)) ToggleLock(e);
      break;
    }
    case qke_com::cmUnlockAll:
      UnlockAll();
      break;
    case qke_com::cmTogglePanel: {
      if (Visibility == nullptr || SelectedViewer() != Visibility) break;
      auto* e = static_cast<CInstrumentTreeElem*>(Visibility->GetSelectedItem());
      if (!StandsForInstrument(e)) break;
      CInstrumentTreeElem* target = IsPanel(e->Item) ? e
                                    : e->Item->PVOwner != nullptr ? static_cast<CInstrumentTreeElem*>(e->Parent())
                                                                  : nullptr;
      if (target != nullptr) Visibility->TagChange(target, kNoClick, !HasFlag(target, efTagSet));
      break;
    }
    case qke_com::cmCut:
      CutOrCopy(true);
      break;
    case qke_com::cmCopy: {
      if (CurrentInstrument() != nullptr && (Environment->State & qke_com::stInstrumentSelected)) {
        CutOrCopy(false);
        break;
      }
      auto* e = Information != nullptr && SelectedViewer() == Information
                    ? static_cast<CInstrumentTreeElem*>(Information->GetSelectedItem())
                    : nullptr;
      if (!HasFlag(e, efInformationText)) return false;
      const std::string text = e->Text.substr(0, kClipboardTextHigh);
      utilkit::SetClipboardTextStr(DWORD(text.size()), text.c_str());
      break;
    }
    case qke_com::cmPaste:
      Paste();
      break;
    case qke_com::cmDelete:
      DeleteCurrent();
      break;
    case qke_com::cmDuplicate:
      Duplicate();
      break;
    case qke_com::cmSortProcedures:
      // The sorting of the procedure groups turns and the tree is built
      // again in the new order.
      Environment->EditorOptions ^= qke_com::eoSortEditorProcedures;
      if (CInstrument* shown = InformationInstrument()) {
        ShowInformation(nullptr);
        ShowInformation(shown);
      }
      break;
    case qke_com::cmToggleWindow:
      if (CInstrument* i = CurrentInstrument(); i != nullptr && qk_tool::CheckMinWindowSize(true, i))
        Environment->Notify(kNotifyToggleWindow, reinterpret_cast<std::uintptr_t>(i));
      break;
    case qke_com::cmHelpInstruments:
      if (CInstrument* i = CurrentInstrument(); i != nullptr) {
        Environment->DoReferenceHelp(true, DWORD(i->ClassHandle), 0, 0, "", false);
        break;
      }
      return false;
    case qke_com::cmProperties:
    case qke_com::cmPropertiesArrange:
      if (SelectedViewer() == nullptr) return false;
      Activate(event->Code, false, 0, 0, shift);
      break;
    default:
      return false;
  }
  StopEvent(event);
  return true;
}

}  // namespace qke_tree
