// The generation's record and its file collector (namespace qke_gen).
//
// The generate record holds what the generation wizard remembers between
// runs (the target directory and the generate mode, kept in the settings
// section "application") and the compiler of the current run. The file
// collector finds every data file a compiled application uses: the
// application file itself, the library, parameter and channel-map files of
// every driver and the files every instrument reports. Each name is
// resolved through the compiler's "directories" rules, kept once in a tree
// ordered by its lower-case path, and can then be copied into the target
// directory or described in the export document.
//
// Ownership: the collector owns its tree elements and its class-usage
// marks; the record, its compiler, the class table and the progress
// display stay the caller's and must outlive the calls that use them.
//
// Threads: the GUI thread only.
//
// Errors: a name that cannot be resolved is kept as written; a file that
// cannot be opened, or a name with "*", is kept but marked as missing and
// is neither copied nor described. CopyFiles answers false with the message
// of the directory creation or of the copy and the failed file's path;
// copying stops at the first failure. Two collected files of one name from
// different folders would land on one target file: the second is refused
// like a failed copy, and nothing is overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "utilkit/tree.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_main {
class CAbstractBarGraphManager;
}
namespace qke_com {
struct TInstrumentClassEntry;
}
namespace vscan {
class CTextScanner;
}
namespace qk_tool {
class CIDERegistryScanner;
}

namespace qke_gen {

using qk::BOOL;
using qk::DWORD;

// Every path the generation handles (highest index).
inline constexpr DWORD kGenPathHigh = 259;
// The message buffers (highest index).
inline constexpr DWORD kGenMessageHigh = 255;
// The extension of a compiled application (without its dot).
inline constexpr char kCompiledExt[] = "qkx";

// Members of the generate mode.
enum : DWORD {
  gmSaveText = 0,        // save the application as source text
  gmSaveCompiled = 1,    // save it in the compiled format
  gmCopyApplication = 3, // copy the application itself
  gmCopyDataFiles = 5,   // copy the data files
  gmStripExtensions = 9, // remove the extensions of imported module names
  gmLibrary = 16,        // library mode; never stored
  gmWindowsCE = 17,      // the target is the Windows CE runtime
};
inline constexpr DWORD GenMask(DWORD member) { return 1u << member; }

struct TGenerateRecord {
  char Destination[kGenPathHigh + 1] = {};
  DWORD Mode = 0;
  qk_comp::CCompiler* Compiler = nullptr;
};

// The settings of the record: section "application", keys "generate
// destination" and "generate mode". Reading leaves what the store lacks;
// writing never stores the library member.
void ReadGenerateSettings(qk_tool::CIDERegistryScanner& store, TGenerateRecord& record);
void WriteGenerateSettings(qk_tool::CIDERegistryScanner& store, const TGenerateRecord& record);

// Kinds of a collected file (the kind of the first item that named it).
enum : DWORD { fkDriverFile = 1, fkApplicationFile = 2, fkInstrumentFile = 4 };

class CGenerateFileElem : public vtree::CAVLTreeElem {
 public:
  char Path[kGenPathHigh + 1] = {};    // full path in lower case; the key
  // The path as first resolved: the file system here tells case apart, so
  // the file is opened and copied under this spelling.
  char Source[kGenPathHigh + 1] = {};
  DWORD Kind = 0;
  qk::BYTE Exists = 0;
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

class CGenerateFileCollector {
 public:
  CGenerateFileCollector() = default;
  ~CGenerateFileCollector();
  CGenerateFileCollector(const CGenerateFileCollector&) = delete;
  CGenerateFileCollector& operator=(const CGenerateFileCollector&) = delete;

  // The environment's class table, for the class-usage marks and the
  // export document (null: no classes).
  void SetClassTable(const qke_com::TInstrumentClassEntry* table, DWORD count);

  // Empties the collector and collects the files of the record's compiled
  // application (application path: highest index and text).
  void Collect(DWORD pathHigh, const char* path, TGenerateRecord* record, qk_main::CAbstractBarGraphManager* progress);
  // Copies every existing data file (not the application file) into the
  // record's destination when the mode copies data files; a dry run
  // creates and copies nothing but finds the same failures of names.
  BOOL CopyFiles(BOOL dryRun, char (&message)[kGenMessageHigh + 1], char (&failedFile)[kGenPathHigh + 1],
                 qk_main::CAbstractBarGraphManager* progress);
  // Empties and fills the export document; compiled: the application file
  // is named with the extension "qkx".
  void WriteExportDocument(vscan::CTextScanner& document, BOOL compiled);
  void Clear();

  // --- Steps of a collection (also driven by the tests) ---------------------
  // Takes the application path and the record, empties the tree.
  void Begin(DWORD pathHigh, const char* path, TGenerateRecord* record);
  void AddFile(DWORD kind, DWORD nameHigh, const char* name);
  // The first existing candidate for a driver library: the name as given,
  // then in the run path, the program path, the application's folder, the
  // Windows folder, the system folder and PATH's entries (split at ':',
  // empty ones skipped, "." the name alone; a PATH longer than its 2047
  // characters gives nothing). False leaves result unchanged.
  BOOL LocateDriverLibrary(DWORD nameHigh, const char* name, char (&result)[kGenPathHigh + 1]);
  static BOOL ProbeFile(DWORD pathHigh, const char* path);
  // Marks a class of the table as used (handles outside it are ignored).
  void MarkClassUsed(qk::INT classHandle);

  // Collected elements in path order (read only).
  std::vector<const CGenerateFileElem*> Files();
  DWORD Count() const { return count_; }
  const char* ApplicationPath() const { return appPath_; }

 private:
  BOOL CopyOneFile(BOOL dryRun, const char* path, DWORD& error, char (&message)[kGenMessageHigh + 1]);
  bool CopiesDataFiles() const;

  TGenerateRecord* record_ = nullptr;
  char appPath_[kGenPathHigh + 1] = {};
  char destination_[kGenPathHigh + 1] = {};
  vtree::CAVLTree tree_;
  DWORD count_ = 0;
  const qke_com::TInstrumentClassEntry* classes_ = nullptr;
  DWORD classCount_ = 0;
  // Two marks a class: used, library written.
  std::vector<qk::BYTE> classUse_;
  // The file names copied so far (lower case) and the paths they came from.
  std::vector<std::pair<std::string, std::string>> copiedNames_;
};

}  // namespace qke_gen
