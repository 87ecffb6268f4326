// What the text instruments tell the development environment: the
// inspector's groups with their attributes and defaults, the procedures
// and events they list, and the files they name.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "description_recorders.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_indic/indicator.h"
#include "vi_lbl/label.h"
#include "vi_mlbl/multi_label.h"
#include "views/vicon_format.h"

namespace {

using vi_basic_test::CSectionCompiler;
using vi_basic_test::CRuleRecorder;
using vi_basic_test::CSignatureRecorder;
using vi_basic_test::CTestHost;
using vi_basic_test::TRule;

TEST(TextInstrumentDescription, GroupsAttributesDefaultsProceduresAndFiles) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  // Two icon files of 16 x 16 points.
  const std::string on = (host.RunDir / "zapnuto.ico").string(), first = (host.RunDir / "prvni.ico").string();
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(QColor(255, 0, 0));
  const std::vector<std::uint8_t> icon = icf::EncodeIcon(red);
  for (const std::string& file : {on, first})
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(icon.data()), std::streamsize(icon.size()));
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n"
                        "  indicator i; true_icon = '" + on + "'; end_indicator;\n"
                        "  label l; frame = 2; text = 'a'; end_label;\n"
                        "  multi_label m; item; icon = '" + first + "'; end_item; item; text = 'b'; end_item;"
                        " end_multi_label;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* i = dynamic_cast<vi_indic::CIndicator*>(c.Instrument("i"));
  auto* l = dynamic_cast<vi_lbl::CLabel*>(c.Instrument("l"));
  auto* m = dynamic_cast<vi_mlbl::CMultiLabel*>(c.Instrument("m"));
  ASSERT_TRUE(i && l && m);

  // The indicator: default colours are not defined, but the blink papers
  // (0xFFFFFF against the face colour the inspector shows) are.
  CRuleRecorder normal, blink, main;
  i->DescribeProperties(vi_indic::kColorsPart, &normal);
  i->DescribeProperties(vi_indic::kBlinkColorsPart, &blink);
  i->DescribeProperties(vi_indic::kMainPart, &main);
  for (const char* word : vi_indic::IndicatorColorNames) EXPECT_FALSE(normal.Of(word) & qk_vinst::rfDefined) << word;
  EXPECT_TRUE(blink.Of("true_paper") & qk_vinst::rfDefined);
  EXPECT_TRUE(blink.Of("false_paper") & qk_vinst::rfDefined);
  EXPECT_FALSE(blink.Of("true_ink") & qk_vinst::rfDefined);
  EXPECT_EQ(main.Of("colors"), vi_indic::kColorsGroupAttributes);
  EXPECT_EQ(main.Of("blink_colors"), vi_indic::kBlinkColorsGroupAttributes | qk_vinst::rfDefined);
  EXPECT_FALSE(main.Of("true_text_list") & qk_vinst::rfDefined);
  // The files: index 0 the true icon, 1 the (empty) false icon, no more;
  // a buffer too small cuts the name.
  char buffer[300] = "?";
  EXPECT_TRUE(i->GetInstrumentInfo(vi_indic::kInfoFiles, 0, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_EQ(std::string(buffer), on);
  EXPECT_TRUE(i->GetInstrumentInfo(vi_indic::kInfoFiles, 1, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(i->GetInstrumentInfo(vi_indic::kInfoFiles, 2, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_FALSE(i->GetInstrumentInfo(1, 0, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_TRUE(i->GetInstrumentInfo(vi_indic::kInfoFiles, 0, 5, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_EQ(std::string(buffer), on.substr(0, 4));
  CSignatureRecorder events;
  i->DescribeProcedures(qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents, &events);
  EXPECT_TRUE(events.Has(events.Offered, "OnOutput#l"));
  EXPECT_TRUE(events.Has(events.Offered, "OnOutputChanged#l"));

  // The label: the frame defined, the text list defined; four procedures
  // announced, SetDimension and the GetPosition forms only callable.
  CRuleRecorder label;
  l->DescribeProperties(vi_indic::kMainPart, &label);
  EXPECT_TRUE(label.Of("frame") & qk_vinst::rfDefined);
  EXPECT_TRUE(label.Of("text_list") & qk_vinst::rfDefined);
  EXPECT_FALSE(label.Of("justify") & qk_vinst::rfDefined);
  CSignatureRecorder methods;
  l->DescribeProcedures(qk_vinst::dpMethods, &methods);
  for (const char* s : {"ClearText#", "AddText#ssns", "AddText#s", "SetTextColor#nnn"})
    EXPECT_TRUE(methods.Has(methods.Implemented, s)) << s;
  for (const char* s : {"SetDimension#", "GetPosition#&n&n", "GetPosition#&n&n&n&n"})
    EXPECT_FALSE(methods.Has(methods.Implemented, s)) << s;
  char declared[64] = "";
  EXPECT_EQ(l->GetIdOfName(13, "SetDimension#", false, sizeof declared - 1, declared), vi_lbl::prSetDimension);
  EXPECT_STREQ(declared, "SetDimension#");

  // The multi_label: one item group each, 6 for the first and 10 after it;
  // the files by item.
  CRuleRecorder items;
  m->DescribeProperties(vi_indic::kMainPart, &items);
  std::vector<std::uint64_t> itemAttributes;
  for (const TRule& r : items.Rules)
    if (r.Token == qk_desc::stBlock && r.Text == "item") itemAttributes.push_back(r.Attributes);
  EXPECT_EQ(itemAttributes, (std::vector<std::uint64_t>{vi_indic::kFirstItemAttributes,
                                                        vi_indic::kFurtherItemAttributes}));
  EXPECT_TRUE(m->GetInstrumentInfo(vi_indic::kInfoFiles, 0, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_EQ(std::string(buffer), first);
  EXPECT_TRUE(m->GetInstrumentInfo(vi_indic::kInfoFiles, 1, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_FALSE(m->GetInstrumentInfo(vi_indic::kInfoFiles, 2, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  CSignatureRecorder calls;
  m->DescribeProcedures(qk_vinst::dpMethods | qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents, &calls);
  for (const char* s : {"SetIndex#n", "SetLook#n", "GetIndex#&n"}) EXPECT_TRUE(calls.Has(calls.Implemented, s)) << s;
  EXPECT_TRUE(calls.Has(calls.Offered, "OnIndex#I"));
  EXPECT_TRUE(calls.Has(calls.Offered, "OnIndexOutput#Il"));
  host.Stop();
}

}  // namespace
