// Frames of embedded DataViews: graph naming, the anchoring of frames to
// the cells as columns and rows change, and chunks "t001"/"t021" with
// pictures of the image DataView embedded through the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_grid/dlg_colors.h"
#include "dv_grid/frames.h"
#include "dv_grid/gr_const.h"
#include "grid_test.h"
#include "tableview_frames_helpers.h"
#include "views/vdata.h"

namespace {

using gr_dta::CFrameListElem;
using gridtest::TBytes;

// A graph as the frame list sees it: it answers the name events.
class NamedGraph : public vdata::CDataView {
 public:
  // Copies at most kGraphNameHigh characters into a zeroed buffer one byte longer, so even a name
  // cut here stays terminated.
  explicit NamedGraph(const char* name) { std::strncpy(name_, name, gr_dta::kGraphNameHigh); }
  vdata::TStr3_ GetDataId() override { return vdata::MakeId(".GRA"); }
  // Reading the name copies the whole buffer with its zeros, so the sender's Data needs room for
  // kGraphNameHigh + 1 bytes. Events of other kinds go on to the base class.
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != gr_dta::kEvGraphClass) return vdata::CDataView::ReceiveEvent(e);
    if (e->Code == gr_dta::kEvGraphGetName) std::memcpy(e->Data, name_, sizeof name_);
    if (e->Code == gr_dta::kEvGraphSetName) {
      // Cleared first, so that a shorter name leaves no tail of the longer one. The copy is capped
      // at kGraphNameHigh, which keeps the last byte zero.
      std::memset(name_, 0, sizeof name_);
      std::memcpy(name_, e->Data, std::min<std::uint32_t>(e->Info, gr_dta::kGraphNameHigh));
    }
  }
  std::string Name() const { return name_; }

 private:
  char name_[gr_dta::kGraphNameHigh + 1] = {};
};

// Wraps the DataView in a frame view and hands the frame to the list. The returned pointer is
// borrowed: the list owns the element.
CFrameListElem* AddFrame(gr_dta::CFrameList& list, vdata::CDataView* dv, std::uint32_t kind) {
  auto f = std::make_unique<CFrameListElem>();
  f->frameView = std::make_unique<sw_dlg::CShadedNodeView>();
  f->frameView->SetChild(dv);
  f->kind = kind;
  return list.Append(std::move(f));
}

// A resized frame gives its DataView the area inside its border: a
// side's width, three times it when double; without a border the whole.
TEST(FrameView, AResizedFrameGivesItsDataViewTheAreaInsideItsBorder) {
  struct TCase {
    std::int8_t top, bottom, left, right;
    std::uint8_t leftFlags;
    vcore::TRect want;
  };
  // The frame is resized to 120 x 80. With top 2, bottom 1, left 1 and right 3 the child gets 120
  // - 1 - 3 = 116 by 80 - 2 - 1 = 77. A double left side takes 3 * 1 pixels, so the child starts
  // at 3 and is 114 wide. A width of -1 counts as no border.
  const TCase cases[] = {
      {0, 0, 0, 0, 0, {0, 0, 120, 80}},
      {2, 1, 1, 3, 0, {1, 2, 116, 77}},
      {2, 1, 1, 3, sw_dlg::bfDouble, {3, 2, 114, 77}},
      {-1, 0, 0, 0, 0, {0, 0, 120, 80}},
  };
  for (const TCase& c : cases) {
    sw_dlg::CShadedNodeView frame;
    frame.Init(vcore::TRect{10, 20, 60, 40});
    auto* child = new NamedGraph("GRA0001");
    child->Init(vcore::TRect{0, 0, 60, 40});
    frame.SetChild(child);
    frame.border.side[sw_dlg::bsTop].width = c.top;
    frame.border.side[sw_dlg::bsBottom].width = c.bottom;
    frame.border.side[sw_dlg::bsLeft].width = c.left;
    frame.border.side[sw_dlg::bsLeft].flags = c.leftFlags;
    frame.border.side[sw_dlg::bsRight].width = c.right;
    // The borders are set before this call, since the child's area is worked out from them here.
    // That area is relative to the frame: the frame's own 10, 20 does not show in the expected
    // values.
    frame.NewRect(vcore::TRect{10, 20, 120, 80});
    const vcore::TRect got = child->Rect;
    EXPECT_EQ(got.x, c.want.x) << int(c.top) << int(c.left);
    EXPECT_EQ(got.y, c.want.y) << int(c.top) << int(c.left);
    EXPECT_EQ(got.w, c.want.w) << int(c.top) << int(c.left);
    EXPECT_EQ(got.h, c.want.h) << int(c.top) << int(c.left);
    frame.Done();
  }
}

