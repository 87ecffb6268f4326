// The window's compile, run and stop control: Compile (checking the source
// and building the structures), the commands Compile, Run, Run project,
// Stop, 3023 and 3024, marking a project, the preparation of a run, the
// project manager's notifications (NotifyEvent) that move the window
// between stopped, starting and running, the modules a run compiles
// (LoadModule), and the editor restored after a start and a stop.
//
// The manager's continue event is the window's busy event (set while the
// window compiles), its run request event the one a start with the run
// flag sets. Nothing here writes a file: a run of a changed source
// compiles the source view's text (system buffer 4).
#include <cstring>
#include <filesystem>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_core/core.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "qke_lay/layout_editor.h"
#include "qk_err/status.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/project.h"
#include "qk_main/project_manager.h"
#include "qk_di/inspector.h"
#include "qke_com/editor_pane.h"
#include "qke_com/file_services.h"
#include "qke_com/redirection.h"
#include "qke_com/texts.h"
#include "qke_main/main_ide.h"
#include "qke_pal/palette_settings.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/view.h"
#include "w32/path.h"
#include "w32/sync.h"
#include "w32/window.h"

namespace qke_main {

using namespace qke_com;

namespace {

bool SameFile(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (rtbase::CharUpper(*a) != rtbase::CharUpper(*b)) return false;
  return *a == *b;
}

void CopyPath(char* to, const char* from) { rtbase::StrCopyCut(to, kPathHigh + 1, from, kPathHigh); }

void SetEventIf(w32::HANDLE h) {
  if (h != nullptr) w32::SetEvent(h);
}
void ResetEventIf(w32::HANDLE h) {
  if (h != nullptr) w32::ResetEvent(h);
}

qk_main::CMainProjectManager* Manager() { return qk_main::PProjectManager; }

constexpr char kRootClass[] = "panel";
// Before the name of a setting that made a compile refuse the source.
constexpr char kSettingOnPrefix[] = "Zapnuto: ";

class CModuleCompiler : public qk_comp::CCompiler {
 public:
  ~CModuleCompiler() override { Clear(); }
};

}  // namespace

qk_comp::CCompiler* MakeModuleCompiler() { return new CModuleCompiler; }

// --- Compile ---------------------------------------------------------------------------------

bool CmainIDE::Compile(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view,
                       qk_vinst::TErrorRecord& record, bool& located) {
  located = false;
  if (compiler == nullptr || view == nullptr) return false;
  // (1) Busy.
  vgr::SetStockMouse(vgr::smBusy);
  const bool wasCompiling = (RunState & rsCompiling) != 0;
  RunState |= rsCompiling;
  qk_main::CMainProjectManager* manager = Manager();
  if (manager != nullptr) SetEventIf(manager->ContinueEvent);
  const bool otherTarget = (flags & cfOtherTarget) != 0;
  // (2) The structures go.
  if (!otherTarget) {
    Notify(ncInvalidate, 0);
    compiler->Clear();
  }
  // (3) The message list's head.
  OpenMessageList(view->FileName, qke_msg_::sWCompile, true, true);
  // (4) The view's text as the source.
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  GetSystemSourceBuffer(qk_main::sbText, buffer);
  if (auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) text->Init(view);
  // (5) The target's option.
  const DWORD option = (Options & opDevelopWinCE) ? kOptionWinCE : 0;
  // Only a build keeps the structures' root; the check of the source
  // needs none.
  qk_vinst::CInstrument* root =
      (flags & (cfBuildData | cfBuildVisual)) && !(flags & cfCheckSource) ? VisualRoot(compiler, otherTarget) : nullptr;
  bool ok = false;
  DWORD found = 0;
  if (flags & cfCheckSource) {
    ok = compiler->CompileData(record, option + kCompileOptionCheck, buffer, root) && compiler->CompileCode(record);
    if (ok) {
      record.SourcePosition = qk_vinst::kNoSourcePosition;
      ok = compiler->RemapCode(record);
      located = record.SourcePosition != qk_vinst::kNoSourcePosition;
    }
    compiler->Clear();
  } else if (flags & cfBuildData) {
    compiler->ClearBlockDescription();
    buffer->PrepareRead();
    const DWORD scan = compiler->ScanBlocks(record, buffer, kScanBuildData, found);
    ok = (scan == qk_comp::srStopped || scan == qk_comp::srEnded) &&
         compiler->CompileData(record, option + kCompileOptionData, buffer, root);
    if (ok && !otherTarget) State |= stModeGraphical;
  } else if (flags & cfBuildVisual) {
    // A text an earlier build left open goes first.
    while (compiler->SourceDepth() > 0) compiler->StopCompileText();
    compiler->ClearBlockDescription();
    compiler->CompileErrorCount = 0;
    buffer->PrepareRead();
    record.Message[0] = '\0';
    const DWORD scan = compiler->ScanBlocks(record, buffer, qk_comp::kScanForCompile, found);
    ok = scan == qk_comp::srStopped || scan == qk_comp::srEnded;
    if (ok) ok = compiler->CompileData(record, option + kCompileOptionVisual, buffer, root);
    else if (record.Message[0] == '\0')
      qk_err::FillErrorStringWithCount(compiler->GetErrorCount(), qk_vinst::kErrorTextHigh, record.Message);
    if (ok) {
      if (!otherTarget) State |= stModeGraphical;
      ok = compiler->CompileCode(record);
    }
    if (ok) {
      if (!otherTarget) State |= stModeVisual;
      record.SourcePosition = qk_vinst::kNoSourcePosition;
      ok = compiler->RemapCode(record);
      located = record.SourcePosition != qk_vinst::kNoSourcePosition;
    }
    if (ok) {
      record.Name[0] = '\0';
      DWORD position = DWORD(qk_vinst::kNoSourcePosition);
      ok = compiler->FinishBuildCompile((flags & cfWholeProject) == cfWholeProject, qk_vinst::kErrorTextHigh,
                                        record.Message, position);
      if (!ok && INT(position) != qk_vinst::kNoSourcePosition) {
        record.SourcePosition = INT(position);
        located = true;
      }
    }
  }
  // A compile for the other target refuses what that target lacks: the
  // list names the setting that chose it.
  if (!ok && option == kOptionWinCE) AddPlainMessage((std::string(kSettingOnPrefix) + qke_msg_::sWinCEMode).c_str());
  // A root the compiler did not take is ended here.
  if (root != nullptr && compiler->PBackground != root) qk_vinst::DestroyInstrument(root);
  // (7) Built structures are as saved as the source was.
  if (ok && !(flags & cfCheckSource)) {
    SavedAfter(saAfterBuild);
    if (MessageView != nullptr) MessageView->Clear();
  }
  // (8) No longer busy.
  if (manager != nullptr) ResetEventIf(manager->ContinueEvent);
  if (!wasCompiling) RunState &= ~rsCompiling;
  vgr::SetStockMouse(vgr::smArrow);
  return ok;
}

qk_vinst::CInstrument* CmainIDE::NewRoot(qk_comp::CCompiler* compiler) const {
  // The core's seventh built-in class (the panel) holds the structures;
  // the compiler that takes it as its background ends it.
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  if (manager == nullptr) return nullptr;
  const INT cls = manager->FindClass(DWORD(std::strlen(kRootClass)), kRootClass);
  if (cls == qk_vinst::kNoClass) return nullptr;
  DWORD classFlags = 0;
  return manager->MakeInstrument(cls, compiler, classFlags);
}

// The structures' root: the visual editor's, or (until the window has its
// visual editor, and for another target) a new one.
qk_vinst::CInstrument* CmainIDE::VisualRoot(qk_comp::CCompiler* compiler, bool otherTarget) const {
  if (auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(VisualEditor); editor != nullptr && !otherTarget)
    return editor->NewWorkArea(compiler);
  return NewRoot(compiler);
}

void CmainIDE::CompileCommand() {
  if (SourceView == nullptr) return;
  // The result shows in the text page's message list: a graphical page
  // goes back to the source first (as its tab does), so the compile
  // checks what the user edited there.
  if (!TextMode()) {
    SwitchEditor(pgText, false);
    if (!TextMode()) return;
  }
  if (!LoadSourceRedirection(Compiler, true)) return;
  SavedLine = INT(SourceView->Line);
  SavedColumn = INT(SourceView->Column);
  RunState |= rsCompiling;
  bool located = false;
  const bool ok = Compile(cfCheckSource, Compiler, SourceView, PendingError, located);
  if (ok) {
    if (SourceView->Line == 0 && SourceView->Column == 0 && (SavedLine != 0 || SavedColumn != 0))
      SourceView->SetPosition(DWORD(SavedLine), DWORD(SavedColumn));
    LogIDEAction(laApplication, SourceView->FileName, qke_msg_::_lCompileOK, false, true);
    AddPlainMessage(qke_msg_::sSuccesfullyCompiled);
    vcore::MessageBeep(kBeepDefault);
  } else {
    LogIDEAction(laApplication, SourceView->FileName, qke_msg_::_lCompileNOK, false, true);
    char count[qk_vinst::kErrorTextHigh + 1] = {};
    qk_err::FillErrorStringWithCount(Compiler != nullptr ? Compiler->GetErrorCount() : 0, qk_vinst::kErrorTextHigh,
                                     count);
    AddPlainMessage(count);
    vcore::MessageBeep(kBeepWarning);
    if ((Options & opFirstError) && MessageView != nullptr) MessageView->GoFirst(true);
  }
  RunState &= ~rsCompiling;
}

// --- Running ---------------------------------------------------------------------------------

bool CmainIDE::PrepareRun(bool useProject) {
  if (SourceView == nullptr || FileServices == nullptr) return false;
  // (1) Where the run started.
  SavedPage = INT(ActivePage());
  SavedSubPage = 0;
  CopyPath(LastRunFile, SourceView->FileName);
  // (2) The cursor, or the page to come back to.
  if (TextMode()) {
    SavedLine = INT(SourceView->Line);
    SavedColumn = INT(SourceView->Column);
    if (Compiler != nullptr) Compiler->Clear();
  } else {
    RunState |= rsRestoreGraphical;
  }
  // (3) What the question saves.
  DWORD kind = qsRunning;
  bool decided = false;
  if (TextMode() && Compiler != nullptr) {
    qk_expr::CSourceTextBuffer* buffer = nullptr;
    GetSystemSourceBuffer(qk_main::sbText, buffer);
    if (auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) text->Init(SourceView);
    qk_vinst::TErrorRecord record;
    DWORD found = 0;
    buffer->PrepareRead();
    Compiler->ScanBlocks(record, buffer, kScanRun, found);
    Compiler->ClearBlockDescription();
    if (found & kScanFoundImports) {
      RunState &= ~rsTopFromSource;
      decided = true;
    }
  }
  if (!decided && useProject && (RunState & rsProjectMarked) && !SameFile(SourceView->FileName, ProjectPath)) {
    RunState &= ~rsTopFromSource;
    decided = true;
  }
  if (!decided) {
    RunState |= rsTopFromSource;
    kind = SourceView->FileName[0] == '\0' ? qsRunning : qsSilent;
  }
  // (4) The question.
  DWORD reply = 0;
  if (FileServices->QuerySave(kind, reply) != kAnswerGoOn) return false;
  // (5) The panes may refuse.
  ReturnFile[0] = '\0';
  qk::BYTE goOn = 1;
  Notify(ncInvalidate, reinterpret_cast<std::uintptr_t>(&goOn));
  if (goOn == 0) return false;
  // (6) The palette window leaves the screen to the run.
  qke_pal::HidePaletteWindow(this);
  return true;
}

void CmainIDE::RunCommand(bool project) {
  if (!PrepareRun(project) || Manager() == nullptr) return;
  const char* file = project && (RunState & rsProjectMarked) ? ProjectPath : SourceView->FileName;
  Manager()->CompileProject(project ? kRunProjectFlags : kRunFlags, DWORD(std::strlen(file)), file);
}

// The stop question goes to every view of the desktop; a view that may
// refuse the stop (the login window while stopping needs a login) takes
// it, and only then the run goes on. It is asked in either mode: a run
// whose top module came from its file leaves the editor on a graphical
// page, and its stop must not be lost there.
void CmainIDE::StopCommand(vcore::TEvent* event) {
  vcore::TEvent stop = *event;
  stop.Kind = kStopEventKind;
  stop.Code = kStopEventCode;
  if (view::CView* root = GetRoot()) root->ReceiveEvent(&stop);
  if (stop.Kind == kStopEventKind && stop.Code == kStopEventCode && Manager() != nullptr)
    Manager()->StopProject(qk_main::smNormal, false, false);
}

void CmainIDE::MarkProject(const char* path) {
  RunState |= rsProjectMarked;
  CopyPath(ProjectPath, path);
  UpdateTitle(SourceView != nullptr ? SourceView->FileName : "", false);
  if (!Running()) Enable(edWindowA, 0, cmRunProject);
}

void CmainIDE::CancelProject() {
  RunState &= ~rsProjectMarked;
  ProjectPath[0] = '\0';
  UpdateTitle(SourceView != nullptr ? SourceView->FileName : "", false);
  Disable(edWindowB, 0, cmRunProject);
}

bool CmainIDE::RunControlCommand(DWORD command, vcore::TEvent* event) {
  switch (command) {
    case cmCompile: CompileCommand(); return true;
    case cmRun: RunCommand(false); return true;
    case cmRunProject: RunCommand(true); return true;
    case cmStop: StopCommand(event); return true;
    case cmRuntimeWindow:
      if (Compiler != nullptr && Compiler->PCore != nullptr && Compiler->PCore->GetHWnd() != nullptr)
        w32::PostMessageW(Compiler->PCore->GetHWnd(), kMsgRuntimeWindow, 0, 0);
      return true;
    case cmBuildCode:
      // The data inspector learns that the code it asked for is built.
      if (ChangeEditorMode(pgData, pgVisual)) qk_di::BuildCodeRequestCompleted(DataInspector);
      return true;
    case cmMarkProject:
      MarkProject(SourceView != nullptr ? SourceView->FileName : "");
      return true;
    case cmCancelProject: CancelProject(); return true;
    case cmOpenProject:
      if (FileServices != nullptr && FileServices->OpenWithDialog(kOpenProjectDialog) && SourceView != nullptr)
        MarkProject(SourceView->FileName);
      return true;
    default: return false;
  }
}

bool CmainIDE::BuildCodeRequest() {
  if (TextMode()) return false;
  if (ActivePage() == pgData) PostCommand(cmBuildCode, 0);
  return true;
}

// --- The project manager's notifications ------------------------------------------------------

void CmainIDE::RestoreEditor() {
  if (Options & opStatusLine) SetIDEBarMode(kBarModeStatus);
  if (SourceView != nullptr && SameFile(LastRunFile, SourceView->FileName) && !(RunState & rsRestoreGraphical) &&
      SourceView->Line == 0 && SourceView->Column == 0 && SavedLine != -1 && (SavedLine != 0 || SavedColumn != 0))
    SourceView->SetPosition(DWORD(SavedLine), DWORD(SavedColumn));
  if (SourceView != nullptr) SourceView->Select();
  vcore::TEvent pending;
  while (vcore::PeekEventQueue(pending)) {
  }
}

void CmainIDE::FinishRun(DWORD kind) {
  if (kind == qk_main::skFull) {
    if (ReturnFile[0] != '\0' && SourceView != nullptr && !SameFile(ReturnFile, SourceView->FileName) &&
        FileServices != nullptr)
      FileServices->OpenFile(ofNoCloseQuestion, this, Compiler, nullptr, ReturnFile);
    if (SourceView != nullptr && SameFile(LastRunFile, SourceView->FileName) && (Options & opSwitchAfterStop) &&
        (RunState & rsRestoreGraphical) && SavedPage >= INT(pgText) && SavedPage <= INT(pgVisual))
      SwitchEditor(DWORD(SavedPage), false);
  }
  if (WinState() == vwin::wstMinimized && (Options & opMinimizeWhileRunning)) {
    if (WasMaximized) Maximize();
    else Restore();
  }
  Select();
  RunState &= ~rsRestoreGraphical;
}

void CmainIDE::NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) {
  qke_com::CcomIDE::NotifyEvent(event, value, object, further);
  const char* file = SourceView != nullptr ? SourceView->FileName : "";
  qk_main::CMainProjectManager* manager = Manager();
  switch (event) {
    case kNotifyRunStarting:
      RunState |= rsStarting | rsCompiling;
      RunFlags = DWORD(object);
      if (object & qk_main::cfRunAfterCompile) {
        if (manager != nullptr) SetEventIf(manager->RunRequestEvent);
      } else {
        RunState &= ~rsTopFromSource;
      }
      OpenMessageList(file, qke_msg_::sWRunning, true, true);
      SetIDEBarMode(kBarModeSetUp);
      if (Options & opMinimizeWhileRunning) {
        WasMaximized = WinState() == vwin::wstMaximized;
        Minimize();
      }
      LogIDEAction(laApplication, file,
                   (object & kRunFlagProject) ? qke_msg_::_lRunProject : qke_msg_::_lRunTopModule, true, true);
      return;
    case kNotifyRunFailed:
      RunState &= ~(rsStarting | rsTopFromSource | rsRestoreGraphical | rsCompiling);
      LogIDEAction(laApplication, file, qke_msg_::_lCompileRunNOK, false, true);
      if (manager != nullptr && !manager->BeQuiet() && WinState() == vwin::wstMinimized) Restore();
      RestoreEditor();
      if (GraphicalMode()) {
        GenerateSource(kGenerateBeforeRun, Compiler, SourceView, SourceView, qke_msg_::_lGenerateRunOK,
                       qke_msg_::_lGenerateRunNOK);
        if (Compiler != nullptr) Compiler->Clear();
        SwitchEditor(pgText, true);
      }
      return;
    case kNotifyRunning: {
      RunState &= ~(rsStarting | rsCompiling);
      RunState |= rsRunning;
      const bool project = ((object | RunFlags) & kRunFlagProject) != 0;
      if (project) RunState |= rsRunningProject;
      UpdateTitle(file, false);
      ApplyRunningSet();
      StopAutoSaveTimer();
      LogIDEAction(laApplication, file, project ? qke_msg_::_lRunProjectOK : qke_msg_::_lRunTopModuleOK, false,
                   true);
      RestoreEditor();
      return;
    }
    case kNotifyModuleCompiled:
      LogIDEAction(laApplication, file, (object & kModuleDataFlag) ? qke_msg_::_lRunModuleDataOK
                                                                   : qke_msg_::_lRunModuleCodeOK,
                   false, true);
      return;
    case kNotifyStopped:
      if (value != qk_main::skFull && value != qk_main::skFullAfterError) return;
      RunState &= ~(rsTopFromSource | rsRunning | rsRunningProject);
      LogIDEAction(laApplication, LastRunFile[0] != '\0' ? LastRunFile : file, qke_msg_::_lAppStopped, true, true);
      UpdateTitle(file, false);
      ApplyStoppedSet();
      StartAutoSaveTimer(0);
      if (value == qk_main::skFull) RestoreEditor();
      FinishRun(value);
      return;
    case qk_main::neLoginChanged:
      if (qk_main::StopAllowed(false)) Enable(edWindowA, 0, cmStop);
      else Disable(edWindowA, 0, cmStop);
      return;
    case kNotifyDriversChanged: ReinitializeManagers(false, true); return;
    default: return;
  }
}

