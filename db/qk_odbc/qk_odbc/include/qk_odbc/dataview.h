// One way of showing an archive: CDataViewDescriptor, an entry of the
// DataView list of the archive configuration. The archive file box asks
// the chosen entry to prepare what its DataView opens: the archive file
// itself, a template the entry makes (PrepareTemplateFile, replaced by the
// archive instruments' classes), or the engine's default template for the
// ODBC browser (PrepareDefaultTemplateFile).
//
// The default template is a settings file of its own for each viewing,
// "~T~M~P~", a unique part and ".ODB", created exclusively and readable by
// its owner only (it may hold the stored password) in the directory the
// instrument's path redirection gives; the caller deletes it once the
// DataView has tried to open it.
//
// Ownership: the list of the descriptor owns its entries. Threads: the GUI
// thread. Errors: false with the message in the error text (cut at the
// caller's capacity).
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vdata.h"

namespace qk_odbc {

using qk::DWORD;

class CDataEngine;

inline constexpr DWORD kDataViewNameHigh = 79;
// Flag bits of an entry.
inline constexpr DWORD dvDefault = 1u << 0;          // selected first
inline constexpr DWORD dvOwnTemplate = 1u << 1;      // PrepareTemplateFile makes the file
inline constexpr DWORD dvDefaultTemplate = 1u << 2;  // PrepareDefaultTemplateFile makes it
inline constexpr DWORD dvForDBF = 1u << 3;           // offered for dBase archives
inline constexpr DWORD dvForODBC = 1u << 4;          // offered for ODBC archives
// The DataView type of the default template, its section and the start of
// its file names.
inline constexpr char kBrowserTypeId[] = ".ODB";
inline constexpr char kBrowserSection[] = "dv_dbbrowse";
inline constexpr char kTemplateStem[] = "~T~M~P~";

class CDataViewDescriptor : public vlist::CListElem {
 public:
  CDataViewDescriptor() = default;
  // The type id up to its first zero byte (the rest zero-filled), the name
  // cut at 79 characters, the flags.
  void Init(vdata::TStr3_ typeId, DWORD nameHigh, const char* name, DWORD flags);
  // This class makes no template: both outputs empty, false.
  virtual bool PrepareTemplateFile(DWORD sourceHigh, const char* source, DWORD templateHigh, char* templateFile,
                                   DWORD errorHigh, char* error);
  // The ODBC browser's template for the table (see above); only for the
  // type ".ODB" (in any case).
  bool PrepareDefaultTemplateFile(CDataEngine* engine, DWORD tableHigh, const char* table, DWORD templateHigh,
                                  char* templateFile, DWORD errorHigh, char* error);

  vdata::TStr3_ TypeId = vdata::NilId;
  char Name[kDataViewNameHigh + 1] = {};
  DWORD Flags = 0;
};

}  // namespace qk_odbc
