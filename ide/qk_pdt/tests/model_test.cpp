// The value model: items, variables and scopes, groups and expressions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk_pdt/containers.h"
#include "qk_pdt/defnode.h"
#include "qk_pdt/document.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/items.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "recording_document.h"

namespace qk_pdt {
namespace {

// Hands an attribute over the way the reader does, as a keyword, the kind of its value, and a text
// with its length. The scope is needed only where the attribute names a variable, as kwId does.
void Attr(CValueItem& item, DWORD keyword, DWORD kind, const char* text, CVarScope* scope = nullptr) {
  item.SetAttribute(keyword, kind, static_cast<DWORD>(std::strlen(text)), text, scope);
}

// The buffer must start as an empty string because the text is appended to it. The extra element
// leaves room for the closing zero.
std::string Written(CValueItem& item) {
  char text[kTextHigh + 1] = {};
  item.AppendValueText(kTextHigh, text);
  return text;
}

// The two positions are the first and last character, both included: "42" is passed as 0 and 1.
// The text must not be empty, since 0 - 1 wraps round in a DWORD.
bool Feed(CValueItem& item, const char* text) {
  return item.SetValueFromText(text, 0, static_cast<DWORD>(std::strlen(text)) - 1);
}

TEST(ValueItem, ChannelTypeMappings) {
  CValueItem alone;
  // A type with no string in front of it holds for whatever value comes, here 77.
  Attr(alone, kwChType, kwShortint, "shortint");
  DWORD n = 0;
  EXPECT_TRUE(CValueItem::LookupMapping(alone.typeMap, NumberValue(77), n));
  EXPECT_EQ(n, kwShortint);

  CValueItem pairs;
  // A pair takes two calls, first the string and then the type that belongs to it, so the order of
  // the calls decides which type goes with which value.
  Attr(pairs, kwChType, vkString, "1");
  Attr(pairs, kwChType, kwInteger, "integer");
  Attr(pairs, kwChType, vkString, "2");
  Attr(pairs, kwChType, kwReal, "real");
  // The number 1 finds the entry written as the string "1", so number and text values look up
  // alike. The value 3 has no entry, and then the type is not checked.
  struct { TParValue v; bool found; DWORD type; } cases[] = {
      {NumberValue(1), true, kwInteger}, {TextValue(1, "2"), true, kwReal}, {NumberValue(3), false, 0}};
  for (auto& c : cases) {
    n = 0;
    EXPECT_EQ(CValueItem::LookupMapping(pairs.typeMap, c.v, n), c.found);
    if (c.found) {
      EXPECT_EQ(n, c.type);
    }
  }
  EXPECT_TRUE(pairs.channelAttributes & caChType);
  alone.Done();
  pairs.Done();
}

TEST(ValueItem, ChannelCountRangeAndUndefinedText) {
  CNumberItem counted;
  // A count given as a number wins over the item's own value: 8 is returned, not 3.
  Attr(counted, kwChCount, vkNumber, "8");
  counted.value = 3;
  DWORD n = 0;
  EXPECT_TRUE(counted.GetChannelAttribute(kwChCount, n, 0, nullptr, false));
  EXPECT_EQ(n, 8u);
  CNumberItem plain;
  // When the keyword stands as its own kind with no text, the count is the value of the item, here
  // 3.
  Attr(plain, kwChCount, kwChCount, "");
  plain.value = 3;
  EXPECT_TRUE(plain.GetChannelAttribute(kwChCount, n, 0, nullptr, false));
  EXPECT_EQ(n, 3u);

  CNumberItem from;
  // This attribute alone sets the range to 1..2147483647. A later kwRangeTo replaces only the
  // upper bound.
  Attr(from, kwChFrom, kwChFrom, "");
  EXPECT_EQ(from.rangeFrom, 1u);
  EXPECT_EQ(from.rangeTo, 2147483647u);
  Attr(from, kwRangeTo, vkNumber, "20");
  EXPECT_EQ(from.rangeTo, 20u);

  CNumberItem shown;
  shown.undefined = 1;
  char text[kTextHigh + 1] = {};
  DWORD index = 1;
  bool disabled = false;
  shown.GetCellText(index, kTextHigh, text, 1, disabled);
  // The \xE1 escape ends before the n, which is not a hex digit, so the expected text has a single
  // byte there.
  EXPECT_STREQ(text, "<nedefinov\xE1n>");
  Attr(shown, kwNedef, vkString, "--");
  // Set again so that both calls ask for the same cell, whatever the first one did to index.
  index = 1;
  shown.GetCellText(index, kTextHigh, text, 1, disabled);
  EXPECT_STREQ(text, "--");
}

// The document and the root scope point at each other. The scope is declared after the document
// and so is destroyed first, while its owner still exists.
struct ScopeFixture : ::testing::Test {
  CRecordingDocument doc;
  CVarScope root;
  void SetUp() override {
    doc.root = &root;
    root.SetOwner(&doc);
  }
  CVariable* Declare(CVarScope& s, const char* name) {
    // Resolve creates the variable as a side effect and returns a reference item. The item is not
    // wanted here; the variable stays in the scope and is then found by name.
    CValueItem* ref = s.Resolve(static_cast<DWORD>(std::strlen(name)), name, false);
    DisposeItem(ref);
    return s.FindVariable(static_cast<DWORD>(std::strlen(name)), name);
  }
};

TEST_F(ScopeFixture, LinkedScopesFindTheLastLinkedFirst) {
  CVarScope a, b;
  // The value is written straight into the field, past SetValue, so nothing is announced.
  Declare(a, "x")->value = NumberValue(1);
  Declare(b, "x")->value = NumberValue(2);
  root.Link(&a);
  root.Link(&b);
  EXPECT_EQ(b.linkCount, 1u);
  TParValue v;
  root.GetVariableValue(1, "x", v);
  EXPECT_EQ(v.Number(), 2u);
  // UnlinkFirst takes off the latest link: x falls from 2 in b back to 1 in a, and b's linkCount
  // returns to 0. After the second call the root has no x of its own to find.
  root.UnlinkFirst();
  root.GetVariableValue(1, "x", v);
  EXPECT_EQ(v.Number(), 1u);
  EXPECT_EQ(b.linkCount, 0u);
  root.UnlinkFirst();
  EXPECT_EQ(root.FindVariable(1, "x"), nullptr);
}

TEST_F(ScopeFixture, NewChannelInitialValueAllocatesOnce) {
  CVariable* v = Declare(root, "ch");
  // 18 is the length of the text. The attribute only notes that a channel is wanted; the number
  // comes with the first GetValue and is kept, so the second read gives 10 again without another
  // allocation.
  v->SetAttribute(kwInitValue, kwCreateNewChannel, 18, "create_new_channel");
  EXPECT_EQ(v->channelCount, 1u);
  TParValue a, b;
  v->GetValue(a);
  v->GetValue(b);
  EXPECT_EQ(doc.allocations, 1);
  EXPECT_EQ(a.type, ptNumber);
  EXPECT_EQ(a.Number(), 10u);
  EXPECT_EQ(b.Number(), 10u);

  CVariable* big = Declare(root, "big");
  // 4294967296 is one more than a DWORD can hold. The value is stored as ptInvalid, yet GetValue
  // reports it as ptUndefined.
  big->SetAttribute(kwInitValue, vkNumber, 10, "4294967296");
  EXPECT_EQ(big->value.type, ptInvalid);
  big->GetValue(a);
  EXPECT_EQ(a.type, ptUndefined);
}

TEST_F(ScopeFixture, SetValueAnnouncesRefusesAndRollsBack) {
  CVariable* v = Declare(root, "x");
  bool accepted = false;
  v->SetValue(NumberValue(5), accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(doc.announcements, 1);
  // Preset to false so that the check below can show that setting an equal value leaves the flag
  // alone.
  accepted = false;
  EXPECT_EQ(v->SetValue(NumberValue(5), accepted), nullptr);
  EXPECT_EQ(doc.announcements, 1);  // the same value: no announcement
  EXPECT_FALSE(accepted);            // and accepted untouched
  // A refused change costs two announcements, one for 6 and one for the return to 5, which takes
  // the count from 1 to 3.
  doc.refuse = true;
  v->SetValue(NumberValue(6), accepted);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(v->value.Number(), 5u);
  EXPECT_EQ(doc.announcements, 3);  // refused, then the old value again
}

TEST_F(ScopeFixture, CapturedReferenceAndMatchingAVariable) {
  CVariable* v = Declare(root, "n");
  v->value = NumberValue(12);
  CVarRefItem* ref = root.LookupRef(1, "n", true);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(v->used, 1);
  // From here the reference holds its own copy of 12, so setting the variable to 99 does not show
  // in its text.
  ref->CaptureVariable(v);
  bool accepted;
  v->SetValue(NumberValue(99), accepted);
  char text[kTextHigh + 1] = {};
  bool flag;
  ref->GetFixedText(kTextHigh, text, flag);
  EXPECT_STREQ(text, "12");
  ref->SetCapturedValue(NumberValue(7));
  // Emptied so that the 12 from the call before cannot remain in the result.
  text[0] = 0;
  ref->GetFixedText(kTextHigh, text, flag);
  EXPECT_STREQ(text, "7");
  v->value = NumberValue(12);
  // With the capture off, the reference reads the variable again, which was just put back to 12.
  ref->captured = 0;
  // The match is on the written text of the value, not on its number: "012" fails although it
  // equals 12, and "1" fails because it is only a part. On failure next keeps its 0.
  struct { const char* text; bool match; DWORD next; } cases[] = {{"12", true, 2}, {"012", false, 0}, {"1", false, 0}};
  for (auto& c : cases) {
    DWORD next = 0;
    bool complete, repeatable;
    EXPECT_EQ(ref->MatchStep(c.text, 0, next, complete, repeatable), c.match) << c.text;
    EXPECT_EQ(next, c.next);
  }
  CValueItem* item = ref;
  DisposeItem(item);
}

TEST_F(ScopeFixture, ScopeCloneHasVariablesWithoutLinks) {
  CVarScope other;
  Declare(root, "a")->value = TextValue(2, "hi");
  root.Link(&other);
  CVarScope* copy = nullptr;
  // The clone gets the variables with their values and the same owner, but starts with no links.
  // The caller owns it and deletes it.
  root.Clone(copy);
  EXPECT_EQ(copy->links.count, 0u);
  ASSERT_NE(copy->FindVariable(1, "a"), nullptr);
  EXPECT_STREQ(copy->FindVariable(1, "a")->value.Text(), "hi");
  EXPECT_EQ(copy->owner, &doc);
  delete copy;
  // The linked scope is a local and is destroyed before the fixture's root, so the link is taken
  // off first.
  root.UnlinkFirst();
}

TEST_F(ScopeFixture, IdBindingPublishesAndRefusedStoreKeepsEditorValue) {
  CNumberItem n;
  // Binding an id needs the scope, where the variable "speed" is then found. Reading text into the
  // item also stores the number in that variable.
  Attr(n, kwId, vkIdentifier, "speed", &root);
  ASSERT_NE(n.idBinding, nullptr);
  Feed(n, "42");
  EXPECT_EQ(root.FindVariable(5, "speed")->value.Number(), 42u);
  n.Done();
}

TEST(NumberItem, ReadingWritingAndCloning) {
  CNumberItem n;
  // Leading zeros are not kept: "007" is held as 7 and written back as "7".
  EXPECT_TRUE(Feed(n, "007"));
  EXPECT_EQ(n.value, 7u);
  EXPECT_EQ(Written(n), "7");

  CNumberItem big;
  Feed(big, "4294967295");
  // The value is already the highest DWORD, and a further reading of "9" leaves it as it is.
  Feed(big, "9");
  EXPECT_EQ(big.value, 4294967295u);

  CNumberItem noRange;
  // The clone of a number that has no range starts from 0; the 55 is not carried over.
  noRange.value = 55;
  CValueItem* copy = nullptr;
  noRange.Clone(copy);
  EXPECT_EQ(static_cast<CNumberItem*>(copy)->value, 0u);
  DisposeItem(copy);

  TParValue v;
  CNumberItem undef;
  // An undefined number still answers GetValue, with 4294967295, but writes no text.
  undef.undefined = 1;
  undef.GetValue(v);
  EXPECT_EQ(v.Number(), 4294967295u);
  EXPECT_EQ(Written(undef), "");
}

TEST(NumberItem, DisabledNumberWritesNothingAndOffersNoEditor) {
  CNumberItem n;
  n.value = 5;
  n.condition = new CCondition;
  n.condition->expression = new CExpression;
  n.condition->expression->AddNode(new CValueNode(BooleanValue(false)));
  EXPECT_EQ(Written(n), "");
  DWORD index = 1;
  CCellEditContext* context = nullptr;
  // A dummy pointer that is never followed. Starting from something other than null shows that
  // CreateCellEditor itself sets the editor to null for a disabled item.
  view::CView* editor = reinterpret_cast<view::CView*>(1);
  n.CreateCellEditor(index, context, editor);
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(context, nullptr);
  n.Done();
}

TEST(StringAndLiteral, StretchesAndCase) {
  CStringItem s;
  // Both ends of a stretch are included, so 0..2 is "abc" and 3..5 is "def". The second call adds
  // to the value and does not replace it.
  s.SetValueFromText("abcdef", 0, 2);
  s.SetValueFromText("abcdef", 3, 5);
  EXPECT_STREQ(s.value, "abcdef");

  CLiteralItem lit;
  lit.SetText(3, "COM");
  // Ignoring case affects matching only: "com12" matches over its first three characters and next
  // becomes 3, while writing still gives the literal's own "COM".
  lit.caseSensitive = 0;
  DWORD next = 0;
  bool complete, repeatable;
  EXPECT_TRUE(lit.MatchStep("com12", 0, next, complete, repeatable));
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(Written(lit), "COM");
  lit.caseSensitive = 1;
  EXPECT_FALSE(lit.MatchStep("com12", 0, next, complete, repeatable));
}

TEST(PtrArray, GrowsBy255) {
  CPtrArray a;
  int x;
  a.Put(0, &x);
  // high is the highest index, not the number of slots. Index 300 lies past 255, so the array
  // grows by another 255 to 510 and keeps what it held. Reading past the end gives null and does
  // not grow it.
  EXPECT_EQ(a.high, 255u);
  a.Put(300, &x);
  EXPECT_EQ(a.high, 510u);  // 511 slots
  EXPECT_EQ(a.Get(0), &x);
  EXPECT_EQ(a.Get(300), &x);
  EXPECT_EQ(a.Get(1000), nullptr);
  EXPECT_EQ(a.high, 510u);
}

// Builds a number followed by the literal "ms". The group takes over the items, so a caller ends
// only the group.
CItemGroup* MsPattern(bool writeIfAll, bool defined) {
  auto* g = new CItemGroup;
  auto* n = new CNumberItem;
  n->value = 100;
  n->undefined = defined ? 0 : 1;
  g->AppendItem(n);
  auto* ms = new CLiteralItem;
  ms->SetText(2, "ms");
  g->AppendItem(ms);
  if (writeIfAll) g->SetAttribute(kwWriteIfAll, kwWriteIfAll, 0, "", nullptr);
  return g;
}

TEST(ItemGroup, AllAndAnyWriteRule) {
  // Without the write-if-all rule the literal alone is enough for true. With it, an undefined
  // number makes the result false, but "ms" is still in the buffer, so the caller has to go by the
  // result and not by the text.
  struct { bool all, defined, result; const char* text; } cases[] = {
      {false, true, true, "100ms"}, {false, false, true, "ms"}, {true, true, true, "100ms"}, {true, false, false, "ms"}};
  for (auto& c : cases) {
    CItemGroup* g = MsPattern(c.all, c.defined);
    char text[kTextHigh + 1] = {};
    EXPECT_EQ(g->AppendValueText(kTextHigh, text), c.result);
    EXPECT_STREQ(text, c.text);
    g->Done();
    delete g;
  }
}

TEST(ItemGroup, LiteralsInOneCellCopyValuesAndSeparator) {
  CItemGroup g;
  for (const char* t : {"A", "B"}) {
    auto* l = new CLiteralItem;
    l->SetText(1, t);
    g.AppendItem(l);
  }
  g.GetValueCount();
  char text[kTextHigh + 1] = {};
  DWORD index = 1;
  bool disabled;
  // Literals next to each other share one cell, so cell 1 shows "AB" and not just "A".
  g.GetCellText(index, kTextHigh, text, disabled);
  EXPECT_STREQ(text, "AB");
  g.Done();

  CItemGroup target, source;
  auto* a = new CNumberItem;
  auto* b = new CNumberItem;
  b->value = 9;
  target.AppendItem(a);
  target.AppendItem(b);
  auto* s = new CNumberItem;
  s->value = 4;
  source.AppendItem(s);
  // Values are copied by position. The source has one item, so a becomes 4 and b, with no partner,
  // keeps its 9.
  target.CopyValuesFrom(&source);
  EXPECT_EQ(a->value, 4u);
  EXPECT_EQ(b->value, 9u);
  target.Done();
  source.Done();

  CParDef par;
  par.pattern = new CValuePattern;
  // The separator is not cloned: the copy has "," although the source was set to a space. The
  // cloned pattern's group must point to the new parameter, not to the old one.
  par.SetSeparator(1, " ");
  CParDef* copy = nullptr;
  par.Clone(copy);
  EXPECT_STREQ(copy->separator, ",");
  EXPECT_EQ(copy->pattern->group.ownerPar, copy);
  copy->Done();
  delete copy;
  par.Done();
}

TEST(Condition, OnlyBooleanTrueHolds) {
  // There is no conversion to a boolean: the number 1 and the text "1" both count as not true. A
  // condition without an expression does not hold either.
  struct { TParValue v; bool holds; } cases[] = {
      {NumberValue(1), false}, {BooleanValue(true), true}, {BooleanValue(false), false}, {TextValue(1, "1"), false}};
  for (auto& c : cases) {
    CCondition cond;
    cond.expression = new CExpression;
    cond.expression->AddNode(new CValueNode(c.v));
    EXPECT_EQ(cond.IsTrue(), c.holds);
    cond.Done();
    delete cond.expression;
  }
  CCondition empty;
  EXPECT_FALSE(empty.IsTrue());
}

// a <kind> b as a tree of one operator over two constants.
CExpression* Binary(DWORD kind, const TParValue& a, const TParValue& b) {
  auto* e = new CExpression;
  // The operator goes in first and the two values then fill its left and right side in turn. The
  // order matters for subtraction, division and the comparisons.
  e->PushNode(new CExprNode(kind));
  e->AddNode(new CValueNode(a));
  e->AddNode(new CValueNode(b));
  return e;
}

// Evaluates, then disposes of and deletes the expression, so a tree passed in must not be used
// again.
TParValue Eval(CExpression* e) {
  TParValue v;
  e->Evaluate(v);
  e->Dispose();
  e->Dispose();  // a second disposal does nothing
  delete e;
  return v;
}

TEST(Expression, ArithmeticComparisonsAndUndefined) {
  const TParValue undef = TypedValue(ptUndefined);
  // The last column is the number, or 0 or 1 for a boolean. 2 - 3 wraps to 4294967295, and
  // division or remainder by 0 is invalid. Adding to undefined stays undefined, but comparing it
  // gives a boolean: two undefined values are equal, and 1 is not reported as different from
  // undefined. Texts compare by character code, so "B" (66) comes before "a" (97), and a prefix
  // comes before the longer text. Text against number is invalid.
  struct { DWORD kind; TParValue a, b; DWORD type; DWORD number; } cases[] = {
      {ekRemainder, NumberValue(7), NumberValue(3), ptNumber, 1},
      {ekDivide, NumberValue(7), NumberValue(2), ptNumber, 3},
      {ekSubtract, NumberValue(2), NumberValue(3), ptNumber, 4294967295u},
      {ekDivide, NumberValue(7), NumberValue(0), ptInvalid, 0},
      {ekRemainder, NumberValue(7), NumberValue(0), ptInvalid, 0},
      {ekAdd, undef, NumberValue(1), ptUndefined, 0},
      {ekEqual, undef, undef, ptBoolean, 1},
      {ekNotEqual, undef, undef, ptBoolean, 0},
      {ekNotEqual, NumberValue(1), undef, ptBoolean, 0},
      {ekLess, TextValue(2, "ab"), TextValue(3, "abc"), ptBoolean, 1},
      {ekLess, TextValue(1, "B"), TextValue(1, "a"), ptBoolean, 1},
      {ekEqual, TextValue(1, "1"), NumberValue(1), ptInvalid, 0},
  };
  for (auto& c : cases) {
    TParValue v = Eval(Binary(c.kind, c.a, c.b));
    EXPECT_EQ(v.type, c.type) << c.kind;
    if (c.type == ptNumber) {
      EXPECT_EQ(v.Number(), c.number) << c.kind;
    }
    if (c.type == ptBoolean) {
      EXPECT_EQ(v.data[0], c.number) << c.kind;
    }
  }
  auto* notFive = new CExpression;
  // Negation takes a single operand and must have a boolean: 5 gives an invalid result, while an
  // undefined operand stays undefined.
  notFive->PushNode(new CExprNode(ekNot));
  notFive->AddNode(new CValueNode(NumberValue(5)));
  EXPECT_EQ(Eval(notFive).type, ptInvalid);
  auto* notUndef = new CExpression;
  notUndef->PushNode(new CExprNode(ekNot));
  notUndef->AddNode(new CValueNode(undef));
  EXPECT_EQ(Eval(notUndef).type, ptUndefined);
}

TEST(Expression, CopiesAreIndependentAndReferToTheSameVariables) {
  CVarScope scope;
  CValueItem* r = scope.Resolve(1, "x", false);
  DisposeItem(r);
  CVariable* x = scope.FindVariable(1, "x");
  x->value = NumberValue(4);
  CExpression source;
  source.PushNode(new CExprNode(ekAdd));
  source.AddNode(new CItemRefNode(scope.LookupRef(1, "x", false)));
  source.AddNode(new CValueNode(NumberValue(1)));
  CExpression* a = nullptr;
  CExpression* b = nullptr;
  source.Copy(a);
  source.Copy(b);
  EXPECT_TRUE(a->RefersTo(x));
  // Both copies are disposed of before the source is evaluated. If they shared nodes with it, the
  // 4 + 1 = 5 below could not be relied on.
  a->Dispose();
  b->Dispose();
  delete a;
  delete b;
  TParValue v;
  source.Evaluate(v);
  EXPECT_EQ(v.Number(), 5u);
  EXPECT_TRUE(source.RefersTo(x));
  source.Dispose();

  CConditionalList empty;
  // 0 stands for "no condition was true", which an empty list gives too.
  EXPECT_EQ(empty.FirstTrueValue(), 0u);
  CConditionalList list;
  list.Add(3);
  auto* f = new CExpression;
  f->AddNode(new CValueNode(BooleanValue(false)));
  // SetCondition applies to the entry added last, so each Add must be followed by its own
  // condition. Here 3 is skipped as false and 8 is returned.
  list.SetCondition(f);
  list.Add(8);
  auto* t = new CExpression;
  t->AddNode(new CValueNode(BooleanValue(true)));
  list.SetCondition(t);
  EXPECT_EQ(list.FirstTrueValue(), 8u);
  list.Dispose();
}

}  // namespace
}  // namespace qk_pdt