// --- Modules of a run --------------------------------------------------------------------------

DWORD CmainIDE::LoadModule(qk_main::CProjectElement* top, qk_main::CProjectElement* module,
                           qk_expr::CSourceTextBuffer*& buffer) {
  if (module == nullptr) return kStatusNoBuffer;
  const bool isTop = module == top && module == TopModule();
  if (isTop && (module->ElementFlags & kModuleRedirectionFlag) && FileServices != nullptr && SourceView != nullptr)
    FileServices->LoadRedirection(top->PCompiler, SourceView->FileName, TextMode(), true, false);
  if (!isTop) RunState &= ~rsTopFromSource;
  char path[kPathHigh + 1] = {};
  module->GetFilePath(kPathHigh, path);
  std::error_code ec;
  if (path[0] == '\0' || !std::filesystem::exists(w32::MapPathA(path), ec)) {
    qk_main::CProjectElement* owner = TopModule();
    qk_comp::CCompiler* compiler = owner != nullptr ? owner->PCompiler : nullptr;
    char full[kPathHigh + 1] = {};
    if (compiler == nullptr || path[0] == '\0' ||
        !compiler->Redirection.GetFullPath(DWORD(std::strlen(path)), path, kPathHigh, full) ||
        !std::filesystem::exists(w32::MapPathA(full), ec))
      return kStatusFileNotFound;
    std::memcpy(path, full, sizeof path);
  }
  if (!isTop && (module->ElementFlags & kModuleRedirectionFlag) && module->PCompiler != nullptr) {
    char red[kPathHigh + 1] = {};
    qk::BOOL found = 0;
    qke_RED::LoadRED(&module->PCompiler->Redirection, nullptr, DWORD(std::strlen(path)), path, kPathHigh, red, found);
    // Without one of its own the module takes the top module's.
    qk_main::CProjectElement* owner = TopModule();
    char topPath[kPathHigh + 1] = {};
    if (!found && owner != nullptr) {
      owner->GetFilePath(kPathHigh, topPath);
      qke_RED::LoadRED(&module->PCompiler->Redirection, nullptr, DWORD(std::strlen(topPath)), topPath, kPathHigh, red,
                       found);
    }
  }
  // The module shown in the source view, unchanged since the run was
  // prepared: the view's text is the source.
  if (buffer == nullptr && SourceView != nullptr && SameFile(path, SourceView->FileName) &&
      (RunState & rsTopFromSource)) {
    if (GraphicalMode()) {
      if (!GenerateSource(kGenerateBeforeRun, Compiler, SourceView, SourceView, qke_msg_::_lGenerateRunOK,
                          qke_msg_::_lGenerateRunNOK))
        return kStatusCannotGenerate;
      if (Compiler != nullptr) Compiler->Clear();
      SwitchEditor(pgText, true);
    }
    GetSystemSourceBuffer(qk_main::sbMainText, buffer);
    return buffer != nullptr ? 0 : kStatusNoBuffer;
  }
  if (FileServices == nullptr) return kStatusNoBuffer;
  return FileServices->OpenFile(ofIntoBuffer, this, module->PCompiler, &buffer, path);
}

qk_main::CProjectElement* CmainIDE::TopModule() const {
  return Manager() != nullptr ? Manager()->TopElement : nullptr;
}

}  // namespace qke_main
