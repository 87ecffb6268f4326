// Start-up of the environment in its test host: the window InitApp gives,
// its state words, the pages the command line and the settings select, the
// command-line table, a second InitApp, and the end that clears the core's
// pointer.
#include <gtest/gtest.h>

#include <string>

#include "ide_host.h"
#include "qk_comp/compiler.h"
#include "qke_com/text_views.h"
#include "qke_com/file_services.h"
#include "qk_serv/instrument_manager.h"
#include "golden_files.h"
#include "qke_com/com_ide.h"
#include "views/vmenu.h"
#include "w32/codepage.h"
#include "views/vtest.h"

using namespace qke_com;

namespace startup_tests {

// The option and state words are compared as fixed values that hold for a start with "/I". A bit
// added to or taken from the set-up has to be changed here as well.
TEST(Startup, InitAppGivesTheWindowWithItsSetUpState) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  CcomIDE* ide = host.IDE;
  // PIDE holds a pointer to the base class, so the derived pointer is converted before the two are
  // compared. Both globals must name the one window.
  EXPECT_EQ(static_cast<qk_main::CIDE*>(ide), qk_main::PIDE);
  EXPECT_EQ(ide, TheIDE);
  EXPECT_STREQ("", host.Message);
  EXPECT_STREQ("", host.Detail);
  EXPECT_EQ(0xF000479Du, ide->Options);  // the set-up's bits and "/I"
  EXPECT_EQ(0x67Eu, ide->EditorOptions);
  EXPECT_TRUE(ide->State & stStarted);
  EXPECT_EQ(0u, ide->State & kStateSetUpClears);
  EXPECT_EQ(0u, ide->RunState & rsSetUp);
  EXPECT_EQ(pgVisual, host.IDE->ActivePage());
  EXPECT_EQ(28223u, ide->ClassId());
  EXPECT_EQ(3, ide->Tabs.TabCount());
  EXPECT_NE(nullptr, ide->ScratchView);
  EXPECT_GT(host.IDE->ToolBoxHeight, 0);
  // Tabs are counted from 0 while pages are counted from 1, so tab 2 belongs to pgVisual, which is
  // page 3. The array is zeroed for each tab, so the 1 expected in p[2] cannot be left over from
  // the tab before.
  for (std::int32_t i = 0; i < 3; ++i) {
    std::uint32_t p[3] = {};
    ASSERT_TRUE(ide->Tabs.GetTabParameters(i, p));
    EXPECT_EQ(0u, p[1]);
    EXPECT_EQ(1u, p[2]);
  }
  // The window keeps its title in code page 1250, and the literal here is UTF-8. Without the
  // conversion the accented letter would never match.
  EXPECT_EQ("Quorvik Lab - nepojmenovaná aplikace", w32::Cp1250ToUtf8(ide->WindowTitle));

  // A second InitApp: null, and the window stays the core's.
  char message[8] = "x", detail[8] = "x";
  // The buffers have 8 characters and 7 is passed as their size, which leaves a place for the
  // terminator. The refused call carries "/T" on purpose: the checks below show that neither the
  // page nor the options of the first window took it over.
  EXPECT_EQ(nullptr, qk_ide::InitApp(2, "/T", 7, message, 7, detail));
  EXPECT_EQ(static_cast<qk_main::CIDE*>(ide), qk_main::PIDE);
  EXPECT_EQ(pgVisual, host.IDE->ActivePage());
  EXPECT_EQ(0u, ide->Options & opTextEditor);

  // The globals are compared after the stop because closing the window is what clears them. From
  // here on the local ide is not used any more.
  host.Stop();
  EXPECT_EQ(nullptr, qk_main::PIDE);
  EXPECT_EQ(nullptr, TheIDE);
}

// "/T" has to win twice, at the start itself and again when a page is asked for by command
// afterwards.
TEST(Startup, TheTextEditorOptionSelectsPageOneWhateverTheSettingsSay) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/T")) << host.Error;
  EXPECT_EQ(pgText, host.IDE->ActivePage());
  EXPECT_TRUE(host.IDE->Options & opTextEditor);
  // Asked again for page 3 (command 3048): "/T" keeps page 1.
  host.IDE->PostCommand(cmFirstEditorSelection, pgVisual << 16);
  host.Settle();
  EXPECT_EQ(pgText, host.IDE->ActivePage());
}

