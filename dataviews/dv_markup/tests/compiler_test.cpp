// The HTML compiler: steps and budget, the lexer's readers, character
// references, paragraph assembly and the blank rules, the tag table and
// the parse levels, the state slots, the nesting bound and large inputs.
// Documents are compared through their dumps (html_dump.h).
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "html_dump.h"
#include "html_viewer_fixture.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/view.h"
#include "w32/codepage.h"
#include "testkit/time_scale.h"

namespace dv_markup::compiler_test {

using namespace dv_markupb;
using namespace dv_mkupc;
using dv_markup::testing::DumpDocument;
using dv_markup::testing::ParagraphText;

using dv_markup::testing::kStepSizes;

// Drives the HTML compiler through small sources and checks both its readers and the documents it
// leaves in the viewer. Start sets up a compiler that a test steps or calls directly, while Run,
// Texts and Doc compile a whole source, the latter two giving the result as readable text.
// Compilation is cut into steps by a character budget, so many cases are repeated at several step
// sizes and must give the same result. Tests that step by hand dispose of the compiler and clear
// the viewer's pointer before they look at the paragraphs, which belong to the viewer and outlive
// the compiler.
class Html : public dv_markup::testing::HtmlCompilerTest {};

// --- Steps and the budget ----------------------------------------------------------------------------

TEST_F(Html, StepsCountTheBudgetAndTheLastStepFinishes) {
  // The step count includes the final step, the one that reports the end.
  struct Case {
    std::string source;
    std::uint32_t steps;
    std::uint32_t paragraphs;
  };
  // The default budget is 256 characters: 10000 is 39 full steps and 16 characters more, so 40
  // steps. An empty source still takes one step and makes no paragraph.
  const Case cases[] = {
      {"", 1, 0},
      {std::string(10000, 'x'), 40, 1},
      // 40 full steps; the 41st notices the end and consumes nothing.
      {std::string(10240, 'x'), 41, 1},
      // A CR LF pair is one character of the budget.
      {[] {
         std::string s;
         // 512 bytes but 256 characters, which fill the first step exactly; the z needs a second
         // one. The leading line ends make no paragraph of their own.
         for (int i = 0; i < 256; ++i) s += "\r\n";
         return s + "z";
       }(),
       2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.size());
    EXPECT_EQ(Run(c.source), c.steps);
    EXPECT_EQ(v_->ParagraphCount, c.paragraphs);
    EXPECT_EQ(Paragraphs().size(), c.paragraphs);
  }
}

// The letters take 254 of the 256 characters, so the budget runs out inside the tag's name. The
// eight characters of the tag have to be consumed before the step may end, at position 262 or
// later.
TEST_F(Html, ATagStartingAtTheStepsEndIsReadWhole) {
  CHTMLCompiler* c = Start(std::string(254, 'a') + "<STRONG>" + std::string(100, 'b'));
  ASSERT_EQ(c->Step(), rsBudget);
  // The '<' is the 255th character; the name and '>' are read on credit,
  // and the step ends when what is left of the credit is spent.
  EXPECT_GE(c->ReadPos, 254u + 8u);
  EXPECT_LT(c->ReadPos, 254u + 8u + kTokenOverdraft);
  // Runs the remaining steps; the loop needs no body.
  while (c->Step() == rsBudget) {
  }
  c->Dispose();
  // The viewer disposes of a compiler it still points to, so the pointer must not outlive the
  // object.
  v_->Compiler = nullptr;
  const auto ps = Paragraphs();
  ASSERT_EQ(ps.size(), 1u);
  // The tag leaves a font change in the text, naming the newest entry of the font table.
  EXPECT_EQ(ParagraphText(*v_, ps[0]),
            std::string(254, 'a') + "{font " + Font(v_->Fonts.Size() - 1) + "}" + std::string(100, 'b'));
  // Weight 700 is bold.
  EXPECT_NE(Font(v_->Fonts.Size() - 1).find(" 700"), std::string::npos);
}

TEST_F(Html, LineEndsReachTheParserAsOneLineFeed) {
  // CR LF and a lone CR both arrive as one line end, which is a blank in running text.
  EXPECT_EQ(Texts("<P>\r\na\r\nb\rc"), "a b c\n");
  // In a preformatted block the line ends stay visible as marks, and the one directly after the
  // tag is dropped.
  const std::string pre = Texts("<PRE>\r\na\r\nb\rc</PRE>");
  EXPECT_NE(pre.find("}a{lf}b{lf}c{font"), std::string::npos) << pre;
}

// --- The lexer -------------------------------------------------------------------------------------------

TEST_F(Html, ReadWordUpperCasesWordCharactersAndStopsAtTheRest) {
  struct Case {
    const char* source;
    const char* name;
    std::uint8_t next;  // the next unread character
  };
  // Leading blanks are skipped and letters raised to upper case. References are decoded inside a
  // name, so x&amp;y reads as X&Y. Byte 0x80 ends a name while 0xE8 belongs to it. An equals sign
  // at the start gives an empty name and still rsDone. Some literals are split in two because a
  // following letter such as c would be taken as part of the hexadecimal escape.
  const Case cases[] = {
      {"  a   href = x>", "A", ' '},
      {"!--x", "!", '-'},
      {"/font>", "/FONT", '>'},
      {"x&amp;y z", "X&Y", ' '},
      {"ab\x80" "c", "AB", 0x80},
      {"\xE8" "ab>", "\xE8" "AB", '>'},
      {"a1/b!=", "A1/B!", '='},
      {"=x", "", '='},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    CHTMLCompiler* comp = Start(c.source);
    // Large enough that no case suspends halfway.
    comp->StepBudget = 1000;
    TScanFrame f;
    EXPECT_EQ(comp->ReadWord(f), rsDone);
    EXPECT_STREQ(f.Name.c_str(), c.name);
    std::uint8_t next = 0;
    // The character that ended the name must still be unread.
    ASSERT_TRUE(comp->PeekChar(next));
    EXPECT_EQ(next, c.next);
  }
  // A name is cut at its capacity and read to its end.
  CHTMLCompiler* comp = Start(std::string(2000, 'q') + " r");
  // With a budget of 1 the reader still takes the whole name in one call, so a name is not split
  // between steps. The surplus characters are consumed but not stored.
  comp->StepBudget = 1;
  TScanFrame f;
  EXPECT_EQ(comp->ReadWord(f), rsDone);
  EXPECT_EQ(f.Name.Length, kNameCapacity);
  EXPECT_EQ(comp->ReadPos, 2000u);
  // The end of the source inside a name.
  comp = Start("abc");
  comp->StepBudget = 10;
  // No delimiter follows, so the end of the source is reported instead of a finished name.
  EXPECT_EQ(comp->ReadWord(f), rsEnded);
}

TEST_F(Html, AttributeValuesQuotedUnquotedAndAcrossSteps) {
  struct Case {
    const char* source;
    // Makes a blank end the value even inside quotes, for lists such as "left right".
    bool stopAtBlank;
    std::uint32_t result;
    const char* value;
    std::uint8_t next;
  };
  // A closing quote is consumed, so the next character is the one behind it. A comma ends an
  // unquoted value and a line end cuts a quoted one. Without an equals sign there is no value and
  // the result is rsEnded; its zero in the last column means that the next character is not
  // checked.
  const Case cases[] = {
      {" = \"a b\">", false, rsDone, "a b", '>'},
      {"=center>", false, rsDone, "center", '>'},
      {"=\"left right\">", true, rsDone, "left", ' '},
      {"=a,b>", false, rsDone, "a", ','},
      {"=\"x&lt;y\">", false, rsDone, "x<y", '>'},
      {"=\"a\nb\">", false, rsDone, "a", '\n'},
      {">", false, rsEnded, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    CHTMLCompiler* comp = Start(c.source);
    comp->StepBudget = 1000;
    // The reader keeps its place in this slot, so a fresh value has to begin at kSlotStart.
    comp->SetSlotState(slAttrValue, kSlotStart);
    TScanFrame f;
    EXPECT_EQ(comp->ReadAttrValue(f, c.stopAtBlank), c.result);
    EXPECT_STREQ(comp->ValueBuffer.c_str(), c.value);
    std::uint8_t next = 0;
    if (c.next) {
      ASSERT_TRUE(comp->PeekChar(next));
      EXPECT_EQ(next, c.next);
    }
  }
  // A value longer than a step suspends in state 20 and goes on.
  CHTMLCompiler* comp = Start("=\"abcdefgh ijk\">");
  comp->SetSlotState(slAttrValue, kSlotStart);
  TScanFrame f;
  // Five characters are the equals sign, the quote and a, b, c, which leaves "abc" in the buffer.
  comp->StepBudget = 5;
  EXPECT_EQ(comp->ReadAttrValue(f, false), rsBudget);
  EXPECT_EQ(comp->GetSlotState(slAttrValue), 20u);
  EXPECT_STREQ(comp->ValueBuffer.c_str(), "abc");
  comp->StepBudget = 100;
  // Called again without resetting the slot, so the reader continues behind the c and appends to
  // the same buffer.
  EXPECT_EQ(comp->ReadAttrValue(f, false), rsDone);
  EXPECT_STREQ(comp->ValueBuffer.c_str(), "abcdefgh ijk");
  // An unquoted value keeps stopping at a blank when it goes on.
  comp = Start("=abcdef gh>");
  comp->SetSlotState(slAttrValue, kSlotStart);
  // Pays for the equals sign and abc. The second call adds def and stops at the blank, which shows
  // that the missing quote is remembered across the break.
  comp->StepBudget = 4;
  EXPECT_EQ(comp->ReadAttrValue(f, false), rsBudget);
  comp->StepBudget = 100;
  EXPECT_EQ(comp->ReadAttrValue(f, false), rsDone);
  EXPECT_STREQ(comp->ValueBuffer.c_str(), "abcdef");
  // Values are cut at their buffer.
  comp = Start("=" + std::string(3000, 'v') + ">");
  comp->SetSlotState(slAttrValue, kSlotStart);
  comp->StepBudget = 5000;
  EXPECT_EQ(comp->ReadAttrValue(f, false), rsDone);
  // The excess is read but not kept, so the value ends at its proper place in the source.
  EXPECT_EQ(comp->ValueBuffer.Length, kValueCapacity);
}

TEST_F(Html, ReadNumberSignsStrictnessAndSaturation) {
  struct Case {
    const char* source;
    bool strict;
    std::uint32_t result;
    std::int32_t value;
    bool isSigned, plus;
  };
  // The strict form accepts a blank or the tag's end behind the digits and refuses the semicolon.
  // A sign of either kind sets isSigned, while plus marks the plus sign alone. Numbers beyond 32
  // bits stop at the nearest limit. The lowest one is written as a subtraction because 2147483648
  // does not fit an int.
  const Case cases[] = {
      {"12;", false, rsDone, 12, false, false},
      {"12;", true, rsEnded, 12, false, false},
      {"-7;", false, rsDone, -7, true, false},
      {"-3 ", true, rsDone, -3, true, false},
      {"+2>", true, rsDone, 2, true, true},
      {"99999999999999 ", true, rsDone, 2147483647, false, false},
      {"-99999999999999 ", true, rsDone, -2147483647 - 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    CHTMLCompiler* comp = Start(c.source);
    comp->StepBudget = 1;  // numbers borrow what they need
    TScanFrame f;
    std::int32_t value = 0;
    bool isSigned = false, plus = false;
    EXPECT_EQ(comp->ReadNumber(f, c.strict, value, isSigned, plus), c.result);
    // After a refusal the value is not part of the contract, but the sign flags still are.
    if (c.result == rsDone) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(isSigned, c.isSigned);
    EXPECT_EQ(plus, c.plus);
  }
}

TEST_F(Html, SkipToValueNeedsAnEqualsSign) {
  // HREF without a value: the search meets the tag's end, reports rsEnded and leaves that
  // character in the frame for the caller.
  CHTMLCompiler* comp = Start("HREF>x");
  comp->StepBudget = 100;
  TScanFrame f;
  ASSERT_EQ(comp->ReadWord(f), rsDone);
  EXPECT_EQ(comp->SkipToValue(f), rsEnded);
  EXPECT_EQ(f.Cur, '>');
  // Blanks on both sides of the equals sign are skipped, and the quote is left for the value
  // reader.
  comp = Start("  =  \"v\"");
  comp->StepBudget = 100;
  EXPECT_EQ(comp->SkipToValue(f), rsDone);
  std::uint8_t next = 0;
  ASSERT_TRUE(comp->PeekChar(next));
  EXPECT_EQ(next, '"');
}

TEST_F(Html, CommentsDeclarationsAndSkippedElements) {
  struct Case {
    const char* source;
    const char* text;
  };
  // Two hyphens inside a comment do not end it; they need the closing bracket behind them. With a
  // single hyphen the tag is a declaration and ends at the first bracket. Skipped elements lose
  // their content together with nested tags. Their end tag is found in either case, even directly
  // after a stray <, and an element that is not closed swallows the rest of the source.
  const Case cases[] = {
      {"a<!-- x -- y -->b", "ab\n"},
      {"a<!---->b", "ab\n"},
      {"a<!-x>b", "ab\n"},
      {"a<!DOCTYPE html>b", "ab\n"},
      {"a<SCRIPT>x<B>y</B>z</SCRIPT>b", "ab\n"},
      {"a<SCRIPT></SCRIPT>b", "ab\n"},
      {"a<script language=x>if (a <</script>b", "ab\n"},
      {"a<STYLE>p { }</STYLE>b", "ab\n"},
      {"a<FORM>x</FORM>b", "ab\n"},
      {"a<TABLE><TR><TD>x</TD></TR></TABLE>b", "ab\n"},
      {"a<SCRIPT>never ends", "a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) EXPECT_EQ(Texts(c.source, step), c.text) << step;
  }
}

// --- Character references -----------------------------------------------------------------------

TEST_F(Html, ReferencesGiveTheirCp1250Character) {
  struct Case {
    const char* source;
    const char* text;  // UTF-8
  };
  const Case cases[] = {
      {"&amp;&lt;&gt;", "&<>"},
      {"&amp &lt &gt.", "& < >."},
      {"&amp;;", "&;"},
      {"&copyright", "©right"},
      {"&eacute;&Eacute;", "éÉ"},
      {"&Egrave;", "?"},
      {"&yen; &ordm; &sup1;", "? ? ?"},
      {"&#65;&#321;&#269;", "AŁč"},
      {"&#8364;", "€"},
      {"&#160;x&nbsp;y", "{nbsp}x{nbsp}y"},
      {"a&#27;b a&#7;b a&#155;b", "a b a b a b"},
      {"a&#99999999;b", "a?b"},
      {"a&Zzzzzzzb", "a b"},
      {"a&AGRAVE;b", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Texts(c.source), std::string("") + c.text + "\n");
  }
}

// Byte 0x1B opens a control sequence in the text buffer. If a page could put one there, its
// characters would be read as a font change or a rule.
TEST_F(Html, OnlyTheCompilerWritesEscapeSequences) {
  // From the text, a reference and a literal block: each a blank.
  EXPECT_EQ(Texts("a\x1B" "b a&#27;b"), "a b a b\n");
  // The three control bytes become three blanks, and a literal block does not collapse them.
  const std::string xmp = Texts("<XMP>a\x1B\x01\x05" "b</XMP>");
  EXPECT_NE(xmp.find("}a   b{font"), std::string::npos) << xmp;
  // A reference to ESC inside an attribute value stays a blank too.
  CHTMLCompiler* comp = Start("=\"&#27;\">");
  comp->SetSlotState(slAttrValue, kSlotStart);
  comp->StepBudget = 100;
  TScanFrame f;
  ASSERT_EQ(comp->ReadAttrValue(f, false), rsDone);
  EXPECT_STREQ(comp->ValueBuffer.c_str(), " ");
}

// --- Paragraph assembly ---------------------------------------------------------------------------

TEST_F(Html, BlanksCollapseOutsidePreformattedBlocks) {
  struct Case {
    const char* source;
    const char* text;
  };
  // The blank before a tag stays in front of the font change. Inside NOBR a run of blanks becomes
  // one no-break space. The blanks from WBR are not merged with their neighbours: two tags around
  // two blanks give three.
  const Case cases[] = {
      {"a  \t\n b", "a b\n"},
      {"  \n  a  ", "a\n"},
      {"a <B>b", "a {font B}b\n"},
      {"<NOBR>a  b<BR>c d", "a{nbsp}b\n{br}c d\n"},
      {"a<WBR>  <WBR>b", "a   b\n"},
      {"<P>\n\nx<P>", "x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The loop below steps 8 characters on, the length of the replacement, because that text again
    // begins with the mark it searches for.
    std::string got = Texts(c.source);
    // The bold font's description is the machine's: shown as B here.
    for (std::size_t at = 0; (at = got.find("{font ", at)) != std::string::npos; at += 8)
      got.replace(at, got.find('}', at) - at + 1, "{font B}");
    EXPECT_EQ(got, c.text);
  }
  // Preformatted: the tab becomes a blank, nothing collapses, and the
  // paragraph's first line end is dropped.
  const std::string pre = Texts("<PRE>\na  \t\n b</PRE>");
  // Two blanks and the tab make three blanks, followed by the line end and the blank before b.
  EXPECT_NE(pre.find("}a   {lf} b{font"), std::string::npos) << pre;
  // A new paragraph inside the block drops its first line end again, so one of the two is left.
  const std::string again = Texts("<PRE>a<P>\n\nb</PRE>");
  EXPECT_NE(again.find("\n{lf}b{font"), std::string::npos) << again;
}

TEST_F(Html, ParagraphBreaksAlignmentAndGaps) {
  // The empty paragraph between d and e is not kept, which leaves five.
  Run("<CENTER>a<BR>b</CENTER>c<P>d<P><P>e");
  const auto ps = Paragraphs();
  ASSERT_EQ(ps.size(), 5u);
  EXPECT_EQ(v_->ParagraphCount, 5u);
  // The c behind the closing tag is still centred; the alignment falls back at the next P.
  const std::uint32_t aligns[] = {alCenter, alCenter, alCenter, alLeft, alLeft};
  const char* texts[] = {"a", "{br}b", "c", "d", "e"};
  for (std::size_t i = 0; i < ps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ps[i]->Align, aligns[i]);
    EXPECT_EQ(ParagraphText(*v_, ps[i]), texts[i]);
    // The paragraphs cover the text without gaps: each ends where the next starts and the last at
    // the end of the text.
    EXPECT_EQ(ps[i]->End, i + 1 < ps.size() ? ps[i + 1]->Start : v_->TextLength);
  }
  // A line break has no space above; a paragraph has.
  EXPECT_EQ(ps[1]->Flags & pfSpaceAbove, 0u);
  EXPECT_EQ(ps[3]->Flags & pfSpaceAbove, pfSpaceAbove);
}

TEST_F(Html, EscapeWritersAndTheTextBuffer) {
  CHTMLCompiler* c = Start("");
  // An empty source makes no paragraph, so one is made by hand before the writers are called.
  c->CurParagraph = c->NewParagraph(cxDocument, 0, c->CurFont, 0, alLeft, true, false, false);
  c->PutChar('a');
  c->PutChar(' ');
  c->PutFontChange(0x01020304);
  c->PutColorChange(0x00112233);
  // The size is stored in 16 bits, so 0x10005 arrives as 5.
  c->RuleSize = 0x10005;
  c->RuleWidth = 300;
  c->RuleWidthFixed = 1;
  c->RuleShade = 0;
  c->RuleAlign = alRight;
  c->PutRule();
  c->PutLineBreakMark();
  c->PutNoBreakSpace();
  // The lengths are given because the sequences contain zero bytes. Numbers are stored with the
  // low byte first: the font number 0x01020304 becomes 04 03 02 01, and the width 300 becomes 2C
  // 01.
  const std::string expected = std::string("a \x1B\x01\x04\x03\x02\x01\x1B\x09\x33\x22\x11\x00", 14) +
                               std::string("\x1B\x08\x05\x00\x2C\x01\x21\x1B\x00\x1B\x07", 11);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v_->Text), v_->TextLength), expected);
  // The 65537th byte: one more block, the first unchanged.
  v_->TextLength = 0;
  // ReserveText makes room and returns the place to write; the caller advances the length itself.
  for (std::uint32_t i = 0; i < kTextBlock; ++i) *c->ReserveText(1) = std::uint8_t(i), ++v_->TextLength;
  // A block filled to its last byte has not grown yet.
  EXPECT_EQ(v_->TextCapacity, kTextBlock);
  *c->ReserveText(1) = 'z';
  ++v_->TextLength;
  EXPECT_EQ(v_->TextCapacity, 2 * kTextBlock);
  for (std::uint32_t i = 0; i < kTextBlock; ++i) ASSERT_EQ(v_->Text[i], std::uint8_t(i));
}

TEST_F(Html, AlignAndClearOfBlockTags) {
  struct Case {
    const char* source;
    std::vector<std::uint32_t> aligns;
    std::uint32_t clear;         // of the second paragraph
    std::int32_t spacePoints;    // of the second paragraph
    bool isBreak;
  };
  // An alignment given in a P or heading tag holds for that paragraph, and the next one is
  // left-aligned again. CLEAR takes a side, or all for both, or a length that becomes space: 20
  // gives 20 and 1in gives 100. An unknown word leaves a plain line break.
  const Case cases[] = {
      {"a<P ALIGN=right>b<P>c", {alLeft, alRight, alLeft}, 0, 0, false},
      {"a<P ALIGN=\"center\" >b", {alLeft, alCenter}, 0, 0, false},
      {"a<P ALIGN=Left WIDTH=3>b", {alLeft, alLeft}, 0, 0, false},
      {"a<H2 ALIGN=center>b</H2>c", {alLeft, alCenter, alLeft}, 0, 0, false},
      {"a<BR CLEAR=left>b", {alLeft, alLeft}, clLeft, 0, true},
      {"a<BR CLEAR=RIGHT>b", {alLeft, alLeft}, clRight, 0, true},
      {"a<BR CLEAR=all>b", {alLeft, alLeft}, clLeft | clRight, 0, true},
      {"a<BR CLEAR=x>b", {alLeft, alLeft}, 0, 0, true},
      {"a<BR CLEAR=20>b", {alLeft, alLeft}, 0, 20, true},
      {"a<BR CLEAR=\"1in\">b", {alLeft, alLeft}, 0, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (std::uint32_t step : kStepSizes) {
      Run(c.source, step);
      const auto ps = Paragraphs();
      ASSERT_EQ(ps.size(), c.aligns.size());
      for (std::size_t i = 0; i < ps.size(); ++i) EXPECT_EQ(ps[i]->Align, c.aligns[i]) << i;
      EXPECT_EQ(ps[1]->Clear, c.clear);
      EXPECT_EQ(ps[1]->SpacePoints, c.spacePoints);
      EXPECT_EQ((ps[1]->Flags & pfBreak) != 0, c.isBreak);
      // The text behind the tag must survive, whatever its attributes were.
      EXPECT_EQ(ParagraphText(*v_, ps.back()).back(), c.source[std::string(c.source).size() - 1]);
    }
  }
}

TEST_F(Html, RulesTakeTheirAttributes) {
  struct Case {
    const char* source;
    const char* texts;
  };
  // The dump shows size, width and a flag byte. Without attributes the size is 2 and the width 100
  // percent. Unknown attributes such as COLOR are passed over.
  const Case cases[] = {
      {"a<HR>b", "a\n{rule 2 100 42}\nb\n"},
      {"a<HR WIDTH=300 SIZE=4 NOSHADE ALIGN=LEFT>b", "a\n{rule 4 300 81}\nb\n"},
      {"a<HR WIDTH=50%>b", "a\n{rule 2 50 42}\nb\n"},
      // Not converted: the width stays 100, but counts as pixels.
      {"a<HR WIDTH=\" 50% \">b", "a\n{rule 2 100 43}\nb\n"},
      {"a<HR ALIGN=left SIZE=\"7\" >b", "a\n{rule 7 100 42}\nb\n"},
      {"a<HR COLOR=red>b", "a\n{rule 2 100 42}\nb\n"},
      // A missing or bad value loses the rule, not the page.
      {"a<HR SIZE=x>b", "a\nb\n"},
      {"a<HR ALIGN>b", "a\nb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The attributes must also survive a step that ends between them.
    for (std::uint32_t step : kStepSizes) EXPECT_EQ(Texts(c.source, step), c.texts) << step;
  }
}

TEST_F(Html, LengthsWithUnits) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
    bool percent;
  };
  // Lengths come out in hundredths of an inch: 1in, 72pt and 2.54cm all give 100. A percent sign
  // is reported by the flag and the number is left as it is. Text without a number is refused, and
  // a huge number stops at the largest 32-bit value.
  const Case cases[] = {
      {"1in", true, 100, false},     {"72pt", true, 100, false},  {"2.54cm", true, 100, false},
      {"15px", true, 15, false},     {"15", true, 15, false},     {" 15 pixels", true, 15, false},
      {"50%", true, 50, true},       {"29", true, 28, false},     {"58", true, 57, false},
      {"abc", false, 0, false},      {"1e30", true, 2147483647, false},
  };
  CHTMLCompiler* comp = Start("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // ParseLength takes a writable buffer, so it gets a copy.
    std::string text = c.text;
    // Differs from the expected results, so a success that wrote nothing would show.
    std::int32_t value = -1;
    bool percent = false;
    EXPECT_EQ(comp->ParseLength(comp->CurFont, text.data(), value, percent), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(percent, c.percent);
  }
  // EM: the number times the font's text height.
  std::string em = "2em";
  std::int32_t value = 0;
  bool percent = false;
  ASSERT_TRUE(comp->ParseLength(comp->CurFont, em.data(), value, percent));
  EXPECT_EQ(value, 2 * vgr::GetTextD(v_->FontOf(comp->CurFont)));
}

// --- Tags and levels --------------------------------------------------------------------------------

TEST_F(Html, LiteralLevelsPreformattedLevelsAndDroppedTags) {
  struct Case {
    const char* source;
    const char* text;
  };
  // In a literal block tags appear as text, with their names in upper case and their attributes
  // unchanged. Tags without an effect vanish while their content stays. A tag cut off by the end
  // of the source turns back into text, and what follows the end of BODY is dropped.
  const Case cases[] = {
      {"<XMP><B>x</B></XMP>y", "<B>x</B>|y"},
      {"<XMP><b>x</b> <i a=b>i</XMP>", "<B>x</B> <I a=b>i"},
      {"<LISTING>a<P>b</LISTING>", "a<P>b"},
      {"<U>x</U> <SPAN>y</SPAN> <DIV>z</DIV>", "x y z"},
      {"abc<DEF", "abc<DEF"},
      {"a > b", "a > b"},
      {"x <= y", "x y"},
      {"a</BODY>b", "a"},
      {"<HTML><HEAD></HEAD><BODY>t</BODY></HTML>", "t"},
      // A container's attributes end with its tag.
      {"<PRE class=\"qk\">a</PRE>b", "a|b"},
      {"<BLOCKQUOTE cite=x>q</BLOCKQUOTE>", "q"},
      {"<ADDRESS id=\"a\" >ad</ADDRESS>", "ad"},
      {"<XMP title=\"t\"><B>x</B></XMP>", "<B>x</B>"},
      {"<LISTING width=40>a</LISTING>", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string got = Texts(c.source);
    // Marks of fonts are left out: what matters here is the text.
    for (std::size_t at; (at = got.find("{font ")) != std::string::npos;) got.erase(at, got.find('}', at) - at + 1);
    while (!got.empty() && got.back() == '\n') got.pop_back();
    // A paragraph boundary is shown as a bar, which keeps the expected strings on one line.
    for (char& ch : got)
      if (ch == '\n') ch = '|';
    EXPECT_EQ(got, c.text);
  }
}

TEST_F(Html, PreformattedBlocksUseTheFixedFaceAndStylesStillApply) {
  Run("a<PRE><B>x</B></PRE>b");
  const auto ps = Paragraphs();
  // The block ends the paragraph before it and begins a new one behind it.
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ps[1]->Flags & pfPreformatted, pfPreformatted);
  const std::string pre = ParagraphText(*v_, ps[1]);
  EXPECT_NE(pre.find("Courier New -13 400}"), std::string::npos) << pre;
  EXPECT_NE(pre.find("{font Courier New -13 700}x"), std::string::npos) << pre;
  // The font before the block comes back inside it; the next paragraph
  // starts in it.
  EXPECT_NE(pre.find("{font Times New Roman -16 400}"), std::string::npos) << pre;
  // No font mark opens this paragraph, because its starting font is held in its Font field.
  EXPECT_EQ(ParagraphText(*v_, ps[2]), "b");
  EXPECT_EQ(Font(ps[2]->Font), "Times New Roman -16 400");
  EXPECT_EQ(ps[2]->Flags & pfPreformatted, 0u);
}

TEST_F(Html, HeadingsCompileInANestedLevelAndRestoreTheFont) {
  for (std::uint32_t step : kStepSizes) {
    SCOPED_TRACE(step);
    Run("<I>a<H3>t<B>u</B></H3>b", step);
    const auto ps = Paragraphs();
    ASSERT_EQ(ps.size(), 3u);
    const std::string heading = ParagraphText(*v_, ps[1]);
    // The expected mark is exactly 30 characters long.
    EXPECT_EQ(heading.substr(0, 30), "{font Times New Roman -19 700}") << heading;
    // B adds nothing to a bold heading; its end makes the weight normal.
    EXPECT_NE(heading.find("tu{font Times New Roman -19 400}"), std::string::npos) << heading;
    // The end of the heading brings back the italic font of before.
    EXPECT_EQ(heading.substr(heading.size() - 37), "{font Times New Roman -16 400 italic}") << heading;
    EXPECT_EQ(ParagraphText(*v_, ps[2]), "b");
    EXPECT_EQ(Font(ps[2]->Font), "Times New Roman -16 400 italic");
  }
}

TEST_F(Html, TitleTextIsTakenUnchanged) {
  // References in a title are not decoded, though the CR LF pair still becomes one line feed.
  Run("<TITLE>R&amp;D\r\nreport</TITLE>body");
  EXPECT_STREQ(v_->Title.data(), "R&amp;D\nreport");
  // The title must not leak into the page's text.
  EXPECT_EQ(Texts("<TITLE>R&amp;D</TITLE>body"), "body\n");
  Run("<TITLE>" + std::string(1000, 't') + "</TITLE>");
  // A longer title is cut at its capacity.
  EXPECT_EQ(std::string(v_->Title.data()), std::string(kTitleCapacity, 't'));
}

// --- State slots -------------------------------------------------------------------------------------

TEST_F(Html, SlotsGrowBySixteenZeroFilledAndScratchIsKept) {
  CHTMLCompiler* c = Start("");
  for (std::uint32_t i = 0; i < 16; ++i) c->SetSlotState(i, 100 + i);
  EXPECT_EQ(c->SlotCapacity(), 16u);
  // Slot 18 lies beyond the first 16, so the table grows to 32 and the new slots start at zero.
  EXPECT_EQ(c->SetSlotState(18, 1), 1u);
  EXPECT_EQ(c->SlotCapacity(), 32u);
  for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(c->GetSlotState(i), i < 16 ? 100 + i : (i == 18 ? 1u : 0u)) << i;
  TLevelScratch* s = c->GetSlotScratch(20);
  EXPECT_EQ(s->Set, 0u);
  // Marks the scratch, so that the later checks can tell whether it was kept or replaced.
  s->Carried = 42;
  EXPECT_EQ(c->GetSlotScratch(20), s);
  EXPECT_EQ(s->Carried, 42);
  // Slot 40 needs a third block of 16, which makes 48.
  c->SetSlotState(40, 1);
  EXPECT_EQ(c->SlotCapacity(), 48u);
  // Growing the table must not move a scratch, since a level may hold its address.
  EXPECT_EQ(c->GetSlotScratch(20), s);
}

// --- Whatever the step size -----------------------------------------------------------------------

TEST_F(Html, TheSameSourceGivesTheSameDocumentAtEveryStepSize) {
  const std::string sources[] = {
      "<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY>a <B>b <I>c</B> d</I><P>e<BR>f &amp; g</BODY></HTML>",
      "<BLOCKQUOTE>q<P><P>r</BLOCKQUOTE><P>x<ADDRESS>ad</ADDRESS><H1>h</H1><HR><HR SIZE=3>y",
      "<PRE>\n a  b\n\n c</PRE><XMP><A HREF=x>y</A></XMP><NOBR>m n</NOBR><CENTER>c</CENTER>d<P>e",
      "<!-- c -- d --><SCRIPT>s</SCRIPT>t<TABLE>x</TABLE><STYLE>u</STYLE><FORM>v</FORM>w&#269;&eacute;",
      // A literal block inside a preformatted one: the outer block stays
      // preformatted, not literal, when a step ends inside the inner one.
      "<PRE>a<BR>b<XMP>x y z</XMP><B>c</B><PRE>d</PRE></PRE>e",
      "<PRE class=\"qk-app\">\nvar x : real;\n</PRE><BLOCKQUOTE cite=\"u v\">q</BLOCKQUOTE>e",
      // An outermost list's end, a floating picture and empty paragraphs:
      // the space before a paragraph does not depend on where a step ends.
      "<P>a<UL><LI>x<P><P></UL><P><IMG ALIGN=left SRC=f.gif><P><P>b<OL><LI>c<LI>d</OL><P><P>e"
      "<DL><DT>t<DD>u</DL><IMG ALIGN=right SRC=g.gif>f",
  };
  for (const std::string& s : sources) {
    SCOPED_TRACE(s);
    // The budget is larger than the sources, so no step ends in the middle; this is the reference
    // for the small steps.
    const std::string whole = Doc(s, 0x7FFFFFFF);
    for (std::uint32_t step : kStepSizes) EXPECT_EQ(Doc(s, step), whole) << step;
  }
}

// Our pages: each one's dump equals its golden (QK_UPDATE_GOLDEN=1 writes
// the goldens anew), at every step size.
TEST_F(Html, CorpusPagesGiveTheirGoldenDumps) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QK_TEST_DATA_DIR) / "html";
  const char* update = std::getenv("QK_UPDATE_GOLDEN");
  std::vector<fs::path> pages;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".htm") pages.push_back(e.path());
  // A wrong directory would otherwise pass without comparing a page.
  ASSERT_FALSE(pages.empty());
  for (const fs::path& page : pages) {
    SCOPED_TRACE(page.filename().string());
    // Binary mode keeps the line ends as they are in the file.
    std::ifstream in(page, std::ios::binary);
    const std::string source{std::istreambuf_iterator<char>(in), {}};
    const auto dumpAt = [&](std::uint32_t step) {
      Run(source, step);
      return dv_markup::testing::Dump(*v_);
    };
    const std::string whole = dumpAt(0x7FFFFFFF);
    // The golden lies beside its page, with .dump in place of .htm.
    fs::path golden = page;
    golden.replace_extension(".dump");
    // When goldens are written they are not compared, but the check over the step sizes below
    // still runs.
    if (update && std::string(update) == "1") {
      std::ofstream(golden, std::ios::binary) << whole;
    } else {
      std::ifstream g(golden, std::ios::binary);
      ASSERT_TRUE(g.good()) << golden;
      EXPECT_EQ(whole, std::string(std::istreambuf_iterator<char>(g), {}));
    }
    for (std::uint32_t step : kStepSizes) EXPECT_EQ(dumpAt(step), whole) << step;
  }
}

