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
//
// The upgrade window (the setting QK_LINK_UPGRADE_WINDOW, the addresses of
// a synchronised pair's partners that may still run an older release)
// lets a program of this release speak an older release's link with those
// addresses only, while they run it, so that the copies of the pair keep
// talking through the upgrade of one machine after the other: the last
// release's (link version 2, keyed by the site key alone, linkkey.h) or
// the one before it (link version 1, previouslink.h):
// - as a server, a connection from such an address waits for the peer's
//   hello before it sends its own: a hello of an older release gets that
//   release's link, any other this release's;
// - as a client, it opens with this release's link, and where the peer's
//   answer is an older release's hello, the process's next connections
//   to that address speak that link (until one of them is answered with
//   another release's hello);
// - each connection that speaks an older link writes a line; once a
//   connection of this release's link is keyed with the address, the
//   window is over for it in this process, with a line, and the older
//   links are refused there as anywhere else.
// Everywhere else an older release's hello is refused, with a line naming
// its version.

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "ipclink/cipherer.h"
#include "ipclink/connection.h"
#include "ipclink/linkkey.h"
#include "ipclink/previouslink.h"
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
// Versions 1 and 2 are the older releases' links themselves (1: its
// 72-byte hello and its cipher; 2: TLS keyed by the site key alone),
// spoken on every connection, as those releases spoke them.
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
std::uint8_t CCipherer::RefusedPeer() { return kRefusedNone; }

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

// What a process knows of the link each address of the upgrade window
// speaks.
enum class TWindowLink { kUnknown, kPrevious, kKeyOnly, kCurrent };

struct TWindowPeers {
  std::mutex lock;
  std::map<std::uint32_t, TWindowLink> known;
  bool warned = false;  // of an entry of the setting that is no address
};

TWindowPeers& WindowPeers() {
  static TWindowPeers* const peers = new TWindowPeers;  // kept to the end: connection threads may outlive exit
  return *peers;
}

TWindowLink KnownLink(std::uint32_t address) {
  TWindowPeers& w = WindowPeers();
  std::lock_guard<std::mutex> guard(w.lock);
  const auto at = w.known.find(address);
  return at != w.known.end() ? at->second : TWindowLink::kUnknown;
}

// Sets what is known of the address; true where that changed it.
bool SetKnownLink(std::uint32_t address, TWindowLink link) {
  TWindowPeers& w = WindowPeers();
  std::lock_guard<std::mutex> guard(w.lock);
  TWindowLink& k = w.known[address];
  const bool changed = k != link;
  k = link;
  return changed;
}

// Wipes a text that held a key, then empties it.
void WipeText(std::string& text) {
  volatile char* c = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) c[i] = 0;
  text.clear();
}

}  // namespace

// An entry of the setting that is no dotted IPv4 address is left out, with
// a line once.
bool UpgradeWindowNames(std::uint32_t address) {
  const char* v = std::getenv(kUpgradeWindowSetting);
  if (v == nullptr || *v == 0) return false;
  const std::string text = v;
  constexpr char kSeparators[] = ", \t";
  bool named = false;
  for (std::size_t at = text.find_first_not_of(kSeparators); at != std::string::npos;
       at = text.find_first_not_of(kSeparators, at)) {
    const std::size_t end = std::min(text.find_first_of(kSeparators, at), text.size());
    const std::string entry = text.substr(at, end - at);
    at = end;
    w32::in_addr a{};
    if (ParseDottedAddress(entry.c_str(), DWORD(entry.size()), a)) {
      named = named || a.s_addr == address;
      continue;
    }
    TWindowPeers& w = WindowPeers();
    std::lock_guard<std::mutex> guard(w.lock);
    if (!w.warned)
      LinkWarning(std::string("the entry \"") + entry + "\" of " + kUpgradeWindowSetting +
                  " is no IPv4 address (a.b.c.d): left out");
    w.warned = true;
  }
  return named;
}

