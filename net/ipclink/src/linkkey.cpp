// The key exchange and the stream cipher of a site key's connections (see
// ipclink/linkkey.h), over the crypto library: its random generator,
// X25519, HKDF with SHA-256 and AES-256 in counter mode.

#include "ipclink/linkkey.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vnet {

namespace {

constexpr DWORD kLinkHashSize = 32;  // SHA-256
constexpr DWORD kLinkKeySize = 32;   // AES-256
constexpr DWORD kLinkIvSize = 16;    // the first counter block
// Every label of the key schedule starts so, as TLS 1.3's start with
// "tls13 ": keys of this system are never those of another protocol.
constexpr char kLinkLabelPrefix[] = "qklink ";
constexpr char kLinkDerivedLabel[] = "derived";
constexpr char kLinkClientLabel[] = "c ap traffic";
constexpr char kLinkServerLabel[] = "s ap traffic";
constexpr char kLinkKeyLabel[] = "key";
constexpr char kLinkIvLabel[] = "iv";

using TLinkSecret = std::array<std::uint8_t, kLinkHashSize>;

struct TLinkKdfDeleter {
  void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
};
struct TLinkPkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct TLinkPkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct TLinkCipherDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using TLinkPkey = std::unique_ptr<EVP_PKEY, TLinkPkeyDeleter>;

// One HKDF step: extract (salt, key material) or expand (secret, info).
bool LinkHkdf(int mode, const std::uint8_t* key, std::size_t keySize, const std::uint8_t* saltOrInfo,
              std::size_t saltOrInfoSize, std::uint8_t* out, std::size_t outSize) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
  if (kdf == nullptr) return false;
  std::unique_ptr<EVP_KDF_CTX, TLinkKdfDeleter> ctx(EVP_KDF_CTX_new(kdf));
  EVP_KDF_free(kdf);
  if (ctx == nullptr) return false;
  char digest[] = "SHA256";
  OSSL_PARAM params[5];
  int n = 0;
  params[n++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
  params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(key), keySize);
  params[n++] = OSSL_PARAM_construct_octet_string(
      mode == EVP_KDF_HKDF_MODE_EXTRACT_ONLY ? OSSL_KDF_PARAM_SALT : OSSL_KDF_PARAM_INFO,
      const_cast<std::uint8_t*>(saltOrInfo), saltOrInfoSize);
  params[n] = OSSL_PARAM_construct_end();
  return EVP_KDF_derive(ctx.get(), out, outSize, params) == 1;
}

bool LinkExtract(const std::uint8_t* salt, std::size_t saltSize, const std::uint8_t* material, std::size_t materialSize,
                 TLinkSecret& out) {
  // An absent salt, and empty key material, is a string of zeros of the
  // hash's length (RFC 5869, RFC 8446).
  static const std::uint8_t zeros[kLinkHashSize] = {};
  if (saltSize == 0) {
    salt = zeros;
    saltSize = sizeof zeros;
  }
  if (materialSize == 0) {
    material = zeros;
    materialSize = sizeof zeros;
  }
  return LinkHkdf(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, material, materialSize, salt, saltSize, out.data(), out.size());
}

// HKDF-Expand-Label of TLS 1.3 (RFC 8446, 7.1) with this system's prefix.
bool LinkExpandLabel(const TLinkSecret& secret, const char* label, const std::uint8_t* context, std::size_t contextSize,
                     std::uint8_t* out, std::size_t outSize) {
  std::vector<std::uint8_t> info;
  const std::size_t labelSize = sizeof kLinkLabelPrefix - 1 + std::strlen(label);
  info.push_back(static_cast<std::uint8_t>(outSize >> 8));
  info.push_back(static_cast<std::uint8_t>(outSize));
  info.push_back(static_cast<std::uint8_t>(labelSize));
  info.insert(info.end(), kLinkLabelPrefix, kLinkLabelPrefix + sizeof kLinkLabelPrefix - 1);
  info.insert(info.end(), label, label + std::strlen(label));
  info.push_back(static_cast<std::uint8_t>(contextSize));
  info.insert(info.end(), context, context + contextSize);
  return LinkHkdf(EVP_KDF_HKDF_MODE_EXPAND_ONLY, secret.data(), secret.size(), info.data(), info.size(), out, outSize);
}

