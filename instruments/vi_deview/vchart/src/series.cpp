// The series, their sample buffers and the series list.
#include "vchart/series.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "qk_data/merger.h"
#include "vchart/axis.h"
#include "vchart/timeaxis.h"
#include "vchtool/chtool.h"

namespace vchart {

using vchart_::kNoPixel;

namespace {

// The largest requested size: twice it still fits the largest history
// request of the core.
constexpr INT kMaxRequestedSize = INT(qk_data::kMaxMergerSamples / 2);

// Zero and negative sizes become 1, so a buffer made by Allocate has room for at least two
// samples.
INT Bounded(INT n) { return std::clamp(n, 1, kMaxRequestedSize); }

// A fresh place for a sample that takes one value.
void Fill(TSample& place, const TSample& s) {
  place.X = s.X;
  place.Y = place.LowY = place.HighY = s.Y;
  // Only Start of the incoming sample is read: a fresh place covers a single moment until a merge
  // moves one of its ends.
  place.Start = place.End = s.Start;
  place.Value = place.Minimum = place.Maximum = place.Sum = s.Value;
  place.Count = 1;
}

}  // namespace

// --- One series --------------------------------------------------------------------

CSeries::CSeries() { SetDefaults(); }

// The series owns its buffer and CurrentValue. The axes are only pointed to and are not deleted
// here.
CSeries::~CSeries() {
  delete[] Buffer;
  qk_def::DoneValue(&CurrentValue);
}

// LastIndex -1 means that no sample is stored, and Cursor -1 that none is selected. ReadPos is the
// index of the first unread sample, so 0 leaves everything unread.
void CSeries::ResetIndices() {
  Cursor = -1;
  LastIndex = -1;
  ReadPos = 0;
}

// Runs from the constructor too, so Buffer must already be null or point to an owned block when
// the delete below is reached. All samples are lost; a new Allocate or Resize is needed before
// values can be appended.
void CSeries::SetDefaults() {
  Visible = 1;
  Name[0] = 0;
  ArrayIndex = 0;
  AxisName[0] = Description[0] = Mask[0] = 0;
  Color = -1;
  Color2 = -1;
  LineWidth = 2;
  LegendMode = 1;
  FurtherWord = 1;
  GapLimit = -1.0;
  qk_def::InitValue(&CurrentValue);
  CursorState = kCursorNone;
  FurtherReal = 0;
  CursorPixel = 0;
  delete[] Buffer;
  Buffer = nullptr;
  Capacity = 0;
  RequestedSize = 0;
  ResetIndices();
}

// Copies only the description. Buffer, sample indices and axes of the target stay as they are, so
// the two series never share a block.
void CSeries::CopyDescTo(CSeries& o) const {
  vchtool::SetText(o.Name, Name);
  vchtool::SetText(o.Description, Description);
  vchtool::SetText(o.AxisName, AxisName);
  o.LegendMode = LegendMode;
  o.Pattern = Pattern;
  o.Color = Color;
  o.Color2 = Color2;
  o.LineWidth = LineWidth;
  o.FurtherWord = FurtherWord;
  o.GapLimit = GapLimit;
  o.CursorState = CursorState;
  o.FurtherReal = FurtherReal;
  o.CursorPixel = CursorPixel;
}

// The value axis is let go along with the samples, so it must be set again before new values can
// get a Y position.
void CSeries::FreeBuffer() {
  delete[] Buffer;
  Buffer = nullptr;
  Capacity = 0;
  YAxis = nullptr;
  ResetIndices();
}

// Makes room for twice the requested samples plus one summary slot, which holds the sample just
// before At(0). A request for 5 gives a Capacity of 10 and a block of 11. Earlier samples are
// discarded; Resize is the call that keeps them.
void CSeries::Allocate(INT n) {
  delete[] Buffer;
  RequestedSize = Bounded(n);
  Capacity = 2 * RequestedSize;
  Buffer = new TSample[std::size_t(Capacity) + 1]();
  // The summary slot is empty at first, and kNoPixel marks it as having no place on the chart;
  // ShiftPixels tests for this mark.
  Summary().X = Summary().Y = kNoPixel;
  ResetIndices();
}

// Changes the room while keeping the newest samples. Zero or negative sizes are ignored here,
// whereas Allocate raises them to 1.
void CSeries::Resize(INT n) {
  if (n <= 0) return;
  n = Bounded(n);
  if (n == RequestedSize && Buffer != nullptr) return;
  if (Buffer == nullptr) {
    Allocate(n);
    return;
  }
  const INT capacity = 2 * n;
  // Samples that no longer fit must leave from the old end before the copy. With 10 samples and a
  // new capacity of 6, k is 4: sample 3 becomes the summary, samples 4 to 9 move to 0 to 5, and
  // LastIndex becomes 5.
  if (capacity < Capacity && LastIndex >= capacity) {
    const INT k = LastIndex - capacity + 1;
    // The summary has to be taken before the move overwrites the sample.
    Summary() = At(k - 1);
    std::memmove(&At(0), &At(k), sizeof(TSample) * std::size_t(capacity));
    LastIndex = capacity - 1;
    // Indices follow their samples: with k at 4, a cursor at 7 goes to 3, while a cursor at 2
    // loses its sample and becomes -1. A read position among the dropped samples becomes 0.
    ReadPos = std::max(0, ReadPos - k);
    Cursor = std::min(Cursor - k, LastIndex);
    if (Cursor < -1) Cursor = -1;
  }
  auto* block = new TSample[std::size_t(capacity) + 1]();
  // The extra element carries the summary slot along. This relies on the slot lying ahead of the
  // samples at the start of the block, since its place must not depend on the capacity.
  std::memcpy(block, Buffer, sizeof(TSample) * (std::size_t(std::min(capacity, Capacity)) + 1));
  delete[] Buffer;
  Buffer = block;
  RequestedSize = n;
  Capacity = capacity;
}

// Forgets the samples but keeps the block and its size, so appending can go on without a new
// allocation.
void CSeries::ResetBuffer() {
  ResetIndices();
  ClearLast();
}

void CSeries::ClearLast() {
  if (Buffer == nullptr) return;
  TSample& s = Summary();
  s.X = s.Y = kNoPixel;
  s.Start = s.End = qk_def::CUTC();
  s.Value = s.Minimum = s.Maximum = s.Sum = 0;
  s.Count = 0;
}

// Writes a known earlier value into the summary slot, where GetPredecessor finds it as the
// neighbour of sample 0. The samples themselves are untouched. Without a value axis the Y position
// is 0.
void CSeries::SetLast(double date, INT x, double value) {
  if (Buffer == nullptr) return;
  TSample& s = Summary();
  s.X = x;
  s.Y = YAxis != nullptr ? YAxis->ValueToPos(value) : 0;
  s.Start.JulianDate = s.End.JulianDate = date;
  s.Value = s.Minimum = s.Maximum = s.Sum = value;
  s.Count = 1;
}

// Removes the samples before ReadPos and keeps the last of them as the summary, so the first
// remaining sample still has a predecessor. With ReadPos 3 and LastIndex 9, sample 2 becomes the
// summary, seven samples remain and a cursor at 5 moves to 2.
void CSeries::DropRead() {
  if (Empty()) return;
  // ReadPos can lie past the end, for instance after DropAfter, which lowers LastIndex and leaves
  // ReadPos alone.
  const INT r = std::min(ReadPos, LastIndex + 1);
  if (r > 0) {
    Summary() = At(r - 1);
    std::memmove(&At(0), &At(r), sizeof(TSample) * std::size_t(LastIndex - r + 1));
    LastIndex -= r;
    Cursor = std::clamp(Cursor - r, -1, LastIndex);
  }
  ReadPos = 0;
}

// Removes n samples from the old end whether read or not. Unlike DropRead, it leaves the summary
// slot as it was.
void CSeries::DropFirst(INT n) {
  if (n <= 0 || Buffer == nullptr) return;
  // LastIndex is one less than the number of samples, so n equal to LastIndex still leaves one
  // sample, and a greater n leaves none.
  if (n > LastIndex) {
    ResetIndices();
    return;
  }
  std::memmove(&At(0), &At(n), sizeof(TSample) * std::size_t(LastIndex - n + 1));
  LastIndex -= n;
  Cursor = std::clamp(Cursor - n, -1, LastIndex);
  ReadPos = std::max(0, ReadPos - n);
}

// Opens n zeroed places at the old end; these count as samples from then on. If room runs out, the
// newest samples fall off: with a capacity of 10, eight samples and n of 4, six are kept and
// LastIndex becomes 9.
void CSeries::ShiftBack(INT n) {
  if (n <= 0 || Buffer == nullptr) return;
  if (n >= Capacity) {
    ResetIndices();
    return;
  }
  const INT kept = std::min(LastIndex + 1, Capacity - n);
  if (kept > 0) std::memmove(&At(n), &At(0), sizeof(TSample) * std::size_t(kept));
  std::memset(static_cast<void*>(&At(0)), 0, sizeof(TSample) * std::size_t(n));
  LastIndex = std::min(Capacity - 1, LastIndex + n);
}

// Removes samples from the new end while they end later than date. A merged sample that starts
// before date but ends after it goes as a whole.
void CSeries::DropAfter(double date) {
  while (!Empty() && At(LastIndex).End.JulianDate > date) --LastIndex;
  Cursor = std::min(Cursor, LastIndex);
}

// Like DropAfter, but keeps the first sample that ends after date. With ends at 1, 2, 3 and 4 and
// a date of 2, DropAfter leaves 1 and 2, while this leaves 1, 2 and 3.
void CSeries::TrimTo(double date) {
  if (Empty() || !(At(LastIndex).End.JulianDate > date)) return;
  while (LastIndex >= 1 && At(LastIndex - 1).End.JulianDate > date) --LastIndex;
  Cursor = std::min(Cursor, LastIndex);
}

// Moves ReadPos to the first sample starting at or after date. It stops at the newest sample, so
// one sample stays unread even when all of them start earlier.
void CSeries::SeekRead(double date) {
  ReadPos = 0;
  if (Empty()) return;
  while (ReadPos < LastIndex && At(ReadPos).Start.JulianDate < date) ++ReadPos;
}

void CSeries::ShiftPixels(INT dx) {
  if (Buffer == nullptr) return;
  for (INT i = 0; i <= LastIndex; ++i) At(i).X += dx;
  // Shifting an empty summary would turn the kNoPixel mark into an ordinary position.
  if (Summary().X != kNoPixel) Summary().X += dx;
}

bool CSeries::HasMergedSamples() const {
  for (INT i = 0; !Empty() && i <= LastIndex; ++i) {
    if (At(i).Count > 1) return true;
  }
  return false;
}

// Works out the pixel position, which later decides whether the sample merges with its neighbour.
// Without a time axis every sample gets X 0, so all appended values would end up in a single
// place; the axes must be set first. End is not filled in, as Fill and the merging code read Start
// only.
void CSeries::MakeSample(double date, double value, TSample& s) const {
  s.Clear();
  s.Start.JulianDate = date;
  s.Value = value;
  s.X = TimeAxis != nullptr ? TimeAxis->TimeToPos(date) : 0;
  s.Y = YAxis != nullptr ? YAxis->ValueToPos(value) : 0;
}

// Joins a sample into a place on the same pixel column. After 4 and then 8, Minimum is 4, Maximum
// 8, Sum 12, Count 2, and Y is the position of the mean, 6. Start and End are left to the caller,
// who knows at which end the place grows.
void CSeries::Merge(TSample& into, const TSample& s) const {
  if (s.Y < into.LowY) {
    into.LowY = s.Y;
  } else if (s.Y > into.HighY) {
    into.HighY = s.Y;
  }
  into.Value = s.Value;
  if (s.Value < into.Minimum) {
    into.Minimum = s.Value;
  } else if (s.Value > into.Maximum) {
    into.Maximum = s.Value;
  }
  into.Sum += s.Value;
  into.Count += 1;
  into.Y = YAxis != nullptr ? YAxis->ValueToPos(into.Sum / into.Count) : 0;
}

// True means that a new place was taken. False covers a missing buffer, a sample not later than
// the newest one, and also a successful merge, so it must not be read as failure.
bool CSeries::AppendSample(const TSample& s) {
  if (Buffer == nullptr) return false;
  if (!Empty()) {
    TSample& newest = At(LastIndex);
    // Times have to rise strictly. FindTime, DropAfter and the end-time searches depend on this
    // order.
    if (s.Start.LessOrEqual(newest.End)) return false;
    // One pixel column holds one place, however many values fall on it. The place then stretches
    // to the new time.
    if (newest.X == s.X) {
      newest.End = s.Start;
      Merge(newest, s);
      return false;
    }
  }
  // When the buffer is full, samples already read go first, possibly several at once. Only when
  // there are none is an unread one given up.
  if (LastIndex == Capacity - 1) {
    DropRead();
    if (LastIndex == Capacity - 1) {
      // Nothing was read past: the oldest sample goes to the summary slot.
      ReadPos = 1;
      DropRead();
    }
  }
  ++LastIndex;
  // The cursor moves on with each new place, so one that stands on the newest sample stays on the
  // newest. A cursor of -1 becomes 0.
  Cursor = std::min(Cursor + 1, LastIndex);
  Fill(At(LastIndex), s);
  return true;
}

// Samples must come in from newer to older: outside the shared pixel column their time is not
// compared with the oldest one. As in AppendSample, false also covers a merge.
bool CSeries::PrependSample(const TSample& s) {
  if (Buffer == nullptr) return false;
  if (!Empty() && At(0).X == s.X) {
    TSample& oldest = At(0);
    // On the same column only an earlier sample is merged, so a repeated one is not counted twice.
    if (oldest.Start.Greater(s.Start)) {
      oldest.Start = s.Start;
      Merge(oldest, s);
    }
    return false;
  }
  // In a full buffer the newest sample is given up to make room: with a capacity of 10, nine
  // samples move up and the tenth is overwritten.
  const INT moved = std::min(LastIndex + 1, Capacity - 1);
  if (moved > 0) std::memmove(&At(1), &At(0), sizeof(TSample) * std::size_t(moved));
  LastIndex = std::min(LastIndex + 1, Capacity - 1);
  Cursor = 0;
  Fill(At(0), s);
  // The new oldest sample has not been read yet, so reading starts over from it.
  ReadPos = 0;
  return true;
}

bool CSeries::AppendValue(double date, double value) {
  TSample s;
  MakeSample(date, value, s);
  return AppendSample(s);
}

bool CSeries::PrependValue(double date, double value) {
  TSample s;
  MakeSample(date, value, s);
  return PrependSample(s);
}

// Searches the unread samples by pixel. When the series is empty or all read, index is not
// touched, so callers preset it to -1. Right of the newest sample the result is false, yet index
// names that sample; NearestAt and FindRange make use of this.
bool CSeries::FindPos(INT x, INT mode, INT& index) const {
  if (Empty() || LastIndex < ReadPos) return false;
  if (x > At(LastIndex).X) {
    index = LastIndex;
    return false;
  }
  INT i = std::min(ReadPos, LastIndex);
  const INT from = i;
  // A position left of the first unread sample, or a negative one, keeps that first sample in
  // every mode; only kPosExact then reports false if the pixels differ.
  if (x >= 0 && x >= At(i).X) {
    while (At(i).X < x && i < LastIndex) ++i;
    // For samples at 10 and 20 and x of 14, kPosAtOrBefore gives the one at 10 and kPosAtOrAfter
    // the one at 20. Otherwise the middle, 15, decides: 14 goes to 10, while 15 itself goes to 20.
    if (At(i).X > x) {
      if (mode == kPosAtOrBefore) {
        i = std::max(from, i - 1);
      } else if (mode != kPosAtOrAfter && i > from) {
        const INT mid = (At(i - 1).X + At(i).X) / 2;
        if (x < mid) --i;
      }
    }
  }
  index = i;
  return mode == kPosExact ? At(i).X == x : true;
}

// Searches by time over all samples, including those already read. Times outside the series give
// its first or last sample in every mode; the mode matters only in a gap between two samples.
// False means an empty series.
bool CSeries::FindTime(double date, INT mode, INT& index) const {
  index = -1;
  if (Empty()) return false;
  if (date < At(0).Start.JulianDate) {
    index = 0;
    return true;
  }
  if (date > At(LastIndex).End.JulianDate) {
    index = LastIndex;
    return true;
  }
  for (INT c = 0; c <= LastIndex; ++c) {
    const TSample& s = At(c);
    if (s.Start.JulianDate <= date && date <= s.End.JulianDate) {
      index = c;
      return true;
    }
    if (date < s.Start.JulianDate) {  // in the gap before c (c > 0 here)
      if (mode == kTimeBefore) {
        index = c - 1;
      } else if (mode == kTimeAfter) {
        index = c;
      } else {
        // With a gap from 10 to 14 the middle is 12: a date of 12 still picks the sample before,
        // 13 the one after.
        const double mid = (At(c - 1).End.JulianDate + s.Start.JulianDate) / 2;
        index = date <= mid ? c - 1 : c;
      }
      return true;
    }
  }
  index = LastIndex;
  return true;
}

bool CSeries::SeekTime(double date, INT mode) {
  INT i = -1;
  const bool found = FindTime(date, mode, i);
  Cursor = found ? i : -1;
  return found;
}

// Gives the samples covering a pixel range, reaching out to the neighbour beyond each edge. With
// samples at 10, 20, 30 and 40 and a range of 22 to 31, the result is indices 1 to 3.
bool CSeries::FindRange(INT x1, INT x2, INT& i1, INT& i2) const {
  if (Empty() || LastIndex < ReadPos) return false;
  i1 = -1;
  i2 = -1;
  // The results of both FindPos calls are left aside because an edge beyond the newest sample
  // reports false but still sets a usable index.
  FindPos(x1, kPosAtOrBefore, i1);
  if (i1 > LastIndex) return false;
  FindPos(x2, kPosAtOrAfter, i2);
  i2 = std::min(i2, LastIndex);
  return i2 >= i1;
}

// Steps to the nearest sample ending strictly before date and hands its end back through date, so
// repeated calls walk backwards. The cursor moves even on failure and is then left at sample 0.
bool CSeries::CursorBackTo(double& date) {
  if (Empty() || Cursor < 0 || Cursor > LastIndex) return false;
  while (At(Cursor).End.JulianDate >= date && Cursor > 0) --Cursor;
  if (At(Cursor).End.JulianDate < date) {
    date = At(Cursor).End.JulianDate;
    return true;
  }
  return false;
}

// The mirror of CursorBackTo: looks for an end strictly after date, and on failure leaves the
// cursor at the newest sample.
bool CSeries::CursorForwardTo(double& date) {
  if (Empty() || Cursor < 0 || Cursor > LastIndex) return false;
  while (At(Cursor).End.JulianDate <= date && Cursor < LastIndex) ++Cursor;
  if (At(Cursor).End.JulianDate > date) {
    date = At(Cursor).End.JulianDate;
    return true;
  }
  return false;
}

// Only ever raises date. The list passes one date through all its series in turn and thus ends
// with the latest of them.
bool CSeries::LatestEndUpTo(double limit, double& date) const {
  for (INT i = LastIndex; !Empty() && i >= 0; --i) {
    const double end = At(i).End.JulianDate;
    // Ends rise with the index, so the first match from the back is the latest one possible and
    // settles the answer.
    if (end <= limit) {
      if (end > date) {
        date = end;
        return true;
      }
      return false;
    }
  }
  return false;
}

// An end equal to date counts here but not in FirstEndAfter: with ends at 5 and 7 and a date of 5,
// this gives 5 and the other 7.
bool CSeries::FirstEndFrom(double date, double& end) const {
  for (INT i = 0; !Empty() && i <= LastIndex; ++i) {
    if (At(i).End.JulianDate >= date) {
      end = At(i).End.JulianDate;
      return true;
    }
  }
  return false;
}

bool CSeries::FirstEndAfter(double date, double& end) const {
  for (INT i = 0; !Empty() && i <= LastIndex; ++i) {
    if (At(i).End.JulianDate > date) {
      end = At(i).End.JulianDate;
      return true;
    }
  }
  return false;
}

bool CSeries::GetSample(INT i, TSample& s) const {
  if (Empty() || i < 0 || i > LastIndex) {
    s.Clear();
    return false;
  }
  s = At(i);
  return true;
}

// The predecessor of sample 0 is the summary slot. True is returned even if nothing has been put
// there yet; its Count is then 0.
bool CSeries::GetPredecessor(INT i, TSample& s) const {
  if (Empty() || i < 0 || i > LastIndex) {
    s.Clear();
    return false;
  }
  s = i == 0 ? Summary() : At(i - 1);
  return true;
}

bool CSeries::GetSuccessor(INT i, TSample& s) const {
  if (Empty() || i < 0 || i >= LastIndex) {
    s.Clear();
    return false;
  }
  s = At(i + 1);
  return true;
}

// Neighbours that do not exist stay cleared; only a missing cursor sample makes the call fail.
bool CSeries::CursorSamples(TSample& sample, TSample& before, TSample& after) const {
  sample.Clear();
  before.Clear();
  after.Clear();
  if (!GetSample(Cursor, sample)) return false;
  GetPredecessor(Cursor, before);
  GetSuccessor(Cursor, after);
  return true;
}

bool CSeries::SetCursor(INT i) {
  if (Empty() || i < 0 || i > LastIndex) return false;
  Cursor = i;
  return true;
}

bool CSeries::CursorFirst() {
  if (Empty()) return false;
  Cursor = 0;
  return true;
}

bool CSeries::CursorLast() {
  if (Empty()) return false;
  Cursor = LastIndex;
  return true;
}

bool CSeries::CursorNext() {
  if (Empty() || Cursor >= LastIndex) return false;
  ++Cursor;
  return true;
}

bool CSeries::CursorX(INT& x) const {
  TSample s;
  if (!CursorSample(s)) return false;
  x = s.X;
  return true;
}

bool CSeries::CursorSpan(INT& low, INT& high) const {
  TSample s;
  if (!CursorSample(s)) return false;
  low = s.LowY;
  high = s.HighY;
  return true;
}

bool CSeries::CursorEndTime(double& date) const {
  TSample s;
  if (!CursorSample(s)) return false;
  date = s.End.JulianDate;
  return true;
}

bool CSeries::CursorTimes(double& start, double& end) const {
  TSample s;
  if (!CursorSample(s)) return false;
  start = s.Start.JulianDate;
  end = s.End.JulianDate;
  return true;
}

// Fails once every sample has been read, even for a valid index; FirstEndTime and LastEndTime
// inherit this.
bool CSeries::EndTimeAt(INT i, double& date) const {
  if (Empty() || LastIndex < ReadPos || i < 0 || i > LastIndex) return false;
  date = At(i).End.JulianDate;
  return true;
}

bool CSeries::FirstEndTime(double& date) const { return !Empty() && EndTimeAt(0, date); }
bool CSeries::LastEndTime(double& date) const { return !Empty() && EndTimeAt(LastIndex, date); }

bool CSeries::ValueRangeAt(INT x, double& minimum, double& maximum) const {
  INT i = -1;
  if (!FindPos(x, kPosExact, i)) return false;
  minimum = At(i).Minimum;
  maximum = At(i).Maximum;
  return true;
}

// Counts samples that start at or after from and end no later than to. If the first such start
// belongs to a sample ending after to, the result is true with the extremes still at DBL_MAX and
// -DBL_MAX. Such a pair cannot widen a finite axis range in CollectAxisRanges.
bool CSeries::MinMaxBetween(double from, double to, double& minimum, double& maximum) const {
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  if (Empty()) return false;
  INT i = 0;
  while (i <= LastIndex && At(i).Start.JulianDate < from) ++i;
  if (i > LastIndex) return false;
  for (; i <= LastIndex && !(At(i).End.JulianDate > to); ++i) {
    minimum = std::min(minimum, At(i).Minimum);
    maximum = std::max(maximum, At(i).Maximum);
  }
  return true;
}

// --- The series list -------------------------------------------------------------

void FreeListItems(CSeriesList& list) {
  // The link to the next element has to be read before the element is deleted. The list owns its
  // series, and Reset afterwards drops the pointers to them.
  vlist::CListElem* e = list.first;
  while (e != nullptr) {
    vlist::CListElem* next = e->next;
    SeriesOf(e)->Done();
    delete SeriesOf(e);
    e = next;
  }
  list.Reset();
}

CSeriesList::~CSeriesList() { FreeListItems(*this); }

void CSeriesList::Clear() { FreeListItems(*this); }

void CSeriesList::ResetAll() {
  ClearBuffers();
  ClearLastValues();
}

void CSeriesList::CopyTo(CSeriesList& other) {
  // Copying a list onto itself would delete the very series about to be copied.
  if (&other == this) return;
  other.Clear();
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    auto* copy = new CSeries;
    SeriesOf(e)->CopyDescTo(*copy);
    other.Append(copy);
  }
}

