// The driver file chooser over a temporary folder with a.dmf, b.dmf, c.par
// and a folder named d.dmf: the listing and its picture, leaving a changed
// text (cancel, yes, accept, close), the start folder of an empty name, the
// stored rectangle and ratio, a file that cannot be read, and the path
// label shortened and grown back.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "dv_note/textview.h"
#include "qk_di/driver_file.h"
#include "qk_tool/ide_settings.h"
#include "rtbase/redir.h"
#include "views/vdlg.h"
#include "views/vtest.h"

namespace driver_file_tests {

using qk::DWORD;
namespace fs = std::filesystem;

// Tests share a compiler host, a folder of sample files and scripted answers. The helpers hand
// events straight to a browser; the tests that run the chooser itself do so through RunWithSteps,
// because that call returns only when its window closes.
class DriverFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary home comes before the host, and TearDown drops them in the opposite order, so
    // the host starts and ends while that home exists.
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_driver_file_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    // The test's name is part of the folder's name, so two tests under the same temporary
    // directory do not share files.
    dir = fs::path(::testing::TempDir()) /
          ("qk_di_driver_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    // This makes the parent folder too. d.dmf is a directory with the extension of a map file, so
    // a listing that looked at names alone would show it.
    fs::create_directories(dir / "d.dmf");
    Write("a.dmf", "begin\n  1 real input\nend\n");
    Write("b.dmf", "begin\n  2 real output\nend\n");
    Write("c.par", "speed = 9600\n");
    // The path lies beside the folder, not in it, so remove_all(dir) does not reach it and
    // TearDown removes it on its own. Removing a file that was never made is no error.
    answers = dir.string() + ".answers";
    setenv("QK_DIALOG_ANSWERS", answers.c_str(), 1);
  }
  // The environment belongs to the whole process, so a script left set here would still be there
  // for the next test.
  void TearDown() override {
    unsetenv("QK_DIALOG_ANSWERS");
    unsetenv("QK_MSGBOX_ANSWERS");
    fs::remove(answers);
    fs::remove_all(dir);
    host.reset();
    home_.reset();
  }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk when the
  // call returns. An existing file is replaced.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  std::string Read(const std::string& name) { return di_host::ReadFile((dir / name).string()); }
  // The answers of the next message boxes ("yes,no,cancel").
  static void MessageAnswers(const char* script) { setenv("QK_MSGBOX_ANSWERS", script, 1); }
  // A browser in the background, not run.
  std::unique_ptr<qk_didrv::CDriverFileBrowser, void (*)(qk_didrv::CDriverFileBrowser*)> Browser(
      const std::string& name, bool map = true) {
    // The deleter undoes these steps: Forget, Done, then delete. A test's local pointer ends
    // before TearDown runs, so the browser is gone before the host whose redirection it uses.
    auto* b = new qk_didrv::CDriverFileBrowser;
    b->Init(vcore::TRect{20, 20, 600, 400}, &host->compiler->Redirection, map, name);
    view::PBackground->Register(b);
    return {b, [](qk_didrv::CDriverFileBrowser* p) {
              view::PBackground->Forget(p);
              p->Done();
              delete p;
            }};
  }
  std::vector<std::string> Listed(qk_didrv::CDriverFileBrowser& b) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= b.fileList.Count(); ++i) out.push_back(b.fileList.GetString(i));
    return out;
  }
  // The list's selection moved to an item, as a click reports it.
  void Choose(qk_didrv::CDriverFileBrowser& b, const std::string& name) {
    // Items count from 1 up to and including Count(). A name that is not listed leaves the
    // selection where it was, yet the event is still sent.
    for (std::int32_t i = 1; i <= b.fileList.Count(); ++i)
      if (b.fileList.GetString(i) == name) b.fileList.SetSelIndex(i);
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcont::ncSelectionMoved;
    ev.Data = &b.fileList;
    b.ReceiveEvent(&ev);
  }
  // Types a text into the text view as the keyboard does.
  static void Change(qk_didrv::CDriverFileBrowser& b, const std::string& text) {
    b.textView->Select();
    // A failed assertion leaves only this helper; the calling test goes on with the text
    // unchanged.
    ASSERT_TRUE(static_cast<view::CView*>(b.textView)->IsSelected());
    for (char c : text) {
      vcore::TEvent ev;
      ev.Kind = vcore::evKeyDown;
      // A newline becomes the return key with '\r'. Any other character goes out under the key 'A'
      // with its own code as the second part, so ';' is MakeKeyCode('A', ';').
      ev.Code = c == '\n' ? vcore::MakeKeyCode(vcore::VK_RETURN, '\r') : vcore::MakeKeyCode('A', std::uint8_t(c));
      ev.Target = b.textView;
      b.textView->ReceiveEvent(&ev);
    }
  }
  // A command of the browser's tool box.
  static void Command(qk_didrv::CDriverFileBrowser& b, std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = code;
    b.ReceiveEvent(&ev);
  }
  // A written path (separators '\\') with '/'.
  static std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  std::string Selected(qk_didrv::CDriverFileBrowser& b) { return b.fileList.GetString(b.fileList.GetSelIndex()); }

  // Declared before host, so the host is destroyed first even without the resets in TearDown.
  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  fs::path dir;
  std::string answers;
};

