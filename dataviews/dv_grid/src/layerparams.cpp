// Layer parameters and their chunk "t006", unit conversions and the
// borders of one cell of a bordered area.
#include "dv_grid/layerparams.h"

#include <cmath>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/gr_const.h"

namespace sw_dlg {

const TGrid cDefaultGrid = {0xBFBFBF, 0, 1};

namespace {

constexpr std::uint32_t kLayerParamsHead = 12;
constexpr std::uint32_t kLayerHead = 136;  // number and state
constexpr std::uint32_t kTerminator = 4;

void WrArea(vstream::CStream& s, const TTableArea& a) {
  for (std::int32_t v : {a.firstCol, a.firstRow, a.lastCol, a.lastRow, a.colSpan, a.rowSpan}) s.WrInt32(v);
}
void RdArea(vstream::CStream& s, TTableArea& a) {
  a.firstCol = s.RdInt32();
  a.firstRow = s.RdInt32();
  a.lastCol = s.RdInt32();
  a.lastRow = s.RdInt32();
  a.colSpan = s.RdInt32();
  a.rowSpan = s.RdInt32();
}
void WrGrid(vstream::CStream& s, const TGrid& g) {
  s.WrCard32(g.color);
  s.WrCard32(g.second);
  s.WrCard8(g.shown);
}
void RdGrid(vstream::CStream& s, TGrid& g) {
  g.color = s.RdCard32();
  g.second = s.RdCard32();
  g.shown = s.RdCard8();
}

void WrState(vstream::CStream& s, const TLayerState& st) {
  for (std::int32_t v : {st.curCol, st.curRow, st.firstCol, st.firstRow}) s.WrInt32(v);
  WrArea(s, st.selection);
  s.WrCard8(st.block);
  WrArea(s, st.second);
  s.WrCard8(st.printFlag);
  WrArea(s, st.printArea);
  WrGrid(s, st.hGrid);
  WrGrid(s, st.vGrid);
  for (std::int32_t v : {st.titleFirstCol, st.titleFirstRow, st.titleCols, st.titleRows, st.titleWidth, st.titleHeight})
    s.WrInt32(v);
}

void RdState(vstream::CStream& s, TLayerState& st) {
  st.curCol = s.RdInt32();
  st.curRow = s.RdInt32();
  st.firstCol = s.RdInt32();
  st.firstRow = s.RdInt32();
  RdArea(s, st.selection);
  st.block = s.RdCard8();
  RdArea(s, st.second);
  st.printFlag = s.RdCard8();
  RdArea(s, st.printArea);
  RdGrid(s, st.hGrid);
  RdGrid(s, st.vGrid);
  st.titleFirstCol = s.RdInt32();
  st.titleFirstRow = s.RdInt32();
  st.titleCols = s.RdInt32();
  st.titleRows = s.RdInt32();
  st.titleWidth = s.RdInt32();
  st.titleHeight = s.RdInt32();
}

// Runs read straight into a packed record, bounded by the chunk's end.
bool RdRuns(CBMemoryStream& s, std::uint32_t end, std::vector<TRun>& runs) {
  const std::uint32_t n = s.RdCard32();
  if (s.IOresult() != 0 || n > s.BytesBefore(end) / kRunBytes) return false;
  runs.assign(n, TRun{});
  for (TRun& r : runs) {
    r.length = s.RdCard16();
    r.value = s.RdCard32();
  }
  return s.IOresult() == 0;
}

// The old run form of one axis, into a packed record.
bool RdOldSizes(CBMemoryStream& s, std::uint32_t end, std::uint32_t count, std::uint16_t def, std::uint8_t axis,
                TElemRec& rec) {
  const std::uint32_t bytes = s.RdCard32();
  if (s.IOresult() != 0 || bytes > s.BytesBefore(end)) return false;
  std::vector<std::uint8_t> data(bytes);
  if (s.RdBin(bytes, data.data(), bytes) != bytes) return false;
  CElemSize sizes;
  sizes.Init(count, def, axis);
  if (!sizes.Unpack3000(bytes, data.data())) return false;
  sizes.Pack(rec, false);
  rec.resolution = DisplayResolution(axis);
  return true;
}

std::uint32_t Rescaled(std::uint32_t v, std::uint32_t now, std::uint32_t stored) {
  if (stored == 0) return v;
  return static_cast<std::uint32_t>((2 * std::uint64_t(v) * now + stored) / (2 * std::uint64_t(stored)));
}

}  // namespace

std::uint32_t GetDisplayDPI(bool horizontal) { return DisplayResolution(horizontal ? kAxisColumns : kAxisRows); }

void ConvertUnits(std::uint32_t from, std::uint32_t to, bool horizontal, double& value) {
  if (from == to) return;
  const double dpi = GetDisplayDPI(horizontal);
  ConvertScaleUnits(from, to, dpi, dpi, value);
}

void ConvertScaleUnits(std::uint32_t from, std::uint32_t to, double a, double b, double& value) {
  if (a <= 0 || b <= 0) return;
  double pixels = value;
  if (from == unInches) pixels = value * a;
  else if (from == unCentimetres) pixels = value * a / kCentimetresPerInch;
  double out = pixels;
  if (to == unInches) out = pixels / b;
  else if (to == unCentimetres) out = pixels / (b / kCentimetresPerInch);
  value = out * b / a;
}

void SetItemBorder(gr_dta::TItemBorder& side, std::int8_t value, bool keep) {
  side.flags = static_cast<std::uint8_t>(side.flags & ~(keep ? 0x01 : 0x05));
  side.width = value;
}

void SetNewBorder(gr_dta::TBorder& cell, const TBorder2& area, const TTableArea& a, std::int32_t col, std::int32_t row) {
  auto set = [](gr_dta::TItemBorder& dst, const gr_dta::TItemBorder& src) {
    if (!(src.flags & kBorderUnchanged)) dst = src;
  };
  if (row == a.firstRow) set(cell.side[0], area.side[0]);
  if (row == a.lastRow) set(cell.side[1], area.side[1]);
  else if (row >= a.firstRow && row < a.lastRow) set(cell.side[1], area.side[5]);
  if (col == a.firstCol) set(cell.side[2], area.side[2]);
  if (col == a.lastCol) set(cell.side[3], area.side[3]);
  else if (col >= a.firstCol && col < a.lastCol) set(cell.side[3], area.side[4]);
}

// --- CLayerParams --------------------------------------------------------------------------------

CLayerParams::CLayerParams() : hResolution(GetDisplayDPI(true)), vResolution(GetDisplayDPI(false)) {}

void CLayerParams::Init(const sw_dta::CLayerList* layers) {
  layerList = layers;
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(sw_dta::kMaxLayers); ++k) InitLayer(k);
}

