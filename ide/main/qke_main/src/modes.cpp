// The editor modes: the page change of the tabs (asked through the work
// area's editor switch, which has the window hand the page's editor a menu
// bar, a tool box and the status view), SwitchEditor and
// ChangeEditorMode between the source text (page 1), the data structures
// (page 2) and the data and visual structures (page 3); building the
// structures from the source (Build and the visual structures' panes'
// notifications); generating the source back (Generate, GenerateSource,
// GenerateForRun) and merging generated text into the source
// (MergeGenerated, RemoveBlocks, ReplaceBlocks); the generation wizard's
// compile and its copy of the source with rewritten blocks
// (CompileForGeneration, CopySourceAndRewriteBlocks); and the one-time
// move of an application's redirection file into its source
// (MigrateRedirectionFile).
//
// A failed build or generation leaves the source text as it was and shows
// page 1 with the errors.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qk_di/inspector.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "qke_com/driver_configurator.h"
#include "qke_com/editor_pane.h"
#include "qke_com/file_services.h"
#include "qke_com/inspector_host.h"
#include "qke_com/redirection.h"
#include "qke_com/text_views.h"
#include "qke_com/texts.h"
#include "qke_com/toolbox_query.h"
#include "qke_dlg/align_dialog.h"
#include "qke_dlg/questions.h"
#include "qke_main/main_ide.h"
#include "qke_main/source_sections.h"
#include "rtbase/case.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vtool.h"
#include "w32/path.h"

namespace qke_main {

using namespace qke_com;

namespace {

// The text of a view, the cursor put at an offset, a deletion and an
// insertion at an offset (engine offsets count characters).
std::string TextOf(dv_note::CTextEngine* view) {
  const char* chars = nullptr;
  DWORD length = 0;
  view->GetTextBlock(chars, length);
  return std::string(chars != nullptr ? chars : "", length);
}
void CursorTo(dv_note::CTextEngine* view, DWORD offset) {
  view->SetLineIndex(0, 0);
  if (offset != 0) view->MoveLineIndex(offset, true);
}
void DeleteAt(dv_note::CTextEngine* view, DWORD offset, DWORD count) {
  if (count == 0) return;
  CursorTo(view, offset);
  view->DeleteText(count, true);
}
void InsertAt(dv_note::CTextEngine* view, DWORD offset, const std::string& text) {
  if (text.empty()) return;
  CursorTo(view, offset);
  view->InsertText(text.data(), DWORD(text.size()));
}

bool Present(const qk_comp::TBlockRecord& b) { return b.Start >= 0; }

bool HasExtensionCaseBlind(const char* path, const char* ext) {
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr || std::strchr(dot, '/') != nullptr) return false;
  const char* a = dot + 1;
  const char* b = ext;
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (rtbase::CharUpper(*a) != rtbase::CharUpper(*b)) return false;
  return *a == *b;
}

}  // namespace

// --- Pages -------------------------------------------------------------------------------

void CmainIDE::InitWorkAreaTab() {
  WorkAreaTab.Init(&Tabs, this);
  WorkAreaTab.ExchangeViews = [this](DWORD from, DWORD to) { return ExchangeEditorViews(from, to); };
}

