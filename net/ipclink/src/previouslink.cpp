// The previous release's link of a site key's connections (see
// ipclink/previouslink.h), over the crypto library: its random generator,
// X25519, HKDF with SHA-256 and AES-256 in counter mode.

#include "ipclink/previouslink.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vnet {

namespace {

constexpr DWORD kHashSize = 32;  // SHA-256
constexpr DWORD kKeySize = 32;   // AES-256
constexpr DWORD kIvSize = 16;    // the first counter block
// Every label of the key schedule starts so, as TLS 1.3's start with
// "tls13 ": keys of this system are never those of another protocol.
constexpr char kLabelPrefix[] = "qklink ";
// These labels go into the derived keys, so changing a single letter gives keys that no longer
// match the peer's.
constexpr char kDerivedLabel[] = "derived";
constexpr char kClientLabel[] = "c ap traffic";
constexpr char kServerLabel[] = "s ap traffic";
constexpr char kKeyLabel[] = "key";
constexpr char kIvLabel[] = "iv";
// In the hello the random bytes follow the first kLinkHelloSize bytes, and the X25519 share
// follows the random bytes. The same offset reads the peer's share in MakeKeys.
constexpr DWORD kShareAt = kLinkHelloSize + kPreviousLinkRandomSize;
// What a hello opens with, before its version byte.
constexpr DWORD kMagicSize = kLinkHelloVersionByte;

using TSecret = std::array<std::uint8_t, kHashSize>;

struct TKdfDeleter {
  void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
};
struct TPkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct TPkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct TCipherDeleter {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One HKDF step: extract (salt, key material) or expand (secret, info).
bool Hkdf(int mode, const std::uint8_t* key, std::size_t keySize, const std::uint8_t* saltOrInfo,
          std::size_t saltOrInfoSize, std::uint8_t* out, std::size_t outSize) {
  // A context keeps its own reference to the algorithm, so the fetched one is released right after
  // the context is made, before the null check can return.
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
  if (kdf == nullptr) return false;
  std::unique_ptr<EVP_KDF_CTX, TKdfDeleter> ctx(EVP_KDF_CTX_new(kdf));
  EVP_KDF_free(kdf);
  if (ctx == nullptr) return false;
  // The parameters hold pointers, not copies: mode, digest and the caller's buffers must stay
  // alive until EVP_KDF_derive returns. The array is not const because the constructor takes a
  // char*.
  char digest[] = "SHA256";
  // Four parameters and the end marker fill the array exactly; a further parameter needs a larger
  // one.
  OSSL_PARAM params[5];
  int n = 0;
  params[n++] = OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode);
  // A size of 0 has the library measure the string itself.
  params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
  params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(key), keySize);
  params[n++] = OSSL_PARAM_construct_octet_string(
      mode == EVP_KDF_HKDF_MODE_EXTRACT_ONLY ? OSSL_KDF_PARAM_SALT : OSSL_KDF_PARAM_INFO,
      const_cast<std::uint8_t*>(saltOrInfo), saltOrInfoSize);
  params[n] = OSSL_PARAM_construct_end();
  return EVP_KDF_derive(ctx.get(), out, outSize, params) == 1;
}

bool Extract(const std::uint8_t* salt, std::size_t saltSize, const std::uint8_t* material, std::size_t materialSize,
             TSecret& out) {
  // An absent salt, and empty key material, is a string of zeros of the
  // hash's length (RFC 5869, RFC 8446).
  static const std::uint8_t zeros[kHashSize] = {};
  if (saltSize == 0) {
    salt = zeros;
    saltSize = sizeof zeros;
  }
  if (materialSize == 0) {
    material = zeros;
    materialSize = sizeof zeros;
  }
  return Hkdf(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, material, materialSize, salt, saltSize, out.data(), out.size());
}

// HKDF-Expand-Label of TLS 1.3 (RFC 8446, 7.1) with this system's prefix.
bool ExpandLabel(const TSecret& secret, const char* label, const std::uint8_t* context, std::size_t contextSize,
                 std::uint8_t* out, std::size_t outSize) {
  // The info is the output size (2 bytes, high byte first), the label's size (1 byte), prefix and
  // label, the context's size (1 byte) and the context. For "key" with 32 bytes of output that is
  // 00 20, 0a (7 + 3 letters), "qklink key", 00: 14 bytes. One byte for each of the two sizes
  // limits the full label and the context to 255 bytes.
  std::vector<std::uint8_t> info;
  const std::size_t labelSize = sizeof kLabelPrefix - 1 + std::strlen(label);
  info.push_back(static_cast<std::uint8_t>(outSize >> 8));
  info.push_back(static_cast<std::uint8_t>(outSize));
  info.push_back(static_cast<std::uint8_t>(labelSize));
  info.insert(info.end(), kLabelPrefix, kLabelPrefix + sizeof kLabelPrefix - 1);
  info.insert(info.end(), label, label + std::strlen(label));
  info.push_back(static_cast<std::uint8_t>(contextSize));
  info.insert(info.end(), context, context + contextSize);
  return Hkdf(EVP_KDF_HKDF_MODE_EXPAND_ONLY, secret.data(), secret.size(), info.data(), info.size(), out, outSize);
}

