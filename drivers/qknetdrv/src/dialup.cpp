// Dial-up of remote servers: the dial-up library loaded by name with its
// seven functions, the server the dial-up settings designate, DialUp with
// the phone-book test and the connection already made outside the driver,
// the dial events posted to the driver window, and HangUp with its bounded
// wait for the library to report the connection gone.
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qknetdrv/net_driver.h"
#include "w32/clock.h"
#include "w32/thread.h"

namespace qknetdrv {

namespace {

const char* DialErrorText() { return "Chyba telefonního spojení: "_cz; }

struct TStateText {
  DWORD State;
  const char* Text;
};
const TStateText kStateTexts[] = {
    {ras::RASCS_OpenPort, "Otevírá se port"_cz},
    {ras::RASCS_PortOpened, "Port otevřen"_cz},
    {ras::RASCS_ConnectDevice, "Probíhá spojování"_cz},
    {ras::RASCS_DeviceConnected, "Navázáno spojení"_cz},
    {ras::RASCS_AllDevicesConnected, "Všechna zařízení spojena"_cz},
    {ras::RASCS_Authenticate, "Začínají se ověřovat uživatelské informace"_cz},
    {ras::RASCS_AuthNotify, "Ověření : oznámení"_cz},
    {ras::RASCS_AuthRetry, "Ověření : opakování"_cz},
    {ras::RASCS_AuthCallback, "Ověření : zpětné volání"_cz},
    {ras::RASCS_AuthChangePassword, "Ověření : změna hesla"_cz},
    {ras::RASCS_AuthProject, "Ověření : návrh"_cz},
    {ras::RASCS_AuthLinkSpeed, "Ověření : spojovací rychlost"_cz},
    {ras::RASCS_AuthAck, "Ověření : potvrzení"_cz},
    {ras::RASCS_ReAuthenticate, "Ověření : znovuověření"_cz},
    {ras::RASCS_Authenticated, "Ověřeno"_cz},
    {ras::RASCS_PrepareForCallback, "Příprava na zpětné volání"_cz},
    {ras::RASCS_WaitForModemReset, "Čeká se na reset modemu"_cz},
    {ras::RASCS_WaitForCallback, "Čeká se na zpětné volání"_cz},
    {ras::RASCS_Projected, "Navrhnuto"_cz},
    {ras::RASCS_StartAuthentication, "Ověřování uživatelských informací"_cz},
    {ras::RASCS_CallbackComplete, "Zpětné volání dokončeno"_cz},
    {ras::RASCS_LogonNetwork, "Připojuje se na síť"_cz},
    {ras::RASCS_Interactive, "Interakce"_cz},
    {ras::RASCS_RetryAuthentication, "Opakování ověření"_cz},
    {ras::RASCS_CallbackSetByCaller, "Zpětné volání zvoleno uživatelem"_cz},
    {ras::RASCS_PasswordExpired, "Platnost hesla vypršela"_cz},
    {ras::RASCS_Connected, "Spojeno"_cz},
    {ras::RASCS_Disconnected, "Rozpojeno"_cz},
};
constexpr char kUnknownStateText[] = "???";

// Lists the phone book's entries or the connections: first with room for
// one to learn their number, then with room for all. False when the
// library refuses.
template <class T, class F>
bool ListAll(std::vector<T>& items, F list) {
  items.assign(1, T{});
  items[0].dwSize = sizeof(T);
  DWORD size = sizeof(T), count = 0;
  DWORD answer = list(items.data(), &size, &count);
  if (answer == ras::ERROR_BUFFER_TOO_SMALL && count > 1) {
    items.assign(count, T{});
    items[0].dwSize = sizeof(T);
    size = DWORD(count * sizeof(T));
    answer = list(items.data(), &size, &count);
  }
  if (answer != 0) {
    items.clear();
    return false;
  }
  items.resize(std::min<std::size_t>(count, items.size()));
  return true;
}

bool HasEntry(const CRemoteServerListElem& server, const char* entry) {
  for (const vlist::CListElem* e = server.DialUpEntries.first; e != nullptr; e = e->next)
    if (std::strcmp(static_cast<const CDialUpEntryListElem*>(e)->EntryName, entry) == 0) return true;
  return false;
}

void CopyText(char* dst, const char* src) {
  const std::size_t n = strnlen(src, kTextHigh);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

}  // namespace

void WipeSecret(void* bytes, std::size_t n) {
  volatile auto* p = static_cast<volatile unsigned char*>(bytes);
  while (n-- != 0) *p++ = 0;
}

const char* DialStateText(DWORD state) {
  for (const TStateText& s : kStateTexts)
    if (s.State == state) return s.Text;
  return kUnknownStateText;
}

// --- The library -----------------------------------------------------------------------------

bool CRasLibrary::Load(std::string& missing) {
  module_ = w32::LoadLibraryA(ras::kLibraryName);
  if (module_ == nullptr) {
    missing = ras::kLibraryName;
    return false;
  }
  loaded_ = true;
  struct TFunction {
    const char* Name;
    w32::FARPROC* Address;
  } functions[] = {
      {ras::kRasGetProjectionInfoA, reinterpret_cast<w32::FARPROC*>(&getProjectionInfo_)},
      {ras::kRasEnumEntriesA, reinterpret_cast<w32::FARPROC*>(&enumEntries_)},
      {ras::kRasEnumConnectionsA, reinterpret_cast<w32::FARPROC*>(&enumConnections_)},
      {ras::kRasGetEntryDialParamsA, reinterpret_cast<w32::FARPROC*>(&getEntryDialParams_)},
      {ras::kRasDialA, reinterpret_cast<w32::FARPROC*>(&dial_)},
      {ras::kRasHangUpA, reinterpret_cast<w32::FARPROC*>(&hangUp_)},
      {ras::kRasGetConnectStatusA, reinterpret_cast<w32::FARPROC*>(&getConnectStatus_)},
  };
  for (const TFunction& f : functions) {
    *f.Address = w32::GetProcAddress(module_, f.Name);
    if (*f.Address == nullptr) {
      missing = f.Name;
      return false;
    }
  }
  return true;
}

void CRasLibrary::Release() {
  if (loaded_ && module_ != nullptr) w32::FreeLibrary(module_);
  loaded_ = false;
  module_ = nullptr;
  getProjectionInfo_ = nullptr;
  enumEntries_ = nullptr;
  enumConnections_ = nullptr;
  getEntryDialParams_ = nullptr;
  dial_ = nullptr;
  hangUp_ = nullptr;
  getConnectStatus_ = nullptr;
}

DWORD CRasLibrary::GetProjectionInfo(ras::HRASCONN connection, DWORD projection, void* buffer, DWORD* size) const {
  return getProjectionInfo_ != nullptr ? getProjectionInfo_(connection, projection, buffer, size)
                                       : ras::ERROR_INVALID_DLL;
}
DWORD CRasLibrary::EnumEntries(ras::RASENTRYNAMEA* entries, DWORD* size, DWORD* count) const {
  return enumEntries_ != nullptr ? enumEntries_(nullptr, nullptr, entries, size, count) : ras::ERROR_INVALID_DLL;
}
DWORD CRasLibrary::EnumConnections(ras::RASCONNA* connections, DWORD* size, DWORD* count) const {
  return enumConnections_ != nullptr ? enumConnections_(connections, size, count) : ras::ERROR_INVALID_DLL;
}
DWORD CRasLibrary::GetEntryDialParams(ras::RASDIALPARAMSA* params, BOOL* password) const {
  return getEntryDialParams_ != nullptr ? getEntryDialParams_(nullptr, params, password) : ras::ERROR_INVALID_DLL;
}
DWORD CRasLibrary::Dial(ras::RASDIALPARAMSA* params, w32::HWND window, ras::HRASCONN* connection) const {
  return dial_ != nullptr ? dial_(nullptr, nullptr, params, ras::kNotifierWindow, window, connection)
                          : ras::ERROR_INVALID_DLL;
}
DWORD CRasLibrary::HangUp(ras::HRASCONN connection) const {
  return hangUp_ != nullptr ? hangUp_(connection) : ras::ERROR_INVALID_DLL;
}
DWORD CRasLibrary::GetConnectStatus(ras::HRASCONN connection, ras::RASCONNSTATUSA* status) const {
  return getConnectStatus_ != nullptr ? getConnectStatus_(connection, status) : ras::ERROR_INVALID_DLL;
}

// --- Finding the server ----------------------------------------------------------------------

CRemoteServerListElem* CNetDriver::ServerById(const char* id) {
  for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
    auto* server = static_cast<CRemoteServerListElem*>(e);
    if (std::strcmp(server->ServerId, id) == 0) return server;
  }
  return nullptr;
}

// Without an entry name the phone book's first entry becomes the entry name.
bool CNetDriver::PhoneBookTest() {
  std::vector<ras::RASENTRYNAMEA> entries;
  if (!ListAll(entries, [&](ras::RASENTRYNAMEA* e, DWORD* size, DWORD* count) {
        return Ras.EnumEntries(e, size, count);
      }) ||
      entries.empty())
    return false;
  if (EntryName[0] == 0) {
    CopyText(EntryName, entries[0].szEntryName);
    return true;
  }
  for (const ras::RASENTRYNAMEA& e : entries)
    if (std::strcmp(e.szEntryName, EntryName) == 0) return true;
  return false;
}

CRemoteServerListElem* CNetDriver::DialUpTarget() {
  if (EntryName[0] == '.') return ServerById(DialUpServer);
  if (!PhoneBookTest()) return nullptr;
  for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
    auto* server = static_cast<CRemoteServerListElem*>(e);
    if (HasEntry(*server, EntryName)) return server;
  }
  return nullptr;
}

