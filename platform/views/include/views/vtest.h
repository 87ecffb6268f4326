// For tests only (product code never calls it): synthetic input sent to a
// window through Qt's event path, pictures of windows, and PNG comparison.
//
// Positions are in the top-level view's frame coordinates. Every call
// first paints what is pending. GUI thread only.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views/vcore.h"
#include "views/vview.h"

// The tests' time scale (base/testkit, which every test program links):
// the limits of the waits below are stretched by it on a loaded machine.
namespace testkit {
int ScaledMs(int ms);
}

namespace vtest {

// Mouse input: button is one of vcore::mbLeft, mbRight, mbMiddle;
// modifiers the keys held (vcore::kcShift / kcCtrl / kcAlt).
void MousePress(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft,
                std::uint32_t modifiers = 0);
void MouseRelease(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft,
                  std::uint32_t modifiers = 0);
void MouseMove(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t buttons = 0,
               std::uint32_t modifiers = 0);
void Click(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft,
           std::uint32_t modifiers = 0);
void DoubleClick(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft);
// The second press of a double click alone (DoubleClick is a Click, this
// and a release), for a view whose press handling waits for more input.
void DoubleClickPress(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft);
void Wheel(view::CView* top, std::int32_t x, std::int32_t y, std::int32_t delta);
// Key input: a Windows virtual key, the character it gives (CP1250, 0 for
// none) and vcore::kcShift / kcCtrl / kcAlt; repeat sends an auto-repeat.
void KeyPress(view::CView* top, std::uint32_t virtualKey, std::uint8_t character, std::uint32_t modifiers = 0,
              bool repeat = false);
void KeyRelease(view::CView* top, std::uint32_t virtualKey, std::uint8_t character, std::uint32_t modifiers = 0);
// A press or release of the left or the right Shift key itself, with the
// native key the window system gives it (kcExtend in the modifiers of
// KeyPress then stands for the right one being held).
void ShiftKey(view::CView* top, bool right, bool press);
// A drag message of an application's own drag source at a point: the
// framework event 0x800 with sub-kind 0xFFFF whose data is the source's
// record, routed to the view under the point as the window routes input
// (the mouse position follows).
void DragMessage(view::CView* top, std::int32_t x, std::int32_t y, void* record);
// Drops a text (CP1250) at a point.
void DropText(view::CView* top, std::int32_t x, std::int32_t y, const char* text);
// The pointer rests at a point (the window system's tool-tip request): the
// text of the tip the window then shows (CP1250), "" when it shows none. A
// tip shown before is taken away first.
std::string RestPointer(view::CView* top, std::int32_t x, std::int32_t y);

// Paints what is pending and gives the window's picture (null image for a
// view that is in no top-level window).
QImage WindowImage(view::CView* top);
// Writes an image as PNG; FALSE when it cannot be written.
bool SavePng(const QImage& image, const std::string& path);
QImage LoadPng(const std::string& path);

// Compares two images: equal sizes and, per pixel, every channel within
// maxChannelDiff; at most maxShare (0 .. 1) of the pixels may differ beyond
// that. The defaults compare exactly. diffPixels gives the count found.
bool SameImage(const QImage& a, const QImage& b, int maxChannelDiff = 0, double maxShare = 0.0,
               std::int64_t* diffPixels = nullptr);

// Handles pending Qt events and the framework's work until pred() holds or
// timeoutMs passed; TRUE when it holds.
// Modal windows driven by a script: run() opens a window modally and
// returns when it has ended; meanwhile the steps run one by one from a 1 ms
// timer inside the modal loop, a step only once ready() holds (always when
// ready is empty). Returns the number of steps that ran, so a test can
// tell a window that ended before its script did.
std::size_t RunWithSteps(const std::function<void()>& run, std::vector<std::function<void()>> steps,
                         const std::function<bool()>& ready = nullptr);

// The last child window of class Box that the parent holds (the
// background when null), null when none is open.
template <class Box>
Box* OpenWindow(view::CNodeView* parent = nullptr) {
  if (parent == nullptr) parent = view::PBackground;
  if (parent == nullptr) return nullptr;
  const std::vector<view::CView*>& children = parent->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto* box = dynamic_cast<Box*>(*it)) return box;
  return nullptr;
}

// The same with steps that act on the open window of class Box; each step
// waits until one is open.
template <class Box>
std::size_t RunWithSteps(const std::function<void()>& run, std::vector<std::function<void(Box&)>> steps,
                         view::CNodeView* parent = nullptr) {
  std::vector<std::function<void()>> plain;
  plain.reserve(steps.size());
  for (auto& step : steps)
    plain.push_back([step = std::move(step), parent] { step(*OpenWindow<Box>(parent)); });
  return RunWithSteps(run, std::move(plain), [parent] { return OpenWindow<Box>(parent) != nullptr; });
}

// A click a few pixels inside the corner of a view of the top window;
// false (and no click) when the view is not in a top window.
bool ClickOn(view::CView& top, view::CView& v, std::int32_t inset = 4);

// Pumps pending events until pred() holds or timeoutMs (at the time
// scale) passed; TRUE when it holds.
template <typename Pred>
bool PumpUntil(Pred pred, int timeoutMs = 5000);
void PumpOnce();
// Runs the framework's top-level loop (idle-time events included, which
// PumpUntil does not give) until pred() holds or limitMs passed; TRUE
// when it holds.
bool RunUntilWithin(const std::function<bool()>& pred, int limitMs);
// The same within timeoutMs at the time scale.
inline bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  return RunUntilWithin(pred, testkit::ScaledMs(timeoutMs));
}
std::int64_t NowMs();

// A clock that stands at the local time it is given and keeps what would
// be set (without changing its own time); it is installed as the
// framework's clock for its lifetime (see vcore::SetClock).
class CFixedClock : public vcore::IClock {
 public:
  CFixedClock() { previous_ = vcore::SetClock(this); }
  ~CFixedClock() override { vcore::SetClock(previous_); }
  CFixedClock(const CFixedClock&) = delete;
  CFixedClock& operator=(const CFixedClock&) = delete;
  // Stands at the date and time; the day of the week follows the date.
  void At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
  w32::SYSTEMTIME Time;
  std::vector<w32::SYSTEMTIME> Sets;
  void Now(w32::SYSTEMTIME& local) override { local = Time; }
  bool Set(const w32::SYSTEMTIME& local) override {
    Sets.push_back(local);
    return true;
  }

 private:
  vcore::IClock* previous_ = nullptr;
};

template <typename Pred>
bool PumpUntil(Pred pred, int timeoutMs) {
  const std::int64_t end = NowMs() + testkit::ScaledMs(timeoutMs);
  while (!pred()) {
    if (NowMs() > end) return false;
    PumpOnce();
  }
  return true;
}

}  // namespace vtest
