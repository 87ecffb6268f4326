// The knob's value field with the real mouse and keyboard, with and
// without a window manager: qk5run on an application whose knob (content
// max, two decimals) sets a variable that a sequencer writes to the log.
// A double click on the field's number selects it and typed digits take
// its place; Ctrl+A selects the whole field and typed digits take its
// place again; each confirmed with Return reaches the variable. A field
// that selected nothing would append the digits to the old number, which
// the knob reads back as the old value. A refused entry changes nothing
// and says why: the field emptied, letters typed or a value over the
// range, each confirmed with Return, keep the setpoint at its value and
// show a box titled with the reason, answered with Return; a value in the
// range typed after them is taken. "6,5" and Return typed as fast as
// xdotool types is judged once, when Return confirms it: one box over the
// panel, not at the screen's centre, and the setpoint stays. Under a
// Czech locale, whose decimal mark is a comma, the field reads "6.5" and
// the log writes it back so.
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "screen.h"

namespace knob_field_desktop {

class KnobField : public desktop::CDesktopTest {
 protected:
  // The application run by qk5run (environment added to its own), its
  // panel found and the field's number painted; the point of the field in
  // fieldX, fieldY.
  desktop::CProgram& StartKnob(const std::vector<std::pair<std::string, std::string>>& environment = {});
  // A number typed after refused entries is taken, and until then the
  // setpoint (from the log's offset from on) stayed 20; the run ends.
  void TakesAfterRefusals(desktop::CProgram& run, std::size_t from);
  int fieldX = 0, fieldY = 0;
  desktop::TWindow panel = 0;
};

constexpr char kApplication[] =
    "var\n"
    "  setpoint : real {init_value = 20};\n"
    "end_var;\n"
    "timer\n"
    "  sequencer show;\n"
    "    timer = 0.1;\n"
    "    procedure OnActivate();\n"
    "    begin\n"
    "      core.DebugOutput('knob: setpoint = ', setpoint)\n"
    "    end_procedure;\n"
    "  end_sequencer;\n"
    "end_timer;\n"
    "instrument\n"
    "  panel main;\n"
    "    owner = background;\n"
    "    position = 0, 0, 300, 200;\n"
    "  end_panel;\n"
    "  control knob;\n"
    "    owner = main;\n"
    "    position = 10, 10, 120, 120;\n"
    "    mode = knob;\n"
    "    content = max;\n"
    "    range_from = 0; range_to = 40;\n"
    "    output = setpoint;\n"
    "    init_value = 20;\n"
    "  end_control;\n"
    "end_instrument;\n";
constexpr char kLine[] = "knob: setpoint = ";

// The knob in the panel, and in it a point of its field's number (the
// field lies centred at the knob's top, 77 x 18).
constexpr int kKnobX = 10, kKnobY = 10, kKnobSide = 120;
constexpr int kFieldX = kKnobSide / 2 - 38 + 12, kFieldY = 2 + 9;

// The value of the last log line that gives the setpoint (-1 before one).
double LastSetpoint(const std::string& out) {
  const std::size_t at = out.rfind(kLine);
  if (at == std::string::npos) return -1;
  return std::strtod(out.c_str() + at + sizeof kLine - 1, nullptr);
}

desktop::CProgram& KnobField::StartKnob(const std::vector<std::pair<std::string, std::string>>& environment) {
  const desktop::fs::path app = Folder / "app" / "knob.qk";
  desktop::fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary) << kApplication;
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", app.string()}, environment);
  EXPECT_TRUE(desktop::WaitUntil([&] { return LastSetpoint(run.Out()) == 20; })) << run.Out() << run.Err();
  // The panel's window: the program's window that is not the log window.
  EXPECT_TRUE(desktop::WaitUntil([&] {
    for (const desktop::TWindow w : X.FindWindows(".*", run.Pid()))
      if (X.IsViewable(w) && X.WindowName(w).find("Okno zpr") == std::string::npos) {
        const auto g = X.Geometry(w);
        if (g && g->Width >= 300 && g->Height >= 200) panel = w;
      }
    return panel != 0;
  })) << run.Err();
  if (panel == 0 || !X.WaitSteady(panel)) return run;
  const auto g = X.Geometry(panel);
  if (!g) return run;
  fieldX = g->X + kKnobX + kFieldX;
  fieldY = g->Y + kKnobY + kFieldY;
  // The field shows its number once the panel is painted.
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "panel.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, fieldY, fieldX - 12, fieldX + 30);
  })) << run.Err();
  return run;
}

