// The engine symbol (vi_eng/engine.h).
#include "vi_eng/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_expr/convert.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_eng {

using namespace qk::literals;
using qk::DWORD;
using qk::INT;
using vi_frame::TextHigh;

namespace {

// The words stand in the order of mdRotateLeft and mdRotateRight, because the mode is used as an
// index.
const vi_emblem::TSymbolModeTable kModes{
    "mode", "Vzhled přístroje"_cz, "rotate_left;rotate_right", 2, {"rotate_left", "rotate_right"}};
const char* const kNames[2] = {"border_paper", "run"};
const char* const kHints[2] = {"Papír pozadí"_cz, "Aktivní barva"_cz};
// Indexed by ecBorderPaper and ecRun, like the names and hints above.
const DWORD kDefaults[2] = {0xFFFFFF, 0x7F0000};
const DWORD kBlinkDefaults[2] = {0xFFFFFF, 0x0000FF};
const vi_emblem::TSymbolClass kColors{2, kNames, kHints, kDefaults, kBlinkDefaults, nullptr, 0};
// The order must match prSetMode and prReverse, by which CallOwnProcedure tells the two apart.
const vi_emblem::TOwnProcedure kProcedures[2] = {{"SetMode#n", "ModeIndex"}, {"Reverse#", ""}};
constexpr DWORD prSetMode = 0;
constexpr DWORD prReverse = 1;
const vi_emblem::TRunStopClass kClass{kColors, kModes, kProcedures, 2, 25, 25, true, true};

constexpr char kwSTEP[] = "step";
const char* const htSTEP = "Krok rotace ve stupních"_cz;

}  // namespace

// Left counts down and right counts up, with one turn added or taken off at the ends: from 5 a
// left step of 10 gives -5 and then 355. Exactly 360 is kept and draws like 0. A right step of 800
// from 0 gives 440 after one correction, and the remainder below brings it to 80.
INT NextAngle(INT angle, INT step, DWORD mode) {
  if (mode == mdRotateLeft) {
    angle -= step;
    if (angle < 0) angle += kTurn;
  } else {
    angle += step;
    if (angle > kTurn) angle -= kTurn;
  }
  // A step of more than a turn would leave the angle outside it.
  if (angle < 0 || angle > kTurn) angle = ((angle % kTurn) + kTurn) % kTurn;
  return angle;
}

void RotorPoints(INT angle, INT r, INT (&xs)[4], INT (&ys)[4]) {
  // Point k lies a quarter turn per k from the first. With r = 12 and angle 0 the points are (0,
  // 12), (12, 24), (24, 12) and (12, 0): left, bottom, right, top. A growing angle moves them
  // clockwise, since y grows downwards, which is why rotate_right adds the step.
  const double theta = double(angle) * vi_emblem::kDegreesToRadians;
  const double offsets[4] = {0.0, 1.5707963267948966, 3.141592653589793, 4.71238898038469};
  for (int k = 0; k < 4; ++k) {
    xs[k] = r - INT(std::trunc(double(r) * std::cos(theta - offsets[k])));
    ys[k] = r - INT(std::trunc(double(r) * std::sin(theta - offsets[k])));
  }
}

CEngine::CEngine() : CRunStop(kClass) { CEngine::ResetDefaults(); }

void CEngine::ResetDefaults() {
  CRunStop::ResetDefaults();
  rotorAngle = 0;
  step = kDefaultStep;
  stepFormat = qk_vinst::kLiteralConst;
}

void CEngine::NewRect(const view::TRect& rect) {
  // Both sides are raised to odd numbers before the larger is taken, so the square is odd as well:
  // 24 by 10 becomes 25 by 11 and then 25 by 25. An odd side 2r + 1 gives the rotor a middle pixel
  // at (r, r). The top left corner stays where it was.
  INT w = std::max(rect.w, kMinSide), h = std::max(rect.h, kMinSide);
  if (w % 2 == 0) ++w;
  if (h % 2 == 0) ++h;
  const INT side = std::max(w, h);
  CRunStop::NewRect({rect.x, rect.y, side, side});
}

