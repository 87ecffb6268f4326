// The user list's stored form: password hashes, the field encoding, the
// records and the registry form, and the service's conversion of older
// lists.
#include "qk_ipc/userlist.h"

#include <crypt.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ipclink/regroot.h"
#include "qk_ipc/records.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "utilkit/cipher.h"
#include "utilkit/regscan.h"
#include "w32/registry.h"

namespace qk_ipc {

namespace {

constexpr const char* kUserKeySetting = "QK_USERLIST_KEY";
constexpr const char* kDefaultUserKey = "QvLb5Usr";
// The hash method and its prefix: yescrypt at the library's default cost.
constexpr const char* kHashPrefix = "$y$";
constexpr unsigned long kHashCost = 0;
// Filler bytes behind a terminator are drawn from 0 to 254.
constexpr DWORD kUserFillerRange = 255;
constexpr char kUserHexDigits[] = "0123456789ABCDEF";
// The highest index of a settings key's path.
constexpr DWORD kSettingsPathHigh = 255;

int UserHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;  // a stray character counts as 0: the text deciphers to noise, nothing more
}

// Equal texts, in a time that does not depend on where they differ.
bool SameSecret(const char* a, const char* b) {
  const std::size_t na = std::strlen(a), nb = std::strlen(b);
  unsigned char diff = na == nb ? 0 : 1;
  const std::size_t n = std::max(na, nb);
  for (std::size_t i = 0; i < n; ++i)
    diff |= static_cast<unsigned char>((i < na ? a[i] : 0) ^ (i < nb ? b[i] : 0));
  return diff == 0;
}

// The hash of password under the settings (a stored hash or a new
// salt); "" when the library refuses them.
std::string CryptWith(const char* password, const char* setting) {
  auto data = std::make_unique<crypt_data>();
  std::memset(data.get(), 0, sizeof(crypt_data));
  const char* out = ::crypt_r(password, setting, data.get());
  std::string hash = out != nullptr && out[0] != '*' ? std::string(out) : std::string();
  std::memset(data.get(), 0, sizeof(crypt_data));
  return hash;
}

// An empty administrator's password means none and stays empty; a user's
// empty password is hashed like any other.
bool HashInPlace(std::string& password, bool keepEmpty) {
  if ((keepEmpty && password.empty()) || IsUserPasswordHash(password.c_str())) return true;
  std::string hash = HashUserPassword(password.c_str());
  if (hash.empty()) return false;
  WipeUserText(password);
  password = hash;
  return true;
}

// True when the settings key at path holds a user list's data.
bool HasUserListData(DWORD n, const char* path) {
  vscan::CRegScannerA probe;
  DWORD size = 0, type = 0;
  if (probe.Init(0, "", n, path, w32::HKEY_LOCAL_MACHINE) &&
      probe.SetSection(DWORD(std::strlen(kUserListSection)), kUserListSection))
    probe.GetKeyData(DWORD(std::strlen(kUserListDataValue)), kUserListDataValue, nullptr, size, type);
  probe.Done();
  return size != 0;
}

}  // namespace

void TUserList::Wipe() {
  WipeUserText(admin);
  admin.clear();
  for (TUserRecord& u : users) WipeUserText(u.password);
  users.clear();
}

bool IsUserPasswordHash(const char* text) {
  return text != nullptr && std::strncmp(text, kHashPrefix, std::strlen(kHashPrefix)) == 0;
}

std::string HashUserPassword(const char* password) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE] = {};
  // Without random bytes of ours the library takes them from the system.
  if (::crypt_gensalt_rn(kHashPrefix, kHashCost, nullptr, 0, setting, sizeof setting) == nullptr) return {};
  std::string hash = CryptWith(password != nullptr ? password : "", setting);
  return IsUserPasswordHash(hash.c_str()) ? hash : std::string();
}

bool UserPasswordMatches(const char* stored, const char* typed) {
  if (stored == nullptr || typed == nullptr) return false;
  if (!IsUserPasswordHash(stored)) return SameSecret(stored, typed);
  std::string hash = CryptWith(typed, stored);
  const bool same = !hash.empty() && SameSecret(hash.c_str(), stored);
  WipeUserText(hash);
  return same;
}

bool HashUserPasswords(TUserList& list) {
  bool ok = HashInPlace(list.admin, true);
  for (TUserRecord& u : list.users) ok = HashInPlace(u.password, false) && ok;
  return ok;
}

// --- Encoding ------------------------------------------------------------------

std::string UserListSiteKey() {
  const char* v = std::getenv(kUserKeySetting);
  std::string k(v != nullptr ? v : "");
  if (k.size() > kUserKeyLength) k.resize(kUserKeyLength);
  return k;
}

