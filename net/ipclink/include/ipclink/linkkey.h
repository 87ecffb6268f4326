// The channel of a site key's connections: TLS 1.3 over the connection's
// byte stream, keyed by the site key (the setting QK_LINK_KEY, the same on
// every computer of the site), in place of the port-keyed cipher of the
// system's wire protocol.
//
// Each end opens the connection with its hello, sent in clear before
// anything else:
//
//   8 bytes   "QKLINK", the link version (kLinkVersion), the number of
//             site keys the sender holds (1, or 2 while the site changes
//             its key; 0: none, from a program without a site key that
//             answers a site key's hello so, and ends the connection)
//
// and then speaks TLS 1.3 through memory buffers (the connection carries
// the bytes), always with an ephemeral key exchange (psk_dhe_ke), in the
// suite TLS_AES_256_GCM_SHA384 and with no certificates (one a peer offers
// is refused). The external pre-shared key is made for the connection's
// server: its identity names the link version, the key (by an id the key
// makes, not the key) and the address the client connected to, and the key
// is the site key's hash keyed with that identity. So every record is
// enciphered and authenticated under keys of that connection only, and
// numbered: a record changed, repeated, dropped, reordered or spliced in
// the wire fails its check and ends the connection, at both ends (the end
// that finds it tells the other with an alert). A peer with another key
// fails the handshake at once, and so does a peer of another link version
// (its hello names it) or one without a site key (it sends no hello).
// Whoever recorded a connection cannot read it later even with the site
// key, and a recording sent again fails the handshake.
//
// The server takes a client only where the address the client connected
// to is this server's: the address the connection reached here, one the
// setting QK_LINK_ALIASES names (a NAT's, a relay's or a tunnel's that
// hands this server its clients), or, for a connection that a process of
// this computer hands on (it comes in on a loopback address: a tunnel's
// far end), one of this computer's own addresses. Any other address is
// another server of the site, which a router, a NAT or a relay put in
// the named one's place: it is refused with the alert access_denied and a
// line at both ends, before anything is carried. Whoever holds the key can
// still take any server's part.
//
// While the site changes its key a program holds the next key beside the
// current one (QK_LINK_KEY_NEXT). A server takes either. A client offers
// the next key first; the TLS library's client offers one external key a
// handshake, so where the server holds only the current one (its alert
// unknown_psk_identity) the client offers that in a second handshake on
// the same connection, which a server expects only from a client whose
// hello counts two keys. A link keyed by the current key while the next
// one is held is one that the site's change has not reached at the other
// end: OldKeyUsed tells it, for the program's log.
//
// The releases before spoke older links, which a program of this release
// refuses with a line naming their version, and speaks only with a pair's
// partner in the upgrade window (see streamcipher.cpp):
// - link version 2 (kLinkKeyOnlyVersion), the last release's: this hello
//   counting no keys, and TLS keyed by the site key alone, not bound to
//   the server named and with one key, its identity "qklink 2" and its
//   pre-shared key the key's base itself. A link started with that
//   version (TLinkEnd::version) speaks it;
// - link version 1, the release before it: a hello of its own of 72 bytes
//   ("QKLINK", version 1, 0, a random value and a key share) and a stream
//   cipher without authentication (previouslink.h); it is recognised by
//   its first 8 bytes.
//
// A site key must be strong enough that nobody guesses it, and the rule
// (SiteKeyProblem) refuses what it can see is not random: a key with a
// blank or a line end (named so), one of other characters than those of
// base64 or of hexadecimal digits, shorter than 22 characters of base64
// (padding left out) or 32 hexadecimal digits, of base64 without a capital,
// a small letter and a digit, + or /, of hexadecimal digits without digits
// and letters, with one character 5 times in a row (6 of hexadecimal
// digits), 5 (6) characters that step one by one up or down within
// digits, capitals or small letters, or a block of 8 characters that
// stands twice. A key that passes is not thereby random (nothing can
// tell): `openssl rand -base64 32` makes one.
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
#include <vector>

#include "qk/types.h"

