// Keys through the framework's input path into the window, as a table of
// key, modifiers, page and run state against the one command that reaches
// the dispatcher (or none); commands queued with PostCommand and views
// destroyed later; and the tool commands that start outside programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qke_com/com_ide.h"
#include "qke_com/run_program.h"
#include "qke_dlg/align_dialog.h"
#include "views/vtest.h"

using namespace qke_com;

namespace keys_tests {

namespace fs = std::filesystem;

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I")) << host.Error;
    host.IDE->CommandObserver = [this](qk::DWORD kind, qk::DWORD command, qk::DWORD parameter) {
      // The page notifications of the tabs are not commands of keys.
      if (command != kPageSelectedCode) seen.push_back({kind, command, parameter});
    };
  }
  struct Seen {
    qk::DWORD kind, command, parameter;
  };
  ide_test::CIDEHost host;
  std::vector<Seen> seen;
};

TEST_F(Keys, EachKeyGivesOneCommandOrNone) {
  constexpr qk::DWORD kNothing = 0;
  const std::uint32_t S = vcore::kcShift, C = vcore::kcCtrl, A = vcore::kcAlt;
  struct Case {
    const char* what;
    std::uint32_t vk;
    std::uint8_t ch;
    std::uint32_t mods;
    qk::DWORD page;
    bool running;
    qk::DWORD command;
    qk::DWORD kind;
    qk::DWORD parameter;
  } cases[] = {
      {"Ctrl+S", 'S', 19, C, pgVisual, false, cmFileSave, ekWindowCommand, 0},
      {"Ctrl+Shift+S", 'S', 19, C | S, pgVisual, false, cmFileSaveAs, ekWindowCommand, 0},
      {"Ctrl+N", 'N', 14, C, pgVisual, false, cmFileNew, ekWindowCommand, 0},
      {"F5 stopped", vcore::VK_F5, 0, 0, pgVisual, false, cmRun, ekWindowCommand, 0},
      {"F5 running", vcore::VK_F5, 0, 0, pgVisual, true, kNothing, 0, 0},
      {"Shift+F5 running", vcore::VK_F5, 0, S, pgVisual, true, cmStop, ekWindowCommand, 0},
      {"Shift+F5 stopped", vcore::VK_F5, 0, S, pgVisual, false, kNothing, 0, 0},
      // Deliberately so on the visual page as well, where F7 and Alt+C
      // once did nothing: the compile shows the source page with its result
      // (a user who pressed them there saw nothing happen).
      {"F7 page 3", vcore::VK_F7, 0, 0, pgVisual, false, cmCompile, ekWindowCommand, 0},
      {"Alt+C page 3", 'C', 'c', A, pgVisual, false, cmCompile, ekWindowCommand, 0},
      {"F7 page 3 running", vcore::VK_F7, 0, 0, pgVisual, true, kNothing, 0, 0},
      {"Ctrl+Z page 3", 'Z', 26, C, pgVisual, false, cmUndoLayout, ekPageCommand, 0},
      {"Ctrl+Y page 3", 'Y', 25, C, pgVisual, false, cmRedoLayout, ekPageCommand, 0},
      {"F7 page 1", vcore::VK_F7, 0, 0, pgText, false, cmCompile, ekWindowCommand, 0},
      {"Alt+C page 1 running", 'C', 'c', A, pgText, true, kNothing, 0, 0},
      {"Ins page 3", vcore::VK_INSERT, 0, 0, pgVisual, false, cmRegisterToPanel, ekPageCommand, 0},
      {"Ins page 2", vcore::VK_INSERT, 0, 0, pgData, false, kNothing, 0, 0},
      {"Del page 3", vcore::VK_DELETE, 0, 0, pgVisual, false, cmDelete, ekPageCommand, 0},
      {"Del page 2", vcore::VK_DELETE, 0, 0, pgData, false, kNothing, 0, 0},
      {"PgUp page 3", vcore::VK_PRIOR, 0, 0, pgVisual, false, cmOneUp, ekPageCommand, 0},
      {"PgDn page 2", vcore::VK_NEXT, 0, 0, pgData, false, kNothing, 0, 0},
      {"Ctrl+PgDn page 3", vcore::VK_NEXT, 0, C, pgVisual, false, cmToBottom, ekPageCommand, 0},
      {"Alt+R stopped", 'R', 'r', A, pgVisual, false, cmRun, ekWindowCommand, 0},
      {"Alt+R running", 'R', 'r', A, pgVisual, true, cmStop, ekWindowCommand, 0},
      {"BkSp", vcore::VK_BACK, 8, 0, pgData, false, cmDeselect, ekPageCommand, 0},
      {"F1", vcore::VK_F1, 0, 0, pgVisual, false, cmHelpContents, ekPageCommand, kHelpByKey},
      {"Ctrl+F4", vcore::VK_F4, 0, C, pgData, false, cmNextMessage, ekWindowCommand, 0},
      {"Shift+F4", vcore::VK_F4, 0, S, pgVisual, false, cmPreviousMessage, ekWindowCommand, 1},
      {"F6", vcore::VK_F6, 0, 0, pgVisual, false, cmRecentFirst + 1, ekWindowCommand, 0},
  };
  for (const Case& c : cases) {
    // The page changes before a run starts (a running application keeps
    // the graphical pages disabled).
    host.IDE->RunState &= ~rsRunning;
    host.IDE->SwitchEditor(c.page, true);
    ASSERT_EQ(c.page, host.IDE->ActivePage()) << c.what;
    // The editor representation that goes with the page (the editor modes
    // set it when they switch).
    host.IDE->State &= ~(stModeGraphical | stModeVisual);
    if (c.page == pgData) host.IDE->State |= stModeGraphical;
    if (c.page == pgVisual) host.IDE->State |= stModeGraphical | stModeVisual;
    if (c.running) host.IDE->RunState |= rsRunning;
    else host.IDE->RunState &= ~rsRunning;
    seen.clear();
    vtest::KeyPress(host.IDE, c.vk, c.ch, c.mods);
    vtest::KeyRelease(host.IDE, c.vk, c.ch, c.mods);
    host.Settle();
    if (c.command == kNothing) {
      EXPECT_TRUE(seen.empty()) << c.what << ": " << (seen.empty() ? 0 : seen[0].command);
      continue;
    }
    ASSERT_EQ(1u, seen.size()) << c.what;
    EXPECT_EQ(c.command, seen[0].command) << c.what;
    EXPECT_EQ(c.kind, seen[0].kind) << c.what;
    EXPECT_EQ(c.parameter, seen[0].parameter) << c.what;
  }
  host.IDE->RunState &= ~rsRunning;
}

