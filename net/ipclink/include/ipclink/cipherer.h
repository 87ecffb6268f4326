// The cipherer of a connection: enciphers every byte the connection sends
// and deciphers every byte it receives when the option coCipher is set.
//
// A connection hands each outgoing piece to CipherAndStore, which writes it
// enciphered into the target, and each received piece to DecryptInPlace.
// A cipherer that keys itself in a key exchange also gives the connection
// its hello, sent in clear before anything else (OwnHello), and takes the
// peer's from the first bytes received (TakePeerHello) before it deciphers.
// The base class does nothing (its operations are empty); a usable cipherer
// overrides at least CipherAndStore and DecryptInPlace.
//
// CDefaultCipherer is the cipher a connection makes for itself when its
// creator gives none. Without a site key it is the wire protocol's cipher:
// an obfuscation of the stream, not security: its key material is a table
// built into every program of the system, mixed only with the two port
// numbers of the connection, which anyone watching the wire sees. The
// table and the two start indices are a compatibility constant of the wire
// protocol: every build that talks to another must use the same values, so
// they are not a setting. With a site key (the setting QK_LINK_KEY, spoken
// only between the system's own programs) each connection is carried by
// the TLS link of linkkey.h instead: it seals (Seals true), so the
// connection keeps its queues in clear and hands the link what it sends
// as it goes out (SealRecords, then the output) and what it receives as
// it comes in (OpenRecords); a failed link ends the connection. With the
// partner of a synchronised pair that the upgrade window names
// (QK_LINK_UPGRADE_WINDOW, see streamcipher.cpp) the link may be the
// previous release's (previouslink.h), carried the same way.
//
// Objects are made from the storage service (utilkit::StorageNew) and ended
// with ReleaseCipherer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qk/types.h"
#include "w32/winsock.h"

namespace vnet {

using qk::DWORD;

class CConnection;
class CPreviousLink;
class CSiteKeyLink;
struct TLinkEnd;

class CCipherer {
 public:
  DWORD reserved = 0;  // not used by these classes

  CCipherer() = default;
  CCipherer(const CCipherer&) = delete;
  CCipherer& operator=(const CCipherer&) = delete;
  virtual ~CCipherer() = default;

  // Keys the cipher for a connection that has just connected, before the
  // first byte is sent.
  virtual void Initialize(CConnection* connection);
  // Runs the send (send true) or the receive cipher over length bytes from
  // source into target (which may be the same).
  virtual void ApplyCipher(bool send, const void* source, void* target, DWORD length);
  virtual void Done();
  virtual void DecryptInPlace(void* data, DWORD length);
  virtual void SwitchReceiveKeys();
  // Writes length bytes of source, enciphered, into target.
  virtual void CipherAndStore(const void* source, void* target, DWORD length);
  virtual void SwitchSendKeys();
  // The bytes this end sends in clear before anything it enciphers, made by
  // Initialize (bytes: where they lie, while the cipherer lives); 0, none,
  // in the base.
  virtual DWORD OwnHello(const std::uint8_t*& bytes);
  // While true, received bytes go to TakePeerHello before anything is
  // deciphered: the peer's hello has not come whole yet, or the peer gave
  // none and everything it sends is dropped. False in the base.
  virtual bool AwaitsPeerHello();
  // Takes the peer's hello from received bytes: the bytes consumed (the
  // rest are enciphered). Once it is whole the cipher is keyed and
  // AwaitsPeerHello turns false. All of them in the base.
  virtual DWORD TakePeerHello(const std::uint8_t* data, DWORD length);

