// The compile phases of a module (CompileData, RemapData, DataSatisfied,
// CompileCode, RemapCode, FinishBuildCompile, RemapRPC) and its run
// control (Initialize, Run, Stop, Finalize), with the installed module
// services that they make their runtime objects through and the kernel's
// host that hands the module's instruments to the kernel.
//
// Each phase records how far the module has come in the engine's mode
// word (kModeDataDone ... kModeInitialized); a failing phase leaves its
// message in the caller's error record, position -1 for a summary of the
// error count.
#include <algorithm>
#include <string>

#include "bounded.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/kernel_host.h"
#include "qk_comp/messages.h"
#include "qk_comp/module_services.h"
#include "qk_core/core.h"
#include "qk_expr/runtime_links.h"
#include "qk_expr/section.h"
#include "qk_data/channel.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_main/project.h"
#include "qk_serv/apps.h"
#include "qk_serv/sysvars.h"
#include "qk_sys/scheduler.h"
#include "qk_sys/system.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/kernel_instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "w32/sync.h"

namespace qk_comp {

namespace {

IModuleServices* gServices = nullptr;

using bounded::Put;
using namespace qk_comp_;
using qk_vinst::CInstrument;
using qk_vinst::TErrorRecord;

constexpr DWORD kMsgHigh = qk_vinst::kErrorTextHigh;
// Initialize's last stage is what the instruments read as the end of the
// application's start-up.
static_assert(kModeInitialized == qk_vinst::kModeStartupOver);
// The engine mode bit of a data-driven module (the settings set it too).
constexpr DWORD kDataDrivenMode = 1u << 1;
// The system instrument's state bit of a data-driven module.
constexpr DWORD kSystemDataDriven = 1u << 2;
// A root sequencer of an edit compile has no runtime index.
constexpr INT kRootSequencerIndex = -2;
// The summary of the code phase is cut to this many characters.
constexpr DWORD kCodeSummaryHigh = 79;
// "no position" of an instrument's run-data operations.
constexpr DWORD kNoPosition = 0xFFFFFFFF;
// Sections RemapData walks (in the top frame): imported data-element sections, by Kind.
constexpr DWORD kRemapSectionFlags = qk_expr::skFilterByKind;
constexpr DWORD kRemapSectionKinds = 0xF00;
// Scope bits of an imported section whose data stays its own.
constexpr DWORD kImportedDataKeptApart = qk_expr::scImportedNoBackup1 | qk_expr::scImportedNoBackup2;

// The busy mouse pointer while a phase works.
class CBusyPointer {
 public:
  CBusyPointer() : saved_(vgr::GetStockMouse()) { vgr::SetStockMouse(vgr::smBusy); }
  ~CBusyPointer() { vgr::SetStockMouse(saved_); }

 private:
  std::uint32_t saved_;
};

void ClearRecord(TErrorRecord& error) {
  error.Message[0] = '\0';
  error.Name[0] = '\0';
  error.SourcePosition = -1;
}

void Summary(TErrorRecord& error, DWORD count, DWORD high = kMsgHigh) {
  ClearRecord(error);
  qk_err::FillErrorStringWithCount(count, high, error.Message);
}

bool IsTokenForm(qk_expr::CSourceTextBuffer* buffer) {
  return buffer && buffer->GetTypeOfSourceCode() == qk_expr::kSourceTypeTokens;
}

// The module's driver entries (identifiers of the top frame).
template <typename F>
void ForEachDriver(CCompiler& c, F f) {
  qk_expr::CStackFrame* frame = c.TopFrame();
  if (!frame) return;
  qk_expr::CIdTree& tree = frame->Identifiers;
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    auto* section = dynamic_cast<qk_expr::CIdSection*>(tree.RootSection.Slot(i));
    if (!section) continue;
    if (auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(section)) {
      f(*entry);
      continue;
    }
    for (DWORD k = 0; k < section->NumberOfElements(); ++k)
      if (auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(section->Slot(k))) f(*entry);
  }
}

// Every instrument of the administrator as the compiled instrument, its
// frame pushed, the bar advanced after each.
template <typename F>
void ForEachInstrument(CCompiler& c, F f) {
  DWORD done = 0;
  CInstrument* i = nullptr;
  for (bool more = c.Administrator.GetFirst(i); more; more = c.Administrator.GetNext(i)) {
    if (!i) continue;
    c.PCompiledInstrument = i;
    i->PushStackFrame(false);
    f(*i);
    i->PopStackFrame();
    c.SetBarPosition(++done);
  }
  c.PCompiledInstrument = nullptr;
}

// Reports a failing run-data operation through the instrument.
void InstrumentFailed(CInstrument& i, DWORD position, const char* text) {
  const INT at = position == kNoPosition ? i.SourcePosition : INT(position);
  i.AddCompileError(at, kMsgHigh, text);
}

}  // namespace

