// The channel of a site key's connections (see ipclink/linkkey.h): the
// hello, the rule of a strong key, the link's settings, the folded notices
// and TLS 1.3 over memory buffers of the crypto library's TLS layer.

#include "ipclink/linkkey.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ipclink/addresses.h"
#include "ipclink/resolve.h"
#include "w32/codepage.h"
#include "w32/service.h"
#include "w32/winsock.h"

namespace vnet {

namespace {

// The one suite of the link, and its code (RFC 8446, B.4).
constexpr char kLinkSuite[] = "TLS_AES_256_GCM_SHA384";
constexpr unsigned char kLinkSuiteCode[2] = {0x13, 0x02};
// A site key's base: the key hashed under this system's own label, so
// that it is the key of no other protocol.
constexpr char kLinkPskLabel[] = "qklink site key";
constexpr DWORD kLinkPskSize = 48;  // SHA-384
// The id of a key, made from its base under its own label: 8 bytes,
// written as 16 hexadecimal digits.
constexpr char kLinkKeyIdLabel[] = "qklink key id";
constexpr std::size_t kLinkKeyIdBytes = 8;
// The identity of the pre-shared key: "qklink", the link version, the
// key's id and the address the client connected to, separated by blanks.
constexpr char kLinkIdentityPrefix[] = "qklink ";
// The library's session context, that of the key's session too.
constexpr unsigned char kLinkSessionContext[] = "qklink";
// The pre-shared key's extension of a ClientHello (RFC 8446, 4.2.11).
constexpr unsigned int kPskExtension = 41;

bool ReadDottedAddress(const std::string& text, std::uint32_t& address) {
  w32::in_addr a{};
  if (text.size() > 255 || !ParseDottedAddress(text.data(), DWORD(text.size()), a)) return false;
  address = static_cast<std::uint32_t>(a.s_addr);
  return true;
}

bool IsLoopback(std::uint32_t address) { return reinterpret_cast<const unsigned char*>(&address)[0] == 127; }

std::string LinkIdentity(std::uint8_t version, const std::string& keyId, std::uint32_t target) {
  // The key-only link names its version alone.
  if (version == kLinkKeyOnlyVersion) return kLinkIdentityPrefix + std::to_string(unsigned(version));
  return kLinkIdentityPrefix + std::to_string(unsigned(version)) + " " + keyId + " " + DottedAddress(target);
}

// An identity of this link version: its key's id and its address.
bool ReadLinkIdentity(const std::string& identity, std::uint8_t version, std::string& keyId, std::uint32_t& target) {
  const std::string prefix = kLinkIdentityPrefix + std::to_string(unsigned(version)) + " ";
  if (identity.compare(0, prefix.size(), prefix) != 0) return false;
  const std::size_t blank = identity.find(' ', prefix.size());
  if (blank != prefix.size() + 2 * kLinkKeyIdBytes) return false;
  keyId = identity.substr(prefix.size(), 2 * kLinkKeyIdBytes);
  return ReadDottedAddress(identity.substr(blank + 1), target);
}

// The library's last error as a text (and its queue emptied); alert: the
// alert the peer sent, where one of the errors is one (0: none).
std::string LinkLibraryReason(int* alert = nullptr) {
  std::string why;
  if (alert != nullptr) *alert = 0;
  while (const unsigned long e = ERR_get_error()) {
    const char* r = ERR_reason_error_string(e);
    why = r != nullptr ? r : "error " + std::to_string(e);
    if (alert != nullptr && ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) >= SSL_AD_REASON_OFFSET)
      *alert = ERR_GET_REASON(e) - SSL_AD_REASON_OFFSET;
  }
  return why.empty() ? std::string("no reason given") : why;
}

bool IsLinkAlert(unsigned long e) { return ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) >= SSL_AD_REASON_OFFSET; }

int LinkRefuseCertificate(int, X509_STORE_CTX*) { return 0; }

int LinkUsePsk(SSL* ssl, const EVP_MD* md, const unsigned char** id, std::size_t* idLength, SSL_SESSION** session);
int LinkFindPsk(SSL* ssl, const unsigned char* id, std::size_t idLength, SSL_SESSION** session);
int LinkClientHello(SSL* ssl, int* alert, void*);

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
    // A server looks at the identity a client offers before anything else.
    SSL_CTX_set_client_hello_cb(c, LinkClientHello, nullptr);
    return c;
  }();
  return context;
}

