// The knee symbol (vi_knee/knee.h).
#include "vi_knee/knee.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "qk/cp1250.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_knee {

using namespace qk::literals;
using qk::DWORD;
using qk::INT;
using namespace vi_emblem;

namespace {

// Both lists keep the order of the md constants, since the index of a word is the form:
// knee_left_right_up_down is the ninth, index 8, which is mdCross.
const TSymbolModeTable kModes{"mode",
                              "Vzhled přístroje"_cz,
                              "knee_left_up;knee_left_down;knee_right_up;knee_right_down;knee_left_up_right;"
                              "knee_left_down_right;knee_left_up_down;knee_right_up_down;knee_left_right_up_down;"
                              "knee_left_up_right_round;knee_left_down_right_round;knee_left_up_down_round;"
                              "knee_right_up_down_round;knee_left_right_up_down_round",
                              kForms,
                              {"knee_left_up", "knee_left_down", "knee_right_up", "knee_right_down",
                               "knee_left_up_right", "knee_left_down_right", "knee_left_up_down",
                               "knee_right_up_down", "knee_left_right_up_down", "knee_left_up_right_round",
                               "knee_left_down_right_round", "knee_left_up_down_round", "knee_right_up_down_round",
                               "knee_left_right_up_down_round"}};
// The index of a word is the style, in the order of the cn constants; the even ones have flanges.
const TSymbolModeTable kContents{
    "content",
    "Obsažnost vzhledu přístoje"_cz,
    "shaded_flanges;shaded;line_shaded_flanges;line_shaded;flat_flanges;flat",
    kStyles,
    {"shaded_flanges", "shaded", "line_shaded_flanges", "line_shaded", "flat_flanges", "flat"}};
const TRunStopClass kClass{kFittingClass, kModes, nullptr, 0, 50, 50, false, true};

constexpr double kPi = 3.141592653589793;

// A bend of a rounded form: its corner and reverse flag.
struct TBend {
  TCorner Corner;
  // Picks the other argument for the shadow generator in the shaded styles and the other set of
  // arcs in the line styles; the flat styles ignore it.
  bool Reverse;
};

}  // namespace

CKnee::CKnee() : CRunStop(kClass) { CKnee::ResetDefaults(); }

// The four working colours need no reset, because PaintView sets them before it draws.
void CKnee::ResetDefaults() {
  CRunStop::ResetDefaults();
  content = cnShadedFlanges;
}

// The members are Top, Left, Bottom, Right, so mdLeftUp opens the first two. A rounded form has
// the ends of its square twin, and an unknown form has none, which leaves Flanges nothing to draw.
TEnds CKnee::OpenEnds(DWORD mode) {
  switch (mode) {
    case mdLeftUp: return {true, true, false, false};
    case mdLeftDown: return {false, true, true, false};
    case mdRightUp: return {true, false, false, true};
    case mdRightDown: return {false, false, true, true};
    case mdLeftUpRight:
    case mdLeftUpRightRound: return {true, true, false, true};
    case mdLeftDownRight:
    case mdLeftDownRightRound: return {false, true, true, true};
    case mdLeftUpDown:
    case mdLeftUpDownRound: return {true, true, true, false};
    case mdRightUpDown:
    case mdRightUpDownRound: return {true, false, true, true};
    case mdCross:
    case mdCrossRound: return {true, true, true, true};
    default: return {false, false, false, false};
  }
}

// --- Notation ------------------------------------------------------------------------------------

INT CKnee::X(INT k) const { return INT(std::trunc(double(Rect.w) / 8.0 * k)); }
INT CKnee::Y(INT k) const { return INT(std::trunc(double(Rect.h) / 8.0 * k)); }
// Sixteenths place the shadow lines between the eighths: X16(7) at width 60 is 26, a little before
// the middle of the pipe.
INT CKnee::X16(INT k) const { return INT(std::trunc(double(Rect.w) / 16.0 * k)); }
INT CKnee::Y16(INT k) const { return INT(std::trunc(double(Rect.h) / 16.0 * k)); }

