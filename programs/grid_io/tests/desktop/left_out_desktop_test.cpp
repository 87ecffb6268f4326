// The editor at a real desktop (label desktop), with and without a window
// manager: sheetwright started on a private X display with a CSV file of
// more rows than the table holds asks its code page (answered by a click
// on OK), then shows the warning box that counts the rows left out (its
// picture taken), which Return closes through the X server; the window
// then shows the file as opened, under its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

class LeftOutDesktop : public desktop::CDesktopTest {};

// The middle of the code-page box's OK button in the box's window.
constexpr int kOkX = 185, kOkY = 37;

TEST_P(LeftOutDesktop, ALongCsvFileOpensWithAWarningOfTheRowsLeftOut) {
  const fs::path file = Folder / "long.csv";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= 8200; ++i) out << i << "\r\n";
  }
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file.string()}, {{"QK_HOME", (Folder / "home").string()}});
  // The code-page question, answered by a click on its OK button (below
  // the box's own caption, at the right of its choices).
  const auto answerCodePage = [&] {
    const desktop::TWindow question = X.WaitWindow("^Konverze", sw.Pid());
    const auto g = question != 0 ? X.Geometry(question) : std::nullopt;
    return g && X.Click(g->X + kOkX, g->Y + kOkY) && X.WaitNoWindow("^Konverze", sw.Pid());
  };
  ASSERT_TRUE(answerCodePage()) << sw.Err();
  // The warning box (the count it shows is the plug-in's, tested beside
  // the CSV reader).
  const desktop::TWindow box = X.WaitWindow("^Upozorn", sw.Pid());
  ASSERT_NE(0u, box) << sw.Err();
  EXPECT_TRUE(X.ScreenshotWindow(box, Folder / "box.png"));
  X.Activate(box);
  ASSERT_TRUE(X.Key("Return"));
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - long\\.csv", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  // Shown in a window, not written to the log as a headless box is.
  EXPECT_EQ(std::string::npos, sw.Err().find("Tabulka")) << sw.Err();
}

QK_DESKTOP_CASES(LeftOutDesktop);

}  // namespace
