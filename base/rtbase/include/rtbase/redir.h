// File-name redirection: tables that map file-name patterns to lists of
// directories, read from redirection files.
//
// A redirection file holds one rule a line: a wildcard pattern, "=", and
// directories separated by ";", for example
//     *.bmp = pictures; ..\common\pictures
// Relative directories are based on the folder of the file. Find looks for
// an existing file in the directories of the matching rules in order;
// Resolve places a new file in the first directory of the first matching
// rule. Names are bounded strings in code page 1250; Windows-style names
// ("data\pic.bmp", "C:\APP\x.txt") are mapped to native paths by the file
// operations underneath.
//
// A path an operation writes always ends with its terminator: a path that
// does not fit its destination is refused, never cut (a cut path names
// another file). The destination then holds the empty text, the last error
// is ERROR_FILENAME_EXCED_RANGE, and the operation answers FALSE.
//
// A table has no lock: load it once, then only read it.
#pragma once

#include "qk/types.h"
#include "rtbase/file.h"

namespace FIOR {

using qk::BOOL;
using qk::DWORD;

// Capacity of every path buffer of a table (highest index 259).
inline constexpr DWORD kRedPathHigh = 259;

// One directory of a rule (allocated with rtbase::StorageAllocate).
struct TRedDir {
  char dir[260];
  TRedDir* next;
};

// One rule: a wildcard pattern matched against the name itself and the
// directories to try, in the order of the file.
struct TRedRule {
  char pattern[260];
  TRedDir* dirs;  // nil when the rule has no directory
  TRedRule* next;
};

class CRed2A {
 public:
  CRed2A();
  // Releases the rules still held.
  virtual ~CRed2A();
  CRed2A(const CRed2A&) = delete;
  CRed2A& operator=(const CRed2A&) = delete;

  // Empties both directories and sets the rule list to nil (releases
  // nothing).
  void InitTable();
  // Reads a redirection file; an unreadable file leaves no rules.
  void Load(DWORD n, const char* name);
  // Releases all rules and empties the default directory.
  void Clear();
  // Releases every rule and directory entry.
  void FreeRules();

  // Absolute, normalised form of name: relative names are based on the
  // current directory (useCurrentDir) or on the base directory.
  // FALSE when the path does not fit.
  BOOL MakeFullPath(DWORD n, const char* name, DWORD np, char* path, BOOL useCurrentDir);
  BOOL FullPath(DWORD n, const char* name, DWORD np, char* path);
  // dir joined with name and made full; a rooted name or one with a drive is
  // made full by itself. FALSE when the path does not fit.
  BOOL MakeJoinedPath(DWORD np, char* path, DWORD nd, const char* dir, DWORD nn, const char* name,
                      BOOL useCurrentDir);
  BOOL JoinPath(DWORD np, char* path, DWORD nd, const char* dir, DWORD nn, const char* name);

  // Finds an existing file through the table; TRUE with its full path.
  BOOL Search(BOOL tryGiven, DWORD n, const char* name, DWORD np, char* path);
  BOOL Find(DWORD n, const char* name, DWORD np, char* path);
  // The one virtual operation: here Search with tryGiven TRUE.
  virtual BOOL Locate(DWORD n, const char* name, DWORD np, char* path);
  BOOL GetFullPath(DWORD n, const char* name, DWORD np, char* path);
  // Where a new file of that name belongs; TRUE unless the path does not
  // fit.
  BOOL Resolve(DWORD n, const char* name, DWORD np, char* path);

  // Find (or Locate for the *Located forms), then open or delete the found
  // path, or the name as given when nothing was found.
  rtbase::HFILE Open(DWORD n, const char* name, DWORD shareMode);
  rtbase::HFILE OpenRead(DWORD n, const char* name, DWORD shareMode);
  BOOL Delete(DWORD n, const char* name);
  rtbase::HFILE OpenLocated(DWORD n, const char* name, DWORD shareMode);
  rtbase::HFILE OpenReadLocated(DWORD n, const char* name, DWORD shareMode);
  BOOL DeleteLocated(DWORD n, const char* name);
  // Resolve, then create the file there.
  rtbase::HFILE Create(DWORD n, const char* name, DWORD shareMode);
  // Resolve, then create the file there only when it does not exist
  // (rtbase::FileCreateNew).
  rtbase::HFILE CreateNew(DWORD n, const char* name, DWORD shareMode);

  // Method forms of the path functions of rtbase/path.h.
  void SplitName(DWORD n, const char* path, DWORD nd, char* dir, DWORD nn, char* name);
  void MakeWildcard(DWORD n, char* path);
  void AddExt(DWORD n, char* path, DWORD ne, const char* ext);
  void GetExt(DWORD n, const char* path, DWORD ne, char* ext);
  void RemoveExt(DWORD n, char* path);
  void SetExt(DWORD n, char* path, DWORD ne, const char* ext);
  BOOL HasExt(DWORD n, const char* path, DWORD ne, const char* ext);

  // Directory of the last redirection file loaded (empty until then).
  char baseDir[260];
  // Where names that no rule covers are sought and placed; filled by the
  // owner of a derived table.
  char defaultDir[260];
  TRedRule* rules;
};

}  // namespace FIOR

namespace rtbase {

using qk::BOOL;
using qk::DWORD;

// The library's default table, created when the library loads.
void RedLoad(DWORD n, const char* name);
void RedClear();
BOOL RedFullPath(DWORD n, const char* name, DWORD np, char* path);
BOOL RedJoinPath(DWORD np, char* path, DWORD nd, const char* dir, DWORD nn, const char* name);
BOOL RedLocate(DWORD n, const char* name, DWORD np, char* path);
BOOL RedResolve(DWORD n, const char* name, DWORD np, char* path);
HFILE RedOpen(DWORD n, const char* name, DWORD shareMode);
HFILE RedOpenRead(DWORD n, const char* name, DWORD shareMode);
HFILE RedCreate(DWORD n, const char* name, DWORD shareMode);
BOOL RedDelete(DWORD n, const char* name);

namespace redir_detail {
// Constructs the default table (run when the library loads).
void InitDefaultTable();
}  // namespace redir_detail

}  // namespace rtbase
