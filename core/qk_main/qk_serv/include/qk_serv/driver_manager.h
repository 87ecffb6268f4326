// The driver manager: the list of device-driver libraries installed on the
// computer, kept in the registry below HKEY_LOCAL_MACHINE and rebuilt by a
// scan of the run directory, the drivers folder and the installed-drivers
// list; the look-up of the library an application's `driver` block names;
// the kernel's driver objects made from a listed library; and the driver
// configurators and documentation of a component's registry section.
//
// Each driver has a 32-bit handle, given in the order the drivers enter the
// tree (restarting at 0 when the tree is disposed), and a state word
// (ds... below). Disabled or invalid drivers are not usable: look-ups by
// file name pass over them, listings leave them out and no driver object
// is made from them. Invalid drivers and drivers created on demand are
// never saved.
//
// Library names. Paths are kept in lower case with their directory and
// file name apart; both "\" and "/" separate them. A name ending in ".dll"
// is looked up as ".so" (the platform's library mapping); a bare file name
// is looked up in the run directory only, never on a search path. A
// library is checked for the component exports from its file before it is
// ever loaded, so a scan never runs the start-up code of a library that is
// not a driver.
//
// Registry: the driver list (values "Drv_" + index and "Sta_" + index),
// the installed-drivers list and the drivers-folder value are read from the
// machine store directly; the list is written through the administration
// service (qk_ipc::CIPCRegScanner on qk_main::PQK_IPC_Client), so that a
// user without rights to the machine store can still save. Component
// sections are read from the run directory's own registration first
// (kTreeComponentsFile), then from the machine store.
//
// Ownership: the manager owns its tree; a driver object from MakeDriver
// belongs to its caller and holds one reference of its library, which it
// gives back (DoneDriver) when it is destroyed. The single instance is
// made by qk_main::InitializeDriverManager and ended by qk_main::Done.
// Threads: the GUI thread; the tree is used without its lock. Errors:
// operations answer false with a CP1250 message in the caller's buffer
// (highest index, characters).
#pragma once

#include <string>

#include "qk/types.h"
#include "qk_main/services.h"
#include "utilkit/locked.h"
#include "views/view.h"
#include "w32/handle.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_drv_impl {
class CCoreDriver;
}

namespace qk_serv {

using qk::BYTE;
using qk::DWORD;

// A driver handle; kNoDriver for none.
inline constexpr DWORD kNoDriver = 0xFFFFFFFF;

// State flags of a driver.
inline constexpr DWORD dsDisabled = 0x1;   // disabled by the user
inline constexpr DWORD dsOutside = 0x2;    // found outside the run directory
inline constexpr DWORD dsInvalid = 0x4;    // its information could not be read
inline constexpr DWORD dsUserAdded = 0x8;  // added in the driver configuration
inline constexpr DWORD dsOnDemand = 0x100; // made for an application that named it
inline constexpr DWORD kUnusableStates = dsDisabled | dsInvalid;
inline constexpr DWORD kUnsavedStates = dsInvalid | dsOnDemand;

// Highest indexes of a driver's texts.
inline constexpr DWORD kDriverFileNameHigh = 79;
inline constexpr DWORD kDriverDirectoryHigh = 259;
inline constexpr DWORD kDriverPathHigh = 259;
inline constexpr DWORD kDriverDescriptionHigh = 255;
inline constexpr DWORD kDriverFileVersionHigh = 31;

// Registry path numbers (vcore::GetRegistryIniPath) of the driver
// manager's keys.
inline constexpr DWORD kRegInstallation = 1;       // + "\Components"
inline constexpr DWORD kRegDriverList = 5;
inline constexpr DWORD kRegShared = 100;           // drivers folder; + "\Components"
inline constexpr DWORD kRegInstalledDrivers = 101;

// The run directory's own registration: a hive file (w32::RegLoadAppKey)
// with the layout of the machine store, into which `qk_regsvr --tree`
// registers a build's shipped drivers. Only the programs of that run
// directory read it, before the machine store's sections, so that a build
// never changes what another tree or an install uses.
inline constexpr char kTreeComponentsFile[] = "components.reg";

// Kinds of a driver's configurator.
enum TDriverConfiguratorType : DWORD {
  dctNone = 0,            // no configurator
  dctParameterFile = 1,   // a parameter description file (".pdt")
  dctProgram = 2          // a configuration program
};

// One driver of the list.
class CDriverTreeElem : public vtree::CAVLTreeElem2 {
 public:
  char FileName[kDriverFileNameHigh + 1] = "";
  char Directory[kDriverDirectoryHigh + 1] = "";
  DWORD Handle = kNoDriver;
  char Description[kDriverDescriptionHigh + 1] = "";
  DWORD Version = 0;
  DWORD StateFlags = 0;
  char FileVersion[kDriverFileVersionHigh + 1] = "";
  w32::HMODULE Module = nullptr;
  DWORD RefCount = 0;
  // A search key: without a directory it matches every element of its
  // file name (elements in the tree always compare directories).
  bool AnyDirectory = false;

