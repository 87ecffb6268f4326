// Layer parameters: unit conversions, rescaling to the display, the
// borders of a bordered area's cells, the paper record, and the chunk
// "t006" with its golden, skipped layers and damaged chunks.
#include <cstring>
#include <vector>

#include "dv_grid/gr_const.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/styles.h"
#include "grid_test.h"

namespace {

using gridtest::TBytes;

TEST(LayerParams, UnitsAndResolutions) {
  double v = 1;
  sw_dlg::ConvertUnits(sw_dlg::unInches, sw_dlg::unCentimetres, true, v);
  EXPECT_DOUBLE_EQ(2.54, v);
  v = 96;
  sw_dlg::ConvertUnits(sw_dlg::unPixels, sw_dlg::unInches, false, v);  // 96 dots an inch headless
  EXPECT_DOUBLE_EQ(1, v);
  v = 55;
  // With the same unit on both sides only the resolutions count: 55 * 96 / 120 = 44.
  sw_dlg::ConvertScaleUnits(sw_dlg::unPixels, sw_dlg::unPixels, 120, 96, v);
  EXPECT_DOUBLE_EQ(44, v);
  sw_dlg::CLayerParams p;
  p.Init(nullptr);
  p.Layer(2).cols.sizes = {{256, 55}};
  p.Layer(2).rows.sizes = {{8192, 16}};
  // RecalcDPI has work to do only because both resolutions differ from the display's 96. Each
  // stored size is scaled by 96 / 120 and the layer's own resolution then becomes 96.
  p.hResolution = p.vResolution = 120;
  p.RecalcDPI();
  EXPECT_EQ(44u, p.Layer(2).cols.sizes[0].value);
  EXPECT_EQ(13u, p.Layer(2).rows.sizes[0].value);  // 12.8, rounded
  EXPECT_EQ(96u, p.Layer(2).cols.resolution);
  // Layer 1 was not touched above, so its grid colour and shown flag are the defaults that Init
  // gives.
  EXPECT_EQ(0xBFBFBFu, p.Layer(1).state.hGrid.color);
  EXPECT_EQ(1, p.Layer(1).state.vGrid.shown);
}

TEST(LayerParams, BordersOfAnAreasCells) {
  sw_dlg::TBorder2 area{};
  // Side k gets width k + 1, so each width expected below tells which side of the area it came
  // from: 1 to 4 are the outer sides, 5 and 6 the inner lines.
  for (int k = 0; k < 6; ++k) area.side[k].width = static_cast<std::int8_t>(k + 1);
  sw_dlg::TTableArea a;
  // The bounds are inclusive, which makes this an area of 3 by 3 cells with (1, 1) in the middle
  // and (2, 2) as the last cell.
  sw_dlg::MakeTArea(a, 0, 0, 2, 2);
  gr_dta::TBorder centre{}, corner{};
  // A line between two cells is kept once, as the bottom of the upper cell or the right of the
  // left one. The top and left of an inner cell therefore stay 0.
  sw_dlg::SetNewBorder(centre, area, a, 1, 1);
  EXPECT_EQ(0, centre.side[0].width);
  EXPECT_EQ(6, centre.side[1].width);  // inner horizontal as bottom
  EXPECT_EQ(0, centre.side[2].width);
  EXPECT_EQ(5, centre.side[3].width);  // inner vertical as right
  // The first cell takes the area's outer top and left, and still holds the inner lines below it
  // and to its right.
  sw_dlg::SetNewBorder(corner, area, a, 0, 0);
  EXPECT_EQ(1, corner.side[0].width);
  EXPECT_EQ(6, corner.side[1].width);
  EXPECT_EQ(3, corner.side[2].width);
  EXPECT_EQ(5, corner.side[3].width);
  gr_dta::TBorder last{};
  area.side[1].flags = 0x80;  // unchanged
  // The 9 stands for a border the cell already had. It must survive instead of becoming 2, the
  // width of the flagged area side.
  last.side[1].width = 9;
  sw_dlg::SetNewBorder(last, area, a, 2, 2);
  EXPECT_EQ(9, last.side[1].width);
  EXPECT_EQ(4, last.side[3].width);
  // The two calls build on each other: 0x07 loses bit 0 and gives 0x06, which then loses bit 2 and
  // gives 0x02. The width is that of the last call.
  gr_dta::TItemBorder side{0x07, 1, 0, 0, 0};
  sw_dlg::SetItemBorder(side, 3, true);
  EXPECT_EQ(0x06, side.flags);
  sw_dlg::SetItemBorder(side, 4, false);
  EXPECT_EQ(0x02, side.flags);
  EXPECT_EQ(4, side.width);
}

TEST(LayerParams, PaperRecordKeepsTheLowBytes) {
  gr_dta::TPaper p{7, 0x112233, 0x445566, {1, 2, 3, 4, 5, 6, 7, 8}, {0x1234, 0xABCD}};
  sw_dlg::CBMemoryStream m;
  sw_dlg::WrPaper(m, p);
  EXPECT_EQ(sw_dlg::PaperSize(), m.Size());
  m.Seek(0);
  gr_dta::TPaper q{};
  // The high byte is set beforehand to show that reading replaces only the low one: 0x9900 with
  // the stored 0x34 gives 0x9934. The second word starts at 0, so 0xABCD comes back as 0xCD.
  q.styleWord2[0] = 0x9900;
  sw_dlg::RdPaper(m, &q);
  EXPECT_EQ(7u, q.styleWord1);
  EXPECT_EQ(0x445566u, q.patternColor);
  EXPECT_EQ(0, std::memcmp(p.pattern, q.pattern, 8));
  EXPECT_EQ(0x9934, q.styleWord2[0]);
  EXPECT_EQ(0xCD, q.styleWord2[1]);
}

TEST(LayerParams, ChunkMatchesItsGoldenAndReadsBack) {
  gridtest::TFolder dir("dv_grid_t006");
  sw_dta::CLayerList layers;
  layers.AppendLayer(0, "");
  sw_dlg::CLayerParams p;
  p.Init(&layers);
  sw_dlg::TLayerState& st = p.Layer(2).state;
  st.curCol = 3;
  st.curRow = 40;
  st.titleRows = 1;
  st.printFlag = 1;
  sw_dlg::MakeTArea(st.printArea, 0, 0, 50, 5);
  // Row sizes are edited in unpacked form and reach the layer only through Pack, so Pack has to
  // come before SaveDoc.
  sw_dlg::CElemSize rows;
  rows.Init(sw_dlg::kRowCount, sw_dlg::kDefaultRowHeight, 0);
  rows.SetSize(5, 30);
  rows.SetBit(7, sw_dlg::ebHidden);
  rows.SetBit(9, sw_dlg::ebUserBreak);
  rows.SetBit(10, sw_dlg::ebAutoBreak);  // dropped on saving
  rows.Pack(p.Layer(2).rows, false);
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("t006.bin"), [&](sw_dlg::CBFileStream& s) {
    // A failing ASSERT leaves only this lambda; the checks after the write still run.
    ASSERT_TRUE(p.SaveDoc(s));
  });
  EXPECT_EQ(p.DocSize(), bytes.size());
  gridtest::ExpectGolden("t006.bin", bytes);
  gridtest::ReadThroughFile(dir.Path("t006.bin"), [&](sw_dlg::CBFileStream& s) {
    // OpenDoc starts behind the four-byte tag, at the field with the chunk's end.
    s.Seek(4);
    sw_dlg::CLayerParams back;
    back.Init(&layers);
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    EXPECT_EQ(bytes.size(), s.GetPos());
    const sw_dlg::TLayerState& b = back.Layer(2).state;
    EXPECT_EQ(40, b.curRow);
    EXPECT_EQ(40, b.selection.firstRow);  // the selection is the current cell
    EXPECT_EQ(50, b.printArea.lastRow);
    sw_dlg::CElemSize r;
    // The default height of 1 differs from the saved one, so the 30 found below can only come from
    // the unpacked sizes.
    r.Init(sw_dlg::kRowCount, 1, 0);
    ASSERT_TRUE(r.Unpack(back.Layer(2).rows));
    EXPECT_EQ(30, r.GetSize(5));
    EXPECT_TRUE(r.InBS(7, sw_dlg::ebHidden));  // hidden rows stay hidden
    EXPECT_TRUE(r.InBS(9, sw_dlg::ebUserBreak));
    EXPECT_FALSE(r.InBS(10, sw_dlg::ebAutoBreak));
  });
}

