// The sample buffers of the 3D data viewer (vi_deview3d/buffers.h): one
// buffer's growth, appending, dropping and seeking, and the list's
// rebuilding and syncing with the series list, the value conversion, the
// lead-in samples and the time searches over all buffers.
#include "vi_deview3d/buffers.h"

// Must stand before GL/gl.h: the GL headers read it when they are included and declare the
// extension prototypes only if it is set by then.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "dbgcon/dbgcon.h"
#include "rtbase/storage.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vchtool/debug.h"
#include "vi_deviewdl/chart.h"

namespace vi_deview3d {

namespace {

// Grow copies samples with memcpy, DropBefore shifts them with memmove, and free releases them
// without destructors; a member with its own copy or destructor would break all three.
static_assert(std::is_trivially_copyable_v<TSample3D> && std::is_trivially_destructible_v<TSample3D>,
              "samples are moved and freed as bytes");

// Sample arrays are zero bytes when made (the samples hold plain numbers
// only); a large one comes as zeroed pages, without a pass over it.
TSample3D* NewSamples(INT capacity) {
  const std::size_t bytes = sizeof(TSample3D) * std::size_t(capacity);
  void* block = std::calloc(std::size_t(capacity), sizeof(TSample3D));
  // The fallback block is zeroed by hand, so both ways hand out an array of zero bytes.
  if (block == nullptr) {
    rtbase::StorageAllocate(block, bytes);  // ends the process with the runtime's message
    std::memset(block, 0, bytes);
  }
  return static_cast<TSample3D*>(block);
}

void FreeSamples(TSample3D*& samples) {
  std::free(samples);
  // The null makes a second release harmless: Done frees the arrays and the destructor then runs
  // over the same pointers, and free ignores null.
  samples = nullptr;
}

// The Julian dates of the samples, one after the other: a seek halves
// over them, touching a sixth of the memory the samples take.
double* NewDates(INT capacity) {
  void* block = std::calloc(std::size_t(capacity), sizeof(double));
  if (block == nullptr) {
    rtbase::StorageAllocate(block, sizeof(double) * std::size_t(capacity));
    std::memset(block, 0, sizeof(double) * std::size_t(capacity));
  }
  return static_cast<double*>(block);
}

void FreeDates(double*& dates) {
  std::free(dates);
  dates = nullptr;
}

}  // namespace

// --- CSeriesBuffer ---------------------------------------------------------------------------

CSeriesBuffer::CSeriesBuffer() {
  // No lead-in sample until one is read: a zero sample would stand for a
  // value at the origin.
  leadIn.x = leadIn.y = kNoLeadIn;
  Wanted = 0;
  Active = 1;
  Capacity = kBufferBlock;
  Cursor = 0;
  Last = -1;
}

// Gives back the memory only. The display lists are deleted by Done, which Clear and Sync call
// before they delete a buffer.
CSeriesBuffer::~CSeriesBuffer() {
  FreeSamples(samples);
  FreeDates(dates_);
}

// Capacity, series and the lead-in sample stay as they were, so a later Append can allocate again
// at the old capacity.
void CSeriesBuffer::Done() {
  DeleteLists();
  FreeSamples(samples);
  FreeDates(dates_);
  allocated_ = 0;
  axis = nullptr;
  Reset();
}

bool CSeriesBuffer::IsVisible() const { return series != nullptr && series->Visible != 0; }

// Empties the buffer by its indexes alone: the arrays stay allocated for the next samples, and the
// lead-in sample is kept.
void CSeriesBuffer::Reset() {
  DeleteLists();
  Last = -1;
  Cursor = 0;
}

void CSeriesBuffer::Init(vi_deviewdl::CViewerSeries* s, vchart::CAxis* a, INT capacity) {
  Reset();
  axis = a;
  series = s;
  Capacity = capacity;
  // Earlier arrays are released first, so Init may be called again on a buffer in use. Both arrays
  // get the same capacity, because dates_[i] must mirror the Julian date of samples[i].
  FreeSamples(samples);
  FreeDates(dates_);
  samples = NewSamples(capacity);
  dates_ = NewDates(capacity);
  allocated_ = capacity;
}

void CSeriesBuffer::DeleteLists() {
  for (std::uint32_t& list : Lists) {
    // A list number of 0 means none. The GL calls act on the calling thread's current context, so
    // the one that owns the lists must be current here.
    if (list != 0 && glIsList(list)) glDeleteLists(list, 1);
    list = 0;
  }
}

// Refuses to shrink; an equal or larger capacity succeeds. With 100 samples allocated, a request
// for 120 makes arrays of 200 and sets Capacity to 120; a following request for 140 fits and
// changes Capacity alone.
bool CSeriesBuffer::Grow(INT newCapacity) {
  if (newCapacity < Capacity) return false;
  // The array the samples live in grows by doubling, so that a long
  // history is copied a few times rather than at every block; the
  // buffer's capacity is what it was asked for.
  if (newCapacity > allocated_ || samples == nullptr) {
    const INT size = std::max(newCapacity, 2 * allocated_);
    TSample3D* grown = NewSamples(size);
    double* grownDates = NewDates(size);
    // Copies no more than both the old capacity and the old arrays hold; after Done there are no
    // arrays and nothing is copied.
    const std::size_t kept = samples != nullptr ? std::size_t(std::min(Capacity, allocated_)) : 0;
    if (kept > 0) {
      std::memcpy(static_cast<void*>(grown), samples, sizeof(TSample3D) * kept);
      std::memcpy(grownDates, dates_, sizeof(double) * kept);
    }
    FreeSamples(samples);
    FreeDates(dates_);
    samples = grown;
    dates_ = grownDates;
    allocated_ = size;
  }
  Capacity = newCapacity;
  vchtool::DebugMsgInt("##### Realloc: ", newCapacity);
  return true;
}

// Keeps the dates strictly rising, which the halving in Seek depends on. A later date is stored
// and returns true; an equal date is merged into the newest sample and an earlier one is ignored,
// both returning false.
bool CSeriesBuffer::Append(const TSample3D& sample) {
  bool stored = false;
  if (samples == nullptr) {
    // A buffer Done released takes samples again at its capacity.
    if (Capacity <= 0) Capacity = kBufferBlock;
    samples = NewSamples(Capacity);
    dates_ = NewDates(Capacity);
    allocated_ = Capacity;
  }
  if (Last < 0 || samples[Last].time.JulianDate < sample.time.JulianDate) {
    // The buffer is full when Last is the final index, so room is made before Last moves on. The
    // cursor then follows the new sample.
    if (Last == Capacity - 1) Grow(Capacity + kBufferBlock);
    ++Last;
    Cursor = Last;
    samples[Last] = sample;
    samples[Last].minimum = samples[Last].maximum = sample.value;
    dates_[Last] = sample.time.JulianDate;
    stored = true;
  } else if (samples[Last].time.JulianDate == sample.time.JulianDate) {
    // The stored value stays the first one of that date; later ones only widen its range. Values
    // 5, 3 and 8 at one date leave value 5, minimum 3 and maximum 8.
    TSample3D& newest = samples[Last];
    if (sample.value < newest.minimum) newest.minimum = sample.value;
    else if (sample.value > newest.maximum) newest.maximum = sample.value;
  }
  if (dbgcon::Enabled()) vchtool::DebugMsgInt("##### Append: ", Last);
  return stored;
}

// Removes the samples earlier than the stamp and keeps the newest of them as lead-in, so that the
// curve still has a point before its first sample. With dates 10, 20, 30, 40 and stamp 25, the
// sample at 20 becomes the lead-in, two samples move to the front and Last becomes 1.
void CSeriesBuffer::DropBefore(const qk_def::CUTC& stamp) {
  if (Last < 0 || !samples[0].time.Less(stamp)) return;
  if (samples[Last].time.Less(stamp)) {
    leadIn = samples[Last];
    Last = -1;
    return;
  }
  // Sample 0 is known to be earlier than the stamp here, so the search starts at 1 and i - 1 is a
  // valid index.
  INT i = 1;
  while (i <= Last && samples[i].time.Less(stamp)) ++i;
  leadIn = samples[i - 1];
  std::memmove(static_cast<void*>(samples), samples + i, sizeof(TSample3D) * std::size_t(Last - i + 1));
  // The dates shift by the same amount as the samples, or Seek would find the wrong index.
  std::memmove(dates_, dates_ + i, sizeof(double) * std::size_t(Last - i + 1));
  Last -= i;
}

// Moves the cursor and leaves an empty buffer alone. With dates 10, 20, 30 and 24 sought, i is 2:
// at-or-before gives index 1, at-or-after gives 2, and nearest gives 1, since the midpoint 25 is
// not below 24.
void CSeriesBuffer::Seek(double jd, INT mode) {
  if (Last < 0) return;
  // The first sample not earlier than the date (the dates rise strictly:
  // Append merges equal ones), found by halving.
  const double* const first = dates_;
  const INT i = INT(std::lower_bound(first, first + Last + 1, jd) - first);
  // A date past the newest sample puts the cursor on the newest in whatever mode, at-or-after
  // included.
  if (i > Last) {
    Cursor = Last;
    return;
  }
  if (samples[i].time.JulianDate == jd) {
    Cursor = i;
    return;
  }
  switch (mode) {
    case kSeekAtOrBefore: Cursor = i > 0 ? i - 1 : 0; break;
    case kSeekAtOrAfter: Cursor = i; break;
    case kSeekNearest:
      // A date exactly midway between two samples goes to the earlier one.
      if (i == 0) Cursor = 0;
      else Cursor = (samples[i - 1].time.JulianDate + samples[i].time.JulianDate) / 2 < jd ? i : i - 1;
      break;
    default: Cursor = Last; break;  // no mode stops the walk
  }
}

// Puts the cursor on the first sample strictly later than the date. If there is none it ends on
// the last sample and returns false; in an empty buffer that leaves the cursor at -1.
bool CSeriesBuffer::SeekAfter(double jd) {
  Cursor = 0;
  while (Cursor <= Last && !(samples[Cursor].time.JulianDate > jd)) ++Cursor;
  if (Cursor > Last) {
    Cursor = Last;
    return false;
  }
  return true;
}

bool CSeriesBuffer::GetPrevSample(TSample3D& out) const {
  if (Last < 0 || Cursor < 0 || Cursor > Last) return false;
  // Before the first sample stands the lead-in. It is handed out with true even when none was
  // read, so the caller has to test its coordinates against kNoLeadIn.
  out = Cursor == 0 ? leadIn : samples[Cursor - 1];
  return true;
}

bool CSeriesBuffer::GetNextSample(TSample3D& out) const {
  if (Last < 0) return false;
  // At the newest sample the next one is that sample itself, so a caller gets a level end instead
  // of a failure.
  if (Cursor == Last) {
    out = samples[Last];
    return true;
  }
  if (Cursor < 0 || Cursor > Last) return false;
  out = samples[Cursor + 1];
  return true;
}

bool CSeriesBuffer::CursorTime(double& jd) const {
  if (Cursor > Last || Cursor < 0) return false;
  jd = samples[Cursor].time.JulianDate;
  return true;
}

bool CSeriesBuffer::TimeAt(INT index, double& jd) const {
  if (Last < 0 || index > Last || index < 0) return false;
  jd = samples[index].time.JulianDate;
  return true;
}

// --- CSeriesBufferList -----------------------------------------------------------------------

CSeriesBufferList::CSeriesBufferList() = default;

CSeriesBufferList::~CSeriesBufferList() { CSeriesBufferList::Clear(); }

// Null stands for a missing array, an index out of range and an empty slot alike, so the callers
// below need a single test.
CSeriesBuffer* CSeriesBufferList::BufferAt(INT index) const {
  return buffers != nullptr && index >= 0 && index < count ? buffers[index] : nullptr;
}

void CSeriesBufferList::Clear() {
  if (buffers == nullptr) return;
  // A list that does not own its buffers drops its pointer array and leaves the buffers themselves
  // alone.
  if (owns != 0) {
    for (INT i = 0; i < count; ++i) {
      if (buffers[i] == nullptr) continue;
      // The series may be gone already (the chart's end of run frees
      // them after letting their buffers go): it is not touched.
      buffers[i]->Done();
      delete buffers[i];
    }
  }
  delete[] buffers;
  buffers = nullptr;
  count = 0;
}

vchart::CAxis* CSeriesBufferList::AxisOf(const vi_deviewdl::CViewerSeries* series) const {
  vchart::CAxis* axis = nullptr;
  if (chart != nullptr && chart->Axes != nullptr) chart->Axes->FindAxis(series->AxisName, axis);
  return axis;
}

CSeriesBuffer* CSeriesBufferList::MakeBuffer(vi_deviewdl::CViewerSeries* series) const {
  auto* buffer = new CSeriesBuffer;
  buffer->Init(series, AxisOf(series), kBufferBlock);
  // This link from the series back to its buffer is what lets Sync find and keep the buffer later.
  series->sampleBuffer = buffer;
  return buffer;
}

// Starts over with empty buffers in the order of the series list, losing all samples; Sync is the
// way to keep them.
void CSeriesBufferList::Rebuild() {
  if (owns == 0) return;
  Clear();
  if (chart == nullptr || chart->Series == nullptr || chart->Series->count == 0) return;
  count = INT(chart->Series->count);
  // The slots start as null, so a series list shorter than its count leaves empty slots, which the
  // loops over the buffers skip.
  buffers = new CSeriesBuffer*[std::size_t(count)]();
  INT i = 0;
  for (vlist::CListElem* e = chart->Series->first; e != nullptr && i < count; e = e->next)
    buffers[i++] = MakeBuffer(vi_deviewdl::ViewerSeriesOf(e));
}

// Brings the buffers into the order of the series list while surviving series keep their samples.
// With buffers for A, B, C and the series now C, A, D, the new array holds C, A and a fresh D, and
// B is deleted.
void CSeriesBufferList::Sync() {
  if (owns == 0) return;
  const INT total = chart != nullptr && chart->Series != nullptr ? INT(chart->Series->count) : 0;
  CSeriesBuffer** taken = total > 0 ? new CSeriesBuffer*[std::size_t(total)]() : nullptr;
  INT n = 0;
  for (vlist::CListElem* e = total > 0 ? chart->Series->first : nullptr; e != nullptr && n < total; e = e->next) {
    auto* series = vi_deviewdl::ViewerSeriesOf(e);
    if (series->sampleBuffer == nullptr) MakeBuffer(series);
    auto* buffer = static_cast<CSeriesBuffer*>(series->sampleBuffer);
    buffer->series = series;
    // Marks the buffer as still in use: the sweep over the old array deletes the unmarked ones,
    // and the marks are cleared afterwards for the next Sync.
    buffer->Wanted = 1;
    taken[n++] = buffer;
  }
  for (INT i = 0; i < count; ++i) {
    if (buffers[i] == nullptr || buffers[i]->Wanted != 0) continue;
    buffers[i]->Done();
    delete buffers[i];
    buffers[i] = nullptr;
  }
  delete[] buffers;
  buffers = taken;
  count = total;
  for (INT i = 0; i < count; ++i)
    if (buffers[i] != nullptr) buffers[i]->Wanted = 0;
  RefreshAxes();
}

void CSeriesBufferList::RefreshAxes() {
  if (buffers == nullptr || chart == nullptr || chart->Series == nullptr) return;
  INT i = 0;
  for (vlist::CListElem* e = chart->Series->first; e != nullptr && i < count; e = e->next, ++i)
    if (buffers[i] != nullptr) buffers[i]->axis = AxisOf(vi_deviewdl::ViewerSeriesOf(e));
}

// Empties the buffers without freeing them, and sets the chart's browse stamp back to the start of
// the time window.
void CSeriesBufferList::ResetAll() {
  if (buffers != nullptr) {
    for (INT i = 0; i < count; ++i)
      if (buffers[i] != nullptr) buffers[i]->Reset();
    if (chart != nullptr) chart->browseStamp = chart->TimeAxis.Start;
  }
  currentSeries = nullptr;
}

bool CSeriesBufferList::Reload() {
  Rebuild();
  return true;
}

bool CSeriesBufferList::AllEmpty() const {
  for (INT i = 0; buffers != nullptr && i < count; ++i)
    if (buffers[i] != nullptr && !buffers[i]->IsEmpty()) return false;
  return true;
}

bool CSeriesBufferList::IsValidIndex(INT index) const { return buffers != nullptr && index >= 0 && index < count; }

bool CSeriesBufferList::IsSeriesVisible(INT index) const {
  const CSeriesBuffer* b = BufferAt(index);
  return b != nullptr && b->series != nullptr && b->IsVisible();
}

// Makes the buffer's series and axis the current ones and returns its cursor. A bad index returns
// 0 and leaves the selection unchanged.
INT CSeriesBufferList::Select(INT index) {
  CSeriesBuffer* b = BufferAt(index);
  if (b == nullptr) return 0;
  current = index;
  currentSeries = b->series;
  currentAxis = b->axis;
  return b->Cursor;
}

bool CSeriesBufferList::GetPrevSample(INT index, TSample3D& out) const {
  const CSeriesBuffer* b = BufferAt(index);
  return b != nullptr && b->GetPrevSample(out);
}

bool CSeriesBufferList::GetNextSample(INT index, TSample3D& out) const {
  const CSeriesBuffer* b = BufferAt(index);
  return b != nullptr && b->GetNextSample(out);
}

float CSeriesBufferList::TimeToX(const qk_def::CUTC&) const { return 0.0f; }

float CSeriesBufferList::ValueToY(const vchart::CAxis* axis, double value) const {
  if (axis == nullptr) return 0.0f;
  // On a logarithmic axis the scale applies to the logarithm, on others to the value: 100 at Scale
  // 0.5 gives 50 on a linear axis.
  if (vchart::IsLogAxis(axis)) value = vchtool::Log10Pos(value);
  return float(value * axis->Scale);
}

void CSeriesBufferList::Seek(INT index, double jd, INT mode) {
  if (IsValidIndex(index) && buffers[index] != nullptr) buffers[index]->Seek(jd, mode);
}

// The index is not checked, so callers must have a buffer array and stay below count. Inactive and
// empty buffers are left out, which makes At(0) and At(Last) valid for the rest.
bool CSeriesBufferList::Considered(INT index) const {
  const CSeriesBuffer* b = buffers[index];
  return b != nullptr && b->Active != 0 && !b->IsEmpty();
}

void CSeriesBufferList::DropBeforeWindow() {
  if (buffers == nullptr || chart == nullptr) return;
  for (INT i = 0; i < count; ++i)
    if (Considered(i)) buffers[i]->DropBefore(chart->TimeAxis.Start);
}

bool CSeriesBufferList::EarliestFirstTime(double& jd) const {
  if (buffers == nullptr) return false;
  // The largest date doubles as the mark for nothing found, so jd is overwritten even when the
  // result is false.
  jd = kLargestJD;
  for (INT i = 0; i < count; ++i)
    if (Considered(i) && buffers[i]->At(0).time.JulianDate < jd) jd = buffers[i]->At(0).time.JulianDate;
  return jd != kLargestJD;
}

bool CSeriesBufferList::EarliestTimeFrom(double from, double& jd) const {
  if (buffers == nullptr) return false;
  jd = kLargestJD;
  for (INT i = 0; i < count; ++i) {
    if (!Considered(i)) continue;
    const CSeriesBuffer& b = *buffers[i];
    // The walk stops at the last sample, so a buffer lying wholly before the date still offers its
    // newest one. From 25, dates 10, 20 in one buffer and 10, 30 in another give 20.
    INT k = 0;
    while (k < b.Last && b.At(k).time.JulianDate < from) ++k;
    if (b.At(k).time.JulianDate < jd) jd = b.At(k).time.JulianDate;
  }
  return jd != kLargestJD;
}

bool CSeriesBufferList::LatestTimeUpTo(double upTo, double& jd) const {
  if (buffers == nullptr) return false;
  jd = -kLargestJD;
  for (INT i = 0; i < count; ++i) {
    if (!Considered(i)) continue;
    const CSeriesBuffer& b = *buffers[i];
    // Dates rise, so the first hit from the end is this buffer's newest; a buffer wholly after the
    // limit adds nothing.
    for (INT k = b.Last; k >= 0; --k) {
      const double t = b.At(k).time.JulianDate;
      if (t > upTo) continue;
      if (t > jd) jd = t;
      break;
    }
  }
  return jd != -kLargestJD;
}

// Finds the date at which the first of the considered buffers runs out: newest dates 20 and 30
// give 20.
bool CSeriesBufferList::EarliestNewestTime(double& jd) const {
  if (buffers == nullptr) return false;
  jd = kLargestJD;
  for (INT i = 0; i < count; ++i)
    if (Considered(i) && buffers[i]->At(buffers[i]->Last).time.JulianDate < jd)
      jd = buffers[i]->At(buffers[i]->Last).time.JulianDate;
  return jd != kLargestJD;
}

void CSeriesBufferList::ClearLeadIn(INT index) {
  CSeriesBuffer* b = BufferAt(index);
  if (b == nullptr) return;
  b->leadIn.x = b->leadIn.y = kNoLeadIn;
  b->leadIn.time.JulianDate = 0;
  b->leadIn.value = 0;
}

void CSeriesBufferList::SetLeadIn(INT index, double jd, double value) {
  CSeriesBuffer* b = BufferAt(index);
  if (b == nullptr) return;
  // Starts from the old lead-in time, so just the Julian date is replaced and the other members of
  // the time stay.
  qk_def::CUTC time = b->leadIn.time;
  time.JulianDate = jd;
  b->leadIn.x = TimeToX(time);
  b->leadIn.y = ValueToY(b->axis, value);
  b->leadIn.time = time;
  b->leadIn.value = b->leadIn.minimum = b->leadIn.maximum = value;
}

void CSeriesBufferList::ClearAllLeadIns() {
  for (INT i = 0; i < count; ++i) ClearLeadIn(i);
}

void CSeriesBufferList::Attach(CDataViewerChart* c) {
  // The reset comes before the chart changes, so it is the old chart's browse stamp that is set
  // back; Rebuild then needs the new chart in place.
  ResetAll();
  chart = c;
  currentAxis = nullptr;
  Rebuild();
}

void CSeriesBufferList::DeleteAllLists() {
  if (buffers == nullptr || count <= 0) return;
  for (INT i = 0; i < count; ++i)
    if (buffers[i] != nullptr) buffers[i]->DeleteLists();
}

// Goes to the latest sample date before jd over all considered buffers. At 30, with dates 10, 20,
// 30 and 10, 25 and both cursors at their ends, the candidates are 20 and 25, so jd becomes 25.
bool CSeriesBufferList::StepBack(double& jd) {
  if (buffers == nullptr) return false;
  bool found = false;
  double best = jd;
  for (INT i = 0; i < count; ++i) {
    if (!Considered(i)) continue;
    CSeriesBuffer& b = *buffers[i];
    if (b.Cursor > b.Last || b.Cursor < 0) continue;
    double candidate = 0;
    // A cursor already before jd stays put and offers its own date, so a buffer that stepped
    // further back waits for the others to catch up.
    if (b.At(b.Cursor).time.JulianDate < jd) {
      candidate = b.At(b.Cursor).time.JulianDate;
    } else if (b.Cursor > 0 && b.At(b.Cursor - 1).time.JulianDate < jd) {
      candidate = b.At(b.Cursor - 1).time.JulianDate;
      --b.Cursor;
    } else {
      continue;
    }
    if (!found || candidate > best) best = candidate;
    found = true;
  }
  jd = best;
  return found;
}

bool CSeriesBufferList::StepForward(double& jd) {
  if (buffers == nullptr || chart == nullptr) return false;
  bool found = false;
  double best = jd;
  // While jd lies before the window no cursor moves on; samples under the cursors that are later
  // than jd still count.
  const bool inWindow = !(jd < chart->TimeAxis.Start.JulianDate);
  for (INT i = 0; i < count; ++i) {
    if (!Considered(i)) continue;
    CSeriesBuffer& b = *buffers[i];
    if (b.Cursor > b.Last || b.Cursor < 0) continue;
    double candidate = 0;
    if (b.At(b.Cursor).time.JulianDate > jd) {
      candidate = b.At(b.Cursor).time.JulianDate;
    } else if (inWindow && b.Cursor < b.Last && b.At(b.Cursor + 1).time.JulianDate > jd) {
      candidate = b.At(b.Cursor + 1).time.JulianDate;
      ++b.Cursor;
    } else {
      continue;
    }
    if (!found || candidate < best) best = candidate;
    found = true;
  }
  // A step past the window's end is refused and jd keeps its value. Cursors that moved on stay
  // there, and the next call takes their dates as candidates without another move.
  if (found && best > chart->TimeAxis.End.JulianDate) {
    best = jd;
    found = false;
  }
  jd = best;
  return found;
}

}  // namespace vi_deview3d
