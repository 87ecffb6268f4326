// The rounded box symbol (vi_rbox/rounded_box.h).
#include "vi_rbox/rounded_box.h"

#include <cstring>

#include "qk/cp1250.h"
#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_rbox {

using namespace qk::literals;

namespace {

constexpr char kwRADIUS[] = "radius";
const char* const htRADIUS = "Poloměr rohů zaobleného obdélníku"_cz;

}  // namespace

CRoundedBox::CRoundedBox() { CRoundedBox::ResetDefaults(); }

// The base part is reset first, then the two fields this class adds. The constructor uses the same
// path, so a new box and a reset one start with the same radius.
void CRoundedBox::ResetDefaults() {
  CShape::ResetDefaults();
  radius = kDefaultRadius;
  radiusConstant = qk_vinst::kLiteralConst;
}

// CShape sees the word first, and its Read or Failed is returned unchanged. Only a word it answers
// with NotMine is compared with "radius"; any other word stays NotMine for the caller.
vi_emblem::CSymbol::TEntry CRoundedBox::ReadOwnEntry(qk::DWORD high, char* err, const char* word) {
  const TEntry shape = CShape::ReadOwnEntry(high, err, word);
  if (shape != TEntry::NotMine || std::strcmp(word, kwRADIUS) != 0) return shape;
  // The parts are read strictly in order, equals sign, integer, semicolon, and the first failure
  // stops the chain.
  const bool ok = ReadEqu(high, err) && ReadInteger(high, err, true, radius, radiusConstant) && ReadSemicolon(high, err);
  return ok ? TEntry::Read : TEntry::Failed;
}

void CRoundedBox::DescribeOwn(qk_desc::CPropertiesEnumerator* e) {
  // The condition passed is true only for a radius other than 8.
  DescribeKeywordEquInteger(e, vi_frame::TextHigh(kwRADIUS), kwRADIUS, vi_frame::TextHigh(htRADIUS), htRADIUS,
                            radius != kDefaultRadius, radius, radiusConstant);
}

void CRoundedBox::Fill(qk::INT w, qk::INT h, bool outline) { vi_emblem::RoundedBoxFill(0, 0, w, h, radius, outline); }

void CRoundedBox::Outline(qk::INT w, qk::INT h) { vi_emblem::RoundedBox(0, 0, w, h, radius); }

namespace {

// The element index is used as the mode unchanged, so the palette's order must follow the
// numbering of the modes.
void SetVariant(qk_vinst::CInstrument* i, qk::DWORD index, bool) { static_cast<CRoundedBox*>(i)->mode = index; }

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwROUNDED_BOX, 3, 45, 45, 25, 25, SetVariant};

VI_EMBLEM_MODULE_BODY(CRoundedBox)

}  // namespace vi_rbox
