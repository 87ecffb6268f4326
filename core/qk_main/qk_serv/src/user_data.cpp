// The user list: entries, the string encoding, the user list file and the
// registry form.
#include "qk_serv/user_data.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"
#include "qk_main/core.h"
#include "rtbase/file.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "utilkit/cipher.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "w32/file.h"
#include "w32/registry.h"

namespace qk_serv {

namespace {

constexpr char kUserFileSignature[kUserFileSignatureSize] = "Users Data File v4.0";
constexpr const char* kUserFileName = "qk.log";
constexpr const char* kUsersSection = "Users";
constexpr const char* kUsersValue = "Data";
constexpr const char* kUserKeySetting = "QK_USERLIST_KEY";
constexpr const char* kDefaultUserKey = "QvLb5Usr";
// Filler bytes behind a terminator are drawn from 0 to 254.
constexpr DWORD kUserFillerRange = 255;
constexpr char kUserHexDigits[] = "0123456789ABCDEF";

constexpr const char* kKeyKindValue = "KeyKind";

// The site's key (empty without the setting), cut to the cipher's key.
std::string SiteKey() {
  const char* v = std::getenv(kUserKeySetting);
  std::string k(v != nullptr ? v : "");
  if (k.size() > kUserKeyLength) k.resize(kUserKeyLength);
  return k;
}

// The key of files: the site's, else the built-in one, so that a file
// written on one computer opens on another.
std::string FileKey() {
  std::string k = SiteKey();
  return k.empty() ? std::string(kDefaultUserKey) : k;
}

// The key of a kind; false when this process cannot have it.
bool KeyOfKind(DWORD kind, std::string& key) {
  switch (kind) {
    case kUserKeyBuiltIn: key = kDefaultUserKey; return true;
    case kUserKeySite: key = SiteKey(); return !key.empty();
    case kUserKeyMachine: return w32::MachineStoreKey(key);
    default: key.clear(); return false;
  }
}

// The kind a list in the machine store is written under: the site's key
// where it is set, else the machine's own where this process has it.
DWORD PreferredKeyKind() {
  if (!SiteKey().empty()) return kUserKeySite;
  std::string k;
  const bool machine = w32::MachineStoreKey(k);
  std::fill(k.begin(), k.end(), '\0');
  return machine ? kUserKeyMachine : kUserKeyBuiltIn;
}

void WipeKey(std::string& key) { std::fill(key.begin(), key.end(), '\0'); }

void EncodeWith(DWORD high, char* text, const std::string& key) {
  const DWORD len = rtbase::StrLength(high, text);
  if (len == 0 || len > high) {
    if (len > high) text[high] = 0;
    if (len == 0) return;
  }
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
}

int UserHexValue(char c);

void DecodeWith(DWORD high, char* text, const std::string& key) {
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
  std::fill(bytes.begin(), bytes.end(), '\0');
}

const char* MsgNotFound() { return "Soubor nenalezen"_cz; }
const char* MsgBadFormat() { return "Nesprávný formát nebo verze souboru"_cz; }
const char* MsgCorrupted() { return "Soubor s daty o uživatelích je porušen"_cz; }
const char* MsgCannotCreate() { return "Nelze založit soubor"_cz; }
const char* MsgCannotWrite() { return "Do souboru nelze zapsat data o uživatelích"_cz; }

void PutUserMessage(DWORD high, char* err, const char* text) {
  if (err != nullptr) AssignUserText(high, err, text);
}

int UserHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;  // a stray character counts as 0: the text deciphers to noise, nothing more
}

// A stored string field of size high + 1: pseudo-random filler, the text
// with its terminator, then encoded in place.
void PutUserField(std::uint8_t* field, DWORD high, const char* text, const std::string& key) {
  for (DWORD i = 0; i <= high; ++i) field[i] = std::uint8_t(rtbase::Random(kUserFillerRange));
  char* f = reinterpret_cast<char*>(field);
  const DWORD len = rtbase::StrLength(high, text);
  std::memcpy(f, text, std::min(len, high));
  f[std::min(len, high)] = 0;
  EncodeWith(high, f, key);
}

// A stored string field, decoded into a text of the same capacity. The
// field need not be terminated: only its high + 1 bytes are read.
void GetUserField(const std::uint8_t* field, DWORD high, char* text, const std::string& key) {
  rtbase::StrAssign(high, text, high, reinterpret_cast<const char*>(field));
  DecodeWith(high, text, key);
}

void PutUserHeader(const CUserDataStorage& s, std::uint8_t* header, const std::string& key) {
  PutUserField(header, kAdminPasswordHigh, s.AdminPassword, key);
  qk_ipc::PutU32(header, kUserHeaderCountOffset, s.List.count);
}

void PutUserRecord(const CUserListElem& e, std::uint8_t* record, const std::string& key) {
  PutUserField(record + kUserRecordPasswordOffset, kUserFieldHigh, e.Password, key);
  PutUserField(record + kUserRecordNameOffset, kUserFieldHigh, e.Name, key);
  PutUserField(record + kUserRecordFullNameOffset, kUserFieldHigh, e.FullName, key);
  qk_ipc::PutU32(record, kUserRecordLevelOffset, e.Level);
}

CUserListElem* EntryFromRecord(const std::uint8_t* record, const std::string& key) {
  auto* e = utilkit::StorageNew<CUserListElem>();
  GetUserField(record + kUserRecordNameOffset, kUserFieldHigh, e->Name, key);
  GetUserField(record + kUserRecordPasswordOffset, kUserFieldHigh, e->Password, key);
  GetUserField(record + kUserRecordFullNameOffset, kUserFieldHigh, e->FullName, key);
  e->Level = qk_ipc::GetU32(record, kUserRecordLevelOffset);
  return e;
}

void FreeUserEntries(vlist::CList& list) { list.DisposeList(); }

std::string UserFilePathOf(DWORD pathHigh, const char* path) {
  if (path != nullptr && rtbase::StrLength(pathHigh, path) > 0)
    return std::string(path, rtbase::StrLength(pathHigh, path));
  char def[kUserPathHigh + 1];
  DefaultUserFilePath(kUserPathHigh, def);
  return def;
}

}  // namespace

