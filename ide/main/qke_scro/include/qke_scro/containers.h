// The development environment's container views (namespace qke_scro): the
// left-right and the up-down split container (two panes and a movable
// splitter bar, the division kept as a ratio), the scroll container (one
// client behind two scroll bars, scrolled in fixed steps and by the mouse
// wheel) and the head view that keeps an instrument tree's pane in step
// while the head container of the trees moves its heads.
//
// Ownership: a container owns its splitter, bars and corner (members); the
// panes and the client belong to the caller, who ends them. Threads: the
// GUI thread only. Errors: none; a pane or client that is absent is
// skipped.
//
// Split layout: space := total - bar; second := space x (1 - ratio),
// rounded to the nearest integer with halves upward; first := space -
// second. A first pane narrower than the first minimum collapses (the
// second takes everything right of the bar); a first pane that leaves less
// than the second reserve collapses the second. A collapsed pane is hidden
// and disabled and keeps its rectangle; a pane somebody else hid is left
// as it is.
//
// Scrolling: the bars' positions count steps from 1; the client stays as
// large as the container's inside and its content (the client's children)
// moves by the scrolled distance. A distance shorter than the client's
// extent in that direction shifts the shown pixels (only the uncovered
// strip is painted again); a longer one repaints the client.
//
// Selection: the chain of current children below a container follows the
// container's selection, lost and taken back. A view is selected by its
// own Select, which climbs only while the owners are unselected; a chain
// left selected inside an unselected container would stop that climb half
// way and the keys would stay with the page that was left.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "qk/types.h"
#include "qke_com/small_views.h"
#include "qke_com/stacked_panes.h"
#include "views/vscroll.h"
#include "views/vview.h"

namespace qke_scro {

using qk::DWORD;
using view::TRect;

// A splitter parameter or bar given as one of these keeps its value.
inline constexpr std::int32_t kKeepValue = -1;
inline constexpr std::int32_t kKeepValueB = 0x7FFFFFFF;
// The defaults of the two split containers.
inline constexpr std::int32_t kLRSplitterParameter = 1;
inline constexpr std::int32_t kLRBar = 6;
inline constexpr double kLRRatio = 0.2;
inline constexpr std::int32_t kUDSplitterParameter = 0;
inline constexpr std::int32_t kUDBar = 4;
inline constexpr double kUDRatio = 1.0;
inline constexpr std::int32_t kFirstMinimum = 32;
inline constexpr std::int32_t kSecondReserve = 32;
// The option bit a container clears on itself, its bars and its client.
inline constexpr std::uint32_t kContainerClearedOption = 1u << 6;

// What the split layout gives along the container's direction.
enum TSplitCollapse : std::uint8_t { scNone = 0, scFirst = 1, scSecond = 2 };
struct TSplitLayout {
  TSplitCollapse Collapse = scNone;
  std::int32_t FirstAt = 0, FirstSize = 0;
  std::int32_t SplitterAt = 0;
  std::int32_t SecondAt = 0, SecondSize = 0;
};
// The layout of a total extent (see above).
TSplitLayout ComputeSplit(std::int32_t total, std::int32_t bar, double ratio, std::int32_t firstMinimum,
                          std::int32_t secondReserve);

// The common body of the two split containers; upDown exchanges width and
// height (x and y).
class CSplitContainer : public view::CNodeView {
 public:
  // Initialises the container with the rectangle: the ratio takes its
  // default, both panes are cleared; kKeepValue or kKeepValueB keeps the
  // splitter parameter or the bar it had. The splitter spans the
  // container's full height (width) and is registered.
  void Init(const TRect& rect, std::int32_t splitterParameter = kKeepValue, std::int32_t bar = kKeepValue);
  // The pane that is replaced is forgotten; the new one is registered and
  // the container laid out anew.
  void SetFirstPane(view::CView* pane);
  void SetSecondPane(view::CView* pane);
  void NewRect(const TRect& rect) override;
  void SetSelect(bool on) override;
  // The splitter's moved (3001 left-right, 3002 up-down) and reset (3003)
  // commands, taken while both panes exist; everything else is left.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The ratio becomes the collapsing default (0.0 left-right, 1.0
  // up-down); lays out and repaints.
  virtual void ResetRatio();
  // Lays the panes and the splitter out by the ratio.
  void Layout();
  // Whether the last layout collapsed a pane.
  bool FirstCollapsed() const { return collapse_ == scFirst; }
  bool SecondCollapsed() const { return collapse_ == scSecond; }
  qke_view::CSplitPane& Splitter() { return splitter_; }
  // After the two panes changed places (the trees moved to the other side).
  void SwapPaneStates() { std::swap(hidCollapsed_[0], hidCollapsed_[1]); }

  view::CView* FirstPane = nullptr;
  view::CView* SecondPane = nullptr;
  std::int32_t SplitterParameter;
  std::int32_t Bar;
  double Ratio;
  std::int32_t FirstMinimum = kFirstMinimum;
  std::int32_t SecondReserve = kSecondReserve;

