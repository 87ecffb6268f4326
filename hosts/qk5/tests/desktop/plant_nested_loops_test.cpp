// The main job's plant (examples/plant) while a person holds a nested loop
// of its windows open, with the real mouse and keyboard: the archiver's
// file box ("Výběr archivního souboru", tab Trend), the data viewer's date
// box ("Počáteční datum a čas", tab Historie, browsing), the generator's
// About box (a message box), the data viewer's pop-up menu (a right click)
// and a drag of the bar of the data viewer's time axis (the left button
// held on it). While each is open the plant goes on at its times: the log gets
// its lines, the archive its rows, each stamped with its own second, and
// the alarm its events (the ramp, 6 s long, raises and ends it every
// period). With any of them open, SIGTERM ends qk5run within two seconds,
// cleanly; in qk5, with the About box open, Shift+F5, the tool bar's stop
// button and the menu item "Zastavit aplikaci" in the environment's window
// each stop the run within two seconds and close the box, and SIGTERM
// ends qk5; Shift+F5 and Alt+R pressed in the file box, the date box, the
// message box or the pop-up menu stop it too.
//
// Where things are (points of the plant's panel): the tabs of its tab
// switch; on Historie the data viewer's browse and clock buttons, the
// middle of its chart and the bar that splits its time axis; on Trend the archiver's folder button; (points of
// the generator's window) its About item.
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frames.h"
#include "history_rows.h"
#include "screen.h"
#include "stacking.h"
#include "testkit/example_files.h"

