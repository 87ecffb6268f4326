// The string control converter on a compiled application's string
// controls (the text kit's class): the page markup with access checks off
// and on and every section of the httpd text, against their goldens byte
// for byte; the variable, the forms entry and the form call agree on one
// name when the control writes to no global data element. The edit line
// describes no look, so its field has a width only; a reader whose look is
// "edit_box" gives the field the instrument's height too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "http_fixtures.h"
#include "qk_comp/settings.h"
#include "qkw_http/string_control_converter.h"
#include "test_host.h"

namespace string_control_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

TEST(StringControlConverter, BothLooksAgainstTheirGoldens) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/strings.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  http_test::CCompilerIDE ide;
  ide.Compiler = main->PCompiler;
  qk_main::CIDE* previous = qk_main::PIDE;
  qk_main::PIDE = &ide;
  CStringControlConverter converters[2];
  const char* names[] = {"edit_out", "line_free"};
  for (int i = 0; i < 2; ++i) {
    converters[i].Init(http_test::Child(main, names[i]), 14, "string_control", nullptr);
    converters[i].Chosen = 1;
  }
  fs::create_directories(host.RunDir / "target");
  const std::string target = (host.RunDir / "target").string();
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) main->PCompiler->SettingsRecord.LoginFlags |= qk_comp::kLoginEnabled;
    CPageWriter w;
    ASSERT_TRUE(w.Open(8, "main.htm", target.c_str(), 0));
    for (CStringControlConverter& c : converters)
      c.WritePageHTML(&w, kNoRefresh);
    w.Close();
    http_test::ExpectTextGolden("strings_page" + std::to_string(pass) + ".htm",
                                http_test::ReadFile(host.RunDir / "target" / "main.htm"));
    dv_note::CTextView view;
    view.Init(vcore::TRect{0, 0, 200, 100});
    for (CStringControlConverter& c : converters) {
      c.WriteInstruments(&view);
      c.WriteStatic(&view);
      c.WriteProcedures(&view);
      c.WriteCalls(&view);
      c.WritePages(&view);
      c.WriteForms(&view);
      c.WriteExpressions(&view);
      c.WriteFormCalls(&view);
    }
    const std::string text = http_test::ViewText(view);
    http_test::ExpectTextGolden("strings_httpd" + std::to_string(pass) + ".txt", text);
    // Without an output the three entries name one variable.
    const std::string n = converters[1].NumberText;
    EXPECT_NE(std::string::npos, text.find("UpdateInstrument_" + n + " : string;")) << text;
    EXPECT_NE(std::string::npos, text.find(std::string(converters[1].UniqueName) + "_ = UpdateInstrument_" + n + ";"));
    EXPECT_NE(std::string::npos, text.find(".SetValue( UpdateInstrument_" + n + " );end_item;"));
    EXPECT_NE(std::string::npos, text.find("edit_out.Update();end_item;"));
    view.Done();
  }
  main->PCompiler->SettingsRecord.LoginFlags &= ~qk_comp::kLoginEnabled;
  ASSERT_NE(nullptr, converters[0].Reader);
  EXPECT_STREQ("", converters[0].Reader->Mode);
  for (const char* mode : {"", "edit_box"}) {
    std::snprintf(converters[0].Reader->Mode, sizeof converters[0].Reader->Mode, "%s", mode);
    CPageWriter w;
    ASSERT_TRUE(w.Open(8, "look.htm", target.c_str(), 0));
    converters[0].WritePageHTML(&w, kNoRefresh);
    w.Close();
    const std::string page = http_test::ReadFile(host.RunDir / "target" / "look.htm");
    EXPECT_EQ(*mode != '\0', page.find("TOP: 0; WIDTH: 120; HEIGHT: 24") != std::string::npos) << mode << "\n" << page;
    EXPECT_NE(std::string::npos, page.find("TOP: 0; WIDTH: 120")) << page;
  }
  qk_main::PIDE = previous;
  host.Stop();
}

}  // namespace string_control_tests
