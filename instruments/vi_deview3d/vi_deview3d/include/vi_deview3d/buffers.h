// The sample buffers of the 3D data viewer: one CSeriesBuffer per series
// of the chart model (a growable array of samples in ascending time order,
// a read cursor, the lead-in sample that stands for the value just before
// the first buffered one, and three display lists the series renderer
// caches its geometry in), and the viewer's CSeriesBufferList that keeps
// them in series order, converts times and values to model coordinates
// and answers the time searches over all buffers.
//
// Samples are appended in time order only: an equal time stamp merges
// into the newest sample's minimum and maximum, an earlier one is refused.
// All searches are linear scans over the sorted arrays.
//
// Ownership: the list owns its buffers (an owning list; Clear frees them)
// and borrows the chart model and the viewer; a buffer owns its sample
// array and borrows its series and Y axis. A series points back at its
// buffer (CViewerSeries::sampleBuffer) and never frees it.
// Threads: the GUI thread, except DeleteLists, which calls OpenGL in the
// rendering context current on the calling thread (the render thread).
// No locks are taken. Errors: none are reported; memory exhaustion ends
// the process (the runtime's allocator). Indexes are checked only where
// an operation says so.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/utc.h"
#include "vi_deviewdl/series.h"

class CDataViewerChart;
namespace vchart {
class CAxis;
}

namespace vi_deview3d {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;

class CViewer;

// The buffer size of a new buffer and the step it grows by.
inline constexpr INT kBufferBlock = 200;
// The x and y of a lead-in sample marked absent.
inline constexpr float kNoLeadIn = 2147483648.0f;
// The start values of the searches over all buffers.
inline constexpr double kLargestJD = 1.7976931348623157e308;

// Modes of Seek: at or before, at or after, nearest.
inline constexpr INT kSeekAtOrBefore = 0;
inline constexpr INT kSeekAtOrAfter = 1;
inline constexpr INT kSeekNearest = 2;

// One buffered sample. Arrays of samples are filled with zero bytes.
struct TSample3D {
  float x = 0;
  float y = 0;
  qk_def::CUTC time;
  double value = 0;
  double minimum = 0;
  double maximum = 0;
};

class CSeriesBuffer : public vi_deviewdl::CSeriesBufferBase {
 public:
  CSeriesBuffer();
  ~CSeriesBuffer() override;
  CSeriesBuffer(const CSeriesBuffer&) = delete;
  CSeriesBuffer& operator=(const CSeriesBuffer&) = delete;

  // --- Virtual operations, in slot order -------------------------------------------
  // Deletes the lists, frees the samples, forgets the axis, then Reset.
  void Done() override;
  // The series is set and visible.
  bool IsVisible() const override;
  // Deletes the lists; empty (last -1, cursor 0); the array stays.
  void Reset() override;
  // Cursor on the first sample later than jd; false (cursor on the last)
  // when there is none.
  virtual bool SeekAfter(double jd);

  // --- Other operations ---------------------------------------------------------------
  // A fresh buffer: Reset, series and axis kept, a zeroed array of capacity.
  void Init(vi_deviewdl::CViewerSeries* series, vchart::CAxis* axis, INT capacity);
  // Deletes each display list OpenGL knows; the names become 0.
  void DeleteLists();
  // False without change below the capacity; otherwise the array grows
  // (traced "##### Realloc: " with the new capacity).
  bool Grow(INT newCapacity);
  // True for a sample stored after the newest; false for one merged into
  // the newest (equal Julian date) or refused (earlier).
  bool Append(const TSample3D& sample);
  // Drops the samples earlier than the stamp; the last dropped becomes
  // the lead-in sample.
  void DropBefore(const qk_def::CUTC& stamp);
  // Positions the cursor by a Julian date in one of the three modes.
  void Seek(double jd, INT mode);
  INT GetCursor() const { return Cursor; }
  bool GetPrevSample(TSample3D& out) const;
  bool GetNextSample(TSample3D& out) const;
  bool CursorTime(double& jd) const;
  bool TimeAt(INT index, double& jd) const;
  bool IsEmpty() const { return Last < 0; }
  // The sample at an index from 0 to Last. Its time is the buffer's:
  // samples come and go through the operations above only.
  const TSample3D& At(INT index) const { return samples[index]; }
  TSample3D& At(INT index) { return samples[index]; }

