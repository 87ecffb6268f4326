// The instrument manager: every instrument class the application language
// can name - the twelve classes built into the core and the classes of
// instrument libraries (plug-ins) - with their handles, descriptions and
// icons, and the making and releasing of instances and palette pages.
//
// The class map "instr.ini" (run directory) says which library offers which
// class; Init rebuilds the registry from it and probes every library it
// names, ScanInstrumentsWriteIni rebuilds the map by probing every library
// of the run directory. Built-in classes get handles 0 to 11, plug-in
// classes 12 on in map order. A library is loaded only while it is probed
// and once more for every instance or palette page made from it; an
// instance's reference is released at the one-second timer tick after it
// ended, so a library is never unloaded while its instance is being
// destroyed.
//
// Library names. A name in the map is the library's name without a folder;
// on this platform it is looked up as <name>.so in the run directory
// (vcore::RunPath). A name holding "/", "\", ":" or ".." is refused like a
// library that cannot be loaded: the map is outside input and must not
// make the core run code from elsewhere.
//
// Ownership: the manager owns its class tree, its library list and the
// icons copied from libraries; instances belong to their callers (they
// report their end through DoneInstrument). The built-in classes are made
// through one table of makers by entry of the built-in class table (the
// panel enters its own, SetBuiltinCreator). Threads: the GUI
// thread only (the release timer is a framework timer). Errors: texts in
// the callers' buffers (CP1250), problems of libraries in the core's log.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_data/handletree.h"
#include "qk_vinst/neighbours.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "w32/handle.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_pal {
class CAbstractPaletteNode;
}

namespace qk_main {

using qk::DWORD;

// One built-in class of the core. Its icons are the core's system icon
// records (20 and 40 pixels), read where they are used, so that they hold
// the icons while these are loaded and null otherwise; a row without
// icons has null pointers.
struct TSystemClassInfo {
  DWORD ClassHandle;  // kNoClassHandle until Init registers the class
  const char* Name;
  const vgr::TIcon* SmallIconRecord;
  const vgr::TIcon* IconRecord;
  const char* Description;  // or null
  DWORD ClassFlags;

  vgr::TIcon SmallIcon() const { return SmallIconRecord ? *SmallIconRecord : nullptr; }
  vgr::TIcon Icon() const { return IconRecord ? *IconRecord : nullptr; }
};

inline constexpr DWORD kSystemClassCount = 12;
// Class flags of the built-in classes.
inline constexpr DWORD kClassFlagsScheduler = 0x83000000;
inline constexpr DWORD kClassFlagsTimer = 0x22000000;
inline constexpr DWORD kClassFlagsPanel = 0x00000008;
inline constexpr DWORD kClassFlagsSystem = 0xE1000000;
// Entries of the built-in table.
inline constexpr DWORD scScheduler = 0;
inline constexpr DWORD scArchivingScheduler = 1;
inline constexpr DWORD scRemoteCallHandler = 2;
inline constexpr DWORD scSequencer = 3;
inline constexpr DWORD scIterator = 4;
inline constexpr DWORD scSelector = 5;
inline constexpr DWORD scPanel = 6;
inline constexpr DWORD scSystem = 7;
inline constexpr DWORD scCore = 8;
inline constexpr DWORD scFiles = 9;
inline constexpr DWORD scPrinter = 10;
inline constexpr DWORD scDate = 11;

extern TSystemClassInfo SystemClassInfo[kSystemClassCount];

}  // namespace qk_main

namespace qk_serv {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kNoClassHandle = 0xFFFFFFFF;
inline constexpr char fileInstrIni[] = "instr.ini";

// Kinds of component libraries.
inline constexpr DWORD kComponentInstruments = 1;
inline constexpr DWORD kComponentDrivers = 2;

// Class flags.
inline constexpr DWORD cfBuiltinTreeEntry = 0xA0000000;  // tree entries of the built-in classes
inline constexpr DWORD cfNotPlugin = 1u << 31;           // clear: described with request bit 1
inline constexpr DWORD cfSystemGroup = 1u << 30;         // with bit 31: described with request bit 2
inline constexpr DWORD kBuiltinMadeFlags = 0x10000;      // reported by MakeInstrument for a built-in class
inline constexpr DWORD kPanelMadeFlags = 0x10008;        // ... and for the panel

// Request bits of DescribeClasses.
inline constexpr DWORD drPlugins = 1u << 0;
inline constexpr DWORD drBuiltin = 1u << 1;
inline constexpr DWORD drSystem = 1u << 2;

// Instance state bits set from the compiler's mode flags.
inline constexpr DWORD kModeRunTimeBit = 1u << 2;   // mode: the running application is built
inline constexpr DWORD kModeSmallDeviceBit = 1u << 0;
inline constexpr DWORD kStateRunTime = 1u << 1;
inline constexpr DWORD kStateSmallDevice = 1u << 0;

// Highest indexes of the manager's texts.
inline constexpr DWORD kClassNameHigh = 63;
inline constexpr DWORD kDescriptionHigh = 511;
inline constexpr DWORD kErrorHigh = 255;

// Loads a component library by name: null for an empty name (no message)
// and, with "Nelze zavést DLL knihovnu s komponenty" and the name as
// detail, when it cannot be loaded. A bare name is looked up in the run
// directory only; a name with a folder is taken as given.
w32::HMODULE LoadComponentLibrary(DWORD errorHigh, char* error, DWORD detailHigh, char* detail, DWORD nameHigh,
                                  const char* name);
// Checks a loaded library of the kind (1 instruments, 2 drivers; any other
// kind passes); its version goes to version. A library's check receives the
// core's version numbers (qk_main::GetVersion). A driver library that
// passes leaves its description in the detail.
bool CheckComponentLibrary(DWORD errorHigh, char* error, DWORD detailHigh, char* detail, DWORD& version,
                           DWORD nameHigh, const char* name, w32::HMODULE module, DWORD kind);

// Receives DescribeClasses' reports.
class IClassEnumerator {
 public:
  virtual ~IClassEnumerator() = default;
  virtual void Class(DWORD handle, DWORD nameHigh, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon,
                     DWORD classFlags, DWORD descriptionHigh, const char* description, DWORD groupHigh,
                     const char* group, vgr::TIcon groupSmallIcon, vgr::TIcon groupIcon) = 0;
};

// A library of the map.
struct TInstrumentLibrary {
  char Name[kClassNameHigh + 1] = {};
  char Description[kClassNameHigh + 1] = {};
  vgr::TIcon SmallIcon = nullptr;
  vgr::TIcon Icon = nullptr;
  w32::HMODULE Module = nullptr;
  DWORD RefCount = 0;
  DWORD PendingReleases = 0;
  DWORD Version = 0;
};

// A class of the tree; Library is null for the built-in classes.
class CInstrumentClassElem : public qk_data::CHandleAndIdTreeElem {
 public:
  TInstrumentLibrary* Library = nullptr;
  DWORD ClassFlags = 0;
  vgr::TIcon SmallIcon = nullptr;
  vgr::TIcon Icon = nullptr;
  char Description[kDescriptionHigh + 1] = {};

