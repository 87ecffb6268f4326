#include "utilkit/regscan.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "w32/codepage.h"
#include "w32/msgbox.h"

namespace vscan {
namespace {

// Bounded-string arguments from literals.
struct A {
  std::string s;
  A(const char* t) : s(t) {}
  A(std::string t) : s(std::move(t)) {}
  DWORD n() const { return DWORD(s.size()); }
  const char* p() const { return s.c_str(); }
};
#define BS(x) A(x).n(), A(x).p()

const char* const kRoot = "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV\\5.0";

std::vector<std::string> g_boxes;

class RegScanner : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/regscan_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("QK_HOME", (dir_ + "/user").c_str(), 1);
    setenv("QK_MACHINE_HOME", (dir_ + "/machine").c_str(), 1);
    g_boxes.clear();
    w32::SetMessageBoxHook([](w32::HWND, const char16_t* text, const char16_t* caption, qk::UINT) {
      g_boxes.push_back(w32::Utf16ToUtf8(caption) + "|" + w32::Utf16ToUtf8(text));
      return w32::IDOK;
    });
  }
  void TearDown() override {
    s.Done();
    w32::SetMessageBoxHook(nullptr);
    std::filesystem::remove_all(dir_);
  }
  void Open() { ASSERT_TRUE(s.Create(BS(""), BS(kRoot), w32::HKEY_CURRENT_USER)); }
  std::string Str(const char* name, DWORD high = 255) {
    std::vector<char> buf(high + 1, 'x');
    if (!s.GetKeyStr(BS(name), high, buf.data())) return "<fail>";
    return std::string(buf.data(), strnlen(buf.data(), buf.size()));
  }
  std::vector<std::string> Names(bool subkeys) {
    std::vector<std::string> out;
    char name[64];
    for (int i = 0; s.EnumKey(63, name, subkeys, i); ++i)
      out.push_back(name);
    return out;
  }

  std::string dir_;
  CRegScannerA s;
};

