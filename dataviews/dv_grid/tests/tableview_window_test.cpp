// The table in a data window of its own, made through the registry for a
// fixture file and painted headless with every friend view: the menu bar,
// the tool box's three rows, the headers with two locked title columns in
// red and the cursor's buttons pressed, the corners and the status bar
// with the layer and file names, compared with its golden picture; and a
// typed key going to the edit line while the tool box shows, to the cell
// while it is hidden.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/dlg_sheets.h"
#include "dv_grid/headview.h"
#include "dv_grid/status.h"
#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "table_document_fixture.h"
#include "views/vdata.h"
#include "views/vtab.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_grid_window {

using dv_grid::CTableView;

class TableDataWindow : public gridtest::TableDocument {
 protected:
  TableDataWindow() : gridtest::TableDocument("dv_grid_window") {}
  void Key(std::uint32_t vk, std::uint8_t ch) {
    vtest::KeyPress(win_, vk, ch);
    vtest::KeyRelease(win_, vk, ch);
  }
};

TEST_F(TableDataWindow, TheWindowWithItsFriendViewsEqualsItsGolden) {
  // Two locked title columns, the cursor in the scrolled part.
  v_->TitleCol = 0;
  v_->TitleCols = 2;
  v_->TitleWidth = v_->ColSize.GetAbsDist(0, 2);
  v_->NewLogPos({2, 0});
  v_->NewRect(v_->Rect);
  v_->SetItem(3, 2);
  ASSERT_NE(dynamic_cast<dv_grid::CHeadView*>(v_->PColHead), nullptr);
  auto* status = dynamic_cast<sw_dlg::CStatus*>(v_->PStatusBar);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->FileName(), kFileName);
  EXPECT_FALSE(status->LayerName().empty());
  ASSERT_NE(v_->PEditLine, nullptr);
  v_->PEditLine->UpdateAddressLabel();
  EXPECT_EQ(v_->PEditLine->Label().substr(0, 5), " D3  ");
  const QImage img = vtest::WindowImage(win_).convertToFormat(QImage::Format_RGB32);
  ExpectGolden("data_window", img, 0, 0.002);
  // The title buttons are red, the cursor's are pressed (their top edge
  // dark), the others raised.
  std::int32_t hx = 0, hy = 0;
  ASSERT_TRUE(v_->PColHead->PosInTop(hx, hy));
  auto px = [&](std::int32_t col, std::int32_t y) { return img.pixel(hx + v_->GetXPos(col) + 3, hy + y) & 0xFFFFFF; };
  EXPECT_EQ(px(0, v_->ColHeadHeight / 2), 0xFF8080u);  // the Windows colour 0x8080FF
  EXPECT_EQ(px(1, v_->ColHeadHeight / 2), 0xFF8080u);
  EXPECT_NE(px(2, v_->ColHeadHeight / 2), 0xFF8080u);
  EXPECT_NE(px(3, 0), px(4, 0));  // pressed: the top edge in the bottom shadow
  EXPECT_EQ(px(2, 0), px(4, 0));
}

TEST_F(TableDataWindow, ATypedKeyGoesToTheEditLineWhileTheToolBoxShows) {
  ASSERT_NE(v_->PEditLine, nullptr);
  v_->PaintStatus |= dv_grid::psToolBox;
  v_->SetItem(5, 7);
  v_->PDTA->ReadLayerElem(v_->ActualLayer, 7, 5);
  const std::uint8_t type = v_->PDTA->item.type;
  Key('Q', 'q');
  EXPECT_EQ(v_->PEditLine->Box()->Text(), "q");
  EXPECT_TRUE(v_->PEditLine->Box()->Editing);
  v_->PDTA->ReadLayerElem(v_->ActualLayer, 7, 5);
  EXPECT_EQ(v_->PDTA->item.type, type);
  Key(vcore::VK_ESCAPE, 0x1B);
  EXPECT_FALSE(v_->PEditLine->Box()->Editing);
  // Hidden: the key starts the editor in the cell, which Escape ends.
  v_->PaintStatus &= ~dv_grid::psToolBox;
  bool done = false;
  vtest::RunWithSteps(
      [&] {
        Key('Q', 'q');
        done = true;
      },
      {[&] { EXPECT_FALSE(v_->PEditLine->Box()->Editing); }, [&] { Key(vcore::VK_ESCAPE, 0x1B); }});
  vtest::PumpUntil([&] { return done; }, 10000);
  EXPECT_TRUE(done);
  EXPECT_NE(v_->PEditLine->Box()->Text(), "q");
  v_->PDTA->ReadLayerElem(v_->ActualLayer, 7, 5);
  EXPECT_EQ(v_->PDTA->item.type, type);
}

