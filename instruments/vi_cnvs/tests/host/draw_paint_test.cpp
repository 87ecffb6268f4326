// How a compiled draw instrument paints and finds its objects: the back
// buffer that a second paint only copies, the direct path of a transparent
// instrument over its owner's pattern, the background's hatch, the zoom of
// an empty drawing size, the topmost object under a point deep in groups,
// the selection's rules and drops of another class.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "draw_host_suite.h"
#include "golden_files.h"
#include "section_compiler.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "views/vgr.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;

class DrawPaint : public vi_cnvs_test::CDrawHostSuite {
 protected:
  static void SetUpTestSuite() { StartHost({"vi_cnvs.so"}); }
  // A draw instrument d of 100 x 60 with the statements and the drawing.
  vi_cnvs::CDraw* Compile(vi_basic_test::CSectionCompiler& c, const std::string& statements,
                          const std::string& drawing) {
    const std::string app = "instrument\n  draw d;\n    position = 0, 0, 100, 60;\n" + statements +
                            "    drawing\n" + drawing + "    end;\n  end_draw;\nend_instrument;\n";
    EXPECT_TRUE(c.Compile(app, true)) << c.FirstMessage();
    EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
    return dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("d"));
  }
};

// The instrument painted on a page of its size: a plain white page or one
// hatched as a patterned owner would be under it.
QImage Paint(vi_cnvs::CDraw* d, bool hatched = false) {
  QImage page(d->Rect.w, d->Rect.h, QImage::Format_RGB32);
  page.fill(Qt::white);
  vgr::InitDeviceGCRect(&page, 0, 0, 0, 0, d->Rect.w, d->Rect.h);
  if (hatched) vi_cnvso::PaintPaper(vi_cnvso::kHatchedPaper, d->Rect.w, d->Rect.h);
  d->PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  return page;
}

const char kBoxes[] =
    "      solid_paper red;\n      box_fill Back 10, 10, 50, 30;\n"
    "      solid_paper blue;\n      group g 30, 20;\n        box_fill a 0, 0, 20, 20;\n      end;\n";

