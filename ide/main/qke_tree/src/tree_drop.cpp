// Dragging the trees' elements and dropping instruments into the trees
// (qke_tree/tree_editor.h).
//
// A dragged element fills the editor's drag record (kind 2, the element as
// item) and sends it as the environment's drag message to the view under
// the pointer, at each move and at the drop. While the drag lasts the
// element's own branch refuses drops, and so do the visibility branch of a
// panel dragged in the timing tree and "Časované" for an instrument with
// its own step there (dropping it back changes nothing). An information
// text of the information tree is dragged out as plain text: the view
// under the pointer gets it at the drop (a blank before and after it).
//
// A drop on an element (kind 2 an existing instrument, kinds 1 and 3 a new
// one the window makes) moves or places the instrument: in the visibility
// tree into the panel the element gives (right after an instrument element,
// first into a panel element), in the timing tree under the timer, case or
// own step the element gives. Timers never go into the visibility tree, a
// non-visual class never among the visible instruments, a panel never
// among the invisible ones, a timer never among the untimed ones; each
// refusal shows its message and leaves the instrument where it was (a new
// one is destroyed). Drops onto a selector's own element and onto the
// information tree have no meaning and are refused without a message.
//
// The compiler places an instrument at the end of its owner or before the
// instrument whose address its place word holds; the word has 32 bits, so
// an instrument that is to follow another is placed at the end and then
// moved before its follower through the owner.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_services.h"
#include "qke_com/timed_ring.h"
#include "qke_lay/layout_editor.h"
#include "qke_tree/tree_editor.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "views/vdlg.h"

namespace qke_tree {

namespace {

using qk_vinst::CInstrument;
using qke_com::TDragRecord;

constexpr const char* kBoxTitle = "Quorvik Lab"_cz;
constexpr const char* kInstrumentWord = "Přístroj "_cz;
constexpr const char* kNotInVisibilityTree = "nemůže být umístěn do stromu viditelnosti,"_cz;
constexpr const char* kOnlyTimingTree = "musí být vždy pouze ve stromu časování."_cz;
constexpr const char* kNotAmongVisible = "nemůže být umístěn mezi viditelné přístroje,"_cz;
constexpr const char* kAlwaysInvisible = "musí být vždy neviditelný."_cz;
constexpr const char* kPanelNotAmongInvisible = "Panel nemůže být umístěn mezi neviditelné přístroje,"_cz;
constexpr const char* kAlwaysVisible = "musí být vždy viditelný."_cz;
constexpr const char* kNeverUntimed = "nemůže být nečasovaný."_cz;
constexpr const char* kCannotCreate = "Nový přístroj nelze vytvořit:"_cz;
// The insertion flags of a drop: a re-registration, a new instrument, the
// visual side and the timing side changed.
constexpr DWORD kDropMoved = 0x200;
constexpr DWORD kDropNew = 0x81;
constexpr DWORD kDropVisual = 0x800;
constexpr DWORD kDropTiming = 0x400;
// The longest refusal an owner gives, and a message of the window's
// finishing.
constexpr DWORD kRefusalHigh = 255;
constexpr DWORD kFinishHigh = 511;
// The longest text an information entry drops (its blanks included).
constexpr std::size_t kDroppedTextHigh = 511;
// The own step a drop on "Časované" gives (milliseconds).
constexpr DWORD kDefaultOwnStep = 1000;
// The compiler's place word for the first place in the owner.
constexpr DWORD kPlaceFirst = 0;


// Sets or clears the refusal of drops on an element's branch; answers
// whether the element changed.
bool RefuseDrops(CInstrumentTreeElem* e, bool refuse) {
  if (e == nullptr) return false;
  std::vector<vcont::CTreeViewerTreeElem*> stack{e};
  while (!stack.empty()) {
    vcont::CTreeViewerTreeElem* x = stack.back();
    stack.pop_back();
    if (refuse) x->Flags |= Bit(efDropsRefused);
    else x->Flags &= ~Bit(efDropsRefused);
    for (const auto& c : x->Children()) stack.push_back(c.get());
  }
  return true;
}

// The index of an element among its parent's children (-1: none).
qk::INT IndexInParent(const vcont::CTreeViewerTreeElem* e) {
  if (e == nullptr || e->Parent() == nullptr) return -1;
  const auto& siblings = e->Parent()->Children();
  for (std::size_t k = 0; k < siblings.size(); ++k)
    if (siblings[k].get() == e) return qk::INT(k);
  return -1;
}

// A drag event at an absolute point (sub-kind and data): the innermost
// view under it that takes it, then its owners while it goes on (each in
// its own coordinates).
void SendDragEvent(view::CView* from, std::int32_t ax, std::int32_t ay, std::uint32_t info, void* data) {
  view::CView* top = from;
  while (top != nullptr && top->Owner != nullptr) top = top->Owner;
  if (top == nullptr) return;
  view::CView* target = top;
  for (auto* node = dynamic_cast<view::CNodeView*>(target); node != nullptr;
       node = dynamic_cast<view::CNodeView*>(target)) {
    std::int32_t x = ax, y = ay;
    node->ConvertToRel(x, y);
    view::CView* child = node->ChildAt(x, y);
    if (child == nullptr) break;
    target = child;
  }
  for (view::CView* v = target; v != nullptr; v = v->Owner) {
    vcore::TEvent event;
    event.Kind = vcore::evDragDrop;
    event.Info = info;
    event.Data = data;
    std::int32_t x = ax, y = ay;
    v->ConvertToRel(x, y);
    event.Code = std::uint32_t(x);
    event.Y = y;
    v->ReceiveEvent(&event);
    if (event.Kind == 0) return;
  }
}

// The environment's drag message with the record.
void SendDragMessage(view::CView* from, std::int32_t ax, std::int32_t ay, TDragRecord* record) {
  SendDragEvent(from, ax, ay, qke_com::kDragMessageCode, record);
}

}  // namespace

// --- Dragging -------------------------------------------------------------------------------

void CInstrumentTreeViewer::DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) {
  DragElement(static_cast<CInstrumentTreeElem*>(DraggedItem()), x, y, drop, DragCopy());
}

