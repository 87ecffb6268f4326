// Per-layer view state of a table (current cell, scroll origin, selection,
// print area, grids, fixed titles) with each layer's packed row heights and
// column widths, stored as chunk "t006"; the engine's unit conversions and
// the border operations that build one cell's borders from an area's.
//
// The state record lives only in memory; files get its fields one by one
// (132 bytes). Ownership: the parameters own
// their records. Threads: the owning view's. Errors: FALSE results; a chunk
// that does not read leaves the parameters as they were.
#pragma once

#include <cstdint>

#include "dv_grid/areas.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "dv_grid/sizes.h"
#include "views/vstream.h"

namespace sw_dlg {

enum : std::uint32_t { unPixels = 0, unInches = 1, unCentimetres = 2 };
inline constexpr double kCentimetresPerInch = 2.54;
inline constexpr std::uint32_t kColumnCount = 256;
inline constexpr std::uint16_t kDefaultColumnWidth = 55;
inline constexpr std::uint32_t kRowCount = 8192;
inline constexpr std::uint16_t kDefaultRowHeight = 16;

struct TGrid {
  std::uint32_t color;
  std::uint32_t second;
  std::uint8_t shown;
};

// The stored view state of a layer: 132 bytes in the file, written field
// by field in this order (in memory the fields keep their own alignment).
struct TLayerState {
  std::int32_t curCol, curRow, firstCol, firstRow;
  TTableArea selection;
  std::uint8_t block;
  TTableArea second;
  std::uint8_t printFlag;
  TTableArea printArea;
  TGrid hGrid, vGrid;
  std::int32_t titleFirstCol, titleFirstRow, titleCols, titleRows, titleWidth, titleHeight;
};
inline constexpr std::uint32_t kLayerStateStored = 132;

extern const TGrid cDefaultGrid;

struct TLayerInterval {
  TLayerState state{};
  TElemRec cols;
  TElemRec rows;
  CTableAreaList selectList;
};

// Inner lines of an area: the last two sides of TBorder2.
struct TBorder2 {
  gr_dta::TItemBorder side[6];  // top, bottom, left, right, inner vertical, inner horizontal
};
// A side of an area border with flag bit 6 or 7 changes nothing.
inline constexpr std::uint8_t kBorderUnchanged = 0xC0;

std::uint32_t GetDisplayDPI(bool horizontal);
void ConvertUnits(std::uint32_t from, std::uint32_t to, bool horizontal, double& value);
void ConvertScaleUnits(std::uint32_t from, std::uint32_t to, double resolutionA, double resolutionB, double& value);
void SetItemBorder(gr_dta::TItemBorder& side, std::int8_t value, bool keep);
void SetNewBorder(gr_dta::TBorder& cell, const TBorder2& area, const TTableArea& a, std::int32_t col, std::int32_t row);

class CLayerParams {
 public:
  CLayerParams();
  CLayerParams(const CLayerParams&) = delete;
  CLayerParams& operator=(const CLayerParams&) = delete;

  // The layer list gives the number of layers the chunk holds.
  void Init(const sw_dta::CLayerList* layers);
  void InitLayer(std::int32_t layer);
  void ActualLayers();
  void CopyData(const TLayerInterval (&other)[sw_dta::kMaxLayers]);
  void Clear();
  void ClearLayer(std::int32_t layer);
  bool LayerEmpty(std::int32_t) const { return true; }
  void RecalcDPI();

  std::uint32_t DocSize() const;
  bool SaveDoc(vstream::CStream& s) const;
  // After the identifier; FALSE (the parameters unchanged) for a damaged chunk.
  bool OpenDoc(CBMemoryStream& s, std::uint32_t version);

  TLayerInterval& Layer(std::int32_t layer) { return layers_[layer - 1]; }
  TLayerInterval (&Layers())[sw_dta::kMaxLayers] { return layers_; }
  const sw_dta::CLayerList* layerList = nullptr;
  std::uint32_t hResolution;
  std::uint32_t vResolution;

 private:
  TLayerInterval layers_[sw_dta::kMaxLayers];
};

}  // namespace sw_dlg
