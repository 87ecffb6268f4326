// Generated applications run on the basic instruments' test host (the real
// compiler and kernel in the test's process): the main panel after its
// start-up procedure equals its golden picture for a single panel,
// configuration 2, tabs only, push buttons and active areas, and a click
// on the second tab or push button shows panel_2.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "golden_wait.h"
#include "qkw_newa/wizard.h"
#include "rtbase/file.h"
#include "test_host.h"
#include "views/vtest.h"

using namespace qkw_newa;

namespace panels_tests {

namespace fs = std::filesystem;

// Writes the application of the options into the host's run directory.
fs::path Write(vi_basic_test::CTestHost& host, TApplicationOptions& o, const std::string& name) {
  FitPanels(o.Panels, o.PanelCount);
  const fs::path file = host.RunDir / (name + ".qk");
  rtbase::HFILE h = rtbase::FileCreate(qk::DWORD(file.string().size()), file.c_str(), rtbase::FILE_SHARE_WRITE_);
  EXPECT_NE(rtbase::INVALID_FILE, h);
  CLineWriter out(h);
  WriteApplication(o, out);
  rtbase::FileClose(h);
  return file;
}

// ms: how long the run may take to show what is compared.
constexpr int kShownMs = 10000;

// The whole main panel (its window) equals its golden once the run has
// shown it (the start-up procedure or a click's procedures ran).
void ExpectMainPanel(vi_basic_test::CTestHost& host, const std::string& golden) {
  qk_vinst::CInstrument* main = host.TopInstrument("backpane");
  ASSERT_NE(nullptr, main);
  ExpectGoldenOnceShown(
      golden, [](const std::function<bool()>& shown) { return vi_basic_test::PumpUntil(shown, kShownMs); },
      [main] { return vtest::WindowImage(main); }, 48, 0.02);
}

// Three small panels (small pictures), the main panel not in a window of
// its own (the host finds it among the top views).
void SmallPanels(TApplicationOptions& o) {
  o.MainPanelWidth = 320;
  o.MainPanelDepth = 200;
  o.PanelCount = 3;
  o.MainPanelInWindow = 0;
}

// Whether the main panel's panel of that name is shown.
bool Shown(qk_vinst::CInstrument* main, const char* name) {
  for (view::CView* v : main->Children())
    if (auto* i = dynamic_cast<qk_vinst::CInstrument*>(v); i != nullptr && std::string(name) == i->Name.Text)
      return i->IsVisible();
  ADD_FAILURE() << "no panel " << name;
  return false;
}

TEST(GeneratedPanels, TheMainPanelAfterStartUpEqualsItsGolden) {
  const struct {
    const char* name;
    std::function<void(TApplicationOptions&)> set;
  } cases[] = {
      {"panels_single", [](TApplicationOptions& o) { o.PanelConfig = pcSinglePanel; }},
      {"panels_config2", [](TApplicationOptions& o) { o.PanelConfig = pcWithoutChoice; }},
      {"panels_tabs", [](TApplicationOptions& o) { o.SwitchMethod = smTabs; }},
      {"panels_buttons", [](TApplicationOptions& o) { o.SwitchMethod = smButtons; }},
      {"panels_areas", [](TApplicationOptions& o) { o.SwitchMethod = smAreas; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vi_basic_test::CTestHost host;
    ASSERT_TRUE(host.Start()) << host.Error;
    TApplicationOptions o;
    SmallPanels(o);
    c.set(o);
    ASSERT_TRUE(host.Run(Write(host, o, c.name).string())) << host.Error;
    ExpectMainPanel(host, c.name);
    host.Stop();
    EXPECT_FALSE(host.StoppedAfterError());
  }
}

TEST(GeneratedPanels, TheSecondTabOrButtonShowsTheSecondPanel) {
  const struct {
    const char* name;
    INT method;
    std::int32_t x, y;  // inside the second tab or button, in the main panel
  } cases[] = {
      // switch_2 lies in the controls panel (x 220) at 10, 40, 80 x 20.
      {"panels_buttons_second", smButtons, 220 + 50, 40 + 10},
      // The second of the tabs down the controls panel.
      {"panels_tabs_second", smTabs, 220 + 20, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vi_basic_test::CTestHost host;
    ASSERT_TRUE(host.Start()) << host.Error;
    TApplicationOptions o;
    SmallPanels(o);
    o.SwitchMethod = c.method;
    ASSERT_TRUE(host.Run(Write(host, o, c.name).string())) << host.Error;
    qk_vinst::CInstrument* main = host.TopInstrument("backpane");
    ASSERT_NE(nullptr, main);
    // The start-up procedure hides the panels but the first.
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !Shown(main, "panel_2"); }, kShownMs));
    EXPECT_TRUE(Shown(main, "panel_1"));
    vtest::Click(main, c.x, c.y);
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Shown(main, "panel_2"); }, kShownMs));
    ExpectMainPanel(host, c.name);
    EXPECT_FALSE(Shown(main, "panel_1"));
    EXPECT_TRUE(Shown(main, "panel_2"));
    EXPECT_FALSE(Shown(main, "panel_3"));
    host.Stop();
    EXPECT_FALSE(host.StoppedAfterError());
  }
}

}  // namespace panels_tests