bool CmainIDE::ExchangeEditorViews(DWORD from, DWORD to) {
  const DWORD kind = qke_scro::CWorkAreaTab::EditorOfPage(to);
  qke_di::TEditorControlRecord* next = nullptr;
  if (kind == 0 || !LookupEditor(kind, 0, next) || next->id != kind) return false;
  // (1) The old editor lets its structures go.
  qke_di::TEditorControlRecord* old = nullptr;
  const DWORD oldKind = qke_scro::CWorkAreaTab::EditorOfPage(from);
  if (oldKind != 0 && LookupEditor(oldKind, 0, old) && old->query != nullptr) old->query->InvalidateStructures(oldKind, 0);
  // Leaving page 1 the source view lets the window's menu bar and tool box
  // go before they are taken away (it points at them only on page 1).
  if (SourceView != nullptr) SourceView->ForgetWindowBars();
  // (2) The window's status view, menu bar and tool box are taken away;
  // the menu bar is destroyed once no event of it runs any more (one of
  // its commands may be what changes the page); a page's tool box is
  // disposed with the entry that held it (the main tool box stays its
  // entry's).
  if (WindowMenu != nullptr) {
    view::CMenuBar* bar = WindowMenu;
    WindowMenu = nullptr;
    ExitInWindow = TMenuPlace{};
    if (MenuBar == bar) MenuBar = nullptr;
    if (bar->Owner == this) {
      bar->Hide();
      Forget(bar);
    }
    DestroyViewLater(bar);
  }
  if (StatusBar != nullptr) {
    if (StatusBar->Owner == this) {
      StatusBar->Hide();
      Forget(StatusBar);
    }
    StatusBar = nullptr;
  }
  if (ToolBox != nullptr) {
    view::CView* box = ToolBox;
    ToolBox = nullptr;
    if (box->Owner == this) Forget(box);
    if (box != MainToolBox) {
      for (std::int32_t i = 0; editors != nullptr && i <= lastIndex; ++i)
        if (editors[i].toolBox == box) editors[i].toolBox = nullptr;
      box->Done();
      delete box;
    }
  }
  // (3) The new tool box: the editor's own group, the edit group between
  // the main window's and the first window entry's buttons, and the mode
  // group before the second window entry's.
  auto* box = new vtool::CToolBox;
  box->Init(vcore::TRect{});
  const std::pair<DWORD, DWORD> places[] = {{kToolBoxPartOwn, kind},       {kToolBoxPartEdit, edMain},
                                            {kToolBoxPartEdit, kind},      {kToolBoxPartEdit, edWindowA},
                                            {kToolBoxPartMode, kind},      {kToolBoxPartMode, edWindowB}};
  for (const auto& [part, editor] : places) AppendToolBoxGroup(*box, part, editor);
  box->Layout();
  next->toolBox = box;
  // (4) The menu bar: the main menu with the editor's menus; then the
  // editor adjusts the states of both.
  WindowMenu = BuildWindowMenu(next->menuBar);
  if (next->query != nullptr) next->query->AdjustDisabledAndCheckedItems(kind, 0, WindowMenu, box);
  // (5) The menu bar, the tool box and the status view become the
  // window's.
  MenuBar = WindowMenu;
  Register(WindowMenu);
  // The focus keys pass the bar by.
  WindowMenu->Options &= ~view::ofSelectable;
  if (!(Options & opMenuBar)) WindowMenu->Hide();
  ToolBox = box;
  Register(box);
  if (!(Options & opToolBar)) box->Hide();
  if (next->view != nullptr) {
    StatusBar = next->view;
    StatusBar->GCKind = view::gckStatus;
    Register(StatusBar);
    StatusBar->Show();
  }
  // Arriving at page 1 the source view takes the new bar and tool box: its
  // undo, selection and option states show there.
  if (to == pgText && SourceView != nullptr) SourceView->TakeWindowBars(WindowMenu, box);
  NewRect(Rect);
  PlacePages();
  InvalidateView();
  return true;
}

void CmainIDE::AppendToolBoxGroup(vtool::CToolBox& box, DWORD part, DWORD editor) {
  qke_di::TEditorControlRecord* record = nullptr;
  if (!LookupEditor(editor, 0, record) || record->query == nullptr) return;
  qke_di::TAnswer a;
  for (DWORD i = 0; record->query->GetView(part, editor, 0, i, a); ++i, a = qke_di::TAnswer{}) {
    if (a.kind == qke_di::akGap) box.AddSpace();
    else if (a.kind == akToggle) box.AddCheck(a.icon, a.disabledIcon, a.value, a.text);
    else if (a.kind == qke_di::akButton) box.AddTool(a.icon, a.disabledIcon, a.value, a.text);
  }
}

void CmainIDE::SwitchEditor(DWORD page, bool plain) {
  if (page < pgText || page > pgVisual) return;
  if (plain) {
    State &= ~(stModeGraphical | stModeVisual);
    if (page == pgData) State |= stModeGraphical;
    if (page == pgVisual) State |= stModeGraphical | stModeVisual;
    WorkAreaTab.Forced = true;
    Tabs.ActivateTab(std::int32_t(page - 1), false);
    WorkAreaTab.Forced = false;
  } else {
    Tabs.ActivateTab(std::int32_t(page - 1), false);
  }
  SelectPageView();
}

