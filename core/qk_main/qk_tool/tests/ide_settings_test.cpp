// The development environment's settings store in a temporary QK_HOME:
// typed round trips, the stored forms, missing keys and values of the
// wrong type or size, sections made on demand, and the progress window's
// place on a 768-pixel screen.
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "qk_tool/bar_graph.h"
#include "qk_tool/ide_settings.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "views/vscreen.h"
#include "w32/registry.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk_tool::CIDERegistryScanner;

// Each test in a process of its own, whose home is set before anything
// starts a thread.
class IDESettings : public testkit::TOwnProcessTest {
 protected:
  fs::path home = fs::path(::testing::TempDir()) / ("qk_ide_settings_" + std::to_string(::getpid()));
  // Members are initialised in the order of declaration: home must stand before this line, which
  // reads it, and the setting must be in place before a test initialises the store.
  testkit::TScopedSetting homeSetting{"QK_HOME", home.string()};
  CIDERegistryScanner store;

  // An earlier run that broke off may have left its folder behind, so it is removed first. The
  // section chosen here is the one that the keys of the tests go to.
  void SetUp() override {
    fs::remove_all(home);
    ASSERT_TRUE(store.Init());
    ASSERT_TRUE(store.ISetSection(6, "Editor"));
  }
  void TearDown() override {
    store.Done();
    fs::remove_all(home);
  }
  // The raw stored value of a key of the current section.
  std::string Raw(const char* key, DWORD& type) {
    // The size goes in as the room available and comes back as the number of bytes stored. Keys
    // are passed with the index of their last character, so "Font" goes with 3.
    char data[64] = {};
    DWORD size = sizeof data;
    if (!store.GetKeyData(DWORD(std::strlen(key)) - 1, key, data, size, type)) return "missing";
    return std::string(data, size);
  }
};