bool IsLinkBase64(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '-' || c == '_';
}
bool IsLinkHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The kinds of characters within which a sequence steps: digits, small
// letters, capitals (0: none of them).
int SequenceKind(char c) {
  if (c >= '0' && c <= '9') return 1;
  if (c >= 'a' && c <= 'z') return 2;
  if (c >= 'A' && c <= 'Z') return 3;
  return 0;
}

// What the rule sees is not random in the characters of a key (empty:
// nothing): a character `longest` times in a row, `longest` characters that
// step one by one up or down, or a block of kRepeatedBlock characters that
// stands twice.
constexpr std::size_t kRepeatedBlock = 8;
std::string PatternOf(const std::string& key, std::size_t longest) {
  std::size_t same = 1, steps = 1;
  int step = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    const char a = key[i - 1], b = key[i];
    same = a == b ? same + 1 : 1;
    const int d = int(b) - int(a);
    if ((d == 1 || d == -1) && SequenceKind(a) != 0 && SequenceKind(a) == SequenceKind(b)) {
      steps = d == step ? steps + 1 : 2;
      step = d;
    } else {
      steps = 1;
      step = 0;
    }
    if (same >= longest) return "one character " + std::to_string(longest) + " times in a row";
    if (steps >= longest) return std::to_string(longest) + " characters in a sequence";
  }
  for (std::size_t i = 0; i + kRepeatedBlock <= key.size(); ++i)
    if (key.find(key.data() + i, i + 1, kRepeatedBlock) != std::string::npos)
      return "a block of " + std::to_string(kRepeatedBlock) + " characters that stands twice";
  return {};
}

// The line of a weak key: what the rule saw, then what a key needs.
std::string WeakKey(const char* setting, const std::string& seen) {
  return std::string("the site key (") + setting + ") is too weak (" + seen +
         "): it needs at least 128 bits from a random source, " + std::to_string(kSiteKeyMinBase64) +
         " characters of base64 or " + std::to_string(kSiteKeyMinHex) +
         " hexadecimal digits at least, not a word, a phrase or a pattern (make one with: openssl rand -base64 32)";
}

// A key's base and id.
bool KeyBase(const std::string& key, std::uint8_t base[kLinkPskSize], std::string& id) {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  unsigned int made = 0;
  bool ok = md != nullptr && EVP_DigestInit_ex(md, EVP_sha384(), nullptr) == 1 &&
            EVP_DigestUpdate(md, kLinkPskLabel, sizeof kLinkPskLabel) == 1 &&
            EVP_DigestUpdate(md, key.data(), key.size()) == 1 && EVP_DigestFinal_ex(md, base, &made) == 1 &&
            made == kLinkPskSize;
  EVP_MD_CTX_free(md);
  std::uint8_t mac[EVP_MAX_MD_SIZE];
  unsigned int macSize = 0;
  ok = ok && HMAC(EVP_sha384(), base, int(kLinkPskSize), reinterpret_cast<const unsigned char*>(kLinkKeyIdLabel),
                  sizeof kLinkKeyIdLabel - 1, mac, &macSize) != nullptr && macSize >= kLinkKeyIdBytes;
  id.clear();
  for (std::size_t i = 0; ok && i < kLinkKeyIdBytes; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", mac[i]);
    id += hex;
  }
  OPENSSL_cleanse(mac, sizeof mac);
  return ok;
}

}  // namespace

struct CSiteKeyLink::TTls {
  struct TSslDeleter {
    void operator()(SSL* s) const { SSL_free(s); }
  };
  std::unique_ptr<SSL, TSslDeleter> ssl;
  BIO* in = nullptr;   // owned by ssl
  BIO* out = nullptr;  // owned by ssl
  // The keys' bases and ids: [0] the current key, [1] the next one.
  struct TKey {
    std::uint8_t base[kLinkPskSize] = {};
    std::string id;
  };
  TKey keys[2];
  int keyCount = 0;
  // The client's: the address it connected to; the server's: the address
  // the connection reached, and its other ones.
  std::uint32_t address = 0;
  std::vector<std::uint32_t> aliases;
  // The key this end offers (client) or took (server), by its place in
  // keys (-1: none yet), and the identity made for it.
  int key = -1;
  std::string identity;
  // Server: what its look at the client's identity refused, the address a
  // refused client named, whether the client offers its other key next
  // (and has done so), how many keys the client's hello counts.
  enum class TRefusal { kNone, kForeign, kServer, kKey };
  TRefusal refusal = TRefusal::kNone;
  std::string named;
  bool retryDue = false, retried = false;
  int peerKeys = 1;
  // The last release's link: keyed by the key's base itself, its identity
  // naming the version alone.
  bool keyOnly = false;
  std::vector<std::uint8_t> output;  // bytes for the peer, from sent on
  std::size_t sent = 0;
  ~TTls() { Forget(); }
  void Forget() {
    for (TKey& k : keys) OPENSSL_cleanse(k.base, sizeof k.base);
  }

