// Names: conflicts with the words of both languages and with other
// identifiers, qualified sections sharing names, mask searches, elements
// made by kind through the creators, and names added by program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_engine.h"
#include "qk_err/messages.h"
#include "qk_expr/factory.h"
#include "qk_expr/messages.h"

namespace {

using qk_expr_test::AddReal;
using qk_expr_test::CExprEngine;
using qk_expr_test::CTestElement;
using qk_expr_test::kConstant;
using qk_expr_test::kScalar;
using qk_expr_test::kVariable;
using qk::DWORD;

// The message of a new-name check, empty when there is no conflict.
std::string Conflict(CExprEngine& e, qk_expr::CIdSection* s, const std::string& name,
                     qk_expr::CIdTreeElem* newElement = nullptr) {
  char msg[256] = {};
  const bool c = e.CheckNewIdConflictSection(sizeof msg - 1, msg, s, DWORD(name.size() - 1), name.c_str(), newElement);
  return c ? std::string(msg) : std::string();
}

TEST(ExprNames, WordsOfBothLanguagesAndThis) {
  CExprEngine e;
  qk_expr::CIdSection* s = e.GlobalTree.AddSection(0, 0x20, 0, 0, "");
  e.GlobalTree.SetSection(s);
  const std::string function = qk_expr_::_Identifier_function_conflict;
  const std::string procedure = qk_expr_::_Identifier_procedure_conflict;
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"sin", function},   {"round2", function}, {"last_error", function}, {"and", function},
      {"xor", function},   {"not", function},    {"true", function},       {"false", function},
      {"this", function},  {"while", procedure}, {"end_procedure", procedure}, {"return", procedure},
      {"Sin", ""},         {"x", ""},            {"ends", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Conflict(e, s, c.name), c.message) << c.name;
}

TEST(ExprNames, RedefinitionsAndQualifiedSections) {
  CExprEngine e;
  qk_expr::CIdSection* plain = e.GlobalTree.AddSection(0, 0x20, 0, 0, "");
  qk_expr::CIdSection* q1 = e.GlobalTree.AddSection(0, 0x21, 0, 1, "q1");
  qk_expr::CIdSection* q2 = e.GlobalTree.AddSection(0, 0x21, 0, 1, "q2");
  AddReal(e, plain, "u", kScalar | kVariable, {1});
  CTestElement* shared = AddReal(e, q1, "v", kScalar | kVariable, {1});

  EXPECT_EQ(Conflict(e, plain, "u"), std::string(qk_err_::_Identifier_redefined));
  EXPECT_EQ(Conflict(e, q1, "u"),
            std::string(qk_expr_::_Qualified_identifier_conflicts_with_unqualified) + "u");
  EXPECT_EQ(Conflict(e, plain, "v"),
            std::string(qk_expr_::_Unqualified_identifier_conflicts_with_qualified) + "q1.v");
  EXPECT_EQ(Conflict(e, q1, "v"), std::string(qk_err_::_Element_name_redefined));
  EXPECT_EQ(Conflict(e, plain, "sec"), "");

  // The same name in another qualified section is allowed; both are then
  // known by their qualified names.
  auto* fresh = utilkit::StorageNew<CTestElement>();
  EXPECT_EQ(Conflict(e, q2, "v", fresh), "");
  EXPECT_NE(fresh->Kind & qk_expr::kKindQualifiedName, 0u);
  EXPECT_NE(shared->Kind & qk_expr::kKindQualifiedName, 0u);
  fresh->Done();
  rtbase::StorageFree(fresh);

  // A section name is no data element.
  EXPECT_EQ(Conflict(e, plain, "q1"), std::string(qk_expr_::_Identifier_conflict_with_not_dataelement));

  // Qualified checks split the name; an unknown section gives no conflict.
  char msg[256] = {};
  EXPECT_TRUE(e.CheckIdConflict(sizeof msg - 1, msg, 3, "q1.v"));
  EXPECT_STREQ(msg, qk_err_::_Element_name_redefined);
  EXPECT_FALSE(e.CheckNewIdConflict(sizeof msg - 1, msg, 5, "none.v", nullptr));

  // In a local frame only the frame's own names count.
  qk_expr::CStackFrame frame;
  frame.Init(qk_expr::itkInstrument, &e);
  qk_expr::CIdSection* loc = frame.Identifiers.AddSection(0, 0x20, 0, 2, "loc");
  frame.Identifiers.SetSection(loc);
  auto* local = utilkit::StorageNew<CTestElement>();
  local->SetId(1, "lv");
  ASSERT_TRUE(frame.Identifiers.AddElementToSection(1, "lv", loc, local));
  e.PushStackFrame(&frame, false);
  EXPECT_EQ(Conflict(e, nullptr, "lv"), std::string(qk_expr_::_Identifier_const_var_conflict));
  EXPECT_EQ(Conflict(e, nullptr, "u"), "");
  e.PopStackFrame();
  frame.DeallocateData();
}

