// The drawing document: the native file image against its golden, empty
// drawings, stream offsets, damaged images, opening through the DataView
// registry, Open/Save with their extension and backup rules, copying a
// drawing, the paste command and the clipboard format, the follow-frame
// option in and out of a container, the help pages and the library's load
// hooks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "sketch_objects.h"
#include "sketch_start.h"
#include "qk/cp1250.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/clipboard.h"
#include "w32/module.h"

namespace dv_sketch {
namespace {

namespace fs = std::filesystem;

using sketch_test::B;
using sketch_test::ReadFile;

void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
std::vector<std::uint8_t> Bytes(vstream::CMemoryStream& s) { return {s.Data(), s.Data() + s.Size()}; }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

const fs::path kGolden = fs::path(QK_TEST_DATA_DIR) / "five_shapes.skw";

class Picture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSketchSuite(); }
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / ("dv_sketch_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pic_ = static_cast<CPicture*>(InitDataView());
  }
  void TearDown() override {
    vdata::CDataView* v = pic_;
    v->Done();
    delete v;
    chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }
  // The drawing of the golden: a line, a filled rectangle, a square, an
  // ellipse and a circle.
  void AddShapes(CPicture& p) {
    const auto d = p.Dimension();
    const auto add = [&](std::uint8_t kind, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                         std::uint8_t fill, vgr::TColor ink, vgr::TColor paper) {
      draw_obj::CDrawingObject* o = draw_obj::CreateObject(kind);
      o->FillOn = fill;
      o->OutlineOn = 1;
      o->Attributes.InkColor = ink;
      o->Attributes.PaperColor = paper;
      o->SetFromPoints(B(x1), B(y1), B(x2), B(y2));
      o->UpdateRelative(static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
      p.AppendObject(o);
    };
    add(draw_obj::kLine, 40, 40, 400, 200, 0, 0x0000FF, 0xFFFFFF);
    add(draw_obj::kRectangle, 60, 260, 360, 420, 1, 0x000000, 0x00FF00);
    add(draw_obj::kSquare, 500, 100, 420, 40, 0, 0xFF0000, 0xFFFFFF);
    add(draw_obj::kEllipse, 100, 500, 500, 700, 1, 0x000000, 0x00FFFF);
    add(draw_obj::kCircle, 700, 900, 600, 800, 0, 0x7F007F, 0xFFFFFF);
  }
  bool SaveTo(const fs::path& p, char* err) {
    std::string name = p.string();
    name.resize(vdata::kFileNameHigh + 1, '\0');
    const bool ok = pic_->Save(vdata::kFileNameHigh, name.data(), 127, err);
    saved_ = name.c_str();
    return ok;
  }
  fs::path dir_;
  CPicture* pic_ = nullptr;
  std::string saved_;
};

TEST_F(Picture, DefaultsAndEntryPoints) {
  EXPECT_EQ(pic_->Paper.Width, 826);
  EXPECT_EQ(pic_->Paper.Height, 1169);
  EXPECT_EQ(pic_->Paper.SizeCode, 4);
  EXPECT_EQ(pic_->ScaleX, 1.0f);
  EXPECT_FLOAT_EQ(pic_->PrintSavedScale, 0.77f);
  EXPECT_EQ(pic_->NgonVertices, 3);
  EXPECT_EQ(pic_->PrintOverlap, 5u);
  EXPECT_EQ(pic_->Rect.w, 300);
  EXPECT_EQ(pic_->Rect.h, 300);
  EXPECT_EQ(std::memcmp(pic_->Palette, sk_cnst::DefaultPalette, sizeof pic_->Palette), 0);
  EXPECT_TRUE(pic_->DataEmpty());
  EXPECT_EQ(vdata::IdText(pic_->GetDataId()), ".SKR");
  EXPECT_EQ(Version(), 1024u);
  EXPECT_EQ(pic_->WinTitle, "Sketra");
  char id[vdata::kScanIdHigh + 1] = {};
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    ScanOpenId(vdata::kScanIdHigh, id);
    ids.emplace_back(id, 4);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{".SKW", ".SKR", ".SLD", std::string(4, '\0')}));
  // The file kinds of the dialogs, walked from NilId to NilId.
  const auto walk = [](auto next) {
    std::vector<std::string> seen;
    char kind[vdata::kScanIdHigh + 1] = {};
    char desc[81];
    for (int i = 0; i < 5; ++i) {
      next(kind, desc);
      seen.push_back(std::string(kind, 4) + "|" + desc);
      if (kind[0] == 0) break;
    }
    return seen;
  };
  const std::string nil(4, '\0');
  EXPECT_EQ(walk([&](char* k, char* d) { pic_->GetOpenId(vdata::kScanIdHigh, k, 80, d); }),
            (std::vector<std::string>{".SKW|Sketra pro Windows", ".SKR|Sketra MS-DOS",
                                      std::string(".SLD|AutoCAD SLD form\xE1t"), nil + "|"}));
  EXPECT_EQ(walk([&](char* k, char* d) { pic_->GetSaveId(vdata::kScanIdHigh, k, 80, d); }),
            (std::vector<std::string>{".SKW|Sketra pro Windows", std::string(".VDR|p\xF8\xEDstroj draw"), nil + "|"}));
  EXPECT_TRUE(pic_->AbleOpen(3, ".SLD"));
  EXPECT_FALSE(pic_->AbleOpen(3, ".VDR"));
  EXPECT_TRUE(pic_->AbleSave(3, ".VDR"));
  EXPECT_FALSE(pic_->AbleSave(3, ".SKR"));
}