TEST_F(DriverFile, TheBrowserListsTheMapFilesAndShowsTheChosenOne) {
  auto b = Browser((dir / "a.dmf").string());
  // c.par is left out for its extension and d.dmf because it is a folder.
  EXPECT_EQ((std::vector<std::string>{"a.dmf", "b.dmf"}), Listed(*b));
  EXPECT_EQ("a.dmf", b->file);
  EXPECT_EQ("a.dmf", Selected(*b));
  EXPECT_EQ("Výběr mapovacího souboru", di_tests::Utf8(b->WinTitle()));
  EXPECT_NE(nullptr, b->textView->FriendToolBox->FindTool(qk_didrv::cmAcceptFile));
  EXPECT_NE(nullptr, b->textView->FriendToolBox->FindTool(vcore::cmClose));
  EXPECT_EQ(nullptr, b->textView->FriendToolBox->FindTool(vdata::cmFileNew));
  EXPECT_EQ(nullptr, b->textView->FriendToolBox->FindTool(vdata::cmFileOpen));
  EXPECT_NE(nullptr, b->textView->FriendToolBox->FindTool(vdata::cmFileSave));
  ExpectGolden("driver_browser", vtest::WindowImage(b.get()));
  auto p = Browser((dir / "c.par").string(), false);
  EXPECT_EQ((std::vector<std::string>{"c.par"}), Listed(*p));
}

