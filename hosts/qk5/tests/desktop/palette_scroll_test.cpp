// The instrument palette with the real mouse on both kinds of display:
// opened from the Tools menu, its flat instruments (chosen in its tree)
// need more rows of icons than its pane shows; the wheel over the icons
// brings the later rows in.
//
// Where things are (points of the palette window): the tree's "Ploché
// přístroje" row at kFlatNode, the icon pane right of the tree (kPane),
// an icon in it at kIcons.
#include <signal.h>

#include "screen.h"

namespace palette_scroll_desktop {

constexpr int kFlatNodeX = 80, kFlatNodeY = 97;
constexpr int kIconsX = 200, kIconsY = 120;
constexpr int kPaneX = 150, kPaneY = 70, kPaneW = 300, kPaneH = 150;

class PaletteScroll : public desktop_test::CPlantTest {};

TEST_P(PaletteScroll, TheWheelOverTheIconsBringsTheLaterClassesIn) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const desktop::TWindow palette = OpenPalette();
  ASSERT_NE(0u, palette) << qk5.Err();
  const auto p = X.Geometry(palette);
  ASSERT_TRUE(p);
  // The flat instruments: more of them than the pane shows at once.
  ASSERT_TRUE(X.Click(p->X + kFlatNodeX, p->Y + kFlatNodeY));
  ASSERT_TRUE(X.WaitSteady(palette));
  const QImage opened = desktop_test::SettledWindow(X, palette, Folder / "opened.png");
  ASSERT_FALSE(opened.isNull());
  for (int notch = 0; notch < 12; ++notch) ASSERT_TRUE(X.Click(p->X + kIconsX, p->Y + kIconsY, 5));
  ASSERT_TRUE(X.WaitSteady(palette));
  const QImage scrolled = desktop_test::SettledWindow(X, palette, Folder / "scrolled.png");
  ASSERT_FALSE(scrolled.isNull());
  EXPECT_GT(desktop_test::DifferingPoints(opened, scrolled, kPaneX, kPaneY, kPaneW, kPaneH), 0)
      << "the icons did not move (opened.png, scrolled.png)";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(PaletteScroll);

}  // namespace palette_scroll_desktop