namespace plant_nested_loops_desktop {

namespace fs = std::filesystem;

constexpr int kTabY = 10, kHistoryTabX = 215, kTrendTabX = 267;
constexpr int kToolY = 37, kClockX = 44, kBrowseX = 69, kButtonHalf = 13;
constexpr int kChartX = 280, kChartY = 130, kSplitX = 480, kSplitY = 200;
constexpr int kFolderX = 24, kFolderY = 333;
// The file box's "Uzavřít" button and, below it, its "Kopírovat..."
// (points of the box).
constexpr int kFileBoxCloseX = 453, kFileBoxCloseY = 77, kFileBoxCopyY = 106;
using desktop_test::kPanelWidth;
constexpr char kFileBox[] = "^Výběr archivního souboru$";
constexpr char kDateBox[] = "^Počáteční datum a čas$";
constexpr char kAboutBox[] = "^Virtuální ovladač$";
constexpr char kLogLine[] = "plant: teplota =";
constexpr char kAlarmRaised[] = "alarm: voda je příliš horká";
constexpr char kAlarmEnded[] = "alarm skončil";
constexpr char kStopped[] = "zastavení projektu";
// What the plant must do while a loop is held: this many log lines and
// archive rows (one a second), and an alarm event (one every 3 s or so).
constexpr std::size_t kHeldSeconds = 4;
constexpr int kHeldWaitMs = 20000;
// A stop ends the run within this (times the time scale).
constexpr int kStopMs = 2000;
constexpr double kSecondsPerDay = 86400.0;

enum class ELoop { FileBox, DateBox, MessageBox, Menu, Drag };

struct TLoopCase {
  ELoop Loop;
  const char* Name;
};
constexpr TLoopCase kLoops[] = {{ELoop::FileBox, "the file box"},
                                {ELoop::DateBox, "the date box"},
                                {ELoop::MessageBox, "the message box"},
                                {ELoop::Menu, "the pop-up menu"},
                                {ELoop::Drag, "the drag of the axis's bar"}};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PlantNestedLoops : public desktop::CDesktopTest {
 protected:
  // A copy of the plant with a ramp of 6 s (an alarm event every few
  // seconds), its history empty.
  fs::path CopyPlant(const std::string& tag) {
    const fs::path app = Folder / ("app_" + tag);
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", app);
    fs::remove(app / "plant.sqlite");
    std::string par = desktop::ReadFileText(app / "plant.par");
    const std::string saw = "SAW_PERIOD  8";
    const auto at = par.find(saw);
    EXPECT_NE(std::string::npos, at);
    if (at != std::string::npos) par.replace(at, saw.size(), "SAW_PERIOD  6");
    std::ofstream(app / "plant.par", std::ios::binary) << par;
    Db = app / "plant.sqlite";
    return app / "plant.qk";
  }
  // The plant run by qk5run, its panel found and the generator's window
  // moved aside from outside (a window manager may keep it elsewhere).
  void StartPlant(const std::string& tag = "qk5run") {
    const fs::path plant = CopyPlant(tag);
    Host = &Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", plant.string()}, {}, tag);
    ASSERT_TRUE(desktop::WaitUntil([&] { return (Panel = FindPanel()) != 0; })) << Host->Err();
    ASSERT_TRUE(Host->WaitOutput(kLogLine)) << Host->Err();
    ASSERT_NO_FATAL_FAILURE(MoveGeneratorAside());
  }
  desktop::TWindow FindPanel() { return desktop_test::FindPlantPanel(X, Host->Pid(), &At); }
  desktop::TWindow Generator() { return desktop_test::FindGenerator(X, Host->Pid()); }
  void MoveGeneratorAside() {
    const desktop::TWindow gen = Generator();
    ASSERT_NE(0u, gen) << "no generator window";
    if (X.IsViewable(gen)) {
      ASSERT_TRUE(X.MoveWindow(gen, At.X + kPanelWidth + 20, At.Y + 400));
    }
  }
  bool Focus(desktop::TWindow w) { return X.Activate(w) && desktop::WaitUntil([&] { return X.FocusedWindow() == w; }); }
  QImage Button(const QImage& screen, int x) const {
    return screen.copy(At.X + x - kButtonHalf, At.Y + kToolY - kButtonHalf, 2 * kButtonHalf, 2 * kButtonHalf);
  }
  // Shows a tab of the panel: true once its picture changed.
  bool ShowTab(int x) {
    if (!Focus(Panel)) return false;
    const QRect below(At.X, At.Y + 30, kPanelWidth, At.Height - 30);
    const QImage before = desktop_test::Shot(X, Folder / "panel.png").copy(below);
    if (!X.Click(At.X + x, At.Y + kTabY)) return false;
    return desktop_test::WaitScreen(X, Folder / "panel.png", [&](const QImage& p) { return p.copy(below) != before; });
  }
  // The data viewer browsing: its browse button pressed, and its clock
  // button enabled by it.
  void Browse() {
    const QImage clockOff = Button(desktop_test::Shot(X, Folder / "browse.png"), kClockX);
    ASSERT_FALSE(clockOff.isNull());
    ASSERT_TRUE(X.Click(At.X + kBrowseX, At.Y + kToolY));
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "browse.png", [&](const QImage& p) {
      return Button(p, kClockX) != clockOff;
    })) << "the clock button is not enabled (browse.png)";
  }

  // Opens the loop on the tab it belongs to and leaves it open; Open
  // names what stays open (0 for the drag, whose loop is the held button).
  void Open(ELoop loop) {
    Shown = 0;
    switch (loop) {
      case ELoop::FileBox:
        ASSERT_TRUE(ShowTab(kTrendTabX));
        ASSERT_TRUE(X.Click(At.X + kFolderX, At.Y + kFolderY));
        Shown = X.WaitWindow(kFileBox, Host->Pid());
        break;
      case ELoop::DateBox:
        ASSERT_TRUE(ShowTab(kHistoryTabX));
        ASSERT_NO_FATAL_FAILURE(Browse());
        ASSERT_TRUE(X.Click(At.X + kClockX, At.Y + kToolY));
        Shown = X.WaitWindow(kDateBox, Host->Pid());
        break;
      case ELoop::MessageBox: {
        const desktop::TWindow gen = Generator();
        ASSERT_NE(0u, gen);
        X.Restore(gen);
        ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(gen) && !X.IsIconic(gen); }));
        // Beside the panel, whose views the later cases use.
        ASSERT_TRUE(X.MoveWindow(gen, At.X + kPanelWidth + 20, At.Y + 400));
        ASSERT_TRUE(X.WaitSteady(gen));
        ASSERT_TRUE(Focus(gen));
        const auto g = X.Geometry(gen);
        ASSERT_TRUE(g);
        ASSERT_TRUE(X.Click(g->X + desktop_test::kGeneratorAboutX, g->Y + desktop_test::kGeneratorAboutY));
        Shown = X.WaitWindow(kAboutBox, Host->Pid());
        break;
      }
      case ELoop::Menu: {
        ASSERT_TRUE(ShowTab(kHistoryTabX));
        const std::vector<desktop::TWindow> before = X.FindWindows(".*", Host->Pid());
        ASSERT_TRUE(X.Click(At.X + kChartX, At.Y + kChartY, 3));
        Shown = X.WaitNewWindow(before, Host->Pid());
        break;
      }
      case ELoop::Drag:
        ASSERT_TRUE(ShowTab(kHistoryTabX));
        X.AfterDoubleClickTime();
        ASSERT_TRUE(X.MoveMouse(At.X + kSplitX, At.Y + kSplitY));
        ASSERT_TRUE(X.ButtonDown());
        Held = true;
        ASSERT_TRUE(X.MoveMouse(At.X + kSplitX - 20, At.Y + kSplitY));
        return;
    }
    X.Screenshot(Folder / "opened.png");
    ASSERT_NE(0u, Shown) << "nothing opened (opened.png)\n" << Host->Err();
  }
  // Whether what Open left open still is.
  bool StillOpen() const { return Shown != 0 ? X.IsViewable(Shown) : Held; }
  // Closes it as a person would: the file box by its "Uzavřít", the
  // message box by Return, the date box and the menu by Escape, the drag
  // by the release of the button.
  void Close(ELoop loop) {
    if (loop == ELoop::Drag) {
      ASSERT_TRUE(X.ButtonUp());
      Held = false;
      return;
    }
    if (loop == ELoop::FileBox) {
      const auto g = X.Geometry(Shown);
      ASSERT_TRUE(g);
      ASSERT_TRUE(X.Click(g->X + kFileBoxCloseX, g->Y + kFileBoxCloseY));
    } else {
      if (loop != ELoop::Menu) {
        ASSERT_TRUE(Focus(Shown));
      }
      ASSERT_TRUE(X.Key(loop == ELoop::MessageBox ? "Return" : "Escape"));
    }
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Shown); })) << "it does not close";
  }

  // The archive's time stamps (seconds), in the order of the rows; none
  // when the file cannot be read at the moment (the plant's write holds it).
  std::optional<std::vector<double>> ArchiveSeconds() const {
    std::vector<std::vector<std::string>> rows;
    std::vector<double> seconds;
    if (!qk5run_test::QueryRows(Db, "SELECT UTC FROM history ORDER BY rowid", rows)) return std::nullopt;
    // The stamp is the day number with its fraction (a suffix after ':').
    for (const auto& row : rows) seconds.push_back(std::strtod(row[0].c_str(), nullptr) * kSecondsPerDay);
    return seconds;
  }
  std::size_t AlarmEvents() const { return Count(Host->Out(), kAlarmRaised) + Count(Host->Out(), kAlarmEnded); }

  // While the loop stays open the plant logs, archives (a row a second,
  // each with its own second) and raises or ends its alarm.
  void ExpectPlantGoesOn(const char* name) {
    const std::size_t lines = Count(Host->Out(), kLogLine), alarms = AlarmEvents();
    // The rows before, from a read that succeeded: a failed one would make
    // them none, and the rows of an earlier run would count as this one's.
    std::optional<std::vector<double>> before;
    ASSERT_TRUE(desktop::WaitUntil([&] { return (before = ArchiveSeconds()).has_value(); }))
        << "the archive cannot be read";
    const std::size_t rows = before->size();
    std::vector<double> seconds = *before;
    const bool went = desktop::WaitUntil(
        [&] {
          if (auto now = ArchiveSeconds()) seconds = std::move(*now);
          return Count(Host->Out(), kLogLine) >= lines + kHeldSeconds && seconds.size() >= rows + kHeldSeconds &&
                 AlarmEvents() > alarms;
        },
        kHeldWaitMs);
    X.Screenshot(Folder / "held.png");
    EXPECT_TRUE(StillOpen()) << name << " closed by itself (held.png)";
    EXPECT_TRUE(went) << "while " << name << " was open the plant stood: " << Count(Host->Out(), kLogLine) - lines
                      << " log lines, " << seconds.size() - rows << " archive rows, " << AlarmEvents() - alarms
                      << " alarm events (held.png)";
    // The rows of the time it was open, each of its own second.
    for (std::size_t i = rows + 1; i < seconds.size(); ++i)
      EXPECT_GE(seconds[i] - seconds[i - 1], 0.5) << "archive rows " << i - 1 << " and " << i << " share a second";
  }

  // Whether the stop's line came after the given sizes of the output.
  bool Stopped(std::size_t out, std::size_t err) const {
    return Host->Out().find(kStopped, out) != std::string::npos || Host->Err().find(kStopped, err) != std::string::npos;
  }
  // SIGTERM to the host: the stop is logged within two seconds, its windows
  // go and it ends cleanly.
  void ExpectSignalEndsTheRun(const char* name) {
    const std::size_t out = Host->Out().size(), err = Host->Err().size();
    Host->Signal(SIGTERM);
    EXPECT_TRUE(desktop::WaitUntil([&] { return Stopped(out, err); }, kStopMs))
        << "SIGTERM with " << name << " open did not stop the run\n" << Host->Out().substr(out);
    EXPECT_TRUE(X.WaitNoWindow(".+", Host->Pid(), desktop::kReactMs)) << name;
    EXPECT_EQ(0, Host->Wait()) << Host->Err();
    if (Held) X.ButtonUp();
    Held = false;
  }

  desktop::CProgram* Host = nullptr;
  desktop::TWindow Panel = 0, Shown = 0;
  desktop::TRect At;
  fs::path Db;
  bool Held = false;
};

