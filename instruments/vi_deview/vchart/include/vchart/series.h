// The series of a chart and their sample buffers. A series is one curve:
// one data element (or one element of an array data element) with its
// display description and a bounded buffer of samples in time order, one
// sample a pixel column of the time axis. Values falling on the same
// column merge into one sample (last value, minimum, maximum, sum, count),
// so a buffer never needs more samples than the plot has columns.
//
// Buffer: one contiguous block of capacity + 1 samples, moved with block
// copies. Place 0 is the summary slot (the series' last value, or the
// newest sample dropped from the front); places 1 to capacity hold
// samples 0 to capacity - 1, oldest first. Capacity is twice the requested
// size; the requested size is at least 1 and at most half the largest
// history request of the core (qk_data::kMaxMergerSamples).
// Invariants: -1 <= last index <= capacity - 1, 0 <= read position,
// cursor <= last index or -1.
//
// Ownership: a series owns its buffer; it points to its Y axis and the
// chart's time axis without owning them. The series list owns its series
// (Clear and the destructor free them). Threads: GUI thread only.
// Errors: access operations answer false rather than touch places outside
// the samples; a value not newer than the newest sample is ignored.
#pragma once

#include <cstdint>

#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/list.h"
#include "vchart_/sample.h"
#include "views/vgr.h"

namespace vchart {

class CAxis;
class CTimeAxis;

using qk::DWORD;
using qk::INT;
using vchart_::TSample;

// Modes of FindPos.
inline constexpr INT kPosAtOrBefore = 0;
inline constexpr INT kPosAtOrAfter = 1;
inline constexpr INT kPosNearest = 2;
inline constexpr INT kPosExact = 3;
// Modes of FindTime.
inline constexpr INT kTimeBefore = 0;
inline constexpr INT kTimeAfter = 1;
inline constexpr INT kTimeNearest = 2;
// Cursor states.
inline constexpr INT kCursorNone = 0;
inline constexpr INT kCursorExact = 1;
inline constexpr INT kCursorMerged = 2;
inline constexpr INT kCursorSingle = 3;

class CSeries : public vlist::CListElem {
 public:
  CSeries* AxisSuccessor = nullptr;
  CAxis* YAxis = nullptr;
  CTimeAxis* TimeAxis = nullptr;
  std::uint8_t Visible = 1;
  char Name[129] = {};
  INT ArrayIndex = 0;
  char AxisName[64] = {};
  char Description[256] = {};
  char Mask[64] = {};
  std::int32_t Color = -1;
  std::int32_t Color2 = -1;
  vgr::TPattern Pattern;
  INT LineWidth = 2;
  INT LegendMode = 1;
  INT FurtherWord = 1;
  double GapLimit = -1.0;  // days
  qk_def::TValue CurrentValue{};
  INT CursorState = kCursorNone;
  double CursorValue = 0;
  double FurtherReal = 0;
  INT CursorPixel = 0;
  TSample* Buffer = nullptr;
  INT Capacity = 0;
  INT RequestedSize = 0;
  INT Cursor = -1;
  INT LastIndex = -1;
  INT ReadPos = 0;

  CSeries();
  virtual ~CSeries();
  virtual void Done() { FreeBuffer(); }
  virtual void SetDefaults();
  virtual void CopyDescTo(CSeries& other) const;
  virtual void DropAfter(double date);
  virtual bool AppendValue(double date, double value);
  virtual bool PrependValue(double date, double value);

  void FreeBuffer();
  void Allocate(INT n);
  void Resize(INT n);
  void ResetBuffer();
  void ClearLast();
  void SetLast(double date, INT x, double value);
  void DropRead();
  void DropFirst(INT n);
  void ShiftBack(INT n);
  void TrimTo(double date);
  void SeekRead(double date);
  void ShiftPixels(INT dx);
  bool HasMergedSamples() const;

  bool AppendSample(const TSample& s);
  bool PrependSample(const TSample& s);
  // A sample for date and value: cleared, dated, placed on both axes.
  void MakeSample(double date, double value, TSample& s) const;

  bool FindPos(INT x, INT mode, INT& index) const;
  bool FindTime(double date, INT mode, INT& index) const;
  bool SeekTime(double date, INT mode);
  bool FindRange(INT x1, INT x2, INT& i1, INT& i2) const;
  bool CursorBackTo(double& date);
  bool CursorForwardTo(double& date);
  bool LatestEndUpTo(double limit, double& date) const;
  bool FirstEndFrom(double date, double& end) const;
  bool FirstEndAfter(double date, double& end) const;

