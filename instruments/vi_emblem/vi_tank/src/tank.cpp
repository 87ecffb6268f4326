// The tank symbol (vi_tank/tank.h).
#include "vi_tank/tank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_tank {

using namespace qk::literals;
using vi_emblem::CShadingStrip;
using qk::INT;

const vi_emblem::TSymbolModeTable kTankModes{
    "mode", "Vzhled přístroje"_cz, "tank1;tank2;tank3", 3, {"tank1", "tank2", "tank3"}};

CTank::CTank() : CLevelGauge(kTankWidth, kTankHeight) {}

// The order matters: the width is clamped and made odd first, because the least height is derived
// from the final width. Asked for 50 x 20, tank1 becomes 51 x 51 and tank2 51 x 30. At that least
// height the top and bottom shapes leave exactly one body row between them. The height is raised
// last, so this minimum wins over the upper limit.
void CTank::NewRect(const view::TRect& rect) {
  view::TRect r = rect;
  r.w = std::clamp(r.w, vi_emblem::kMinGaugeSide, vi_emblem::kMaxGaugeSide);
  r.h = std::min(r.h, vi_emblem::kMaxGaugeSide);
  if (r.w % 2 == 0) ++r.w;
  r.h = std::max(r.h, mode == mdTank2 ? r.w / 2 + 5 : r.w);
  CLevelGauge::NewRect(r);
}

// The scale covers the full height, so the rounded, chamfered and conical ends count as part of
// the range.
INT CTank::LevelY(double v) const { return ScaleY(v, 0, Rect.h); }

namespace {

// Half a circle's chord at a distance from its centre, rounded down: radius 25 and offset 15 give
// sqrt(625 - 225) = 20. Rows at or beyond the radius give 0, which also keeps the root from a
// negative argument.
INT HalfWidth(INT radius, INT offset) {
  const double t = double(radius) * radius - double(offset) * offset;
  return t <= 0.0 ? 0 : INT(std::sqrt(t));
}

}  // namespace

// The top is tested before the bottom and whatever remains is body. For a 51 x 150 tank1, R is 25:
// rows 0 to 24 are round top, 25 to 124 body and 125 to 149 round bottom.
TRow CTank::RowOf(INT y) const {
  const INT w = Rect.w, h = Rect.h, R = w / 2;
  // Each row is one column wider on both sides: with w = 51, row 0 spans 3 to 46 and row 3 spans 0
  // to 49, the extent of the body.
  if (mode == mdTank2 && y < kChamferRows) return {TRowKind::Chamfer, 3 - y, w - 5 + y};
  if (mode != mdTank2 && y < R) {
    const INT half = HalfWidth(R, R - y);
    return {TRowKind::RoundTop, R - half, R + half};
  }
  if (mode == mdTank1 && y > h - R - 1) {
    const INT half = HalfWidth(R, y + R - h + 1);
    return {TRowKind::RoundBottom, R - half, R + half};
  }
  // The cone starts as wide as the body and loses a column on each side per row: for 51 x 150, row
  // 125 spans 0 to 49 and row 149 spans 24 to 25.
  if (mode != mdTank1 && y >= h - R) return {TRowKind::Cone, R - (h - y), R + (h - y) - 1};
  return {TRowKind::Body, 0, w - 2};
}