bool CmainIDE::ChangeEditorMode(DWORD from, DWORD to) {
  State |= stBuilding;
  bool ok = false;
  if (to == pgText) {
    if (TextMode()) {
      ok = true;
    } else {
      ok = from == pgData ? CloseDriverConfiguratorAnswer() : from == pgVisual ? LeaveVisualEditorAnswer() : true;
      if (ok)
        ok = GenerateSource(kGenerateBeforeRun, Compiler, SourceView, SourceView, qke_msg_::_lGenerateSwitchOK,
                            qke_msg_::_lGenerateSwitchNOK);
      if (ok) State &= ~(stModeGraphical | stModeVisual);
    }
  } else if (to == pgData) {
    if (from == pgVisual) {
      qk_di::RebuildData(Compiler, DataInspector);
      ok = true;
    } else if (State & stModeGraphical) {
      ok = true;
    } else {
      ok = Build(kBuildForData, Compiler, SourceView, false, pgData, pgData, qke_msg_::_lBuildSwitchOK,
                 qke_msg_::_lBuildSwitchNOK);
      if (ok) {
        State |= stModeGraphical;
        State &= ~stModeVisual;
        Reserved1();
      }
    }
  } else if (to == pgVisual) {
    if (from == pgData) ok = ChangeEditorMode(pgData, pgText) && ChangeEditorMode(pgText, pgVisual);
    else
      ok = Build(kBuildForVisual, Compiler, SourceView, true, pgVisual, pgVisual, qke_msg_::_lBuildSwitchOK,
                 qke_msg_::_lBuildSwitchNOK);
    if (ok) {
      State |= stModeGraphical | stModeVisual;
      ReopenAlignWindow();
    }
  }
  State &= ~stBuilding;
  if (SourceView != nullptr) UpdateTitle(SourceView->FileName, false);
  return ok;
}

bool CmainIDE::CloseDriverConfiguratorAnswer() {
  // Every open configurator is asked; without the host nothing is open.
  return DriverConfigurator == nullptr || DriverConfigurator->CloseAll(true);
}

bool CmainIDE::LeaveVisualEditorAnswer() {
  State &= ~stAlignWasOpen;
  if (!InspectorLetsGo()) return false;
  if (qke_dlg::CAlignDialog* align = qke_dlg::OpenAlignDialog()) {
    State |= stAlignWasOpen;
    view::CEventHandler::Send(align, vcore::evCommand, qke_dlg::kCmClose);
  }
  return true;
}

void CmainIDE::LeaveVisualEditor() { LeaveVisualEditorAnswer(); }

bool CmainIDE::InspectorLetsGo() { return InspectorHost == nullptr || InspectorHost->CloseInspector(true); }

void CmainIDE::ReopenAlignWindow() {
  if (!(State & stAlignWasOpen)) return;
  State &= ~stAlignWasOpen;
  qke_dlg::ShowAlignDialog(qk_main::PBackground, this);
}

void CmainIDE::Notify(DWORD code, std::uintptr_t value) {
  qke_com::CcomIDE::Notify(code, value);
  if (code != ncSettingsChanged) return;
  // The panes of the visual page follow "tree on right" with their area;
  // the auto-save timer follows the settings unless a run starts or runs.
  StopAutoSaveTimer();
  StartAutoSaveTimer(rsStarting | rsRunning);
  if (Options & opDevelopWinCE) Disable(edMain, 0, cmGenerateQKX);
  else Enable(edMain, 0, cmGenerateQKX);
}

// --- Building --------------------------------------------------------------------------------

bool CmainIDE::BuildFromActivePage() {
  const DWORD page = ActivePage();
  return Build(page == pgData ? kBuildForData : kBuildForVisual, Compiler, SourceView, page == pgVisual, page, page,
               qke_msg_::_lBuildOpenOK, qke_msg_::_lBuildOpenNOK);
}