// The server's first address becomes the other end's address of the
// connection's IP projection, when the library gives it.
void CNetDriver::TakeServerAddress(CRemoteServerListElem& server, ras::HRASCONN connection, bool& given) {
  ras::RASPPPIPA ip{};
  ip.dwSize = sizeof ip;
  DWORD size = sizeof ip;
  given = Ras.GetProjectionInfo(connection, ras::RASP_PppIp, &ip, &size) == 0 && ip.dwError == 0;
  if (!given) return;
  auto* first = static_cast<CServerAddressListElem*>(server.Addresses.first);
  if (first == nullptr) return;
  ip.szServerIpAddress[ras::RAS_MaxIpAddress] = 0;
  CopyText(first->Host, ip.szServerIpAddress);
}

// --- DialUp ----------------------------------------------------------------------------------

void CNetDriver::DialUp() {
  if (DialUpActive) {
    AddException(exError, ecDialActive, "", "");
    return;
  }
  // A connection of the entry made outside the driver is reported, not dialled.
  std::vector<ras::RASCONNA> connections;
  ListAll(connections, [&](ras::RASCONNA* c, DWORD* size, DWORD* count) { return Ras.EnumConnections(c, size, count); });
  for (ras::RASCONNA& c : connections) {
    c.szEntryName[ras::RAS_MaxEntryName] = 0;
    if (std::strcmp(c.szEntryName, EntryName) != 0) continue;
    for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
      auto* server = static_cast<CRemoteServerListElem*>(e);
      if (!HasEntry(*server, EntryName)) continue;
      std::int32_t kind = exDialConnected, code = 0;
      if (server->AddressFromDialUp) {
        bool given = false;
        TakeServerAddress(*server, c.hrasconn, given);
        if (!given) kind = exError, code = ecDialNoAddress;
      }
      AddException(kind, code, "", server->ServerId);
      return;
    }
  }
  if (DialEventMessage == kMsgDialEvent) {
    const qk::UINT registered = w32::RegisterWindowMessageA(ras::RASDIALEVENT);
    if (registered == 0) return;
    DialEventMessage = registered;
  }
  std::int32_t code = ecDialRefused;
  ras::RASDIALPARAMSA params{};
  params.dwSize = sizeof params;
  CRemoteServerListElem* server = nullptr;
  if (EntryName[0] == '.') {
    server = ServerById(DialUpServer);
    ras::PutText(params.szPhoneNumber, EntryName);
  } else if (PhoneBookTest()) {
    for (vlist::CListElem* e = RemoteServers.first; e != nullptr && server == nullptr; e = e->next)
      if (HasEntry(*static_cast<CRemoteServerListElem*>(e), EntryName)) server = static_cast<CRemoteServerListElem*>(e);
    if (server != nullptr && server->DialUpConnection != nullptr) return;
    ras::PutText(params.szEntryName, EntryName);
  }
  if (server != nullptr) {
    ras::PutText(params.szUserName, UserName);
    ras::PutText(params.szPassword, Password);
    const DWORD answer = Ras.Dial(&params, GetHWnd(), &server->DialUpConnection);
    WipeSecret(params.szPassword, sizeof params.szPassword);
    if (answer == 0) {
      server->Dialled = true;
      DialUpActive = true;
    } else if (server->DialUpConnection != nullptr) {
      // A refused dial may still have made a handle, which must be hung up.
      Ras.HangUp(server->DialUpConnection);
      server->DialUpConnection = nullptr;
    }
  } else {
    code = ecDialUnknown;
  }
  if (!DialUpActive) AddException(exError, code, "", "");
}

