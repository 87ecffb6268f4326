// The empty base cipherer and the default stream cipher of connections.
//
// Without a site key the default cipher is the keystream step of RC4 whose
// key schedule is replaced by a fixed table mixed with the connection's
// two port numbers through the utilkit cipher kind 3. Anyone who knows
// this code and sees the ports can decipher the stream: it hides the bytes
// from a casual look at the wire and nothing more. The table and the start
// indices below are part of the wire protocol; changing them breaks every
// connection to a program built with the old values.
//
// A site key (the setting QK_LINK_KEY, with QK_LINK_KEY_NEXT while the site
// changes its key) replaces all of it by the TLS link of linkkey.h, read
// for every connection, so that a process's later connections follow a
// changed setting. Since the ports play no part, the two ends agree also
// where a relay or a tunnel between them makes each see other ports; the
// addresses do: the client names the address it connected to, which the
// server takes where it is its own (QK_LINK_ALIASES naming those of the
// relays and tunnels that hand it on).

#include <cstdlib>
#include <cstring>
#include <new>

#include "ipclink/cipherer.h"
#include "ipclink/connection.h"
#include "ipclink/linkkey.h"
#include "ipclink/resolve.h"
#include "rtbase/storage.h"
#include "utilkit/cipher.h"
#include "utilkit/storage_new.h"

