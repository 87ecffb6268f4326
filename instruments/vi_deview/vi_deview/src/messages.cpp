// The deferral of the viewer's commands (vi_deview/messages.h): the table
// of deferred commands and their messages, PostCommand, and the handler's
// window procedure.
#include "vi_deview/messages.h"

#include <cstdio>

#include "dbgcon/dbgcon.h"
#include "ipclink/wthread.h"
#include "vi_deview/commands.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {

struct TDeferred {
  DWORD Command;
  UINT Message;
};

// Searched in both directions, first match winning, so each command and each message number may
// stand here only once.
constexpr TDeferred kDeferred[] = {
    {cmFinishPending, 3049}, {cmPageRead, 3050},       {cmNewData, 3051},     {cmGetNextValue, 3052},
    {cmGetPrevValue, 3053},  {cmGetFirstValue, 3054},  {cmGetLastValue, 3055}, {cmInstrumentDeferred, 3056},
    {cmChartTool, 3057},     {cmEndRead, 3058},        {cmPrintStart, 3059},  {cmPrintEnded, 3060},
    {cmPrintReadPage, 3061}, {cmRangeRequest, 3062},   {cmPaintData, 3066},   {cmRepaintMany, 3067},
    {cmRereadWindow, 3068},  {cmFollowTime, 3069},
};

// Null means the default registration through vwthread.
TIdleWaitRegistration gRegistration = nullptr;

// The name is cut at 63 characters and snprintf bounds the whole line, so a long name cannot
// overrun the buffer.
void Trace(const char* what, const CViewer& viewer, UINT message, INT count) {
  char line[160];
  std::snprintf(line, sizeof line, "%s%.63s %X, %X", what, viewer.Name.Text, message, unsigned(count));
  dbgcon::WriteStr(line);
  dbgcon::WriteLn();
}

}  // namespace

// cmFinishPending gets 0 despite its row, so PostCommand runs it at once, while CommandOfMessage
// still turns its message 3049 back into the command.
UINT MessageOfCommand(DWORD command) {
  for (const TDeferred& d : kDeferred)
    if (d.Command == command && command != cmFinishPending) return d.Message;
  return 0;
}

DWORD CommandOfMessage(UINT message) {
  for (const TDeferred& d : kDeferred)
    if (d.Message == message) return d.Command;
  return 0;
}

// A result other than 0 means that nothing was registered; PostCommand depends on this, so a
// replacement registration must keep to it.
DWORD RegisterIdleWait(w32::HANDLE idle, const void* owner, w32::HWND window, UINT message) {
  if (gRegistration != nullptr) return gRegistration(idle, owner, window, message);
  return vwthread::RegisterHandleToWait(nullptr, idle, owner, kIdleWaitFlags, nullptr, window, message, 0, 0);
}

// Hands back the previous registration so that the caller can restore it; null brings back the
// default.
TIdleWaitRegistration SetIdleWaitRegistration(TIdleWaitRegistration registration) {
  TIdleWaitRegistration previous = gRegistration;
  gRegistration = registration;
  return previous;
}

// Runs the command at once when the receiver has no window or the command has no message. A
// deferred command loses target and kind, since only the message number travels: ReceiveMsg sends
// it to the receiver's owner as evCommand. Commands listed in kDeferred must therefore be meant
// for the viewer itself.
void CViewer::PostCommand(view::CEventHandler* target, DWORD kind, DWORD command) {
  const UINT message = MessageOfCommand(command);
  if (receiver.GetHWnd() == nullptr || message == 0) {
    view::CEventHandler::Send(target, kind, command);
    return;
  }
  // Counted before registering, so the count already includes the message when it arrives; a
  // failed registration takes it back.
  ++receiver.InFlight;
  Trace("#>> Send: ", *this, message, receiver.InFlight);
  if (RegisterIdleWait(view::IdleEvent, this, receiver.GetHWnd(), message) != 0) {
    // Not registered: nothing would ever post the message, so the command
    // runs now and is not in flight.
    --receiver.InFlight;
    view::CEventHandler::Send(target, kind, command);
  }
}

qk::BOOL CViewerMsgReceiver::ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  CViewer* viewer = Owner;
  const DWORD command = CommandOfMessage(msg);
  // A message without a command goes to the base handler even when there is no owner. A deferred
  // command whose viewer is gone or not started is dropped with 0.
  if (viewer == nullptr || (command != 0 && !viewer->IsStarted()))
    return command == 0 ? view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result) : 0;
  const bool printCopy = viewer->IsPrintCopy();
  if (msg > kMsgFirst) {
    Trace("#>> ReceiveMsg: ", *viewer, msg, InFlight);
    // The counterpart of the increment in PostCommand, done before the command runs, so a command
    // that posts again starts from a count without itself.
    --InFlight;
  }
  if (command == 0) return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  // Painting is sent on directly, outside the EnterInstrumentTime and LeaveInstrumentTime pair
  // used for the other commands.
  if (msg == kMsgPaintData) {
    view::CEventHandler::Send(viewer, vcore::evCommand, command);
    return 1;
  }
  // A viewer that holds a print copy is the master and falls through to run the command. One
  // without a copy passes the same message to its source's window, if there is one, and runs
  // nothing itself.
  if (msg == kMsgPrintEnded && viewer->printCopy == nullptr) {
    // The copy itself: its master destroys it, so the notice goes there.
    if (viewer->printSource != nullptr && viewer->printSource->receiver.GetHWnd() != nullptr)
      w32::PostMessageW(viewer->printSource->receiver.GetHWnd(), kMsgPrintEnded, 0, 0);
    return 1;
  }
  const qk::LONGLONG stamp = viewer->EnterInstrumentTime(1);
  view::CEventHandler::Send(viewer, vcore::evCommand, command);
  if (!printCopy) viewer->LeaveInstrumentTime(1, stamp);
  return 1;
}

}  // namespace vi_deview