void CInstrumentTreeViewer::DragElement(CInstrumentTreeElem* e, std::int32_t x, std::int32_t y, bool drop, bool copy) {
  if (e == nullptr || Editor == nullptr) return;
  std::int32_t ax = x, ay = y;
  ConvertToAbs(ax, ay);
  if (HasFlag(e, efInformationText)) {
    // An information text goes out as plain text where it is dropped, a
    // blank on either side; nothing is sent while it moves.
    if (!drop) return;
    std::string text = ' ' + e->Text.substr(0, kDroppedTextHigh - 2) + ' ';
    SendDragEvent(this, ax, ay, vcore::ddTextDropped, text.data());
    return;
  }
  TDragRecord& r = Editor->DragRecord;
  if (!Editor->Dragging) {
    // The drag begins: the branches that must not take it refuse drops.
    Editor->Dragging = true;
    Editor->RefusedBranch = HasFlag(e, efAcceptsDrops) && !HasFlag(e, efDropsRefused) && RefuseDrops(e, true) ? e : nullptr;
    Editor->RefusedPanel = nullptr;
    Editor->RefusedRoot = nullptr;
    if (Kind == tkTiming && StandsForInstrument(e)) {
      if (IsPanel(e->Item)) {
        CInstrumentTreeElem* v = Editor->VisibilityElement(e->Item);
        if (v != nullptr && !HasFlag(v, efDropsRefused) && RefuseDrops(v, true)) Editor->RefusedPanel = v;
      }
      if (e->Parent() == FirstRoot && FirstRoot != nullptr && !HasFlag(FirstRoot, efDropsRefused)) {
        FirstRoot->Flags |= Bit(efDropsRefused);
        Editor->RefusedRoot = FirstRoot;
      }
    }
    Editor->LastX = ax, Editor->LastY = ay;
  }
  r = TDragRecord{};
  r.MouseState = copy ? DWORD(vcore::kcCtrl) : DWORD(0);
  r.Phase = qke_com::dpMoving;
  r.X = ax, r.Y = ay;
  r.Kind = qke_com::dkTreeElement;
  r.Item = static_cast<qke_com::CDragElement*>(e);
  SendDragMessage(this, Editor->LastX, Editor->LastY, &r);
  r.Phase = drop ? qke_com::dpDropped : qke_com::dpOver;
  SendDragMessage(this, ax, ay, &r);
  Editor->LastX = ax, Editor->LastY = ay;
  if (!drop) return;
  // The drop lifts the refusals again.
  if (Editor->RefusedBranch != nullptr) RefuseDrops(Editor->RefusedBranch, false);
  if (Editor->RefusedPanel != nullptr) RefuseDrops(Editor->RefusedPanel, false);
  if (Editor->RefusedRoot != nullptr) Editor->RefusedRoot->Flags &= ~Bit(efDropsRefused);
  Editor->RefusedBranch = Editor->RefusedPanel = Editor->RefusedRoot = nullptr;
  Editor->Dragging = false;
}

