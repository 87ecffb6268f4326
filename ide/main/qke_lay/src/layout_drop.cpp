// Placing instruments by drag and drop: the target panel under the
// pointer (or the work area) and the snapped point, the hover feedback
// (the mark frame and the drop timer that erases it once the drag has
// left), the answer to a creation query, and the drop itself: the new or
// moved instrument registered through the compiler in its target, the
// editors told, or a refusal shown and the new instrument ended.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/error_record.h"
#include "qke_com/com_ide.h"
#include "qke_com/instrument_services.h"
#include "qke_lay/layout_editor.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/view.h"

namespace qke_lay {

using qk_vinst::CInstrument;
using qke_com::TDragRecord;
using view::TRect;

namespace {

constexpr const char* kBoxTitle = "Quorvik Lab"_cz;
// The trailing space separates the word from the class name appended in HandleDrag.
constexpr const char* kInstrumentWord = "Přístroj "_cz;
// Second line of both refusals for instruments that cannot be visible; the third line gives the
// particular reason.
constexpr const char* kNotAmongVisible = "nemůže být umístěn mezi viditelné přístroje,"_cz;
constexpr const char* kAlwaysInvisible = "musí být vždy neviditelný."_cz;
constexpr const char* kOnlyTimingTree = "musí být vždy pouze ve stromu časování."_cz;
constexpr const char* kCannotCreate = "Nový přístroj nelze vytvořit:"_cz;


}  // namespace

// Shows up to three lines of text; callers pass nullptr for the lines they do not need.
void CLayoutEditor::Refuse(const char* first, const char* second, const char* third) {
  vdlg::DoMessageBox(this, kBoxTitle, first, second, third, vdlg::mbOK, vdlg::miStop);
}

// Finds the panel under a work area point. The dragged view is hidden during the search, so that
// what lies beneath it is found and an instrument does not become its own target. A view that was
// already hidden stays hidden.
CInstrument* CLayoutEditor::PanelAt(INT x, INT y, view::CView* hidden) {
  if (WorkArea == nullptr) return nullptr;
  const bool wasVisible = hidden != nullptr && hidden->IsVisible();
  if (wasVisible) hidden->State &= ~view::sfVisible;
  CInstrument* target = WorkArea;
  CInstrument* found = nullptr;
  if (WorkArea->IFindInstrumentAtPosition(qk_vinst::TPoint{x, y}, found) && found != nullptr)
    target = (found->InstrumentOptions & qk_vinst::ioPanel) ? found : (found->PVOwner != nullptr ? found->PVOwner : WorkArea);
  if (wasVisible) hidden->State |= view::sfVisible;
  return target;
}

// Picks the target and rewrites x and y, which come in as work area coordinates, into the target's
// own, snapped to the grid if that is switched on.
CInstrument* CLayoutEditor::DropTarget(bool intoPanel, INT& x, INT& y, view::CView* dragged) {
  if (WorkArea == nullptr) return nullptr;
  // Through the absolute position back into the work area.
  WorkArea->ConvertToAbs(x, y);
  WorkArea->ConvertToRel(x, y);
  CInstrument* target = intoPanel ? PanelAt(x, y, dragged) : WorkArea;
  TRect at;
  if (target != WorkArea && RectInWorkArea(WorkArea, target, at)) {
    // The child origin is where the panel's inner coordinates begin. For the point 130, 90 over a
    // panel at 100, 50 with child origin 2, 20, the result is 28, 20.
    x -= at.x + target->GetChildOriginX();
    y -= at.y + target->GetChildOriginY();
  }
  // The grid lies in the target's coordinates, which the new position is
  // given in (as the selection frame snaps a move).
  if (HasFlag(Settings, lfSnapToGrid) && Settings->GridStepX > 0 && Settings->GridStepY > 0) {
    const INT sx = Settings->GridStepX, sy = Settings->GridStepY;
    // Half a step is added before the integer division, so the point goes to a nearby grid
    // position and not simply to the lower one. With step 10 and offset 3, x 28 gives (25 + 5) /
    // 10 = 3, which is 33.
    y = ((y - Settings->GridOffsetY + sy / 2 + sy % 2) / sy) * sy + Settings->GridOffsetY;
    x = ((x - Settings->GridOffsetX + sx / 2 + sx % 2) / sx) * sx + Settings->GridOffsetX;
  }
  return target;
}

// The mark is erased on the second step without a hover between them: the first turns running into
// expired, the second erases and drops the timer. Each dpOver sets the state back to running, so a
// drag still over the editor keeps its mark.
void CLayoutEditor::DropTimerStep() {
  if (DropTimer == dtRunning) {
    DropTimer = dtExpired;
  } else if (DropTimer == dtExpired) {
    Mark->Erase(false);
    view::ForgetTimer(this);
    DropTimer = dtIdle;
  }
}

void CLayoutEditor::HandleDrag(vcore::TEvent* event) {
  // The environment's record, or a palette page's taken as one; other
  // data is no drag of ours.
  TDragRecord* record = Environment != nullptr ? Environment->DragRecordOf(event) : nullptr;
  if (record == nullptr) return;
  TDragRecord& r = *record;
  // Once the record is recognised the event counts as handled, even if the checks below end the
  // call.
  StopEvent(event);
  if (WorkArea == nullptr || WorkArea->Owner != this || Environment == nullptr) return;
  const INT ex = event->X(), ey = event->Y;
  const INT wx = ex - WorkArea->Rect.x, wy = ey - WorkArea->Rect.y;
  const bool shift = (r.MouseState & vcore::kcShift) != 0;
  const bool option = (Environment->EditorOptions & qke_com::eoDropIntoPanel) != 0;
  auto markTarget = [&](CInstrument* target) {
    // A target already marked is left alone, which avoids needless repainting. The mark is forced,
    // since the work area need not be selected during a drag.
    if (target != nullptr && target != Mark->Marked) {
      Mark->Erase(false);
      Mark->Mark(target, true);
    }
  };
  if (r.Phase == qke_com::dpOver) {
    // For a query, Shift alone decides: without it the panel under the pointer is the target. For
    // other kinds Shift reverses the option, so the panel is used when exactly one of the two
    // holds.
    const bool into = r.Kind == qke_com::dkQuery ? !shift : option != shift;
    INT x = wx, y = wy;
    CInstrument* target = DropTarget(into, x, y, nullptr);
    // The timer is registered only from idle, so repeated hover events do not register it again.
    if (DropTimer == dtIdle) view::RegisterTimer(this, kDropTimerMs);
    DropTimer = dtRunning;
    if (r.Kind == qke_com::dkTreeElement) {
      CInstrument* moved = r.Item != nullptr ? static_cast<qke_com::CDragElement*>(r.Item)->DraggedInstrument() : nullptr;
      char message[kRefusalHigh + 1] = {};
      // The hover test asks the same question as the drop, but a refusal here just removes the
      // mark and its message is not shown.
      if (target == nullptr || moved == nullptr || !target->IAbleToRegister(moved, kRefusalHigh, message)) Mark->Erase(false);
      else markTarget(target);
    } else {
      markTarget(target);
    }
    if (r.Kind == qke_com::dkQuery) {
      // The answer starts with the pointer's absolute position. It is replaced by the snapped
      // position in the target once the services agree to the creation.
      INT ax = ex, ay = ey;
      ConvertToAbs(ax, ay);
      r.PositionX = ax;
      r.PositionY = ay;
      r.Accepted = target != nullptr ? 1 : 0;
      if (r.Accepted) {
        r.LayoutAnswered = 1;
        r.TreeAnswered = 0;
        // The work area goes by the background keyword as owner, not by its own name; the drop
        // does the same.
        const char* owner = target == WorkArea ? qk_keyw::kwBACKGROUND : target->Name.Text;
        rtbase::StrAssign(qke_com::kDragOwnerHigh, r.OwnerName, DWORD(std::strlen(owner)), owner);
        char message[kRefusalHigh + 1] = {};
        const bool ok = Environment->InstrumentServices != nullptr &&
                        Environment->InstrumentServices->CheckCreateInstrument(kRefusalHigh, message, r.Item, "",
                                                                               r.OwnerName);
        if (ok) {
          r.TimerText[0] = '\0';
          r.PositionX = x;
          r.PositionY = y;
        } else {
          r.Accepted = 0;
        }
      }
    }
    return;
  }
  if (r.Phase == qke_com::dpMoving) {
    // Outside the editor, moves advance the expiry too, so the mark can go without waiting for the
    // timer.
    if (ex < 0 || ey < 0 || ex >= Rect.w || ey >= Rect.h) DropTimerStep();
    return;
  }
  if (r.Phase != qke_com::dpDropped) return;

  // The drop.
  Mark->Erase(false);
  CInstrument* instrument = nullptr;
  DWORD flags = 0;
  // A created instrument belongs to this call until it is registered, so a refusal must destroy
  // it. A moved one existed before the drag and must not be destroyed.
  const bool created = r.Kind == qke_com::dkClass || r.Kind == qke_com::dkCreator;
  if (created) {
    instrument = Environment->CreateDragInstrument(r);
    flags = kDropNewFlags;
  } else if (r.Kind == qke_com::dkTreeElement && r.Item != nullptr) {
    instrument = static_cast<qke_com::CDragElement*>(r.Item)->DraggedInstrument();
    flags = kDropMovedFlags;
  }
  if (instrument == nullptr) return;
  auto refused = [&] {
    if (created) qk_vinst::DestroyInstrument(instrument);
  };
  const qke_com::TInstrumentClassEntry* entry =
      Environment->InstrumentServices != nullptr ? Environment->InstrumentServices->Entry(DWORD(instrument->ClassHandle))
                                                 : nullptr;
  // Without a class entry the line holds just the leading word.
  const std::string line1 = std::string(kInstrumentWord) + (entry != nullptr ? entry->Name : "");
  // A timer is invisible too: its own message comes first.
  if (instrument->InstrumentOptions & qk_vinst::ioTimer) {
    Refuse(line1.c_str(), kNotAmongVisible, kOnlyTimingTree);
    return refused();
  }
  if (instrument->InstrumentOptions & qk_vinst::ioInvisible) {
    Refuse(line1.c_str(), kNotAmongVisible, kAlwaysInvisible);
    return refused();
  }
  view::CView* own = qk_tool::GetViewFromInstr(instrument);
  INT x = wx, y = wy;
  // Passing the instrument's own view keeps it out of the search for the target beneath it.
  CInstrument* target = DropTarget(option != shift, x, y, own);
  char message[kCreatorMessageHigh + 1] = {};
  if (target == nullptr || !target->IAbleToRegister(instrument, kRefusalHigh, message)) {
    Refuse(message, nullptr, nullptr);
    return refused();
  }
  qk_comp::CCompiler* compiler = Environment->Compiler;
  qk_vinst::TErrorRecord error;
  CInstrument* updated = nullptr;
  // A moved instrument is first taken out of its old place, and the editors are told before the
  // compiler removes it.
  if (!created && compiler != nullptr) {
    qke_com::TNotifyPair removed{reinterpret_cast<std::uintptr_t>(instrument), flags};
    Environment->Notify(qke_com::ncInstrumentChanged, reinterpret_cast<std::uintptr_t>(&removed));
    // The timer information is saved across the removal and copied back, so the instrument goes
    // into its new place with the settings it had. The temporary copy is then cleared.
    qk_vinst::CTimerInfo kept;
    kept.CopyFrom(instrument->TimerInfo);
    compiler->UpdateInstrument(error, kUpdateRemove, instrument, nullptr, updated, 0);
    instrument->TimerInfo.CopyFrom(kept);
    kept.Clear(compiler);
  }
  // The position changes but the size is kept; an instrument without a view has nothing to place.
  if (own != nullptr) own->NewRect(TRect{x, y, own->Rect.w, own->Rect.h});
  // Only the dkCreator kind needs this finishing step, which comes after the view has its
  // position.
  if (r.Kind == qke_com::dkCreator && !Environment->FinishDragInstrument(kCreatorMessageHigh, message, r, instrument)) {
    Refuse(kCannotCreate, message, nullptr);
    return refused();
  }
  if (created) instrument->ReadFinalized();
  qke_com::TNotifyTriple moved{reinterpret_cast<std::uintptr_t>(instrument), reinterpret_cast<std::uintptr_t>(target),
                               reinterpret_cast<std::uintptr_t>(target)};
  Environment->Notify(kNotifyReregistered, reinterpret_cast<std::uintptr_t>(&moved));
  const char* ownerName = target == WorkArea ? qk_keyw::kwBACKGROUND : target->Name.Text;
  // One byte is held back from the length for the terminating zero. The owner's name is set before
  // the insertion below.
  rtbase::StrAssign(sizeof instrument->OwnerName - 1, instrument->OwnerName, DWORD(std::strlen(ownerName)), ownerName);
  if (compiler == nullptr || !compiler->UpdateInstrument(error, kUpdateInsert, instrument, nullptr, updated, kPlaceAtEnd)) {
    // The compiler's refusal (a name taken, a case unknown) is shown, not
    // passed over.
    Refuse(error.Message, nullptr, nullptr);
    return refused();
  }
  // Announced only after the compiler has accepted the instrument; the flags tell a new one from a
  // moved one.
  qke_com::TNotifyPair inserted{reinterpret_cast<std::uintptr_t>(instrument), flags};
  Environment->Notify(qke_com::ncInstrumentAdded, reinterpret_cast<std::uintptr_t>(&inserted));
  if (created) instrument->InstrumentRegistered();
}

}  // namespace qke_lay