// With an empty command line neither "/I" nor "/T" is in force, so the page named in the command
// decides.
TEST(Startup, TheFirstSelectionTakesThePageOfCommand3048) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("")) << host.Error;
  EXPECT_EQ(0u, host.IDE->Options & opNoSettings);
  std::vector<qk::DWORD> seen;
  // The observer is set after Start, so commands handled during the start are not in the list and
  // the front entry can be compared with the one posted below.
  host.IDE->CommandObserver = [&](qk::DWORD, qk::DWORD c, qk::DWORD) { seen.push_back(c); };
  // The page travels in the high half of the command's value: page n is sent as n times 65536, and
  // the low half stays 0.
  host.IDE->PostCommand(cmFirstEditorSelection, pgData << 16);
  host.Settle();
  // The command, then the page notification (90) of the selection.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(cmFirstEditorSelection, seen.front());
  EXPECT_EQ(pgData, host.IDE->ActivePage());
}

// Options are matched in either case and anywhere in the unquoted text. In "/F=/tmp/a.qk" the "/t"
// of "/tmp" therefore counts as the text editor option, while the same letters inside a quoted
// name do not. A name with no closing quote runs to the end of the line, and its leading blanks
// are dropped.
TEST(CommandLine, OptionsAreFoundOutsideTheQuotedFileNameOnly) {
  // 300 characters are more than the 255 a file name keeps, so the expected name is the first 255.
  // In that row the "/T" behind the long name is expected not to be found.
  const std::string longName(300, 'a');
  struct Case {
    std::string line;
    bool noSettings, textEditor, fileGiven;
    std::string file;
  } cases[] = {
      {"/f=\"/tmp/Apps Dir/Hello.qk\"", false, false, true, "/tmp/Apps Dir/Hello.qk"},
      {"/F=\"/opt/Install/x.qk\" /t", false, true, true, "/opt/Install/x.qk"},
      {"/I /T", true, true, false, ""},
      {"/i", true, false, false, ""},
      {"/F=\"  /tmp/it/ti.qk", false, false, true, "/tmp/it/ti.qk"},
      // Without its quote "/F=" names no file, and its text is searched as
      // the rest of the line is.
      {"/F=/tmp/a.qk", false, true, false, ""},
      {"/F=\"" + longName + "\" /T", false, false, true, longName.substr(0, 255)},
      {"", false, false, false, ""},
  };
  // The command line is printed with each failed check, since the rows have no other name.
  for (const Case& c : cases) {
    const qke_main::TCommandLine got = qke_main::ParseCommandLine(c.line.c_str());
    EXPECT_EQ(c.noSettings, got.NoSettings) << c.line;
    EXPECT_EQ(c.textEditor, got.TextEditor) << c.line;
    EXPECT_EQ(c.fileGiven, got.FileGiven) << c.line;
    EXPECT_EQ(c.file, got.File) << c.line;
  }
}

// The name has a blank, mixed case and a "/t" inside "/tmp", so it shows that a quoted name passes
// through the whole start unchanged and sets neither of the two options.
TEST(CommandLine, AFileNamedWithItsCaseReachesTheWindow) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/f=\"/tmp/Apps Dir/Hello.qk\"")) << host.Error;
  EXPECT_STREQ("/tmp/Apps Dir/Hello.qk", host.IDE->CommandLineFile);
  EXPECT_TRUE(host.IDE->Options & opFileGiven);
  EXPECT_EQ(0u, host.IDE->Options & (opNoSettings | opTextEditor));
  EXPECT_EQ(qke_main::kDefaultPage, host.IDE->ActivePage());
}

}  // namespace startup_tests

