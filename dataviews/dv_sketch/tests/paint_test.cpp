// The drawing's pictures compared with their goldens: the golden drawing
// opened through the registry at zoom 1 and 2 with a selection's handles,
// the grid as lines and as points through the origin, a read-only view
// stretched to a window twice as wide, the paper's shadow and frame; the
// window beside the paper, the objects culled to the repaint area and a
// temporary group painting for its members; printed pages fitted and
// tiled, with the zoom, origin and axes back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "sketch_start.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"

namespace dv_sketch {
namespace {

namespace fs = std::filesystem;

constexpr QRgb kUnpainted = qRgb(1, 2, 3);
// The window beside the paper is painted in this colour by the tests.
constexpr vgr::TColor kBeside = 0x808000;
constexpr QRgb kBesideRgb = qRgb(0, 128, 128);
constexpr QRgb kGridRgb = qRgb(0, 0, 255);
const fs::path kGoldenDrawing = fs::path(QK_TEST_DATA_DIR) / "five_shapes.skw";

bool Holds(const QImage& img, QRgb colour) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
  return false;
}

// An object that counts its paints (the box is set by the test).
class CProbe : public draw_obj::CDrawingObject {
 public:
  explicit CProbe(std::uint8_t kind) { Kind = kind; }
  void Paint(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) override { ++paints; }
  void PaintHandles(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) override { ++handles; }
  int paints = 0;
  int handles = 0;
};

class Paint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSketchSuite(); }
  void SetUp() override {
    registry_.Scan(QK_RUN_DIR);
    char err[128] = {};
    vdata::CDataView* v = registry_.InitDataViewFile(259, kGoldenDrawing.string().c_str(), 127, err);
    ASSERT_NE(v, nullptr) << err;
    pic_ = dynamic_cast<CPicture*>(v);
    ASSERT_NE(pic_, nullptr);
    // The window beside the paper in a colour of its own.
    pic_->MakeOwnContext(kBesidePaperContext)->PaperColor = kBeside;
  }
  void TearDown() override {
    vdata::CDataView* v = pic_;
    if (v != nullptr) vdata::DoneDataView(v);
    registry_.Done();
  }
  // The view painted into an image of its size (clip: the area repainted).
  QImage Picture(const vcore::TRect* clip = nullptr) {
    QImage img(pic_->Rect.w, pic_->Rect.h, QImage::Format_RGB32);
    img.fill(kUnpainted);
    if (clip != nullptr) vgr::InitDeviceGCRect(&img, 0, 0, clip->x, clip->y, clip->w, clip->h);
    else vgr::InitDeviceGC(&img);
    pic_->PaintView();
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    return img;
  }
  draw_obj::CDrawingObject* Object(int index) {
    vlist::CBListElem* e = pic_->Objects.first;
    for (int i = 0; i < index; ++i) e = e->next;
    return static_cast<draw_obj::CDrawingObject*>(e);
  }
  vdata::CDataViewBase registry_;
  CPicture* pic_ = nullptr;
};

TEST_F(Paint, GoldenDrawingAtZoomOneAndTwo) {
  // Zoom 1: the paper is narrower than the window, which shows beside it.
  pic_->NewRect({0, 0, 900, 950});
  const QImage one = Picture();
  ExpectGolden("sketch_zoom1", one);
  EXPECT_EQ(one.pixel(899, 10), kBesideRgb);
  EXPECT_NE(one.pixel(825, 10), kBesideRgb);
  EXPECT_FALSE(Holds(one, kUnpainted));

  // Zoom 2, scrolled, the rectangle selected: its handles; the paper is
  // wider than the window, so nothing is painted beside it.
  pic_->NewRect({0, 0, 500, 400});
  pic_->SetScale({100, 500}, 2.0f, 2.0f, false);
  EXPECT_EQ(pic_->LogPos, (vdata::TLogCoord{100, 500}));
  pic_->Selected = Object(1);
  const QImage two = Picture();
  ExpectGolden("sketch_zoom2_selected", two);
  EXPECT_FALSE(Holds(two, kBesideRgb));
  EXPECT_FALSE(Holds(two, kUnpainted));
}

TEST_F(Paint, GridThroughTheOriginInEditModeOnly) {
  pic_->NewRect({0, 0, 400, 300});
  const QImage plain = Picture();
  pic_->SetCentre(100, 60, 1, 1);
  pic_->Unit = unCentimetres;
  pic_->GridStep = 1.0;
  pic_->GridShown = 1;
  pic_->GridKind = 0;
  const QImage lines = Picture();
  ExpectGolden("sketch_grid_lines", lines);
  // A line through the origin both ways, and one a centimetre on.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 5}, {100, 250}, {5, 60}, {395, 60}, {139, 5}, {61, 5}})
    EXPECT_EQ(lines.pixel(x, y), kGridRgb) << x << "," << y;
  EXPECT_NE(lines.pixel(120, 5), kGridRgb);

  pic_->GridKind = 1;
  const QImage points = Picture();
  ExpectGolden("sketch_grid_points", points);
  EXPECT_EQ(points.pixel(100, 60), kGridRgb);
  EXPECT_EQ(points.pixel(139, 99), kGridRgb);
  EXPECT_NE(points.pixel(101, 60), kGridRgb);

  // A read-only view shows no grid.
  pic_->GridKind = 0;
  pic_->FollowFrame = 0;
  pic_->SetEditable(false);
  pic_->SetCentre(0, 0, 1, 1);
  EXPECT_TRUE(vtest::SameImage(Picture(), plain, 0, 0.0));
}