TEST(ExprNames, MaskSearches) {
  CExprEngine e;
  // A section of variables (its Kind carries the variable bit).
  qk_expr::CIdSection* s = e.GlobalTree.AddSection(0, 0x21, kVariable, 2, "sec");
  AddReal(e, s, "temp1", kScalar | kVariable, {1});
  AddReal(e, s, "temp2", kScalar | kVariable, {1});
  AddReal(e, s, "Temp3", kScalar | kVariable, {1});
  AddReal(e, s, "tempArr", qk_expr::dkArray | kVariable, {1, 2});
  AddReal(e, s, "tempSys", kScalar | kVariable | qk_expr::dkSystem, {1});
  const auto names = [&](bool arrays, const char* mask) {
    std::vector<std::string> out;
    qk_expr::TDEParseData pd;
    qk_expr::CIdTreeElem* el = nullptr;
    const DWORD high = DWORD(std::string(mask).size());
    bool more = arrays ? e.GetFirstMaskArray(pd, high, mask, el) : e.GetFirstMaskVariable(pd, high, mask, el);
    for (; more; more = e.GetNextMaskElement(pd, high, mask, el)) out.push_back(el->GetId2().Text);
    return out;
  };
  EXPECT_EQ(names(false, "temp?"), (std::vector<std::string>{"temp1", "temp2"}));
  EXPECT_EQ(names(false, "*3"), (std::vector<std::string>{"Temp3"}));
  EXPECT_EQ(names(true, "temp*"), (std::vector<std::string>{"tempArr"}));
  EXPECT_TRUE(names(false, "x*").empty());
}

