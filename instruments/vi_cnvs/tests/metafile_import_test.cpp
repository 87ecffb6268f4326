// The loading step and the finishing pass of the metafile import over
// synthetic files: the chosen size from the frame or the objects' bounds,
// the move to non-negative coordinates, the group with its name, origin,
// scale and merged vertices, an empty drawing, and the hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "metafile_writer.h"
#include "views/view.h"
#include "vi_cnvsi/metafile_import.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/polyline.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_test_metafile::EmfWriter;
using qk_test_metafile::Pt16;
using qk_test_metafile::WmfWriter;
using vi_cnvsi::CMetafileImport;

// The first puts a rectangle into the drawing and the second a polyline with 16-bit coordinates.
constexpr DWORD kFinishRectangle = 43, kFinishPolyline16 = 87;

// The layout is four words of bounds left at zero, the point count, then one word a point, with x
// and y packed by Pt16. Two points make 4 + 1 + 2 = 7 words.
std::vector<std::uint32_t> FinishPolyline(std::initializer_list<std::pair<int, int>> points) {
  std::vector<std::uint32_t> p = {0, 0, 0, 0, std::uint32_t(points.size())};
  for (auto [x, y] : points) p.push_back(Pt16(x, y));
  return p;
}

// The cast is unchecked, so the caller must pass objects known to be polylines.
std::vector<std::pair<INT, INT>> FinishVertices(vi_cnvso::CDrawObject* o) {
  auto* p = static_cast<vi_cnvso::CDrawPolyline*>(o);
  std::vector<std::pair<INT, INT>> v;
  for (DWORD i = 0; i < p->Count; ++i) v.emplace_back(p->Vertices[i].XY[0].Value, p->Vertices[i].XY[1].Value);
  return v;
}

// Each test has its own import object, and the directory carries the process id so that test
// processes running side by side do not overwrite each other's files.
class MetafileFinishing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    vi_cnvso::ResetModuleGC();
    dir = std::filesystem::temp_directory_path() / ("qk_mffinish_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before LoadDrawing opens it. The import takes its path from FileName, which must be set first.
  bool Load(const std::vector<std::uint8_t>& bytes, const char* name = "a.emf") {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::snprintf(import.FileName, sizeof import.FileName, "%s", path.c_str());
    return import.LoadDrawing();
  }
  std::vector<INT> Bounds() {
    vcom::CRect r;
    import.GetDrawingBounds(r);
    return {r.x, r.y, r.width, r.height};
  }
  std::vector<INT> GroupRect() {
    vcore::TRect r;
    import.Group()->GetPaintBounds(r);
    return {r.x, r.y, r.w, r.h};
  }
  // m is both the cursor and the result: GetNextMember goes on from the member left there by the
  // call before.
  std::vector<vi_cnvso::CDrawObject*> Members() {
    std::vector<vi_cnvso::CDrawObject*> out;
    vi_cnvso::CDrawObject* m = nullptr;
    for (bool ok = import.Group()->GetFirstMember(m); ok; ok = import.Group()->GetNextMember(m)) out.push_back(m);
    return out;
  }

  std::filesystem::path dir;
  CMetafileImport import;
};

TEST_F(MetafileFinishing, APlaceableFrameChoosesTheSizeTheGroupIsScaledTo) {
  // The rectangle record holds bottom, right, top, left: 40, 70, 20, 10 is a box from 10,20 to
  // 70,40, which is 60 wide and 20 high.
  ASSERT_TRUE(Load(WmfWriter().Placeable(0, 0, 300, 200, 0).Rec(0x041B, {40, 70, 20, 10}).Bytes(), "a.apm"));
  EXPECT_EQ(300, import.ChosenWidth);
  EXPECT_EQ(200, import.ChosenHeight);
  // The load leaves a box with no negative coordinates where it is; the move to the origin shows
  // up after Finish.
  EXPECT_EQ((std::vector<INT>{10, 20, 60, 20}), Bounds());
  std::vector<std::pair<INT, INT>> ranges;
  import.Finish([&](INT range, INT position) { ranges.emplace_back(range, position); });
  ASSERT_NE(nullptr, import.Group());
  EXPECT_EQ(1u, import.Drawing->Objects.count);
  // Moved to the origin and scaled to 300 x 200 (the box's far edge
  // truncated by the scaling).
  const auto r = GroupRect();
  EXPECT_EQ(0, r[0]);
  EXPECT_EQ(0, r[1]);
  EXPECT_NEAR(300, r[2], 1);
  EXPECT_NEAR(200, r[3], 1);
  // Three steps are announced, and the position runs from 0 to the full range. Finish also works
  // without a callback, as the later tests call it.
  EXPECT_EQ((std::vector<std::pair<INT, INT>>{{3, 0}, {3, 1}, {3, 2}, {3, 3}}), ranges);
  EXPECT_STREQ("", import.Group()->GetName());
}