TEST_F(Paint, ReadOnlyViewStretchedToAWindowTwiceAsWide) {
  ASSERT_EQ(pic_->FollowFrame, 1);
  pic_->SetEditable(false);
  pic_->NewRect({0, 0, 300, 420});
  const float sx = pic_->ScaleX, sy = pic_->ScaleY;
  EXPECT_FLOAT_EQ(sx, 300.0f / 826.0f);
  EXPECT_FLOAT_EQ(sy, 420.0f / 1169.0f);
  pic_->NewRect({0, 0, 600, 420});
  EXPECT_FLOAT_EQ(pic_->ScaleX, 2 * sx);
  EXPECT_EQ(pic_->ScaleY, sy);
  const QImage stretched = Picture();
  ExpectGolden("sketch_readonly_stretched", stretched);
  // The paper covers the whole window: nothing beside it.
  EXPECT_FALSE(Holds(stretched, kBesideRgb));
  EXPECT_FALSE(Holds(stretched, kUnpainted));
}

TEST_F(Paint, PaperShadowAndFrame) {
  pic_->NewRect({0, 0, 240, 320});
  pic_->SetScale({0, 0}, 0.25f, 0.25f, false);
  pic_->DisposePicture();
  const QImage plain = Picture();
  // A shadow of width 0 leaves the paper filling the whole rectangle.
  pic_->Paper.ShadowOn = 1;
  EXPECT_TRUE(vtest::SameImage(Picture(), plain, 0, 0.0));
  pic_->Paper.ShadowWidth = 24;
  pic_->Paper.FrameOn = 1;
  pic_->Paper.FrameWidth = 12;
  pic_->Paper.PaperAttributes.InkColor = 0x0000C0;
  pic_->Paper.PaperAttributes.PaperColor = 0xC0FFFF;
  ExpectGolden("sketch_paper_shadow_frame", Picture());
}

TEST_F(Paint, ObjectsCulledToTheAreaAndTheTemporaryGroup) {
  pic_->NewRect({0, 0, 400, 400});
  pic_->DisposePicture();
  const auto place = [&](CProbe* p, std::int64_t x, std::int64_t y) {
    p->X = static_cast<std::uint32_t>(draw_pro::kBias + x);
    p->Y = static_cast<std::uint32_t>(draw_pro::kBias + y);
    p->Width = p->Height = 20;
    pic_->AppendObject(p);
  };
  auto* left = new CProbe(draw_obj::kRectangle);
  auto* right = new CProbe(draw_obj::kRectangle);
  place(left, 10, 10);
  place(right, 300, 10);
  const vcore::TRect leftHalf{0, 0, 100, 400};
  Picture(&leftHalf);
  EXPECT_EQ(left->paints, 1);
  EXPECT_EQ(right->paints, 0);
  // The area is taken in object coordinates: the origin moves the objects.
  pic_->SetCentre(-250, 0, 1, 1);
  Picture(&leftHalf);
  EXPECT_EQ(right->paints, 1);
  pic_->SetCentre(0, 0, 1, 1);

  // Two members of a temporary group: the group paints each member in the
  // area once, as its current member; the handles are the group's.
  auto* group = new draw_obj::CGroupObject;
  const auto w = static_cast<std::uint32_t>(pic_->LogDim.x), h = static_cast<std::uint32_t>(pic_->LogDim.y);
  group->AddMember(left, w, h);
  group->AddMember(right, w, h);
  EXPECT_EQ(group->Width, 310u);
  EXPECT_EQ(group->Stored, 0);
  pic_->Selected = group;
  left->paints = right->paints = 0;
  Picture();
  EXPECT_EQ(left->paints, 1);
  EXPECT_EQ(right->paints, 1);
  EXPECT_EQ(left->handles, 1);
  // While a drag hides the selection nothing of it is painted, once.
  pic_->SelectionPainted = 0;
  Picture();
  EXPECT_EQ(left->paints + right->paints, 2);
  EXPECT_EQ(left->handles, 1);
  EXPECT_EQ(pic_->SelectionPainted, 1);
  // Dissolved, the group hands its members back where they were.
  pic_->DissolveSelection();
  EXPECT_EQ(pic_->Selected, nullptr);
  EXPECT_EQ(left->State & draw_obj::stGroupMember, 0);
  EXPECT_EQ(right->X, static_cast<std::uint32_t>(draw_pro::kBias + 300));
  EXPECT_EQ(pic_->Objects.count, 2u);
}

