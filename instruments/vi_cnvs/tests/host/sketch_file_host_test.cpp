// The drawing DataView's ".VDR" file in a real application: the file read
// by the drawing view as the editor reads it (the oldest record version
// after the two newer ones fail), stored as the component of a library,
// and a draw instrument of a compiled fixture that takes that component
// painted equal to the DataView's own picture of the drawing, but for
// what the file does not carry (the Bezier curve and the icon the save
// leaves out, the shadow frame's colours, the texts' colour); the figures
// the DataView leaves open stay open.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <string>
#include <vector>

#include "draw_host_suite.h"
#include "drawlib/library.h"
#include "frame_fixtures.h"
#include "section_compiler.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vgr.h"
#include "views/vstream.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;

// Two painters of the same figures: edges may fall a pixel apart.
constexpr int kSketchChannelDiff = 48;
constexpr double kSketchShare = 0.003;
std::int64_t SketchShareLimit(const QImage& img) {
  return std::int64_t(kSketchShare * double(img.width()) * double(img.height()));
}

const fs::path kSketchData = fs::path(QK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "dataviews" / "dv_sketch" /
                             "tests" / "data";

class SketchFile : public vi_cnvs_test::CDrawHostSuite {
 protected:
  void SetUp() override {
    StartHost({"vi_cnvs.so"});
    dir_ = vi_basic_test::NewTempFolder("sketch_file");
  }
  void TearDown() override {
    TearDownTestSuite();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(SketchFile, TheDataViewsDrawingPaintsInADrawInstrumentAsTheDataViewPaintsIt) {
  const std::string bytes = vi_basic_test::ReadFile((kSketchData / "all_figures.vdr").string());
  ASSERT_FALSE(bytes.empty());
  auto* view = new vi_cnvso::CDrawingView;
  bool read = false;
  for (const DWORD version : {vi_cnvso::kVersionCurrent, DWORD(0x20000), DWORD(0x10000)}) {
    vstream::CMemoryStream s;
    s.Init(bytes.data(), std::uint32_t(bytes.size()));
    ASSERT_TRUE(view->CheckHeader(&s));
    read = view->ReadDrawing(&s, version) && s.GetPos() == s.Size();
    if (read) break;
    view->Clear();
  }
  ASSERT_TRUE(read);
  drawlib::CLibrary library;
  const std::string path = (dir_ / "sketch.ldr").string();
  library.SetPath(DWORD(path.size()), path.c_str());
  library.SetTitle(6, "Sketch");
  library.StoreItem(view, nullptr, -1, nullptr, false, 6, "Sketch", 0, "");
  char message[512] = "";
  ASSERT_TRUE(library.Save(sizeof message - 1, message)) << message;
  ASSERT_TRUE(library.Items && !library.Items->IsEmpty());
  char uuid[drawlib::kUuidTextHigh + 1] = "";
  drawlib::CLibrary::UuidToText(static_cast<drawlib::CLibraryItem*>(library.Items->first)->Identifier,
                                drawlib::kUuidTextHigh, uuid);

  std::string app = vi_basic_test::ReadFile(vi_basic_test::FixturePath("draw_sketch_file.qk"));
  for (std::size_t at = app.find("@LIB@"); at != std::string::npos; at = app.find("@LIB@")) app.replace(at, 5, path);
  for (std::size_t at = app.find("@UUID@"); at != std::string::npos; at = app.find("@UUID@")) app.replace(at, 6, uuid);
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(app, false)) << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
  auto* d = dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("sketch"));
  ASSERT_NE(d, nullptr);
  QImage ours = vi_cnvs_test::PaintInstrument(d);
  QImage theirs = vtest::LoadPng((kSketchData / "golden" / "figures_zoom1.png").string());
  ASSERT_FALSE(theirs.isNull());
  // The DataView's page of 830 x 1180 holds the drawing of 826 x 1169.
  ASSERT_EQ(theirs.size(), QSize(830, 1180));
  theirs = theirs.copy(0, 0, 826, 1169).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(ours.size(), theirs.size());
  // Left out of both pictures: what the file does not carry. The Bezier
  // curve and the icon the save leaves out, the shadow frame's colours
  // (its record holds its box and shadow width only) and the texts'
  // colour and background (a text's record holds its place, font and
  // characters; its colour is not the ink the common part writes).
  const QRect lost[] = {{455, 705, 335, 155}, {695, 395, 25, 25}, {15, 355, 210, 130}, {110, 995, 305, 110}};
  for (QImage* img : {&ours, &theirs}) {
    QPainter q(img);
    for (const QRect& r : lost) q.fillRect(r, Qt::white);
  }
  std::int64_t differing = 0;
  EXPECT_TRUE(vtest::SameImage(ours, theirs, kSketchChannelDiff, kSketchShare, &differing)) << differing;
  // What is left is most of the page's figures: arcs, sectors, rounded
  // and plain boxes, polylines, polygons, the n-gon, the groups' members,
  // the long line and the last text, each drawn where the DataView draws
  // it (a figure missing or filled where the DataView leaves it open
  // changes thousands of pixels).
  std::int64_t inked = 0;
  for (int y = 0; y < theirs.height(); ++y)
    for (int x = 0; x < theirs.width(); ++x) inked += (theirs.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(inked, 20 * SketchShareLimit(theirs));
}

}  // namespace
