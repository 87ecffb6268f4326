// The main window's routing of events: its own commands, the framework's
// handling (without menu accelerators for the keys it translates), the key
// translation, the command dispatcher (with the printing of the visual
// editor's panel), the routing to the active page, and the help commands
// the active page did not take.
#include <cstring>

#include "qk_main/core.h"
#include "qk_main/logo.h"
#include "qke_dlg/align_dialog.h"
#include "qke_com/file_services.h"
#include "qke_com/help_services.h"
#include "qke_com/inplace_edit.h"
#include "qke_com/instrument_services.h"
#include "qke_com/run_program.h"
#include "qke_com/text_views.h"
#include "qke_com/texts.h"
#include "qke_com/wizards.h"
#include "qke_gen/generate_wizard.h"
#include "qke_lay/layout_editor.h"
#include "qk_comp/compiler.h"
#include "qke_pal/palette_settings.h"
#include "qke_main/main_ide.h"
#include "rtbase/str.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace qke_main {

using namespace qke_com;

namespace {

constexpr char kCalculatorProgram[] = "calc.exe";
constexpr char kEditorProgram[] = "editor.exe";

bool IsKeyboard(const vcore::TEvent* e) { return (e->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0; }

// The visual editor's panel printed once, with the source view's print
// record (its page set-up) and the window's title as the document's title;
// in-place editing ends first (its selection names the panel).
void PrintVisualPanel(CmainIDE& ide) {
  auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide.VisualEditor);
  qk_vinst::CInstrument* panel = editor != nullptr ? editor->CurrentPanel(true) : nullptr;
  if (panel == nullptr) return;
  vgr::TPrintParam param;
  if (vgr::TPrintParam* source = ide.SourceView != nullptr ? ide.SourceView->InitDefaultPrintPageParam() : nullptr)
    param = *source;
  else if (!panel->InitDefaultPrintParam(&param))
    return;
  param.Copies = 1;
  param.Title = ide.WindowTitle;
  panel->DoPrint(&param);
}

}  // namespace

void CmainIDE::DeliverCommand(DWORD kind, DWORD command, DWORD parameter) {
  vcore::TEvent ev;
  ev.Kind = kind;
  ev.Code = command;
  ev.Info = parameter;
  ev.Target = this;
  ReceiveEvent(&ev);
}

void CmainIDE::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // (1) The nesting mark.
  if (view::DispatchLoopDepth() > 0) State |= stNested;
  // (2) Ending in-place editing; without it, Escape in text mode hides the
  // message pane while it shows.
  if (InPlaceEditInput(event)) return;
  if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE && TextMode() &&
      MessagePaneShown()) {
    StopEvent(event);
    ShowMessagePane(false);
    return;
  }
  // (3) A click selects the window. What is still being typed goes into
  // the document through the views alone: the broadcast is no command.
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) && !IsSelected()) Select();
  if (event->Kind == vcore::evBroadcast && event->Code == vdata::cmTakeTypedEdits) {
    vwin::CWindow::ReceiveEvent(event);
    return;
  }
  // A page chosen on the tabs: its view takes the keys.
  if ((event->Kind & vcore::evAnyCommand) && event->Code == kPageSelectedCode && event->Data == &Tabs)
    SelectPageView();
  // (4) The window's own commands, the deferred processing and the
  // close, repaint and colour events.
  if ((event->Kind & vcore::evAnyCommand) && OwnCommand(event)) {
  } else if (event->Kind == vcore::evException) {
    StopEvent(event);
    DeferredProcessing();
  } else if (event->Kind == kSettingsEventKind) {
    if (event->Code == kCloseRequestCode) {
      CloseRequest(event);
    } else if (event->Code == kPasteRefreshCode) {
      State |= stPasteRefresh;
      // Graphical mode: the instrument services refresh Paste; text mode:
      // the source view takes the event.
      if (GraphicalMode() && InstrumentServices != nullptr) InstrumentServices->UpdatePasteCommand();
      else if (TextMode() && SourceView != nullptr) SourceView->ReceiveEvent(event);
    } else if (event->Code == kColorsChangedCode) {
      InvalidateView();
    }
  }
  // (5) The framework's handling; a key the translation names fires no
  // accelerator, and a command for the window is not broadcast to the
  // pages (the focused views have seen the event before the window). A
  // key of the visual page elsewhere (Alt+A on the text page) goes on to
  // the menu bar's titles and accelerators.
  if (event->Kind != 0) {
    TKeyCommand command;
    bool taken = false;
    const TKeyContext context{Running(), TextMode(), ActivePage() == pgVisual};
    if ((IsKeyboard(event) && (IsPageWalkKey(event->Code) || KeyInTables(event->Code, context, command, taken))) ||
        event->Kind == ekWindowCommand)
      view::CView::ReceiveEvent(event);
    else
      vwin::CWindow::ReceiveEvent(event);
  }
  // (6) Keys nobody took.
  if (event->Kind != 0 && IsKeyboard(event)) TranslateKey(event);
  // (7) Commands nobody took; the auto-save timer's tick.
  if (event->Kind & vcore::evAnyCommand) {
    Dispatch(event);
  } else if (event->Kind == vcore::evTimer) {
    StopEvent(event);
    AutoSave();
  }
  // (9) The nesting mark again.
  if (view::DispatchLoopDepth() == 0) State &= ~stNested;
}

