// What a run compile asks of the process that runs it (qk_comp's module
// services): the drivers through the core's driver manager, the kernel's
// host of each compiler built to run, and the system-variable and
// application managers of each compile (the runtime services' own).
//
// CRunCoreHost answers the kernel for one compiler what the compiler's own
// kernel host (qk_comp/kernel_host.h) leaves to the process: the settings
// of the module's `settings` block, its file, the step's time variables,
// the project manager's state and run event, and the busy box.
//
// Ownership: CRunModuleServices owns one core host per compiler that asked
// (replaced when the compiler asks again) and must outlive every compiler;
// what Make... returns belongs to the compiler. Install makes the object the
// process's module services, Uninstall gives back the previous ones.
// Threads: the GUI thread. Errors: MakeSysVarManager answers null with the
// message in the record when the manager cannot be set up.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "qk_comp/module_services.h"
#include "qk_core/host.h"
#include "qk_serv/driver_services.h"

namespace qk_comp {
class CCompiler;
}

namespace qk5run {

using qk::DWORD;
using qk::LONGLONG;

class CRunCoreHost : public qk_core::CCoreHost {
 public:
  explicit CRunCoreHost(qk_comp::CCompiler& compiler);
  ~CRunCoreHost() override;

  qk_expr::CExpressionEngine* Engine() override;
  const qk_core::TCoreSettings& CoreSettings() override;
  const char* FilePath() override;
  DWORD InstrumentCount() override { return 0; }
  qk_core::CKernelInstrument* Instrument(DWORD) override { return nullptr; }
  qk_core::TStepTimeVariables StepTimeVariables() override;
  DWORD ProjectManagerState() override;
  void IsAliveResult(qk::LPARAM section) override;
  w32::HANDLE RunEvent() override;
  void ShowBusyInfo(const char* title, const char* text) override;
  void UpdateBusyInfo() override;
  void CloseBusyInfo() override;

 private:
  qk_comp::CCompiler& compiler_;
  qk_core::TCoreSettings settings_;
  std::string path_;
  LONGLONG stepTime_ = 0;
  qk_def::TDateTime stepUtc_{}, stepZonal_{};
};

class CRunModuleServices : public qk_serv::CDriverModuleServices {
 public:
  CRunModuleServices() = default;
  ~CRunModuleServices() override;
  void Install();
  void Uninstall();

  // The system-variable manager is the base's (the runtime services' own).
  qk_serv::CAppManager* MakeAppManager(qk_comp::CCompiler& compiler) override;
  qk_core::CCoreHost* CoreHost(qk_comp::CCompiler& compiler) override;

 private:
  std::map<qk_comp::CCompiler*, std::unique_ptr<CRunCoreHost>> hosts_;
  bool installed_ = false;
  qk_comp::IModuleServices* previous_ = nullptr;
};

}  // namespace qk5run
