// The w32 clipboard joined to Qt's: text copied through either is what the
// other holds, UTF-16 on the Qt side (w32 derives its code page 1250 text
// from it, with its replacement character for what 1250 lacks); a picture
// on Qt's clipboard is offered as a packed bitmap (CF_DIB, 24 bits), and a
// packed bitmap put on the w32 clipboard is published as a picture.
//
// Qt's clipboard belongs to the GUI thread. A mirror of its text, updated
// there whenever it changes, answers the w32 layer's fetches from other
// threads without waiting for the GUI thread; texts published from other
// threads reach Qt through a queued call.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMetaObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app_internal.h"
#include "views/vgdi.h"
#include "views/view.h"
#include "w32/clipboard.h"

namespace view {

namespace {

struct ClipboardMirror {
  std::mutex mutex;
  std::u16string text;  // Qt's clipboard text as last seen on the GUI thread
  std::vector<unsigned char> dib;  // and its picture as a packed bitmap
};

ClipboardMirror& Mirror() {
  static ClipboardMirror mirror;
  return mirror;
}

// True while this layer itself sets Qt's clipboard (its change is no news).
std::atomic<bool> g_settingQtClipboard{false};
// True while Qt's clipboard holds what this layer last published: the w32
// clipboard's own contents (formats other than text included) then stay.
std::atomic<bool> g_qtHoldsOurs{false};

std::u16string QtClipboardText() {
  const QString s = QGuiApplication::clipboard()->text();
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

void RememberQtText(std::u16string text) {
  std::lock_guard<std::mutex> lock(Mirror().mutex);
  Mirror().text = std::move(text);
}

std::vector<unsigned char> QtClipboardDib() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasImage()) return {};
  return w32::PackedBitmapOfImage(qvariant_cast<QImage>(data->imageData()));
}

void RememberQtDib(std::vector<unsigned char> dib) {
  std::lock_guard<std::mutex> lock(Mirror().mutex);
  Mirror().dib = std::move(dib);
}

bool FetchDesktopDib(std::vector<unsigned char>* dib) {
  if (g_qtHoldsOurs.load()) return false;
  if (IsGuiThread()) {
    *dib = QtClipboardDib();
    RememberQtDib(*dib);
    return true;
  }
  std::lock_guard<std::mutex> lock(Mirror().mutex);
  *dib = Mirror().dib;
  return true;
}

// GUI thread: puts a picture on Qt's clipboard.
void SetQtClipboardImage(const QImage& image) {
  g_settingQtClipboard.store(true);
  QGuiApplication::clipboard()->setImage(image);
  g_settingQtClipboard.store(false);
}

void PublishDib(const void* dib, std::size_t size) {
  // Nothing for no picture: the text publication has set Qt's clipboard.
  if (!dib || !w32::PackedBitmapFits(dib, size)) return;
  const auto* h = static_cast<const w32::BITMAPINFOHEADER*>(dib);
  std::size_t table = 0;
  if (h->biBitCount <= 8) table = (std::size_t{1} << h->biBitCount) * sizeof(w32::RGBQUAD);
  else if (h->biCompression == w32::BI_BITFIELDS) table = 3 * sizeof(std::uint32_t);
  const auto* bytes = static_cast<const std::uint8_t*>(dib);
  const QImage image = w32::ImageFromPackedBitmap(h, bytes + sizeof *h, bytes + sizeof *h + table).copy();
  g_qtHoldsOurs.store(true);
  RememberQtDib(std::vector<unsigned char>(bytes, bytes + size));
  if (IsGuiThread()) {
    SetQtClipboardImage(image);
    return;
  }
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [image] { SetQtClipboardImage(image); }, Qt::QueuedConnection);
}

bool FetchDesktopText(std::u16string* text) {
  if (g_qtHoldsOurs.load()) return false;
  if (IsGuiThread()) {
    *text = QtClipboardText();
    RememberQtText(*text);
    return true;
  }
  std::lock_guard<std::mutex> lock(Mirror().mutex);
  *text = Mirror().text;
  return true;
}

// GUI thread: puts a text (null: nothing) on Qt's clipboard.
void SetQtClipboard(const std::optional<std::u16string>& text) {
  g_settingQtClipboard.store(true);
  QClipboard* cb = QGuiApplication::clipboard();
  if (text) cb->setText(QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size())));
  else cb->clear();
  g_settingQtClipboard.store(false);
  RememberQtText(text ? *text : std::u16string());
}

void PublishText(const qk::WCHAR* text, std::size_t length) {
  std::optional<std::u16string> copy;
  g_qtHoldsOurs.store(true);
  if (text) copy = std::u16string(reinterpret_cast<const char16_t*>(text), length);
  if (IsGuiThread()) {
    SetQtClipboard(copy);
    return;
  }
  RememberQtText(copy ? *copy : std::u16string());
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [copy] { SetQtClipboard(copy); }, Qt::QueuedConnection);
}

// Qt's clipboard changed (another program copied, or this one): the mirror
// follows, and the w32 clipboard takes the text over by being opened once,
// so that IsClipboardFormatAvailable answers for it at once.
void OnQtClipboardChanged() {
  RememberQtText(QtClipboardText());
  RememberQtDib(QtClipboardDib());
  if (g_settingQtClipboard.load()) return;
  g_qtHoldsOurs.store(false);
  if (w32::OpenClipboard(nullptr)) w32::CloseClipboard();
}

}  // namespace

void InstallClipboardHook() {
  QClipboard* cb = QGuiApplication::clipboard();
  if (!cb) return;
  RememberQtText(QtClipboardText());
  RememberQtDib(QtClipboardDib());
  QObject::connect(cb, &QClipboard::dataChanged, QCoreApplication::instance(), [] { OnQtClipboardChanged(); });
  w32::SetClipboardHook(w32::ClipboardHook{&FetchDesktopText, &PublishText, &FetchDesktopDib, &PublishDib});
}

}  // namespace view