bool LinkSha256(const std::uint8_t* a, std::size_t aSize, const std::uint8_t* b, std::size_t bSize, TLinkSecret& out) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  if (md == nullptr) return false;
  unsigned int size = 0;
  const bool ok = EVP_DigestInit_ex(md, EVP_sha256(), nullptr) == 1 &&
                  (aSize == 0 || EVP_DigestUpdate(md, a, aSize) == 1) &&
                  (bSize == 0 || EVP_DigestUpdate(md, b, bSize) == 1) &&
                  EVP_DigestFinal_ex(md, out.data(), &size) == 1 && size == kLinkHashSize;
  EVP_MD_CTX_free(md);
  return ok;
}

// A direction's cipher from its traffic secret.
std::unique_ptr<EVP_CIPHER_CTX, TLinkCipherDeleter> LinkDirectionCipher(const TLinkSecret& traffic) {
  std::uint8_t key[kLinkKeySize], iv[kLinkIvSize];
  std::unique_ptr<EVP_CIPHER_CTX, TLinkCipherDeleter> ctx(EVP_CIPHER_CTX_new());
  const bool ok = ctx != nullptr && LinkExpandLabel(traffic, kLinkKeyLabel, nullptr, 0, key, sizeof key) &&
                  LinkExpandLabel(traffic, kLinkIvLabel, nullptr, 0, iv, sizeof iv) &&
                  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key, iv) == 1;
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(iv, sizeof iv);
  if (!ok) ctx.reset();
  return ctx;
}

}  // namespace

struct CSiteKeyExchange::TKeys {
  EVP_PKEY* share = nullptr;  // this end's X25519 key, until the keys are made
  EVP_CIPHER_CTX* send = nullptr;
  EVP_CIPHER_CTX* receive = nullptr;
  TKeys() = default;
  TKeys(const TKeys&) = delete;
  TKeys& operator=(const TKeys&) = delete;
  ~TKeys() { Clear(); }
  void Clear() {
    EVP_PKEY_free(share);
    EVP_CIPHER_CTX_free(send);
    EVP_CIPHER_CTX_free(receive);
    share = nullptr;
    send = receive = nullptr;
  }
};

CSiteKeyExchange::CSiteKeyExchange() : keys_(std::make_unique<TKeys>()) {
  // The library is set up once, without its clean-up at the program's
  // exit: connection threads may still be keying as a program ends, and
  // the clean-up would free what they use under them. What it holds is
  // the process's until the end.
  static const bool started = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  (void)started;
}

CSiteKeyExchange::~CSiteKeyExchange() { Refuse(); }

void CSiteKeyExchange::Refuse() {
  state_ = TState::kRefused;
  keys_->Clear();
  OPENSSL_cleanse(siteKey_.data(), siteKey_.size());
  siteKey_.clear();
}

bool CSiteKeyExchange::Start(const std::string& siteKey, bool client) {
  Refuse();
  client_ = client;
  peerHave_ = 0;
  keys_->share = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
  std::size_t shareSize = kLinkShareSize;
  std::memcpy(own_, kLinkHelloMagic, kLinkHelloMagicSize);
  if (keys_->share == nullptr || RAND_bytes(own_ + kLinkHelloMagicSize, int(kLinkRandomSize)) != 1 ||
      EVP_PKEY_get_raw_public_key(keys_->share, own_ + kLinkHelloMagicSize + kLinkRandomSize, &shareSize) != 1 ||
      shareSize != kLinkShareSize) {
    Refuse();
    return false;
  }
  siteKey_ = siteKey;
  state_ = TState::kAwaiting;
  return true;
}

const std::uint8_t* CSiteKeyExchange::OwnHello() const { return own_; }

DWORD CSiteKeyExchange::TakePeerHello(const std::uint8_t* data, DWORD length) {
  if (state_ == TState::kRefused) return length;
  if (state_ == TState::kKeyed) return 0;
  const DWORD n = std::min(length, kLinkHelloSize - peerHave_);
  std::memcpy(peer_ + peerHave_, data, n);
  peerHave_ += n;
  // A peer that does not open with a hello is none of the site's: it is
  // known by its first bytes.
  if (std::memcmp(peer_, kLinkHelloMagic, std::min(peerHave_, kLinkHelloMagicSize)) != 0) {
    Refuse();
    return length;
  }
  if (peerHave_ < kLinkHelloSize) return n;
  if (!MakeKeys()) {
    Refuse();
    return length;
  }
  return n;
}