void CSeriesList::DropAfter(double date) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->DropAfter(date);
}

namespace {

// Runs pick over the visible series with samples; false when none took part.
template <class F>
bool OverFilled(CSeriesList& list, F pick) {
  bool any = false;
  for (vlist::CListElem* e = list.first; e != nullptr; e = e->next) {
    const CSeries* s = SeriesOf(e);
    if (s->Visible == 0 || s->Empty()) continue;
    // The first series arrives with any still false, so pick assigns instead of comparing. The
    // caller's result therefore needs no starting value and stays untouched when no series takes
    // part.
    pick(*s, any);
    any = true;
  }
  return any;
}

}  // namespace

bool CSeriesList::EarliestFirstEnd(double& date) {
  return OverFilled(*this, [&](const CSeries& s, bool any) {
    const double v = s.At(0).End.JulianDate;
    date = any ? vchtool::MinReal(date, v) : v;
  });
}

bool CSeriesList::LatestFirstStart(double& date) {
  return OverFilled(*this, [&](const CSeries& s, bool any) {
    const double v = s.At(0).Start.JulianDate;
    date = any ? vchtool::MaxReal(date, v) : v;
  });
}

// Yields the earliest end and the latest start among the first samples of the visible series.
bool CSeriesList::FirstTimes(double& first, double& second) {
  return EarliestFirstEnd(first) && LatestFirstStart(second);
}

