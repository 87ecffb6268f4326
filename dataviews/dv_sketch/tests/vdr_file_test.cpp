// The draw instrument's drawing file written by the drawing (".VDR"): an
// empty drawing's 55 bytes, the paper's size limited and its colour by the
// fill mode, the figures of the golden drawing that the draw instrument
// can show written equal to their golden file byte for byte (the draw
// instrument's tests read that file back), the look bytes as the draw
// instrument reads them, a Bezier curve or an icon, also
// inside a group, refusing the save, and a stream that fails at the end
// mark failing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "sketch_objects.h"
#include "sketch_start.h"
#include "views/vdata.h"
#include "views/vstream.h"

namespace dv_sketch {
namespace {

namespace fs = std::filesystem;
using namespace qk::literals;
using draw_obj::CDrawingObject;
using sketch_test::ReadFile;

const fs::path kDrawingGolden = fs::path(QK_TEST_DATA_DIR) / "all_figures.vdr";
constexpr std::uint32_t kEmptyVdrSize = 55;

// A memory stream whose writes fail once they would reach a position.
class CFailingStream : public vstream::CMemoryStream {
 public:
  explicit CFailingStream(std::uint32_t failAt) : failAt_(failAt) {}
  std::uint32_t WrBin(std::uint32_t bufSize, const void* buf, std::uint32_t count) override {
    if (GetPos() + count > failAt_) {
      SetError(1);
      return 0;
    }
    return CMemoryStream::WrBin(bufSize, buf, count);
  }

 private:
  std::uint32_t failAt_;
};

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

class VdrFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSketchSuite(); }
  void SetUp() override { registry_.Scan(QK_RUN_DIR); }
  void TearDown() override {
    for (vdata::CDataView* v : made_) vdata::DoneDataView(v);
    registry_.Done();
  }
  CPicture* New() {
    made_.push_back(InitDataView());
    return static_cast<CPicture*>(made_.back());
  }
  CPicture* Open(const fs::path& p) {
    char err[128] = {};
    vdata::CDataView* v = registry_.InitDataViewFile(259, p.string().c_str(), 127, err);
    EXPECT_NE(v, nullptr) << err;
    if (v != nullptr) made_.push_back(v);
    return dynamic_cast<CPicture*>(v);
  }
  static std::vector<std::uint8_t> Vdr(CPicture& p, bool& ok) {
    vstream::CMemoryStream s;
    p.SaveFormat = sfDrawInstrument;
    ok = p.SaveDoc(&s);
    EXPECT_EQ(p.SaveFormat, sfNative);
    return {s.Data(), s.Data() + s.Size()};
  }
  vdata::CDataViewBase registry_;
  std::vector<vdata::CDataView*> made_;
};

TEST_F(VdrFile, AnEmptyDrawingIsItsHeaderPaperAndEndMark) {
  CPicture* p = New();
  p->Paper.Width = 826, p->Paper.Height = -5;
  p->Paper.PaperAttributes.PaperMode = vgr::pmSolid;
  p->Paper.PaperAttributes.PaperColor = 0x123456;
  bool ok = false;
  const std::vector<std::uint8_t> b = Vdr(*p, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(b.size(), kEmptyVdrSize);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 38), "QuorvikLab vi_cnvs - ver. 1.10\r\n.VD0\r\n");
  EXPECT_EQ(U32At(b, 38), 826u);
  EXPECT_EQ(U32At(b, 42), 2147483647u);  // a negative height
  EXPECT_EQ(U32At(b, 46), 0x123456u);
  EXPECT_EQ(b[50], 0);
  EXPECT_EQ(U32At(b, 51), 0xFEAA00F0u);
  EXPECT_TRUE(p->DataSaved());
  // The paper colour for fill modes 0 and 1, white for any other.
  for (auto [mode, colour] : {std::pair{0u, 0x123456u}, {1u, 0x123456u}, {2u, 0xFFFFFFu}, {77u, 0xFFFFFFu}}) {
    p->Paper.PaperAttributes.PaperMode = mode;
    EXPECT_EQ(U32At(Vdr(*p, ok), 46), colour) << mode;
  }
}