// A connection with an address of the upgrade window.
struct CDefaultCipherer::TUpgradeWindow {
  std::uint32_t peer = 0;  // network order
  std::string peerText;    // a.b.c.d:port
  bool client = false;
  // A server waits for the peer's hello to choose the link; its end (with
  // the keys) waits with it.
  bool choosing = false;
  TLinkEnd end;
  bool told = false;  // the line of the previous link is written
  ~TUpgradeWindow() { Wipe(); }
  void Wipe() {
    WipeText(end.key);
    WipeText(end.nextKey);
  }
};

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
  previous_.reset();
  if (site_ == nullptr) site_ = std::make_unique<CSiteKeyLink>();
  version_ = end.version;
  return site_->Start(end);
}

bool CDefaultCipherer::StartPreviousLink(const char* siteKey, bool client) {
  site_.reset();
  previous_ = std::make_unique<CPreviousLink>();
  version_ = kLinkPreviousVersion;
  return previous_->Start(siteKey, client);
}

void CDefaultCipherer::Initialize(CConnection* connection) {
  if (connection == nullptr || connection->socket == w32::INVALID_SOCKET) return;
  site_.reset();
  previous_.reset();
  window_.reset();
  version_ = 0;
  peerHelloHave_ = 0;
  givenUp_.clear();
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
    if (end.version == kLinkPreviousVersion) {
      StartPreviousLink(end.key.c_str(), end.client);
      return;
    }
    const std::uint32_t peer = connection->remoteAddress.sin_addr.s_addr;
    if (end.version == kLinkVersion && UpgradeWindowNames(peer)) {
      window_ = std::make_unique<TUpgradeWindow>();
      window_->peer = peer;
      window_->peerText = DottedAddress(peer) + ":" + std::to_string(w32::ntohs(connection->remoteAddress.sin_port));
      window_->client = end.client;
      const TWindowLink known = KnownLink(peer);
      if (!end.client && known != TWindowLink::kCurrent) {
        // The keys are checked now, as the link's start checks them.
        if (!SiteKeyProblem(end.key).empty() || (!end.nextKey.empty() && !SiteKeyProblem(end.nextKey).empty())) {
          StartSiteKeyLink(end);
          return;
        }
        window_->choosing = true;
        window_->end = end;
        version_ = end.version;
        return;
      }
      if (end.client && known == TWindowLink::kPrevious) {
        StartPreviousLink(end.key.c_str(), end.client);
        return;
      }
      if (end.client && known == TWindowLink::kKeyOnly) {
        end.version = kLinkKeyOnlyVersion;
        StartSiteKeyLink(end);
        return;
      }
    }
    StartSiteKeyLink(end);
    return;
  }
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
  if (window_ != nullptr && window_->choosing) return true;
  if (previous_ != nullptr) return previous_->State() != CPreviousLink::TState::kKeyed;
  return site_ != nullptr && site_->State() != CSiteKeyLink::TState::kKeyed;
}

DWORD CDefaultCipherer::TakePeerHello(const std::uint8_t*, DWORD length) { return length; }

bool CDefaultCipherer::Seals() {
  return site_ != nullptr || previous_ != nullptr || (window_ != nullptr && window_->choosing);
}