bool CSeriesList::LatestLastEnd(double& date) {
  return OverFilled(*this, [&](const CSeries& s, bool any) {
    const double v = s.At(s.LastIndex).End.JulianDate;
    date = any ? vchtool::MaxReal(date, v) : v;
  });
}

bool CSeriesList::EarliestLastEnd(double& date) {
  return OverFilled(*this, [&](const CSeries& s, bool any) {
    const double v = s.At(s.LastIndex).End.JulianDate;
    date = any ? vchtool::MinReal(date, v) : v;
  });
}

// For last samples ending at 10 and 12, first becomes 10 and second 12.
bool CSeriesList::LastTimes(double& first, double& second) {
  return LatestLastEnd(second) && EarliestLastEnd(first);
}

bool CSeriesList::LatestSummaryTime(double& date) {
  bool any = false;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CSeries* s = SeriesOf(e);
    if (s->Visible == 0 || s->Empty() || s->Summary().Start.JulianDate == vchart_::kNoDate) continue;
    const double v = s->Summary().Start.JulianDate;
    date = any ? vchtool::MaxReal(date, v) : v;
    any = true;
  }
  return any;
}

// Finds the sample closest to x among the visible series and moves x onto it. Besides the result,
// it sets the cursor of each series that takes part and makes the winner the current element. On
// equal distance the earlier series in the list wins.
bool CSeriesList::NearestAt(INT& x) {
  CSeries* best = nullptr;
  std::int64_t bestDistance = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    CSeries* s = SeriesOf(e);
    if (s->Visible == 0 || s->Empty()) continue;
    // Stays -1 when FindPos has no unread sample to offer, which the test below relies on.
    INT i = -1;
    s->FindPos(x, kPosNearest, i);
    if (i < 0) continue;
    s->Cursor = i;
    // The difference of two INT pixels may not fit an INT, so it is taken in 64 bits.
    const std::int64_t d = std::llabs(std::int64_t(s->At(i).X) - x);
    if (best == nullptr || d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  if (best == nullptr) return false;
  current = best;
  x = best->At(best->Cursor).X;
  return true;
}

// False means an unknown name but also a value merged into an existing place, as in AppendSample.
bool CSeriesList::AppendByName(const char* name, double date, double value) {
  CSeries* s = FindByName(name);
  return s != nullptr && s->AppendValue(date, value);
}

bool CSeriesList::PrependByName(const char* name, double date, double value) {
  CSeries* s = FindByName(name);
  return s != nullptr && s->PrependValue(date, value);
}

DWORD CSeriesList::CountVisible() {
  DWORD n = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) n += SeriesOf(e)->Visible != 0 ? 1 : 0;
  return n;
}

