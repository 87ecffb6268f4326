// Describing data elements: the declaration written back as source text
// reads back to the same element, and the per-attribute descriptions an
// inspector receives carry the findings, choices and edit flags.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "element_fixture.h"
#include "expression_constants.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_desc/enumerators.h"

namespace describe_test {

using qk::DWORD;
using qk_test::CTestValueElement;

// Handed to ReadSelf with source that starts at the type, such as "real;", and not at the
// element's name. Text() does write the name, so the round-trip test has to cut "name : " off
// before reading the text back.
constexpr DWORD kDeclTypeHead = 1u << 6;
constexpr DWORD kDeclVariable = 1u << 9;
// Source text in one line: a brace block.
constexpr DWORD kOneLineBlock = (1u << 3) | (1u << 4);

// Each test gets its own compiler with a section "Plant". Elements are made by NewElement, filled
// by Read from source text, and then either written back by Text or described to a
// CRecordingEnumerator. Scope and server entries live in the section, so elements of one test
// share them.
class Describe : public ::testing::Test {
 protected:
  Describe() { section_ = compiler_.Section("Plant"); }

  // The kind is ORed in, which keeps any kind bits the compiler's Element() has set. The edit flag
  // and edit data are needed by the describing tests: with rtfEdit cleared, DescribeAttributes
  // returns 0 and reports nothing.
  CTestValueElement* NewElement(const std::string& name, DWORD kind) {
    CTestValueElement* e = compiler_.Element(section_, name.c_str(), 0);
    e->Kind |= kind;
    e->RTFlags |= qk_expr::rtfEdit;
    e->CreateEditData();
    return e;
  }
  // Errors and msg_ are cleared before reading, so a later check of compiler_.Errors covers this
  // read and whatever follows it, but no earlier one. The limit 255 leaves room for the terminator
  // in the 256 bytes of msg_.
  bool Read(CTestValueElement* e, const std::string& source) {
    compiler_.SetSource(source);
    compiler_.Errors.clear();
    msg_[0] = '\0';
    return e->ReadSelf(255, msg_, kDeclTypeHead);
  }
  static std::string Text(CTestValueElement* e) {
    static char text[8192];
    // The buffer is static and still holds the previous text, so it is primed with "x". If
    // ToString wrote nothing, or appended instead of starting at the front, the result would begin
    // with "x" and the callers' comparisons would fail. The std::string returned is a copy, so the
    // next call may reuse the buffer.
    text[0] = 'x';
    text[1] = '\0';
    e->ToString(8191, text, kOneLineBlock);
    return text;
  }