// Gives the corner itself (cx, cy) and the point one eighth inside it on both axes (px, py), where
// the inner edges of the flanges meet. For the bottom right corner at 60 by 60 these are (60, 60)
// and (53, 53). Bends turn about the first without flanges and about the second with them.
void CKnee::Corner(TCorner corner, INT& cx, INT& cy, INT& px, INT& py) const {
  const INT w = Rect.w, h = Rect.h;
  const bool right = corner == TCorner::TopRight || corner == TCorner::BottomRight;
  const bool bottom = corner == TCorner::BottomLeft || corner == TCorner::BottomRight;
  cx = right ? w : 0;
  cy = bottom ? h : 0;
  px = right ? w - w / 8 : w / 8;
  py = bottom ? h - h / 8 : h / 8;
}

void CKnee::ShadowLine(INT x1, INT y1, INT x2, INT y2, DWORD ink) {
  // The ink stays changed afterwards, so callers put ink_ back when their last line is drawn.
  vgr::SetGCInkColor(ink);
  vgr::Line(x1, y1, x2, y2);
}

// --- Primitive 1: the shaded band -------------------------------------------------------------

void CKnee::ShadedBand(INT x, INT y, INT bw, INT bh, bool horizontal) {
  // The shading runs across the band in three parts: base to top shadow, back to base, then base
  // to bottom shadow. The last part takes the remainder of the division, so a height of 17 splits
  // into 5, 5 and 7 and no row is left out.
  if (horizontal) {
    const INT l = bh / 3;
    vgr::GradientRectangle(x, y, bw, l, base_, top_, true);
    vgr::GradientRectangle(x, y + l, bw, l, top_, base_, true);
    vgr::GradientRectangle(x, y + 2 * l, bw, bh - 2 * l, base_, bottom_, true);
  } else {
    const INT l = bw / 3;
    vgr::GradientRectangle(x, y, l, bh, base_, top_, false);
    vgr::GradientRectangle(x + l, y, l, bh, top_, base_, false);
    vgr::GradientRectangle(x + 2 * l, y, bw - 2 * l, bh, base_, bottom_, false);
  }
}

// --- Primitive 2: the flanges -------------------------------------------------------------------

