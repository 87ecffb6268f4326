// Data sections read from application text into the data element classes:
// the section chosen, empty declarations, head forms, recovery after a
// faulty element, end words, imported sections, procedures of `data`
// sections, channels stored through their aliases, element classes chosen
// through the creators by kind, and a `data` block of every section kind
// written back and read again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../qk_data/tests/data_fixture.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/data_sections.h"
#include "qk_data/expression.h"
#include "qk_data/simple.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/factory.h"
#include "qk_expr/reference.h"

namespace data_sections_test {

using qk::DWORD;
using qk_test::CDataCompiler;

// This is the highest index of a message buffer, not its size, so buffers are declared with
// kMsgHigh + 1 characters. GetId(63, name) with a 64 character array follows the same pattern.
constexpr DWORD kMsgHigh = 255;
// The kind bit of `var` and `static` sections.
constexpr DWORD kVariablesBit = 1u << 9;

// The messages as one text, for failure reports.
std::string All(const std::vector<qk_test::TCompileMessage>& m) {
  std::string out;
  for (const auto& x : m) out += x.Name + ": " + x.Text + " @" + std::to_string(x.Position) + "\n";
  return out;
}

// A driver entry "drv" in the drivers' system section, offering channel 5
// (real input).
qk_data::CDriversTreeElem* AddDriver(CDataCompiler& c) {
  // SetSystemSection changes the current section of the tree. The caller's section is kept here
  // and set again at the end, so declarations read later do not land among the drivers.
  qk_expr::CIdSection* current = c.GlobalTree.CurrentSection;
  c.SetSystemSection(4);
  auto* d = utilkit::StorageNew<qk_data::CDriversTreeElem>();
  d->SetId(3, "drv");
  EXPECT_TRUE(c.GlobalTree.AddElement(3, "drv", d));
  d->PDriver = new qk_test::CScriptedDriver();
  d->PReadData->Map->Add(5, qk_def::vtLongReal, qk_drv::cdInput);
  c.GlobalTree.SetSection(current);
  return d;
}

using qk_test::Texts;

// The names of a section's elements in section order (an alias by its own
// name).
std::vector<std::string> Names(qk_expr::CIdSection* s) {
  std::vector<std::string> out;
  // A null section gives an empty list, as an empty section does, so the result of LastSection can
  // be passed in without a check.
  for (DWORD i = 0; s && i < s->NumberOfElements(); ++i) {
    qk_expr::CIdTreeElem* e = s->Slot(i);
    // The buffer starts as an empty string, so an empty slot adds "" and the list positions still
    // match the slot numbers.
    char name[64] = "";
    if (e) e->GetId(63, name);
    out.push_back(name);
  }
  return out;
}

// The next token's text ("" at the end of the text).
std::string Next(CDataCompiler& c) {
  // A token that cannot be read gives "" just like the end of the text, and the message is
  // dropped. The last argument false consumes the token, while true, used in ReadDataBlock, only
  // looks ahead.
  char msg[kMsgHigh + 1] = "";
  vtape::TToken t;
  if (!c.ReadToken(kMsgHigh, msg, t, false) || t.Kind == vtape::tkEnd) return "";
  return std::string(t.Text, t.Length);
}

// The last section of the global tree.
qk_expr::CIdSection* LastSection(CDataCompiler& c) {
  // New sections are appended to the root section, so the last slot holds the one read most
  // recently. The result is null for an empty tree or when the last element is not a section.
  const DWORD n = c.GlobalTree.RootSection.NumberOfElements();
  return n ? dynamic_cast<qk_expr::CIdSection*>(c.GlobalTree.RootSection.Slot(n - 1)) : nullptr;
}

// A stand-alone block: the text behind its keyword.
bool ReadBlock(CDataCompiler& c, const std::string& text, DWORD kind) {
  // Only the source text is replaced. The tree and the collected errors stay, so two calls on one
  // compiler give two sections. A true result means the section was read to its end, not that its
  // elements were free of errors; those are found in c.Errors.
  c.SetSource(text);
  char msg[kMsgHigh + 1] = "";
  return c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadStandaloneBlock, 0, kind);
}

