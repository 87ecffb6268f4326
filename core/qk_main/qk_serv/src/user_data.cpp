// The user list: entries, the string encoding, the user list file and the
// registry form.
#include "qk_serv/user_data.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"
#include "qk_main/core.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "w32/file.h"
#include "w32/registry.h"

namespace qk_serv {

namespace {

constexpr char kUserFileSignature[kUserFileSignatureSize] = "Users Data File v4.0";
constexpr const char* kUserFileName = "qk.log";

const char* MsgNotFound() { return "Soubor nenalezen"_cz; }
const char* MsgBadFormat() { return "Nesprávný formát nebo verze souboru"_cz; }
const char* MsgCorrupted() { return "Soubor s daty o uživatelích je porušen"_cz; }
const char* MsgCannotCreate() { return "Nelze založit soubor"_cz; }
const char* MsgCannotWrite() { return "Do souboru nelze zapsat data o uživatelích"_cz; }

void PutUserMessage(DWORD high, char* err, const char* text) {
  if (err != nullptr) AssignUserText(high, err, text);
}

// The list as the stored form takes it, and back.
qk_ipc::TUserList ToUserList(const CUserDataStorage& s) {
  qk_ipc::TUserList list;
  list.admin = s.AdminPassword;
  for (vlist::CListElem* e = s.List.first; e != nullptr; e = e->next) {
    const auto* u = static_cast<const CUserListElem*>(e);
    list.users.push_back({u->Name, u->FullName, u->Password, u->Level});
  }
  return list;
}

// The hashes made of a list taken from the storage stand in place of its
// plaintexts.
void TakeHashes(CUserDataStorage& s, const qk_ipc::TUserList& list) {
  if (qk_ipc::IsUserPasswordHash(list.admin.c_str())) AssignUserText(kUserPasswordHigh, s.AdminPassword, list.admin.c_str());
  vlist::CListElem* e = s.List.first;
  for (const qk_ipc::TUserRecord& u : list.users) {
    if (e == nullptr) break;
    if (qk_ipc::IsUserPasswordHash(u.password.c_str()))
      AssignUserText(kUserFieldHigh, static_cast<CUserListElem*>(e)->Password, u.password.c_str());
    e = e->next;
  }
}

CUserListElem* EntryOf(const qk_ipc::TUserRecord& u) {
  return NewUserEntry(u.name.c_str(), u.fullName.c_str(), u.password.c_str(), u.level);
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
  std::string key = qk_ipc::UserListFileKey();
  qk_ipc::EncodeUserText(high, text, key);
  qk_ipc::WipeUserText(key);
}

void CUserDataStorage::DecodeString(DWORD high, char* text) {
  std::string key = qk_ipc::UserListFileKey();
  qk_ipc::DecodeUserText(high, text, key);
  qk_ipc::WipeUserText(key);
}

std::vector<std::uint8_t> BuildUserData(const CUserDataStorage& storage) {
  std::string key = qk_ipc::UserListFileKey();
  qk_ipc::TUserList list = ToUserList(storage);
  std::vector<std::uint8_t> data = qk_ipc::BuildUserListData(list, key, true);
  list.Wipe();
  qk_ipc::WipeUserText(key);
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
  std::string fileKey = qk_ipc::UserListFileKey();
  vlist::CList loaded;
  std::string admin;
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
    admin = qk_ipc::GetUserField(header, kAdminPasswordHigh, fileKey);
    count = qk_ipc::GetU32(header, kUserHeaderCountOffset);
    // Records are read one at a time: a count larger than the file ends in
    // a short read, never in an allocation sized by it.
    for (DWORD i = 0; i < count; ++i) {
      if (rtbase::FileRead(f, sizeof record - 1, record, sizeof record) != sizeof record) {
        failure = MsgCorrupted();
        break;
      }
      qk_ipc::TUserRecord u = qk_ipc::GetUserRecord(record, fileKey);
      loaded.Append(EntryOf(u));
      qk_ipc::WipeUserText(u.password);
    }
  }
  qk_ipc::WipeUserText(fileKey);
  rtbase::FileClose(f);
  std::memset(header, 0, sizeof header);
  std::memset(record, 0, sizeof record);
  if (failure != nullptr) {
    FreeUserEntries(loaded);
    qk_ipc::WipeUserText(admin);
    PutUserMessage(errHigh, err, failure);
    return false;
  }
  Clear();
  TakeEntries(loaded);
  // A file of this version holds no administrator password: the current
  // one stays. An older file's is taken.
  if (!admin.empty()) AssignUserText(kUserPasswordHigh, AdminPassword, admin.c_str());
  qk_ipc::WipeUserText(admin);
  LoadedCount = count;
  return true;
}

bool CUserDataStorage::SaveDataToFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path) {
  // The file holds hashes only, and no administrator's password: no
  // password can be read from it.
  qk_ipc::TUserList list = ToUserList(*this);
  const bool hashed = qk_ipc::HashUserPasswords(list);
  TakeHashes(*this, list);
  if (!hashed) {
    list.Wipe();
    PutUserMessage(errHigh, err, MsgCannotWrite());
    return false;
  }
  const std::string name = UserFilePathOf(pathHigh, path);
  rtbase::HFILE f = w32::CreatePrivateFileA(name.c_str(), w32::GENERIC_READ | w32::GENERIC_WRITE, 0, w32::CREATE_ALWAYS,
                                            w32::FILE_ATTRIBUTE_NORMAL, w32::TFileReaders::kOwner);
  if (f == rtbase::INVALID_FILE) {
    list.Wipe();
    PutUserMessage(errHigh, err, MsgCannotCreate());
    return false;
  }
  std::string key = qk_ipc::UserListFileKey();
  std::vector<std::uint8_t> data = qk_ipc::BuildUserListData(list, key, false);
  list.Wipe();
  qk_ipc::WipeUserText(key);
  const bool ok = rtbase::FileWrite(f, sizeof kUserFileSignature - 1, kUserFileSignature, sizeof kUserFileSignature) &&
                  rtbase::FileWrite(f, DWORD(data.size()) - 1, data.data(), DWORD(data.size()));
  rtbase::FileClose(f);
  if (!ok) PutUserMessage(errHigh, err, MsgCannotWrite());
  return ok;
}

