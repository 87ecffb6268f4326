// The logo box: its picture, lines and links compared with a golden, the
// box without a picture, the user line, the font family from the settings,
// and how presses and Escape close it.
#include <gtest/gtest.h>

#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "qk_logo/logo.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vtest.h"
#include "w32/registry.h"
#include "w32/resource.h"

using namespace qk::literals;

namespace qk_logo_tests {

namespace fs = std::filesystem;

// Text pictures: a few pixels of antialiasing may differ between builds.
constexpr int kTolerance = 48;
constexpr double kShare = 0.003;

// Each test gets its own background, while the set-up of home directory and libraries is shared by
// the suite. A setting that one test writes is therefore still there for the next unless the test
// removes it.
class LogoBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test programs running at the same time apart: process 4711 works in
    // "qk_logo_home_4711".
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_logo_home_" + std::to_string(::getpid()));
    fs::create_directories(home);
    // QK_HOME is set before view::Init_ so that the initialisation already finds the test's
    // directory; the final 1 replaces a value inherited from the shell.
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    qk_logo::Init_();
  }
  void SetUp() override {
    // Kept for TearDown, because a test may point DLLInstance at yet another module.
    library_ = qk_logo::DLLInstance;
    // The test program holds a picture and the close icon under the
    // library's resource numbers.
    qk_logo::DLLInstance = nullptr;
  }
  void TearDown() override { qk_logo::DLLInstance = library_; }
  // Runs the box with DoLogoBox while the steps run one by one from a timer.
  void RunBox(const char* name, const char* organisation, std::vector<std::function<void(qk_logo::CLogoView&)>> steps) {
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // The cast gives null while no box is active, so such a tick uses up no step and the next
      // tick tries again.
      auto* box = dynamic_cast<qk_logo::CLogoView*>(bg_.ActiveWindow());
      // One step a tick; next is advanced before the step runs, so a step that closes the box is
      // still counted.
      if (box && next < steps.size()) steps[next++](*box);
    });
    // Started before DoLogoBox, because the steps have to run while that call is still busy with
    // the box.
    timer.start(10);
    qk_logo::DoLogoBox(&bg_, 127, name, 127, organisation);
    stepsRun_ = next;
  }
  view::CBackground bg_;
  w32::HMODULE library_ = nullptr;
  std::size_t stepsRun_ = 0;
};

TEST_F(LogoBox, ThePictureSetsTheSizeAndTheLinesAndLinksLieOverIt) {
  qk_logo::CLogoView box;
  box.Init(true, true, 127, "Jan Novák"_cz, 127, "Vodárna Brno"_cz);
  ASSERT_NE(nullptr, box.Picture);
  EXPECT_EQ(320, box.Rect.w);
  EXPECT_EQ(180, box.Rect.h);
  // The box is centred: on a screen 1024 wide its left edge is (1024 - 320) / 2 = 352.
  EXPECT_EQ((vgr::GetWidth() - 320) / 2, box.Rect.x);
  EXPECT_EQ((vgr::GetDepth() - 180) / 2, box.Rect.y);
  EXPECT_EQ("Jan Novák, Vodárna Brno"_cz, box.Text->UserLine);
  // No version block of the host: the version text alone.
  EXPECT_EQ(std::string(vmsg_::_VersionNumber), box.Text->VersionLine);
  ASSERT_NE(nullptr, box.CloseButton);
  EXPECT_EQ(320 - 20, box.CloseButton->Rect.x);
  EXPECT_EQ(qk_logo::kCloseCommand, 4u);
  for (vexctl::CLinkText* link : box.Links) {
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(180 - 16, link->Rect.y);
  }
  EXPECT_EQ(std::string(vmsg_::_WebTarget), box.Links[0]->Target());
  // The first link must end before the second begins, so the two never share a pixel column.
  EXPECT_LT(box.Links[0]->Rect.x + box.Links[0]->Rect.w, box.Links[1]->Rect.x);
  bg_.RegisterFirst(&box);
  box.Show();
  ExpectGolden("logo_box", vtest::WindowImage(&box), kTolerance, kShare);
  box.Done();
}