// Sections and elements by kind through the engine while a frame is
// pushed: the scope chooses the tree, the kind mask's bit 5 only tests
// Kind, so the callers that list the application's elements of one kind
// get the global tree's, and the frame's callers the frame's; the next
// calls go on in the tree the first chose.
TEST(ExprNames, SearchesByKindDuringAPushedFrameWalkTheTreesOfTheirScope) {
  CExprEngine e;
  qk_expr::CIdSection* g1 = e.GlobalTree.AddSection(0, 0x21, kVariable, 2, "g1");
  qk_expr::CIdSection* g2 = e.GlobalTree.AddSection(0, 0x21, kVariable, 2, "g2");
  qk_expr::CIdSection* gc = e.GlobalTree.AddSection(0, 0x21, kConstant, 2, "gc");
  AddReal(e, g1, "a", kScalar | kVariable, {1});
  AddReal(e, g2, "b", kScalar | kVariable, {1});
  AddReal(e, g2, "k", kScalar | kConstant, {1});
  AddReal(e, gc, "c", kScalar | kConstant, {1});
  qk_expr::CStackFrame frame;
  frame.Init(qk_expr::itkInstrument, &e);
  qk_expr::CIdSection* loc = frame.Identifiers.AddSection(0, 0x21, kVariable, 3, "loc");
  frame.Identifiers.SetSection(loc);
  auto* local = utilkit::StorageNew<CTestElement>();
  local->Kind |= kScalar | kVariable;
  local->SetId(1, "lv");
  ASSERT_TRUE(frame.Identifiers.AddElementToSection(1, "lv", loc, local));
  e.PushStackFrame(&frame, false);

  using qk_expr::skFilterByKind;
  using qk_expr::skMember;
  using qk_expr::ssFrames;
  using qk_expr::ssGlobalTree;
  const auto sections = [&](qk_expr::TSearchScope scope, DWORD mask) {
    std::vector<std::string> out;
    qk_expr::TSectionParseData pd;
    qk_expr::CIdSection* s = nullptr;
    for (bool more = e.GetFirstSectionOfKind(pd, scope, mask, kVariable, 0, 0, s); more;
         more = e.GetNextSectionOfKind(pd, s))
      out.push_back(s->GetId2().Text);
    return out;
  };
  const auto elements = [&](qk_expr::TSearchScope scope, DWORD mask) {
    std::vector<std::string> out;
    qk_expr::TDEParseData pd;
    qk_expr::CIdTreeElem* el = nullptr;
    for (bool more = e.GetFirstElementOfKind(pd, scope, mask, kVariable, 0, 0, el); more;
         more = e.GetNextElementOfKind(pd, el))
      out.push_back(el->GetId2().Text);
    return out;
  };
  using TNames = std::vector<std::string>;
  EXPECT_EQ(sections(ssGlobalTree, skFilterByKind), (TNames{"g1", "g2"}));
  EXPECT_EQ(sections(ssGlobalTree, skMember), (TNames{"g1", "g2", "gc"}));
  EXPECT_EQ(sections(ssFrames, skFilterByKind), TNames{"loc"});
  EXPECT_EQ(elements(ssGlobalTree, skFilterByKind), (TNames{"a", "b"}));
  EXPECT_EQ(elements(ssGlobalTree, skMember), (TNames{"a", "b", "k", "c"}));
  EXPECT_EQ(elements(ssFrames, skFilterByKind), TNames{"lv"});

  // Searches by name: the global tree alone, or the frames from the top
  // down (the global frame last).
  qk_expr::CIdTreeElem* found = nullptr;
  EXPECT_FALSE(e.SearchIdOfKind(ssGlobalTree, skFilterByKind, kVariable, 0, 0, 1, "lv", found));
  EXPECT_TRUE(e.SearchIdOfKind(ssFrames, skFilterByKind, kVariable, 0, 0, 1, "lv", found));
  EXPECT_TRUE(e.SearchIdOfKind(ssGlobalTree, skFilterByKind, kVariable, 0, 0, 0, "a", found));
  EXPECT_TRUE(e.SearchIdOfKind(ssFrames, skFilterByKind, kVariable, 0, 0, 0, "a", found));
  EXPECT_FALSE(e.SearchIdOfKind(ssGlobalTree, skFilterByKind, kVariable, 0, 0, 0, "k", found));
  qk_expr::CIdSection* section = nullptr;
  EXPECT_TRUE(e.SearchSectionOfKind(ssGlobalTree, skMember, 0, 0, 0, 1, "gc", section));
  EXPECT_EQ(section, gc);
  EXPECT_FALSE(e.SearchSectionOfKind(ssGlobalTree, skMember, 0, 0, 0, 2, "loc", section));
  EXPECT_TRUE(e.SearchSectionOfKind(ssFrames, skMember, 0, 0, 0, 2, "loc", section));
  EXPECT_EQ(section, loc);

  // A cursor no first has set walks nothing.
  qk_expr::TSectionParseData none;
  qk_expr::CIdSection* s = nullptr;
  EXPECT_FALSE(e.GetNextSectionOfKind(none, s));
  e.PopStackFrame();
  // Without a local frame the top frame is the global one.
  EXPECT_EQ(sections(ssFrames, skFilterByKind), (TNames{"g1", "g2"}));
  frame.DeallocateData();
}

