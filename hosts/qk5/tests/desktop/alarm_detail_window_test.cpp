// The alarm instrument's detail window with the real mouse, with and
// without a window manager: qk5run on an application whose alarm rises at
// once; a click on the tool bar's button 1002 opens "Podrobný popis
// alarmu" inside the screen, a click on "Potvrdit" confirms the selected
// alarm (the application's OnAlarmConfirmation writes its line), and the
// window's close button ends the window.
#include <signal.h>

#include <fstream>

#include "screen.h"

namespace alarm_detail_desktop {

class AlarmDetailWindow : public desktop::CDesktopTest {};

constexpr char kApplication[] =
    "var\n"
    "  on : boolean {init_value = true};\n"
    "end_var;\n"
    "instrument\n"
    "  panel main; owner = background; position = 100, 100, 400, 200; end_panel;\n"
    "  alarm al;\n"
    "    owner = main; position = 0, 0, 380, 150; timer = 0.2; disable_backup = true;\n"
    "    procedure OnAlarmRise(D : string; T : string; X : string; G : string; I : string; V : string; P : real);\n"
    "    begin core.DebugOutput('alarm rise ', X)\n"
    "    end_procedure;\n"
    "    procedure OnAlarmConfirmation(D : string; T : string; X : string; G : string; I : string; V : string; "
    "P : real);\n"
    "    begin core.DebugOutput('alarm confirmed ', X)\n"
    "    end_procedure;\n"
    "    item text = 'Kotel'; priority = 1; condition = on; end_item;\n"
    "  end_alarm;\n"
    "end_instrument;\n";

// The tool bar's second button (28 pixels a button), and the detail
// window's "Potvrdit" and close buttons in its design units (1/96 inch).
constexpr int kShowButtonX = 28 + 14, kShowButtonY = 14;
constexpr int kConfirmX = 260 + 42, kConfirmY = 150 + 27;
constexpr int kCloseX = 363 + 14, kCloseY = 181 + 14;
constexpr int kDesignWidth = 525, kDesignHeight = 220;

TEST_P(AlarmDetailWindow, OpensConfirmsAndCloses) {
  const desktop::fs::path app = Folder / "app" / "alarm.qk";
  desktop::fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary) << kApplication;
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", app.string()});
  ASSERT_TRUE(run.WaitOutput("alarm rise")) << run.Out() << run.Err();
  desktop::TWindow panel = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (const desktop::TWindow w : X.FindWindows(".*", run.Pid()))
      if (X.IsViewable(w) && X.WindowName(w).find("Okno zpr") == std::string::npos) panel = w;
    return panel != 0;
  })) << run.Err();
  const auto p = X.Geometry(panel);
  ASSERT_TRUE(p);
  ASSERT_TRUE(X.Activate(panel));
  ASSERT_TRUE(X.Click(p->X + kShowButtonX, p->Y + kShowButtonY));
  const desktop::TWindow detail = X.WaitWindow("Podrobn");
  X.Screenshot(Folder / "panel.png");
  ASSERT_NE(0u, detail) << X.WindowName(panel) << " " << p->X << "," << p->Y << " " << p->Width << "x" << p->Height
                        << run.Err();
  const auto d = X.Geometry(detail);
  ASSERT_TRUE(d);
  EXPECT_GE(d->X, 0);
  EXPECT_GE(d->Y, 0);
  EXPECT_LE(d->X + d->Width, Width) << "inside the screen";
  EXPECT_LE(d->Y + d->Height, Height);
  X.Screenshot(Folder / "detail.png");
  // Design units (the display's 96 dots per inch) to the screen: the
  // client area lies inside the window's frame and title, which take what
  // the window has beyond the design size.
  const int side = (d->Width - kDesignWidth) / 2, top = d->Height - kDesignHeight - side;
  const auto at = [&](int x, int y) { return std::pair<int, int>{d->X + side + x, d->Y + top + y}; };
  const auto [cx, cy] = at(kConfirmX, kConfirmY);
  ASSERT_TRUE(X.Click(cx, cy));
  ASSERT_TRUE(run.WaitOutput("alarm confirmed")) << run.Out() << run.Err();
  const auto [qx, qy] = at(kCloseX, kCloseY);
  ASSERT_TRUE(X.Click(qx, qy));
  const bool closed = X.WaitNoWindow("Podrobn", 0, 5000);
  X.Screenshot(Folder / "closed.png");
  EXPECT_TRUE(closed) << "the close button ends the window";
  // The instrument forgot it: the button opens a new one.
  ASSERT_TRUE(X.Click(p->X + kShowButtonX, p->Y + kShowButtonY));
  EXPECT_NE(0u, X.WaitWindow("Podrobn"));
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

QK_DESKTOP_CASES(AlarmDetailWindow);

}  // namespace alarm_detail_desktop