  void Done() override;
};

// A built-in class's maker.
using TBuiltinCreator = qk_vinst::CInstrument* (*)();

class CInstrumentManager : public view::CEventHandler, public qk_vinst::IInstrumentManager {
 public:
  qk_data::CHandleAndIdTree Classes;
  std::list<TInstrumentLibrary> Libraries;
  bool TimerRunning = false;

  CInstrumentManager() = default;
  ~CInstrumentManager() override;

  bool Init(DWORD errorHigh, char* error, DWORD detailHigh, char* detail, DWORD nameHigh, const char* name);
  // Probes the run directory's libraries and writes the class map there.
  // With ownMap: when the run directory may not be written (a tree
  // installed by another user), the map goes to the file *ownMap names
  // instead (its folder made) and the answer is whether that was written;
  // *ownMap is cleared when the map went to the run directory.
  bool ScanInstrumentsWriteIni(DWORD errorHigh, char* error, std::string* ownMap = nullptr);
  void DescribeClasses(DWORD request, IClassEnumerator& enumerator);
  DWORD GetClassHandle(DWORD nameHigh, const char* name);
  DWORD GetClassHandleInternal(DWORD nameHigh, const char* name);
  void GetClassInfoA(DWORD nameHigh, char* name, vgr::TIcon& smallIcon, vgr::TIcon& icon, DWORD& classFlags,
                     DWORD descriptionHigh, char* description, DWORD handle);
  bool SearchClass(DWORD handle, CInstrumentClassElem*& element);
  qk_vinst::CInstrument* MakeInstrument(DWORD handle, qk_comp::CCompiler* compiler, DWORD& classFlags);
  void DoneInstrument(DWORD handle);
  qk_pal::CAbstractPaletteNode* MakeInstrumentPalette(DWORD handle, const vcore::TRect& rect);
  void DoneInstrumentPalette(DWORD handle, qk_pal::CAbstractPaletteNode* node);
  void UnloadDLLs();
  void DisposeDLLList();
  void DisposeData();
  void ReceiveEvent(vcore::TEvent* event) override;

  // Replaces the maker of a built-in class (null: the handle answers null)
  // and answers the one it replaced. The core's own timers, schedulers,
  // remote-call handler and system instrument are makers of the table from
  // the start.
  static TBuiltinCreator SetBuiltinCreator(DWORD entry, TBuiltinCreator creator);

  // qk_vinst::IInstrumentManager, for the compiler and the instrument base.
  INT FindClass(DWORD high, const char* name) override;
  qk_vinst::CInstrument* MakeInstrument(INT handle, qk_comp::CCompiler* compiler, DWORD& classFlags) override;
  void DoneInstrument(INT handle) override;
  INT SelectorClassHandle() override;
  // The name of a built-in or plug-in class; false (empty name) for a
  // handle of no class.
  bool GetClassName(INT handle, DWORD high, char* name) override;

 private:
  bool ProbeLibraries(DWORD errorHigh, char* error, DWORD detailHigh, char* detail);
  bool ProbeLibrary(TInstrumentLibrary& lib, char* reason, DWORD detailHigh, char* detail);
  // Loads, counts and (for the first user) checks the library of a class.
  bool AcquireLibrary(TInstrumentLibrary& lib);
  void ReleaseLibrary(TInstrumentLibrary& lib);
  std::vector<DWORD> PluginHandles() ;
};

}  // namespace qk_serv

namespace qk_main {
extern qk_serv::CInstrumentManager* PInstrumentManager;
}