IModuleServices* GetModuleServices() { return gServices; }

IModuleServices* SetModuleServices(IModuleServices* services) {
  IModuleServices* previous = gServices;
  gServices = services;
  return previous;
}

qk_serv::CSysVarManager* IModuleServices::MakeSysVarManager(CCompiler& compiler, TErrorRecord& error) {
  auto* manager = new qk_serv::CSysVarManager;
  manager->PCompiler = &compiler;
  ClearRecord(error);
  if (manager->Init(kMsgHigh, error.Message)) return manager;
  delete manager;
  return nullptr;
}

// --- CompileData -------------------------------------------------------------------------------

bool CCompiler::CompileData(TErrorRecord& error, DWORD mode, qk_expr::CSourceTextBuffer* buffer,
                            CInstrument* instrument) {
  // A module whose compiler still runs the application is not compiled
  // again: its state is judged before the mode word is replaced.
  if ((mode & kModeRunBuild) && (Flags & kModeInitialized)) {
    ClearRecord(error);
    Put(kMsgHigh, error.Message, _Application_running);
    return false;
  }
  Flags = mode;
  PBlockError = nullptr;
  ErrorLimit = 0xFFFFFFFF;
  LastPollTime = vcore::GetTimeMS();

  CBusyPointer busy;
  Clear();
  if (!PrepareCompile(error, buffer, nullptr, (mode & kModeBlocksScanned) == 0)) {
    Summary(error, CompileErrorCount);
    return false;
  }
  Administrator.Init(true, false);
  Redirection.InitForCompile(*this);

  IModuleServices* services = GetModuleServices();
  auto fail = [&](const char* text, DWORD high) {
    ClearRecord(error);
    rtbase::StrAssign(kMsgHigh, error.Message, high, text);
    StopCompileText();
    return false;
  };
  if (mode & kModeRunBuild) {
    qk_core::CCoreHost* host = services ? services->CoreHost(*this) : nullptr;
    if (!host) return fail(_Internal_error, qk_err::High(_Internal_error));
    PKernelHost = new CKernelHost(*this, *host);
    PCore = new qk_core::CCore;
    PCore->Init(PKernelHost);
    RegisterTimeStepTracker(PKernelHost->Tracker());
    Administrator.PKernel = PKernelHost;
  } else if (qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager()) {
    // An edit compile: a root sequencer owns the timers, the caller's
    // instrument the module's instruments.
    DWORD flags = 0;
    const INT cls = manager->FindClass(8, "sequencer");
    if (cls != qk_vinst::kNoClass) {
      PRootSequencer = manager->MakeInstrument(cls, this, flags);
      if (PRootSequencer) PRootSequencer->RuntimeIndex = DWORD(kRootSequencerIndex);
    }
  }
  if (!(mode & kModeRunBuild)) PBackground = instrument;

  if (services) {
    PSysVarManager = services->MakeSysVarManager(*this, error);
    if (!PSysVarManager) {
      StopCompileText();
      return false;
    }
    PAppManager = services->MakeAppManager(*this);
  }
  if (qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager()) {
    DWORD flags = 0;
    const INT systemClass = manager->FindClass(qk_err::High(_System_class), _System_class);
    CInstrument* system = systemClass == qk_vinst::kNoClass ? nullptr : manager->MakeInstrument(systemClass, this, flags);
    if (!system && (mode & kModeRunBuild)) return fail(_Internal_error, qk_err::High(_Internal_error));
    if (system) {
      Administrator.PSystem = system;
      POwnSystem = system;
      PSystem = dynamic_cast<qk_sys::CSystem*>(system);
      if (mode & kDataDrivenMode) system->StateFlags |= kSystemDataDriven;
    }
    const INT schedulerClass = manager->FindClass(qk_err::High(_Scheduler_class), _Scheduler_class);
    if (schedulerClass != qk_vinst::kNoClass) {
      CInstrument* made = manager->MakeInstrument(schedulerClass, this, flags);
      auto* scheduler = dynamic_cast<qk_sys::CScheduler*>(made);
      if (!scheduler) {
        qk_vinst::DestroyInstrument(made);
      } else {
        PScheduler = scheduler;
        // The scheduler's repeating timer is off: an infinite step, no second one.
        scheduler->TimerInfo.SetTimerStep(qk_vinst::kInfiniteStep, qk_vinst::kNoSecondStep, this);
        scheduler->RuntimeIndex = Administrator.Items();
        rtbase::StrAssign(sizeof scheduler->Name.Text - 1, scheduler->Name.Text, qk_err::High(_Scheduler_name),
                          _Scheduler_name);
        if (mode & kModeRunBuild) Administrator.AddSystemInstrument(scheduler);
      }
    }
  }

  Flags |= kModeCompilingText;
  CreateBar(qk_err::High(_Compiler_at_work_bar), _Compiler_at_work_bar, qk_err::High(_Compiling_source_text),
            _Compiling_source_text, qk_err::High(_Characters_unit), _Characters_unit, buffer->Size());
  bool ok = true;
  for (DWORD index = bkComment; index <= bkApplication && ok; ++index) {
    TBlockRecord& block = Blocks[index];
    if (block.Start < 0) continue;
    if (block.Flag1) {
      ClearRecord(error);
      Put(kMsgHigh, error.Message, _Section_word);
      if (index != bkLogin && index != bkApplication)
        rtbase::StrAppend(kMsgHigh, error.Message, kMsgHigh, BlockWord(index));
      rtbase::StrAppend(kMsgHigh, error.Message, qk_err::High(qk_err_::_Section_redefined), qk_err_::_Section_redefined);
      ok = false;
      break;
    }
    SeekTo(DWORD(block.Start));
    ok = CompileBlock(index, error);
    if (ok) block.Flag1 = 1;
  }
  DestroyBar();

  if (ok && CompileErrorCount > 0) {
    if (IsTokenForm(PSourceText)) {
      ok = false;
    } else if (mode & kModeDataErrorsFail) {
      Summary(error, CompileErrorCount);
      ok = false;
    }
    if (!ok) error.SourcePosition = -1;
  }
  if (!ok) {
    StopCompileText();
    return false;
  }
  if (mode & kModeDataErrorsFail) StopCompileText();
  Flags |= kModeDataDone;
  return true;
}