TEST_F(Picture, ScaleAndOrigin) {
  AddShapes(*pic_);
  auto* rect = static_cast<draw_obj::CDrawingObject*>(pic_->Objects.first->next);
  const std::uint32_t x0 = rect->X, w0 = rect->Width;
  pic_->OriginX = 101, pic_->OriginY = -7;
  // Values outside 0.01 .. 10.0 change nothing at all.
  for (const float bad : {0.0f, 0.009f, 10.5f, NAN, -1.0f}) {
    pic_->SetScale({0, 0}, bad, bad, false);
    EXPECT_EQ(pic_->ScaleX, 1.0f);
    EXPECT_EQ(pic_->ScaleY, 1.0f);
    EXPECT_EQ(pic_->OriginX, 101);
    EXPECT_EQ(pic_->LogDim.x, 826);
  }
  // Zoom 2: the origin scaled with rounding, the dimension and objects follow.
  pic_->SetScale({0, 0}, 2.0f, 0.5f, false);
  EXPECT_EQ(pic_->ScaleX, 2.0f);
  EXPECT_EQ(pic_->OriginX, 202);
  EXPECT_EQ(pic_->OriginY, -3);  // -3.5 rounded half up
  // The same zoom again keeps a negative origin where it is.
  pic_->SetScale({0, 0}, 2.0f, 0.5f, false);
  EXPECT_EQ(pic_->OriginY, -3);
  EXPECT_EQ(pic_->LogDim.x, 1652);
  EXPECT_EQ(pic_->LogDim.y, 584);
  EXPECT_EQ(rect->Width, 2 * w0);
  // A position past the document's end is pulled back to show its end.
  pic_->SetScale({5000, 10}, 1.0f, 1.0f, false);
  EXPECT_EQ(pic_->LogPos.x, 826 - pic_->LogSize.x);
  EXPECT_EQ(rect->X, x0);
  // A new origin keeps the objects in place by moving their coordinates.
  pic_->SetCentre(pic_->OriginX + 50, pic_->OriginY, 0, 1);
  EXPECT_EQ(rect->X, x0 - 50);
  EXPECT_EQ(pic_->XAxisRight, 0);
}