bool CmainIDE::Build(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view, bool openVisualEditor,
                     DWORD page, DWORD target, const char* okText, const char* failText) {
  if (flags & kBuildAdaptToPage) {
    if (page == pgData) {
      flags = (flags | cfBuildData) & ~kBuildAdaptToPage;
      State &= ~stModeVisual;
    } else if (page == pgVisual) {
      flags = (flags & ~(cfBuildVisual | kBuildAdaptToPage)) | cfBuildVisual;
    } else {
      return false;
    }
  }
  if (compiler == nullptr || view == nullptr || !LoadSourceRedirection(compiler, false)) return false;
  const bool wasCompiling = (RunState & rsCompiling) != 0;
  RunState |= rsCompiling;
  bool located = false;
  bool ok = false;
  if (flags & (cfBuildData | cfBuildVisual)) {
    ok = Compile(flags, compiler, view, PendingError, located);
  } else {
    std::strcpy(PendingError.Message, qke_msg_::sIDEInternalError);
    PendingError.Name[0] = '\0';
  }
  if (ok) {
    LogIDEAction(laApplication, view->FileName, okText, false, true);
    if (!(flags & cfOtherTarget)) {
      if (target == pgData) {
        qk_di::RebuildData(compiler, DataInspector);
      } else {
        BuildVisualStructures(compiler, view, openVisualEditor);
        if (view == SourceView) GeneratedBaseline = SourceFromStructures(compiler);
      }
    }
  } else {
    LogIDEAction(laApplication, view->FileName, failText, false, true);
    if (!(flags & kBuildStayOnPage)) SwitchEditor(pgText, true);
    const bool collecting = (State & stCollectErrors) != 0;
    CompileError(nullptr, PendingError, located, !collecting, collecting);
  }
  if (!wasCompiling) RunState &= ~rsCompiling;
  return ok;
}

void CmainIDE::BuildVisualStructures(qk_comp::CCompiler* compiler, dv_note::CTextView* view, bool openVisualEditor) {
  char name[kPathHigh + 1] = {};
  char drive[kPathHigh + 1], dir[kPathHigh + 1], ext[kPathHigh + 1];
  rtbase::PathSplit(DWORD(std::strlen(view->FileName)), view->FileName, kPathHigh, drive, kPathHigh, dir, kPathHigh,
                    name, kPathHigh, ext);
  const std::string title = std::string(qke_msg_::sIDEAction) + " - " + name;
  IDEBarInit(compiler->Administrator.Items(), DWORD(title.size()), title.c_str(),
             DWORD(std::strlen(qke_msg_::sBuildingAppStructure)), qke_msg_::sBuildingAppStructure, 0, "");
  // The instrument services' list is emptied with their area.
  Notify(ncBuildStarts, 0);
  for (vlist::CListElem* e = compiler->ReadChain.first; e != nullptr; e = e->next) {
    // Announced as built: the structures stay saved and the in-place
    // pane registers the instrument's helper.
    TNotifyPair pair{reinterpret_cast<std::uintptr_t>(static_cast<qk_comp::CInstrListElem*>(e)->Instrument),
                     kAddedBuilding};
    Notify(ncInstrumentAdded, reinterpret_cast<std::uintptr_t>(&pair));
  }
  compiler->ReadChain.DisposeList();
  compiler->PFirstRead = compiler->PLastRead = nullptr;
  Notify(ncBuildEnds, 0);
  IDEBarDone();
  if (openVisualEditor && VisualEditor != nullptr) VisualEditor->Show();
}

// --- Generating ------------------------------------------------------------------------------

bool CmainIDE::WriteSource(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view, DWORD high,
                           char* message, char* path) {
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  GetSystemSourceBuffer(qk_main::sbText, buffer);
  if (auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) text->Init(view);
  bool ok = compiler->PrepareGenerate(high, message, buffer, true);
  compiler->GetFilePath(kPathHigh, path);
  if (path[0] == '\0') rtbase::StrCopyCut(path, kPathHigh + 1, view->FileName, sizeof view->FileName);
  compiler->Blocks[qk_comp::bkDirectories].Flag2 = (Options & opGenerateRedirection) ? 1 : 0;
  const DWORD kind = (flags & kGenerateDataOnly) ? kGenerationData
                     : (flags & kGenerateCode)   ? kGenerationCode
                                                 : kGenerationAll;
  if (Options & opFullPath) compiler->Flags |= qk_comp::kModeFullPaths;
  else compiler->Flags &= ~qk_comp::kModeFullPaths;
  if (ok) ok = compiler->Generate(high, message, kind, buffer);
  return ok;
}

