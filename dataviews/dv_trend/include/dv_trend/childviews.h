// The trend viewer's child views: the graph view (background, grid, curves,
// the cursor line and the zoom by a dragged rectangle), the statistics
// sheet (the table of the statistics of every shown series), the split bar
// above it, the status bar of the viewer's window and the value box that
// shows one series at the cursor. Each paints from its viewer's data and
// owns none of it.
//
// Ownership: the viewer makes the graph view, the sheet and the split bar
// in its Init, the status bar in InitFriendStatusBar (the window owns it)
// and the value box while the left button is held on the cursor line; the
// view trees own them. viewer is the viewer they belong to (null: only the
// background paints).
// Threads: GUI thread only.
// Errors: painting has none; a value that cannot be written stays empty.
#pragma once

#include <cstdint>
#include <string>

#include "views/view.h"
#include "views/vview.h"

namespace dv_trend {

class CTrendViewer;
class CSerieDescriptor;

// The plot area. While the viewer prints in black and white every line is
// black on white; the curves take their print line styles while printing,
// else their screen line styles.
class CTrendGraphView : public view::CView {
 public:
  explicit CTrendGraphView(CTrendViewer* owner = nullptr) : viewer(owner) {}
  void PaintView() override;
  // The three cursor lines in exclusive-or into the current context
  // (nothing while the cursor is hidden or outside the graph): drawing them
  // twice removes them.
  void PaintCursorLines();
  // The same on the view's own window, outside a paint (before and after a
  // cursor move).
  void RedrawCursor();
  // The cursor's column for the viewer's cursorPos (also stored in the
  // viewer's cursorX); -1 without a cursor.
  std::int32_t CursorColumn();
  // Mouse: the pointer over the graph, the cursor put where the left button
  // is pressed (cursor shown), the value box while it is held on the cursor
  // line, else the zoom: the rectangle dragged becomes the window and the
  // ranges of every series (with one level of undo).
  void ReceiveEvent(vcore::TEvent* event) override;

  CTrendViewer* viewer = nullptr;

 private:
  void SetPointer();
  void DrawZoomRect();
  void Zoom();
  bool zooming_ = false;
  bool cursorHeld_ = false;
  std::int32_t pressX_ = 0, pressY_ = 0, mouseX_ = 0, mouseY_ = 0;
  bool drawn_ = false;
};

// The bar between the graph and the statistics table; dragging it with the
// left button moves the table's top (an exclusive-or frame follows the
// pointer, the viewer is laid out anew on release).
class CTrendSplitBar : public view::CView {
 public:
  explicit CTrendSplitBar(CTrendViewer* owner = nullptr) : viewer(owner) {}
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The limits of the bar's top while it is dragged (viewer coordinates).
  void Limits(std::int32_t& top, std::int32_t& bottom) const;

  CTrendViewer* viewer = nullptr;

 private:
  void DrawFrame();
  bool dragging_ = false;
  bool drawn_ = false;
  std::int32_t y_ = 0;
};

// The status bar of the viewer's window: the selected series' label, the
// "modified" mark and the document's path in three panels. A left press
// selects the viewer; no event is passed on.
class CTrendStatusBar : public view::CView {
 public:
  void Init(std::int32_t x, std::int32_t y, std::int32_t width, CTrendViewer* owner);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  CTrendViewer* viewer = nullptr;
  static constexpr std::int32_t kFrameHeight = 2;
};

// One series at the cursor: its label, a sample of its line, its value with
// its units, the time and the date.
class CTrendValueBox : public view::CView {
 public:
  // The texts of the series (its plot at plotIndex) at the viewer's cursor
  // and the box's size; (x, y) is its top-left corner in the viewer.
  void Init(std::int32_t x, std::int32_t y, CTrendViewer* owner, CSerieDescriptor* serie, std::uint32_t plotIndex);
  void PaintView() override;

  CTrendViewer* viewer = nullptr;
  CSerieDescriptor* serie = nullptr;
  std::string label, value, time, date;
  // The room a box is placed in.
  static constexpr std::int32_t kPlacedW = 150, kPlacedH = 100;
};

// The statistics table at (8, 8) inside margins of the border colour.
class CTrendStatsSheet : public view::CView {
 public:
  explicit CTrendStatsSheet(CTrendViewer* owner = nullptr) : viewer(owner) {}
  void PaintView() override;

  CTrendViewer* viewer = nullptr;
};

// A statistic written for a column of width characters with its precision:
// "n/a" for a missing value, asterisks as many as the width for a text that
// is longer.
std::string StatisticText(double value, std::uint32_t width, std::uint32_t precision);

}  // namespace dv_trend
