// The switch converter on a compiled application's switches: the page
// markup of every mode (with the refresh number and without, access
// checks off and on) and the section entries, compared with their goldens
// byte for byte; application texts appear only escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qkw_http/switch_converter.h"
#include "http_fixtures.h"
#include "test_host.h"

namespace switch_converter_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

TEST(SwitchConverter, EveryModeAgainstItsGolden) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  fs::create_directories(host.RunDir / "app");
  fs::create_directories(host.RunDir / "target");
  fs::copy_file(std::string(QK_TEST_DATA_DIR) + "/switches.qk", host.RunDir / "app" / "switches.qk");
  ASSERT_TRUE(host.Run((host.RunDir / "app" / "switches.qk").string())) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  http_test::CCompilerIDE ide;
  ide.Compiler = main->PCompiler;
  qk_main::CIDE* previous = qk_main::PIDE;
  qk_main::PIDE = &ide;

  CSwitchConverter converters[5];
  const char* names[] = {"plain", "lamp", "texts", "bare", "box"};
  for (int i = 0; i < 5; ++i) {
    qk_vinst::CInstrument* sw = http_test::Child(main, names[i]);
    ASSERT_NE(nullptr, sw) << names[i];
    converters[i].Init(sw, 6, "switch", nullptr);
    converters[i].Chosen = 1;
    converters[i].OffsetX = 5;
    converters[i].OffsetY = 7;
  }
  const std::string target = (host.RunDir / "target").string();
  // Without and with a refresh number and access checks.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) main->PCompiler->SettingsRecord.LoginFlags |= qk_comp::kLoginEnabled;
    CPageWriter w(&main->PCompiler->Redirection);
    ASSERT_TRUE(w.Open(8, "main.htm", target.c_str(), 0));
    for (CSwitchConverter& c : converters)
      c.WritePageHTML(&w, pass == 0 ? kNoRefresh : 3);
    w.Close();
    http_test::ExpectTextGolden("switches_page" + std::to_string(pass) + ".htm", http_test::ReadFile(host.RunDir / "target" / "main.htm"));
  }
  main->PCompiler->SettingsRecord.LoginFlags &= ~qk_comp::kLoginEnabled;

  dv_note::CTextView view;
  view.Init(vcore::TRect{0, 0, 200, 100});
  for (CSwitchConverter& c : converters) {
    c.WriteInstruments(&view);
    c.WriteForms(&view);
    c.WriteFormCalls(&view);
    c.WriteExpressions(&view);
  }
  const char* chars = nullptr;
  DWORD length = 0;
  view.GetTextBlock(chars, length);
  http_test::ExpectTextGolden("switches_httpd.txt", std::string(chars, length));
  view.Done();
  qk_main::PIDE = previous;
  host.Stop();
}

}  // namespace switch_converter_tests
