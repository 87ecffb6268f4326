// The w32 clipboard joined to Qt's: text copied through either is what the
// other holds, UTF-16 on the Qt side (w32 derives its code page 1250 text
// from it, with its replacement character for what 1250 lacks); a picture
// on Qt's clipboard is offered as a packed bitmap (CF_DIB, 24 bits), and a
// packed bitmap put on the w32 clipboard is published as a picture; the
// blocks of registered formats (a drawing, a table) travel as data of a
// private type named after the format, so that another program of the
// system pastes them. One change of the w32 clipboard is one publication
// on Qt's: text, picture and blocks together.
//
// Qt's clipboard belongs to the GUI thread. A mirror of its contents,
// updated there whenever it changes, answers the w32 layer's fetches from
// other threads without waiting for the GUI thread; publications from
// other threads reach Qt through a queued call.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cctype>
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
  std::vector<w32::ClipboardFormatBlock> formats;  // and its registered blocks
};

// One publication being gathered: the w32 layer hands over text, picture
// and registered blocks one after the other, the last call ends it.
struct Publication {
  std::optional<std::u16string> text;
  std::vector<unsigned char> dib;
  std::vector<w32::ClipboardFormatBlock> formats;
};

std::mutex g_publicationMutex;
Publication g_publication;

// The data type of a registered format on Qt's clipboard: a private prefix
// and the format's name in hexadecimal (names may hold any character).
constexpr char kFormatTypePrefix[] = "application/x-qk-clipboard-format.";
constexpr std::size_t kLongestFormatName = 255;

QString TypeOfFormat(const std::string& name) {
  return QString::fromLatin1(kFormatTypePrefix) +
         QString::fromLatin1(QByteArray(name.data(), static_cast<qsizetype>(name.size())).toHex());
}

// The format name of a data type; empty for another type or a bad name.
std::string FormatOfType(const QString& type) {
  const QString prefix = QString::fromLatin1(kFormatTypePrefix);
  if (!type.startsWith(prefix)) return {};
  const QByteArray hex = type.mid(prefix.size()).toLatin1();
  if (hex.isEmpty() || hex.size() % 2 != 0 || static_cast<std::size_t>(hex.size()) / 2 > kLongestFormatName) return {};
  for (const char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  const QByteArray name = QByteArray::fromHex(hex);
  return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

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

std::vector<w32::ClipboardFormatBlock> QtClipboardFormats() {
  std::vector<w32::ClipboardFormatBlock> blocks;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return blocks;
  for (const QString& type : data->formats()) {
    std::string name = FormatOfType(type);
    if (name.empty()) continue;
    const QByteArray bytes = data->data(type);
    blocks.push_back({std::move(name), std::vector<unsigned char>(bytes.begin(), bytes.end())});
  }
  return blocks;
}

void RememberQtFormats(std::vector<w32::ClipboardFormatBlock> blocks) {
  std::lock_guard<std::mutex> lock(Mirror().mutex);
  Mirror().formats = std::move(blocks);
}

bool FetchDesktopFormats(std::vector<w32::ClipboardFormatBlock>* blocks) {
  if (g_qtHoldsOurs.load()) return false;
  if (IsGuiThread()) {
    *blocks = QtClipboardFormats();
    RememberQtFormats(*blocks);
    return true;
  }
  std::lock_guard<std::mutex> lock(Mirror().mutex);
  *blocks = Mirror().formats;
  return true;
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

// A packed bitmap as a picture; a null picture for no bitmap or a bad one.
QImage ImageOfDib(const std::vector<unsigned char>& dib) {
  if (dib.empty() || !w32::PackedBitmapFits(dib.data(), dib.size())) return {};
  const auto* h = reinterpret_cast<const w32::BITMAPINFOHEADER*>(dib.data());
  std::size_t table = 0;
  if (h->biBitCount <= 8) table = (std::size_t{1} << h->biBitCount) * sizeof(w32::RGBQUAD);
  else if (h->biCompression == w32::BI_BITFIELDS) table = 3 * sizeof(std::uint32_t);
  const std::uint8_t* bytes = dib.data();
  return w32::ImageFromPackedBitmap(h, bytes + sizeof *h, bytes + sizeof *h + table).copy();
}

void PublishDib(const void* dib, std::size_t size) {
  std::lock_guard<std::mutex> lock(g_publicationMutex);
  const auto* bytes = static_cast<const unsigned char*>(dib);
  g_publication.dib = dib ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>();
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

// GUI thread: puts one publication on Qt's clipboard (nothing at all when
// it holds nothing) and remembers it.
void SetQtClipboard(const Publication& p) {
  const QImage image = ImageOfDib(p.dib);
  auto* data = new QMimeData;
  if (p.text) data->setText(QString::fromUtf16(p.text->data(), static_cast<qsizetype>(p.text->size())));
  if (!image.isNull()) data->setImageData(image);
  for (const w32::ClipboardFormatBlock& block : p.formats)
    data->setData(TypeOfFormat(block.name),
                  QByteArray(reinterpret_cast<const char*>(block.bytes.data()), static_cast<qsizetype>(block.bytes.size())));
  g_settingQtClipboard.store(true);
  QClipboard* cb = QGuiApplication::clipboard();
  if (data->formats().isEmpty()) {
    delete data;
    cb->clear();
  } else {
    cb->setMimeData(data);
  }
  g_settingQtClipboard.store(false);
  RememberQtText(p.text ? *p.text : std::u16string());
  RememberQtDib(image.isNull() ? std::vector<unsigned char>() : p.dib);
  RememberQtFormats(p.formats);
}

void PublishText(const qk::WCHAR* text, std::size_t length) {
  g_qtHoldsOurs.store(true);
  std::lock_guard<std::mutex> lock(g_publicationMutex);
  g_publication = Publication{};
  if (text) g_publication.text = std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// The last part of a publication: it goes to Qt's clipboard whole.
void PublishFormats(const w32::ClipboardFormatBlock* blocks, std::size_t count) {
  Publication p;
  {
    std::lock_guard<std::mutex> lock(g_publicationMutex);
    g_publication.formats.assign(blocks, blocks + count);
    p = std::move(g_publication);
    g_publication = Publication{};
  }
  g_qtHoldsOurs.store(true);
  if (IsGuiThread()) {
    SetQtClipboard(p);
    return;
  }
  RememberQtText(p.text ? *p.text : std::u16string());
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [p = std::move(p)] { SetQtClipboard(p); }, Qt::QueuedConnection);
}

// Qt's clipboard changed (another program copied, or this one): the mirror
// follows, and the w32 clipboard takes the text over by being opened once,
// so that IsClipboardFormatAvailable answers for it at once.
void OnQtClipboardChanged() {
  RememberQtText(QtClipboardText());
  RememberQtDib(QtClipboardDib());
  RememberQtFormats(QtClipboardFormats());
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
  RememberQtFormats(QtClipboardFormats());
  QObject::connect(cb, &QClipboard::dataChanged, QCoreApplication::instance(), [] { OnQtClipboardChanged(); });
  w32::SetClipboardHook(w32::ClipboardHook{&FetchDesktopText, &PublishText, &FetchDesktopDib, &PublishDib,
                                           &FetchDesktopFormats, &PublishFormats});
  // What was copied before this program started is offered at once, as a
  // later copy is.
  if (w32::OpenClipboard(nullptr)) w32::CloseClipboard();
}

}  // namespace view
