// The cell sample of the format panes (paper, six border sides, the word
// "Text" placed and turned as the cell's text), the grid sample, the cover
// of a pane part that is off, and the user colours of the colour grids.
#include <algorithm>
#include <cstring>

#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_texts.h"
#include "views/vscreen.h"

namespace sw_dlg {

namespace {

// Stock pattern that fills the bands of mixed sides.
constexpr std::uint32_t kStockDotted = vgr::spDotted;
constexpr std::int32_t kTextMargin = 2;
// Must agree with the length of the sample text: it places a stacked text at the bottom, and the 2
// * td in PaintText is half of it for the middle.
constexpr std::int32_t kStackedLetters = 4;

// A negative width counts as no line at all.
std::int32_t Width(const gr_dta::TItemBorder& s) { return std::max<std::int32_t>(0, s.width); }
// How far a side reaches in for its neighbours' lines.
std::int32_t Extent(const gr_dta::TItemBorder& s) { return (s.flags & bfDouble) ? 2 * Width(s) : Width(s); }

}  // namespace

void SelectOwnerOnPress(view::CView* v, vcore::TEvent* event) {
  // The samples cannot be selected themselves, so a press on one selects the view around it. The
  // event is not stopped and still reaches the caller's base class.
  if (event && event->Kind == vcore::evMouseDown && !v->IsSelected() && v->Owner) v->Owner->Select();
}

// --- User colours and papers ----------------------------------------------------------------------

void PutUserColors(vcolor::CColorBoxWin* grid, const TUserColors* colors) {
  // The colours fill one row of the grid, cell i holding colour i; GetUserColors reads the same
  // cells back. If either pointer is null, nothing happens.
  if (!grid || !colors) return;
  for (std::uint32_t i = 0; i < kUserColors; ++i)
    grid->SetColorCell(static_cast<std::int32_t>(i), kUserRow, colors->color[i]);
}

void GetUserColors(vcolor::CColorBoxWin* grid, TUserColors* colors) {
  if (!grid || !colors) return;
  for (std::uint32_t i = 0; i < kUserColors; ++i)
    colors->color[i] = grid->GetColorCell(static_cast<std::int32_t>(i), kUserRow);
}

vgr::TPaper ToViewPaper(const gr_dta::TPaper& paper) {
  vgr::TPaper p;
  p.Style = paper.styleWord1;
  p.Color = paper.paperColor;
  p.FColor = paper.patternColor;
  // The size is that of the table's pattern, here and on the way back in FromViewPaper, so both
  // directions copy the same bytes.
  std::memcpy(p.Pattern.Rows, paper.pattern, sizeof paper.pattern);
  p.W1 = paper.styleWord2[0];
  p.W2 = paper.styleWord2[1];
  return p;
}

void FromViewPaper(const vgr::TPaper& paper, gr_dta::TPaper& out) {
  out.styleWord1 = paper.Style;
  out.paperColor = paper.Color;
  out.patternColor = paper.FColor;
  std::memcpy(out.pattern, paper.Pattern.Rows, sizeof out.pattern);
  out.styleWord2[0] = paper.W1;
  out.styleWord2[1] = paper.W2;
}

// --- Cell sample ------------------------------------------------------------------------------------

CSampleColor::CSampleColor() {
  // Both colours are the same grey, so the sample starts as a plain grey area whatever the
  // pattern.
  Paper.Color = kSampleGrey;
  Paper.FColor = kSampleGrey;
  std::fill(std::begin(Paper.Pattern.Rows), std::end(Paper.Pattern.Rows), std::uint8_t{0});
  Options &= ~view::ofSelectable;
}

void CSampleColor::ReceiveEvent(vcore::TEvent* event) {
  SelectOwnerOnPress(this, event);
  view::CView::ReceiveEvent(event);
}

// Paints the paper first, then the text, then the sides, so that border lines lie over a text that
// reaches them.
void CSampleColor::PaintView() {
  const std::int32_t w = Rect.w, h = Rect.h;
  vgr::SetGCTextColor(TextColor);
  vgr::SetGCInkColor(Paper.FColor);
  vgr::SetGCPaperFColor(Paper.FColor);
  vgr::SetGCPaperColor(Paper.Color);
  vgr::SetGCPaperPattern(Paper.Pattern);
  vgr::SetGCSolidPaper(false);
  vgr::SetGCWriteMode(vgr::wmPaint);
  if (ShowBorder) {
    const auto& s = Border.side;
    const std::int32_t l = Width(s[bsLeft]), t = Width(s[bsTop]);
    // Inset by the single line widths only, so that the paper also fills the gap of a double line.
    // With w at 60, a left side of 2 and a right side of 1, the paper starts at 2 and is 57 wide.
    vgr::Rectangle(l, t, w - l - Width(s[bsRight]), h - t - Width(s[bsBottom]));
  } else {
    vgr::Rectangle(0, 0, w, h);
  }
  vgr::SetGCWriteMode(vgr::wmCopy);
  if (ShowText) PaintText(w, h);
  // Back from the text's copy mode, as the bands of mixed sides are filled like the paper.
  vgr::SetGCWriteMode(vgr::wmPaint);
  if (ShowBorder) PaintSides(w, h);
}

void CSampleColor::PaintText(std::int32_t w, std::int32_t h) {
  // The fallback is stored in the member, so later paints use it too.
  if (!Font) Font = vgr::CaptionFont();
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(Font, info)) {
    // A font that cannot be turned: the small font from now on.
    Font = vgr::SmallFont();
    vgr::GetFontInfoEx(Font, info);
  }
  // If both turns are set, the turn by 90 degrees wins.
  const bool up = (Placement & plTurn90) != 0, down = !up && (Placement & plTurn270) != 0;
  // Angles are in tenths of a degree: 900 runs upwards, 2700 downwards. The orientation is the
  // same, so the letters turn along with the line.
  info.Escapement = up ? 900 : down ? 2700 : 0;
  info.Orientation = info.Escapement;
  vgr::HFONT font = vgr::GetFontEx(info);
  vgr::SetGCFont(font);
  vgr::SetGCTextColor(TextColor);
  vgr::SetGCInkColor(Paper.FColor);
  vgr::SetGCPaperColor(Paper.Color);
  vgr::SetGCTextJustify(0);
  const char* text = dv_grid_::_SampleText;
  const auto len = static_cast<std::uint32_t>(std::strlen(text));
  // tw measures along the text and td across it, so for a turned text they change places in the
  // sums below.
  const std::int32_t tw = vgr::GetTextW2(font, len, text), td = vgr::GetTextD(font);
  // Only an unturned text placed at the right keeps clear of the right side's lines.
  const std::int32_t rm = ShowBorder ? OccupiedWidth(Border.side[bsRight]) : 0;
  // Centre wins over right and middle over bottom; with neither set, the text goes left or top.
  const bool centre = (Placement & plCenter) != 0, right = !centre && (Placement & plRight) != 0;
  const bool middle = (Placement & plMiddle) != 0, bottom = !middle && (Placement & plBottom) != 0;
  if (Placement & plStacked) {
    const std::int32_t ww = vgr::GetCharW(font, 'W');
    // x is the axis on which each letter is centred, so narrow and wide letters line up. With 'W'
    // 10 wide, the left axis is at 12, and a letter 6 wide starts at 9.
    const std::int32_t x = centre ? w / 2 : right ? w - ww - kTextMargin : ww + kTextMargin;
    // With h at 80 and td at 16, the column starts at 40 - 32 = 8 for the middle and at 80 - 64 -
    // 2 = 14 for the bottom.
    std::int32_t y = middle ? h / 2 - 2 * td : bottom ? h - kStackedLetters * td - kTextMargin : kTextMargin;
    for (std::uint32_t i = 0; i < len; ++i, y += td) {
      const std::int32_t cw = vgr::GetCharW(font, static_cast<std::uint8_t>(text[i]));
      vgr::OutTextXY2(x - cw / 2, y, 1, text + i);
    }
  } else {
    std::int32_t x = 0, y = 0;
    // x and y are where the text starts, and a turned text extends from there in its own
    // direction. With w 100, h 60, tw 30 and td 12, centred both ways, an upward text starts at
    // 44, 45 and runs up to 15; a downward one starts at 56, 15 and runs down to 45.
    if (centre) x = up ? w / 2 - td / 2 : down ? w / 2 + td / 2 : w / 2 - tw / 2;
    else if (right) x = up ? w - td - kTextMargin : down ? w - kTextMargin : w - tw - kTextMargin - rm;
    else x = up ? kTextMargin : down ? td + kTextMargin : kTextMargin;
    if (middle) y = up ? h / 2 + tw / 2 : down ? h / 2 - tw / 2 : h / 2 - td / 2;
    else if (bottom) y = up ? h - kTextMargin : down ? h - tw - kTextMargin : h - td - kTextMargin;
    else y = up ? tw + kTextMargin : kTextMargin;
    vgr::OutTextXY2(x, y, len, text);
  }
  // The turned font is fetched anew for each paint and must be given back here.
  vgr::ReleaseFont(font);
}

