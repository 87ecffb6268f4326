// The keys of a connection between two programs of one site: the key
// exchange and the stream cipher that a site key (the setting QK_LINK_KEY,
// the same on every computer of the site) puts in place of the port-keyed
// cipher of the system's wire protocol.
//
// Each end opens the connection with its hello, sent in clear before any
// enciphered byte:
//
//   8 bytes   kLinkHelloMagic ("QKLINK", version 1, 0)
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
// connection and each of its two directions has a keystream of its own
// (both ends add their random values and key shares); a peer without the
// site key derives other keys and reads nothing; whoever recorded a
// connection cannot decipher it later even with the site key (the
// key shares are gone with the connection), and what a recording sends
// again is deciphered by the server under the keys of the new connection,
// into noise. The stream is not authenticated: a peer without the key
// cannot make sense, but one who sits in the wire can flip the bits of a
// record it cannot read (carry the connections through a tunnel where that
// matters).
//
// Ownership: the owner (a cipherer) keeps the exchange for one connection.
// Threads: one at a time (the connection's lock or its thread). Errors: a
// failure of the crypto library, and a peer's hello that is not one (a
// peer that speaks the wire protocol without a site key, or another
// system), leave the exchange refused: it consumes and drops every byte
// received and sends noise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qk/types.h"

namespace vnet {

using qk::DWORD;

inline constexpr DWORD kLinkHelloMagicSize = 8;
inline constexpr std::uint8_t kLinkHelloMagic[kLinkHelloMagicSize] = {'Q', 'K', 'L', 'I', 'N', 'K', 1, 0};
inline constexpr DWORD kLinkRandomSize = 32;
inline constexpr DWORD kLinkShareSize = 32;
inline constexpr DWORD kLinkHelloSize = kLinkHelloMagicSize + kLinkRandomSize + kLinkShareSize;  // 72

class CSiteKeyExchange {
 public:
  enum class TState { kAwaiting, kKeyed, kRefused };

  CSiteKeyExchange();
  ~CSiteKeyExchange();
  CSiteKeyExchange(const CSiteKeyExchange&) = delete;
  CSiteKeyExchange& operator=(const CSiteKeyExchange&) = delete;

  // Makes this end's hello for a new connection (client: the connecting
  // end). The key is kept until the keys are made, then wiped. False, the
  // exchange refused, when the library fails.
  bool Start(const std::string& siteKey, bool client);
  // This end's hello (kLinkHelloSize bytes).
  const std::uint8_t* OwnHello() const;
  // Takes received bytes while the peer's hello is awaited (and drops all
  // once refused); the bytes it consumed, the rest being enciphered.
  DWORD TakePeerHello(const std::uint8_t* data, DWORD length);
  TState State() const { return state_; }
  // Runs the send or the receive keystream over length bytes (source and
  // target may be the same). Before the keys, sending gives noise.
  void Apply(bool send, const void* source, void* target, DWORD length);

 private:
  struct TKeys;
  std::unique_ptr<TKeys> keys_;
  TState state_ = TState::kRefused;
  bool client_ = false;
  std::string siteKey_;
  std::uint8_t own_[kLinkHelloSize] = {};
  std::uint8_t peer_[kLinkHelloSize] = {};
  DWORD peerHave_ = 0;
  void Refuse();
  bool MakeKeys();
};

}  // namespace vnet
