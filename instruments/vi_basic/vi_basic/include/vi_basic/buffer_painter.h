// The buffer painter: draws the history of one or more value buffers as a
// line graph inside a rectangle of its owner view, whole or only what one
// new value changes. Mode 6 is the flowing graph (the owner's pixels are
// scrolled and only the new strip is painted), 7 the sweeping graph (a
// position runs across and the segment before it is redrawn), 8 the
// line-flowing graph (every segment is erased and drawn anew); any other
// mode paints nothing.
//
// A history buffer (XT1_) is an array of N + 1 values owned by the user:
// index N holds the newest value, index 1 the oldest one shown; before an
// incremental paint of a flowing mode the user has moved every value one
// index down, so index 0 holds the value that has just left the window.
//
// The fields are public and in this order on purpose: the instruments of
// other libraries set them directly. Usual order of use:
// DeallocateStructure, SetMode, SetRange, SetRect, SetColors, the grid
// counts, RegisterBuffer for each buffer, the uniform-colour flag,
// CreateStructure; then for each new value SetNextPos and AllPaint(FALSE);
// on every repaint AllPaint(TRUE).
//
// Values become pixels only inside the range: with max equal to min, or
// for a value that is not a number, a value is drawn at min, and with max
// equal to min no data lines are drawn at all (background, grid and limit
// lines only). Values far outside the range are held some four million
// pixels from the graph's bottom, so no conversion ever overflows.
//
// Ownership: the painter owns its registration list and its records, not
// the buffers nor the owner view. Threads: the GUI thread; painting goes
// into the current graphics context (the owner's, between InitGC and
// DoneGC, or its painting). Errors: none reported.
#pragma once

#include <cstddef>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vi_basic {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

// One value of a history buffer; a buffer is an array XT1_[N + 1].
using XT1_ = double;

// The painter's modes.
inline constexpr INT bpFlowGraph = 6;
inline constexpr INT bpSweepGraph = 7;
inline constexpr INT bpLineFlowGraph = 8;
// The length of a painter without buffers.
inline constexpr DWORD kNoBufferLength = 0xFFFFFFFF;
// Colours at construction (colours 1 to 6 of the painter; the line colour
// of a registered buffer).
inline constexpr vgr::TColor kBufferLineColor = 0x00FF00;
inline constexpr vgr::TColor kBufferPaperColor = 0x7F7F7F;
inline constexpr vgr::TColor kBufferLowLimitColor = 0xFFFF00;
inline constexpr vgr::TColor kBufferHighLimitColor = 0x0000FF;
inline constexpr vgr::TColor kBufferGridColor = 0x007F7F;

// A registered buffer.
class CBufListElem final : public vlist::CListElem {
 public:
  XT1_* Buffer = nullptr;
  vgr::TColor Color = kBufferLineColor;

  CBufListElem() = default;
  CBufListElem(const CBufListElem& other) : vlist::CListElem(), Buffer(other.Buffer), Color(other.Color) {}
  CBufListElem& operator=(const CBufListElem& other) {
    Buffer = other.Buffer;
    Color = other.Color;
    return *this;
  }
};

// The painter's record of a buffer: the last drawn points of the three
// polylines the modes keep.
struct TBufRecord {
  XT1_* Buffer;
  vgr::TColor Color;
  INT Y1;
  INT Y2;
  INT Y3;
  BYTE Disabled;
};

class CBufferPainter {
 public:
  view::CView* Owner = nullptr;           // scrolled and repainted in mode 6
  INT Mode = bpFlowGraph;
  BYTE UniformColor = 0;                  // SetColors gives colour 1 to every record
  vlist::CList Registered;                // of CBufListElem, since the last CreateStructure
  CBufListElem* LastElement = nullptr;    // the element appended last
  TBufRecord* Records = nullptr;          // built by CreateStructure
  INT Count = 0;                          // buffers registered
  DWORD Length = kNoBufferLength;         // N: the smallest length registered
  INT Position = 1;                       // P: the sweep position, 1 to N
  INT HGridLines = 0;
  INT VGridLines = 0;
  // 1 line colour of buffers, 2 paper (also erases), 3 low limit, 4 high
  // limit, 5 horizontal grid, 6 vertical grid.
  vgr::TColor Colors[6] = {kBufferLineColor,      kBufferPaperColor, kBufferLowLimitColor,
                           kBufferHighLimitColor, kBufferGridColor,  kBufferGridColor};
  INT X0 = 0, Y0 = 0, W = 0, H = 0;       // the graph in owner coordinates
  double Min = 0, Max = 0, LowLimit = 0, HighLimit = 0;
  INT GridPhase = 0;                      // pixels scrolled since the grid was aligned (mode 6)
  INT FlowCounter = 1;                    // c: mode 6's circular position, 1 to N - 1
  INT PreviousX = 0;
  INT CurrentX = 0;

  CBufferPainter() = default;
  CBufferPainter(const CBufferPainter& other);
  CBufferPainter& operator=(const CBufferPainter& other);
  ~CBufferPainter();

  void SetOwner(view::CView* owner) { Owner = owner; }
  void SetMode(INT mode) { Mode = mode; }
  void SetRange(double min, double max, double lowLimit, double highLimit);
  // Also resets the flow counter to 1 and the previous x to x.
  void SetRect(INT x, INT y, INT width, INT height);
  void SetColors(vgr::TColor c1, vgr::TColor c2, vgr::TColor c3, vgr::TColor c4, vgr::TColor c5, vgr::TColor c6);
  void RegisterBuffer(XT1_* buffer, DWORD length, vgr::TColor color);
  // Records from the registration list (when buffers are registered); the
  // list is emptied in every case.
  void CreateStructure();
  void DeallocateStructure();
  // i from 0; an index of no record changes nothing.
  void DisableBuffer(INT i);
  void EnableBuffer(INT i);
  // P + 1, back to 1 past N.
  void SetNextPos();
  // full: everything; otherwise one step after a new value (whole when W is
  // below N or there are no buffers).
  void AllPaint(BOOL full);

 private:
  // The scale of values to pixels, taken from the range at each paint.
  void UpdateScale();
  bool RangeUsable() const;
  // N as a count of positions; whether there are buffers to draw.
  INT Points() const;
  bool HasData() const;
  INT ValueY(double value) const;
  INT PositionX(INT j) const;
  void LimitLines(INT a, INT b);
  void Grid(INT a, INT b, bool full);
  void Background();
  void Segment(INT x1, INT y1, INT x2, INT y2, vgr::TColor color);
  // The points of an ascending line whose segments reach into the clip.
  struct TVisible {
    std::size_t First;
    std::size_t Last;
  };
  static TVisible VisiblePoints(const std::vector<INT>& xs);
  // The segments between the visible points, in one colour.
  static void Polyline(const std::vector<INT>& xs, const std::vector<INT>& ys, const TVisible& visible,
                       vgr::TColor color);
  void FullPaintFlowing();
  void FullPaintSweeping();
  void FlowStep();
  void SweepStep();
  void LineFlowStep();
  void CopyFrom(const CBufferPainter& other);
  void ClearList();

  long double scale_ = 0;
  bool rangeUsable_ = false;
};

}  // namespace vi_basic