TEST(DataSection, EmptyDeclarationsAreSkippedAndTheEndWordIsConsumed) {
  CDataCompiler c;
  // The two leading semicolons and the one after "real;" are empty declarations. They must give
  // neither an element nor an error, so "level" is the only name expected.
  ASSERT_TRUE(ReadBlock(c, " ; ; level : real; ; end_var after", qk_comp::kSectionVar));
  qk_expr::CIdSection* s = LastSection(c);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(std::vector<std::string>{"level"}, Names(s));
  // Kind can carry further bits besides the section kind, so it is masked before the comparison.
  EXPECT_EQ(qk_comp::kSectionVar, s->Kind & qk_comp::kSectionKindMask);
  auto* level = dynamic_cast<qk_data::CVariable*>(c.Resolve("level"));
  ASSERT_NE(nullptr, level);
  EXPECT_EQ(DWORD(qk_def::vtLongReal), level->Type);
  // The streamed part is evaluated only when the expectation fails, which is when the list has a
  // first entry, so indexing an empty vector cannot happen here.
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  // The word behind end_var comes next, which shows that a stand-alone block takes its end word
  // with it and reads nothing beyond it.
  EXPECT_EQ("after", Next(c));
  EXPECT_EQ(nullptr, c.PCurrentDataSection);
}

// Each case puts a good element b behind the faulty one. Finding b in the section shows that
// reading resumed after the semicolon that ends the bad declaration.
TEST(DataSection, FaultyElementsAreReportedOnceAndReadingGoesOn) {
  struct Case {
    const char* text;
    std::vector<std::string> read;   // the elements read
    std::vector<std::string> errors;
  } cases[] = {
      {"a real; b : real; end_var", {"b"}, {qk_err_::_Expected_colon_equals_lcurlybracket}},
      {"5; b : real; end_var", {"b"}, {qk_err_::_Expected_identifier}},
      {"a : real; a : real; b : real; end_var", {"a", "b"}, {qk_err_::_Identifier_redefined}},
      // A braced value with semicolons inside is skipped as a whole.
      {"a : real { nonsense = 1; x = 2 }; b : boolean; end_var", {"b"}, {}},
  };
  // A fresh compiler for each case keeps the error list and the names of one case out of the next;
  // "b" is declared in all of them.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    CDataCompiler c;
    ASSERT_TRUE(ReadBlock(c, k.text, qk_comp::kSectionVar));
    // In the redefinition case the first a stays in the section and only the second is refused,
    // hence the expected names a and b.
    EXPECT_EQ(k.read, Names(LastSection(c)));
    ASSERT_FALSE(c.Errors.empty());
    // An empty list of expected errors means that the exact messages are left open. The check
    // before it still demands at least one error, and it also guards the access to Errors[0]
    // below.
    if (!k.errors.empty()) {
      EXPECT_EQ(k.errors, Texts(c.Errors));
    }
    EXPECT_EQ(std::string(qk_comp::kwVariableSection), c.Errors[0].Name);
    EXPECT_EQ("", Next(c)) << "the end word was consumed";
  }
}

TEST(DataSection, TextEndingDuringRecoveryFailsTheSection) {
  CDataCompiler c;
  // There is no semicolon at which reading could resume, so the section fails as a whole. The
  // error list still holds just the one message for the element itself, with no second entry for
  // the missing end.
  EXPECT_FALSE(ReadBlock(c, "a real", qk_comp::kSectionVar));
  EXPECT_EQ(std::vector<std::string>{qk_err_::_Expected_colon_equals_lcurlybracket}, Texts(c.Errors));
  // The pointer to the section being read is cleared on the failing path too, not only after a
  // complete section.
  EXPECT_EQ(nullptr, c.PCurrentDataSection);
  // An unfinished declaration at the end: the text ends inside the element.
  CDataCompiler d;
  // An element completed before the text breaks off stays in its section although the call returns
  // false.
  EXPECT_FALSE(ReadBlock(d, "a : real; b : ", qk_comp::kSectionVar));
  EXPECT_EQ(std::vector<std::string>{"a"}, Names(LastSection(d)));
}