// --- RemapData, DataSatisfied --------------------------------------------------------------------

void CCompiler::RemapData() {
  // The imported sections whose elements refer to another module's data.
  if (!TopFrame()) return;
  qk_expr::TSectionParseData pd;
  qk_expr::CIdSection* section = nullptr;
  for (bool more = GetFirstSectionOfKind(pd, qk_expr::ssFrames, kRemapSectionFlags, kRemapSectionKinds, 0, 0, section);
       more; more = GetNextSectionOfKind(pd, section)) {
    auto* data = dynamic_cast<qk_expr::CDataElementSection*>(section);
    if (!data) continue;
    data->RemapMethods(section);
    // Synchronised sections, and imported ones whose data is not kept
    // apart, take their elements' data from the module they refer to.
    const DWORD scope = data->Scope;
    const bool linked = (scope & qk_expr::scImported) &&
                        ((scope & qk_expr::scExported) || !(scope & kImportedDataKeptApart));
    if (!linked || !data->PRemoteSection) continue;
    for (DWORD i = 0; i < data->NumberOfElements(); ++i) {
      qk_expr::CIdTreeElem* e = data->Slot(i);
      if (e && (e->GetIdKind() & qk_expr::ikDataElement))
        data->PRemoteSection->LinkElementData(static_cast<qk_expr::CDataElement*>(e));
    }
  }
}