// A default name takes the highest number in the list plus one and leaves gaps alone: with GRA0003
// and GRA0001 present the next is GRA0004, not GRA0002.
TEST(FrameNames, DefaultNamesCountOnAndTakenNamesGetATwoDigitCopy) {
  gr_dta::CFrameList list;
  AddFrame(list, new NamedGraph("GRA0003"), gr_dta::fkGraph);
  AddFrame(list, new NamedGraph("GRA0001"), gr_dta::fkGraph);
  NamedGraph fresh("");
  list.InitGraphName(&fresh);
  EXPECT_EQ("GRA0004", fresh.Name());

  gr_dta::CFrameList named;
  AddFrame(named, new NamedGraph("GRA0000"), gr_dta::fkGraph);
  AddFrame(named, new NamedGraph("GRA0001"), gr_dta::fkGraph);
  AddFrame(named, new NamedGraph("Sales5"), gr_dta::fkGraph);
  gr_dta::CFrameListElem* hit = nullptr;
  // The search ignores case and returns the matching element, here the second. An empty name
  // matches nothing.
  EXPECT_TRUE(named.CheckGraphName(32, "gra0001", &hit));
  EXPECT_EQ(std::next(named.Elements().begin())->get(), hit);
  EXPECT_FALSE(named.CheckGraphName(32, "", &hit));
  // An empty name and one with a blank are both replaced by the next default name. A taken name
  // loses its trailing digits and gets a two-digit number, so Sales5 becomes Sales01. A free name
  // is kept.
  const struct {
    const char* given;
    const char* want;
  } cases[] = {{"", "GRA0002"}, {"Bad name", "GRA0002"}, {"Sales5", "Sales01"}, {"Free", "Free"}};
  for (const auto& c : cases) {
    NamedGraph g("");
    char name[33];
    std::strcpy(name, c.given);
    // The name buffer is both input and output: the final name is written back to it and also set
    // on the graph, hence the two checks below.
    named.MakeGraphName(&g, 32, name);
    EXPECT_STREQ(c.want, name) << c.given;
    EXPECT_EQ(c.want, g.Name()) << c.given;
  }
  AddFrame(named, new NamedGraph("Sales01"), gr_dta::fkGraph);
  NamedGraph g("");
  char name[33] = "Sales5";
  // With Sales01 now taken as well, the copy number counts on to 02.
  named.MakeGraphName(&g, 32, name);
  EXPECT_STREQ("Sales02", name);
  // A frame of another kind is no graph however it is named.
  gr_dta::CFrameList others;
  AddFrame(others, new NamedGraph("GRA0007"), gr_dta::fkOther);
  EXPECT_EQ(0u, others.FindGraphPos());
}