  qk_test::CExpressionConstants<qk_test::CElementCompiler> compiler_;
  qk_expr::CDataElementSection* section_ = nullptr;
  char msg_[256] = "";
};

// Records what an inspector would receive.
class CRecordingEnumerator : public qk_desc::CElementEnumerator {
 public:
  struct TItem {
    DWORD Attribute;
    DWORD Flags;
    std::string Name, Value, Hint;
  };
  std::vector<TItem> Items;
  void Attribute(DWORD attribute, DWORD flags, const char* keyword, const char* value, const char*, DWORD,
                 qk_desc::TSyntaxToken, std::uint64_t, qk_desc::TExclusiveAttributes, const char* hint) override {
    // A null pointer becomes an empty string, because constructing std::string from null is
    // undefined. Tests therefore cannot tell a missing value from an empty one.
    Items.push_back({attribute, flags, keyword ? keyword : "", value ? value : "", hint ? hint : ""});
  }
  // Returns the first match only, so entries of a list attribute, which share one number, have to
  // be reached through Items by index. The pointer goes into the vector and is invalid once
  // another item is recorded.
  const TItem* Find(DWORD attribute) const {
    for (const auto& i : Items)
      if (i.Attribute == attribute) return &i;
    return nullptr;
  }
};

// Two generations of written text are compared, not the text with the case's body, so a body may
// list its attributes in another order than the writer does. For the second case the elements are
// "e1" and "e1b": "e1 : " is cut from the first text, the rest is read into e1b, and e1b must
// write "e1b : " followed by that same rest.
TEST_F(Describe, DeclarationReadsBackToTheSameElement) {
  const char* cases[] = {
      "real",
      "real {comment = 'tank''s level'}",
      "integer {hi_limit = 90 + 5; lo_range = -1}",
      "real {comment = 'c'; backuped = default; modulo_arithmetic = true; mask = '0.0'}",
      "boolean {backuped = false; user0 = 'u' + 'v'; user1 = 'w'}",
      "real {dead_band = 0.5; lo_limit = 1; hi_range = 100}",
      "real {comment = 'c'; color = 255, 0, 0}",
      "buffer {buffer_type = integer; buffer_length = 4 * 4}",
  };
  int n = 0;
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    const std::string name = "e" + std::to_string(n++);
    CTestValueElement* first = NewElement(name, kDeclVariable);
    ASSERT_TRUE(Read(first, std::string(body) + ";")) << msg_;
    const std::string text = Text(first);
    const std::string head = name + " : ";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    // The written declaration, read into a second element, is written the same.
    CTestValueElement* second = NewElement(name + "b", kDeclVariable);
    ASSERT_TRUE(Read(second, text.substr(head.size()) + ";")) << msg_ << " in " << text;
    EXPECT_TRUE(compiler_.Errors.empty());
    EXPECT_EQ(Text(second), name + "b : " + text.substr(head.size()));
    EXPECT_EQ(second->Type, first->Type);
    // rtfTextReader is masked on both sides, so a difference in that bit alone does not fail the
    // comparison.
    EXPECT_EQ(second->RTFlags & ~qk_expr::rtfTextReader, first->RTFlags & ~qk_expr::rtfTextReader);
  }
  // A constant without an initial value writes its name and type.
  CTestValueElement* constant = NewElement("limit", qk_expr::dkConst);
  ASSERT_TRUE(Read(constant, "integer;")) << msg_;
  EXPECT_EQ(Text(constant), "limit : integer");
  // Attributes are written in their own order, not the reader's.
  CTestValueElement* e = NewElement("order", kDeclVariable);
  ASSERT_TRUE(Read(e, "real { hi_limit = 2; comment = 'x' };")) << msg_;
  EXPECT_EQ(Text(e), "order : real {comment = 'x'; hi_limit = 2}");
}