TEST_P(PlantNestedLoops, ThePlantGoesOnWhileEachKindOfLoopIsOpen) {
  ASSERT_NO_FATAL_FAILURE(StartPlant());
  for (const TLoopCase& c : kLoops) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(Open(c.Loop));
    ExpectPlantGoesOn(c.Name);
    ASSERT_NO_FATAL_FAILURE(Close(c.Loop));
  }
  ExpectSignalEndsTheRun("nothing");
}

TEST_P(PlantNestedLoops, SigtermEndsTheRunWithEachKindOfLoopOpen) {
  for (const TLoopCase& c : kLoops) {
    SCOPED_TRACE(c.Name);
    ASSERT_NO_FATAL_FAILURE(StartPlant("qk5run_" + std::to_string(static_cast<int>(c.Loop))));
    ASSERT_NO_FATAL_FAILURE(Open(c.Loop));
    ExpectSignalEndsTheRun(c.Name);
  }
}

// The file box's Escape, as a dialog's: it closes the box (its Cancel),
// and the box opens again from its button.
TEST_P(PlantNestedLoops, EscapeClosesTheFileBox) {
  ASSERT_NO_FATAL_FAILURE(StartPlant());
  ASSERT_NO_FATAL_FAILURE(Open(ELoop::FileBox));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      ASSERT_TRUE(X.Click(At.X + kFolderX, At.Y + kFolderY));
      ASSERT_NE(0u, Shown = X.WaitWindow(kFileBox, Host->Pid()));
    }
    ASSERT_TRUE(Focus(Shown));
    ASSERT_TRUE(X.Key("Escape"));
    EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Shown); })) << "Escape does not close the file box";
  }
  ExpectSignalEndsTheRun("nothing");
}

