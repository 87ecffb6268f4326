// Version blocks: the translation pair and a string of a block in the
// Win32 layout, and blocks whose stated lengths do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "version_block.h"
#include "w32/version.h"

namespace {

// The block as GetFileVersionInfoA leaves it: the resource, then as much
// room again for the texts handed out.
std::vector<unsigned char> Room(const w32test::TBlock& block) {
  std::vector<unsigned char> room(((block.size() + 3) & ~std::size_t(3)) * 2, 0);
  std::memcpy(room.data(), block.data(), block.size());
  return room;
}

TEST(VersionBlock, TranslationAndStringsAreFound) {
  auto room = Room(w32test::MakeVersionBlock(0x0405, 1250, {{u"FileVersion", u"5.2.0.7"}, {u"Comments", u"Řídicí"}}));
  void* value = nullptr;
  qk::UINT length = 0;
  ASSERT_TRUE(w32::VerQueryValueA(room.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(4u, length);
  const auto* pair = static_cast<const unsigned char*>(value);
  EXPECT_EQ(0x0405, pair[0] | pair[1] << 8);
  EXPECT_EQ(1250, pair[2] | pair[3] << 8);
  ASSERT_TRUE(w32::VerQueryValueA(room.data(), "\\StringFileInfo\\040504e2\\FileVersion", &value, &length));
  EXPECT_STREQ("5.2.0.7", static_cast<const char*>(value));
  EXPECT_EQ(8u, length);
  ASSERT_TRUE(w32::VerQueryValueA(room.data(), "\\StringFileInfo\\040504E2\\Comments", &value, &length));
  EXPECT_STREQ("\xD8\xED" "dic\xED", static_cast<const char*>(value));  // CP1250
  for (const char* missing : {"\\StringFileInfo\\04090000\\FileVersion", "\\StringFileInfo\\040504E2\\Product",
                              "\\Nothing"})
    EXPECT_FALSE(w32::VerQueryValueA(room.data(), missing, &value, &length)) << missing;
}

TEST(VersionBlock, LengthsBeyondTheirParentAreRefused) {
  const w32test::TBlock good = w32test::MakeVersionBlock(0x0405, 1250, {{u"FileVersion", u"5.2.0.7"}});
  // The offset of the first child of the root ("StringFileInfo").
  const std::size_t child = 92;
  ASSERT_EQ('S', good[child + 6]);
  struct TRow {
    const char* What;
    std::size_t At;
    std::uint16_t Value;
  };
  const TRow rows[] = {
      {"root shorter than its header", 0, 4},
      {"child longer than the root", child, 0xFFF0},
      {"child shorter than its header", child, 2},
      {"value longer than its node", child + 2, 0x7FFF},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    w32test::TBlock bad = good;
    w32test::PutWord(bad, row.At, row.Value);
    auto room = Room(bad);
    void* value = nullptr;
    qk::UINT length = 0;
    EXPECT_FALSE(w32::VerQueryValueA(room.data(), "\\StringFileInfo\\040504E2\\FileVersion", &value, &length));
  }
  // A key without its terminator inside the node.
  w32test::TBlock open = good;
  for (std::size_t i = child + 6; i + 1 < child + 6 + 2 * 15; i += 2) open[i] = 'x', open[i + 1] = 0;
  w32test::PutWord(open, child, 6 + 2 * 14);
  auto room = Room(open);
  void* value = nullptr;
  qk::UINT length = 0;
  EXPECT_FALSE(w32::VerQueryValueA(room.data(), "\\StringFileInfo\\040504E2\\FileVersion", &value, &length));
}

}  // namespace