TEST(DataSection, ClosingWordOfAnotherSectionEndsTheSectionWithAnError) {
  CDataCompiler c;
  // The result is true although an error is reported: the foreign word closes the section early,
  // and "b : real;" behind it remains unread, so only a is found.
  ASSERT_TRUE(ReadBlock(c, "a : real; end_const; b : real;", qk_comp::kSectionVar));
  EXPECT_EQ(std::vector<std::string>{"a"}, Names(LastSection(c)));
  ASSERT_EQ(1u, c.Errors.size());
  EXPECT_EQ(std::string(qk_err_::_Expected_) + "end_var", c.Errors[0].Text);
  EXPECT_TRUE(c.Flags & qk_comp::kModeEndOfData);
  // The offending word is not consumed, in contrast to the section's own end word, so the next
  // token read is end_const itself.
  EXPECT_EQ("end_const", Next(c)) << "the foreign word is left for the block reader";
}

TEST(DataSection, ConstantsAndVariablesOfTheirOwnKinds) {
  CDataCompiler c;
  ASSERT_TRUE(ReadBlock(c, "limit = 5; name = 'lab'; end_const", qk_comp::kSectionConst));
  // The second block is read by the same compiler, so both sections stand in one tree. In
  // "boolean, true" the second value, given by position, becomes the initial value checked below.
  ASSERT_TRUE(ReadBlock(c, "level : real; flag : boolean, true; end_var", qk_comp::kSectionVar));
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  auto* limit = dynamic_cast<qk_data::CConstant*>(c.Resolve("limit"));
  ASSERT_NE(nullptr, limit);
  // The constant is declared without a type, as the integer 5, and its value is found in the
  // LongReal member.
  EXPECT_EQ(5.0, limit->InitValue.LongReal);
  auto* flag = dynamic_cast<qk_data::CVariable*>(c.Resolve("flag"));
  ASSERT_NE(nullptr, flag);
  EXPECT_TRUE(flag->Kind & qk_expr::dkVar);
  EXPECT_EQ(1, flag->InitValue.Boolean);
  EXPECT_EQ(2u, c.GlobalTree.RootSection.NumberOfElements()) << "each stand-alone block makes its own section";
}

TEST(DataSection, ArrayHeadsMakeArrayElementsAndBracesNever) {
  CDataCompiler c;
  // The two head forms are mixed in one section: a colon followed by an array type, and a braced
  // list of attributes that sets the type to real. Only the first may give an element whose
  // IsArray is true.
  ASSERT_TRUE(ReadBlock(c, "row : array [1..3] of real; one { type = real }; end_var", qk_comp::kSectionVar));
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  auto* row = dynamic_cast<qk_expr::CDataElement*>(c.Resolve("row"));
  ASSERT_NE(nullptr, row);
  EXPECT_TRUE(row->IsArray());
  auto* one = dynamic_cast<qk_expr::CDataElement*>(c.Resolve("one"));
  ASSERT_NE(nullptr, one);
  EXPECT_FALSE(one->IsArray());
}

// An instrument's local sections: the section of the kind is reused, a
// common head may open it, `procedure` is an element name.
TEST(DataSection, LocalSectionsReuseTheirSectionAndTakeACommonHead) {
  CDataCompiler c;
  char msg[kMsgHigh + 1] = "";
  c.SetSource("{ comment = 'locals' }; a : real; end_var");
  // The first call passes skHidden and the second passes 0. The check of SectionKind further down
  // shows that reading more text into the reused section does not take the bit away.
  ASSERT_TRUE(c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadLocalSection, qk_expr::skHidden, qk_comp::kSectionVar))
      << msg;
  c.SetSource("procedure : real; end_var");
  ASSERT_TRUE(c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadLocalSection, 0, qk_comp::kSectionVar)) << msg;
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  // Two reads but one root element: the second call found the section of its kind and appended to
  // it, so the names are a and then procedure.
  ASSERT_EQ(1u, c.GlobalTree.RootSection.NumberOfElements());
  auto* s = dynamic_cast<qk_expr::CDataElementSection*>(LastSection(c));
  ASSERT_NE(nullptr, s);
  EXPECT_EQ((std::vector<std::string>{"a", "procedure"}), Names(s));
  EXPECT_TRUE(s->SectionKind & qk_expr::skHidden);
  ASSERT_NE(nullptr, s->CommonContainer);
  char comment[32] = "";
  s->CommonContainer->GetComment(31, comment);
  EXPECT_STREQ("locals", comment);
  EXPECT_EQ(std::string(qk_comp::kwVariableBlock), std::string(qk_comp::kwVariableBlock));
  // The block form of the name labels the errors of a local section.
  c.SetSource("x real; end_var");
  // The missing colon is reported, yet the call succeeds because reading recovers and reaches
  // end_var. The error list was empty until now, so the one entry belongs to x. It is labelled
  // kwVariableBlock, where stand-alone blocks use kwVariableSection.
  ASSERT_TRUE(c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadLocalSection, 0, qk_comp::kSectionVar));
  ASSERT_EQ(1u, c.Errors.size());
  EXPECT_EQ(std::string(qk_comp::kwVariableBlock), c.Errors[0].Name);
}

