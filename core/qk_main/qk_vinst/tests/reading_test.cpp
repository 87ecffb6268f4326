// Instrument sections read through the kit and the system keywords by a
// test class: entries that are read, faulty entries that become one compile
// error while reading goes on, and entries whose faults end the section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_proc/tests/procedure_fixture.h"
#include "instrument_fixture.h"
#include "qk_data/channel.h"
#include "qk_data/value.h"
#include "qk_comp/messages.h"
#include "qk_vinst/messages.h"

namespace {

using namespace qk_vinst;
using qk_test::CKitCompiler;
using qk_test::CKitInstrument;
using qk_test::CTestPanel;
using qk_test::ReadBody;

using qk_test::Texts;

// All the calls share one compiler and so one source text, and the order of the checks matters. A
// token that fits is consumed, while a call that finds the wrong token reports it and leaves that
// token for the next call.
TEST(ReadingKitTest, SingleTokens) {
  CKitCompiler c("= = 5 ;");
  CKitInstrument i;
  i.PCompiler = &c;
  char err[256] = "";
  EXPECT_TRUE(i.ReadEqu(255, err));
  EXPECT_TRUE(i.ReadEqu(255, err));  // only one consumed each time
  char name[64] = "";
  // The next token is the number 5, so both this call and the one for the semicolon fail in turn,
  // and ReadInteger below can still fetch the 5.
  EXPECT_FALSE(i.ReadIdentifier(255, err, 63, name));
  EXPECT_STREQ(err, qk_err_::_Expected_identifier);
  EXPECT_FALSE(i.ReadSemicolon(255, err));  // the number is still there
  EXPECT_STREQ(err, qk_err_::_Expected_semicolon);
  INT x = 0;
  DWORD ref = 0;
  EXPECT_TRUE(i.ReadInteger(255, err, false, x, ref));
  EXPECT_EQ(x, 5);
  EXPECT_TRUE(i.ReadSemicolon(255, err));
}

// Entries of the class's own keywords and of the system keywords, each
// read alone; whether reading went on and what was reported.
TEST(ReadingKitTest, EntriesAndTheirFaults) {
  // Errors and Warnings are compared as whole lists, so a case also fails when a fault is reported
  // twice or when the recovery produces a follow-up message. The entries after the faulty one,
  // such as "flag;", show that reading resumed at a sound place.
  struct TCase {
    const char* Body;
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
  } cases[] = {
      {"bits = c, a;", {}, {}},
      {"bits = c a; flag;", {qk_err_::_Expected_comma_or_semicolon}, {}},
      {"bits = c, d, a; flag;", {qk_err_::_Unknown_keyword}, {}},
      {"bits = 5; flag;", {qk_err_::_Expected_identifier}, {}},
      {"colour = ; flag;", {qk_err_::_Expected_identifier}, {}},
      // The last entry without ";": the reader's own message at the closing word.
      {"colour = blue", {qk_comp_::_Read_past_instrument_end}, {}},
      {"colour == red; flag;", {qk_err_::_Expected_identifier}, {}},
      {"choice = w; flag;", {qk_err_::_Unknown_keyword}, {}},
      {"nonsense = 1; flag;", {qk_err_::_Unknown_keyword}, {}},
      {"timer = 0;", {}, {qk_vinst_::_Zero_time_step}},
      {"timer = ;", {qk_err_::_Expected_identifier_or_number}, {}},
      {"win_disable = move, lower, up;", {qk_err_::_Unknown_keyword}, {qk_vinst_::_Option_lower_obsolete}},
      {"win_disable = move zoom;", {qk_err_::_Expected_comma_or_semicolon}, {}},
      {"send_same_data = maybe;", {qk_err_::_Expected_on_off_default}, {}},
      {"gravity = up;", {qk_err_::_Expected_any_gravity_keyword}, {}},
      {"gravity = left, right;", {qk_err_::_Expected_vertical_gravity_keyword}, {}},
      {"startup_options output_action = often; end_startup_options;", {qk_err_::_Expected_output_action}, {}},
      {"startup_options nothing = 1; end_startup_options;", {qk_err_::_Expected_startup_options}, {}},
  };
  for (const TCase& tc : cases) {
    CKitCompiler c;
    CKitInstrument i;
    std::string message;
    // The result is true even for the faulty bodies: a fault that can be recovered from goes to
    // the compiler's error list and does not fail the section. EntriesThatFailTheSection has the
    // opposite kind.
    EXPECT_TRUE(ReadBody(c, i, tc.Body, &message)) << tc.Body << ": " << message;
    EXPECT_EQ(Texts(c.Errors), tc.Errors) << tc.Body;
    EXPECT_EQ(Texts(c.Warnings), tc.Warnings) << tc.Body;
    EXPECT_TRUE(c.ProtectedEndReached) << tc.Body;  // stopped at the closing word, not past it
  }
}

TEST(ReadingKitTest, ValuesOfTheEntries) {
  CKitCompiler c;
  CKitInstrument i;
  ASSERT_TRUE(ReadBody(c, i,
                       "bits = c, a; colour = red; flag; choice = y; owner = invisible; rem = 'note';"
                       " send_same_data; win_disable = ; gravity = top; tab_select = 4;"
                       " startup_options output_action = set_local; end_startup_options;"));
  // The streamed text is evaluated only when the check fails, so Errors[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  // The two listed names are combined into one word: 5 is 4 + 1, one bit for each of c and a.
  EXPECT_EQ(i.Bits, 5u);
  EXPECT_EQ(i.Colour, 0xFFu);
  // A keyword of this kind written without a value counts as switched on; "flag = false" in the
  // second body below gives 0.
  EXPECT_EQ(i.Flag, 1);
  EXPECT_EQ(i.Choice, 1u);
  EXPECT_STREQ(i.OwnerName, "");
  EXPECT_STREQ(i.Rem, "note");
  // The length is one more than the four characters of "note", so it must not be taken for the
  // plain text length.
  EXPECT_EQ(i.RemLength, 5u);
  EXPECT_NE(i.StateFlags & sfSendSameData, 0u);
  // Two separate words are involved: StateFlags holds the setting itself, and OptionFlags
  // remembers that the entry gave it explicitly. The second body shows how the two can part.
  EXPECT_NE(i.OptionFlags & ofSendSameDataGiven, 0u);
  // An empty list after win_disable is valid. The word is then 30 = 16 + 8 + 4 + 2, whereas in the
  // second body the options named in the list are missing from it.
  EXPECT_EQ(i.WinOptions, 30u);
  EXPECT_EQ(i.Gravity, gvTop);
  EXPECT_EQ(i.TabSelect, 4);
  // Only the output bits and the two marks are compared, because StartupFlags may hold other bits
  // that this entry does not decide.
  EXPECT_EQ(i.StartupFlags & (suOutputMask | suOutputGiven | suFromCompiler),
            suOutputSetLocal | suOutputGiven | suFromCompiler);

  CKitCompiler c2;
  CKitInstrument j;
  // The order of the two send_same_data entries is the point here: "on" sets the state and the
  // mark, then "default" takes back the mark alone.
  ASSERT_TRUE(ReadBody(c2, j, "flag = false; send_same_data = on; send_same_data = default; owner = p1;"
                              " win_disable = move, winlist, minimize;"));
  EXPECT_TRUE(c2.Errors.empty());
  EXPECT_EQ(j.Flag, 0);
  EXPECT_NE(j.StateFlags & sfSendSameData, 0u);  // default keeps the state
  EXPECT_EQ(j.OptionFlags & ofSendSameDataGiven, 0u);
  EXPECT_STREQ(j.OwnerName, "p1");
  EXPECT_EQ(j.WinOptions, DWORD(woZoom | woMaximize));
}

TEST(ReadingKitTest, TimerEntries) {
  // Step and Step2 are in milliseconds while the text gives seconds, so 0.5 becomes 500. A second
  // step that is left out or written as undefined is kNoSecondStep, and an Offset of -1 stands for
  // none given. An entry that names a timer has no tfTimeStep and keeps kInfiniteStep; "t1.case2,
  // 3" splits into the id t1, the selector case case2 and the offset 3.
  struct TCase {
    const char* Body;
    DWORD Kind;
    DWORD Step, Step2;
    const char* Id;
    const char* Case;
    INT Offset;
    bool Condition;
  } cases[] = {
      {"timer = 0.5;", tfPresent | tfTimeStep, 500, kNoSecondStep, "", "", -1, false},
      {"timer = infinite;", tfPresent | tfTimeStep, kInfiniteStep, kNoSecondStep, "", "", -1, false},
      {"timer = 1, infinite;", tfPresent | tfTimeStep, 1000, kInfiniteStep, "", "", -1, false},
      {"timer = 1, undefined, 2 > 1;", tfPresent | tfTimeStep, 1000, kNoSecondStep, "", "", -1, true},
      {"timer = t1.case2, 3, 2 > 1;", tfPresent, kInfiniteStep, kNoSecondStep, "t1", "case2", 3, true},
      {"timer = seq;", tfPresent, kInfiniteStep, kNoSecondStep, "seq", "", -1, false},
  };
  for (const TCase& tc : cases) {
    CKitCompiler c;
    CKitInstrument i;
    ASSERT_TRUE(ReadBody(c, i, tc.Body)) << tc.Body;
    EXPECT_TRUE(c.Errors.empty()) << tc.Body << ": " << (c.Errors.empty() ? "" : c.Errors[0].Text);
    const CTimerInfo& t = i.TimerInfo;
    // The whole flag word is compared, so a stray bit beside the expected ones fails the case too.
    EXPECT_EQ(t.Flags, tc.Kind) << tc.Body;
    EXPECT_EQ(t.Step, tc.Step) << tc.Body;
    EXPECT_EQ(t.Step2, tc.Step2) << tc.Body;
    char id[64], sc[64];
    t.GetTimerId(63, id);
    t.GetSelectorCase(63, sc);
    EXPECT_STREQ(id, tc.Id) << tc.Body;
    EXPECT_STREQ(sc, tc.Case) << tc.Body;
    EXPECT_EQ(t.Offset, tc.Offset) << tc.Body;
    EXPECT_EQ(t.Condition != nullptr, tc.Condition) << tc.Body;
    // Cleared by hand with the compiler that read the entry, while that compiler still exists,
    // since the condition was built through it.
    i.TimerInfo.Clear(&c);
  }
}

TEST(ReadingKitTest, TimerIgnoredWhenDataDriven) {
  CKitCompiler c;
  CKitInstrument i;
  // The flags have to be set before the body is read, because the entry looks at them at that
  // moment to decide whether a timer makes sense.
  i.StateFlags |= sfDataDriven | sfReady;
  ASSERT_TRUE(ReadBody(c, i, "timer = 1;"));
  EXPECT_EQ(Texts(c.Warnings), std::vector<std::string>{qk_vinst_::_Timer_ignored_when_data_driven});
  EXPECT_EQ(i.TimerInfo.Flags & tfPresent, 0u);
}

TEST(ReadingKitTest, OriginsAndPosition) {
  CKitCompiler c;
  CKitInstrument i;
  ASSERT_TRUE(ReadBody(c, i, "position_origin = center_x, top; position = 100, 50, 40, 20;"));
  EXPECT_TRUE(c.Errors.empty());
  EXPECT_EQ(i.PositionOrigin.x, kOriginCenter);
  // With a centred origin the given x names the middle: 100 - 40 / 2 = 80. Position keeps the 100
  // and 50 as written, so the two must not be mixed up.
  EXPECT_EQ(i.Rect.x, 80);
  EXPECT_EQ(i.Rect.w, 40);
  EXPECT_EQ(i.Position.x, 100);
  EXPECT_EQ(i.Position.y, 50);

  CKitCompiler c2;
  // A panel is used for this entry because the plain instrument does not offer child_origin, as
  // KeywordsAClassDoesNotOffer checks.
  CTestPanel p;
  ASSERT_TRUE(ReadBody(c2, p, "child_origin = right, bottom;"));
  EXPECT_EQ(p.ChildOrigin.x, kOriginFar);
  EXPECT_EQ(p.ChildOrigin.y, kOriginFar);
}

// Entries whose faults end the section (no recovery).
TEST(ReadingKitTest, EntriesThatFailTheSection) {
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"position_origin = -5, top;", qk_err_::_Expected_origin_x},
      {"position_origin = left, middle;", qk_err_::_Expected_origin_y},
      {"window = big;", qk_err_::_Expected_window_type},
      {"clipboard_root = 1;", qk_err_::_Expected_boolean_type},
      {"grouped_in = nogroup nogroup2;", qk_err_::_Expected_comma_or_semicolon},
  };
  for (const TCase& tc : cases) {
    CKitCompiler c;
    CKitInstrument i;
    std::string message;
    // Here ReadBody itself returns false, and the text arrives through its message argument
    // instead of the compiler's error list.
    EXPECT_FALSE(ReadBody(c, i, tc.Body, &message)) << tc.Body;
    EXPECT_EQ(message, tc.Message) << tc.Body;
  }
}