// Columns of 55 pixels and rows of 16 (no grid).
struct Geometry : ::testing::Test {
  // With equal sizes, column n starts at pixel 55 * n and row n at 16 * n; the numbers in the
  // tests below rest on this.
  void SetUp() override {
    cols.Init(sw_dlg::kColumnCount, 55, sw_dlg::kAxisColumns);
    rows.Init(sw_dlg::kRowCount, 16, sw_dlg::kAxisRows);
  }
  // Sets the pixel rectangle first, because SetArea finds the covered cells from it and SetMargin
  // then measures the edges within those cells. The layer is left at its default, which the tests
  // use as layer 1.
  CFrameListElem* Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t anchoring) {
    auto f = std::make_unique<CFrameListElem>();
    f->x = x, f->y = y, f->width = w, f->height = h;
    CFrameListElem* e = list.Append(std::move(f));
    list.SetArea(*e, cols, rows);
    list.SetMargin(*e, cols, rows, 0, 0);
    e->anchoring = anchoring;
    return e;
  }
  sw_dlg::CElemSize cols, rows;
  sw_dlg2::CFrameList list;
};

TEST_F(Geometry, AnchorsAndMarginsFollowResizes) {
  // The right edge at 120 + 100 = 220 is exactly where column 4 starts, so column 4 counts as the
  // last one, with a distance of 0 into it.
  CFrameListElem* f = Frame(120, 40, 100, 30, gr_dta::faMove | gr_dta::faSize);
  EXPECT_EQ(2, f->firstCol);   // 110..164
  EXPECT_EQ(4, f->lastCol);    // 220..274
  EXPECT_EQ(2, f->firstRow);
  EXPECT_EQ(4, f->lastRow);
  EXPECT_EQ(10, f->margin.a);
  EXPECT_EQ(0, f->margin.c);
  CFrameListElem* still = Frame(120, 40, 100, 30, 0);
  // The column size changes first, then the list is told the column and the difference. Column 1
  // lies before both frames: the anchored one moves from 120 to 130 and keeps its width, the one
  // without anchoring stays.
  cols.IncSize(1, 10);
  list.IncXElem(cols, 1, 1, 10);
  EXPECT_EQ(130, f->x);
  EXPECT_EQ(100, f->width);
  EXPECT_EQ(120, still->x);
  // Column 3 inside the frame grows: only the width follows.
  cols.IncSize(3, 20);
  list.IncXElem(cols, 1, 3, 20);
  EXPECT_EQ(130, f->x);
  EXPECT_EQ(120, f->width);
  // The first column shrinks below the left margin: the frame starts at it.
  cols.SetSize(2, 5);
  // The difference is 5 - 55 = -50. Column 2 now starts at 55 + 65 = 120 and is 5 wide, less than
  // the frame's distance of 10 into it, so the left edge stops at the column's end, 125.
  list.IncXElem(cols, 1, 2, -50);
  EXPECT_EQ(cols.GetAbsPos(2, 0) + 5, f->x);
  // Rows likewise.
  rows.IncSize(0, 4);
  list.IncYElem(rows, 1, 0, 4);
  EXPECT_EQ(44, f->y);
  EXPECT_EQ(40, still->y);
  EXPECT_EQ(2u, list.FramesInLayer(1));
  EXPECT_EQ(0u, list.FramesInLayer(2));
}

