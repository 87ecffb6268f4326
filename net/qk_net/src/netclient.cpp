// The network client, the stand-alone client, sections, elements, server
// entries and the name-mask search helper.
#include "qk_net/netclient.h"

#include <cstring>
#include <string>

#include "ipclink/dbgout.h"
#include "qk_ipc/module.h"
#include "rtbase/storage.h"
#include "rtbase/wildcard.h"
#include "rtbase/str.h"
#include "w32/codepage.h"

namespace qk_clnt {

namespace {

constexpr DWORD kDebugClient = 6;
// Reason and flag of the close a section sends for itself.
constexpr BYTE kCloseFlag = 1;

void FreeClientW(vdstr::TDStringW*& s) {
  if (s != nullptr) rtbase::StorageFree(reinterpret_cast<void*&>(s));
  s = nullptr;
}
void FreeClientA(vdstr::TDStringA*& s) {
  if (s != nullptr) rtbase::StorageFree(reinterpret_cast<void*&>(s));
  s = nullptr;
}
void ClientDebug(const char* text) {
  if (qk_ipc::IfDebugEnabled(kDebugClient))
    vwthread::DbgOutSA(static_cast<DWORD>(std::strlen(text)), text);
}
// Ordinal order of two wide dynamic strings (null = empty).
qk::INT CompareClientW(const vdstr::TDStringW* a, const vdstr::TDStringW* b) {
  const std::u16string x = WideOf(a), y = WideOf(b);
  return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

std::u16string WideOf(const vdstr::TDStringW* s) {
  const char16_t* chars = nullptr;
  DWORD length = 0;
  utilkit::WDStrGet(s, chars, length);
  return chars != nullptr ? std::u16string(chars, length) : std::u16string();
}

bool NameMatches(const std::u16string& text, const std::u16string& mask) {
  // Bounded arrays: highest index = length, the terminator in the last place.
  const std::u16string s = text.substr(0, kMaskedNameChars) + u'\0';
  const std::u16string p = mask + u'\0';
  return rtbase::StrMatchW(static_cast<DWORD>(s.size() - 1), s.c_str(), static_cast<DWORD>(p.size() - 1),
                           p.c_str());
}

// --- Server entry ---------------------------------------------------------------------------------
void CServerListElem::Done() {
  FreeClientA(hostName);
  FreeClientW(wideName);
  qk_ipc::CIPAddressListElem::Done();
}

void CServerListElem::SetNameFromAddress(std::uint32_t a) {
  std::string dotted = qk_ipc::DottedAddress(a);
  if (dotted.size() > kHostNameHigh) dotted.resize(kHostNameHigh);
  utilkit::DStrAssignChars(hostName, dotted.data(), static_cast<DWORD>(dotted.size()));
  const std::u16string wide(dotted.begin(), dotted.end());
  utilkit::WDStrAssignChars(wideName, wide.data(), static_cast<DWORD>(wide.size()));
}

void CServerListElem::SetFQDN(DWORD high, const char* text, bool makeWide) {
  utilkit::DStrAssignArray(hostName, high, text);
  if (!makeWide) return;
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(hostName, chars, length);
  std::u16string wide = w32::Cp1250ToUtf16(std::string_view(chars != nullptr ? chars : "", length));
  for (char16_t& c : wide) {
    if (c == u'.') c = u'_';
  }
  utilkit::WDStrAssignChars(wideName, wide.data(), static_cast<DWORD>(wide.size()));
}

// --- Section entry ------------------------------------------------------------------------------------
void CSectionTreeElem::Done() {
  FreeClientW(ownerName);
  FreeClientW(name);
  descriptor = undefQKServerDesc;
}

qk::INT CSectionTreeElem::ExactCompare(CSectionTreeElem* other) {
  if (kind != other->kind) return kind < other->kind ? -1 : 1;
  if (const qk::INT c = CompareClientW(name, other->name)) return c;
  if (const qk::INT c = CompareClientW(ownerName, other->ownerName)) return c;
  if (server != other->server) return std::less<CServerListElem*>()(server, other->server) ? -1 : 1;
  return 0;
}

void CSectionMatchingSearchHelper::Init(DWORD high, const char* ansiMask, DWORD sectionKind) {
  const std::string a(ansiMask, rtbase::StrLength(high, ansiMask) > high ? high + 1 : rtbase::StrLength(high, ansiMask));
  std::u16string w = w32::Cp1250ToUtf16(a);
  if (w.size() > kMaskedNameChars) w.resize(kMaskedNameChars);
  std::memset(mask, 0, sizeof mask);
  std::copy(w.begin(), w.end(), mask);
  kind = sectionKind;
}

qk::INT CSectionMatchingSearchHelper::Compare(vtree::CAVLTreeElem* other) {
  auto* entry = static_cast<CSectionTreeElem*>(other);
  if (kind != entry->kind) return kind < entry->kind ? -1 : 1;
  const std::u16string n = WideOf(entry->name);
  const std::u16string m(mask);
  if (n.empty() || NameMatches(n, m)) return 0;
  const std::u16string cut = n.substr(0, kMaskedNameChars) + u'\0';
  const std::u16string mz = m + u'\0';
  return rtbase::StrCompareW(static_cast<DWORD>(mz.size() - 1), mz.c_str(), static_cast<DWORD>(cut.size() - 1),
                             cut.c_str());
}

// --- Element ----------------------------------------------------------------------------------------------
CElement::~CElement() { FreeClientW(name); }

DWORD CElement::Mark() {
  const DWORD s = section != nullptr ? section->state : 0;
  if (s & ssMarkingRefused) return stMarkingRefused;
  if (!(s & ssMayMark)) return stMarkingNotAllowed;
  flags |= efMarked;
  return stMarked;
}

DWORD CElement::GetValue(qk_def::TValue*) { return stNotImplemented; }

DWORD CElement::SetValue(const qk_def::TValue*) {
  if (section == nullptr || !(section->state & ssMayWrite)) return stWritingNotAllowed;
  flags |= efWritten;
  return stNotImplemented;
}

DWORD CElement::StoreValue(const qk_def::TValue*) { return stNotImplemented; }

bool CElement::CheckIndex(qk::INT index, qk::INT& out) const {
  if (!(elementFlags & efArray)) return false;
  if (index < lowIndex) {
    out = lowIndex;
    return false;
  }
  if (index > highIndex) {
    out = highIndex;
    return false;
  }
  out = index;
  return true;
}

// --- Section ----------------------------------------------------------------------------------------------
void CSection::Done() {
  delete retired;
  retired = nullptr;
  if (client != nullptr) {
    client->DetachFromSection(false);
    if (state & ssOwnsClient) {
      client->section = nullptr;
      client->Done(false);
      delete client;
      state &= ~ssOwnsClient;
    }
    client = nullptr;
  }
  elements.Done();
  matched.Done();
  CSectionTreeElem::Done();
}

void CSection::cbDisconnected(BYTE, DWORD) {}

void CSection::cbClosed(BYTE, DWORD) {
  if (client == nullptr) return;
  if (state & ssOwnsClient) {
    // Told from inside the client's own message: it is deleted later (at
    // the next open or when the section ends), once the call is over.
    CSAClient* c = client;
    client = nullptr;
    c->section = nullptr;
    c->Done(false);
    delete retired;
    retired = c;
    state &= ~ssOwnsClient;
  } else {
    client = nullptr;
  }
}

DWORD CSection::AllocateElement(CElement*& element) {
  element = new CElement;
  element->section = this;
  return 0;
}

DWORD CSection::AddElementToStructures(CElement*) { return stNotImplemented; }

DWORD CSection::clOpen(qk_adp::CADPStreamManager* manager, CSAClient* given) {
  if (client != nullptr) clClose();
  delete retired;
  retired = nullptr;
  if (given != nullptr) {
    client = given;
  } else {
    state |= ssOwnsClient;
    client = new CSAClient;
    client->Init(manager, true, nullptr, nullptr);
  }
  client->section = this;
  return client->AttachToSection(this, true);
}

DWORD CSection::clClose() {
  if (client == nullptr) return 0;
  CSAClient* c = client;
  const DWORD r = c->clClose(kCloseFlag, false, 0);
  c->DetachFromSection(false);
  return r;
}

void CSection::SetStateFlag(DWORD n) { state = (state & ~ssFetchMask) | (1u << n); }

// --- Network client ------------------------------------------------------------------------------------------
CNetworkClient::~CNetworkClient() {
  if (state.load() & asOwnRequestInterface) {
    delete request;
    request = nullptr;
  }
}

void CNetworkClient::Init(qk_adp::CADPStreamManager* streamManager, bool makeOwnRequest, CADPRequestInterface* req,
                          CADPCallbackInterface* cb) {
  manager = streamManager;
  if (state.load() & asOwnRequestInterface) {
    state.fetch_and(~asOwnRequestInterface);
    CADPRequestInterface* own = request;
    SetRequestInterface(nullptr);
    if (own != nullptr) {
      own->Done();
      delete own;
    }
  }
  if (makeOwnRequest) {
    req = new CADPNetworkRequestInterface;
    state.fetch_or(asOwnRequestInterface);
  }
  const DWORD keep = state.load() & asOwnRequestInterface;
  CADPHandler::Init(true, afNetworkClient, req, cb);
  state.fetch_or(keep);
}

DWORD CNetworkClient::AttachToSection(CSectionTreeElem* section, bool start) {
  if (manager == nullptr) return stNoManager;
  if (attached != nullptr) {
    ClientDebug("QKCL Attach to not detached (?) section");
    DetachFromSection(false);
  }
  ClientDebug("QKCL Attach");
  attached = section;
  attachedServer = section != nullptr ? section->server : nullptr;
  return start ? StartCommunication() : 0;
}

DWORD CNetworkClient::StartCommunication() {
  if (manager == nullptr) return stNoManager;
  if (attachedServer == nullptr || attached == nullptr) return stNoServer;
  if (stream != nullptr) return stHasStream;
  if (!attached->descriptor.known) return stNoServer;
  openPending_.store(true);
  vnet::CConnection* c = nullptr;
  const DWORD r = manager->GetStream(Handle(), true, attached->descriptor.id, attachedServer->address,
                                     attached->descriptor.port, c);
  if (r != 0 && r != stConnecting) {
    openPending_.store(false);
    return r;
  }
  // Sent now when the stream's hello is already over, else by InitFinished.
  auto* s = static_cast<qk_adp::CADPStream*>(c);
  const bool settled =
      s != nullptr && !(s->versionFlags.load() & (qk_adp::vfProposeAnsi | qk_adp::vfProposeUnicode));
  if (settled && openPending_.exchange(false)) return SendOpen();
  return 0;
}

void CNetworkClient::Validated() {
  if (callback != nullptr) callback->cbServerAnswered();
}

DWORD CNetworkClient::InitFinished() {
  if (callback != nullptr) callback->cbServerAnswered();
  if (openPending_.exchange(false)) SendOpen();
  return CADPHandler::InitFinished();
}

DWORD CNetworkClient::SendOpen() {
  if (attached == nullptr) return stNoServer;
  return clOpen2(attached->kind, attached->ownerName, attached->name);
}

DWORD CNetworkClient::rcbOpened(DWORD handle, DWORD, DWORD) {
  if (auto* r = dynamic_cast<CADPNetworkRequestInterface*>(request)) r->SetHReceiver(handle);
  return 0;
}

void CNetworkClient::DetachFromSection(bool release) {
  if (manager == nullptr) return;
  openPending_.store(false);
  if (attached == nullptr) return;
  ClientDebug("QKCL Detach");
  if (qk_adp::CADPStream* s = stream.load(); s != nullptr) {
    const w32::sockaddr_in& a = s->remoteAddress;
    manager->ReleaseStream(Handle(), a.sin_addr.s_addr, w32::ntohs(a.sin_port), release);
  } else if (attachedServer != nullptr) {
    manager->ReleaseStream(Handle(), attachedServer->address, attached->descriptor.port, release);
  }
  CADPStreamFriend::Done(false);
  attached = nullptr;
  attachedServer = nullptr;
}

void CNetworkClient::TerminateConnection(DWORD operation, DWORD code, bool afterError) {
  if (operation == vnet::foClose && code == 0 && (state.load() & asOpened) != 0) code = kServerWentAway;
  CADPHandler::TerminateConnection(operation, code, afterError);
}

void CNetworkClient::Done(bool flag) {
  // The base forgets the request interface whatever the flag: a client's
  // own one is freed here, or nothing would reach it again.
  CADPRequestInterface* own = nullptr;
  if (state.load() & asOwnRequestInterface) {
    state.fetch_and(~asOwnRequestInterface);
    own = request;
  }
  CADPHandler::Done(flag);  // ends the request interface
  delete own;
}

// --- Stand-alone client ---------------------------------------------------------------------------------
void CSAClient::Done(bool flag) {
  numbers.Done();
  CNetworkClient::Done(flag);
}

DWORD CSAClient::rcbOpened(DWORD handle, DWORD openWord, DWORD options) {
  CNetworkClient::rcbOpened(handle, openWord, options);
  if (section == nullptr || section->matched.Empty()) return clQueryElements();
  return QueryAndMatchElements();
}

DWORD CSAClient::rcbQueryElementsResponse(CChunkedStream* items) {
  if (items == nullptr) return 0;
  return AddElementsOfChunk(*items);
}

DWORD CSAClient::AddElementsOfChunk(const CCommonStream& chunk) {
  const TTextForm form = TextForm();
  CChunkItemReader reader(chunk, form);
  DWORD number = reader.FirstItem();
  while (!reader.AtEnd()) {
    TElementDescription d;
    if (!reader.ReadElementDescription(d)) return qk_adp::stProtocolError;
    DWORD flags = d.flags | ((d.flags & efReadOnlyHint) ? efReadable : (efReadable | efWritable));
    CElement* e = nullptr;
    if (const DWORD r = CreateElement(number, flags | efDescribedByServer, d.type, e)) return r;
    DWORD r = 0;
    if (form.unicode && !d.wideName.empty())
      r = SetDataElementIdAddressW(d.wideName.data(), static_cast<DWORD>(d.wideName.size()));
    else if (!form.unicode && !d.name.empty())
      r = SetDataElementIdAddressA(d.name.data(), static_cast<DWORD>(d.name.size()));
    if (r == 0) r = AddElementToStructures(e);
    if (r != 0) {
      DestroyElement(e);
      return r;
    }
    if (e != nullptr && (d.flags & efArray)) {
      e->lowIndex = static_cast<qk::INT>(d.lowIndex);
      e->highIndex = static_cast<qk::INT>(d.highIndex);
    }
    if (section != nullptr) {
      section->elements.Add(number);
    } else {
      numbers.Add(number);
    }
    ++number;
  }
  return 0;
}

DWORD CSAClient::rcbClosed(BYTE flag, bool release, DWORD reason) {
  CSection* s = section;
  DetachFromSection(release);
  if (s != nullptr) s->cbClosed(flag, reason);
  return 0;
}

DWORD CSAClient::rcbDisconnected(BYTE flag, DWORD reason) {
  if (section != nullptr) section->cbDisconnected(flag, reason);
  return 0;
}

DWORD CSAClient::rcbConnected(DWORD, DWORD) { return 0; }
DWORD CSAClient::rcbChangedDataUpdated(DWORD, DWORD result) { return result; }
DWORD CSAClient::rcbOpenedHint(DWORD, const BYTE*, DWORD) { return stNotImplemented; }
DWORD CSAClient::rcbQueryElementsResponseDone(DWORD) { return stNotImplemented; }
DWORD CSAClient::rcbUpdateChangedData(DWORD, CValueStream*, CCommonStream*) { return stNotImplemented; }
DWORD CSAClient::QueryAndMatchElements() { return stNotImplemented; }
DWORD CSAClient::CreateElement(DWORD, DWORD, DWORD, CElement*&) { return stNotImplemented; }
void CSAClient::DestroyElement(CElement*) {}
DWORD CSAClient::SetDataElementIdAddressA(const char*, DWORD) { return stNotImplemented; }
DWORD CSAClient::SetDataElementIdAddressW(const char16_t*, DWORD) { return stNotImplemented; }
DWORD CSAClient::AddElementToStructures(CElement*) { return stNotImplemented; }
DWORD CSAClient::StoreValue(DWORD, DWORD, qk_def::TValue*) { return stNotImplemented; }

}  // namespace qk_clnt

namespace qk_net {

DWORD CRemoteDataClient::CreateElement(DWORD, DWORD, DWORD, qk_clnt::CElement*&) {
  return qk_clnt::stNotImplemented;
}
DWORD CRemoteDataClient::AddElementToStructures(qk_clnt::CElement*) { return qk_clnt::stNotImplemented; }
bool CRemoteDataClient::GetFirst(CNetElement*&) { return false; }
bool CRemoteDataClient::GetNext(CNetElement*&) { return false; }

}  // namespace qk_net
