// How instruments describe themselves: the kit's rules for each kind of
// value, the system properties of visible, invisible and timer
// instruments, the procedures an instrument offers, and the edit panes
// that write their properties into the instrument's section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk/cp1250.h"
#include "../../qk_comp/tests/string_output.h"
#include "qk_sdi/edit_panes.h"
#include "qk_vinst/description.h"

namespace {

using qk::DWORD;
using qk_vinst::CInstrument;

// Records every rule it is given.
class CRecordingEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  // Holds copies of the strings, so a test can examine a rule after the Rule call that delivered
  // it has returned.
  struct TRule {
    DWORD Token;
    std::string Text;
    std::uint64_t Flags;
    DWORD Editor;
    std::string List;
    std::string Hint;
  };
  // The argument becomes the answer of Undefined(): with true, values that are not defined are
  // described too; with false they are left out.
  explicit CRecordingEnumerator(bool undefined) : undefined_(undefined) {}
  std::vector<TRule> Rules;
  bool Undefined() override { return undefined_; }
  // Both enumerators of TDescribed give this same purpose, so a difference between their recorded
  // rules comes from Undefined() alone.
  DWORD GetEnumeratorPurpose() override { return qk_vinst::kPurposeInspector; }
  void Rule(qk_desc::TSyntaxToken token, DWORD, DWORD textHigh, const char* text, DWORD hintHigh, const char* hint,
            std::uint64_t flags, qk_desc::TExclusiveAttributes editor, DWORD listHigh, const char* list,
            view::CView*) override {
    // Rules are appended and never cleared here; a test that counts them or describes several
    // values with one enumerator has to clear Rules itself. A text comes with its high bound, so
    // its length is taken within that bound and not from the terminator alone.
    Rules.push_back({token, std::string(text, rtbase::StrLength(textHigh, text)), flags, editor,
                     std::string(list, rtbase::StrLength(listHigh, list)),
                     std::string(hint, rtbase::StrLength(hintHigh, hint))});
  }
  // The value text of the last rule, and the keywords described.
  std::string Value() const { return Rules.empty() ? "?" : Rules.back().Text; }
  // Keeps the order of description and any duplicates, and passes over the "=" and value rules, so
  // the result reads as the list of property rows.
  std::vector<std::string> Keywords() const {
    std::vector<std::string> k;
    for (const TRule& r : Rules)
      if (r.Token == qk_desc::stKeyword || r.Token == qk_desc::stBlock) k.push_back(r.Text);
    return k;
  }

 private:
  bool undefined_;
};

// The instrument points to the compiler through PCompiler. Members are destroyed in reverse order
// of declaration, so c has to stand before inst to outlive it.
struct TDescribed {
  qk_proc_test::CProcCompiler c{false};
  qk_proc_test::CProcInstrument inst;
  CRecordingEnumerator source{false}, inspector{true};
  TDescribed() { inst.PCompiler = &c; }
};

// The same undefined value goes to both enumerators: source must receive nothing, while inspector
// receives the keyword, " = " and the value, with rfDefined missing from the keyword's flags.
TEST(DescriptionKit, UndefinedValuesAreLeftOutUnlessTheEnumeratorListsThem) {
  TDescribed t;
  for (CRecordingEnumerator* e : {&t.source, &t.inspector})
    t.inst.DescribeKeywordEquBoolean(e, 4, "shown", 3, "hint", false, true, qk_vinst::kLiteralConst);
  EXPECT_TRUE(t.source.Rules.empty());
  ASSERT_EQ(t.inspector.Rules.size(), 3u);
  EXPECT_EQ(t.inspector.Rules[0].Token, qk_desc::stKeyword);
  EXPECT_EQ(t.inspector.Rules[0].Flags & qk_vinst::rfDefined, 0u);
  EXPECT_EQ(t.inspector.Rules[1].Text, " = ");
  EXPECT_EQ(t.inspector.Rules[2].Token, qk_desc::stBoolean);
  // Compared as a whole and not masked: the value rule closes the statement and must carry no
  // other flag, rfDefined included.
  EXPECT_EQ(t.inspector.Rules[2].Flags, qk_vinst::rfEndOfStatement);
  // A colour equal to its default is not defined; no default, no choices.
  t.inst.DescribeKeywordEquColor(&t.source, 5, "color", 0, "", 0x123456, 0x123456);
  EXPECT_TRUE(t.source.Rules.empty());
  // 0xFFFFFFFF stands for "no default". The three rules of the boolean are still recorded, so the
  // colour is looked up with back().
  t.inst.DescribeKeywordEquColor(&t.inspector, 5, "color", 0, "", 0x123456, 0xFFFFFFFF);
  EXPECT_EQ(t.inspector.Rules.back().Editor, qk_desc::eaColor);
  EXPECT_EQ(t.inspector.Rules.back().List, "");
}

