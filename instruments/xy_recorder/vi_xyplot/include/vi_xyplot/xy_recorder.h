// The XY recorder (class crt): on every activation it evaluates an x and a
// y expression, appends the point to a ring of 2 to 4096 entries (at most
// history - 1 points kept) and draws the polyline of the kept points in a
// plot rectangle, erasing the oldest segment when the ring is full.
// Optional axes with ticks and end labels, and two numeric displays of the
// last x and y, frame the plot. A clear condition or "Clear#" empties the
// ring; "Set#RR" adds a point directly.
//
// Ownership: the recorder owns its expressions and its two pixel arrays;
// it paints through its view's graphics context 15 (not a copy). Threads:
// the GUI thread. Errors: section errors in the caller's buffer (ReadSelf
// false); points are not validated (values outside the ranges map outside
// the plot; scaling saturates, a value that is not a number maps to the
// offset, and so does every value when the range ends are equal).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "views/vgr.h"

namespace vi_xyplot {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kMinHistory = 2;
inline constexpr DWORD kMaxHistory = 4096;
inline constexpr INT kDefaultSize = 100;
inline constexpr DWORD kLabelHigh = 31;
inline constexpr DWORD kDefaultDecPlaces = 2;
inline constexpr INT kDisplayWidth = 80;
inline constexpr INT kDisplayTextMargin = 4;
inline constexpr DWORD kGraphicsContext = 15;

// Colours, in the order of their keywords.
enum : DWORD { clF, clB, clTopShadow, clBottomShadow, clFrameF, clFrameB, clFrameText };
inline constexpr DWORD kColorCount = 7;

// Procedures.
enum : DWORD { prClear, prSet };
inline constexpr DWORD kProcedureCount = 2;

struct TDisplay {
  view::TRect Rect{-1, -1, 0, 0};
  DWORD DecPlaces = kDefaultDecPlaces;
  DWORD DecPlacesConst = qk_vinst::kLiteralConst;
  char Label[kLabelHigh + 1] = {};
  DWORD LabelConst = qk_vinst::kLiteralConst;
  bool Placed() const { return Rect.x >= 0 && Rect.y >= 0; }
};

// A value's pixel on a scale: trunc((v - from) / (to - from) * size + 0.5)
// + offset, saturated to 32 bits; the offset for a value that is not a
// number or for equal range ends.
inline INT ScaleToPixel(double v, double from, double to, INT size, INT offset) {
  const double span = to - from;
  if (!(span != 0.0) || std::isnan(v)) return offset;
  const double p = std::trunc((v - from) / span * double(size) + 0.5) + double(offset);
  if (std::isnan(p)) return offset;
  return INT(std::clamp(p, double(std::numeric_limits<INT>::min()), double(std::numeric_limits<INT>::max())));
}

class CXYRecorder : public qk_vinst::CInstrument {
 public:
  CXYRecorder();
  ~CXYRecorder() override;

  DWORD History = kMinHistory;
  DWORD HistoryConst = qk_vinst::kLiteralConst;
  DWORD Head = 0;
  DWORD Tail = 0;
  std::vector<INT> XPixels;
  std::vector<INT> YPixels;
  qk_expr::TExprTreeRecord* XExpression = nullptr;
  qk_expr::TExprTreeRecord* YExpression = nullptr;
  qk_expr::TExprTreeRecord* ClearExpression = nullptr;
  view::TRect Plot{0, 0, 0, 0};
  BYTE XAxis = 0;
  DWORD XAxisConst = qk_vinst::kLiteralConst;
  BYTE YAxis = 0;
  DWORD YAxisConst = qk_vinst::kLiteralConst;
  double RangeX1 = 0.0, RangeY1 = 0.0, RangeX2 = 100.0, RangeY2 = 100.0;
  DWORD RangeConsts[4] = {qk_vinst::kLiteralConst, qk_vinst::kLiteralConst, qk_vinst::kLiteralConst,
                          qk_vinst::kLiteralConst};
  double CurrentX = 0.0, CurrentY = 0.0;
  TDisplay XDisplay;
  TDisplay YDisplay;
  vgr::TColor Colors[kColorCount] = {};
  // The font of the displays: the context's as the section was read (the
  // axes' small font is set for them alone and taken back).
  vgr::HFONT DisplayFont = nullptr;

  void Done() override;
  void PaintView() override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void Action(DWORD reasons) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  void Clear();
  void AddPoint(double x, double y);
  // The points kept (history - 1 at most).
  DWORD Count() const { return History == 0 ? 0 : (Head + History - Tail) % History; }
  // The class defaults of the colours.
  static void DefaultColors(vgr::TColor (&colors)[kColorCount]);

 private:
  void Reset();
  bool PlotEmpty() const;
  void RefreshDisplay(const TDisplay& d, double value);
  // The kept segments up to stop that come near the segment (their boxes
  // meet), and all of them.
  void RedrawNear(INT x1, INT y1, INT x2, INT y2, DWORD stop);
  void DrawSegments();
  void PaintDisplayValue(const TDisplay& d, double value);
  bool ReadColors(DWORD high, char* err);
  void DescribeDisplay(qk_desc::CPropertiesEnumerator* e, const char* position, const char* positionHint,
                       const char* decPlaces, const char* label, const TDisplay& d);
};

qk_vinst::CInstrument* MakeXYRecorder();

}  // namespace vi_xyplot