void CKnee::Flanges(const TEnds& e) {
  const INT w = Rect.w, h = Rect.h;
  if (content == cnShadedFlanges) {
    // Two rounded caps, the first in the base colour and the second in the bottom shadow, to match
    // the colours at the two ends of the band that follows.
    const auto caps = [&](INT x1, INT y1, INT x2, INT y2, INT cw, INT ch) {
      vgr::SetGCPaperColor(base_);
      vgr::RoundedBoxFill(x1, y1, cw, ch, kFlangeRadius, false);
      vgr::SetGCPaperColor(bottom_);
      vgr::RoundedBoxFill(x2, y2, cw, ch, kFlangeRadius, false);
    };
    if (e.Top) {
      // The band goes over the caps and hides their inner halves, leaving the rounded outer ones.
      // At width 60 the caps cover 15 to 21 and 39 to 45, and the band 18 to 42. The other three
      // sides work the same way.
      caps(w / 4, 0, X(6) - kCapWidth, 0, kCapWidth, h / 8);
      ShadedBand(w / 4 + 3, 0, w / 2 - 6, h / 8, false);
    }
    if (e.Left) {
      caps(0, h / 4, 0, Y(6) - kCapWidth, w / 8, kCapWidth);
      ShadedBand(0, h / 4 + 3, w / 8, h / 2 - 6, true);
    }
    if (e.Bottom) {
      caps(w / 4, h - h / 8, X(6) - kCapWidth, h - h / 8, kCapWidth, h / 8);
      ShadedBand(w / 4 + 3, h - h / 8, w / 2 - 6, h / 8, false);
    }
    if (e.Right) {
      caps(w - w / 8, 2 * (h / 8), w - w / 8, Y(6) - kCapWidth, w / 8, kCapWidth);
      ShadedBand(w - w / 8, h / 4 + 3, w / 8, h / 2 - 6, true);
    }
    // The caps leave the bottom shadow as paper colour.
    vgr::SetGCPaperColor(base_);
    return;
  }
  // Past this point only the line and flat styles with flanges remain; the styles without flanges
  // draw nothing here.
  if (content != cnLineShadedFlanges && content != cnFlatFlanges) return;
  vgr::SetGCInkColor(ink_);
  vgr::SetGCPaperColor(base_);
  if (e.Top) vgr::RoundedBoxFill(w / 4, 0, w / 2, h / 8, kFlangeRadius, true);
  if (e.Left) vgr::RoundedBoxFill(0, h / 4, w / 8, h / 2, kFlangeRadius, true);
  if (e.Bottom) vgr::RoundedBoxFill(w / 4, h - h / 8, w / 2, h / 8, kFlangeRadius, true);
  if (e.Right) vgr::RoundedBoxFill(w - w / 8, h / 4, w / 8, h / 2, kFlangeRadius, true);
  // Flat flanges are finished with the box and its border.
  if (content != cnLineShadedFlanges) return;
  // Lines across each flange: two in the top shadow, two in the bottom.
  const auto across = [&](INT at, DWORD ink) {
    if (e.Top) ShadowLine(at, 1, at, h / 8 - 2, ink);
    if (e.Bottom) ShadowLine(at, h - h / 8 + 1, at, h - 2, ink);
  };
  const auto along = [&](INT at, DWORD ink) {
    if (e.Left) ShadowLine(1, at, w / 8 - 2, at, ink);
    if (e.Right) ShadowLine(w - w / 8 + 1, at, w - 2, at, ink);
  };
  // Each pair goes outwards from the edge of the pipe: at width 60 the top shadow is at 22 and 20,
  // the bottom shadow at 37 and 39.
  for (INT at : {X(3), X(3) - 2}) across(at, top_);
  for (INT at : {Y(3), Y(3) - 2}) along(at, top_);
  for (INT at : {X(5), X(5) + 2}) across(at, bottom_);
  for (INT at : {Y(5), Y(5) + 2}) along(at, bottom_);
  vgr::SetGCInkColor(ink_);
}

// --- Primitive 3: the arms ------------------------------------------------------------------------