// The defined argument is false in these calls, yet the reference to a constant makes the value
// defined. The source enumerator shows this best, as it would get no rules at all for an undefined
// value.
TEST(DescriptionKit, ConstantIsWrittenByNameAndCountsAsDefined) {
  TDescribed t;
  qk_proc_test::CTestData* limit = t.c.AddReal("limit", 5);
  const DWORD ref = t.c.ConstantReference(limit);
  t.inst.DescribeKeywordEquBoolean(&t.source, 4, "shown", 0, "", false, false, ref);
  ASSERT_EQ(t.source.Rules.size(), 3u);
  EXPECT_NE(t.source.Rules[0].Flags & qk_vinst::rfDefined, 0u);
  // The value passed is false, but the text is the constant's name, so writing the section back
  // keeps the link to the constant.
  EXPECT_EQ(t.source.Value(), "limit");
  // A time through a constant: its name, but the words for an infinite or
  // undefined time; defined in each case.
  const struct {
    // Two values are reserved words and win over the constant's name: 0xFFFFFFFF gives "infinite"
    // and 0xFFFFFFFE gives "undefined". An ordinary time such as 2500 gives "limit".
    DWORD ms;
    const char* text;
  } times[] = {{2500, "limit"}, {0xFFFFFFFF, "infinite"}, {0xFFFFFFFE, "undefined"}};
  for (const auto& k : times) {
    // Without this the rules of the previous round would add up and the count of three would fail
    // from the second round on.
    t.source.Rules.clear();
    t.inst.DescribeKeywordEquTimeMS(&t.source, 4, "time", 0, "", false, k.ms, ref);
    ASSERT_EQ(t.source.Rules.size(), 3u) << k.text;
    EXPECT_NE(t.source.Rules[0].Flags & qk_vinst::rfDefined, 0u) << k.text;
    EXPECT_EQ(t.source.Value(), k.text);
  }
}

TEST(DescriptionKit, ValueTextsOfTheKit) {
  TDescribed t;
  CRecordingEnumerator& e = t.inspector;
  // Worked values of the table: 1500 ms is written in seconds as "1.5"; bitset 2 has bit 1 set and
  // so names the second word, "zoom"; identifier 2 counts from zero and gives "tool"; blink rate 3
  // counts from one and gives "quick". The largest cardinal gives an empty text. A bitset's list
  // pairs each label with its word, as in "L1{move}".
  struct {
    // Run later, inside the loop, after the rules were cleared; the lambdas hold references to t
    // and e, which outlive the table.
    std::function<void()> Describe;
    std::string Text;
    DWORD Editor;
    std::string List;
  } cases[] = {
      {[&] { t.inst.DescribeKeywordEquMaxCardinal(&e, 1, "k", 0, "", true, 0xFFFFFFFF, qk_vinst::kLiteralConst); },
       "", qk_desc::eaMaxCardinal, ""},
      {[&] { t.inst.DescribeKeywordEquTimeMS(&e, 1, "k", 0, "", true, 1500, qk_vinst::kLiteralConst); }, "1.5",
       qk_desc::eaTimeMS, ""},
      {[&] { t.inst.DescribeKeywordEquTimeMS(&e, 1, "k", 0, "", true, 0xFFFFFFFF, qk_vinst::kLiteralConst); },
       "infinite", qk_desc::eaTimeMS, ""},
      {[&] { t.inst.DescribeKeywordEquBitset(&e, 1, "k", 0, "", true, 2, 10, "move;zoom", 5, "L1;L2"); }, "zoom",
       qk_desc::eaBitset, "L1{move};L2{zoom}"},
      {[&] { t.inst.DescribeKeywordEquIdentifier(&e, 1, "k", 0, "", false, 2, 16, "none;normal;tool"); }, "tool",
       qk_desc::eaIdentifier, "none;normal;tool"},
      {[&] { t.inst.DescribeBlinkRate(&e, 0, "", 3); }, "quick", qk_desc::eaIdentifier, "slow;normal;quick"},
      // File names: the name part only, between apostrophes.
      {[&] { t.inst.DescribeKeywordEquIcon(&e, 1, "k", 0, "", 40, "C:\\pics\\sub\\my lamp.ico", 0xFFFFFFFF); },
       "'my lamp.ico'", qk_desc::eaIcon, ""},
      {[&] { t.inst.DescribeKeywordEquSound(&e, 1, "k", 0, "", 40, "/snd/ring.wav", 0xFFFFFFFF); }, "'ring.wav'",
       qk_desc::eaSound, ""},
  };
  for (const auto& k : cases) {
    e.Rules.clear();
    k.Describe();
    ASSERT_EQ(e.Rules.size(), 3u) << k.Text;
    EXPECT_EQ(e.Value(), k.Text);
    EXPECT_EQ(e.Rules.back().Editor, k.Editor) << k.Text;
    EXPECT_EQ(e.Rules.back().List, k.List) << k.Text;
  }
  // Engine mode bit 23 keeps the whole name.
  t.c.Flags |= 1u << 23;
  e.Rules.clear();
  // The high bound of the mask is its last index, not its length: 4 covers the five characters of
  // "*.bmp", which must arrive complete as the list.
  t.inst.DescribeKeywordEquFile(&e, 1, "k", 0, "", 40, "C:\\pics\\a.bmp", 4, "*.bmp", 0xFFFFFFFF);
  EXPECT_EQ(e.Value(), "'C:\\pics\\a.bmp'");
  EXPECT_EQ(e.Rules.back().List, "*.bmp");
}

