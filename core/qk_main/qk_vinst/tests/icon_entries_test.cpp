// Icon entries of instrument sections: the file name read as an entry, the
// icon (and its disabled look) loaded through the compiler's icon cache
// with the instrument's redirection, and what a missing icon or look costs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instrument_fixture.h"
#include "qk_comp/instrument_sections.h"
#include "qk_serv/icons.h"
#include "qk_vinst/messages.h"

namespace {

using qk::DWORD;
using qk_test::CKitCompiler;
using qk_test::CKitInstrument;
using qk::DWORD;

// Knows "a.ico" with both looks and "b.ico" without a disabled look; any
// other file cannot be loaded. Records every question.
class CTestIcons : public qk_serv::CIconManager {
 public:
  static constexpr char kCannotLoad[] = "cannot load";
  char IconA = 0, IconADisabled = 0, IconB = 0;  // the icons are their addresses
  std::vector<std::string> Asked;
  qk_comp::CQKRed* Redirection = nullptr;

  vgr::TIcon GetIconAddress(DWORD high, char* err, qk_comp::CQKRed* red, DWORD nameHigh, const char* name) override {
    Redirection = red;
    Asked.emplace_back(name, rtbase::StrLength(nameHigh, name));
    if (Asked.back() == "a.ico") return reinterpret_cast<vgr::TIcon>(&IconA);
    if (Asked.back() == "b.ico") return reinterpret_cast<vgr::TIcon>(&IconB);
    rtbase::StrAssign(high, err, sizeof kCannotLoad - 1, kCannotLoad);
    return nullptr;
  }
  bool GetIconAddress2(DWORD high, char* err, qk_comp::CQKRed* red, DWORD nameHigh, const char* name,
                       vgr::TIcon& icon, vgr::TIcon& disabled) override {
    icon = GetIconAddress(high, err, red, nameHigh, name);
    disabled = icon == reinterpret_cast<vgr::TIcon>(&IconA) ? reinterpret_cast<vgr::TIcon>(&IconADisabled) : nullptr;
    return icon != nullptr;
  }
  void DisposeIcons() override {}
};

TEST(IconEntriesTest, IconsLoadedThroughTheCache) {
  CTestIcons icons;
  CKitCompiler c("= 'a.ico' ; = 'x.ico' ; = 'q.ico' 'r' ; = 'a.ico' ; = 'b.ico' ; = 'x.ico' ; = 'a.ico' ;");
  c.PIconManager = &icons;
  CKitInstrument i;
  i.PCompiler = &c;
  i.PRed = &c.Redirection;
  rtbase::StrAssign(63, i.Name.Text, 4, "lamp");
  char err[256] = "";
  char name[260] = "";
  DWORD ref = 0;
  vgr::TIcon icon = nullptr, disabled = nullptr;

  // An icon of the cache.
  EXPECT_TRUE(i.ReadEquIcon(255, err, 259, name, icon, ref));
  EXPECT_EQ(icon, reinterpret_cast<vgr::TIcon>(&icons.IconA));
  EXPECT_STREQ(name, "a.ico");
  EXPECT_EQ(icons.Redirection, &c.Redirection);
  // A file that cannot be loaded: one error with the cache's message, the
  // name emptied, the entry read.
  EXPECT_TRUE(i.ReadEquIcon(255, err, 259, name, icon, ref));
  EXPECT_EQ(icon, nullptr);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(c.Errors.size(), 1u);
  EXPECT_EQ(c.Errors[0].Text, CTestIcons::kCannotLoad);
  EXPECT_EQ(c.Errors[0].Name, "lamp");
  // A faulty entry is reported and skipped; the cache is not asked.
  EXPECT_TRUE(i.ReadEquIcon(255, err, 259, name, icon, ref));
  EXPECT_EQ(c.Errors.size(), 2u);
  EXPECT_EQ(icons.Asked.size(), 2u);

  // Both looks; the disabled look missing (a warning, the icon kept); no icon.
  EXPECT_TRUE(i.ReadEquIcon2(255, err, 259, name, icon, disabled, ref));
  EXPECT_EQ(disabled, reinterpret_cast<vgr::TIcon>(&icons.IconADisabled));
  EXPECT_STREQ(name, "a.ico");
  EXPECT_TRUE(i.ReadEquIcon2(255, err, 259, name, icon, disabled, ref));
  EXPECT_EQ(icon, reinterpret_cast<vgr::TIcon>(&icons.IconB));
  EXPECT_EQ(disabled, nullptr);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(c.Warnings.size(), 1u);
  EXPECT_EQ(c.Warnings[0].Text, std::string("Nelze vytvořit ikonu pro vzhled \"zakázáno\" (b.ico)"_cz));
  EXPECT_TRUE(i.ReadEquIcon2(255, err, 259, name, icon, disabled, ref));
  EXPECT_EQ(icon, nullptr);
  EXPECT_EQ(c.Errors.size(), 3u);

  // Only the syntax checked: no icon, the cache not asked.
  c.Flags |= qk_comp::kModeFullEdit;
  EXPECT_TRUE(i.ReadEquIcon2(255, err, 259, name, icon, disabled, ref));
  EXPECT_EQ(icon, nullptr);
  EXPECT_STREQ(name, "a.ico");
  EXPECT_EQ(icons.Asked.size(), 5u);
}

}  // namespace