bool CDefaultCipherer::OpenRecords(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room,
                                   DWORD& made) {
  made = 0;
  const DWORD before = peerHelloHave_;
  // The peer's first bytes are kept: they tell what it speaks.
  if (peerHelloHave_ < kPeerHelloKept) {
    const DWORD n = std::min(length, kPeerHelloKept - peerHelloHave_);
    std::memcpy(peerHello_ + peerHelloHave_, in, n);
    peerHelloHave_ += n;
  }
  if (window_ != nullptr && window_->choosing) {
    // Chosen once the hello shows its version, or shows that it is none.
    const DWORD seen = std::min(peerHelloHave_, kLinkHelloVersionByte);
    if (std::memcmp(peerHello_, kLinkHello, seen) == 0 && peerHelloHave_ <= kLinkHelloVersionByte) return true;
    window_->choosing = false;
    const std::uint8_t theirs = seen == kLinkHelloVersionByte && peerHelloHave_ > kLinkHelloVersionByte &&
                                        std::memcmp(peerHello_, kLinkHello, seen) == 0
                                    ? peerHello_[kLinkHelloVersionByte]
                                    : 0;
    const bool previous = theirs == kLinkPreviousVersion;
    TLinkEnd end = window_->end;
    window_->Wipe();
    if (theirs == kLinkKeyOnlyVersion) end.version = kLinkKeyOnlyVersion;
    const bool started = previous ? StartPreviousLink(end.key.c_str(), false) : StartSiteKeyLink(end);
    WipeText(end.key);
    WipeText(end.nextKey);
    if (!started) {
      NoteWindow();
      return false;
    }
    // The bytes the choice held back (those of earlier reads) come first:
    // they lie apart from out, which may be in's memory.
    std::vector<std::uint8_t> joined(peerHello_, peerHello_ + before);
    joined.insert(joined.end(), in, in + length);
    const bool ok = OpenChosen(joined.data(), DWORD(joined.size()), out, room, made);
    NoteWindow();
    return ok;
  }
  const bool ok = OpenChosen(in, length, out, room, made);
  NoteWindow();
  return ok;
}

bool CDefaultCipherer::OpenChosen(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room,
                                  DWORD& made) {
  if (previous_ != nullptr) return previous_->Open(in, length, out, room, made);
  if (site_ == nullptr) return false;
  const bool awaiting = site_->State() == CSiteKeyLink::TState::kAwaiting;
  const bool ok = site_->Open(in, length, out, room, made);
  // A link keyed by the old key tells that the other end has not the next
  // one yet: once for the peer's address, then folded.
  if (ok && awaiting && site_->OldKeyUsed()) {
    const std::string what = std::string(" keyed by the old site key (") + kSiteKeySetting + "): the " +
                             (client_ ? "server" : "client") + " does not hold " + kNextSiteKeySetting + " yet";
    const std::string head = std::string("site key link ") + (client_ ? "to " : "from ") +
                             DottedAddress(peer_.sin_addr.s_addr);
    LinkNotice(peer_.sin_addr.s_addr, head + what,
               head + ":" + std::to_string(w32::ntohs(peer_.sin_port)) + what);
  }
  return ok;
}

void CDefaultCipherer::GiveUpLink(const std::string& why) {
  // The previous release's link, and a window's choice that waits for the
  // peer's hello, keep the reason here.
  if (site_ != nullptr) site_->GiveUp(why);
  else if (givenUp_.empty()) givenUp_ = why;
}

