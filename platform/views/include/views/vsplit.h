// Splitters: a pane holding two views side by side (or one above the
// other) with a bar between them that the mouse drags.
//
// Init's mode: 0 the first view on the left and the second on the right
// (a vertical bar), 1 the first above and the second below (a horizontal
// bar). The bar lies at Ratio of the pane's length (inside its frame of
// FrameSize pixels); a resize keeps the ratio when KeepRatio, else the
// first view's size. Dragging keeps each view at least kMinPane pixels
// (when the pane has room for both).
//
// PaintView fills the pane and draws the bar through PaintBar, which a
// subclass replaces to give the bar its own look.
//
// Ownership: the views stay their creator's; SetViews registers them.
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "views/vview.h"

namespace vsplit {

using vcore::TRect;

enum : std::uint32_t { smSideBySide = 0, smStacked = 1 };

class CSplitterPane : public view::CNodeView {
 public:
  void Init(const TRect& rect, std::uint32_t mode);
  void SetViews(view::CView* first, view::CView* second);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Draws the bar over the rectangle (the pane's coordinates) in the
  // pane's context; the base fills it with a thin frame.
  virtual void PaintBar(const TRect& bar);
  void NewRect(const TRect& rect) override;
  // smSideBySide or smStacked.
  std::uint32_t Mode() const { return mode_; }
  // The bar's offset from the pane's inner start (clamped as a drag is).
  void SetSplit(std::int32_t pos);
  std::int32_t GetSplit() const { return split_; }
  // Lays the views out at the current split.
  void Layout();
  double Ratio = 0.5;
  bool KeepRatio = true;
  std::int32_t FrameSize = 0;
  std::int32_t BarThickness = 4;
  static constexpr std::int32_t kMinPane = 16;
  view::CView* First() const { return first_; }
  view::CView* Second() const { return second_; }

 private:
  std::int32_t Length() const;
  std::int32_t Clamp(std::int32_t pos) const;
  std::uint32_t mode_ = smSideBySide;
  view::CView* first_ = nullptr;
  view::CView* second_ = nullptr;
  std::int32_t split_ = -1;  // -1: from the ratio
  bool dragging_ = false;
  std::int32_t grab_ = 0;
};

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vsplit