// Printing through the framework: a PDF, its pages as pictures.
class Print : public Paint {
 protected:
  void SetUp() override {
    Paint::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("dv_sketch_print_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    Paint::TearDown();
  }
  // Prints and gives the pages at 24 dots per inch.
  std::vector<QImage> Printed() {
    vgr::TPrintParam* param = pic_->InitDefaultPrintPageParam();
    EXPECT_NE(param, nullptr);
    if (param == nullptr) return {};
    param->FileName = (dir_ / "job.pdf").string();
    EXPECT_TRUE(pic_->Print(param));
    const std::string cmd = "pdftoppm -r 24 -aa no -aaVector no -png '" + param->FileName + "' '" +
                            (dir_ / "page").string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<QImage> pages;
    for (int n = 1; n <= 20; ++n) {
      const fs::path p = dir_ / ("page-" + std::to_string(n) + ".png");
      const fs::path q = dir_ / ("page-0" + std::to_string(n) + ".png");
      const QImage img = vtest::LoadPng((fs::exists(p) ? p : q).string());
      if (img.isNull()) break;
      pages.push_back(img);
    }
    return pages;
  }
  void SetView() {
    pic_->SetScale({0, 0}, 1.5f, 1.5f, false);
    pic_->SetCentre(30, 40, 0, 1);
  }
  void ExpectViewBack() {
    EXPECT_EQ(pic_->ScaleX, 1.5f);
    EXPECT_EQ(pic_->ScaleY, 1.5f);
    EXPECT_EQ(pic_->OriginX, 30);
    EXPECT_EQ(pic_->OriginY, 40);
    EXPECT_EQ(pic_->XAxisRight, 0);
    EXPECT_EQ(pic_->YAxisDown, 1);
    EXPECT_EQ(pic_->Rect.w, 300);
    EXPECT_EQ(pic_->LogDim, pic_->Dimension());
  }
  fs::path dir_;
};

TEST_F(Print, FittedOnOnePage) {
  SetView();
  pic_->PrintFit = 1;
  // The first page's state: 0.77 of the zoom, the origin at 0, 0 and the
  // axes in their default directions, the paper over the page.
  pic_->SetDocumentPrinting(true);
  pic_->NewRect({0, 0, 500, 700});
  vdata::TLogCoord pos;
  ASSERT_TRUE(pic_->FirstPrintLogPos(pos));
  EXPECT_FLOAT_EQ(pic_->ScaleX, 1.5f * kPrintFitScale);
  EXPECT_EQ(pic_->OriginX, 0);
  EXPECT_EQ(pic_->XAxisRight, 1);
  EXPECT_EQ(pic_->LogDim, (vdata::TLogCoord{500, 700}));
  EXPECT_FALSE(pic_->NextPrintLogPos(pos));
  pic_->SetDocumentPrinting(false);
  pic_->NewRect({0, 0, 300, 300});
  ExpectViewBack();

  const std::vector<QImage> pages = Printed();
  ASSERT_EQ(pages.size(), 1u);
  ExpectGolden("print_fit", pages[0], 48, 0.01);
  ExpectViewBack();
}

TEST_F(Print, TiledWithOverlap) {
  SetView();
  pic_->PrintTile = 1;
  // A view 300 units wide prints tiles 295 apart, row by row.
  pic_->SetDocumentPrinting(true);
  pic_->NewRect({0, 0, 300, 400});
  ASSERT_TRUE(pic_->FirstPrintPage());
  std::vector<std::pair<int, int>> tiles{{pic_->LogPos.x, pic_->LogPos.y}};
  while (pic_->NextPrintPage()) tiles.push_back({pic_->LogPos.x, pic_->LogPos.y});
  const std::vector<std::pair<int, int>> want = {{0, 0},     {295, 0},   {590, 0},   {0, 395},  {295, 395},
                                                 {590, 395}, {0, 790},   {295, 790}, {590, 790}};
  EXPECT_EQ(tiles, want);
  EXPECT_EQ(pic_->LogSize, (vdata::TLogCoord{295, 395}));
  pic_->PrintPage = 0;
  pic_->SetDocumentPrinting(false);
  pic_->NewRect({0, 0, 300, 300});
  ExpectViewBack();

  const std::vector<QImage> pages = Printed();
  ASSERT_EQ(pages.size(), 4u);
  ExpectGolden("print_tile1", pages[0], 48, 0.01);
  ExpectGolden("print_tile4", pages[3], 48, 0.01);
  ExpectViewBack();
}

TEST_F(Print, ReadOnlyViewPrintsAsShown) {
  pic_->FollowFrame = 0;
  pic_->SetEditable(false);
  pic_->PrintTile = 1;
  pic_->SetScale({0, 0}, 1.5f, 1.5f, false);
  pic_->SetDocumentPrinting(true);
  vdata::TLogCoord pos{7, 7};
  EXPECT_TRUE(pic_->FirstPrintLogPos(pos));
  EXPECT_EQ(pos, (vdata::TLogCoord{0, 0}));
  EXPECT_FALSE(pic_->NextPrintLogPos(pos));
  EXPECT_EQ(pic_->ScaleX, 1.5f);
  pic_->SetDocumentPrinting(false);
  EXPECT_EQ(pic_->ScaleX, 1.5f);
}

}  // namespace
}  // namespace dv_sketch