TEST_F(LogoBox, WithoutAPictureTheBoxIsThreeHundredTwentyByTwoHundred) {
  // A module without the picture resource.
  qk_logo::DLLInstance = w32::ModuleOfAddress(reinterpret_cast<const void*>(&vgr::GetWidth));
  qk_logo::CLogoView box;
  box.Init(false, false, 127, "Jan"_cz, 127, "");
  EXPECT_EQ(nullptr, box.Picture);
  EXPECT_EQ(qk_logo::kDefaultWidth, box.Rect.w);
  EXPECT_EQ(qk_logo::kDefaultHeight, box.Rect.h);
  EXPECT_EQ(nullptr, box.Links[0]);
  EXPECT_EQ(nullptr, box.CloseButton);
  bg_.RegisterFirst(&box);
  box.Show();
  ExpectGolden("logo_box_plain", vtest::WindowImage(&box), kTolerance, kShare);
  box.Done();
}

TEST_F(LogoBox, TheUserLineTakesWhatIsGiven) {
  // The comma and space appear only between two non-empty parts; one empty part leaves the other
  // alone.
  const struct {
    const char* name;
    const char* organisation;
    const char* line;
  } cases[] = {{"A", "B", "A, B"}, {"A", "", "A"}, {"", "B", "B"}, {"", "", ""}};
  for (const auto& c : cases) EXPECT_EQ(c.line, qk_logo::UserLine(c.name, c.organisation));
}

TEST_F(LogoBox, TheFontFamilyComesFromTheSettingsFileThenTheRegistry) {
  EXPECT_EQ("Arial", qk_logo::FontFamily());
  ASSERT_TRUE(vcore::IniBase.WriteString("views", "system_font_family", "DejaVu Sans"));
  EXPECT_EQ("DejaVu Sans", qk_logo::FontFamily());
  // A family named only in the settings file does not become the framework's own user family.
  EXPECT_EQ("", vgr::UserSystemFontFamily());
  w32::HKEY key = nullptr;
  ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, vcore::GetRegistryIniPath(0).c_str(), 0,
                                                     nullptr, 0, w32::KEY_ALL_ACCESS, nullptr, &key, nullptr));
  // An array rather than a pointer, so that sizeof below gives 17: the 16 characters and the
  // closing zero.
  const char family[] = "Liberation Serif";
  w32::RegSetValueExA(key, "system font family", 0, w32::REG_SZ, reinterpret_cast<const w32::BYTE*>(family),
                      sizeof family);
  // Both sources hold a family now, and the registry's wins over "DejaVu Sans" from the file.
  EXPECT_EQ("Liberation Serif", qk_logo::FontFamily());
  // The framework's system fonts take the family.
  EXPECT_EQ("Liberation Serif", vgr::UserSystemFontFamily());
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(vgr::DefaultFont(), info));
  EXPECT_STREQ("Liberation Serif", info.FaceName);
  // Both settings are removed and the framework's fonts reset, so that later tests start from
  // Arial again.
  w32::RegDeleteValueA(key, "system font family");
  w32::RegCloseKey(key);
  vcore::IniBase.DeleteKey("views", "system_font_family");
  vgr::SetUserSystemFonts(nullptr, false);
  ASSERT_TRUE(vgr::GetFontInfoEx(vgr::DefaultFont(), info));
  EXPECT_STREQ("Arial", info.FaceName);
}

TEST_F(LogoBox, APressInsideKeepsItAPressOutsideOrEscapeClosesIt) {
  bool stillOpen = false;
  RunBox("", "", {[&](qk_logo::CLogoView& box) { vtest::MousePress(&box, 30, 30); },
                  [&](qk_logo::CLogoView& box) {
                    // Looked at one tick after the inside press; had that press closed the box,
                    // this step would not run and stepsRun_ would stay 1.
                    stillOpen = bg_.ActiveWindow() == &box;
                    // The point is taken from the box's own size, so it lies outside whatever the
                    // picture: (360, 220) for a box of 320 by 180.
                    vtest::MousePress(&box, box.Rect.w + 40, box.Rect.h + 40);
                  }});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(2u, stepsRun_);
  RunBox("", "", {[&](qk_logo::CLogoView& box) { vtest::KeyPress(&box, vcore::VK_ESCAPE, 27); }});
  EXPECT_EQ(1u, stepsRun_);
}

}  // namespace qk_logo_tests