// Starts a walk that NextVisible continues. Its position is the shared current element, so nested
// walks, or a call of NearestAt in between, disturb it.
bool CSeriesList::FirstVisible(CSeries*& out) {
  for (current = first; current != nullptr; current = current->next) {
    if (SeriesOf(current)->Visible != 0) {
      out = SeriesOf(current);
      return true;
    }
  }
  out = nullptr;
  return false;
}

bool CSeriesList::NextVisible(CSeries*& out) {
  out = nullptr;
  // After the end of a walk current is null, and further calls keep returning false until
  // FirstVisible starts again.
  if (current == nullptr) return false;
  for (current = current->next; current != nullptr; current = current->next) {
    if (SeriesOf(current)->Visible != 0) {
      out = SeriesOf(current);
      return true;
    }
  }
  return false;
}

bool CSeriesList::GetAt(DWORD i, CSeries*& out) {
  vlist::CListElem* e = nullptr;
  const bool ok = GetListItem(*this, i, e);
  out = SeriesOf(e);
  return ok;
}

// Counts visible series only: if the second of three is hidden, index 1 gives the third.
bool CSeriesList::GetVisibleAt(DWORD i, CSeries*& out) {
  out = nullptr;
  if (i >= count) return false;
  DWORD k = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (SeriesOf(e)->Visible == 0) continue;
    if (k++ == i) {
      out = SeriesOf(e);
      return true;
    }
  }
  return false;
}