TEST_F(Picture, EmptyDrawingIs1415Bytes) {
  vstream::CMemoryStream s;
  ASSERT_TRUE(pic_->SaveDoc(&s));
  const auto b = Bytes(s);
  ASSERT_EQ(b.size(), kObjectsPos);
  EXPECT_EQ(pic_->DocSize(), kObjectsPos);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 30), std::string("Sketra format ver. 1.1W\r\n .KW1"));
  EXPECT_EQ(U32(b, kEndOffsetPos), kObjectsPos);
  EXPECT_EQ(std::bit_cast<float>(U32(b, 38)), 1.0f);
  EXPECT_EQ(b[52], 1);                          // follow-frame
  EXPECT_EQ(U32(b, 53 + 5 * 9), 0xFF0000u);     // palette entry 9
  EXPECT_EQ(U32(b, kPaperPos), 826u);
  EXPECT_EQ(U32(b, kPaperPos + 4), 1169u);
  EXPECT_EQ(b[kPaperPos + 16], 4);              // size code
  EXPECT_EQ(U32(b, kPaperPos + 19 + 42), 0u);   // the paper's font handle is not stored
}

TEST_F(Picture, GoldenRoundTripsByteForByte) {
  AddShapes(*pic_);
  vstream::CMemoryStream s;
  ASSERT_TRUE(pic_->SaveDoc(&s));
  const auto written = Bytes(s);
  EXPECT_EQ(written.size(), pic_->DocSize());
  if (std::getenv("QK_WRITE_GOLDENS") != nullptr) WriteFile(kGolden, written);
  const auto golden = ReadFile(kGolden);
  ASSERT_EQ(golden.size(), 1415u + 79 + 78 * 4);
  EXPECT_EQ(written, golden);
  EXPECT_EQ(U32(golden, kEndOffsetPos), golden.size());

  auto* copy = static_cast<CPicture*>(InitDataView());
  vstream::CMemoryStream in;
  in.Init(golden.data(), static_cast<std::uint32_t>(golden.size()));
  ASSERT_TRUE(copy->OpenDoc(&in));
  EXPECT_EQ(in.GetPos(), golden.size());
  EXPECT_EQ(copy->Objects.count, 5u);
  const std::uint8_t kinds[] = {draw_obj::kLine, draw_obj::kRectangle, draw_obj::kSquare, draw_obj::kEllipse,
                                draw_obj::kCircle};
  int i = 0;
  for (vlist::CBListElem* e = copy->Objects.first; e != nullptr; e = e->next, ++i)
    EXPECT_EQ(static_cast<draw_obj::CDrawingObject*>(e)->Kind, kinds[i]);
  auto* square = static_cast<draw_obj::CDrawingObject*>(copy->Objects.first->next->next);
  EXPECT_EQ(square->Width, square->Height);
  EXPECT_EQ(square->Aspect, 1.0f);
  vstream::CMemoryStream again;
  ASSERT_TRUE(copy->SaveDoc(&again));
  EXPECT_EQ(Bytes(again), golden);
  vdata::CDataView* v = copy;
  v->Done();
  delete v;
}

TEST_F(Picture, StreamOffsetsCountFromTheStreamStart) {
  AddShapes(*pic_);
  vstream::CMemoryStream s;
  const std::vector<std::uint8_t> lead(100, 0xAA);
  s.WrBin(100, lead.data(), 100);
  ASSERT_TRUE(pic_->SaveDoc(&s));
  const auto b = Bytes(s);
  EXPECT_EQ(U32(b, 100 + kEndOffsetPos), b.size());
  s.WrBin(4, "tail", 4);  // data of a container after the drawing

  auto* copy = static_cast<CPicture*>(InitDataView());
  s.Seek(100);
  ASSERT_TRUE(copy->OpenDoc(&s));
  EXPECT_EQ(s.GetPos(), b.size());
  EXPECT_EQ(copy->Objects.count, 5u);
  vdata::CDataView* v = copy;
  v->Done();
  delete v;
}

