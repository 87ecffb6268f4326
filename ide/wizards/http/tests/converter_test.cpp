// The converter base on the instruments of a compiled application: the
// numbering through the page writer (first count 0 and number 1, nothing
// for an unchosen converter, a second pass renumbering without describing
// again), the default section entries, template lines and the login
// expression with the application's login system off and on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_main/ide.h"
#include "qk_wiz/requests.h"
#include "qkw_http/converter.h"
#include "qkw_http/page_document.h"
#include "http_fixtures.h"
#include "test_host.h"

namespace converter_tests {

using namespace qkw_http;
using http_test::ViewText;

class Converters : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Start()) << host_.Error;
    ASSERT_TRUE(host_.Run(std::string(QK_TEST_DATA_DIR) + "/reader.qk")) << host_.Error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(nullptr, main_);
    previous_ = qk_main::PIDE;
    ide_.Compiler = main_->PCompiler;
    qk_main::PIDE = &ide_;
    view_.Init(vcore::TRect{0, 0, 200, 100});
  }
  void TearDown() override {
    qk_main::PIDE = previous_;
    view_.Done();
    host_.Stop();
  }
  void Bind(CInstrumentConverter& c, const char* name, bool chosen) {
    qk_vinst::CInstrument* i = http_test::Child(main_, name);
    c.Init(i, 5, "class", nullptr);
    c.Chosen = chosen ? 1 : 0;
  }
  http_test::CHttpTestHost host_;
  qk_vinst::CInstrument* main_ = nullptr;
  http_test::CCompilerIDE ide_;
  qk_main::CIDE* previous_ = nullptr;
  dv_note::CTextView view_;
};

TEST_F(Converters, NumberedThroughThePageWriter) {
  CInstrumentConverter sw, ctl, tabs;
  Bind(sw, "sw", true);
  Bind(tabs, "tabs", false);
  Bind(ctl, "ctl", true);
  {
    CPageWriter pass;
    for (CInstrumentConverter* c : {&sw, &tabs, &ctl})
      c->WritePageHTML(&pass, kNoRefresh);
    EXPECT_STREQ("sw_0", sw.UniqueName);
    EXPECT_EQ(1u, sw.Number);
    EXPECT_STREQ("1", sw.NumberText);
    EXPECT_STREQ("ctl_1", ctl.UniqueName);
    EXPECT_EQ(2u, ctl.Number);
    EXPECT_EQ(0u, tabs.Number);
    EXPECT_EQ(nullptr, tabs.Reader);
    EXPECT_EQ(2u, pass.InstrumentCount);
  }
  // A second pass: new numbers, the same reader (no second description).
  CParameterReader* reader = sw.Reader;
  CPageWriter second;
  ctl.WritePageHTML(&second, kNoRefresh);
  sw.WritePageHTML(&second, kNoRefresh);
  EXPECT_STREQ("ctl_0", ctl.UniqueName);
  EXPECT_STREQ("sw_1", sw.UniqueName);
  EXPECT_EQ(2u, sw.Number);
  EXPECT_EQ(reader, sw.Reader);
  EXPECT_STREQ("state", sw.Reader->Output);
  sw.Release();
  EXPECT_EQ(nullptr, sw.Reader);
}

TEST_F(Converters, DefaultSectionEntries) {
  CInstrumentConverter sw, tabs;
  Bind(sw, "sw", true);
  Bind(tabs, "tabs", true);
  CPageWriter pass;
  sw.WritePageHTML(&pass, kNoRefresh);
  tabs.WritePageHTML(&pass, kNoRefresh);
  for (CInstrumentConverter* c : {&sw, &tabs}) {
    c->WriteInstruments(&view_);
    c->WriteForms(&view_);  // the tab switch writes no data element here
    c->WriteExpressions(&view_);
    c->WriteFormCalls(&view_);
    c->WriteStatic(&view_);
    c->WriteProcedures(&view_);
    c->WriteCalls(&view_);
    c->WritePages(&view_);
  }
  const char* values[] = {"a@", "", "c"};
  sw.WriteTemplateToView(&view_, 255, "x@-@-@;", values, 3);
  EXPECT_EQ("item path='/instrImg_1_'; instrument=sw;end_item;\r\n"
            "sw_0_ = state;\r\n"
            "form_get_value_1_ = sw.GetValue();\r\n"
            "item path='/instrImg_2_'; instrument=tabs;end_item;\r\n"
            "form_get_value_2_ = tabs.GetValue();\r\n"
            "xa@--c;\r\n",
            ViewText(view_));
}