TEST_P(KnobField, ADoubleClickAndCtrlASelectTheNumberAndTypingReplacesIt) {
  desktop::CProgram& run = StartKnob();
  ASSERT_FALSE(HasFailure());

  ASSERT_TRUE(X.DoubleClick(fieldX, fieldY));
  X.Screenshot(Folder / "double_click.png");
  ASSERT_TRUE(X.Type("35"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return LastSetpoint(run.Out()) == 35; }, 20000))
      << "the double click selected nothing: the setpoint stays " << LastSetpoint(run.Out());

  ASSERT_TRUE(X.Key("ctrl+a"));
  X.Screenshot(Folder / "ctrl_a.png");
  ASSERT_TRUE(X.Type("12"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return LastSetpoint(run.Out()) == 12; }, 20000))
      << "Ctrl+A selected nothing: the setpoint stays " << LastSetpoint(run.Out());

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

// Every setpoint the log gave after the first at offset from.
std::vector<double> SetpointsFrom(const std::string& out, std::size_t from) {
  std::vector<double> values;
  for (std::size_t at = out.find(kLine, from); at != std::string::npos; at = out.find(kLine, at + 1))
    values.push_back(std::strtod(out.c_str() + at + sizeof kLine - 1, nullptr));
  return values;
}

void KnobField::TakesAfterRefusals(desktop::CProgram& run, std::size_t from) {
  ASSERT_TRUE(X.Activate(panel));
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.DoubleClick(fieldX, fieldY));
  ASSERT_TRUE(X.Type("35"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return LastSetpoint(run.Out()) == 35; }, 20000))
      << "the setpoint stays " << LastSetpoint(run.Out());
  const std::vector<double> values = SetpointsFrom(run.Out(), from);
  for (std::size_t i = 0; i < values.size() && values[i] != 35; ++i)
    ASSERT_EQ(20, values[i]) << "a refused entry changed the setpoint (line " << i << " after the start)";
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

TEST_P(KnobField, ARefusedEntryKeepsTheSetpointAndSaysWhy) {
  desktop::CProgram& run = StartKnob();
  ASSERT_FALSE(HasFailure());
  const std::size_t from = run.Out().size();
  constexpr char kNoNumber[] = "^Hodnota není číslo$", kOutOfRange[] = "^Hodnota mimo rozsah$";
  const struct {
    const char* Name;
    const char* Keys;   // after the click in the field
    const char* Typed;  // then, and Return after it when Confirm
    bool Confirm;
    const char* Box;
  } entries[] = {{"emptied", "End shift+Home BackSpace Return", "", false, kNoNumber},
                 {"letters", "ctrl+a", "abc", true, kNoNumber},
                 {"over the range", "ctrl+a", "45", true, kOutOfRange}};
  // How long a further box may take to come (a letter typed while one
  // showed).
  constexpr int kFurtherBoxMs = 1000;
  for (const auto& e : entries) {
    SCOPED_TRACE(e.Name);
    ASSERT_TRUE(X.Activate(panel));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(fieldX, fieldY));
    ASSERT_TRUE(X.Key(e.Keys));
    if (*e.Typed != 0) {
      ASSERT_TRUE(X.Type(e.Typed));
    }
    if (e.Confirm) {
      ASSERT_TRUE(X.Key("Return"));
    }
    // The box says why; each box that comes is answered.
    desktop::TWindow box = X.WaitWindow(e.Box, run.Pid());
    X.Screenshot(Folder / "box.png");
    ASSERT_NE(0u, box) << "no box says why (box.png)\n" << X.WindowsSeen(run.Pid()) << run.Err();
    while (box != 0) {
      ASSERT_TRUE(X.WaitSteady(box));
      ASSERT_TRUE(X.Activate(box));
      ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; }));
      ASSERT_TRUE(X.Key("Return"));
      ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
      std::vector<desktop::TWindow> further;
      if (desktop::Never([&] { return !(further = X.FindWindows(e.Box, run.Pid())).empty(); }, kFurtherBoxMs)) box = 0;
      else box = further.front();
    }
    // The field shows the setpoint again.
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "field.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, fieldY, fieldX - 12, fieldX + 30);
    })) << run.Err();
  }
  TakesAfterRefusals(run, from);
}

