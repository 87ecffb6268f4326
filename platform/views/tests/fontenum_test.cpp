// Font parameters for document layout, the display's pixels per inch and
// the enumeration of installed font families.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "qk/cp1250.h"
#include "views/vfontenum.h"
#include "views/vgdi.h"
#include "views/view.h"

namespace fontenum_tests {

TEST(FontParams, AscentDescentAndANonZeroAverageWidth) {
  ASSERT_TRUE(view::Init_());
  vgr::TFontInfoEx info;
  std::strcpy(info.FaceName, "Arial");
  info.Height = -16;
  vgr::HFONT f = vgr::GetFontEx(info);
  vgr::TFontParams p;
  vgr::GetFontParams(f, p);
  EXPECT_GT(p.Ascent, 0);
  EXPECT_GT(p.Descent, 0);
  EXPECT_EQ(p.Height, p.Ascent + p.Descent);
  EXPECT_EQ(p.Height, vgr::GetTextD(f));
  EXPECT_EQ(p.Extra, 0);
  EXPECT_GT(p.AveCharWidth, 0);
  EXPECT_LT(p.AveCharWidth, vgr::GetTextW(f, 9, "WWWWWWWWWW"));
  // The tiniest font still has a width to divide by.
  info.Height = -1;
  vgr::HFONT tiny = vgr::GetFontEx(info);
  vgr::GetFontParams(tiny, p);
  EXPECT_GE(p.AveCharWidth, 1);
  vgr::TFontParams d;
  vgr::GetFontParams(nullptr, d);
  EXPECT_EQ(d.Height, vgr::GetTextD(vgr::DefaultFont()));
  vgr::ReleaseFont(f);
  vgr::ReleaseFont(tiny);
}

TEST(FontParams, TheDisplayHasNinetySixPixelsPerInchOnBothAxes) {
  w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(w32::GetDeviceCaps(dc, w32::LOGPIXELSX), 96);
  EXPECT_EQ(w32::GetDeviceCaps(dc, w32::LOGPIXELSY), 96);
  EXPECT_EQ(w32::GetDeviceCaps(dc, 89), 0);  // an index between the two is unknown
  w32::DeleteDC(dc);
  EXPECT_EQ(w32::GetDeviceCaps(dc, w32::LOGPIXELSX), 0);  // a handle given back
}

int Collect(const vgr::TFontInfoEx* lf, const void*, std::uint32_t type, std::intptr_t data) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(data);
  EXPECT_EQ(type, vgr::kTrueTypeFontType);
  names->push_back(lf->FaceName);
  return names->size() < 1000 ? 1 : 0;
}

TEST(FontFamilies, MappedFacesAndListedFamiliesAreFoundOthersNot) {
  w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  struct Case {
    const char* face;
    bool found;
  } cases[] = {{"Arial", true},           {"Times New Roman", true}, {"courier new", true},
               {"Liberation Sans", true}, {"DejaVu Sans", true},     {"Qzxv Nowhere Face", false}};
  for (const Case& c : cases) {
    vgr::TFontInfoEx lf;
    std::strcpy(lf.FaceName, c.face);
    std::vector<std::string> names;
    const int answer = vgr::EnumFontFamiliesExA(dc, &lf, Collect, reinterpret_cast<std::intptr_t>(&names), 0);
    EXPECT_EQ(answer, 1) << c.face;
    EXPECT_EQ(names, c.found ? std::vector<std::string>{c.face} : std::vector<std::string>{}) << c.face;
  }
  // Without a face every listed family, each once.
  vgr::TFontInfoEx any;
  std::vector<std::string> names;
  vgr::EnumFontFamiliesExA(dc, &any, Collect, reinterpret_cast<std::intptr_t>(&names), 0);
  EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Serif"), names.end());
  // A bad context enumerates nothing.
  w32::DeleteDC(dc);
  names.clear();
  EXPECT_EQ(vgr::EnumFontFamiliesExA(dc, &any, Collect, reinterpret_cast<std::intptr_t>(&names), 0), 0);
  EXPECT_TRUE(names.empty());
}

// Every family name the whole enumeration reports, of any font type and
// script (a family once per script it covers).
std::vector<std::string> AllFamilies() {
  w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  vgr::TFontInfoEx any;
  any.CharSet = vgr::csDefault;
  std::vector<std::string> names;
  vgr::EnumFontFamiliesExA(
      dc, &any,
      [](const vgr::TFontInfoEx* lf, const void*, std::uint32_t, std::intptr_t data) {
        reinterpret_cast<std::vector<std::string>*>(data)->push_back(lf->FaceName);
        return 1;
      },
      reinterpret_cast<std::intptr_t>(&names), 0);
  w32::DeleteDC(dc);
  return names;
}

bool Lists(const std::vector<std::string>& names, const std::string& family) {
  return std::find(names.begin(), names.end(), family) != names.end();
}

