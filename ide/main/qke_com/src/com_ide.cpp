// The environment's common window: construction and destruction of its
// lists, the recorded command states, menu copying, the object pop-up
// menus, tool-box filling, the recent files and the queue of commands and
// views handled after the current event.
#include "qke_com/com_ide.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/textbuffer.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qke_com/driver_configurator.h"
#include "qke_com/file_services.h"
#include "qke_com/help_services.h"
#include "qke_com/icons.h"
#include "qke_com/inplace_edit.h"
#include "qke_com/inspector_host.h"
#include "qke_com/qkx.h"
#include "qke_com/texts.h"
#include "qke_com/wizards.h"
#include "rtbase/case.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vtool.h"
#include "qk_vinst/instrument.h"

using namespace qk::literals;

namespace qke_com {

CcomIDE* TheIDE = nullptr;

namespace {

int initCalls = 0;

// Copies text into a bounded buffer of high + 1 characters.
void CopyBounded(char* to, std::size_t high, const char* from) {
  std::size_t n = 0;
  if (from != nullptr)
    for (; n < high && from[n] != '\0'; ++n) to[n] = from[n];
  to[n] = '\0';
}

bool SameCaseBlind(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (rtbase::CharUpper(*a) != rtbase::CharUpper(*b)) return false;
  return *a == *b;
}

bool Bit(DWORD word, DWORD bit) { return (word & (1u << bit)) != 0; }

// Drops leading, trailing and doubled separators: what a completed pop-up
// menu shows.
void CompleteMenu(view::CAbstractMenu& menu) {
  const auto& items = menu.Items();
  std::vector<const view::TMenuItemRec*> keep;
  bool lineDue = false;
  for (const auto& item : items) {
    if (item.Flags & view::misLine) {
      lineDue = !keep.empty();
      continue;
    }
    if (lineDue) keep.push_back(nullptr);
    lineDue = false;
    keep.push_back(&item);
  }
  if (keep.size() == items.size()) return;
  view::CPopUpMenu rebuilt;
  for (const view::TMenuItemRec* item : keep) {
    if (item == nullptr) rebuilt.AddLine();
    else
      rebuilt.AddItem(item->Text.c_str(), item->Shortcut.c_str(), item->Mnemonic, item->Icon, item->GreyIcon,
                      item->Command);
  }
  menu.DeallocateItems();
  for (const auto& item : rebuilt.Items()) {
    if (item.Flags & view::misLine) menu.AddLine();
    else menu.AddItem(item.Text.c_str(), item.Shortcut.c_str(), item.Mnemonic, item.Icon, item.GreyIcon, item.Command);
  }
}

}  // namespace

void Init_() {
  if (initCalls++ > 0) return;
  vtab::Init_();
  vtool::Init_();
  vmsg_::Init_();
  qk_main::Init_();
  qke_msg_::Init_();
  qke_bmp::Init_();
}
int InitCount() { return initCalls; }

CcomIDE::CcomIDE() {
  // The services objects the constructor makes, in this order: the file
  // services, help, the tool-box query, the instrument services, the
  // in-place edit manager, the wizard manager (which loads the wizards) and
  // the driver configurator host. The others come with their own areas
  // (the set-up makes the file services, the instrument services and the
  // tool-box query).
  Help = new CHelpServices;
  InPlaceEdit = new CInPlaceEditManager;
  InPlaceEdit->MainWindow = this;
  InPlaceEditPane = new CInPlaceEditPane;
  InPlaceEditPane->Init(vcore::TRect{}, this);
  InspectorHost = new CInspectorHost;
  InspectorHost->Environment = this;
  InspectorHost->Init(vcore::TRect{});
  Wizards = new CWizardManager;
  Wizards->ScanWizards();
  DriverConfigurator = new CDriverConfiguratorHost;
  DriverConfigurator->MainWindow = this;
}

CcomIDE::~CcomIDE() {
  delete Wizards;
  delete DriverConfigurator;
  delete Help;
}

void CcomIDE::Done() {
  if (FileBuffer != nullptr) {
    FileBuffer->Done();
    delete FileBuffer;
    FileBuffer = nullptr;
  }
  if (GenerationBuffer != nullptr) {
    GenerationBuffer->Done();
    delete GenerationBuffer;
    GenerationBuffer = nullptr;
  }
  CollectedErrors.clear();
  // The panes' entries (the panes are their owners').
  vlist::CListElem* pane = nullptr;
  while (Panes.GetFirst(pane)) {
    Panes.Remove();
    rtbase::StorageFree(pane);
  }
  // The driver configurator host (its configurators closed without
  // asking) and help end here; the in-place edit manager comes with its
  // area, the wizards end below.
  if (InPlaceEdit != nullptr) {
    InPlaceEdit->ReleaseAll();
    delete InPlaceEdit;
    InPlaceEdit = nullptr;
  }
  if (InPlaceEditPane != nullptr) {
    InPlaceEditPane->Done();
    delete InPlaceEditPane;
    InPlaceEditPane = nullptr;
  }
  if (InspectorHost != nullptr) {
    InspectorHost->Done();
    delete InspectorHost;
    InspectorHost = nullptr;
  }
  if (DriverConfigurator != nullptr) {
    DriverConfigurator->Done();
    delete DriverConfigurator;
    DriverConfigurator = nullptr;
  }
  if (Help != nullptr) {
    Help->Done();
    delete Help;
    Help = nullptr;
  }
  CommandStates.clear();
  QueuedCommands.clear();
  for (view::CView* v : ClosingViews) {
    v->Done();
    delete v;
  }
  ClosingViews.clear();
  DeferredViews.clear();
  qke_di::CdiIDE::Done();
  // The wizards' icons, which the menus ended above showed.
  if (Wizards != nullptr) {
    Wizards->DisposeWizards();
    delete Wizards;
    Wizards = nullptr;
  }
}

// --- Command states ----------------------------------------------------------------------

void CcomIDE::SetCommandState(DWORD command, bool disabled) {
  for (TCommandState& s : CommandStates)
    if (s.Command == command) {
      s.Disabled = disabled;
      return;
    }
  CommandStates.push_back(TCommandState{command, disabled, false});
}

const TCommandState* CcomIDE::CommandState(DWORD command) const {
  for (const TCommandState& s : CommandStates)
    if (s.Command == command) return &s;
  return nullptr;
}

void CcomIDE::ApplyCommandStates(view::CAbstractMenu* menu) const {
  if (menu == nullptr) return;
  for (const TCommandState& s : CommandStates) {
    if (s.Disabled) menu->Disable(s.Command);
    else menu->Enable(s.Command);
    if (s.Checked) menu->Check(s.Command);
    else menu->Uncheck(s.Command);
  }
}

void CcomIDE::Enable(DWORD id, DWORD key, DWORD command) {
  qke_di::CdiIDE::Enable(id, key, command);
  if (WindowMenu != nullptr) WindowMenu->Enable(command);
  if (MainToolBox != nullptr) MainToolBox->Enable(command);
  SetCommandState(command, false);
}

void CcomIDE::Disable(DWORD id, DWORD key, DWORD command) {
  qke_di::CdiIDE::Disable(id, key, command);
  if (WindowMenu != nullptr) WindowMenu->Disable(command);
  if (MainToolBox != nullptr) MainToolBox->Disable(command);
  SetCommandState(command, true);
}

void CcomIDE::CheckCommand(DWORD kind, DWORD command) {
  qke_di::TEditorControlRecord* e = nullptr;
  if (LookupEditor(kind, 0, e)) {
    if (e->menuBar != nullptr) e->menuBar->Check(command);
    if (e->toolBox != nullptr) e->toolBox->Check(command);
  }
  if (WindowMenu != nullptr) WindowMenu->Check(command);
  if (MainToolBox != nullptr) MainToolBox->Check(command);
}

void CcomIDE::UncheckCommand(DWORD kind, DWORD command) {
  qke_di::TEditorControlRecord* e = nullptr;
  if (LookupEditor(kind, 0, e)) {
    if (e->menuBar != nullptr) e->menuBar->Uncheck(command);
    if (e->toolBox != nullptr) e->toolBox->Uncheck(command);
  }
  if (WindowMenu != nullptr) WindowMenu->Uncheck(command);
  if (MainToolBox != nullptr) MainToolBox->Uncheck(command);
}

// --- Menu copying ----------------------------------------------------------------------------

void CcomIDE::CopyMenu(view::CAbstractMenu* target, const view::CAbstractMenu* source) {
  const auto& items = source->Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const view::TMenuItemRec& item = items[i];
    if ((item.Flags & view::misLine) || item.Text.empty()) {
      target->AddLine();
      continue;
    }
    const std::string text = item.Text.substr(0, kMenuTextHigh);
    if (item.Command == 0 && item.Sub != nullptr) {
      auto* popUp = new view::CPopUpMenu;
      CopyMenu(popUp, item.Sub.get());
      popUp->InitItems();
      target->AddMenu(text.c_str(), item.Mnemonic, item.Icon, item.GreyIcon, popUp);
      continue;
    }
    const std::string shortcut = item.Shortcut.substr(0, kShortcutHigh);
    target->AddItem(text.c_str(), shortcut.c_str(), item.Mnemonic, item.Icon, item.GreyIcon, item.Command);
    if (item.Flags & view::misDisabled) target->Disable(item.Command);
    if (item.Flags & view::misChecked) target->Check(item.Command);
    if (source == ExitInMain.Menu && i == ExitInMain.Index)
      ExitInWindow = TMenuPlace{target, target->Items().size() - 1};
  }
}

