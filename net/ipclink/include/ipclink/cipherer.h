// The cipherer of a connection: enciphers every byte the connection sends
// and deciphers every byte it receives when the option coCipher is set.
//
// A connection hands each outgoing piece to CipherAndStore, which writes it
// enciphered into the target, and each received piece to DecryptInPlace.
// The base class does nothing (its operations are empty); a usable cipherer
// overrides at least these two.
//
// CDefaultCipherer is the cipher a connection makes for itself when its
// creator gives none. It is an obfuscation of the stream, not security: its
// key material is a table built into every program of the system, mixed
// only with the two port numbers of the connection, which anyone watching
// the wire sees. The table and the two start indices are a compatibility
// constant of the wire protocol: every build that talks to another must use
// the same values, so they are not a setting.
//
// Objects are made from the storage service (utilkit::StorageNew) and ended
// with ReleaseCipherer.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace vnet {

using qk::DWORD;

class CConnection;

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
};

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

  // Does nothing without a connection or when the connection has no
  // socket; otherwise keys both states from the site key (QK_LINK_KEY)
  // where it is set, else from the connection's two ports.
  void Initialize(CConnection* connection) override;
  void ApplyCipher(bool send, const void* source, void* target, DWORD length) override;
  void DecryptInPlace(void* data, DWORD length) override;
  void CipherAndStore(const void* source, void* target, DWORD length) override;

  // Keys both states from the two port fields of the connection's local
  // and remote addresses, each given as it lies in the address (network
  // byte order, 2 bytes). Both ends of a connection compute the same key,
  // because the product of the two ports is the same at both ends.
  void KeyFromPortFields(const std::uint8_t localPort[2], const std::uint8_t remotePort[2]);
  // Keys both states from a site key (its first 32 characters) alone: the
  // ports are left out, so the ends agree whatever ports each sees.
  void KeyFromSiteKey(const char* siteKey);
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
