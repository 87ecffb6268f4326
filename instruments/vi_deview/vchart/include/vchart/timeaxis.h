// The time axis of a chart: maps Julian dates to pixel columns of the plot
// and back over a window of one interval, divided into grid cells whose
// lines stay on whole grid steps counted from 1900-01-01 00:00 while the
// window moves in scroll steps. Pixel widths that do not divide evenly
// among the cells are spread by a table of extra pixels (0 or 1 a cell)
// that rotates with the grid.
//
// All date arithmetic is on 64-bit millisecond counts between Julian
// dates (vchtool::JDDiffMs, vchtool::JDAdd); 64-bit division truncates
// towards zero.
//
// Ownership: the axis owns its cell table (Layout makes it, FreeCells
// frees it, so does the destructor). Threads: GUI thread only. Errors: none;
// PosToTime answers false outside the axis; a grid count of 0 or less
// makes the window one cell; dates before 1900 are placed without
// anchoring.
#pragma once

#include <cstdint>

#include "qk_net/utc.h"
#include "views/vgr.h"

namespace vchart {

using qk::DWORD;
using qk::INT;

// The content bits of the time axis's labels.
inline constexpr DWORD kTimeContentTime = 0x1;
inline constexpr DWORD kTimeContentDate = 0x2;
inline constexpr DWORD kTimeContentStamp = 0x4;
// 1900-01-01 00:00, where the grid is anchored.
inline constexpr double kGridAnchorJD = 2415020.5;

class CTimeAxis {
 public:
  DWORD FurtherWord = 0;
  DWORD Content = 7;
  DWORD Position = 0;
  DWORD Begin = 0;
  std::uint8_t Transparent = 1;
  char Label[128] = {};
  char Units[64] = {};
  std::uint8_t FurtherByte = 0;
  INT GridStride = 1;
  char DateMask[256] = {};
  char TimeMask[256] = {};
  double Interval = 60.0;  // seconds
  INT GridCount = 10;
  vgr::HFONT ValueFont = nullptr;
  vgr::HFONT LabelFont = nullptr;
  vgr::TColor TextColor = 0;
  vgr::TColor LabelColor = 0;
  vgr::TColor PaperColor = 0;
  std::int32_t* Cells = nullptr;  // GridCount extra pixels
  INT Width = 0;
  INT PixelsPerCell = 0;
  qk_def::CUTC Start;
  qk_def::CUTC End;
  std::int64_t ScrollStep = 10;
  std::int64_t GridStep = 0;
  std::int64_t IntervalMs = 0;
  double GridBegin = 0;
  std::int64_t Phase = 0;
  INT FirstGridPixel = 0;

  CTimeAxis();
  virtual ~CTimeAxis();
  CTimeAxis(const CTimeAxis&) = delete;
  CTimeAxis& operator=(const CTimeAxis&) = delete;

  virtual void RotateCellsBy(bool left, INT n);
  virtual void SetWidth(INT width);

  // The description's defaults (content from the library's default table);
  // the window, the steps and the cell table are left alone.
  void SetDefaults();
  bool IsDefault() const;
  // Copies the description (not the scroll step, the window or the layout).
  void CopyTo(CTimeAxis& other) const;

  void CalcSteps();
  void Layout(INT width);
  void Relayout(INT width);
  void SetToNow(INT width);
  void AlignEnd();
  void SetStart(double date);
  void SetBegin(double date) { GridBegin = date; }
  void MoveTo(double date);
  void SetStartCeil(double reference, double date);
  void SetStartFloor(double reference, double date);
  // False (shift 0) when the date lies inside the window.
  bool ScrollTo(double date, INT& shift);
  void ScrollSteps(bool forward, std::int64_t n, INT& shift);
  void Anchor(INT width);
  void FreeCells();
  void ClearPhase() {
    Phase = 0;
    FirstGridPixel = 0;
  }

  INT TimeToPos(double date) const;
  bool PosToTime(INT pixel, qk_def::CUTC& from, qk_def::CUTC& to) const;
  INT Compare(double date) const;
  INT CellExtra(std::int64_t i) const;
  INT ExtraPixels(std::int64_t n) const;
  INT GridLinePos(std::int64_t n) const;
  INT CellAt(INT pixel, bool beyond) const;
  void RotateCells(bool left) { RotateCellsBy(left, 1); }

 private:
  void LimitScrollStep();
  INT PhasePixel() const;
  void MakeCells();
  void StartWindow(double date, std::int64_t c, bool ceil);
};

}  // namespace vchart
