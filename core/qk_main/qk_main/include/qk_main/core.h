// Where a host enters the core: the run-once module initialiser, the
// start-up and shut-down of the core's long-lived objects (project manager,
// network browser, database server, instrument and driver managers), the
// global state the whole system reads, the table of built-in system
// classes, the version, and the registry below HKEY_LOCAL_MACHINE reached
// through the administration service.
//
// Order of a host: Init_ (any number of times) -> PreInit -> Init ->
// optional IDEInitialized -> running -> Done.
//
// Ownership: this module owns every object its globals point to, except the
// administration connection and the background view, which the host gives
// and keeps. Threads: everything here runs on the GUI thread (the thread
// that called Init). Errors: Init and the manager initialisers answer
// false with a message and its detail in the caller's buffers (highest
// index, pointer); the registry functions answer status codes.
#pragma once

#include <string>

#include "qk_serv/instrument_manager.h"
#include "qk/types.h"
#include "qk_main/services.h"

namespace view {
class CNodeView;
}
namespace qk_ipc {
class CClientConnection;
}
namespace qk_net {
class CNetworkBrowser;
}
namespace qk_comp {
class CCompiler;
}
namespace vgr {
struct TIconObj;
}

namespace qk_main {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CMainProjectManager;
class CIDE;  // the development environment's main window

// --- Global state (initial values set by Init_) --------------------------------------
extern DWORD QKThreadId;
extern view::CNodeView* PBackground;
extern CIDE* PIDE;
extern qk_ipc::CClientConnection* PQK_IPC_Client;
extern qk_net::CNetworkBrowser* PQK_IPC_Browser;
extern CMainProjectManager* PProjectManager;
extern qk_comp::CCompiler* PDummyCompiler;
// PInstrumentManager: qk_serv/instrument_manager.h.
extern CDriverManagerLink* PDriverManager;
extern BYTE TidyBitmaps;
extern BYTE ShowBubble;
extern BYTE QuietOnRunError;
// FNormalizeFont: qk_tool/fonts.h.

// Icons of the host executable (null where it carries none).
using TIconHandle = void*;
extern TIconHandle DefaultIconHandle, DefaultIconHandleBig, PanelIconHandle, PanelIconHandleBig,
    DriverIconHandle, DriverIconHandleBig, LoginIconHandle, LoginIconHandleBig, WizardIconHandle,
    WizardIconHandleBig, RedIconHandle, RedIconHandleBig, LogWBlackIconHandle, LogWBlackIconHandleBig,
    LogWRedIconHandle, LogWRedIconHandleBig;

// The built-in system classes: SystemClassInfo (qk_serv/instrument_manager.h).

// Messages of the manager's window the core's start-up registers.
inline constexpr qk::UINT kMsgBrowserReport = 1542;
// Options the network browser starts with, and its status of a start that
// completes later (WSAEWOULDBLOCK).
inline constexpr DWORD kBrowserOptions = 63;
inline constexpr DWORD kBrowserPending = 10035;
// The registry value that asks for a reconfiguration, and the key below the
// settings root that holds it besides the settings path.
inline constexpr char kReconfigurationValue[] = "Reconfiguration";
inline constexpr char kCurrentVersionKey[] = "CurrentVersion";

// --- Entry points -------------------------------------------------------------------
// Run-once: every call after the first returns at once.
void Init_();
void PreInit(view::CNodeView* background);
bool Init(DWORD detailHigh, char* detail, DWORD messageHigh, char* message, qk_ipc::CClientConnection* client,
          view::CNodeView* background);
void IDEInitialized(CIDE* ide);
// Create the manager when *manager is null and initialise it (rescan: the
// environment's rescan command). The instrument manager made here is also
// the one the compiler and the instruments reach (qk_vinst::
// SetInstrumentManager). Without a maker of the driver manager
// InitializeDriverManager answers true and leaves *manager null.
bool InitializeInstrumentManager(DWORD messageHigh, char* message, DWORD detailHigh, char* detail,
                                 qk_serv::CInstrumentManager** manager, bool rescan);
bool InitializeDriverManager(DWORD messageHigh, char* message, DWORD detailHigh, char* detail,
                             CDriverManagerLink** manager, bool rescan);
// Whether the user may stop the project (the manager's StopProjectAllowed;
// false without a project manager).
bool StopAllowed(bool ask);
void Done();
void GetVersion(DWORD& v1, DWORD& v2, DWORD& v3, DWORD& v4, DWORD& v5, DWORD& v6, DWORD& v7, DWORD& v8);

// A value below HKEY_LOCAL_MACHINE through the administration connection;
// without one qk_ipc::stNoConnection.
DWORD SetLMRegistryData(DWORD pathHigh, const char* path, DWORD nameHigh, const char* name, DWORD type,
                        const void* data, DWORD size);
DWORD GetLMRegistryData(DWORD pathHigh, const char* path, DWORD nameHigh, const char* name, DWORD& type,
                        void* data, DWORD& size);

// What the last Init found missing (services of modules not present),
// comma-separated; empty when everything was there.
const std::string& UnavailableServices();
// Whether the last Init found a reconfiguration requested.
bool ReconfigurationRequested();

}  // namespace qk_main