TEST_F(Picture, DamagedImagesGiveAnEmptyDocument) {
  const auto golden = ReadFile(kGolden);
  ASSERT_FALSE(golden.empty());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool opens;
  };
  std::vector<Case> cases;
  cases.push_back({"under 30 bytes", std::vector<std::uint8_t>(golden.begin(), golden.begin() + 29), true});
  cases.push_back({"cut in the record", std::vector<std::uint8_t>(golden.begin(), golden.begin() + 900), false});
  cases.push_back({"cut in an object", std::vector<std::uint8_t>(golden.begin(), golden.begin() + 1500), false});
  auto wrongId = golden;
  wrongId[29] = '9';
  cases.push_back({"unknown chunk id", wrongId, false});
  auto beyond = golden;
  beyond[kEndOffsetPos + 1] = 0x40;
  cases.push_back({"end offset beyond the stream", beyond, false});
  auto before = golden;
  before[kEndOffsetPos] = 0x10, before[kEndOffsetPos + 1] = 0;
  cases.push_back({"end offset inside the record", before, false});
  auto badKind = golden;
  badKind[kObjectsPos] = 0x99;
  cases.push_back({"unknown kind", badKind, false});
  auto header = golden;
  std::memset(header.data(), 'x', 25);
  cases.push_back({"any header text", header, true});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    pic_->Clear();
    AddShapes(*pic_);
    pic_->Clear();
    vstream::CMemoryStream s;
    s.Init(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    EXPECT_EQ(pic_->OpenDoc(&s), c.opens);
    if (!c.opens) {
      EXPECT_TRUE(pic_->DataEmpty());
    }
    EXPECT_EQ(pic_->Objects.count, c.opens && c.bytes.size() > 30 ? 5u : 0u);
  }
  // A stored zoom that is no usable number reads as 1.0.
  for (const float bad : {NAN, 0.0f, 1e30f, -2.0f}) {
    auto b = golden;
    const auto bits = std::bit_cast<std::uint32_t>(bad);
    for (int i = 0; i < 4; ++i) b[38 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    vstream::CMemoryStream s;
    s.Init(b.data(), static_cast<std::uint32_t>(b.size()));
    ASSERT_TRUE(pic_->OpenDoc(&s));
    EXPECT_EQ(pic_->ScaleX, 1.0f);
    EXPECT_EQ(pic_->ScaleY, 1.0f);
  }
}

// A stream that reports an I/O error once its position reaches a mark.
class CErrorAtStream : public vstream::CMemoryStream {
 public:
  std::uint32_t FailAt = UINT32_MAX;
  qk::DWORD IOresult() override {
    return GetPos() >= FailAt ? static_cast<qk::DWORD>(-1) : vstream::CMemoryStream::IOresult();
  }
};

// An I/O error between two objects ends the reading: the objects read so
// far are the drawing and the open succeeds.
TEST_F(Picture, AnIOErrorBetweenObjectsKeepsWhatWasRead) {
  const auto golden = ReadFile(kGolden);
  ASSERT_FALSE(golden.empty());
  // The first object ends where a drawing of it alone ends.
  auto* one = static_cast<CPicture*>(InitDataView());
  {
    const auto d = one->Dimension();
    draw_obj::CDrawingObject* o = draw_obj::CreateObject(draw_obj::kLine);
    o->OutlineOn = 1;
    o->Attributes.InkColor = 0x0000FF;
    o->SetFromPoints(B(40), B(40), B(400), B(200));
    o->UpdateRelative(static_cast<std::uint32_t>(d.x), static_cast<std::uint32_t>(d.y));
    one->AppendObject(o);
  }
  const std::uint32_t firstEnd = one->DocSize();
  vdata::CDataView* v = one;
  v->Done();
  delete v;
  ASSERT_GT(firstEnd, kObjectsPos);
  ASSERT_LT(firstEnd, golden.size());
  CErrorAtStream s;
  s.Init(golden.data(), static_cast<std::uint32_t>(golden.size()));
  s.FailAt = firstEnd;
  ASSERT_TRUE(pic_->OpenDoc(&s));
  EXPECT_EQ(pic_->Objects.count, 1u);
  EXPECT_FALSE(pic_->DataEmpty());
}

