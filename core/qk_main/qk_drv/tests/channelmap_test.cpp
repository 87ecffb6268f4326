// The channel map: the reader of map texts and files, the overlap of
// ranges, and the ranges a driver enumerates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "qk/cp1250.h"
#include "qk_drv/driver.h"
#include "qk_drv_impl/core_driver.h"
#include "w32/codepage.h"
#include "w32/module.h"

namespace {

using qk::DWORD;

// Highest index of a message buffer, not its size: the buffers hold kMapMsgHigh + 1 = 256
// characters, so the ending NUL has room at index 255.
constexpr DWORD kMapMsgHigh = 255;

// The answer expected from Get for one channel. Type and Direction count only when Found is true;
// the rows for absent channels carry zeros there.
struct TMapQuery {
  DWORD Channel;
  bool Found;
  DWORD Type;
  DWORD Direction;
};

// The process number keeps test runs that go on side by side out of each other's files, and the
// stem keeps the files of one run apart.
std::string MapFilePath(const char* stem) {
  return w32::RunDirectory() + "/qkt_map_" + std::to_string(::getpid()) + "_" + stem + ".dmf";
}

// Binary mode, so that the byte order mark, the zero bytes of UTF-16 and the CR LF pairs reach the
// file exactly as given.
void WriteMapFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

// Each case loads one text into a fresh map and compares the result, the message and some lookups.
// The cases fix that words before "begin" and after "end" are ignored, that letter case does not
// matter, and that types and directions may be shortened ("i", "o", "bidirect"). Number 4294967295
// is accepted alone, but the range 0 - 4294967295 is refused: it would hold 4294967296 channels,
// one more than a DWORD can count.
TEST(ChannelMap, ReadsTheFormsOfAMapText) {
  struct {
    const char* Text;
    bool Ok;
    std::string Msg;
    std::vector<TMapQuery> Queries;
  } cases[] = {
      {"map of line 1\nbegin\n1 - 8 boolean input\n9 real output\n10 string bidirectional\nend.\n", true, "",
       {{1, true, 2, 1}, {8, true, 2, 1}, {9, true, 10, 2}, {10, true, 14, 3}, {11, false, 0, 0}, {0, false, 0, 0}}},
      {"begin 1 REAL IN 2 Longint o 3 shortcard B 4 buffer i 5 cardinal bidirect", true, "",
       {{1, true, 10, 1}, {2, true, 8, 2}, {3, true, 3, 3}, {4, true, 12, 1}, {5, true, 4, 3}}},
      {"begin 1 real input end 2 real input", true, "", {{1, true, 10, 1}, {2, false, 0, 0}}},
      {"a map without its start 1 real input", true, "", {{1, false, 0, 0}}},
      {"begin 5 - 3 real input", false, std::string("Horní mez rozsahu je větší než dolní mez (3)"_cz), {}},
      {"begin 1 - 4 boolean input 3 real output", false, std::string("Číslo kanálu redefinováno"_cz),
       {{3, true, 2, 1}}},
      {"begin 1 real sideways", false, std::string("Neznámý směr (sideways)"_cz), {}},
      {"begin 1 text input", false, std::string("Neznámý typ (text)"_cz), {}},
      {"begin 1 0 input", false, std::string("Očekáváno jméno typu"_cz), {}},
      {"begin 1 real 2", false, std::string("Očekáváno jméno směru"_cz), {}},
      {"begin real 1 input", false, std::string("Nesprávné číslo v mapovacím souboru"_cz), {}},
      {"begin 1 - x real input", false, std::string("Nesprávné číslo v mapovacím souboru"_cz), {}},
      {"begin 4294967296 real input", false, std::string("Nesprávné číslo v mapovacím souboru (4294967296)"_cz), {}},
      {"begin 0 - 4294967295 real input", false,
       std::string("Nesprávné číslo v mapovacím souboru (4294967295)"_cz), {}},
      {"begin 4294967295 real input", true, "", {{4294967295u, true, 10, 1}}},
      {"begin 7 real in", true, "", {{7, true, 10, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    qk_drv::CChannelMap map;
    char msg[kMapMsgHigh + 1] = "";
    EXPECT_EQ(c.Ok, map.LoadFromDString(kMapMsgHigh, msg, c.Text));
    // The buffer starts empty, so for an accepted text this also shows that loading leaves no
    // message behind.
    EXPECT_EQ(c.Msg, msg);
    // Lookups run after a refused text too. "1 - 4 boolean input 3 real output" fails at the
    // second range, yet channel 3 still answers as a boolean input from the first.
    for (const TMapQuery& q : c.Queries) {
      DWORD type = 0, direction = 0;
      EXPECT_EQ(q.Found, map.Get(kMapMsgHigh, msg, q.Channel, type, direction)) << q.Channel;
      if (!q.Found) {
        EXPECT_STREQ("Nesprávné číslo kanálu"_cz, msg);
        continue;
      }
      EXPECT_EQ(q.Type, type) << q.Channel;
      EXPECT_EQ(q.Direction, direction) << q.Channel;
    }
  }
}

TEST(ChannelMap, OverlappingRangeKeepsChannelsWhereTheyWereReadFirst) {
  // "0 - 9" after "1 - 4" is accepted; channels 1 to 4 stay boolean inputs
  // whatever the order and shape of the other ranges.
  const std::vector<std::string> lines = {"1 - 4 boolean input", "6 longint output", "12 - 15 string input",
                                          "20 real input"};
  // The indexes start sorted because next_permutation stops when it wraps round to the sorted
  // order; from here it visits all 24 orders.
  std::vector<int> order = {0, 1, 2, 3};
  do {
    std::string text = "begin ";
    for (int i : order) text += lines[i] + " ";
    // The covering range comes last, so at each overlap it meets a channel that was read before
    // it. Channels 0, 5 and 30 get their values from it.
    text += "0 - 30 real output end";
    qk_drv::CChannelMap map;
    char msg[kMapMsgHigh + 1] = "";
    ASSERT_TRUE(map.LoadFromDString(kMapMsgHigh, msg, text)) << msg;
    // Channel 31 is the first one past the covering range and has to be absent.
    for (DWORD ch = 0; ch <= 31; ++ch) {
      DWORD type = 0, direction = 0;
      const bool found = map.Get(kMapMsgHigh, msg, ch, type, direction);
      ASSERT_EQ(ch <= 30, found) << text << " channel " << ch;
      if (!found) continue;
      DWORD wantType = 10, wantDir = 2;
      if (ch >= 1 && ch <= 4) wantType = 2, wantDir = 1;
      if (ch == 6) wantType = 8, wantDir = 2;
      if (ch >= 12 && ch <= 15) wantType = 14, wantDir = 1;
      // Type 10 is the same as that of the covering range, so for channel 20 the direction alone
      // tells which range won.
      if (ch == 20) wantType = 10, wantDir = 1;
      EXPECT_EQ(wantType, type) << text << " channel " << ch;
      EXPECT_EQ(wantDir, direction) << text << " channel " << ch;
      // Check and Get agree.
      EXPECT_TRUE(map.Check(kMapMsgHigh, msg, ch, 1, wantType, wantDir)) << ch;
    }
    // First channel 0, two elements: channel 0 fits, but channel 1 is a boolean input and differs
    // in both type and direction. The message names the direction, so that is compared before the
    // type.
    EXPECT_FALSE(map.Check(kMapMsgHigh, msg, 0, 2, 10, 2));
    EXPECT_STREQ("Nesprávný směr kanálu"_cz, msg);
    // Channel 5 is a real output and fits; channel 6 has the right direction but is a longint,
    // which leaves the type message.
    EXPECT_FALSE(map.Check(kMapMsgHigh, msg, 5, 2, 10, 2));
    EXPECT_STREQ("Nesprávný typ kanálu"_cz, msg);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ChannelMap, ChecksElementsAgainstTheMap) {
  qk_drv::CChannelMap map;
  char msg[kMapMsgHigh + 1] = "";
  // On a map with nothing loaded the buffer type passes, while the real type in the next check is
  // refused for its channel number.
  EXPECT_TRUE(map.Check(kMapMsgHigh, msg, 1, 4, qk_drv::kBufferChannelType, qk_drv::cdInput));
  EXPECT_FALSE(map.Check(kMapMsgHigh, msg, 1, 1, 10, qk_drv::cdInput));
  EXPECT_STREQ("Nesprávné číslo kanálu"_cz, msg);
  ASSERT_TRUE(map.LoadFromDString(kMapMsgHigh, msg, "begin 1 - 8 real input 9 real output end"));
  EXPECT_TRUE(map.Check(kMapMsgHigh, msg, 1, 8, 10, qk_drv::cdInput));
  // Nine elements from channel 1 reach channel 9, which is real like the others but an output.
  EXPECT_FALSE(map.Check(kMapMsgHigh, msg, 1, 9, 10, qk_drv::cdInput));
  EXPECT_STREQ("Nesprávný směr kanálu"_cz, msg);
  // Channel 9 fits; the second element would be channel 10, which no range holds.
  EXPECT_FALSE(map.Check(kMapMsgHigh, msg, 9, 2, 10, qk_drv::cdOutput));
  EXPECT_STREQ("Nesprávné číslo kanálu"_cz, msg);
  // The second element would be 0xFFFFFFFF + 1, which wraps to 0 in a DWORD. Such a span has to be
  // refused.
  EXPECT_FALSE(map.Check(kMapMsgHigh, msg, 0xFFFFFFFF, 2, 10, qk_drv::cdOutput));
}

// The same map is read as single-byte text, as UTF-16 with a byte order mark and as UTF-16 without
// one, and has to give the same channels each time.
TEST(ChannelMap, Utf16FileReadsLikeItsAnsiTwin) {
  const std::string text = "Mapa linky č. 1\r\nbegin\r\n1 - 8 boolean input\r\n9 real output\r\nend.\r\n"_cz;
  const std::u16string wide = w32::Cp1250ToUtf16(text);
  std::string withBom = "\xFF\xFE", noBom;
  // Low byte first, the order that the mark FF FE announces. The letter č of the title, U+010D,
  // becomes 0D 01, so not each high byte in the file is zero.
  for (char16_t c : wide) {
    withBom += char(c & 0xFF), withBom += char(c >> 8);
    noBom += char(c & 0xFF), noBom += char(c >> 8);
  }
  for (const auto& [stem, bytes] : {std::pair<const char*, std::string>{"ansi", text}, {"bom", withBom}, {"nobom", noBom}}) {
    SCOPED_TRACE(stem);
    const std::string path = MapFilePath(stem);
    WriteMapFile(path, bytes);
    qk_drv::CChannelMap map;
    char msg[kMapMsgHigh + 1] = "";
    ASSERT_TRUE(map.LoadFromFile(kMapMsgHigh, msg, DWORD(path.size()), path.c_str())) << msg;
    EXPECT_TRUE(map.Check(kMapMsgHigh, msg, 1, 8, 2, qk_drv::cdInput));
    EXPECT_TRUE(map.Check(kMapMsgHigh, msg, 9, 1, 10, qk_drv::cdOutput));
    EXPECT_FALSE(map.Check(kMapMsgHigh, msg, 10, 1, 10, qk_drv::cdOutput));
    std::remove(path.c_str());
  }
  qk_drv::CChannelMap map;
  char msg[kMapMsgHigh + 1] = "";
  const std::string missing = MapFilePath("missing");
  EXPECT_FALSE(map.LoadFromFile(kMapMsgHigh, msg, DWORD(missing.size()), missing.c_str()));
  EXPECT_STREQ("Nenalezen mapovací soubor"_cz, msg);
}

TEST(ChannelMap, RangesEnumeratedByTheDriver) {
  w32::HMODULE lib = w32::LoadLibraryA((w32::RunDirectory() + "/../bin/qkt_drv_enum.so").c_str());
  ASSERT_NE(nullptr, lib);
  {
    // The inner block ends the driver's life before FreeLibrary below unloads the library whose
    // code it calls.
    qk_drv_impl::CCoreDriver driver;
    char msg[kMapMsgHigh + 1] = "";
    ASSERT_TRUE(driver.Init(kMapMsgHigh, msg, qk_drv::CDriver::dmEnumerate, 0, 63, "enum", nullptr, nullptr,
                            nullptr, lib))
        << msg;
    qk_drv::CChannelMap map;
    ASSERT_TRUE(map.LoadFromDriver(kMapMsgHigh, msg, driver));
    DWORD type = 0, direction = 0;
    ASSERT_TRUE(map.Get(kMapMsgHigh, msg, 3, type, direction));
    EXPECT_EQ(10u, type);
    EXPECT_EQ(qk_drv::cdBidirectional, direction);  // either is reported as bidirectional
    // Channels reported as bidirectional satisfy a check for input as well as one for output.
    EXPECT_TRUE(map.Check(kMapMsgHigh, msg, 1, 8, 10, qk_drv::cdInput));
    EXPECT_TRUE(map.Check(kMapMsgHigh, msg, 1, 8, 10, qk_drv::cdOutput));
    EXPECT_TRUE(map.Check(kMapMsgHigh, msg, 20, 1, 14, qk_drv::cdOutput));
    // The same ranges once more repeat channel 1.
    EXPECT_FALSE(map.LoadFromDriver(kMapMsgHigh, msg, driver));
    EXPECT_STREQ("Číslo kanálu redefinováno (1)"_cz, msg);
    driver.Done();
  }
  // A driver that cannot enumerate.
  qk_drv::CDriver none;
  qk_drv::CChannelMap map;
  char msg[kMapMsgHigh + 1] = "";
  EXPECT_FALSE(map.LoadFromDriver(kMapMsgHigh, msg, none));
  w32::FreeLibrary(lib);
}
