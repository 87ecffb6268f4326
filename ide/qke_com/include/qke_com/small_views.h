// Small views of the development environment's window (namespace
// qke_view): filler, shadow and frame views, the colour-and-font sample,
// the splitter panes and the progress bar.
//
// Ownership: a view belongs to its owner as every view of the framework;
// the sample view keeps a pointer to its receiver and its font, which
// belong to the caller. Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qke_view {

using qk::DWORD;

// What the sample view sends its receiver on a press (event kind
// vcore::evBroadcast, the view as Data).
inline constexpr DWORD kCmColorAndFont = 73;
// The cursor over a sample view that has a receiver.
inline constexpr DWORD kSampleCursor = vgr::smHand;
// The longest sample text.
inline constexpr DWORD kSampleHigh = 31;
// The option word the shadow and frame views add (the framework's own).
inline constexpr std::uint32_t kFramedOptions = 12;

// Fills its rectangle (context 15).
class CCornerView : public view::CView {
 public:
  CCornerView();
  void PaintView() override;
};

// A 2-pixel strip at the top, a raised filled frame below (context 15).
class CDummyStatusView : public view::CView {
 public:
  CDummyStatusView();
  void PaintView() override;
};

// Fills itself with the framework's hatch pattern (context 12).
class CShadowView : public view::CView {
 public:
  CShadowView();
  void PaintView() override;
};

// A sunken field frame around its area (context 15).
class CFrameView : public view::CView {
 public:
  CFrameView();
  void PaintView() override;
};

// Greys out what lies below it: the dotted stock pattern in the context's
// ink colour, its clear bits left as they were (context 15).
class CDisableView : public view::CView {
 public:
  CDisableView();
  void PaintView() override;
};

// A sample of a font and colours: the background with a frame and, for a
// sample text, a box of the paper colour holding it in the font and text
// colour, centred.
class CColorAndFontView : public view::CView {
 public:
  CColorAndFontView();
  // The rectangle, the sample (cut to 31 characters) and the font.
  void Init(const view::TRect& rect, DWORD high, const char* sample, vgr::HFONT font);
  void PaintView() override;
  // A press sends kCmColorAndFont to the receiver; over the view the
  // cursor becomes kSampleCursor while there is a receiver.
  void ReceiveEvent(vcore::TEvent* event) override;

  view::CEventHandler* receiver = nullptr;
  vgr::HFONT font = nullptr;
  vgr::TColor paperColor = 0xFFFFFF;
  vgr::TColor textColor = 0;
  char sample[kSampleHigh + 1] = {};
  vgr::TColor backColor = 0xFFFFFF;
};

// The splitter panes' commands (kind vcore::evBroadcast, the pane as Data,
// the shift in pixels along the pane's direction as Y).
inline constexpr DWORD kCmVSplitMoved = 3001;
inline constexpr DWORD kCmHSplitMoved = 3002;
// A press with Shift held on either pane (no drag starts).
inline constexpr DWORD kCmSplitShiftPressed = 3003;
// Cursors over the vertical and the horizontal pane.
inline constexpr DWORD kVSplitCursor = vgr::smColumnWidth;
inline constexpr DWORD kHSplitCursor = vgr::smRowHeight;

// A splitter between two neighbouring panes: a raised filled border; a
// press starts a drag along the pane's direction (a vertical pane moves
// left and right) with an XOR white frame of the pane's size in the owner,
// which counts once the mouse is more than 3 pixels from the press; the
// release sends the moved command with the shift to the receiver, or to
// the owner without one; a press with Shift held sends
// kCmSplitShiftPressed there instead (context 18).
class CSplitPane : public view::CView {
 public:
  CSplitPane(bool vertical);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Sets the border depth and repaints.
  void SetHeight(std::int32_t depth);

  std::int32_t frameDepth = 1;
  view::CEventHandler* receiver = nullptr;

 private:
  view::TRect FrameAt(std::int32_t shift) const;
  bool vertical_;
  bool dragging_ = false;
  bool moving_ = false;
  std::int32_t pressAt_ = 0;
  std::int32_t shift_ = 0;
};

class CVSplitPane : public CSplitPane {
 public:
  CVSplitPane() : CSplitPane(true) {}
};

class CHSplitPane : public CSplitPane {
 public:
  CHSplitPane() : CSplitPane(false) {}
};

// A progress bar drawn by inverting what lies below it: SetNewPos inverts
// the strip between the old end and the new one.
class CIDEBarView : public view::CView {
 public:
  CIDEBarView();
  void Init(const view::TRect& rect, DWORD maximumValue);
  // Moves the bar's end to position / maximum of the width (truncated);
  // nothing while the maximum is 0.
  void SetNewPos(DWORD newPosition);
  void PaintView() override;

  bool painting = false;
  DWORD maximum = 0;
  DWORD position = 0;
};

}  // namespace qke_view
