// Test helpers: synthetic Qt input to top-level windows, window pictures
// and image comparison.
#include "views/vtest.h"

#include <QApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <chrono>
#include <cstdlib>

#include "qk/cp1250.h"
#include "qt_text.h"
#include "view_internal.h"
#include "views/vkeys.h"

namespace vtest {

namespace {


Qt::MouseButton QtButton(std::uint8_t b) {
  if (b & vcore::mbRight) return Qt::RightButton;
  if (b & vcore::mbMiddle) return Qt::MiddleButton;
  return Qt::LeftButton;
}

Qt::KeyboardModifiers QtModifiers(std::uint32_t m) {
  Qt::KeyboardModifiers r;
  if (m & (vcore::kcShift | vcore::kcExtend)) r |= Qt::ShiftModifier;
  if (m & vcore::kcCtrl) r |= Qt::ControlModifier;
  if (m & vcore::kcAlt) r |= Qt::AltModifier;
  return r;
}

// The Qt key of a virtual key: the first of the keys the layer knows whose
// key code carries that virtual key.
int QtKeyOf(std::uint32_t vk) {
  static const int extra[] = {Qt::Key_Space,  Qt::Key_Escape, Qt::Key_Tab,    Qt::Key_Backspace, Qt::Key_Return,
                              Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Home,   Qt::Key_End,       Qt::Key_Left,
                              Qt::Key_Up,     Qt::Key_Right,  Qt::Key_Down,   Qt::Key_PageUp,    Qt::Key_PageDown,
                              Qt::Key_Shift,  Qt::Key_Control, Qt::Key_Alt};
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
  if (vk >= vcore::VK_F1 && vk <= vcore::VK_F12) return Qt::Key_F1 + static_cast<int>(vk - vcore::VK_F1);
  for (int k : extra) {
    if (vcore::KeyVirtual(vcore::KeyCodeFromQt(k, 0, nullptr)) == vk) return k;
  }
  return Qt::Key_unknown;
}

void SendMouse(view::CView* top, QEvent::Type type, std::int32_t x, std::int32_t y, Qt::MouseButton button,
               Qt::MouseButtons buttons, std::uint32_t modifiers = 0) {
  QWidget* w = top ? view::TopOf(top) ? view::TopOf(top)->widget : nullptr : nullptr;
  if (!w) return;
  const QPointF local(x, y);
  QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, QtModifiers(modifiers));
  QApplication::sendEvent(w, &e);
}

}  // namespace

void MousePress(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button, std::uint32_t modifiers) {
  SendMouse(top, QEvent::MouseButtonPress, x, y, QtButton(button), QtButton(button), modifiers);
}

void MouseRelease(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button, std::uint32_t modifiers) {
  SendMouse(top, QEvent::MouseButtonRelease, x, y, QtButton(button), Qt::NoButton, modifiers);
}

void MouseMove(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t buttons, std::uint32_t modifiers) {
  Qt::MouseButtons b;
  if (buttons & vcore::mbLeft) b |= Qt::LeftButton;
  if (buttons & vcore::mbRight) b |= Qt::RightButton;
  if (buttons & vcore::mbMiddle) b |= Qt::MiddleButton;
  SendMouse(top, QEvent::MouseMove, x, y, Qt::NoButton, b, modifiers);
}

void Click(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button, std::uint32_t modifiers) {
  MousePress(top, x, y, button, modifiers);
  MouseRelease(top, x, y, button, modifiers);
}

void DoubleClickPress(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button) {
  SendMouse(top, QEvent::MouseButtonDblClick, x, y, QtButton(button), QtButton(button));
}

void DoubleClick(view::CView* top, std::int32_t x, std::int32_t y, std::uint8_t button) {
  Click(top, x, y, button);
  DoubleClickPress(top, x, y, button);
  MouseRelease(top, x, y, button);
}

void Wheel(view::CView* top, std::int32_t x, std::int32_t y, std::int32_t delta) {
  QWidget* w = top && view::TopOf(top) ? view::TopOf(top)->widget : nullptr;
  if (!w) return;
  const QPointF local(x, y);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

void KeyPress(view::CView* top, std::uint32_t virtualKey, std::uint8_t character, std::uint32_t modifiers,
              bool repeat) {
  QWidget* w = top && view::TopOf(top) ? view::TopOf(top)->widget : nullptr;
  if (!w) return;
  const QString text = character ? QString(QChar(qk::Cp1250ToUnicode(character))) : QString();
  QKeyEvent e(QEvent::KeyPress, QtKeyOf(virtualKey), QtModifiers(modifiers), text, repeat);
  QApplication::sendEvent(w, &e);
}

void ShiftKey(view::CView* top, bool right, bool press) {
  QWidget* w = top && view::TopOf(top) ? view::TopOf(top)->widget : nullptr;
  if (!w) return;
  const std::uint32_t scanCode = right ? vcore::kRightShiftScanCode : vcore::kLeftShiftScanCode;
  QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
              press ? Qt::ShiftModifier : Qt::NoModifier, scanCode, 0, 0);
  QApplication::sendEvent(w, &e);
}

