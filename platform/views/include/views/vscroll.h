// Scrolling: the scroll bar control and the scroller, a pane that shows a
// part of a larger content view and scrolls it with two bars.
//
// A scroll bar has a position within min .. max - page + 1 (page: the
// part shown, step: one arrow's move). Its arrows step, a press on the
// track beside the thumb moves a page, the thumb drags; each change of
// position sends its receiver (SetReceiver, else the top-level view) a
// notification of kind 0x1000 with code 66 (ncScrolled), Data the bar and
// Info the new position; the end of a thumb drag sends it once more (no
// longer Dragging). Bars paint with context 31 (32 for a pressed arrow).
//
// A scroller holds the content view (SetContent; not owned) and its two
// bars (owned); ScrollTo moves the content (the base moves the content
// view so that its point (x, y) lies at the scroller's top-left corner;
// a DataView's scroller overrides it to go through the view's logical
// position). With TrackMode the content follows the thumb while it is
// dragged, otherwise when it is released.
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "views/vview.h"

namespace view {

enum : std::uint32_t { ncScrolled = 66 };

class CScrollBar : public CView {
 public:
  void Init(const TRect& rect, bool horizontal);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void SetParams(std::int32_t position, std::int32_t min, std::int32_t max, std::int32_t page, std::int32_t step);
  // Sets the position (kept within the range; no notification).
  void SetPosition(std::int32_t position);
  std::int32_t Position() const { return pos_; }
  // Move by an amount and notify when the position changed.
  void IncPosition(std::int32_t amount);
  void DecPosition(std::int32_t amount);
  void SetReceiver(CEventHandler* receiver) { receiver_ = receiver; }
  std::int32_t Step() const { return step_; }
  std::int32_t Page() const { return page_; }
  std::int32_t Max() const { return max_; }
  std::int32_t Min() const { return min_; }
  // The highest position.
  std::int32_t Last() const;
  bool Horizontal() const { return horizontal_; }
  bool Dragging() const { return thumbDrag_; }

  // The arrows: paint one (first: the left or upper one), and its press and
  // release (a press steps once).
  virtual void PaintArrow(bool first, bool pressed);
  virtual void PressArrow(bool first);
  virtual void ReleaseArrow(bool first);

 private:
  void MoveBy(std::int32_t amount);
  // Sends the receiver the position (ncScrolled).
  void Notify();
  std::int32_t ArrowSize() const;
  // The thumb along the track: start and length (this view's coordinates).
  void Thumb(std::int32_t& start, std::int32_t& length) const;
  CEventHandler* receiver_ = nullptr;
  bool horizontal_ = false;
  std::int32_t pos_ = 0, min_ = 0, max_ = 0, page_ = 1, step_ = 1;
  int pressedArrow_ = 0;  // 1 first, 2 second
  bool thumbDrag_ = false;
  std::int32_t grab_ = 0;
};

class CScroller : public CNodeView {
 public:
  ~CScroller() override;
  // extent: the content's size; steps: an arrow's move.
  void Init(const TRect& rect, std::int32_t extentW, std::int32_t extentH, std::int32_t stepX, std::int32_t stepY);
  void SetContent(CView* content);
  void SetExtent(std::int32_t w, std::int32_t h);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  // Shows the content from (x, y) on.
  virtual void ScrollTo(std::int32_t x, std::int32_t y);
  // Moves the shown part by dx, dy, kept within the extent.
  void ScrollBy(std::int32_t dx, std::int32_t dy);
  // The arrows' steps (at least 1).
  void SetSteps(std::int32_t stepX, std::int32_t stepY);
  std::int32_t ScrollX() const { return x_; }
  std::int32_t ScrollY() const { return y_; }
  // The area that shows the content (this view's coordinates).
  TRect ViewRect() const;
  bool TrackMode = false;
  CScrollBar* HBar = nullptr;
  CScrollBar* VBar = nullptr;
  CView* Content() const { return content_; }

 private:
  void Layout();
  CView* content_ = nullptr;
  std::int32_t extentW_ = 0, extentH_ = 0, stepX_ = 8, stepY_ = 8;
  std::int32_t x_ = 0, y_ = 0;
};

}  // namespace view
