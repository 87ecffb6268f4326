// The design the four shape symbols share (box, ellipse, rounded_box,
// triangle): an interior and a border colour in each set, the appearance
// word "mode" (interior_and_border, interior_only, border_only), the
// procedures "SetInteriorColor#nnn" and "SetBorderColor#nnn", and the
// painting that fills or outlines the class's shape in its rectangle.
// A class adds its shape and, where it has them, its own words.
//
// Threads: the GUI thread. Errors: as the symbol skeleton's.
#pragma once

#include "vi_emblem/symbol.h"

namespace vi_emblem {

// Modes of the shapes.
inline constexpr DWORD mdInteriorAndBorder = 0;
inline constexpr DWORD mdInteriorOnly = 1;
inline constexpr DWORD mdBorderOnly = 2;
// Colours of the shapes.
inline constexpr DWORD scInterior = 0;
inline constexpr DWORD scBorder = 1;
inline constexpr DWORD kShapeColors = 2;
inline constexpr INT kShapeSize = 40;
// The background a panel without transparency gets under a shape.
inline constexpr DWORD kOpaqueBackground = 0x00BFBFBF;

extern const TSymbolModeTable kShapeModes;
extern const TSymbolClass kShapeClass;

class CShape : public CSymbol {
 public:
  CShape();

  DWORD mode = mdInteriorAndBorder;

  void ResetDefaults() override;
  void PaintView() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;

 protected:
  TEntry ReadOwnEntry(DWORD high, char* err, const char* word) override;
  // Whether the grey background is painted in every mode (else only under
  // an outline).
  virtual bool BackgroundAlways() const { return true; }
  // The shape filled with paper (outlined with ink when outline), or its
  // outline alone.
  virtual void Fill(INT w, INT h, bool outline) = 0;
  virtual void Outline(INT w, INT h) = 0;
  // The class's own entries of rule 16 (after "mode").
  virtual void DescribeOwn(qk_desc::CPropertiesEnumerator*) {}
};

}  // namespace vi_emblem
