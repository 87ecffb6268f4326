// The tab switch converter on a compiled application's tab switches: the
// markup of each layout (with a frame, without one, right, bottom and a
// bottom lower than its tabs), tabs whose panel is chosen, not chosen or
// missing, a tab switch without tabs, a converter without its page
// document (no tab lines), and the colour expressions, compared with their goldens byte
// for byte; no other section entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "http_fixtures.h"
#include "qkw_http/page_document.h"
#include "qkw_http/tab_switch_converter.h"
#include "test_host.h"

namespace tab_switch_converter_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

TEST(TabSwitchConverter, EveryLayoutAgainstItsGolden) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/tabs.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  // Only the panel red is chosen, as page 4.
  const TPanelPageLookup chosen = [](const char* name, INT& page) {
    if (std::string(name) != "red") return false;
    page = 4;
    return true;
  };
  CPageDocument page;
  const char* names[] = {"top3", "bare", "side", "low", "none"};
  CTabSwitchConverter converters[std::size(names)];
  for (std::size_t i = 0; i < std::size(names); ++i) {
    converters[i].Init(http_test::Child(main, names[i]), 10, "tab_switch", &page);
    converters[i].Chosen = 1;
    converters[i].OffsetX = 2;
    converters[i].OffsetY = 3;
    converters[i].PanelPages = chosen;
  }
  fs::create_directories(host.RunDir / "target");
  const std::string target = (host.RunDir / "target").string();
  CPageWriter w;
  ASSERT_TRUE(w.Open(8, "main.htm", target.c_str(), 0));
  for (CTabSwitchConverter& c : converters)
    c.WritePageHTML(&w, kNoRefresh);
  w.Close();
  EXPECT_FALSE(converters[0].NoFrame);
  EXPECT_TRUE(converters[1].NoFrame);
  http_test::ExpectTextGolden("tabs_page.htm", http_test::ReadFile(host.RunDir / "target" / "main.htm"));

  dv_note::CTextView view;
  view.Init(vcore::TRect{0, 0, 200, 100});
  for (CTabSwitchConverter& c : converters) {
    c.WriteInstruments(&view);
    c.WriteStatic(&view);
    c.WriteProcedures(&view);
    c.WriteCalls(&view);
    c.WriteForms(&view);
    c.WriteExpressions(&view);
    c.WriteFormCalls(&view);
  }
  http_test::ExpectTextGolden("tabs_httpd.txt", http_test::ViewText(view));
  view.Done();

  // Without its page document the converter draws the frame and the
  // interior but no tab.
  CTabSwitchConverter alone;
  alone.Init(http_test::Child(main, "top3"), 10, "tab_switch", nullptr);
  alone.Chosen = 1;
  alone.PanelPages = chosen;
  CPageWriter w2;
  ASSERT_TRUE(w2.Open(9, "alone.htm", target.c_str(), 0));
  alone.WritePageHTML(&w2, kNoRefresh);
  w2.Close();
  const std::string markup = http_test::ReadFile(host.RunDir / "target" / "alone.htm");
  EXPECT_NE(std::string::npos, markup.find("class=\"clTabSwitchTopInterior\"")) << markup;
  EXPECT_NE(std::string::npos, markup.find("  </DIV></DIV>")) << markup;
  EXPECT_EQ(std::string::npos, markup.find("setTabSwitch")) << markup;
  host.Stop();
}

}  // namespace tab_switch_converter_tests