void CKnee::Arms(const TEnds& a) {
  const INT w = Rect.w, h = Rect.h;
  // One arm: n + 1 lines, line i from outer(i) to inner(i).
  const auto arm = [&](bool vertical, INT m, auto&& ends) {
    const INT n = vertical ? w / 4 : h / 4;
    if (ShadedStyle()) shadow.Init(n, top_, base_, bottom_);
    INT prevX = 0, prevY = 0;
    for (INT i = 0; i <= n; ++i) {
      // A very small instrument can give n = 0; the single line then gets theta 0 and the division
      // is avoided.
      const double theta = n == 0 ? 0.0 : double(i) * kPi / double(n);
      INT x1, y1, x2, y2;  // from the edge to the inner end
      ends(i, theta, x1, y1, x2, y2);
      DWORD ink = base_;
      if (ShadedStyle()) {
        ink = shadow.GetColor(0);
      } else if (i == 0 || i == n) {
        // The first and last lines are the two side borders of the arm.
        ink = ink_;
      } else if (LineStyle()) {
        const INT q = m / 22;
        if (i == q - 1 || (w >= kLargeSide && (i == q + 1 || i == q + 4)))
          ink = top_;
        else if (i == n - 2)
          ink = bottom_;
      }
      vgr::SetGCInkColor(ink);
      vgr::Line(x1, y1, x2, y2);
      // Joining each inner end to the one before draws the curved outline. The shaded styles go
      // without it.
      if (!ShadedStyle() && i > 0) {
        vgr::SetGCInkColor(ink_);
        vgr::Line(prevX, prevY, x2, y2);
      }
      prevX = x2, prevY = y2;
    }
  };
  // Half a sine wave, 0 at both sides of the arm and an eighth of the side in the middle. At
  // height 60 the top arm ends at 22 on its sides and at 29 in the middle, so it reaches into the
  // straight body, which must be painted before it.
  const auto bulge = [](double theta, INT side) { return INT(std::trunc(std::sin(theta) * double(side) / 8.0)); };
  if (a.Top)
    arm(true, w, [&](INT i, double t, INT& x1, INT& y1, INT& x2, INT& y2) {
      x1 = x2 = X(3) + i, y1 = 0, y2 = Y(3) + bulge(t, h);
    });
  if (a.Bottom)
    arm(true, w, [&](INT i, double t, INT& x1, INT& y1, INT& x2, INT& y2) {
      // The mirror image of the top arm: at height 60 it ends at 37 on its sides and at 30 in the
      // middle.
      x1 = x2 = X(3) + i, y1 = h, y2 = Y(3) + h / 4 - bulge(t, h);
    });
  if (a.Left)
    arm(false, h, [&](INT i, double t, INT& x1, INT& y1, INT& x2, INT& y2) {
      y1 = y2 = Y(3) + i, x1 = 0, x2 = X(3) + bulge(t, w);
    });
  if (a.Right)
    arm(false, h, [&](INT i, double t, INT& x1, INT& y1, INT& x2, INT& y2) {
      y1 = y2 = Y(3) + i, x1 = w, x2 = X(3) + w / 4 - bulge(t, w);
    });
  vgr::SetGCInkColor(ink_);
}

// --- Primitive 4: the bend ------------------------------------------------------------------------

void CKnee::ArcSet(INT cx, INT cy, bool reverse) {
  const INT w = Rect.w, h = Rect.h;
  const bool flanges = content == cnLineShadedFlanges;
  const bool large = Large();
  // With flanges the centre has moved in by an eighth, two sixteenths, so the radius shrinks by as
  // much and the arc still meets the straight shadow line: at width 64, 8 + X16(5) = 28 = X16(7).
  const INT k = flanges ? 5 : 7;  // the sixteenths of the top-shadow arcs
  struct TArc {
    INT Rx, Ry;
  };
  std::vector<TArc> tops, bottoms;
  if (!reverse) {
    if (large)
      tops = {{X16(k), Y16(k)}, {X16(k) - 2, Y16(k) - 2}, {X16(k) + 3, Y16(k) + 3}};
    else
      tops = {{X16(k), Y16(k)}};
    // Two pixels inside the outer edge of the ring, whose radius is w / 2 with flanges and X(5)
    // without.
    bottoms = {flanges ? TArc{w / 2 - 2, h / 2 - 2} : TArc{X(5) - 2, Y(5) - 2}};
  } else {
    if (flanges)
      bottoms = {{w / 4 + 2, h / 4 + 2}};
    else
      bottoms = {large ? TArc{X(5) - 2, Y(5) - 2} : TArc{X(3) + 2, Y(3) + 2}};
    if (large)
      tops = {{X16(k), Y16(k)}, {X16(k) + 2, Y16(k) + 2}, {X16(k) - 3, Y16(k) - 3}};
    else
      tops = {{X16(k + 2), Y16(k + 2)}};
  }
  const auto draw = [&](const std::vector<TArc>& arcs, DWORD ink) {
    vgr::SetGCInkColor(ink);
    for (const TArc& a : arcs) vgr::Ellipse(cx, cy, a.Rx, a.Ry);
  };
  // The group drawn last stays on top where arcs share pixels, as can happen at small sizes.
  if (!reverse) {
    draw(tops, top_);
    draw(bottoms, bottom_);
  } else {
    draw(bottoms, bottom_);
    draw(tops, top_);
  }
  vgr::SetGCInkColor(ink_);
}

