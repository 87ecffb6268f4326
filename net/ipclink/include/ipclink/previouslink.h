// The link of a site key's connections as the previous release spoke it,
// kept for one use: a site that upgrades a synchronised pair speaks it
// with the partner that still runs that release, for the length of the
// upgrade (the upgrade window of streamcipher.cpp, QK_LINK_UPGRADE_WINDOW),
// so that the upgraded copy takes the section's values before it serves.
//
// Each end opens the connection with its hello, sent in clear before any
// enciphered byte:
//
//   8 bytes   "QKLINK", version 1 (kLinkPreviousVersion), 0
//   32 bytes  a random value of this end's own
//   32 bytes  this end's X25519 key share, made for this connection only
//
// Once both hellos are known the keys follow the key schedule of TLS 1.3
// with a pre-shared key and an ephemeral Diffie-Hellman exchange
// (psk_dhe_ke), with SHA-256 and labels of this system's own:
//
//   early     = HKDF-Extract(0, site key)
//   handshake = HKDF-Extract(Derive(early, "derived", ""), X25519 secret)
//   client's  = Derive(handshake, "c ap traffic", client hello, server hello)
//   server's  = Derive(handshake, "s ap traffic", client hello, server hello)
//
// and each direction enciphers with AES-256 in counter mode under the key
// and the first counter block expanded from its own secret. So every
// connection has keys of its own, and a peer without the site key reads
// nothing; but the stream is not authenticated: whoever stands in the
// wire can flip bits of what it cannot read, unseen. That is why this
// release speaks it only inside the window, and only with the partner the
// window names.
//
// It offers what the link of linkkey.h offers to the connection (Open,
// Seal, the output): the connection carries it as a sealing cipher. A
// record here is what was given, of the same length.
//
// Ownership: the owner (a cipherer) keeps the link of one connection.
// Threads: one at a time (the connection's lock). Errors: a failure of the
// library, a peer's hello that is none or of another version, a key share
// of low order leave the link failed for good: Failure says why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ipclink/linkkey.h"
#include "qk/types.h"

namespace vnet {

using qk::DWORD;

inline constexpr DWORD kPreviousLinkRandomSize = 32;
inline constexpr DWORD kPreviousLinkShareSize = 32;
static_assert(kLinkHelloSize + kPreviousLinkRandomSize + kPreviousLinkShareSize == kLinkPreviousHelloSize);

class CPreviousLink {
 public:
  enum class TState { kAwaiting, kKeyed, kFailed };

  CPreviousLink();
  ~CPreviousLink();
  CPreviousLink(const CPreviousLink&) = delete;
  CPreviousLink& operator=(const CPreviousLink&) = delete;

  // Starts one end of a new connection (client: the connecting end): its
  // hello waits in the output. The key is kept until the keys are made,
  // then wiped. False, the link failed, when the library fails.
  bool Start(const std::string& siteKey, bool client);
  TState State() const { return state_; }
  // Takes length received bytes (in): the peer's hello first, then the
  // enciphered stream, whose clear bytes go to out (which may be in's
  // memory), up to room: made. False once the link has failed.
  bool Open(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room, DWORD& made);
  // True when Open stopped at its room and holds more to give.
  bool HoldsOpened() const { return !held_.empty(); }
  // Enciphers length bytes behind the output. False before the keys or
  // once failed.
  bool Seal(const std::uint8_t* data, DWORD length);
  // The bytes that wait to go to the peer, in order (valid until the next
  // call of the link); OutputSent drops the first n of them.
  DWORD Output(const std::uint8_t*& bytes);
  void OutputSent(DWORD n);
  const std::string& Failure() const { return failure_; }
  // The link version the peer's hello named, once its first 7 bytes came
  // (0 before, or where the peer's first bytes are no hello).
  std::uint8_t PeerVersion() const;

 private:
  struct TKeys;
  std::unique_ptr<TKeys> keys_;
  TState state_ = TState::kFailed;
  bool client_ = false;
  std::string siteKey_;
  std::uint8_t own_[kLinkPreviousHelloSize] = {};
  std::uint8_t peer_[kLinkPreviousHelloSize] = {};
  DWORD peerHave_ = 0;
  std::vector<std::uint8_t> output_;  // for the peer, from sent_ on
  std::size_t sent_ = 0;
  std::vector<std::uint8_t> held_;  // opened, beyond the last room
  std::string failure_;
  void Fail(const std::string& why);
  bool MakeKeys();
  bool Apply(bool send, const std::uint8_t* in, std::uint8_t* out, DWORD length);
};

}  // namespace vnet