// Returns the first match in list order and ignores ArrayIndex; FindSeries tells apart series of
// the same name.
CSeries* CSeriesList::FindByName(const char* name) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (vchtool::TextEqual(SeriesOf(e)->Name, name)) return SeriesOf(e);
  }
  return nullptr;
}

CSeries* CSeriesList::FindSeries(const char* name, INT arrayIndex) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (vchtool::TextEqual(SeriesOf(e)->Name, name) && SeriesOf(e)->ArrayIndex == arrayIndex) return SeriesOf(e);
  }
  return nullptr;
}

INT CSeriesList::IndexOfName(const char* name) {
  INT i = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next, ++i) {
    if (vchtool::TextEqual(SeriesOf(e)->Name, name)) return i;
  }
  return -1;
}

INT CSeriesList::IndexOfSeries(const CSeries* series) {
  INT i = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next, ++i) {
    if (e == series) return i;
  }
  return -1;
}

bool CSeriesList::AddSeries(const char* name, const char* axisName) {
  if (FindByName(name) != nullptr) return false;
  auto* s = new CSeries;
  vchtool::SetText(s->Name, name);
  vchtool::SetText(s->AxisName, axisName);
  Append(s);
  return false;
}

void CSeriesList::AllocateAll(INT n) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->Allocate(n);
}

