// The library manager of the draw plug-in: the search directories of the
// component libraries, the libraries found in them sorted by title, and
// their scan in the background of the GUI thread, one directory per idle
// event, with the completion command (3040 in class 4096) to a receiver;
// the global manager that loads the components draw instruments refer to
// ("embedded_content"), and the module's entry points the draw instrument
// calls.
//
// Ownership: a manager owns its path list and its library list (each
// element owns its library). Threads: the GUI thread; nothing locks.
// Errors: LoadLibraryDrawing answers false with the message in the
// caller's buffer; the other operations answer false or -1 without one.
#pragma once

#include <cstdint>

#include "drawlib/library.h"
#include "utilkit/list.h"
#include "views/view.h"

namespace FIOR {
class CRed2A;
}
namespace vcont {
class CComboBox;
}
namespace qk_pal {
class CAbstractPaletteNode;
}

namespace drawlib {

// The manager's state bits.
inline constexpr DWORD kScanning = 1u << 0;
inline constexpr DWORD kScanComplete = 1u << 1;
// The idle event, the command class and the completion command.
inline constexpr std::uint32_t kIdleEventKind = 0x10000;
inline constexpr std::uint32_t kCommandKind = 4096;
inline constexpr std::uint32_t kScanCompleteCommand = 3040;
// The files a directory scan takes: "*." and this extension.
inline constexpr char kLibraryExtension[] = "ldr";

class CPathElem final : public vlist::CListElem {
 public:
  char Path[kPathHigh + 1] = "";
};

class CPathList : public vlist::CList {
 public:
  ~CPathList() override;
  bool Contains(const char* path) const;
};

class CLibraryElem final : public vlist::CListElem {
 public:
  CLibrary Library;
  virtual void Done() { Library.Done(); }
};

class CLibraryManager : public view::CEventHandler {
 public:
  DWORD State = 0;
  CPathList* Paths = nullptr;             // owned; null until set
  vlist::CList* Libraries = nullptr;      // of CLibraryElem, owned, sorted by title
  view::CEventHandler* Receiver = nullptr;

  ~CLibraryManager() override;
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // Once only: the run directory, the directories of the redirection
  // table's rule for "*.ldr", then the ";"-separated extra directories.
  void SetSearchPaths(FIOR::CRed2A* table, const char* runDirectory, const char* extra);
  void SetReceiver(view::CEventHandler* receiver) { Receiver = receiver; }
  void StartScan();
  void AddLibraryFile(const char* path);
  // Position from 1, or -1.
  INT FindIndex(const char* path) const;
  CLibrary* GetLibrary(INT position) const;
  bool FindLibrary(const char* path, CLibrary*& library);
  void FillComboBox(vcont::CComboBox* box, bool withPaths);
  bool GetSelectedLibrary(vcont::CComboBox* box, CLibrary*& library) const;
  INT FindComboIndex(vcont::CComboBox* box, const char* path) const;
  void GetPathsText(DWORD high, char* text) const;
  // Drops libraries, paths and the scan state (Done without the base's).
  void Release();

 private:
  // Adds a directory (made full, without trailing separator, lower case)
  // when it exists and is not listed yet; the run directory unchecked.
  bool AddPath(const char* directory, bool unchecked);
  void ScanDirectory(const char* directory);
  void InsertSorted(CLibraryElem* element);
  bool Known(const char* path) const;
  void StopScan();
  CPathElem* current_ = nullptr;
  bool idleRegistered_ = false;
};

// The plug-in's manager: counts the draw instruments that use it.
class CGlobalLibraryManager : public CLibraryManager {
 public:
  DWORD Uses = 0;
  virtual void ReleaseLibraries() { Release(); }
  virtual void AddUse() { ++Uses; }
  virtual void ReleaseUse();
};

// Made when the plug-in loads and never ended: an event handler may not
// end after the window system at the process's exit.
extern CGlobalLibraryManager& LibraryManager;

// The full form of a directory or file name as the libraries' windows keep
// and show it: with Linux separators, without a trailing one (but after a
// drive colon and for the root).
std::string FullForm(const char* name);

void AddManagerUse();
void ReleaseManagerUse();
void ReleaseLibraries();
// The component of the library (a full path) with the identifier text
// loaded into the draw instrument: drawing, tables, local data (checked
// only, when the instrument reads its source) and procedures.
bool LoadLibraryDrawing(DWORD high, char* message, const char* libraryPath, const char* identifier,
                        vi_cnvs::CDraw* instrument);
// The draw plug-in's page of the instrument palette (the library browser
// of browser.h) over a rectangle; the instrument manager ends it.
qk_pal::CAbstractPaletteNode* MakePaletteNode(INT x, INT y, INT width, INT height);
// First call only: the modules the library builds on.
void Init_();

}  // namespace drawlib