  TSample3D leadIn;
  TSample3D* samples = nullptr;
  vchart::CAxis* axis = nullptr;
  vi_deviewdl::CViewerSeries* series = nullptr;

 private:
  // The samples the array has room for (at least the capacity), and the
  // samples' Julian dates in an array of that size, which Seek halves over.
  INT allocated_ = 0;
  double* dates_ = nullptr;
};

class CSeriesBufferList {
 public:
  CSeriesBufferList();
  virtual ~CSeriesBufferList();
  CSeriesBufferList(const CSeriesBufferList&) = delete;
  CSeriesBufferList& operator=(const CSeriesBufferList&) = delete;

  // --- Virtual operations, in slot order -------------------------------------------
  virtual void Clear();
  // One new buffer per series, in list order (an owning list only).
  virtual void Rebuild();
  // The buffers brought in step with a changed series list: a removed
  // series frees exactly its buffer, a new one gets an empty buffer.
  virtual void Sync();
  // Every buffer emptied; the window start becomes the chart's browse stamp.
  virtual void ResetAll();
  virtual bool Reload();
  virtual void Update() {}
  virtual bool AllEmpty() const;
  virtual bool IsValidIndex(INT index) const;
  virtual bool IsSeriesVisible(INT index) const;
  virtual INT Select(INT index);
  virtual bool GetPrevSample(INT index, TSample3D& out) const;
  virtual bool GetNextSample(INT index, TSample3D& out) const;
  // Always 0 (the renderer places samples by time itself).
  virtual float TimeToX(const qk_def::CUTC& time) const;
  // The value on the axis in model units (log axes: decimal logarithm,
  // 0 for values of 1 or less); 0 without an axis.
  virtual float ValueToY(const vchart::CAxis* axis, double value) const;
  virtual void Seek(INT index, double jd, INT mode);
  // Drops the samples before the window start from every active buffer.
  virtual void DropBeforeWindow();
  virtual bool EarliestFirstTime(double& jd) const;
  virtual bool EarliestTimeFrom(double from, double& jd) const;
  virtual bool LatestTimeUpTo(double upTo, double& jd) const;
  virtual void ClearLeadIn(INT index);
  virtual void SetLeadIn(INT index, double jd, double value);
  virtual void ClearAllLeadIns();

  // --- Other operations ---------------------------------------------------------------
  // ResetAll, the chart taken, Rebuild.
  void Attach(CDataViewerChart* chart);
  // Each buffer given the axis its series' axis name finds.
  void RefreshAxes();
  void DeleteAllLists();
  bool StepBack(double& jd);
  bool StepForward(double& jd);
  bool EarliestNewestTime(double& jd) const;
  // The buffer at an index below count (null otherwise).
  CSeriesBuffer* BufferAt(INT index) const;

  BOOLEAN owns = 1;
  INT count = 0;
  INT current = 0;
  CDataViewerChart* chart = nullptr;
  vi_deviewdl::CViewerSeries* currentSeries = nullptr;
  vchart::CAxis* currentAxis = nullptr;
  CViewer* viewer = nullptr;
  CSeriesBuffer** buffers = nullptr;

 private:
  // A new buffer for the series, bound to it (its axis by name).
  CSeriesBuffer* MakeBuffer(vi_deviewdl::CViewerSeries* series) const;
  vchart::CAxis* AxisOf(const vi_deviewdl::CViewerSeries* series) const;
  // The buffers the searches consider: active and not empty.
  bool Considered(INT index) const;
};

}  // namespace vi_deview3d
