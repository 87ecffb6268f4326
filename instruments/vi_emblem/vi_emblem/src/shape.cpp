// The shared design of the shape symbols (vi_emblem/shape.h).
#include "vi_emblem/shape.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_vinst/instrument.h"

namespace vi_emblem {

using namespace qk::literals;

namespace {

// Holds what the shape symbols share: two colours, a mode word and the painting around it.
// PaintView prepares the graphics context and leaves the geometry to Fill and Outline, while
// reading and describing go through the CSymbol helpers with the tables below.
const char* const kShapeNames[kShapeColors] = {"interior", "border"};
const char* const kShapeHints[kShapeColors] = {"Barva výplně"_cz, "Barva okraje"_cz};
const DWORD kShapeDefaults[kShapeColors] = {0x00FFFF00, 0x00000000};
const DWORD kShapeBlinkDefaults[kShapeColors] = {0x000000FF, 0x0000007F};
const TColorProcedure kShapeProcedures[] = {{"SetInteriorColor#nnn", scInterior}, {"SetBorderColor#nnn", scBorder}};

}  // namespace

// ReadModeWord stores the position of the word as the mode, so the order here has to agree with
// the mode constants used in PaintView.
const TSymbolModeTable kShapeModes{
    "mode", "Vzhled přístroje"_cz, "interior_and_border;interior_only;border_only", 3,
    {"interior_and_border", "interior_only", "border_only"}};
const TSymbolClass kShapeClass{kShapeColors, kShapeNames, kShapeHints, kShapeDefaults, kShapeBlinkDefaults, kShapeProcedures, 2};

CShape::CShape() : CSymbol(kShapeClass) {
  InstrumentOptions |= qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
  InstrumentOptions &= ~qk_vinst::ioWritesOutputs;
  SystemMethods = kShapeMethods;
  Rect.w = kShapeSize;
  Rect.h = kShapeSize;
  // Points at the steady colours until Blink switches the set.
  activeColors = colors;
  CShape::ResetDefaults();
}

void CShape::ResetDefaults() {
  CSymbol::ResetDefaults();
  mode = mdInteriorAndBorder;
}

CSymbol::TEntry CShape::ReadOwnEntry(DWORD high, char* err, const char* word) {
  if (std::strcmp(word, kShapeModes.Keyword) != 0) return TEntry::NotMine;
  return ReadModeWord(high, err, kShapeModes, mode) ? TEntry::Read : TEntry::Failed;
}

void CShape::PaintView() {
  const INT w = Rect.w, h = Rect.h;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kSolidPattern));
  vgr::SetGCInkColor(activeColors[scBorder]);
  // In border-only mode the interior is not filled, so an opaque symbol needs its background
  // painted first. The other modes need it only if the shape asks for it through BackgroundAlways.
  if ((BackgroundAlways() || mode == mdBorderOnly) && TransparencyDisabled()) {
    vgr::SetGCPaperColor(kOpaqueBackground);
    vgr::Rectangle(0, 0, w, h);
  }
  // Has to follow the background, which uses the paper colour for itself.
  vgr::SetGCPaperColor(activeColors[scInterior]);
  switch (mode) {
    case mdInteriorAndBorder: Fill(w, h, true); break;
    case mdInteriorOnly: Fill(w, h, false); break;
    case mdBorderOnly: Outline(w, h); break;
    default: break;
  }
}

void CShape::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (part == kOwnPart) {
    DescribeBlink(e);
    DescribeModeWord(e, kShapeModes, mode);
    DescribeOwn(e);
  }
  DescribeColors(part, e);
}

}  // namespace vi_emblem