  bool GetSample(INT i, TSample& s) const;
  bool GetPredecessor(INT i, TSample& s) const;
  bool GetSuccessor(INT i, TSample& s) const;
  bool CursorSample(TSample& s) const { return GetSample(Cursor, s); }
  bool CursorPredecessor(TSample& s) const { return GetPredecessor(Cursor, s); }
  bool CursorSuccessor(TSample& s) const { return GetSuccessor(Cursor, s); }
  bool CursorSamples(TSample& sample, TSample& before, TSample& after) const;
  bool SetCursor(INT i);
  bool CursorFirst();
  bool CursorLast();
  bool CursorNext();
  bool CursorX(INT& x) const;
  bool CursorSpan(INT& low, INT& high) const;
  bool CursorEndTime(double& date) const;
  bool CursorTimes(double& start, double& end) const;
  bool EndTimeAt(INT i, double& date) const;
  bool FirstEndTime(double& date) const;
  bool LastEndTime(double& date) const;
  bool ValueRangeAt(INT x, double& minimum, double& maximum) const;
  bool MinMaxBetween(double from, double to, double& minimum, double& maximum) const;

  bool Empty() const { return Buffer == nullptr || LastIndex < 0; }
  TSample& At(INT i) { return Buffer[i + 1]; }
  const TSample& At(INT i) const { return Buffer[i + 1]; }
  TSample& Summary() { return Buffer[0]; }
  const TSample& Summary() const { return Buffer[0]; }

 private:
  void ResetIndices();
  void Merge(TSample& into, const TSample& s) const;
};

class CSeriesList : public vlist::CList {
 public:
  ~CSeriesList() override;
  virtual void ResetAll();
  virtual void Refresh() {}
  virtual void Clear();
  virtual void CopyTo(CSeriesList& other);
  virtual void DropAfter(double date);
  virtual bool EarliestFirstEnd(double& date);
  virtual bool LatestFirstStart(double& date);
  virtual bool FirstTimes(double& first, double& second);
  virtual bool LatestLastEnd(double& date);
  virtual bool EarliestLastEnd(double& date);
  virtual bool LastTimes(double& first, double& second);
  virtual bool LatestSummaryTime(double& date);
  virtual bool NearestAt(INT& x);
  virtual bool AppendByName(const char* name, double date, double value);
  virtual bool PrependByName(const char* name, double date, double value);

  DWORD CountVisible();
  bool FirstVisible(CSeries*& out);
  bool NextVisible(CSeries*& out);
  bool GetAt(DWORD i, CSeries*& out);
  bool GetVisibleAt(DWORD i, CSeries*& out);
  CSeries* FindByName(const char* name);
  CSeries* FindSeries(const char* name, INT arrayIndex);
  bool ContainsSeries(const char* name, INT arrayIndex) { return FindSeries(name, arrayIndex) != nullptr; }
  INT IndexOfName(const char* name);
  INT IndexOfSeries(const CSeries* series);
  bool AddSeries(const char* name, const char* axisName);
  void AllocateAll(INT n);
  void ResizeAll(INT n);
  void SetAxes(CTimeAxis* timeAxis, CAxis* yAxis);
  void ClearBuffers();
  void ClearLastValues();
  void SetLastAll(double date, INT x, double value);
  bool AnyMerged();
  bool SeekTime(double date, INT mode);
  void CursorFirstAll();
  void CursorLastAll();
  void SeekAll(double date);
  void SeekReadAll(double date) { SeekAll(date); }
  void DropReadSamples();
  void DropFirstAll(INT n);
  void ShiftBackAll(INT n);
  void ShiftPixelsAll(INT dx);
  bool LatestEndUpTo(double limit, double& date);
  bool FirstTimeFrom(double date, double& end);
  bool FirstEndAfter(double date, double& end);
  bool ValueRangeAt(INT x, double& minimum, double& maximum);
  bool CollectAxisRanges(double from, double to);
};

inline CSeries* SeriesOf(vlist::CListElem* e) { return static_cast<CSeries*>(e); }

// Ends every series of the list (Done), frees them and empties the list.
void FreeListItems(CSeriesList& list);

}  // namespace vchart