void CcomIDE::CreateMenuBar(view::CAbstractMenu* source, view::CMenuBar*& out) {
  out = new view::CMenuBar;
  out->Init(vcore::TRect{});
  if (source != nullptr) CopyMenu(out, source);
  out->InitItems();
}

void CcomIDE::RebuildMenuBar(view::CAbstractMenu* bar, view::CAbstractMenu* source, bool replace, std::size_t keep) {
  if (bar == nullptr || source == nullptr) return;
  if (replace) {
    if (keep == 0) bar->DeallocateItems();
    else bar->RemoveItemsAfter(keep - 1);
  }
  CopyMenu(bar, source);
  bar->InitItems();
}

// --- Object pop-up menus ---------------------------------------------------------------------

view::CPopUpMenu* CcomIDE::CreateObjectMenu(DWORD kind, DWORD flags, bool extended) {
  auto* m = new view::CPopUpMenu;
  auto add = [m](const char* text, DWORD command, const char* shortcut = nullptr) {
    m->AddItem(text, shortcut, -1, nullptr, nullptr, command);
  };
  const bool instrumentKind = kind == 10 || kind == 11 || kind == 13 || kind == 15 || kind == 17 ||
                              (kind >= 18 && kind <= 255);
  const bool k10or11 = kind == 10 || kind == 11;
  const bool editable = kind == 10 || kind == 11 || kind == 13;
  if (instrumentKind) {
    add(qke_msg_::sInspector3D, cmInspector);
    if (kind != 10 && kind != 15 && kind != 17 && extended) add(qke_msg_::sEditInPlace, cmEditInPlace);
  }
  if (k10or11 && Bit(flags, 30) && Bit(flags, 31)) add(qke_msg_::sToggleWindow, cmToggleWindow, "Alt+W");
  if (kind == 14 || kind == 16) add(vmsg_::_EditCopy, cmCopy);
  if (kind == 15) {
    m->AddLine();
    add(vmsg_::_EditCopy, cmCopy);
  }
  if (editable) {
    m->AddLine();
    add(vmsg_::_EditCut, cmCut);
    add(vmsg_::_EditCopy, cmCopy);
    add(vmsg_::_EditPaste, cmPaste);
    add(vmsg_::_EditDelete, cmDelete);
    add(qke_msg_::sDuplicate, cmDuplicate);
  }
  if (kind == 10) {
    m->AddLine();
    if (Bit(flags, 4)) add(qke_msg_::sLock, cmLock, "Alt+L");
    else if (Bit(flags, 5)) add(qke_msg_::sUnlock, cmUnlock, "Alt+U");
    if (Bit(flags, 7)) add(qke_msg_::sUnlockAll, cmUnlockAll);
  }
  if (kind == 11) {
    m->AddLine();
    add(qke_msg_::sSelectOwner, cmSelectOwner);
    add(qke_msg_::sDeselect, cmDeselect);
    add(qke_msg_::sLock, cmLock);
  }
  if (kind == 13) add(qke_msg_::sLock, cmLock);
  if (kind == 11 || kind == 13) {
    m->AddLine();
    add(qke_msg_::sToFront, cmRegisterToPanel);
    add(qke_msg_::sToBack, cmRegisterToBackground);
  }
  if (kind <= 255 && kind != 12) {
    const char* panel = Bit(flags, 0)   ? qke_msg_::sShowPanel
                        : Bit(flags, 1) ? qke_msg_::sSavePanel
                        : Bit(flags, 2) ? qke_msg_::sShowOwningPanel
                        : Bit(flags, 3) ? qke_msg_::sSaveOwningPanel
                                        : nullptr;
    if (panel != nullptr) {
      m->AddLine();
      add(panel, cmTogglePanel, "Alt+M");
    }
  }
  if (kind == 11) {
    m->AddLine();
    add(qke_msg_::sMoveUp, cmToTop);
    add(qke_msg_::sMoveDown, cmToBottom);
    add(qke_msg_::sOneUp, cmOneUp);
    add(qke_msg_::sOneDown, cmOneDown);
  }
  if (kind == 11 || kind == 13) {
    m->AddLine();
    add(qke_msg_::sAlign, cmAlign);
  }
  if (kind <= 9) add(qke_msg_::sProperties3D, cmProperties);
  if (kind == 14 || kind == 15) {
    m->AddLine();
    add(qke_msg_::sSortProcedures, cmSortProcedures);
    add(qke_msg_::sProperties3D, cmProperties);
  }
  if (kind == 16) {
    m->AddLine();
    add(qke_msg_::sSortProcedures, cmSortProcedures);
  }
  if (kind == 17) {
    m->AddLine();
    add(qke_msg_::sOwnPalette, cmOwnPalette);
  }
  if (kind == 12) {
    if (Bit(flags, 5)) {
      add(qke_msg_::sUnlock, cmUnlock);
      if (Bit(flags, 6)) {
        add(qke_msg_::sUnlockOwner, cmUnlockOwner);
        add(qke_msg_::sUnlockSelfAndOwner, cmUnlockBoth);
      }
    } else if (Bit(flags, 6)) {
      add(qke_msg_::sUnlockOwner, cmUnlockOwner);
    }
  }
  if (kind >= 257 && kind <= 259) {
    add(qke_msg_::sAdd, cmAddNew);
    if (kind >= 258) {
      m->AddLine();
      add(qke_msg_::sRemoveModule, cmRemove);
      add(qke_msg_::sRenameModule, cmRename);
      m->AddLine();
    }
    if (kind == 259) add(qke_msg_::sImport1, cmModuleImports);
    if (kind >= 258) add(qke_msg_::sImport2, cmModuleImported);
  }
  CompleteMenu(*m);
  // The sort item shows its option (completion keeps no states).
  if ((kind == 14 || kind == 15) && (EditorOptions & eoSortEditorProcedures)) m->Check(cmSortProcedures);
  if (kind == 16 && (EditorOptions & eoSortPaletteProcedures)) m->Check(cmSortProcedures);
  m->InitItems();
  if (kind != 16) ApplyCommandStates(m);
  return m;
}