void CSampleColor::PaintSides(std::int32_t w, std::int32_t h) {
  const auto& s = Border.side;
  // The second group of a double line starts two widths in, which is just what Extent gives. Inner
  // lines that start at the neighbours' extents therefore meet at the corners.
  const std::int32_t tE = Extent(s[bsTop]), bE = Extent(s[bsBottom]), lE = Extent(s[bsLeft]),
                     rE = Extent(s[bsRight]);
  // Later sides are drawn over earlier ones where they cross, so the vertical inner line lies over
  // the horizontal one.
  for (std::uint32_t side : {bsTop, bsInnerH, bsBottom, bsLeft, bsInnerV, bsRight}) {
    const gr_dta::TItemBorder& b = s[side];
    vgr::SetGCInkStyle(b.style);
    vgr::SetGCInkColor(b.color);
    // A mixed side is shown as a dotted band of fixed thickness; its own width is not looked at.
    if (b.flags & bfMixed) {
      std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      switch (side) {
        case bsTop: x2 = w, y2 = kMixedBand; break;
        case bsBottom: y1 = h - kMixedBand, x2 = w, y2 = h; break;
        case bsLeft: y1 = Width(s[bsTop]), x2 = kMixedBand, y2 = h - Width(s[bsBottom]); break;
        case bsRight: x1 = w - kMixedBand, y1 = Width(s[bsTop]), x2 = w, y2 = h - Width(s[bsBottom]); break;
        // x2 and y2 lie just past the band: with h at 40 it goes from 19 to 22 and is 3 high.
        case bsInnerH: x1 = lE, y1 = h / 2 - 1, x2 = w - rE - 1, y2 = h / 2 + 2; break;
        default: x1 = w / 2 - 1, y1 = tE, x2 = w / 2 + 2, y2 = h - bE - 1; break;
      }
      vgr::SetGCPaperPattern(vgr::GetStockPattern(kStockDotted));
      vgr::SetGCPaperFColor(kSampleGrey);
      vgr::SetGCPaperColor(b.color);
      vgr::SetGCSolidPaper(false);
      vgr::Rectangle(x1, y1, x2 - x1, y2 - y1);
      continue;
    }
    const std::int32_t n = Width(b);
    // A side without width draws nothing, whatever its other flags.
    if (n == 0) continue;
    const bool dbl = (b.flags & bfDouble) != 0;
    // Lines of a group: horizontal ones at y from x1 to x2, vertical ones at x from y1 to y2.
    auto hLines = [&](std::int32_t y0, std::int32_t dir, std::int32_t x1, std::int32_t x2) {
      // The direction makes a group grow inwards from its edge: a bottom side 2 wide with h at 40
      // gives lines at 39 and 38.
      for (std::int32_t i = 0; i < n; ++i) vgr::Line(x1, y0 + dir * i, x2, y0 + dir * i);
    };
    auto vLines = [&](std::int32_t x0, std::int32_t dir, std::int32_t y1, std::int32_t y2) {
      for (std::int32_t i = 0; i < n; ++i) vgr::Line(x0 + dir * i, y1, x0 + dir * i, y2);
    };
    switch (side) {
      case bsTop:
        hLines(0, 1, 0, w - 1);
        // Two widths in leaves a gap as wide as one group: with n at 2 the lines are at 0, 1 and
        // 4, 5.
        if (dbl) hLines(2 * n, 1, lE, w - 1 - rE);
        break;
      case bsBottom:
        hLines(h - 1, -1, 0, w - 1);
        if (dbl) hLines(h - 1 - 2 * n, -1, lE, w - 1 - rE);
        break;
      case bsLeft:
        // The top and bottom run over the full width and own the corners, so the outer lines of
        // the left and right sides stay between them.
        vLines(0, 1, Width(s[bsTop]), h - 1 - Width(s[bsBottom]));
        if (dbl) vLines(2 * n, 1, tE, h - 1 - bE);
        break;
      case bsRight:
        vLines(w - 1, -1, Width(s[bsTop]), h - 1 - Width(s[bsBottom]));
        if (dbl) vLines(w - 1 - 2 * n, -1, tE, h - 1 - bE);
        break;
      case bsInnerH: {
        // Starting half the occupied width above the middle centres the whole group, both parts of
        // a double line included.
        const std::int32_t y0 = h / 2 - OccupiedWidth(b) / 2;
        hLines(y0, 1, lE, w - 1 - rE);
        if (dbl) hLines(y0 + 2 * n, 1, lE, w - 1 - rE);
        break;
      }
      default: {
        const std::int32_t x0 = w / 2 - OccupiedWidth(b) / 2;
        vLines(x0, 1, tE, h - 1 - bE);
        if (dbl) vLines(x0 + 2 * n, 1, tE, h - 1 - bE);
        break;
      }
    }
  }
}