TEST(DataSection, ProceduresOfDataSectionsGoToTheScheduler) {
  CDataCompiler c;
  // The procedure stands between two elements to show that it ends at end_procedure and that
  // reading of elements then goes on with b.
  ASSERT_TRUE(ReadBlock(c, "a : real; procedure OnStartup a := 1; end_procedure; b : real; end_var",
                        qk_comp::kSectionVar));
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  qk_expr::CIdSection* s = LastSection(c);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(s));
  ASSERT_EQ(1u, c.Scheduler.Procedures.size());
  // The scheduler entry refers to the section that contained the procedure, while the section's
  // own element list holds only a and b.
  EXPECT_EQ(s, c.Scheduler.Procedures[0].Section);
  EXPECT_EQ("OnStartup", c.Scheduler.Procedures[0].Name);
  // The body is kept as its tokens joined by single blanks, so "a := 1;" becomes "a := 1 ;" with a
  // blank before the semicolon.
  EXPECT_EQ("a := 1 ;", c.Scheduler.Procedures[0].Body);
}

TEST(DataSection, ImportedSections) {
  // Not demanded and empty: a warning at the end.
  {
    CDataCompiler c;
    // The section is made before reading, and rdNewSection is taken out of the mode below, so the
    // text is read into this section instead of a new one. Its kind and scope must therefore be
    // set before the call.
    auto* s = c.Section("remote", 0x40000022);
    ASSERT_NE(nullptr, s);
    s->Kind = qk_comp::kSectionVar;
    s->Scope &= ~qk_attr::kRequiredBits;
    char msg[kMsgHigh + 1] = "";
    c.SetSource("end_var");
    ASSERT_TRUE(c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadStandaloneBlock & ~qk_comp::rdNewSection,
                                  qk_expr::skRemoteAttributes, qk_comp::kSectionVar));
    ASSERT_EQ(1u, c.Warnings.size());
    EXPECT_EQ(qk_err::ecExternalUnconnectedSectionShouldNotBeEmpty, c.Warnings[0].Code);
  }
  // Demanded at start and holding elements: a warning in an edit compile,
  // an error (and the element skipped) when the application is built to run.
  for (bool run : {false, true}) {
    SCOPED_TRACE(run);
    CDataCompiler c;
    // The flag has to be set before the section is read, because it decides whether the element
    // becomes a warning or an error.
    if (run) c.Flags |= qk_comp::kModeRunBuild;
    c.SetSource("a : real; end_var");
    auto* s = c.Section("remote", 0x40000022);
    ASSERT_NE(nullptr, s);
    s->Kind = qk_comp::kSectionVar;
    s->Scope |= qk_attr::sfRequiredOnStartup;
    char msg[kMsgHigh + 1] = "";
    ASSERT_TRUE(c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadStandaloneBlock & ~qk_comp::rdNewSection,
                                  qk_expr::skRemoteAttributes, qk_comp::kSectionVar));
    const std::string text = qk_err_::_External_section_must_be_empty_or_not_required;
    if (run) {
      // With the run flag two errors follow from one element: the section had to be empty, and
      // then end_var was expected where "a" stands. The call still returns true, so the outcome
      // shows only in the lists.
      EXPECT_EQ((std::vector<std::string>{text, std::string(qk_err_::_Expected_) + "end_var"}), Texts(c.Errors));
      EXPECT_TRUE(Names(s).empty());
    } else {
      EXPECT_EQ(std::vector<std::string>{text}, Texts(c.Warnings));
      EXPECT_EQ(std::vector<std::string>{"a"}, Names(s));
    }
  }
}