void CSeriesList::ResizeAll(INT n) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->Resize(n);
}

// The series only borrow the axes, which must outlive their use here. Positions of samples already
// stored are not worked out again.
void CSeriesList::SetAxes(CTimeAxis* timeAxis, CAxis* yAxis) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    SeriesOf(e)->TimeAxis = timeAxis;
    SeriesOf(e)->YAxis = yAxis;
  }
}

void CSeriesList::ClearBuffers() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->ResetBuffer();
}

void CSeriesList::ClearLastValues() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->ClearLast();
}

void CSeriesList::SetLastAll(double date, INT x, double value) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->SetLast(date, x, value);
}

bool CSeriesList::AnyMerged() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (SeriesOf(e)->HasMergedSamples()) return true;
  }
  return false;
}

bool CSeriesList::SeekTime(double date, INT mode) {
  bool any = false;
  // SeekTime stands left of the "or" so that it runs for every series; the other way round, the
  // first success would keep the remaining cursors from moving.
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) any = SeriesOf(e)->SeekTime(date, mode) || any;
  return any;
}

void CSeriesList::CursorFirstAll() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->CursorFirst();
}

void CSeriesList::CursorLastAll() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->CursorLast();
}

void CSeriesList::SeekAll(double date) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->SeekRead(date);
}

