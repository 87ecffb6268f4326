// The deferral of the 3D data viewer's commands (vi_deview3d/viewer.h,
// vi_deview3d/deferred.h): the table of deferred commands and their
// window messages, PostCommand and the handler's window procedure.
//
// A deferred command is traced ("#>> Send: ") and registered with the
// worker library's wait thread on the framework's idle event; when the GUI
// thread is next idle the thread posts the command's message to the
// handler's window, and ReceiveMsg turns it back into a command event
// (traced "#>> ReceiveMsg: "). A registration the worker library refuses
// sends the command at once. The activation's two commands are
// coalesced: while one waits, posting it again registers nothing.
#include "vi_deview3d/deferred.h"

#include <cstdio>

#include "dbgcon/dbgcon.h"
#include "ipclink/wthread.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

namespace {

struct TDeferredCommand {
  DWORD Command;
  UINT Message;
};

constexpr TDeferredCommand kDeferredCommands[] = {
    {cmInstrumentDeferred, 3056}, {cmPrintEnded, 3060},    {cmPrintStart, 3059},    {cmFollowTime, 3069},
    {cmUpdate, 3050},             {cmGetNextValue, 3052},  {cmGetPrevValue, 3053},  {cmGetFirstValue, 3054},
    {cmGetLastValue, 3055},       {cmFinishPending, 3049}, {cmStopReading, 3058},   {cmRangeRequest, 3062},
    {cmChartTool, 3057},
};

TIdleRegistration gIdleRegistration = nullptr;

// The waiting bit of a coalesced command; 0 for the others.
DWORD CoalescedBit(DWORD command) {
  if (command == cmFollowTime) return 1u;
  if (command == cmUpdate) return 2u;
  return 0;
}

void TraceMessage(const char* what, const CViewer& viewer, UINT message) {
  char line[160];
  std::snprintf(line, sizeof line, "%s%.63s %u", what, viewer.Name.Text, unsigned(message));
  dbgcon::WriteStr(line);
  dbgcon::WriteLn();
}

}  // namespace

UINT MessageOfCommand(DWORD command) {
  for (const TDeferredCommand& d : kDeferredCommands)
    if (d.Command == command) return d.Message;
  return 0;
}

DWORD CommandOfMessage(UINT message) {
  for (const TDeferredCommand& d : kDeferredCommands)
    if (d.Message == message) return d.Command;
  return 0;
}

DWORD RegisterIdleMessage(w32::HANDLE idle, const void* owner, w32::HWND window, UINT message) {
  if (gIdleRegistration != nullptr) return gIdleRegistration(idle, owner, window, message);
  return vwthread::RegisterHandleToWait(nullptr, idle, owner, kIdleWaitFlags, nullptr, window, message, 0, 0);
}

TIdleRegistration SetIdleRegistration(TIdleRegistration registration) {
  const TIdleRegistration previous = gIdleRegistration;
  gIdleRegistration = registration;
  return previous;
}

void CViewer::PostCommand(view::CEventHandler* sender, DWORD eventKind, DWORD command) {
  const UINT message = MessageOfCommand(command);
  const w32::HWND window = deferredHandler.GetHWnd();
  if (window == nullptr || message == 0) {
    view::CEventHandler::Send(sender != nullptr ? sender : this, eventKind, command);
    return;
  }
  const DWORD bit = CoalescedBit(command);
  if (bit != 0 && (deferredHandler.waiting & bit) != 0) return;
  TraceMessage("#>> Send: ", *this, message);
  if (RegisterIdleMessage(view::IdleEvent, this, window, message) != 0) {
    // Nothing would ever post the message: the command runs now.
    view::CEventHandler::Send(sender != nullptr ? sender : this, eventKind, command);
    return;
  }
  deferredHandler.waiting |= bit;
}

qk::BOOL CDeferredCommandHandler::ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  const DWORD command = CommandOfMessage(msg);
  if (command == 0) return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  waiting &= ~CoalescedBit(command);
  CViewer* viewer = owner;
  if (viewer == nullptr || viewer->chart.Running == 0) return 0;
  TraceMessage("#>> ReceiveMsg: ", *viewer, msg);
  const qk::LONGLONG stamp = viewer->EnterInstrumentTime(1);
  vcore::TEvent event{};
  event.Kind = kDeferredEvent;
  event.Code = command;
  viewer->ReceiveEvent(&event);
  viewer->LeaveInstrumentTime(1, stamp);
  return 1;
}

}  // namespace vi_deview3d