TEST_F(Picture, OpensThroughTheRegistryByFile) {
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  for (const char* name : {"one.skw", "TWO.SKW"}) {
    const fs::path p = dir_ / name;
    fs::copy_file(kGolden, p);
    char err[128] = {};
    vdata::CDataView* v = registry.InitDataViewFile(259, p.string().c_str(), 127, err);
    ASSERT_NE(v, nullptr) << name << ": " << err;
    auto* pic = dynamic_cast<CPicture*>(v);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Objects.count, 5u);
    EXPECT_TRUE(pic->Saved);
    EXPECT_EQ(pic->WinTitle, std::string("Sketra - ") + name);
    vdata::DoneDataView(v);
  }
  // A damaged file gives the system's message and no view.
  const fs::path bad = dir_ / "bad.skw";
  auto b = ReadFile(kGolden);
  b.resize(1500);
  WriteFile(bad, b);
  char err[128] = {};
  EXPECT_FALSE(pic_->Open(259, bad.string().c_str(), 127, err));
  EXPECT_STREQ(err, _DataCorrupt);
  EXPECT_TRUE(pic_->DataEmpty());
  EXPECT_FALSE(pic_->Open(259, (dir_ / "missing.skw").string().c_str(), 127, err));
  EXPECT_STREQ(err, _OpenError);
  EXPECT_FALSE(pic_->Open(259, (dir_ / "x.txt").string().c_str(), 127, err));
  EXPECT_STREQ(err, _WrongFormat);
  registry.Done();
}