// Hashes a followed by b as one message. A part of size 0 is skipped, so its pointer may be null;
// with both empty the result is the hash of the empty string, which MakeKeys uses as a context.
bool Sha256(const std::uint8_t* a, std::size_t aSize, const std::uint8_t* b, std::size_t bSize, TSecret& out) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  if (md == nullptr) return false;
  unsigned int size = 0;
  const bool ok = EVP_DigestInit_ex(md, EVP_sha256(), nullptr) == 1 &&
                  (aSize == 0 || EVP_DigestUpdate(md, a, aSize) == 1) &&
                  (bSize == 0 || EVP_DigestUpdate(md, b, bSize) == 1) &&
                  EVP_DigestFinal_ex(md, out.data(), &size) == 1 && size == kHashSize;
  EVP_MD_CTX_free(md);
  return ok;
}

// A direction's cipher from its traffic secret.
std::unique_ptr<EVP_CIPHER_CTX, TCipherDeleter> DirectionCipher(const TSecret& traffic) {
  std::uint8_t key[kKeySize], iv[kIvSize];
  std::unique_ptr<EVP_CIPHER_CTX, TCipherDeleter> ctx(EVP_CIPHER_CTX_new());
  // Counter mode XORs the same key stream in both directions, so the encrypting setup serves for
  // receiving too. The context keeps its place in that stream between calls, which is why each
  // direction has one context for the whole connection.
  const bool ok = ctx != nullptr && ExpandLabel(traffic, kKeyLabel, nullptr, 0, key, sizeof key) &&
                  ExpandLabel(traffic, kIvLabel, nullptr, 0, iv, sizeof iv) &&
                  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key, iv) == 1;
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(iv, sizeof iv);
  // The caller sees any failure as a null pointer, never as a context without a key.
  if (!ok) ctx.reset();
  return ctx;
}

}  // namespace