TEST_F(Describe, InspectorReceivesFindingsChoicesAndEditFlags) {
  constexpr DWORD kName = 1u << 5, kText = 1u << 7, kEditInfo = 1u << 8, kNotGiven = 1u << 9,
                  kGiven = 1u << 11, kSectionLevel = 1u << 18, kBits19And20 = (1u << 19) | (1u << 20);
  CTestValueElement* e = NewElement("level", kDeclVariable);
  ASSERT_TRUE(Read(e, "real { comment = 'c'; mask = '0.0'; hi_limit = 7 };")) << msg_;
  CRecordingEnumerator r;
  // Given and not-given attributes are requested together, so the flags on each item have to tell
  // them apart: comment comes back with kGiven alone, user1 with kNotGiven and an empty value.
  e->DescribeAttributes(kName | kText | kEditInfo | kNotGiven | kGiven | kBits19And20, &r);
  const auto* comment = r.Find(28);
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Name, "comment");
  EXPECT_EQ(comment->Value, "'c'");
  EXPECT_TRUE(comment->Flags & kGiven);
  EXPECT_FALSE(comment->Flags & kNotGiven);
  const auto* user1 = r.Find(141);
  ASSERT_NE(user1, nullptr);
  EXPECT_TRUE(user1->Flags & kNotGiven);
  EXPECT_FALSE(user1->Flags & kGiven);
  EXPECT_EQ(user1->Value, "");
  // Limits are hidden from lists; the source text still carries them.
  EXPECT_EQ(r.Find(46), nullptr);
  // Without the not-given bit, only what was written is described.
  CRecordingEnumerator given;
  e->DescribeAttributes(kName | kText | kGiven | kBits19And20, &given);
  EXPECT_NE(given.Find(40), nullptr);
  EXPECT_EQ(given.Find(141), nullptr);
  // Outside edit mode nothing is described.
  CRecordingEnumerator none;
  e->RTFlags &= ~qk_expr::rtfEdit;
  EXPECT_EQ(e->DescribeAttributes(kName | kText | kGiven, &none), 0u);
  EXPECT_TRUE(none.Items.empty());
  // Put back because the scope checks below describe the same element again.
  e->RTFlags |= qk_expr::rtfEdit;

  // The scope's choices: five while the element's data flow is on.
  for (bool flowOn : {false, true}) {
    SCOPED_TRACE(flowOn);
    e->StateFlags = flowOn ? (e->StateFlags | qk_expr::sfDataFlowOn) : (e->StateFlags & ~qk_expr::sfDataFlowOn);
    CRecordingEnumerator s;
    // The scope was not written in this test, hence kNotGiven in the request. The choices arrive
    // in the hint, joined by ";". With the flow on, the expected string is cut at its last ";",
    // which drops synchronized_shared_remotely and leaves imported_remotely at the end.
    e->DescribeAttribute(7, kEditInfo | kNotGiven | kSectionLevel | kBits19And20, &s);
    ASSERT_EQ(s.Items.size(), 1u);
    const std::string all =
        "private;shared_locally;shared_remotely;imported_locally;imported_remotely;synchronized_shared_remotely";
    EXPECT_EQ(s.Items[0].Hint, flowOn ? all.substr(0, all.rfind(';')) : all);
  }
  // The type is edited through the head, not in place.
  EXPECT_EQ(e->GetAttributeEditInfo(25, 0), 1u << 25);
  EXPECT_EQ(e->GetAttributeEditInfo(28, 0), 0u);
  // With bit 12 in the request, the type's answer no longer carries bit 25.
  EXPECT_EQ(e->GetAttributeEditInfo(25, 1u << 12), 0u);
}

TEST_F(Describe, CopyTakesTheGivenAttributes) {
  CTestValueElement* from = NewElement("from", kDeclVariable);
  ASSERT_TRUE(Read(from, "real { comment = 'c'; mask = '0.0'; hi_limit = 7; modulo_arithmetic = true };")) << msg_;
  CTestValueElement* to = NewElement("to", kDeclVariable);
  ASSERT_TRUE(Read(to, "real { user0 = 'kept' };")) << msg_;
  // Starts as true, so the false expected at the end must have been written by CopyAttributes.
  bool rebuild = true;
  ASSERT_EQ(to->CopyAttributes(from, rebuild), 0u) << (compiler_.Errors.empty() ? "" : compiler_.Errors[0].Text);
  EXPECT_TRUE(compiler_.Errors.empty());
  // Names stay the target's; limits are hidden from lists and not copied.
  EXPECT_EQ(Text(to), "to : real {comment = 'c'; mask = '0.0'; modulo_arithmetic = true; user0 = 'kept'}");
  EXPECT_EQ(to->HiLimit, nullptr);
  EXPECT_FALSE(to->RTFlags & qk_expr::rtfTextReader);
  // A source that describes nothing has no block to copy.
  CTestValueElement* bare = NewElement("bare", kDeclVariable);
  bare->RTFlags &= ~qk_expr::rtfEdit;
  EXPECT_EQ(to->CopyAttributes(bare, rebuild), 0xE1201000u);
  EXPECT_FALSE(rebuild);
  bare->RTFlags |= qk_expr::rtfEdit;  // its edit data is freed with it
}

