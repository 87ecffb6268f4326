// Font parameters for document layout, the display's pixels per inch and
// the enumeration of installed font families.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

}  // namespace fontenum_tests
