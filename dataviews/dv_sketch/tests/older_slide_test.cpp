// The two foreign readers of the drawing: the MS-DOS program's older file
// (".SKR", chunk ".KD0") and the CAD program's slides (".SLD"), each from
// fixtures a small writer here builds field by field: the older file opens
// through the DataView registry and paints equal to its golden, its paper
// attributes are converted and a code it never wrote refuses it; slide
// records become lines, polylines and polygons in their colours, in both
// byte orders, and a slide opened as a file is mirrored top to bottom and
// marked not saved. The fixtures are also the seeds of the fuzz targets.
#include <gtest/gtest.h>

#include <QImage>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "sketch_objects.h"
#include "sketch_start.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vstream.h"

namespace dv_sketch {
namespace {

namespace fs = std::filesystem;
using namespace qk::literals;
using draw_obj::CDrawingObject;
using TFileBytes = std::vector<std::uint8_t>;

void Put8(TFileBytes& b, std::uint8_t v) { b.push_back(v); }
void Put16(TFileBytes& b, std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void Put32(TFileBytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void PutF32(TFileBytes& b, float f) { Put32(b, std::bit_cast<std::uint32_t>(f)); }
void PutFloats(TFileBytes& b, std::initializer_list<float> fs) {
  for (float f : fs) PutF32(b, f);
}

// --- The older file -----------------------------------------------------------------

// The common record of an older object: ink, line kind, raster flag,
// paper colour, ..., fill and outline flags (48 bytes).
TFileBytes OlderCommon(std::uint32_t ink, std::uint32_t paper, std::uint8_t fill) {
  TFileBytes b(48, 0);
  for (int i = 0; i < 4; ++i) b[i] = std::uint8_t(ink >> (8 * i)), b[8 + i] = std::uint8_t(paper >> (8 * i));
  b[46] = fill, b[47] = 1;
  return b;
}

struct TOlderPaper {
  std::uint16_t OriginX = 0;
  std::uint32_t Zoom = std::bit_cast<std::uint32_t>(1.0f);
  std::uint16_t Pattern = 0xFFFF;
  std::uint16_t Fill = 0;
  std::uint16_t Font = 0;
};

TFileBytes OlderFile(const TFileBytes& objects, const TOlderPaper& paper = {}) {
  const char head[] = "Sketra MS-DOS drawing     .KD0";
  TFileBytes b(head, head + 30);
  Put16(b, 0), Put16(b, 0), Put32(b, paper.Zoom), Put16(b, paper.OriginX), Put16(b, 0);
  Put8(b, 1), Put8(b, 1), Put8(b, 0);
  for (int i = 0; i < 256; ++i) Put32(b, std::uint32_t(i * 0x010101)), Put8(b, 1);
  const std::size_t endAt = b.size();
  Put32(b, 0);
  Put16(b, 400), Put16(b, 300), Put16(b, 0), Put16(b, 0), Put8(b, 129), Put8(b, 0), Put8(b, 0);
  Put32(b, 0x000000);        // ink
  Put16(b, paper.Pattern);   // line pattern
  Put16(b, paper.Fill);      // fill selector
  Put32(b, 0xE0FFFF);        // paper colour
  Put32(b, 0x000000);        // raster foreground
  b.insert(b.end(), 8, 0xAA);
  Put8(b, 0), Put8(b, 0);
  Put32(b, 0xFFFFFF), Put32(b, 0x404040);  // shadows
  Put16(b, paper.Font);                  // font number
  Put16(b, 0), Put32(b, 0), Put16(b, 0), Put8(b, 0), Put8(b, 0);
  EXPECT_EQ(b.size(), 1386u);
  b.insert(b.end(), objects.begin(), objects.end());
  const auto end = std::uint32_t(b.size());
  for (int i = 0; i < 4; ++i) b[endAt + i] = std::uint8_t(end >> (8 * i));
  return b;
}

// The objects of the older fixture: a line, a rectangle, a sector (code
// 0x26), a square (0x41), a polyline (0x82) and a group (0x401) of a line
// and a rectangle; fractions of the 400 x 300 paper (the sector's centre
// and radii, then its start and end points).
TFileBytes OlderObjects() {
  TFileBytes b;
  const auto add = [&](std::uint16_t code, const TFileBytes& common) {
    Put16(b, code);
    b.insert(b.end(), common.begin(), common.end());
  };
  add(0x11, OlderCommon(0x0000FF, 0xFFFFFF, 0));
  PutFloats(b, {0.05f, 0.05f, 0.45f, 0.30f}), Put8(b, 1);
  add(0x21, OlderCommon(0x000000, 0x00FF00, 1));
  PutFloats(b, {0.55f, 0.05f, 0.35f, 0.25f});
  add(0x26, OlderCommon(0x800000, 0x00FFFF, 1));
  PutFloats(b, {0.20f, 0.55f, 0.12f, 0.16f}), PutFloats(b, {0.32f, 0.55f, 0.20f, 0.39f});
  add(0x41, OlderCommon(0x000080, 0xFF00FF, 1));
  PutFloats(b, {0.45f, 0.40f, 0.15f, 0.20f});
  add(0x82, OlderCommon(0x008000, 0xFFFFFF, 0));
  Put16(b, 4);
  PutFloats(b, {0.70f, 0.40f, 0.90f, 0.50f}), PutFloats(b, {0.75f, 0.70f, 0.95f, 0.90f});
  Put16(b, 0x401);
  PutFloats(b, {0.10f, 0.75f, 0.40f, 0.20f});
  Put16(b, 1);  // two members
  const TFileBytes line = OlderCommon(0xFF0000, 0xFFFFFF, 0), box = OlderCommon(0x000000, 0xC0C0C0, 1);
  Put16(b, 0x11), b.insert(b.end(), line.begin(), line.end()), PutFloats(b, {0.0f, 0.0f, 1.0f, 1.0f}), Put8(b, 1);
  Put16(b, 0x21), b.insert(b.end(), box.begin(), box.end()), PutFloats(b, {0.5f, 0.0f, 0.5f, 1.0f});
  return b;
}

// --- Slides ---------------------------------------------------------------------------

struct TSlide {
  TFileBytes Body;
  bool Swapped = false;
  void Word(std::uint16_t w) {
    if (Swapped) w = std::uint16_t((w >> 8) | (w << 8));
    Put16(Body, w);
  }
  void Vector(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2) {
    Word(x1), Put16(Body, y1), Put16(Body, x2), Put16(Body, y2);
  }
  void Endpoint(std::int8_t dx, std::int8_t dy) { Word(std::uint16_t(0xFE00 | std::uint8_t(dx))), Put8(Body, std::uint8_t(dy)); }
  void Colour(std::uint8_t n) { Word(std::uint16_t(0xFF00 | n)); }
  void Offset(std::int8_t dx1, std::int8_t dy1, std::int8_t dx2, std::int8_t dy2) {
    Word(std::uint16_t(0xFB00 | std::uint8_t(dx1))), Put8(Body, std::uint8_t(dy1)), Put8(Body, std::uint8_t(dx2)),
        Put8(Body, std::uint8_t(dy2));
  }
  void FillRecord(std::int16_t x, std::int16_t y) { Word(0xFD00), Put16(Body, std::uint16_t(x)), Put16(Body, std::uint16_t(y)); }
  void Fill(const std::vector<std::pair<std::int16_t, std::int16_t>>& points) {
    FillRecord(std::int16_t(points.size()), -1);
    for (const auto& [x, y] : points) FillRecord(x, y);
    FillRecord(0, -1);
  }
  void End() { Word(0xFC00); }
  TFileBytes File(std::uint16_t highX = 399, std::uint16_t highY = 299) const {
    const char sig[] = "AutoCAD Slide\r\n\x1a";
    TFileBytes b(sig, sig + 17);
    Put8(b, 0x56), Put8(b, 2), Put16(b, highX), Put16(b, highY), Put32(b, 0), Put16(b, 0);
    Put16(b, Swapped ? 0x3412 : 0x1234);
    b.insert(b.end(), Body.begin(), Body.end());
    return b;
  }
};

class SketchForeign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSketchSuite(); }
  void SetUp() override {
    registry_.Scan(QK_RUN_DIR);
    dir_ = fs::path(::testing::TempDir()) / ("qk_sketch_foreign_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (CPicture* p : made_) {
      vdata::CDataView* v = p;
      v->Done();
      delete v;
    }
    registry_.Done();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  CPicture* New() {
    made_.push_back(static_cast<CPicture*>(InitDataView()));
    return made_.back();
  }
  fs::path Write(const std::string& name, const TFileBytes& b) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return p;
  }
  // Reads a slide from memory into a new drawing.
  CPicture* Slide(const TSlide& slide, bool& ok) {
    CPicture* p = New();
    const TFileBytes b = slide.File();
    vstream::CMemoryStream s;
    s.Init(b.data(), std::uint32_t(b.size()));
    ok = p->OpenSLD(&s);
    return p;
  }
  static std::vector<CDrawingObject*> ObjectsOf(CPicture& p) {
    std::vector<CDrawingObject*> v;
    for (vlist::CBListElem* e = p.Objects.first; e != nullptr; e = e->next) v.push_back(static_cast<CDrawingObject*>(e));
    return v;
  }
  static QImage Picture(CPicture& p) { return Painted(p); }
  static void KeepSeed(const std::string& target, const std::string& name, const TFileBytes& b) {
    if (!UpdateGoldens()) return;
    const fs::path dir = fs::path(QK_TEST_DATA_DIR) / "fuzz" / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  vdata::CDataViewBase registry_;
  fs::path dir_;
  std::vector<CPicture*> made_;
};

TEST_F(SketchForeign, AnOlderFileOpensThroughTheRegistryAndPaintsItsObjects) {
  const TFileBytes file = OlderFile(OlderObjects());
  KeepSeed("dv_sketch_older", "six_objects.skr", file);
  char err[128] = {};
  vdata::CDataView* v = registry_.InitDataViewFile(259, Write("older.SKR", file).string().c_str(), 127, err);
  ASSERT_NE(v, nullptr) << err;
  auto* p = dynamic_cast<CPicture*>(v);
  ASSERT_NE(p, nullptr);
  const std::vector<CDrawingObject*> objects = ObjectsOf(*p);
  ASSERT_EQ(objects.size(), 6u);
  const std::uint8_t kinds[] = {draw_obj::kLine,   draw_obj::kRectangle, draw_obj::kSector,
                                draw_obj::kSquare, draw_obj::kPolyline,  draw_obj::kGroup};
  for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->Kind, kinds[i]) << i;
  EXPECT_EQ(p->Paper.Width, 400);
  EXPECT_EQ(p->Paper.SizeCode, 129);
  EXPECT_EQ(p->Palette[2].Color, 0x020202u);
  EXPECT_FALSE(p->DataEmpty());
  p->NewRect({0, 0, 420, 320});
  ExpectGolden("older_six_objects", Picture(*p));
  vdata::DoneDataView(v);
}

TEST_F(SketchForeign, TheOlderPaperIsConvertedAndCodesItNeverWroteRefuseTheFile) {
  const struct {
    std::uint16_t Pattern;
    std::uint32_t Kind;
  } patterns[] = {{0xFFFF, 0}, {0xFFF0, 1}, {0xCCCC, 2}, {0xFFCC, 3}, {0xFCCC, 4}, {0xF0F0, 0}};
  for (const auto& k : patterns) {
    TOlderPaper paper;
    paper.Pattern = k.Pattern;
    const TFileBytes b = OlderFile({}, paper);
    vstream::CMemoryStream s;
    s.Init(b.data(), std::uint32_t(b.size()));
    CPicture* p = New();
    ASSERT_TRUE(p->OpenDoc(&s)) << std::hex << k.Pattern;
    EXPECT_EQ(p->Paper.PaperAttributes.LineKind, k.Kind) << std::hex << k.Pattern;
    EXPECT_EQ(p->Paper.PaperAttributes.LineWidth, 1u);
  }
  for (auto [selector, mode] : {std::pair{0, vgr::pmSolid}, {1, vgr::pmPattern}, {7, vgr::pmPattern}}) {
    TOlderPaper paper;
    paper.Fill = std::uint16_t(selector);
    const TFileBytes b = OlderFile({}, paper);
    vstream::CMemoryStream s;
    s.Init(b.data(), std::uint32_t(b.size()));
    CPicture* p = New();
    ASSERT_TRUE(p->OpenDoc(&s));
    EXPECT_EQ(p->Paper.PaperAttributes.PaperMode, mode) << selector;
    EXPECT_EQ(p->Paper.PaperAttributes.PaperColor, 0xE0FFFFu);
  }
  {
    // The paper's font is the one the file's packed number names (12
    // points, Times, bold); a number that names none gives the default.
    TOlderPaper paper;
    paper.Font = 12 | (vgr::ffTimes << 8) | (1u << 11);
    for (const std::uint16_t number : {paper.Font, std::uint16_t(0)}) {
      paper.Font = number;
      const TFileBytes b = OlderFile({}, paper);
      vstream::CMemoryStream s;
      s.Init(b.data(), std::uint32_t(b.size()));
      CPicture* p = New();
      ASSERT_TRUE(p->OpenDoc(&s));
      vgr::TFontInfo info;
      if (number == 0) {
        EXPECT_EQ(p->Paper.PaperAttributes.Font, vgr::DefaultFont());
      } else {
        ASSERT_TRUE(vgr::GetFontInfo(p->Paper.PaperAttributes.Font, info));
        EXPECT_EQ(info.Family, vgr::ffTimes);
        EXPECT_EQ(info.Size, 12u);
        EXPECT_EQ(info.Style, vgr::fsBold);
      }
    }
  }
  {
    // An origin above 32767 is negative; a zoom that is no number reads as 1.
    TOlderPaper paper;
    paper.OriginX = 40000;
    paper.Zoom = std::bit_cast<std::uint32_t>(std::nanf(""));
    const TFileBytes b = OlderFile({}, paper);
    vstream::CMemoryStream s;
    s.Init(b.data(), std::uint32_t(b.size()));
    CPicture* p = New();
    ASSERT_TRUE(p->OpenDoc(&s));
    EXPECT_EQ(p->OriginX, 40000 - 65536);
    EXPECT_EQ(p->ScaleX, 1.0f);
  }
  // Record code 0x44 is no object of the older file: the file is refused
  // and nothing of it stays; so is a file cut inside an object.
  TFileBytes bad = OlderObjects();
  TFileBytes withBadCode;
  Put16(withBadCode, 0x44);
  withBadCode.insert(withBadCode.end(), bad.begin(), bad.end());
  const TFileBytes whole = OlderFile(OlderObjects());
  for (const TFileBytes& b : {OlderFile(withBadCode), TFileBytes(whole.begin(), whole.end() - 30)}) {
    char err[128] = {};
    CPicture* p = New();
    EXPECT_FALSE(p->Open(259, Write("bad.skr", b).string().c_str(), 127, err));
    EXPECT_EQ(std::string(err), std::string("Porušený formát dat"_cz));
    EXPECT_TRUE(p->DataEmpty());
    EXPECT_EQ(p->Objects.count, 0u);
  }
}

TEST_F(SketchForeign, SlideRecordsBecomeLinesPolylinesAndPolygonsInTheirColours) {
  const auto bias = [](std::uint32_t v) { return std::int64_t(v) - std::int64_t(draw_pro::kBias); };
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    TSlide s;
    s.Swapped = swapped;
    s.Vector(10, 20, 110, 70);    // a line
    s.Vector(200, 50, 150, 90);   // a line rising to the right
    s.Word(0x8123);               // no record: skipped
    s.Colour(3);                  // green
    s.Vector(10, 200, 60, 200);   // its end and start begin the polyline
    s.Endpoint(20, 10);
    s.Endpoint(20, -10);
    s.Colour(200);                // light grey
    s.Vector(300, 200, 340, 200);
    s.Endpoint(20, 30);
    s.Endpoint(20, -30);          // back to the first vertex: a polygon
    s.Colour(0);
    s.Fill({{250, 20}, {300, 20}, {300, 60}, {250, 60}});
    s.Vector(20, 250, 60, 250);
    s.Offset(5, -4, 10, 6);       // from the vector's start: (30, 256) to (25, 246)
    s.End();
    KeepSeed("dv_sketch_slide", swapped ? "records_swapped.sld" : "records.sld", s.File());
    bool ok = false;
    CPicture* p = Slide(s, ok);
    ASSERT_TRUE(ok);
    const std::vector<CDrawingObject*> o = ObjectsOf(*p);
    ASSERT_EQ(o.size(), 7u);
    // A line object's box (less the bias) and diagonal.
    const auto expectLine = [&](std::size_t i, std::int64_t x, std::int64_t y, std::uint32_t w, std::uint32_t h,
                                std::uint8_t direction) {
      auto* l = static_cast<draw_obj::CLineObject*>(o[i]);
      EXPECT_EQ(l->Kind, draw_obj::kLine) << i;
      EXPECT_EQ(bias(l->X), x) << i;
      EXPECT_EQ(bias(l->Y), y) << i;
      EXPECT_EQ(l->Width, w) << i;
      EXPECT_EQ(l->Height, h) << i;
      EXPECT_EQ(l->Direction, direction) << i;
    };
    expectLine(0, 10, 20, 100, 50, 1);
    EXPECT_EQ(o[0]->Attributes.InkColor, 0xFFFFFFu);
    auto* second = static_cast<draw_obj::CLineObject*>(o[1]);
    EXPECT_EQ(bias(second->X), 150);
    EXPECT_EQ(second->Direction, 0);
    auto* polyline = static_cast<draw_obj::CPointListObject*>(o[2]);
    EXPECT_EQ(polyline->Kind, draw_obj::kPolyline);
    ASSERT_EQ(polyline->PointCount, 4);
    const std::pair<int, int> want[] = {{60, 200}, {10, 200}, {30, 210}, {50, 200}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(bias(polyline->Points[i].x), want[i].first) << i;
      EXPECT_EQ(bias(polyline->Points[i].y), want[i].second) << i;
    }
    EXPECT_EQ(polyline->Attributes.InkColor, 0x00FF00u);
    auto* polygon = static_cast<draw_obj::CPointListObject*>(o[3]);
    EXPECT_EQ(polygon->Kind, draw_obj::kPolygon);
    EXPECT_EQ(polygon->FillOn, 0);
    EXPECT_EQ(polygon->PointCount, 3);
    EXPECT_EQ(polygon->Attributes.InkColor, 0xBFBFBFu);
    auto* fill = static_cast<draw_obj::CPointListObject*>(o[4]);
    EXPECT_EQ(fill->Kind, draw_obj::kPolygon);
    EXPECT_EQ(fill->FillOn, 1);
    EXPECT_EQ(fill->PointCount, 4);
    EXPECT_EQ(fill->Attributes.PaperColor, 0xBFBFBFu);
    expectLine(6, 25, 246, 5, 10, 1);
    EXPECT_EQ(p->Paper.Width, 400);
    EXPECT_EQ(p->Paper.SizeCode, 129);
  }
}

TEST_F(SketchForeign, DamagedSlidesAreRefusedAndLongChainsSplit) {
  bool ok = true;
  {
    TSlide s;  // every record good, but no end record
    s.Vector(1, 2, 3, 4);
    Slide(s, ok);
    EXPECT_FALSE(ok);
  }
  {
    TSlide s;
    s.Vector(1, 2, 3, 4);
    s.End();
    TFileBytes file = s.File();
    file[3] = 'x';  // not the signature
    CPicture* p = New();
    vstream::CMemoryStream m;
    m.Init(file.data(), std::uint32_t(file.size()));
    EXPECT_FALSE(p->OpenSLD(&m));
  }
  {
    // A fill claiming 300 vertices: more than a point list holds.
    TSlide s;
    std::vector<std::pair<std::int16_t, std::int16_t>> many(300, {5, 5});
    s.Fill(many);
    s.End();
    KeepSeed("dv_sketch_slide", "fill_300.sld", s.File());
    Slide(s, ok);
    EXPECT_FALSE(ok);
  }
  {
    // A chain of 600 vertices goes on in new polylines from the last
    // vertex: the same picture.
    TSlide s;
    s.Vector(100, 100, 101, 100);
    for (int i = 0; i < 598; ++i) s.Endpoint(1, i % 2 == 0 ? 1 : -1);
    s.End();
    KeepSeed("dv_sketch_slide", "chain_600.sld", s.File());
    CPicture* p = Slide(s, ok);
    ASSERT_TRUE(ok);
    const std::vector<CDrawingObject*> o = ObjectsOf(*p);
    ASSERT_EQ(o.size(), 3u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < o.size(); ++i) {
      auto* l = static_cast<draw_obj::CPointListObject*>(o[i]);
      EXPECT_EQ(l->Kind, draw_obj::kPolyline);
      EXPECT_LE(l->PointCount, draw_obj::kMaxPoints);
      if (i > 0) {
        auto* before = static_cast<draw_obj::CPointListObject*>(o[i - 1]);
        EXPECT_EQ(l->Points.front().x, before->Points.back().x);
        EXPECT_EQ(l->Points.front().y, before->Points.back().y);
      }
      total += l->PointCount;
    }
    EXPECT_EQ(total, 600u + 2);
  }
}

TEST_F(SketchForeign, ASlideOpenedAsAFileIsMirroredAndNotSaved) {
  TSlide s;
  s.Colour(1);
  s.Vector(20, 20, 200, 120);
  s.Colour(5);
  s.Fill({{250, 200}, {380, 200}, {380, 280}, {250, 280}});
  s.End();
  CPicture* p = New();
  p->Init({0, 0, 420, 320});
  char err[128] = {};
  ASSERT_TRUE(p->Open(259, Write("plan.SLD", s.File()).string().c_str(), 127, err)) << err;
  EXPECT_FALSE(p->DataSaved());
  EXPECT_EQ(p->OriginX, 0);
  ASSERT_EQ(p->Objects.count, 2u);
  // Slides count upwards: the line from (20, 20) rises on the paper, the
  // fill near the slide's top lies near the paper's top.
  auto* line = static_cast<draw_obj::CLineObject*>(p->Objects.first);
  EXPECT_EQ(line->Direction, 0);
  ExpectGolden("slide_mirrored", Picture(*p));
}

}  // namespace
}  // namespace dv_sketch