TEST_F(Geometry, InsertsMoveAndStretchAndDeletesRemoveCoveredFrames) {
  CFrameListElem* after = Frame(220, 0, 50, 10, gr_dta::faMove | gr_dta::faSize);  // columns 4..4
  CFrameListElem* across = Frame(60, 0, 200, 10, gr_dta::faMove | gr_dta::faSize);  // 1..4
  // Two columns inserted at 2: the frame after them moves, the one across stretches.
  list.InsertCols(cols, 1, 2, 2);
  EXPECT_EQ(330, after->x);
  EXPECT_EQ(6, after->firstCol);
  EXPECT_EQ(6, after->lastCol);
  EXPECT_EQ(60, across->x);
  EXPECT_EQ(310, across->width);
  EXPECT_EQ(6, across->lastCol);
  EXPECT_EQ(across->x + across->width - cols.GetAbsPos(6, 0), across->margin.c);

  sw_dlg2::CFrameList del;
  // Makes a frame from 5 pixels into the first column to 5 pixels into the last. For 3 and 6 that
  // is x = 170 and a width of 165.
  auto add = [&](std::int32_t first, std::int32_t last) {
    auto f = std::make_unique<CFrameListElem>();
    f->frameView = std::make_unique<sw_dlg::CShadedNodeView>();
    f->x = cols.GetAbsPos(first, 0) + 5;
    f->width = cols.GetAbsPos(last, 0) + 5 - f->x;
    f->height = 10;
    CFrameListElem* e = del.Append(std::move(f));
    del.SetArea(*e, cols, rows);
    del.SetMargin(*e, cols, rows, 0, 0);
    e->anchoring = gr_dta::faMove | gr_dta::faSize;
    return e;
  };
  add(3, 6);
  CFrameListElem* kept = add(3, 7);
  CFrameListElem* right = add(8, 9);
  CFrameListElem* other = add(3, 6);
  other->layer = 2;
  // Columns 3 to 5 go, in layer 1 only. The frame on 3 to 6 is removed although it reaches 5
  // pixels into column 6, while the one reaching column 7 stays and now starts at the left edge of
  // column 3. The frame beyond them moves by 3 * 55 pixels, and the one in layer 2 is untouched.
  del.DeleteCols(cols, 1, 3, 3);
  ASSERT_EQ(3u, del.Count());
  EXPECT_EQ(kept, del.Elements().begin()->get());
  EXPECT_EQ(3, kept->firstCol);
  EXPECT_EQ(cols.GetAbsPos(3, 0), kept->x);
  EXPECT_EQ(8 - 3, right->firstCol);
  EXPECT_EQ(cols.GetAbsPos(8, 0) + 5 - 3 * 55, right->x);
  EXPECT_EQ(3, other->firstCol);
  // Rows: a frame inside the deleted rows goes.
  CFrameListElem* low = add(12, 12);
  low->y = 16 * 20 + 2;
  low->height = 20;
  // The rectangle was changed by hand, so the covered rows must be found again before the
  // deletion. The frame spans pixels 322 to 342, inside rows 20 and 21, and its removal brings the
  // count back from 4 to 3.
  del.SetArea(*low, cols, rows);
  del.DeleteRows(rows, 1, 20, 2);
  EXPECT_EQ(3u, del.Count());
}

TEST_F(Geometry, RecalcDPIRescalesMarginsToTheDisplay) {
  sw_dta::CLayerList layers;
  sw_dlg::CLayerParams params;
  params.Init(&layers);
  // Without grid lines a column takes exactly 55 pixels and a row 16, as in the sizes used to
  // place the frame.
  params.Layer(1).state.vGrid.shown = 0;
  params.Layer(1).state.hGrid.shown = 0;
  CFrameListElem* f = Frame(55 * 2 + 30, 16 * 3 + 10, 55 * 2 + 20, 16 + 5, gr_dta::faMove);
  ASSERT_EQ(30, f->margin.a);
  ASSERT_EQ(50, f->margin.c);
  ASSERT_EQ(10, f->margin.b);
  ASSERT_EQ(15, f->margin.d);
  list.RecalcDPI(params);  // the same resolutions: nothing changes
  EXPECT_EQ(140, f->x);
  params.hResolution = 120;
  params.vResolution = 120;
  // The expected values hold for a display of 96 dots per inch, so another resolution ends the
  // test here.
  ASSERT_EQ(96u, sw_dlg::GetDisplayDPI(true));
  ASSERT_EQ(96u, sw_dlg::GetDisplayDPI(false));
  list.RecalcDPI(params);
  EXPECT_EQ(24, f->margin.a);  // 30 * 96 / 120
  EXPECT_EQ(40, f->margin.c);
  EXPECT_EQ(8, f->margin.b);
  EXPECT_EQ(12, f->margin.d);
  EXPECT_EQ(110 + 24, f->x);
  EXPECT_EQ(48 + 8, f->y);
  // The right edge is the start of column 4 plus its rescaled distance, 220 + 40 = 260; less the
  // new left edge of 134 that leaves 126. The height follows in the same way: 76 - 56 = 20.
  EXPECT_EQ(220 + 40 - 134, f->width);
  EXPECT_EQ(64 + 12 - 56, f->height);
}