void CInstrumentTreeViewer::ReactToDragMessage(vcore::TEvent* event) {
  // The environment's record, or a palette page's taken as one.
  TDragRecord* record = Environment != nullptr ? Environment->DragRecordOf(event) : nullptr;
  if (record == nullptr) return;
  TDragRecord& r = *record;
  StopEvent(event);
  if (Editor == nullptr || Pane == nullptr) return;
  const std::int32_t h = std::max(1, ItemHeight());
  auto* e = event->Y >= 0 ? static_cast<CInstrumentTreeElem*>(Pane->ElementAt(Pane->Top() + event->Y / h)) : nullptr;
  if (e == nullptr) return;
  if (r.Phase == qke_com::dpDropped) {
    Editor->Drop(this, r, e);
    return;
  }
  if (r.Kind != qke_com::dkQuery) return;
  // A creation query: where an instrument of the class would go.
  r.PositionX = r.PositionY = 0;
  r.OwnerName[0] = 0;
  r.TimerText[0] = 0;
  r.Accepted = 0;
  if (Kind == tkVisibility) {
    CInstrument* owner = nullptr;
    qk::INT position = -1;
    if (Editor->VisualTarget(e, owner, position)) {
      r.Accepted = 1;
      const char* name = owner == nullptr                               ? ""
                         : owner == Editor->WorkAreaInstrument()        ? qk_keyw::kwBACKGROUND
                                                                        : owner->Name.Text;
      rtbase::StrAssign(qke_com::kDragOwnerHigh, r.OwnerName, DWORD(std::strlen(name)), name);
    }
  } else if (Kind == tkTiming) {
    CInstrument* timer = nullptr;
    qk::INT caseIndex = -1, position = -1;
    Editor->TimingTarget(e, timer, caseIndex, position);
    qk_vinst::CTimerInfo probe;
    Editor->FillTimerInfo(probe, timer, caseIndex, position);
    probe.ToString(qke_com::kDragTimerHigh, r.TimerText, Environment != nullptr ? Environment->Compiler : nullptr,
                   false);
    probe.Clear(Environment != nullptr ? Environment->Compiler : nullptr);
    r.Accepted = 1;
  }
  if (r.Accepted && Environment != nullptr && Environment->InstrumentServices != nullptr) {
    r.LayoutAnswered = 0;
    r.TreeAnswered = 1;
    char message[kRefusalHigh + 1] = {};
    r.Accepted = Environment->InstrumentServices->CheckCreateInstrument(kRefusalHigh, message, r.Item, r.TimerText,
                                                                        r.OwnerName)
                     ? 1
                     : 0;
  }
}

// --- Targets --------------------------------------------------------------------------------

CInstrument* CTreeEditor::WorkAreaInstrument() const {
  auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(LayoutEditor);
  return editor != nullptr ? editor->WorkArea : nullptr;
}