TEST_F(Converters, LoginExpressionOnlyWithLoginEnabled) {
  CInstrumentConverter sw;
  Bind(sw, "sw", true);
  CPageWriter pass;
  sw.WritePageHTML(&pass, kNoRefresh);
  EXPECT_FALSE(AccessChecksEnabled());
  sw.WriteLoginExpression(&view_);
  EXPECT_EQ("", ViewText(view_));
  qk_comp::CCompiler* compiler = main_->PCompiler;
  const DWORD saved = compiler->SettingsRecord.LoginFlags;
  compiler->SettingsRecord.LoginFlags |= qk_comp::kLoginEnabled;
  EXPECT_TRUE(AccessChecksEnabled());
  sw.WriteLoginExpression(&view_);
  compiler->SettingsRecord.LoginFlags = saved;
  EXPECT_EQ("  _login_1_ = sw.AccessAllowed( self.GetClientUID() );  "
            "{ 'style=\"cursor: not-allowed\" nac', 'onclick' };\r\n",
            ViewText(view_));
  // Without a current compiler there is no login system to check.
  ide_.Compiler = nullptr;
  EXPECT_FALSE(AccessChecksEnabled());
}

// The converters of a page document, case by case: the panel's direct
// children of the five classes in the reverse order of their owner's
// enumeration (a child panel and the children of children get none), the
// panel itself only when its own class is convertible, at the page's
// origin; the result tells of a name declared twice.
TEST(PageConverters, BuildConvertersFollowsItsRules) {
  struct TCase {
    const char* file;
    const char* panel;        // a top-level instrument, or one of "main"
    std::vector<std::string> names;
    BOOLEAN redefined;
    INT offsetX, offsetY;     // of the first converter
  };
  const TCase cases[] = {
      {"wizard.qk", "main", {"ctl1", "sw1"}, 0, 0, 0},
      {"wizard.qk", "inner", {"sw2"}, 0, 0, 0},
      {"wizard.qk", "plain", {}, 0, 0, 0},
      {"wizard.qk", "top_sw", {"top_sw"}, 0, 0, 0},  // no owner to convert it
      {"wizard.qk", "ctl1", {"ctl1"}, 0, -80, -10},
      {"twice.qk", "main", {"ok_sw", "dup"}, 1, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.panel);
    http_test::CHttpTestHost host;
    ASSERT_TRUE(host.Start()) << host.Error;
    ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/" + c.file)) << host.Error;
    qk_vinst::CInstrument* panel = host.TopInstrument(c.panel);
    if (panel == nullptr) panel = http_test::Child(host.TopInstrument("main"), c.panel);
    ASSERT_NE(nullptr, panel);
    http_test::CCompilerIDE ide;
    ide.Compiler = panel->PCompiler;
    qk_main::CIDE* previous = qk_main::PIDE;
    qk_main::PIDE = &ide;
    CPageDocument page;
    page.Panel = panel;
    EXPECT_EQ(c.redefined, page.BuildConverters());
    std::vector<std::string> names;
    for (DWORD i = 1; i <= page.ConverterCount(); ++i) names.push_back(page.Converter(i)->Instrument->Name.Text);
    EXPECT_EQ(c.names, names);
    if (!names.empty()) {
      EXPECT_EQ(c.offsetX, page.Converter(1)->OffsetX);
      EXPECT_EQ(c.offsetY, page.Converter(1)->OffsetY);
    }
    // Built once: a second call changes nothing and answers FALSE.
    vlist::CList* built = page.Converters;
    EXPECT_EQ(0, page.BuildConverters());
    EXPECT_EQ(built, page.Converters);
    EXPECT_EQ(c.names.size(), page.ConverterCount());
    // Without a panel nothing is built.
    CPageDocument none;
    EXPECT_EQ(0, none.BuildConverters());
    EXPECT_EQ(nullptr, none.Converters);
    page.DisposeConverters();
    qk_main::PIDE = previous;
    host.Stop();
  }
}

}  // namespace converter_tests
