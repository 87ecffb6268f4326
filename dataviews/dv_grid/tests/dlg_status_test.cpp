// The status bar of a table window: the statistic of the marked cells
// (an empty cell counts in none of them), the typing mode that Insert in
// the edit line switches, the units and the modified mark, each in its own
// field of the picture; the statistic chosen in the bar's pop-up menu; the
// progress bar laid over the view paints only the strip between its old
// and its new end.
#include <gtest/gtest.h>

#include <string>

#include "../../../platform/views/tests/control_fixtures.h"
#include "../../../platform/views/tests/golden_files.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/status.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "tableview_edit_fixture.h"

namespace dlg_status_tests {

using namespace qk::literals;

class StatusBar : public dv_grid_edit::TableWithLine {
 protected:
  void SetUp() override {
    TableWithLine::SetUp();
    bar_ = dynamic_cast<sw_dlg::CStatus*>(v_->PStatusBar);
    ASSERT_NE(bar_, nullptr);
  }
  // The picture of a view of the window (the status bar by default).
  QImage BarImage(view::CView* of = nullptr) {
    if (of == nullptr) of = bar_;
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = 0, y = 0;
    of->ConvertToAbs(x, y);
    return all.copy(x - win_->Rect.x, y - win_->Rect.y, of->Rect.w, of->Rect.h).convertToFormat(QImage::Format_RGB32);
  }
  sw_dlg::CStatus* bar_ = nullptr;
};

TEST_F(StatusBar, OneTwoAndAnEmptyCellGiveSumThreeAverageOneAndAHalfAndCountTwo) {
  Number(0, 0, 1);
  Number(1, 0, 2);
  v_->SelectBlock(false, 0, 0, 0, 2, 0);
  const struct {
    std::uint32_t kind;
    std::string text;
  } kinds[] = {
      {sw_dlg::skSum, std::string(dv_grid_::_SumPrefix) + "3"},
      {sw_dlg::skAverage, std::string(dv_grid_::_AvgPrefix) + "1.5"},
      {sw_dlg::skMaximum, std::string(dv_grid_::_MaxPrefix) + "2"},
      {sw_dlg::skMinimum, std::string(dv_grid_::_MinPrefix) + "1"},
      {sw_dlg::skCount, std::string(dv_grid_::_CountPrefix) + "2"},
  };
  for (const auto& k : kinds) {
    bar_->SetMode(k.kind);
    v_->CalcSelectArea();
    EXPECT_EQ(bar_->ValueText(), k.text);
  }
  bar_->SetMode(7);
  EXPECT_EQ(bar_->Kind, sw_dlg::skNone);
  bar_->SetMode(sw_dlg::skSum);
  v_->CalcSelectArea();
  EXPECT_EQ(bar_->FieldText(sw_dlg::CStatus::fdMode), "Vkládání"_cz);
  EXPECT_EQ(bar_->FieldText(sw_dlg::CStatus::fdUnits), "Body");
  EXPECT_EQ(bar_->FieldText(sw_dlg::CStatus::fdModified), "");
  ExpectGolden("dv_grid_dlg_status_sum", BarImage(), 48, 0.004);
}

TEST_F(StatusBar, TheValueTextTakesAtMost32Characters) {
  // 31 characters stay whole; of 35 the last three fall off.
  bar_->SetMode(sw_dlg::skMinimum);
  bar_->SetValue(-1.0 / 3 * 1e-300);
  EXPECT_EQ(bar_->ValueText(), "Minimum = -3.3333333333333E-301");
  bar_->SetMode(sw_dlg::skCount);
  bar_->SetValue(-1.0 / 3 * 1e-300);
  EXPECT_EQ(bar_->ValueText(), "Počet čísel = -3.3333333333333E-"_cz);
}

TEST_F(StatusBar, TheBarPaintsInTheColoursOfItsGraphicsContext) {
  // The window that shows the bar gives it the context of its status bars.
  // The bar's context given colours of its own, and given back after.
  vgr::TGContext& gc = *bar_->GetPGContext(bar_->GCKind);
  const vgr::TGContext kept = gc;
  struct TGiveBack {
    vgr::TGContext& gc;
    vgr::TGContext kept;
    ~TGiveBack() { gc = kept; }
  } giveBack{gc, kept};
  gc.PaperColor = vgr::MakeRGB(0xE0, 0xF0, 0xC0);
  gc.TextColor = vgr::MakeRGB(0x80, 0x00, 0x40);
  bar_->InvalidateView();
  const QImage bar = BarImage();
  auto at = [&](int x, int y) {
    const QRgb p = bar.pixel(x, y);
    return vgr::MakeRGB(qRed(p), qGreen(p), qBlue(p));
  };
  // Inside the empty "modified" field (x 310 to 380), and a pixel of the
  // typing mode's text (x 150 to 230).
  ASSERT_GT(bar.width(), 380);
  EXPECT_EQ(at(345, bar.height() / 2), gc.PaperColor);
  bool ink = false;
  for (int y = 0; y < bar.height() && !ink; ++y)
    for (int x = 150; x < 230 && !ink; ++x) ink = at(x, y) == gc.TextColor;
  EXPECT_TRUE(ink) << "no pixel of the context's text colour in \"Vkládání\"";
}

TEST_F(StatusBar, TheKindChosenInTheBarsMenuIsCheckedAndComputedAtOnce) {
  Number(0, 0, 1);
  Number(1, 0, 2);
  v_->SelectBlock(false, 0, 0, 0, 2, 0);
  v_->CalcSelectArea();
  ASSERT_EQ(bar_->ValueText(), std::string(dv_grid_::_SumPrefix) + "3");
  const view::CPopUpMenu& menu = bar_->Menu();
  const char* const texts[] = {"Žádný"_cz, "Součet"_cz, "Průměr"_cz, "Maximum", "Minimum", "Počet čísel"_cz};
  ASSERT_EQ(menu.Items().size(), std::size(texts));
  for (std::uint32_t k = 0; k < std::size(texts); ++k) {
    EXPECT_EQ(menu.Items()[k].Text, texts[k]);
    EXPECT_EQ(menu.Items()[k].Command, sw_dlg::cmStatusKind + k);
  }
  auto checked = [&] {
    std::vector<std::uint32_t> out;
    for (const view::TMenuItemRec& item : menu.Items())
      if (item.Flags & view::misChecked) out.push_back(item.Command);
    return out;
  };
  EXPECT_EQ(checked(), std::vector<std::uint32_t>{sw_dlg::cmStatusKind + sw_dlg::skSum});
  std::int32_t x = 40, y = 4;
  bar_->ConvertToAbs(x, y);
  auto rightPress = [&] { vtest::Click(win_, x - win_->Rect.x, y - win_->Rect.y, vcore::mbRight); };
  {
    // "Maximum": the value computed again with it.
    control_fixtures::ScriptFile answer("2163\n");
    rightPress();
  }
  EXPECT_EQ(bar_->Kind, sw_dlg::skMaximum);
  EXPECT_EQ(checked(), std::vector<std::uint32_t>{sw_dlg::cmStatusKind + sw_dlg::skMaximum});
  EXPECT_EQ(bar_->ValueText(), std::string(dv_grid_::_MaxPrefix) + "2");
  {
    // The menu left without a choice changes nothing.
    control_fixtures::ScriptFile answer("cancel\n");
    rightPress();
  }
  EXPECT_EQ(bar_->Kind, sw_dlg::skMaximum);
  EXPECT_EQ(bar_->ValueText(), std::string(dv_grid_::_MaxPrefix) + "2");
  {
    control_fixtures::ScriptFile answer("2160\n");
    rightPress();
  }
  EXPECT_EQ(bar_->ValueText(), "");
  // A kind past the last is none, checked as such.
  bar_->SetMode(7);
  EXPECT_EQ(checked(), std::vector<std::uint32_t>{sw_dlg::cmStatusKind + sw_dlg::skNone});
}

std::uint32_t StatusCentimetres(dv_grid::CTableView&, dv_grid::TCellDialogRequest& r) {
  if (r.which != dv_grid::TCellDialog::Units) return dv_grid::kDialogCancel;
  r.mode = sw_dlg::unCentimetres;
  return dv_grid::kDialogOK;
}

TEST_F(StatusBar, InsertInTheEditLineAnEditAndTheUnitsShowInTheirFields) {
  v_->PaintModified(false);
  EXPECT_FALSE(bar_->Modified());
  Keys("=1");
  ASSERT_TRUE(box_->Editing);
  KeyCode(vcore::MakeKeyCode(vcore::VK_INSERT, 0));
  EXPECT_EQ(bar_->FieldText(sw_dlg::CStatus::fdMode), "Přepisování"_cz);
  KeyCode(vcore::MakeKeyCode(vcore::VK_RETURN, 0x0D));
  EXPECT_TRUE(bar_->Modified());
  EXPECT_EQ(bar_->FieldText(sw_dlg::CStatus::fdModified), "Změna"_cz);
  const dv_grid::TCellDialogRunner old = dv_grid::SetCellDialogRunner(&StatusCentimetres);
  CommandTo(*v_, dv_grid::cmUnitsDialog);
  dv_grid::SetCellDialogRunner(old);
  EXPECT_EQ(bar_->FieldText(sw_dlg::CStatus::fdUnits), "Centimetry");
  ExpectGolden("dv_grid_dlg_status_modes", BarImage(), 48, 0.004);
  // Saved: the mark goes; Insert again: back to inserting.
  v_->PaintModified(false);
  EXPECT_EQ(bar_->FieldText(sw_dlg::CStatus::fdModified), "");
  Keys("=");
  KeyCode(vcore::MakeKeyCode(vcore::VK_INSERT, 0));
  EXPECT_TRUE(bar_->InsertMode());
  KeyCode(vcore::MakeKeyCode(vcore::VK_ESCAPE, 0x1B));
}

TEST_F(StatusBar, TheProgressBarPaintsOnlyTheStripThatChanges) {
  BarImage();  // the window painted whole once
  v_->InitBarView(10);
  sw_dlg2::CBarView* progress = v_->PBarView;
  ASSERT_NE(progress, nullptr);
  v_->SetBarView(3);
  const QImage three = BarImage(progress);
  v_->SetBarView(4);
  const QImage four = BarImage(progress);
  // From 3 to 4 tenths only the tenth from pixel 3w/10 + 1 changes.
  const std::int32_t w = progress->Rect.w, from = 3 * w / 10 + 1, to = 4 * w / 10;
  std::int32_t wrong = 0;
  for (std::int32_t x = 0; x < w; ++x) {
    const bool changed = three.pixel(x, progress->Rect.h / 2) != four.pixel(x, progress->Rect.h / 2);
    if (changed != (x >= from && x <= to)) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << from << " to " << to;
  v_->DoneBarView();
  EXPECT_EQ(v_->PBarView, nullptr);
}

}  // namespace dlg_status_tests
