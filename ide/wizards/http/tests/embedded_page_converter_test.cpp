// The embedded page converter on a compiled application's alarm viewers
// (the test library's class), one timed and one not: the frame element,
// the procedure that writes the alarm table's document and the page item,
// against their goldens byte for byte; the viewer writes no entry of the
// other sections.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "http_fixtures.h"
#include "qkw_http/embedded_page_converter.h"
#include "test_host.h"

namespace embedded_page_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

TEST(EmbeddedPageConverter, TimedAndUntimedViewersAgainstTheirGoldens) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/alarms.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  http_test::CCompilerIDE ide;
  ide.Compiler = main->PCompiler;
  qk_main::CIDE* previous = qk_main::PIDE;
  qk_main::PIDE = &ide;
  CEmbeddedPageConverter converters[2];
  const char* names[] = {"quiet", "timed"};
  for (int i = 0; i < 2; ++i) {
    converters[i].Init(http_test::Child(main, names[i]), 12, "alarm_viewer", nullptr);
    converters[i].Chosen = 1;
    converters[i].OffsetX = 5;
    converters[i].OffsetY = 6;
  }
  fs::create_directories(host.RunDir / "target");
  const std::string target = (host.RunDir / "target").string();
  CPageWriter w;
  ASSERT_TRUE(w.Open(8, "main.htm", target.c_str(), 0));
  for (CEmbeddedPageConverter& c : converters)
    c.WritePageHTML(&w, kNoRefresh);
  w.Close();
  http_test::ExpectTextGolden("alarms_page.htm", http_test::ReadFile(host.RunDir / "target" / "main.htm"));
  dv_note::CTextView sections, own;
  sections.Init(vcore::TRect{0, 0, 200, 100});
  own.Init(vcore::TRect{0, 0, 200, 100});
  for (CEmbeddedPageConverter& c : converters) {
    c.WriteInstruments(&sections);
    c.WriteStatic(&sections);
    c.WriteCalls(&sections);
    c.WriteForms(&sections);
    c.WriteExpressions(&sections);
    c.WriteFormCalls(&sections);
    c.WriteProcedures(&own);
    c.WritePages(&own);
  }
  EXPECT_EQ("", http_test::ViewText(sections));
  const std::string text = http_test::ViewText(own);
  http_test::ExpectTextGolden("alarms_httpd.txt", text);
  // Only the timed viewer's document refreshes itself.
  EXPECT_EQ(1u, [&] {
    std::size_t n = 0;
    for (std::size_t at = text.find("http-equiv=\"Refresh\""); at != std::string::npos;
         at = text.find("http-equiv=\"Refresh\"", at + 1))
      ++n;
    return n;
  }());
  sections.Done();
  own.Done();
  qk_main::PIDE = previous;
  host.Stop();
}

}  // namespace embedded_page_tests