TEST_F(RegScanner, InitNeedsTheKeyCreateMakesIt) {
  EXPECT_FALSE(s.Init(BS(""), BS(kRoot), w32::HKEY_CURRENT_USER));
  EXPECT_EQ(s.root, nullptr);
  EXPECT_EQ(s.current, nullptr);
  EXPECT_FALSE(s.SetKeyInt(BS("x"), 1)) << "a closed scanner writes nothing";
  ASSERT_TRUE(s.Create(BS(""), BS(kRoot), w32::HKEY_CURRENT_USER));
  EXPECT_EQ(s.root, s.current);
  s.Done();
  EXPECT_TRUE(s.Init(BS(""), BS(kRoot), w32::HKEY_CURRENT_USER));
  EXPECT_FALSE(s.Init(BS("faraway"), BS(kRoot), w32::HKEY_CURRENT_USER))
      << "no remote registries here";
  EXPECT_EQ(s.root, nullptr);
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(RegScanner, TypedKeysAreWrittenAndReadBack) {
  Open();
  ASSERT_TRUE(s.SetKeyStr(BS("Text"), BS("Žluťoučký kůň"_cz)));
  ASSERT_TRUE(s.SetKeyBool(BS("Flag"), true));
  ASSERT_TRUE(s.SetKeyCard(BS("Card"), 0xFFFFFFF0u));
  ASSERT_TRUE(s.SetKeyInt(BS("Int"), -42));
  ASSERT_TRUE(s.SetKeyIntStr(BS("Hex"), 255, 16));
  ASSERT_TRUE(s.SetKeyReal(BS("Real"), -1.25e-7));
  ASSERT_TRUE(s.SetKeyRect(BS("Rect"), 10, -20, 300, 200));
  const unsigned char blob[] = {0, 1, 2, 255};
  ASSERT_TRUE(s.SetKeyBinary(BS("Blob"), blob, 4));

  // A fresh scanner sees what the store kept.
  s.Done();
  ASSERT_TRUE(s.Init(BS(""), BS(kRoot), w32::HKEY_CURRENT_USER));
  EXPECT_EQ(Str("Text"), "Žluťoučký kůň"_cz);
  bool flag = false;
  EXPECT_TRUE(s.GetKeyBool(BS("Flag"), flag));
  EXPECT_TRUE(flag);
  DWORD card = 0;
  EXPECT_TRUE(s.GetKeyCard(BS("Card"), card));
  EXPECT_EQ(card, 0xFFFFFFF0u);
  std::int32_t i = 0;
  EXPECT_TRUE(s.GetKeyInt(BS("Int"), i));
  EXPECT_EQ(i, -42);
  EXPECT_EQ(Str("Hex"), "FF");
  EXPECT_TRUE(s.GetKeyIntStr(BS("Hex"), i, 16));
  EXPECT_EQ(i, 255);
  double real = 0;
  EXPECT_TRUE(s.GetKeyReal(BS("Real"), real));
  EXPECT_EQ(real, -1.25e-7);
  vcom::CRect r;
  EXPECT_TRUE(s.GetKeyRect(BS("Rect"), r));
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, -20);
  EXPECT_EQ(r.width, 300);
  EXPECT_EQ(r.height, 200);
  unsigned char back[8] = {};
  DWORD size = sizeof back;
  EXPECT_TRUE(s.GetKeyBinary(BS("Blob"), back, size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::memcmp(back, blob, 4), 0);

  // The stored layouts: REG_SZ with terminator, REG_DWORD, 16 little-endian bytes.
  unsigned char raw[32];
  DWORD type = 0;
  size = sizeof raw;
  ASSERT_TRUE(s.GetKeyData(BS("Rect"), raw, size, type));
  EXPECT_EQ(type, w32::REG_BINARY);
  EXPECT_EQ(std::vector<unsigned char>(raw, raw + size),
            (std::vector<unsigned char>{10, 0, 0, 0, 0xEC, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0, 200, 0,
                                        0, 0}));
  size = sizeof raw;
  ASSERT_TRUE(s.GetKeyData(BS("Hex"), raw, size, type));
  EXPECT_EQ(type, w32::REG_SZ);
  EXPECT_EQ(size, 3u);
  size = sizeof raw;
  ASSERT_TRUE(s.GetKeyData(BS("Flag"), raw, size, type));
  EXPECT_EQ(type, w32::REG_DWORD);
  EXPECT_EQ(size, 4u);
}

TEST_F(RegScanner, ReadsRefuseOtherTypesAndSizes) {
  Open();
  const unsigned char four[4] = {1, 0, 0, 0}, twelve[12] = {}, twenty[20] = {};
  ASSERT_TRUE(s.SetKeyStr(BS("Sz"), BS("1")));
  ASSERT_TRUE(s.SetKeyBinary(BS("Bin4"), four, 4));
  ASSERT_TRUE(s.SetKeyBinary(BS("Bin12"), twelve, 12));
  ASSERT_TRUE(s.SetKeyBinary(BS("Bin20"), twenty, 20));
  ASSERT_TRUE(s.SetKeyStr(BS("Empty"), BS("")));
  ASSERT_TRUE(s.SetKeyStr(BS("Long"), BS("abcdef")));
  ASSERT_TRUE(s.SetKeyStr(BS("NoNumber"), BS("12x")));
  bool flag = false;
  DWORD card = 7;
  std::int32_t i = 7;
  double real = 7;
  vcom::CRect r;
  r.Init(1, 2, 3, 4);
  for (const char* name : {"Sz", "Bin4", "Missing"}) {
    EXPECT_FALSE(s.GetKeyBool(BS(name), flag)) << name;
    EXPECT_FALSE(s.GetKeyCard(BS(name), card)) << name;
    EXPECT_FALSE(s.GetKeyInt(BS(name), i)) << name;
  }
  EXPECT_FALSE(s.GetKeyReal(BS("Bin4"), real));
  EXPECT_FALSE(s.GetKeyRect(BS("Bin12"), r));
  EXPECT_FALSE(s.GetKeyRect(BS("Bin20"), r));
  EXPECT_FALSE(flag);
  EXPECT_EQ(card, 7u);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(real, 7);
  EXPECT_EQ(r.x, 1) << "failed reads leave their out arguments";
  EXPECT_EQ(Str("Empty"), "");
  EXPECT_EQ(Str("Long", 5), "<fail>") << "6 characters and a terminator need 7";
  EXPECT_EQ(Str("Long", 6), "abcdef");
  EXPECT_FALSE(s.GetKeyIntStr(BS("NoNumber"), i, 10));
  EXPECT_EQ(i, 12) << "the conversion's value is stored";
  EXPECT_FALSE(s.GetKeyIntStr(BS("Bin4"), i, 10));
}

TEST_F(RegScanner, SectionsAreTakenFromTheRoot) {
  Open();
  ASSERT_TRUE(s.SetKeyInt(BS("AtRoot"), 1));
  ASSERT_TRUE(s.CreateSection(BS("Views\\Main")));
  ASSERT_TRUE(s.SetKeyInt(BS("Width"), 640));
  ASSERT_TRUE(s.CreateSection(BS("Views")));
  // Relative to the root, not to the current section.
  ASSERT_TRUE(s.SetSection(BS("Views\\Main")));
  std::int32_t v = 0;
  EXPECT_TRUE(s.GetKeyInt(BS("Width"), v));
  EXPECT_EQ(v, 640);
  EXPECT_FALSE(s.SetSection(BS("Main")));
  EXPECT_EQ(s.current, s.root) << "a missing section leaves the root current";
  EXPECT_TRUE(s.GetKeyInt(BS("AtRoot"), v));
  ASSERT_TRUE(s.SetSection(BS("Views")));
  EXPECT_TRUE(s.SetSection(BS("")));
  EXPECT_EQ(s.current, s.root);
  EXPECT_EQ(Names(true), std::vector<std::string>{"Views"});
  EXPECT_EQ(Names(false), std::vector<std::string>{"AtRoot"});
  char name[8] = "junk";
  EXPECT_FALSE(s.EnumKey(7, name, false, 1)) << "index = count";
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(s.EnumKey(7, name, false, -1));
  EXPECT_TRUE(s.SetRootSection());
}

TEST_F(RegScanner, ClearingAndDeletingSections) {
  Open();
  ASSERT_TRUE(s.CreateSection(BS("A\\B\\C")));
  ASSERT_TRUE(s.SetKeyInt(BS("deep"), 1));
  ASSERT_TRUE(s.CreateSection(BS("A")));
  ASSERT_TRUE(s.SetKeyInt(BS("top"), 1));
  ASSERT_TRUE(s.CreateSection(BS("Keep")));
  ASSERT_TRUE(s.SetRootSection());
  ASSERT_TRUE(s.SetKeyInt(BS("rootValue"), 1));

  EXPECT_TRUE(s.DeleteSection(BS("A")));
  EXPECT_FALSE(s.SetSection(BS("A")));
  EXPECT_EQ(Names(true), std::vector<std::string>{"Keep"});
  EXPECT_FALSE(s.DeleteSection(BS("A"))) << "gone already";

  EXPECT_TRUE(s.ClearSection(BS("")));
  EXPECT_TRUE(Names(true).empty());
  EXPECT_TRUE(Names(false).empty());
  s.Done();
  EXPECT_TRUE(s.Init(BS(""), BS(kRoot), w32::HKEY_CURRENT_USER)) << "the root key itself stays";
}

TEST_F(RegScanner, BackupModeKeepsAndRestoresTheOldValue) {
  Open();
  ASSERT_TRUE(s.SetKeyStr(BS("Name"), BS("old")));
  s.backupMode = 1;
  ASSERT_TRUE(s.SetKeyStr(BS("Name"), BS("new")));
  EXPECT_EQ(Str("Name"), "new");
  EXPECT_EQ(Str("BAK_Name"), "old");
  // A second write keeps only the value it overwrites.
  ASSERT_TRUE(s.SetKeyStr(BS("Name"), BS("newer")));
  EXPECT_EQ(Str("BAK_Name"), "new");
  EXPECT_TRUE(s.DeleteKey(BS("Name")));
  EXPECT_EQ(Str("Name"), "new");
  EXPECT_EQ(Str("BAK_Name"), "<fail>");
  // Without a backup the value goes.
  EXPECT_TRUE(s.DeleteKey(BS("Name")));
  EXPECT_EQ(Str("Name"), "<fail>");
  // A new value has nothing to keep; raw data are never kept.
  ASSERT_TRUE(s.SetKeyInt(BS("Fresh"), 5));
  EXPECT_EQ(Names(false), std::vector<std::string>{"Fresh"});
  const char bytes[2] = {1, 2};
  ASSERT_TRUE(s.SetKeyBinary(BS("Fresh"), bytes, 2));
  EXPECT_EQ(Names(false), std::vector<std::string>{"Fresh"});
  // Long names are cut at 63 characters for the backup.
  std::string longName(70, 'n');
  ASSERT_TRUE(s.SetKeyInt(BS(longName), 1));
  ASSERT_TRUE(s.SetKeyInt(BS(longName), 2));
  std::int32_t v = 0;
  EXPECT_TRUE(s.GetKeyInt(BS("BAK_" + longName.substr(0, 59)), v));
  EXPECT_EQ(v, 1);
  s.backupMode = 0;
  ASSERT_TRUE(s.SetKeyStr(BS("Plain"), BS("a")));
  ASSERT_TRUE(s.SetKeyStr(BS("Plain"), BS("b")));
  EXPECT_EQ(Str("BAK_Plain"), "<fail>");
}

TEST_F(RegScanner, MachineWritesAreAnnounced) {
  ASSERT_TRUE(s.Create(BS(""), BS(kRoot), w32::HKEY_LOCAL_MACHINE));
  EXPECT_EQ(s.hklmWarning, 1);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], std::string("Pozor! CRegScannerA.Create|Zapisuješ do HKLM\\") + kRoot);
  ASSERT_TRUE(s.SetKeyStr(BS("Option"), BS("1")));
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[1], "Pozor! Zapisuješ do HKLM|Option");
  // Opening a user key later does not switch the warnings off.
  ASSERT_TRUE(s.Create(BS(""), BS(kRoot), w32::HKEY_CURRENT_USER));
  EXPECT_EQ(s.hklmWarning, 1);
  EXPECT_EQ(g_boxes.size(), 3u) << "so creating any key is announced";

  CRegScannerA quiet;
  quiet.hklmWarning = 255;
  g_boxes.clear();
  ASSERT_TRUE(quiet.Create(BS(""), BS(kRoot), w32::HKEY_LOCAL_MACHINE));
  ASSERT_TRUE(quiet.SetKeyStr(BS("Option"), BS("2")));
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(quiet.hklmWarning, 255);
  quiet.Done();
}

