// The module services of a run (qk5run/run_services.h).
#include "qk5run/run_services.h"

#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_main/core.h"
#include "qk_main/project.h"
#include "qk_main/project_manager.h"
#include "qk_serv/apps.h"
#include "qk_serv/busy.h"
#include "rtbase/str.h"

namespace qk5run {

namespace {

// A settings time of the compiler as the kernel keeps it (infinite: no limit).
DWORD KernelTime(DWORD ms) { return ms == qk_comp::kTimeInfinite ? qk_core::kNoLimit : ms; }

}  // namespace

// --- The kernel's host of one compiler -------------------------------------------------------------

CRunCoreHost::CRunCoreHost(qk_comp::CCompiler& compiler) : compiler_(compiler) {}
CRunCoreHost::~CRunCoreHost() = default;

qk_expr::CExpressionEngine* CRunCoreHost::Engine() { return &compiler_; }

const qk_core::TCoreSettings& CRunCoreHost::CoreSettings() {
  // Read when asked: the settings block is compiled after the kernel is made.
  const qk_comp::TSettingsRecord& s = compiler_.SettingsRecord;
  settings_.DataDriven = s.OperationMode == qk_comp::kOperationDataDriven;
  settings_.HardRealTime = s.HardRealTime != 0;
  settings_.SkipInitOutputs = s.SkipInitOutputs != 0;
  settings_.ShowTimingInfo = s.ShowTimingInfo != 0;
  settings_.TimeErrorLimit = KernelTime(s.TimeErrorLimit);
  settings_.PaintTimeLimit = KernelTime(s.PaintTimeLimit);
  settings_.InstrumentTimeLimit = KernelTime(s.InstrumentTimeLimit);
  return settings_;
}

const char* CRunCoreHost::FilePath() {
  char path[qk_main::CLocalModule::kPathHigh + 1] = {};
  if (compiler_.PModuleElement != nullptr) compiler_.PModuleElement->GetFilePath(sizeof path - 1, path);
  path_.assign(path, rtbase::StrLength(sizeof path - 1, path));
  return path_.c_str();
}

qk_core::TStepTimeVariables CRunCoreHost::StepTimeVariables() {
  return {&stepTime_, &compiler_.StepJD, &stepUtc_, &stepZonal_};
}

DWORD CRunCoreHost::ProjectManagerState() {
  return qk_main::PProjectManager != nullptr ? qk_main::PProjectManager->State.load() : 0;
}

void CRunCoreHost::IsAliveResult(qk::LPARAM section) {
  if (qk_main::PProjectManager != nullptr)
    qk_main::PProjectManager->IsAliveResult(reinterpret_cast<qk_expr::CDataElementSection*>(section));
}

w32::HANDLE CRunCoreHost::RunEvent() {
  return qk_main::PProjectManager != nullptr ? qk_main::PProjectManager->RunRequestEvent : nullptr;
}

void CRunCoreHost::ShowBusyInfo(const char* title, const char* text) { qk_serv::MakeBusyInfo(title, text); }
void CRunCoreHost::UpdateBusyInfo() { qk_serv::UpdateBusyInfo(); }
void CRunCoreHost::CloseBusyInfo() { qk_serv::DoneBusyInfo(); }

// --- The services ------------------------------------------------------------------------------

CRunModuleServices::~CRunModuleServices() { Uninstall(); }

void CRunModuleServices::Install() {
  if (installed_) return;
  previous_ = qk_comp::SetModuleServices(this);
  installed_ = true;
}

void CRunModuleServices::Uninstall() {
  if (!installed_) return;
  if (qk_comp::GetModuleServices() == this) qk_comp::SetModuleServices(previous_);
  installed_ = false;
}

qk_serv::CAppManager* CRunModuleServices::MakeAppManager(qk_comp::CCompiler&) { return new qk_serv::CAppManager; }

qk_core::CCoreHost* CRunModuleServices::CoreHost(qk_comp::CCompiler& compiler) {
  // A compiler asks once per run compile; a new compile (or a new compiler
  // at the address of an ended one) gets a new host.
  std::unique_ptr<CRunCoreHost>& host = hosts_[&compiler];
  host = std::make_unique<CRunCoreHost>(compiler);
  return host.get();
}

}  // namespace qk5run
