// The registry over a file store: one readable text file for each hive.
//
//   HKEY_CURRENT_USER   $QK_HOME/registry/HKEY_CURRENT_USER.reg
//                       (QK_HOME defaults to ~/.config/quorvik)
//   HKEY_LOCAL_MACHINE  $QK_MACHINE_HOME/registry/HKEY_LOCAL_MACHINE.reg
//                       (QK_MACHINE_HOME defaults to /var/lib/quorvik)
//   an application's hive  the file it names (RegLoadAppKey)
//
// Each change takes a lock file beside the hive, reads the hive anew, and
// replaces it with a complete new file (written aside, then renamed), so
// processes that write at once lose nothing and readers never see half a
// file. A change is in the store file when its call returns (other
// processes read it, and a process killed right after keeps it); the file
// is synced to the disk once for all the changes of the next half second,
// by a thread of the registry's own, and at exit. A process that may not write a store gets ERROR_ACCESS_DENIED for
// writes and for opens asking write access. Key and value names are
// compared without regard to case. The store ends each file it writes
// with a check line (a CRC-32 of the text), so that a file changed since
// (a flipped bit, a cut) is found though its text still reads; a file
// written by hand has no such line (nor the store's heading) and reads as
// it is. A store file that does not read whole (so, or a text that does
// not read, or key names that hold an escaped backslash, %u005C, which no
// key name can hold: every hive that reads is written back with each key
// and value on its path) gives ERROR_BADDB and is left untouched; the
// user's own store is instead set aside beside itself
// (HKEY_CURRENT_USER.reg.damaged-<time>), with one line on standard error,
// and the hive starts empty, as on the first start, so that it is never
// written back with its damage.
//
// HKEY_CLASSES_ROOT is the merged view of HKEY_CURRENT_USER\Software\Classes
// over HKEY_LOCAL_MACHINE\Software\Classes: a key the user's hive has is
// read there (with its values), any other from the machine's; subkeys are
// enumerated from both. Keys and values written through it go to the
// user's hive.
//
// The functions answer a Win32 error number (ERROR_SUCCESS on success) and
// do not change GetLastError(). The narrow forms take CP1250 names, and
// convert string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) between CP1250
// and the UTF-16 the store keeps.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "w32/errors.h"
#include "w32/time.h"

namespace w32 {

using qk::BYTE;
using qk::DWORD;
using qk::LONG;
using qk::WCHAR;

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Subkey paths use '\' between names. A null or empty subkey opens a new
// handle to the key itself.
LSTATUS RegOpenKeyExW(HKEY key, const WCHAR* subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyExW(HKEY key, const WCHAR* subKey, DWORD reserved, WCHAR* keyClass, DWORD options,
                        REGSAM access, void* securityAttributes, PHKEY result, DWORD* disposition);
LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                        REGSAM access, void* securityAttributes, PHKEY result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);

// Null data with a size pointer asks for the size; a buffer too small gives
// ERROR_MORE_DATA and the size needed.
LSTATUS RegQueryValueExW(HKEY key, const WCHAR* name, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize);
LSTATUS RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataSize);
LSTATUS RegSetValueExW(HKEY key, const WCHAR* name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
LSTATUS RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD dataSize);
LSTATUS RegDeleteValueW(HKEY key, const WCHAR* name);
LSTATUS RegDeleteValueA(HKEY key, const char* name);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyW(HKEY key, const WCHAR* subKey);
LSTATUS RegDeleteKeyA(HKEY key, const char* subKey);

// Subkeys are listed in order of their names (without regard to case),
// values in the order they were first set. ERROR_NO_MORE_ITEMS past the end.
// Name sizes are in characters (in: buffer size with the terminator; out:
// length without it).
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD* reserved,
                      WCHAR* keyClass, DWORD* classSize, FILETIME* lastWriteTime);
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                      char* keyClass, DWORD* classSize, FILETIME* lastWriteTime);
LSTATUS RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* dataSize);

// Counts and maximum lengths of a key's subkeys and values (classes are
// not kept: empty). The last write time is that of the hive file.
LSTATUS RegQueryInfoKeyW(HKEY key, WCHAR* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                         DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                         DWORD* maxValueLen, DWORD* securityDescriptor, FILETIME* lastWriteTime);
LSTATUS RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                         DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                         DWORD* maxValueLen, DWORD* securityDescriptor, FILETIME* lastWriteTime);

// Only the local registry is supported: a null or empty machine name (or
// this machine's own name) answers the predefined key; any other machine
// gives ERROR_BAD_NETPATH.
LSTATUS RegConnectRegistryW(const WCHAR* machineName, HKEY key, PHKEY result);
LSTATUS RegConnectRegistryA(const char* machineName, HKEY key, PHKEY result);

// A hive of an application's own: a file of the stores' text form, with a
// lock file beside it ("FILE.lock"), that only the programs loading it
// see. The handle is the hive's root; RegCloseKey closes it. The file's
// name goes through the layer's path mapping (w32/path.h). A missing file
// is an empty hive (Windows would make the file here): it is written with
// the first change, readable by everyone its folder lets in
// (kAppHiveMode); a damaged file gives ERROR_BADDB, and write access to a
// hive whose folder may not be written ERROR_ACCESS_DENIED. options and
// reserved are not used.
inline constexpr unsigned kAppHiveMode = 0644;
LSTATUS RegLoadAppKeyW(const WCHAR* file, PHKEY result, REGSAM access, DWORD options, DWORD reserved);
LSTATUS RegLoadAppKeyA(const char* file, PHKEY result, REGSAM access, DWORD options, DWORD reserved);

// Maps HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE to an open key for the rest
// of this process: every later call that names the predefined key reaches
// that key instead (as an installer captures what a component's
// self-registration writes); a null newKey maps it back. The mapping
// holds after newKey is closed. HKEY_CLASSES_ROOT keeps reading the
// stores. ERROR_INVALID_HANDLE for another key or a newKey that is no open
// handle.
LSTATUS RegOverridePredefKey(HKEY key, HKEY newKey);

// The user's settings folder: $QK_HOME, else ~/.config/quorvik (under /tmp
// without a home); the user hive, print jobs and caches live below it.
std::string UserSettingsFolder();

// --- The machine store's secrets ---------------------------------------------
// The machine hive holds secrets (the user list): its file is readable by
// its owner (root or the service's user) and the group of the users that
// run instances only, mode 0640, with the group QK_MACHINE_GROUP (default
// "quorvik") where that group exists and the writer may give it; without
// it, by its owner alone (0600). Every write makes it so, and so does the
// first read by the file's owner of a file that is more open.
inline constexpr unsigned kMachineStoreMode = 0640;
// The group of the users that run instances ("" when the setting is empty).
std::string MachineStoreGroup();
// Makes an existing machine hive file (and the machine key) as closed as
// above, when this process owns it; false when it stays more open.
bool TightenMachineStore();
// The machine's own secret: 8 random bytes, made at the first use by a
// process that may write the machine store and kept beside the hive
// (machine.key). Only user lists of an older version are enciphered under
// it, so it is made readable by its owner only (kMachineKeyMode); a key an
// older version made with the hive's mode and group is closed so by
// CloseMachineStoreKey. false, with key empty, when it neither exists nor
// can be made, or cannot be read.
inline constexpr std::size_t kMachineKeyBytes = 8;
inline constexpr unsigned kMachineKeyMode = 0600;
// Makes an existing machine key readable by its owner only, when this
// process owns it; true when it is (now) so closed or there is none.
bool CloseMachineStoreKey();
bool MachineStoreKey(std::string& key);

}  // namespace w32
