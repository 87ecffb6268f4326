// The configuration of the application's drivers from the environment
// (namespace qke_com): CDriverConfiguratorHost, the main window's
// DriverConfigurator, opens one configurator at a time for a driver of the
// edited application - the driver inspector qk_pdt.so on the driver's
// description file, or the external program the driver's installation
// names - and ends it again. CPdtIdeCallBack is what the driver inspector
// asks of the environment (the driver's files, the installed drivers, the
// drivers' directory, the language) and how it reports saved files and
// asks to be closed. CDriverInfoCollector gathers the installed drivers
// for it.
//
// The driver inspector is loaded from the run directory by its full path,
// never through a search path, and released when its configurator ends;
// a configurator that ends from inside its own callback loses its window
// at once, and its window's storage and its library go only when the
// posted kMsgReleaseEntry arrives, after the callback has returned. An
// external program is started from an argument vector (the program, then
// for kind 2 "/dmf:" and the channel map file name, "/par:" and the
// parameter file name, each one whole argument) and watched by the
// default worker dispatcher, which posts kMsgProgramEnded when it ends.
// Posted messages carry the entry's serial number, never its address, and
// an entry is looked up in the list before it is touched.
//
// Ownership: the host owns its entries and, through them, the
// configuration window, the configurator object (its storage), the loaded
// library and the program's handles; the driver elements stay the
// compiler's (DriverWillBeDeleted makes an entry forget its driver). The
// main window owns the host. Threads: the GUI thread; the worker's wait
// thread only posts to the host's peer window. Errors: a configurator that
// cannot be opened closes its entry and reports nothing (the driver
// inspector reports its own errors).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_serv/driver_manager.h"
#include "utilkit/list.h"
#include "views/view.h"
#include "vpdt/pdt_callback.h"
#include "w32/handle.h"
#include "w32/module.h"

namespace qk_data {
class CDriversTreeElem;
}
namespace vwin {
class CWindow;
}

namespace qke_com {

using qk::DWORD;

class CcomIDE;
class CDriverConfiguratorHost;
struct CDriverConfiguratorEntry;

// The host's peer-window messages: an external program has ended; the
// deferred release of a driver inspector's entry.
inline constexpr qk::UINT kMsgProgramEnded = 2049;
inline constexpr qk::UINT kMsgReleaseEntry = 2051;
// Configurator kinds (the core decides 0 to 2; 3 a program started without
// arguments).
enum : DWORD { ckNone = 0, ckDescription = 1, ckProgram = 2, ckPlainProgram = 3 };
// The text fields of an entry and the longest command line of a program.
inline constexpr DWORD kConfiguratorPathHigh = 259;
inline constexpr DWORD kCommandLineHigh = 1023;
// The driver inspector library and its factory.
inline constexpr char kDriverInspectorLibrary[] = "qk_pdt.so";
inline constexpr char kDriverInspectorFactory[] = "CreateDriverConfigurator";
// The program's arguments in front of the two file names.
inline constexpr char kChannelMapArgument[] = "/dmf:";
inline constexpr char kParameterArgument[] = "/par:";
// The extensions a new parameter and channel map file get.
inline constexpr char kParameterExtension[] = "par";
inline constexpr char kChannelMapExtension[] = "dmf";
// The longest module name (a driver file's name without folder and
// extension) and display name of an installed driver.
inline constexpr DWORD kModuleNameHigh = 127;
inline constexpr DWORD kDriverNameHigh = 255;

// The factory the driver inspector exports.
using TCreateDriverConfigurator = vwin::CWindow* (*)(DWORD nameHigh, const char* name,
                                                     vpdt::CAbstractPdtIdeCallBack* callBack,
                                                     vpdt::CAbstractDriverConfigurator** control);

// A driver file's module name: the file name without folder and extension,
// in lower case, at most kModuleNameHigh characters (CP1250).
std::string DriverModuleName(const char* driverFile);

// The installed drivers the driver manager lists, leaving out disabled and
// invalid ones.
class CDriverInfoCollector : public qk_serv::CExportDrvInfo {
 public:
  struct TRecord {
    char Name[kDriverNameHigh + 1] = {};
    char Path[kConfiguratorPathHigh + 1] = {};
  };
  void AddDrvInfo2(DWORD handle, DWORD pathHigh, const char* path, DWORD fileVersionHigh, const char* fileVersion,
                   DWORD version, DWORD descriptionHigh, const char* description, qk::BYTE disabled,
                   qk::BYTE invalid, qk::BYTE onDemand) override;
  // Empties the list.
  void Clear();