TEST_F(DriverFile, AChangedTextIsSavedOrKeptAsTheUserAnswers) {
  auto b = Browser((dir / "a.dmf").string());
  Change(*b, "; note\n");
  // The script must be set before Choose, because the question is asked and answered inside that
  // call.
  MessageAnswers("cancel");
  Choose(*b, "b.dmf");
  EXPECT_EQ("a.dmf", b->file);
  // Choose had already moved the selection to b.dmf, so after a cancel the list has to be set back
  // as well as the file kept.
  EXPECT_EQ("a.dmf", Selected(*b));
  EXPECT_EQ(std::string::npos, Read("a.dmf").find("; note"));
  MessageAnswers("yes");
  Choose(*b, "b.dmf");
  EXPECT_EQ("b.dmf", b->file);
  EXPECT_NE(std::string::npos, Read("a.dmf").find("; note"));
  // Accept saves without asking and gives the path.
  b.reset();
  MessageAnswers("");
  std::string chosen = (dir / "b.dmf").string();
  // The chooser blocks until it is closed, so the typing and the accept command run as a step once
  // the last function finds its window. The first browser is released beforehand, as OpenWindow
  // looks for a window by type and must not find that one.
  const std::size_t steps = vtest::RunWithSteps(
      [&] { EXPECT_TRUE(qk_didrv::ChooseDriverFile(nullptr, &host->compiler->Redirection, {10, 10, 500, 300}, true,
                                                   chosen)); },
      {[&] {
         auto* open = vtest::OpenWindow<qk_didrv::CDriverFileBrowser>();
         Change(*open, "; more\n");
         Command(*open, qk_didrv::cmAcceptFile);
       }},
      [] { return vtest::OpenWindow<qk_didrv::CDriverFileBrowser>() != nullptr; });
  // A count of 1 proves that the step ran; had the chooser never opened, the checks on the saved
  // file would be blamed on the wrong thing.
  EXPECT_EQ(1u, steps);
  EXPECT_EQ((dir / "b.dmf").string(), Slashed(chosen));
  EXPECT_NE(std::string::npos, Read("b.dmf").find("; more"));
  // Close asks: cancel stays open, no closes without saving.
  MessageAnswers("cancel,no");
  // It starts as false, so the test also fails when the second step is never reached.
  bool stayed = false;
  std::string untouched = (dir / "a.dmf").string();
  vtest::RunWithSteps(
      [&] { EXPECT_FALSE(qk_didrv::ChooseDriverFile(nullptr, &host->compiler->Redirection, {10, 10, 500, 300}, true,
                                                    untouched)); },
      {[&] {
         auto* open = vtest::OpenWindow<qk_didrv::CDriverFileBrowser>();
         Change(*open, "; dropped\n");
         Command(*open, vcore::cmClose);
       },
       [&] {
         // The first close took the answer "cancel", so the window must still be open. The second
         // close takes "no" and ends the chooser.
         stayed = vtest::OpenWindow<qk_didrv::CDriverFileBrowser>() != nullptr;
         Command(*vtest::OpenWindow<qk_didrv::CDriverFileBrowser>(), vcore::cmClose);
       }},
      [] { return vtest::OpenWindow<qk_didrv::CDriverFileBrowser>() != nullptr; });
  EXPECT_TRUE(stayed);
  // a.dmf already holds "; note" from the first part, so this part types a text of its own to look
  // for.
  EXPECT_EQ(std::string::npos, Read("a.dmf").find("; dropped"));
}

TEST_F(DriverFile, TheFileBoxOpensTheBrowserOnItsButtonAndItsKeyAndTakesTheChosenFile) {
  // With full paths on, the box's text can be compared with the whole path of the chosen file.
  host->compiler->Flags |= qk_comp::kModeFullPaths;
  vwin::CWindow win;
  win.Init(vcore::TRect{0, 0, 320, 60}, vwin::wsFrame, "");
  host->edit.Background().Register(&win);
  qk_didrv::CDriverFileBox box;
  box.Init({4, 4, 300, 0}, host->compiler, (dir / "a.dmf").string(), true);
  win.Register(&box);
  EXPECT_EQ(qk_sdiv::kPathButtonWidth, box.Buttons.at(0)->Rect.w);
  EXPECT_EQ(qk_didrv::cmBrowseDriverFile, box.Buttons.at(0)->Command);
  struct Way {
    bool key;
    const char* shown;  // the box's file, opened by the browser
    const char* pick;
  } const ways[] = {{false, "a.dmf", "b.dmf"}, {true, "b.dmf", "a.dmf"}};
  // The rounds depend on each other: the first leaves b.dmf in the box, and the second expects the
  // browser to open on it. Swapping the rows would break both.
  for (const Way& way : ways) {
    vtest::RunWithSteps(
        [&] {
          vcore::TEvent ev;
          ev.Kind = way.key ? vcore::evKeyDown : vcore::evCommand;
          ev.Code = way.key ? vcore::kcBrowseKey : qk_didrv::cmBrowseDriverFile;
          box.ReceiveEvent(&ev);
        },
        {[&] {
          auto* open = vtest::OpenWindow<qk_didrv::CDriverFileBrowser>();
          EXPECT_EQ(way.shown, open->file);
          // Placed under the box.
          std::int32_t x = 0, y = box.Rect.h;
          // The point (0, height) in the box's own coordinates is its lower left corner. The call
          // converts both values in place, and y must equal the top of the browser.
          box.ConvertToAbs(x, y);
          EXPECT_EQ(y, open->Rect.y);
          Choose(*open, way.pick);
          Command(*open, qk_didrv::cmAcceptFile);
        }},
        [] { return vtest::OpenWindow<qk_didrv::CDriverFileBrowser>() != nullptr; });
    EXPECT_EQ((dir / way.pick).string(), Slashed(box.Text())) << way.key;
  }
  host->compiler->Flags &= ~qk_comp::kModeFullPaths;
  win.Forget(&box);
  win.Done();
}