bool CSiteKeyExchange::MakeKeys() {
  TLinkPkey peerShare(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_ + kLinkHelloMagicSize + kLinkRandomSize,
                                                  kLinkShareSize));
  if (peerShare == nullptr) return false;
  std::uint8_t shared[kLinkShareSize] = {};
  std::size_t sharedSize = sizeof shared;
  {
    std::unique_ptr<EVP_PKEY_CTX, TLinkPkeyCtxDeleter> derive(EVP_PKEY_CTX_new(keys_->share, nullptr));
    if (derive == nullptr || EVP_PKEY_derive_init(derive.get()) != 1 ||
        EVP_PKEY_derive_set_peer(derive.get(), peerShare.get()) != 1 ||
        EVP_PKEY_derive(derive.get(), shared, &sharedSize) != 1 || sharedSize != sizeof shared)
      return false;
  }
  // A share of low order gives the secret zero, which anyone knows.
  static const std::uint8_t zeros[kLinkShareSize] = {};
  if (CRYPTO_memcmp(shared, zeros, sizeof shared) == 0) return false;
  const std::uint8_t* clientHello = client_ ? own_ : peer_;
  const std::uint8_t* serverHello = client_ ? peer_ : own_;
  TLinkSecret empty{}, transcript{}, early{}, derived{}, handshake{}, clientTraffic{}, serverTraffic{};
  bool ok = LinkSha256(nullptr, 0, nullptr, 0, empty) &&
            LinkSha256(clientHello, kLinkHelloSize, serverHello, kLinkHelloSize, transcript) &&
            LinkExtract(nullptr, 0, reinterpret_cast<const std::uint8_t*>(siteKey_.data()), siteKey_.size(), early) &&
            LinkExpandLabel(early, kLinkDerivedLabel, empty.data(), empty.size(), derived.data(), derived.size()) &&
            LinkExtract(derived.data(), derived.size(), shared, sizeof shared, handshake) &&
            LinkExpandLabel(handshake, kLinkClientLabel, transcript.data(), transcript.size(), clientTraffic.data(),
                            clientTraffic.size()) &&
            LinkExpandLabel(handshake, kLinkServerLabel, transcript.data(), transcript.size(), serverTraffic.data(),
                            serverTraffic.size());
  if (ok) {
    keys_->send = LinkDirectionCipher(client_ ? clientTraffic : serverTraffic).release();
    keys_->receive = LinkDirectionCipher(client_ ? serverTraffic : clientTraffic).release();
    ok = keys_->send != nullptr && keys_->receive != nullptr;
  }
  for (TLinkSecret* s : {&early, &derived, &handshake, &clientTraffic, &serverTraffic}) OPENSSL_cleanse(s->data(), s->size());
  OPENSSL_cleanse(shared, sizeof shared);
  if (!ok) return false;
  // The key share and the site key are no longer needed.
  EVP_PKEY_free(keys_->share);
  keys_->share = nullptr;
  OPENSSL_cleanse(siteKey_.data(), siteKey_.size());
  siteKey_.clear();
  state_ = TState::kKeyed;
  return true;
}

void CSiteKeyExchange::Apply(bool send, const void* source, void* target, DWORD length) {
  EVP_CIPHER_CTX* ctx = state_ == TState::kKeyed ? (send ? keys_->send : keys_->receive) : nullptr;
  const auto* in = static_cast<const unsigned char*>(source);
  auto* out = static_cast<unsigned char*>(target);
  // In pieces the library's int length can hold.
  constexpr DWORD kPiece = 1u << 30;
  for (DWORD done = 0; done < length;) {
    const int n = int(std::min(length - done, kPiece));
    int made = 0;
    if (ctx == nullptr || EVP_EncryptUpdate(ctx, out + done, &made, in + done, n) != 1 || made != n) {
      // No keys (yet, or any more): nothing of the source may go out.
      if (RAND_bytes(out + done, n) != 1) std::memset(out + done, 0, std::size_t(n));
    }
    done += DWORD(n);
  }
}

}  // namespace vnet
