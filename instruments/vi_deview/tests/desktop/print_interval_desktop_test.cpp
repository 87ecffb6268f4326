// The data viewer's printing at a real desktop, with and without a window
// manager. The runtime host runs the fixture viewer_print.qk, whose chart
// asks for the interval when a print starts.
// Ctrl+P on the chart opens the time interval dialog over the viewer,
// every one of its fields painted; Escape ends the print with nothing
// printed; then, in a second print, keys in the "Od" box move its year
// past the end, which leaves the interval at the last second, and Return
// prints a chart of that second: its time axis, read back from the
// printed file (the framework's PDF) with pdftotext, spans no more. And
// viewer_table_print.qk, a table that Ctrl+P prints when clicked into.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "pdf_text.h"
#include "pictures.h"

namespace print_interval_desktop {

namespace fs = std::filesystem;

constexpr int kPanelWidth = 480, kPanelHeight = 320;
// The dialog's title.
constexpr char kDialogName[] = "Časový interval";

// The seconds of the day of the printed time axis's labels (the lines
// that are a time alone), in the order printed.
std::vector<int> AxisSeconds(const std::string& text) {
  static const std::regex time("^([0-9]{2}):([0-9]{2}):([0-9]{2})$");
  std::istringstream in(text);
  std::vector<int> seconds;
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, m, time)) seconds.push_back(std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]));
  return seconds;
}

class PrintIntervalDesktop : public desktop::CDesktopTest {
 protected:
  static std::string Log(const desktop::CProgram& run) { return run.Out() + run.Err(); }
  static std::size_t Steps(const desktop::CProgram& run) {
    const std::string log = Log(run);
    std::size_t n = 0;
    for (std::size_t at = log.find("step "); at != std::string::npos; at = log.find("step ", at + 1)) ++n;
    return n;
  }
  // Ctrl+P on the chart; the dialog's window, active.
  desktop::TWindow OpenDialog(const desktop::CProgram& run, desktop::TWindow panel, const desktop::TRect& at) {
    EXPECT_TRUE(X.Activate(panel));
    EXPECT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == panel; }, 10000));
    EXPECT_TRUE(X.Click(at.X + kPanelWidth / 2, at.Y + kPanelHeight / 2));
    X.AfterDoubleClickTime();
    EXPECT_TRUE(X.Key("ctrl+p"));
    const desktop::TWindow d = X.WaitWindow(kDialogName, run.Pid());
    if (d == 0) return 0;
    EXPECT_TRUE(X.Activate(d));
    EXPECT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
    return d;
  }
};

