// The w32 clipboard and Qt's hold the same text, both ways, Czech included.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "views/vgdi.h"
#include "views/view.h"
#include "views/vtest.h"
#include "w32/clipboard.h"

using namespace qk::literals;

namespace clipboard_tests {

const QString kCzech = QString::fromUtf8("Žluťoučký kůň úpěl");

// Puts a CP1250 text on the w32 clipboard.
void PutW32Text(const std::string& cp1250) {
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  ASSERT_TRUE(w32::EmptyClipboard());
  w32::HGLOBAL mem = w32::GlobalAlloc(w32::GHND, cp1250.size() + 1);
  std::memcpy(w32::GlobalLock(mem), cp1250.c_str(), cp1250.size() + 1);
  w32::GlobalUnlock(mem);
  ASSERT_NE(nullptr, w32::SetClipboardData(w32::CF_TEXT, mem));
  ASSERT_TRUE(w32::CloseClipboard());
}

// The w32 clipboard's text in a format (CF_TEXT bytes, or UTF-16 as bytes).
std::string W32Text(w32::UINT format) {
  std::string out;
  if (!w32::OpenClipboard(nullptr)) return "(not opened)";
  if (w32::HGLOBAL mem = w32::GetClipboardData(format)) {
    const char* p = static_cast<const char*>(w32::GlobalLock(mem));
    if (format == w32::CF_UNICODETEXT) {
      const auto* w = reinterpret_cast<const char16_t*>(p);
      out = QString::fromUtf16(w).toStdString();
    } else {
      out = p;
    }
    w32::GlobalUnlock(mem);
  }
  w32::CloseClipboard();
  return out;
}

class Clipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Clipboard, TextGoesBothWaysWithCzechCharacters) {
  // From the w32 side (code page 1250) to Qt's.
  PutW32Text("Žluťoučký kůň úpěl"_cz);
  EXPECT_EQ(kCzech, QGuiApplication::clipboard()->text());

  // From another program (Qt's clipboard) to the w32 side: available at
  // once, in both formats.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("Pěl ďábelské ódy"));
  EXPECT_TRUE(w32::IsClipboardFormatAvailable(w32::CF_TEXT));
  EXPECT_TRUE(w32::IsClipboardFormatAvailable(w32::CF_UNICODETEXT));
  EXPECT_EQ(std::string("Pěl ďábelské ódy"_cz), W32Text(w32::CF_TEXT));
  EXPECT_EQ("Pěl ďábelské ódy", W32Text(w32::CF_UNICODETEXT));

  // A character outside code page 1250 becomes the replacement character in
  // CF_TEXT and stays in UTF-16.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("a€b\u4E2Dc"));
  const std::string bytes = W32Text(w32::CF_TEXT);
  EXPECT_EQ("a\x80" "b?c", bytes);
  EXPECT_EQ("a€b\u4E2Dc", W32Text(w32::CF_UNICODETEXT));

  // Emptied on the w32 side: Qt's clipboard holds no text.
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  ASSERT_TRUE(w32::EmptyClipboard());
  ASSERT_TRUE(w32::CloseClipboard());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(Clipboard, TextPublishedFromAnotherThreadReachesQt) {
  std::thread worker([] { PutW32Text("Zpráva z vlákna"_cz); });
  worker.join();
  const QString want = QString::fromUtf8("Zpráva z vlákna");
  EXPECT_TRUE(vtest::PumpUntil([&] { return QGuiApplication::clipboard()->text() == want; }));
}

// Puts blocks of formats on the w32 clipboard in one change.
void PutW32Blocks(const std::vector<std::pair<w32::UINT, std::string>>& blocks) {
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  ASSERT_TRUE(w32::EmptyClipboard());
  for (const auto& [format, bytes] : blocks) {
    w32::HGLOBAL mem = w32::GlobalAlloc(w32::GHND, bytes.size());
    std::memcpy(w32::GlobalLock(mem), bytes.data(), bytes.size());
    w32::GlobalUnlock(mem);
    ASSERT_NE(nullptr, w32::SetClipboardData(format, mem));
  }
  ASSERT_TRUE(w32::CloseClipboard());
}

std::string W32Block(w32::UINT format) {
  std::string out = "(none)";
  if (!w32::OpenClipboard(nullptr)) return "(not opened)";
  if (w32::HGLOBAL mem = w32::GetClipboardData(format)) {
    out.assign(static_cast<const char*>(w32::GlobalLock(mem)), w32::GlobalSize(mem));
    w32::GlobalUnlock(mem);
  }
  w32::CloseClipboard();
  return out;
}

// The data of a private registered-format type on Qt's clipboard, found
// by the format's name within the type.
QByteArray QtBlockNamed(const std::string& name) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data) return {};
  const QString hex = QString::fromLatin1(QByteArray(name.data(), static_cast<qsizetype>(name.size())).toHex());
  for (const QString& type : data->formats())
    if (type.endsWith("." + hex)) return data->data(type);
  return {};
}

TEST_F(Clipboard, RegisteredBlocksTextAndPictureTravelTogether) {
  const w32::UINT drawing = w32::RegisterClipboardFormatA("Views test drawing");
  const std::string bytes("\x00\x01kresba\xFF", 9);
  const QImage picture = [] {
    QImage i(2, 2, QImage::Format_RGB32);
    i.fill(qRgb(1, 2, 3));
    return i;
  }();
  const std::vector<std::uint8_t> dib = w32::PackedBitmapOfImage(picture);
  // One copy of text, picture and a drawing: Qt's clipboard holds all three.
  PutW32Blocks({{w32::CF_TEXT, std::string("Čerpadlo"_cz) + '\0'},
                {w32::CF_DIB, std::string(dib.begin(), dib.end())},
                {drawing, bytes}});
  EXPECT_TRUE(vtest::PumpUntil([&] { return !QtBlockNamed("VIEWS TEST DRAWING").isEmpty(); }));
  EXPECT_EQ(QtBlockNamed("VIEWS TEST DRAWING"), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Čerpadlo"));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(2, 2));
  // This process still pastes its own drawing.
  EXPECT_EQ(W32Block(drawing), bytes);

  // Another program of the system copies a table and a text: the drawing
  // is gone, the table is offered under this process's number of its name.
  auto* other = new QMimeData;
  other->setText("jiný program");
  const std::string tableName = "VIEWS TEST TABLE";
  other->setData("application/x-qk-clipboard-format." +
                     QString::fromLatin1(QByteArray(tableName.data(), static_cast<qsizetype>(tableName.size())).toHex()),
                 QByteArray("tabulka"));
  other->setData("application/x-qk-clipboard-format.zz", QByteArray("bad name"));
  QGuiApplication::clipboard()->setMimeData(other);
  const w32::UINT table = w32::RegisterClipboardFormatA("views test table");
  EXPECT_TRUE(w32::IsClipboardFormatAvailable(table));
  EXPECT_FALSE(w32::IsClipboardFormatAvailable(drawing));
  EXPECT_EQ(W32Block(table), "tabulka");
  EXPECT_EQ(W32Text(w32::CF_UNICODETEXT), "jiný program");

  // A plain text of another program: no registered block is left.
  QGuiApplication::clipboard()->setText("jen text");
  EXPECT_FALSE(w32::IsClipboardFormatAvailable(table));
}

}  // namespace clipboard_tests