TEST_F(Picture, SaveNamesBackupsAndFailures) {
  char err[128] = {};
  // An empty document writes no file and succeeds; an earlier file of the
  // name moves to the backup, as before any save.
  ASSERT_TRUE(SaveTo(dir_ / "empty.skw", err)) << err;
  EXPECT_EQ(saved_, (dir_ / "empty.SKW").string());  // only SKW in capitals is kept
  EXPECT_FALSE(fs::exists(dir_ / "empty.SKW"));
  EXPECT_FALSE(fs::exists(dir_ / "empty.SKW.$$$"));
  WriteFile(dir_ / "empty.SKW", {4, 5, 6});
  ASSERT_TRUE(SaveTo(dir_ / "empty.SKW", err)) << err;
  EXPECT_FALSE(fs::exists(dir_ / "empty.SKW"));
  EXPECT_EQ(ReadFile(dir_ / "empty.BAK"), (std::vector<std::uint8_t>{4, 5, 6}));

  AddShapes(*pic_);
  // Another extension becomes SKW in the caller's buffer; small letters vdr too.
  ASSERT_TRUE(SaveTo(dir_ / "plan.txt", err)) << err;
  EXPECT_EQ(saved_, (dir_ / "plan.SKW").string());
  EXPECT_EQ(ReadFile(dir_ / "plan.SKW"), ReadFile(kGolden));
  ASSERT_TRUE(SaveTo(dir_ / "plan.vdr", err)) << err;
  EXPECT_EQ(saved_, (dir_ / "plan.SKW").string());
  EXPECT_EQ(pic_->WinTitle, "Sketra - plan.SKW");
  // The second save moved the first file to the backup; a third keeps it.
  EXPECT_EQ(ReadFile(dir_ / "plan.BAK"), ReadFile(kGolden));
  WriteFile(dir_ / "plan.BAK", {1, 2, 3});
  ASSERT_TRUE(SaveTo(dir_ / "plan.SKW", err)) << err;
  EXPECT_EQ(ReadFile(dir_ / "plan.BAK"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadFile(dir_ / "plan.SKW"), ReadFile(kGolden));
  EXPECT_FALSE(fs::exists(dir_ / "plan.SKW.$$$"));

  // A file that cannot be created (a folder that refuses it, or the
  // temporary name taken by a folder) leaves the old file as it was.
  const bool root = geteuid() == 0;
  if (root) fs::create_directory(dir_ / "plan.SKW.$$$");
  else chmod(dir_.c_str(), 0555);
  EXPECT_FALSE(SaveTo(dir_ / "plan.SKW", err));
  EXPECT_STREQ(err, _CannotCreate);
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(ReadFile(dir_ / "plan.SKW"), ReadFile(kGolden));
}

TEST_F(Picture, CopyDataClonesTheDrawing) {
  AddShapes(*pic_);
  pic_->OriginX = 12, pic_->YAxisDown = 0;
  pic_->Paper.Width = 900;
  pic_->Palette[3].Color = 0x123456;
  pic_->PrintTile = 1;
  pic_->FollowFrameStored = 0;
  pic_->SetScale({0, 0}, 2.0f, 2.0f, false);
  pic_->Selected = static_cast<draw_obj::CDrawingObject*>(pic_->Objects.first);
  // Made read-only, the view drops its selection and its floating windows.
  pic_->PaletteShown = 1;
  pic_->ToolsInColumn = 0;
  pic_->SetEditable(false);
  EXPECT_EQ(pic_->Selected, nullptr);
  EXPECT_EQ(pic_->PaletteShown, 0);
  EXPECT_EQ(pic_->ToolsInColumn, 1);
  // A read-only source is made editable for the copy and read-only after.
  pic_->Selected = static_cast<draw_obj::CDrawingObject*>(pic_->Objects.first);
  vdata::CDataView* copy = pic_->Copy();
  auto* c = dynamic_cast<CPicture*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(pic_->Editable);
  EXPECT_EQ(pic_->Selected, nullptr);
  EXPECT_EQ(c->Objects.count, 5u);
  EXPECT_EQ(c->Paper.Width, 900);
  EXPECT_EQ(c->Palette[3].Color, 0x123456u);
  EXPECT_EQ(c->PrintTile, 1);
  EXPECT_EQ(c->FollowFrame, 0);
  EXPECT_FALSE(c->Menu->IsChecked(cmFollowFrame));
  EXPECT_FALSE(c->Saved);
  EXPECT_FALSE(c->DataEmpty());
  // An editable copy shows zoom 1; the clones keep their place and order,
  // each its own object.
  EXPECT_EQ(c->ScaleX, 1.0f);
  pic_->SetScale({0, 0}, 1.0f, 1.0f, false);
  vlist::CBListElem* a = pic_->Objects.first;
  for (vlist::CBListElem* b = c->Objects.first; b != nullptr; a = a->next, b = b->next) {
    auto* oa = static_cast<draw_obj::CDrawingObject*>(a);
    auto* ob = static_cast<draw_obj::CDrawingObject*>(b);
    EXPECT_NE(oa, ob);
    EXPECT_EQ(oa->Kind, ob->Kind);
    EXPECT_EQ(oa->X, ob->X);
    EXPECT_EQ(oa->Y, ob->Y);
    EXPECT_EQ(oa->Width, ob->Width);
  }
  // The copy saves the same objects.
  vstream::CMemoryStream sa, sb;
  ASSERT_TRUE(pic_->SaveDoc(&sa));
  ASSERT_TRUE(c->SaveDoc(&sb));
  EXPECT_EQ(std::vector<std::uint8_t>(sa.Data() + kObjectsPos, sa.Data() + sa.Size()),
            std::vector<std::uint8_t>(sb.Data() + kObjectsPos, sb.Data() + sb.Size()));

  // An empty source leaves an empty, saved copy; a source of another kind
  // changes nothing.
  auto* empty = static_cast<CPicture*>(InitDataView());
  empty->SetEditable(false);
  c->CopyData(empty);
  EXPECT_TRUE(c->DataEmpty());
  EXPECT_EQ(c->Objects.count, 0u);
  EXPECT_TRUE(c->Saved);
  EXPECT_FALSE(empty->Editable);
  AddShapes(*c);
  vdata::CDataView other;
  c->CopyData(&other);
  EXPECT_EQ(c->Objects.count, 5u);
  vdata::CDataView* e = empty;
  e->Done();
  delete e;
  copy->Done();
  delete copy;
}

TEST_F(Picture, PasteFollowsTheClipboardFormat) {
  EXPECT_EQ(pic_->ClipboardFormat, w32::RegisterClipboardFormatA("Sketra pro Windows"));
  EXPECT_GE(pic_->ClipboardFormat, w32::kFirstRegisteredFormat);
  const auto put = [](bool drawing) {
    ASSERT_TRUE(w32::OpenClipboard(nullptr));
    w32::EmptyClipboard();
    if (drawing) w32::SetClipboardData(w32::RegisterClipboardFormatA("Sketra pro Windows"), w32::GlobalAlloc(0, 4));
    w32::CloseClipboard();
  };
  put(false);
  for (std::uint32_t c : {vdata::cmEditPaste, vdata::cmEditCut, vdata::cmEditCopy, vdata::cmEditDelete})
    EXPECT_FALSE(pic_->Menu->IsEnabled(c)) << c;
  put(true);
  pic_->SetSelect(true);
  EXPECT_TRUE(pic_->Menu->IsEnabled(vdata::cmEditPaste));
  put(false);
  pic_->SetSelect(true);
  EXPECT_FALSE(pic_->Menu->IsEnabled(vdata::cmEditPaste));
  // A new view finds a drawing on the clipboard at once.
  put(true);
  vdata::CDataView* v = InitDataView();
  EXPECT_TRUE(v->Menu->IsEnabled(vdata::cmEditPaste));
  EXPECT_TRUE(v->Menu->IsChecked(cmFollowFrame));
  v->Done();
  delete v;
  put(false);
}

// In a data window the paper keeps its zoom; out of it a read-only view
// stretches to its window again, and follow-frame off brings the zoom back.
TEST_F(Picture, FollowFrameOutsideAContainer) {
  view::CBackground bg;
  auto* v = static_cast<CPicture*>(InitDataView());
  AddShapes(*v);
  v->SetEditable(false);
  v->NewRect({0, 0, 413, 300});
  EXPECT_FLOAT_EQ(v->ScaleX, 0.5f);
  v->SavedOrigin[0] = 20;
  vwin::CWindow* w = vdata::GetDataWindow(v, {0, 0, 400, 300});
  ASSERT_NE(w, nullptr);
  vdata::CDataContainer* container = v->Container;
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(v->InContainer, 1);
  EXPECT_EQ(v->FollowFrame, 0);
  EXPECT_FALSE(v->Menu->IsChecked(cmFollowFrame));
  // The zoom before the stretching and the origin kept when it began.
  EXPECT_EQ(v->ScaleX, 1.0f);
  EXPECT_EQ(v->OriginX, 20);
  // Taken out of the container: follow-frame stays off once turned off.
  v->ContainerRegister(nullptr);
  EXPECT_EQ(v->InContainer, 0);
  EXPECT_EQ(v->ScaleX, 1.0f);
  v->SetFollowFill(true);
  EXPECT_EQ(v->FollowFrame, 1);
  EXPECT_TRUE(v->Menu->IsChecked(cmFollowFrame));
  EXPECT_EQ(v->OriginX, 0);
  EXPECT_FLOAT_EQ(v->ScaleX, static_cast<float>(v->LogSize.x) / 826.0f);
  v->SetFollowFill(false);
  EXPECT_EQ(v->ScaleX, 1.0f);
  EXPECT_EQ(v->FollowFrame, 0);
  v->ContainerRegister(container);
  w->Done();
  delete w;
}

class Help : public Picture {
 protected:
  void SetUp() override {
    Picture::SetUp();
    vdata::DataViewBase->Scan(QK_RUN_DIR);
    vcore::SetRunPath(dir_.string() + "/");
  }
  void TearDown() override {
    vcore::SetRunPath("");
    Picture::TearDown();
    bg_.Done();
  }
  void Command(std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = code;
    pic_->ReceiveEvent(&ev);
    EXPECT_EQ(ev.Kind, 0u);
  }
  view::CBackground bg_;
};

TEST_F(Help, PagesOpenInTheViewerOrAreReported) {
  fs::create_directories(dir_ / "doc");
  std::ofstream(dir_ / "doc" / "dv_sketch.htm") << "<html><body><h1>Sketra</h1></body></html>";
  const std::size_t before = bg_.Children().size();
  Command(cmHelpContents);
  ASSERT_EQ(bg_.Children().size(), before + 1);
  auto* w = dynamic_cast<vwin::CWindow*>(bg_.Children().front());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Rect.w, kHelpWindowW);
  EXPECT_EQ(w->Rect.h, kHelpWindowH);

  // No index page anywhere: the box names the page.
  testing::internal::CaptureStderr();
  Command(cmHelpIndex);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("PAGE2.HTM"), std::string::npos) << log;
  EXPECT_NE(log.find("Soubor nápovědy nenalezen."), std::string::npos) << log;
  EXPECT_EQ(bg_.Children().size(), before + 1);
  // The folder of the help's own comes first.
  fs::create_directories(dir_ / "doc" / "sketra");
  std::ofstream(dir_ / "doc" / "sketra" / "PAGE2.HTM") << "<html><body>Index</body></html>";
  Command(cmHelpIndex);
  ASSERT_EQ(bg_.Children().size(), before + 2);
  auto* index = dynamic_cast<vwin::CWindow*>(bg_.Children().front());
  ASSERT_NE(index, nullptr);
  EXPECT_NE(index, w);

  // A page that no DataView of the registry opens.
  const fs::path none = dir_ / "no_dataviews";
  fs::create_directories(none);
  vdata::DataViewBase->Scan(none.string());
  testing::internal::CaptureStderr();
  Command(cmHelpContents);
  const std::string failed = testing::internal::GetCapturedStderr();
  vdata::DataViewBase->Scan(QK_RUN_DIR);
  EXPECT_NE(failed.find("Chyba při načítání souboru nápovědy."), std::string::npos) << failed;
  EXPECT_EQ(bg_.Children().size(), before + 2);
}