// The generator's window keeps no box, menu or pop-up of the plant behind
// it, though it keeps in front of the panel: moved over the place of the
// archiver's file box, the box opened next is above it and takes the click
// on its "Uzavřít"; the toolkit's save box that the file box's
// "Kopírovat..." opens lies above it, and so does the data viewer's pop-up
// menu opened by a right click beside it; the generator's About box comes
// in front of the panel and takes Return.
TEST_P(PlantNestedLoops, TheGeneratorCoversNoBoxOfThePlant) {
  ASSERT_NO_FATAL_FAILURE(StartPlant());
  ASSERT_NO_FATAL_FAILURE(Open(ELoop::FileBox));
  const auto box = X.Geometry(Shown);
  ASSERT_TRUE(box);
  ASSERT_NO_FATAL_FAILURE(Close(ELoop::FileBox));
  const desktop::TWindow gen = Generator();
  // Moves the generator's top left corner to x, y.
  auto moveGenerator = [&](int x, int y) {
    return X.MoveWindow(gen, x, y) && desktop::WaitUntil([&] {
             const auto g = X.Geometry(gen);
             return g && g->X == x && g->Y == y;
           });
  };
  // Whether w lies above the generator where the two overlap.
  auto aboveGenerator = [&](desktop::TWindow w) {
    const auto a = X.Geometry(w), g = X.Geometry(gen);
    EXPECT_TRUE(a && g && a->X < g->X + g->Width && g->X < a->X + a->Width && a->Y < g->Y + g->Height &&
                g->Y < a->Y + a->Height)
        << "the window does not overlap the generator: " << desktop_test::RectText(a) << " and "
        << desktop_test::RectText(g);
    return desktop::WaitUntil([&] { return desktop_test::Above(X, w, gen); });
  };
  // Its top left corner 100, 40 points before the box's "Uzavřít", the
  // panel's folder button left free.
  const int overX = box->X + kFileBoxCloseX - 100, overY = box->Y + kFileBoxCloseY - 40;
  ASSERT_GT(overX, At.X + kFolderX + kButtonHalf) << "the generator would cover the folder button";
  ASSERT_TRUE(moveGenerator(overX, overY));
  ASSERT_TRUE(Focus(gen));
  ASSERT_TRUE(Focus(Panel));
  ASSERT_TRUE(X.Click(At.X + kFolderX, At.Y + kFolderY));
  ASSERT_NE(0u, Shown = X.WaitWindow(kFileBox, Host->Pid()));
  ASSERT_TRUE(X.WaitSteady(Shown));
  X.Screenshot(Folder / "file_box.png");
  EXPECT_TRUE(aboveGenerator(Shown)) << "the file box opened under the generator (file_box.png)";
  {
    const desktop::TWindow fileBox = Shown;
    const auto at = X.Geometry(fileBox);
    ASSERT_TRUE(at);
    const std::vector<desktop::TWindow> before = X.FindWindows(".*", Host->Pid());
    ASSERT_TRUE(X.Click(at->X + kFileBoxCloseX, at->Y + kFileBoxCopyY));
    const desktop::TWindow save = X.WaitNewWindow(before, Host->Pid());
    ASSERT_NE(0u, save) << "no save box";
    ASSERT_TRUE(X.WaitSteady(save));
    X.Screenshot(Folder / "save_box.png");
    EXPECT_TRUE(aboveGenerator(save)) << "the save box opened under the generator (save_box.png)";
    ASSERT_TRUE(Focus(save));
    ASSERT_TRUE(X.Key("Escape"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(save); })) << "the save box does not close";
    Shown = fileBox;
  }
  ASSERT_NO_FATAL_FAILURE(Close(ELoop::FileBox)) << "the box's button is covered";
  // The pop-up menu, opened once to find its place, opens again with the
  // generator over its right part (the point clicked left free).
  ASSERT_NO_FATAL_FAILURE(Open(ELoop::Menu));
  const auto menu = X.Geometry(Shown);
  ASSERT_TRUE(menu);
  ASSERT_NO_FATAL_FAILURE(Close(ELoop::Menu));
  const int menuGenX = std::max(At.X + kChartX + 20, menu->X + menu->Width / 2);
  ASSERT_LT(menuGenX, menu->X + menu->Width) << "the menu lies left of the point clicked";
  ASSERT_TRUE(moveGenerator(menuGenX, menu->Y + menu->Height / 2));
  ASSERT_TRUE(Focus(Panel));
  const std::vector<desktop::TWindow> before = X.FindWindows(".*", Host->Pid());
  ASSERT_TRUE(X.Click(At.X + kChartX, At.Y + kChartY, 3));
  ASSERT_NE(0u, Shown = X.WaitNewWindow(before, Host->Pid())) << "no pop-up menu";
  ASSERT_TRUE(X.WaitSteady(Shown));
  X.Screenshot(Folder / "menu.png");
  EXPECT_TRUE(aboveGenerator(Shown)) << "the pop-up menu opened under the generator (menu.png)";
  ASSERT_NO_FATAL_FAILURE(Close(ELoop::Menu));
  ASSERT_NO_FATAL_FAILURE(Open(ELoop::MessageBox));
  ASSERT_NO_FATAL_FAILURE(Close(ELoop::MessageBox)) << "the About box does not answer";
  ExpectSignalEndsTheRun("nothing");
}