void AssignUserText(DWORD high, char* dst, const char* src) {
  const std::size_t n = src != nullptr ? strnlen(src, high) : 0;
  std::memmove(dst, src, n);
  dst[n] = 0;
}

CUserListElem* NewUserEntry(const char* name, const char* fullName, const char* password, DWORD level) {
  auto* e = utilkit::StorageNew<CUserListElem>();
  auto put = [](char* field, const char* text) {
    if (text != nullptr) AssignUserText(kUserFieldHigh, field, text);
  };
  put(e->Name, name);
  put(e->FullName, fullName);
  put(e->Password, password);
  e->Level = level;
  return e;
}

void DefaultUserFilePath(DWORD high, char* path) {
  const std::string p = vcore::ExecPath() + kUserFileName;
  AssignUserText(high, path, p.c_str());
}

void CUserDataStorage::Clear() { FreeUserEntries(List); }

CUserListElem* CUserDataStorage::EntryAt(DWORD row) {
  if (row == 0) return nullptr;
  DWORD i = 1;
  for (vlist::CListElem* e = List.first; e != nullptr; e = e->next, ++i)
    if (i == row) return static_cast<CUserListElem*>(e);
  return nullptr;
}

void CUserDataStorage::TakeEntries(vlist::CList& other) {
  while (other.first != nullptr) {
    vlist::CListElem* e = other.first;
    other.GetFirst(e);
    other.Remove();
    List.Append(e);
  }
}

void CUserDataStorage::EncodeString(DWORD high, char* text) {
  std::string key = FileKey();
  EncodeWith(high, text, key);
  WipeKey(key);
}

void CUserDataStorage::DecodeString(DWORD high, char* text) {
  std::string key = FileKey();
  DecodeWith(high, text, key);
  WipeKey(key);
}

std::vector<std::uint8_t> BuildUserData(const CUserDataStorage& storage, const std::string& key) {
  std::vector<std::uint8_t> data(UserDataSize(storage.List.count));
  rtbase::Randomize();
  PutUserHeader(storage, data.data(), key);
  std::uint8_t* record = data.data() + kUserHeaderSize;
  for (vlist::CListElem* e = storage.List.first; e != nullptr; e = e->next, record += kUserRecordSize)
    PutUserRecord(*static_cast<CUserListElem*>(e), record, key);
  return data;
}

std::vector<std::uint8_t> BuildUserData(const CUserDataStorage& storage) {
  std::string key = FileKey();
  std::vector<std::uint8_t> data = BuildUserData(storage, key);
  WipeKey(key);
  return data;
}

bool CUserDataStorage::LoadDataFromFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path) {
  const std::string name = UserFilePathOf(pathHigh, path);
  rtbase::HFILE f = rtbase::FileOpenRead(DWORD(name.size()), name.c_str(), rtbase::FILE_SHARE_READ_);
  if (f == rtbase::INVALID_FILE) {
    PutUserMessage(errHigh, err, MsgNotFound());
    return false;
  }
  const char* failure = nullptr;
  std::string fileKey = FileKey();
  vlist::CList loaded;
  char admin[kAdminPasswordHigh + 1] = {};
  DWORD count = 0;
  std::uint8_t signature[kUserFileSignatureSize];
  std::uint8_t header[kUserHeaderSize];
  std::uint8_t record[kUserRecordSize];
  if (rtbase::FileRead(f, sizeof signature - 1, signature, sizeof signature) != sizeof signature ||
      std::memcmp(signature, kUserFileSignature, sizeof signature) != 0) {
    failure = MsgBadFormat();
  } else if (rtbase::FileRead(f, sizeof header - 1, header, sizeof header) != sizeof header) {
    failure = MsgCorrupted();
  } else {
    GetUserField(header, kAdminPasswordHigh, admin, fileKey);
    count = qk_ipc::GetU32(header, kUserHeaderCountOffset);
    // Records are read one at a time: a count larger than the file ends in
    // a short read, never in an allocation sized by it.
    for (DWORD i = 0; i < count; ++i) {
      if (rtbase::FileRead(f, sizeof record - 1, record, sizeof record) != sizeof record) {
        failure = MsgCorrupted();
        break;
      }
      loaded.Append(EntryFromRecord(record, fileKey));
    }
  }
  WipeKey(fileKey);
  rtbase::FileClose(f);
  std::memset(header, 0, sizeof header);
  std::memset(record, 0, sizeof record);
  if (failure != nullptr) {
    FreeUserEntries(loaded);
    std::memset(admin, 0, sizeof admin);
    PutUserMessage(errHigh, err, failure);
    return false;
  }
  Clear();
  TakeEntries(loaded);
  std::memcpy(AdminPassword, admin, sizeof AdminPassword);
  std::memset(admin, 0, sizeof admin);
  LoadedCount = count;
  return true;
}