void CLayerParams::InitLayer(std::int32_t layer) {
  if (layer < 1 || layer > static_cast<std::int32_t>(sw_dta::kMaxLayers)) return;
  TLayerInterval& l = layers_[layer - 1];
  const TTableArea print = l.state.printArea;
  l.state = TLayerState{};
  l.state.selection = TTableArea{0, 0, 0, 0, 0, 0};  // the first 40 bytes are zero
  InitTArea(l.state.second);
  l.state.printArea = print;
  l.state.hGrid = l.state.vGrid = cDefaultGrid;
  l.cols = TElemRec{GetDisplayDPI(true), {}, {}};
  l.rows = TElemRec{GetDisplayDPI(false), {}, {}};
  l.selectList.Clear();
}

void CLayerParams::ActualLayers() {
  for (TLayerInterval& l : layers_) {
    l.state.curCol = l.state.firstCol = l.state.titleCols;
    l.state.curRow = l.state.firstRow = l.state.titleRows;
    MakeTArea(l.state.selection, l.state.curRow, l.state.curCol, l.state.curRow, l.state.curCol);
  }
}

void CLayerParams::CopyData(const TLayerInterval (&other)[sw_dta::kMaxLayers]) {
  for (std::uint32_t k = 0; k < sw_dta::kMaxLayers; ++k) {
    layers_[k].state = other[k].state;
    layers_[k].cols = other[k].cols;
    layers_[k].rows = other[k].rows;
  }
}

void CLayerParams::Clear() {
  for (std::int32_t k = 1; k <= static_cast<std::int32_t>(sw_dta::kMaxLayers); ++k) ClearLayer(k);
}

void CLayerParams::ClearLayer(std::int32_t layer) { InitLayer(layer); }

void CLayerParams::RecalcDPI() {
  const std::uint32_t h = GetDisplayDPI(true), v = GetDisplayDPI(false);
  for (TLayerInterval& l : layers_) {
    for (TRun& r : l.cols.sizes) r.value = Rescaled(r.value, h, hResolution);
    for (TRun& r : l.rows.sizes) r.value = Rescaled(r.value, v, vResolution);
    l.cols.resolution = h;
    l.rows.resolution = v;
  }
}