void CCompiler::DataSatisfied() {
  if (PCore) PCore->ResolveAllLists();
}

// --- CompileCode -----------------------------------------------------------------------------------

bool CCompiler::CompileCode(TErrorRecord& error) {
  CBusyPointer busy;
  if (!PSourceText) {
    ClearRecord(error);
    Put(kMsgHigh, error.Message, _Cannot_read_text);
    return false;
  }
  bool ok = true;
  DWORD first = kBlockKinds;
  if (Blocks[bkTimer].Start >= 0) first = bkTimer;
  else if (Blocks[bkInstrument].Start >= 0) first = bkInstrument;
  if (first != kBlockKinds) {
    Administrator.Init(false, true);
    CreateBar(qk_err::High(_Compiler_at_work_bar), _Compiler_at_work_bar, qk_err::High(_Compiling_source_text),
              _Compiling_source_text, qk_err::High(_Characters_unit), _Characters_unit, PSourceText->Size());
    Flags |= kModeCompilingText;
    DWORD index = first;
    for (;;) {
      if (!Blocks[index].Flag1) {
        SeekTo(DWORD(Blocks[index].Start));
        if (!CompileBlock(index, error)) {
          ok = false;
          break;
        }
      }
      Blocks[index].Flag1 = 1;
      // The next login, application, timer or instrument block behind.
      DWORD found = 0;
      const DWORD result = ScanBlocks(error, PSourceText, kScanForCode, found);
      if (result == srBroken || result == srRedefined || result == srUnexpected) {
        ok = false;
        break;
      }
      if (result != srStopped || found == 0) break;
      DWORD next = kBlockKinds;
      for (DWORD k = 0; k < kBlockKinds && next == kBlockKinds; ++k)
        if (found & (1u << k)) next = k;
      if (next == kBlockKinds || Blocks[next].Flag1) break;
      index = next;
    }
    DestroyBar();
  }
  if (ok && (Flags & kModeRunBuild)) {
    bool any = false;
    for (DWORD k : {bkImport, bkDriver, bkVar, bkData, bkApplication, bkTimer, bkInstrument})
      any = any || Blocks[k].Flag1;
    if (!any) {
      ClearRecord(error);
      Put(kMsgHigh, error.Message, _Empty_application);
      ok = false;
    }
  }
  if (ok && CompileErrorCount > 0) {
    if (!IsTokenForm(PSourceText)) Summary(error, CompileErrorCount, kCodeSummaryHigh);
    error.SourcePosition = -1;
    ok = false;
  }
  ExprMemTidy();
  StopCompileText();
  if (!ok) return false;
  Flags |= kModeCodeDone | kModeCompilerDefault;
  return true;
}

// --- RemapCode, FinishBuildCompile, RemapRPC -----------------------------------------------------

bool CCompiler::RemapCode(TErrorRecord& error) {
  CBusyPointer busy;
  qk_expr::CSourceTextBuffer* source = PSourceText;
  if (Administrator.CheckStructures() && CompileErrorCount == 0) {
    CreateBar(0, "", 0, "", qk_err::High(_Objects_unit), _Objects_unit, BackgroundViews.count);
    SetBarPosition(0);
    if (PCore) {
      // The kernel takes the module's instruments as they stand now.
      PKernelHost->TakeInstruments();
      TErrorRecord core;
      if (!PCore->Initialize(kMsgHigh, core.Message))
        AddCompileError(0, qk_err::High(_Core_label), _Core_label, kMsgHigh, core.Message);
    }
    SetBarPosition(1);
    // Views of a running module that are not shown yet appear now.
    if (Flags & kModeRunBuild) {
      DWORD shown = 1;
      for (vlist::CListElem* e = BackgroundViews.first; e; e = e->next) {
        view::CView* v = static_cast<CViewListElem*>(e)->View;
        if (v && !v->IsVisible()) v->Show();
        SetBarPosition(++shown);
      }
    }
  }
  Flags |= kModeCodeRemapped;
  PBlockError = nullptr;
  if (CompileErrorCount == 0) return true;
  if (!IsTokenForm(source)) Summary(error, CompileErrorCount);
  return false;
}