// --- Cover ------------------------------------------------------------------------------------------------

void CDisableView::Init(const vcore::TRect& rect) {
  view::CView::Init(rect);
  // The cover itself cannot be selected.
  Options &= ~view::ofSelectable;
}

void CDisableView::PaintView() {
  // Every second point in the button face's colour, the rows alternating,
  // so the controls below show through greyed.
  vgr::SetGCWriteMode(vgr::wmCopy);
  // Row 0 gets points at x = 1, 3, 5 and row 1 at x = 0, 2, 4.
  vgr::SetGCInkColor(vcore::WindowsColor[vcore::wcBtnFace]);
  vgr::SetGCInkStyle(vgr::isDot);
  for (std::int32_t y = 0; y <= Rect.h; ++y)
    for (std::int32_t x = (y % 2 == 0) ? 1 : 0; x <= Rect.w; x += 2) vgr::Plot(x, y);
}

// --- Grid sample ----------------------------------------------------------------------------------------

CSampleGrid::CSampleGrid() {
  std::fill(std::begin(Pattern.Rows), std::end(Pattern.Rows), std::uint8_t{0});
  // No line is shown until the user of the sample fills in Lines.
  for (TGrid& g : Lines) g = TGrid{0, 0, 0};
  Options &= ~view::ofSelectable;
}