TEST(ReadingKitTest, KeywordsAClassDoesNotOffer) {
  CKitInstrument plain, hidden;
  CTestPanel panel;
  // These options take away the keywords that make no sense for such a class. The second list
  // below holds keywords that must survive all three of them.
  hidden.InstrumentOptions |= ioInvisible | ioNoTabSelect | ioNoAccess;
  // 99 is neither of the ids expected below, so the checks on id prove that the call wrote it.
  DWORD id = 99;
  EXPECT_FALSE(plain.IsSystemKeyword(20, "child_origin", id));
  EXPECT_TRUE(panel.IsSystemKeyword(20, "child_origin", id));
  EXPECT_EQ(id, 13u);
  for (const char* w : {"owner", "bubble", "window", "position", "gravity", "tab_select", "access", "select"})
    EXPECT_FALSE(hidden.IsSystemKeyword(20, w, id)) << w;
  for (const char* w : {"timer", "rem", "grouped_in", "send_same_data", "clipboard_root"})
    EXPECT_TRUE(hidden.IsSystemKeyword(20, w, id)) << w;
  EXPECT_FALSE(plain.IsSystemKeyword(20, "Owner", id));  // case matters
  EXPECT_TRUE(plain.IsSystemKeyword(20, "select", id));
  EXPECT_EQ(id, 25u);
}

