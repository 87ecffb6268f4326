// The triangle symbol (vi_trian/triangle.h).
#include "vi_trian/triangle.h"

#include <cstring>

#include "qk/cp1250.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_trian {

using namespace qk::literals;

// Draws a triangle that can point in four directions and reads, describes and presets that
// direction. Vertices turns side_mode and the size into three points, and both Fill and Outline
// take them from there, so the filled shape and its border coincide. The words in this table stand
// in the order of the sm constants.
const vi_emblem::TSymbolModeTable kSideModes{
    "side_mode", "Natočení trojúhelníku"_cz, "down;left;up;right", 4, {"down", "left", "up", "right"}};

// The first two points are the ends of the base and the third is the tip. For 45 x 45, smDown
// gives (0,44), (44,44) and (22,0). An unknown mode is drawn as smDown.
void Vertices(qk::DWORD sideMode, qk::INT w, qk::INT h, qk::INT (&xs)[3], qk::INT (&ys)[3]) {
  const qk::INT r = w - 1, b = h - 1;
  switch (sideMode) {
    case smLeft: xs[0] = 0, ys[0] = 0, xs[1] = 0, ys[1] = b, xs[2] = r, ys[2] = h / 2; break;
    case smUp: xs[0] = 0, ys[0] = 0, xs[1] = r, ys[1] = 0, xs[2] = w / 2, ys[2] = b; break;
    case smRight: xs[0] = r, ys[0] = 0, xs[1] = r, ys[1] = b, xs[2] = 0, ys[2] = h / 2; break;
    default: xs[0] = 0, ys[0] = b, xs[1] = r, ys[1] = b, xs[2] = w / 2, ys[2] = 0; break;
  }
}

CTriangle::CTriangle() { CTriangle::ResetDefaults(); }

void CTriangle::ResetDefaults() {
  CShape::ResetDefaults();
  side_mode = smDown;
}

vi_emblem::CSymbol::TEntry CTriangle::ReadOwnEntry(qk::DWORD high, char* err, const char* word) {
  // The base class sees the word first, and side_mode is tried only if it answers NotMine.
  const TEntry shape = CShape::ReadOwnEntry(high, err, word);
  if (shape != TEntry::NotMine || std::strcmp(word, kSideModes.Keyword) != 0) return shape;
  return ReadModeWord(high, err, kSideModes, side_mode) ? TEntry::Read : TEntry::Failed;
}

void CTriangle::DescribeOwn(qk_desc::CPropertiesEnumerator* e) { DescribeModeWord(e, kSideModes, side_mode); }

void CTriangle::Fill(qk::INT w, qk::INT h, bool outline) {
  qk::INT xs[3], ys[3];
  Vertices(side_mode, w, h, xs, ys);
  vgr::PolygonFill(3, 0, xs, 0, ys, outline);
}

void CTriangle::Outline(qk::INT w, qk::INT h) {
  qk::INT xs[3], ys[3];
  Vertices(side_mode, w, h, xs, ys);
  vi_emblem::Polygon(3, xs, ys);
}

namespace {

void SetVariant(qk_vinst::CInstrument* i, qk::DWORD index, bool) {
  auto* t = static_cast<CTriangle*>(i);
  // The direction changes fastest: index 6 gives mode 1 and side_mode 2, which is smUp.
  t->mode = index / 4;
  t->side_mode = index % 4;
}

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwTRIANGLE, 12, 45, 45, 25, 25, SetVariant};

VI_EMBLEM_MODULE_BODY(CTriangle)

}  // namespace vi_trian