namespace vnet {

// --- Compatibility constants ------------------------------------------------------
const std::uint8_t kStreamKeyTable[kStreamKeyTableSize] = {
    0x75, 0x22, 0xF2, 0xA9, 0x5C, 0x31, 0x78, 0x41, 0x1C, 0x97, 0x49, 0x3E, 0x23,
    0xF1, 0x0B, 0x14, 0xA3, 0x83, 0xD9, 0x59, 0x1B, 0xA0, 0xCC, 0x2A, 0x05, 0x9B,
    0x74, 0xFB, 0x31, 0x82, 0x09, 0x7A, 0xC4, 0xD0, 0x64, 0xE0, 0xA1, 0x4B, 0x2C,
    0xDB, 0x29, 0x85, 0x32, 0x2A, 0xE9, 0xB0, 0xF4, 0xDF, 0x2C, 0xC7, 0xC0, 0x54,
    0xEF, 0x4C, 0xF0, 0x58, 0x9D, 0x5C, 0xA8, 0x5F, 0x18, 0xF4, 0xA8, 0xF3};
const std::uint8_t kStreamStartI = 0x3C;
const std::uint8_t kStreamStartJ = 0xA7;

// The utilkit cipher kind that mixes the ports into the table.
static constexpr std::uint32_t kMixKind = 3;

// The site key's setting (kSiteKeySetting): both ends of a connection must
// have the same key (all of it counts).
// For the tests of a site whose programs are of two releases only: the link
// version this process's hello names (a number from 1 to 255).
static constexpr const char* kHelloVersionSetting = "QK_LINK_TEST_HELLO_VERSION";

// --- Base: every operation empty ---------------------------------------------------------
void CCipherer::Initialize(CConnection*) {}
void CCipherer::ApplyCipher(bool, const void*, void*, DWORD) {}
void CCipherer::Done() {}
void CCipherer::DecryptInPlace(void*, DWORD) {}
void CCipherer::SwitchReceiveKeys() {}
void CCipherer::CipherAndStore(const void*, void*, DWORD) {}
void CCipherer::SwitchSendKeys() {}
DWORD CCipherer::OwnHello(const std::uint8_t*& bytes) {
  bytes = nullptr;
  return 0;
}
bool CCipherer::AwaitsPeerHello() { return false; }
DWORD CCipherer::TakePeerHello(const std::uint8_t*, DWORD length) { return length; }
bool CCipherer::Seals() { return false; }
bool CCipherer::OpenRecords(const std::uint8_t*, DWORD, std::uint8_t*, DWORD, DWORD& made) {
  made = 0;
  return false;
}
bool CCipherer::HoldsOpened() { return false; }
bool CCipherer::SealRecords(const std::uint8_t*, DWORD) { return false; }
DWORD CCipherer::SealedOutput(const std::uint8_t*& bytes) {
  bytes = nullptr;
  return 0;
}
void CCipherer::SealedSent(DWORD) {}
void CCipherer::GiveUpLink(const std::string&) {}
std::string CCipherer::LinkFailure() { return {}; }

// --- Default cipher ---------------------------------------------------------------------------
namespace {

// The table repeated over the state, with the start indices.
void StartState(TStreamCipherState& s) {
  s.i = kStreamStartI;
  s.j = kStreamStartJ;
  s.spare[0] = s.spare[1] = 0;
  for (DWORD k = 0; k < 256; k += kStreamKeyTableSize)
    std::memcpy(s.S + k, kStreamKeyTable, kStreamKeyTableSize);
}

}  // namespace

void CDefaultCipherer::KeyFromPortFields(const std::uint8_t localPort[2],
                                         const std::uint8_t remotePort[2]) {
  TStreamCipherState& s = sendState;
  StartState(s);

  // Each port read with its first byte as the low byte; the product is the
  // same at both ends because one end's local port is the other's remote.
  const std::uint32_t local = static_cast<std::uint32_t>(localPort[0]) |
                              (static_cast<std::uint32_t>(localPort[1]) << 8);
  const std::uint32_t remote = static_cast<std::uint32_t>(remotePort[0]) |
                               (static_cast<std::uint32_t>(remotePort[1]) << 8);
  const std::uint32_t p = local * remote;
  const std::uint32_t pp = p * p;

  std::uint8_t b[8];
  for (int k = 0; k < 4; ++k) {
    b[k] = static_cast<std::uint8_t>(p >> (8 * k));
    b[4 + k] = static_cast<std::uint8_t>(pp >> (8 * k));
  }
  std::uint8_t key[8];
  std::memcpy(key, b, sizeof key);
  utilkit::CipherEncrypt(kMixKind, b, sizeof b, sizeof key, key, 0, nullptr);
  utilkit::CipherEncrypt(kMixKind, s.S, sizeof s.S, sizeof b, b, 0, nullptr);
  receiveState = sendState;
}

CDefaultCipherer::CDefaultCipherer() = default;
CDefaultCipherer::~CDefaultCipherer() = default;

bool CDefaultCipherer::StartSiteKeyLink(const TLinkEnd& end) {
  if (site_ == nullptr) site_ = std::make_unique<CSiteKeyLink>();
  return site_->Start(end);
}

void CDefaultCipherer::Initialize(CConnection* connection) {
  if (connection == nullptr || connection->socket == w32::INVALID_SOCKET) return;
  const TSiteKeys keys = SiteKeysOfSettings();
  if (!keys.current.empty()) {
    TLinkEnd end;
    end.client = !connection->CStatusRequired(csServerSide);
    end.key = keys.current;
    end.nextKey = keys.next;
    // The client names the address it connected to, the server is the one
    // at the address the connection reached, or at its aliases.
    end.address = end.client ? connection->remoteAddress.sin_addr.s_addr : connection->localAddress.sin_addr.s_addr;
    if (!end.client) end.aliases = LinkAliasesOfSetting();
    if (const char* v = std::getenv(kHelloVersionSetting); v != nullptr && *v != 0) {
      const long n = std::strtol(v, nullptr, 10);
      if (n >= 1 && n <= 255) end.version = static_cast<std::uint8_t>(n);
    }
    peer_ = connection->remoteAddress;
    client_ = end.client;
    StartSiteKeyLink(end);
    return;
  }
  site_.reset();
  // sin_port holds the port in network order; its two bytes are read in
  // the order they lie in memory.
  const auto* local = reinterpret_cast<const std::uint8_t*>(&connection->localAddress.sin_port);
  const auto* remote = reinterpret_cast<const std::uint8_t*>(&connection->remoteAddress.sin_port);
  KeyFromPortFields(local, remote);
}

// The link sends its hello with the rest of its output.
DWORD CDefaultCipherer::OwnHello(const std::uint8_t*& bytes) {
  bytes = nullptr;
  return 0;
}

bool CDefaultCipherer::AwaitsPeerHello() {
  return site_ != nullptr && site_->State() != CSiteKeyLink::TState::kKeyed;
}

DWORD CDefaultCipherer::TakePeerHello(const std::uint8_t*, DWORD length) { return length; }

bool CDefaultCipherer::Seals() { return site_ != nullptr; }

bool CDefaultCipherer::OpenRecords(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room,
                                   DWORD& made) {
  made = 0;
  if (site_ == nullptr) return false;
  const bool awaiting = site_->State() == CSiteKeyLink::TState::kAwaiting;
  const bool ok = site_->Open(in, length, out, room, made);
  // A link keyed by the old key tells that the other end has not the next
  // one yet: once for the peer's address, then folded.
  if (ok && awaiting && site_->OldKeyUsed()) {
    LinkNotice(peer_.sin_addr.s_addr, "old key",
               std::string("site key link ") + (client_ ? "to " : "from ") +
                   DottedAddress(peer_.sin_addr.s_addr) + ":" + std::to_string(w32::ntohs(peer_.sin_port)) + " keyed by the old site key (" +
                   kSiteKeySetting + "): the " + (client_ ? "server" : "client") + " does not hold " +
                   kNextSiteKeySetting + " yet");
  }
  return ok;
}

void CDefaultCipherer::GiveUpLink(const std::string& why) {
  if (site_ != nullptr) site_->GiveUp(why);
}

bool CDefaultCipherer::HoldsOpened() { return site_ != nullptr && site_->HoldsOpened(); }

bool CDefaultCipherer::SealRecords(const std::uint8_t* data, DWORD length) {
  return site_ != nullptr && site_->Seal(data, length);
}

DWORD CDefaultCipherer::SealedOutput(const std::uint8_t*& bytes) {
  bytes = nullptr;
  return site_ != nullptr ? site_->Output(bytes) : 0;
}

void CDefaultCipherer::SealedSent(DWORD n) {
  if (site_ != nullptr) site_->OutputSent(n);
}

std::string CDefaultCipherer::LinkFailure() { return site_ != nullptr ? site_->Failure() : std::string(); }

void CDefaultCipherer::ApplyCipher(bool send, const void* source, void* target, DWORD length) {
  if (site_ != nullptr) {
    // The link seals as the bytes leave: here they stay as they are.
    if (source != target) std::memmove(target, source, length);
    return;
  }
  TStreamCipherState& s = send ? sendState : receiveState;
  const auto* in = static_cast<const std::uint8_t*>(source);
  auto* out = static_cast<std::uint8_t*>(target);
  std::uint8_t i = s.i;
  std::uint8_t j = s.j;
  for (DWORD k = 0; k < length; ++k) {
    ++i;
    const std::uint8_t a = s.S[i];
    j = static_cast<std::uint8_t>(j + a);
    const std::uint8_t b = s.S[j];
    s.S[j] = a;
    s.S[i] = b;
    out[k] = static_cast<std::uint8_t>(in[k] ^ s.S[static_cast<std::uint8_t>(a + b)]);
  }
  s.i = i;
  s.j = j;
}

void CDefaultCipherer::DecryptInPlace(void* data, DWORD length) { ApplyCipher(false, data, data, length); }

void CDefaultCipherer::CipherAndStore(const void* source, void* target, DWORD length) {
  ApplyCipher(true, source, target, length);
}

CCipherer* NewDefaultCipherer() { return utilkit::StorageNew<CDefaultCipherer>(); }

void ReleaseCipherer(CCipherer* cipherer) {
  if (cipherer == nullptr) return;
  cipherer->Done();
  cipherer->~CCipherer();
  void* p = cipherer;
  rtbase::StorageFree(p);
}

}  // namespace vnet