void CSampleGrid::ReceiveEvent(vcore::TEvent* event) {
  SelectOwnerOnPress(this, event);
  view::CView::ReceiveEvent(event);
}

// Paints the paper, then the major and the minor lines, so a minor line lies over a major one
// where they cross.
void CSampleGrid::PaintView() {
  const std::int32_t w = Rect.w, h = Rect.h;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperColor(PaperColor);
  vgr::SetGCPaperFColor(PaperFColor);
  vgr::SetGCPaperPattern(Pattern);
  vgr::SetGCSolidPaper(false);
  vgr::Rectangle(0, 0, w, h);
  auto ink = [](const TGrid& g) {
    vgr::SetGCInkColor(g.color);
    // The field second is used as the line's ink style.
    vgr::SetGCInkStyle(g.second);
  };
  if (Lines[glMajorH].shown) {
    ink(Lines[glMajorH]);
    vgr::Line(0, h / 2, w - 1, h / 2);
  }
  if (Lines[glMajorV].shown) {
    ink(Lines[glMajorV]);
    // The major lines cut the sample into halves and thirds: with w at 60 the vertical ones are at
    // 20 and 40.
    for (std::int32_t x : {w / 3, 2 * (w / 3)}) vgr::Line(x, 0, x, h - 1);
  }
  if (Lines[glMinorH].shown) {
    ink(Lines[glMinorH]);
    // The minor lines go through the middle of each major part: with h at 40 they are at 10 and
    // 30, on either side of the major line at 20.
    for (std::int32_t y : {h / 4, h - h / 4}) vgr::Line(0, y, w - 1, y);
  }
  if (Lines[glMinorV].shown) {
    ink(Lines[glMinorV]);
    // With w at 60 these are at 10, 30 and 50, the middles of the three thirds.
    for (std::int32_t x : {w / 6, w / 2, w - w / 6}) vgr::Line(x, 0, x, h - 1);
  }
}

}  // namespace sw_dlg