// --- Dial events ------------------------------------------------------------------------------

void CNetDriver::DialEvent(DWORD state, DWORD error) {
  std::int32_t kind = exDialState;
  const char* name = "";
  if (state == ras::RASCS_Connected || state == ras::RASCS_Disconnected) {
    kind = state == ras::RASCS_Connected ? exDialConnected : exDialDisconnected;
    DialUpActive = false;
    for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
      auto* server = static_cast<CRemoteServerListElem*>(e);
      if (!server->Dialled) continue;
      server->Dialled = false;
      name = server->ServerId;
      if (state == ras::RASCS_Connected && server->AddressFromDialUp && server->DialUpConnection != nullptr) {
        bool given = false;
        TakeServerAddress(*server, server->DialUpConnection, given);
      }
      break;
    }
  }
  // The name outlives a hang-up below, which may not free the server.
  const std::string serverId = name;
  AddException(kind, 0, DialStateText(state), serverId.c_str());
  if (error == 0) return;
  AddException(exError, ecDialError, (DialErrorText() + std::to_string(error)).c_str(), serverId.c_str());
  HangUp();
}

// --- HangUp ----------------------------------------------------------------------------------

void CNetDriver::HangUp() {
  CRemoteServerListElem* server = DialUpTarget();
  if (server != nullptr && server->DialUpConnection != nullptr) {
    if (server->Connection != nullptr) ClearConnection(*server);
    if (Ras.HangUp(server->DialUpConnection) == 0) {
      // The library ends the connection on its own time: wait until it
      // reports it gone, any failing query, or the bound.
      const DWORD start = w32::GetTickCount();
      for (;;) {
        ras::RASCONNSTATUSA status{};
        status.dwSize = sizeof status;
        if (Ras.GetConnectStatus(server->DialUpConnection, &status) != 0 ||
            status.rasconnstate == ras::RASCS_Disconnected || w32::GetTickCount() - start >= kHangUpWaitMs)
          break;
        w32::Sleep(0);
      }
    }
    server->DialUpConnection = nullptr;
    if (server->AddressFromDialUp)
      if (auto* first = static_cast<CServerAddressListElem*>(server->Addresses.first)) first->Host[0] = 0;
    AddException(exDialDisconnected, 0, DialStateText(ras::RASCS_Disconnected), server->ServerId);
  }
  DialUpActive = false;
}

}  // namespace qknetdrv