bool CmainIDE::OwnCommand(vcore::TEvent* event) {
  switch (event->Code) {
    case cmClose:
    case cmExit:
      StopEvent(event);
      if (Options & opExitCloses) MakeEvent(kSettingsEventKind, kCloseRequestCode);
      return true;
    case cmToggleMenuBar:
      StopEvent(event);
      Options ^= opMenuBar;
      if (WindowMenu != nullptr) {
        if (Options & opMenuBar) WindowMenu->Show();
        else WindowMenu->Hide();
      }
      return true;
    case cmToggleToolBar:
      StopEvent(event);
      Options ^= opToolBar;
      // The tool box the page's editor shows now.
      if (ToolBox != nullptr) {
        if (Options & opToolBar) ToolBox->Show();
        else ToolBox->Hide();
        NewRect(Rect);
        PlacePages();
      }
      return true;
    case cmToggleStatusLine:
      StopEvent(event);
      Options ^= opStatusLine;
      if (Options & opStatusLine) {
        if (!Running()) SetIDEBarMode(kBarModeStatus);
      } else {
        SetIDEBarMode(kBarModeSetUp);
      }
      return true;
    default:
      return false;
  }
}

void CmainIDE::Dispatch(vcore::TEvent* event) {
  const DWORD command = event->Code;
  const DWORD parameter = event->Info;
  if (CommandObserver) CommandObserver(event->Kind, command, parameter);
  auto consumed = [&] { StopEvent(event); };
  if (DialogCommand(command, event)) return;
  switch (command) {
    case cmReconfigureInstruments:
      consumed();
      ReinitializeManagers(true, false);
      return;
    case cmFileNew:
    case cmFileOpen:
    case 194:
    case cmFileSaveAs:
    case cmFileSave:
    case cmFilePrinterSetup:
    case cmFilePageSetup:
      if (SourceView != nullptr) SourceView->ReceiveEvent(event);
      consumed();
      return;
    case cmFilePrint:
    case cmPrintPanel:
      // Text mode: the source view prints its text; else the visual
      // editor's panel.
      if (TextMode()) {
        if (SourceView != nullptr) SourceView->ReceiveEvent(event);
        consumed();
        return;
      }
      consumed();
      PrintVisualPanel(*this);
      return;
    case cmFind:
    case cmFindAgain:
      // Text mode (graphical mode's instrument search is a dialog
      // command): the source view searches its text.
      if (SourceView != nullptr) SourceView->ReceiveEvent(event);
      consumed();
      return;
    case cmFirstEditorSelection:
      consumed();
      FirstEditorSelection(parameter >> 16, parameter & 0xFFFF);
      return;
    case cmAbout:
      consumed();
      qk_main::DoLogoBox(this);
      return;
    case cmDevelopWinCE:
      consumed();
      Options ^= opDevelopWinCE;
      return;
    case cmSaveSettings:
      consumed();
      Unload();
      return;
    case cmCalculator:
      consumed();
      RunProgram(kCalculatorProgram);
      return;
    case cmTextEditorProgram:
      consumed();
      RunProgram(kEditorProgram);
      return;
    // Commands of areas the window does not have yet: messages,
    // generation, the wizards, the palette, the align and
    // cross-reference dialogs, preferences, drivers and in-place editing.
    case cmRun:
    case cmStop:
    case cmCompile:
    case cmRuntimeWindow:
    case cmBuildCode:
    case cmRunProject:
    case cmCancelProject:
    case cmMarkProject:
    case cmOpenProject:
      RunControlCommand(command, event);
      consumed();
      return;
    case cmGenerateApplication:
    case cmGenerateApplicationB:
      consumed();
      GenerationWizard(command == cmGenerateApplicationB);
      return;
    case cmGenerateQKX:
      consumed();
      if (FileServices != nullptr) FileServices->SaveAs(svCompiled, qke_msg_::sGenerateQKXTitle);
      return;
    case cmNextMessage:
    case cmPreviousMessage:
      // Parameter 1: errors only.
      consumed();
      if (MessageView != nullptr) {
        if (command == cmNextMessage) MessageView->GoNext(event->Info != 0);
        else MessageView->GoPrevious(event->Info != 0);
      }
      return;
    case cmAlign:
      consumed();
      if (GraphicalMode()) qke_dlg::ShowAlignDialog(qk_main::PBackground, VisualEditor);
      return;
    case cmInPlaceEdit:
      consumed();
      if (InPlaceEdit != nullptr) InPlaceEdit->Deactivate(event->Info != 0);
      return;
    case cmPalette:
      consumed();
      qke_pal::TogglePaletteWindow(this, Settings.Palette);
      return;
    case cmCrossReference:
    case cmPreferences:
    case cmPreferencesPage:
    case cmDriverConfiguration:
      consumed();
      return;
    case cmInternetWizard:
      consumed();
      if (Wizards != nullptr) Wizards->RunWizardByFlags(kMaskCommand3047, this);
      return;
    case cmRightsWizard:
      consumed();
      if (Wizards != nullptr) Wizards->RunWizardByFlags(kMaskCommand3117, this);
      return;
    default:
      break;
  }
  if (command >= cmRecentFirst && command <= cmRecentLast) {
    consumed();
    OpenRecent(command - cmRecentFirst);
    return;
  }
  if (command >= cmWizardFirst && command <= cmWizardLast) {
    consumed();
    // 4000 (a wizard palette, never offered) finds no wizard.
    if (Wizards != nullptr) Wizards->RunWizardCommand(command, 0, this);
    return;
  }
  RouteToActivePage(event);
  if (event->Kind != 0) HelpCommand(event);
}

