// Pictures of a test sheet compared with golden images: an open sub-table
// with its band, repeated header and tree lines, numbered rows with the
// star of the row for appending, shortened texts, a hidden column, the
// same selection while the view is selected and while it is not, title
// rows as gradient and plain, cell effects and header frames; and the
// star of a 12-pixel row header.
#include <QImage>

#include "../../../platform/views/tests/golden_files.h"
#include "test_sheet.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

// Pictures with text: a few pixels of a font build may differ.
constexpr int kTolerance = 48;
constexpr double kShare = 0.002;
constexpr vgr::TColor kHighlight = vgr::MakeRGB(0, 0, 128);
constexpr vgr::TColor kHighlightText = vgr::MakeRGB(255, 255, 255);
constexpr QRgb kUnpainted = qRgb(255, 0, 255);

class SheetPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    sheetlib::Init_();
    // The selected look of a focused view: the classic highlight.
    vgr::TGContext* selected = vcore::GCArray(13);
    saved_ = *selected;
    selected->PaperColor = kHighlight;
    selected->TextColor = kHighlightText;
  }
  void TearDown() override {
    *vcore::GCArray(13) = saved_;
    vgr::SetDisplayColors(0);
  }
  static QImage Paint(TestSheet* s) {
    QImage img(s->Rect.w, s->Rect.h, QImage::Format_RGB32);
    img.fill(kUnpainted);
    vgr::InitDeviceGC(&img);
    s->PaintView();
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    return img;
  }
  static int CountColor(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == c) ++n;
    return n;
  }
  vgr::TGContext saved_;
};

// The tree sheet with texts, an open first sub-table, the row for
// appending and a long text.
SheetPtr NewPaintedTree() {
  SheetPtr s = NewTreeSheet(4);
  s->T(kRoot)->Flags |= tfAppendRow;
  s->Text(kRoot, 1, 1, "first");
  s->Text(kRoot, 1, 2, "node one");
  s->Text(kRoot, 2, 1, "a long text that never fits its narrow cell");
  s->Text(kRoot, 3, 2, "node two");
  s->Text(kRoot, 2, 4, "fixed");
  s->Text(kSubA, 1, 1, "sub a1");
  s->Text(kSubA, 2, 2, "sub b2");
  s->Text(kRoot, 4, 3, "hidden text");
  s->ExpandTable(kSubA);
  s->PrepareSheet();
  return s;
}

TEST_F(SheetPaint, TreeWithSubTableAndSelection) {
  auto s = NewPaintedTree();
  ASSERT_TRUE(s->SelTableRow(kRoot, 2));
  s->State |= view::sfSelected;
  const QImage focused = Paint(s.get());
  EXPECT_EQ(CountColor(focused, kUnpainted), 0);
  // The selected row takes the focused highlight.
  EXPECT_GT(CountColor(focused, qRgb(0, 0, 128)), 100);
  ExpectGolden("sheetlib_tree_focused", focused, kTolerance, kShare);

  s->State &= ~view::sfSelected;
  const QImage unfocused = Paint(s.get());
  EXPECT_EQ(CountColor(unfocused, qRgb(0, 0, 128)), 0);
  ExpectGolden("sheetlib_tree_unfocused", unfocused, kTolerance, kShare);

  // The hidden column's text never shows: hiding it again changes nothing,
  // showing it moves the columns after it.
  s->C(kRoot, 3)->State &= ~csHidden;
  s->PrepareSheet();
  EXPECT_NE(Paint(s.get()), unfocused);
}

TEST_F(SheetPaint, TitleRowsGradientAndPlain) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault | tfTitleRows | tfRowNumbers, kDefaultColor);
  s->Column(1, "Value", cmUser, 0, 0, 120);
  s->Column(1, "Unit", cmUser, 0, 0, 80);
  s->rows[1] = 3;
  s->titles = {{1, 1}, {1, 3}};
  s->Text(1, 1, 0, "Title with two papers");
  s->titlePapers[{1, 1}] = {vgr::MakeRGB(255, 0, 0), vgr::MakeRGB(0, 0, 255)};
  s->Text(1, 3, 0, "Title with default papers");
  s->Text(1, 2, 1, "12.5");
  s->Text(1, 2, 2, "kW");
  s->PrepareSheet();
  const QImage gradient = Paint(s.get());
  ExpectGolden("sheetlib_title_gradient", gradient, kTolerance, kShare);
  vgr::SetDisplayColors(256);
  const QImage plain = Paint(s.get());
  ExpectGolden("sheetlib_title_plain", plain, kTolerance, kShare);
  EXPECT_NE(gradient, plain);
}

TEST_F(SheetPaint, ShortenedTextsEffectsAndFrames) {
  struct Case {
    const char* golden;
    qk::DWORD effect;
    qk::DWORD frames;
    bool wrap;
  };
  const Case cases[] = {
      {"sheetlib_flat_frames", ceFlat, 1, false},
      {"sheetlib_raised_noframes", ceRaised, 0, false},
      {"sheetlib_sunken_wrapped", ceSunken, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    auto s = NewSheet();
    s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
    s->Column(1, "Short", cmUser, 0, 0, 60);
    s->Column(1, "Text", cmUser, 0, 0, 90);
    s->rows[1] = 3;
    s->Text(1, 1, 1, "ok");
    s->Text(1, 1, 2, "   a text much wider than its column   ");
    s->Text(1, 2, 2, "fits");
    s->Text(1, 3, 2, "");
    s->CellEffect = c.effect;
    s->HeaderFrames = c.frames;
    if (c.effect == ceSunken) {
      vgr::TGContext* gc = s->GetPGContext(s->GCKind);
      std::swap(gc->TShadow, gc->BShadow);
    }
    if (c.wrap) {
      s->T(1)->RowOptions |= roWordWrap;
      s->T(1)->RowMode = rmUser;
      s->T(1)->UserDepth = 2 * vgr::GetTextD(s->T(1)->TableFont());
      s->Text(1, 2, 2, "wrapped words that run over far more lines than the cell has");
    }
    s->PrepareSheet();
    ExpectGolden(c.golden, Paint(s.get()), kTolerance, kShare);
  }
}

TEST_F(SheetPaint, AppendStarInSmallRowHeader) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault | tfAppendRow, kDefaultColor);
  s->Column(1, "A", cmUser, 0, 0, 40);
  s->rows[1] = 0;
  s->PrepareSheet();
  CTableTreeElem* t = s->T(1);
  QImage img(16, 40, QImage::Format_RGB32);
  img.fill(kUnpainted);
  vgr::InitDeviceGC(&img);
  vcom::CRect small, large;
  small.Init(1, 1, 12, 16);
  large.Init(0, 20, 16, 18);
  t->Status |= tsLastRow;
  s->PaintRowHeader(t, 1, small);
  s->PaintRowHeader(t, 1, large);
  t->Status &= ~tsLastRow;
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  ExpectGolden("sheetlib_append_star", img);
  // The small star's horizontal stroke is 7 pixels, the larger one's 9.
  auto strokeLength = [&](int cy, int x0, int x1) {
    int n = 0;
    const QRgb text = qRgb(0, 0, 0);
    for (int x = x0; x <= x1; ++x)
      if (img.pixel(x, cy) == text) ++n;
    return n;
  };
  EXPECT_EQ(strokeLength(1 + 8, 2, 12), 7);
  EXPECT_EQ(strokeLength(20 + 9, 1, 15), 9);
}

}  // namespace
}  // namespace sheetlib_test