TEST_F(DrawPaint, ASecondPaintWithoutChangesCopiesTheBackBuffer) {
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = Compile(c, "", kBoxes);
  ASSERT_NE(d, nullptr);
  const QImage first = Paint(d);
  ASSERT_NE(d->BackBuffer, nullptr);
  EXPECT_FALSE(d->RepaintNeeded);
  // An object's colour changed behind the instrument's back: the copy of
  // the buffer still shows the old one until a repaint is asked for.
  auto* back = static_cast<vi_cnvso::CDrawObject*>(d->Objects.first);
  back->Attributes->SetColorNow(vi_cnvso::kKindSolidPaper, 0x00FF00);
  EXPECT_TRUE(vtest::SameImage(Paint(d), first, 0, 0.0, nullptr));
  d->RepaintNeeded = true;
  const QImage repainted = Paint(d);
  EXPECT_EQ(repainted.pixel(15, 15) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(first.pixel(15, 15) & 0xFFFFFF, 0x7F0000u);
  // A change in one area repaints the buffer there only.
  back->Attributes->SetColorNow(vi_cnvso::kKindSolidPaper, 0x0000FF);
  const vcore::TRect area{10, 10, 10, 10};
  d->MarkRepaint(&area);
  const QImage part = Paint(d);
  EXPECT_EQ(part.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);  // the new red inside the area
  EXPECT_EQ(part.pixel(25, 15) & 0xFFFFFF, 0x00FF00u);  // the buffer's green beside it
  // A new size drops the buffer; the next paint makes it anew.
  d->NewRect({0, 0, 80, 50});
  EXPECT_EQ(d->BackBuffer, nullptr);
  Paint(d);
  EXPECT_NE(d->BackBuffer, nullptr);
  d->SetVisible(false);
  EXPECT_EQ(d->BackBuffer, nullptr);
}

TEST_F(DrawPaint, ATransparentInstrumentPaintsDirectlyOverItsOwnersPattern) {
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = Compile(c, "    transparent;\n", kBoxes);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->Transparent);
  const QImage picture = Paint(d, true);
  EXPECT_EQ(d->BackBuffer, nullptr);
  ExpectGolden("draw_transparent_over_pattern", picture, vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  // The hatch shows through beside the objects: both its colours there.
  const QRgb a = picture.pixel(2, 2), b = picture.pixel(3, 2);
  EXPECT_NE(a, b);
  EXPECT_EQ(picture.pixel(15, 15) & 0xFFFFFF, 0x7F0000u);  // the red box
  // Each paint paints the objects anew.
  static_cast<vi_cnvso::CDrawObject*>(d->Objects.first)->Attributes->SetColorNow(vi_cnvso::kKindSolidPaper, 0x00FF00);
  EXPECT_EQ(Paint(d, true).pixel(15, 15) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(DrawPaint, TheBackgroundIsHatchedOnlyForItsOneGrey) {
  for (const auto& [colour, hatched] : {std::pair{0xBFBFBFu, true}, std::pair{0xBEBFBFu, false}}) {
    vi_basic_test::CSectionCompiler c;
    vi_cnvs::CDraw* d = Compile(c, "", "");
    ASSERT_NE(d, nullptr);
    d->Background = colour;
    const QImage picture = Paint(d);
    EXPECT_EQ(picture.pixel(0, 0) != picture.pixel(1, 0), hatched) << colour;
  }
}

TEST_F(DrawPaint, AZoomableDrawingWithoutADrawSizeIsZoomedToNothing) {
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = Compile(c, "    zoomable;\n    draw_size = 50, 30;\n", kBoxes);
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->ZoomX, 2.0f);
  d->DrawWidth = 0;
  d->NewRect(d->Rect);
  EXPECT_FLOAT_EQ(d->ZoomX, 0.0f);
  EXPECT_FLOAT_EQ(d->ZoomY, 2.0f);
  vcore::TRect r;
  static_cast<vi_cnvso::CDrawObject*>(d->Objects.first)->GetPaintBounds(r);
  EXPECT_EQ(r.w, 0);
}

TEST_F(DrawPaint, TheTopmostObjectUnderAPointIsFoundDeepInGroups) {
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = Compile(c, "", kBoxes);
  ASSERT_NE(d, nullptr);
  vi_cnvso::CDrawObject* back = nullptr;
  vi_cnvso::CDrawObject* g = nullptr;
  vi_cnvso::CDrawObject* a = nullptr;
  ASSERT_TRUE(d->FindFirstByName(4, "Back", back));
  ASSERT_TRUE(d->FindFirstByName(1, "g", g));
  ASSERT_TRUE(d->FindFirstByName(3, "g.a", a));
  struct TCase {
    bool deep;
    qk::INT x, y;
    vi_cnvso::CDrawObject* want;
  } cases[] = {{false, 40, 30, g}, {true, 40, 30, a}, {true, 15, 15, back}, {true, 95, 55, nullptr}};
  for (const TCase& k : cases) {
    vi_cnvso::CDrawObject* found = nullptr;
    EXPECT_EQ(d->FindObjectAt(k.deep, k.x, k.y, found), k.want != nullptr) << k.x << "," << k.y;
    EXPECT_EQ(found, k.want) << k.deep << " " << k.x << "," << k.y;
  }
  // A hidden group is passed over: the box below it is found.
  g->Flags &= ~vi_cnvso::kObjectShown;
  vi_cnvso::CDrawObject* found = nullptr;
  EXPECT_TRUE(d->FindObjectAt(true, 40, 30, found));
  EXPECT_EQ(found, back);
}

TEST_F(DrawPaint, SelectionFollowsItsRules) {
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = Compile(c, "", "      box A {selectable} 0, 0, 10, 10;\n      box B {selectable} 20, 0, 10, 10;\n"
                                     "      box Plain 40, 0, 10, 10;\n");
  ASSERT_NE(d, nullptr);
  vi_cnvso::CDrawObject *a = nullptr, *b = nullptr, *plain = nullptr;
  ASSERT_TRUE(d->FindFirstByName(1, "A", a) && d->FindFirstByName(1, "B", b) && d->FindFirstByName(5, "Plain", plain));
  d->SelectObject(plain, true);  // not selectable
  EXPECT_EQ(d->SelectedObject, nullptr);
  d->SelectObject(a, false);  // nothing selected: nothing to deselect
  EXPECT_EQ(d->SelectedObject, nullptr);
  d->SelectObject(b, true);
  EXPECT_EQ(d->SelectedObject, b);
  EXPECT_TRUE(b->Flags & vi_cnvso::kObjectSelected);
  // Deselecting A while B is selected makes A the selected object with its
  // flag clear; B keeps its flag.
  d->SelectObject(a, false);
  EXPECT_EQ(d->SelectedObject, a);
  EXPECT_FALSE(a->Flags & vi_cnvso::kObjectSelected);
  EXPECT_TRUE(b->Flags & vi_cnvso::kObjectSelected);
  // Selecting B again takes A's place.
  d->SelectObject(b, true);
  EXPECT_EQ(d->SelectedObject, b);
}

TEST_F(DrawPaint, ADropOfAnotherClassIsStoppedWithoutInsertingAndTheDrawClassInserts) {
  vi_basic_test::CSectionCompiler c;
  vi_cnvs::CDraw* d = Compile(c, "", "");
  ASSERT_NE(d, nullptr);
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  ASSERT_NE(manager, nullptr);
  const qk::INT drawClass = manager->FindClass(3, "draw");
  vi_cnvso::CDrawingView source;
  source.Paper = 0x123456;
  for (int i = 0; i < 2; ++i) {
    vi_cnvso::CDrawObject* o = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox);
    source.Objects.Append(o);
  }
  for (const auto& [classHandle, inserted] : {std::pair{drawClass + 1, 0u}, std::pair{drawClass, 1u}}) {
    vi_cnvso::TDrawingDrop drop;
    drop.ClassHandle = classHandle;
    drop.Source = &source;
    drop.AsGroup = 1;
    vcore::TEvent event;
    event.Kind = vi_cnvso::kDropEventKind;
    event.Info = vi_cnvso::kDropCommand;
    event.Code = 30;
    event.Y = 20;
    event.Data = &drop;
    d->ReceiveEvent(&event);
    EXPECT_EQ(event.Kind, 0u);  // stopped
    EXPECT_EQ(d->Objects.count, inserted);
    EXPECT_EQ(drop.Receiver, inserted ? static_cast<view::CView*>(d) : nullptr);
    EXPECT_EQ(d->Background, inserted ? 0x123456u : 0xFFFFFFu);
  }
  auto* group = static_cast<vi_cnvso::CDrawGroup*>(d->Objects.first);
  ASSERT_EQ(group->Kind, vi_cnvso::kObjectGroup);
  EXPECT_EQ(group->Members.count, 2u);
  EXPECT_EQ(group->Handle, vi_cnvso::kNoObjectHandle);
  source.Clear();
}

}  // namespace
