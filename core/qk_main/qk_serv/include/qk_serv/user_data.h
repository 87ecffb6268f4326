// The user list of the login system: its entries (name, full name,
// password, access level), the administrator's password, the string
// encoding of every stored text, the user list file ("Users Data File
// v4.0") and its registry form (binary "Data" under the settings key's
// "Users").
//
// The encoding key of a list in the machine store is the site's key (the
// setting QK_USERLIST_KEY, 8 characters) where it is set, else the
// machine's own key, made at its first use beside the machine store
// (w32::MachineStoreKey); the value "KeyKind" beside "Data" says which, and
// a list without it, written under the key built into the program, is read
// once and written again under the computer's key. Files take the site's
// key, else the built-in one, so that they open on other computers.
// Neither a key nor a password is ever logged.
//
// Ownership: the storage owns its entries (allocated with
// utilkit::StorageNew, released by Clear and Done). Threads: one thread at
// a time; the user manager guards the storage it owns with its lock.
// Errors: the file operations answer FALSE with the system's message; the
// registry operations are silent. A failed load leaves the list and the
// administrator password as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"

namespace qk_serv {

using qk::DWORD;

// Access levels.
inline constexpr DWORD kAdminLevel = 0;
inline constexpr DWORD kNoUserLevel = 0xFFFFFFFF;
inline constexpr DWORD kNewUserLevel = 100;

// Field sizes of the stored list (highest indexes; the fields hold one
// byte more). The encoded form doubles a text, so a field keeps texts of
// kUserTextMax and kAdminPasswordMax characters.
inline constexpr DWORD kUserFieldHigh = 255;
inline constexpr DWORD kAdminPasswordHigh = 63;
inline constexpr DWORD kUserTextMax = 127;
inline constexpr DWORD kAdminPasswordMax = 31;

// The file and registry layout.
inline constexpr DWORD kUserFileSignatureSize = 21;  // "Users Data File v4.0" and a zero byte
inline constexpr DWORD kUserHeaderSize = 68;         // administrator password (64), u32 N
inline constexpr DWORD kUserRecordSize = 772;        // name, password, full name (256 each), u32 level
inline constexpr DWORD kUserHeaderCountOffset = kAdminPasswordHigh + 1;
inline constexpr DWORD kUserRecordNameOffset = 0;
inline constexpr DWORD kUserRecordPasswordOffset = 256;
inline constexpr DWORD kUserRecordFullNameOffset = 512;
inline constexpr DWORD kUserRecordLevelOffset = 768;

// Which key a list of the machine store is enciphered under.
inline constexpr DWORD kUserKeyBuiltIn = 0;
inline constexpr DWORD kUserKeyMachine = 1;
inline constexpr DWORD kUserKeySite = 2;

// The cipher kind of the encoding (DES) and the key's length.
inline constexpr DWORD kUserCipherKind = 2;
inline constexpr DWORD kUserKeyLength = 8;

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
  char AdminPassword[kAdminPasswordHigh + 1] = {};
  DWORD LoadedCount = 0;  // N of the last registry load or save

  CUserDataStorage() = default;
  ~CUserDataStorage() { Done(); }
  CUserDataStorage(const CUserDataStorage&) = delete;
  CUserDataStorage& operator=(const CUserDataStorage&) = delete;

  // Frees every entry.
  void Done() { Clear(); }
  void Clear();

  // An empty path means the default file ("qk.log" in the run directory).
  bool LoadDataFromFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path);
  bool SaveDataToFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path);
  void LoadDataFromRegistry();
  // TRUE when the registry took the data (the machine registry is written
  // through the administration service, which may not be reachable).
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

// Highest index of a user list file path (FIO::TStr259_).
inline constexpr DWORD kUserPathHigh = 259;

// The path of the default user list file.
void DefaultUserFilePath(DWORD high, char* path);

// The stored form without the signature (header and records) under the
// files' key, with the bytes behind each terminator filled pseudo-randomly;
// the generator is seeded from the clock once per call.
std::vector<std::uint8_t> BuildUserData(const CUserDataStorage& storage);
inline std::uint64_t UserDataSize(std::uint64_t count) { return kUserHeaderSize + kUserRecordSize * count; }

}  // namespace qk_serv
