// The data viewer's message handler: the hidden window through which the
// viewer defers its own commands. A deferred command is counted, traced
// ("#>> Send: ") and registered with the worker library's wait thread on
// the framework's idle event; when the GUI thread is next idle the thread
// posts the command's message to this window, and ReceiveMsg turns it
// back into a command event of the viewer, traced ("#>> ReceiveMsg: ").
//
// A registration the worker library refuses is not lost: the command is
// sent at once, as before the window exists, and not counted in flight.
//
// Ownership: embedded in its viewer, which it borrows; its window exists
// from the viewer's Run to its Stop. Threads: GUI thread (the wait thread
// only posts the message). Errors: messages that arrive before the chart
// model is live or after the viewer has gone are dropped.
#pragma once

#include "qk/types.h"
#include "views/view.h"
#include "w32/handle.h"

namespace vi_deview {

class CViewer;

class CViewerMsgReceiver : public view::CEventHandler {
 public:
  CViewer* Owner = nullptr;
  qk::INT InFlight = 0;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
};

// The wait registration of a deferred command (the worker library's
// RegisterHandleToWait on the default dispatcher); 0 when registered.
using TIdleWaitRegistration = qk::DWORD (*)(w32::HANDLE idle, const void* owner, w32::HWND window, qk::UINT message);
qk::DWORD RegisterIdleWait(w32::HANDLE idle, const void* owner, w32::HWND window, qk::UINT message);
// Replaces the registration (null: the worker library's again); the
// previous one.
TIdleWaitRegistration SetIdleWaitRegistration(TIdleWaitRegistration registration);

// The notification flags of the registration: post the message, once.
inline constexpr qk::DWORD kIdleWaitFlags = 0x10001;

}  // namespace vi_deview
