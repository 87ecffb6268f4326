#include "views/vdlg.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <string>

#include "app_internal.h"
#include "view_internal.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vview.h"
#include "w32/msgbox.h"

namespace vdlg {

void Init_() { view::Init_(); }

namespace {

// Where the next box shown on the GUI thread goes (DoMessageBoxAt); none
// centres it as Qt does.
struct TBoxPlace {
  bool set = false;
  std::int32_t x = 0, y = 0;
};
TBoxPlace g_nextBoxPlace;
// The frame of the window the next box shown on the GUI thread belongs to
// (DoMessageBox's owner's top window); the box is centred over it. None
// (not valid) leaves the box where Qt puts it.
QRect g_nextBoxOwner;

// The frame on the screen of the top window that holds owner (not valid
// when owner is no view, or its window does not show). GUI thread.
QRect OwnerFrame(view::CEventHandler* owner) {
  auto* v = dynamic_cast<view::CView*>(owner);
  const view::TopWindow* top = v ? view::TopOf(v) : nullptr;
  if (top == nullptr || top->widget == nullptr || !top->widget->isVisible()) return {};
  return top->widget->frameGeometry();
}

}  // namespace

bool TakeBoxPlace(std::int32_t& x, std::int32_t& y);

QRect TakeBoxOwner() {
  if (!view::IsGuiThread()) return {};
  const QRect over = g_nextBoxOwner;
  g_nextBoxOwner = {};
  return over;
}

std::uint32_t DoMessageBox(view::CEventHandler* owner, const char* title, const char* line1, const char* line2,
                           const char* line3, std::uint32_t buttons, std::uint32_t icon, std::uint32_t defaultButton) {
  std::string text;
  for (const char* line : {line1, line2, line3}) {
    if (!line || !*line) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  qk::UINT type = w32::MB_OK;
  switch (buttons) {
    case mbOKCancel: type = w32::MB_OKCANCEL; break;
    case mbYesNoCancel: type = w32::MB_YESNOCANCEL; break;
    case mbYesNo: type = w32::MB_YESNO; break;
    default: break;
  }
  switch (icon) {
    case miStop: type |= w32::MB_ICONSTOP; break;
    case miQuestion: type |= w32::MB_ICONQUESTION; break;
    case miExclamation: type |= w32::MB_ICONEXCLAMATION; break;
    case miInformation: type |= w32::MB_ICONINFORMATION; break;
    default: break;
  }
  type |= (defaultButton > 2 ? 0u : defaultButton) << 8;
  const bool gui = view::IsGuiThread();
  const QRect outer = gui ? g_nextBoxOwner : QRect();
  if (gui) g_nextBoxOwner = OwnerFrame(owner);
  const int id = w32::MessageBoxA(owner ? owner->GetHWnd() : nullptr, text.c_str(), title ? title : "", type);
  if (gui) g_nextBoxOwner = outer;
  switch (id) {
    case w32::IDOK: return cmOK;
    case w32::IDYES: return cmYes;
    case w32::IDNO: return cmNo;
    default: return cmCancel;
  }
}

std::uint32_t DoMessageBoxAt(view::CEventHandler* owner, std::int32_t x, std::int32_t y, const char* title,
                             const char* line1, const char* line2, const char* line3, std::uint32_t buttons,
                             std::uint32_t icon, std::uint32_t defaultButton) {
  g_nextBoxPlace = {true, x, y};
  const std::uint32_t answer = DoMessageBox(owner, title, line1, line2, line3, buttons, icon, defaultButton);
  g_nextBoxPlace = {};
  return answer;
}

// The place DoMessageBoxAt asked for, taken once by the box it shows.
bool TakeBoxPlace(std::int32_t& x, std::int32_t& y) {
  if (!g_nextBoxPlace.set || !view::IsGuiThread()) return false;
  x = g_nextBoxPlace.x;
  y = g_nextBoxPlace.y;
  g_nextBoxPlace = {};
  return true;
}

}  // namespace vdlg

namespace view {

namespace {

QString FromUtf16(const qk::WCHAR* s) {
  if (!s) return {};
  return QString::fromUtf16(s);
}

}  // namespace

bool LoadQtTranslations() {
  static QTranslator* loaded = nullptr;
  if (loaded) return true;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  loaded = translator;
  return true;
}

// How often a box of Qt's looks whether a stop was asked for.
constexpr int kStopPollMs = 50;

namespace {

// How many boxes of Qt's show (nested ones counted); GUI thread.
int g_qtBoxesShown = 0;
// Counts a box for as long as it shows.
struct CQtBoxShown {
  CQtBoxShown() { ++g_qtBoxesShown; }
  ~CQtBoxShown() { --g_qtBoxesShown; }
  CQtBoxShown(const CQtBoxShown&) = delete;
  CQtBoxShown& operator=(const CQtBoxShown&) = delete;
};

}  // namespace

bool QtBoxShown() { return g_qtBoxesShown > 0; }

namespace {

// A box centred over the window it belongs to, on that window's screen.
class CPlacedBox : public QMessageBox {
 public:
  QRect Over;

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);  // the box takes its final size here
    if (!Over.isValid()) return;
    QRect r(QPoint(0, 0), frameGeometry().size());
    r.moveCenter(Over.center());
    if (const QScreen* screen = QGuiApplication::screenAt(Over.center())) {
      const QRect area = screen->availableGeometry();
      r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
      r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    }
    move(r.topLeft());
  }
};

}  // namespace

