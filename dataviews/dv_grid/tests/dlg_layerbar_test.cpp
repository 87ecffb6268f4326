// The layer bar at the foot of a table window, driven by real clicks and
// keys through the window: a tab or a button switches the view's layer
// (the cursor, the status bar and the title follow), the tabs scroll so
// the current one is always shown, clicks beside the tabs choose nothing,
// the buttons follow the current layer, one tab painted again as current
// or not shows what the whole bar shows, a press brings the bar's window
// forward, and a right click renames a layer
// through the name box, refusing reserved characters and names the
// formulas already know.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dv_grid/dlg_layerbar.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/status.h"
#include "grid_test.h"
#include "tableview_edit_fixture.h"

namespace dlg_layerbar_tests {

using dv_grid_edit::TPt;

class LayerBar : public dv_grid_edit::TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    bar_ = dynamic_cast<sw_dlg2::CLayerBar*>(v_->PLayerBar);
    ASSERT_NE(bar_, nullptr);
  }
  void Layers(std::int32_t n) {
    v_->LayerList.SetLastIndex(n);
    bar_->SetLayerW();
    bar_->PaintViewLayer();
  }
  // A point of the bar in the window's frame coordinates.
  TPt OnBar(std::int32_t x, std::int32_t y) {
    bar_->ConvertToAbs(x, y);
    return {x - win_->Rect.x, y - win_->Rect.y};
  }
  void ClickBar(std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft) {
    const TPt p = OnBar(x, y);
    vtest::MousePress(win_, p.x, p.y, button, 0);
    vtest::MouseRelease(win_, p.x, p.y, button, 0);
  }
  void ClickTab(std::int32_t layer, std::uint8_t button = vcore::mbLeft) {
    ASSERT_GE(bar_->TabX(layer), 0) << layer;
    ClickBar(bar_->TabX(layer) + bar_->NameWidth(layer) / 2, bar_->Rect.h / 2, button);
  }
  void ClickButton(std::uint32_t command) { ASSERT_TRUE(vtest::ClickOn(*win_, *bar_->Button(command))); }
  std::string StatusLayer() {
    auto* status = dynamic_cast<sw_dlg::CStatus*>(v_->PStatusBar);
    return status != nullptr ? status->LayerName() : "?";
  }
  std::string LayerName(std::int32_t layer) {
    char name[40] = {};
    v_->LayerList.GetUsrName(layer, 32, name);
    return name;
  }
  // Renames through a right click, typing the name into the name box.
  void RenameTab(std::int32_t layer, const std::string& name) {
    const std::size_t ran = vtest::RunWithSteps<sw_dlg::CNameBox>(
        [&] { ClickTab(layer, vcore::mbRight); },
        {[&](sw_dlg::CNameBox& box) {
          box.Edit->SetText(name.c_str());
          EXPECT_TRUE(vtest::ClickOn(box, *box.OK));
        }});
    EXPECT_EQ(ran, 1u);
  }
  sw_dlg2::CLayerBar* bar_ = nullptr;
};

TEST_F(LayerBar, ATabOrAButtonSwitchesTheViewsLayerAndItsDisplaysFollow) {
  Layers(3);
  // Under the cells, across the window.
  EXPECT_GE(bar_->Rect.y, v_->Rect.y + v_->Rect.h);
  EXPECT_EQ(bar_->Rect.h, sw_dlg2::kLayerBarHeight);
  v_->SetItem(4, 2);  // column, row
  ClickTab(3);
  EXPECT_EQ(v_->ActualLayer, 3);
  EXPECT_EQ(bar_->Current(), 3);
  EXPECT_EQ(StatusLayer(), LayerName(3));
  // Each layer keeps its own cursor.
  v_->SetItem(7, 1);  // column, row
  ClickButton(sw_dlg2::cmFirstLayer);
  EXPECT_EQ(v_->ActualLayer, 1);
  EXPECT_EQ(v_->ActualCol, 4);
  EXPECT_EQ(v_->ActualRow, 2);
  ClickButton(sw_dlg2::cmNextLayerTab);
  EXPECT_EQ(v_->ActualLayer, 2);
  ClickButton(sw_dlg2::cmLastLayer);
  EXPECT_EQ(v_->ActualLayer, 3);
  EXPECT_EQ(v_->ActualCol, 7);
  EXPECT_EQ(v_->ActualRow, 1);
  ClickButton(sw_dlg2::cmPrevLayerTab);
  EXPECT_EQ(v_->ActualLayer, 2);
  // The keys' previous and next layer step through the bar, not past the ends.
  for (const auto& [command, layer] : {std::pair{dv_grid::cmPrevLayer, 1}, std::pair{dv_grid::cmPrevLayer, 1},
                                       std::pair{dv_grid::cmNextLayer, 2}}) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = command;
    v_->ReceiveEvent(&e);
    EXPECT_EQ(v_->ActualLayer, layer);
    EXPECT_EQ(bar_->Current(), layer);
  }
}