void KeyRelease(view::CView* top, std::uint32_t virtualKey, std::uint8_t character, std::uint32_t modifiers) {
  QWidget* w = top && view::TopOf(top) ? view::TopOf(top)->widget : nullptr;
  if (!w) return;
  const QString text = character ? QString(QChar(qk::Cp1250ToUnicode(character))) : QString();
  QKeyEvent e(QEvent::KeyRelease, QtKeyOf(virtualKey), QtModifiers(modifiers), text, false);
  QApplication::sendEvent(w, &e);
}

void DragMessage(view::CView* top, std::int32_t x, std::int32_t y, void* record) {
  if (!top || !view::TopOf(top)) return;
  view::FlushTop(top);
  vcore::TEvent ev;
  ev.Kind = vcore::evDragDrop;
  ev.Code = static_cast<std::uint32_t>(x);
  ev.Y = y;
  ev.Info = vcore::ddDragging;
  ev.Data = record;
  vcore::NoteMouseXY(top->Rect.x + x, top->Rect.y + y);
  view::RouteInput(top, ev);
}

void DropText(view::CView* top, std::int32_t x, std::int32_t y, const char* text) {
  QWidget* w = top && view::TopOf(top) ? view::TopOf(top)->widget : nullptr;
  if (!w || !text) return;
  QMimeData data;
  data.setText(view::QtText(text));
  // Qt delivers a drop only to a widget that took the drag's entry.
  QDragEnterEvent enter(QPoint(x, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  QDragMoveEvent move(QPoint(x, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QDropEvent e(QPointF(x, y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

QImage WindowImage(view::CView* top) {
  if (!top || !view::TopOf(top)) return QImage();
  view::FlushTop(top);
  return view::TopOf(top)->image.copy();
}

bool SavePng(const QImage& image, const std::string& path) {
  return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

QImage LoadPng(const std::string& path) {
  QImage img(QString::fromStdString(path), "PNG");
  return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

bool SameImage(const QImage& a, const QImage& b, int maxChannelDiff, double maxShare, std::int64_t* diffPixels) {
  if (diffPixels) *diffPixels = -1;
  if (a.isNull() || b.isNull() || a.size() != b.size()) return false;
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  std::int64_t differ = 0;
  for (int r = 0; r < x.height(); ++r) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
    for (int c = 0; c < x.width(); ++c) {
      const int d = std::max({std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                              std::abs(qBlue(p[c]) - qBlue(q[c]))});
      if (d > maxChannelDiff) ++differ;
    }
  }
  if (diffPixels) *diffPixels = differ;
  const double share = static_cast<double>(differ) / (static_cast<double>(x.width()) * x.height());
  return maxShare == 0.0 ? differ == 0 : share <= maxShare;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CFixedClock::At(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  // Day of the week by Zeller's congruence, Sunday = 0.
  const int m = month < 3 ? month + 12 : month;
  const int y = month < 3 ? year - 1 : year;
  const int h = (day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;  // 0 = Saturday
  Time.wYear = static_cast<qk::WORD>(year);
  Time.wMonth = static_cast<qk::WORD>(month);
  Time.wDay = static_cast<qk::WORD>(day);
  Time.wDayOfWeek = static_cast<qk::WORD>((h + 6) % 7);
  Time.wHour = static_cast<qk::WORD>(hour);
  Time.wMinute = static_cast<qk::WORD>(minute);
  Time.wSecond = static_cast<qk::WORD>(second);
  Time.wMilliseconds = static_cast<qk::WORD>(millisecond);
}

bool RunUntilWithin(const std::function<bool()>& pred, int limitMs) {
  bool ok = false;
  QTimer poll;
  const std::int64_t end = NowMs() + limitMs;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (pred()) {
      ok = true;
      poll.stop();
      view::Quit(0);
    } else if (NowMs() > end) {
      poll.stop();
      view::Quit(1);
    }
  });
  poll.start(2);
  view::Run();
  return ok;
}

void PumpOnce() {
  view::ProcessPending();
  QThread::msleep(1);
}

std::size_t RunWithSteps(const std::function<void()>& run, std::vector<std::function<void()>> steps,
                         const std::function<bool()>& ready) {
  std::size_t next = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (next >= steps.size() || (ready && !ready())) return;
    // Counted first: a step may open a nested modal window whose own ticks
    // run the next steps.
    steps[next++]();
  });
  timer.start(1);
  run();
  timer.stop();
  return next;
}

std::string RestPointer(view::CView* top, std::int32_t x, std::int32_t y) {
  QWidget* w = top && view::TopOf(top) ? view::TopOf(top)->widget : nullptr;
  if (!w) return {};
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == QLatin1String(view::kToolTipWindow)) t->hide();
  const QPoint local(x, y);
  QHelpEvent e(QEvent::ToolTip, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &e);
  return QToolTip::isVisible() ? view::Cp1250Text(QToolTip::text()) : std::string();
}

bool ClickOn(view::CView& top, view::CView& v, std::int32_t inset) {
  std::int32_t x = 0, y = 0;
  if (!v.PosInTop(x, y)) return false;
  Click(&top, x + inset, y + inset);
  return true;
}

}  // namespace vtest
