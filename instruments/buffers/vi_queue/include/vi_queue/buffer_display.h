// The buffer display (class buffer_display): the contents of one buffer
// element drawn as a min/max envelope, every pixel column showing the
// lowest and the highest sample that falls into it, scaled between
// range_from and range_to. On request it also computes the minimum,
// maximum and average of the shown samples, writes them to real elements
// and draws them as horizontal lines. Painting is incremental: a step
// takes away the points of the previous step (restoring the background,
// grid included) and plots the new ones, so its picture is the one a full
// paint gives; a display 10,000 pixels wide or wider keeps no points and
// repaints fully.
//
// Ownership: the display owns its expressions, its point store and its
// graphics context (a copy of the runtime's context 15); the buffer block
// is the element's. Threads: the GUI thread. Errors: section errors in the
// caller's buffer (ReadSelf false); an input that holds no buffer stops the
// application ("Vstupní element není buffer").
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "views/vgr.h"

namespace vi_queue {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr INT kDefaultRangeFrom = 0;
inline constexpr INT kDefaultRangeTo = 4096;
inline constexpr INT kDefaultFrame = 2;
inline constexpr INT kDefaultWidth = 200;
inline constexpr INT kDefaultHeight = 100;
inline constexpr INT kNoStoreWidth = 10000;
inline constexpr DWORD kDefaultShow = 3;
// 10-bit fixed point of the column stepping.
inline constexpr int kFixedShift = 10;
inline constexpr std::int64_t kFixedOne = 1 << kFixedShift;
inline constexpr std::int64_t kFixedHalf = kFixedOne / 2;

// Show bits.
enum : DWORD { shLowEnvelope, shHighEnvelope, shMinimum, shMaximum, shAverage };
inline constexpr DWORD kShowItems = 5;
// Statistics.
enum : DWORD { stMinimum, stMaximum, stAverage };
inline constexpr DWORD kStatistics = 3;
// Colours, in the order of their keywords.
enum : DWORD { clPaper, clInk, clTopShadow, clBottomShadow, clMinimum, clMaximum, clAverage, clGrid };
inline constexpr DWORD kColorCount = 8;
// Procedures.
enum : DWORD { prSetRangeFrom, prSetRangeTo, prSetFirstSample, prSetLastSample, prSetShowAllSamples, prPaintBuffer };
inline constexpr DWORD kProcedureCount = 6;

struct TColumnPoint {
  INT X = 0;
  INT LowY = 0;
  INT HighY = 0;
};

// The screen position of a sample value within h2 pixels (the position
// rule by element type), saturated; span is range_to - range_from + 1.
inline INT SamplePosition(DWORD elemType, double realValue, std::int64_t intValue, INT rangeFrom, std::int64_t span, INT h2) {
  if (span <= 0 || h2 <= 0) return 0;
  double p = 0.0;
  switch (elemType) {
    case qk_def::vtBoolean:
      p = double(DWORD(DWORD(intValue) * DWORD(h2)) / DWORD(span));
      break;
    case qk_def::vtCard8:
      p = double(DWORD(DWORD(DWORD(intValue) - (DWORD(rangeFrom) & 0xFF)) * DWORD(h2)) / DWORD(span));
      break;
    case qk_def::vtCard16:
      p = double(DWORD(DWORD(DWORD(intValue) - (DWORD(rangeFrom) & 0xFFFF)) * DWORD(h2)) / DWORD(span));
      break;
    case qk_def::vtCard32:
      p = std::trunc(double(DWORD(DWORD(intValue) - DWORD(rangeFrom))) * h2 / double(span));
      break;
    case qk_def::vtInt8:
      p = double((intValue - std::int8_t(rangeFrom)) * h2 / span);
      break;
    case qk_def::vtInt16:
      p = double((intValue - std::int16_t(rangeFrom)) * h2 / span);
      break;
    case qk_def::vtInt32:
      p = std::trunc(double(std::int32_t(std::uint32_t(intValue) - std::uint32_t(rangeFrom))) * h2 / double(span));
      break;
    default:
      p = std::trunc((realValue - rangeFrom) * h2 / double(span));
      break;
  }
  // Within the inner area: a value beyond the scale stands at its edge.
  if (std::isnan(p)) return 0;
  return INT(std::clamp(p, 0.0, double(h2 - 1)));
}

class CBufferDisplay : public qk_vinst::CInstrument {
 public:
  CBufferDisplay();
  ~CBufferDisplay() override;

