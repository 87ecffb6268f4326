// The unit count box and its conversions, and the scale, vertex count,
// units and print dialogs opened by their commands on a drawing in a data
// window and driven from inside their modal loops.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_db.h"
#include "dv_sketch/draw_db_dialogs.h"
#include "editor_fixture.h"
#include "views/vtest.h"

namespace sketch_test {
namespace {

using draw_db::CUnitCountBox;

struct UnitCase {
  const char* what;
  std::uint8_t unit;
  std::int32_t stored;
  const char* shown;
  const char* typed;  // null: read back what is shown
  std::int32_t back;
};

TEST(UnitCountBox, StoredValuesShownAndReadBackInEachUnit) {
  const UnitCase cases[] = {
      {"826 in centimetres", draw_db::kUnitCentimetres, 826, "20.98", nullptr, 826},
      {"826 in inches", draw_db::kUnitInches, 826, "8.26", nullptr, 826},
      {"826 in points", draw_db::kUnitPoints, 826, "826", nullptr, 826},
      {"12.7 points rounds up", draw_db::kUnitPoints, 0, "0", "12.7", 13},
      {"12.2 points rounds down", draw_db::kUnitPoints, 0, "0", "12.2", 12},
      {"-12.7 points toward zero", draw_db::kUnitPoints, 0, "0", "-12.7", -12},
      {"1 cm", draw_db::kUnitCentimetres, 0, "0.00", "1", 39},
      {"41.9608 cm is the limit", draw_db::kUnitCentimetres, 0, "0.00", "41.9608", 1652},
      {"2000 points clamped", draw_db::kUnitPoints, 5, "5", "2000", 1652},
      {"letters restore the value", draw_db::kUnitPoints, 5, "5", "abc", 5},
  };
  for (const UnitCase& c : cases) {
    CUnitCountBox box;
    box.Init({0, 0, 80, 20}, 2);
    draw_db::SetUnitValues(c.stored, 0, draw_db::kNoBounds, c.unit, 1, &box);
    EXPECT_EQ(box.Text(), c.shown) << c.what;
    if (c.typed != nullptr) box.SetText(c.typed);
    EXPECT_EQ(draw_db::GetUnitValue(c.unit, 1, &box), c.back) << c.what;
    box.Done();
  }
}

TEST(UnitCountBox, CoordinatesDecimalsWrapAndDisabling) {
  CUnitCountBox box;
  box.Init({0, 0, 80, 20}, 20);
  EXPECT_EQ(box.decimals, draw_db::kMostDecimals);
  // An axis growing the other way: 0 .. 1169 shown as -1169 .. 0.
  draw_db::SetUnitValues(100, 0, 1169, draw_db::kUnitPoints, 0, &box);
  EXPECT_EQ(box.Text(), "-100");
  EXPECT_EQ(box.minimum, -1169.0);
  EXPECT_EQ(box.maximum, 0.0);
  EXPECT_EQ(draw_db::GetUnitValue(draw_db::kUnitPoints, 0, &box), 100);
  box.SetDecimals(20);
  EXPECT_EQ(box.decimals, draw_db::kMostDecimals);
  box.SetDecimals(-1);
  EXPECT_EQ(box.decimals, draw_db::kMostDecimals);
  // Wrap from 180 to -180 and back.
  box.SetDecimals(0);
  box.SetValues(180, 1, -180, 180, 1);
  box.CountUp();
  EXPECT_EQ(box.value, -180.0);
  box.CountDown();
  EXPECT_EQ(box.value, 180.0);
  // Without wrap a step past a bound changes nothing.
  box.wrap = 0;
  box.CountUp();
  EXPECT_EQ(box.value, 180.0);
  // Disabled: arrows do nothing, SetValue still works.
  box.Disable();
  box.CountDown();
  EXPECT_EQ(box.value, 180.0);
  box.SetValue(7);
  EXPECT_EQ(box.Text(), "7");
  box.Done();
}

class Dialogs : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    old_ = draw_db::SetDialogRunner(nullptr);
  }
  void TearDown() override {
    draw_db::SetDialogRunner(old_);
    EditorTest::TearDown();
  }
  void Command(std::uint32_t code) { EditorTest::Command(code); }
  // Runs a command whose dialog of class D opens, with the steps inside its
  // modal loop; every step must run.
  template <class D>
  void RunDialog(std::uint32_t code, std::vector<std::function<void(D&)>> steps) {
    const std::size_t want = steps.size();
    const std::size_t ran = vtest::RunWithSteps<D>([&] { Command(code); }, std::move(steps));
    EXPECT_EQ(ran, want) << "the dialog ended before its steps";
  }
  static void Press(view::CView& top, vcont::CButton* b) { ASSERT_TRUE(vtest::ClickOn(top, *b)); }
  static void Close(view::CView& dialog) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = vcore::cmClose;
    dialog.ReceiveEvent(&e);
  }
  draw_db::TDialogRunner old_ = nullptr;
};

