// The interface between the DDE client driver and its channel monitor,
// the plug-in ddewatch.so that the driver loads by name when the user asks
// for it. Both libraries are ours, so the arguments are pointer-sized.
//
// The monitor creates its window in InitDDEWatch, asks the driver for the
// view to live in (code 0), for the channel numbers (code 2) and, by
// number, for each channel's record (code 1); it sets the records' read
// wanted and write wanted bytes and asks the driver to serve them (code 3);
// when its window is closed by hand it reports code 4 and the driver frees
// the library later, never inside that call. DoneDDEWatch closes the
// monitor at the driver's request and reports nothing.
//
// Ownership: the driver owns the records (channel.h); the monitor holds
// pointers to them from code 1 until it closes. The monitor owns its
// window; the handle is opaque to the driver.
//
// Threads: everything runs on the GUI thread.
//
// Errors: the callback answers FALSE (0) for a null owner, an unknown
// code, a channel number it does not have, a handle that is not its
// monitor's and a null pointer; InitDDEWatch answers FALSE when it made no
// window.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace ddeclient {

// Callback codes.
inline constexpr qk::DWORD mcGetView = 0;       // p1: view::CNodeView** to fill
inline constexpr qk::DWORD mcBindRecord = 1;    // p1: TChannel** to fill, p2: const DWORD* channel number
inline constexpr qk::DWORD mcEnumerate = 2;     // p1: the monitor handle, p2: TMonitorEnumerate
inline constexpr qk::DWORD mcServe = 3;         // serve the read and write wishes set in the records
inline constexpr qk::DWORD mcMonitorClosed = 4; // p1: the monitor handle; the window is gone
// The records' values change under the driver's lock while the client
// thread reads and writes them (a string value may be moved); the monitor
// holds the lock with these while it reads a value.
inline constexpr qk::DWORD mcLockValues = 5;
inline constexpr qk::DWORD mcUnlockValues = 6;

// The driver's callback: (owner, code, p1, p2) -> boolean byte.
using TMonitorCallback = qk::BYTE (*)(void* owner, qk::DWORD code, std::uintptr_t p1, std::uintptr_t p2);
// The monitor's enumeration function given with code 2: (handle, channel
// number) -> go on (TRUE) or stop.
using TMonitorEnumerate = qk::BYTE (*)(void* handle, qk::DWORD number);

// The monitor library's exports.
using TInitDDEWatch = qk::BYTE (*)(void* owner, TMonitorCallback callback, qk::BYTE flag, void** handle);
using TDoneDDEWatch = void (*)(void* handle);
inline constexpr char kInitDDEWatchName[] = "InitDDEWatch";
inline constexpr char kDoneDDEWatchName[] = "DoneDDEWatch";
// The monitor library, loaded by name from the run directory.
inline constexpr char kMonitorLibrary[] = "ddewatch.dll";

}  // namespace ddeclient
