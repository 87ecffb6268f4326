// The core's entry points: module initialiser, start-up and shut-down of
// the long-lived objects, global state, the system class table, the
// version and the registry below HKEY_LOCAL_MACHINE.
#include "qk_main/core.h"
#include "qk_main/profiling.h"

#include <cstring>
#include <string>

#include "dv_leaf/sheet.h"
#include "dv_note/textview.h"
#include "ipclink/libserv.h"
#include "ipclink/wthread.h"
#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_core/time_base.h"
#include "qk_data/module.h"
#include "qk_db/server.h"
#include "qk_db/texts.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"
#include "qk_ipc/server.h"
#include "qk_keyw/keywords.h"
#include "qk_log/log_window.h"
#include "qk_main/log.h"
#include "qk_main/logo.h"
#include "qk_main/project_manager.h"
#include "qk_main/browser_link.h"
#include "qk_net/netbrowser.h"
#include "qk_prn/ascii_printer.h"
#include "qk_tray/icon_tray.h"
#include "qk_sdi/module.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_serv/busy.h"
#include "qk_serv/driver_manager.h"
#include "qk_serv/instrument_manager.h"
#include "qk_serv/run_messages.h"
#include "qk_serv/user_manager.h"
#include "qk_serv/wave_player.h"
#include "qk_sys/module.h"
#include "qk_tool/fonts.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "w32/registry.h"
#include "w32/thread.h"