// --- System properties --------------------------------------------------------------------

TEST(SystemProperties, RowsOfVisibleInvisibleAndTimerInstruments) {
  const std::vector<std::string> visual = {"owner", "position_origin", "position", "tab_select", "window",
                                           "win_title", "win_disable", "gravity", "ascend", "descend",
                                           "visibility", "select", "bubble"};
  // Every call builds a fresh instrument, so options of one kind do not leak into the next. The
  // inspector enumerator also lists undefined values, so a missing keyword means the row is not
  // offered, not that it merely has no value.
  auto rows = [](DWORD options) {
    TDescribed t;
    t.inst.InstrumentOptions |= options;
    t.inst.DescribeSystemProperties(qk_vinst::kCommonPart, &t.inspector);
    return t.inspector.Keywords();
  };
  auto has = [](const std::vector<std::string>& rows, const std::string& k) {
    return std::find(rows.begin(), rows.end(), k) != rows.end();
  };
  const auto plain = rows(0);
  for (const std::string& k : visual) EXPECT_TRUE(has(plain, k)) << k;
  const auto invisible = rows(qk_vinst::ioInvisible);
  for (const char* k : {"bubble", "owner", "position", "position_origin", "window", "win_title"})
    EXPECT_FALSE(has(invisible, k)) << k;
  EXPECT_TRUE(has(invisible, "rem"));
  const auto timer = rows(qk_vinst::ioTimer);
  // The bubble row is left out of this check, so nothing is asserted about it for a timer.
  for (const std::string& k : visual)
    if (k != "bubble") {
      EXPECT_FALSE(has(timer, k)) << k;
    }
  for (const char* k : {"rem", "timer", "grouped_in", "access", "driver_exception", "startup_options"})
    EXPECT_TRUE(has(timer, k)) << k;
  EXPECT_FALSE(has(rows(qk_vinst::ioTimer | qk_vinst::ioNoAccess), "access"));
}

TEST(SystemProperties, StartupOptionsWithoutOutputActionDescribeDefault) {
  TDescribed t;
  t.inst.DescribeSystemProperties(qk_vinst::kStartupPart, &t.inspector);
  const auto& r = t.inspector.Rules;
  const auto at = std::find_if(r.begin(), r.end(), [](const auto& x) { return x.Text == "output_action"; });
  // Has to stop the test here, because the next lines dereference the iterator.
  ASSERT_NE(at, r.end());
  // A property is three consecutive rules, keyword, equals sign and value, so the value lies two
  // places after the keyword.
  EXPECT_EQ((at + 2)->Text, "default");
  EXPECT_EQ(at->Flags & qk_vinst::rfDefined, 0u);
}

// --- Procedures ---------------------------------------------------------------------------------

class CRecordingProcedures : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<std::string> Offered;
  void EnumeratedSignature2(bool, DWORD, DWORD sigHigh, const char* signature, DWORD, const char*,
                            const vdstr::TDStringA*, void*) override {
    Offered.emplace_back(signature, rtbase::StrLength(sigHigh, signature));
  }
};

