// The core's network browser (qk_main::PQK_IPC_Browser) as the start-up,
// the shut-down and the project manager use it. The browser's own header
// cannot share a translation unit with the expression engine's (both name
// an alarm-event type), so its calls are made in one place and reached
// through these functions.
//
// Ownership: StartNetworkBrowser makes the browser, EndNetworkBrowser ends
// and frees it. Threads: GUI thread. Errors: status codes.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "w32/window.h"

namespace qk_ipc {
class CClientConnection;
}
namespace vnet {
class CConnection;
}

namespace qk_main {

using qk::DWORD;

// Runs the run-once initialisers of the remote-data streams, the remote-
// data client and the network browser.
void InitNetworkModules();

// Makes the browser when there is none and starts it with the options on
// the administration connection; its status (0 and WSAEWOULDBLOCK mean it
// runs, qk_net::stServiceNotLive that it runs by broadcast without the
// service). Running, it reports to the window with the message.
DWORD StartNetworkBrowser(DWORD options, qk_ipc::CClientConnection* client, w32::HWND window, qk::UINT message);
void EndNetworkBrowser();
bool NetworkBrowserExists();
// A host name the browser looks for: false without a browser, when
// nothing will answer it.
bool BrowserAddScannedName(DWORD high, const char* name);
void BrowserRemoveScannedName(DWORD high, const char* name);
// An address (network order) the browser looks at as it stands, without a
// look-up (nothing without a browser).
void BrowserAddScannedAddress(std::uint32_t address);
void BrowserRemoveScannedAddress(std::uint32_t address);
// Whether the browser has finished starting (false without one).
bool NetworkBrowserIsReady();
// Starts a scan of the network for the servers looked for, with ranges
// also over the address ranges of the configured servers; the browser's
// status (0 without a browser; kBrowserPending of qk_main/core.h when a
// round of the browser runs already, which reports its end as a new scan
// would).
// Each fetch of the round waits lookUpMs for a silent server (the
// browser keeps it within its bounds).
DWORD BrowserStartScan(bool ranges, DWORD lookUpMs);
// Whether the round under way may still find more for a server of the
// address and mask (network order): its fetch, or the round's address
// list, is still awaited (false without a browser).
bool BrowserLookUpPending(std::uint32_t address, std::uint32_t mask);
// Another fetch of the servers of the address and mask beside those under
// way, waiting lookUpMs for a silent server (CNetworkBrowser::FetchAgain).
void BrowserFetchAgain(std::uint32_t address, std::uint32_t mask, DWORD lookUpMs);
// Whether the address and mask describe the local network (false without
// a browser).
bool BrowserIsRangeLocal(std::uint32_t network, std::uint32_t mask);
// What one of the browser's server entries (the object its notifications
// name) holds: its host name and its address (network order; the address
// its name resolved to when the entry has none of its own). False when
// there is no browser or the object is none of its entries, listed or
// retired; the entry is read under the browser's lock.
bool BrowserEntryName(const void* entry, std::string& name, std::uint32_t& address);
// Whether the connection comes from this computer: the browser's answer;
// without a browser only the loopback address counts.
bool BrowserIsConnectionLocal(vnet::CConnection* connection);

}  // namespace qk_main
