// The main window's key translation: the keys nobody handled that become
// commands, by control character and by key code with their conditions,
// and the keys that walk the pages.
#include <cstdint>

#include "qke_main/main_ide.h"

namespace qke_main {

using namespace qke_com;

namespace {

// Rows are compared with exactly these three bits of a key code, so other bits in it cannot spoil
// a match, while an extra Shift, Ctrl or Alt does: Ctrl+F5 finds no row although F5 and Shift+F5
// do.
constexpr std::uint32_t kModifiers = vcore::kcShift | vcore::kcCtrl | vcore::kcAlt;
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kShift = vcore::kcShift;
constexpr std::uint32_t kCtrl = vcore::kcCtrl;
constexpr std::uint32_t kAlt = vcore::kcAlt;
constexpr std::uint32_t kCtrlShift = vcore::kcCtrl | vcore::kcShift;
constexpr std::uint32_t kBackspaceChar = 8;

// cdRunOrStop never blocks a key; it makes KeyInTables choose the command by whether an
// application runs.
enum TCondition { cdAlways, cdNotRunning, cdRunning, cdVisualPage, cdRunOrStop };

struct TCharRow {
  std::uint32_t Char;  // the control character of Ctrl and a letter
  std::uint32_t Modifiers;
  DWORD Command;
  DWORD Kind;
};

// By character, while Ctrl is held.
constexpr TCharRow kCharRows[] = {
    {3, kCtrl, cmCopy, ekPageCommand},          {4, kCtrl, cmDuplicate, ekPageCommand},
    {6, kCtrl, cmFind, ekPageCommand},          {14, kCtrl, cmFileNew, ekWindowCommand},
    {15, kCtrl, cmFileOpen, ekWindowCommand},   {16, kCtrl, cmFilePrint, ekWindowCommand},
    {19, kCtrl, cmFileSave, ekWindowCommand},   {19, kCtrlShift, cmFileSaveAs, ekWindowCommand},
    {22, kCtrl, cmPaste, ekPageCommand},        {24, kCtrl, cmCut, ekPageCommand},
    // Undo and Redo of the visual editor (the text editor takes its own).
    {25, kCtrl, cmRedoLayout, ekPageCommand},   {26, kCtrl, cmUndoLayout, ekPageCommand},
};

// One key with its exact modifiers. The first row that fits both decides, so a second row for the
// same pair would never be reached.
struct TKeyRow {
  std::uint32_t VirtualKey;
  std::uint32_t Modifiers;
  DWORD Command;
  DWORD Kind;
  DWORD Parameter;
  TCondition Condition;
};

constexpr DWORD kVkA = 'A', kVkC = 'C', kVkL = 'L', kVkM = 'M', kVkO = 'O', kVkP = 'P', kVkQ = 'Q', kVkR = 'R',
                kVkU = 'U', kVkW = 'W';

// The parameter travels as the event's Info: F4 sends 1 and stops at errors only, Ctrl+F4 sends 0
// and stops at every message. cmRecentFirst + 1 reaches OpenRecent as index 1, the second entry of
// the list.
constexpr TKeyRow kKeyRows[] = {
    {vcore::VK_F1, kNone, cmHelpContents, ekPageCommand, kHelpByKey, cdAlways},
    {vcore::VK_F1, kCtrl, cmHelpInstruments, ekPageCommand, 0, cdAlways},
    {vcore::VK_F1, kAlt, cmHelpSearch, ekPageCommand, 0, cdAlways},
    {vcore::VK_F4, kNone, cmNextMessage, ekWindowCommand, 1, cdAlways},
    {vcore::VK_F4, kCtrl, cmNextMessage, ekWindowCommand, 0, cdAlways},
    {vcore::VK_F4, kShift, cmPreviousMessage, ekWindowCommand, 1, cdAlways},
    {vcore::VK_F4, kCtrlShift, cmPreviousMessage, ekWindowCommand, 0, cdAlways},
    {vcore::VK_F5, kNone, cmRun, ekWindowCommand, 0, cdNotRunning},
    {vcore::VK_F5, kShift, cmStop, ekWindowCommand, 0, cdRunning},
    {vcore::VK_F6, kNone, cmRecentFirst + 1, ekWindowCommand, 0, cdAlways},
    {vcore::VK_F6, kCtrl, cmRecentFirst + 1, ekWindowCommand, 0, cdAlways},
    // On a graphical page too: the compile shows the text page first.
    {vcore::VK_F7, kNone, cmCompile, ekWindowCommand, 0, cdNotRunning},
    {kVkC, kAlt, cmCompile, ekWindowCommand, 0, cdNotRunning},
    {vcore::VK_F8, kNone, cmProperties, ekPageCommand, 0, cdAlways},
    {vcore::VK_RETURN, kAlt, cmProperties, ekPageCommand, 0, cdAlways},
    {kVkR, kAlt, cmRun, ekWindowCommand, 0, cdRunOrStop},
    {vcore::VK_INSERT, kNone, cmRegisterToPanel, ekPageCommand, 0, cdVisualPage},
    {vcore::VK_INSERT, kShift, cmRegisterToBackground, ekPageCommand, 0, cdVisualPage},
    {vcore::VK_DELETE, kNone, cmDelete, ekPageCommand, 0, cdVisualPage},
    {vcore::VK_PRIOR, kNone, cmOneUp, ekPageCommand, 0, cdVisualPage},
    {vcore::VK_NEXT, kNone, cmOneDown, ekPageCommand, 0, cdVisualPage},
    {vcore::VK_PRIOR, kCtrl, cmToTop, ekPageCommand, 0, cdVisualPage},
    {vcore::VK_NEXT, kCtrl, cmToBottom, ekPageCommand, 0, cdVisualPage},
    {kVkA, kAlt, cmAlign, ekPageCommand, 0, cdVisualPage},
    {kVkL, kAlt, cmLock, ekPageCommand, 0, cdVisualPage},
    {kVkM, kAlt, cmTogglePanel, ekPageCommand, 0, cdVisualPage},
    {kVkP, kAlt, cmTogglePanel, ekPageCommand, 0, cdVisualPage},
    {kVkO, kAlt, cmSelectOwner, ekPageCommand, 0, cdVisualPage},
    {kVkQ, kAlt, cmAlignApply, ekPageCommand, 0, cdVisualPage},
    {kVkU, kAlt, cmUnlock, ekPageCommand, 0, cdVisualPage},
    {kVkW, kAlt, cmToggleWindow, ekPageCommand, 0, cdVisualPage},
};

bool Holds(TCondition c, const TKeyContext& k) {
  switch (c) {
    case cdAlways:
    case cdRunOrStop:
      return true;
    case cdNotRunning:
      return !k.Running;
    case cdRunning:
      return k.Running;
    case cdVisualPage:
      return k.VisualPage;
  }
  return false;
}

}  // namespace

// Gives three answers. False: the key is not ours and stays free for the menu bar. True with
// taken: out holds the command. True without taken: the key is known but its condition fails, as
// F5 during a run, and out is left unwritten.
bool KeyInTables(std::uint32_t keyCode, const TKeyContext& context, TKeyCommand& out, bool& taken) {
  taken = false;
  const std::uint32_t mods = keyCode & kModifiers;
  const std::uint32_t vk = vcore::KeyVirtual(keyCode);
  std::uint32_t ch = vcore::KeyChar(keyCode);
  // Ctrl and a letter: its control character, whatever character the key
  // carried.
  if ((mods & kCtrl) && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
  // Alt is tested apart because the row comparison masks it out; Ctrl+Alt with a letter therefore
  // matches nothing here. Ctrl+Shift+S gives 'S' - 'A' + 1 = 19 and, with Shift kept in the
  // comparison, finds Save As and not Save.
  if (mods & kCtrl)
    for (const TCharRow& r : kCharRows)
      if (r.Char == ch && r.Modifiers == (mods & kCtrlShift) && (mods & kAlt) == 0) {
        out = TKeyCommand{r.Command, r.Kind, 0};
        taken = true;
        return true;
      }
  // Tested whatever the modifiers are. Ctrl+H also arrives here, since its control character is 8.
  if (ch == kBackspaceChar || (vk == vcore::VK_BACK && ch == 0)) {
    out = TKeyCommand{cmDeselect, ekPageCommand, 0};
    taken = true;
    return true;
  }
  for (const TKeyRow& r : kKeyRows) {
    if (r.VirtualKey != vk || r.Modifiers != mods) continue;
    // The visual editor's keys mean nothing on the other pages, where the
    // menu bar's titles take them (Alt+A "Aplikace", Alt+O the options).
    if (r.Condition == cdVisualPage && !context.VisualPage) return false;
    taken = Holds(r.Condition, context);
    if (taken) {
      out = TKeyCommand{r.Command, r.Kind, r.Parameter};
      // The row stores cmRun; during a run Alt+R is turned into cmStop.
      if (r.Condition == cdRunOrStop) out.Command = context.Running ? cmStop : cmRun;
    }
    // Also true when the condition failed, so that callers keep the key from the accelerators.
    return true;
  }
  return false;
}

// ReceiveEvent asks this too, to keep the key from the window's own handling before TranslateKey
// sees it.
bool IsPageWalkKey(std::uint32_t keyCode) {
  const std::uint32_t mods = keyCode & kModifiers;
  return vcore::KeyVirtual(keyCode) == vcore::VK_TAB && (mods == kCtrl || mods == kCtrlShift);
}

// Runs last, on key presses and repeats that no view has consumed, so holding Ctrl+Tab keeps
// walking.
void CmainIDE::TranslateKey(vcore::TEvent* event) {
  // Ctrl+Tab and Ctrl+Shift+Tab go to the next and the previous page, as
  // a click on that page's tab does.
  if (IsPageWalkKey(event->Code)) {
    StopEvent(event);
    const DWORD page = ActivePage();
    const DWORD count = pgVisual - pgText + 1;
    // Going back is a step of count - 1, because DWORD is unsigned and must not fall below zero.
    // With pages 1 to 3, back from 1 gives 1 + (0 + 2) % 3 = 3, and forward from 3 gives 1 + (2 +
    // 1) % 3 = 1.
    const DWORD step = (event->Code & kShift) != 0 ? count - 1 : 1;
    // ActivePage returns 0 when no tab is selected; the walk then starts at the text page.
    const DWORD next = page < pgText || page > pgVisual ? pgText : pgText + (page - pgText + step) % count;
    SwitchEditor(next, false);
    return;
  }
  const TKeyContext context{Running(), TextMode(), ActivePage() == pgVisual};
  TKeyCommand command;
  bool taken = false;
  if (!KeyInTables(event->Code, context, command, taken)) return;
  // Consumed even when the condition fails, so the key ends here without a command. DeliverCommand
  // sends a fresh event through ReceiveEvent.
  StopEvent(event);
  if (taken) DeliverCommand(command.Kind, command.Command, command.Parameter);
}

// Accepts just the presses that mean Stop during a run, Shift+F5 and Alt+R. For anything else it
// returns false and leaves the event untouched for the caller.
bool CmainIDE::StopKeyFromApplication(vcore::TEvent* event) {
  if (event == nullptr || event->Kind != vcore::evKeyDown || !Running()) return false;
  const TKeyContext context{true, TextMode(), ActivePage() == pgVisual};
  TKeyCommand command;
  bool taken = false;
  // taken must be tested before command, which is filled only when taken is true.
  if (!KeyInTables(event->Code, context, command, taken) || !taken || command.Command != cmStop) return false;
  StopEvent(event);
  DeliverCommand(command.Kind, command.Command, command.Parameter);
  return true;
}

}  // namespace qke_main