// The help pages, as written and as the build generates them: no page's
// text holds a tag or an attribute of its markup.
TEST_F(Html, NoHelpPageShowsItsMarkupAsText) {
  namespace fs = std::filesystem;
  // Finds the start of a tag, such as <P or </B, or the tail of one: a quoted attribute followed
  // by the closing bracket.
  const std::regex markup(R"(<[/!]?[A-Za-z]|[A-Za-z-]+ *= *"[^"]*" *>)");
  for (const fs::path& root : {fs::path(QK_HELP_SOURCE_TREE), fs::path(QK_HELP_RUN_TREE)}) {
    ASSERT_TRUE(fs::is_directory(root)) << root;
    // Guards against a tree that exists but holds no page.
    bool anyPage = false;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".htm" && ext != ".html") continue;
      SCOPED_TRACE(e.path().string());
      std::ifstream in(e.path(), std::ios::binary);
      const std::string text = Texts(std::string(std::istreambuf_iterator<char>(in), {}));
      std::smatch m;
      // The message quotes the match and at most 2000 characters of the text.
      EXPECT_FALSE(std::regex_search(text, m, markup)) << m.str() << " in\n" << text.substr(0, 2000);
      anyPage = true;
    }
    EXPECT_TRUE(anyPage) << root;
  }
}

