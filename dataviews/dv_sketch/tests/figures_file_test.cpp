// The drawing of every figure beyond lines and boxes (arcs and filled
// sectors in each order of their ends' quadrants, a shadowed frame, a
// rounded rectangle of a tiny radius, a polyline, a filled and an unfilled
// polygon, a 7-gon, a group of a square, a circle and a 5-gon, and a group
// holding a group, a Bezier curve with anchors of each flag, an icon, texts in the nine alignments, one of them in a
// font whose face name has 31 characters): written once by the writer as the golden drawing, it
// opens through the DataView registry, paints equal to its golden pictures
// at zoom 1.0 and 1.5 and saves again byte for byte; the same records in
// the older native file read equal; a temporary selection group is
// dissolved before a copy.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_obj.h"
#include "qk/cp1250.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "sketch_objects.h"
#include "sketch_start.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vicon_format.h"
#include "views/vstream.h"

namespace dv_sketch {
namespace {

namespace fs = std::filesystem;
using draw_obj::CDrawingObject;

using sketch_test::B;
using sketch_test::ReadFile;
const fs::path kFiguresDrawing = fs::path(QK_TEST_DATA_DIR) / "all_figures.skw";

std::vector<std::uint8_t> Saved(CPicture& p) {
  vstream::CMemoryStream s;
  EXPECT_TRUE(p.SaveDoc(&s));
  return {s.Data(), s.Data() + s.Size()};
}

// Adds the figures to the drawing.
void AddFigures(CPicture& p) {
  const auto d = p.Dimension();
  const auto w = static_cast<std::uint32_t>(d.x), h = static_cast<std::uint32_t>(d.y);
  const auto style = [](CDrawingObject* o, std::uint8_t fill, vgr::TColor ink, vgr::TColor paper) {
    o->FillOn = fill;
    o->OutlineOn = 1;
    o->Attributes.InkColor = ink;
    o->Attributes.PaperColor = paper;
  };
  const auto add = [&](CDrawingObject* o) {
    o->UpdateRelative(w, h);
    p.AppendObject(o);
  };
  // Arcs along the top, sectors below them: the ends in one quadrant (short
  // and long sweep), in neighbouring and in opposite quadrants.
  const struct {
    std::int64_t sx, sy, ex, ey;
  } ends[] = {{90, -30, 30, -90}, {30, -90, 90, -30}, {100, 0, -100, 0}, {-70, 70, 70, -70}};
  for (int i = 0; i < 4; ++i) {
    for (std::uint8_t kind : {draw_obj::kArc, draw_obj::kSector}) {
      auto* a = static_cast<draw_obj::CArcObject*>(draw_obj::CreateObject(kind));
      const std::int64_t cx = 80 + 170 * i, cy = kind == draw_obj::kArc ? 80 : 260;
      a->SetFromPoints(B(cx - 60), B(cy - 60), B(cx + 60), B(cy + 60));
      a->StartX = B(cx + ends[i].sx), a->StartY = B(cy + ends[i].sy);
      a->EndX = B(cx + ends[i].ex), a->EndY = B(cy + ends[i].ey);
      style(a, kind == draw_obj::kSector, 0x000080, 0xFFFF00);
      add(a);
    }
  }
  CDrawingObject* frame = draw_obj::CreateObject(draw_obj::kShadowFrame);
  frame->SetFromPoints(B(20), B(360), B(220), B(480));
  frame->Attributes.UpperShadow = 0xFFFFFF;
  frame->Attributes.LowerShadow = 0x404040;
  style(frame, 1, 0, 0xC0C0C0);
  add(frame);
  auto* round = static_cast<draw_obj::CRoundRectObject*>(draw_obj::CreateObject(draw_obj::kRoundRect));
  round->SetFromPoints(B(260), B(360), B(420), B(480));
  style(round, 1, 0x800000, 0x00FF00);
  round->Extra = 40;
  add(round);
  CDrawingObject* tiny = draw_obj::CreateObject(draw_obj::kRoundRect);
  tiny->SetFromPoints(B(460), B(360), B(620), B(480));
  style(tiny, 0, 0x800000, 0xFFFFFF);
  static_cast<draw_obj::CRoundRectObject*>(tiny)->Extra = 0;
  add(tiny);
  const auto points = [&](std::uint8_t kind, std::uint8_t fill, std::initializer_list<std::pair<int, int>> pts) {
    auto* l = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(kind));
    for (const auto& [x, y] : pts) l->AppendPoint(B(x), B(y));
    l->SetFromPoints(l->Points.back().x, l->Points.back().y, 0, 0);
    style(l, fill, 0x0000FF, 0xFF00FF);
    return l;
  };
  add(points(draw_obj::kPolyline, 0, {{20, 520}, {120, 600}, {60, 660}, {200, 700}}));
  add(points(draw_obj::kPolygon, 1, {{240, 520}, {400, 540}, {330, 700}, {300, 600}}));
  add(points(draw_obj::kPolygon, 0, {{440, 520}, {600, 520}, {600, 700}, {520, 600}, {440, 700}}));
  auto* seven = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(draw_obj::kNgon));
  seven->PointCount = 7;
  seven->SetFromPoints(B(720), B(530), B(720), B(610));
  style(seven, 1, 0x000000, 0x00FFFF);
  add(seven);

