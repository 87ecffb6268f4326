// What the compile of a module asks of the services that run it: the
// system-variable and application managers made for each compile, the
// kernel's view of the compiler (its host), and the driver manager that
// binds the drivers of the `driver` block. The process that runs
// applications installs one implementation; without one a compile makes
// none of these objects, checks no driver library and cannot be built to
// run (CompileData answers "Vnitřní chyba").
//
// Ownership: the installer owns the services and must outlive every
// compiler; what Make... returns belongs to the compiler (deleted with its
// compiled data); the core host stays the services'. Threads: GUI thread.
// Errors: as stated at each operation.
#pragma once

#include "qk/types.h"

namespace qk_serv {
class CSysVarManager;
class CAppManager;
}  // namespace qk_serv
namespace qk_core {
class CCoreHost;
}
namespace qk_data {
class CDriversTreeElem;
}
namespace qk_vinst {
struct TErrorRecord;
}

namespace qk_comp {

class CCompiler;

// Results of CheckDriverParameters.
enum TDriverCheck : qk::DWORD {
  dcOk = 0,           // the driver took its parameters and gave its channels
  dcNoDriver = 1,     // no driver object could be made (message given)
  dcFailed = 2,       // the parameter file or the channels were refused (message given)
  dcUseChannelMap = 3 // the driver cannot list its channels: the channel map file is loaded
};

class IModuleServices {
 public:
  virtual ~IModuleServices() = default;

  // A new system-variable manager for the compiler, initialised; null
  // with the message in the record when its initialisation failed. By
  // default the runtime services' own manager, which puts the system
  // constants and variables into the compiler's identifiers.
  virtual qk_serv::CSysVarManager* MakeSysVarManager(CCompiler& compiler, qk_vinst::TErrorRecord& error);
  // A new application manager for the compiler (never null).
  virtual qk_serv::CAppManager* MakeAppManager(CCompiler& compiler) = 0;
  // The kernel's host for a module built to run (null: none can be given).
  virtual qk_core::CCoreHost* CoreHost(CCompiler& compiler) = 0;

  // --- The driver manager ------------------------------------------------------------------
  // The library's handle is known (looked up through the compiler's
  // redirection and loaded on first use); false when the library cannot be
  // found or loaded. version: the library's version.
  virtual bool GetDriverLibrary(CCompiler& compiler, qk::DWORD high, const char* library, qk::DWORD& version) = 0;
  // Checks the parameter file with a temporary driver of the entry's
  // library (a TDriverCheck; the message of dcNoDriver and dcFailed in
  // msg, a warning may be reported through the compiler).
  virtual qk::DWORD CheckDriverParameters(CCompiler& compiler, qk_data::CDriversTreeElem& entry,
                                          qk::DWORD libraryHigh, const char* library, qk::DWORD paramsHigh,
                                          const char* params, qk::DWORD high, char* msg) = 0;
  // Binds the entry's driver for the run (its failures are reported
  // through the compiler; the entry keeps what was bound).
  virtual void BindDriver(CCompiler& compiler, qk_data::CDriversTreeElem& entry, qk::DWORD libraryHigh,
                          const char* library, qk::DWORD paramsHigh, const char* params, bool invisible) = 0;
  // The bound driver of an entry starts or stops its run (nothing for an
  // entry without one).
  virtual void RunDriver(qk_data::CDriversTreeElem& entry) = 0;
  virtual void StopDriver(qk_data::CDriversTreeElem& entry) = 0;
};

// The installed services (null: none).
IModuleServices* GetModuleServices();
IModuleServices* SetModuleServices(IModuleServices* services);

}  // namespace qk_comp
