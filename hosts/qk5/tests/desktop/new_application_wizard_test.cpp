// The new-application wizard with the real mouse, with and without a
// window manager: qk5 without an application asks what to do, "Vytvořit
// novou aplikaci" is confirmed with a click, and the wizard comes as a
// window of the desktop of its own (not painted into the environment's
// window), which moves by its title bar and keeps its size. Its Next button is clicked through every page, Finish on the
// last one makes the application, and the summary's OK closes the wizard;
// the environment then shows the new application, whose file exists. No
// page's text runs on past the window's right edge. SIGTERM while the
// summary shows ends the environment within the reaction time. By the
// keyboard alone, a folder typed into page 1 that does not exist is made
// only when the user answers Yes to the question "Cílový adresář": No
// makes nothing and keeps page 1.
#include <signal.h>

#include "frames.h"
#include "menus.h"
#include "new_application.h"
#include "screen.h"

namespace new_application_wizard_desktop {

using desktop_test::kSummaryOkX;
using desktop_test::kThinTitleHeight;
using desktop_test::kWizardButtonY;
using desktop_test::kWizardPageH;
using desktop_test::kWizardPageY;
// A row of the text of page 1's folder field, and the field's text columns.
constexpr int kFolderRowY = 336 + kThinTitleHeight, kFolderX0 = 295, kFolderX1 = 400;
// The strip between the groups' right edge and the window's frame that no
// text reaches (a label that ran on past the window would be cut there).
constexpr int kEdgeStripX = 505, kEdgeStripW = 4;

// Whether a row of the page's part has text in the strip.
bool TextAtTheEdge(const QImage& p) {
  for (int y = kWizardPageY; y < kWizardPageY + kWizardPageH; ++y)
    if (desktop_test::TextOnRow(p, y, kEdgeStripX, kEdgeStripX + kEdgeStripW)) return true;
  return false;
}

int Differing(const QImage& a, const QImage& b) { return desktop_test::WizardPageDiffering(a, b); }

class NewApplicationWizard : public desktop::CDesktopTest {
 protected:
  // qk5 started without an application, "Vytvořit novou aplikaci"
  // confirmed in its start box, and the wizard gone through with Next to
  // its summary (Wizard, W).
  void OpenWizard() {
    User = Folder / "user";
    // The projects folder the wizard proposes is there.
    desktop::fs::create_directories(User / desktop_test::kProjectsFolder);
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300"}, {{"HOME", User.string()}});
    ASSERT_NO_FATAL_FAILURE(desktop_test::OpenNewApplicationWizard(X, *Qk5, Folder, Wizard));
  }

  void ToTheSummary() {
    ASSERT_NO_FATAL_FAILURE(OpenWizard());
    const auto w = X.Geometry(Wizard);
    ASSERT_TRUE(w);
    // It moves by its title bar and keeps its size.
    W = *w;
    W.X += 40;
    W.Y += 30;
    ASSERT_TRUE(desktop_test::DragTo(X, Wizard, w->X + 80, desktop_test::ThinTitleY(*w, desktop_test::kThinFrame), 40,
                                     30, W))
        << "by the title bar";
    // Each click on Next (Finish on the last page) shows another page.
    ASSERT_NO_FATAL_FAILURE(desktop_test::WizardToTheSummary(
        X, *Qk5, Wizard, W, Folder, [&](const QImage& page, const desktop::fs::path& file) {
          EXPECT_FALSE(TextAtTheEdge(page)) << "a text runs past the right edge: " << file;
        }));
  }

  desktop::fs::path User;
  desktop::CProgram* Qk5 = nullptr;
  desktop::TWindow Wizard = 0;
  desktop::TRect W;
};

TEST_P(NewApplicationWizard, ItIsGoneThroughWithTheMouseAndItsSummaryCloses) {
  ASSERT_NO_FATAL_FAILURE(ToTheSummary());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_TRUE(X.Click(W.X + kSummaryOkX, W.Y + kWizardButtonY));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Wizard); })) << "the summary does not close";
  EXPECT_NE(0u, X.WaitWindow("Quorvik Lab - .*aplikace\\.qk", qk5.Pid())) << qk5.Err();
  EXPECT_TRUE(desktop::fs::is_regular_file(User / desktop_test::kProjectsFolder / desktop_test::kNewApplicationFile));

  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// A stop signal while the summary shows ends the environment within two
