// Expressions over data elements: shapes and indexes, attributes, whole
// arrays and references in up to three name parts as call arguments, folding of sums in a run-time engine, element
// reads inside nested evaluations, and frames that start again.
#include <gtest/gtest.h>

#include <string>

#include "expr_engine.h"
#include "qk_err/messages.h"
#include "qk_expr/messages.h"

namespace {

using qk_expr_test::AddReal;
using qk_expr_test::CExprEngine;
using qk_expr_test::CTestElement;
using qk_expr_test::kConstant;
using qk_expr_test::kScalar;
using qk_expr_test::kVariable;
using qk::DWORD;

// A module of the import block: an element of the block's section (its
// kind has bit 3) that is a section itself.
qk_expr::CIdSection* AddImportedModule(qk_expr::CExpressionEngine& e, const std::string& name) {
  // Kind 8 is the bit 3 that marks the import block. The 6 is the index of the last character of
  // "imports", not its length.
  qk_expr::CIdSection* imports = e.GlobalTree.AddSection(0, 8, 0, 6, "imports");
  auto* module = utilkit::StorageNew<qk_expr::CIdSection>();
  // The name must not be empty: size() - 1 would wrap to a huge index.
  module->SetId(DWORD(name.size() - 1), name.c_str());
  e.GlobalTree.AddElementToSection(DWORD(name.size() - 1), name.c_str(), imports, module);
  return module;
}

// Names and values shared by the tests below. The elements belong to the engine's tree; the
// fixture only keeps pointers to them, which are good as long as e lives.
struct TFixture {
  CExprEngine e;
  qk_expr::CIdSection* s;
  CTestElement *a, *b, *c, *x, *arr, *k;
  explicit TFixture(bool runTime) : e(runTime) {
    s = e.GlobalTree.AddSection(0, 0x20, 0, 2, "sec");
    a = AddReal(e, s, "a", kScalar | kVariable, {1});
    b = AddReal(e, s, "b", kScalar | kVariable, {2});
    c = AddReal(e, s, "c", kScalar | kVariable, {3});
    x = AddReal(e, s, "x", kScalar | kVariable, {4});
    k = AddReal(e, s, "k", kScalar | kConstant, {10});
    // The array starts at index 1, so arr[1] is 5, arr[2] is 6, arr[3] is 7, and index 0 is out of
    // range.
    arr = AddReal(e, s, "arr", qk_expr::dkArray | kVariable, {5, 6, 7}, 1);
  }
};

TEST(ExprElements, ReadAndRebuilt) {
  // Rebuilding keeps only the parentheses that the tree needs: (a - b) - c loses them, a - (b - c)
  // does not. A run-time engine also folds: in a + b + 1 + c + 2 the constants gather into a
  // leading 3 and the variables follow in reverse order, a - 1 becomes the sum a + -1, and the
  // constant k with value 10 turns k * 2 into 20.
  const struct {
    const char* text;
    bool runTime;
    std::string expected;
    bool ok;
  } cases[] = {
      {"a + b * c", false, "a + b * c", true},
      {"(a + b) * c", false, "( a + b ) * c", true},
      {"a - (b - c)", false, "a - ( b - c )", true},
      {"(a - b) - c", false, "a - b - c", true},
      {"-a * b", false, "-a * b", true},
      {"arr[a + 1] + loindex(arr) + hiindex(arr)", false, "arr[a + 1] + loindex(arr )" " + hiindex(arr )", true},
      {"2 * 3 + x", true, "6 + x", true},
      {"a + b + 1 + c + 2", true, "3 + c + b + a", true},
      {"a + b + c", true, "c + b + a", true},
      {"a - 1", true, "a + -1", true},
      {"k * 2 + a", true, "20 + a", true},
      {"arr[1]:value_real * 2", false, "arr[1]:value_real * 2", true},
      {"a:nonsense", false, std::string(qk_err_::_Unknown_attribute_name), false},
      {"arr + 1", false, std::string(qk_err_::_Expected_LSquareBracket), false},
      {"a[1]", false, std::string(qk_expr_::_Index_not_allowed), false},
      {"arr[1", false, std::string(qk_err_::_Expected_RSquareBracket), false},
      {"loindex(a)", false, std::string(qk_expr_::_Expected_array), false},
      {"mod.inst.proc(1)", false, std::string(qk_expr_::_Call_to_undefined_module), false},
      {"sec.", false, std::string(qk_err_::_Expected_identifier_or_number), false},
  };
  for (const auto& c : cases) {
    // Each case gets its own engine, because the run-time flag is set in the constructor.
    TFixture f(c.runTime);
    std::string msg;
    qk_expr::TExprTreeRecord* t = f.e.Read(c.text, msg);
    EXPECT_EQ(t != nullptr, c.ok) << c.text << ": " << msg;
    // For a refused text the expected string is the message, for an accepted one the rebuilt
    // expression.
    EXPECT_EQ(t != nullptr ? f.e.Rebuilt(t) : msg, c.expected) << c.text;
    f.e.FreeExpression(t);
  }
}

// A call through the name of a module that the import block holds reaches
// the instrument with the module's handle. A section of the tree, even the
// import block's own, is no module.
TEST(ExprElements, ACallThroughAModuleThatTheImportBlockHolds) {
  TFixture f(false);
  f.e.Procs["proc"] = {qk_def::vtLongReal, [](auto&, qk_def::TValue&) { return true; }};
  qk_expr::CIdSection* mod = AddImportedModule(f.e, "mod");
  // RemappedOwner starts as kNoHandle, so the comparison below proves something only if the module
  // got a real handle when it was added to the tree.
  ASSERT_NE(mod->Handle, qk_expr::kNoHandle);
  std::string msg;
  qk_expr::TExprTreeRecord* t = f.e.Read("mod.inst.proc(1)", msg);
  EXPECT_NE(t, nullptr) << msg;
  EXPECT_EQ(f.e.RemappedOwner, mod->Handle);
  f.e.FreeExpression(t);
  // Both names can be found in the global tree, so finding a section is not enough: "sec" lies
  // outside the import block and "imports" is the block itself.
  for (const char* call : {"sec.inst.proc(1)", "imports.inst.proc(1)"}) {
    EXPECT_EQ(f.e.Read(call, msg), nullptr) << call;
    EXPECT_EQ(msg, std::string(qk_expr_::_Call_to_undefined_module)) << call;
  }
}

// Indexes and call arguments nest trees inside trees: their depth counts
// with the outer tree's.
TEST(ExprElements, DeeplyNestedIndexesAndCallsAreRefused) {
  std::string indexes, calls;
  for (int i = 0; i < 100000; ++i) {
    indexes += "arr[";
    calls += "f(";
  }
  // The brackets are balanced, so the refusal comes from the depth and not from a missing closing
  // bracket, which has a message of its own.
  indexes += "1" + std::string(100000, ']');
  calls += "1" + std::string(100000, ')');
  // The third text puts one chain of 600 additions inside an index and another behind it, so that
  // the depth of the inner tree and that of the outer one meet in a single read.
  std::string chained = "1";
  for (int i = 0; i < 600; ++i) chained += "+1";
  const std::string twoChains = "arr[" + chained + "] + " + chained;
  for (const std::string& text : {indexes, calls, twoChains}) {
    TFixture f(false);
    f.e.Procs["f"] = {qk_def::vtLongReal, [](auto&, qk_def::TValue&) { return true; }};
    std::string msg;
    EXPECT_EQ(f.e.Read(text, msg), nullptr);
    EXPECT_EQ(msg, std::string(qk_expr_::_Syntax_error_in_expression));
    // The count must be back at zero after a refusal too, or the next read on this engine would
    // start with part of its depth used up.
    EXPECT_EQ(f.e.ReadNesting, 0u);
  }
}

TEST(ExprElements, ValuesAndDependencies) {
  TFixture f(false);
  std::string msg;
  // With a at 1 and the array running from 1 to 3, this is 6 * 10 + 1 + 3 = 64.
  qk_expr::TExprTreeRecord* t = f.e.Read("arr[2] * 10 + a + hiindex(arr)", msg);
  ASSERT_NE(t, nullptr) << msg;
  qk_def::TValue v{};
  f.e.EvaluateExpression(t, qk_def::vtUnknown, v, nullptr, nullptr);
  ASSERT_EQ(v.Type, DWORD(qk_def::vtLongReal));
  EXPECT_EQ(v.LongReal, 6 * 10 + 1 + 3);
  DWORD info = 0;
  f.e.GetExpressionInfo(t, info, nullptr);
  EXPECT_EQ(info & 0x10000u, 0u);  // variables change while the application runs
  EXPECT_FALSE(f.e.IsConstantExpression(t));
  f.e.FreeExpression(t);
}

// The three arguments take three forms: the bare array name goes as the whole array, arr[1] as a
// data element with its index kept as a tree of its own, and a + 1 as an expression.
TEST(ExprElements, WholeArrayOnlyForOwnCalls) {
  TFixture f(false);
  int calls = 0;
  f.e.Procs["sum"] = {qk_def::vtLongReal, [&](auto&, qk_def::TValue& r) {
                        ++calls;
                        qk_def::SetValueLongReal(&r, 0);
                        return true;
                      }};
  f.e.SetText("sum(arr, arr[1], a + 1)");
  char msg[256] = {};
  // ReadExpression is called directly, without the InitializeExpression that Read adds, so the
  // checks see the tree just as the reader built it.
  qk_expr::TExprTreeRecord* t = f.e.ReadExpression(sizeof msg - 1, msg, qk_def::vtUnknown);
  ASSERT_NE(t, nullptr) << msg;
  ASSERT_EQ(t->Kind, DWORD(qk_expr::etCall));
  auto* args = reinterpret_cast<qk_expr::TParameterArray>(t->W[4]);
  // The same number means two things here: Word(t, 4) is the argument count, while t->W[4] above
  // holds the pointer to the argument array.
  ASSERT_EQ(qk_expr::Word(t, 4), 3u);
  EXPECT_EQ(args[0].Flag, qk_expr::pfArray);
  EXPECT_EQ(args[1].Flag, qk_expr::pfDataElement);
  EXPECT_NE(args[1].IndexExpression, nullptr);
  EXPECT_EQ(args[2].Flag, qk_expr::pfExpression);
  char text[256] = {};
  f.e.RebuildExpression(t, sizeof text - 1, text);
  EXPECT_STREQ(text, "sum( arr, arr[1], a + 1 )");
  f.e.FreeExpression(t);

  // A module call refuses a whole array.
  AddImportedModule(f.e, "mod");
  // The procedure "sum" is still registered and took the whole array a moment ago, so it is the
  // module prefix that makes the difference.
  f.e.SetText("mod.inst.sum(arr)");
  t = f.e.ReadExpression(sizeof msg - 1, msg, qk_def::vtUnknown);
  EXPECT_EQ(t, nullptr);
  EXPECT_STREQ(msg, qk_err_::_ArrayParameterNoAllowed);
}

// An argument given with "&" names its data element in up to three parts
// joined with ".", each after the first an identifier or a number; a
// fourth part, or a part of another kind, ends the call with its message.
TEST(ExprElements, AReferenceArgumentNamesItsElementInUpToThreeParts) {
  // The first part must be an identifier, so &1 is refused, yet a number may follow a dot, as in
  // mod.sec.7. After the third part only a comma or a closing parenthesis may come, which is why a
  // fourth part gets that message.
  const struct {
    const char* text;
    const char* element;  // the argument's element, or null when refused
    std::string message;
  } cases[] = {
      {"f(&a)", "a", ""},
      {"f(&sec.b)", "sec.b", ""},
      {"f(&mod.sec.c)", "mod.sec.c", ""},
      {"f(&mod.sec.7)", "mod.sec.7", ""},
      {"f(&mod.sec.c.d)", nullptr, qk_err_::_Expected_comma_or_rparenthesis},
      {"f(&sec.+)", nullptr, qk_err_::_Expected_identifier_or_number},
      {"f(&1)", nullptr, qk_err_::_Expected_identifier},
  };
  for (const auto& c : cases) {
    TFixture f(false);
    f.e.Procs["f"] = {qk_def::vtLongReal, [](auto&, qk_def::TValue&) { return true; }};
    // The dots are part of these names: the test engine's IdentifyDataElement looks up the joined
    // text as one name, so an element must be stored under the full "mod.sec.c" to be found.
    CTestElement* named[] = {AddReal(f.e, f.s, "sec.b", kScalar | kVariable, {1}),
                             AddReal(f.e, f.s, "mod.sec.c", kScalar | kVariable, {2}),
                             AddReal(f.e, f.s, "mod.sec.7", kScalar | kVariable, {3})};
    (void)named;
    f.e.SetText(c.text);
    char msg[256] = {};
    qk_expr::TExprTreeRecord* t = f.e.ReadExpression(sizeof msg - 1, msg, qk_def::vtUnknown);
    // A null element marks a text that must be refused. There is then no tree to inspect or free,
    // so the loop goes on after checking the message.
    if (c.element == nullptr) {
      EXPECT_EQ(t, nullptr) << c.text;
      EXPECT_EQ(std::string(msg), c.message) << c.text;
      continue;
    }
    ASSERT_NE(t, nullptr) << c.text << ": " << msg;
    ASSERT_EQ(qk_expr::Word(t, 4), 1u) << c.text;
    const auto* args = reinterpret_cast<qk_expr::TParameterArray>(t->W[4]);
    EXPECT_EQ(args[0].Flag, qk_expr::pfRefDataElement) << c.text;
    char id[64] = {};
    ASSERT_NE(args[0].DataElement, nullptr) << c.text;
    args[0].DataElement->GetId(sizeof id - 1, id);
    EXPECT_STREQ(id, c.element) << c.text;
    f.e.FreeExpression(t);
  }
}

TEST(ExprElements, RunTimeEngineRegistersExternalCalls) {
  TFixture f(true);
  // The test engine answers IsInstrumentExternal with this flag. It must be set before the read,
  // since the call is registered while the text is read.
  f.e.ExternalInstruments = true;
  f.e.SetText("inst.proc(a, 'x', 2 * 3)");
  char msg[256] = {};
  qk_expr::TExprTreeRecord* t = f.e.ReadExpression(sizeof msg - 1, msg, qk_def::vtUnknown);
  ASSERT_NE(t, nullptr) << msg;
  // The element, the folded string constant and the folded number.
  EXPECT_EQ(f.e.Registered, (std::vector<std::string>{"proc#RsR"}));
  auto* args = reinterpret_cast<qk_expr::TParameterArray>(t->W[4]);
  EXPECT_EQ(args[1].Flag, qk_expr::pfConstant);
  EXPECT_EQ(args[2].Flag, qk_expr::pfConstant);
  f.e.FreeExpression(t);
}

// An element read that fails three calls deep (expression, procedure,
// expression, element) fails only the innermost evaluation.
TEST(ExprElements, FailingReadInsideNestedEvaluation) {
  TFixture f(false);
  std::string msg;
  // a is a variable, so the index 1 + 10 = 11 is found to be outside 1 to 3 only at evaluation,
  // and the read itself succeeds.
  qk_expr::TExprTreeRecord* inner = f.e.Read("arr[a + 10]", msg);
  ASSERT_NE(inner, nullptr) << msg;
  DWORD innerType = 0;
  // The procedure notes how the inner evaluation ended and still returns 2, so the outer
  // expression gives 2 + 1 = 3. It uses the inner tree, which must therefore stay allocated until
  // the outer evaluation is over.
  f.e.Procs["g"] = {qk_def::vtLongReal, [&](auto&, qk_def::TValue& r) {
                      qk_def::TValue v{};
                      f.e.EvaluateExpression(inner, qk_def::vtUnknown, v, nullptr, nullptr);
                      innerType = v.Type;
                      qk_def::SetValueLongReal(&r, 2);
                      return true;
                    }};
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* outer = f.e.Read("g() + a", msg);
  ASSERT_NE(outer, nullptr) << msg;
  f.e.EvaluateExpression(outer, qk_def::vtUnknown, v, nullptr, nullptr);
  EXPECT_EQ(innerType, DWORD(qk_def::vtNotAValue));
  ASSERT_EQ(v.Type, DWORD(qk_def::vtLongReal));
  EXPECT_EQ(v.LongReal, 3);
  // With the flag or the exception pointer left set, the engine would still look busy with an
  // evaluation that has ended.
  EXPECT_EQ(f.e.Flags & qk_expr::efEvaluating, 0u);
  EXPECT_EQ(f.e.PEvaluateException, nullptr);
  f.e.FreeExpression(outer);
  f.e.FreeExpression(inner);
}

TEST(ExprElements, FramesStartAgainWhenActivated) {
  CExprEngine e(true);
  qk_expr::CStackFrame frame;
  frame.Init(qk_expr::itkProcedure, &e);
  qk_expr::CIdSection* s = frame.Identifiers.AddSection(0, 0x20, 0, 2, "loc");
  auto* el = utilkit::StorageNew<CTestElement>();
  el->Kind = kScalar | kVariable | qk_expr::dkVar;
  el->Type = qk_def::vtLongReal;
  qk_def::SetValueLongReal(&el->InitValue, 7);
  el->Values.resize(1);
  // The current value differs from the initial 7, so the check after the push shows that
  // activation overwrote it.
  qk_def::SetValueLongReal(&el->Values[0], 1);
  el->SetId(1, "lv");
  ASSERT_TRUE(frame.Identifiers.AddElementToSection(1, "lv", s, el));
  auto* arr = utilkit::StorageNew<CTestElement>();
  arr->Kind = qk_expr::dkArray | kVariable | qk_expr::dkVar;
  arr->Type = qk_def::vtLongReal;
  qk_def::SetValueLongReal(&arr->InitValue, 9);
  // Three slots without values: activation has to write the initial 9 to each of them, not just to
  // the first.
  arr->Values.resize(3);
  arr->SetId(1, "la");
  ASSERT_TRUE(frame.Identifiers.AddElementToSection(1, "la", s, arr));

  e.PushStackFrame(&frame, true);
  EXPECT_EQ(e.TopFrame(), &frame);
  EXPECT_EQ(el->Values[0].LongReal, 7);
  for (const auto& v : arr->Values) EXPECT_EQ(v.LongReal, 9);
  qk_expr::CIdTreeElem* found = nullptr;
  // The engine finds the frame's local name only because the frame is on its stack; "lv" was never
  // added to the global tree.
  EXPECT_TRUE(e.SearchId(1, "lv", found));
  EXPECT_EQ(found, el);
  e.PopStackFrame();
  e.PopStackFrame();  // the global frame stays
  EXPECT_EQ(e.TopFrame(), &e.GlobalFrame);
  EXPECT_TRUE(frame.Identifiers.IdExists(1, "lv"));  // popped, not disposed
  // The frame is a local object and keeps its identifiers after the pops, so the test itself has
  // to release them.
  frame.DeallocateData();
}

}  // namespace