// The plant run from qk5 (F5 on the text page).
class PlantNestedLoopsInQk5 : public PlantNestedLoops {
 protected:
  void OpenEnvironment() {
    const fs::path plant = CopyPlant("qk5");
    Host = &Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()}, {}, "qk5");
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *Host, Folder, Main, MainAt));
  }
  bool ToMain() {
    X.Restore(Main);
    return desktop::WaitUntil([&] { return X.IsViewable(Main) && !X.IsIconic(Main); }) && Focus(Main);
  }
  void RunPlant() {
    ASSERT_TRUE(desktop_test::WaitRunEnded(X, Main)) << X.WindowName(Main);
    ASSERT_TRUE(ToMain());
    ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, MainAt, Folder));
    ASSERT_TRUE(X.Click(MainAt.X + 600, MainAt.Y + 500));
    const std::size_t out = Host->Out().size();
    ASSERT_TRUE(X.Key("F5"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return Host->Out().find(kLogLine, out) != std::string::npos; }))
        << Host->Err();
    ASSERT_TRUE(desktop::WaitUntil([&] { return (Panel = FindPanel()) != 0; }));
  }
  desktop::TWindow Main = 0;
  desktop::TRect MainAt;
};

// Each way of stopping from the environment's window ends the run with the
// box open (the box answers its cancel), and so does SIGTERM, which ends
// qk5 too.
TEST_P(PlantNestedLoopsInQk5, EveryStopEndsTheRunWithAMessageBoxOpen) {
  enum class EWay { Keys, ToolButton, MenuItem };
  const struct {
    EWay Way;
    const char* Name;
  } ways[] = {{EWay::Keys, "Shift+F5"}, {EWay::ToolButton, "the stop button"}, {EWay::MenuItem, "the menu item"}};
  ASSERT_NO_FATAL_FAILURE(OpenEnvironment());
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    ASSERT_NO_FATAL_FAILURE(RunPlant());
    ASSERT_NO_FATAL_FAILURE(Open(ELoop::MessageBox));
    ExpectPlantGoesOn("the message box");
    ASSERT_TRUE(ToMain());
    if (way.Way == EWay::MenuItem) {
      ASSERT_TRUE(desktop_test::OpenAppMenu(X, MainAt, Folder));
    }
    const std::size_t out = Host->Out().size(), err = Host->Err().size();
    switch (way.Way) {
      case EWay::Keys: ASSERT_TRUE(X.Key("shift+F5")); break;
      case EWay::ToolButton:
        ASSERT_TRUE(X.Click(MainAt.X + desktop_test::kStopToolX, MainAt.Y + desktop_test::kStopToolY));
        break;
      case EWay::MenuItem:
        ASSERT_TRUE(X.Click(MainAt.X + desktop_test::kStopItemX, MainAt.Y + desktop_test::kStopItemY));
        break;
    }
    EXPECT_TRUE(desktop::WaitUntil([&] { return Stopped(out, err); }, kStopMs))
        << way.Name << " with the box open did not stop the run\n" << Host->Out().substr(out);
    EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Shown) && FindPanel() == 0; }, kStopMs))
        << "the box or the panel stays after the stop";
  }
  // Run again, the box open again: SIGTERM ends the run and qk5.
  ASSERT_NO_FATAL_FAILURE(RunPlant());
  ASSERT_NO_FATAL_FAILURE(Open(ELoop::MessageBox));
  ExpectSignalEndsTheRun("the message box");
}