void CEngine::PaintView() {
  PaintStart(activeColors[ecRun]);
  const INT r = Rect.w / 2;
  INT xs[4], ys[4];
  RotorPoints(rotorAngle, r, xs, ys);
  // Sector k spans point k and the next one, and the fourth closes on the first. Even sectors take
  // the run colour, odd ones the border paper.
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) % 4;
    vgr::SetGCPaperColor(activeColors[k % 2 == 0 ? ecRun : ecBorderPaper]);
    vgr::PieFill(r, r, r, r, xs[k], ys[k], xs[n], ys[n], true);
  }
}

void CEngine::React() {
  if (!outputState) return;
  // The angle moves on after the painting, so rotorAngle holds the angle for the next one.
  PaintNow();
  rotorAngle = NextAngle(rotorAngle, step, mode);
}

vi_emblem::CSymbol::TEntry CEngine::ReadClassEntry(DWORD high, char* err, const char* word) {
  if (std::strcmp(word, kwSTEP) != 0) return TEntry::NotMine;
  // The reads run in the order of the text, and the first that fails ends the entry.
  if (!ReadEqu(high, err) || !ReadInteger(high, err, true, step, stepFormat) || !ReadSemicolon(high, err))
    return TEntry::Failed;
  // The direction comes from the mode alone, so -10 is stored as 10. The lowest INT has no
  // positive counterpart and std::abs may not be given it, hence the largest value instead.
  step = step == INT(0x80000000) ? 0x7FFFFFFF : std::abs(step);
  return TEntry::Read;
}

void CEngine::DescribeClassEntries(qk_desc::CPropertiesEnumerator* e) {
  DescribeKeywordEquInteger(e, TextHigh(kwSTEP), kwSTEP, TextHigh(htSTEP), htSTEP, step != kDefaultStep, step,
                            stepFormat);
}

void CEngine::CallOwnProcedure(DWORD index, qk_def::TValue* arguments) {
  // An argument out of range is pulled to the nearest mode: 7 gives rotate right, -3 rotate left.
  // Only the mode changes here; the rotor turns the new way from the next true output.
  if (index == prSetMode)
    mode = DWORD(std::clamp(qk_expr::ValueToInt32(arguments[0]), INT(mdRotateLeft), INT(mdRotateRight)));
  else if (index == prReverse)
    mode = mode == mdRotateLeft ? mdRotateRight : mdRotateLeft;
}

namespace {

const char* const kTexts[2] = {"Motor rotující doleva"_cz, "Motor rotující doprava"_cz};

void SetVariant(qk_vinst::CInstrument* i, DWORD index, bool) { static_cast<CEngine*>(i)->mode = index; }

// The arrow's colours over a palette element.
constexpr DWORD kArrowColor = 0x0000FF;
constexpr DWORD kArrowSectorPaper = 0xFFFFFF;
constexpr DWORD kArrowSectorInk = 0x7F0000;

// The arrow over an element: a ring, then a sector and a triangle showing
// the direction.
void Overlay(DWORD index) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vi_emblem::kSolidPattern));
  vgr::SetGCPaperColor(kArrowColor);
  vgr::RingFill(22, 22, 15, 15, 7, 7, false);
  vgr::SetGCPaperColor(kArrowSectorPaper);
  vgr::SetGCInkColor(kArrowSectorInk);
  // The sector is painted over the ring, and the triangle over both, so the order matters. For
  // right the sector lies between the bottom and right points and the triangle points down; for
  // left it lies between the top and left points and the triangle points left.
  if (index == mdRotateRight) {
    vgr::PieFill(22, 22, 22, 22, 22, 45, 45, 22, true);
    vgr::SetGCPaperColor(kArrowColor);
    const INT xs[3] = {23, 44, 34}, ys[3] = {22, 22, 33};
    vgr::PolygonFill(3, 0, xs, 0, ys, false);
  } else {
    vgr::PieFill(22, 22, 22, 22, 22, 0, 0, 22, true);
    vgr::SetGCPaperColor(kArrowColor);
    const INT xs[3] = {23, 23, 12}, ys[3] = {0, 22, 12};
    vgr::PolygonFill(3, 0, xs, 0, ys, false);
  }
}

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwENGINE, 2, 45, 45, 25, 25, SetVariant, kTexts, Overlay};

VI_EMBLEM_MODULE_BODY(CEngine)

}  // namespace vi_eng
