// Keyword files of the run directory read item by item: the class map of
// the instrument manager and the parameter files of libraries.
//
// A name holding a folder separator (":", "\" or "/") is opened as given;
// a bare name through the caller's redirection, else in the execution
// directory, else in the run directory. UTF-16 files are refused: the
// reader takes 8-bit text only.
//
// Ownership: the object owns its file handle; Close (or destruction)
// closes it. Threads: the GUI thread; SetSeparators changes the
// process-wide item separators until ResetSeparators. Errors: false from
// the opening calls, an empty item at the end of the file.
#pragma once

#include "qk/types.h"
#include "rtbase/file.h"

namespace FIOR {
class CRed2A;
}

namespace qk_serv {

using qk::BYTE;
using qk::DWORD;

// Highest index of an item.
inline constexpr DWORD kParamItemHigh = 63;

class CParamFile {
 public:
  rtbase::HFILE Handle = rtbase::INVALID_FILE;
  char Item[kParamItemHigh + 1] = {};
  BYTE SavedSeparators[32] = {};

  CParamFile() = default;
  ~CParamFile();
  CParamFile(const CParamFile&) = delete;
  CParamFile& operator=(const CParamFile&) = delete;

  bool OpenParamFile(FIOR::CRed2A* redirector, DWORD nameHigh, const char* name);
  // The path the file would be opened from (the file is not kept open).
  bool GetFullPath(FIOR::CRed2A* redirector, DWORD nameHigh, const char* name, DWORD resultHigh, char* path);
  // Positions after the first item "begin" (any case); false when there
  // is none or it is the file's last item.
  bool SetAfterFirstBegin();
  // The next item into Item, upper-cased when upper is set.
  void ReadNextItem(bool upper);
  bool AtEnd() const;
  void Close();

  // Adds "," and ";" to the item separators, saving the set in use.
  void SetSeparators();
  void ResetSeparators();
};

}  // namespace qk_serv