// The instrument implements OnMouseDown and also has it among its system events, so a count of one
// shows that the implemented procedure suppresses the system offer.
TEST(DescribeProcedures, ImplementedEventsAreNotOfferedAgainAndDriverExceptionNever) {
  TDescribed t;
  t.inst.SystemEvents = 0xFFFFF;
  // Just method group 0 is on. Show and IsVisible come from it, while Enable belongs to group 1
  // and must stay away although the events are enabled broadly.
  t.inst.SystemMethods = 1u << 0;
  std::string message;
  ASSERT_TRUE(qk_proc_test::ReadProcedures(
      t.c, t.inst, "procedure OnMouseDown(x, y : longint; l, m, r : boolean); begin end_procedure;", &message))
      << message;
  CRecordingProcedures e;
  t.inst.DescribeProcedures((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4), &e);
  // rfind with position 0 tests for a beginning. The "#" after the name keeps longer names with
  // the same beginning out of the count; OnDriverException is searched without it, so any form of
  // that name would be found.
  const auto count = [&](const std::string& prefix) {
    return std::count_if(e.Offered.begin(), e.Offered.end(),
                         [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("OnMouseDown#"), 1);  // the instrument's own, not offered again
  EXPECT_EQ(count("OnDriverException"), 0);
  EXPECT_EQ(count("OnStartup#"), 1);
  EXPECT_EQ(count("Show#"), 1);
  EXPECT_EQ(count("IsVisible##l"), 1);
  EXPECT_EQ(count("Enable#"), 0);  // group 1 is not the class's
  // Without an enumerator nothing happens.
  t.inst.DescribeProcedures(0xFF, nullptr);
}

// An edit pane that writes a text through the enumerator: after what is
// on the line, the same ended by a line end, or a line of its own; it
// counts its ends.
class CTextPane : public qk_sdi::CEditPane {
 public:
  enum TMode { kAfter, kEnded, kLine };
  // Shared by all panes, because a pane is gone by the time the test looks; the test sets it back
  // to zero before it starts.
  static inline int Ended = 0;
  CTextPane(const char* text, TMode mode) : text_(text), mode_(mode) {}
  // The test never deletes a pane itself, so this count shows that the writer takes ownership of
  // the panes handed to Rule.
  ~CTextPane() override { ++Ended; }
  void WriteSelf(qk_desc::CPropertiesEnumerator*) override {
    if (mode_ == kLine) return WriteLine(DWORD(text_.size()), text_.c_str());
    WriteString(DWORD(text_.size()), text_.c_str());
    if (mode_ == kEnded) WriteEOL();
  }

 private:
  std::string text_;
  TMode mode_;
};

// The writer of an instrument's section lets a cell pane write the value
// after the pending keyword, a sheet or tab pane its whole statement at
// the current indentation (a keyword pending before it is dropped, its
// indentation stays), and ends every pane with its rule, also a rule it
// skips.
TEST(InstrumentWriter, EditPanesWriteTheirPropertiesAndEndWithTheirRule) {
  TDescribed d;
  qk_test::CStringOutput out;
  qk_vinst::CInstrumentEnumerator e;
  e.SetOutput(&out);
  e.Prepare(&d.inst, qk_vinst::woHumanReadable);
  e.SetIndentation(2);
  CTextPane::Ended = 0;
  // Passes the full string length as the high bound, which is the index of the terminator; an
  // empty text thus gets bound 0.
  auto rule = [&](qk_desc::TSyntaxToken token, const char* text, std::uint64_t flags, view::CView* pane) {
    e.Rule(token, 0, DWORD(std::strlen(text)), text, 0, "", flags, qk_desc::eaNone, 0, "", pane);
  };
  rule(qk_desc::stKeyword, "value", qk_vinst::rfDefined, nullptr);
  rule(qk_desc::stEqual, "", 0, nullptr);
  // The pane supplies just "42". The pending "value = " comes from the two rules before it and the
  // ";" from rfEndOfStatement, giving "  value = 42;".
  rule(qk_desc::stCellPane, "", qk_vinst::rfDefined | qk_vinst::rfEndOfStatement, new CTextPane("42", CTextPane::kAfter));
  rule(qk_desc::stKeyword, "table", qk_vinst::rfDefined, nullptr);
  // The pane writes the keyword itself, so the pending "table" must be dropped or it would appear
  // twice; the two spaces already due for that line remain in front of the pane's text.
  rule(qk_desc::stSheetPane, "", qk_vinst::rfDefined, new CTextPane("table = 1;", CTextPane::kEnded));
  rule(qk_desc::stKeyword, "flag", qk_vinst::rfDefined | qk_vinst::rfEndOfStatement, nullptr);
  rule(qk_desc::stTabPane, "", qk_vinst::rfDefined, new CTextPane("drawing;", CTextPane::kLine));
  // Lacks rfDefined, so it is skipped and "skipped" must not show up in the output, yet its pane
  // still has to be destroyed.
  rule(qk_desc::stCellPane, "", qk_vinst::rfEndOfStatement, new CTextPane("skipped", CTextPane::kAfter));
  e.Finish();
  EXPECT_EQ(out.Text, "  value = 42;\r\n  table = 1;\r\n  flag;\r\n  drawing;\r\n");
  // Four panes were handed over and three of them wrote text; the fourth end belongs to the
  // skipped rule.
  EXPECT_EQ(CTextPane::Ended, 4);
}

}  // namespace
