// The icon cache over icon files the test writes: one icon per name,
// names compared exactly, the second icon of a two-icon file, and the
// texts of a missing and of a malformed file; the cache a compiler owns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_serv/icons.h"
#include "views/vicon_format.h"
#include "views/view.h"

namespace {

using qk::DWORD;

std::vector<std::uint8_t> IconsOneIcon(int side, QRgb colour) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  return icf::EncodeIcon(image);
}

// A container of the entries of two one-icon containers (entry offsets
// are relative to the entry, so the entries move as they are).
std::vector<std::uint8_t> IconsTwoIcons() {
  const std::vector<std::uint8_t> a = IconsOneIcon(16, qRgb(255, 0, 0));
  const std::vector<std::uint8_t> b = IconsOneIcon(16, qRgb(0, 0, 255));
  const auto u32 = [](const std::vector<std::uint8_t>& d, std::size_t at) {
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16 |
           std::uint32_t(d[at + 3]) << 24;
  };
  const std::uint32_t entryA = u32(a, 16), entryB = u32(b, 16);
  std::vector<std::uint8_t> out(a.begin(), a.begin() + 12);
  icf::detail::Put32(out, 2);
  const std::size_t offsets = out.size();
  icf::detail::Put32(out, 0);
  icf::detail::Put32(out, 0);
  icf::detail::Set32(out, offsets, std::uint32_t(out.size()));
  out.insert(out.end(), a.begin() + entryA, a.end());
  icf::detail::Set32(out, offsets + 4, std::uint32_t(out.size()));
  out.insert(out.end(), b.begin() + entryB, b.end());
  return out;
}

class IconCacheTest : public ::testing::Test {
 protected:
  std::string dir;
  qk_serv::CIconManager cache;
  char err[512] = "";

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    char tmpl[] = "/tmp/qk_icons_XXXXXX";
    dir = ::mkdtemp(tmpl);
    Write("one.ico", IconsOneIcon(16, qRgb(0, 255, 0)));
    Write("ONE.ico", IconsOneIcon(8, qRgb(0, 0, 0)));
    Write("two.ico", IconsTwoIcons());
    Write("bad.ico", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'});
    std::vector<std::uint8_t> cut = IconsOneIcon(16, qRgb(1, 2, 3));
    cut.resize(cut.size() / 2);
    Write("cut.ico", cut);
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  void Write(const std::string& name, const std::vector<std::uint8_t>& data) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  vgr::TIcon Get(const std::string& name) {
    const std::string path = dir + "/" + name;
    return cache.GetIconAddress(sizeof err - 1, err, nullptr, DWORD(path.size()), path.c_str());
  }
};

TEST_F(IconCacheTest, OneFileGivesOneIconAndNamesDifferingInCaseAreTwo) {
  vgr::TIcon a = Get("one.ico");
  ASSERT_NE(a, nullptr) << err;
  EXPECT_EQ(Get("one.ico"), a);  // a second instrument naming the file
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(a, w, h);
  EXPECT_EQ(w, 16);
  vgr::TIcon upper = Get("ONE.ico");
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(upper, a);
  vgr::GetIconSize(upper, w, h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(cache.Count(), 2u);
  cache.DisposeIcons();
  EXPECT_EQ(cache.Count(), 0u);
}

// A redirection gives full paths in the system's form, components
// separated by backslashes: such a path names the same file.
TEST_F(IconCacheTest, APathWithBackslashesNamesTheFile) {
  std::string path = dir + "/two.ico";
  for (char& c : path)
    if (c == '/') c = '\\';
  vgr::TIcon icon = nullptr, disabled = nullptr;
  ASSERT_TRUE(cache.GetIconAddress2(sizeof err - 1, err, nullptr, DWORD(path.size()), path.c_str(), icon, disabled))
      << err;
  EXPECT_NE(icon, nullptr);
  EXPECT_NE(disabled, nullptr);
  EXPECT_NE(cache.GetIconAddress(sizeof err - 1, err, nullptr, DWORD(path.size()), path.c_str()), nullptr) << err;
}

TEST_F(IconCacheTest, MissingAndMalformedFilesGiveTheirTexts) {
  struct TCase {
    const char* Name;
    std::string Text;
  };
  for (const TCase& c : {TCase{"none.ico", "Soubor nenalezen"_cz}, TCase{"bad.ico", "Nesprávný formát souboru ikony"_cz},
                         TCase{"cut.ico", "Nesprávný formát souboru ikony"_cz}}) {
    err[0] = '\0';
    EXPECT_EQ(Get(c.Name), nullptr) << c.Name;
    EXPECT_EQ(std::string(err), c.Text + ": " + dir + "/" + c.Name);
    vgr::TIcon icon = nullptr, second = nullptr;
    err[0] = '\0';
    const std::string path = dir + "/" + c.Name;
    EXPECT_FALSE(cache.GetIconAddress2(sizeof err - 1, err, nullptr, DWORD(path.size()), path.c_str(), icon, second));
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(std::string(err), c.Text + ": " + path);
  }
  EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(IconCacheTest, GetIconAddress2GivesTheSecondIcon) {
  const std::string two = dir + "/two.ico";
  vgr::TIcon first = Get("two.ico");  // cached with its first icon only
  ASSERT_NE(first, nullptr);
  vgr::TIcon icon = nullptr, second = nullptr;
  ASSERT_TRUE(cache.GetIconAddress2(sizeof err - 1, err, nullptr, DWORD(two.size()), two.c_str(), icon, second)) << err;
  EXPECT_EQ(icon, first);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  vgr::TIcon again = nullptr, secondAgain = nullptr;
  ASSERT_TRUE(cache.GetIconAddress2(sizeof err - 1, err, nullptr, DWORD(two.size()), two.c_str(), again, secondAgain));
  EXPECT_EQ(again, first);
  EXPECT_EQ(secondAgain, second);

  // A one-icon file gives its icon and no second one.
  const std::string one = dir + "/one.ico";
  ASSERT_TRUE(cache.GetIconAddress2(sizeof err - 1, err, nullptr, DWORD(one.size()), one.c_str(), icon, second));
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(Get("one.ico"), icon);
}

TEST_F(IconCacheTest, TheCompilerOwnsACacheWhoseIconsGoWithItsData) {
  qk_comp::CCompiler compiler;
  qk_serv::CIconManager* own = compiler.PIconManager;
  ASSERT_NE(own, nullptr);
  const std::string path = dir + "/one.ico";
  vgr::TIcon a = own->GetIconAddress(sizeof err - 1, err, nullptr, DWORD(path.size()), path.c_str());
  ASSERT_NE(a, nullptr) << err;
  EXPECT_EQ(own->GetIconAddress(sizeof err - 1, err, nullptr, DWORD(path.size()), path.c_str()), a);
  EXPECT_EQ(own->Count(), 1u);
  compiler.DeallocateData();
  EXPECT_EQ(compiler.PIconManager, own) << "the cache lives as long as its compiler";
  EXPECT_EQ(own->Count(), 0u);

  // A cache given by the caller stays the caller's; the own one is still
  // freed with the compiler (the leak check sees it otherwise).
  compiler.PIconManager = &cache;
}

}  // namespace
