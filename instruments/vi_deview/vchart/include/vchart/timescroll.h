// The time scroll bar of a chart: eight icon buttons (to the beginning,
// jump, page and step back; step, page, jump on and to the end) around a
// track whose thumb shows where the time window lies within the buffered
// data. Its presses become the chart commands of vchart/commands.h, sent
// to the receiver (the bar's owner when there is none): a click gives the
// button's command, a held button its repeat command on every repeat of
// the window, a drag of the thumb moves the window (2018), a press
// released outside every button puts the window back (2019).
//
// Along a reversed time axis (begin_axis 1) back and on swap: the
// leftmost button goes to the end.
//
// Ownership: the bar points to its chart and its receiver without owning
// them and owns its sixteen icons (Done frees them). Threads: GUI thread
// only. Errors: none; without data the thumb fills the track.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "vchart/icons.h"
#include "views/vscroll.h"

namespace vchart {

// Buttons in order of their commands (the bar places them 0, 1, 2, 6,
// track, 7, 3, 4, 5).
inline constexpr INT kTimeButtons = 8;
inline constexpr INT kThumbMinimum = 8;

class CTimeScrollBar : public view::CScrollBar {
 public:
  void Init(const view::TRect& rect, CChart* chart, view::CView* receiver);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void PaintArrow(bool back, bool pressed) override;
  void PressArrow(bool back) override;
  void ReleaseArrow(bool back) override;

  void SetBrowse(bool on);
  void UpdateThumb();
  void MoveThumb(INT button);
  // The thumb's start and length along the track (from the track's start).
  void ThumbExtent(INT& start, INT& length) const;

  using TButton = TIconButton;

  CChart* Chart = nullptr;
  view::CView* Receiver = nullptr;
  TButton Buttons[kTimeButtons];
  vgr::TIcon Icons[kTimeButtons] = {};
  vgr::TIcon GrayIcons[kTimeButtons] = {};
  bool Browse = false;
  view::TRect Track;

 private:
  enum class Press { None, Thumb, Track, Button };
  bool Vertical() const { return !Horizontal(); }
  bool Reversed() const { return Chart != nullptr && Chart->TimeAxis.Begin == 1; }
  void SetCommands();
  void Send(DWORD command);
  void PaintButton(INT button);
  void SetPressed(INT button, bool on);
  INT ButtonAt(INT x, INT y) const;
  INT Along(const vcore::TEvent* e) const;
  INT PositionOf(double date) const;
  void ThumbDragged();
  Press press_ = Press::None;
  INT held_ = -1;        // the button pressed first
  bool before_ = false;  // a track press before the thumb
  INT grab_ = 0;         // where the thumb was taken, from its start
  INT dragStart_ = 0;    // the thumb's start while dragged
  INT pressPosition_ = 0;
  double savedStart_ = 0, savedEnd_ = 0;
};

}  // namespace vchart
