// The w32 clipboard and Qt's hold the same text, both ways, Czech included.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <cstring>
#include <string>
#include <thread>

#include "qk/cp1250.h"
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

}  // namespace clipboard_tests