  // This server is the one the client named at target.
  bool Serves(std::uint32_t target) const {
    if (keyOnly) return true;
    if (target == address || std::find(aliases.begin(), aliases.end(), target) != aliases.end()) return true;
    // A tunnel's far end or a relay of this computer hands the connection
    // on from its loopback: the client named this computer itself.
    return IsLoopback(address) && IsInterfaceAddress(target);
  }

  // A session holding the pre-shared key of the identity under key k.
  SSL_SESSION* Session(int k) const {
    const SSL_CIPHER* suite = SSL_CIPHER_find(ssl.get(), kLinkSuiteCode);
    std::uint8_t psk[EVP_MAX_MD_SIZE];
    unsigned int pskSize = 0;
    bool made = k >= 0 && k < keyCount;
    if (made && keyOnly) {
      std::memcpy(psk, keys[k].base, kLinkPskSize);
      pskSize = kLinkPskSize;
    } else {
      made = made &&
             HMAC(EVP_sha384(), keys[k].base, int(kLinkPskSize), reinterpret_cast<const unsigned char*>(identity.data()),
                  identity.size(), psk, &pskSize) != nullptr &&
             pskSize == kLinkPskSize;
    }
    SSL_SESSION* s = made && suite != nullptr ? SSL_SESSION_new() : nullptr;
    if (s != nullptr &&
        (SSL_SESSION_set1_master_key(s, psk, pskSize) != 1 || SSL_SESSION_set_cipher(s, suite) != 1 ||
         SSL_SESSION_set_protocol_version(s, TLS1_3_VERSION) != 1 ||
         SSL_SESSION_set1_id_context(s, kLinkSessionContext, sizeof kLinkSessionContext - 1) != 1)) {
      SSL_SESSION_free(s);
      s = nullptr;
    }
    OPENSSL_cleanse(psk, sizeof psk);
    return s;
  }
};

namespace {

CSiteKeyLink* LinkOfSsl(SSL* ssl) { return static_cast<CSiteKeyLink*>(SSL_get_app_data(ssl)); }

}  // namespace

// The callbacks reach the link's TLS state through its friend.
struct TLinkAccess {
  static CSiteKeyLink::TTls& Tls(CSiteKeyLink& link);
  static std::uint8_t Version(const CSiteKeyLink& link) { return link.version_; }
};

std::string SiteKeyProblem(const std::string& key, const char* setting) {
  // A blank or a line end is named: the line was copied or edited
  // elsewhere, and the key itself may be right.
  const std::size_t odd = key.find_first_of(" \t\r\n");
  if (odd != std::string::npos) {
    const bool lineEnd = key[odd] == '\r' || key[odd] == '\n';
    const std::size_t last = key.find_last_not_of(" \t\r\n");
    const char* where = last == std::string::npos || odd > last ? "at its end"
                        : key.find_first_not_of(" \t\r\n") > odd ? "at its start"
                                                                 : "within it";
    return std::string("the site key (") + setting + ") holds " +
           (lineEnd ? "a line end (CR or LF) " : "a blank (a space or a tab) ") + where +
           ", which the key would count: the line was copied or edited elsewhere; write the key without it";
  }
  if (key.empty()) return WeakKey(setting, "too short");
  // base64 (either alphabet, padding at the end) or hexadecimal digits.
  std::size_t end = key.size();
  while (end > 0 && key[end - 1] == '=') --end;
  bool base64 = end != 0, hex = !key.empty(), upper = false, lower = false, digit = false, sign = false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    if (i < end && !IsLinkBase64(c)) base64 = false;
    if (!IsLinkHex(c)) hex = false;
    upper = upper || (c >= 'A' && c <= 'Z');
    lower = lower || (c >= 'a' && c <= 'z');
    digit = digit || (c >= '0' && c <= '9');
    sign = sign || c == '+' || c == '/';
  }
  // Hexadecimal digits count as such (4 bits each), whatever else they are.
  if (hex) {
    if (key.size() < kSiteKeyMinHex) return WeakKey(setting, "too short");
    if (!digit || !(upper || lower)) return WeakKey(setting, "digits or letters only");
    const std::string pattern = PatternOf(key, 6);
    return pattern.empty() ? std::string() : WeakKey(setting, pattern);
  }
  if (!base64) return WeakKey(setting, "characters of neither base64 nor hexadecimal digits");
  if (end < kSiteKeyMinBase64) return WeakKey(setting, "too short");
  // A random source mixes every kind of character; a word or a phrase is
  // of letters (with dashes or underscores between its words).
  if (!digit && !sign) return WeakKey(setting, "letters only");
  if (!upper || !lower) return WeakKey(setting, upper ? "no small letter" : "no capital");
  const std::string pattern = PatternOf(key.substr(0, end), 5);
  return pattern.empty() ? std::string() : WeakKey(setting, pattern);
}