// --- Nesting and large inputs -------------------------------------------------------------------

// The heap the process holds, in bytes.
std::size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

TEST_F(Html, DeepNestingStopsAtTheBound) {
  // Quotations and lists each raise the depth once a level.
  for (const char* tag : {"<BLOCKQUOTE>", "<UL>"}) {
    SCOPED_TRACE(tag);
    std::string source;
    // Far more levels than the bound, so the surplus tags must be handled without a level of their
    // own.
    for (int i = 0; i < 100000; ++i) source += tag;
    source += "deep";
    const auto t0 = std::chrono::steady_clock::now();
    CHTMLCompiler* c = Start(source);
    // Highest slot capacity seen between steps; it shows how deep the levels went.
    std::uint32_t slots = 0;
    while (c->Step() == rsBudget) slots = std::max(slots, c->SlotCapacity());
    // The deepest level's slot is the last the bound allows.
    EXPECT_EQ(slots, (slFirstLevel + kMaxLevelDepth - 1) / kSlotGrowth * kSlotGrowth + kSlotGrowth);
    c->Dispose();
    v_->Compiler = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, testkit::Scaled(std::chrono::seconds(20)));
    const auto ps = Paragraphs();
    ASSERT_FALSE(ps.empty());
    // The levels below the bound indent their text one step each.
    bool found = false;
    for (auto* p : ps)
      if (ParagraphText(*v_, p) == "deep") {
        found = true;
        // The text behind the surplus tags stays at the deepest permitted level.
        EXPECT_EQ(p->Level, std::int32_t(kMaxLevelDepth - 1));
      }
    EXPECT_TRUE(found);
  }
}

