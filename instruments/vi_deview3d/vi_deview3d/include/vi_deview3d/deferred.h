// The idle-time registration of the 3D data viewer's deferred commands:
// the worker library's RegisterHandleToWait on the default dispatcher,
// with the framework's idle event, the viewer as owner and the command's
// message posted once to the handler's window. Tests may put another
// registration in its place.
//
// Threads: the GUI thread. Errors: a registration that does not answer 0
// failed; the caller then sends the command at once.
#pragma once

#include "qk/types.h"
#include "w32/handle.h"

namespace vi_deview3d {

// The notification flags of the registration: post the message, once.
inline constexpr qk::DWORD kIdleWaitFlags = 0x10001;

using TIdleRegistration = qk::DWORD (*)(w32::HANDLE idle, const void* owner, w32::HWND window, qk::UINT message);
// 0 when registered.
qk::DWORD RegisterIdleMessage(w32::HANDLE idle, const void* owner, w32::HWND window, qk::UINT message);
// Replaces the registration (null: the worker library's again); the previous one.
TIdleRegistration SetIdleRegistration(TIdleRegistration registration);

}  // namespace vi_deview3d