TEST_F(Geometry, OldFilesGetTheirAnchorsFromEachLayersSizes) {
  static sw_dlg::TLayerInterval layers[sw_dta::kMaxLayers];
  layers[0].state.vGrid.shown = 1;  // columns of 55 + 1 pixels
  layers[0].state.hGrid.shown = 0;
  layers[1].state.vGrid.shown = 0;
  CFrameListElem* gridded = Frame(166, 40, 60, 20, gr_dta::faMove);
  CFrameListElem* plain = Frame(166, 40, 60, 20, gr_dta::faMove);
  plain->layer = 2;
  // Both frames start at pixel 166, but layer 1 has 56 pixels to a column and layer 2 has 55: 166
  // / 56 gives column 2 and 166 / 55 gives column 3. The anchoring set above is reset to 0.
  list.RecalcAll(layers);
  EXPECT_EQ(2, gridded->firstCol);  // 112 .. 167
  EXPECT_EQ(3, plain->firstCol);    // 165 .. 219
  EXPECT_EQ(2, gridded->firstRow);
  EXPECT_EQ(0u, gridded->anchoring);
  EXPECT_EQ(0u, plain->anchoring);
}

// Frames of pictures made by the image DataView of the run directory.
class FrameChunks : public ::testing::Test {
 protected:
  // Loading a frame looks up its DataView through the global registry pointer, so the test's own
  // registry takes its place until TearDown.
  void SetUp() override {
    ASSERT_GT(registry_.Scan(QK_RUN_DIR), 0u);
    saved_ = vdata::DataViewBase;
    vdata::DataViewBase = &registry_;
    ASSERT_TRUE(registry_.DataViewExists(vdata::kImageId));
    bmp_ = folder_.dir / "p.bmp";
    dv_grid_frames::WriteBmp(bmp_.string());
  }
  void TearDown() override {
    // The pictures in the list come from this registry, so they are finished before it is.
    list_.Done();
    vdata::DataViewBase = saved_;
    registry_.Done();
  }
  // Works out cells and margins directly from columns of 55 and rows of 16 pixels. A picture at
  // 70, 20 covers columns 1 to 150 / 55 = 2 and starts 15 pixels into column 1. The low two bits
  // of the border flags also serve as the anchoring, so one argument varies both.
  CFrameListElem* AddPicture(std::uint32_t layer, std::int32_t x, std::int32_t y, std::uint8_t borderFlags) {
    vdata::CDataView* dv = registry_.InitDataViewFile(255, bmp_.string().c_str());
    EXPECT_NE(nullptr, dv);
    CFrameListElem* f = AddFrame(list_, dv, gr_dta::fkOther);
    f->layer = layer;
    f->x = x, f->y = y, f->width = 80, f->height = 40;
    f->frameView->border.side[1] = gr_dta::TItemBorder{borderFlags, 2, 0x00112233, 5, 7};
    f->firstCol = x / 55, f->lastCol = (x + 80) / 55, f->firstRow = y / 16, f->lastRow = (y + 40) / 16;
    f->margin = {x % 55, y % 16, 3, 4};
    f->anchoring = borderFlags & 3;
    return f;
  }
  static TBytes Save(const sw_dlg2::CFrameList& list) {
    sw_dlg::CBMemoryStream s;
    EXPECT_TRUE(list.SaveDoc(s));
    return TBytes(s.Data(), s.Data() + s.Size());
  }
  // Reads both chunks from bytes as the table view does.
  static void Open(sw_dlg2::CFrameList& list, const TBytes& bytes, std::uint32_t version = gr_const::kDocVersion) {
    sw_dlg::CBMemoryStream s;
    s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    char id[4];
    ASSERT_EQ(4u, s.RdBin(4, id, 4));
    ASSERT_EQ(0, std::memcmp(id, "t001", 4));
    EXPECT_TRUE(list.OpenDoc(s, nullptr, nullptr, version));
    if (s.RdBin(4, id, 4) == 4 && std::memcmp(id, "t021", 4) == 0) {
      EXPECT_TRUE(list.OpenDoc2(s, nullptr, nullptr));
    }
  }
  gridtest::TFolder folder_{"frames"};
  std::filesystem::path bmp_;
  vdata::CDataViewBase registry_;
  vdata::CDataViewBase* saved_ = nullptr;
  sw_dlg2::CFrameList list_;
};

