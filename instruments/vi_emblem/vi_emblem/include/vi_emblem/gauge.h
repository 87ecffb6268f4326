// What the two level gauges share (tank, thermometer): one long-real value
// from an expression (or written by element form, element = expression,
// whose element then receives the shown value), clipped into the scale
// range, coloured by two limits, six event procedures of the application
// (OnOutput, OnOutputChanged, OnBelowLowLimit, OnAboveHighLimit,
// OnBelowRange, OnAboveRange), the colour procedure
// "SetNewValueColor#nnn", and the painting of the level: a full repaint,
// or after a value step only the band between the painted and the new
// level, shaded line by line through a one-pixel strip stretched with the
// platform's halftone stretching, or flat.
//
// A class gives its geometry: the level's y of a value, the bands it fills
// and empties, its full repaint and outline.
//
// A range whose ends are equal shows an empty level (the value is its
// start), and a value that is not a finite number is shown at the range's
// start without a range event: neither reaches a division or a
// conversion to pixels. A gauge's sides are at most kMaxGaugeSide, and it
// paints only the rows the device shows.
//
// Threads: the GUI thread. Errors: a failed event procedure stops the
// application (qk_main::RuntimeError); source errors as the skeleton's.
#pragma once

#include <cstdint>

#include "qk_expr/reference.h"
#include "vi_emblem/symbol.h"
#include "views/vgdi.h"

namespace vi_emblem {

// The colours of the gauges, in set order.
inline constexpr DWORD gcBorderInk = 0;
inline constexpr DWORD gcBorderPaper = 1;
inline constexpr DWORD gcBorderTopShadow = 2;
inline constexpr DWORD gcBorderBottomShadow = 3;
inline constexpr DWORD gcValue = 4;
inline constexpr DWORD gcLowLimit = 5;
inline constexpr DWORD gcHighLimit = 6;
inline constexpr DWORD gcTopShadow = 7;
inline constexpr DWORD gcBottomShadow = 8;
inline constexpr DWORD kGaugeColors = 9;

// content
inline constexpr DWORD cnShaded = 0;
inline constexpr DWORD cnShadedConvex = 1;
inline constexpr DWORD cnFlat = 2;

// The events, in their order.
inline constexpr DWORD evOnOutput = 0;
inline constexpr DWORD evOnOutputChanged = 1;
inline constexpr DWORD evOnBelowLowLimit = 2;
inline constexpr DWORD evOnAboveHighLimit = 3;
inline constexpr DWORD evOnBelowRange = 4;
inline constexpr DWORD evOnAboveRange = 5;
inline constexpr DWORD kGaugeEvents = 6;
inline constexpr INT kNoEvent = -1;

inline constexpr double kDefaultFrom = 0.0;
inline constexpr double kDefaultTo = 100.0;
inline constexpr double kDefaultLow = 25.0;
inline constexpr double kDefaultHigh = 75.0;
inline constexpr DWORD kDefaultPaintedColor = 0x00FF0000;
inline constexpr INT kMinGaugeSide = 6;
// The largest side a gauge takes (its painting steps through its width).
inline constexpr INT kMaxGaugeSide = 32767;
// The description's attribute word of the value entry.
inline constexpr std::uint64_t kExpressionAttributes = 0x00171FE0;

extern const TSymbolModeTable kContentModes;
extern const TSymbolClass kGaugeClass;

class CLevelGauge : public CSymbol {
 public:
  CLevelGauge(INT width, INT height);

  qk_expr::TExprTreeRecord* expression = nullptr;
  qk_expr::TExprTreeRecord* outputIndex = nullptr;
  qk_expr::TDELongHandle outputElement = qk_expr::kEmptyReference;
  DWORD content = cnShaded;
  double range_from = kDefaultFrom, range_to = kDefaultTo, low_limit = kDefaultLow, high_limit = kDefaultHigh;
  DWORD rangeFromConst = qk_vinst::kLiteralConst, rangeToConst = qk_vinst::kLiteralConst;
  DWORD lowLimitConst = qk_vinst::kLiteralConst, highLimitConst = qk_vinst::kLiteralConst;
  double value = 0.0;
  double paintedValue = 0.0;
  DWORD paintedColor = kDefaultPaintedColor;
  DWORD levelColor = 0;
  DWORD emptyColor = 0;
  BYTE colorChanged = 0;
  INT events[kGaugeEvents] = {kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent};

  void ResetDefaults() override;
  bool NeedsTiming() override { return expression != nullptr || blink != nullptr; }
  void Action(DWORD reasons) override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callProcedures) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  void PaintView() override;

  virtual void SetValue(const qk_def::TValue& v, bool setOutput, bool callReceivers, bool callProcedures);
  virtual void UpdateLevelColor();
  virtual void StorePaintedColor();
  virtual void PaintLevel(bool full);

  // The level's y of a value on a scale of length rows from top (the
  // range's end at top, its start at top + length).
  INT ScaleY(double v, INT top, INT length) const;
  // The level's y of a value.
  virtual INT LevelY(double v) const = 0;

 protected:
  TEntry ReadOwnEntry(DWORD high, char* err, const char* word) override;
  TEntry ReadElementEntry(DWORD high, char* err, const char* word) override;
  view::TRect ReadStartRect() const override;
  void EndSection(const view::TRect& rect) override;

  // The class's word ("mode" of the tank, "lines" of the thermometer).
  virtual TEntry ReadClassWord(DWORD high, char* err, const char* word) = 0;
  virtual void DescribeClassWord(qk_desc::CPropertiesEnumerator* e) = 0;
  // The rows y1 to y2 - 1 filled with the level or emptied.
  virtual void FillBand(INT y1, INT y2) = 0;
  virtual void EmptyBand(INT y1, INT y2) = 0;
  // The whole level (a full PaintLevel).
  virtual void PaintWhole() = 0;
  // PaintView's outline before the level.
  virtual void PaintOutline() {}

  bool Shaded() const { return content == cnShaded || content == cnShadedConvex; }
  DWORD PickLevelColor() const;

 private:
  void CallEvent(DWORD event, double v);
};

// The one-pixel strip of a shaded band: w wide, three horizontal gradients
// of widths w / 3, w / 3 and the rest, made for a band (the level's colours
// or the empty part's) and released with it.
class CShadingStrip {
 public:
  CShadingStrip(const CLevelGauge& gauge, bool fill);
  ~CShadingStrip();
  CShadingStrip(const CShadingStrip&) = delete;
  CShadingStrip& operator=(const CShadingStrip&) = delete;
  // Stretches the whole strip over the rectangle of the current device.
  void Stretch(INT x, INT y, INT w, INT h) const;
  // The three gradients of the strip drawn straight into a rectangle.
  static void Gradients(const CLevelGauge& gauge, bool fill, INT x, INT y, INT w, INT h);

 private:
  INT width_ = 0;
  w32::HDC dc_ = nullptr;
  w32::HBITMAP bitmap_ = nullptr;
  w32::HGDIOBJ old_ = nullptr;
  w32::HDC dest_ = nullptr;  // the current device, where the strip goes
};

}  // namespace vi_emblem