// A visibility condition of plain data is evaluated as soon as a ready
// instrument reads it, and a false one disables the view; one that reads a
// channel is not evaluated at start, with a warning that says so.
TEST(ReadingKitTest, AVisibilityConditionIsEvaluatedAtStartUnlessItReadsChannels) {
  const std::string notAtStart = qk_vinst_::_Visibility_not_evaluated_at_start;
  // x is 1 and ch is 5, so "x > 1" and "ch < 1" are both false. Only the first may disable the
  // view, and only on a ready instrument; in the other cases the false value must have no effect
  // at reading time.
  const struct {
    const char* Body;
    bool Ready;
    bool Disabled;
    std::vector<std::string> Warnings;
  } cases[] = {
      {"visibility = x > 1;", true, true, {}},
      {"visibility = x < 2;", true, false, {}},
      {"visibility = x > 1;", false, false, {}},
      {"visibility = ch < 1;", true, false, {notAtStart}},
      {"visibility = ch < 1;", false, false, {notAtStart}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.Body) + (k.Ready ? " ready" : ""));
    qk_proc_test::CProcCompiler c;
    c.AddReal("x", 1);
    // The kind bits make this element a channel, which is what separates the last two cases from
    // those that read x.
    c.AddReal("ch", 5, qk_data::dkChannel | qk_expr::dkInput | qk_proc_test::kScalar);
    CKitInstrument i;
    if (k.Ready) i.StateFlags |= sfReady;
    std::string message;
    ASSERT_TRUE(ReadBody(c, i, k.Body, &message)) << message;
    EXPECT_EQ(Texts(c.Errors), std::vector<std::string>{});
    // The expression is kept in every case, also when it was not evaluated or has already disabled
    // the view.
    EXPECT_NE(i.VisibilityExpr, nullptr);
    EXPECT_EQ(Texts(c.Warnings), k.Warnings);
    EXPECT_EQ(i.IsDisabled(), k.Disabled);
  }
}