namespace startup_tests {

// No application is run here. The run bit is set by hand, which is enough for the close request to
// be refused.
TEST(Closing, AWindowWithARunningApplicationWarnsAndStaysOpen) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  CcomIDE* ide = host.IDE;
  // As while an application runs, with "stop on quit" off.
  ide->RunState |= rsRunning;
  ide->Options &= ~opStopOnQuit;
  host.BeginCapture();
  // The request is handled while the host settles, so the capture has to be open before it is made
  // and is read after Settle.
  ide->MakeEvent(vcore::evSettings, qke_main::kCloseRequestCode);
  host.Settle();
  const std::string said = host.EndCapture();
  // The two halves of the message are looked for separately, so the test does not depend on what
  // stands between them.
  EXPECT_NE(std::string::npos, said.find("Aplikace běží,")) << said;
  EXPECT_NE(std::string::npos, said.find("nejdříve je nutné ji zastavit.")) << said;
  EXPECT_EQ(0u, ide->RunState & rsDestroying);
  EXPECT_EQ(static_cast<qk_main::CIDE*>(ide), qk_main::PIDE);
  // A refused request must leave nothing pending, or the window could still close later.
  EXPECT_EQ(0u, ide->PendingActions);
  // The Exit command asks the same.
  host.BeginCapture();
  ide->PostCommand(cmExit, 0);
  host.Settle();
  // This is a second capture, so the warning from the first request cannot satisfy the check.
  EXPECT_NE(std::string::npos, host.EndCapture().find("Aplikace běží,"));
  EXPECT_EQ(0u, ide->RunState & rsDestroying);
}

TEST(Closing, AStoppedWindowClosesAndClearsTheCoresPointer) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  host.IDE->PostCommand(cmExit, 0);
  host.Settle();
  // The window is read after its exit, so the object has to outlive its closing for as long as the
  // host keeps it. The two globals are cleared by then, without a call to Stop.
  EXPECT_TRUE(host.IDE->RunState & rsDestroying);
  EXPECT_EQ(nullptr, qk_main::PIDE);
  EXPECT_EQ(nullptr, TheIDE);
  // Exit while the option says Exit does not close: nothing.
}

// An edited source is not dropped without the question: Cancel keeps the
// window, No closes it and leaves the file as it was, Yes saves first.
TEST(Closing, AnEditedSourceIsAskedForAndCancelKeepsTheWindow) {
  const struct {
    const char* answer;
    bool closes;
    bool saved;
  } cases[] = {{"cancel", false, false}, {"no", true, false}, {"yes", true, true}};
  // Each answer gets a host and a file copy of its own, because an earlier case may have closed
  // the window or saved the file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ide_test::CIDEHost host;
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    CcomIDE* ide = host.IDE;
    const std::filesystem::path hello = host.CopyExample("hello/hello.qk");
    ASSERT_EQ(0u, ide->FileServices->OpenFile(kDialogOpenFlags, ide, nullptr, nullptr, hello.c_str()));
    // The text is read before the key is typed, as it is what the file must still hold after
    // "cancel" and "no".
    const std::string original = ide_test::ReadFile(hello);
    vtest::KeyPress(ide, 'X', 'x');
    vtest::KeyRelease(ide, 'X', 'x');
    host.Settle();
    // If the key had not reached the editor there would be no question to answer, and the case
    // would prove nothing.
    ASSERT_FALSE(ide->State & stSourceSaved);
    // The answer is laid ready before the close request, since the box opens while that request is
    // being handled.
    host.ScriptMessageBoxes({c.answer});
    host.BeginCapture();
    ide->MakeEvent(vcore::evSettings, qke_main::kCloseRequestCode);
    host.Settle();
    const std::string said = host.EndCapture();
    EXPECT_NE(std::string::npos, said.find("hello.qk")) << said;
    EXPECT_EQ(c.closes, (ide->RunState & rsDestroying) != 0);
    // The letter is typed at the start of the text, so a saved file is "x" followed by the
    // original.
    EXPECT_EQ(c.saved ? "x" + original : original, ide_test::ReadFile(hello));
    if (!c.closes) {
      EXPECT_EQ(static_cast<qk_main::CIDE*>(ide), qk_main::PIDE);
    }
  }
}