std::string CmainIDE::SourceFromStructures(qk_comp::CCompiler* compiler) {
  auto* scratch = dynamic_cast<dv_note::CTextView*>(ScratchView);
  if (compiler == nullptr || scratch == nullptr) return {};
  char message[qk_vinst::kErrorTextHigh + 1] = {};
  char path[kPathHigh + 1] = {};
  scratch->Clear();
  const std::string text = WriteSource(kGenerateAll, compiler, scratch, qk_vinst::kErrorTextHigh, message, path)
                               ? TextOf(scratch)
                               : std::string();
  scratch->Clear();
  return text;
}

void CmainIDE::KeepUnchangedSections(dv_note::CTextView* view, const std::string& source) {
  const std::string generated = TextOf(view);
  std::string merged;
  if (!GeneratedBaseline.empty() && MergeSections(source, GeneratedBaseline, generated, merged) &&
      merged != generated) {
    DeleteAt(view, 0, view->TextLength);
    InsertAt(view, 0, merged);
  }
  GeneratedBaseline = generated;
}

bool CmainIDE::Generate(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view, DWORD high,
                        char* message) {
  if (compiler == nullptr || view == nullptr) return false;
  vgr::SetStockMouse(vgr::smBusy);
  State |= stBuilding;
  OpenMessageList();
  char path[kPathHigh + 1] = {};
  const bool ok = WriteSource(flags, compiler, view, high, message, path);
  if (ok) SavedAfter(saAfterGeneration);
  if (HasExtensionCaseBlind(path, "dwx") || HasExtensionCaseBlind(path, "dw")) State |= stDashwellSource;
  rtbase::StrCopyCut(view->FileName, path, vdata::kFileNameHigh);
  view->SetWinTitle(path);
  State &= ~stBuilding;
  vgr::SetStockMouse(vgr::smArrow);
  return ok;
}

bool CmainIDE::GenerateSource(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view,
                              dv_note::CTextView* target, const char* okText, const char* failText) {
  if (compiler == nullptr || view == nullptr || target == nullptr) return false;
  // Unless kGenerateKeepInspector, the open inspector must agree to be
  // left; its refusal is the user's answer (its question was cancelled),
  // so the page stays as it is.
  if (!(flags & kGenerateKeepInspector) && !InspectorLetsGo()) return false;
  // Structures that have not changed since the source was read or
  // written are the source's own: it stays as it stands, byte for byte.
  bool ok = false;
  if (State & stModeVisual) {
    Notify(ncBeforeGenerate, 0);
    ok = qk_di::UpdateDataBeforeGenerate(DataInspector);
    if (ok && (State & stStructuresSaved) && target == view) {
      OpenMessageList();
      SetSaved(edSource, true);
    } else if (ok) {
      // Into the source itself only what changed; other targets (a run's
      // copy) take the whole generated text.
      const std::string source = target == view ? TextOf(target) : std::string();
      ok = Generate(kGenerateAll, compiler, target, qk_vinst::kErrorTextHigh, PendingError.Message);
      if (ok && target == view) KeepUnchangedSections(target, source);
    }
  } else if (State & stModeGraphical) {
    ok = qk_di::UpdateDataBeforeGenerate(DataInspector);
    if (ok && (State & stStructuresSaved)) {
      OpenMessageList();
      SetSaved(edSource, true);
    } else if (ok) {
      auto* scratch = dynamic_cast<dv_note::CTextView*>(ScratchView);
      ok = scratch != nullptr &&
           Generate(kGenerateDataOnlyFlags, compiler, scratch, qk_vinst::kErrorTextHigh, PendingError.Message);
      if (ok) MergeGenerated(view, target);
    }
  }
  if (!ok) {
    LogIDEAction(laApplication, target->FileName, failText, false, true);
    SwitchEditor(pgText, true);
    DisplayError(PendingError, false);
    return false;
  }
  LogIDEAction(laApplication, target->FileName, okText, false, true);
  target->SetLineIndex(0, 0);
  target->FitCursor();
  static_cast<view::CView*>(target)->InvalidateView();
  return true;
}