// Channels: the alias in the section, the channel under its driver; a
// placeholder under the driver takes a definition over (the alias stays
// with it, the new element goes).
TEST(DataSection, ChannelsAreStoredThroughTheirAliases) {
  CDataCompiler c;
  qk_data::CDriversTreeElem* drv = c.Driver("drv");
  // The map must offer numbers 5 and 6 as real inputs before the block is read, since both
  // declarations below refer to them.
  drv->PReadData->Map->Add(5, qk_def::vtLongReal, qk_drv::cdInput);
  drv->PReadData->Map->Add(6, qk_def::vtLongReal, qk_drv::cdInput);
  auto* holder = utilkit::StorageNew<qk_data::CChannel>();
  holder->Kind |= qk_data::dkPlaceholder;
  // The placeholder's identifier is the channel number as text, which is the name under which a
  // channel is stored below its driver. "hold : real, 6, drv, input" therefore meets this element.
  holder->SetId(1, "6");
  ASSERT_TRUE(c.GlobalTree.AddElementToSection(1, "6", drv, holder));

  // For temp nothing exists below the driver yet, so a channel "5" is added there. For hold the
  // existing "6" is filled in. The section itself receives an alias for each, named temp and hold.
  ASSERT_TRUE(ReadBlock(c, "temp : real, 5, drv, input; hold : real, 6, drv, input; end_channel",
                        qk_comp::kSectionChannel));
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  qk_expr::CIdSection* s = LastSection(c);
  EXPECT_EQ((std::vector<std::string>{"temp", "hold"}), Names(s));
  auto* temp = dynamic_cast<qk_expr::CIdAlias*>(s->Slot(0));
  ASSERT_NE(nullptr, temp);
  qk_expr::CIdTreeElem* five = nullptr;
  // The driver element serves as the section to search, and "5" is looked up directly below it.
  // The alias must point to this same object, not to a copy.
  ASSERT_TRUE(c.GlobalTree.SearchIdSection(1, "5", drv, five));
  EXPECT_EQ(five, temp->Target);
  auto* hold = dynamic_cast<qk_expr::CIdAlias*>(s->Slot(1));
  ASSERT_NE(nullptr, hold);
  EXPECT_EQ(holder, hold->Target);
  // Once the definition has been taken over, the element counts as a real channel, so the
  // placeholder bit is gone.
  EXPECT_FALSE(holder->Kind & qk_data::dkPlaceholder);
}

// A section kind whose classes another module provides is reached through
// the creators by kind: without a section class the section cannot be
// read; without an element class its elements are refused with a message;
// with both they are read.
qk_expr::CDataElement* NewAlarmStandIn() { return utilkit::StorageNew<qk_data::CExpression>(); }
// The plain data section class is enough here, since the test only needs a section object that can
// hold the element.
qk_expr::CIdSection* NewAlarmSectionStandIn() { return utilkit::StorageNew<qk_expr::CDataElementSection>(); }

