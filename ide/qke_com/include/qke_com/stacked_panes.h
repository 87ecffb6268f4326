// Stacked panes with headers (namespace qke_view): a column of panes, each
// under a header with an icon, a caption and minimise and maximise
// buttons, sharing the column's height by a share kept in each header.
//
// Ownership: the container owns the headers it makes (freed by Done) and
// its graphics context, which the headers share; the panes belong to the
// caller. Threads: the GUI thread. Errors: none.
// A container lower than its headers gives every pane height 0. A header
// dragged by more than 3 pixels moves the boundary with the pane above: at
// once in proportional mode, else on release (an XOR frame follows).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vtool.h"
#include "views/vview.h"

namespace qke_view {

using qk::DWORD;

// The header's commands.
inline constexpr std::uint32_t kCmMaximizePane = 37;
inline constexpr std::uint32_t kCmMinimizePane = 38;
// The stock context the container copies.
inline constexpr std::uint32_t kHeadContext = 28;
inline constexpr DWORD kCaptionHigh = 31;

class CHeadContainer;

// The base of the panes: four operations that panes override to move
// their contents while a boundary moves; here they do nothing.
class CHeadNodeView : public view::CNodeView {
 public:
  virtual void BeginMovements() {}
  virtual void ScrollClientArea(std::int32_t /*pixels*/) {}
  virtual void UncoverClientArea(std::int32_t /*pixels*/) {}
  virtual void InvalidateRestOfViews() {}
};

class CHeadView : public view::CNodeView {
 public:
  // Height from the font and the icon; the two buttons at the right.
  void Init(vgr::TIcon headIcon, DWORD high, const char* text);
  // The buttons follow the header's right edge.
  void NewRect(const view::TRect& rect) override;
  void SetMaximizeable(bool on);
  // Enabled only with a header above.
  void SetMinimizeable(bool on);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  CHeadView* prevHead = nullptr;
  CHeadView* nextHead = nullptr;
  CHeadContainer* container = nullptr;
  CHeadNodeView* pane = nullptr;
  vgr::TIcon icon = nullptr;
  char caption[kCaptionHigh + 1] = {};
  bool pressed = false;
  bool proportional = false;
  vtool::CToolButton minimizeButton;
  vtool::CToolButton maximizeButton;
  double share = 0;

 private:
  void StartDrag(std::int32_t y);
  void DragTo(std::int32_t y);
  void ShiftBoundary(std::int32_t shift);
  void EndDrag();
  bool dragging_ = false;
  bool moving_ = false;
  std::int32_t pressY_ = 0, startTop_ = 0, newTop_ = 0, lowTop_ = 0, highTop_ = 0;
};

class CHeadContainer : public view::CNodeView {
 public:
  CHeadContainer();
  ~CHeadContainer() override;
  void Done() override;
  // A header for the pane, linked after the last one; nothing for a null
  // pane.
  void AddItem(vgr::TIcon icon, DWORD high, const char* caption, CHeadNodeView* pane, double share);
  // Lays the column out: each header, then its pane with its share of the
  // pane space (the last pane to the bottom); a pane whose share is no
  // more than one pixel gets height 0 and is disabled.
  void NewRect(const view::TRect& rect) override;

  std::int32_t headersHeight = 0;
  std::int32_t paneSpace = 0;
  double minShare = 0;
  CHeadView* firstHead = nullptr;
  CHeadView* lastHead = nullptr;

 private:
  vgr::TGContext gc_;
};

}  // namespace qke_view
