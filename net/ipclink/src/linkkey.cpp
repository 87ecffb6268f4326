// The channel of a site key's connections (see ipclink/linkkey.h): the
// hello, the rule of a strong key and TLS 1.3 over memory buffers of the
// crypto library's TLS layer.

#include "ipclink/linkkey.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "w32/codepage.h"
#include "w32/service.h"

namespace vnet {

namespace {

// The one suite of the link, and its code (RFC 8446, B.4).
constexpr char kLinkSuite[] = "TLS_AES_256_GCM_SHA384";
constexpr unsigned char kLinkSuiteCode[2] = {0x13, 0x02};
// The pre-shared key: the site key hashed under this system's own label,
// so that it is the key of no other protocol.
constexpr char kLinkPskLabel[] = "qklink site key";
constexpr DWORD kLinkPskSize = 48;  // SHA-384
// The identity of the pre-shared key names the link version.
constexpr char kLinkIdentityPrefix[] = "qklink ";
// The library's session context, that of the key's session too.
constexpr unsigned char kLinkSessionContext[] = "qklink";

std::string LinkIdentity(std::uint8_t version) { return kLinkIdentityPrefix + std::to_string(unsigned(version)); }

// The library's last error as a text (and its queue emptied).
std::string LinkLibraryReason() {
  std::string why;
  while (const unsigned long e = ERR_get_error()) {
    const char* r = ERR_reason_error_string(e);
    why = r != nullptr ? r : "error " + std::to_string(e);
  }
  return why.empty() ? std::string("no reason given") : why;
}

bool IsLinkAlert(unsigned long e) { return ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) >= SSL_AD_REASON_OFFSET; }

int LinkRefuseCertificate(int, X509_STORE_CTX*) { return 0; }

int LinkUsePsk(SSL* ssl, const EVP_MD* md, const unsigned char** id, std::size_t* idLength, SSL_SESSION** session);
int LinkFindPsk(SSL* ssl, const unsigned char* id, std::size_t idLength, SSL_SESSION** session);

// The context every link shares, made once (the library without its
// clean-up at exit: connection threads may still use it as a program ends).
SSL_CTX* LinkContext() {
  static SSL_CTX* const context = [] {
    OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr);
    SSL_CTX* c = SSL_CTX_new(TLS_method());
    if (c == nullptr) return c;
    const bool ok = SSL_CTX_set_session_id_context(c, kLinkSessionContext, sizeof kLinkSessionContext - 1) == 1 &&
                    SSL_CTX_set_min_proto_version(c, TLS1_3_VERSION) == 1 &&
                    SSL_CTX_set_max_proto_version(c, TLS1_3_VERSION) == 1 &&
                    SSL_CTX_set_ciphersuites(c, kLinkSuite) == 1 && SSL_CTX_set_num_tickets(c, 0) == 1;
    if (!ok) {
      SSL_CTX_free(c);
      return static_cast<SSL_CTX*>(nullptr);
    }
    SSL_CTX_set_options(c, SSL_OP_NO_TICKET);
    SSL_CTX_clear_options(c, SSL_OP_ENABLE_MIDDLEBOX_COMPAT);
    SSL_CTX_set_session_cache_mode(c, SSL_SESS_CACHE_OFF);
    // Only the key authenticates: a certificate is never accepted.
    SSL_CTX_set_verify(c, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, LinkRefuseCertificate);
    return c;
  }();
  return context;
}

bool IsLinkBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '-' || c == '_';
}
bool IsLinkHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

struct CSiteKeyLink::TTls {
  struct TSslDeleter {
    void operator()(SSL* s) const { SSL_free(s); }
  };
  std::unique_ptr<SSL, TSslDeleter> ssl;
  BIO* in = nullptr;   // owned by ssl
  BIO* out = nullptr;  // owned by ssl
  std::uint8_t psk[kLinkPskSize] = {};
  std::string identity;
  std::vector<std::uint8_t> output;  // bytes for the peer, from sent on
  std::size_t sent = 0;
  bool identityRefused = false;
  ~TTls() { OPENSSL_cleanse(psk, sizeof psk); }