// seconds.
TEST_P(NewApplicationWizard, ASignalDuringTheSummaryEndsTheEnvironment) {
  ASSERT_NO_FATAL_FAILURE(ToTheSummary());
  Qk5->Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow(".+", Qk5->Pid(), desktop::kReactMs)) << "the signal did not end it at once";
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// The folder typed over the proposed one is missing, its parent too: Next
// asks "Cílový adresář"; No makes nothing and page 1 stays, and
// Next asks again; Yes makes the folder with its parent and page 2 shows.
TEST_P(NewApplicationWizard, AMissingFolderIsMadeOnlyWhenTheUserAgrees) {
  ASSERT_NO_FATAL_FAILURE(OpenWizard());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_TRUE(X.Activate(Wizard));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == Wizard; }));
  const desktop::fs::path parent = User / "nove", folder = parent / "aplikace";
  // From Next: Finish, the application's kind, the file name, the folder.
  ASSERT_TRUE(X.Key("Tab Tab Tab Tab"));
  ASSERT_TRUE(X.Key("End shift+Home BackSpace"));
  ASSERT_TRUE(X.Type(folder.string()));
  QImage typed;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    typed = desktop_test::SettledWindow(X, Wizard, Folder / "typed.png");
    return !typed.isNull() && desktop_test::TextOnRow(typed, kFolderRowY, kFolderX0, kFolderX1);
  })) << "the folder field took no text: see typed.png";
  // Presses Next by keys, waits for the question and answers it by keys;
  // the wizard then has the keyboard again, on Next.
  auto answer = [&](const std::string& toNext, const std::string& keys, const std::string& shot) {
    const std::vector<desktop::TWindow> before = desktop_test::WindowsOf(X, qk5.Pid());
    ASSERT_TRUE(X.Key(toNext));
    const desktop::TWindow box = X.WaitNewWindow(before, qk5.Pid());
    ASSERT_NE(0u, box) << "Next asked nothing before making " << folder << "\n" << qk5.Err();
    ASSERT_TRUE(X.WaitSteady(box));
    X.ScreenshotWindow(box, Folder / (shot + ".png"));
    EXPECT_EQ("Cílový adresář", X.WindowName(box));
    EXPECT_FALSE(desktop::fs::exists(parent)) << "made before the answer";
    ASSERT_TRUE(X.Key(keys));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "the question stays";
  };
  // Shift+Tab from the folder back to Next (past the file name, the
  // application's kind and Finish), which Space presses.
  const std::string first = "shift+Tab shift+Tab shift+Tab shift+Tab space";
  for (const std::string& toNext : {first, std::string("space")}) {
    ASSERT_NO_FATAL_FAILURE(answer(toNext, "Escape", "asked"));  // No
    EXPECT_FALSE(desktop::fs::exists(parent));
    // Page 1 stays, with the folder typed.
    EXPECT_TRUE(desktop::Never([&] {
      const QImage now = desktop_test::SettledWindow(X, Wizard, Folder / "after_no.png");
      return !now.isNull() && Differing(now, typed) > 500;
    }, 1000)) << "No left page 1: see after_no.png";
    EXPECT_TRUE(X.IsViewable(Wizard));
  }
  ASSERT_NO_FATAL_FAILURE(answer("space", "Return", "asked_yes"));  // Yes, the box's default
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop::fs::is_directory(folder); })) << qk5.Err();
  EXPECT_TRUE(desktop::WaitUntil([&] {
    const QImage now = desktop_test::SettledWindow(X, Wizard, Folder / "page_2.png");
    return !now.isNull() && Differing(now, typed) > 500;
  })) << "Yes did not show page 2: see page_2.png";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(NewApplicationWizard);

}  // namespace new_application_wizard_desktop