// The flags let a rounded form paint in two passes: ringOnly for every bend first, then arcsOnly,
// so that the ring of one bend cannot cover the shadow arcs of another. A single elbow does both
// in one call. The shaded styles return early and use none of the three flags, only corner and
// reverse.
void CKnee::Bend(TCorner corner, bool reverse, bool ringBorder, bool ringOnly, bool arcsOnly) {
  const INT w = Rect.w, h = Rect.h;
  INT cx, cy, px, py;
  Corner(corner, cx, cy, px, py);
  if (ShadedStyle()) {
    const bool flanges = content == cnShadedFlanges;
    // Both variants bring the pipe out at the same place. At width 64 the radii with flanges are
    // 16 to 32 about x = 8, without them 24 to 40 about x = 0, and either way the mouth spans 24
    // to 40.
    const INT ox = flanges ? px : cx, oy = flanges ? py : cy;
    // The loop steps along the longer side, so neither radius jumps by more than about a pixel.
    // The other radius is scaled from it: at 80 by 40, r = 30 gives rx = 30 and ry = 15.
    const bool wide = w >= h;
    const INT inner = wide ? (flanges ? X(2) : X(3)) : (flanges ? Y(2) : Y(3));
    const INT outer = wide ? (flanges ? X(4) : X(5)) : (flanges ? Y(4) : Y(5));
    shadow.Init(wide ? w / 4 + 1 : h / 4 + 1, top_, base_, bottom_);
    for (INT r = inner; r <= outer; ++r) {
      vgr::SetGCInkColor(shadow.GetColor(reverse ? 1 : 0));
      const INT other = wide ? INT(std::trunc(double(h) / double(w) * r)) : INT(std::trunc(double(w) / double(h) * r));
      const INT rx = wide ? r : other, ry = wide ? other : r;
      // Neighbouring ellipses can leave single pixels open between them. A second copy, one pixel
      // off along the longer side, fills such gaps and is drawn first so that the true one lies on
      // top.
      vgr::Ellipse(wide ? ox - 1 : ox, wide ? oy : oy - 1, rx, ry);
      vgr::Ellipse(ox, oy, rx, ry);
    }
    vgr::SetGCInkColor(ink_);
    return;
  }
  const bool flanges = content == cnLineShadedFlanges || content == cnFlatFlanges;
  const INT ox = flanges ? px : cx, oy = flanges ? py : cy;
  if (!arcsOnly) {
    vgr::SetGCInkColor(ink_);
    vgr::SetGCPaperColor(base_);
    // The ring can run on past its centre point towards the edge of the instrument; Flanges is
    // painted later and covers those ends.
    if (flanges)
      vgr::RingFill(ox, oy, w / 2, h / 2, w / 4, h / 4, ringBorder);
    else
      vgr::RingFill(ox, oy, X(5), Y(5), X(3), Y(3), ringBorder);
  }
  if (!ringOnly && LineStyle()) ArcSet(ox, oy, reverse);
}

// --- Primitive 5: the straight body ---------------------------------------------------------------