// Scope is assigned directly, without going through the reader. A scope of 0 yields no text and a
// return of 0, unless bit 24 is passed; then it yields "private", marked as the default.
TEST_F(Describe, SectionWordsAreDescribedFromTheSection) {
  constexpr DWORD kPrivateDefault = 1u << 24;
  CTestValueElement* e = NewElement("level", kDeclVariable);
  const struct {
    DWORD attribute;
    DWORD scope;
    DWORD flags;
    const char* text;  // nullptr: nothing described
    bool isDefault;
  } cases[] = {
      {7, 0, 0, nullptr, false},
      {7, 0, kPrivateDefault, "private", true},
      {8, qk_attr::sfScopeExtra1, 0, "shared_locally", false},
      {8, qk_attr::sfScopeExtra1 | qk_attr::sfScopeExtra2, 0, "shared_remotely", false},
      {10, 0, 0, nullptr, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.attribute);
    section_->Scope = k.scope;
    char text[512] = "";
    // Reset for each case, since a call that describes nothing is expected to leave the text empty
    // and the flag false.
    bool isDefault = false;
    const DWORD wrote = e->DescribeAttributeData(k.attribute, k.flags, nullptr, isDefault, 511, text);
    EXPECT_EQ(wrote != 0, k.text != nullptr);
    EXPECT_STREQ(text, k.text ? k.text : "");
    EXPECT_EQ(isDefault, k.isDefault);
  }
  // A shared scope reads the same as the section's own scope writer.
  section_->Scope = qk_attr::sfScopeShared;
  char expected[512] = "";
  qk_expr::CIdTreeElem::ScopeAttributeToString(section_->Scope, 0, true, 511, expected);
  char text[512] = "";
  bool isDefault = false;
  ASSERT_NE(e->DescribeAttributeData(7, 0, nullptr, isDefault, 511, text), 0u);
  EXPECT_STREQ(text, expected);
  // Guards the comparison above, which would also pass if both writers produced nothing.
  EXPECT_NE(std::string(text), "");
}

// A section's server and access entries are passed one by one; the login
// password is written only into source text.
TEST_F(Describe, ListEntriesOneByOneWithPasswordsOnlyInSource) {
  constexpr DWORD kToString = 1u << 0, kName = 1u << 5, kText = 1u << 7, kGiven = 1u << 11,
                  kSectionLevel = 1u << 18, kBits19And20 = (1u << 19) | (1u << 20);
  CTestValueElement* e = NewElement("head", kDeclVariable);
  // The scope is read before the servers; a server entry read first would make the compiler assume
  // imported_remotely and add a warning.
  compiler_.SetSource("imported_remotely");
  char msg[256] = "";
  ASSERT_EQ(e->ReadAttributeData(255, msg, 7, -1, false), 1u) << msg;
  compiler_.SetSource("'10.0.0.1', 'a.qk', 'A', 'operator', 'secret', true");
  ASSERT_EQ(e->ReadAttributeData(255, msg, 12, -1, false), 1u) << msg;
  compiler_.SetSource("'10.0.0.2', 'b.qk', 'B'");
  ASSERT_EQ(e->ReadAttributeData(255, msg, 12, -1, false), 1u) << msg;
  compiler_.SetSource("deny, 'any'");
  ASSERT_EQ(e->ReadAttributeData(255, msg, 13, -1, false), 1u) << msg;
  for (bool source : {false, true}) {
    SCOPED_TRACE(source);
    CRecordingEnumerator r;
    const DWORD flags = kName | kText | kGiven | kSectionLevel | kBits19And20 | (source ? kToString : 0);
    e->DescribeAttribute(12, flags, &r);
    e->DescribeAttribute(13, flags, &r);
    ASSERT_EQ(r.Items.size(), 3u);
    // Outside source text the password's place is kept as '', so the "true" after it stays the
    // sixth value. The second entry was read without a login and is written with three values in
    // both modes.
    EXPECT_EQ(r.Items[0].Value, source ? "'10.0.0.1', 'a.qk', 'A', 'operator', 'secret', true"
                                       : "'10.0.0.1', 'a.qk', 'A', 'operator', '', true");
    EXPECT_EQ(r.Items[1].Value, "'10.0.0.2', 'b.qk', 'B'");
    EXPECT_EQ(r.Items[2].Attribute, 13u);
    EXPECT_EQ(r.Items[2].Value.rfind("deny", 0), 0u) << r.Items[2].Value;
    for (const auto& i : r.Items) EXPECT_TRUE(i.Flags & (1u << 21)) << "each one a list entry";
  }
  // The entry a remote section makes for itself is not written back.
  qk_expr::CDataElementSection* remote = compiler_.Section("Remote");
  CTestValueElement* container = compiler_.Element(remote, "c", 0);
  container->RTFlags |= qk_expr::rtfEdit;
  container->CreateEditData();
  compiler_.SetSource("imported_remotely");
  ASSERT_EQ(container->ReadAttributeData(255, msg, 7, -1, false), 1u) << msg;
  // No server was read for this section, so finishing it adds one entry. The count of 1 proves
  // that the entry exists, and so the empty description below means it was skipped, even with
  // kToString set.
  container->ReadFinished(remote, true);
  ASSERT_NE(remote->Servers, nullptr);
  EXPECT_EQ(remote->Servers->count, 1u);
  CRecordingEnumerator none;
  container->DescribeAttribute(12, kName | kText | kGiven | kSectionLevel | kBits19And20 | kToString, &none);
  EXPECT_TRUE(none.Items.empty());
}

