// The stored form of the login system's user list, shared by the instances
// (the user manager, which keeps the list) and the administration service
// (which turns an older list into the hashed form when it starts): the
// field layout of the list's records, the string encoding of its fields,
// the passwords' hashes, and the list's registry form (binary "Data",
// "KeyKind" and "AdminHash" under a settings key's "Users").
//
// A list written now is of kind kUserKeyHashed: every record's password
// field holds a salted, slow hash (yescrypt, "$y$…") in place of the
// password, the fields are encoded under the built-in key (the list keeps
// no secret, and every process reads it whatever its settings), and the
// administrator's hash,
// longer than the header's field, stands in "AdminHash" (empty: no
// administrator password) with the header's field left empty. Whoever
// reads such a list learns no password from it. Older lists (kinds
// kUserKeyBuiltIn, kUserKeyMachine, kUserKeySite) hold the passwords
// themselves, encoded; they are read, and written again in the hashed form.
//
// In memory a password is either a hash (IsUserPasswordHash) or, until it
// is next written, the plaintext a user typed or an older list held;
// UserPasswordMatches checks a typed password against either.
//
// Ownership: plain values; the caller owns every list and buffer.
// Threads: every function may be called from any thread; a scanner is the
// caller's and is used by one thread at a time. Hashing takes tens of
// milliseconds on purpose: never call HashUserPassword or
// UserPasswordMatches holding a lock others wait for.
// Errors: reading answers false for a list that is absent or damaged and
// leaves the result empty; HashUserPassword answers "" when the hashing
// library fails. Neither a key nor a password is ever logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"

namespace vscan {
class CRegScannerA;
}

namespace qk_ipc {

using qk::DWORD;

// Field sizes of the stored list (highest indexes; the fields hold one
// byte more). The encoded form doubles a text, so a field keeps texts of
// kUserTextMax and kAdminPasswordMax characters.
inline constexpr DWORD kUserFieldHigh = 255;
inline constexpr DWORD kAdminPasswordHigh = 63;
inline constexpr DWORD kUserTextMax = 127;
inline constexpr DWORD kAdminPasswordMax = 31;
// The highest index of a password as kept in memory: a plaintext, or a
// hash (about 73 characters).
inline constexpr DWORD kUserPasswordHigh = kUserTextMax;

// The file and registry layout.
inline constexpr DWORD kUserFileSignatureSize = 21;  // "Users Data File v4.0" and a zero byte
inline constexpr DWORD kUserHeaderSize = 68;         // administrator password (64), u32 N
inline constexpr DWORD kUserRecordSize = 772;        // name, password, full name (256 each), u32 level
inline constexpr DWORD kUserHeaderCountOffset = kAdminPasswordHigh + 1;
inline constexpr DWORD kUserRecordNameOffset = 0;
inline constexpr DWORD kUserRecordPasswordOffset = 256;
inline constexpr DWORD kUserRecordFullNameOffset = 512;
inline constexpr DWORD kUserRecordLevelOffset = 768;
inline std::uint64_t UserDataSize(std::uint64_t count) { return kUserHeaderSize + kUserRecordSize * count; }

// Which key a list of the machine store is enciphered under ("KeyKind"),
// and kUserKeyHashed for a list whose passwords are hashes.
inline constexpr DWORD kUserKeyBuiltIn = 0;
inline constexpr DWORD kUserKeyMachine = 1;
inline constexpr DWORD kUserKeySite = 2;
inline constexpr DWORD kUserKeyHashed = 3;

// The cipher kind of the encoding (DES) and the key's length.
inline constexpr DWORD kUserCipherKind = 2;
inline constexpr DWORD kUserKeyLength = 8;

// The registry names of the list, below a settings key.
inline constexpr const char* kUserListSection = "Users";
inline constexpr const char* kUserListDataValue = "Data";
inline constexpr const char* kUserListKindValue = "KeyKind";
inline constexpr const char* kUserListAdminValue = "AdminHash";

// A password that matches nothing: what a hashed list holds in place of a
// field that is not a hash.
inline constexpr const char* kLockedUserPassword = "$y$";

struct TUserRecord {
  std::string name, fullName, password;
  DWORD level = 0;
};

struct TUserList {
  std::string admin;  // the administrator's password or hash; empty: none
  std::vector<TUserRecord> users;
  // Overwrites every password and clears the list.
  void Wipe();
};

// --- Passwords -----------------------------------------------------------------

// True for a stored hash of this system ("$y$…").
bool IsUserPasswordHash(const char* text);
// A new salted hash of a password; "" when the hashing library fails.
std::string HashUserPassword(const char* password);
// True when typed is the password that stored keeps: by its hash, or, for a
// plaintext not yet written, by the text itself. An empty stored password
// matches only an empty typed one.
bool UserPasswordMatches(const char* stored, const char* typed);
// Turns every plaintext of the list into its hash (a user's empty
// password too; the administrator's empty one, which means none, stays); false when a hash could not be made
// (that password is left as it was).
bool HashUserPasswords(TUserList& list);

// --- Encoding ------------------------------------------------------------------

// The site's key (empty without QK_USERLIST_KEY), cut to the cipher's key.
std::string UserListSiteKey();
// The key of files: the site's, else the built-in one,
// so that a list written on one computer opens on another.
std::string UserListFileKey();
// The key of a stored kind; false when this process cannot have it.
bool UserListKeyOfKind(DWORD kind, std::string& key);
// Overwrites a key or a password before it is dropped.
void WipeUserText(std::string& text);

// The string encoding of a field, in place; high is the field's highest
// index.
void EncodeUserText(DWORD high, char* text, const std::string& key);
void DecodeUserText(DWORD high, char* text, const std::string& key);
// A stored string field of size high + 1: pseudo-random filler, the text
// with its terminator, then encoded in place.
void PutUserField(std::uint8_t* field, DWORD high, const char* text, const std::string& key);
// A stored string field, decoded. The field need not be terminated: only
// its high + 1 bytes are read.
std::string GetUserField(const std::uint8_t* field, DWORD high, const std::string& key);
// One record of kUserRecordSize bytes.
void PutUserRecord(const TUserRecord& user, std::uint8_t* record, const std::string& key);
TUserRecord GetUserRecord(const std::uint8_t* record, const std::string& key);

// The stored form without the signature (header and records), with the
// bytes behind each terminator filled pseudo-randomly; the generator is
// seeded from the clock once per call. The header's password field holds
// the list's admin text when withAdmin, else nothing.
std::vector<std::uint8_t> BuildUserListData(const TUserList& list, const std::string& key, bool withAdmin);

// --- The registry form -----------------------------------------------------------

// Reads the list of a scanner standing in its "Users" section; kind is the
// kind it was stored as. In a hashed list, a password that is not a hash
// is read as kLockedUserPassword. False when no user was read (no list, a
// damaged one, one of no users or under a key this process lacks); the
// administrator's password is read wherever the list's header is.
bool ReadUserListSection(vscan::CRegScannerA& section, TUserList& list, DWORD& kind);
// Hashes the list's plaintexts and writes it, of kind kUserKeyHashed, into
// a scanner standing in its "Users" section; false when a password could
// not be hashed (nothing is written) or a write failed.
bool WriteUserListSection(vscan::CRegScannerA& section, TUserList& list);

// For the administration service, which owns the machine store: writes
// every user list of the machine store (of each edition's settings key)
// that is not hashed yet in the hashed form. True when every list there is
// (now) hashed or there is none.
bool HashMachineUserLists();

}  // namespace qk_ipc