  auto* curve = static_cast<draw_obj::CBezierObject*>(draw_obj::CreateObject(draw_obj::kBezier));
  for (const auto& [x, y] : {std::pair{460, 800}, {540, 740}, {620, 850}, {700, 740}, {780, 800}})
    curve->AppendPoint(B(x), B(y));
  style(curve, 0, 0x008080, 0xFFFFFF);
  curve->UpdateRelative(w, h);
  curve->AnchorFlags = {draw_obj::afDefault, 0, draw_obj::afBroken, draw_obj::afBroken | draw_obj::afSymmetric,
                        draw_obj::afDefault};
  curve->Handle = 9;  // the control point before the anchor of flags 3
  curve->DragHandle(B(700), B(640));
  add(curve);

  // Texts in the nine alignments about the points of a 3 x 3 grid.
  const std::uint32_t across[3] = {vgr::tjLeft, vgr::tjCenter, vgr::tjRight};
  const std::uint32_t down[3] = {vgr::tjTop, vgr::tjBaseline, vgr::tjBottom};
  for (int i = 0; i < 9; ++i) {
    auto* t = static_cast<draw_obj::CTextObject*>(draw_obj::CreateObject(draw_obj::kText));
    std::snprintf(t->Text, sizeof t->Text, "Text %d", i + 1);
    t->Attributes.TextAlign = across[i % 3] | down[i / 3];
    t->Attributes.TextColor = 0x000080;
    t->FillOn = i == 4;
    t->Attributes.PaperColor = 0xC0FFFF;
    t->SetFromPoints(0, 0, B(120 + 150 * (i % 3)), B(1000 + 50 * (i / 3)));
    add(t);
  }
  vgr::TFontInfoEx face;
  vgr::GetFontInfoEx(vgr::DefaultFont(), face);
  std::snprintf(face.FaceName, sizeof face.FaceName, "%s", "Face name of thirty-one letters");
  vgr::HFONT font = vgr::GetFontEx(face);
  auto* named = static_cast<draw_obj::CTextObject*>(draw_obj::CreateObject(draw_obj::kText));
  named->SetFont(font);
  vgr::ReleaseFont(font);
  std::snprintf(named->Text, sizeof named->Text, "%s", "Čerpadlo"_cz);
  named->SetFromPoints(0, 0, B(40), B(1140));
  add(named);

  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(qRgb(0, 160, 0));
  for (int i = 0; i < 16; ++i) picture.setPixel(i, i, qRgb(255, 255, 0));
  auto* icon = static_cast<draw_obj::CIconObject*>(draw_obj::CreateObject(draw_obj::kIcon));
  icon->SetIconData(icf::EncodeIcon(picture));
  icon->SetFromPoints(B(700), B(400), 0, 0);
  add(icon);

