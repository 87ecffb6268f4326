// The parameter reader on real instruments of a compiled application (the
// real compiler and kernel on the basic instruments' test host): a text
// switch, a knob and a tab switch describe their own parameters to it, a
// nested block (the switch's colours) is asked of the instrument, and
// OutputUnusable tells a global data element from a local one and from an
// unknown name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qkw_http/parameter_reader.h"
#include "http_fixtures.h"
#include "test_host.h"

namespace reader_instruments_tests {

using namespace qkw_http;

// Counts the nested blocks a description asks for.
class CCountingReader : public CParameterReader {
 public:
  void Rule(qk_desc::TSyntaxToken token, DWORD block, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes exclusive, DWORD valueHigh,
            const char* value, view::CView* view) override {
    if (token == qk_desc::stBlock) ++Blocks;
    CParameterReader::Rule(token, block, textHigh, text, hintHigh, hint, attributes, exclusive, valueHigh, value,
                           view);
  }
  int Blocks = 0;
};

TEST(ReaderOnInstruments, SwitchControlAndTabSwitch) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/reader.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);

  {
    CCountingReader r;
    qk_vinst::CInstrument* sw = http_test::Child(main, "sw");
    r.SetInstrument(sw);
    sw->DescribeProperties(kOwnParameters, &r);
    EXPECT_STREQ("text_button", r.Mode);
    EXPECT_STREQ("state", r.Output);
    EXPECT_STREQ("On & <up>", r.Slot(psTrueText));
    EXPECT_STREQ("Off", r.Slot(psFalseText));
    EXPECT_GT(r.Blocks, 0);
    r.Done();
  }
  {
    CParameterReader r;
    qk_vinst::CInstrument* ctl = http_test::Child(main, "ctl");
    r.SetInstrument(ctl);
    ctl->DescribeProperties(kOwnParameters, &r);
    EXPECT_STREQ("knob", r.Mode);
    EXPECT_STREQ("level", r.Output);
    EXPECT_STREQ("min", r.Slot(psContent));
    // As the knob sees them: a global variable, its own local one, and
    // names nobody declares.
    EXPECT_FALSE(OutputUnusable(4, "level", ctl));
    EXPECT_TRUE(OutputUnusable(8, "local_sum", ctl));
    EXPECT_TRUE(OutputUnusable(5, "nosuch", ctl));
    EXPECT_TRUE(OutputUnusable(0, "", ctl));
    EXPECT_TRUE(OutputUnusable(4, "level", nullptr));
    r.Done();
  }
  {
    CParameterReader r;
    qk_vinst::CInstrument* tabs = http_test::Child(main, "tabs");
    r.SetInstrument(tabs);
    tabs->DescribeProperties(kOwnParameters, &r);
    EXPECT_STREQ("top", r.Mode);
    EXPECT_EQ((std::vector<std::string>{"red", "blue"}), http_test::ListTexts(r.PanelList));
    EXPECT_EQ((std::vector<std::string>{"First", "Second"}), http_test::ListTexts(r.TitleList));
    r.Done();
  }
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
}

}  // namespace reader_instruments_tests