bool CTreeEditor::VisualTarget(CInstrumentTreeElem* e, CInstrument*& owner, qk::INT& position) const {
  owner = nullptr;
  position = -1;
  if (e == nullptr || Visibility == nullptr) return false;
  if (e == Visibility->SecondRoot || HasFlag(e, efSecondRoot)) return true;  // no owner: invisible
  if (e == Visibility->FirstRoot) {
    owner = WorkAreaInstrument();
    position = 0;
    return owner != nullptr;
  }
  if (!StandsForInstrument(e)) return false;
  if (IsPanel(e->Item)) {
    owner = e->Item;
    position = 0;
    return true;
  }
  auto* parent = static_cast<CInstrumentTreeElem*>(e->Parent());
  owner = parent == Visibility->FirstRoot ? WorkAreaInstrument() : (parent != nullptr ? parent->Item : nullptr);
  CInstrument* next = nullptr;
  qk::INT index = -1;
  qke_com::FindPositionInOwner(e->Item, next, index);
  position = index >= 0 ? index + 1 : -1;
  return owner != nullptr;
}

void CTreeEditor::TimingTarget(CInstrumentTreeElem* e, CInstrument*& timer, qk::INT& caseIndex,
                               qk::INT& position) const {
  timer = nullptr;
  caseIndex = position = -1;
  if (e == nullptr || Timing == nullptr || HasFlag(e, efSecondRoot) || e == Timing->SecondRoot) return;
  if (e == Timing->FirstRoot) {
    timer = OwnStepTimer();
    position = 0;
    return;
  }
  if (HasFlag(e, efTimes)) {
    timer = e->Item;
    position = 0;
    if (HasFlag(e, efSelectorCase)) caseIndex = IndexInParent(e);
    else if (dynamic_cast<qk_vinst::CSelector*>(e->Item) != nullptr) caseIndex = IndexInParent(e);
    return;
  }
  if (!StandsForInstrument(e)) return;
  auto* parent = static_cast<CInstrumentTreeElem*>(e->Parent());
  if (parent == nullptr) return;
  if (parent == Timing->FirstRoot) {
    timer = OwnStepTimer();
    position = 0;
    return;
  }
  timer = parent->Item;
  if (HasFlag(parent, efSelectorCase)) caseIndex = IndexInParent(parent);
  position = qke_com::TimedPosition(e->Item, caseIndex, true);
}

CInstrument* CTreeEditor::OwnStepTimer() const {
  return Environment != nullptr && Environment->Compiler != nullptr ? Environment->Compiler->PRootSequencer : nullptr;
}

void CTreeEditor::FillTimerInfo(qk_vinst::CTimerInfo& info, CInstrument* timer, qk::INT caseIndex,
                                qk::INT position) const {
  qk_comp::CCompiler* compiler = Environment != nullptr ? Environment->Compiler : nullptr;
  if (timer == nullptr) {
    info.Clear(compiler);
    return;
  }
  if (timer == OwnStepTimer()) {
    info.SetTimerStep(kDefaultOwnStep, qk_vinst::kNoSecondStep, compiler);
    return;
  }
  info.Clear(compiler);
  info.Flags = qk_vinst::tfPresent;
  info.Offset = position >= 0 ? position : qk_vinst::kNoTimerOffset;
  info.SetTimerId(kElementTextHigh, timer->Name.Text);
  qke_com::SetTimedCase(info, timer, caseIndex);
}

void CTreeEditor::Refuse(const char* first, const char* second, const char* third) {
  vdlg::DoMessageBox(this, kBoxTitle, first, second, third, vdlg::mbOK, vdlg::miStop);
}

// --- Dropping -------------------------------------------------------------------------------

