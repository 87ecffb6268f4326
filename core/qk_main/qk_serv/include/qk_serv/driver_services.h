// The driver part of the module services: how the compile of a module
// looks up, checks and binds the drivers of its `driver` block through the
// core's driver manager (qk_serv::GetDriverManager), and starts and stops
// them with the application. A host's module services derive from it and
// add the managers and the kernel's host.
//
// Ownership: a bound driver object belongs to its driver entry, which
// destroys it with its data; the object then gives its library reference
// back to the manager. Threads: the GUI thread. Errors: as
// qk_comp::IModuleServices states; without a driver manager no library is
// found and no driver is made ("Nelze vytvořit ovladač zařízení").
#pragma once

#include "qk_comp/module_services.h"

namespace qk_serv {

class CDriverModuleServices : public qk_comp::IModuleServices {
 public:
  bool GetDriverLibrary(qk_comp::CCompiler& compiler, qk::DWORD high, const char* library,
                        qk::DWORD& version) override;
  qk::DWORD CheckDriverParameters(qk_comp::CCompiler& compiler, qk_data::CDriversTreeElem& entry,
                                  qk::DWORD libraryHigh, const char* library, qk::DWORD paramsHigh,
                                  const char* params, qk::DWORD high, char* msg) override;
  void BindDriver(qk_comp::CCompiler& compiler, qk_data::CDriversTreeElem& entry, qk::DWORD libraryHigh,
                  const char* library, qk::DWORD paramsHigh, const char* params, bool invisible) override;
  void RunDriver(qk_data::CDriversTreeElem& entry) override;
  void StopDriver(qk_data::CDriversTreeElem& entry) override;
};

}  // namespace qk_serv