void CKnee::StraightBody(bool horizontal) {
  const INT w = Rect.w, h = Rect.h;
  vgr::SetGCPaperColor(base_);
  vgr::SetGCInkColor(ink_);
  if (horizontal) {
    // Only the two long sides get a border line. The short sides are the open ends of the pipe, or
    // lie under flanges.
    vgr::Rectangle(0, Y(3), w, Y(5) - Y(3));
    vgr::Line(0, Y(3), w, Y(3));
    vgr::Line(0, Y(5), w, Y(5));
    if (!LineStyle()) return;
    // At height 60 the bottom shadow is at 35 and the top shadow at 26, joined at 24 and 29 when
    // both sides are at least 48. PaintRunRound draws its runs at matching places.
    ShadowLine(0, Y(5) - 2, w, Y(5) - 2, bottom_);
    ShadowLine(0, Y16(7), w, Y16(7), top_);
    if (Large())
      for (INT y : {Y16(7) - 2, Y16(7) + 3}) ShadowLine(0, y, w, y, top_);
  } else {
    vgr::Rectangle(X(3), 0, X(5) - X(3), h);
    vgr::Line(X(3), 0, X(3), h);
    vgr::Line(X(5), 0, X(5), h);
    if (!LineStyle()) return;
    ShadowLine(X(5) - 2, 0, X(5) - 2, h, bottom_);
    ShadowLine(X16(7), 0, X16(7), h, top_);
    if (Large())
      for (INT x : {X16(7) - 2, X16(7) + 3}) ShadowLine(x, 0, x, h, top_);
  }
  vgr::SetGCInkColor(ink_);
}

// --- The forms ------------------------------------------------------------------------------------

void CKnee::PaintRunStraight(DWORD form) {
  const INT w = Rect.w, h = Rect.h;
  // The cross counts as a horizontal run with arms up and down.
  const bool horizontal = form == mdLeftUpRight || form == mdLeftDownRight || form == mdCross;
  if (ShadedStyle()) {
    if (horizontal)
      ShadedBand(0, Y(3), w, form == mdCross ? h / 4 + 2 : h / 4, true);
    else
      ShadedBand(X(3), 0, w / 4, h, false);
  } else {
    // The body comes before the arms, whose curved ends must lie on top of it.
    StraightBody(horizontal);
  }
  TEnds arms{false, false, false, false};
  switch (form) {
    case mdLeftUpRight: arms.Top = true; break;
    case mdLeftDownRight: arms.Bottom = true; break;
    case mdLeftUpDown: arms.Left = true; break;
    case mdRightUpDown: arms.Right = true; break;
    // PaintView sends only forms 4 to 8 here, so this is the cross.
    default: arms.Top = arms.Bottom = true; break;
  }
  Arms(arms);
}