// Builds a chunk by hand with one block of 172 bytes for each number given: the number (4), the
// state (132) and two axes of 18 bytes. Numbers are written as they come, so a caller can repeat
// one or go out of range.
TBytes LayersChunk(const std::vector<std::uint32_t>& numbers, bool terminated, std::uint32_t resolution = 96) {
  gridtest::TWriter w;
  w.Id("t006");
  w.U32(0);
  w.U32(3);
  for (std::uint32_t n : numbers) {
    w.U32(n);
    w.b.insert(w.b.end(), 132, 0);
    w.b[w.b.size() - 132] = static_cast<std::uint8_t>(n);  // the current column tells the layers apart
    for (int axis = 0; axis < 2; ++axis) {
      // Each axis is one run: the run count, the resolution, how many columns or rows it covers,
      // their size, and a zero.
      w.U32(1);
      w.U32(resolution);
      w.U16(axis ? 8192 : 256);
      w.U32(axis ? 20 : 60);
      w.U32(0);
    }
  }
  // A layer number of 0 ends the list.
  if (terminated) w.U32(0);
  w.Patch(4, w.Pos());
  return w.b;
}

TEST(LayerParams, SkippedRepeatedAndDamagedLayers) {
  {
    // Layer 70 is skipped and the second block for layer 2 is accepted, yet the reader must still
    // consume both to finish at the chunk's end.
    const TBytes b = LayersChunk({1, 70, 2, 2}, false, 0);
    gridtest::TMemory m(b);
    m.Seek(4);
    sw_dlg::CLayerParams p;
    p.Init(nullptr);
    ASSERT_TRUE(p.OpenDoc(m, gr_const::kDocVersion));  // no terminator: the chunk's end
    EXPECT_EQ(b.size(), m.GetPos());
    EXPECT_EQ(1, p.Layer(1).state.curCol);
    EXPECT_EQ(2, p.Layer(2).state.curCol);
    EXPECT_EQ(60u, p.Layer(2).cols.sizes[0].value);
    EXPECT_EQ(96u, p.hResolution);  // a stored 0 counts as the display's
  }
  const TBytes good = LayersChunk({1, 2}, true);
  TBytes manyRuns = good;
  // Offset 148 is the run count of layer 1's columns: 12 bytes of header, 4 of layer number and
  // 132 of state. The count of 1 becomes 65535, far more runs than the chunk holds.
  manyRuns[12 + 4 + 132] = 0xFF;
  manyRuns[12 + 4 + 132 + 1] = 0xFF;
  // The first 100 bytes end inside layer 1's state, which takes bytes 16 to 147.
  TBytes cut(good.begin(), good.begin() + 100);
  cut[4] = 100;
  for (const TBytes& bad : {manyRuns, cut}) {
    gridtest::TMemory m(bad);
    m.Seek(4);
    sw_dlg::CLayerParams p;
    p.Init(nullptr);
    // The chunk would set this column to 1, so a remaining 77 proves that a refused load changed
    // nothing here.
    p.Layer(1).state.curCol = 77;
    EXPECT_FALSE(p.OpenDoc(m, gr_const::kDocVersion));
    EXPECT_EQ(77, p.Layer(1).state.curCol);
  }
}

}  // namespace