void CmainIDE::GenerationWizard(bool library) {
  // A compiler of its own for the run, disposed of afterwards.
  auto* compiler = new qk_comp::CCompiler;
  GenerateRecord.Compiler = compiler;
  char path[kPathHigh + 1] = {};
  if (SourceView != nullptr) rtbase::StrCopyCut(path, SourceView->FileName, sizeof SourceView->FileName);
  view::CNodeView* owner = Owner != nullptr ? Owner : static_cast<view::CNodeView*>(qk_main::PBackground);
  const vcore::TRect at{0, 0, 0, 0};
  if (library)
    qke_gen::DoGenerateLibrary(owner, this, at, kPathHigh, path, &GenerateRecord);
  else
    qke_gen::DoGenerateApplication(owner, this, at, kPathHigh, path, &GenerateRecord);
  compiler->Clear();
  delete compiler;
  GenerateRecord.Compiler = nullptr;
}

void CmainIDE::RouteToActivePage(vcore::TEvent* event) {
  const DWORD c = event->Code;
  if ((c >= cmCut && c <= cmDelete) || c == cmDuplicate) event->Kind = ekPageCommand;
  switch (ActivePage()) {
    case pgText:
      if (SourceView != nullptr) SourceView->ReceiveEvent(event);
      break;
    case pgData:
      if (DataInspector != nullptr) DataInspector->ReceiveEvent(event);
      break;
    case pgVisual:
      event->Kind = ekPageCommand;
      if (VisualEditor != nullptr) VisualEditor->ReceiveEvent(event);
      break;
    default:
      break;
  }
}

void CmainIDE::HelpCommand(vcore::TEvent* event) {
  if (WinState() == vwin::wstMinimized || !IsSelected()) return;
  switch (event->Code) {
    case cmProperties:
    case cmPropertiesArrange:
      StopEvent(event);
      DeliverCommand(ekWindowCommand, cmPreferences, 0);
      return;
    case cmHelpContents:
    case cmHelpIndex:
    case cmHelpSearch:
    case cmHelpIDE: {
      const DWORD c = event->Code;
      StopEvent(event);
      if (Help != nullptr)
        Help->ShowHelpCommand(c == cmHelpContents ? hkContents
                              : c == cmHelpIndex  ? hkIndex
                              : c == cmHelpSearch ? hkSearch
                                                  : hkEnvironment);
      return;
    }
    case cmHelpInstruments:
    case cmHelpDrivers: {
      const bool instruments = event->Code == cmHelpInstruments;
      StopEvent(event);
      DoReferenceHelp(instruments, kNoClassIndex, 0, 0, "", false);
      return;
    }
    default:
      return;
  }
}

}  // namespace qke_main