// A rescan in text mode leaves the text page and its compiler usable: a
// compile afterwards reads the instruments with the rescanned classes.
TEST(Managers, ARescanInTextModeLeavesTheTextPageReadyToCompile) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  CcomIDE* ide = host.IDE;
  host.OpenThroughDialog(host.CopyFixture("panel.qk"));
  // F7; the message view's text.
  auto compile = [&] {
    // One "ok" is laid ready per compile, for the message box it ends with.
    host.ScriptMessageBoxes({"ok"});
    vtest::KeyPress(ide, vcore::VK_F7, 0);
    vtest::KeyRelease(ide, vcore::VK_F7, 0);
    host.Settle();
    const char* chars = nullptr;
    qk::DWORD length = 0;
    ide->MessageView->GetTextBlock(chars, length);
    // A null text becomes an empty one first, because a std::string must not be built from a null
    // pointer.
    return w32::Cp1250ToUtf8(std::string(chars != nullptr ? chars : "", length));
  };
  ASSERT_NE(std::string::npos, compile().find("Úspěšně přeloženo."));
  // Emptied so that the success message of the first compile cannot be taken for that of the
  // second.
  ide->MessageView->Clear();
  ide->PostCommand(cmReconfigureInstruments, 0);
  host.Settle();
  EXPECT_TRUE(ide->TextMode());
  EXPECT_NE(nullptr, qk_main::PInstrumentManager);
  const std::string said = compile();
  EXPECT_NE(std::string::npos, said.find("Úspěšně přeloženo.")) << said;
}

TEST(Managers, TheReconfigureCommandRescansAndKeepsTheWindowsMenuStates) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  host.IDE->AddRecentFile("/tmp/one.qk");
  // Stop has to be disabled before the rescan, or finding it disabled afterwards would not show
  // that the state was kept.
  ASSERT_FALSE(host.IDE->WindowMenu->IsEnabled(cmStop));
  host.IDE->PostCommand(cmReconfigureInstruments, 0);
  host.Settle();
  EXPECT_NE(nullptr, qk_main::PInstrumentManager);
  EXPECT_EQ(static_cast<qk_main::CIDE*>(host.IDE), qk_main::PIDE);
  EXPECT_FALSE(host.IDE->WindowMenu->IsEnabled(cmStop));
  ASSERT_NE(nullptr, host.IDE->ExitInWindow.Menu);
  // The window remembers the place of its Exit entry as a menu and an index. After the rescan that
  // pair must still lead to the Exit command, not to a neighbour.
  EXPECT_EQ(cmExit, host.IDE->ExitInWindow.Menu->Items()[host.IDE->ExitInWindow.Index].Command);
  EXPECT_TRUE(host.IDE->State & stPaletteRectPending);
}

TEST(Pictures, TheTextPageAndTheRunningSetEqualTheirGoldens) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/T")) << host.Error;
  ExpectGolden("window_text", host.Picture(), 8, 0.01);
  // The running and stopped sets are applied directly, with no application started, so the menu
  // and tab states and the picture depend on these calls alone.
  host.IDE->ApplyRunningSet();
  EXPECT_FALSE(host.IDE->WindowMenu->IsEnabled(cmRun));
  EXPECT_FALSE(host.IDE->WindowMenu->IsEnabled(cmCompile));
  EXPECT_TRUE(host.IDE->WindowMenu->IsEnabled(cmStop));
  // Tab indexes are one less than page numbers.
  EXPECT_FALSE(host.IDE->Tabs.IsTabEnabled(pgData - 1));
  EXPECT_FALSE(host.IDE->Tabs.IsTabEnabled(pgVisual - 1));
  ExpectGolden("window_running", host.Picture(), 8, 0.01);
  host.IDE->ApplyStoppedSet();
  EXPECT_TRUE(host.IDE->WindowMenu->IsEnabled(cmRun));
  EXPECT_FALSE(host.IDE->WindowMenu->IsEnabled(cmStop));
  EXPECT_FALSE(host.IDE->WindowMenu->IsEnabled(cmRunProject));  // no project marked
  EXPECT_TRUE(host.IDE->Tabs.IsTabEnabled(pgVisual - 1));
}

}  // namespace startup_tests