TSiteKeys SiteKeysOfSettings() {
  TSiteKeys keys;
  if (const char* k = std::getenv(kSiteKeySetting); k != nullptr) keys.current = k;
  if (const char* k = std::getenv(kNextSiteKeySetting); k != nullptr) keys.next = k;
  return keys;
}

namespace {

// The entries of the aliases' setting, separated by commas or blanks.
std::vector<std::string> AliasEntries() {
  std::vector<std::string> entries;
  const char* v = std::getenv(kLinkAliasesSetting);
  const std::string text = v != nullptr ? v : "";
  constexpr char kSeparators[] = ", \t";
  for (std::size_t at = text.find_first_not_of(kSeparators); at != std::string::npos;
       at = text.find_first_not_of(kSeparators, at)) {
    const std::size_t end = std::min(text.find_first_of(kSeparators, at), text.size());
    entries.push_back(text.substr(at, end - at));
    at = end;
  }
  return entries;
}

}  // namespace

std::vector<std::uint32_t> LinkAliasesOfSetting() {
  std::vector<std::uint32_t> aliases;
  for (const std::string& e : AliasEntries()) {
    std::uint32_t a = 0;
    if (ReadDottedAddress(e, a)) aliases.push_back(a);
  }
  return aliases;
}

std::string SiteKeySettingProblem() {
  const TSiteKeys keys = SiteKeysOfSettings();
  if (keys.current.empty() && !keys.next.empty())
    return std::string("the next site key (") + kNextSiteKeySetting + ") is set without a site key (" +
           kSiteKeySetting + "): a site changes its key from the one its programs hold";
  if (!keys.current.empty())
    if (std::string why = SiteKeyProblem(keys.current, kSiteKeySetting); !why.empty()) return why;
  if (!keys.next.empty())
    if (std::string why = SiteKeyProblem(keys.next, kNextSiteKeySetting); !why.empty()) return why;
  for (const std::string& e : AliasEntries()) {
    std::uint32_t a = 0;
    if (!ReadDottedAddress(e, a))
      return std::string("the setting ") + kLinkAliasesSetting + " holds \"" + e.substr(0, 40) +
             "\", which is not a dotted IPv4 address";
  }
  return {};
}

bool SiteKeySettingsHold(const char* program) {
  const std::string why = SiteKeySettingProblem();
  if (why.empty()) return true;
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  return false;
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
  *session = tls.Session(tls.key);
  if (*session == nullptr) return 0;
  *id = reinterpret_cast<const unsigned char*>(tls.identity.data());
  *idLength = tls.identity.size();
  return 1;
}