std::string UserListFileKey() {
  std::string k = UserListSiteKey();
  return k.empty() ? std::string(kDefaultUserKey) : k;
}

bool UserListKeyOfKind(DWORD kind, std::string& key) {
  switch (kind) {
    // A hashed list keeps no secret: it is under the built-in key, which
    // every process has whatever its settings.
    case kUserKeyBuiltIn:
    case kUserKeyHashed: key = kDefaultUserKey; return true;
    case kUserKeySite: key = UserListSiteKey(); return !key.empty();
    case kUserKeyMachine: return w32::MachineStoreKey(key);
    default: key.clear(); return false;
  }
}

void WipeUserText(std::string& text) { std::fill(text.begin(), text.end(), '\0'); }

void EncodeUserText(DWORD high, char* text, const std::string& key) {
  const DWORD len = rtbase::StrLength(high, text);
  if (len > high) text[high] = 0;
  if (len == 0) return;
  const DWORD n = std::min(len, high);
  std::string bytes(text, n);
  utilkit::CipherEncrypt(kUserCipherKind, bytes.data(), n, DWORD(key.size()), key.data(), 0, nullptr);
  DWORD out = 0;
  for (DWORD i = 0; i < n && out < high; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text[out++] = kUserHexDigits[b >> 4];
    if (out < high) text[out++] = kUserHexDigits[b & 0xF];
  }
  text[out] = 0;
  WipeUserText(bytes);
}

void DecodeUserText(DWORD high, char* text, const std::string& key) {
  const DWORD digits = rtbase::StrLength(high, text);
  const DWORD n = std::min(digits, high) / 2;  // an odd last digit is ignored
  if (n == 0) {
    text[0] = 0;
    return;
  }
  std::string bytes(n, '\0');
  for (DWORD i = 0; i < n; ++i)
    bytes[i] = char(UserHexValue(text[2 * i]) << 4 | UserHexValue(text[2 * i + 1]));
  utilkit::CipherDecrypt(kUserCipherKind, bytes.data(), n, DWORD(key.size()), key.data(), 0, nullptr);
  std::memcpy(text, bytes.data(), n);
  text[n] = 0;
  WipeUserText(bytes);
}

void PutUserField(std::uint8_t* field, DWORD high, const char* text, const std::string& key) {
  for (DWORD i = 0; i <= high; ++i) field[i] = std::uint8_t(rtbase::Random(kUserFillerRange));
  char* f = reinterpret_cast<char*>(field);
  const DWORD len = rtbase::StrLength(high, text);
  std::memcpy(f, text, std::min(len, high));
  f[std::min(len, high)] = 0;
  EncodeUserText(high, f, key);
}

std::string GetUserField(const std::uint8_t* field, DWORD high, const std::string& key) {
  std::string text(high + 1, '\0');
  rtbase::StrAssign(high, text.data(), high, reinterpret_cast<const char*>(field));
  DecodeUserText(high, text.data(), key);
  std::string out(text.c_str());
  WipeUserText(text);
  return out;
}

void PutUserRecord(const TUserRecord& user, std::uint8_t* record, const std::string& key) {
  PutUserField(record + kUserRecordPasswordOffset, kUserFieldHigh, user.password.c_str(), key);
  PutUserField(record + kUserRecordNameOffset, kUserFieldHigh, user.name.c_str(), key);
  PutUserField(record + kUserRecordFullNameOffset, kUserFieldHigh, user.fullName.c_str(), key);
  PutU32(record, kUserRecordLevelOffset, user.level);
}

TUserRecord GetUserRecord(const std::uint8_t* record, const std::string& key) {
  TUserRecord u;
  u.name = GetUserField(record + kUserRecordNameOffset, kUserFieldHigh, key);
  u.password = GetUserField(record + kUserRecordPasswordOffset, kUserFieldHigh, key);
  u.fullName = GetUserField(record + kUserRecordFullNameOffset, kUserFieldHigh, key);
  u.level = GetU32(record, kUserRecordLevelOffset);
  return u;
}

std::vector<std::uint8_t> BuildUserListData(const TUserList& list, const std::string& key, bool withAdmin) {
  std::vector<std::uint8_t> data(UserDataSize(list.users.size()));
  rtbase::Randomize();
  PutUserField(data.data(), kAdminPasswordHigh, withAdmin ? list.admin.c_str() : "", key);
  PutU32(data.data(), kUserHeaderCountOffset, DWORD(list.users.size()));
  std::uint8_t* record = data.data() + kUserHeaderSize;
  for (const TUserRecord& u : list.users) {
    PutUserRecord(u, record, key);
    record += kUserRecordSize;
  }
  return data;
}

// --- The registry form -----------------------------------------------------------