  // A cipher that seals records (its output is longer than what it is
  // given): the connection then stores what it sends in clear (
  // CipherAndStore copies) and hands it over as it goes out. False in the
  // base. The operations below are for such a cipher; the base's give
  // nothing and fail.
  virtual bool Seals();
  // Takes length received bytes, and writes up to room bytes they opened
  // into out (which may be the same memory): made. False, the link failed
  // (LinkFailure says why), for a record that fails its check, a refused
  // handshake or hello.
  virtual bool OpenRecords(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room, DWORD& made);
  // True while opened bytes wait that a room-full left.
  virtual bool HoldsOpened();
  // Seals length bytes behind the output (false: failed).
  virtual bool SealRecords(const std::uint8_t* data, DWORD length);
  // The bytes that wait for the wire (valid until the next call), and
  // how many of them went.
  virtual DWORD SealedOutput(const std::uint8_t*& bytes);
  virtual void SealedSent(DWORD n);
  // Ends a link whose keys have not come (its bound ran out): the reason
  // is its failure from then on. Nothing in the base.
  virtual void GiveUpLink(const std::string& why);
  // Why the link failed; empty while it has not.
  virtual std::string LinkFailure();
  // How the peer of a link that failed before it was keyed stands to this
  // end, by the hello it sent (TRefusedPeer); kNone in the base.
  virtual std::uint8_t RefusedPeer();
};

// How a peer whose site key link was refused stands to this end: it sent
// no hello of the site's (it has no site key, or is not a program of the
// system), or a hello of an older, the same or a newer link version (the
// same: the handshake failed, another key or bytes changed in the wire).
// The setting of the upgrade window: the addresses (dotted IPv4,
// separated by commas or blanks) of a synchronised pair's partners with
// which this program speaks an older release's link (link version 1 or 2)
// while they run it.
inline constexpr const char* kUpgradeWindowSetting = "QK_LINK_UPGRADE_WINDOW";
// Whether the upgrade window names the address (network order), as the
// setting stands now.
bool UpgradeWindowNames(std::uint32_t address);

enum TRefusedPeer : std::uint8_t { kRefusedNone, kRefusedNoHello, kRefusedOlder, kRefusedSame, kRefusedNewer };

// One direction of the default cipher: 256 state bytes, the two indices
// and two spare bytes (260 bytes).
struct TStreamCipherState {
  std::uint8_t S[256];
  std::uint8_t i;
  std::uint8_t j;
  std::uint8_t spare[2];
};
static_assert(sizeof(TStreamCipherState) == 260);

class CDefaultCipherer : public CCipherer {
 public:
  TStreamCipherState sendState{};
  TStreamCipherState receiveState{};

  CDefaultCipherer();
  ~CDefaultCipherer() override;

  // Does nothing without a connection or when the connection has no
  // socket; otherwise, with a site key (QK_LINK_KEY) set, starts the link
  // (its hello, then TLS) with the keys and aliases of the settings and
  // the connection's addresses, else keys both states from the
  // connection's two ports.
  void Initialize(CConnection* connection) override;
  void ApplyCipher(bool send, const void* source, void* target, DWORD length) override;
  void DecryptInPlace(void* data, DWORD length) override;
  void CipherAndStore(const void* source, void* target, DWORD length) override;
  DWORD OwnHello(const std::uint8_t*& bytes) override;
  bool AwaitsPeerHello() override;
  DWORD TakePeerHello(const std::uint8_t* data, DWORD length) override;
  bool Seals() override;
  bool OpenRecords(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room, DWORD& made) override;
  bool HoldsOpened() override;
  bool SealRecords(const std::uint8_t* data, DWORD length) override;
  DWORD SealedOutput(const std::uint8_t*& bytes) override;
  void SealedSent(DWORD n) override;
  void GiveUpLink(const std::string& why) override;
  std::string LinkFailure() override;
  std::uint8_t RefusedPeer() override;

  // Keys both states from the two port fields of the connection's local
  // and remote addresses, each given as it lies in the address (network
  // byte order, 2 bytes). Both ends of a connection compute the same key,
  // because the product of the two ports is the same at both ends.
  void KeyFromPortFields(const std::uint8_t localPort[2], const std::uint8_t remotePort[2]);
  // Starts the link of a site key for one end of a new connection; the
  // port-keyed states are left alone. False when a key is too weak or the
  // library fails: the link has failed, and the connection carries
  // nothing.
  bool StartSiteKeyLink(const TLinkEnd& end);
  const CSiteKeyLink* SiteKeyLink() const { return site_.get(); }

  // The upgrade window's state of one connection (streamcipher.cpp).
  struct TUpgradeWindow;

 private:
  std::unique_ptr<CSiteKeyLink> site_;          // with a site key
  std::unique_ptr<CPreviousLink> previous_;     // the previous release's link, in its place
  std::unique_ptr<TUpgradeWindow> window_;      // with a partner the upgrade window names
  std::uint8_t version_ = 0;                    // the link version this end speaks (0: none)
  static constexpr DWORD kPeerHelloKept = 8;
  std::uint8_t peerHello_[kPeerHelloKept] = {};  // the first bytes the peer sent
  DWORD peerHelloHave_ = 0;
  // The peer and the end of the link (for its notices).
  w32::sockaddr_in peer_{};
  bool client_ = false;
  std::string givenUp_;  // why a link without its site key link yet was given up
  bool StartPreviousLink(const char* siteKey, bool client);
  bool OpenChosen(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room, DWORD& made);
  void NoteWindow();
};

// The built-in key table (64 bytes) and the two start indices of the
// default cipher: a compatibility constant of the wire protocol.
inline constexpr DWORD kStreamKeyTableSize = 64;
extern const std::uint8_t kStreamKeyTable[kStreamKeyTableSize];
extern const std::uint8_t kStreamStartI;
extern const std::uint8_t kStreamStartJ;

// A new default cipherer from the storage service.
CCipherer* NewDefaultCipherer();
// Done, destructor and release of a cipherer made from the storage
// service; a null pointer is left alone.
void ReleaseCipherer(CCipherer* cipherer);

}  // namespace vnet