void CKnee::PaintRunRound(DWORD form) {
  const INT w = Rect.w, h = Rect.h;
  const bool shaded = ShadedStyle(), lines = LineStyle();
  const bool flat = content == cnFlat, flatFlanges = content == cnFlatFlanges;
  // Draws the inner edges of the bends for the flat styles, whose rings are filled without a
  // border. The centre and radii are those of the ring in Bend.
  const auto innerEllipses = [&](std::initializer_list<TBend> bends) {
    vgr::SetGCInkColor(ink_);
    for (const TBend& b : bends) {
      INT cx, cy, px, py;
      Corner(b.Corner, cx, cy, px, py);
      if (flatFlanges)
        vgr::Ellipse(px, py, w / 4, h / 4);
      else
        vgr::Ellipse(cx, cy, X(3), Y(3));
    }
  };
  if (form == mdCrossRound) {
    const std::initializer_list<TBend> bends = {{TCorner::BottomLeft, false},
                                                {TCorner::TopLeft, false},
                                                {TCorner::BottomRight, true},
                                                {TCorner::TopRight, true}};
    vgr::SetGCPaperColor(base_);
    // The four rings do not reach the middle: at 64 by 64 without flanges the centre is about 45
    // from each corner, but the outer radius is 40. This square fills the hole and goes two pixels
    // beyond the pipe on each side, so that the rings overlap it.
    vgr::Rectangle(X(3) - 2, Y(3) - 2, w / 4 + 4, h / 4 + 4);
    if (shaded) {
      for (const TBend& b : bends) Bend(b.Corner, b.Reverse, true, false, false);
      return;
    }
    // All rings come before any arcs, as each ring would otherwise cover arcs already drawn. Only
    // the line styles give the rings a border.
    for (const TBend& b : bends) Bend(b.Corner, b.Reverse, lines, true, false);
    if (lines)
      for (const TBend& b : bends) Bend(b.Corner, b.Reverse, false, false, true);
    if (flat || flatFlanges) innerEllipses(bends);
    return;
  }
  // Modes 9 to 12: the bends in the shaded and in the other styles.
  TBend bends[2];
  // In the two vertical forms the reverse flag depends on the style. Shaded bends use false for
  // the upper corner and true for the lower one, while line bends use one value for both: false on
  // the left, true on the right.
  switch (form) {
    case mdLeftUpRightRound:
      bends[0] = {TCorner::TopLeft, false}, bends[1] = {TCorner::TopRight, true};
      break;
    case mdLeftDownRightRound:
      bends[0] = {TCorner::BottomLeft, false}, bends[1] = {TCorner::BottomRight, true};
      break;
    case mdLeftUpDownRound:
      bends[0] = {TCorner::TopLeft, false}, bends[1] = {TCorner::BottomLeft, shaded};
      break;
    default:
      bends[0] = {TCorner::TopRight, !shaded}, bends[1] = {TCorner::BottomRight, true};
      break;
  }
  const bool horizontal = form == mdLeftUpRightRound || form == mdLeftDownRightRound;
  if (shaded) {
    // The bends come first and the straight band then covers the parts of them that lie in the
    // run, leaving the rounded joints beside it.
    for (const TBend& b : bends) Bend(b.Corner, b.Reverse, true, false, false);
    if (horizontal)
      ShadedBand(0, Y(3), w, h / 4 + 2, true);
    else
      ShadedBand(form == mdLeftUpDownRound ? X(3) : X(3) - 1, 0, w / 4 + 2, h, false);
    return;
  }
  // Rings first and arcs second, as for the cross.
  for (const TBend& b : bends) Bend(b.Corner, b.Reverse, lines, true, false);
  if (lines)
    for (const TBend& b : bends) Bend(b.Corner, b.Reverse, true, false, true);
  // The run and its edge away from the branch.
  vgr::SetGCPaperColor(base_);
  vgr::SetGCInkColor(ink_);
  // The rectangle hides the parts of the rings inside the run, together with their arcs, so the
  // shadow lines are drawn anew at the end. The side towards the branch gets no straight line,
  // because the curved edges of the bends form it.
  switch (form) {
    case mdLeftUpRightRound:
      vgr::Rectangle(0, Y(3) + 1, w, h / 4);
      vgr::Line(0, Y(3) + h / 4 + 1, w, Y(3) + h / 4 + 1);
      break;
    case mdLeftDownRightRound:
      vgr::Rectangle(0, Y(3), w, h / 4);
      vgr::Line(0, Y(3), w, Y(3));
      break;
    case mdLeftUpDownRound:
      vgr::Rectangle(X(3) + 1, 0, w / 4, h);
      vgr::Line(X(3) + w / 4 + 1, 0, X(3) + w / 4 + 1, h);
      break;
    default:
      vgr::Rectangle(X(3), 0, w / 4, h);
      vgr::Line(X(3), 0, X(3), h);
      break;
  }
  // A small patch closes the seam where the two bends meet at the run. For
  // knee_left_up_right_round at 60 by 60 the outer arcs reach about x = 29.7 and x = 30.3 at y =
  // 22, and the patch starts at (28, 20) with a side of 4.
  if (flat) {
    vgr::SetGCPaperColor(base_);
    switch (form) {
      case mdLeftUpRightRound: vgr::Rectangle(w / 2 - 2, Y(3) - 2, 4, 4); break;
      case mdLeftDownRightRound: vgr::Rectangle(w / 2 - 3, Y(5) - 2, 6, 4); break;
      case mdLeftUpDownRound: vgr::Rectangle(X(3) - 1, h / 2 - 2, 4, 4); break;
      default: vgr::Rectangle(X(5) - 1, h / 2 - 3, 4, 6); break;
    }
  }
  // The inner edges come last so that neither the run nor the patch can paint over them.
  if (flat || flatFlanges) innerEllipses({bends[0], bends[1]});
  if (!lines) return;
  // The straight body's shadow lines across the whole run.
  if (horizontal) {
    // The run of mdLeftUpRightRound was painted one pixel lower, so its bottom shadow is lower
    // too: 36 instead of 35 at height 60.
    const INT b = form == mdLeftUpRightRound ? Y(5) - 1 : Y(5) - 2;
    ShadowLine(0, b, w, b, bottom_);
    ShadowLine(0, Y16(7), w, Y16(7), top_);
    if (Large())
      for (INT y : {Y16(7) - 2, Y16(7) + 3}) ShadowLine(0, y, w, y, top_);
  } else {
    ShadowLine(X(5) - 2, 0, X(5) - 2, h, bottom_);
    ShadowLine(X16(7), 0, X16(7), h, top_);
    if (Large())
      for (INT x : {X16(7) - 2, X16(7) + 3}) ShadowLine(x, 0, x, h, top_);
  }
  vgr::SetGCInkColor(ink_);
}

