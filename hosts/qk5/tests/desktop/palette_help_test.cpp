// The help of a class from the instrument palette, with the real mouse and
// keys on both kinds of display: the palette opened from the Tools menu
// ("Nástroje", its first item "Paleta přístrojů..."), the flat instruments
// chosen in its tree and the meter among their icons; F1 then shows the
// meter's class page in the system's HTML viewer, a window of its own
// named by the page, and F1 on the list of the meter's native procedures
// shows the page again for its procedures part (a new viewer window in
// place of the first), scrolled there: the page at its top shows the
// class's picture, the procedures part no longer does. The help tree is the
// run directory's, as the build writes it.
//
// Where things are: the main window fills the screen from its top-left
// corner, "Nástroje" in its menu bar at kToolsMenu; the palette window
// opens at its default place, its tree's "Ploché přístroje" row at
// kFlatNode and, once that is chosen, the meter's icon at kMeterIcon and
// the native procedures' list at kNativeList (points of its client area).
#include <signal.h>

#include <string>
#include <vector>

#include "screen.h"

namespace {

constexpr int kFlatNodeX = 80, kFlatNodeY = 97;
constexpr int kMeterIconX = 168, kMeterIconY = 131;
constexpr int kNativeListX = 250, kNativeListY = 375;
// The picture of a new meter at the top of its class page.
const std::string kMeterPicture = std::string(QK_RUN_DIR) + "/help/Instruments/meter/instr/meter.png";

class PaletteHelp : public desktop_test::CPlantTest {
 protected:
  // The viewer's window that F1 opens (not before, which it replaces).
  desktop::TWindow HelpAfterF1(desktop::TWindow before) {
    std::vector<desktop::TWindow> shown = X.FindWindows(".*", Qk5->Pid());
    if (before != 0) shown.push_back(before);
    if (!X.Key("F1")) return 0;
    return X.WaitNewWindow(shown, Qk5->Pid());
  }
  bool TitledMeter(desktop::TWindow w) {
    return desktop::WaitUntil([&] { return X.WindowName(w).find("meter") != std::string::npos; }, 30000);
  }
};

TEST_P(PaletteHelp, F1OnAMeterShowsItsClassPageAndOnItsNativeProceduresTheirPart) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const desktop::TWindow palette = OpenPalette();
  ASSERT_NE(0u, palette) << qk5.Err();
  const auto p = X.Geometry(palette);
  ASSERT_TRUE(p);
  // The flat instruments' icons, the meter's among them (its label under
  // a grey face with the dial).
  ASSERT_TRUE(X.Click(p->X + kFlatNodeX, p->Y + kFlatNodeY));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "flat.png", [&](const QImage& s) {
    return s.pixel(p->X + kMeterIconX, p->Y + kMeterIconY) != s.pixel(p->X + kMeterIconX + 60, p->Y + kMeterIconY);
  }));
  ASSERT_TRUE(X.Click(p->X + kMeterIconX, p->Y + kMeterIconY));
  // F1: the class page in the viewer.
  const desktop::TWindow page = HelpAfterF1(0);
  ASSERT_NE(0u, page) << qk5.Err();
  // The viewer names its window by the page's title once it has read it.
  EXPECT_TRUE(TitledMeter(page)) << X.WindowName(page);
  ASSERT_TRUE(X.WaitSteady(page));
  const QImage top = desktop_test::SettledWindow(X, page, Folder / "meter_page.png");
  ASSERT_FALSE(top.isNull());
  const QImage picture = QImage(QString::fromStdString(kMeterPicture)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull()) << kMeterPicture;
  EXPECT_TRUE(desktop_test::Holds(top, picture));
  // F1 on the native procedures: the page again, for that part.
  X.Activate(palette);
  ASSERT_TRUE(X.Click(p->X + kNativeListX, p->Y + kNativeListY));
  const desktop::TWindow procedures = HelpAfterF1(page);
  ASSERT_NE(0u, procedures) << qk5.Err();
  EXPECT_TRUE(TitledMeter(procedures)) << X.WindowName(procedures);
  ASSERT_TRUE(X.WaitSteady(procedures));
  const QImage part = desktop_test::SettledWindow(X, procedures, Folder / "meter_procedures.png");
  ASSERT_FALSE(part.isNull());
  EXPECT_GT(desktop_test::DifferingPoints(top, part, 0, 0, top.width(), top.height()), 0);
  EXPECT_FALSE(desktop_test::Holds(part, picture)) << "the procedures part shows the page's top";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(PaletteHelp);

}  // namespace