// driver_exception names a driver of the application; any other name, also
// that of a data element, is an unknown driver and gives the entry none.
TEST(ReadingKitTest, ADriverExceptionNamesADriver) {
  qk_proc_test::CProcCompiler c;
  c.AddReal("x", 1);
  // The driver is put into the root section of the global tree so that the name d can be found
  // there when the entry is read.
  auto* entry = utilkit::StorageNew<qk_data::CDriversTreeElem>();
  entry->SetId(1, "d");
  ASSERT_TRUE(c.GlobalTree.AddElementToSection(0, nullptr, &c.GlobalTree.RootSection, entry));
  CKitInstrument i;
  ASSERT_TRUE(ReadBody(c, i, "driver_exception = d;"));
  EXPECT_EQ(Texts(c.Errors), std::vector<std::string>{});
  EXPECT_EQ(i.PDriverException, entry);
  for (const char* body : {"driver_exception = x;", "driver_exception = nosuch;"}) {
    SCOPED_TRACE(body);
    // The compiler is shared by the bodies of this loop, so its errors are emptied each time; the
    // instrument is new, so its driver pointer starts unset.
    c.Errors.clear();
    CKitInstrument j;
    ASSERT_TRUE(ReadBody(c, j, body));
    EXPECT_EQ(Texts(c.Errors), std::vector<std::string>{qk_vinst_::_Unknown_driver});
    EXPECT_EQ(j.PDriverException, nullptr);
  }
}

