// The thermometer symbol (vi_therm/thermometer.h).
#include "vi_therm/thermometer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "qk/cp1250.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_therm {

using namespace qk::literals;
using qk::INT;
using vi_emblem::CShadingStrip;

namespace {

// Draws a thermometer: a round bulb at the bottom, a tube above it filled up to the value, a
// rounded cap and scale lines on both sides. PaintWhole runs the drawing steps, which take their
// geometry from Rect through the half width R, the quarter width r and ScaleLength, so a change to
// one shape has to be matched in the others. The remaining methods read, describe and preset the
// number of lines and the look.
constexpr char kwLINES[] = "lines";
const char* const htLINES = "Počet rysek stupnice"_cz;

// The root of a - b, both squares, truncated (0 below 0).
INT Root(std::int64_t a, std::int64_t b) { return a - b <= 0 ? 0 : INT(std::sqrt(double(a - b))); }

}  // namespace

CThermometer::CThermometer() : CLevelGauge(kThermometerWidth, kThermometerHeight) {}

void CThermometer::ResetDefaults() {
  CLevelGauge::ResetDefaults();
  lines = kDefaultLines;
  linesConstant = qk_vinst::kLiteralConst;
}

// An odd width leaves equally many columns on both sides of the middle one: 25 gives 12 and 12.
// The limit to half the height comes last, so rounding up cannot break it.
void CThermometer::NewRect(const view::TRect& rect) {
  view::TRect r = rect;
  r.w = std::clamp(r.w, vi_emblem::kMinGaugeSide, vi_emblem::kMaxGaugeSide);
  r.h = std::min(r.h, vi_emblem::kMaxGaugeSide);
  if (r.w % 2 == 0) ++r.w;
  r.w = std::min(r.w, r.h / 2);
  CLevelGauge::NewRect(r);
}

// The scale runs from row r down to where the bulb is as wide as the tube. For 25 x 140, R is 12,
// r is 6 and the root is 10, so the length is 112 and the rows are 6 to 117.
INT CThermometer::ScaleLength() const {
  const INT w = Rect.w, h = Rect.h, R = w / 2, r = w / 4;
  return h - r - w + R - Root(std::int64_t(R) * R, std::int64_t(r) * r) + 1;
}

INT CThermometer::LevelY(double v) const { return ScaleY(v, Rect.w / 4, ScaleLength()); }

INT CThermometer::LineY(qk::DWORD i) const {
  const INT r = Rect.w / 4, L = ScaleLength();
  if (lines <= 1) return r + L - 1;
  return r + L - 1 - INT(std::trunc(double(L - 1) / double(lines - 1) * double(i)));
}

void CThermometer::Tube(INT y1, INT y2, bool fill) {
  const INT R = Rect.w / 2, r = Rect.w / 4;
  // The rows are y1 up to but not including y2, cut to the scale; an empty range draws nothing.
  y1 = std::max(y1, r);
  y2 = std::min(y2, r + ScaleLength());
  if (y1 >= y2) return;
  if (Shaded()) {
    CShadingStrip::Gradients(*this, fill, r, y1, R, y2 - y1);
    return;
  }
  vgr::SetGCPaperColor(fill ? levelColor : emptyColor);
  // One column is left free on each side for the border lines that TopCap draws at r and R + r.
  vgr::Rectangle(r + 1, y1, R - 1, y2 - y1);
}

void CThermometer::Bulb() {
  const INT h = Rect.h, R = Rect.w / 2;
  if (Shaded()) {
    const CShadingStrip strip(*this, true);
    INT top = h - 2 * R, end = h;
    vi_emblem::VisibleRows(top, end);
    for (INT y = end - 1; y >= top; --y) {
      // e is the row's distance from the bulb's centre and f half the width of the circle there.
      // The widest row is cut by one on each side: with R = 12 it covers columns 1 to 23.
      const INT e = y + R - h;
      INT f = Root(std::int64_t(R) * R, std::int64_t(e) * e);
      if (f == R) --f;
      strip.Stretch(R - f, y, 2 * f + 1, 1);
    }
    return;
  }
  vgr::SetGCPaperColor(levelColor);
  vgr::SetGCInkColor(activeColors[vi_emblem::gcBorderInk]);
  vgr::CircleFill(R, h - R - 1, R, true);
}