TEST_F(IDESettings, EveryTypedValueRoundTripsInItsStoredForm) {
  // The blanks and the tab around the word are there to be trimmed; "Courier" is what comes back.
  EXPECT_TRUE(store.ISetKeyStr(3, "Font", 11, "  Courier\t "));
  EXPECT_TRUE(store.ISetKeyBool(3, "Wrap", true));
  EXPECT_TRUE(store.ISetKeyInt(3, "Left", -12));
  // This value does not fit a signed 32-bit integer, so a detour through one would show.
  EXPECT_TRUE(store.ISetKeyCard(3, "Tabs", 4000000000u));
  EXPECT_TRUE(store.ISetKeyCard64(3, "Size", 0x0000000180000000ull));
  // Just the top bit of the low half is set. A half widened with its sign would come back as
  // 0xFFFFFFFF80000000.
  EXPECT_TRUE(store.ISetKeyCard64(3, "Half", 0x80000000ull));
  EXPECT_TRUE(store.ISetKeyBSet(3, "Opts", 0x81u));
  EXPECT_TRUE(store.ISetKeyReal(3, "Zoom", 1.25));
  vcom::CRect rect;
  rect.Init(10, -20, 300, 400);
  EXPECT_TRUE(store.ISetKeyRect(3, "Wind", rect));

  char text[16] = "";
  EXPECT_TRUE(store.IGetKeyStr(3, "Font", sizeof text - 1, text));
  EXPECT_STREQ(text, "Courier");
  char small[4] = "";
  // The last usable index is 2, so three characters are copied. A text cut to the room given still
  // counts as read.
  EXPECT_TRUE(store.IGetKeyStr(3, "Font", sizeof small - 2, small));
  EXPECT_STREQ(small, "Cou");
  bool wrap = false;
  EXPECT_TRUE(store.IGetKeyBool(3, "Wrap", wrap));
  EXPECT_TRUE(wrap);
  std::int32_t left = 0;
  EXPECT_TRUE(store.IGetKeyInt(3, "Left", left));
  EXPECT_EQ(left, -12);
  std::uint32_t tabs = 0, opts = 0;
  EXPECT_TRUE(store.IGetKeyCard(3, "Tabs", tabs));
  EXPECT_EQ(tabs, 4000000000u);
  EXPECT_TRUE(store.IGetKeyBSet(3, "Opts", opts));
  EXPECT_EQ(opts, 0x81u);
  std::uint64_t size = 0, half = 0;
  EXPECT_TRUE(store.IGetKeyCard64(3, "Size", size));
  EXPECT_EQ(size, 0x0000000180000000ull);
  EXPECT_TRUE(store.IGetKeyCard64(3, "Half", half));
  EXPECT_EQ(half, 0x80000000ull);
  double zoom = 0;
  EXPECT_TRUE(store.IGetKeyReal(3, "Zoom", zoom));
  EXPECT_EQ(zoom, 1.25);
  vcom::CRect back;
  EXPECT_TRUE(store.IGetKeyRect(3, "Wind", back));
  EXPECT_EQ((std::vector<int>{back.x, back.y, back.width, back.height}), (std::vector<int>{10, -20, 300, 400}));

  // The stored forms.
  DWORD type = 0;
  // A boolean is stored as a four-byte number with the low byte first.
  EXPECT_EQ(Raw("Wrap", type), std::string("\1\0\0\0", 4));
  EXPECT_EQ(type, w32::REG_DWORD);
  // The low half 0x80000000 comes first and the high half 1 follows, each with its low byte first;
  // eight zero bytes fill the value up to 16.
  EXPECT_EQ(Raw("Size", type), std::string("\0\0\0\x80\1\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(type, w32::REG_BINARY);
  EXPECT_EQ(Raw("Zoom", type).size(), 8u);
  EXPECT_EQ(type, w32::REG_BINARY);
}

TEST_F(IDESettings, MissingOrMistypedValuesLeaveTheOutputUnchanged) {
  EXPECT_TRUE(store.ISetKeyStr(3, "Text", 3, "abcd"));
  EXPECT_TRUE(store.ISetKeyBool(3, "Flag", true));
  EXPECT_TRUE(store.ISetKeyReal(3, "Real", 2.5));
  // Three bytes fit neither a number nor a boolean, so the size alone must make the typed reads
  // fail.
  const char shortData[3] = {1, 2, 3};
  EXPECT_TRUE(store.SetKeyBinary(3, "Shrt", shortData, sizeof shortData));

  // Each output starts with a value of its own that no stored key holds for it, so a failed read
  // that still writes something is caught by the comparisons at the end.
  vcom::CRect rect;
  rect.Init(1, 2, 3, 4);
  std::uint64_t big = 77;
  std::uint32_t card = 5;
  std::int32_t integer = 6;
  double real = 7;
  bool flag = false;
  char text[8] = "keep";
  // Missing keys.
  EXPECT_FALSE(store.IGetKeyRect(3, "None", rect));
  EXPECT_FALSE(store.IGetKeyStr(3, "None", sizeof text - 1, text));
  // Another type or size.
  EXPECT_FALSE(store.IGetKeyRect(3, "Real", rect));
  EXPECT_FALSE(store.IGetKeyCard64(3, "Shrt", big));
  EXPECT_FALSE(store.IGetKeyCard(3, "Text", card));
  EXPECT_FALSE(store.IGetKeyInt(3, "Real", integer));
  EXPECT_FALSE(store.IGetKeyReal(3, "Flag", real));
  EXPECT_FALSE(store.IGetKeyBool(3, "Shrt", flag));
  EXPECT_FALSE(store.IGetKeyStr(3, "Flag", sizeof text - 1, text));
  EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.width, rect.height}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(big, 77u);
  EXPECT_EQ(card, 5u);
  EXPECT_EQ(integer, 6);
  EXPECT_EQ(real, 7);
  EXPECT_FALSE(flag);
  EXPECT_STREQ(text, "keep");
}

TEST_F(IDESettings, SectionsAreMadeOnDemandAndBitsetsMapToBooleans) {
  // SetSection just opens what exists and fails here, while ISetSection creates the missing
  // section and makes it current.
  EXPECT_FALSE(store.SetSection(7, "Palette"));
  EXPECT_TRUE(store.ISetSection(7, "Palette"));
  // The number before the set is the bit's position: in 0x08 bit 3 is set and bit 4 is clear, so
  // true and false are stored.
  EXPECT_TRUE(store.ISetKeyBoolFromBitset(3, "Bit3", 3, 0x08u));
  EXPECT_TRUE(store.ISetKeyBoolFromBitset(3, "Bit4", 4, 0x08u));
  store.Done();

  // A second scanner reads the values after the first one is done, which shows that section and
  // keys went to the store and did not just live in the object.
  CIDERegistryScanner again;
  ASSERT_TRUE(again.Init());
  EXPECT_TRUE(again.SetSection(7, "Palette"));
  EXPECT_TRUE(again.ISetSection(7, "Palette"));
  // The start value has the two bits the wrong way round. Reading must set bit 3 and clear bit 4,
  // turning 0x10 into 0x08, so both directions are checked.
  std::uint32_t set = 0x10u;
  EXPECT_TRUE(again.IGetKeyBoolToBitset(3, "Bit3", 3, set));
  EXPECT_TRUE(again.IGetKeyBoolToBitset(3, "Bit4", 4, set));
  EXPECT_EQ(set, 0x08u);
  EXPECT_FALSE(again.IGetKeyBoolToBitset(3, "None", 0, set));
  EXPECT_EQ(set, 0x08u);
  again.Done();
  // TearDown calls Done on this store, so it is initialised again after the Done above.
  ASSERT_TRUE(store.Init());
}

TEST(ProgressWindow, StandsAt353OnA768PixelScreenWithoutALogo) {
  EXPECT_EQ(qk_tool::BarGraphTop(vcore::TRect{}, 768), 353);
  // A logo with room below: 10 pixels under it.
  EXPECT_EQ(qk_tool::BarGraphTop(vcore::TRect{100, 100, 300, 200}, 768), 310);
}

}  // namespace