void CSeriesList::DropReadSamples() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->DropRead();
}

void CSeriesList::DropFirstAll(INT n) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->DropFirst(n);
}

void CSeriesList::ShiftBackAll(INT n) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->ShiftBack(n);
}

void CSeriesList::ShiftPixelsAll(INT dx) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) SeriesOf(e)->ShiftPixels(dx);
}

// The same date goes through all visible series and rises with each later end, so it finishes as
// the latest end not beyond limit, or unchanged if none is later than the date passed in.
bool CSeriesList::LatestEndUpTo(double limit, double& date) {
  bool raised = false;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CSeries* s = SeriesOf(e);
    if (s->Visible != 0 && s->LatestEndUpTo(limit, date)) raised = true;
  }
  return raised;
}

bool CSeriesList::FirstTimeFrom(double date, double& end) {
  bool any = false;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    double v = 0;
    if (SeriesOf(e)->Visible == 0 || !SeriesOf(e)->FirstEndFrom(date, v)) continue;
    end = any ? vchtool::MinReal(end, v) : v;
    any = true;
  }
  return any;
}

bool CSeriesList::FirstEndAfter(double date, double& end) {
  bool any = false;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    double v = 0;
    if (SeriesOf(e)->Visible == 0 || !SeriesOf(e)->FirstEndAfter(date, v)) continue;
    end = any ? vchtool::MinReal(end, v) : v;
    any = true;
  }
  return any;
}