// A scanner that keeps its values in memory: the typed operations must
// reach it through the virtual operations alone.
class MemoryScanner : public CRegScannerA {
public:
  std::map<std::string, std::pair<DWORD, std::string>> values;
  int backups = 0;
  bool GetKeyData(DWORD n, const char* name, void* data, DWORD& size, DWORD& type) override {
    auto it = values.find(std::string(name, strnlen(name, n + 1)));
    if (it == values.end() || it->second.second.size() > size) return false;
    type = it->second.first;
    size = DWORD(it->second.second.size());
    std::memcpy(data, it->second.second.data(), size);
    return true;
  }
  bool SetKeyData(DWORD n, const char* name, const void* data, DWORD size, DWORD type) override {
    values[std::string(name, strnlen(name, n + 1))] = {
        type, std::string(static_cast<const char*>(data), size)};
    return true;
  }
  bool TryBackupKey(DWORD, const char*) override {
    ++backups;
    return backups < 3;
  }
};

TEST_F(RegScanner, TypedOperationsGoThroughTheVirtualOperations) {
  MemoryScanner m;
  ASSERT_TRUE(m.SetKeyRect(BS("R"), 1, 2, 3, 4));
  ASSERT_TRUE(m.SetKeyIntStr(BS("I"), -17, 10));
  vcom::CRect r;
  EXPECT_TRUE(m.GetKeyRect(BS("R"), r));
  EXPECT_EQ(r.height, 4);
  std::int32_t v = 0;
  EXPECT_TRUE(m.GetKeyIntStr(BS("I"), v, 10));
  EXPECT_EQ(v, -17);
  EXPECT_EQ(m.values["I"], (std::pair<DWORD, std::string>{w32::REG_SZ, std::string("-17", 4)}));
  // A refused backup stops the write.
  m.backupMode = 1;
  EXPECT_TRUE(m.SetKeyInt(BS("X"), 1));
  EXPECT_TRUE(m.SetKeyInt(BS("X"), 2));
  EXPECT_FALSE(m.SetKeyInt(BS("X"), 3));
  EXPECT_TRUE(m.GetKeyInt(BS("X"), v));
  EXPECT_EQ(v, 2);
}