DWORD CcomIDE::DoObjectMenu(INT x, INT y, qk_vinst::CInstrument* instrument, DWORD kind, DWORD flags) {
  bool extended = false;
  if (instrument != nullptr) {
    // Only the answer counts here: the record is asked for by the
    // in-place edit manager when editing starts.
    extended = instrument->GetInPlaceEditInfo(nullptr);
  }
  view::CPopUpMenu* menu = CreateObjectMenu(kind, flags, extended);
  if (instrument != nullptr && (instrument->InstrumentOptions & qk_vinst::ioInvisible)) menu->Disable(cmToggleWindow);
  const DWORD command = menu->DoMenu(x, y);
  menu->Done();
  delete menu;
  return command;
}

// --- Tool boxes ------------------------------------------------------------------------------

void CcomIDE::FillToolBox(DWORD editorKind, DWORD subKey, view::CAbstractMenu* source, vtool::CToolBox* toolBox,
                          CToolBoxDescription& description, bool withFirst) {
  if (toolBox == nullptr) return;
  view::CAbstractMenu* menu = source;
  if (menu == nullptr) {
    qke_di::TEditorControlRecord* e = nullptr;
    if (LookupEditor(editorKind, subKey, e)) menu = e->menuBar;
  }
  bool added = false;
  TToolBoxItem item;
  for (DWORD index = 0; description.Item(index, item); ++index, item = TToolBoxItem{}) {
    switch (item.Kind) {
      case tiGap:
      case tiNegativeGap:
        if (added || withFirst) {
          toolBox->AddSpace();
          added = true;
        }
        break;
      case tiStandard:
        break;  // this tool box has no standard items of its own
      case tiButton:
      case tiButtonB:
      case tiButtonC: {
        std::string hint;
        if (item.Hint != nullptr) hint.assign(item.Hint, strnlen(item.Hint, kHintHigh));
        if (item.Kind == tiButtonB) toolBox->AddCheck(item.Icon, item.GreyIcon, item.Command, hint.c_str());
        else toolBox->AddTool(item.Icon, item.GreyIcon, item.Command, hint.c_str());
        if (const view::TMenuItemRec* m = menu != nullptr ? menu->FindItem(item.Command) : nullptr) {
          if (m->Flags & view::misDisabled) toolBox->Disable(item.Command);
          if (m->Flags & view::misChecked) toolBox->Check(item.Command);
        }
        added = true;
        break;
      }
      case tiView:
        if (item.View != nullptr) {
          item.View->Rect.w = item.Width;
          toolBox->AddView(item.View, vtool::tvCenterY);
          added = true;
        }
        break;
      default:
        break;
    }
  }
  if (added) {
    // The closing view: disabled, one pixel wide, as high as the box.
    auto* closing = new view::CView;
    closing->Init(vcore::TRect{0, 0, kToolBoxClosingWidth, vtool::CToolBox::kButtonH});
    closing->State |= view::sfDisabled;
    toolBox->AddView(closing, 0);
    toolBox->Layout();
    ClosingViews.push_back(closing);
  }
}

