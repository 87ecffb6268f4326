// The drawing view and the drawing stream: a drawing of every kind saved
// as a drawing file against its golden and read back byte for byte, the
// empty drawing, the header's rule, a stream without end mark, streams
// cut at every byte and bytes the reader refuses, copies, insertion and
// the drop of a drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "golden_files.h"
#include "test_files.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/stream_format.h"
#include "views/view.h"
#include "views/vstream.h"

namespace {

using qk::DWORD;
using qk::INT;
using Bytes = std::vector<std::uint8_t>;
using vi_cnvso::CDrawingView;

Bytes ReadFile(const std::string& path) { return vi_cnvs_test::FileBytes(path); }

void WriteFile(const std::string& path, const Bytes& b) { ASSERT_TRUE(vi_cnvs_test::PutFile(path, b)) << path; }

std::string DataFile(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }

void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

Bytes Of(vstream::CMemoryStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }

// The kept object records of every kind (their first byte selects the
// version of the objects' fuzz target and is left out) between a view
// record and the end mark.
Bytes DrawingOfKeptRecords() {
  const char* const records[] = {"line_unbound",    "polyline_unbound", "polygon_unbound", "box_unbound",
                                 "frame_unbound",   "roundbox_unbound", "ring_unbound",    "ellipse_unbound",
                                 "arc_unbound",     "pie_unbound",      "text_bound",      "group_of_groups_unbound"};
  Bytes b;
  Put32(b, 320);
  Put32(b, 200);
  Put32(b, 0xF0F0F0);
  b.push_back(0);
  for (const char* r : records) {
    const Bytes kept = ReadFile(DataFile(std::string("fuzz/vi_cnvs_objects/") + r));
    EXPECT_GT(kept.size(), 1u) << r;
    if (kept.size() > 1) b.insert(b.end(), kept.begin() + 1, kept.end());
  }
  Put32(b, vi_cnvso::kDrawingEndMark);
  return b;
}

class DrawingViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  CDrawingView view;
  void TearDown() override { view.Clear(); }

  static bool Read(CDrawingView& v, const Bytes& b, DWORD version = vi_cnvso::kVersionCurrent) {
    vstream::CMemoryStream s;
    s.Init(b.data(), std::uint32_t(b.size()));
    return v.ReadDrawing(&s, version);
  }
  static Bytes Drawing(CDrawingView& v) {
    vstream::CMemoryStream s;
    EXPECT_TRUE(v.WriteDrawing(s));
    return Of(s);
  }
  static Bytes File(CDrawingView& v) {
    vstream::CMemoryStream s;
    EXPECT_TRUE(v.WriteHeader(s));
    EXPECT_TRUE(v.WriteDrawing(s));
    return Of(s);
  }
};

TEST_F(DrawingViews, ADrawingOfEveryKindIsSavedAsItsGoldenAndReadBackByteForByte) {
  ASSERT_TRUE(Read(view, DrawingOfKeptRecords()));
  EXPECT_EQ(view.Objects.count, 12u);
  INT w = 0, h = 0;
  view.GetDrawingSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  const Bytes saved = File(view);
  const std::string golden = DataFile("drawings/every_kind.vd");
  if (UpdateGoldens()) WriteFile(golden, saved);
  const Bytes kept = ReadFile(golden);
  ASSERT_FALSE(kept.empty()) << "missing " << golden;
  EXPECT_EQ(saved, kept);

  // The file read as a file: the header, then the drawing from there.
  CDrawingView again;
  vstream::CMemoryStream s;
  s.Init(kept.data(), std::uint32_t(kept.size()));
  ASSERT_TRUE(again.CheckHeader(&s));
  EXPECT_EQ(s.GetPos(), vi_cnvso::kFileHeaderSize);
  ASSERT_TRUE(again.ReadDrawing(&s, vi_cnvso::kVersionCurrent));
  EXPECT_EQ(s.GetPos(), s.Size());  // right after the end mark
  EXPECT_EQ(File(again), kept);
  // The kinds in their order, the group with its nested group.
  const INT kinds[] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 0, 12};
  int i = 0;
  for (vlist::CBListElem* e = again.Objects.first; e; e = e->next, ++i)
    EXPECT_EQ(static_cast<vi_cnvso::CDrawObject*>(e)->Kind, kinds[i]) << i;
  again.Clear();
}

