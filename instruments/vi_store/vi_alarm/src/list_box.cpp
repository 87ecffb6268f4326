// The alarm instrument's list box, its pane and its tool bar's controls
// (vi_alarm/list_box.h).
#include "vi_alarm/list_box.h"

#include <algorithm>

#include "vi_alarm/alarm.h"

namespace vi_alarm {

// Swaps the standard pane of a list box for one that draws with the alarm's own contexts, and
// passes the tool bar controls' Fire on as broadcasts. CreateListBox makes the swap; Init then
// gives the pane its owner, and until that is done GetPGContext falls back to the base contexts.
// Fields and selected lines use the owner's listContext, other kinds a copy kept in lines_.
vgr::TGContext* CAlarmListPane::GetPGContext(std::uint32_t kind) {
  if (owner == nullptr) return vcont::CListPane::GetPGContext(kind);
  if (kind == vcont::gckField || kind == vcont::gckSelected) return &owner->listContext;
  if (owner->PGContext == nullptr) return vcont::CListPane::GetPGContext(kind);
  // The lines: the instrument's font and text on the list's background,
  // taken afresh at every call.
  lines_ = *owner->PGContext;
  // The copy shares the owner's resources, so it must not count as owning them.
  lines_.Flags &= ~vgr::gcOwned;
  lines_.PaperColor = owner->listContext.PaperColor;
  return &lines_;
}

void CAlarmListBox::CreateListBox() {
  vcont::CListBox::CreateListBox();
  vcont::CListPane* standard = Pane;
  if (standard == nullptr || dynamic_cast<CAlarmListPane*>(standard) != nullptr) return;
  auto* pane = new CAlarmListPane;
  pane->Options = standard->Options;
  pane->Init(standard->Rect);
  pane->Receiver = this;
  RegisterFirst(pane);
  standard->Done();
  delete standard;
  Pane = pane;
}

CAlarmListPane* CAlarmListBox::AlarmPane() const { return static_cast<CAlarmListPane*>(Pane); }

void CAlarmListBox::Init(const vcore::TRect& rect, CAlarm* owner) {
  vcont::CListBox::Init(rect);
  SetHScroller(true);
  CAlarmListPane* pane = AlarmPane();
  if (pane == nullptr) return;
  pane->owner = owner;
  // The rectangle is unchanged; it is set again now that the pane has its owner.
  pane->NewRect(pane->Rect);
}

void CAlarmToolButton::Fire() {
  if (Receiver != nullptr) view::CEventHandler::Send(Receiver, vcore::evBroadcast, Command);
}

void CAlarmToolCheckBox::Fire() {
  if (Receiver != nullptr) view::CEventHandler::Send(Receiver, vcore::evBroadcast, Command);
}

}  // namespace vi_alarm