// The server's look at the identity a client offers, before the library
// takes it: a client of this link that names this server, with a key this
// server holds (or one that offers its other key next).
int LinkClientHello(SSL* ssl, int* alert, void*) {
  CSiteKeyLink* link = LinkOfSsl(ssl);
  if (link == nullptr) return SSL_CLIENT_HELLO_ERROR;
  CSiteKeyLink::TTls& tls = TLinkAccess::Tls(*link);
  using TRefusal = CSiteKeyLink::TTls::TRefusal;
  const unsigned char* ext = nullptr;
  std::size_t size = 0;
  // The first identity of the extension: its length (2 bytes) after the
  // length of the identities (2 bytes).
  std::string identity;
  if (SSL_client_hello_get0_ext(ssl, kPskExtension, &ext, &size) == 1 && size >= 4) {
    const std::size_t n = (std::size_t(ext[2]) << 8) | ext[3];
    if (4 + n <= size) identity.assign(reinterpret_cast<const char*>(ext + 4), n);
  }
  std::string keyId;
  std::uint32_t target = 0;
  if (tls.keyOnly) {
    if (identity != LinkIdentity(kLinkKeyOnlyVersion, {}, 0)) {
      tls.refusal = TRefusal::kForeign;
      *alert = SSL_AD_ILLEGAL_PARAMETER;
      return SSL_CLIENT_HELLO_ERROR;
    }
    tls.key = 0;
    tls.identity = identity;
    return SSL_CLIENT_HELLO_SUCCESS;
  }
  if (!ReadLinkIdentity(identity, TLinkAccess::Version(*link), keyId, target)) {
    tls.refusal = TRefusal::kForeign;
    *alert = SSL_AD_ILLEGAL_PARAMETER;
    return SSL_CLIENT_HELLO_ERROR;
  }
  if (!tls.Serves(target)) {
    tls.refusal = TRefusal::kServer;
    tls.named = DottedAddress(target);
    *alert = SSL_AD_ACCESS_DENIED;
    return SSL_CLIENT_HELLO_ERROR;
  }
  for (int k = 0; k < tls.keyCount; ++k)
    if (tls.keys[k].id == keyId) {
      tls.key = k;
      tls.identity = identity;
      return SSL_CLIENT_HELLO_SUCCESS;
    }
  // A client whose hello counts two keys offers the other one next, once.
  if (!tls.retried && tls.peerKeys >= 2)
    tls.retryDue = true;
  else
    tls.refusal = TRefusal::kKey;
  *alert = SSL_AD_UNKNOWN_PSK_IDENTITY;
  return SSL_CLIENT_HELLO_ERROR;
}

int LinkFindPsk(SSL* ssl, const unsigned char* id, std::size_t idLength, SSL_SESSION** session) {
  CSiteKeyLink::TTls& tls = TLinkAccess::Tls(*LinkOfSsl(ssl));
  *session = nullptr;
  // Only the identity the look at the hello took.
  if (tls.key < 0 || idLength != tls.identity.size() || std::memcmp(id, tls.identity.data(), idLength) != 0)
    return 0;
  *session = tls.Session(tls.key);
  return *session != nullptr ? 1 : 0;
}

}  // namespace

CSiteKeyLink::CSiteKeyLink() : tls_(std::make_unique<TTls>()) {}

CSiteKeyLink::~CSiteKeyLink() = default;

void CSiteKeyLink::Fail(const std::string& why) {
  if (state_ != TState::kFailed || failure_.empty()) failure_ = why;
  state_ = TState::kFailed;
  more_ = false;
  tls_->Forget();
}

void CSiteKeyLink::GiveUp(const std::string& why) {
  if (state_ == TState::kAwaiting) Fail(why);
}

bool CSiteKeyLink::Start(const TLinkEnd& end) {
  tls_ = std::make_unique<TTls>();
  state_ = TState::kAwaiting;
  failure_.clear();
  client_ = end.client;
  more_ = false;
  oldKeyUsed_ = false;
  version_ = end.version;
  peerHave_ = 0;
  const std::pair<const std::string*, const char*> keys[] = {{&end.key, kSiteKeySetting},
                                                             {&end.nextKey, kNextSiteKeySetting}};
  for (const auto& [key, setting] : keys) {
    if (key->empty() && setting == kNextSiteKeySetting) break;
    if (std::string why = SiteKeyProblem(*key, setting); !why.empty()) {
      Fail(why);
      return false;
    }
  }
  ERR_clear_error();
  if (LinkContext() == nullptr) {
    Fail("the TLS library cannot be set up: " + LinkLibraryReason());
    return false;
  }
  TTls& t = *tls_;
  // The last release's link holds the current key alone.
  t.keyOnly = version_ == kLinkKeyOnlyVersion;
  t.keyCount = end.nextKey.empty() || t.keyOnly ? 1 : 2;
  for (int k = 0; k < t.keyCount; ++k)
    if (!KeyBase(k == 0 ? end.key : end.nextKey, t.keys[k].base, t.keys[k].id)) {
      Fail("the site key cannot be hashed: " + LinkLibraryReason());
      return false;
    }
  t.address = end.address;
  t.aliases = end.aliases;
  // A client offers the next key first.
  if (client_) {
    t.key = t.keyCount - 1;
    t.identity = LinkIdentity(version_, t.keys[t.key].id, t.address);
  }
  if (!NewTls()) return false;
  t.output.assign(kLinkHello, kLinkHello + kLinkHelloSize);
  t.output[kLinkHelloVersionByte] = version_;
  t.output[kLinkHelloKeysByte] = t.keyOnly ? 0 : std::uint8_t(t.keyCount);
  // The client's first handshake message follows its hello at once.
  if (client_ && !Handshake()) return false;
  return true;
}