// --- Recent files ----------------------------------------------------------------------------

DWORD CcomIDE::RecentFileCount() const {
  DWORD n = 0;
  while (n < RecentFiles.size() && RecentFiles[n].Path[0] != '\0') ++n;
  return n;
}

void CcomIDE::AddRecentFile(const char* path, INT column, INT line) {
  if (RecentFiles.empty()) return;
  std::size_t found = RecentFiles.size();
  for (std::size_t i = 0; i < RecentFiles.size(); ++i)
    if (RecentFiles[i].Path[0] != '\0' && SameCaseBlind(RecentFiles[i].Path, path)) {
      found = i;
      break;
    }
  TRecentFile entry;
  if (found < RecentFiles.size()) entry = RecentFiles[found];
  const std::size_t last = found < RecentFiles.size() ? found : RecentFiles.size() - 1;
  for (std::size_t i = last; i > 0; --i) RecentFiles[i] = RecentFiles[i - 1];
  CopyBounded(entry.Path, kRecentPathHigh, path);
  if (found == RecentFiles.size() || column != 0 || line != 0) {
    entry.Column = column;
    entry.Line = line;
  }
  RecentFiles[0] = entry;
  RecentFilesAdded = true;
  UpdateRecentFilesMenu();
}

void CcomIDE::RemoveRecentFile(DWORD index) {
  if (!RecentFilesAdded || index >= RecentFiles.size()) return;
  for (std::size_t i = index; i + 1 < RecentFiles.size(); ++i) RecentFiles[i] = RecentFiles[i + 1];
  RecentFiles.back() = TRecentFile{};
  UpdateRecentFilesMenu();
}