namespace vnet {

using qk::DWORD;

inline constexpr DWORD kLinkHelloSize = 8;
inline constexpr DWORD kLinkHelloVersionByte = 6;
inline constexpr DWORD kLinkHelloKeysByte = 7;
inline constexpr std::uint8_t kLinkVersion = 3;
inline constexpr std::uint8_t kLinkHello[kLinkHelloSize] = {'Q', 'K', 'L', 'I', 'N', 'K', kLinkVersion, 1};
// The last release's link, keyed by the site key alone.
inline constexpr std::uint8_t kLinkKeyOnlyVersion = 2;
// The link of the release before it: its version and the size of its
// hello.
inline constexpr std::uint8_t kLinkPreviousVersion = 1;
inline constexpr DWORD kLinkPreviousHelloSize = 72;

// The shortest site key, in characters of the base64 alphabet and in
// hexadecimal digits (16 bytes, 128 bits, either way).
inline constexpr std::size_t kSiteKeyMinBase64 = 22;
inline constexpr std::size_t kSiteKeyMinHex = 32;

// The settings of the link: the site key, the next one while the site
// changes its key, and the other addresses clients reach this computer by.
inline constexpr const char* kSiteKeySetting = "QK_LINK_KEY";
inline constexpr const char* kNextSiteKeySetting = "QK_LINK_KEY_NEXT";
inline constexpr const char* kLinkAliasesSetting = "QK_LINK_ALIASES";

// How long a link may take from its connection to its keys.
inline constexpr DWORD kLinkHandshakeMs = 10000;

// Empty for a site key strong enough; else the line that says what the
// key of the setting named needs, or that it holds a blank or a line end
// (it names neither the key nor its length).
std::string SiteKeyProblem(const std::string& siteKey, const char* setting = kSiteKeySetting);
// The same for the link's settings (a key that is absent or empty is
// none; a next key wants a current one, and the aliases dotted IPv4
// addresses): what a program checks as it starts, and refuses to start on.
std::string SiteKeySettingProblem();
// For a program's start: false, the line written to standard error as
// "program: …", where SiteKeySettingProblem finds a problem.
bool SiteKeySettingsHold(const char* program);

// The site keys of the settings (empty: none).
struct TSiteKeys {
  std::string current, next;
};
TSiteKeys SiteKeysOfSettings();
// The addresses of QK_LINK_ALIASES (network order; entries that are no
// dotted IPv4 address are left out: the start refuses them).
std::vector<std::uint32_t> LinkAliasesOfSetting();

// A warning line of the network layer (UTF-8) in the program's event log.
void LinkWarning(const std::string& line);
// A notice that a peer does something again and again (kind, from the
// peer's address in network order): the first is written as a warning,
// the later ones within a minute of the address's last line of that kind
// are counted, and the count goes with the next one after the minute
// (the peer warnings' folding of connection.h: "… (N more times in the
// minute before)"). Any thread.
void LinkNotice(std::uint32_t address, const std::string& kind, const std::string& line);

// Frees the crypto library's state of the calling thread (its random
// generators and its error queue, which a handshake leaves): a thread
// that ran links calls it as its work ends, before it tells its end.
void LinkThreadEnds();

// One end of a new connection.
struct TLinkEnd {
  bool client = false;
  std::string key, nextKey;  // the current key, the next (empty: none)
  // The client's: the address it connected to; the server's: the address
  // the connection reached (network order).
  std::uint32_t address = 0;
  // The server's other addresses (QK_LINK_ALIASES).
  std::vector<std::uint32_t> aliases;
  std::uint8_t version = kLinkVersion;
};

class CSiteKeyLink {
 public:
  enum class TState { kAwaiting, kKeyed, kFailed };

  CSiteKeyLink();
  ~CSiteKeyLink();
  CSiteKeyLink(const CSiteKeyLink&) = delete;
  CSiteKeyLink& operator=(const CSiteKeyLink&) = delete;

  // Starts one end of a new connection: its hello (naming version and how
  // many keys it holds) and, from the client, the first handshake message
  // wait in the output. The keys are hashed at once and not kept. False,
  // the link failed, when a key is too weak or the library fails.
  bool Start(const TLinkEnd& end);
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
  // Ends a link that is not keyed yet for the reason given (its
  // connection's bound ran out); a keyed or failed link is left alone.
  void GiveUp(const std::string& why);
  // Why the link failed (empty while it has not).
  const std::string& Failure() const { return failure_; }
  // Keyed by the current key while this end holds the next one too.
  bool OldKeyUsed() const { return oldKeyUsed_; }

  // The TLS state (the library's callbacks reach it through TLinkAccess).
  struct TTls;

 private:
  friend struct TLinkAccess;
  std::unique_ptr<TTls> tls_;
  TState state_ = TState::kFailed;
  bool client_ = false;
  bool more_ = false;
  bool oldKeyUsed_ = false;
  std::uint8_t version_ = kLinkVersion;
  std::uint8_t peer_[kLinkHelloSize] = {};
  DWORD peerHave_ = 0;
  std::string failure_;
  void Fail(const std::string& why);
  bool TakePeerHello(const std::uint8_t*& in, DWORD& length);
  bool NewTls();
  bool Handshake();
};

}  // namespace vnet