  std::vector<TRecord> Records;
  std::size_t Next = 0;  // the record GetNextDriver answers
};

// What the driver inspector asks of the environment; the driver-name
// arguments are not read: the entry's driver is meant.
class CPdtIdeCallBack : public vpdt::CAbstractPdtIdeCallBack {
 public:
  void ShowDriverHelp(DWORD nameHigh, const char* name) override;
  void GetParameterFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path) override;
  void GetChannelMapFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path) override;
  void GetDriverFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path) override;
  void GetConfiguratorFile(DWORD nameHigh, const char* name, DWORD pathHigh, char* path) override;
  void GetDriverConfiguratorFile(DWORD fileHigh, const char* file, DWORD pathHigh, char* path) override;
  bool GetFirstDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) override;
  bool GetNextDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) override;
  bool GetDriversDirectory(DWORD pathHigh, char* path) override;
  void ConfigurationUpdated(DWORD mapHigh, const char* mapFile, DWORD parameterHigh,
                            const char* parameterFile) override;
  void CloseConfigurator() override;
  void GetLanguage(DWORD& language) override;

  CcomIDE* MainWindow = nullptr;
  CDriverConfiguratorHost* Host = nullptr;
  CDriverConfiguratorEntry* Entry = nullptr;
  CDriverInfoCollector Collector;

 private:
  // The parameter or channel map file (field of the driver's record, the
  // extension of a new one).
  void DriverDataFile(bool parameter, DWORD pathHigh, char* path);
};

// One open configurator.
struct CDriverConfiguratorEntry final : public vlist::CListElem {
  char DriverName[kConfiguratorPathHigh + 1] = {};
  char DriverFile[kConfiguratorPathHigh + 1] = {};
  qk_data::CDriversTreeElem* Driver = nullptr;
  DWORD Kind = ckNone;
  char ConfiguratorFile[kConfiguratorPathHigh + 1] = {};
  CPdtIdeCallBack CallBack;
  vpdt::CAbstractDriverConfigurator* Control = nullptr;  // kind 1 only
  w32::HMODULE Library = nullptr;                     // kind 1
  w32::HANDLE Process = nullptr;                      // kinds 2 and 3
  w32::HANDLE Thread = nullptr;
  vwin::CWindow* Window = nullptr;                    // kind 1
  // The number the posted messages name the entry by.
  DWORD Serial = 0;
  // A window ended but not yet freed (its code is the library's), and the
  // release posted: the entry only waits for kMsgReleaseEntry.
  vwin::CWindow* EndedWindow = nullptr;
  bool ReleasePosted = false;

  // Frees the control object's storage without calling it.
  void Done();
};

class CDriverConfiguratorHost : public view::CEventHandler {
 public:
  CDriverConfiguratorHost();
  ~CDriverConfiguratorHost() override;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  // CloseAll(FALSE), then the handler's end.
  void Done() override;

  // Whether the driver has a configurator (a kind other than ckNone).
  bool DriverIsConfigurable(qk_data::CDriversTreeElem* driver);
  // Opens the driver's configurator (see the file's opening comment);
  // TRUE when one is open for it afterwards.
  bool ConfigureDriver(qk_data::CDriversTreeElem* driver);
  void DriverModified(qk_data::CDriversTreeElem* driver);
  // The entry of the driver forgets it, so that its callback answers as
  // for no driver.
  void DriverWillBeDeleted(qk_data::CDriversTreeElem* driver);
  // Closes every configurator; ask: one whose QueryClose refuses stays (the
  // answer is then FALSE). A program's entry only forgets its handles.
  bool CloseAll(bool ask);
  // Ends an entry: final releases the library now, else the release is
  // posted; listHandled: the caller has unlinked it (or will).
  void CloseEntry(bool final, bool listHandled, CDriverConfiguratorEntry* entry);

  // The open entry (not one waiting for its release), or null.
  CDriverConfiguratorEntry* OpenEntry();
  // The entry of a serial number, or null.
  CDriverConfiguratorEntry* EntryOf(DWORD serial);

  CcomIDE* MainWindow = nullptr;  // set by the main window
  vlist::CList Entries;           // of CDriverConfiguratorEntry

  // The argument vector a program of the kind is started with (CP1250);
  // empty when its command line would pass kCommandLineHigh characters.
  static std::vector<std::string> ProgramArguments(const CDriverConfiguratorEntry& entry);

 private:
  bool OpenInspector(CDriverConfiguratorEntry* entry);
  bool StartProgram(CDriverConfiguratorEntry* entry);
  // Asks an entry whether it may close (a program's entry always may).
  static bool MayClose(CDriverConfiguratorEntry* entry);
  static void Free(CDriverConfiguratorEntry* entry);
  DWORD serials_ = 0;
};

}  // namespace qke_com