// Paints the rows y1 up to but not including y2, in the level's or the empty colour. FillBand,
// EmptyBand and PaintWhole all come through here, so a band may cover any part of the shape and
// must restore the curved and conical edges it paints over.
void CTank::Band(INT y1, INT y2, bool fill) {
  const INT w = Rect.w, h = Rect.h, R = w / 2;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, h);
  vi_emblem::VisibleRows(y1, y2);
  if (y1 >= y2) return;
  const qk::DWORD colour = fill ? levelColor : emptyColor;
  const qk::DWORD ink = activeColors[vi_emblem::gcBorderInk];
  bool roundTop = false, roundBottom = false;
  if (Shaded()) {
    const CShadingStrip strip(*this, fill);
    // From the band's lower row upwards; the body's rows at once.
    for (INT y = y2 - 1; y >= y1;) {
      const TRow row = RowOf(y);
      if (row.Kind == TRowKind::Body) {
        INT top = y;
        while (top - 1 >= y1 && RowOf(top - 1).Kind == TRowKind::Body) --top;
        // X1 and X2 are inclusive, hence the + 1; the same holds for the rows top to y.
        strip.Stretch(row.X1, top, row.X2 - row.X1 + 1, y - top + 1);
        y = top - 1;
        continue;
      }
      strip.Stretch(row.X1, y, row.X2 - row.X1 + 1, 1);
      --y;
    }
    return;
  }
  vgr::SetGCPaperColor(colour);
  for (INT y = y2 - 1; y >= y1;) {
    const TRow row = RowOf(y);
    switch (row.Kind) {
      case TRowKind::Body: {
        INT top = y;
        while (top - 1 >= y1 && RowOf(top - 1).Kind == TRowKind::Body) --top;
        vgr::SetGCPaperColor(colour);
        // Columns 1 to w - 2 are filled, leaving columns 0 and w - 1 to the side lines of
        // PaintOutline.
        vgr::Rectangle(1, top, w - 2, y - top + 1);
        y = top - 1;
        continue;
      }
      case TRowKind::Chamfer:
        // Row 0 is left out because the top edge line lies there; the other rows start one column
        // inside the slanted edge.
        if (y > 0) vi_emblem::Row(4 - y, w - 5 + y, y, colour);
        break;
      case TRowKind::Cone:
        // The fill lies between the two edge points plotted below. In the last row it is the
        // single column R, which is then plotted in ink to close the tip.
        vi_emblem::Row(R + y - h + 1, R + h - y - 1, y, colour);
        vgr::SetGCInkColor(ink);
        vgr::Plot(R + y - h, y);
        vgr::Plot(R + h - y, y);
        if (y == h - 1) vgr::Plot(R, y);
        break;
      case TRowKind::RoundTop:
        vi_emblem::Row(row.X1, row.X2, y, colour);
        roundTop = true;
        break;
      case TRowKind::RoundBottom:
        vi_emblem::Row(row.X1, row.X2, y, colour);
        roundBottom = true;
        break;
    }
    --y;
  }
  vgr::SetGCInkColor(ink);
  // The arcs wait until the rows are filled, since filling would cover them, and are drawn only if
  // the band touched that end. The whole arc is redrawn even for one row. Its end points are given
  // left to right here and right to left for the top.
  if (roundBottom) {
    vgr::Arc(R, h - R - 1, R, R, 0, h - R - 1, w, h - R - 1);
    vgr::Plot(0, h - R - 1);
    vgr::Plot(w - 1, h - R - 1);
  }
  if (roundTop) {
    vgr::Arc(R, R, R, R, w, R, 0, R);
    vgr::Plot(0, R);
    vgr::Plot(w - 1, R);
  }
}

// The level splits the height into two bands that meet at y without overlapping, the filled one
// below.
void CTank::PaintWhole() {
  const INT y = LevelY(value);
  Band(y, Rect.h, true);
  Band(0, y, false);
}

// Only the straight edges are drawn here; the arcs and the cone's edges come from Band. Tank2 has
// its own branch because its sides begin at row 3, under the chamfer, instead of at row R.
void CTank::PaintOutline() {
  if (content != vi_emblem::cnFlat) return;
  const INT w = Rect.w, h = Rect.h, R = w / 2;
  vgr::SetGCInkColor(activeColors[vi_emblem::gcBorderInk]);
  if (mode == mdTank2) {
    vgr::Line(3, 0, w - 4, 0);
    vgr::Line(3, 0, 0, 3);
    vgr::Line(w - 4, 0, w - 1, 3);
    vgr::Line(0, 3, 0, h - R - 1);
    vgr::Line(w - 1, 3, w - 1, h - R - 1);
    return;
  }
  vgr::Line(0, R, 0, h - R - 1);
  vgr::Line(w - 1, R, w - 1, h - R - 1);
}

vi_emblem::CSymbol::TEntry CTank::ReadClassWord(qk::DWORD high, char* err, const char* word) {
  if (std::strcmp(word, kTankModes.Keyword) != 0) return TEntry::NotMine;
  return ReadModeWord(high, err, kTankModes, mode) ? TEntry::Read : TEntry::Failed;
}

void CTank::DescribeClassWord(qk_desc::CPropertiesEnumerator* e) {
  DescribeModeWord(e, kTankModes, mode);
  DescribeModeWord(e, vi_emblem::kContentModes, content);
}

namespace {

constexpr double kThumbnailValue = 72.0;

// Elements 0 to 2 are the shaded tanks and 3 to 5 the flat ones, so element 4 is a flat tank2. The
// sample level is set only for a thumbnail; otherwise the instrument's value is left alone.
void SetVariant(qk_vinst::CInstrument* i, qk::DWORD index, bool thumbnail) {
  auto* t = static_cast<CTank*>(i);
  t->mode = index % 3;
  t->content = index < 3 ? vi_emblem::cnShaded : vi_emblem::cnFlat;
  if (thumbnail) t->value = kThumbnailValue;
}

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwTANK, 6, 65, 120, 65, 120, SetVariant};

VI_EMBLEM_MODULE_BODY(CTank)

}  // namespace vi_tank