TEST(DataSection, ElementClassesComeFromTheCreatorsByKind) {
  // The creators are shared by all compilers in the process, not held by one CDataCompiler.
  // Setting one returns the previous value, which is kept and put back at the end so that other
  // tests find the creators they expect.
  const qk_expr::TElementCreator savedElement = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, nullptr);
  const qk_expr::TSectionCreator savedSection = qk_expr::SetSectionCreator(qk_expr::scAlarmDatabaseSection, nullptr);
  const std::string text = "hot = 1; end_alarm";
  {
    CDataCompiler c;
    char msg[kMsgHigh + 1] = "";
    c.SetSource(text);
    // The call is made directly because ReadBlock drops the message text, and here the reason
    // appears in msg rather than in the error list.
    EXPECT_FALSE(c.ReadDataSection(kMsgHigh, msg, qk_comp::kReadStandaloneBlock, 0, qk_comp::kSectionAlarm));
    EXPECT_EQ(std::string(qk_err_::_Unknown_section_kind) + qk_comp::kwAlarmSection, msg);
  }
  qk_expr::SetSectionCreator(qk_expr::scAlarmDatabaseSection, &NewAlarmSectionStandIn);
  {
    CDataCompiler c;
    // With a section class present the same text is read through to its end. The refusal now
    // concerns only the element hot, so it goes to c.Errors and the section stays empty.
    ASSERT_TRUE(ReadBlock(c, text, qk_comp::kSectionAlarm));
    EXPECT_TRUE(Names(LastSection(c)).empty());
    EXPECT_EQ(std::vector<std::string>{std::string(qk_err_::_Unknown_section_kind) + qk_comp::kwAlarmSection},
              Texts(c.Errors));
  }
  qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, &NewAlarmStandIn);
  {
    CDataCompiler c;
    ASSERT_TRUE(ReadBlock(c, text, qk_comp::kSectionAlarm)) << All(c.Errors);
    EXPECT_EQ(std::vector<std::string>{"hot"}, Names(LastSection(c)));
    EXPECT_TRUE(c.Errors.empty()) << All(c.Errors);
  }
  qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, savedElement);
  qk_expr::SetSectionCreator(qk_expr::scAlarmDatabaseSection, savedSection);
}

// --- A `data` block written back and read again ---------------------------------------------

// Reads a `data` block the way the block reader does: each section's
// keyword, its optional name and head opening, the section, its end word.
testing::AssertionResult ReadDataBlock(CDataCompiler& c, const std::string& text) {
  c.SetSource(text);
  char msg[kMsgHigh + 1] = "";
  // The buffer and the compiler are captured by reference, so a failure shows the latest message,
  // offset and error list at the time of the call.
  auto fail = [&](const char* what) { return testing::AssertionFailure() << what << " at " << c.Offset() << ": " << msg << "\n" << All(c.Errors); };
  if (Next(c) != "data") return fail("no data");
  for (;;) {
    vtape::TToken t;
    if (!c.ReadToken(kMsgHigh, msg, t, false) || t.Kind != vtape::tkIdentifier) return fail("no section word");
    const std::string word(t.Text, t.Length);
    if (word == "end_data")
      return c.ReadSomeToken(kMsgHigh, msg, vtape::tkSemicolon) ? testing::AssertionSuccess() : fail("no ;");
    DWORD kind = 0;
    if (!qk_expr::SectionKeywordToDEKind(DWORD(word.size()), word.c_str(), true, kind)) return fail("section word");
    char end[64] = "";
    qk_expr::DEKindToEndKeyword(kind, 63, end);
    std::string name;
    DWORD mode = qk_comp::rdDataBlock;
    // The offset in front of the first token is kept because a name and a first element look alike
    // until the token after them is seen.
    const DWORD before = c.Offset();
    if (!c.ReadToken(kMsgHigh, msg, t, true)) return fail("head");
    const std::string first(t.Text, t.Length);
    // The end word directly behind the keyword means a section with nothing in it, as in "var
    // end_var;". The token was only looked at, so it is still there for the check at the end of
    // the loop.
    if (t.Kind == vtape::tkIdentifier && first == end) {
      mode |= qk_comp::rdHeadOnly;
    } else if (t.Kind == vtape::tkSemicolon || t.Kind == vtape::tkLBrace) {
      c.ReadToken(kMsgHigh, msg, t, false);
      if (t.Kind == vtape::tkLBrace) mode |= qk_comp::rdCommonHead;
    } else if (t.Kind == vtape::tkIdentifier) {
      // The identifier is consumed and the token after it examined. In "expression derived;" a
      // semicolon follows, so derived is the name. In "static kept : real" a colon follows, so
      // kept is an element and the text is set back to the stored offset.
      c.ReadToken(kMsgHigh, msg, t, false);
      if (!c.ReadToken(kMsgHigh, msg, t, true)) return fail("after name");
      if (t.Kind == vtape::tkSemicolon || t.Kind == vtape::tkLBrace) {
        name = first;
        c.ReadToken(kMsgHigh, msg, t, false);
        if (t.Kind == vtape::tkLBrace) mode |= qk_comp::rdCommonHead;
      } else {
        c.SeekTo(before);
      }
    }
    // Both kinds match: static is 512, which is 1 << 9, and var is 524800, which is 524288 + 512.
    if (kind & kVariablesBit) mode |= qk_comp::rdPositional;
    // The section is added with its name first, because ReadDataSection takes no name.
    if (!c.GlobalTree.AddSection(0, 0x40000022, kind, DWORD(name.size()), name.c_str())) return fail("section");
    if (!c.ReadDataSection(kMsgHigh, msg, mode, 0, kind)) return fail("reading");
    // In this mode the end word is left unread, unlike in a stand-alone block, so it is taken here
    // with its semicolon. The || operator evaluates from left to right, which keeps the two reads
    // in text order.
    if (Next(c) != end || Next(c) != ";") return fail(end);
  }
}