void CTreeEditor::Drop(CInstrumentTreeViewer* tree, TDragRecord& r, CInstrumentTreeElem* e) {
  if (tree == nullptr || e == nullptr || Environment == nullptr || tree == Information || tree != e->Viewer()) return;
  // A branch that refuses the drag, an element that takes no drops, and a
  // selector's own element take nothing.
  if (HasFlag(e, efDropsRefused) || !HasFlag(e, efAcceptsDrops)) return;
  if (HasFlag(e, efSelector) && !HasFlag(e, efSelectorCase)) return;
  CInstrument* instrument = nullptr;
  DWORD flags = 0;
  const bool created = r.Kind == qke_com::dkClass || r.Kind == qke_com::dkCreator;
  if (r.Kind == qke_com::dkTreeElement && r.Item != nullptr) {
    instrument = static_cast<qke_com::CDragElement*>(r.Item)->DraggedInstrument();
    flags = kDropMoved;
    if (instrument == nullptr || (StandsForInstrument(e) && e->Item == instrument)) return;
  } else if (created) {
    instrument = Environment->CreateDragInstrument(r);
    flags = kDropNew;
  }
  if (instrument == nullptr) return;
  auto refused = [&] {
    if (created) qk_vinst::DestroyInstrument(instrument);
  };
  qk_comp::CCompiler* compiler = Environment->Compiler;
  const qke_com::TInstrumentClassEntry* entry =
      Environment->InstrumentServices != nullptr ? Environment->InstrumentServices->Entry(DWORD(instrument->ClassHandle))
                                                 : nullptr;
  const std::string line1 = std::string(kInstrumentWord) + (entry != nullptr ? entry->Name : "");
  char message[kRefusalHigh + 1] = {};
  CInstrument* formerOwner = instrument->PVOwner;
  CInstrument* owner = nullptr;
  qk::INT position = -1;
  qk_vinst::TErrorRecord error;
  CInstrument* updated = nullptr;
  // Takes an existing instrument out of the structures, its timer entry
  // and owner name kept.
  auto takeOut = [&] {
    if (created || compiler == nullptr) return;
    qke_com::TNotifyPair removed{reinterpret_cast<std::uintptr_t>(instrument), flags};
    Environment->Notify(qke_com::ncInstrumentChanged, reinterpret_cast<std::uintptr_t>(&removed));
    qk_vinst::CTimerInfo kept;
    kept.CopyFrom(instrument->TimerInfo);
    char ownerName[sizeof instrument->OwnerName];
    std::memcpy(ownerName, instrument->OwnerName, sizeof ownerName);
    compiler->UpdateInstrument(error, qke_lay::kUpdateRemove, instrument, nullptr, updated, qke_lay::kPlaceAtEnd);
    std::memcpy(instrument->OwnerName, ownerName, sizeof ownerName);
    instrument->TimerInfo.CopyFrom(kept);
    kept.Clear(compiler);
  };
  CInstrument* follower = nullptr;
  if (tree == Visibility) {
    flags |= kDropVisual;
    const bool invisiblePart = e == Visibility->SecondRoot || HasFlag(e, efSecondRoot);
    if (IsTimer(instrument)) {
      Refuse(line1.c_str(), kNotInVisibilityTree, kOnlyTimingTree);
      return refused();
    }
    if (!invisiblePart && (instrument->InstrumentOptions & qk_vinst::ioInvisible)) {
      Refuse(line1.c_str(), kNotAmongVisible, kAlwaysInvisible);
      return refused();
    }
    if (invisiblePart && IsPanel(instrument)) {
      Refuse(kPanelNotAmongInvisible, kAlwaysVisible, nullptr);
      return refused();
    }
    if (!VisualTarget(e, owner, position)) return refused();
    CInstrument* judge = StandsForInstrument(e) ? owner : nullptr;
    if (judge != nullptr && !judge->IAbleToRegister(instrument, kRefusalHigh, message)) {
      Refuse(message, nullptr, nullptr);
      return refused();
    }
    // The element to follow (an instrument element): known before the
    // move shifts the owner's order.
    if (StandsForInstrument(e) && !IsPanel(e->Item)) {
      qk::INT index = -1;
      qke_com::FindPositionInOwner(e->Item, follower, index);
      if (index < 0) follower = nullptr;
      if (follower == instrument) follower = nullptr;
    }
    takeOut();
    const char* ownerName = owner == nullptr                 ? ""
                            : owner == WorkAreaInstrument()  ? qk_keyw::kwBACKGROUND
                                                             : owner->Name.Text;
    rtbase::StrAssign(sizeof instrument->OwnerName - 1, instrument->OwnerName, DWORD(std::strlen(ownerName)),
                      ownerName);
  } else {
    flags |= kDropTiming;
    const bool untimedPart = e == Timing->SecondRoot || HasFlag(e, efSecondRoot);
    if (untimedPart && IsTimer(instrument)) {
      Refuse(line1.c_str(), kNeverUntimed, nullptr);
      return refused();
    }
    if (StandsForInstrument(e) && IsTimer(e->Item) && !e->Item->IAbleToRegister(instrument, kRefusalHigh, message)) {
      Refuse(message, nullptr, nullptr);
      return refused();
    }
    const bool wasTimedByTimer = qke_com::IsInstrumentTimed(instrument) && !qke_com::HasOwnTimeStep(instrument);
    const bool hadOwnStep = qke_com::HasOwnTimeStep(instrument);
    CInstrument* formerTimer = instrument->PTOwner;
    if (!created) {
      qk::INT index = -1;
      if (qke_com::HasVisualOwner(instrument)) qke_com::FindPositionInOwner(instrument, follower, index);
      if (index < 0) follower = nullptr;
    } else if (IsPanel(instrument) && instrument->OwnerName[0] == 0) {
      rtbase::StrAssign(sizeof instrument->OwnerName - 1, instrument->OwnerName,
                        DWORD(std::strlen(qk_keyw::kwBACKGROUND)), qk_keyw::kwBACKGROUND);
    }
    qk_vinst::CTimerInfo former;
    former.CopyFrom(instrument->TimerInfo);
    takeOut();
    CInstrument* timer = nullptr;
    qk::INT caseIndex = -1;
    TimingTarget(e, timer, caseIndex, position);
    FillTimerInfo(instrument->TimerInfo, timer, caseIndex, position);
    if (!created && timer == OwnStepTimer() && timer != nullptr) {
      if (hadOwnStep) {
        instrument->TimerInfo.CopyFrom(former);
      } else if (wasTimedByTimer) {
        // The own step of the nearest timer up the former timer's chain.
        for (CInstrument* t = formerTimer; t != nullptr && t != OwnStepTimer(); t = t->PTOwner) {
          if (qke_com::HasOwnTimeStep(t)) {
            instrument->TimerInfo.CopyFrom(t->TimerInfo);
            break;
          }
        }
      }
    }
    former.Clear(compiler);
    position = -1;
  }
  // Both trees: the view takes its rectangle again, a new instrument is
  // finished, and the compiler puts the instrument in place.
  if (view::CView* own = qk_tool::GetViewFromInstr(instrument)) own->NewRect(instrument->GetRect(false));
  char finish[kFinishHigh + 1] = {};
  if (r.Kind == qke_com::dkCreator && !Environment->FinishDragInstrument(kFinishHigh, finish, r, instrument)) {
    Refuse(kCannotCreate, finish, nullptr);
    return refused();
  }
  if (created) instrument->ReadFinalized();
  if ((flags & kDropMoved) && (flags & kDropVisual)) {
    qke_com::TNotifyTriple moved{reinterpret_cast<std::uintptr_t>(instrument),
                                 reinterpret_cast<std::uintptr_t>(formerOwner),
                                 reinterpret_cast<std::uintptr_t>(owner)};
    Environment->Notify(qke_lay::kNotifyReregistered, reinterpret_cast<std::uintptr_t>(&moved));
  }
  const DWORD place = tree == Visibility && position == 0 ? kPlaceFirst : qke_lay::kPlaceAtEnd;
  if (compiler == nullptr || !compiler->UpdateInstrument(error, qke_lay::kUpdateInsert, instrument, nullptr, updated,
                                                         place)) {
    Refuse(error.Message, nullptr, nullptr);
    return refused();
  }
  if (follower != nullptr && instrument->PVOwner != nullptr && follower->PVOwner == instrument->PVOwner) {
    instrument->PVOwner->IForget(instrument);
    follower->PVOwner->IRegisterBefore(instrument, follower);
  }
  qke_com::TNotifyPair inserted{reinterpret_cast<std::uintptr_t>(instrument), flags};
  Environment->Notify(qke_com::ncInstrumentAdded, reinterpret_cast<std::uintptr_t>(&inserted));
  if (created) instrument->InstrumentRegistered();
}

}  // namespace qke_tree