TEST_F(Html, LargeInputsCompileInBoundedTimeAndMemory) {
  constexpr std::size_t kMB = 1 << 20;
  std::string entities;
  while (entities.size() < kMB) entities += "&#27;";
  // One huge attribute value, one huge tag name, one unbroken word, and a page made of character
  // references alone.
  const std::string sources[] = {
      "<P ALIGN=\"" + std::string(kMB, 'v') + "\">x",
      "<" + std::string(kMB, 'N') + ">x",
      std::string(kMB, 'w'),
      entities,
  };
  for (const std::string& s : sources) {
    SCOPED_TRACE(s.substr(0, 12));
    const std::size_t before = HeapInUse();
    const auto t0 = std::chrono::steady_clock::now();
    CHTMLCompiler* c = Start(s);
    while (c->Step() == rsBudget) {
    }
    // Measured before Dispose, so the compiler's own memory counts. Taking the smaller value keeps
    // the unsigned difference from wrapping when the heap has shrunk.
    const std::size_t held = HeapInUse() - std::min(before, HeapInUse());
    c->Dispose();
    v_->Compiler = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, testkit::Scaled(std::chrono::seconds(20)));
    // The factor of 8 leaves room for buffers that grow in blocks, but not for growth faster than
    // the input.
    EXPECT_LT(held, 8 * s.size());
    // None of these sources may come out longer than it went in.
    EXPECT_LE(v_->TextLength, s.size());
  }
}

}  // namespace dv_markup::compiler_test
