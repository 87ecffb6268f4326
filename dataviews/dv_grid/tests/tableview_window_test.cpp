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
#include "dv_grid/headview.h"
#include "dv_grid/status.h"
#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "table_document_fixture.h"
#include "views/vdata.h"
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

}  // namespace dv_grid_window