  // A group of a square, a circle and a 5-gon, and a group holding a copy
  // of it and a line.
  auto* group = static_cast<draw_obj::CGroupObject*>(draw_obj::CreateObject(draw_obj::kGroup));
  CDrawingObject* square = draw_obj::CreateObject(draw_obj::kSquare);
  square->SetFromPoints(B(40), B(760), B(140), B(860));
  style(square, 1, 0, 0xFF0000);
  CDrawingObject* circle = draw_obj::CreateObject(draw_obj::kCircle);
  circle->SetFromPoints(B(160), B(760), B(260), B(860));
  style(circle, 0, 0x008000, 0xFFFFFF);
  auto* five = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(draw_obj::kNgon));
  five->PointCount = 5;
  five->SetFromPoints(B(340), B(760), B(340), B(810));
  style(five, 1, 0, 0x0080FF);
  for (CDrawingObject* o : {square, circle, static_cast<CDrawingObject*>(five)}) {
    o->UpdateRelative(w, h);
    group->AddMember(o, w, h);
  }
  group->Stored = 1;
  CDrawingObject* inner = group->Clone(w, h, w, h);
  inner->Move(420, 120);
  inner->UpdateRelative(w, h);
  add(group);
  auto* outer = static_cast<draw_obj::CGroupObject*>(draw_obj::CreateObject(draw_obj::kGroup));
  CDrawingObject* line = draw_obj::CreateObject(draw_obj::kLine);
  line->SetFromPoints(B(420), B(1100), B(780), B(880));
  style(line, 0, 0xFF0000, 0xFFFFFF);
  line->UpdateRelative(w, h);
  outer->AddMember(inner, w, h);
  outer->AddMember(line, w, h);
  outer->Stored = 1;
  add(outer);
}

// A drawing of the figures made by this build, as saved.
std::vector<std::uint8_t> FiguresSaved() {
  auto* made = static_cast<CPicture*>(InitDataView());
  AddFigures(*made);
  const std::vector<std::uint8_t> bytes = Saved(*made);
  vdata::CDataView* mv = made;
  mv->Done();
  delete mv;
  return bytes;
}

// A new drawing opened from the bytes of a file; null when refused.
CPicture* Opened(const std::vector<std::uint8_t>& bytes) {
  vstream::CMemoryStream s;
  s.WrBin(static_cast<std::uint32_t>(bytes.size()), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  s.Seek(0);
  auto* p = static_cast<CPicture*>(InitDataView());
  if (p->OpenDoc(&s)) return p;
  vdata::CDataView* v = p;
  v->Done();
  delete v;
  return nullptr;
}

void Close(CPicture* p) {
  vdata::CDataView* v = p;
  v->Done();
  delete v;
}

// Every object's box and points (a group's members after it), plain.
void AddGeometry(CDrawingObject& o, std::vector<std::int64_t>& g) {
  for (std::uint32_t v : {o.X, o.Y}) g.push_back(std::int64_t{v} - draw_pro::kBias);
  g.insert(g.end(), {o.Width, o.Height});
  if (auto* l = dynamic_cast<draw_obj::CPointListObject*>(&o)) {
    for (std::uint32_t i = 0; i < l->PointCount && i < l->Points.size(); ++i)
      g.insert(g.end(), {std::int64_t{l->Points[i].x} - draw_pro::kBias, std::int64_t{l->Points[i].y} - draw_pro::kBias});
  }
  if (auto* group = dynamic_cast<draw_obj::CGroupObject*>(&o)) {
    for (CDrawingObject* m = group->FirstMember(); m != nullptr; m = group->NextMember()) AddGeometry(*m, g);
  }
}
std::vector<std::int64_t> Geometry(CPicture& p) {
  std::vector<std::int64_t> g;
  for (vlist::CBListElem* e = p.Objects.first; e != nullptr; e = e->next) AddGeometry(*static_cast<CDrawingObject*>(e), g);
  return g;
}

class FiguresFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSketchSuite(); }
  void SetUp() override { registry_.Scan(QK_RUN_DIR); }
  void TearDown() override { registry_.Done(); }
  CPicture* Open(const fs::path& p) {
    char err[128] = {};
    vdata::CDataView* v = registry_.InitDataViewFile(259, p.string().c_str(), 127, err);
    EXPECT_NE(v, nullptr) << err;
    return dynamic_cast<CPicture*>(v);
  }
  static QImage Picture(CPicture& p) { return Painted(p); }
  vdata::CDataViewBase registry_;
};