TEST_F(VdrFile, TheFiguresTheDrawInstrumentShowsAreWrittenEqualToTheirGolden) {
  CPicture* p = Open(fs::path(QK_TEST_DATA_DIR) / "all_figures.skw");
  ASSERT_NE(p, nullptr);
  // The figures a drawing instrument can show: the golden drawing without
  // its Bezier curves and icons (and the groups holding one).
  std::vector<CDrawingObject*> refused;
  for (vlist::CBListElem* e = p->Objects.first; e != nullptr; e = e->next) {
    vstream::CMemoryStream scratch;
    if (!static_cast<CDrawingObject*>(e)->Write(scratch, draw_obj::rfDrawInstrument))
      refused.push_back(static_cast<CDrawingObject*>(e));
  }
  ASSERT_FALSE(refused.empty());
  bool ok = true;
  (void)Vdr(*p, ok);
  EXPECT_FALSE(ok) << "a Bezier curve or an icon refuses the save";
  for (CDrawingObject* o : refused) {
    p->Objects.current = o;
    p->Objects.Remove();
    o->Dispose();
  }
  const std::vector<std::uint8_t> bytes = Vdr(*p, ok);
  ASSERT_TRUE(ok);
  if (UpdateGoldens())
    std::ofstream(kDrawingGolden, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(bytes, ReadFile(kDrawingGolden));
  EXPECT_EQ(U32At(bytes, bytes.size() - 4), 0xFEAA00F0u);

  // Saving by name writes the same bytes; a save that fails at the end
  // mark answers false.
  const fs::path dir = fs::path(::testing::TempDir()) / ("qk_sketch_vdr_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string name = (dir / "drawing.VDR").string();
  name.resize(260, '\0');
  char err[128] = {};
  ASSERT_TRUE(p->Save(259, name.data(), 127, err)) << err;
  EXPECT_EQ(ReadFile(dir / "drawing.VDR"), bytes);
  CFailingStream failing(static_cast<std::uint32_t>(bytes.size() - 2));
  p->SaveFormat = sfDrawInstrument;
  EXPECT_FALSE(p->SaveDoc(&failing));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The draw instrument's look bytes after the kind: filled, and filled with
// its outline. A figure without fill is an outline there whatever its
// outline flag holds.
TEST_F(VdrFile, TheLookBytesAreTheDrawInstrumentsFillAndBorder) {
  const struct {
    std::uint8_t fill, outline, filled, bordered;
  } cases[] = {{0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    CDrawingObject* box = draw_obj::CreateObject(draw_obj::kRectangle);
    box->SetFromPoints(sketch_test::B(10), sketch_test::B(10), sketch_test::B(60), sketch_test::B(40));
    box->FillOn = c.fill;
    box->OutlineOn = c.outline;
    vstream::CMemoryStream s;
    ASSERT_TRUE(box->Write(s, draw_obj::rfDrawInstrument));
    const std::vector<std::uint8_t> b(s.Data(), s.Data() + s.Size());
    ASSERT_GT(b.size(), 6u);
    EXPECT_EQ(U32At(b, 0), 5u);
    EXPECT_EQ(b[4], c.filled) << int(c.fill) << int(c.outline);
    EXPECT_EQ(b[5], c.bordered) << int(c.fill) << int(c.outline);
    box->Dispose();
  }
}

TEST_F(VdrFile, AnIconInsideAGroupRefusesTheSaveByName) {
  CPicture* p = New();
  const auto d = p->Dimension();
  const auto w = static_cast<std::uint32_t>(d.x), h = static_cast<std::uint32_t>(d.y);
  auto* group = static_cast<draw_obj::CGroupObject*>(draw_obj::CreateObject(draw_obj::kGroup));
  CDrawingObject* box = draw_obj::CreateObject(draw_obj::kRectangle);
  box->SetFromPoints(sketch_test::B(10), sketch_test::B(10), sketch_test::B(60), sketch_test::B(40));
  CDrawingObject* icon = draw_obj::CreateObject(draw_obj::kIcon);
  icon->SetFromPoints(sketch_test::B(70), sketch_test::B(10), sketch_test::B(102), sketch_test::B(42));
  for (CDrawingObject* o : {box, icon}) {
    o->UpdateRelative(w, h);
    group->AddMember(o, w, h);
  }
  group->UpdateRelative(w, h);
  p->AppendObject(group);
  const fs::path dir = fs::path(::testing::TempDir()) / ("qk_sketch_vdr_icon_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string name = (dir / "icon.VDR").string();
  name.resize(260, '\0');
  char err[128] = {};
  EXPECT_FALSE(p->Save(259, name.data(), 127, err));
  EXPECT_EQ(std::string(err), std::string("Data nebyla uložena"_cz));
  EXPECT_FALSE(fs::exists(dir / "icon.VDR"));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace dv_sketch