bool CmainIDE::GenerateForRun(bool useGraphics, bool developWinCE, qk_comp::CCompiler* compiler,
                              dv_note::CTextView* view) {
  State |= stCollectErrors;
  const DWORD savedOptions = Options;
  if (developWinCE) Options |= opDevelopWinCE;
  else Options &= ~opDevelopWinCE;
  CollectedErrors.clear();
  bool ok = true;
  bool generated = false;
  if (!AllSaved() && useGraphics && GraphicalMode()) {
    ok = GenerateSource(kGenerateForApplication, compiler, SourceView, view, qke_msg_::_lGenerateGenerateOK,
                        qke_msg_::_lGenerateGenerateNOK);
    generated = ok;
  }
  if (ok) {
    dv_note::CTextView* target = generated ? view : SourceView;
    if (target != SourceView && SourceView != nullptr)
      rtbase::StrCopyCut(target->FileName, SourceView->FileName, sizeof SourceView->FileName);
    bool located = false;
    ok = Compile(kCompileBeforeGeneration, compiler, target, PendingError, located);
    if (ok && !generated) ok = Generate(kGenerateAll, compiler, view, qk_vinst::kErrorTextHigh, PendingError.Message);
  }
  Options = (Options & ~opDevelopWinCE) | (savedOptions & opDevelopWinCE);
  State &= ~stCollectErrors;
  return ok;
}

// --- Merging generated text --------------------------------------------------------------------

void CmainIDE::MergeGenerated(dv_note::CTextView* view, dv_note::CTextView* target) {
  auto* scratch = dynamic_cast<dv_note::CTextView*>(ScratchView);
  if (Compiler == nullptr || target == nullptr || scratch == nullptr) return;
  qk_comp::TBlockRecord* blocks = Compiler->Blocks;
  // An absent block starts at the end of the text.
  const INT end = INT(target->TextLength);
  auto startOr = [&](DWORD i) { return Present(blocks[i]) ? blocks[i].Start : end; };
  INT a = std::min(startOr(qk_comp::bkTimer), startOr(qk_comp::bkInstrument));
  if ((Present(blocks[qk_comp::bkLogin]) && blocks[qk_comp::bkLogin].Start < a) ||
      (Present(blocks[qk_comp::bkApplication]) && blocks[qk_comp::bkApplication].Start < a)) {
    RemoveBlocks((1u << qk_comp::bkLogin) | (1u << qk_comp::bkApplication), view != nullptr ? view : target);
    a = std::min(startOr(qk_comp::bkTimer), startOr(qk_comp::bkInstrument));
  }
  a = std::clamp(a, 0, INT(target->TextLength));
  DeleteAt(target, 0, DWORD(a));
  for (DWORD i : {0u, 1u, 2u, 3u, 4u, 8u, 10u}) blocks[i].Start = blocks[i].End = -1;
  const std::string generated = TextOf(scratch);
  InsertAt(target, 0, generated);
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  GetSystemSourceBuffer(kGenerationBufferId, buffer);
  if (auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) text->Init(scratch);
  qk_vinst::TErrorRecord record;
  DWORD found = 0;
  buffer->PrepareRead();
  // Only the generated blocks are rescanned; the later ones keep theirs.
  const qk_comp::TBlockRecord timer = blocks[qk_comp::bkTimer], instrument = blocks[qk_comp::bkInstrument];
  Compiler->ScanBlocks(record, buffer, kScanMerged, found);
  blocks[qk_comp::bkTimer] = timer;
  blocks[qk_comp::bkInstrument] = instrument;
  scratch->Clear();
  const INT delta = INT(generated.size()) - a;
  for (DWORD i : {DWORD(qk_comp::bkTimer), DWORD(qk_comp::bkInstrument)})
    if (Present(blocks[i])) {
      blocks[i].Start += delta;
      if (blocks[i].End >= 0) blocks[i].End += delta;
    }
}

void CmainIDE::RemoveBlocks(DWORD mask, dv_note::CTextView* view) {
  if (Compiler == nullptr || view == nullptr) return;
  qk_comp::TBlockRecord* blocks = Compiler->Blocks;
  for (DWORD i = 0; i < qk_comp::kBlockKinds; ++i) {
    if (!(mask & (1u << i)) || !Present(blocks[i])) continue;
    const INT start = blocks[i].Start;
    INT next = INT(view->TextLength);
    for (DWORD j = 0; j < qk_comp::kBlockKinds; ++j)
      if (j != i && Present(blocks[j]) && blocks[j].Start > start) next = std::min(next, blocks[j].Start);
    const INT count = std::max(0, next - start);
    DeleteAt(view, DWORD(start), DWORD(count));
    for (DWORD j = 0; j < qk_comp::kBlockKinds; ++j) {
      if (j == i || !Present(blocks[j]) || blocks[j].Start <= start) continue;
      blocks[j].Start -= count;
      if (blocks[j].End >= 0) blocks[j].End -= count;
    }
    blocks[i].Start = blocks[i].End = -1;
  }
}