CTestElement* NewTestElement() { return utilkit::StorageNew<CTestElement>(); }

// Creators of the tests for the classes the data element modules provide.
struct TCreators {
  qk_expr::TElementCreator saved[3];
  TCreators() {
    saved[0] = qk_expr::SetElementCreator(qk_expr::dcConstant, [] { return (qk_expr::CDataElement*)NewTestElement(); });
    saved[1] = qk_expr::SetElementCreator(qk_expr::dcVariable, [] { return (qk_expr::CDataElement*)NewTestElement(); });
    saved[2] = qk_expr::SetElementCreator(qk_expr::dcChannel, nullptr);
  }
  ~TCreators() {
    qk_expr::SetElementCreator(qk_expr::dcConstant, saved[0]);
    qk_expr::SetElementCreator(qk_expr::dcVariable, saved[1]);
    qk_expr::SetElementCreator(qk_expr::dcChannel, saved[2]);
  }
};

TEST(ExprNames, ElementsByKindAndAddedByProgram) {
  TCreators creators;
  CExprEngine e;
  qk_expr::CDataElement* el = nullptr;
  EXPECT_FALSE(e.CreateElement(0, 0, 0x1000, false, el));  // no class
  EXPECT_FALSE(e.CreateElement(0, 0, 0x400, false, el));   // a class no module provides
  EXPECT_EQ(el, nullptr);
  ASSERT_TRUE(e.CreateElement(0, 0, 0x80200, true, el));
  EXPECT_NE(el->Kind & qk_expr::dkArray, 0u);
  EXPECT_NE(el->RTFlags & qk_expr::rtfEdit, 0u);
  el->Done();
  rtbase::StorageFree(el);

  qk_expr::CIdSection* section = nullptr;
  ASSERT_TRUE(e.CreateSection(0, 0, 0x800, section));  // the base class needs no creator
  EXPECT_NE(section->Kind & qk_expr::dkReadableOnDemand, 0u);
  section->Done();
  rtbase::StorageFree(section);

  qk_expr::CIdSection* s = e.GlobalTree.AddSection(0, 0x20, 0, 0, "");
  e.GlobalTree.SetSection(s);
  char msg[256] = {};
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, 5);
  const DWORD h = e.AddVarInternal(sizeof msg - 1, msg, 1, "vv", v, false, false);
  EXPECT_NE(h, qk_expr::kNoHandle) << msg;
  EXPECT_EQ(e.AddVarInternal(sizeof msg - 1, msg, 1, "vv", v, false, false), qk_expr::kNoHandle);
  EXPECT_STREQ(msg, qk_err_::_Identifier_redefined);
  EXPECT_NE(e.AddConstInternal(sizeof msg - 1, msg, 1, "pi", v, true), qk_expr::kNoHandle);
  EXPECT_EQ(e.AddConstInternal(sizeof msg - 1, msg, 2, "sin", v, true), qk_expr::kNoHandle);
  qk_expr::CIdTreeElem* found = nullptr;
  ASSERT_TRUE(e.SearchId(1, "pi", found));
  EXPECT_EQ(static_cast<qk_expr::CDataElement*>(found)->InitValue.LongReal, 5);

  const DWORD counter = e.StepUniqueCounter;
  const qk_def::CUTC u1 = e.GetCurrentStepUniqueUTC();
  const qk_def::CUTC u2 = e.GetCurrentStepUniqueUTC();
  EXPECT_EQ(u1.JulianDate, u2.JulianDate);
  EXPECT_EQ(u1.Sequence, counter);
  EXPECT_EQ(u2.Sequence, counter + 1);

  e.DisposeAllData();
  EXPECT_FALSE(e.SearchId(1, "pi", found));
}

}  // namespace