// What a connection with an address of the upgrade window learnt: a link
// of this release keyed ends the window for the address; an older
// release's hello (link version 1 or 2) in answer to this release's makes
// the next connection to it speak that release's link, and this release's
// hello in answer to an older link the next one this release's.
void CDefaultCipherer::NoteWindow() {
  if (window_ == nullptr || window_->choosing) return;
  const std::uint8_t theirs =
      peerHelloHave_ > kLinkHelloVersionByte && std::memcmp(peerHello_, kLinkHello, kLinkHelloVersionByte) == 0
          ? peerHello_[kLinkHelloVersionByte]
          : 0;
  const std::string toward = std::string(window_->client ? "to " : "from ") + window_->peerText;
  if (site_ != nullptr && version_ == kLinkKeyOnlyVersion) {
    if (site_->State() == CSiteKeyLink::TState::kKeyed && !window_->told) {
      window_->told = true;
      LinkWarning("site key link " + toward + " speaks the previous release's link (link version " +
                  std::to_string(unsigned(kLinkKeyOnlyVersion)) +
                  ", keyed by the site key alone: not bound to the server named), as the upgrade window " +
                  kUpgradeWindowSetting + " names this pair's partner");
    } else if (site_->State() == CSiteKeyLink::TState::kFailed && window_->client && theirs > kLinkKeyOnlyVersion) {
      SetKnownLink(window_->peer, TWindowLink::kUnknown);
    }
    return;
  }
  if (site_ != nullptr) {
    if (site_->State() == CSiteKeyLink::TState::kKeyed) {
      if (SetKnownLink(window_->peer, TWindowLink::kCurrent))
        LinkWarning("site key link " + toward + ": the pair's partner speaks this release's link: the upgrade " +
                    "window is over for it (" + kUpgradeWindowSetting + " can leave it out)");
    } else if (site_->State() == CSiteKeyLink::TState::kFailed && window_->client &&
               (theirs == kLinkPreviousVersion || theirs == kLinkKeyOnlyVersion)) {
      SetKnownLink(window_->peer,
                   theirs == kLinkPreviousVersion ? TWindowLink::kPrevious : TWindowLink::kKeyOnly);
    }
    return;
  }
  if (previous_ == nullptr) return;
  if (previous_->State() == CPreviousLink::TState::kKeyed && !window_->told) {
    window_->told = true;
    LinkWarning("site key link " + toward + " speaks an older release's link (link version " +
                std::to_string(unsigned(kLinkPreviousVersion)) +
                ", enciphered but not authenticated: a change in the wire goes unseen), as the upgrade window " +
                kUpgradeWindowSetting + " names this pair's partner");
  } else if (previous_->State() == CPreviousLink::TState::kFailed && window_->client &&
             theirs >= kLinkKeyOnlyVersion) {
    SetKnownLink(window_->peer, theirs == kLinkKeyOnlyVersion ? TWindowLink::kKeyOnly : TWindowLink::kUnknown);
  }
}

bool CDefaultCipherer::HoldsOpened() {
  if (previous_ != nullptr) return previous_->HoldsOpened();
  return site_ != nullptr && site_->HoldsOpened();
}

bool CDefaultCipherer::SealRecords(const std::uint8_t* data, DWORD length) {
  if (previous_ != nullptr) return previous_->Seal(data, length);
  return site_ != nullptr && site_->Seal(data, length);
}

DWORD CDefaultCipherer::SealedOutput(const std::uint8_t*& bytes) {
  bytes = nullptr;
  if (previous_ != nullptr) return previous_->Output(bytes);
  return site_ != nullptr ? site_->Output(bytes) : 0;
}

void CDefaultCipherer::SealedSent(DWORD n) {
  if (previous_ != nullptr) previous_->OutputSent(n);
  if (site_ != nullptr) site_->OutputSent(n);
}

std::string CDefaultCipherer::LinkFailure() {
  if (!givenUp_.empty() && (site_ == nullptr || site_->Failure().empty()) &&
      (previous_ == nullptr || previous_->Failure().empty()))
    return givenUp_;
  if (previous_ != nullptr) return previous_->Failure();
  return site_ != nullptr ? site_->Failure() : std::string();
}

std::uint8_t CDefaultCipherer::RefusedPeer() {
  if (version_ == 0) return kRefusedNone;
  if (peerHelloHave_ <= kLinkHelloVersionByte || std::memcmp(peerHello_, kLinkHello, kLinkHelloVersionByte) != 0)
    return kRefusedNoHello;
  const std::uint8_t theirs = peerHello_[kLinkHelloVersionByte];
  // The window's previous link met this release's hello: the partner was
  // upgraded, and the next connection speaks this release's link. No
  // refusal.
  if (window_ != nullptr && version_ < kLinkVersion && theirs > version_) return kRefusedNone;
  return theirs < version_ ? kRefusedOlder : theirs > version_ ? kRefusedNewer : kRefusedSame;
}

void CDefaultCipherer::ApplyCipher(bool send, const void* source, void* target, DWORD length) {
  if (site_ != nullptr || previous_ != nullptr || window_ != nullptr) {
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