void CcomIDE::RebuildRecentItems(const TMenuPlace& place) {
  if (place.Menu == nullptr) return;
  place.Menu->RemoveItemsAfter(place.Index);
  const DWORD count = RecentFileCount();
  if (count == 0) return;
  place.Menu->AddLine();
  for (DWORD i = 0; i < count; ++i) {
    TRecentFile& e = RecentFiles[i];
    const std::string shown = std::to_string(i + 1) + " - " + vcore::ShortenPath(e.Path, kRecentShortPath);
    CopyBounded(e.Text, kRecentTextHigh, shown.c_str());
    place.Menu->AddItem(e.Text, i == 1 ? "F6" : nullptr, -1, nullptr, nullptr, cmRecentFirst + i);
  }
  place.Menu->InitItems();
}

void CcomIDE::UpdateRecentFilesMenu() {
  if (!RecentFilesAdded) return;
  RebuildRecentItems(ExitInMain);
  RebuildRecentItems(ExitInWindow);
}

void CcomIDE::UpdateTitle(const char*, bool) {}

// --- Deferred work ---------------------------------------------------------------------------

void CcomIDE::SetPending(DWORD action) {
  PendingActions |= PendingBit(action);
  view::RegisterException(this);
}

void CcomIDE::PostCommand(DWORD command, DWORD parameter) {
  QueuedCommands.emplace_back(command, parameter);
  SetPending(paQueuedCommands);
}