  // By file name, then by directory (see AnyDirectory).
  qk::INT Compare1(vtree::CAVLTreeElem2* other) override;
  // By handle.
  qk::INT Compare2(vtree::CAVLTreeElem2* other) override;
  // Leaves a library that is still referenced loaded.
  void Done() override;

  // Splits the path at its last separator and lowers both parts; false
  // (element unchanged) when a part does not fit its field.
  bool SetPath(DWORD high, const char* path);
  // Directory and file name joined (the file name alone without a
  // directory).
  std::string GetPath() const;
  bool Usable() const { return (StateFlags & kUnusableStates) == 0; }

  // Whether the library's file exports the component exports of a driver
  // (read from the file: the library is not loaded).
  bool CheckDllAndApi() const;
  // A reference of the loaded library (loaded at the first); false with
  // "file name - loader's message".
  bool AddRef(DWORD errHigh, char* err);
  void Release();
  // The driver library check (version into the element); the library must
  // be loaded.
  bool CheckLibrary(DWORD errHigh, char* err, DWORD detailHigh, char* detail);
  // The "FileVersion" of the file's version block; false when any step
  // fails.
  bool GetVersionInfo();
  // Reads file version, version and description; whether the description
  // was read.
  bool LoadInfo(DWORD errHigh, char* err, DWORD detailHigh, char* detail);
  // A loaded library's path becomes the module's file, lower case.
  void AdjustPathName();
};

// The drivers in two orderings: by file name and directory, and by handle.
class CDriverTree : public vtree::CLockedAVLTree2 {
 public:
  DWORD NextHandle = 0;
  // Counts the disposals: driver objects of an earlier tree give nothing
  // back to this one.
  DWORD Generation = 0;

  // The element receives the next handle and enters the tree.
  void AddElement(CDriverTreeElem* element);
  // A new element for the path (null when the path does not fit or is
  // listed already).
  CDriverTreeElem* AddDriver(DWORD high, const char* path);
  CDriverTreeElem* SearchHandle(DWORD handle);
  // File name and directory exactly (both lower case).
  CDriverTreeElem* SearchPathName(const char* fileName, const char* directory);
  // A usable element of the file name: the one found, else the nearest
  // before it, else the nearest after it.
  CDriverTreeElem* SearchName(const char* fileName);
  bool DriverExists(DWORD high, const char* path);
  bool DeleteHandle(DWORD handle);
  // A path without a separator by file name, else exactly; kNoDriver.
  DWORD GetHandle(DWORD high, const char* path);
  // Ends every element and restarts the handles at 0.
  void DisposeTree() override;
  // The elements in handle order (f may not change the tree).
  template <class F>
  void ForEach(F&& f) {
    vtree::CAVLTreeElem2* e = nullptr;
    for (bool ok = GetFirst2(e); ok && e != nullptr; ok = GetNext2(e, e)) f(*static_cast<CDriverTreeElem*>(e));
  }
};

// Receives the listed drivers (GetDrvInfo, GetDrvInfo2); the base ignores
// them.
class CExportDrvInfo {
 public:
  virtual ~CExportDrvInfo() = default;
  virtual void AddDrvInfo(DWORD pathHigh, const char* path, DWORD descriptionHigh, const char* description) {
    (void)pathHigh, (void)path, (void)descriptionHigh, (void)description;
  }
  virtual void AddDrvInfo2(DWORD handle, DWORD pathHigh, const char* path, DWORD fileVersionHigh,
                           const char* fileVersion, DWORD version, DWORD descriptionHigh, const char* description,
                           BYTE disabled, BYTE invalid, BYTE onDemand) {
    (void)handle, (void)pathHigh, (void)path, (void)fileVersionHigh, (void)fileVersion, (void)version;
    (void)descriptionHigh, (void)description, (void)disabled, (void)invalid, (void)onDemand;
  }
};

class CDriverManager : public view::CEventHandler, public qk_main::CDriverManagerLink {
 public:
  CDriverTree Tree;