// Shift+F5 and Alt+R pressed while a box or a menu of the plant is open
// and holds the keyboard (the file box, the date box, the generator's
// message box, the pop-up menu) stop the run within two seconds, and what
// was open closes.
TEST_P(PlantNestedLoopsInQk5, TheStopKeysEndTheRunWithAnyBoxOrMenuOpen) {
  const char* const keys[] = {"shift+F5", "alt+r"};
  ASSERT_NO_FATAL_FAILURE(OpenEnvironment());
  for (const TLoopCase& c : kLoops) {
    if (c.Loop == ELoop::Drag) continue;
    for (const char* key : keys) {
      SCOPED_TRACE(std::string(c.Name) + ", " + key);
      ASSERT_NO_FATAL_FAILURE(RunPlant());
      ASSERT_NO_FATAL_FAILURE(MoveGeneratorAside());
      ASSERT_NO_FATAL_FAILURE(Open(c.Loop));
      if (c.Loop != ELoop::Menu) {
        ASSERT_TRUE(Focus(Shown));
      }
      const std::size_t out = Host->Out().size(), err = Host->Err().size();
      ASSERT_TRUE(X.Key(key));
      EXPECT_TRUE(desktop::WaitUntil([&] { return Stopped(out, err); }, kStopMs))
          << key << " with " << c.Name << " open did not stop the run\n" << Host->Out().substr(out);
      EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Shown) && FindPanel() == 0; }, kStopMs))
          << c.Name << " or the panel stays after the stop";
    }
  }
  Host->Signal(SIGTERM);
  EXPECT_EQ(0, Host->Wait()) << Host->Err();
}

QK_DESKTOP_CASES(PlantNestedLoops);
QK_DESKTOP_CASES(PlantNestedLoopsInQk5);

}  // namespace plant_nested_loops_desktop