TEST_F(FiguresFile, GoldenDrawingOpensPaintsAndSavesByteForByte) {
  // The writer of this build makes the same drawing as the golden file.
  const std::vector<std::uint8_t> bytes = FiguresSaved();
  if (UpdateGoldens()) {
    std::ofstream(kFiguresDrawing, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<std::uint8_t> golden = ReadFile(kFiguresDrawing);
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(bytes, golden);

  CPicture* pic = Open(kFiguresDrawing);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Objects.count, 29u);
  pic->NewRect({0, 0, 830, 1180});
  ExpectGolden("figures_zoom1", Picture(*pic), 48, 0.01);
  pic->NewRect({0, 0, 700, 900});
  pic->SetScale({100, 200}, 1.5f, 1.5f, false);
  ExpectGolden("figures_zoom1_5", Picture(*pic), 48, 0.01);
  pic->SetScale({0, 0}, 1.0f, 1.0f, false);
  EXPECT_EQ(Saved(*pic), golden);

  // The older native file: its own chunk id, and texts with the font
  // record of their time (a face name of fixed length).
  vstream::CMemoryStream objects;
  for (vlist::CBListElem* e = pic->Objects.first; e != nullptr; e = e->next) {
    auto* o = static_cast<CDrawingObject*>(e);
    auto* t = dynamic_cast<draw_obj::CTextObject*>(o);
    if (t == nullptr) {
      ASSERT_TRUE(o->Write(objects, draw_obj::rfNative));
      continue;
    }
    const float rel[2] = {t->RelX, t->RelY};
    ASSERT_TRUE(t->CDrawingObject::Write(objects, draw_obj::rfNative));
    objects.WrBin(8, rel, 8);
    ASSERT_TRUE(draw_pro::WriteFont(objects, draw_pro::ffDrawInstrument, t->Attributes.Font));
    ASSERT_TRUE(draw_pro::WriteCountedText(objects, draw_obj::kTextHigh, t->Text, t->Length()));
  }
  std::vector<std::uint8_t> older(golden.begin(), golden.begin() + kObjectsPos);
  older.insert(older.end(), objects.Data(), objects.Data() + objects.Size());
  older[29] = '0';
  const auto end = static_cast<std::uint32_t>(older.size());
  for (int i = 0; i < 4; ++i) older[1333 + i] = static_cast<std::uint8_t>(end >> (8 * i));
  vstream::CMemoryStream s;
  s.WrBin(static_cast<std::uint32_t>(older.size()), older.data(), static_cast<std::uint32_t>(older.size()));
  s.Seek(0);
  auto* old = static_cast<CPicture*>(InitDataView());
  ASSERT_TRUE(old->OpenDoc(&s));
  std::vector<std::uint8_t> fromOlder = Saved(*old);
  EXPECT_EQ(std::vector<std::uint8_t>(fromOlder.begin() + kObjectsPos, fromOlder.end()),
            std::vector<std::uint8_t>(golden.begin() + kObjectsPos, golden.end()));
  vdata::CDataView* ov = old;
  ov->Done();
  delete ov;
  vdata::CDataView* pv = pic;
  vdata::DoneDataView(pv);
}

TEST_F(FiguresFile, EveryFigureReopensWhereItWasMadeAlsoAfterAMoveAcrossTheOrigin) {
  // The figures as a file holds them (an ellipse's or an arc's odd size
  // is kept as its centre and half size, so the first save evens it).
  CPicture* made = Opened(FiguresSaved());
  ASSERT_NE(made, nullptr);
  const auto d = made->Dimension();
  const auto w = static_cast<std::uint32_t>(d.x), h = static_cast<std::uint32_t>(d.y);
  for (std::int32_t shift : {0, -700, -1500}) {
    SCOPED_TRACE(shift);
    // Every figure moved (the second and third time to the left of the
    // origin, partly or wholly), then saved and reopened twice.
    for (vlist::CBListElem* e = made->Objects.first; e != nullptr; e = e->next) {
      auto* o = static_cast<CDrawingObject*>(e);
      o->Move(static_cast<std::uint32_t>(shift), static_cast<std::uint32_t>(shift / 2));
      o->UpdateRelative(w, h);
    }
    const std::vector<std::int64_t> want = Geometry(*made);
    std::vector<std::uint8_t> bytes = Saved(*made);
    for (int round = 0; round < 2; ++round) {
      CPicture* back = Opened(bytes);
      ASSERT_NE(back, nullptr);
      const std::vector<std::int64_t> got = Geometry(*back);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "round " << round << ", value " << i;
      bytes = Saved(*back);
      Close(back);
    }
  }
  Close(made);
}

TEST_F(FiguresFile, DeepGroupsAndFullPointListsFromFiles) {
  const fs::path kept = fs::path(QK_TEST_DATA_DIR) / "fuzz" / "dv_sketch_native";
  const auto open = [](const std::vector<std::uint8_t>& b, bool& opened) {
    vstream::CMemoryStream s;
    s.WrBin(static_cast<std::uint32_t>(b.size()), b.data(), static_cast<std::uint32_t>(b.size()));
    s.Seek(0);
    auto* p = static_cast<CPicture*>(InitDataView());
    opened = p->OpenDoc(&s);
    return p;
  };
  const struct {
    const char* file;
    bool opens;
  } cases[] = {{"seed_nested_64", true}, {"seed_nested_65", false}, {"seed_255_points", true}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = ReadFile(kept / c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    bool opened = false;
    CPicture* p = open(bytes, opened);
    EXPECT_EQ(opened, c.opens) << c.file;
    EXPECT_EQ(p->Objects.count, c.opens ? 1u : 0u) << c.file;
    if (opened) {
      EXPECT_EQ(Saved(*p), bytes) << c.file;
    }
    vdata::CDataView* v = p;
    v->Done();
    delete v;
  }
}

TEST_F(FiguresFile, CopyDataWithATemporaryGroupClonesNoMemberMarks) {
  auto* pic = static_cast<CPicture*>(InitDataView());
  AddFigures(*pic);
  const std::vector<std::uint8_t> before = Saved(*pic);
  const auto d = pic->Dimension();
  auto* selection = new draw_obj::CGroupObject;
  auto* first = static_cast<CDrawingObject*>(pic->Objects.first);
  auto* second = static_cast<CDrawingObject*>(first->next);
  selection->AddMember(first, static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
  selection->AddMember(second, static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
  pic->Selected = selection;
  vdata::CDataView* copy = pic->Copy();
  auto* c = dynamic_cast<CPicture*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pic->Selected, nullptr);
  EXPECT_EQ(c->Objects.count, pic->Objects.count);
  for (vlist::CBListElem* e = c->Objects.first; e != nullptr; e = e->next)
    EXPECT_EQ(static_cast<CDrawingObject*>(e)->State & draw_obj::stGroupMember, 0);
  EXPECT_EQ(first->State & draw_obj::stGroupMember, 0);
  // The members are back where they were: both drawings save as before.
  EXPECT_EQ(Saved(*pic), before);
  EXPECT_EQ(Saved(*c), before);
  copy->Done();
  delete copy;
  vdata::CDataView* pv = pic;
  pv->Done();
  delete pv;
}

}  // namespace
}  // namespace dv_sketch