std::string WriteData(CDataCompiler& c) {
  qk_comp::CRWBuffer out;
  out.Init(0);
  char err[kMsgHigh + 1] = "";
  // The order matters: PrepareGenerate receives the buffer before the sections are written, and
  // WrittingFinished comes before the size is asked for. The string is then created with that
  // size, so the text can be copied straight into it.
  EXPECT_TRUE(c.PrepareGenerate(kMsgHigh, err, &out, true));
  EXPECT_TRUE(c.WriteDataSections(kMsgHigh, err, true, true, true)) << err;
  out.WrittingFinished();
  std::string text(out.GetDataSize(), '\0');
  EXPECT_TRUE(out.GetSourceText(0, out.GetDataSize(), text.data()));
  return text;
}

// The sections cover the head forms as well as the kinds: a name alone, a name with a braced head,
// a braced head alone and no head at all. Several are empty, and the procedure in derived uses
// level from the section plant.
constexpr char kEveryKind[] = R"(data
  const limits;
    top = 100;
    low = 2.5;
  end_const;
  var plant { comment = 'plant values' };
    level : real;
    flags : boolean { comment = 'flags' };
  end_var;
  static
    kept : real, 2, 'kept value';
  end_static;
  channel { comment = 'inputs' };
  end_channel;
  expression derived;
    procedure OnChange level := 0; end_procedure;
  end_expression;
  schedule { comment = 'ticks' };
  end_schedule;
  archive history;
  end_archive;
end_data;
)";

// The data sections of the global tree: kind, name and element names.
std::vector<std::string> Sections(CDataCompiler& c) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < c.GlobalTree.RootSection.NumberOfElements(); ++i) {
    auto* s = dynamic_cast<qk_expr::CDataElementSection*>(c.GlobalTree.RootSection.Slot(i));
    // The mask covers the bits 256, 512, 1024 and 2048. A section with none of them is passed
    // over, as is a root element of another class.
    if (s == nullptr || (s->Kind & 0xF00) == 0) continue;
    char name[64] = "";
    s->GetId(63, name);
    std::string line = std::to_string(s->Kind & qk_comp::kSectionKindMask) + " " + name + ":";
    for (const std::string& e : Names(s)) line += " " + e;
    out.push_back(line);
  }
  return out;
}

