// The numeric control converter on a compiled application's controls:
// the page markup of all seven looks (access checks off and on) and every
// section of the httpd text, compared with their goldens byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "http_fixtures.h"
#include "qk_comp/settings.h"
#include "qkw_http/control_converter.h"
#include "test_host.h"

namespace control_converter_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

// Appends one converter's entries to the view section by section. The caller compares the
// accumulated text with a golden, so changing the order of these calls changes the expected
// output.
void WriteSections(CInstrumentConverter& c, dv_note::CTextView& view) {
  c.WriteInstruments(&view);
  c.WriteStatic(&view);
  c.WriteProcedures(&view);
  c.WriteCalls(&view);
  c.WritePages(&view);
  c.WriteForms(&view);
  c.WriteExpressions(&view);
  c.WriteFormCalls(&view);
}

TEST(ControlConverter, EveryLookAgainstItsGolden) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/controls.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  http_test::CCompilerIDE ide;
  ide.Compiler = main->PCompiler;
  // The login check goes through this global to find the current compiler, so it has to point at
  // the local ide while converters write. The old pointer is kept because ide dies with the test
  // body.
  qk_main::CIDE* previous = qk_main::PIDE;
  qk_main::PIDE = &ide;

  const char* names[] = {"edit_out", "count_free", "knob_min", "turn_max", "hslider", "vslider", "chbox"};
  CNumericControlConverter converters[std::size(names)];
  for (std::size_t i = 0; i < std::size(names); ++i) {
    converters[i].Init(http_test::Child(main, names[i]), 7, "control", nullptr);
    // An unchosen converter gets no number from the page writer, so each one is marked chosen
    // here.
    converters[i].Chosen = 1;
    converters[i].OffsetX = 3;
    converters[i].OffsetY = 4;
  }
  fs::create_directories(host.RunDir / "target");
  const std::string target = (host.RunDir / "target").string();
  // Pass 0 uses the application's login flags as loaded and pass 1 adds the enabled bit; the pass
  // number picks the golden, for example controls_page1.htm.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) main->PCompiler->SettingsRecord.LoginFlags |= qk_comp::kLoginEnabled;
    // A new writer restarts the count, so the reused converters are numbered from 1 again in pass
    // 1.
    CPageWriter w;
    ASSERT_TRUE(w.Open(8, "main.htm", target.c_str(), 0));
    // Must run before WriteSections, because this call assigns the numbers and unique names that
    // the section entries contain.
    for (CNumericControlConverter& c : converters)
      c.WritePageHTML(&w, kNoRefresh);
    w.Close();
    http_test::ExpectTextGolden("controls_page" + std::to_string(pass) + ".htm",
                                http_test::ReadFile(host.RunDir / "target" / "main.htm"));
    // A new view per pass keeps the text of pass 0 out of the comparison for pass 1.
    dv_note::CTextView view;
    view.Init(vcore::TRect{0, 0, 200, 100});
    for (CNumericControlConverter& c : converters)
      WriteSections(c, view);
    http_test::ExpectTextGolden("controls_httpd" + std::to_string(pass) + ".txt", http_test::ViewText(view));
    view.Done();
  }
  main->PCompiler->SettingsRecord.LoginFlags &= ~qk_comp::kLoginEnabled;
  // Put back before ide goes out of scope, or the global would be left dangling for later tests.
  qk_main::PIDE = previous;
  host.Stop();
}

}  // namespace control_converter_tests
