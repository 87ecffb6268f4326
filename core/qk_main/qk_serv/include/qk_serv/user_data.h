// The user list of the login system: its entries (name, full name,
// password, access level), the administrator's password, the string
// encoding of every stored text, the user list file ("Users Data File
// v4.0") and its registry form (binary "Data" under the settings key's
// "Users"), over the stored form the administration service shares
// (qk_ipc/userlist.h).
//
// Passwords are kept as salted, slow hashes: a password typed into the
// user manager, or read from an older list or file, stands as it was typed
// only until the list is next written (to the registry or to a file), and
// every write hashes it first. A list in the machine store is written in
// the hashed form (KeyKind 3, the administrator's hash in "AdminHash");
// an older one, whose passwords were enciphered under a key, is read and
// written again hashed. User list files keep their format: each user's
// password field holds the user's hash, the administrator's is left empty
// (loading a file keeps the administrator's password as it was; an older
// file's administrator password is taken). UserPasswordMatches is the one
// check of a typed password. Neither a key nor a password is ever logged.
//
// Ownership: the storage owns its entries (allocated with
// utilkit::StorageNew, released by Clear and Done). Threads: one thread at
// a time; the user manager guards the storage it owns with its lock, and
// hashes (user_manager.h's HashStoredPasswords, UserPasswordMatches)
// outside it.
// Errors: the file operations answer FALSE with the system's message; the
// registry operations are silent. A failed load leaves the list and the
// administrator password as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_ipc/userlist.h"
#include "utilkit/list.h"

namespace qk_serv {

using qk::DWORD;

// Access levels.
inline constexpr DWORD kAdminLevel = 0;
inline constexpr DWORD kNoUserLevel = 0xFFFFFFFF;
inline constexpr DWORD kNewUserLevel = 100;

// The stored form's sizes, layout and key kinds.
using qk_ipc::kAdminPasswordHigh;
using qk_ipc::kAdminPasswordMax;
using qk_ipc::kUserFieldHigh;
using qk_ipc::kUserPasswordHigh;
using qk_ipc::kUserTextMax;
using qk_ipc::kUserFileSignatureSize;
using qk_ipc::kUserHeaderCountOffset;
using qk_ipc::kUserHeaderSize;
using qk_ipc::kUserRecordFullNameOffset;
using qk_ipc::kUserRecordLevelOffset;
using qk_ipc::kUserRecordNameOffset;
using qk_ipc::kUserRecordPasswordOffset;
using qk_ipc::kUserRecordSize;
using qk_ipc::kUserCipherKind;
using qk_ipc::kUserKeyBuiltIn;
using qk_ipc::kUserKeyHashed;
using qk_ipc::kUserKeyLength;
using qk_ipc::kUserKeyMachine;
using qk_ipc::kUserKeySite;
using qk_ipc::UserDataSize;
// The one check of a typed password against a stored one (a hash, or a
// plaintext not yet written); slow on purpose: never under a lock.
using qk_ipc::UserPasswordMatches;
using qk_ipc::IsUserPasswordHash;

// One user; level kNoUserLevel and empty texts after construction.
class CUserListElem : public vlist::CListElem {
 public:
  char Name[kUserFieldHigh + 1] = {};
  char FullName[kUserFieldHigh + 1] = {};
  char Password[kUserFieldHigh + 1] = {};
  DWORD Level = kNoUserLevel;
};

// Copies at most high characters of a terminated text and always
// terminates: dst holds high + 1 characters.
void AssignUserText(DWORD high, char* dst, const char* src);

// A new entry from the storage service, with the given texts (each cut to
// its field) and level.
CUserListElem* NewUserEntry(const char* name, const char* fullName, const char* password, DWORD level);

class CUserDataStorage {
 public:
  vlist::CList List;  // of CUserListElem, owned
  char AdminPassword[kUserPasswordHigh + 1] = {};  // a hash, or a plaintext until written
  DWORD LoadedCount = 0;  // N of the last registry load or save
  // The list as the machine store held it when this storage last read it
  // there or wrote it there: a list the store holds now that differs from
  // it was changed by another process (or another instance).
  qk_ipc::TUserList Stored;

  CUserDataStorage() = default;
  ~CUserDataStorage() { Done(); }
  CUserDataStorage(const CUserDataStorage&) = delete;
  CUserDataStorage& operator=(const CUserDataStorage&) = delete;

  // Frees every entry.
  void Done() {
    Clear();
    Stored.Wipe();
  }
  void Clear();

  // An empty path means the default file ("qk.log" in the run directory).
  // Saving hashes every plaintext password first (the hashes stay).
  bool LoadDataFromFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path);
  bool SaveDataToFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path);
  void LoadDataFromRegistry();
  // TRUE when the registry took the data (the machine registry is written
  // through the administration service, which may not be reachable).
  // Every plaintext password is hashed first (the hashes stay in the
  // storage).
  bool SaveDataToRegistry();

  // The string encoding of files, in place; high is the field's highest index.
  static void EncodeString(DWORD high, char* text);
  static void DecodeString(DWORD high, char* text);

  // The entry at a 1-based position in list order (null past the end).
  CUserListElem* EntryAt(DWORD row);
  // Moves the entries of another list to the end of this one (the other
  // list is left empty).
  void TakeEntries(vlist::CList& other);
};

// The list of the machine store as it stands now; false as
// qk_ipc::ReadUserListSection (the list is then what could be read).
bool ReadMachineUserList(qk_ipc::TUserList& list);
// Whether two lists differ in the administrator's password or in any
// entry's name, full name, password (hash) or level, or in their order.
bool UserListsDiffer(const qk_ipc::TUserList& a, const qk_ipc::TUserList& b);
// The names whose entries (their passwords, levels or full names, or
// whether the list holds them) differ between two lists, each once;
// "root" when the administrator's password differs.
std::vector<std::string> ChangedUserNames(const qk_ipc::TUserList& before, const qk_ipc::TUserList& after);

// Highest index of a user list file path (FIO::TStr259_).
inline constexpr DWORD kUserPathHigh = 259;

// The path of the default user list file.
void DefaultUserFilePath(DWORD high, char* path);

// The stored form without the signature (header and records) of the list
// as it stands (its passwords not hashed here, the administrator's in the
// header) under the files' key, with the bytes behind each terminator
// filled pseudo-randomly; the generator is seeded from the clock once per
// call.
std::vector<std::uint8_t> BuildUserData(const CUserDataStorage& storage);

}  // namespace qk_serv
