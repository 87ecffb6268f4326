// Debug lines: their composition, their cut and their gate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "ipclink/dbgout.h"
#include "qk/cp1250.h"
#include "testkit/settings.h"

namespace {

using namespace vwthread;

// The gate is read when the first line is written: opened before any test,
// during the program's start while its thread is alone, and kept open.
const testkit::TScopedSetting* const kGate = new testkit::TScopedSetting("QK_DEBUG", "1");
const bool kEnabled = kGate != nullptr;

std::string Captured(const std::function<void()>& write) {
  testing::internal::CaptureStderr();
  write();
  return testing::internal::GetCapturedStderr();
}

TEST(DbgOut, LinesOfEveryForm) {
  ASSERT_TRUE(kEnabled && DbgOutEnabled());
  char text[16] = "conn ";
  char16_t wtext[16] = u"conn ";
  const unsigned char bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
  struct Obj {
    unsigned int first = 0x12345678;
  } obj;
  struct Case {
    std::function<void()> write;
    std::string line;
  };
  const Case cases[] = {
      {[&] { DbgOutSA(15, text); }, "conn \r\n"},
      {[&] { DbgOutSCA(15, text, 42); }, "conn 42\r\n"},
      {[&] { DbgOutSCCA(15, text, 0, 4294967295u); }, "conn 0 4294967295\r\n"},
      {[&] { DbgOutSHA(15, text, 0xABCDEF); }, "conn ABCDEF\r\n"},
      {[&] { DbgOutSHHA(15, text, 1, 0x10); }, "conn 1 10\r\n"},
      {[&] { DbgOutSHHHA(15, text, 1, 2, 0xFFFFFFFF); }, "conn 1 2 FFFFFFFF\r\n"},
      {[&] { DbgOutSSA(15, text, 2, "ab"); }, "conn ab\r\n"},
      {[&] { DbgOutSSHA(15, text, 2, "ab", 255); }, "conn ab FF\r\n"},
      {[&] { DbgOutSSSA(15, text, 0, "a", 0, "b"); }, "conn ab\r\n"},
      {[&] { DbgOutSSSSA(0, "1", 0, "2", 0, "3", 0, "4"); }, "1234\r\n"},
      {[&] { DbgOutSVMTA(15, text, &obj); }, "conn 12345678\r\n"},
      {[&] { DbgOutHexBufferA(15, text, bytes, 4, 0); }, "conn 001FA0FF\r\n"},
      {[&] { DbgOutHexBufferA(15, text, bytes, 4, 2); }, "conn 001F\r\n"},
      {[&] { DbgOutHexBufferA(15, text, bytes, 4, 9); }, "conn 001FA0FF\r\n"},
      {[&] { DbgOutHexBufferA(15, text, bytes, 0, 0); }, "buffer is empty\r\n"},
      {[&] { DbgOutHexBufferA(15, text, nullptr, 4, 0); }, "buffer is empty\r\n"},
      {[&] { DbgOutSCW(15, wtext, 7); }, "conn 7\r\n"},
      {[&] { DbgOutSSHW(15, wtext, 2, u"\u010Dř", 0xA); }, "conn \u010Dř A\r\n"},
      {[&] { DbgOutHexBufferW(15, wtext, bytes, 4, 1); }, "conn 00\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Captured(c.write), c.line);
  // Narrow text is code page 1250 and reaches stderr as UTF-8.
  EXPECT_EQ(Captured([] { DbgOutSA(10, "žluťoučký"_cz); }), "žluťoučký\r\n");
}

TEST(DbgOut, LongLinesAreCutAndLoseTheirEnd) {
  std::string a(300, 'x');
  std::string out = Captured([&] { DbgOutSA(299, a.c_str()); });
  EXPECT_EQ(out, std::string(255, 'x'));
  // A text is read no further than its highest index.
  out = Captured([&] { DbgOutSA(9, a.c_str()); });
  EXPECT_EQ(out, std::string(10, 'x') + "\r\n");
  // Three and four texts have room for 511 characters.
  std::string b(200, 'y');
  out = Captured([&] { DbgOutSSSA(299, a.c_str(), 199, b.c_str(), 199, b.c_str()); });
  EXPECT_EQ(out, a + std::string(211, 'y'));
  out = Captured([&] { DbgOutSSSSA(9, a.c_str(), 9, a.c_str(), 9, a.c_str(), 9, a.c_str()); });
  EXPECT_EQ(out, std::string(40, 'x') + "\r\n");
  // A hex line is not cut.
  std::string big(200, '\x5A');
  out = Captured([&] { DbgOutHexBufferA(0, "", big.data(), 200, 0); });
  EXPECT_EQ(out.size(), 402u);
}

}  // namespace
