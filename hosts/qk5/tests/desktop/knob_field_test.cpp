// The knob's value field with the real mouse and keyboard, with and
// without a window manager: qk5run on an application whose knob (content
// max, two decimals) sets a variable that a sequencer writes to the log.
// A double click on the field's number selects it and typed digits take
// its place; Ctrl+A selects the whole field and typed digits take its
// place again; each confirmed with Return reaches the variable. A field
// that selected nothing would append the digits to the old number, which
// the knob reads back as the old value.
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "screen.h"

namespace knob_field_desktop {

class KnobField : public desktop::CDesktopTest {};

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

TEST_P(KnobField, ADoubleClickAndCtrlASelectTheNumberAndTypingReplacesIt) {
  const desktop::fs::path app = Folder / "app" / "knob.qk";
  desktop::fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary) << kApplication;
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", app.string()});
  ASSERT_TRUE(desktop::WaitUntil([&] { return LastSetpoint(run.Out()) == 20; })) << run.Out() << run.Err();
  // The panel's window: the program's window that is not the log window.
  desktop::TWindow panel = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (const desktop::TWindow w : X.FindWindows(".*", run.Pid()))
      if (X.IsViewable(w) && X.WindowName(w).find("Okno zpr") == std::string::npos) {
        const auto g = X.Geometry(w);
        if (g && g->Width >= 300 && g->Height >= 200) panel = w;
      }
    return panel != 0;
  })) << run.Err();
  ASSERT_TRUE(X.WaitSteady(panel));
  const auto g = X.Geometry(panel);
  ASSERT_TRUE(g);
  const int fieldX = g->X + kKnobX + kFieldX, fieldY = g->Y + kKnobY + kFieldY;
  // The field shows its number once the panel is painted.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "panel.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, fieldY, fieldX - 12, fieldX + 30);
  })) << run.Err();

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

QK_DESKTOP_CASES(KnobField);

}  // namespace knob_field_desktop