bool CUserDataStorage::SaveDataToFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path) {
  const std::string name = UserFilePathOf(pathHigh, path);
  // Whoever has the program and such a file reads its passwords: the file
  // is its owner's only.
  rtbase::HFILE f = w32::CreatePrivateFileA(name.c_str(), w32::GENERIC_READ | w32::GENERIC_WRITE, 0, w32::CREATE_ALWAYS,
                                            w32::FILE_ATTRIBUTE_NORMAL, w32::TFileReaders::kOwner);
  if (f == rtbase::INVALID_FILE) {
    PutUserMessage(errHigh, err, MsgCannotCreate());
    return false;
  }
  std::vector<std::uint8_t> data = BuildUserData(*this);
  const bool ok = rtbase::FileWrite(f, sizeof kUserFileSignature - 1, kUserFileSignature, sizeof kUserFileSignature) &&
                  rtbase::FileWrite(f, DWORD(data.size()) - 1, data.data(), DWORD(data.size()));
  rtbase::FileClose(f);
  if (!ok) PutUserMessage(errHigh, err, MsgCannotWrite());
  return ok;
}

void CUserDataStorage::LoadDataFromRegistry() {
  Clear();
  std::memset(AdminPassword, 0, sizeof AdminPassword);
  LoadedCount = 0;
  const std::string key = vcore::GetRegistryIniPath(0);
  vscan::CRegScannerA scanner;
  DWORD storedKind = kUserKeyBuiltIn;
  std::string cipherKey;
  bool loaded = false;
  const bool opened = scanner.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
                      scanner.SetSection(DWORD(std::strlen(kUsersSection)), kUsersSection);
  // A list without its key's kind was written under the built-in key.
  if (opened && !scanner.GetKeyCard(DWORD(std::strlen(kKeyKindValue)), kKeyKindValue, storedKind))
    storedKind = kUserKeyBuiltIn;
  if (opened && KeyOfKind(storedKind, cipherKey)) {
    DWORD size = 0, type = 0;
    // A first call with no room tells the stored size.
    scanner.GetKeyData(DWORD(std::strlen(kUsersValue)), kUsersValue, nullptr, size, type);
    if (size >= kUserHeaderSize) {
      std::vector<std::uint8_t> data(size);
      DWORD got = size;
      if (scanner.GetKeyData(DWORD(std::strlen(kUsersValue)), kUsersValue, data.data(), got, type) &&
          got == size) {
        GetUserField(data.data(), kAdminPasswordHigh, AdminPassword, cipherKey);
        const DWORD count = qk_ipc::GetU32(data.data(), kUserHeaderCountOffset);
        if (count != 0 && size == UserDataSize(count)) {
          const std::uint8_t* record = data.data() + kUserHeaderSize;
          for (DWORD i = 0; i < count; ++i, record += kUserRecordSize)
            List.Append(EntryFromRecord(record, cipherKey));
          LoadedCount = count;
          loaded = true;
        }
      }
      std::fill(data.begin(), data.end(), 0);
    }
  }
  scanner.Done();
  WipeKey(cipherKey);
  // A list written under an older key is written again under the one this
  // computer uses now (through the administration service; where it cannot
  // be reached, on a later load).
  if (loaded && storedKind != PreferredKeyKind()) SaveDataToRegistry();
}

bool CUserDataStorage::SaveDataToRegistry() {
  const DWORD kind = PreferredKeyKind();
  std::string cipherKey;
  if (!KeyOfKind(kind, cipherKey)) return false;
  std::vector<std::uint8_t> data = BuildUserData(*this, cipherKey);
  WipeKey(cipherKey);
  LoadedCount = List.count;
  const std::string key = vcore::GetRegistryIniPath(0);
  qk_ipc::CIPCRegScanner scanner;
  const bool saved =
      scanner.Create(qk_main::PQK_IPC_Client, 0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
      scanner.CreateSection(DWORD(std::strlen(kUsersSection)), kUsersSection) &&
      scanner.SetKeyBinary(DWORD(std::strlen(kUsersValue)), kUsersValue, data.data(), DWORD(data.size())) &&
      scanner.SetKeyCard(DWORD(std::strlen(kKeyKindValue)), kKeyKindValue, kind);
  scanner.Done();
  std::fill(data.begin(), data.end(), 0);
  return saved;
}

}  // namespace qk_serv