TEST_F(MetafileFinishing, NegativeBoundsAreMovedAndChooseTheSize) {
  ASSERT_TRUE(Load(EmfWriter().Rec(kFinishRectangle, {-10, 5, 90, 55}).Bytes()));
  // Both axes move: x by +10 and y by -5, although y was not negative. The size comes from the
  // bounds, 90 - -10 = 100 and 55 - 5 = 50, as this file brings no frame.
  EXPECT_EQ((std::vector<INT>{0, 0, 100, 50}), Bounds());
  EXPECT_EQ(100, import.ChosenWidth);
  EXPECT_EQ(50, import.ChosenHeight);
  vcom::CRect frame = import.Frame;
  EXPECT_EQ((std::vector<INT>{0, 0, 100, 50}), (std::vector<INT>{frame.x, frame.y, frame.width, frame.height}));
  EXPECT_EQ(100, import.Drawing->Width);
  EXPECT_EQ(50, import.Drawing->Height);
  // The name has to be in place before Finish, which makes the group that carries it.
  std::snprintf(import.GroupName, sizeof import.GroupName, "Pump");
  import.Finish();
  EXPECT_EQ((std::vector<INT>{0, 0, 100, 50}), GroupRect());
  EXPECT_STREQ("Pump", import.Group()->GetName());
}

TEST_F(MetafileFinishing, RepeatedVerticesAreMergedAfterScaling) {
  ASSERT_TRUE(Load(EmfWriter()
                       .Record(kFinishPolyline16, FinishPolyline({{0, 0}, {0, 0}, {5, 5}, {5, 5}, {5, 5}}))
                       .Record(kFinishPolyline16, FinishPolyline({{2, 2}, {2, 2}, {2, 2}}))
                       .Record(kFinishPolyline16, FinishPolyline({{0, 5}, {5, 0}, {0, 5}}))
                       .Bytes()));
  import.Finish();
  const auto members = Members();
  ASSERT_EQ(3u, members.size());
  using V = std::vector<std::pair<INT, INT>>;
  // Runs of equal neighbours shrink to one vertex, so five points become two.
  EXPECT_EQ((V{{0, 0}, {5, 5}}), FinishVertices(members[0]));
  // A polyline whose points are all equal still keeps two vertices.
  EXPECT_EQ((V{{2, 2}, {2, 2}}), FinishVertices(members[1]));
  // Equal vertices that are not neighbours stay, so a figure that returns to its start keeps its
  // last point.
  EXPECT_EQ((V{{0, 5}, {5, 0}, {0, 5}}), FinishVertices(members[2]));
}

TEST_F(MetafileFinishing, AnEmptyDrawingGivesAnEmptyGroup) {
  ASSERT_TRUE(Load(EmfWriter().Bytes()));
  EXPECT_EQ((std::vector<INT>{0, 0, 0, 0}), Bounds());
  import.Finish();
  ASSERT_NE(nullptr, import.Group());
  EXPECT_TRUE(Members().empty());
  const auto r = GroupRect();
  EXPECT_EQ(0, r[2]);
  EXPECT_EQ(0, r[3]);
}

TEST_F(MetafileFinishing, TheGroupIsHandedOverAndAFailedLoadLeavesNoDrawing) {
  ASSERT_TRUE(Load(EmfWriter().Rec(kFinishRectangle, {0, 0, 10, 10}).Bytes()));
  import.Finish();
  vi_cnvso::CDrawGroup* group = import.Group();
  vlist::CBList target;
  import.TakeObjects(&target);
  EXPECT_EQ(1u, target.count);
  EXPECT_EQ(group, static_cast<vi_cnvso::CDrawObject*>(target.first));
  // The hand-over moves the group: the drawing's own list must be empty, or Dispose would free an
  // object the target now holds.
  EXPECT_EQ(0u, import.Drawing->Objects.count);
  EXPECT_EQ(nullptr, import.Drawing->Objects.first);
  import.Dispose();
  // The group outlives the import's drawing.
  EXPECT_EQ(1u, group->Members.count);
  // The list is reset before the group is disposed, so that it does not keep a pointer to freed
  // memory.
  target.Reset();
  vi_cnvso::DisposeDrawObject(group);

  // Sixty-four bytes of 7 match none of the headers. The import object is used again here after
  // its Dispose.
  std::vector<std::uint8_t> junk(64, 7);
  EXPECT_FALSE(Load(junk, "junk.wmf"));
  EXPECT_EQ(nullptr, import.Drawing);
  import.Finish();  // nothing to finish
  EXPECT_EQ(nullptr, import.Group());
}

}  // namespace