bool ReadUserListSection(vscan::CRegScannerA& section, TUserList& list, DWORD& kind) {
  list.Wipe();
  // A list without its key's kind was written under the built-in key.
  if (!section.GetKeyCard(DWORD(std::strlen(kUserListKindValue)), kUserListKindValue, kind)) kind = kUserKeyBuiltIn;
  std::string key;
  if (!UserListKeyOfKind(kind, key)) return false;
  DWORD size = 0, type = 0;
  // A first call with no room tells the stored size.
  section.GetKeyData(DWORD(std::strlen(kUserListDataValue)), kUserListDataValue, nullptr, size, type);
  bool header = false, loaded = false;
  if (size >= kUserHeaderSize) {
    std::vector<std::uint8_t> data(size);
    DWORD got = size;
    if (section.GetKeyData(DWORD(std::strlen(kUserListDataValue)), kUserListDataValue, data.data(), got, type) &&
        got == size) {
      header = true;
      list.admin = GetUserField(data.data(), kAdminPasswordHigh, key);
      const DWORD count = GetU32(data.data(), kUserHeaderCountOffset);
      if (count != 0 && size == UserDataSize(count)) {
        const std::uint8_t* record = data.data() + kUserHeaderSize;
        for (DWORD i = 0; i < count; ++i, record += kUserRecordSize) list.users.push_back(GetUserRecord(record, key));
        loaded = true;
      }
    }
    std::fill(data.begin(), data.end(), 0);
  }
  WipeUserText(key);
  if (header && kind == kUserKeyHashed) {
    // Only hashes are taken from a hashed list: any other text opens nothing.
    char admin[kUserPasswordHigh + 1] = {};
    if (!section.GetKeyStr(DWORD(std::strlen(kUserListAdminValue)), kUserListAdminValue, kUserPasswordHigh, admin))
      admin[0] = 0;
    WipeUserText(list.admin);
    list.admin = admin[0] == 0 || IsUserPasswordHash(admin) ? admin : kLockedUserPassword;
    std::memset(admin, 0, sizeof admin);
    for (TUserRecord& u : list.users)
      if (!IsUserPasswordHash(u.password.c_str())) {
        WipeUserText(u.password);
        u.password = kLockedUserPassword;
      }
  }
  return loaded;
}

bool WriteUserListSection(vscan::CRegScannerA& section, TUserList& list) {
  if (!HashUserPasswords(list)) return false;
  std::string key;
  UserListKeyOfKind(kUserKeyHashed, key);
  std::vector<std::uint8_t> data = BuildUserListData(list, key, false);
  WipeUserText(key);
  const bool saved =
      section.SetKeyStr(DWORD(std::strlen(kUserListAdminValue)), kUserListAdminValue, DWORD(list.admin.size()),
                        list.admin.c_str()) &&
      section.SetKeyBinary(DWORD(std::strlen(kUserListDataValue)), kUserListDataValue, data.data(),
                           DWORD(data.size())) &&
      section.SetKeyCard(DWORD(std::strlen(kUserListKindValue)), kUserListKindValue, kUserKeyHashed);
  std::fill(data.begin(), data.end(), 0);
  return saved;
}

bool HashMachineUserLists() {
  // The settings keys of the editions: development, runtime, plain.
  constexpr bool kEditions[][2] = {{true, false}, {false, true}, {false, false}};
  bool hashed = true;
  for (const auto& edition : kEditions) {
    char path[kSettingsPathHigh + 1] = {};
    ipclink::GetRegistryRootA(edition[0], edition[1], true, false, sizeof path - 1, path);
    const DWORD n = DWORD(std::strlen(path));
    vscan::CRegScannerA reader;
    TUserList list;
    DWORD kind = kUserKeyBuiltIn;
    const bool found = reader.Init(0, "", n, path, w32::HKEY_LOCAL_MACHINE) &&
                       reader.SetSection(DWORD(std::strlen(kUserListSection)), kUserListSection) &&
                       ReadUserListSection(reader, list, kind);
    reader.Done();
    // A list of no users may still hold the administrator's password.
    if ((found || !list.admin.empty()) && kind != kUserKeyHashed) {
      vscan::CRegScannerA writer;
      const bool written = writer.Create(0, "", n, path, w32::HKEY_LOCAL_MACHINE) &&
                           writer.CreateSection(DWORD(std::strlen(kUserListSection)), kUserListSection) &&
                           WriteUserListSection(writer, list);
      writer.Done();
      hashed = hashed && written;
    } else if (!found && list.admin.empty() && kind != kUserKeyHashed && HasUserListData(n, path)) {
      // A list this process cannot read (another site key, a damaged one)
      // is left as it is, and so is the key of whoever can read it.
      hashed = false;
    }
    list.Wipe();
  }
  return hashed;
}

}  // namespace qk_ipc
