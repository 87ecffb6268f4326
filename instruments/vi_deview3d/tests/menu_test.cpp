// The running 3D data viewer's pop-up menu: its entries in order for the
// offered tools (a separator before every entry after the first), the
// browse entry's text by the mode, no menu for the settings alone, the
// built-in texts without a runtime message file, and its place near the
// screen's right edge.
#include <gtest/gtest.h>

#include <string>

#include "qk/cp1250.h"
#include "vi_deview3d/keys.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"
#include "views/vgr.h"
#include "views/vmenu.h"

namespace vi_deview3d_test {
namespace {

using qk::DWORD;

// The menu's commands in order, a separator as 0; "none" when no menu.
std::string MenuCommands(vi_deview3d::CViewer& v, std::string* texts = nullptr) {
  view::CPopUpMenu menu;
  const bool made = vi_deview3d::FillPopupMenu(v, menu);
  std::string out;
  for (const view::TMenuItemRec& i : menu.Items()) {
    const bool line = (i.Flags & view::misLine) != 0;
    out += (out.empty() ? "" : " ") + std::to_string(line ? 0 : i.Command);
    if (texts != nullptr && !line) *texts += std::string(i.Text) + "|";
  }
  menu.DeallocateItems();
  return made ? out : "none";
}

class ViewerMenu : public CPluginSuite {
 protected:
  void TearDown() override { viewer.Done(); }
  vi_deview3d::CViewer viewer;
};

TEST_F(ViewerMenu, EntriesFollowTheOfferedTools) {
  struct TCase {
    DWORD tools;
    bool browse;
    const char* commands;
  } cases[] = {
      {1u << 3, false, "none"},                                     // settings alone: no menu
      {0x7F7, false, "2024 0 1176 0 1172 0 1173 0 1174 0 1178 0 1179 0 1182 0 2026"},
      {(1u << 0) | (1u << 2), false, "1175 0 2026"},                // the group choice without the editor
      {(1u << 1) | (1u << 3), true, "2024 0 1235 0 1236"},
  };
  for (const TCase& c : cases) {
    viewer.chart.ToolContent = c.tools;
    viewer.chart.BrowseMode = c.browse ? 1 : 0;
    EXPECT_EQ(MenuCommands(viewer), c.commands) << c.tools;
  }
  viewer.chart.BrowseMode = 0;
}

TEST_F(ViewerMenu, BuiltInTextsWithoutAMessageFile) {
  viewer.chart.ToolContent = (1u << 1) | (1u << 4) | (1u << 3);
  std::string texts;
  MenuCommands(viewer, &texts);
  EXPECT_EQ(texts,
            std::string("Zapnout časový kurzor|Vzhled přístroje...|Uložit nastavení|Načíst nastavení|"_cz));
  viewer.chart.BrowseMode = 1;
  texts.clear();
  MenuCommands(viewer, &texts);
  EXPECT_EQ(texts.rfind("Vypnout časový kurzor|"_cz, 0), 0u);
  viewer.chart.BrowseMode = 0;
}

TEST_F(ViewerMenu, TheMenuStaysOnTheScreen) {
  // The viewer stands at the screen's origin (no owner); the menu opens
  // centred under its top edge.
  const qk::INT screen = vgr::GetWidth();
  struct TCase {
    qk::INT width, menuWidth, x;
  } cases[] = {
      {400, 200, 100},                    // centred under the instrument
      {100, 300, 0},                      // wider than the instrument: at its left edge
      {2 * screen, 200, screen - 200},    // its centre near the right edge: shifted to end there
  };
  for (const TCase& c : cases) {
    viewer.Rect = view::TRect{0, 0, c.width, 100};
    const view::TRect at = vi_deview3d::PopupMenuPlace(viewer, c.menuWidth, 120);
    EXPECT_EQ(at.x, c.x) << c.width;
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(at.w, c.menuWidth);
    EXPECT_LE(at.x + at.w, screen);
  }
}

}  // namespace
}  // namespace vi_deview3d_test