TEST_F(FrameChunks, PicturesRoundTripByteForByte) {
  AddPicture(1, 70, 20, 3);
  AddPicture(3, 300, 500, 1);
  const TBytes bytes = Save(list_);
  gridtest::ExpectGolden("t001_t021.bin", bytes);
  sw_dlg2::CFrameList back;
  Open(back, bytes);
  ASSERT_EQ(2u, back.Count());
  const CFrameListElem& second = **std::next(back.Elements().begin());
  EXPECT_EQ(3u, second.layer);
  EXPECT_EQ(300, second.x);
  EXPECT_EQ(1u, second.anchoring);
  EXPECT_EQ(0x00112233u, second.frameView->border.side[1].color);
  ASSERT_NE(nullptr, second.DataView());
  EXPECT_TRUE(vdata::SameId(vdata::kImageId, second.DataView()->GetDataId()));
  // Saving what was read must give the same bytes, which also covers the fields not compared one
  // by one above.
  EXPECT_EQ(bytes, Save(back));
  back.Done();
}

TEST_F(FrameChunks, AnUnknownTypeIsSkippedAndLaterFramesKeepTheirAnchors) {
  AddPicture(1, 70, 20, 3);
  AddPicture(2, 130, 60, 1);
  TBytes bytes = Save(list_);
  // The offset is 4 bytes of identifier, 4 of chunk end and 4 of record count.
  std::memcpy(&bytes[12], ".XYZ", 4);  // the first record's type
  sw_dlg2::CFrameList back;
  Open(back, bytes);
  ASSERT_EQ(1u, back.Count());
  const CFrameListElem& f = **back.Elements().begin();
  EXPECT_EQ(2u, f.layer);
  // The anchors are stored in the second chunk, where the skipped frame still has an entry. It
  // must be passed over: this frame gives column 2 and margin 20, the skipped one's entry would
  // give 1 and 15.
  EXPECT_EQ(130 / 55, f.firstCol);
  EXPECT_EQ(130 % 55, f.margin.a);
  EXPECT_EQ(1u, f.anchoring);
  // In a wide file only tables, graphs and pictures are taken.
  ASSERT_TRUE(registry_.DataViewExists(".TXT"));
  sw_dlg::CBMemoryStream w;
  w.WrBin(4, "t001", 4);
  w.WrCard32(0);
  w.WrCard32(1);
  w.WrBin(8, u".TXT", 8);
  w.WrCard32(0);
  // Identifier, chunk end with record count, type in 16-bit characters, record end, then 84 bytes
  // of zeros as the body: 108 in all.
  const std::uint32_t recEnd = 4 + 8 + 8 + 4 + 84;
  w.WrCharRep(0, recEnd - w.GetPos());
  // Both ends were written as 0 and are filled in now: the record's at 20, the chunk's at 4. They
  // are equal because the only record also ends the chunk.
  w.Seek(12 + 8);
  w.WrCard32(recEnd);
  w.Seek(4);
  w.WrCard32(recEnd);
  sw_dlg2::CFrameList none;
  Open(none, TBytes(w.Data(), w.Data() + w.Size()), sw_dlg2::kWideIdVersion);
  EXPECT_EQ(0u, none.Count());
}