bool CmainIDE::ReplaceBlocks(DWORD mask, qk_comp::CCompiler* compiler, dv_note::CTextView* view,
                             dv_note::CTextView* source) {
  if (compiler == nullptr || view == nullptr || source == nullptr) return false;
  qk_comp::CCompiler* saved = Compiler;
  Compiler = compiler;
  RemoveBlocks(mask, view);
  Compiler = saved;
  const std::string text = TextOf(source);
  InsertAt(view, 0, text);
  for (DWORD i = 0; i < qk_comp::kBlockKinds; ++i) {
    qk_comp::TBlockRecord& b = compiler->Blocks[i];
    if ((mask & (1u << i)) || !Present(b)) continue;
    b.Start += INT(text.size());
    if (b.End >= 0) b.End += INT(text.size());
  }
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  GetSystemSourceBuffer(qk_main::sbText, buffer);
  if (auto* tb = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) tb->Init(view);
  qk_vinst::TErrorRecord record;
  DWORD found = 0;
  buffer->PrepareRead();
  const DWORD scan = compiler->ScanBlocks(record, buffer, mask | qk_comp::kScanAlways, found);
  return scan == qk_comp::srStopped || scan == qk_comp::srEnded;
}

// --- The generation wizard ---------------------------------------------------------------------

bool CmainIDE::CompileForGeneration(DWORD, bool windowsCE, DWORD, qk_comp::CCompiler* compiler,
                                    dv_note::CTextView* view) {
  if (compiler == nullptr || view == nullptr) return false;
  State |= stCollectErrors;
  const DWORD savedOptions = Options;
  if (windowsCE) Options |= opDevelopWinCE;
  else Options &= ~opDevelopWinCE;
  CollectedErrors.clear();
  bool ok = true;
  // Structures edited since the last generation are written back first,
  // so that the compile sees what the engineer sees.
  if (!AllSaved() && GraphicalMode() && view == SourceView)
    ok = GenerateSource(kGenerateForApplication, Compiler, SourceView, SourceView, qke_msg_::_lGenerateGenerateOK,
                        qke_msg_::_lGenerateGenerateNOK);
  if (ok) ok = LoadSourceRedirection(compiler, false);
  if (ok) {
    bool located = false;
    PendingError.Message[0] = '\0';
    ok = Compile(kCompileBeforeGeneration, compiler, view, PendingError, located);
  }
  // A failure that left no message of its own gives the record's.
  if (!ok && CollectedErrors.empty() && PendingError.Message[0] != '\0')
    CollectedErrors.emplace_back(PendingError.Message);
  Options = (Options & ~opDevelopWinCE) | (savedOptions & opDevelopWinCE);
  State &= ~stCollectErrors;
  return ok;
}

bool CmainIDE::CopySourceAndRewriteBlocks(DWORD mask, qk_comp::CCompiler* compiler, dv_note::CTextView* target,
                                          dv_note::CTextView* current) {
  auto* scratch = dynamic_cast<dv_note::CTextView*>(ScratchView);
  if (compiler == nullptr || target == nullptr || current == nullptr || scratch == nullptr) return false;
  const std::string text = TextOf(current);
  target->Clear();
  InsertAt(target, 0, text);
  const bool ok = ReplaceBlocks(mask, compiler, target, scratch);
  scratch->Clear();
  return ok;
}

// --- The redirection file ----------------------------------------------------------------------