TEST(SketchLibrary, LoadHooksMakeTheIconAndTheDefaults) {
  ASSERT_TRUE(view::Init_());
  w32::HMODULE m = w32::LoadLibraryA(QK_RUN_DIR "/dv_sketch.so");
  ASSERT_NE(m, nullptr);
  auto init = reinterpret_cast<void (*)()>(w32::GetProcAddress(m, "_INIT_DLL"));
  auto done = reinterpret_cast<void (*)()>(w32::GetProcAddress(m, "_DONE_DLL"));
  ASSERT_TRUE(init != nullptr && done != nullptr);
  sk_cnst::NewObjectAttributes.InkColor = 0x123456;
  for (int i = 0; i < 2; ++i) {
    init();
    ASSERT_NE(DataViewIcon(), nullptr);
    EXPECT_EQ(vgr::GetIconType(DataViewIcon()), vgr::itMade);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(DataViewIcon(), w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
  }
  EXPECT_EQ(sk_cnst::NewObjectAttributes.InkColor, 0u);
  char name[32];
  vgr::TIcon icon = nullptr;
  GetDataViewInfo(31, name, icon);
  EXPECT_STREQ(name, "Sketra");
  EXPECT_NE(icon, nullptr);
  done();
  EXPECT_EQ(DataViewIcon(), nullptr);
  done();
  w32::FreeLibrary(m);
}

}  // namespace
}  // namespace dv_sketch