// The properties' display page switches the window's tool box and status
// bar: off, the table takes their room; on again, they come back. A sheet
// that leaves them as they are changes nothing. The headers follow the
// page too.
TEST_F(TableDataWindow, ThePropertiesShowAndHideTheWindowsToolBoxAndStatusBar) {
  using Box = vtab::CTabDialogBox;
  ASSERT_NE(win_->ToolBox, nullptr);
  ASSERT_NE(win_->StatusBar, nullptr);
  ASSERT_NE(v_->Owner, nullptr);
  // The window shows both bars; the document says so too.
  v_->PaintStatus |= dv_grid::psToolBox | dv_grid::psStatusBar;
  const vcore::TRect full = v_->Owner->Rect;
  const std::int32_t bars = win_->ToolBox->Rect.h + win_->StatusBar->Rect.h;
  // The check boxes of the tool box and the status bar on the page.
  constexpr std::uint32_t kBarBoxes = (1u << 0) | (1u << 4);
  auto sheet = [&](const std::function<std::uint32_t(std::uint32_t)>& change) {
    vtest::RunWithSteps<Box>(
        [&] {
          vcore::TEvent e;
          e.Kind = dv_grid::evCommand;
          e.Code = dv_grid::cmProperties;
          v_->ReceiveEvent(&e);
        },
        {[&](Box& box) {
          auto& tab = *static_cast<sw_dlg::CPropertiesTab*>(box.Tab);
          ASSERT_EQ(sw_dlg::ppShow, tab.Pages->GetSelIndex());
          auto* page = static_cast<sw_dlg::CRepresentPane*>(tab.Pages->Page(sw_dlg::ppShow));
          page->Group->SetValue(change(page->Group->GetValue()));
          ASSERT_TRUE(vtest::ClickOn(box, box.OK));
        }});
  };
  sheet([&](std::uint32_t value) { return value & ~kBarBoxes; });
  EXPECT_EQ(0u, v_->PaintStatus & (dv_grid::psToolBox | dv_grid::psStatusBar));
  EXPECT_FALSE(win_->ToolBox->IsVisible());
  EXPECT_FALSE(win_->StatusBar->IsVisible());
  EXPECT_EQ(full.h + bars, v_->Owner->Rect.h);
  sheet([&](std::uint32_t value) { return value; });
  EXPECT_FALSE(win_->ToolBox->IsVisible());
  EXPECT_FALSE(win_->StatusBar->IsVisible());
  sheet([&](std::uint32_t value) { return value | (1u << 4); });
  EXPECT_FALSE(win_->ToolBox->IsVisible());
  EXPECT_TRUE(win_->StatusBar->IsVisible());
  sheet([&](std::uint32_t value) { return value | kBarBoxes; });
  EXPECT_TRUE(win_->ToolBox->IsVisible());
  EXPECT_TRUE(win_->StatusBar->IsVisible());
  // A document that says the tool box is hidden while the window shows
  // it: ticking it changes nothing, unticking it hides it.
  v_->PaintStatus &= ~dv_grid::psToolBox;
  sheet([&](std::uint32_t value) { return value | 1u; });
  EXPECT_TRUE(win_->ToolBox->IsVisible());
  sheet([&](std::uint32_t value) { return value & ~1u; });
  EXPECT_FALSE(win_->ToolBox->IsVisible());
  sheet([&](std::uint32_t value) { return value | kBarBoxes; });
  EXPECT_TRUE(win_->ToolBox->IsVisible());
  EXPECT_TRUE(win_->StatusBar->IsVisible());
  EXPECT_EQ(full.y, v_->Owner->Rect.y);
  EXPECT_EQ(full.h, v_->Owner->Rect.h);
  // The column header unticked goes, and the cells move up into its room;
  // ticked again, it comes back.
  ASSERT_NE(v_->PColHead, nullptr);
  const vcore::TRect cells = v_->Rect;
  sheet([&](std::uint32_t value) { return value & ~(1u << 1); });
  EXPECT_EQ(v_->PColHead, nullptr);
  EXPECT_NE(v_->PRowHead, nullptr);
  EXPECT_EQ(cells.y - v_->ColHeadHeight, v_->Rect.y);
  EXPECT_EQ(cells.h + v_->ColHeadHeight, v_->Rect.h);
  sheet([&](std::uint32_t value) { return value | (1u << 1); });
  ASSERT_NE(v_->PColHead, nullptr);
  EXPECT_EQ(v_->Owner, v_->PColHead->Owner);
  EXPECT_EQ(cells.y, v_->Rect.y);
  EXPECT_EQ(cells.h, v_->Rect.h);
}

// The window's own table is not embedded; a table in a container of
// something else is registered until it is taken out, which also takes
// its marks away.
TEST_F(TableDataWindow, OnlyAnEmbeddingContainerRegistersTheTable) {
  EXPECT_EQ(0u, v_->Options & dv_grid::opRegistered);
  auto* inner = dynamic_cast<CTableView*>(registry_.InitDataView(".TBL"));
  ASSERT_NE(inner, nullptr);
  vdata::CDataContainer pane;
  pane.Init(vcore::TRect{0, 0, 300, 200}, inner);
  EXPECT_NE(0u, inner->Options & dv_grid::opRegistered);
  EXPECT_EQ(dv_grid::kSelBorderUnpainted, inner->SelBorderState);
  std::int32_t words[4] = {1, 1, 2, 3};
  vcore::TEvent mark;
  mark.Kind = dv_grid::evCommand;
  mark.Code = dv_grid::cmMarkItem;
  mark.Data = words;
  inner->ReceiveEvent(&mark);
  ASSERT_NE(inner->SelectAreas.first, nullptr);
  pane.ChangeDataView(nullptr, false);
  EXPECT_EQ(0u, inner->Options & dv_grid::opRegistered);
  EXPECT_EQ(inner->SelectAreas.first, nullptr);
  pane.Done();
  vdata::CDataView* end = inner;
  vdata::DoneDataView(end);
}

}  // namespace dv_grid_window