bool CCompiler::FinishBuildCompile(bool withRPC, DWORD high, char* errorText, DWORD& position) {
  if (!(Flags & kModeBlocksScanned)) {
    position = 0xFFFFFFFF;
    Put(high, errorText, _Invalid_finish_call);
    return false;
  }
  CBusyPointer busy;
  CreateBar(0, "", 0, "", qk_err::High(_Objects_unit), _Objects_unit, Administrator.Items());
  ForEachInstrument(*this, [&](CInstrument& i) {
    i.ModuleCompiled();
    if (withRPC) i.RemapRPC();
  });
  return true;
}

bool CCompiler::RemapRPC(TErrorRecord& error) {
  ClearRecord(error);
  CreateBar(0, "", 0, "", qk_err::High(_Objects_unit), _Objects_unit, Administrator.Items());
  ForEachInstrument(*this, [&](CInstrument& i) {
    i.ModuleCompiled();
    i.RemapRPC();
  });
  Flags |= kModeRPCRemapped;
  if (CompileErrorCount == 0) return true;
  if (!IsTokenForm(PRootSource)) Summary(error, CompileErrorCount);
  return false;
}

// --- The kernel's host ---------------------------------------------------------------------------

CKernelHost::CKernelHost(CCompiler& compiler, qk_core::CCoreHost& services)
    : compiler_(compiler), services_(services), tracker_(compiler, stepCounter_) {}

CKernelHost::~CKernelHost() = default;

void CKernelHost::TakeInstruments() {
  instruments_.clear();
  qk_vinst::CInstrument* i = nullptr;
  for (bool more = compiler_.Administrator.GetFirst(i); more; more = compiler_.Administrator.GetNext(i))
    if (i && i->RuntimeIndex >= 0) instruments_.push_back(std::make_unique<qk_vinst::CKernelInstrumentLink>(i));
}

qk_expr::CExpressionEngine* CKernelHost::Engine() { return &compiler_; }

DWORD CKernelHost::InstrumentCount() {
  // One activation record per runtime index; the indexes are the places
  // the instruments took in the administrator, so they normally run
  // from 0 to the count less one.
  DWORD records = DWORD(instruments_.size());
  for (const auto& link : instruments_) records = std::max(records, link->RuntimeIndex() + 1);
  return records;
}

qk_core::CKernelInstrument* CKernelHost::Instrument(DWORD ordinal) {
  return ordinal < instruments_.size() ? instruments_[ordinal].get() : nullptr;
}

void CKernelHost::StartSystemTiming(qk_core::CCore* core, bool schedulerStarted) {
  if (compiler_.PSystem) compiler_.PSystem->StartTiming(core);
  if (!schedulerStarted && compiler_.PScheduler) compiler_.PScheduler->StartTiming(core);
}

void CKernelHost::EnterActivationLock() {
  if (compiler_.PCore) w32::EnterCriticalSection(&compiler_.PCore->ActivationLock);
}

void CKernelHost::LeaveActivationLock() {
  if (compiler_.PCore) w32::LeaveCriticalSection(&compiler_.PCore->ActivationLock);
}

void CKernelHost::WakeUp() {
  if (compiler_.PCore) compiler_.PCore->WakeUp(false, false, false);
}

void CKernelHost::ActivateInstrument(INT runtimeIndex, DWORD reasons, bool locked) {
  if (compiler_.PCore && runtimeIndex >= 0) compiler_.PCore->ActivateInstrument(DWORD(runtimeIndex), reasons, locked);
}