// A common container describes what its section gives from the section.
TEST_F(Describe, ContainerTextsComeFromTheSection) {
  CTestValueElement* e = NewElement("c", kDeclVariable);
  section_->Scope = qk_attr::sfScopeShared | qk_attr::sfScopeRemote;
  // Primed with "keep" so that a call which writes nothing is noticed.
  char text[512] = "keep";
  e->SectionLevelText(7, section_, 511, text);
  char expected[512] = "";
  qk_expr::CIdTreeElem::ScopeAttributeToString(section_->Scope, 0, true, 511, expected);
  EXPECT_STREQ(text, expected);
  section_->Scope = 0;
  e->SectionLevelText(7, section_, 511, text);
  // Unlike DescribeAttributeData without bit 24, this writer gives "private" for a scope of 0.
  EXPECT_STREQ(text, "private");
  e->SectionLevelText(59, section_, 511, text);
  char seconds[64];
  // The timeout is converted to double before the division, which keeps fractions of a second:
  // 1500 would give "1.5".
  std::snprintf(seconds, sizeof seconds, "%.15g", double(e->GetInputTimeout(section_)) / 1000.0);
  EXPECT_STREQ(text, seconds);
}

// Help texts: the table's, and the alarmed elements' own database texts.
TEST_F(Describe, HelpTexts) {
  constexpr DWORD kHelp = 1u << 6, kText = 1u << 7, kNotGiven = 1u << 9, kBits = (1u << 18) | (1u << 19) | (1u << 20);
  CTestValueElement* e = NewElement("h", kDeclVariable);
  // Records the help text, which the base class ignores, then forwards the call so that Items is
  // filled as usual.
  struct CHelp : CRecordingEnumerator {
    std::vector<std::pair<DWORD, std::string>> Help;
    void Attribute(DWORD attribute, DWORD flags, const char* keyword, const char* value, const char* help, DWORD w,
                   qk_desc::TSyntaxToken t, std::uint64_t a, qk_desc::TExclusiveAttributes x, const char* hint) override {
      Help.push_back({attribute, help ? help : ""});
      CRecordingEnumerator::Attribute(attribute, flags, keyword, value, help, w, t, a, x, hint);
    }
  } help;
  e->DescribeAttribute(28, kHelp | kText | kNotGiven | kBits, &help);
  ASSERT_EQ(help.Help.size(), 1u);
  EXPECT_EQ(help.Help[0].second, std::string(qk_attr::GetAttributeHelp(28)));
  // The check above only shows agreement with the table; this one fixes the text itself, so a
  // changed table entry fails as well.
  EXPECT_EQ(help.Help[0].second, "Komentář"_cz);
}

}  // namespace describe_test