TEST_F(Dialogs, TheScaleDialogGivesTheZoomInPercent) {
  pic_->SetScale(pic_->LogPos, 1.0f, 1.0f, false);
  RunDialog<draw_db::CScaleDialog>(dv_sketch::cmScaleDialog,
                                   {[](draw_db::CScaleDialog& d) {
                                      EXPECT_EQ(d.Percent->GetValue(), 100);
                                      ExpectGolden("dialog_scale", vtest::WindowImage(&d), 40, 0.02);
                                      d.Percent->SetText("250");
                                    },
                                    [](draw_db::CScaleDialog& d) { Press(d, d.OK); }});
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2.5f);
  // Cancel and the close box leave the scale.
  RunDialog<draw_db::CScaleDialog>(dv_sketch::cmScaleDialog,
                                   {[](draw_db::CScaleDialog& d) {
                                      EXPECT_EQ(d.Percent->GetValue(), 250);
                                      d.Percent->SetText("33");
                                    },
                                    [](draw_db::CScaleDialog& d) { Press(d, d.Cancel); }});
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2.5f);
  RunDialog<draw_db::CScaleDialog>(dv_sketch::cmScaleDialog, {[](draw_db::CScaleDialog& d) {
                                                                d.Percent->SetText("33");
                                                                Close(d);
                                                              }});
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2.5f);
}

TEST_F(Dialogs, TheVertexCountIsBoundedAndTakenOnOK) {
  pic_->NgonVertices = 6;
  RunDialog<draw_db::CVertexCountDialog>(dv_sketch::cmVertexCount,
                                         {[](draw_db::CVertexCountDialog& d) {
                                            EXPECT_EQ(d.Count->GetValue(), 6);
                                            ExpectGolden("dialog_vertex_count", vtest::WindowImage(&d), 40, 0.02);
                                            // 30 is out of the range: the last valid value stays.
                                            d.Count->SetText("30");
                                          },
                                          [](draw_db::CVertexCountDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->NgonVertices, 6);
  RunDialog<draw_db::CVertexCountDialog>(dv_sketch::cmVertexCount,
                                         {[](draw_db::CVertexCountDialog& d) { d.Count->SetText("12"); },
                                          [](draw_db::CVertexCountDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->NgonVertices, 12);
  RunDialog<draw_db::CVertexCountDialog>(dv_sketch::cmVertexCount,
                                         {[](draw_db::CVertexCountDialog& d) { d.Count->SetText("4"); },
                                          [](draw_db::CVertexCountDialog& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(pic_->NgonVertices, 12);
}

TEST_F(Dialogs, TheUnitsDialogConvertsTheGridStep) {
  pic_->Unit = draw_db::kUnitCentimetres;
  pic_->GridStep = 1.0;
  RunDialog<draw_db::CUnitsDialog>(dv_sketch::cmUnitsDialog,
                                   {[](draw_db::CUnitsDialog& d) {
                                      EXPECT_EQ(d.Units->GetValue(), 2u);
                                      ExpectGolden("dialog_units", vtest::WindowImage(&d), 40, 0.02);
                                      d.Units->SetValue(4);
                                    },
                                    [](draw_db::CUnitsDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->Unit, draw_db::kUnitInches);
  EXPECT_NEAR(pic_->GridStep, 0.393701, 1e-6);
  // The same unit again changes nothing; Cancel neither.
  RunDialog<draw_db::CUnitsDialog>(dv_sketch::cmUnitsDialog,
                                   {[](draw_db::CUnitsDialog& d) { Press(d, d.OK); }});
  EXPECT_NEAR(pic_->GridStep, 0.393701, 1e-6);
  RunDialog<draw_db::CUnitsDialog>(dv_sketch::cmUnitsDialog, {[](draw_db::CUnitsDialog& d) {
                                                                d.Units->SetValue(1);
                                                                Close(d);
                                                              }});
  EXPECT_EQ(pic_->Unit, draw_db::kUnitInches);
}

TEST_F(Dialogs, ThePrintOptionsAreStoredOnOKAlone) {
  pic_->PrintFit = 1;
  pic_->PrintTile = 0;
  pic_->PrintOverlap = 10;
  RunDialog<draw_db::CPrintDialog>(dv_sketch::cmPrintOptions,
                                   {[](draw_db::CPrintDialog& d) {
                                      EXPECT_TRUE(d.Fit->Checked());
                                      EXPECT_FALSE(d.Tile->Checked());
                                      EXPECT_EQ(d.Overlap->GetValue(), 10);
                                      ExpectGolden("dialog_print", vtest::WindowImage(&d), 40, 0.02);
                                      d.Fit->SetChecked(false);
                                      d.Tile->SetChecked(true);
                                      d.Overlap->SetText("25");
                                    },
                                    [](draw_db::CPrintDialog& d) { Press(d, d.Cancel); }});
  EXPECT_EQ(pic_->PrintFit, 1);
  EXPECT_EQ(pic_->PrintTile, 0);
  EXPECT_EQ(pic_->PrintOverlap, 10u);
  // OK: the options are stored and the drawing is printed.
  namespace fs = std::filesystem;
  const fs::path pdf = fs::path(::testing::TempDir()) / ("qk_sketch_dialog_print_" + std::to_string(::getpid()) + ".pdf");
  fs::remove(pdf);
  vgr::TPrintParam* param = pic_->InitDefaultPrintPageParam();
  ASSERT_NE(param, nullptr);
  param->FileName = pdf.string();
  RunDialog<draw_db::CPrintDialog>(dv_sketch::cmPrintOptions,
                                   {[](draw_db::CPrintDialog& d) {
                                      d.Fit->SetChecked(false);
                                      d.Overlap->SetText("25");
                                    },
                                    [](draw_db::CPrintDialog& d) { Press(d, d.OK); }});
  EXPECT_EQ(pic_->PrintFit, 0);
  EXPECT_EQ(pic_->PrintOverlap, 25u);
  EXPECT_TRUE(fs::exists(pdf));
  fs::remove(pdf);
}

}  // namespace
}  // namespace sketch_test
