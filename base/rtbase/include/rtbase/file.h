// Binary files by handle, names, directory searches, directories and drives.
//
// Thin, uniform layers over the platform's file calls. Names are bounded
// strings in code page 1250 (the W forms take UTF-16 and convert it); each
// is copied into a 260-character buffer before the platform call, so a name
// of 260 or more characters is refused without calling the platform (the
// last error is then ERROR_FILENAME_EXCED_RANGE). Names go through the
// platform's path mapping: "\" or "/" separators, drive letters and
// case-insensitive lookup.
//
// Failures are reported by -1 (opens, FileGetAttr), FALSE or 0; the
// platform's reason is then available through FileLastError, which almost
// every operation clears first (FileFlush, FileGetDateTime and
// FileSetDateTime do not). Positions and sizes are 32-bit.
#pragma once

#include "qk/types.h"
#include "w32/file.h"
#include "w32/handle.h"

namespace rtbase {

using qk::BOOL;
using qk::DWORD;
using qk::INT;
using qk::ULONGLONG;

// A file handle; INVALID_FILE (all bits set, the -1 of the platform) means
// no file.
using HFILE = w32::HANDLE;
inline HFILE const INVALID_FILE = w32::INVALID_HANDLE_VALUE;

// Share mode bits, passed through to the platform unchanged.
inline constexpr DWORD FILE_SHARE_READ_ = w32::FILE_SHARE_READ;      // 1
inline constexpr DWORD FILE_SHARE_WRITE_ = w32::FILE_SHARE_WRITE;    // 2
inline constexpr DWORD FILE_SHARE_DELETE_ = w32::FILE_SHARE_DELETE;  // 4

// The platform's attribute bits.
inline constexpr DWORD FILE_ATTR_READONLY = w32::FILE_ATTRIBUTE_READONLY;
inline constexpr DWORD FILE_ATTR_HIDDEN = w32::FILE_ATTRIBUTE_HIDDEN;
inline constexpr DWORD FILE_ATTR_SYSTEM = w32::FILE_ATTRIBUTE_SYSTEM;
inline constexpr DWORD FILE_ATTR_DIRECTORY = w32::FILE_ATTRIBUTE_DIRECTORY;
inline constexpr DWORD FILE_ATTR_ARCHIVE = w32::FILE_ATTRIBUTE_ARCHIVE;
inline constexpr DWORD FILE_ATTR_NORMAL = w32::FILE_ATTRIBUTE_NORMAL;

// Opening (result: handle or INVALID_FILE).
// Read and write; the file must exist.
HFILE FileOpen(DWORD n, const char* name, DWORD shareMode);
HFILE FileOpenW(DWORD n, const char16_t* name, DWORD shareMode);
// Read only; the file must exist.
HFILE FileOpenRead(DWORD n, const char* name, DWORD shareMode);
HFILE FileOpenReadW(DWORD n, const char16_t* name, DWORD shareMode);
// Read and write; creates the file or empties an existing one.
HFILE FileCreate(DWORD n, const char* name, DWORD shareMode);
HFILE FileCreateW(DWORD n, const char16_t* name, DWORD shareMode);
// Read and write; creates the file only when it does not exist, in one
// step with the check (an existing file is never replaced or emptied: the
// last error is then ERROR_FILE_EXISTS).
HFILE FileCreateNew(DWORD n, const char* name, DWORD shareMode);
// Read and write; the file must exist; the position is set to its end.
HFILE FileAppend(DWORD n, const char* name, DWORD shareMode);
HFILE FileAppendW(DWORD n, const char16_t* name, DWORD shareMode);

// Handle operations.
inline constexpr DWORD kFileSizeFailed = 0xFFFFFFFF;
BOOL FileClose(HFILE h);
DWORD FileSize(HFILE h);  // kFileSizeFailed on failure
DWORD FileGetPos(HFILE h);
DWORD FileSeek(HFILE h, DWORD pos);  // absolute; result: the new position
BOOL FileTruncate(HFILE h);          // ends the file at the current position
BOOL FileFlush(HFILE h);
BOOL FileAtEnd(HFILE h);
// Writes count bytes from the buffer (n, its highest index, is not used).
BOOL FileWrite(HFILE h, DWORD n, const void* buffer, DWORD count);
// Reads up to count bytes, never past the buffer's highest index n; the
// number read (0 at the end or on failure).
DWORD FileRead(HFILE h, DWORD n, void* buffer, DWORD count);
// TRUE when the file holds UTF-16 text: it starts with FF FE (the position
// is then 2) or its second byte is 0 (the position is then 0).
BOOL FileIsUnicode(HFILE h);

// File times: 100-nanosecond intervals since 1 January 1601 (UTC).
ULONGLONG FileGetTime(HFILE h);                  // last write time
BOOL FileSetTime(HFILE h, ULONGLONG fileTime);   // all three times
void FileGetDateTime(HFILE h, INT& year, INT& month, INT& day, INT& hour, INT& minute, INT& second,
                     INT& millisecond);
BOOL FileSetDateTime(HFILE h, INT year, INT month, INT day, INT hour, INT minute, INT second,
                     INT millisecond);
ULONGLONG GetSystemFileTime();

// The platform error of the calling thread's last file operation.
DWORD FileLastError();

// Names.
BOOL FileExists(DWORD n, const char* name);  // exists and is not a directory
BOOL FileExistsW(DWORD n, const char16_t* name);
BOOL DirExists(DWORD n, const char* name);
BOOL FileDelete(DWORD n, const char* name);
// Renames or moves a file (also to another volume); an existing newName is
// not replaced.
BOOL FileRename(DWORD no, const char* oldName, DWORD nn, const char* newName);
// The platform's attribute bits (FILE_ATTR_*), or kNoFileAttributes (-1).
inline constexpr DWORD kNoFileAttributes = 0xFFFFFFFF;
DWORD FileGetAttr(DWORD n, const char* name);
BOOL FileSetAttr(DWORD n, const char* name, DWORD attributes);

// A directory search: the current entry, the search handle (INVALID_FILE
// after the search has ended) and the attribute mask of the search.
struct TFindRec {
  w32::WIN32_FIND_DATAA data;  // the platform's find data
  w32::HANDLE handle;
  DWORD attrMask;
};

// Starts a search; entries whose attribute bits are 0 or share a bit with
// attrMask are accepted. TRUE when an entry was found. When the platform
// search cannot start, rec keeps its old handle.
BOOL FindFirst(DWORD n, const char* pattern, DWORD attrMask, TFindRec& rec);
// Next accepted entry; FALSE at the end, after which the handle is closed
// and set to INVALID_FILE.
BOOL FindNext(TFindRec& rec);
// Closes the search; TRUE only for a search that had not yet ended.
BOOL FindClose(TFindRec& rec);

// Directories and drives.
BOOL ChangeDir(DWORD n, const char* dir);
BOOL MakeDir(DWORD n, const char* dir);  // one level; the parent must exist
BOOL RemoveDir(DWORD n, const char* dir);
// The current directory of a drive (0 the current drive, 1 A:, 2 B:, ...).
// The process's current directory is the same afterwards.
void GetDir(DWORD drive, DWORD n, char* dir);
// Number of the current drive, A: being 1. A current directory without a
// drive letter (a native path) counts as C:.
DWORD GetDrive();
// Makes a drive current; here A: is 0, B: is 1.
BOOL SetDrive(DWORD drive);

}  // namespace rtbase
