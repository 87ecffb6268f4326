// The valve symbol (vi_valve/valve.h).
#include "vi_valve/valve.h"

#include <algorithm>

#include "qk/cp1250.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_valve {

using namespace qk::literals;
using qk::DWORD;
using qk::INT;

namespace {

// Draws a valve as two triangles that share a tip in the middle, coloured by the output state.
// Triangles supplies the points for the mode, PaintView fills them, and React asks for a repaint
// when the state changes.
const vi_emblem::TSymbolModeTable kModes{
    "mode", "Vzhled přístroje"_cz, "valve_horizontal;valve_vertical", 2, {"valve_horizontal", "valve_vertical"}};
// The names, hints and both sets of default colours are indexed by the vc constants, so their
// order must stay the same.
const char* const kNames[3] = {"border_ink", "run", "stop"};
const char* const kHints[3] = {"Inkoust pozadí"_cz, "Aktivní barva"_cz, "Neaktivní barva"_cz};
const DWORD kDefaults[3] = {0x000000, 0x00FF00, 0x0000FF};
const DWORD kBlinkDefaults[3] = {0x00007F, 0x00FFFF, 0x00FFFF};
const vi_emblem::TColorProcedure kProcedures[3] = {
    {"SetBorderColor#nnn", vcBorderInk}, {"SetRunColor#nnn", vcRun}, {"SetStopColor#nnn", vcStop}};
const vi_emblem::TSymbolClass kColors{3, kNames, kHints, kDefaults, kBlinkDefaults, kProcedures, 3};
const vi_emblem::TRunStopClass kClass{kColors, kModes, nullptr, 0, 25, 25, false, true};

}  // namespace

// For 25 x 25, mdHorizontal gives (0,0), (12,12), (0,24) and (24,0), (24,24), (12,12). For any
// other mode the arrays are left unset, so the caller must check the result before using them.
bool Triangles(DWORD mode, INT w, INT h, INT (&xs)[2][3], INT (&ys)[2][3]) {
  const INT cx = w / 2, cy = h / 2, r = w - 1, b = h - 1;
  if (mode == mdHorizontal) {
    const INT x[2][3] = {{0, cx, 0}, {r, r, cx}}, y[2][3] = {{0, cy, b}, {0, b, cy}};
    std::copy(&x[0][0], &x[0][0] + 6, &xs[0][0]);
    std::copy(&y[0][0], &y[0][0] + 6, &ys[0][0]);
    return true;
  }
  if (mode == mdVertical) {
    const INT x[2][3] = {{0, r, cx}, {cx, r, 0}}, y[2][3] = {{0, 0, cy}, {cy, b, b}};
    std::copy(&x[0][0], &x[0][0] + 6, &xs[0][0]);
    std::copy(&y[0][0], &y[0][0] + 6, &ys[0][0]);
    return true;
  }
  return false;
}

CValve::CValve() : CRunStop(kClass) {}

void CValve::PaintView() {
  PaintStart(activeColors[vcBorderInk]);
  vgr::SetGCPaperColor(activeColors[outputState ? vcRun : vcStop]);
  INT xs[2][3], ys[2][3];
  // An unknown mode ends here, after PaintStart but before any triangle is drawn.
  if (!Triangles(mode, Rect.w, Rect.h, xs, ys)) return;
  for (int t = 0; t < 2; ++t) vgr::PolygonFill(3, 0, xs[t], 0, ys[t], true);
}

// The state is remembered after the comparison, so further calls with an unchanged output cause no
// repaint.
void CValve::React() {
  if (paintedState != outputState) InvalidateView();
  paintedState = outputState;
}

namespace {

// The palette index is stored directly as the mode, so these texts follow the order mdHorizontal,
// mdVertical.
const char* const kTexts[2] = {"Ventil vodorovně"_cz, "Ventil svisle"_cz};

void SetVariant(qk_vinst::CInstrument* i, DWORD index, bool) { static_cast<CValve*>(i)->mode = index; }

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwVALVE, 2, 45, 45, 25, 25, SetVariant, kTexts};

VI_EMBLEM_MODULE_BODY(CValve)

}  // namespace vi_valve