namespace {

// The machine store's list, and the kind it is stored as.
bool ReadMachineList(qk_ipc::TUserList& list, DWORD& kind) {
  list.Wipe();
  kind = kUserKeyBuiltIn;
  const std::string key = vcore::GetRegistryIniPath(0);
  vscan::CRegScannerA scanner;
  bool loaded = false;
  if (scanner.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
      scanner.SetSection(DWORD(std::strlen(qk_ipc::kUserListSection)), qk_ipc::kUserListSection))
    loaded = qk_ipc::ReadUserListSection(scanner, list, kind);
  scanner.Done();
  return loaded;
}

bool SameUser(const qk_ipc::TUserRecord& a, const qk_ipc::TUserRecord& b) {
  return a.name == b.name && a.fullName == b.fullName && a.password == b.password && a.level == b.level;
}

}  // namespace

bool ReadMachineUserList(qk_ipc::TUserList& list) {
  DWORD kind = 0;
  return ReadMachineList(list, kind);
}

bool UserListsDiffer(const qk_ipc::TUserList& a, const qk_ipc::TUserList& b) {
  if (a.admin != b.admin || a.users.size() != b.users.size()) return true;
  for (std::size_t i = 0; i < a.users.size(); ++i)
    if (!SameUser(a.users[i], b.users[i])) return true;
  return false;
}

std::vector<std::string> ChangedUserNames(const qk_ipc::TUserList& before, const qk_ipc::TUserList& after) {
  // A name's entries, in list order.
  const auto entries = [](const qk_ipc::TUserList& list, const std::string& name) {
    std::vector<const qk_ipc::TUserRecord*> found;
    for (const qk_ipc::TUserRecord& u : list.users)
      if (u.name == name) found.push_back(&u);
    return found;
  };
  std::vector<std::string> changed;
  const auto note = [&](const std::string& name) {
    if (std::find(changed.begin(), changed.end(), name) == changed.end()) changed.push_back(name);
  };
  if (before.admin != after.admin) note("root");
  for (const qk_ipc::TUserList* list : {&before, &after}) {
    for (const qk_ipc::TUserRecord& u : list->users) {
      const auto was = entries(before, u.name), is = entries(after, u.name);
      bool same = was.size() == is.size();
      for (std::size_t i = 0; same && i < was.size(); ++i) same = SameUser(*was[i], *is[i]);
      if (!same) note(u.name);
    }
  }
  return changed;
}

void CUserDataStorage::LoadDataFromRegistry() {
  Clear();
  std::memset(AdminPassword, 0, sizeof AdminPassword);
  LoadedCount = 0;
  qk_ipc::TUserList list;
  DWORD storedKind = kUserKeyBuiltIn;
  const bool loaded = ReadMachineList(list, storedKind);
  AssignUserText(kUserPasswordHigh, AdminPassword, list.admin.c_str());
  for (const qk_ipc::TUserRecord& u : list.users) List.Append(EntryOf(u));
  LoadedCount = DWORD(list.users.size());
  Stored.Wipe();
  Stored = list;
  list.Wipe();
  // A list whose passwords stand under a key is written again with hashes
  // (through the administration service; where it cannot be reached, or
  // this process may not write the machine store, the service does it when
  // it next starts).
  if (loaded && storedKind != kUserKeyHashed) SaveDataToRegistry();
}

bool CUserDataStorage::SaveDataToRegistry() {
  qk_ipc::TUserList list = ToUserList(*this);
  LoadedCount = List.count;
  const std::string key = vcore::GetRegistryIniPath(0);
  qk_ipc::CIPCRegScanner scanner;
  const bool saved =
      scanner.Create(qk_main::PQK_IPC_Client, 0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
      scanner.CreateSection(DWORD(std::strlen(qk_ipc::kUserListSection)), qk_ipc::kUserListSection) &&
      qk_ipc::WriteUserListSection(scanner, list);
  scanner.Done();
  TakeHashes(*this, list);
  // The store holds what was written (hashes only).
  if (saved) {
    Stored.Wipe();
    Stored = list;
  }
  list.Wipe();
  return saved;
}

}  // namespace qk_serv