// Joins the ranges of the series with a sample exactly at x. Without one, both results are -1.0,
// which may also be a real value, so the return value has to be checked.
bool CSeriesList::ValueRangeAt(INT x, double& minimum, double& maximum) {
  minimum = -1.0;
  maximum = -1.0;
  bool any = false;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    double lo = 0, hi = 0;
    if (!SeriesOf(e)->ValueRangeAt(x, lo, hi)) continue;
    minimum = any ? std::min(minimum, lo) : lo;
    maximum = any ? std::max(maximum, hi) : hi;
    any = true;
  }
  return any;
}

// Widens the data range of axes that scale themselves, and series sharing an axis add up in it.
// Ranges never shrink here, so a caller wanting a fresh range must reset it first. True tells that
// at least one limit moved.
bool CSeriesList::CollectAxisRanges(double from, double to) {
  bool changed = false;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CSeries* s = SeriesOf(e);
    if (s->Visible == 0 || s->YAxis == nullptr || !(s->YAxis->Flags & kAxisAutoRange)) continue;
    double lo = 0, hi = 0;
    if (!s->MinMaxBetween(from, to, lo, hi)) continue;
    if (lo < s->YAxis->DataMinimum) {
      s->YAxis->DataMinimum = lo;
      changed = true;
    }
    if (hi > s->YAxis->DataMaximum) {
      s->YAxis->DataMaximum = hi;
      changed = true;
    }
  }
  return changed;
}

}  // namespace vchart