TEST_F(DriverFile, AnEmptyNameListsTheFolderTheRedirectionGivesNewMapFiles) {
  char where[260] = {};
  // The length 259 leaves the last of the 260 bytes as the closing zero.
  host->compiler->Redirection.Resolve(5, "*.dmf", 259, where);
  const std::string target = fs::path(Slashed(where)).parent_path().string();
  // Without this check an empty target would equal an empty directory, and the comparison below
  // would prove nothing.
  ASSERT_NE("", target);
  auto b = Browser("");
  EXPECT_EQ(target, fs::path(Slashed(b->directory)).string());
  EXPECT_EQ("", b->file);
  EXPECT_NE(nullptr, b.get());
}

TEST_F(DriverFile, TheRectangleAndRatioAreKeptForTheNextOpening) {
  std::string name = (dir / "a.dmf").string();
  vtest::RunWithSteps(
      [&] { qk_didrv::ChooseDriverFile(nullptr, &host->compiler->Redirection, {10, 10, 500, 300}, true, name); },
      {[&] {
         auto* open = vtest::OpenWindow<qk_didrv::CDriverFileBrowser>();
         open->NewRect({40, 50, 520, 330});
         // Half of the width that remains beside the bar should give a ratio of 0.5; the tolerance
         // of 0.02 below leaves room for whole pixels.
         open->splitter.SetSplit((open->splitter.Rect.w - open->splitter.BarThickness) / 2);
         Command(*open, vcore::cmClose);
       }},
      [] { return vtest::OpenWindow<qk_didrv::CDriverFileBrowser>() != nullptr; });
  auto again = Browser((dir / "a.dmf").string());
  // Browser asks for 600 by 400, so a size of 520 by 330 can come only from the stored rectangle.
  EXPECT_EQ(520, again->Rect.w);
  EXPECT_EQ(330, again->Rect.h);
  EXPECT_NEAR(0.5, again->splitter.Ratio, 0.02);
}

TEST_F(DriverFile, AFileThatCannotBeReadIsReportedAndThePreviousOneStays) {
  auto b = Browser((dir / "a.dmf").string());
  // Listed, then gone before it is chosen.
  fs::remove(dir / "b.dmf");
  // The list was filled while b.dmf still existed, so Choose finds the name there and the failure
  // comes from reading the file.
  testing::internal::CaptureStderr();
  Choose(*b, "b.dmf");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("b.dmf")) << log;
  EXPECT_EQ("a.dmf", b->file);
  EXPECT_EQ("a.dmf", Selected(*b));
}

TEST_F(DriverFile, ALongCaptionEndsInDotsAndGrowsBackWhenWidened) {
  vwin::CWindow win;
  win.Init(vcore::TRect{0, 0, 320, 60}, vwin::wsFrame, "");
  host->edit.Background().Register(&win);
  qk_didrv::CPathLabel label;
  label.Init({4, 4, 120, 0}, "/srv/quorvik/projects/plant/drivers/maps/narrow.dmf");
  win.Register(&label);
  // The size is unsigned, so with fewer than three characters the subtraction below would wrap
  // round to a huge position.
  ASSERT_LT(3u, label.shown.size());
  EXPECT_EQ("...", label.shown.substr(label.shown.size() - 3));
  // Position 0 means that the text before the dots is the unchanged start of the caption.
  EXPECT_EQ(0u, label.caption.find(label.shown.substr(0, label.shown.size() - 3)));
  ExpectGolden("path_label_narrow", vtest::WindowImage(&win));
  // The caption stays whole while shown is cut, which is why widening can bring the full text
  // back.
  label.NewRect({4, 4, 300, label.Rect.h});
  EXPECT_EQ(label.caption, label.shown);
  ExpectGolden("path_label_wide", vtest::WindowImage(&win));
  // Two pixels have no room even for the dots, and the label then shows nothing.
  label.NewRect({4, 4, 2, label.Rect.h});
  EXPECT_EQ("", label.shown);
  win.Forget(&label);
  win.Done();
}

}  // namespace driver_file_tests