  SSL_SESSION* Session() const {
    const SSL_CIPHER* suite = SSL_CIPHER_find(ssl.get(), kLinkSuiteCode);
    SSL_SESSION* s = suite != nullptr ? SSL_SESSION_new() : nullptr;
    if (s != nullptr &&
        (SSL_SESSION_set1_master_key(s, psk, sizeof psk) != 1 || SSL_SESSION_set_cipher(s, suite) != 1 ||
         SSL_SESSION_set_protocol_version(s, TLS1_3_VERSION) != 1 ||
         SSL_SESSION_set1_id_context(s, kLinkSessionContext, sizeof kLinkSessionContext - 1) != 1)) {
      SSL_SESSION_free(s);
      s = nullptr;
    }
    return s;
  }
};

namespace {

CSiteKeyLink* LinkOfSsl(SSL* ssl) { return static_cast<CSiteKeyLink*>(SSL_get_app_data(ssl)); }

}  // namespace

// The callbacks reach the link's TLS state through its friend.
struct TLinkAccess {
  static CSiteKeyLink::TTls& Tls(CSiteKeyLink& link);
};

std::string SiteKeyProblem(const std::string& key) {
  // base64 (either alphabet, padding at the end) or hexadecimal digits.
  std::size_t end = key.size();
  while (end > 0 && key[end - 1] == '=') --end;
  bool base64 = end != 0, hex = !key.empty(), upper = false, lower = false, digit = false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (i < end && !IsLinkBase64(c)) base64 = false;
    if (!IsLinkHex(c)) hex = false;
    upper = upper || (c >= 'A' && c <= 'Z');
    lower = lower || (c >= 'a' && c <= 'z');
    digit = digit || (c >= '0' && c <= '9');
  }
  // A random source mixes the kinds of characters; a word or a phrase
  // (of one kind) is refused however long.
  const int kinds = int(upper) + int(lower) + int(digit);
  // Hexadecimal digits count as such (4 bits each), whatever else they are.
  if (hex ? key.size() >= kSiteKeyMinHex && digit && (upper || lower)
          : base64 && end >= kSiteKeyMinBase64 && kinds >= 2)
    return {};
  return "the site key (QK_LINK_KEY) is too weak: it needs at least 128 bits from a random source, " +
         std::to_string(kSiteKeyMinBase64) + " characters of base64 or " + std::to_string(kSiteKeyMinHex) +
         " hexadecimal digits at least, not a word or a phrase (make one with: openssl rand -base64 32)";
}

std::string SiteKeySettingProblem() {
  const char* key = std::getenv(kSiteKeySetting);
  return key != nullptr && *key != 0 ? SiteKeyProblem(key) : std::string();
}

