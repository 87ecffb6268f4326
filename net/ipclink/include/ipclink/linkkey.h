// The channel of a site key's connections: TLS 1.3 over the connection's
// byte stream, keyed by the site key (the setting QK_LINK_KEY, the same on
// every computer of the site), in place of the port-keyed cipher of the
// system's wire protocol.
//
// Each end opens the connection with its hello, sent in clear before
// anything else:
//
//   8 bytes   "QKLINK", the link version (kLinkVersion), 0
//
// and then speaks TLS 1.3 through memory buffers (the connection carries
// the bytes): the site key, hashed, is the external pre-shared key of the
// handshake (its identity names the link version), always with an
// ephemeral key exchange (psk_dhe_ke), in the suite TLS_AES_256_GCM_SHA384
// and with no certificates (one a peer offers is refused). So every record
// is enciphered and authenticated under keys of that connection only, and
// numbered: a record changed, repeated, dropped, reordered or spliced in
// the wire fails its check and ends the connection, at both ends (the end
// that finds it tells the other with an alert). A peer with another key
// fails the handshake at once, and so does a peer of another link version
// (its hello names it) or one without a site key (it sends no hello).
// Whoever recorded a connection cannot read it later even with the site
// key, and a recording sent again fails the handshake.
//
// The previous release opened with a hello of its own of 72 bytes
// ("QKLINK", version 1, 0, a random value and a key share) and a stream
// cipher without authentication; it is recognised by its first 8 bytes
// and refused with a line naming it.
//
// A site key must be strong enough that nobody guesses it: at least 22
// characters of the base64 alphabet with two kinds of characters among
// capitals, small letters and digits (or 32 hexadecimal digits with
// letters and digits), which hold 128 bits where the key comes from a
// random source, as `openssl rand -base64 32` makes one (SiteKeyProblem).
// A word or a phrase, which is of one kind, is refused however long; a
// key that passes is not thereby random (nothing can tell), it only
// cannot be one of the weak keys the rule knows.
//
// Ownership: the owner (a cipherer) keeps the link of one connection.
// Threads: one at a time (the connection's lock). Errors: a failure of the
// library, a peer's hello that is none or of another version, a failed
// handshake or record leave the link failed for good: Failure says why,
// and what is left of the output (an alert) is for the peer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qk/types.h"

namespace vnet {

using qk::DWORD;

inline constexpr DWORD kLinkHelloSize = 8;
inline constexpr DWORD kLinkHelloVersionByte = 6;
inline constexpr std::uint8_t kLinkVersion = 2;
inline constexpr std::uint8_t kLinkHello[kLinkHelloSize] = {'Q', 'K', 'L', 'I', 'N', 'K', kLinkVersion, 0};
// The previous release's link: its version and the size of its hello.
inline constexpr std::uint8_t kLinkPreviousVersion = 1;
inline constexpr DWORD kLinkPreviousHelloSize = 72;

// The shortest site key, in characters of the base64 alphabet and in
// hexadecimal digits (16 bytes, 128 bits, either way).
inline constexpr std::size_t kSiteKeyMinBase64 = 22;
inline constexpr std::size_t kSiteKeyMinHex = 32;

// The setting of the site key.
inline constexpr const char* kSiteKeySetting = "QK_LINK_KEY";

// Empty for a site key strong enough; else the line that says what a site
// key needs (it names neither the key nor its length).
std::string SiteKeyProblem(const std::string& siteKey);
// The same for the setting (empty where it is absent or empty): what a
// program checks as it starts, and refuses to start on.
std::string SiteKeySettingProblem();

// A warning line of the network layer (UTF-8) in the program's event log.
void LinkWarning(const std::string& line);

// Frees the crypto library's state of the calling thread (its random
// generators and its error queue, which a handshake leaves): a thread
// that ran links calls it as its work ends, before it tells its end.
void LinkThreadEnds();

class CSiteKeyLink {
 public:
  enum class TState { kAwaiting, kKeyed, kFailed };

  CSiteKeyLink();
  ~CSiteKeyLink();
  CSiteKeyLink(const CSiteKeyLink&) = delete;
  CSiteKeyLink& operator=(const CSiteKeyLink&) = delete;

  // Starts one end of a new connection (client: the connecting end): its
  // hello (naming version) and, from the client, the first handshake
  // message wait in the output. The key is hashed at once and not kept.
  // False, the link failed, when the key is too weak or the library fails.
  bool Start(const std::string& siteKey, bool client, std::uint8_t version = kLinkVersion);
  TState State() const { return state_; }
  // Takes length received bytes (in), then writes up to room bytes of what
  // the records held into out (which may be in's memory): made. False once
  // the link has failed.
  bool Open(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room, DWORD& made);
  // True when Open stopped at its room and holds more to give.
  bool HoldsOpened() const { return more_; }
  // Seals length bytes in records, behind the output. False once failed.
  bool Seal(const std::uint8_t* data, DWORD length);
  // The bytes that wait to go to the peer, in order (bytes: valid until
  // the next call of the link); OutputSent drops the first n of them.
  DWORD Output(const std::uint8_t*& bytes);
  void OutputSent(DWORD n);
  // Why the link failed (empty while it has not).
  const std::string& Failure() const { return failure_; }

  // The TLS state (the library's callbacks reach it through TLinkAccess).
  struct TTls;

 private:
  friend struct TLinkAccess;
  std::unique_ptr<TTls> tls_;
  TState state_ = TState::kFailed;
  bool client_ = false;
  bool more_ = false;
  std::uint8_t version_ = kLinkVersion;
  std::uint8_t peer_[kLinkHelloSize] = {};
  DWORD peerHave_ = 0;
  std::string failure_;
  void Fail(const std::string& why);
  bool TakePeerHello(const std::uint8_t*& in, DWORD& length);
  bool Handshake();
};

}  // namespace vnet
