// The core's network browser, reached through qk_main/browser_link.h.
#include "qk_main/browser_link.h"

#include "ipclink/wthread.h"
#include "qk_main/core.h"
#include "qk_net/adpstream.h"
#include "qk_net/netbrowser.h"
#include "utilkit/storage_new.h"

namespace qk_main {

void InitNetworkModules() {
  qk_adp::Init_();
  qk_clnt::Init_();
  qk_net::Init_();
}

DWORD StartNetworkBrowser(DWORD options, qk_ipc::CClientConnection* client, w32::HWND window, qk::UINT message) {
  if (PQK_IPC_Browser != nullptr) return 0;
  PQK_IPC_Browser = utilkit::StorageNew<qk_net::CNetworkBrowser>();
  const DWORD status = PQK_IPC_Browser->Init(options, client, nullptr);
  // Without a live service the browser runs by broadcast (the start-up
  // keeps it): it answers what it is given as it does with the service.
  if (status == 0 || status == kBrowserPending || status == qk_net::stServiceNotLive)
    PQK_IPC_Browser->RegisterNotifyReceiver(window, message);
  return status;
}

void EndNetworkBrowser() {
  if (PQK_IPC_Browser == nullptr) return;
  PQK_IPC_Browser->Done();
  vwthread::ReleaseStorage(PQK_IPC_Browser);
  PQK_IPC_Browser = nullptr;
}

bool NetworkBrowserExists() { return PQK_IPC_Browser != nullptr; }

bool NetworkBrowserIsReady() {
  return PQK_IPC_Browser != nullptr && (PQK_IPC_Browser->state.load() & qk_net::nfScanFinished) != 0;
}

DWORD BrowserStartScan(bool ranges, DWORD lookUpMs) {
  return PQK_IPC_Browser != nullptr ? PQK_IPC_Browser->StartScan(true, true, ranges, lookUpMs) : 0;
}

bool BrowserLookUpPending(std::uint32_t address, std::uint32_t mask) {
  return PQK_IPC_Browser != nullptr && PQK_IPC_Browser->LookUpPending(address, mask);
}

void BrowserFetchAgain(std::uint32_t address, std::uint32_t mask, DWORD lookUpMs) {
  if (PQK_IPC_Browser != nullptr) PQK_IPC_Browser->FetchAgain(address, mask, lookUpMs);
}

bool BrowserAddScannedName(DWORD high, const char* name) {
  if (PQK_IPC_Browser == nullptr) return false;
  PQK_IPC_Browser->AddScannedFQDN(high, name, true, false);
  return true;
}

void BrowserRemoveScannedName(DWORD high, const char* name) {
  if (PQK_IPC_Browser != nullptr) PQK_IPC_Browser->RemoveScannedFQDN(high, name, false);
}

void BrowserAddScannedAddress(std::uint32_t address) {
  if (PQK_IPC_Browser != nullptr) PQK_IPC_Browser->AddScannedIP(address, true);
}

void BrowserRemoveScannedAddress(std::uint32_t address) {
  if (PQK_IPC_Browser != nullptr) PQK_IPC_Browser->RemoveScannedIP(address);
}

bool BrowserIsRangeLocal(std::uint32_t network, std::uint32_t mask) {
  return PQK_IPC_Browser != nullptr && PQK_IPC_Browser->IsRangeLocal(network, mask);
}

bool BrowserEntryName(const void* entry, std::string& name, std::uint32_t& address) {
  name.clear();
  address = 0;
  if (PQK_IPC_Browser == nullptr || entry == nullptr) return false;
  qk_net::CNetworkBrowser& browser = *PQK_IPC_Browser;
  browser.Lock();
  const qk_net::CNetServer* found = nullptr;
  for (vlist::CList* list : {static_cast<vlist::CList*>(&browser.servers), &browser.retired})
    for (vlist::CListElem* e = list->first; e != nullptr && found == nullptr; e = e->next)
      if (e == entry) found = static_cast<const qk_net::CNetServer*>(e);
  if (found != nullptr) {
    if (found->hostName != nullptr) name.assign(found->hostName->Chars(), found->hostName->length);
    // An entry made for a name that turned out to be a known computer's
    // keeps the answer only where the resolver wrote it.
    address = found->address != 0 ? found->address : found->resolved.s_addr;
  }
  browser.Unlock();
  return found != nullptr;
}

bool BrowserIsConnectionLocal(vnet::CConnection* connection) {
  if (connection == nullptr) return false;
  if (PQK_IPC_Browser != nullptr) return PQK_IPC_Browser->IsConnectionLocal(connection);
  return connection->remoteAddress.sin_addr.s_addr == w32::htonl(w32::INADDR_LOOPBACK);
}

}  // namespace qk_main