// Owns its three raw pointers, so copying is ruled out. Clear may run repeatedly: the library's
// free functions accept null and the pointers are reset afterwards.
struct CPreviousLink::TKeys {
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

// keys_ is there from the start because Start and Fail use it without checking.
CPreviousLink::CPreviousLink() : keys_(std::make_unique<TKeys>()) {}

CPreviousLink::~CPreviousLink() {
  keys_->Clear();
  OPENSSL_cleanse(siteKey_.data(), siteKey_.size());
}

void CPreviousLink::Fail(const std::string& why) {
  // The first reason stays: a later Fail on a link that has already failed does not overwrite it.
  if (state_ != TState::kFailed || failure_.empty()) failure_ = why;
  state_ = TState::kFailed;
  keys_->Clear();
  held_.clear();
  // The bytes are wiped before clear(), which only sets the length to zero and would leave the key
  // in memory.
  OPENSSL_cleanse(siteKey_.data(), siteKey_.size());
  siteKey_.clear();
}

// Brings the link back to its first state, whatever happened before, and queues this end's hello.
// The reset comes before the key is checked, so that a refusal is recorded as this start's own
// reason.
bool CPreviousLink::Start(const std::string& siteKey, bool client) {
  keys_->Clear();
  failure_.clear();
  state_ = TState::kAwaiting;
  client_ = client;
  peerHave_ = 0;
  output_.clear();
  sent_ = 0;
  held_.clear();
  if (std::string why = SiteKeyProblem(siteKey); !why.empty()) {
    Fail(why);
    return false;
  }
  keys_->share = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
  // The size goes in as the room at kShareAt and comes back as the bytes written, hence the
  // comparison after the call.
  std::size_t shareSize = kPreviousLinkShareSize;
  std::memcpy(own_, kLinkHello, kLinkHelloSize);
  own_[kLinkHelloVersionByte] = kLinkPreviousVersion;
  own_[kLinkHelloKeysByte] = 0;  // that release's hello ends with a zero
  if (keys_->share == nullptr || RAND_bytes(own_ + kLinkHelloSize, int(kPreviousLinkRandomSize)) != 1 ||
      EVP_PKEY_get_raw_public_key(keys_->share, own_ + kShareAt, &shareSize) != 1 ||
      shareSize != kPreviousLinkShareSize) {
    Fail("the crypto library cannot make a key share");
    return false;
  }
  siteKey_ = siteKey;
  // output_ gets a copy; own_ must keep the hello unchanged, since MakeKeys hashes it into the
  // transcript.
  output_.assign(own_, own_ + kLinkPreviousHelloSize);
  return true;
}

// Gives 0 until the version byte itself has arrived and the bytes before it match. Fail leaves
// peer_ alone, so the version can still be read after Open has refused the peer.
std::uint8_t CPreviousLink::PeerVersion() const {
  if (peerHave_ <= kLinkHelloVersionByte || std::memcmp(peer_, kLinkHello, kMagicSize) != 0) return 0;
  return peer_[kLinkHelloVersionByte];
}

// Runs once the peer's whole hello is in peer_. The site key is extracted first, the X25519 secret
// is mixed in next, and the hash of both hellos binds the two traffic secrets to this connection.
// On false the share and the site key are still held; Open then calls Fail, which wipes them.
bool CPreviousLink::MakeKeys() {
  std::unique_ptr<EVP_PKEY, TPkeyDeleter> peerShare(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer_ + kShareAt, kPreviousLinkShareSize));
  if (peerShare == nullptr) return false;
  std::uint8_t shared[kPreviousLinkShareSize] = {};
  std::size_t sharedSize = sizeof shared;
  {
    std::unique_ptr<EVP_PKEY_CTX, TPkeyCtxDeleter> derive(EVP_PKEY_CTX_new(keys_->share, nullptr));
    if (derive == nullptr || EVP_PKEY_derive_init(derive.get()) != 1 ||
        EVP_PKEY_derive_set_peer(derive.get(), peerShare.get()) != 1 ||
        EVP_PKEY_derive(derive.get(), shared, &sharedSize) != 1 || sharedSize != sizeof shared)
      return false;
  }
  // A share of low order gives the secret zero, which anyone knows.
  static const std::uint8_t zeros[kPreviousLinkShareSize] = {};
  if (CRYPTO_memcmp(shared, zeros, sizeof shared) == 0) return false;
  // Both ends hash the client's hello first. With "own, then peer" each end would get a different
  // transcript and so different keys.
  const std::uint8_t* clientHello = client_ ? own_ : peer_;
  const std::uint8_t* serverHello = client_ ? peer_ : own_;
  TSecret empty{}, transcript{}, early{}, derived{}, handshake{}, clientTraffic{}, serverTraffic{};
  bool ok = Sha256(nullptr, 0, nullptr, 0, empty) &&
            Sha256(clientHello, kLinkPreviousHelloSize, serverHello, kLinkPreviousHelloSize, transcript) &&
            Extract(nullptr, 0, reinterpret_cast<const std::uint8_t*>(siteKey_.data()), siteKey_.size(), early) &&
            ExpandLabel(early, kDerivedLabel, empty.data(), empty.size(), derived.data(), derived.size()) &&
            Extract(derived.data(), derived.size(), shared, sizeof shared, handshake) &&
            ExpandLabel(handshake, kClientLabel, transcript.data(), transcript.size(), clientTraffic.data(),
                        clientTraffic.size()) &&
            ExpandLabel(handshake, kServerLabel, transcript.data(), transcript.size(), serverTraffic.data(),
                        serverTraffic.size());
  if (ok) {
    // The roles cross over: what the client sends with, the server receives with. release() hands
    // the contexts to TKeys, which frees them, including a single one left when the other could
    // not be made.
    keys_->send = DirectionCipher(client_ ? clientTraffic : serverTraffic).release();
    keys_->receive = DirectionCipher(client_ ? serverTraffic : clientTraffic).release();
    ok = keys_->send != nullptr && keys_->receive != nullptr;
  }
  // The hash of nothing and the transcript are left out, as they come only from constants and from
  // hellos that travel in the clear.
  for (TSecret* s : {&early, &derived, &handshake, &clientTraffic, &serverTraffic})
    OPENSSL_cleanse(s->data(), s->size());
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

// Moves the direction's key stream on by length bytes, so each byte must pass through here once
// and in the order of the wire. After a failure the position is uncertain and a retry would not
// match; the callers end the link instead.
bool CPreviousLink::Apply(bool send, const std::uint8_t* in, std::uint8_t* out, DWORD length) {
  EVP_CIPHER_CTX* ctx = send ? keys_->send : keys_->receive;
  // In pieces the library's int length can hold.
  constexpr DWORD kPiece = 1u << 30;
  // A length of 2.5 GiB goes in pieces of 1, 1 and 0.5 GiB. A length of 0 succeeds without
  // touching the context, even a null one.
  for (DWORD done = 0; done < length;) {
    const int n = int(std::min(length - done, kPiece));
    int made = 0;
    if (ctx == nullptr || EVP_EncryptUpdate(ctx, out + done, &made, in + done, n) != 1 || made != n) return false;
    done += DWORD(n);
  }
  return true;
}

// Takes received bytes and gives up to room deciphered ones, with made telling how many. All input
// is consumed in one call; what does not fit waits in held_, and calls with length 0 fetch it.
bool CPreviousLink::Open(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room, DWORD& made) {
  made = 0;
  if (state_ == TState::kFailed) return false;
  // What an earlier room left comes first.
  if (!held_.empty()) {
    // With 5 bytes held, 10 new ones and room for 8, the caller gets 8 and 7 stay held.
    const DWORD n = DWORD(std::min<std::size_t>(room, held_.size()));
    if (length != 0) {
      // New bytes behind the held ones: they are deciphered in order.
      const std::size_t at = held_.size();
      held_.resize(at + length);
      // The new bytes go to held_ and not to out, because out may lie over in; out is written only
      // after in has been read.
      if (!Apply(false, in, held_.data() + at, length)) {
        Fail("the crypto library cannot decipher received bytes");
        return false;
      }
    }
    std::memmove(out, held_.data(), n);
    held_.erase(held_.begin(), held_.begin() + long(n));
    made = n;
    return true;
  }
  if (peerHave_ < kLinkPreviousHelloSize) {
    // The hello may come in pieces, and one read may hold its end and the first enciphered bytes.
    // Only the missing part is taken, and the rest goes on to be deciphered below.
    const DWORD n = std::min(length, kLinkPreviousHelloSize - peerHave_);
    std::memcpy(peer_ + peerHave_, in, n);
    peerHave_ += n;
    in += n;
    length -= n;
    // A peer that does not open with a hello is none of the site's; one
    // whose hello names another version is of another release.
    if (std::memcmp(peer_, kLinkHello, std::min(peerHave_, kMagicSize)) != 0) {
      Fail("the peer does not open with a site key's hello (it has no site key, or is not a program of the system)");
      return false;
    }
    // Checked as soon as the byte is there, since another version's hello may be shorter and
    // waiting for the full size could wait forever.
    if (peerHave_ > kLinkHelloVersionByte && peer_[kLinkHelloVersionByte] != kLinkPreviousVersion) {
      Fail("the peer speaks link version " + std::to_string(unsigned(peer_[kLinkHelloVersionByte])) +
           ", this program link version " + std::to_string(unsigned(kLinkPreviousVersion)) +
           ": both ends must run the same release");
      return false;
    }
    // An incomplete hello is no error: the call succeeds with made at 0 and the state stays
    // kAwaiting.
    if (peerHave_ < kLinkPreviousHelloSize) return true;
    if (!MakeKeys()) {
      Fail("the keys cannot be made from the peer's hello (its key share is of low order, or the crypto library "
           "failed)");
      return false;
    }
  }
  // The read ended exactly with the hello.
  if (length == 0) return true;
  if (length <= room) {
    // The counter mode keeps lengths, and deciphers in place (the library
    // takes no buffers that overlap only in part, and out may lie over in).
    std::memmove(out, in, length);
    if (!Apply(false, out, out, length)) {
      Fail("the crypto library cannot decipher received bytes");
      return false;
    }
    made = length;
    return true;
  }
  // More than the room takes: deciphered in order, and what is left held.
  held_.resize(length);
  // held_ is empty before this branch, so it can be sized to the input alone. For 100 bytes and
  // room for 60, all 100 are deciphered, 60 go out and 40 remain for the next call.
  if (!Apply(false, in, held_.data(), length)) {
    Fail("the crypto library cannot decipher received bytes");
    return false;
  }
  std::memmove(out, held_.data(), room);
  held_.erase(held_.begin(), held_.begin() + long(room));
  made = room;
  return true;
}

// Needs the keys, and so the peer's hello: before that it returns false without failing the link.
// The enciphered bytes join the end of output_, behind whatever is still unsent, this end's hello
// included.
bool CPreviousLink::Seal(const std::uint8_t* data, DWORD length) {
  if (state_ != TState::kKeyed) return false;
  // Sent bytes are dropped only once everything is out; until then the queue grows at its end and
  // sent_ stays valid.
  if (sent_ == output_.size()) {
    output_.clear();
    sent_ = 0;
  }
  const std::size_t at = output_.size();
  output_.resize(at + length);
  if (!Apply(true, data, output_.data() + at, length)) {
    Fail("the crypto library cannot encipher bytes to send");
    return false;
  }
  return true;
}

// Shows the unsent bytes without consuming them; OutputSent does that. The pointer holds until the
// next Seal or Start, which may move or replace the buffer.
DWORD CPreviousLink::Output(const std::uint8_t*& bytes) {
  bytes = output_.data() + sent_;
  return DWORD(output_.size() - sent_);
}

// A partial send just moves the mark: with 100 bytes queued and 30 sent, the next Output starts at
// byte 30. The minimum keeps the mark within the queue, so that Output's subtraction cannot wrap.
void CPreviousLink::OutputSent(DWORD n) { sent_ = std::min(output_.size(), sent_ + n); }

}  // namespace vnet