  CDriverManager();
  ~CDriverManager() override;

  // Rebuilds the tree from the registry; changed: the installed-drivers
  // list names an existing library the tree does not hold. Drivers whose
  // information cannot be read leave the tree. Always true.
  bool Init(DWORD errHigh, char* err, bool& changed) override;
  // Builds the tree anew from the registry and the disk and saves it; the
  // result of the save.
  bool ScanDrivers(DWORD errHigh, char* err) override;
  void LoadRegistryEntries();
  bool SaveRegistryEntries(DWORD errHigh, char* err);
  // Reads every driver's information: failures set dsInvalid and, with
  // remove, take the driver out. True.
  bool LoadDrvInfo(DWORD errHigh, char* err, DWORD detailHigh, char* detail, bool remove);
  // Adds a library not yet in the tree that passes the checks.
  bool AddDriver(DWORD pathHigh, const char* path, DWORD stateFlags);
  bool RemoveDriver(DWORD handle);
  void SetDriverDisabled(DWORD handle, bool disabled);
  // Checks a library that need not be listed.
  bool CheckDriverValid(DWORD pathHigh, const char* path, DWORD errHigh, char* err, DWORD fileVersionHigh,
                        char* fileVersion, DWORD& version, DWORD descriptionHigh, char* description);
  // The handle of the library an application names (added on demand when
  // a compiler is given and the library is found); kNoDriver.
  DWORD GetDriverHandle(DWORD pathHigh, const char* path, qk_comp::CCompiler* compiler);
  bool GetDriverDLLVersion(DWORD handle, DWORD& version);
  // A new driver object holding one reference of the library; null with
  // the message.
  qk_drv_impl::CCoreDriver* MakeDriver(DWORD errHigh, char* err, DWORD handle);
  // Gives back the library reference of a driver object.
  void DoneDriver(DWORD handle);
  void GetDrvInfo(CExportDrvInfo* callback);
  void GetDrvInfo2(CExportDrvInfo* callback);
  // Reports drivers still referenced (a message box each), disposes the
  // tree and ends the handler.
  void Done() override;

 private:
  // Adds the libraries of a folder ("*.so", sorted by name).
  void AddFolder(const std::string& folder, DWORD stateFlags);

  DWORD serial_;
};

// The manager the core made (null: none).
CDriverManager* GetDriverManager();
// The maker qk_main::InitializeDriverManager uses by default.
qk_main::CDriverManagerLink* MakeDriverManager();

// A file's component section: the subkey of its lower-case file name under
// path number 1 + "\Components", else under path number 100 +
// "\Components", else the first subkey there whose name or default value
// matches the file's name; in the run directory's own registration, then
// in the machine store.
// The configurator of a driver: its component section's "Config" program
// (unless "#PDT") or "ConfigPDT" file, else the ".pdt" file beside the
// driver; false with dctNone.
bool GetDriverConfigurator(DWORD pathHigh, const char* path, DWORD& type, DWORD configHigh, char* config);
// The "Doc" value of the component section of a file.
bool GetComponentDocumentation(DWORD pathHigh, const char* path, DWORD docHigh, char* doc);

}  // namespace qk_serv