TEST(ReadingKitTest, ExpressionsAreRecordedOutsideProcedures) {
  CKitCompiler c;
  CKitInstrument i;
  ASSERT_TRUE(ReadBody(c, i, "ascend = 2 > 1; descend = 1 > 2;"));
  ASSERT_NE(i.AscendExpr, nullptr);
  ASSERT_NE(i.PReadExpressions, nullptr);
  // Both expressions of the body are in the list. Freeing one through the instrument also takes it
  // out, which leaves 1.
  EXPECT_EQ(i.PReadExpressions->count, 2u);
  i.FreeExpression(i.AscendExpr);
  EXPECT_EQ(i.PReadExpressions->count, 1u);

  c.SetSource("1 > 2");
  // With this option set the instrument does not record what it reads, so the count stays at 1.
  // The tree is then freed through the compiler, as the instrument's list has no entry for it.
  i.OptionFlags |= ofReadingProcedure;
  qk_expr::TExprTreeRecord* tree = nullptr;
  char err[256] = "";
  ASSERT_TRUE(i.ReadExpression(255, err, tree, 2));
  EXPECT_EQ(i.PReadExpressions->count, 1u);
  c.FreeExpression(tree);
}

}  // namespace

namespace {

// An access level given as one number is the range 0 up to it; a second
// entry replaces the first, whose storage goes back as a list's does.
TEST(ReadingKitTest, AnAccessLevelIsTheRangeUpToItAndALaterEntryReplacesIt) {
  CKitCompiler c;
  CKitInstrument i;
  // The list gives two ranges, 1..2 and 7..7, and nothing of the earlier 0..3 remains. The two
  // bodies below cover the other orders: a list followed by a number, which ends as 0..5, and a
  // number followed by a number, which ends as 0..6.
  ASSERT_TRUE(ReadBody(c, i, "access = 3; access = [1..2, 7];"));
  ASSERT_EQ(i.ACLCount, 2u);
  EXPECT_EQ(i.PACL[0].From, 1u);
  EXPECT_EQ(i.PACL[1].To, 7u);
  CKitInstrument j;
  ASSERT_TRUE(ReadBody(c, j, "access = [4]; access = 5;"));
  ASSERT_EQ(j.ACLCount, 1u);
  EXPECT_EQ(j.PACL[0].From, 0u);
  EXPECT_EQ(j.PACL[0].To, 5u);
  CKitInstrument k;
  ASSERT_TRUE(ReadBody(c, k, "access = 2; access = 6;"));
  ASSERT_EQ(k.ACLCount, 1u);
  EXPECT_EQ(k.PACL[0].To, 6u);
}

}  // namespace
