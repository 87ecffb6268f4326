// The tank symbol (vi_tank::CTank): a level gauge of vi_emblem/gauge.h
// drawn as a standing vessel, tank1 with two round ends, tank2 with a
// chamfered top and a conical bottom, tank3 with a round top and a
// conical bottom; its palette page and its module initialiser.
//
// Width: at least 6 and always odd; height at least the width (tank1,
// tank3) or width / 2 + 5 (tank2).
//
// Threads: the GUI thread. Errors: as the gauge's.
#pragma once

#include "vi_emblem/gauge.h"

namespace vi_tank {

inline constexpr qk::DWORD mdTank1 = 0;
inline constexpr qk::DWORD mdTank2 = 1;
inline constexpr qk::DWORD mdTank3 = 2;
inline constexpr qk::INT kTankWidth = 50;
inline constexpr qk::INT kTankHeight = 150;
// The rows of tank2's chamfered top.
inline constexpr qk::INT kChamferRows = 4;

extern const vi_emblem::TSymbolModeTable kTankModes;

// The kind of a row of the tank's shape, and its extent (inclusive).
enum class TRowKind { RoundTop, Chamfer, Body, RoundBottom, Cone };
struct TRow {
  TRowKind Kind;
  qk::INT X1, X2;
};

class CTank : public vi_emblem::CLevelGauge {
 public:
  CTank();

  qk::DWORD mode = mdTank1;

  void ResetDefaults() override {
    CLevelGauge::ResetDefaults();
    mode = mdTank1;
  }
  void NewRect(const view::TRect& rect) override;
  qk::INT LevelY(double v) const override;
  // The row y of the shape.
  TRow RowOf(qk::INT y) const;

 protected:
  TEntry ReadClassWord(qk::DWORD high, char* err, const char* word) override;
  void DescribeClassWord(qk_desc::CPropertiesEnumerator* e) override;

  void FillBand(qk::INT y1, qk::INT y2) override { Band(y1, y2, true); }
  void EmptyBand(qk::INT y1, qk::INT y2) override { Band(y1, y2, false); }
  void PaintWhole() override;
  void PaintOutline() override;

 private:
  void Band(qk::INT y1, qk::INT y2, bool fill);
};

}  // namespace vi_tank