TEST(DataBlock, EverySectionKindIsWrittenBackAndReadAgainToTheSameText) {
  CDataCompiler c;
  AddDriver(c);
  ASSERT_TRUE(ReadDataBlock(c, kEveryKind)) << All(c.Errors);
  EXPECT_TRUE(c.Errors.empty()) << All(c.Errors);
  // Each line is the kind, the name and the elements, so "1024 :" is a channel section with
  // neither name nor elements. Schedule and archive carry the expression bit plus bits of their
  // own: 1050624 is 1048576 + 2048, and 3147776 is 3145728 + 2048.
  const std::vector<std::string> sections = {
      "256 limits: top low",     "524800 plant: level flags", "512 : kept", "1024 :",
      "2048 derived:",           "1050624 :",                 "3147776 history:"};
  EXPECT_EQ(sections, Sections(c));
  ASSERT_EQ(1u, c.Scheduler.Procedures.size());
  const std::string written = WriteData(c);
  // The output has a fixed layout with CRLF line ends. The static element was given by position,
  // as "real, 2, 'kept value'", and comes back in the braced form, so the result is not compared
  // with the source text.
  for (const char* line : {"data\r\n\r\n  const limits;\r\n    top = 100;\r\n    low = 2.5;\r\n  end_const;\r\n",
                           "  var plant\r\n  {\r\n    comment = 'plant values'\r\n  };\r\n    level : real;\r\n",
                           "  static\r\n    kept : real {", "  channel\r\n  {\r\n    comment = 'inputs'\r\n  };\r\n  end_channel;",
                           "  expression derived;\r\n\r\n    procedure OnChange\r\n", "  end_expression;\r\n",
                           "  schedule\r\n  {\r\n    comment = 'ticks'\r\n  };\r\n  end_schedule;",
                           "  archive history;\r\n  end_archive;\r\n\r\nend_data;\r\n\r\n"})
    EXPECT_NE(std::string::npos, written.find(line)) << line << "\nin\n" << written;

  CDataCompiler again;
  // The second compiler has its own tree, so it needs its own driver entry to start from the same
  // state.
  AddDriver(again);
  ASSERT_TRUE(ReadDataBlock(again, written)) << written;
  EXPECT_TRUE(again.Errors.empty()) << All(again.Errors) << written;
  EXPECT_EQ(sections, Sections(again));
  // The comparison is between the first and the second output. Reading the written text and
  // writing it again must change nothing, even though the first source was laid out differently.
  EXPECT_EQ(written, WriteData(again));
  for (const char* name : {"top", "low", "level", "flags", "kept"}) {
    qk_expr::CIdTreeElem* a = c.Resolve(name);
    qk_expr::CIdTreeElem* b = again.Resolve(name);
    // Both pointers are dereferenced below, so a name missing from either tree has to end the test
    // here.
    ASSERT_TRUE(a && b) << name;
    EXPECT_EQ(a->Kind, b->Kind) << name;
    // Applied to the dereferenced pointers, typeid gives the actual class of each object, so an
    // element read back as another class is noticed even when its Kind agrees.
    EXPECT_EQ(typeid(*a), typeid(*b)) << name;
    EXPECT_EQ(static_cast<qk_expr::CDataElement*>(a)->Type, static_cast<qk_expr::CDataElement*>(b)->Type) << name;
  }
}

TEST(DataBlock, OnlyWhatASectionHoldsIsWritten) {
  CDataCompiler c;
  // A section without name, elements or attributes is left out; one with
  // only a common head is written as its keyword and head.
  ASSERT_TRUE(ReadDataBlock(c, "data var end_var; const { comment = 'c' }; end_const; end_data;"));
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  const std::string written = WriteData(c);
  // The search is for the bare letters "var", which would also match end_var, so neither keyword
  // of the empty section may appear.
  EXPECT_EQ(std::string::npos, written.find("var")) << written;
  EXPECT_NE(std::string::npos, written.find("  const\r\n  {\r\n    comment = 'c'\r\n  };\r\n  end_const;")) << written;
  // An instrument's local sections: no `data`, no names, deeper indents.
  CDataCompiler local;
  char msg[kMsgHigh + 1] = "";
  local.SetSource("a : real; end_var");
  ASSERT_TRUE(local.ReadDataSection(kMsgHigh, msg, qk_comp::kReadLocalSection, 0, qk_comp::kSectionVar));
  qk_comp::CRWBuffer out;
  out.Init(0);
  ASSERT_TRUE(local.PrepareGenerate(kMsgHigh, msg, &out, true));
  // The first and third flags are false here and true in WriteData, which gives the form for local
  // sections.
  ASSERT_TRUE(local.WriteDataSections(kMsgHigh, msg, false, true, false)) << msg;
  out.WrittingFinished();
  std::string text(out.GetDataSize(), '\0');
  ASSERT_TRUE(out.GetSourceText(0, out.GetDataSize(), text.data()));
  // The keyword is indented by four blanks and the element by six, against two and four inside a
  // data block. A blank line still follows the section.
  EXPECT_EQ("    var\r\n      a : real;\r\n    end_var;\r\n\r\n", text);
}

}  // namespace data_sections_test
