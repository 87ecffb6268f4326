// The local module's compile and run phases: the source loaded through the
// development environment, the compiler taken through data, code,
// remapping, initialisation, the run, the stop and the end, and the
// module's shared sections published to the project and withdrawn (see
// qk_main/elements.h).
#include <cstring>

#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_err/codes.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
#include "qk_main/ide.h"
#include "qk_main/project_manager.h"
#include "qk_main/remote_calls.h"
#include "qk_main/run_window.h"
#include "qk_main/stall_watch.h"
#include "qk_vinst/error_record.h"

namespace qk_main {

namespace {

// The mode of the data phase: the running application is built.
constexpr DWORD kRunDataMode = qk_comp::kModeRunBuild;
// The compiler runs (set when its run has started).
constexpr DWORD kCompilerRunning = qk_comp::kModeInitialized;
// The longest module id a compile message names.
constexpr DWORD kModuleIdHigh = 128;
// Sections that become project elements: the four basic section kinds,
// without the sections the compiler makes for itself.
constexpr DWORD kPublishedSectionKinds = 0x0F00;
constexpr DWORD kUnpublishedKindFlag = 0x02000000;
constexpr DWORD kPublishedScope = kServedScope | qk_attr::sfScopeImported;

// The environment's record of a compile run (a private one without an
// environment).
qk_vinst::TErrorRecord& ErrorRecord() {
  static qk_vinst::TErrorRecord own;
  if (PIDE != nullptr) return PIDE->LastError;
  own = qk_vinst::TErrorRecord{};
  return own;
}

CMainProjectManager* MainManager(CProjectManager* manager) { return dynamic_cast<CMainProjectManager*>(manager); }

// Whether the section is one the module publishes.
bool IsPublishedSection(qk_expr::CIdTreeElem* elem, qk_expr::CDataElementSection*& section) {
  section = dynamic_cast<qk_expr::CDataElementSection*>(elem);
  // The section's kind word (what the compiler gives a const, var, static
  // or channel section), not its tree kind.
  return section != nullptr && (section->Kind & kPublishedSectionKinds) != 0 &&
         (section->Kind & kUnpublishedKindFlag) == 0 && (section->Scope & kPublishedScope) != 0;
}

// The module's import elements (the modules of its import block), in tree
// order.
template <typename Visit>
void ForEachImport(qk_comp::CCompiler* compiler, Visit visit) {
  vtree::CAVLTreeElem* at = nullptr;
  for (bool more = compiler->GlobalTree.GetFirst(at); more && at != nullptr;
       more = compiler->GlobalTree.GetNext(at, at))
    if (auto* module = dynamic_cast<qk_data::CImportedModule*>(static_cast<qk_expr::CIdTreeElem*>(at)))
      visit(module);
}

}  // namespace

// A failed phase of the compiler: what it has not reported itself is
// reported from the record, so that no compile fails without a message.
// Once the compiler has reported errors of this compile (in this phase or
// an earlier one, whose errors a later phase refuses to go on with), the
// record holds only their summary, and the project's own summary counts
// them: the record is not reported again as one more error.
static DWORD ModulePhaseFailed(CLocalModule* module, qk_comp::CCompiler* compiler,
                               const qk_vinst::TErrorRecord& error) {
  if (compiler->CompileErrorCount == 0 && module->Manager != nullptr) {
    if (error.Message[0] != 0)
      module->Manager->AddCompileError(module, error.SourcePosition, 0, qk_vinst::kErrorTextHigh, error.Name,
                                       qk_vinst::kErrorTextHigh, error.Message);
    else
      module->Manager->AddCompileError(module, -1, qk_err::ecGenericCompileError, 0, "", 0, "");
  }
  return qk_err::ecGenericCompileError;
}

// A failure that is not the compiler's: filed under the module's id.
static DWORD ModuleLoadFailed(CLocalModule* module, DWORD code) {
  if (code != 0 && code != qk_err::ecGenericCompileError && module->Manager != nullptr) {
    char id[kModuleIdHigh + 1] = {};
    module->GetLongId(kModuleIdHigh, id);
    module->Manager->AddCompileError(module, -1, code, kModuleIdHigh, id, 0, "");
  }
  return code;
}

// A module whose compiler could not be made cannot compile: said once, in
// the data phase, under its id.
static DWORD ModuleWithoutCompiler(CLocalModule* module) {
  if (module->Manager != nullptr) {
    char id[kModuleIdHigh + 1] = {};
    module->GetLongId(kModuleIdHigh, id);
    module->Manager->AddCompileError(module, -1, qk_err::ecGenericCompileError, kModuleIdHigh, id, 0, "");
  }
  return qk_err::ecGenericCompileError;
}

DWORD CLocalModule::CompileData() {
  if (PCompiler == nullptr) return ModuleWithoutCompiler(this);
  CMainProjectManager* manager = MainManager(Manager);
  if (manager != nullptr) manager->ShowPhaseStep(phCompileData, psOpening, this);
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  DWORD result = PIDE != nullptr ? PIDE->LoadModule(this, this, buffer) : kLoadModuleUnavailable;
  if (result == 0 && buffer == nullptr) result = kLoadModuleUnavailable;
  if (result == 0) {
    if (manager != nullptr) manager->ShowPhaseStep(phCompileData, psTranslating, this);
    qk_vinst::TErrorRecord& error = ErrorRecord();
    if (PCompiler->CompileData(error, kRunDataMode, buffer, nullptr)) {
      // Clients named by host name in the access list get their addresses
      // before the module serves them.
      if (manager != nullptr) manager->GetFQDNsAndRunServers(nullptr, nullptr, PCompiler->SettingsRecord.ClientAccess);
      PublishSections();
    } else {
      result = ModulePhaseFailed(this, PCompiler, error);
    }
  }
  return ModuleLoadFailed(this, result);
}

DWORD CLocalModule::RemapData() {
  if (PCompiler != nullptr) PCompiler->RemapData();
  return 0;
}

DWORD CLocalModule::DataSatisfied() {
  if (PCompiler != nullptr) PCompiler->DataSatisfied();
  return 0;
}

DWORD CLocalModule::CompileCode() {
  if (PCompiler == nullptr) return qk_err::ecGenericCompileError;
  if (CMainProjectManager* manager = MainManager(Manager)) {
    manager->ShowPhaseStep(phCompileCode, psOpening, this);
    manager->ShowPhaseStep(phCompileCode, psTranslating, this);
  }
  qk_vinst::TErrorRecord& error = ErrorRecord();
  if (!PCompiler->CompileCode(error)) return ModulePhaseFailed(this, PCompiler, error);
  return 0;
}

DWORD CLocalModule::RemapCode() {
  if (PCompiler == nullptr) return qk_err::ecGenericCompileError;
  qk_vinst::TErrorRecord& error = ErrorRecord();
  return PCompiler->RemapCode(error) ? 0 : ModulePhaseFailed(this, PCompiler, error);
}

DWORD CLocalModule::RemapRPC() {
  if (PCompiler == nullptr) return qk_err::ecGenericCompileError;
  qk_vinst::TErrorRecord& error = ErrorRecord();
  return PCompiler->RemapRPC(error) ? 0 : ModulePhaseFailed(this, PCompiler, error);
}

DWORD CLocalModule::Initialize() {
  if (PCompiler == nullptr) return qk_err::ecGenericCompileError;
  qk_vinst::TErrorRecord& error = ErrorRecord();
  return PCompiler->Initialize(error) ? 0 : ModulePhaseFailed(this, PCompiler, error);
}

DWORD CLocalModule::Run() {
  if (PCompiler == nullptr) return qk_err::ecGenericCompileError;
  qk_vinst::TErrorRecord& error = ErrorRecord();
  error.Message[0] = 0;
  // A run that does not start would leave the completion poll waiting for
  // ever: it fails the start with its text.
  if (!PCompiler->Run(qk_vinst::kErrorTextHigh, error.Message)) {
    error.SourcePosition = qk_vinst::kNoSourcePosition;
    error.Name[0] = 0;
    return ModulePhaseFailed(this, PCompiler, error);
  }
  return 0;
}

DWORD CLocalModule::IsRunning() {
  if (PCompiler == nullptr) return 0;
  return (PCompiler->Flags & kCompilerRunning) != 0 ? 0 : qk_err::ecCompileProjectWait;
}

DWORD CLocalModule::Stop(bool afterError) {
  if (PCompiler != nullptr) PCompiler->Stop(afterError ? 1 : 0);
  return CLocalElement::Stop(afterError);
}

DWORD CLocalModule::Finalize(bool afterError) {
  UnpublishSections(afterError);
  if (PCompiler != nullptr) PCompiler->Finalize(afterError ? 1 : 0);
  return CLocalElement::Finalize(afterError);
}

// --- Publishing --------------------------------------------------------------------------------

void CLocalModule::PublishSections() {
  if (PCompiler == nullptr) return;
  ElementFlags = (ElementFlags & ~kModuleAccessBits) | (PCompiler->SettingsRecord.ModuleScope & kModuleAccessBits);
  CMainProjectManager* manager = MainManager(Manager);
  if (manager == nullptr) return;
  if ((ElementFlags & kServedScope) != 0) {
    // Remote calls are judged by the standstills of the process.
    if (Standstills != nullptr) Standstills->Start(kCallStandstillMs);
    manager->NotifyEvent(neModulePublished, 0, reinterpret_cast<std::uintptr_t>(this), 0);
  }
  // Every imported module becomes a project element; a module imported
  // locally is started in this process through it.
  ForEachImport(PCompiler, [&](qk_data::CImportedModule* module) { manager->CreateModule(this, module); });
  vtree::CAVLTreeElem* at = nullptr;
  for (bool more = PCompiler->GlobalTree.GetFirst(at); more && at != nullptr;
       more = PCompiler->GlobalTree.GetNext(at, at)) {
    qk_expr::CDataElementSection* section = nullptr;
    if (!IsPublishedSection(static_cast<qk_expr::CIdTreeElem*>(at), section)) continue;
    manager->CreateSection(this, section);
    if ((section->Scope & kServedScope) != 0)
      manager->NotifyEvent(neSectionPublished, 0, reinterpret_cast<std::uintptr_t>(section), 0);
  }
}

void CLocalModule::UnpublishSections(bool afterError) {
  CMainProjectManager* manager = MainManager(Manager);
  if (manager == nullptr || PCompiler == nullptr) return;
  ForEachImport(PCompiler, [&](qk_data::CImportedModule* module) {
    if (CProjectElement* remote = manager->RemoteElementOf(module)) remote->Finalize(afterError);
    manager->RemoveSection(this, module);
  });
  vtree::CAVLTreeElem* at = nullptr;
  for (bool more = PCompiler->GlobalTree.GetFirst(at); more && at != nullptr;
       more = PCompiler->GlobalTree.GetNext(at, at)) {
    qk_expr::CDataElementSection* section = nullptr;
    if (!IsPublishedSection(static_cast<qk_expr::CIdTreeElem*>(at), section)) continue;
    if ((section->Scope & kServedScope) != 0)
      manager->NotifyEvent(neSectionWithdrawn, 0, reinterpret_cast<std::uintptr_t>(section), 0);
    if (CProjectElement* local = manager->LocalElementOf(section)) local->Finalize(afterError);
    if (CProjectElement* remote = manager->RemoteElementOf(section)) remote->Finalize(afterError);
    manager->RemoveSection(this, section);
  }
  manager->NotifyEvent(neModuleWithdrawn, 0, reinterpret_cast<std::uintptr_t>(this), 0);
}

}  // namespace qk_main