bool CSiteKeyLink::NewTls() {
  TTls& t = *tls_;
  // A second handshake on the connection goes on in the first one's
  // buffers: what the first left for the peer (its alert) goes first.
  BIO* in = t.in;
  BIO* out = t.out;
  if (in != nullptr && out != nullptr) {
    BIO_up_ref(in);
    BIO_up_ref(out);
  } else {
    in = BIO_new(BIO_s_mem());
    out = BIO_new(BIO_s_mem());
  }
  t.ssl.reset(SSL_new(LinkContext()));
  t.in = in;
  t.out = out;
  if (t.ssl == nullptr || in == nullptr || out == nullptr) {
    BIO_free(in);
    BIO_free(out);
    t.in = t.out = nullptr;
    t.ssl.reset();
    Fail("the TLS library cannot make a link: " + LinkLibraryReason());
    return false;
  }
  SSL* ssl = t.ssl.get();
  SSL_set_bio(ssl, in, out);
  SSL_set_app_data(ssl, this);
  if (client_) {
    SSL_set_psk_use_session_callback(ssl, LinkUsePsk);
    SSL_set_connect_state(ssl);
  } else {
    SSL_set_psk_find_session_callback(ssl, LinkFindPsk);
    SSL_set_accept_state(ssl);
  }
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
  // A program without a site key answers a site key's hello with a hello
  // that counts none, and ends the connection (the last release's hello
  // counts none).
  if (peer_[kLinkHelloKeysByte] == 0 && ours != kLinkKeyOnlyVersion) {
    Fail(std::string("the peer has no site key (") + kSiteKeySetting +
         " is not set in its environment): both ends need the same one");
    return false;
  }
  tls_->peerKeys = peer_[kLinkHelloKeysByte];
  return true;
}

bool CSiteKeyLink::Handshake() {
  TTls& t = *tls_;
  ERR_clear_error();
  const int r = SSL_do_handshake(t.ssl.get());
  if (r == 1) {
    // Keyed by the pre-shared key, never by anything else.
    if (!SSL_session_reused(t.ssl.get())) {
      Fail("the TLS handshake ended without the site key");
      return false;
    }
    oldKeyUsed_ = t.keyCount == 2 && t.key == 0;
    t.Forget();
    state_ = TState::kKeyed;
    return true;
  }
  const int e = SSL_get_error(t.ssl.get(), r);
  if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return true;
  int alert = 0;
  const std::string reason = LinkLibraryReason(&alert);
  using TRefusal = TTls::TRefusal;
  // The server that holds only the client's current key refused the next
  // one: both ends go on with a second handshake, the client offering the
  // current key.
  if (!client_ && t.retryDue) {
    t.retryDue = false;
    t.retried = true;
    return NewTls();
  }
  if (client_ && alert == SSL_AD_UNKNOWN_PSK_IDENTITY && t.key == 1) {
    t.key = 0;
    t.identity = LinkIdentity(version_, t.keys[0].id, t.address);
    return NewTls() && Handshake();
  }
  const std::string named = DottedAddress(t.address);
  if (!client_ && t.refusal == TRefusal::kServer) {
    Fail("the client names the server at " + t.named + ", which is not this server (reached at " + named +
         "): refused; where a NAT, a relay or a tunnel hands this server the clients of " + t.named + ", " +
         kLinkAliasesSetting + " names that address here");
  } else if (client_ && alert == SSL_AD_ACCESS_DENIED) {
    Fail("the server refused the link: it is not the server at " + named +
         " that this program names (another server of the site answers there, or a NAT, a relay or a tunnel "
         "hands the connection to a server whose " + std::string(kLinkAliasesSetting) + " does not name " + named +
         ")");
  } else if ((!client_ && t.refusal == TRefusal::kKey) || (client_ && alert == SSL_AD_UNKNOWN_PSK_IDENTITY)) {
    Fail(std::string("the TLS handshake failed, the peer has another site key (it holds none of ") +
         (client_ ? "this program's keys" : "the keys this program holds") + ": " + kSiteKeySetting +
         (t.keyCount == 2 ? std::string(" and ") + kNextSiteKeySetting : std::string()) + ")");
  } else if (!client_ && t.refusal == TRefusal::kForeign) {
    Fail("the peer's handshake is not of this link version or not of the system (" + reason + ")");
  } else {
    Fail("the TLS handshake failed, the peer has another site key or the bytes were changed in the wire (" +
         reason + ")");
  }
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