namespace qk_main {

namespace {
// The framework's INI setting that switches the log window off.
const char* const kLogWindowSection = "log window";
const char* const kLogWindowDisable = "disable";
// The head of the start-up notice that names the services this build does
// not have yet (the system's status texts have none for "not implemented").
const char* const kServicesUnavailable = "Služby, které nejsou k dispozici: "_cz;
}  // namespace

DWORD QKThreadId = 0;
view::CNodeView* PBackground = nullptr;
CIDE* PIDE = nullptr;
qk_ipc::CClientConnection* PQK_IPC_Client = nullptr;
qk_net::CNetworkBrowser* PQK_IPC_Browser = nullptr;
CMainProjectManager* PProjectManager = nullptr;
qk_comp::CCompiler* PDummyCompiler = nullptr;
CDriverManagerLink* PDriverManager = nullptr;
BYTE TidyBitmaps = 0;
BYTE ShowBubble = 1;
BYTE QuietOnRunError = 0;
TIconHandle DefaultIconHandle = nullptr, DefaultIconHandleBig = nullptr, PanelIconHandle = nullptr,
            PanelIconHandleBig = nullptr, DriverIconHandle = nullptr, DriverIconHandleBig = nullptr,
            LoginIconHandle = nullptr, LoginIconHandleBig = nullptr, WizardIconHandle = nullptr,
            WizardIconHandleBig = nullptr, RedIconHandle = nullptr, RedIconHandleBig = nullptr,
            LogWBlackIconHandle = nullptr, LogWBlackIconHandleBig = nullptr, LogWRedIconHandle = nullptr,
            LogWRedIconHandleBig = nullptr;

namespace {

// Flag words of the system classes.

DWORD gInitCalls = 0;
// The core's own driver manager unless a host or a test enters another.
TDriverManagerMaker gDriverMaker = qk_serv::MakeDriverManager;
// Whether Init started the inspector's module (Done ends it once).
bool gEditorsStarted = false;
TCompilerMaker gCompilerMaker = nullptr;
std::string gUnavailable;
bool gReconfiguration = false;
bool gTimeBaseMade = false;

void Put(DWORD high, char* buffer, const char* text) {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, static_cast<DWORD>(std::strlen(text)), text);
}

void Clear(DWORD high, char* buffer) {
  if (buffer != nullptr) Put(high, buffer, "");
}

void NoteUnavailable(const char* what) {
  if (!gUnavailable.empty()) gUnavailable += ", ";
  gUnavailable += what;
}


// Reads "Reconfiguration" of one key; TRUE is written back as FALSE.
// False when the key cannot be opened (no service answers) or the value
// was not TRUE.
bool TakeReconfiguration(qk_ipc::CClientConnection* client, const std::string& key) {
  qk_ipc::CIPCRegScanner scanner;
  bool requested = false;
  if (scanner.Init(client, 0, "", static_cast<DWORD>(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE)) {
    bool value = false;
    if (scanner.GetKeyBool(sizeof kReconfigurationValue - 1, kReconfigurationValue, value) && value) {
      scanner.SetKeyBool(sizeof kReconfigurationValue - 1, kReconfigurationValue, false);
      requested = true;
    }
  }
  scanner.Done();
  return requested;
}

// The host program's icons, by resource number of the program, each made
// at the small size (16 pixels) and the large one (32). A host without them
// leaves the handles null.
constexpr std::int32_t kSmallIconSide = 16;
constexpr std::int32_t kBigIconSide = 32;
constexpr std::uint32_t kDefaultIconId = 100;
constexpr std::uint32_t kPanelIconId = 101;
constexpr std::uint32_t kDriverIconId = 102;
constexpr std::uint32_t kLogBlackIconId = 103;
constexpr std::uint32_t kRedirectionIconId = 106;
constexpr std::uint32_t kLoginIconId = 107;
constexpr std::uint32_t kLogRedIconId = 108;
constexpr std::uint32_t kWizardIconId = 110;
struct THostIcon {
  std::uint32_t id;
  TIconHandle* small;
  TIconHandle* big;
};
const THostIcon kHostIcons[] = {
    {kDefaultIconId, &DefaultIconHandle, &DefaultIconHandleBig},
    {kPanelIconId, &PanelIconHandle, &PanelIconHandleBig},
    {kDriverIconId, &DriverIconHandle, &DriverIconHandleBig},
    {kLoginIconId, &LoginIconHandle, &LoginIconHandleBig},
    {kWizardIconId, &WizardIconHandle, &WizardIconHandleBig},
    {kRedirectionIconId, &RedIconHandle, &RedIconHandleBig},
    {kLogBlackIconId, &LogWBlackIconHandle, &LogWBlackIconHandleBig},
    {kLogRedIconId, &LogWRedIconHandle, &LogWRedIconHandleBig},
};

void LoadHostIcon(TIconHandle& handle, std::uint32_t id, std::int32_t side) {
  if (handle == nullptr) handle = vgr::InitResIconSized(nullptr, id, side);
}

void FreeHostIcon(TIconHandle& handle) {
  auto icon = static_cast<vgr::TIcon>(handle);
  vgr::DoneIcon(icon);
  handle = nullptr;
}

}  // namespace

TDriverManagerMaker SetDriverManagerMaker(TDriverManagerMaker maker) {
  TDriverManagerMaker old = gDriverMaker;
  gDriverMaker = maker;
  return old;
}
TCompilerMaker SetCompilerMaker(TCompilerMaker maker) {
  TCompilerMaker old = gCompilerMaker;
  gCompilerMaker = maker;
  return old;
}
TCompilerMaker GetCompilerMaker() { return gCompilerMaker; }
TDriverManagerMaker GetDriverManagerMaker() { return gDriverMaker; }

const std::string& UnavailableServices() { return gUnavailable; }
bool ReconfigurationRequested() { return gReconfiguration; }

void Init_() {
  if (gInitCalls++ != 0) return;
  vcont::Init_();
  vwthread::Init_();
  vnet::Init_();
  dv_note::Init_();
  dv_leaf::Init_();
  qk_ipc_::Init_();
  InitNetworkModules();
  qk_attr_::Init_();
  qk_err::Init_();
  qk_data::Init_();
  vdlg::Init_();
  vstock::Init_();
  qk_sys::Init_();
  qk_db::Init_();
  qk_db_::Init_();
  qk_keyw::Init_();
  // The icon modules; the inspector's and the editors' own initialisers
  // (qk_sdi::Init_, qk_sdiv::Init_) are for the libraries that use them,
  // since they start this module again among theirs.
  qk_bmp::Init_();
  qk_sdi_::Init_();
  qk_bmp::InitIcons(false);
  // This computer is the administration service's: with a service address
  // set (machines side by side on one host) that address only.
  qk_expr::SetAddressLocalQuery(&qk_srv::IsServiceComputerAddress);

  QKThreadId = 0;
  PIDE = nullptr;
  PProjectManager = nullptr;
  PDummyCompiler = nullptr;
  PInstrumentManager = nullptr;
  PDriverManager = nullptr;
  TidyBitmaps = 0;
  ShowBubble = 1;
  QuietOnRunError = 0;
  FNormalizeFont = 0;
  LogoRect = vcore::TRect{};
  DefaultIconHandle = PanelIconHandle = DriverIconHandle = LoginIconHandle = nullptr;
  DBProfilingReset();
}

void PreInit(view::CNodeView* background) {
  PBackground = background;
  LoadHostIcon(DefaultIconHandle, kDefaultIconId, kSmallIconSide);
  qk_tray::Init_();
  if (IconTray.Hwnd() == nullptr) IconTray.Init();
  IconTray.SetIcon(DefaultIconHandle);
}

bool InitializeInstrumentManager(DWORD messageHigh, char* message, DWORD detailHigh, char* detail,
                                 qk_serv::CInstrumentManager** manager, bool rescan) {
  if (manager == nullptr) return false;
  if (*manager == nullptr) *manager = new qk_serv::CInstrumentManager;
  qk_serv::CInstrumentManager* m = *manager;
  // The compiler and the instrument base make and end instruments through it.
  qk_vinst::SetInstrumentManager(m);
  const char* checking = "Kontrola virtuálních přístrojů..."_cz;
  const DWORD mapHigh = sizeof qk_serv::fileInstrIni - 1;
  if (rescan) {
    qk_serv::MakeBusyInfo("", checking);
    const bool ok = m->ScanInstrumentsWriteIni(messageHigh, message);
    qk_serv::DoneBusyInfo();
    return ok;
  }
  if (m->Init(messageHigh, message, detailHigh, detail, mapHigh, qk_serv::fileInstrIni)) return true;
  qk_serv::MakeBusyInfo("", checking);
  // A user who may not write the run directory (a tree installed by
  // another user) keeps the map of this start in the user's own folder;
  // each start then scans again, until one that may write the run
  // directory has written its map there.
  std::string own = w32::UserSettingsFolder() + "/" + qk_serv::fileInstrIni;
  const bool scanned = m->ScanInstrumentsWriteIni(messageHigh, message, &own);
  qk_serv::DoneBusyInfo();
  if (!scanned)
    vdlg::DoParagraphMessageBox(PBackground, "Chyba inicializace systému"_cz, message, vstock::iconInfo);
  const std::string map = own.empty() ? std::string(qk_serv::fileInstrIni) : own;
  if (m->Init(messageHigh, message, detailHigh, detail, DWORD(map.size()), map.c_str())) return true;
  Put(messageHigh, message, "Chyba v souboru INSTR.INI, nelze vytvořit server přístrojů"_cz);
  return false;
}

bool InitializeDriverManager(DWORD messageHigh, char* message, DWORD detailHigh, char* detail,
                             CDriverManagerLink** manager, bool rescan) {
  if (manager == nullptr) return false;
  if (*manager == nullptr) {
    if (gDriverMaker == nullptr) {
      NoteUnavailable("driver manager");
      return true;
    }
    *manager = gDriverMaker();
    if (*manager == nullptr) return true;
  }
  CDriverManagerLink* m = *manager;
  const char* title = "Správce ovladačů zařízení"_cz;
  const char* checking = "Kontrola ovladačů zařízení..."_cz;
  Put(messageHigh, message, title);
  if (rescan) {
    qk_serv::MakeBusyInfo(title, checking);
    const bool ok = m->ScanDrivers(detailHigh, detail);
    qk_serv::DoneBusyInfo();
    if (!ok) {
      vdlg::DoMessageBox(nullptr, title, detail, nullptr, nullptr, vdlg::mbOK, vdlg::miInformation);
      return true;
    }
  }
  bool changed = false;
  if (!m->Init(detailHigh, detail, changed)) return false;
  if (changed && !rescan) {
    const std::uint32_t answer = vdlg::DoMessageBox(
        nullptr, title,
        "Systém detekoval změny, které mohou ovlivnit konfiguraci programu.\r\nPřejete si spustit proces "
        "automatické detekce ovladačů pro Quorvik Lab a uložit novou konfiguraci?"_cz,
        nullptr, nullptr, vdlg::mbYesNo, vdlg::miQuestion);
    if (answer == vdlg::cmYes) {
      qk_serv::MakeBusyInfo(title, checking);
      const bool ok = m->ScanDrivers(detailHigh, detail);
      qk_serv::DoneBusyInfo();
      if (!ok) vdlg::DoMessageBox(nullptr, title, detail, nullptr, nullptr, vdlg::mbOK, vdlg::miInformation);
    }
  }
  Clear(messageHigh, message);
  return true;
}

bool Init(DWORD detailHigh, char* detail, DWORD messageHigh, char* message, qk_ipc::CClientConnection* client,
          view::CNodeView* background) {
  gUnavailable.clear();
  gReconfiguration = false;
  if (qk_core::PTimeDriftAdjuster.load() == nullptr) {
    qk_core::CreateTimeDriftAdjuster();
    gTimeBaseMade = true;
  }
  // The minimum window sizes the compiler checks windowed instruments
  // against come from the platform's window metrics.
  qk_tool::Init();
  QKThreadId = w32::GetCurrentThreadId();
  PQK_IPC_Client = client;
  PBackground = background;
  for (const THostIcon& icon : kHostIcons) {
    LoadHostIcon(*icon.small, icon.id, kSmallIconSide);
    LoadHostIcon(*icon.big, icon.id, kBigIconSide);
  }

  if (PDummyCompiler == nullptr) {
    if (gCompilerMaker != nullptr)
      PDummyCompiler = gCompilerMaker();
    else
      NoteUnavailable("compiler");
  }

  if (PProjectManager == nullptr) {
    auto* manager = new CMainProjectManager;
    if (!manager->Init()) {
      manager->Done();
      Put(messageHigh, message, "");
      return false;
    }
    PProjectManager = manager;
    SetProjectManager(manager);
    // What the service asks of the synchronised sections reaches the manager.
    if (PQK_IPC_Client != nullptr) PQK_IPC_Client->SetSectionRequestReceiver(manager);
  }

  if (!NetworkBrowserExists()) {
    const DWORD status = StartNetworkBrowser(kBrowserOptions, client, PProjectManager->GetHWnd(), kMsgBrowserReport);
    // Without a live administration service the browser looks for servers
    // by broadcast instead (kBrowserOptions asks for that mode): the
    // runtime goes on, and only what it reports to the service is lost.
    const bool broadcastOnly = status == qk_net::stServiceNotLive && client != nullptr && !client->HasConnection();
    if (status != 0 && status != kBrowserPending && !broadcastOnly) {
      qk_err::GetErrorMessage(status, messageHigh, message);
      return false;
    }
  }

  if (qk_db::PDBServer == nullptr) {
    qk_db::PDBServer = new qk_db::CDBServer;
    qk_db::PDBServer->Init();
  }

  // The message log window, unless the settings switch it off.
  if (!vcore::IniBase.ReadBool(kLogWindowSection, kLogWindowDisable, false) && qk_log::PLogWindow == nullptr) {
    std::int32_t ax = 0, ay = 0, aw = 0, ah = 0;
    vgr::GetWorkArea(ax, ay, aw, ah);
    auto* window = new qk_log::CLogWindow;
    window->Init(vcore::TRect{aw - qk_log::kDefaultWidth, ah - qk_log::kDefaultHeight, qk_log::kDefaultWidth,
                              qk_log::kDefaultHeight},
                 qk_log::kDefaultHistory);
    view::CNodeView* owner = PBackground != nullptr ? PBackground : view::PBackground;
    if (owner != nullptr) owner->Register(window);
    window->Load();
    PLog = window;
  }

  // A reconfiguration asked for by the installation: the drivers are
  // detected anew without asking.
  if (client != nullptr && client->HasConnection()) {
    const std::string keys[2] = {vcore::GetRegistryIniRoot() + "\\" + kCurrentVersionKey,
                                 vcore::GetRegistryIniPath(1)};
    for (const std::string& key : keys)
      if (TakeReconfiguration(client, key)) gReconfiguration = true;
  }

  // A manager left by an earlier start-up is initialised again, not lost.
  if (!InitializeInstrumentManager(messageHigh, message, detailHigh, detail, &PInstrumentManager, false))
    return false;
  PDriverManager = nullptr;
  if (!InitializeDriverManager(messageHigh, message, detailHigh, detail, &PDriverManager, gReconfiguration))
    return false;

  qk_serv::DoneBusyInfo();
  ASCIIPrinter.Init();
  // The core's wave player (one that was installed before stays).
  if (WavePlayer == nullptr) WavePlayer = qk_serv::CoreWavePlayer();
  WavePlayer->SetStopOnPlay(true);
  RunMsgScanner.Init();
  // The system icons (loaded already by the module start, so without
  // effect here) and the inspector's module, once.
  qk_bmp::InitIcons(false);
  if (!gEditorsStarted) {
    qk_sdi::InitModule();
    gEditorsStarted = true;
  }
  // The project manager drops entries while no log window exists: the
  // notice, given only when a service is missing, goes to the core's log
  // sink, where the host reads it.
  if (!gUnavailable.empty()) {
    const std::string line = std::string(kServicesUnavailable) + gUnavailable;
    SinkLogMessage(lkMessage, 0, static_cast<DWORD>(line.size()), line.c_str());
  }
  if (qk_log::PLogWindow != nullptr && !qk_log::PLogWindow->Disabled) qk_log::PLogWindow->Show();
  qk_serv::LoginDisabled = 0;
  return true;
}

void IDEInitialized(CIDE* ide) {
  PIDE = ide;
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->AttachViewsToEnvironment();
}

bool StopAllowed(bool ask) { return PProjectManager != nullptr && PProjectManager->StopProjectAllowed(ask); }

void Done() {
  qk_bmp::DoneIcons();
  if (gEditorsStarted) {
    qk_sdi::DoneModule();
    gEditorsStarted = false;
  }
  RunMsgScanner.Done();
  if (WavePlayer != nullptr) WavePlayer->StopWave();
  if (WavePlayer == qk_serv::CoreWavePlayer()) WavePlayer = nullptr;
  // A job still open reaches its printer.
  ASCIIPrinter.ClosePrinter();
  if (PDummyCompiler != nullptr) {
    delete PDummyCompiler;
    PDummyCompiler = nullptr;
  }
  if (qk_db::PDBServer != nullptr) {
    qk_db::PDBServer->Done();
    delete qk_db::PDBServer;
    qk_db::PDBServer = nullptr;
  }
  if (PInstrumentManager != nullptr) {
    PInstrumentManager->DisposeData();
    PInstrumentManager->Done();
    if (qk_vinst::GetInstrumentManager() == PInstrumentManager) qk_vinst::SetInstrumentManager(nullptr);
    delete PInstrumentManager;
    PInstrumentManager = nullptr;
  }
  if (PDriverManager != nullptr) {
    PDriverManager->Done();
    delete PDriverManager;
    PDriverManager = nullptr;
  }
  EndNetworkBrowser();
  if (qk_log::PLogWindow != nullptr) {
    qk_log::CLogWindow* window = qk_log::PLogWindow;
    if (PLog == window) PLog = nullptr;
    window->Done();
    delete window;
  }
  if (PProjectManager != nullptr) {
    if (PQK_IPC_Client != nullptr) PQK_IPC_Client->SetSectionRequestReceiver(nullptr);
    if (GetProjectManager() == PProjectManager) SetProjectManager(nullptr);
    PProjectManager->Done();
    PProjectManager = nullptr;
  }
  IconTray.Done();
  for (const THostIcon& icon : kHostIcons) {
    FreeHostIcon(*icon.small);
    FreeHostIcon(*icon.big);
  }
  if (gTimeBaseMade) {
    qk_core::DisposeTimeDriftAdjuster();
    gTimeBaseMade = false;
  }
}

void GetVersion(DWORD& v1, DWORD& v2, DWORD& v3, DWORD& v4, DWORD& v5, DWORD& v6, DWORD& v7, DWORD& v8) {
  v1 = 0;
  v2 = 5;
  v3 = 2;
  v4 = 5;
  v5 = 2;
  v6 = v7 = v8 = 0;
}

DWORD SetLMRegistryData(DWORD pathHigh, const char* path, DWORD nameHigh, const char* name, DWORD type,
                        const void* data, DWORD size) {
  if (PQK_IPC_Client == nullptr) return qk_ipc::stNoConnection;
  return PQK_IPC_Client->SetLMRegistryData(pathHigh, path, nameHigh, name, type, data, size);
}

DWORD GetLMRegistryData(DWORD pathHigh, const char* path, DWORD nameHigh, const char* name, DWORD& type,
                        void* data, DWORD& size) {
  if (PQK_IPC_Client == nullptr) return qk_ipc::stNoConnection;
  return PQK_IPC_Client->GetLMRegistryData(pathHigh, path, nameHigh, name, type, data, size);
}

}  // namespace qk_main