void CcomIDE::DestroyViewLater(view::CView* view) {
  if (view == nullptr) return;
  DeferredViews.push_back(view);
  SetPending(paDestroyViews);
}

// --- Small services ----------------------------------------------------------------------------

void CcomIDE::LogIDEAction(DWORD kind, const char* file, const char* text, bool toMessages, bool toDebug) {
  if (!(Options & opDebugMessages)) return;
  std::string line;
  if (kind == laPlain) {
    line = qke_msg_::_lPrefix;
  } else if (kind == laApplication) {
    char name[kPathHigh + 1] = {};
    if (file != nullptr && *file != '\0') {
      char drive[kPathHigh + 1], dir[kPathHigh + 1], ext[kPathHigh + 1];
      rtbase::PathSplit(DWORD(std::strlen(file)), file, kPathHigh, drive, kPathHigh, dir, kPathHigh, name, kPathHigh,
                        ext);
    }
    name[kLogNameHigh] = '\0';
    if (name[0] == '\0') CopyBounded(name, kLogNameHigh, qke_msg_::sUntitled + 1);
    rtbase::StrLower(DWORD(std::strlen(name)), name);
    line = std::string(qke_msg_::_lPrefixB) + name;
  } else {
    return;
  }
  if (text != nullptr) line += text;
  if (line.size() > qk_main::kLogTextHigh) line.resize(qk_main::kLogTextHigh);
  if (toMessages) qk_main::AddLogMessage(1, DWORD(line.size()), line.c_str());
  if (toDebug) qk_main::AddLogDebug(1, DWORD(line.size()), line.c_str());
}

bool CcomIDE::LoadSourceRedirection(qk_comp::CCompiler* compiler, bool second) {
  if (FileServices == nullptr || SourceView == nullptr) return false;
  return FileServices->LoadRedirection(compiler, SourceView->FileName, TextMode(), second, false);
}

bool CcomIDE::MayShowMessages() const {
  return qk_main::PProjectManager == nullptr || !qk_main::PProjectManager->BeQuiet();
}

// --- Defaults of the operations the main window overrides ------------------------------------

void CcomIDE::SwitchEditor(DWORD, bool) {}
bool CcomIDE::ChangeEditorMode(DWORD, DWORD) { return false; }
bool CcomIDE::BuildFromActivePage() { return false; }
bool CcomIDE::GenerateForRun(bool, bool, qk_comp::CCompiler*, dv_note::CTextView*) { return false; }
bool CcomIDE::GenerateSource(DWORD, qk_comp::CCompiler*, dv_note::CTextView*, dv_note::CTextView*, const char*,
                             const char*) {
  return false;
}
bool CcomIDE::MigrateRedirectionFile(const char*, bool, bool) { return true; }
void CcomIDE::ApplyRunCommandSet(bool) {}

}  // namespace qke_com
