// The draw model's statements compiled by the real compiler into the probe
// instrument of a test library (tests/plugin) in the test host: colour
// tables, colour statements with change blocks, attribute statements
// and coordinate parameters, what they store, their messages and what the
// writers make of them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_host.h"
#include "qkt_draw/probe.h"
#include "section_compiler.h"
#include "vi_cnvse/expressions.h"

namespace {

using qk::DWORD;
using qkt_draw::CDrawProbe;

constexpr DWORD kHigh = 255;

class DrawProbe : public ::testing::Test {
 protected:
  static vi_basic_test::CTestHost* Host;
  static void SetUpTestSuite() {
    Host = new vi_basic_test::CTestHost;
    ASSERT_TRUE(Host->Start()) << Host->Error;
    std::string error;
    ASSERT_TRUE(vi_frame_test::AddLibraries(*Host, {"qkt_draw.so"}, error)) << error;
  }
  static void TearDownTestSuite() {
    delete Host;
    Host = nullptr;
  }
  static std::string App(const std::string& body) {
    return "var\n  x : real {init_value = 1.5};\nend_var;\n\ninstrument\n  draw_probe a;\n" + body +
           "\n  end_draw_probe;\nend_instrument;\n";
  }
  static CDrawProbe* Probe(vi_basic_test::CSectionCompiler& c) {
    return static_cast<CDrawProbe*>(c.Instrument("a"));
  }
};

vi_basic_test::CTestHost* DrawProbe::Host = nullptr;

TEST_F(DrawProbe, StatementsCompileIntoTheRecordAndWriteBack) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    table_color alarm red change_color x > 2, blue; end;\n"
                            "    ink alarm;\n"
                            "    pattern_paper red : blue : dot50;\n"
                            "    textcolor 10, 20, 30 change_color x > 1, green; end_change_color;\n"
                            "    pen_width 3 {x * 2};\n"
                            "    pen_style dash;\n"
                            "    color green change_color x > 1, red; end;\n"
                            "    param 10 : x, 20 relative {x * 2}, 5;")))
      << c.FirstMessage();
  CDrawProbe* p = Probe(c);
  ASSERT_NE(p, nullptr);
  vi_cnvso::CObjectCommon& r = p->Record;
  ASSERT_NE(r.Colors[vi_cnvso::kKindInk], nullptr);
  EXPECT_NE(r.Colors[vi_cnvso::kKindInk]->TableEntry, nullptr);  // the named colour
  EXPECT_FALSE(r.Colors[vi_cnvso::kKindInk]->HasNoChanges());   // with the entry's changes
  EXPECT_EQ(r.GetPaperType(), vi_cnvso::kPaperPattern);
  EXPECT_EQ(r.PenWidth, 3u);
  ASSERT_NE(r.PenWidthExpression, nullptr);
  EXPECT_EQ(r.PenStyle, 1u);
  EXPECT_EQ(p->Color.Design, 0x007F00u);  // green
  ASSERT_EQ(p->ParamCount, 3u);
  EXPECT_NE(p->Params[0].Expression, nullptr);
  EXPECT_EQ(p->Params[1].Flags, vi_cnvso::kCoordRelative);
  EXPECT_EQ(p->Params[2].Expression, nullptr);

  // Written against an empty running state, with the compiler's rebuilt
  // expression texts.
  vi_cnvso::CObjectCommon state;
  state.PenStyle = 0;
  state.PenWidth = 0;
  p->Lines.clear();
  char line[kHigh + 1] = "";
  ASSERT_TRUE(r.WriteSource(p, &state, vi_cnvso::kAllKinds, kHigh, line));
  EXPECT_EQ(p->Lines, (std::vector<std::string>{"ink alarm;", "pattern_paper red:blue:dot50;", "textcolor 10, 20, 30",
                                                "  change_color", "    x > 1, green;", "  end;",
                                                "pen_width 3 {x * 2};", "pen_style dash;"}));
  std::string params;
  for (DWORD i = 0; i < p->ParamCount; ++i) {
    line[0] = '\0';
    vi_cnvso::WriteCoordParam(p, kHigh, line, p->Params[i]);
    params += std::string(i ? ", " : "") + line;
  }
  EXPECT_EQ(params, "10 {x}, 20 relative {x * 2}, 5");
  state.FreeAttributes(p);
}

TEST_F(DrawProbe, FaultsGiveTheCompilersMessages) {
  const struct {
    const char* body;
    std::string message;
  } cases[] = {
      {"    ink nowhere;", "Neexistující barva (nowhere)"},
      {"    pattern_paper red blue : dot50;", "Očekávána :"},
      {"    pattern_paper red : blue : 255, 0, 255, 0, 255, 0, 255, 0, 255;", "Očekáván ;"},
      {"    pen_style dotted;", "Neznámé klíčové slovo"},
      {"    color red change_color x > 1 blue; end;", "Očekávána ,"},
      {"    fill direction sideways; end;", "Neznámé klíčové slovo"},
      {"    param 10 {x;", "Očekáváno }"},
  };
  for (const auto& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(App(k.body));
    ASSERT_FALSE(c.Errors.empty()) << k.body;
    EXPECT_NE(c.Errors.front().find(k.message), std::string::npos) << k.body << ": " << c.Errors.front();
  }
}

}  // namespace