std::uint32_t CLayerParams::DocSize() const {
  const std::int32_t count = layerList ? layerList->GetLastIndex() : 1;
  std::uint32_t n = kLayerParamsHead + kTerminator;
  for (std::int32_t k = 1; k <= count; ++k) {
    const TLayerInterval& l = layers_[k - 1];
    CElemSize cols, rows;
    cols.Init(kColumnCount, kDefaultColumnWidth, 1);
    rows.Init(kRowCount, kDefaultRowHeight, 0);
    cols.Unpack(l.cols);
    rows.Unpack(l.rows);
    n += kLayerHead + cols.DocSize() + rows.DocSize();
  }
  return n;
}

bool CLayerParams::SaveDoc(vstream::CStream& s) const {
  const std::int32_t count = layerList ? layerList->GetLastIndex() : 1;
  s.WrBin(4, gr_const::cLayerParamsId.data(), 4);
  s.WrCard32(s.GetPos() - 4 + DocSize());
  s.WrCard32(static_cast<std::uint32_t>(count));
  if (s.IOresult() != 0) return false;
  for (std::int32_t k = 1; k <= count; ++k) {
    const TLayerInterval& l = layers_[k - 1];
    s.WrCard32(static_cast<std::uint32_t>(k));
    WrState(s, l.state);
    CElemSize cols, rows;
    cols.Init(kColumnCount, kDefaultColumnWidth, 1);
    rows.Init(kRowCount, kDefaultRowHeight, 0);
    cols.Unpack(l.cols);
    rows.Unpack(l.rows);
    if (!cols.SaveDoc(s, 0) || !rows.SaveDoc(s, 0)) return false;
  }
  s.WrCard32(0);
  return s.IOresult() == 0;
}

bool CLayerParams::OpenDoc(CBMemoryStream& s, std::uint32_t version) {
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  std::uint32_t count = s.RdCard32();
  if (s.IOresult() != 0 || end < start + 8 || end > s.Size()) return false;
  if (count > sw_dta::kMaxLayers) count = sw_dta::kMaxLayers;
  struct TRead {
    std::uint32_t number;
    TLayerState state;
    TElemRec cols, rows;
  };
  std::vector<TRead> read;
  std::uint32_t hRes = hResolution, vRes = vResolution;
  // Without its terminator the list ends at the chunk's end.
  while (s.BytesBefore(end) >= 4) {
    TRead r{};
    r.number = s.RdCard32();
    if (s.IOresult() != 0) return false;
    if (r.number == 0) break;
    if (s.BytesBefore(end) < kLayerStateStored) return false;
    RdState(s, r.state);
    if (version == kSizesVersion3000) {
      if (!RdOldSizes(s, end, kColumnCount, kDefaultColumnWidth, 1, r.cols) ||
          !RdOldSizes(s, end, kRowCount, kDefaultRowHeight, 0, r.rows))
        return false;
    } else {
      for (TElemRec* rec : {&r.cols, &r.rows}) {
        const std::uint32_t n = s.RdCard32();
        rec->resolution = s.RdCard32();
        if (s.IOresult() != 0 || n > s.BytesBefore(end) / kRunBytes) return false;
        rec->sizes.assign(n, TRun{});
        for (TRun& run : rec->sizes) {
          run.length = s.RdCard16();
          run.value = s.RdCard32();
        }
        if (!RdRuns(s, end, rec->flags)) return false;
      }
      // A resolution of 0 counts as the display's.
      if (r.cols.resolution == 0) r.cols.resolution = GetDisplayDPI(true);
      if (r.rows.resolution == 0) r.rows.resolution = GetDisplayDPI(false);
    }
    if (s.IOresult() != 0 || s.GetPos() > end) return false;
    if (r.number > count) continue;
    if (version != kSizesVersion3000) {
      hRes = r.cols.resolution;
      vRes = r.rows.resolution;
    }
    read.push_back(std::move(r));
  }
  for (TRead& r : read) {
    // A layer given twice: the later one replaces the earlier.
    const std::int32_t k = static_cast<std::int32_t>(r.number);
    InitLayer(k);
    TLayerInterval& l = layers_[k - 1];
    l.state = r.state;
    l.cols = std::move(r.cols);
    l.rows = std::move(r.rows);
    InitTArea(l.state.second);
    l.state.block = 0;
    MakeTArea(l.state.selection, l.state.curRow, l.state.curCol, l.state.curRow, l.state.curCol);
  }
  hResolution = hRes;
  vResolution = vRes;
  s.Seek(end);
  return true;
}

}  // namespace sw_dlg
