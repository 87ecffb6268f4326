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

// The change box of a switch whose pictures differ, against its markup
// written by hand from the change box's templates: n 1; the switch at
// (30, 20) moved by the offsets; its size, 16 x 16, that of the picture it
// shows in the panel; the refresh word; the two texts and the dialog's
// four texts quoted; the picture of the true state, converted into a GIF
// of the target folder. Neither the panel's picture (change_icon) nor the
// false state's is used or converted.
// Deliberately the texts are escaped as the text button's form texts are
// (script, then HTML) where they would be written unchanged: an
// apostrophe or a double quote of a switch text or of a translated message
// would end the script string or the attribute.
TEST(SwitchConverter, TheChangeBoxShowsTheTrueStatePicture) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/change_box.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  qk_vinst::CInstrument* sw = http_test::Child(main, "box");
  ASSERT_NE(nullptr, sw);
  const fs::path target = host.RunDir / "target";
  fs::create_directories(target);
  CSwitchConverter c;
  c.Init(sw, 6, "switch", nullptr);
  c.Chosen = 1;
  c.OffsetX = 5;
  c.OffsetY = 7;
  CPageWriter w(&main->PCompiler->Redirection);
  ASSERT_TRUE(w.Open(8, "main.htm", target.string().c_str(), 0));
  c.WritePageHTML(&w, kNoRefresh);
  w.Close();
  const std::string expected =
      "  <!-- Quorvik Lab instrument name:box -->\r\n"
      "  <DIV ID=\"control_form_DIV_ID_1_\" STYLE=\"position:absolute; LEFT:35; TOP:27; WIDTH: 16; HEIGHT: 16\">\r\n"
      "    <FORM ID=\"form_ID_1_\" action=\"/nocontent\" method=\"post\">\r\n"
      "      <input ID=\"form_input_ID_1_\" type=\"hidden\" name=\"call_qk\" value=\"formcall1\">\r\n"
      "    </FORM>\r\n"
      "    <IMG ondblclick=\"cswitchChange( this, 1, null, 'It\\&#39;s&nbsp;on', 'Off', 'Actual&nbsp;value:', "
      "'New&nbsp;value:', 'OK', 'Cancel' )\" STYLE=\"status:form_get_value_1_\" SRC=\"lamp_on.gif\">\r\n"
      "  </DIV>\r\n";
  EXPECT_EQ(expected, http_test::ReadFile(target / "main.htm"));
  EXPECT_TRUE(fs::exists(target / "lamp_on.gif"));
  EXPECT_FALSE(fs::exists(target / "change.gif"));
  EXPECT_FALSE(fs::exists(target / "lamp_off.gif"));
  // The converted name stays in the reader.
  ASSERT_NE(nullptr, c.Reader);
  EXPECT_STREQ("lamp_on.gif", c.Reader->Slot(psIpPortOrTrueIcon));
  host.Stop();
}

}  // namespace switch_converter_tests
