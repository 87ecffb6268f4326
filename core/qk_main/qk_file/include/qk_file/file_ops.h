// The core's file operations for the application language and other
// modules: copying (with wildcards, a progress window and a background
// mode), deleting (with wildcards), resolving names through a file-name
// redirection object, testing for existence, enumerating a directory with
// first/next handles, creating and removing directories.
//
// Errors, the house way: a false result, a 32-bit code through `error`
// (a platform error code, or kOwnError with one of this module's Czech
// messages) and the message copied into the caller's buffer (highest
// index, pointer); on success the code is 0 and the message empty unless
// stated. Names and paths are CP1250 texts of at most 259 characters;
// longer ones are cut.
//
// Enumeration handles are keys into a table of live enumerations: an
// unknown or ended handle is refused. The shared enumeration uses one
// record of the module (kSharedEnumeration), one at a time.
//
// Threads: the calling (GUI) thread; each copied file has a copy thread of
// its own; without background the caller waits for it while dispatching
// window messages, with background the thread owns its job.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace FIOR {
class CRed2A;
}

namespace qk_file {

class CCopyBarGraph;
using qk::BYTE;
using qk::DWORD;

inline constexpr DWORD kFileNameHigh = 259;
// The code of this module's own failures (-1).
inline constexpr DWORD kOwnError = 0xFFFFFFFF;
// The copy's buffer.
inline constexpr DWORD kCopyBufferSize = 65536;
// The attribute mask of searches: every kind but volume labels.
inline constexpr DWORD kSearchAttributes = 0x3FF7;
// The handle of the shared enumeration.
inline constexpr DWORD kSharedEnumeration = 1;

// A name from a source name and a wildcard pattern ("*.bak" turns
// "data.txt" into "data.bak", "x*.*" turns "abc.txt" into "xbc.txt").
void CreateName(DWORD sourceHigh, const char* source, DWORD patternHigh, const char* pattern, DWORD outHigh,
                char* out);

// Copies source to target (wildcards in the source with `wildcards` only;
// a target with wildcards builds each name with CreateName). progress: a
// progress window for each file; background: return once the copy thread
// runs.
BYTE CopyFileA(FIOR::CRed2A* red, BYTE progress, BYTE wildcards, BYTE background, DWORD sourceHigh,
               const char* source, DWORD targetHigh, const char* target, DWORD& error, DWORD messageHigh,
               char* message);
// Deletes the file the redirection locates for the name, read-only ones
// too; with wildcards every matching file of the name's directory.
BYTE DeleteFileA(FIOR::CRed2A* red, DWORD nameHigh, const char* name, DWORD& error, DWORD messageHigh,
                 char* message);
// The full path of an existing file, or of a new file, for the name.
BYTE GetREDFullPath(FIOR::CRed2A* red, DWORD nameHigh, const char* name, DWORD pathHigh, char* path,
                    DWORD& error, DWORD messageHigh, char* message);
BYTE GetREDCreatePath(FIOR::CRed2A* red, DWORD nameHigh, const char* name, DWORD pathHigh, char* path,
                      DWORD& error, DWORD messageHigh, char* message);
// Whether the file exists (and is not a directory); red may be null. A
// missing file is success with the code 2 kept.
BYTE FileExists(FIOR::CRed2A* red, DWORD nameHigh, const char* name, BYTE& exists, DWORD& error,
                DWORD messageHigh, char* message);
// The first file (not directory) of directory + mask; the out name is the
// directory joined with the entry's name.
BYTE GetFirstEntry(BYTE shared, DWORD maskHigh, const char* mask, DWORD directoryHigh, const char* directory,
                   DWORD& handle, DWORD nameHigh, char* name, DWORD& error, DWORD messageHigh, char* message);
// The next file; at the end (or on an error) an own enumeration ends and
// its handle is no longer valid.
BYTE GetNextEntry(BYTE shared, DWORD handle, DWORD nameHigh, char* name, DWORD& error, DWORD messageHigh,
                  char* message);
// Creates every missing directory of the path; a drive or share root
// counts as existing.
BYTE MakeDirectories(DWORD pathHigh, const char* path, DWORD& error, DWORD messageHigh, char* message);
// Removes the one (empty) directory of the path.
BYTE RemoveDirectories(DWORD pathHigh, const char* path, DWORD& error, DWORD messageHigh, char* message);

// The progress window of a copied file: made by the maker when one is set
// (null: the plain window); gives the maker set before.
using TCopyBarMaker = CCopyBarGraph* (*)();
TCopyBarMaker SetCopyBarMaker(TCopyBarMaker maker);
// Frees the progress windows that closed after their copy ended (copies in
// the background leave theirs open until then); gives how many. CopyFileA
// calls it. GUI thread.
DWORD ReapProgressWindows();

// Run-once initialiser: clears the shared enumeration's started flag.
void Init_();
// Own enumerations still open (for diagnostics and tests).
DWORD OpenEnumerations();

}  // namespace qk_file