  qk_expr::TDELongHandle Input = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle Outputs[kStatistics] = {qk_expr::kEmptyReference, qk_expr::kEmptyReference,
                                                 qk_expr::kEmptyReference};
  qk_expr::TExprTreeRecord* OutputIndexes[kStatistics] = {};
  qk_expr::TExprTreeRecord* BlinkExpression = nullptr;
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  INT RangeFrom = kDefaultRangeFrom;
  INT RangeTo = kDefaultRangeTo;
  std::int64_t Span = std::int64_t(kDefaultRangeTo) - kDefaultRangeFrom + 1;
  INT Frame = kDefaultFrame;
  DWORD FrameConst = qk_vinst::kLiteralConst;
  BYTE Sunken = 0;
  DWORD VGrid = 0, HGrid = 0;
  DWORD VGridConst = qk_vinst::kLiteralConst, HGridConst = qk_vinst::kLiteralConst;
  BYTE Show[kShowItems] = {1, 1, 0, 0, 0};
  BYTE ShowAllSamples = 1;
  INT FirstSample = 0, LastSample = 0;
  qk_expr::TExprTreeRecord* RangeFromExpression = nullptr;
  qk_expr::TExprTreeRecord* RangeToExpression = nullptr;
  qk_expr::TExprTreeRecord* ShowAllExpression = nullptr;
  qk_expr::TExprTreeRecord* FirstSampleExpression = nullptr;
  qk_expr::TExprTreeRecord* LastSampleExpression = nullptr;
  void* Block = nullptr;
  DWORD ElemSize = 0;
  DWORD ElemType = 0;
  std::vector<TColumnPoint> Points;
  DWORD StoreCapacity = 0;
  DWORD PreviousPoints = 0;
  qk_def::TValue Statistics[kStatistics] = {};
  BYTE Wanted[kStatistics] = {};
  BYTE StatisticsNeeded = 0;
  INT LineY[kStatistics] = {};
  BYTE LineDrawn[kStatistics] = {};
  vgr::TColor Colors[kColorCount] = {};
  vgr::TColor BlinkColors[kColorCount] = {};
  vgr::TColor* CurrentColors = Colors;
  DWORD ShowBits = kDefaultShow;
  BYTE Painting = 0, Measuring = 0, FullPending = 1, Painted = 0, Incremental = 0;

  void Done() override;
  void PaintWindow(const view::TRect& area) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  void SetRangeFrom(double x);
  void SetRangeTo(double x);
  // Reads the input and, for a block that exists, holds samples and is
  // not being written, refreshes; false when the input holds no buffer.
  bool ReadInput(bool writeStatistics);
  void Refresh();
  static void DefaultColors(vgr::TColor (&normal)[kColorCount], vgr::TColor (&blink)[kColorCount]);

 private:
  void Reset();
  void ApplyColors();
  void Grid();
  void RestoreBackground(INT x, INT y);
  bool OnGrid(INT x, INT y) const;
  void StatisticLines(INT h2, INT xmax);
  void FailRuntime(const char* text);
  bool ReadColorSet(DWORD high, char* err, vgr::TColor* set, const char* endWord);
  bool ReadShow(DWORD high, char* err);
  std::vector<INT> gridX_, gridY_;
  qk_expr::TExprTreeRecord* inputIndex_ = nullptr;
  // Whether this step's columns replace the previous step's one by one.
  bool SameColumns(const class CBufferBlock& block);
  bool keepColumns_ = false;
  DWORD previousSamples_ = 0;
  INT previousWidth_ = 0;
};

qk_vinst::CInstrument* MakeBufferDisplay();

}  // namespace vi_queue