void LinkWarning(const std::string& line) {
  static const w32::HANDLE source = w32::RegisterEventSourceW(nullptr, u"qklink");
  const std::u16string text = w32::Utf8ToUtf16(line);
  const char16_t* strings[] = {text.c_str()};
  w32::ReportEventW(source, w32::EVENTLOG_WARNING_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
}

void LinkThreadEnds() { OPENSSL_thread_stop(); }

CSiteKeyLink::TTls& TLinkAccess::Tls(CSiteKeyLink& link) { return *link.tls_; }

namespace {

int LinkUsePsk(SSL* ssl, const EVP_MD* md, const unsigned char** id, std::size_t* idLength, SSL_SESSION** session) {
  CSiteKeyLink::TTls& tls = TLinkAccess::Tls(*LinkOfSsl(ssl));
  *session = nullptr;
  *id = nullptr;
  *idLength = 0;
  const SSL_CIPHER* suite = SSL_CIPHER_find(ssl, kLinkSuiteCode);
  if (suite == nullptr) return 0;
  // Asked again with the suite's hash once the server has chosen: the key
  // fits only its own suite.
  if (md != nullptr && md != SSL_CIPHER_get_handshake_digest(suite)) return 1;
  *session = tls.Session();
  if (*session == nullptr) return 0;
  *id = reinterpret_cast<const unsigned char*>(tls.identity.data());
  *idLength = tls.identity.size();
  return 1;
}

int LinkFindPsk(SSL* ssl, const unsigned char* id, std::size_t idLength, SSL_SESSION** session) {
  CSiteKeyLink::TTls& tls = TLinkAccess::Tls(*LinkOfSsl(ssl));
  *session = nullptr;
  if (idLength != tls.identity.size() || std::memcmp(id, tls.identity.data(), idLength) != 0) {
    tls.identityRefused = true;
    return 0;
  }
  *session = tls.Session();
  return *session != nullptr ? 1 : 0;
}

}  // namespace

CSiteKeyLink::CSiteKeyLink() : tls_(std::make_unique<TTls>()) {}

CSiteKeyLink::~CSiteKeyLink() = default;

void CSiteKeyLink::Fail(const std::string& why) {
  if (state_ != TState::kFailed || failure_.empty()) failure_ = why;
  state_ = TState::kFailed;
  more_ = false;
  OPENSSL_cleanse(tls_->psk, sizeof tls_->psk);
}

bool CSiteKeyLink::Start(const std::string& siteKey, bool client, std::uint8_t version) {
  tls_ = std::make_unique<TTls>();
  state_ = TState::kAwaiting;
  failure_.clear();
  client_ = client;
  more_ = false;
  version_ = version;
  peerHave_ = 0;
  if (std::string why = SiteKeyProblem(siteKey); !why.empty()) {
    Fail(why);
    return false;
  }
  ERR_clear_error();
  SSL_CTX* context = LinkContext();
  unsigned int made = 0;
  if (context == nullptr) {
    Fail("the TLS library cannot be set up: " + LinkLibraryReason());
    return false;
  }
  {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    const bool ok = md != nullptr && EVP_DigestInit_ex(md, EVP_sha384(), nullptr) == 1 &&
                    EVP_DigestUpdate(md, kLinkPskLabel, sizeof kLinkPskLabel) == 1 &&
                    EVP_DigestUpdate(md, siteKey.data(), siteKey.size()) == 1 &&
                    EVP_DigestFinal_ex(md, tls_->psk, &made) == 1 && made == kLinkPskSize;
    EVP_MD_CTX_free(md);
    if (!ok) {
      Fail("the site key cannot be hashed: " + LinkLibraryReason());
      return false;
    }
  }
  tls_->identity = LinkIdentity(version);
  tls_->ssl.reset(SSL_new(context));
  tls_->in = BIO_new(BIO_s_mem());
  tls_->out = BIO_new(BIO_s_mem());
  if (tls_->ssl == nullptr || tls_->in == nullptr || tls_->out == nullptr) {
    BIO_free(tls_->in);
    BIO_free(tls_->out);
    tls_->in = tls_->out = nullptr;
    Fail("the TLS library cannot make a link: " + LinkLibraryReason());
    return false;
  }
  SSL* ssl = tls_->ssl.get();
  SSL_set_bio(ssl, tls_->in, tls_->out);
  SSL_set_app_data(ssl, this);
  if (client) {
    SSL_set_psk_use_session_callback(ssl, LinkUsePsk);
    SSL_set_connect_state(ssl);
  } else {
    SSL_set_psk_find_session_callback(ssl, LinkFindPsk);
    SSL_set_accept_state(ssl);
  }
  tls_->output.assign(kLinkHello, kLinkHello + kLinkHelloSize);
  tls_->output[kLinkHelloVersionByte] = version;
  // The client's first handshake message follows its hello at once.
  if (client && !Handshake()) return false;
  return true;
}

bool CSiteKeyLink::TakePeerHello(const std::uint8_t*& in, DWORD& length) {
  const DWORD n = std::min(length, kLinkHelloSize - peerHave_);
  std::memcpy(peer_ + peerHave_, in, n);
  peerHave_ += n;
  in += n;
  length -= n;
  // A peer that does not open with a hello is none of the site's: it is
  // known by its first bytes.
  if (std::memcmp(peer_, kLinkHello, std::min(peerHave_, kLinkHelloVersionByte)) != 0) {
    Fail("the peer does not open with a site key's hello (it has no site key, or is not a program of the system)");
    return false;
  }
  if (peerHave_ < kLinkHelloSize) return true;
  const unsigned theirs = peer_[kLinkHelloVersionByte], ours = version_;
  if (theirs == kLinkPreviousVersion && ours != kLinkPreviousVersion) {
    Fail("the peer sent the previous release's " + std::to_string(kLinkPreviousHelloSize) +
         "-byte hello (link version " + std::to_string(theirs) + "), this program speaks link version " +
         std::to_string(ours) + ": both ends must run the same release");
    return false;
  }
  if (theirs != ours) {
    Fail("the peer speaks link version " + std::to_string(theirs) + ", this program link version " +
         std::to_string(ours) + ": both ends must run the same release");
    return false;
  }
  return true;
}

bool CSiteKeyLink::Handshake() {
  ERR_clear_error();
  const int r = SSL_do_handshake(tls_->ssl.get());
  if (r == 1) {
    // Keyed by the pre-shared key, never by anything else.
    if (!SSL_session_reused(tls_->ssl.get())) {
      Fail("the TLS handshake ended without the site key");
      return false;
    }
    OPENSSL_cleanse(tls_->psk, sizeof tls_->psk);
    state_ = TState::kKeyed;
    return true;
  }
  const int e = SSL_get_error(tls_->ssl.get(), r);
  if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
  const bool identity = tls_->identityRefused;
  const std::string reason = LinkLibraryReason();
  Fail(identity ? "the peer's handshake names another link version (" + reason + ")"
                : "the TLS handshake failed, the peer has another site key or the bytes were changed in the wire (" +
                      reason + ")");
  return false;
}

bool CSiteKeyLink::Open(const std::uint8_t* in, DWORD length, std::uint8_t* out, DWORD room, DWORD& made) {
  made = 0;
  more_ = false;
  if (state_ == TState::kFailed) return false;
  if (peerHave_ < kLinkHelloSize && length != 0 && !TakePeerHello(in, length)) return false;
  if (length != 0 && BIO_write(tls_->in, in, int(length)) != int(length)) {
    Fail("the TLS library cannot take received bytes: " + LinkLibraryReason());
    return false;
  }
  if (peerHave_ < kLinkHelloSize) return true;
  if (state_ == TState::kAwaiting) {
    if (!Handshake()) return false;
    if (state_ != TState::kKeyed) return true;
  }
  while (made < room) {
    ERR_clear_error();
    std::size_t n = 0;
    if (SSL_read_ex(tls_->ssl.get(), out + made, room - made, &n) == 1) {
      made += DWORD(n);
      continue;
    }
    const int e = SSL_get_error(tls_->ssl.get(), 0);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
    if (e == SSL_ERROR_ZERO_RETURN) {
      Fail("the peer closed the link");
      return false;
    }
    const unsigned long code = ERR_peek_last_error();
    const std::string reason = LinkLibraryReason();
    Fail(IsLinkAlert(code) ? "the peer refused a record it received, changed in the wire (" + reason + ")"
                       : "a record failed its check: bytes were changed, repeated, dropped or reordered in the wire (" +
                             reason + ")");
    return false;
  }
  more_ = SSL_pending(tls_->ssl.get()) > 0 || BIO_ctrl_pending(tls_->in) != 0;
  return true;
}

bool CSiteKeyLink::Seal(const std::uint8_t* data, DWORD length) {
  if (state_ != TState::kKeyed) return false;
  ERR_clear_error();
  std::size_t n = 0;
  if (length != 0 && (SSL_write_ex(tls_->ssl.get(), data, length, &n) != 1 || n != length)) {
    Fail("a record cannot be sealed: " + LinkLibraryReason());
    return false;
  }
  return true;
}

DWORD CSiteKeyLink::Output(const std::uint8_t*& bytes) {
  TTls& t = *tls_;
  if (t.sent == t.output.size()) {
    t.output.clear();
    t.sent = 0;
  }
  // What the library made since joins the end (only once everything
  // before it is out, so that the bytes a send reads do not move).
  if (t.sent == 0 && t.out != nullptr) {
    const std::size_t pending = BIO_ctrl_pending(t.out);
    if (pending != 0) {
      const std::size_t at = t.output.size();
      t.output.resize(at + pending);
      const int got = BIO_read(t.out, t.output.data() + at, int(pending));
      t.output.resize(at + std::size_t(std::max(got, 0)));
    }
  }
  bytes = t.output.data() + t.sent;
  return DWORD(t.output.size() - t.sent);
}

void CSiteKeyLink::OutputSent(DWORD n) { tls_->sent = std::min(tls_->output.size(), tls_->sent + n); }

}  // namespace vnet