void CKernelHost::ActivateInstrumentAfter(INT runtimeIndex, DWORD delayMs, DWORD reasons, bool locked) {
  if (compiler_.PCore && runtimeIndex >= 0)
    compiler_.PCore->ActivateInstrumentAfter(DWORD(runtimeIndex), delayMs, reasons, locked);
}

void CTimeStepTracker::TimeStepBegin() {
  compiler_.StepSequence = stepCounter_.load();
  if (compiler_.PScheduler) compiler_.PScheduler->TimeStepBegin();
  qk_core::CTimeStepTracker::TimeStepBegin();
}

void CTimeStepTracker::TimeStepEnd() {
  if (compiler_.PScheduler) compiler_.PScheduler->TimeStepEnd();
  qk_core::CTimeStepTracker::TimeStepEnd();
}

// --- Run control ------------------------------------------------------------------------------------

bool CCompiler::Initialize(TErrorRecord& error) {
  CBusyPointer busy;
  ClearRecord(error);
  CreateBar(0, "", 0, "", qk_err::High(_Objects_unit), _Objects_unit, 3 * Administrator.Items());
  SetBarPosition(0);
  // Pass 1: run data; pass 2: initialisation; pass 3: instruments that set
  // their outputs from their own state.
  ForEachInstrument(*this, [&](CInstrument& i) {
    DWORD position = kNoPosition;
    if (!i.BuildRunData(position, kMsgHigh, error.Message)) InstrumentFailed(i, position, error.Message);
  });
  ForEachInstrument(*this, [&](CInstrument& i) {
    DWORD position = kNoPosition;
    if (i.Initialize(position, kMsgHigh, error.Message)) i.CheckEventProcedureRemapping();
    else InstrumentFailed(i, position, error.Message);
  });
  Flags |= kModeRunDataBuilt;
  ForEachInstrument(*this, [&](CInstrument& i) {
    if (i.StartupFlags & qk_vinst::suOutputInitSelf) i.InstrumentUpdate(false, false, false);
  });
  if (PCore) PCore->DropInitialOutputs();
  Flags |= kModeOutputsSettled;
  TimerTree.DisposeTree();
  PanelTree.DisposeTree();
  ForEachDriver(*this, [](qk_data::CDriversTreeElem& entry) { entry.DestroyReadData(); });
  if (PCore) PCore->OpenStatusWindow();
  Flags |= kModeInitialized;
  if (CompileErrorCount == 0) {
    ClearRecord(error);
    return true;
  }
  if (!IsTokenForm(PRootSource)) Summary(error, CompileErrorCount);
  return false;
}

bool CCompiler::Run(DWORD high, char* errorText) {
  (void)high, (void)errorText;
  CBusyPointer busy;
  SetBarPosition(0);
  CreateBar(0, "", 0, "", qk_err::High(_Objects_unit), _Objects_unit, Administrator.Items());
  ForEachInstrument(*this, [](CInstrument& i) { i.Run(); });
  const bool started = PCore && PCore->StartTimingThread();
  if (IModuleServices* services = GetModuleServices())
    ForEachDriver(*this, [&](qk_data::CDriversTreeElem& entry) { services->RunDriver(entry); });
  // The running module has no source text any more.
  while (SourceDepth() > 0) StopCompileText();
  if (PRootSource) PRootSource->Done();
  PRootSource = nullptr;
  PSourceText = nullptr;
  return started;
}

void CCompiler::Stop(BYTE mode) {
  if (!(Flags & kModeRunBuild)) return;
  if (PCore) PCore->RequestStop();
  ForEachInstrument(*this, [&](CInstrument& i) { i.Stop(mode != 0); });
  if (IModuleServices* services = GetModuleServices())
    ForEachDriver(*this, [&](qk_data::CDriversTreeElem& entry) { services->StopDriver(entry); });
}

void CCompiler::Finalize(BYTE mode) {
  if (!(Flags & kModeRunBuild)) return;
  ForEachInstrument(*this, [&](CInstrument& i) { i.Finalize(mode != 0); });
  Clear();
  Flags &= ~(kModeRunDataBuilt | kModeOutputsSettled | kModeInitialized);
}

}  // namespace qk_comp