// A table opened by file starts on its first layer, and the bar shows it
// with the file's own layers (the buttons follow).
TEST_F(LayerBar, AnOpenedFileShowsItsFirstLayerOnTheBar) {
  Layers(2);
  gridtest::TFolder dir{"dv_grid_layerbar"};
  const std::string file = dir.Path("two.TBW");
  char err[256] = {};
  ASSERT_TRUE(v_->Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  Layers(5);
  ClickTab(4);
  ASSERT_EQ(bar_->Current(), 4);
  ASSERT_TRUE(v_->Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  // The window lays out its friends anew for the document read.
  bar_ = dynamic_cast<sw_dlg2::CLayerBar*>(v_->PLayerBar);
  ASSERT_NE(bar_, nullptr);
  EXPECT_EQ(v_->ActualLayer, 1);
  EXPECT_EQ(v_->LayerList.GetLastIndex(), 2);
  EXPECT_EQ(bar_->Current(), 1);
  EXPECT_TRUE(bar_->Button(sw_dlg2::cmFirstLayer)->IsDisabled());
  EXPECT_FALSE(bar_->Button(sw_dlg2::cmLastLayer)->IsDisabled());
  EXPECT_LT(bar_->TabX(3), 0);
  EXPECT_EQ(StatusLayer(), LayerName(1));
}

TEST_F(LayerBar, TheButtonsFollowTheCurrentLayerAndOneLayerDisablesThemAll) {
  auto enabled = [&] {
    std::string s;
    for (std::uint32_t c : {sw_dlg2::cmFirstLayer, sw_dlg2::cmPrevLayerTab, sw_dlg2::cmNextLayerTab,
                            sw_dlg2::cmLastLayer})
      s += bar_->Button(c)->IsDisabled() ? '-' : '+';
    return s;
  };
  Layers(1);
  EXPECT_EQ(enabled(), "----");
  vcore::TEvent next;
  next.Kind = vcore::evBroadcast;
  next.Code = sw_dlg2::cmNextLayerTab;
  bar_->ReceiveEvent(&next);
  EXPECT_EQ(v_->ActualLayer, 1);
  Layers(3);
  EXPECT_EQ(enabled(), "--++");
  ClickTab(2);
  EXPECT_EQ(enabled(), "++++");
  ClickTab(3);
  EXPECT_EQ(enabled(), "++--");
}

TEST_F(LayerBar, SixtyFourLayersScrollSoTheCurrentTabIsAlwaysShown) {
  Layers(64);
  EXPECT_EQ(bar_->FirstShown(), 1);
  const std::int32_t shown = bar_->ShownTabs();
  ASSERT_GT(shown, 1);
  ASSERT_LT(shown, 64);
  ClickButton(sw_dlg2::cmLastLayer);
  EXPECT_EQ(v_->ActualLayer, 64);
  EXPECT_EQ(bar_->FirstShown() + bar_->ShownTabs() - 1, 64);
  ClickTab(64);
  EXPECT_EQ(v_->ActualLayer, 64);
  // Back to the first shown tab, then one more step scrolls one back.
  const std::int32_t first = bar_->FirstShown();
  ClickTab(first);
  EXPECT_EQ(v_->ActualLayer, first);
  ClickButton(sw_dlg2::cmPrevLayerTab);
  EXPECT_EQ(v_->ActualLayer, first - 1);
  EXPECT_EQ(bar_->FirstShown(), first - 1);
  // A new size shows the tabs from layer 1 again.
  bar_->NewRect(bar_->Rect);
  EXPECT_EQ(bar_->FirstShown(), 1);
}

TEST_F(LayerBar, ClicksBesideTheTabsChooseNothing) {
  Layers(3);
  const std::int32_t x = bar_->TabX(2) + bar_->NameWidth(2) / 2;
  EXPECT_EQ(bar_->HitTab(x, bar_->Rect.h / 2), 2);
  const struct {
    const char* what;
    std::int32_t x, y;
  } misses[] = {
      {"left of the first slope", bar_->TabStart() - 3, bar_->Rect.h / 2},
      {"the top row", x, 0},
      {"the bottom row", x, bar_->Rect.h - 1},
      {"right of the last tab", bar_->Rect.w - 2, bar_->Rect.h / 2},
  };
  for (const auto& m : misses) {
    SCOPED_TRACE(m.what);
    EXPECT_EQ(bar_->HitTab(m.x, m.y), 0);
    ClickBar(m.x, m.y);
    EXPECT_EQ(v_->ActualLayer, 1);
  }
}

TEST_F(LayerBar, OneTabPaintedAgainAsCurrentOrNotShowsWhatTheWholeBarShows) {
  Layers(3);
  // The tabs' part of the window's picture (the buttons follow the
  // current layer by themselves).
  auto picture = [&] {
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = bar_->TabStart() - 3, y = 0;
    bar_->ConvertToAbs(x, y);
    return all.copy(x - win_->Rect.x, y - win_->Rect.y, bar_->Rect.w - bar_->TabStart() + 3, bar_->Rect.h)
        .convertToFormat(QImage::Format_RGB32);
  };
  ASSERT_EQ(bar_->Current(), 1);
  const QImage first = picture();
  // The step the "next" button takes: the old tab as one not current, the
  // new one in front, nothing else.
  bar_->PaintDeselectLayer(1);
  bar_->PaintSelectLayer(2);
  bar_->SetCurrent(2);
  const QImage stepped = picture();
  EXPECT_NE(stepped, first);
  bar_->PaintViewLayer();
  EXPECT_EQ(stepped, picture());
  // And back, with the whole tabs painted by themselves.
  bar_->PaintDeselectLayer(2);
  bar_->PaintSelectLayer(1);
  bar_->SetCurrent(1);
  EXPECT_EQ(picture(), first);
}

TEST_F(LayerBar, APressBringsTheBarsWindowForward) {
  Layers(3);
  view::CView* owner = bar_->Owner;
  ASSERT_NE(owner, nullptr);
  owner->Deselect();
  ASSERT_FALSE(owner->IsSelected());
  vcore::TEvent press;
  press.Kind = vcore::evMouseDown;
  press.Code = std::uint32_t(bar_->TabX(2) + bar_->NameWidth(2) / 2);
  press.Y = bar_->Rect.h / 2;
  press.Info = vcore::mbLeft;
  bar_->ReceiveEvent(&press);
  EXPECT_TRUE(owner->IsSelected());
  EXPECT_EQ(v_->ActualLayer, 2);
  // Beside the tabs too.
  owner->Deselect();
  press.Kind = vcore::evMouseDown;
  press.Code = std::uint32_t(bar_->Rect.w - 2);
  bar_->ReceiveEvent(&press);
  EXPECT_TRUE(owner->IsSelected());
  EXPECT_EQ(v_->ActualLayer, 2);
}

TEST_F(LayerBar, ARightClickRenamesTheLayerUnlessTheNameIsRefused) {
  Layers(3);
  ClickTab(2);
  const std::string old = LayerName(2);
  setenv("QK_MSGBOX_ANSWERS", "ok\nok\n", 1);
  // A blank is reserved; the name of layer 1 is known to the formulas.
  RenameTab(2, "Moje data");
  EXPECT_EQ(LayerName(2), old);
  RenameTab(2, LayerName(1));
  EXPECT_EQ(LayerName(2), old);
  unsetenv("QK_MSGBOX_ANSWERS");
  v_->Saved = true;
  RenameTab(2, "Rozpocet");
  EXPECT_EQ(LayerName(2), "Rozpocet");
  EXPECT_EQ(StatusLayer(), "Rozpocet");
  EXPECT_FALSE(v_->Saved);
  // The same name again, in another case, is no clash with itself.
  RenameTab(2, "ROZPOCET");
  EXPECT_EQ(LayerName(2), "ROZPOCET");
}

}  // namespace dlg_layerbar_tests