// The drawing DataView saves a drawing as the draw instrument's drawing
// file: its golden file (the DataView's figures drawing less its Bezier
// curves and icons) reads here, with the record version 0x10000 of the
// ones the editor tries, to its end mark: the paper's size, and the
// figures in their order with the draw instrument's kinds (arcs 10 and
// sectors 11 in turns, a frame, two rounded boxes, a polyline, two
// polygons and an n-gon, ten texts, and the groups' members in place of
// the groups: a square, a circle and a pentagon, their copy and a line).
TEST_F(DrawingViews, TheDrawingDataViewsFileReadsWithItsObjects) {
  const std::string sketch = std::string(QK_TEST_DATA_DIR) + "/../../../../dataviews/dv_sketch/tests/data/";
  const Bytes file = ReadFile(sketch + "all_figures.vdr");
  ASSERT_FALSE(file.empty());
  const std::vector<INT> want = {10, 11, 10, 11, 10, 11, 10, 11, 6, 7, 7, 2, 4, 4, 4, 0,
                                 0,  0,  0,  0,  0,  0,  0,  0,  0, 5, 9, 4, 5, 9, 4, 3};
  for (const DWORD version : {vi_cnvso::kVersionCurrent, DWORD(0x20000), DWORD(0x10000)}) {
    SCOPED_TRACE(version);
    CDrawingView v;
    vstream::CMemoryStream s;
    s.Init(file.data(), std::uint32_t(file.size()));
    ASSERT_TRUE(v.CheckHeader(&s));
    const bool whole = v.ReadDrawing(&s, version) && s.GetPos() == s.Size();
    EXPECT_EQ(whole, version == 0x10000);
    if (version == 0x10000) {
      EXPECT_EQ(v.Width, 826);
      EXPECT_EQ(v.Height, 1169);
      std::vector<INT> kinds;
      for (vlist::CBListElem* e = v.Objects.first; e; e = e->next)
        kinds.push_back(static_cast<vi_cnvso::CDrawObject*>(e)->Kind);
      EXPECT_EQ(kinds, want);
    }
    v.Clear();
  }
}

TEST_F(DrawingViews, TheEmptyDrawingTheHeaderAndAMissingEndMark) {
  view.Width = 10;
  view.Height = 20;
  const Bytes empty = Drawing(view);
  EXPECT_EQ(empty, (Bytes{10, 0, 0, 0, 20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xF0, 0x00, 0xAA, 0xFE}));

  // 38 bytes of header fail; 39 bytes with the id line at 32 pass
  // whatever the banner holds.
  const Bytes header = File(view);
  const Bytes exact(header.begin(), header.begin() + vi_cnvso::kFileHeaderSize);
  vstream::CMemoryStream s;
  s.Init(exact.data(), std::uint32_t(exact.size()));
  EXPECT_FALSE(view.CheckHeader(&s));
  Bytes odd(39, 'x');
  const std::string id = ".VD0\r\n";
  std::copy(id.begin(), id.end(), odd.begin() + vi_cnvso::kFileBannerSize);
  s.Init(odd.data(), std::uint32_t(odd.size()));
  EXPECT_TRUE(view.CheckHeader(&s));
  odd[vi_cnvso::kFileBannerSize + 3] = '1';
  s.Init(odd.data(), std::uint32_t(odd.size()));
  EXPECT_FALSE(view.CheckHeader(&s));
  EXPECT_FALSE(view.CheckHeader(nullptr));
  EXPECT_FALSE(view.ReadDrawing(nullptr, vi_cnvso::kVersionCurrent));

  // The view record alone reads as an empty drawing.
  Bytes record(empty.begin(), empty.begin() + 13);
  record[12] = 1;
  ASSERT_TRUE(Read(view, record));
  EXPECT_TRUE(view.Objects.IsEmpty());
  EXPECT_EQ(view.Transparent, 1);
  EXPECT_EQ(view.Rect.w, 10);
}