TEST_P(KnobField, AFastEntryWithACommaIsRefusedOnceOverThePanel) {
  desktop::CProgram& run = StartKnob();
  ASSERT_FALSE(HasFailure());
  const std::size_t from = run.Out().size();
  constexpr char kNoNumber[] = "^Hodnota není číslo$";
  ASSERT_TRUE(X.Activate(panel));
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(fieldX, fieldY));
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(X.Type("6,5", 0));
  ASSERT_TRUE(X.Key("Return"));
  const desktop::TWindow box = X.WaitWindow(kNoNumber, run.Pid());
  X.Screenshot(Folder / "box.png");
  ASSERT_NE(0u, box) << "no box says why (box.png)\n" << X.WindowsSeen(run.Pid()) << run.Err();
  ASSERT_TRUE(X.WaitSteady(box));
  // The box stands over the panel.
  const auto over = X.Geometry(panel);
  const auto at = X.Geometry(box);
  ASSERT_TRUE(over && at);
  const int cx = at->X + at->Width / 2, cy = at->Y + at->Height / 2;
  EXPECT_TRUE(cx >= over->X && cx < over->X + over->Width && cy >= over->Y && cy < over->Y + over->Height)
      << "the box's centre " << cx << "," << cy << " lies off the panel " << over->X << "," << over->Y << " "
      << over->Width << "x" << over->Height;
  // The operator's own Return was the entry's: the box waits for an answer.
  EXPECT_TRUE(desktop::Never([&] { return !X.IsViewable(box); }, 1000)) << "the box closed by itself";
  ASSERT_TRUE(X.Activate(box));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; }));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
  EXPECT_TRUE(desktop::Never([&] { return !X.FindWindows(kNoNumber, run.Pid()).empty(); }, 1000))
      << "a second box came";
  TakesAfterRefusals(run, from);
}

// A Czech locale of its own for the run (a fresh system has none
// compiled): the folder for LOCPATH, empty when it cannot be made.
desktop::fs::path CzechLocale(const desktop::fs::path& folder) {
  const desktop::fs::path dir = folder / "locale";
  desktop::fs::create_directories(dir);
  const std::string make = "localedef -i cs_CZ -f UTF-8 '" + (dir / "cs_CZ.UTF-8").string() + "' >/dev/null 2>&1";
  return std::system(make.c_str()) == 0 ? dir : desktop::fs::path();
}

TEST_P(KnobField, UnderACzechLocaleNumbersKeepTheirPoint) {
  const desktop::fs::path locales = CzechLocale(Folder);
  ASSERT_FALSE(locales.empty()) << "localedef cannot make cs_CZ.UTF-8 (the package locales)";
  desktop::CProgram& run =
      StartKnob({{"LOCPATH", locales.string()}, {"LANG", "cs_CZ.UTF-8"}, {"LC_ALL", ""}, {"LC_NUMERIC", ""}});
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(X.DoubleClick(fieldX, fieldY));
  ASSERT_TRUE(X.Type("6.5"));
  ASSERT_TRUE(X.Key("Return"));
  // The field reads the point and rounds the value through its own text;
  // the log writes it with a point.
  EXPECT_TRUE(desktop::WaitUntil([&] { return LastSetpoint(run.Out()) == 6.5; }, 20000))
      << "the setpoint is " << LastSetpoint(run.Out());
  EXPECT_EQ(std::string::npos, run.Out().find("6,5"));
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

QK_DESKTOP_CASES(KnobField);

}  // namespace knob_field_desktop