TEST_F(Keys, QueuedCommandsArriveInOrderAfterTheCurrentEvent) {
  host.IDE->PostCommand(4601, 1);
  host.IDE->PostCommand(4602, 2);
  host.IDE->PostCommand(4603, 3);
  EXPECT_TRUE(seen.empty());  // nothing before the current event is over
  host.Settle();
  ASSERT_EQ(3u, seen.size());
  for (qk::DWORD i = 0; i < 3; ++i) {
    EXPECT_EQ(4601 + i, seen[i].command);
    EXPECT_EQ(i + 1, seen[i].parameter);
    EXPECT_EQ(ekPageCommand, seen[i].kind);
  }
  EXPECT_TRUE(host.IDE->QueuedCommands.empty());
}

TEST_F(Keys, AViewGivenLaterIsDestroyedOnlyOutsideNestedLoops) {
  // A view that tells when it is destroyed.
  struct CDoomed : view::CView {
    bool* gone = nullptr;
    ~CDoomed() override { *gone = true; }
  };
  bool gone = false;
  auto* doomed = new CDoomed;
  doomed->gone = &gone;
  doomed->Init(vcore::TRect{0, 0, 10, 10});
  // As inside a message box's loop.
  view::EnterDispatchLoop();
  host.IDE->DestroyViewLater(doomed);
  host.IDE->PostCommand(4601, 0);
  view::CEventHandler::Send(host.IDE, vcore::evException, 0);
  view::CEventHandler::Send(host.IDE, vcore::evException, 0);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(host.IDE->State & stNested);
  ASSERT_EQ(1u, seen.size());  // the queued command does not wait
  view::LeaveDispatchLoop();
  host.Settle();
  EXPECT_TRUE(gone);
  EXPECT_TRUE(host.IDE->DeferredViews.empty());
  EXPECT_FALSE(host.IDE->State & stNested);
}

TEST_F(Keys, TheAlignCommandOpensOneAlignWindowInGraphicalModeOnly) {
  host.IDE->SwitchEditor(pgText, true);
  host.IDE->PostCommand(cmAlign, 0);
  host.Settle();
  EXPECT_EQ(nullptr, qke_dlg::OpenAlignDialog());  // text mode
  host.IDE->State |= stModeGraphical | stModeVisual;
  host.IDE->PostCommand(cmAlign, 0);
  host.IDE->PostCommand(cmAlign, 0);
  host.Settle();
  ASSERT_NE(nullptr, qke_dlg::OpenAlignDialog());
  EXPECT_EQ(&host.IDE->AlignSettings, &qke_dlg::OpenAlignDialog()->Settings);
  // The window's end closes it, keeping its place in the record.
  host.Stop();
  EXPECT_EQ(nullptr, qke_dlg::OpenAlignDialog());
}

TEST_F(Keys, ToolCommandsStartThePrograms) {
  // Without the programs nothing is reported and nothing breaks.
  host.IDE->PostCommand(cmCalculator, 0);
  host.IDE->PostCommand(cmTextEditorProgram, 0);
  host.Settle();
  const std::size_t messages = host.MessageLines.size();
  const fs::path calc = host.AddProgram("calc");
  const fs::path editor = host.AddProgram("editor");
  host.IDE->PostCommand(cmCalculator, 0);
  host.IDE->PostCommand(cmTextEditorProgram, 0);
  host.Settle();
  EXPECT_TRUE(ide_test::PumpUntil([&] { return fs::exists(calc) && fs::exists(editor); }, 10000));
  EXPECT_EQ(messages, host.MessageLines.size());
  // The answer says whether the process was created.
  EXPECT_FALSE(RunProgram("missing.exe"));
  EXPECT_FALSE(RunProgram(""));
  const fs::path again = host.AddProgram("again");
  EXPECT_TRUE(RunProgram("again"));
  EXPECT_TRUE(ide_test::PumpUntil([&] { return fs::exists(again); }, 10000));
}

}  // namespace keys_tests