 protected:
  CSplitContainer(bool upDown, std::int32_t splitterParameter, std::int32_t bar, double ratio);

 private:
  void ReplacePane(view::CView*& slot, view::CView* pane);
  void PlacePane(int slot, view::CView* pane, bool collapsed, std::int32_t at, std::int32_t size);
  std::int32_t Along(const TRect& r) const { return upDown_ ? r.h : r.w; }
  bool upDown_;
  double defaultRatio_;
  double resetRatio_;
  DWORD movedCommand_;
  qke_view::CSplitPane splitter_;
  TSplitCollapse collapse_ = scNone;
  // Per pane (first, second): hidden by this container for a collapse.
  bool hidCollapsed_[2] = {false, false};
};

class CLRSplitContainer : public CSplitContainer {
 public:
  CLRSplitContainer();
};

class CUDSplitContainer : public CSplitContainer {
 public:
  CUDSplitContainer();
};

// Steps of the scroll container and its bars' range.
inline constexpr std::int32_t kScrollStep = 16;
inline constexpr std::int32_t kScrollFirst = 1;
inline constexpr std::int32_t kScrollLast = 32000;
// Lines of one wheel notch (delta kWheelNotch).
inline constexpr std::int32_t kWheelNotch = 120;
inline constexpr std::int32_t kWheelLines = 3;
// The scroll notifications by bar: horizontal 64 and 65, vertical 66 and
// 67 (the framework's bars send ncScrolled with themselves as Data).
inline constexpr DWORD kNcHScrollA = 64, kNcHScrollB = 65, kNcVScrollA = 66, kNcVScrollB = 67;

class CScrollContainer : public view::CNodeView {
 public:
  // How a client is initialised with its rectangle (the data of SetClient
  // goes with it).
  using TClientInit = std::function<void(view::CView* client, const TRect& rect)>;

  void Init(const TRect& rect);
  // Replaces the client: the previous one is forgotten, deselected and
  // disabled; the new one is enabled, follows the container's size, is
  // initialised (through init, or NewRect without one) with the inside
  // rectangle, registered, selected when the previous one was, shown and
  // repainted. Null forgets the client only.
  void SetClient(view::CView* client, const TClientInit& init = {});
  void NewRect(const TRect& rect) override;
  void SetSelect(bool on) override;
  // Scroll notifications of the bars and the mouse wheel.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Scrolls to a position of steps (kept within the bar's range).
  void ScrollToPosition(bool horizontal, std::int32_t position);
  // Fits the bars to content of that size: as many steps as cover it and
  // one more, pages of the client's size; a position beyond the new range
  // comes back and the content with it.
  void SetContentSize(std::int32_t width, std::int32_t depth);

  view::CView* Client() const { return client_; }
  // The current positions (steps, from kScrollFirst) and the content's
  // offset in units.
  std::int32_t HPosition() const { return hPos_; }
  std::int32_t VPosition() const { return vPos_; }
  std::int32_t OffsetX() const { return (hPos_ - kScrollFirst) * hStep_; }
  std::int32_t OffsetY() const { return (vPos_ - kScrollFirst) * vStep_; }
  // Set while the client's content is being shifted.
  bool Scrolling() const { return scrolling_; }

  view::CScrollBar HBar;
  view::CScrollBar VBar;
  qke_view::CCornerView Corner;

 private:
  TRect InsideRect() const;
  void PlaceBars();
  void MoveContent(std::int32_t dx, std::int32_t dy);
  view::CView* client_ = nullptr;
  std::int32_t hPos_ = kScrollFirst, vPos_ = kScrollFirst;
  std::int32_t hStep_ = kScrollStep, vStep_ = kScrollStep;
  bool scrolling_ = false;
};

// A head of the trees' head container holding one tree's pane: while the
// container moves its heads it keeps the tree's picture in step instead of
// repainting the whole head.
class CTreeHeadView : public qke_view::CHeadNodeView {
 public:
  // The tree's pane (a child of the head, following its size).
  void SetTree(view::CView* tree);
  view::CView* Tree() const { return tree_; }
  void NewRect(const TRect& rect) override;
  void SetSelect(bool on) override;
  // Records the tree's visibility and rectangle.
  void BeginMovements() override;
  // Shifts the tree's pane by the distance.
  void ScrollClientArea(std::int32_t pixels) override;
  // The bottom strip of that height when the tree's rectangle is as
  // recorded, the whole head when the tree is hidden, else a shift.
  void UncoverClientArea(std::int32_t pixels) override;
  // The whole tree when its position changed, else its bottom strip.
  void InvalidateRestOfViews() override;

 private:
  view::CView* tree_ = nullptr;
  bool recordedVisible_ = false;
  TRect recorded_{};
  std::int32_t uncovered_ = 0;
};

// The module's run-once initialisation.
void Init_();

}  // namespace qke_scro
