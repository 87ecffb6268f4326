// The thermometer symbol (vi_therm::CThermometer): a level gauge of
// vi_emblem/gauge.h drawn as a tube over a round bulb, with scale lines
// beside the tube; its palette page and its module initialiser.
//
// With w and h its size: R = w / 2 the bulb's radius, r = w / 4 half the
// tube's width (the tube spans x = r to r + R), the scale's length
// L = h - r - w + R - trunc(sqrt(R * R - r * r)) + 1 from y = r + L (the
// range's start) up to y = r. Width: at least 6, made odd, then at most
// height / 2.
//
// Threads: the GUI thread. Errors: as the gauge's.
#pragma once

#include "vi_emblem/gauge.h"

namespace vi_therm {

inline constexpr qk::INT kThermometerWidth = 25;
inline constexpr qk::INT kThermometerHeight = 140;
inline constexpr qk::DWORD kDefaultLines = 9;
// The gap between the tube and its scale lines.
inline constexpr qk::INT kLineGap = 3;

class CThermometer : public vi_emblem::CLevelGauge {
 public:
  CThermometer();

  qk::DWORD lines = kDefaultLines;
  qk::DWORD linesConstant = qk_vinst::kLiteralConst;

  void ResetDefaults() override;
  void NewRect(const view::TRect& rect) override;
  qk::INT LevelY(double v) const override;
  qk::INT ScaleLength() const;
  // The y of scale line i.
  qk::INT LineY(qk::DWORD i) const;

 protected:
  TEntry ReadClassWord(qk::DWORD high, char* err, const char* word) override;
  void DescribeClassWord(qk_desc::CPropertiesEnumerator* e) override;
  void FillBand(qk::INT y1, qk::INT y2) override { Tube(y1, y2, true); }
  void EmptyBand(qk::INT y1, qk::INT y2) override { Tube(y1, y2, false); }
  void PaintWhole() override;

 private:
  void Tube(qk::INT y1, qk::INT y2, bool fill);
  void Bulb();
  void ScaleLines();
  void TopCap();
};

}  // namespace vi_therm