// Sets the four colours from the output state before anything is drawn. The primitives read them
// from the fields, so they have to be current before a primitive is called.
void CKnee::PaintView() {
  const DWORD* c = activeColors;
  ink_ = c[rcBorderInk];
  base_ = c[outputState ? rcRun : rcStop];
  top_ = c[outputState ? rcRunTopShadow : rcStopTopShadow];
  bottom_ = c[outputState ? rcRunBottomShadow : rcStopBottomShadow];
  PaintStart(ink_);
  vgr::SetGCPaperColor(base_);
  // An unknown form or style ends here; this also keeps the index into kElbows and the form
  // switches within their ranges.
  if (mode >= kForms || content >= kStyles) return;
  // The choice rests on the order of the form numbers: 0 to 3 are elbows, 4 to 8 have square
  // joints, 9 to 13 rounded ones. kElbows is indexed by the form, so mdLeftDown, 1, takes the
  // bottom left corner.
  if (mode <= mdRightDown) {
    static constexpr TBend kElbows[4] = {{TCorner::TopLeft, false},
                                         {TCorner::BottomLeft, false},
                                         {TCorner::TopRight, true},
                                         {TCorner::BottomRight, true}};
    Bend(kElbows[mode].Corner, kElbows[mode].Reverse, true, false, false);
  } else if (mode <= mdCross) {
    PaintRunStraight(mode);
  } else {
    PaintRunRound(mode);
  }
  // The flanges come last because they cover the ends of the pipe at the edges.
  Flanges(OpenEnds(mode));
}

void CKnee::React() {
  // Repainting is asked for only when the output differs from the last one seen; an unchanged
  // output costs nothing.
  if (paintedState != outputState) InvalidateView();
  paintedState = outputState;
}

// --- Reading and describing -----------------------------------------------------------------------

CSymbol::TEntry CKnee::ReadClassEntry(DWORD high, char* err, const char* word) {
  // Any other word is handed back as not belonging to this class.
  if (std::strcmp(word, kContents.Keyword) != 0) return TEntry::NotMine;
  return ReadModeWord(high, err, kContents, content) ? TEntry::Read : TEntry::Failed;
}

void CKnee::DescribeClassEntries(qk_desc::CPropertiesEnumerator* e) { DescribeModeWord(e, kContents, content); }

namespace {

void SetVariant(qk_vinst::CInstrument* i, DWORD index, bool) {
  auto* k = static_cast<CKnee*>(i);
  // The palette runs through all forms of one style before the next: index 30 is form 2 in style
  // 2, and the last one, 83, is form 13 in style 5. The table below must therefore hold kForms *
  // kStyles elements.
  k->mode = index % kForms;
  k->content = index / kForms;
}

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwKNEE, kForms * kStyles, 60, 60, 60, 60, SetVariant};

VI_EMBLEM_MODULE_BODY(CKnee)

}  // namespace vi_knee