bool CmainIDE::MigrateRedirectionFile(const char* path, bool first, bool second) {
  if (!(State & stRedirectionFile) || (State & stRedirectionAnswered)) return true;
  if (SourceView == nullptr || Compiler == nullptr) return true;
  // Does the source have a directories block already?
  auto scan = std::make_unique<qk_comp::CCompiler>();
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  GetSystemSourceBuffer(qk_main::sbMainText, buffer);
  qk_vinst::TErrorRecord record;
  DWORD found = 0;
  if (buffer != nullptr) {
    buffer->PrepareRead();
    scan->ScanBlocks(record, buffer, kScanDirectories, found);
  }
  const qk_comp::TBlockRecord directories = scan->Blocks[qk_comp::bkDirectories];
  const bool hasBlock = Present(directories);
  const DWORD answer = (qk_main::PProjectManager != nullptr && qk_main::PProjectManager->BeQuiet())
                           ? kRedirectionNothing
                           : AskRedirection(path, first, second, hasBlock);
  if (answer == kStatusCancelled) {
    scan->Clear();
    return false;
  }
  State |= stRedirectionAnswered;
  if (answer == kRedirectionCopy || answer == kRedirectionCopyAndDelete) {
    auto* scratch = dynamic_cast<dv_note::CTextView*>(ScratchView);
    if (scratch != nullptr) {
      GetSystemSourceBuffer(qk_main::sbText, buffer);
      if (auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) text->Init(scratch);
      char red[kPathHigh + 1] = {};
      qk::BOOL loaded = 0;
      qke_RED::LoadRED(&Compiler->Redirection, nullptr, DWORD(std::strlen(SourceView->FileName)),
                       SourceView->FileName, kPathHigh, red, loaded);
      Compiler->Blocks[qk_comp::bkDirectories].Flag2 = 1;
      char message[qk_vinst::kErrorTextHigh + 1] = {};
      if (Compiler->PrepareGenerate(qk_vinst::kErrorTextHigh, message, buffer, true) &&
          Compiler->GenerateBlock(qk_vinst::kErrorTextHigh, message, qk_comp::bkDirectories)) {
        buffer->WrittingFinished();
        if (hasBlock) RemoveDirectoriesBlock(SourceView, directories);
        InsertAt(SourceView, 0, TextOf(scratch));
        scratch->Clear();
        SetSaved(edSource, false);
        static_cast<view::CView*>(SourceView)->InvalidateView();
      }
    }
  }
  scan->Clear();
  if (answer == kRedirectionCopyAndDelete && path != nullptr && *path != '\0') {
    std::error_code ec;
    if (!std::filesystem::remove(w32::MapPathA(path), ec)) {
      char name[kPathHigh + 1] = {};
      char drive[kPathHigh + 1], dir[kPathHigh + 1], ext[kPathHigh + 1];
      rtbase::PathSplit(DWORD(std::strlen(path)), path, kPathHigh, drive, kPathHigh, dir, kPathHigh, name, kPathHigh,
                        ext);
      std::string shown = std::string(name) + (ext[0] != '\0' && ext[0] != '.' ? "." : "") + ext;
      rtbase::StrLower(DWORD(shown.size()), shown.data());
      if (!shown.empty()) shown[0] = rtbase::CharUpper(shown[0]);
      const std::string text = std::string(qke_msg_::sREDFileDelete1) + shown + qke_msg_::sREDFileDelete2;
      vdlg::DoMessageBox(this, qke_msg_::sREDFileDeleteWindowTitle, text.c_str(), nullptr, nullptr, vdlg::mbOK,
                         vdlg::miExclamation);
    }
  }
  return true;
}

void CmainIDE::RemoveDirectoriesBlock(dv_note::CTextView* view, const qk_comp::TBlockRecord& block) {
  // Where the scan found it: from its word through its closing word's
  // line and the white space behind it.
  const std::string text = TextOf(view);
  if (block.Start < 0 || DWORD(block.Start) >= text.size()) return;
  std::size_t stop = block.End >= block.Start ? std::size_t(block.End) : std::size_t(block.Start);
  while (stop < text.size() && text[stop] != '\n') ++stop;
  while (stop < text.size() && (text[stop] == '\n' || text[stop] == '\r' || text[stop] == ' ' || text[stop] == '\t'))
    ++stop;
  DeleteAt(view, DWORD(block.Start), DWORD(stop - std::size_t(block.Start)));
}

DWORD CmainIDE::AskRedirection(const char* path, bool first, bool second, bool hasBlock) {
  // A test or a tool may answer in place of the question.
  if (RedirectionQuestion) return RedirectionQuestion(path, hasBlock);
  return qke_dlg::AskRedirection(this, kPathHigh, path, first, second, hasBlock);
}

}  // namespace qke_main