// The families are listed once and kept: a font added to the system's
// configuration, one taken away, or another configuration shows at the
// next enumeration.
TEST(FontFamilies, TheKeptListFollowsTheFontsAndTheConfiguration) {
  ASSERT_FALSE(Lists(AllFamilies(), "QK Bitmap"));
  ASSERT_TRUE(Lists(AllFamilies(), "DejaVu Sans"));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qk_added_font_" + std::to_string(::getpid()) + ".bdf");
  fontfixture::CTestFonts::WriteBitmapFont(file);
  ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())));
  EXPECT_TRUE(Lists(AllFamilies(), "QK Bitmap")) << "a font added to the application's set";
  FcConfigAppFontClear(nullptr);
  EXPECT_FALSE(Lists(AllFamilies(), "QK Bitmap")) << "the application's set cleared";
  std::filesystem::remove(file);
  {
    fontfixture::CTestFonts fonts;
    ASSERT_TRUE(fonts.Loaded());
    const std::vector<std::string> fixed = AllFamilies();
    EXPECT_FALSE(Lists(fixed, "DejaVu Sans")) << "the fixed configuration's fonts only";
    EXPECT_TRUE(Lists(fixed, "QK Bitmap"));
  }
  EXPECT_TRUE(Lists(AllFamilies(), "DejaVu Sans")) << "the system's configuration again";
}

struct TReported {
  std::string face, script;
  std::uint8_t charSet, precision;
  std::uint32_t type;
  bool operator==(const TReported&) const = default;
};

int CollectReported(const vgr::TFontInfoEx* lf, const void* metrics, std::uint32_t type, std::intptr_t data) {
  const auto* elf = reinterpret_cast<const vgr::TEnumLogFontEx*>(lf);
  const auto* tm = static_cast<const vgr::TEnumTextMetric*>(metrics);
  EXPECT_NE(tm, nullptr);
  if (tm != nullptr) {
    EXPECT_EQ(tm->CharSet, lf->CharSet);
  }
  reinterpret_cast<std::vector<TReported>*>(data)->push_back(
      {lf->FaceName, elf->Script, lf->CharSet, lf->OutPrecision, type});
  return 1;
}

std::vector<TReported> Reported(std::uint8_t charSet, const char* face = "") {
  w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  vgr::TFontInfoEx lf;
  lf.CharSet = charSet;
  std::strcpy(lf.FaceName, face);
  std::vector<TReported> out;
  vgr::EnumFontFamiliesExA(dc, &lf, CollectReported, reinterpret_cast<std::intptr_t>(&out), 0);
  w32::DeleteDC(dc);
  return out;
}

TEST(FontFamilies, EachScriptOfAFamilyOnceOutlinesAndBitmapsToldApart) {
  using namespace qk::literals;
  fontfixture::CTestFonts fonts;
  ASSERT_TRUE(fonts.Loaded());
  const std::uint32_t tt = vgr::kTrueTypeFontType;
  // Liberation Sans's scripts, in the enumeration's order.
  auto sans = [&](const char* face) {
    return std::vector<TReported>{
        {face, "Západní"_cz, 0, 3, tt},   {face, "Středoevropské"_cz, 238, 3, tt}, {face, "Cyrilice"_cz, 204, 3, tt},
        {face, "Řecké"_cz, 161, 3, tt},   {face, "Turecké"_cz, 162, 3, tt},        {face, "Baltské"_cz, 186, 3, tt},
        {face, "Hebrejské"_cz, 177, 3, tt}, {face, "Vietnamské"_cz, 163, 3, tt}};
  };
  std::vector<TReported> expected = sans("Arial");  // the mapped face first
  expected.push_back({"DejaVu Sans Mono", "", vgr::csDefault, 3, tt});
  for (const TReported& r : sans("Liberation Sans")) expected.push_back(r);
  expected.push_back({"QK Bitmap", "Západní"_cz, 0, vgr::kOutStringPrecision, vgr::kRasterFontType});
  EXPECT_EQ(expected, Reported(vgr::csDefault));
  // One character set: the families that cover it, once each.
  EXPECT_EQ((std::vector<TReported>{{"Arial", "Cyrilice"_cz, 204, 3, tt}, {"Liberation Sans", "Cyrilice"_cz, 204, 3, tt}}),
            Reported(vgr::csRussian));
  // A face asked by name: its scripts, or once without one.
  EXPECT_EQ(sans("liberation sans"), Reported(vgr::csDefault, "liberation sans"));
  EXPECT_EQ((std::vector<TReported>{{"DejaVu Sans Mono", "", 238, 3, tt}}), Reported(238, "DejaVu Sans Mono"));
  EXPECT_TRUE(Reported(vgr::csDefault, "Times New Roman").empty());  // not among the fixed fonts
}

}  // namespace fontenum_tests
