// Files, folders and file searches.
//
// Every name goes through MapPathA/MapPathW (path.h). Narrow names are
// CP1250; folder names the layer hands back (current and temporary
// folders, full path names) are native paths with '/' separators, which
// the mapping accepts unchanged.
//
// File handles live in the shared handle table (CloseHandle). Share modes
// are enforced between all handles of this process and, as advisory
// locks, between processes that use this layer: an open that asks for an
// access another handle's share mode denies, or that denies an access
// another handle holds, fails with ERROR_SHARING_VIOLATION.
//
// Attributes: read-only is the absence of every write permission bit and
// is enforced for write access, deletion and replacement (also for a
// privileged user, as on the platform this stands in for); a name that
// starts with '.' is hidden; the archive, system, hidden and temporary
// bits set with SetFileAttributes are kept in memory for the life of the
// process (a regular file starts with the archive bit).
#pragma once

#include <string>

#include "qk/types.h"
#include "w32/handle.h"
#include "w32/time.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;
using qk::LONG;
using qk::UINT;
using qk::WCHAR;

inline constexpr DWORD MAX_PATH = 260;

union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  qk::ULONGLONG QuadPart;
};

// Access rights.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;
inline constexpr DWORD FILE_READ_DATA = 0x0001;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002;
inline constexpr DWORD FILE_APPEND_DATA = 0x0004;
inline constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
inline constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;
inline constexpr DWORD DELETE = 0x00010000;

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Flags accepted by CreateFile (only FILE_FLAG_BACKUP_SEMANTICS, which
// allows opening a folder, and FILE_FLAG_WRITE_THROUGH, which syncs every
// write, change anything).
inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
inline constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
inline constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// --- File handles ------------------------------------------------------------
// Overlapped I/O is not supported: FILE_FLAG_OVERLAPPED and a non-null
// overlapped argument give ERROR_INVALID_PARAMETER. Security attributes
// and template files are ignored. Failures answer INVALID_HANDLE_VALUE.
// On success GetLastError() is ERROR_ALREADY_EXISTS when CREATE_ALWAYS or
// OPEN_ALWAYS found the file, else 0.
HANDLE CreateFileW(const WCHAR* name, DWORD access, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// A file that only its owner, or its owner and the machine store's group,
// may read (logs, retained values): CreateFileA's semantics, without device
// names, except that a file it makes is made mode 0600 and, for
// kOwnerAndStoreGroup, given the group w32::MachineStoreGroup names and
// then opened to it (0640); where this process cannot give that group the
// file stays 0600. A file of this process's user that already exists is
// closed to the same mode when it is opened; another's keeps its mode.
enum class TFileReaders { kOwner, kOwnerAndStoreGroup };
HANDLE CreatePrivateFileA(const char* name, DWORD access, DWORD shareMode, DWORD creationDisposition,
                          DWORD flagsAndAttributes, TFileReaders readers);

// Reading at the end of the file succeeds with 0 bytes read.
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
// An anonymous pipe: its read and write ends, for ReadFile, WriteFile and
// the standard handles of STARTUPINFO (a started program gets its own
// copies; nothing else reaches it). ReadFile of a read end answers with
// what arrived (at least one byte) and with 0 bytes once every write end is
// closed. WriteFile of a write end whose readers are gone fails with
// ERROR_BROKEN_PIPE (no signal is raised). Attributes and size are ignored.
BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, void* attributes, DWORD size);
// Without distanceHigh the distance is a signed 32-bit value; with it,
// *distanceHigh:distance is a signed 64-bit one and *distanceHigh receives
// the high part of the new position. Failure answers
// INVALID_SET_FILE_POINTER with GetLastError() != 0 (ERROR_NEGATIVE_SEEK
// for a position before the start).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL FlushFileBuffers(HANDLE file);
// The creation time is the file's birth time where the file system keeps
// one, else its last change. SetFileTime cannot change the creation time
// (ignored); a null or zero time leaves that time unchanged.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);

DWORD GetFileAttributesW(const WCHAR* name);
DWORD GetFileAttributesA(const char* name);
BOOL SetFileAttributesW(const WCHAR* name, DWORD attributes);
BOOL SetFileAttributesA(const char* name, DWORD attributes);

// --- Searches ----------------------------------------------------------------
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};

// The last component may hold '*' and '?' wildcards, matched without
// regard to case ("*.*" matches every name). "." and ".." are listed as the
// platform lists them. Names too long for cFileName are left out.
// No match: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (or
// ERROR_PATH_NOT_FOUND when the folder is missing).
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// FALSE with ERROR_NO_MORE_FILES after the last match.
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

// True when a name matches a pattern of '*' and '?' without regard to case
// (UTF-16).
bool MatchWildcard(std::u16string_view pattern, std::u16string_view name);

// --- Names -----------------------------------------------------------------
BOOL MoveFileExW(const WCHAR* from, const WCHAR* to, DWORD flags);
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
BOOL MoveFileW(const WCHAR* from, const WCHAR* to);
BOOL MoveFileA(const char* from, const char* to);
// Copies the data, the permission bits and the last write time. With
// failIfExists an existing target gives ERROR_FILE_EXISTS.
BOOL CopyFileW(const WCHAR* from, const WCHAR* to, BOOL failIfExists);
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
BOOL DeleteFileW(const WCHAR* name);
BOOL DeleteFileA(const char* name);
BOOL CreateDirectoryW(const WCHAR* name, void* securityAttributes);
BOOL CreateDirectoryA(const char* name, void* securityAttributes);
BOOL RemoveDirectoryW(const WCHAR* name);
BOOL RemoveDirectoryA(const char* name);

// Buffer sizes are in characters. The answer is the length without the
// terminator, or the size needed (with the terminator) when the buffer is
// too small, or 0 on failure.
DWORD GetCurrentDirectoryW(DWORD size, WCHAR* buffer);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
BOOL SetCurrentDirectoryW(const WCHAR* name);
BOOL SetCurrentDirectoryA(const char* name);
// TMPDIR, else "/tmp/", always ending in '/'.
DWORD GetTempPathW(DWORD size, WCHAR* buffer);
DWORD GetTempPathA(DWORD size, char* buffer);
// The Windows folder and the system folder: "C:\WINDOWS" and
// "C:\WINDOWS\SYSTEM32", which the file functions map below QK_DRIVE_C
// like every drive name (usually absent here, so a search there finds
// nothing). Same size rules as GetCurrentDirectoryA; CP1250.
DWORD GetWindowsDirectoryA(char* buffer, UINT size);
DWORD GetSystemDirectoryA(char* buffer, UINT size);
// Composes folder + prefix (3 characters) + 4 hex digits + ".TMP" in
// `name` (at least MAX_PATH characters). With unique 0 a free number is
// chosen and the empty file is created; otherwise the name is only
// composed. Answers the number used, 0 on failure.
UINT GetTempFileNameW(const WCHAR* path, const WCHAR* prefix, UINT unique, WCHAR* name);
UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* name);
// The absolute form of a name: relative names are joined to the current
// folder, "." and ".." components are resolved; a name with a drive
// prefix keeps it. *filePart (when asked for) points at the last component.
DWORD GetFullPathNameW(const WCHAR* name, DWORD size, WCHAR* buffer, WCHAR** filePart);
DWORD GetFullPathNameA(const char* name, DWORD size, char* buffer, char** filePart);

BOOL GetDiskFreeSpaceExW(const WCHAR* folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree);
BOOL GetDiskFreeSpaceExA(const char* folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree);

}  // namespace w32