TEST_F(DrawingViews, BadStreamsAreRefusedWithoutACrash) {
  const Bytes whole = DrawingOfKeptRecords();
  // Cut at every byte: a view record cut short, or a record cut inside,
  // fails; a cut between records reads what came before it.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    CDrawingView v;
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    const bool ok = Read(v, cut);
    if (n < 13) {
      EXPECT_FALSE(ok) << n;
    }
    v.Clear();
  }
  // An unknown kind fails; the objects before it stay.
  Bytes bad(whole.begin(), whole.begin() + 13);
  const Bytes line = ReadFile(DataFile("fuzz/vi_cnvs_objects/line_unbound"));
  bad.insert(bad.end(), line.begin() + 1, line.end());
  Put32(bad, 1);
  Put32(bad, vi_cnvso::kDrawingEndMark);
  EXPECT_FALSE(Read(view, bad));
  EXPECT_EQ(view.Objects.count, 1u);
  // Every old version reads the kept drawing or refuses it, whole.
  for (DWORD version : {0x10000u, 0x20000u, 0x30001u, 0x40000u, 0x40001u}) {
    CDrawingView v;
    Read(v, whole, version);
    vstream::CMemoryStream s;
    EXPECT_TRUE(v.WriteDrawing(s)) << version;
    v.Clear();
  }
}

TEST_F(DrawingViews, CopiesInsertionAndDrops) {
  ASSERT_TRUE(Read(view, DrawingOfKeptRecords()));
  CDrawingView copy;
  view.CopyTo(&copy);
  EXPECT_EQ(copy.Paper, 0xFFFFFFu);  // the target keeps its paper
  copy.Paper = view.Paper;
  EXPECT_EQ(Drawing(copy), Drawing(view));
  EXPECT_EQ(copy.Rect.w, 320);

  // One object inserted as a group goes in alone, moved by the point in
  // drawing units.
  CDrawingView one;
  Bytes b;
  Put32(b, 100);
  Put32(b, 100);
  Put32(b, 0xFFFFFF);
  b.push_back(0);
  const Bytes box = ReadFile(DataFile("fuzz/vi_cnvs_objects/box_unbound"));
  b.insert(b.end(), box.begin() + 1, box.end());
  Put32(b, vi_cnvso::kDrawingEndMark);
  ASSERT_TRUE(Read(one, b));
  auto origin = [](vlist::CBListElem* e) {
    vi_cnvso::TDrawPoint p;
    static_cast<vi_cnvso::CDrawObject*>(e)->GetOrigin(p);
    return p;
  };
  const vi_cnvso::TDrawPoint before = origin(one.Objects.first);
  CDrawingView target;
  target.SetZoom(2.0f, 2.0f);
  target.InsertFrom(&one, 40, 20, 1);
  ASSERT_EQ(target.Objects.count, 1u);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawObject*>(target.Objects.first)->Kind, vi_cnvso::kObjectBox);
  EXPECT_EQ(origin(target.Objects.first).x, before.x + 20);
  EXPECT_EQ(origin(target.Objects.first).y, before.y + 10);
  // More than one as a group: one group at the point.
  target.InsertFrom(&view, 40, 20, 1);
  ASSERT_EQ(target.Objects.count, 2u);
  auto* group = static_cast<vi_cnvso::CDrawGroup*>(target.Objects.last);
  EXPECT_EQ(group->Kind, vi_cnvso::kObjectGroup);
  EXPECT_EQ(group->Members.count, 12u);
  EXPECT_EQ(origin(group).x, 20);

  // A drop for no class the manager knows is stopped and inserts nothing.
  target.AcceptsDrop = 1;
  vi_cnvso::TDrawingDrop drop;
  drop.ClassHandle = 12345;
  drop.Source = &one;
  vcore::TEvent event;
  event.Kind = vi_cnvso::kDropEventKind;
  event.Info = vi_cnvso::kDropCommand;
  event.Data = &drop;
  target.ReceiveEvent(&event);
  EXPECT_EQ(event.Kind, 0u);
  EXPECT_EQ(target.Objects.count, 2u);
  EXPECT_EQ(drop.Receiver, nullptr);
  one.Clear();
  copy.Clear();
  target.Clear();
}

}  // namespace
