// The style dialog of the editor at a real desktop, with and without a
// window manager: on a table whose styles hold one that colours the text,
// A1:A2 marked by a drag, "Formát" opened by Alt+F and its first item
// "Nastavení stylu..." run by Return, the other style chosen in the
// dialog's style list by Down and OK clicked, all through the X server: both marked cells carry that style in the
// file Ctrl+S saves, and A3, which was not marked, does not.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "dv_grid/styles.h"
#include "dv_grid/tableview.h"
#include "menus.h"
#include "views/view.h"

namespace sheetwright_style_dialog {

namespace fs = std::filesystem;

// The table view's place in the window and its cells (the editor's first
// window size: the tool box in two rows above the cells).
constexpr int kViewX = 40, kViewY = 179, kColW = 56, kRowH = 17;
constexpr char kStyleName[] = "Modra";
// The middle of the dialog's OK button from the dialog window's corner:
// its frame and title bar, then the button's place (440, 5, 80 wide).
constexpr int kOkX = 3 + 440 + 40, kOkY = 17 + 5 + 10;

class SheetwrightStyleDialog : public desktop::CDesktopTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // A table file with 1, 2 and 3 in A1:A3 and, beside the standard style,
  // one that makes the text blue; dated back, so that a save gives it a
  // time of its own however coarse the file system's clock.
  std::string MakeTable() {
    const std::string file = (Folder / "table.TBW").string();
    dv_grid::CTableView v;
    v.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    for (int row = 0; row < 3; ++row) {
      v.PDTA->ReadLayerElem(1, row, 0);
      v.PDTA->item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(v.PDTA->item, row + 1);
      v.PDTA->PutElem();
    }
    sw_dta::TStyle blue = sw_dta::CDefaultStyle;
    std::snprintf(blue.name, sizeof blue.name, "%s", kStyleName);
    blue.mask = gr_dta::ppTextColor;
    blue.textColor = 0xFF0000;
    EXPECT_TRUE(v.PDTA->styleList->AppendStyle(blue));
    char err[256] = {};
    EXPECT_TRUE(v.Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
    v.Done();
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(10));
    return file;
  }
};

TEST_P(SheetwrightStyleDialog, OkPutsTheStyleChosenInTheDialogOnEveryMarkedCell) {
  const std::string file = MakeTable();
  desktop::CProgram& sw = Start(QK_SHEETWRIGHT, {file}, {{"QK_HOME", (Folder / "home").string()}});
  const desktop::TWindow w = X.WaitWindow("^Sheetwright - table\\.TBW", sw.Pid());
  ASSERT_NE(0u, w) << sw.Err();
  ASSERT_TRUE(X.WaitSteady(w));
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  const std::optional<desktop::TRect> g = X.Geometry(w);
  ASSERT_TRUE(g.has_value());
  auto x = [&](int col) { return g->X + kViewX + kColW * col + kColW / 2; };
  auto y = [&](int row) { return g->Y + kViewY + kRowH * row + kRowH / 2; };
  ASSERT_TRUE(X.Drag(x(0), y(0), x(0), y(1)));
  // "Formát", its first item.
  const std::vector<desktop::TWindow> before = desktop_test::WindowsOf(X, sw.Pid());
  ASSERT_TRUE(X.Key("alt+f"));
  const desktop::TWindow menu = desktop_test::WaitPopUp(X, sw.Pid(), before);
  ASSERT_NE(0u, menu) << "Alt+F opened no menu\n" << sw.Err();
  ASSERT_TRUE(X.Key("Return"));
  const desktop::TWindow box = X.WaitWindow("^Nastavení stylu$", sw.Pid());
  ASSERT_NE(0u, box) << "no style dialog\n" << sw.Err();
  ASSERT_TRUE(X.WaitSteady(box));
  ASSERT_TRUE(X.Activate(box));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; }));
  X.Screenshot(Folder / "dialog.png");
  // The list shows the cursor cell's style, the standard one; the next is
  // the blue one. Then OK.
  ASSERT_TRUE(X.Key("Down"));
  X.Screenshot(Folder / "chosen.png");
  const std::optional<desktop::TRect> b = X.Geometry(box);
  ASSERT_TRUE(b.has_value());
  ASSERT_TRUE(X.Click(b->X + kOkX, b->Y + kOkY));
  ASSERT_TRUE(X.WaitNoWindow("^Nastavení stylu$", sw.Pid())) << "see chosen.png\n" << sw.Err();
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }));
  const auto saved = fs::last_write_time(file);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::last_write_time(file) != saved; })) << sw.Err();
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, sw.Wait()) << sw.Err();
  // The saved file, read back.
  dv_grid::CTableView back;
  back.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
  char err[256] = {};
  ASSERT_TRUE(back.Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  const sw_dta::CStyleTreeElem* blue = back.PDTA->styleList->FindName(sw_dta::kStyleNameHigh, kStyleName);
  ASSERT_NE(nullptr, blue);
  auto styleOf = [&](int row) {
    EXPECT_TRUE(back.PDTA->ReadLayerElem(1, row, 0)) << row;
    return std::uint32_t(back.PDTA->item.style);
  };
  EXPECT_EQ(blue->handle, styleOf(0)) << "A1";
  EXPECT_EQ(blue->handle, styleOf(1)) << "A2";
  EXPECT_NE(blue->handle, styleOf(2)) << "A3 was not marked";
  back.Done();
}

QK_DESKTOP_CASES(SheetwrightStyleDialog);

}  // namespace sheetwright_style_dialog