TEST_F(RegScanner, WideScannerKeepsUtf16) {
  CRegScannerW w;
  const char16_t* root = u"SOFTWARE\\Brindlecote Instruments\\Quorvik Lab RUN\\5.0";
  ASSERT_TRUE(w.Create(0, u"", DWORD(std::char_traits<char16_t>::length(root)), root,
                       w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(w.CreateSection(5, u"Síť ř"));
  ASSERT_TRUE(w.SetKeyStr(4, u"Název", 5, u"Čárka"));
  ASSERT_TRUE(w.SetKeyIntStr(1, u"Id", -5, 10));
  char16_t text[16] = {};
  ASSERT_TRUE(w.GetKeyStr(4, u"Název", 15, text));
  EXPECT_EQ(std::u16string(text), u"Čárka");
  std::int32_t v = 0;
  EXPECT_TRUE(w.GetKeyIntStr(1, u"Id", v, 10));
  EXPECT_EQ(v, -5);
  char16_t name[16];
  ASSERT_TRUE(w.SetRootSection());
  ASSERT_TRUE(w.EnumKey(15, name, true, 0));
  EXPECT_EQ(std::u16string(name), u"Síť ř");
  w.Done();
  // The narrow scanner reads the same text in code page 1250.
  ASSERT_TRUE(s.Init(BS(""), BS("SOFTWARE\\Brindlecote Instruments\\Quorvik Lab RUN\\5.0"),
                     w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(s.SetSection(BS("Síť ř"_cz)));
  EXPECT_EQ(Str("Název"_cz), "Čárka"_cz);
}

} // namespace
} // namespace vscan

#undef BS