TEST_F(FrameChunks, RecordsThatDoNotLoadAreReportedToTheOwnerOnly) {
  AddPicture(1, 70, 20, 3);
  AddPicture(2, 130, 60, 1);
  const TBytes bytes = Save(list_);
  TBytes unknown = bytes, unreadable = bytes;
  ASSERT_GE(unknown.size(), 16u);
  std::copy_n(".XYZ", 4, unknown.begin() + 12);
  unreadable[12 + 8 + sw_dlg2::kBorderBytes + 4 + 16] ^= 0xFF;  // the picture document's own mark
  const struct {
    const TBytes* file;
    const char* line;
  } cases[] = {{&unknown, "DataView .XYZ"}, {&unreadable, "Nelze na"}};
  for (const auto& c : cases) {
    // Each damaged file is read with and without an owner. The frames loaded must be the same;
    // just the message on the error stream may differ.
    for (bool withOwner : {false, true}) {
      view::CNodeView parent;
      parent.Init(vcore::TRect{0, 0, 400, 400});
      sw_dlg::CBMemoryStream s;
      s.Init(c.file->data(), static_cast<std::uint32_t>(c.file->size()));
      // OpenDoc is called directly here, so the identifier is skipped by hand.
      s.Seek(4);
      sw_dlg2::CFrameList back;
      testing::internal::CaptureStderr();
      EXPECT_TRUE(back.OpenDoc(s, &parent, withOwner ? &parent : nullptr, gr_const::kDocVersion));
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(withOwner, log.find(c.line) != std::string::npos) << c.line << " " << log;
      EXPECT_EQ(withOwner, log.find("Sheetwright") != std::string::npos) << log;
      ASSERT_EQ(1u, back.Count());
      EXPECT_EQ(2u, (*back.Elements().begin())->layer);
      // Only the frame that loaded is the parent's child.
      ASSERT_EQ(1u, parent.Children().size());
      EXPECT_EQ((*back.Elements().begin())->frameView.get(), parent.Children()[0]);
      // The reader must stop where the second chunk starts, even after a failed record. That chunk
      // takes 4 bytes of identifier, 8 of header and 36 for each of the two frames.
      EXPECT_EQ(c.file->size() - 4 - 8 - 36 * 2, s.GetPos());
      back.Done();
      parent.Done();
    }
  }
}

TEST_F(FrameChunks, TruncatedAndDamagedChunksLoadWhatIsWhole) {
  AddPicture(1, 70, 20, 3);
  AddPicture(2, 130, 60, 1);
  const TBytes bytes = Save(list_);
  auto u32 = [&bytes](std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
  };
  // The chunk end follows the identifier, and the first record's end follows its 4-byte type at
  // 12.
  const std::uint32_t firstEnd = u32(16), chunkEnd = u32(4);
  // Starts at 4 because Open insists on a whole identifier.
  for (std::size_t cut = 4; cut < bytes.size(); cut += 7) {
    sw_dlg2::CFrameList back;
    Open(back, TBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    // A frame counts once its record is complete. A cut inside the second chunk loses anchors but
    // no frames, so the count stays 2.
    EXPECT_EQ(cut >= chunkEnd ? 2u : cut >= firstEnd ? 1u : 0u, back.Count()) << cut;
    for (const auto& f : back.Elements()) EXPECT_NE(nullptr, f->DataView());
  }
  // A huge count and record ends that point back.
  TBytes bad = bytes;
  // The count becomes 0x00FFFFFF, over 16 million records, and the first record's end becomes 0,
  // which lies before the record itself. Reading must stop there with no frame instead of
  // following either number.
  bad[8] = bad[9] = bad[10] = 0xFF;
  bad[16] = 0;
  bad[17] = bad[18] = bad[19] = 0;
  sw_dlg2::CFrameList back;
  Open(back, bad);
  EXPECT_EQ(0u, back.Count());
}

}  // namespace
