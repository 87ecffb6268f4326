// The draw model's statements compiled by the real compiler into the probe
// instrument of a test library (tests/plugin) in the test host: colour
// tables, colour statements with change blocks, attribute statements
// and coordinate parameters, what they store, their messages and what the
// writers make of them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_host_suite.h"
#include "qkt_draw/probe.h"
#include "section_compiler.h"
#include "qk_tool/fonts.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/draw_object.h"

namespace {

using qk::DWORD;
using qkt_draw::CDrawProbe;

// Highest index of the line buffers: they are declared with kHigh + 1 characters, so 255
// characters of text and the ending zero fit.
constexpr DWORD kHigh = 255;

// One host with the probe library serves the whole suite, while each test, or each case of a fault
// table, makes its own compiler. A test wraps statements with App, compiles them and reads from
// Probe what they stored.
class DrawProbe : public vi_cnvs_test::CDrawHostSuite {
 protected:
  static void SetUpTestSuite() { StartHost({"qkt_draw.so"}); }
  // The variable x gives the bodies something for their expressions to name, as in {x * 2}. The
  // body lands between the opening and closing line of instrument a, the name Probe looks up.
  static std::string App(const std::string& body) {
    return "var\n  x : real {init_value = 1.5};\nend_var;\n\ninstrument\n  draw_probe a;\n" + body +
           "\n  end_draw_probe;\nend_instrument;\n";
  }
  // The cast is unchecked: it relies on App declaring a as a draw_probe. A null instrument stays
  // null, so callers test the result before using it.
  static CDrawProbe* Probe(vi_basic_test::CSectionCompiler& c) {
    return static_cast<CDrawProbe*>(c.Instrument("a"));
  }
};

TEST_F(DrawProbe, StatementsCompileIntoTheRecordAndWriteBack) {
  vi_basic_test::CSectionCompiler c;
  // The two change blocks close differently on purpose of coverage: "end;" and "end_change_color;"
  // are both accepted, and the writer below gives "end;" for either.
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
  // The three parameters are "10 : x", "20 relative {x * 2}" and "5": one with an expression, one
  // that is relative, and one plain number without an expression.
  ASSERT_EQ(p->ParamCount, 3u);
  EXPECT_NE(p->Params[0].Expression, nullptr);
  EXPECT_EQ(p->Params[1].Flags, vi_cnvso::kCoordRelative);
  EXPECT_EQ(p->Params[2].Expression, nullptr);

  // Written against an empty running state, with the compiler's rebuilt
  // expression texts.
  vi_cnvso::CObjectCommon state;
  // Zero differs from the compiled pen width 3 and style 1, so both pen statements have to appear
  // in the written lines.
  state.PenStyle = 0;
  state.PenWidth = 0;
  p->Lines.clear();
  char line[kHigh + 1] = "";
  ASSERT_TRUE(r.WriteSource(p, &state, vi_cnvso::kAllKinds, kHigh, line));
  // The text is normalised, not copied: the blanks around the colons go. The ink comes back by its
  // name alone, because its changes belong to the table entry, whereas the text colour has to
  // carry its own change block.
  EXPECT_EQ(p->Lines, (std::vector<std::string>{"ink alarm;", "pattern_paper red:blue:dot50;", "textcolor 10, 20, 30",
                                                "  change_color", "    x > 1, green;", "  end;",
                                                "pen_width 3 {x * 2};", "pen_style dash;"}));
  std::string params;
  for (DWORD i = 0; i < p->ParamCount; ++i) {
    // Emptied in each round so that nothing of WriteSource or of the previous parameter can get
    // into params.
    line[0] = '\0';
    vi_cnvso::WriteCoordParam(p, kHigh, line, p->Params[i]);
    params += std::string(i ? ", " : "") + line;
  }
  // The first parameter was compiled from "10 : x" and comes back in braces.
  EXPECT_EQ(params, "10 {x}, 20 relative {x * 2}, 5");
  // The running state is a local record, so its attributes are released here, while the probe and
  // its compiler still exist.
  state.FreeAttributes(p);
}

TEST_F(DrawProbe, FaultsGiveTheCompilersMessages) {
  // Each body breaks one rule of the syntax. The long pattern gives nine numbers: after the eighth
  // the statement has to end, so the comma before the ninth brings the message about the missing
  // semicolon.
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
  // A new compiler for each case keeps the errors of one body out of the next, so the first error
  // is the one this body caused.
  for (const auto& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(App(k.body));
    // This has to stop the test, because front() of an empty vector is undefined.
    ASSERT_FALSE(c.Errors.empty()) << k.body;
    EXPECT_NE(c.Errors.front().find(k.message), std::string::npos) << k.body << ": " << c.Errors.front();
  }
}

TEST_F(DrawProbe, EveryObjectStatementCompilesAndWritesBack) {
  vgr::TFontInfoEx info;
  info.Height = -12;
  rtbase::StrAssign(sizeof info.FaceName - 1, info.FaceName, 5, "Arial");
  char font[256] = "";
  ASSERT_TRUE(qk_tool::CreateFontStringInfo(info, vgr::GetResolution(), false, true, sizeof font - 1, font));
  // Each statement as its writer writes it, line by line; the source is
  // the lines joined.
  const std::string f = std::string("font = ") + font + "; ";
  // The comparison is exact, so trailing blanks count, as after "20, " in the text statements. The
  // order matters too: entry i is compared with object i of the probe.
  const std::vector<std::vector<std::string>> statements = {
      {"line Pipe {selectable; mouse_shape = finger} 10, 20, 110 relative {x * 2}, 20;"},
      {"polyline Path 3,", "  10, 10,", "  50, 10 {x},", "  50, 40;"},
      {"polygon 3,", "  0, 0,", "  10, 0,", "  10, 10;"},
      {"polygon_fill 3,", "  0, 0,", "  10, 0,", "  10, 10;"},
      {"polygon_border Roof 3,", "  0, 0,", "  10, 0,", "  10, 10;"},
      {"box 10, 20, 100, 50;"},
      {"box_fill Tank 10, 20, 100, 50 {x * 10};"},
      {"box_border Tank 10, 20, 100, 50;"},
      {"roundbox 10, 20, 100, 50, 8;"},
      {"roundbox_fill 10, 20, 100, 50, 8;"},
      {"roundbox_border 10, 20, 100, 50, 8;"},
      {"frame 0, 0, 200, 120, 4;"},
      {"frame_fill Panel 0, 0, 200, 120, 4;"},
      {"frame_border 0, 0, 200, 120, 4;"},
      {"ellipse 60, 40, 50, 20;"},
      {"ellipse_fill Lamp 60, 40, 50, 20;"},
      {"ellipse_border 60, 40, 50, 20;"},
      {"ring 60, 40, 50, 20, 25, 10;"},
      {"ring_fill 60, 40, 50, 20, 25, 10 {x};"},
      {"ring_border 60, 40, 50, 20, 25, 10;"},
      {"arc 50, 30, 50, 30, 85, 9, 85, 51;"},
      {"pie 50, 30, 50, 30, 85, 9, 85, 51;"},
      {"pie_fill 50, 30, 50 {x * 20}, 30, 85, 9, 85, 51;"},
      {"pie_border 50, 30, 50, 30, 85, 9, 85, 51;"},
      {"text Label 10, 20, ", "  'It''s' , ", "  " + f},
      {"text_fill 10, 20, ", "  'Tank'  {'level'}, ", "  " + f},
  };
  std::string body;
  for (const auto& lines : statements) {
    // The lines of a statement are joined into a single source line, so the line breaks expected
    // later can come only from the writer.
    body += "   ";
    for (const std::string& l : lines) body += " " + l;
    body += "\n";
  }
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App(body))) << c.FirstMessage();
  CDrawProbe* p = Probe(c);
  ASSERT_NE(p, nullptr);
  // Equal counts are needed before the loop, which uses one index for both lists.
  ASSERT_EQ(p->Objects.size(), statements.size());
  for (std::size_t i = 0; i < statements.size(); ++i) {
    vi_cnvso::CDrawObject* o = p->Objects[i];
    p->Lines.clear();
    char line[kHigh + 1] = "";
    o->WriteSource(kHigh, line, o->Attributes);  // against itself: no attribute statements
    EXPECT_EQ(p->Lines, statements[i]) << i;
  }
  // Entries 6 and 7 are box_fill and box_border; a statement inserted before them moves these
  // indices.
  EXPECT_EQ(p->Objects[6]->Look, vi_cnvso::kLookFill);
  EXPECT_EQ(p->Objects[7]->Look, vi_cnvso::kLookBorder);
}

TEST_F(DrawProbe, ObjectStatementFaultsGiveTheirMessages) {
  const struct {
    const char* body;
    std::string message;
  } cases[] = {
      {"    polyline 1, 5, 5;", "Méně jak 2 body nejsou povoleny"},
      {"    polyline 16385, 5, 5;", "Příliš mnoho bodů (> 256)"},
      {"    box 1, 2, 3;", "Očekávána ,"},
      {"    ellipse_round 1, 2, 3, 4;", "Neznámé klíčové slovo"},
  };
  // Both polyline bodies give only one point, yet the first error concerns the count: 1 is below
  // the minimum of two and 16385 is too many. The box has three of its four numbers, so a comma is
  // expected where the semicolon stands.
  for (const auto& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(App(k.body));
    ASSERT_FALSE(c.Errors.empty()) << k.body;
    EXPECT_NE(c.Errors.front().find(k.message), std::string::npos) << k.body << ": " << c.Errors.front();
  }
}

}  // namespace