TEST_P(PrintIntervalDesktop, TheIntervalChosenByKeysIsPrinted) {
  const fs::path app = Folder / "app" / "viewer_print.qk";
  fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary) << desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "desktop" / "viewer_print.qk");
  const fs::path pdf = Folder / "print.pdf";
  desktop::CProgram& run =
      Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}, {"QK_PRINT_FILE", pdf.string()}});
  desktop::TRect at;
  desktop::TWindow panel = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelWidth && g->Height == kPanelHeight) {
        at = *g;
        panel = w;
        return true;
      }
    }
    return false;
  })) << Log(run);
  // Some seconds of values archived.
  ASSERT_TRUE(desktop::WaitUntil([&] { return Steps(run) >= 12; })) << Log(run);

  // The dialog over the viewer, with its labels, boxes and buttons drawn:
  // a picture of light boxes and dark text, not one colour.
  desktop::TWindow d = OpenDialog(run, panel, at);
  ASSERT_NE(0u, d) << "Ctrl+P opened no dialog\n" << Log(run);
  const auto g = X.Geometry(d);
  ASSERT_TRUE(g.has_value());
  EXPECT_LT(std::abs((g->X + g->Width / 2) - (at.X + kPanelWidth / 2)), kPanelWidth / 2) << "over the viewer";
  const QImage shown = desktop_test::SettledWindow(X, d, Folder / "dialog.png");
  ASSERT_FALSE(shown.isNull());
  int white = 0, dark = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const int grey = qGray(shown.pixel(x, y));
      white += grey > 245 ? 1 : 0;
      dark += grey < 60 ? 1 : 0;
    }
  EXPECT_GT(white, shown.width() * shown.height() / 10) << "the two boxes (dialog.png)";
  EXPECT_GT(dark, 200) << "the labels, the times and the buttons' texts (dialog.png)";

  // Escape: the print ends, nothing printed.
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.WaitNoWindow(kDialogName, run.Pid())) << Log(run);
  EXPECT_TRUE(desktop::Never([&] { return fs::exists(pdf); }, 2000)) << "a cancelled print printed";

  // Again: the year of "Od" (day, month, year, then the time) stepped up
  // runs past the end and takes it (the hour would wrap to 0 of the same
  // day at 23 o'clock); OK prints the last second alone: the axis's first
  // and last labels lie a second or two apart (the chart's one-minute
  // window would span 60).
  d = OpenDialog(run, panel, at);
  ASSERT_NE(0u, d) << "no second print\n" << Log(run);
  ASSERT_TRUE(X.Key("Home"));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(X.Key("Right"));
  ASSERT_TRUE(X.Key("Up"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow(kDialogName, run.Pid())) << Log(run);
  std::string text;
  std::vector<int> seconds;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    text = PdfText(pdf.string());
    seconds = AxisSeconds(text);
    return seconds.size() >= 2;
  })) << "nothing printed\n" << text << Log(run);
  const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
  EXPECT_LE(*high - *low, 2) << text;

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

// The values the runtime host logged as its steps, in order.
std::vector<double> StepValues(const std::string& log) {
  static const std::regex step("step +([0-9.]+)");
  std::vector<double> values;
  for (std::sregex_iterator it(log.begin(), log.end(), step), end; it != end; ++it) values.push_back(std::stod((*it)[1]));
  return values;
}

// The numbers of a printed table: its lines that are a number alone.
std::vector<double> PrintedNumbers(const std::string& text) {
  static const std::regex number("^-?[0-9]+[.,][0-9]+$");
  std::istringstream in(text);
  std::vector<double> values;
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, number)) {
      std::replace(line.begin(), line.end(), ',', '.');
      values.push_back(std::stod(line));
    }
  return values;
}

// Ctrl+P on a viewer's table, clicked into as a person does, prints it:
// one page of the default interval, ending with the newest values of the
// history, at least those archived before the key.
TEST_P(PrintIntervalDesktop, CtrlPOnTheTablePrintsItsNewestRows) {
  const fs::path app = Folder / "app" / "viewer_table_print.qk";
  fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary)
      << desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "desktop" / "viewer_table_print.qk");
  const fs::path pdf = Folder / "print.pdf";
  desktop::CProgram& run =
      Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}, {"QK_PRINT_FILE", pdf.string()}});
  desktop::TRect at;
  desktop::TWindow panel = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelWidth && g->Height == kPanelHeight) {
        at = *g;
        panel = w;
        return true;
      }
    }
    return false;
  })) << Log(run);
  ASSERT_TRUE(desktop::WaitUntil([&] { return Steps(run) >= 8; })) << Log(run);
  ASSERT_TRUE(X.Activate(panel));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == panel; }, 10000));
  ASSERT_TRUE(X.Click(at.X + kPanelWidth / 2, at.Y + kPanelHeight / 2));
  X.AfterDoubleClickTime();
  const std::vector<double> before = StepValues(Log(run));
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(X.Key("ctrl+p"));
  std::string text;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    text = PdfText(pdf.string());
    return !PrintedNumbers(text).empty();
  })) << "Ctrl+P printed nothing\n" << Log(run);
  const std::vector<double> printed = PrintedNumbers(text);
  EXPECT_GE(*std::max_element(printed.begin(), printed.end()), before.back()) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(PrintIntervalDesktop);

}  // namespace print_interval_desktop