int ShowQtBox(const qk::WCHAR* text, const qk::WCHAR* caption, qk::UINT type) {
  CPlacedBox box;
  box.setWindowTitle(FromUtf16(caption));
  if (!BareXDisplay() || FromUtf16(caption).isEmpty()) {
    box.setText(FromUtf16(text));
  } else {
    // No manager draws a title bar: the title heads the box's text.
    box.setTextFormat(Qt::RichText);
    box.setText("<p><b>" + FromUtf16(caption).toHtmlEscaped() + "</b></p><p>" +
                FromUtf16(text).toHtmlEscaped().replace('\n', "<br>") + "</p>");
  }
  switch (type & w32::MB_ICONMASK) {
    case w32::MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case w32::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case w32::MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case w32::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B {
    QMessageBox::StandardButton qt;
    int id;
  };
  std::vector<B> set;
  switch (type & w32::MB_TYPEMASK) {
    case w32::MB_OKCANCEL: set = {{QMessageBox::Ok, w32::IDOK}, {QMessageBox::Cancel, w32::IDCANCEL}}; break;
    case w32::MB_ABORTRETRYIGNORE:
      set = {{QMessageBox::Abort, w32::IDABORT}, {QMessageBox::Retry, w32::IDRETRY}, {QMessageBox::Ignore, w32::IDIGNORE}};
      break;
    case w32::MB_YESNOCANCEL:
      set = {{QMessageBox::Yes, w32::IDYES}, {QMessageBox::No, w32::IDNO}, {QMessageBox::Cancel, w32::IDCANCEL}};
      break;
    case w32::MB_YESNO: set = {{QMessageBox::Yes, w32::IDYES}, {QMessageBox::No, w32::IDNO}}; break;
    case w32::MB_RETRYCANCEL: set = {{QMessageBox::Retry, w32::IDRETRY}, {QMessageBox::Cancel, w32::IDCANCEL}}; break;
    default: set = {{QMessageBox::Ok, w32::IDOK}}; break;
  }
  QMessageBox::StandardButtons all;
  for (const auto& b : set) all |= b.qt;
  box.setStandardButtons(all);
  const std::size_t def = (type & w32::MB_DEFMASK) >> 8;
  box.setDefaultButton(set[def < set.size() ? def : 0].qt);
  std::int32_t x = 0, y = 0;
  // A place asked for wins; else the box goes over its owner's window.
  const QRect over = vdlg::TakeBoxOwner();
  if (vdlg::TakeBoxPlace(x, y)) box.move(x, y);
  else box.Over = over;
  // In front of a window that stays on top, which a window manager keeps
  // above every window that does not.
  if (StayOnTopShown()) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // A stop asked for while the box shows closes it as its close box
  // would.
  const CQtBoxShown shown;
  QTimer stop;
  QObject::connect(&stop, &QTimer::timeout, &box, [&box] {
    if (vcore::TerminateSignalized() || NestedLoopsEnding()) box.reject();
  });
  stop.start(kStopPollMs);
  int r = QMessageBox::Cancel;
  {
    const CQtLoop loop;
    // Without a display the box answers as its close box.
    if (!NestedLoopsEnding() && !WithoutDisplay()) r = box.exec();
  }
  for (const auto& b : set)
    if (r == b.qt) return b.id;
  // Closed without a button: Cancel where offered, else the default.
  for (const auto& b : set)
    if (b.id == w32::IDCANCEL) return b.id;
  return set[def < set.size() ? def : 0].id;
}

namespace {

int QtBoxHook(w32::HWND, const qk::WCHAR* text, const qk::WCHAR* caption, qk::UINT type) {
  if (IsHeadless()) return 0;  // the text fallback answers
  if (IsGuiThread()) return ShowQtBox(text, caption, type);
  int answer = 0;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { answer = ShowQtBox(text, caption, type); }, Qt::BlockingQueuedConnection);
  return answer;
}

}  // namespace

void InstallMessageBoxHook() {
  if (!IsHeadless()) w32::SetMessageBoxHook(&QtBoxHook);
}

}  // namespace view