void CThermometer::ScaleLines() {
  const INT w = Rect.w, R = w / 2, r = w / 4;
  vgr::SetGCInkColor(activeColors[vi_emblem::gcBorderInk]);
  INT top = 0, end = Rect.h;
  vi_emblem::VisibleRows(top, end);
  auto line = [&](INT y) {
    if (y < top || y >= end) return;
    vgr::Line(0, y, r - kLineGap, y);
    vgr::Line(R + r + kLineGap, y, w - 1, y);
  };
  const INT L = ScaleLength();
  // At least as many lines as rows: the lines fall on every row of the
  // scale.
  if (L > 0 && lines >= qk::DWORD(L)) {
    // This takes one step per row, however large the number of lines is.
    for (INT y = r; y < r + L; ++y) line(y);
    return;
  }
  for (qk::DWORD i = 0; i < lines; ++i) line(LineY(i));
}

void CThermometer::TopCap() {
  const INT w = Rect.w, R = w / 2, r = w / 4, L = ScaleLength();
  if (Shaded()) {
    const CShadingStrip strip(*this, false);
    INT top = 0, end = r + 1;
    vi_emblem::VisibleRows(top, end);
    for (INT y = end - 1; y >= top; --y) {
      // Half the cap's width grows from 0 at row 0 to r at row r, where the cap meets the tube.
      const INT half = Root(std::int64_t(r) * r, std::int64_t(r - y) * (r - y));
      strip.Stretch(R - half, y, 2 * half + 1, 1);
    }
    return;
  }
  const qk::DWORD ink = activeColors[vi_emblem::gcBorderInk];
  vgr::SetGCPaperColor(emptyColor);
  vgr::SetGCInkColor(ink);
  vgr::PieFill(R, r, r, r, w, r, 0, r);
  // The flat edge of the half circle is painted over in the empty colour so that the cap opens
  // into the tube. The sides come afterwards and restore the border ink at both ends of that row.
  vgr::SetGCInkColor(emptyColor);
  vgr::Line(r, r, R + r, r);
  vgr::SetGCInkColor(ink);
  vgr::Line(r, r, r, r + L - 1);
  vgr::Line(R + r, r, R + r, r + L - 1);
}

void CThermometer::PaintWhole() {
  const INT r = Rect.w / 4, L = ScaleLength(), y = LevelY(value);
  // The bulb comes before the tube because its top rows reach into the scale, and the tube has to
  // cover them. Both Tube calls meet at y, so no row is left out or painted twice.
  Bulb();
  ScaleLines();
  Tube(y, r + L, true);
  Tube(r, y, false);
  TopCap();
}

vi_emblem::CSymbol::TEntry CThermometer::ReadClassWord(qk::DWORD high, char* err, const char* word) {
  // Any other word is handed back as NotMine before anything is read.
  if (std::strcmp(word, kwLINES) != 0) return TEntry::NotMine;
  return ReadEqu(high, err) && ReadCardinal(high, err, true, lines, linesConstant) && ReadSemicolon(high, err)
             ? TEntry::Read
             : TEntry::Failed;
}

void CThermometer::DescribeClassWord(qk_desc::CPropertiesEnumerator* e) {
  DescribeModeWord(e, vi_emblem::kContentModes, content);
  DescribeKeywordEquCardinal(e, vi_frame::TextHigh(kwLINES), kwLINES, vi_frame::TextHigh(htLINES), htLINES,
                             lines != kDefaultLines, lines, linesConstant);
}

namespace {

constexpr double kThumbnailValue = 78.0;

void SetVariant(qk_vinst::CInstrument* i, qk::DWORD index, bool thumbnail) {
  auto* t = static_cast<CThermometer*>(i);
  t->content = index == 0 ? vi_emblem::cnShaded : vi_emblem::cnFlat;
  // Only a thumbnail gets the sample value; otherwise the instrument keeps its own.
  if (thumbnail) t->value = kThumbnailValue;
}

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwTHERMOMETER, 2, 25, 140, 25, 140, SetVariant};

VI_EMBLEM_MODULE_BODY(CThermometer)

}  // namespace vi_therm
