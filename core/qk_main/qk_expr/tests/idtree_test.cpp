// Identifier trees: names per section, case, display and long names, long
// identifiers, aliases, order numbers, enumerations with their kind masks,
// counts, handles, the refusals of equal elements, and a seeded run of
// additions, renames and deletions against a model.
#include <gtest/gtest.h>

#include "qk/cp1250.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk_expr/idtree.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using qk_expr::CIdAlias;
using qk_expr::CIdSection;
using qk_expr::CIdTree;
using qk_expr::CIdTreeElem;

// The tree takes a name as a length and a pointer, so most calls below pair H(name) with
// name.c_str().
DWORD H(const std::string& s) { return DWORD(s.size()); }

// The new element belongs to no tree yet. Once a tree accepts it, the tests leave it to that tree;
// one that is refused or removed has to be ended by the test itself with Done and StorageFree.
CIdTreeElem* Make(const std::string& name, DWORD kind = 0, DWORD rtFlags = 0) {
  auto* e = utilkit::StorageNew<CIdTreeElem>();
  e->SetId(H(name), name.c_str());
  e->Kind = kind;
  e->RTFlags = rtFlags;
  return e;
}

// Copies the text into a string, so the result does not depend on the object that GetId2 returns.
std::string Name(CIdTreeElem* e) { return e->GetId2().Text; }

// A tree of the test compiler's global identifiers.
class IdTree : public ::testing::Test {
 protected:
  // Must be declared before tree: members are initialized in the order of their declaration, and
  // the reference below binds to a member of this object.
  qk_test::CTestCompiler compiler;
  CIdTree& tree = compiler.GlobalTree;

  // Gives nullptr when the name is already taken by another section, as the second "s" and the
  // second "a" in the tests below show.
  CIdSection* Section(const std::string& name, DWORD kind = 0, DWORD flags = 0) {
    return tree.AddSection(0, kind, flags, H(name), name.c_str());
  }
  // For names expected to be free. A refusal is recorded as a failure but does not stop the test,
  // and the element is returned all the same, then without a section.
  CIdTreeElem* Add(CIdSection* s, const std::string& name, DWORD kind = 0) {
    CIdTreeElem* e = Make(name, kind);
    EXPECT_TRUE(tree.AddElementToSection(0, nullptr, s, e)) << name;
    return e;
  }
  // With a section only that section is searched, without one the whole tree. A failed search
  // gives nullptr whatever it left in e, so callers can compare pointers directly.
  CIdTreeElem* Find(const std::string& name, CIdSection* s = nullptr) {
    CIdTreeElem* e = nullptr;
    const bool ok = s ? tree.SearchIdSection(H(name), name.c_str(), s, e) : tree.SearchId(H(name), name.c_str(), e);
    return ok ? e : nullptr;
  }
};

TEST_F(IdTree, OneNamePerSectionAndCaseCounts) {
  CIdSection* s1 = Section("s1");
  CIdSection* s2 = Section("s2");
  CIdTreeElem* x1 = Add(s1, "x");
  CIdTreeElem* x2 = Add(s2, "x");
  CIdTreeElem* tank = Add(s1, "Tank");

  EXPECT_EQ(Find("x", s1), x1);
  EXPECT_EQ(Find("x", s2), x2);
  // Two sections hold an "x", and a search without a section does not promise which one it gives,
  // so either is accepted.
  CIdTreeElem* any = Find("x");
  EXPECT_TRUE(any == x1 || any == x2);
  EXPECT_EQ(Find("Tank"), tank);
  EXPECT_EQ(Find("tank"), nullptr);
  EXPECT_TRUE(tree.IdExists(2, "s2"));
  EXPECT_EQ(tree.GetHandle(4, "Tank"), tank->Handle);
  EXPECT_EQ(tree.GetHandle(4, "TANK"), qk_expr::kNoHandle);
}

TEST_F(IdTree, EqualElementsAndAdditionsWithoutSectionAreRefused) {
  CIdSection* s = Section("s");
  Add(s, "x");
  const DWORD before = tree.count;

  // Same name and same section as the element above. The refusal must leave no trace: no section
  // in dup, and unchanged counts in both the section and the tree.
  CIdTreeElem* dup = Make("x");
  EXPECT_FALSE(tree.AddElementToSection(0, nullptr, s, dup));
  EXPECT_EQ(dup->Section, nullptr);
  EXPECT_EQ(s->NumberOfElements(), 1u);
  EXPECT_EQ(tree.count, before);
  EXPECT_EQ(tree.AddSection(0, 0, 0, 1, "s"), nullptr);  // a second section s

  // AddElement is given no section and relies on the current one; with that cleared there is
  // nowhere to put the element.
  tree.SetSection(nullptr);
  EXPECT_FALSE(tree.AddElement(0, nullptr, dup));
  EXPECT_FALSE(tree.AddElement(0, nullptr, nullptr));
  // The elements inserted successfully in InsertionsKeepOrderNumbers carry this flag too, so the
  // refusal below cannot be put down to its absence.
  dup->RTFlags = qk_expr::rtfEdit;
  EXPECT_FALSE(tree.InsertElement(nullptr, dup));
  EXPECT_EQ(tree.count, before);
  // No tree took dup, so the test still owns it. Done has to come first, while the object's
  // storage still exists.
  dup->Done();
  void* p = dup;
  rtbase::StorageFree(p);
}

TEST_F(IdTree, DisplayAndLongNames) {
  CIdSection* named = Section("s");
  CIdSection* unnamed = tree.AddSection(0, 0, 0, 0, "");
  ASSERT_NE(unnamed, nullptr);
  CIdTreeElem* x = Add(named, "x");
  CIdTreeElem* y = Add(unnamed, "y");
  // An element standing for its section has an empty name of its own; its long and display names
  // are built from the section's name.
  CIdTreeElem* selfNamed = Make("", 0, qk_expr::rtfSectionSelf);
  CIdTreeElem* selfUnnamed = Make("", 0, qk_expr::rtfSectionSelf);
  ASSERT_TRUE(tree.AddElementToSection(0, nullptr, named, selfNamed));
  ASSERT_TRUE(tree.AddElementToSection(0, nullptr, unnamed, selfUnnamed));
  // Stays outside the tree, so there is no section whose name could be shown, and the display name
  // falls back to a general word.
  CIdTreeElem* loose = Make("", 0, qk_expr::rtfSectionSelf);
  CIdTreeElem* q = Add(named, "q", qk_expr::kKindQualifiedName);

  // x and q have long names of the same form, "s.x" and "s.q", but only q, with the qualified
  // kind, also displays its section. In the unnamed section the long name has neither a section
  // part nor a dot.
  const struct {
    CIdTreeElem* elem;
    std::string longId;
    std::string display;
  } cases[] = {
      {x, "s.x", "x"},
      {y, "y", "y"},
      {selfNamed, "s.", "s.self"},
      {selfUnnamed, "", "<beze jména>.self"_cz},
      {loose, "", "section.self"},
      {q, "s.q", "s.q"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.elem->GetLongId2().Text), c.longId);
    EXPECT_EQ(std::string(c.elem->GetDisplayName2().Text), c.display);
  }
  // Only loose is freed here; the other elements were accepted by the tree.
  loose->Done();
  void* p = loose;
  rtbase::StorageFree(p);
}

TEST_F(IdTree, LongIdentifiersAreKeptButFoundOnlyUpTo63Characters) {
  CIdSection* s = Section("s");
  // One name exactly at the search limit and one above it. Both are stored and counted, but only
  // the first can be found by name.
  const std::string n63(63, 'a');
  const std::string n70(70, 'b');
  CIdTreeElem* e63 = Add(s, n63);
  CIdTreeElem* e70 = Add(s, n70);
  EXPECT_EQ(Find(n63), e63);
  EXPECT_EQ(Find(n70), nullptr);
  EXPECT_EQ(s->NumberOfElements(), 2u);
  // Its own name is whole; the long identifier keeps 63 characters of it.
  const char* chars = nullptr;
  DWORD len = 0;
  e70->GetIdAddress(chars, len);
  EXPECT_EQ(len, 70u);
  // The 63 characters are counted for the name alone: with "s." in front the long identifier has
  // 65.
  EXPECT_EQ(std::string(e70->GetLongId2().Text), "s." + std::string(63, 'b'));
}

TEST_F(IdTree, AliasesResolveInSectionsButNotInTheirPositions) {
  CIdSection* s = Section("s");
  CIdTreeElem* target = Add(s, "target");
  // The section then holds target at position 0 and the alias at position 1.
  auto* alias = utilkit::StorageNew<CIdAlias>();
  alias->SetId(5, "alias");
  alias->Target = target;
  ASSERT_TRUE(tree.AddElementToSection(0, nullptr, s, alias));
  EXPECT_EQ(alias->GetIdKind(), qk_expr::kIdKindAlias);

  CIdTreeElem* e = nullptr;
  // Reading by position resolves the alias, so position 1 gives the target and the walk below
  // meets the target twice before it ends.
  ASSERT_TRUE(s->GetIndex(1, e));
  EXPECT_EQ(e, target);
  ASSERT_TRUE(s->GetFirst(e));
  EXPECT_EQ(e, target);
  ASSERT_TRUE(s->GetNext(e));
  EXPECT_EQ(e, target);
  EXPECT_FALSE(s->GetNext(e));
  EXPECT_FALSE(s->GetIndex(2, e));

  DWORD index = 99;
  // The reverse question is about the listed element itself and does not resolve: the alias is at
  // 1 and its target at 0. Going from element to index and back therefore turns an alias into its
  // target.
  ASSERT_TRUE(s->GetIndexOfElement(alias, index));
  EXPECT_EQ(index, 1u);
  ASSERT_TRUE(s->GetIndexOfElement(target, index));
  EXPECT_EQ(index, 0u);
  // A section is not one of its own elements, so it has no index there.
  EXPECT_FALSE(s->GetIndexOfElement(s, index));

  CIdTreeElem* found = nullptr;
  // With zero masks nothing is filtered by kind; the search goes by the alias's name and still
  // hands back the target.
  ASSERT_TRUE(tree.SearchIdOfKind(0, 0, 0, 0, 5, "alias", found));
  EXPECT_EQ(found, target);
}

TEST_F(IdTree, InsertionsKeepOrderNumbers) {
  CIdSection* s = Section("s");
  CIdTreeElem* a = Add(s, "a");
  CIdTreeElem* b = Add(s, "b");
  CIdTreeElem* c = Make("c", 0, qk_expr::rtfEdit);
  // Positions develop as a b, then c a b, then c a d b, and finally c a d b e.
  ASSERT_TRUE(tree.InsertElementIndexToSection(s, 0, c));
  CIdTreeElem* d = Make("d", 0, qk_expr::rtfEdit);
  ASSERT_TRUE(tree.InsertElementToSection(s, b, d));
  CIdTreeElem* e = Make("e", 0, qk_expr::rtfEdit);
  ASSERT_TRUE(tree.InsertElementToSection(s, nullptr, e));  // not listed: appended

  // Pairs of element and expected order number. Only a and b were appended by Add and took 0 and
  // 1. The inserted c, d and e hold 0 and use up no number, which is why NextOrderNumber is 2
  // below although five elements are listed.
  const std::vector<std::pair<CIdTreeElem*, DWORD>> order = {{c, 0}, {a, 0}, {d, 0}, {b, 1}, {e, 0}};
  ASSERT_EQ(s->NumberOfElements(), order.size());
  for (DWORD i = 0; i < order.size(); ++i) {
    CIdTreeElem* got = nullptr;
    ASSERT_TRUE(s->GetIndex(i, got));
    EXPECT_EQ(got, order[i].first) << i;
    EXPECT_EQ(got->OrderNumber, order[i].second) << i;
  }
  EXPECT_EQ(tree.CurrentAddPosition(s), 5u);
  EXPECT_EQ(s->NextOrderNumber, 2u);
}

TEST_F(IdTree, SectionEnumerationSkipsHiddenSectionsAndFiltersByKind) {
  CIdSection* a = Section("a", 0x100, 0x1);
  CIdSection* hidden = Section("hidden", qk_expr::skHidden);
  CIdSection* b = Section("b", 0x100 | qk_expr::skFilterByKind, 0x3);
  CIdSection* c = Section("c", qk_expr::skFilterByKind, 0x4);

  // The first mask selects by the section's kind; with skFilterByKind in it, the other three are
  // tested against the section's flags. For any 0x7 both b (0x3) and c (0x4) pass; none 0x4 drops
  // c; all 0x2 keeps only b; any 0x8 meets neither. Section a lacks the filter bit and is left out
  // of all four.
  const struct {
    DWORD kind, any, none, all;
    std::vector<CIdSection*> expected;
  } cases[] = {
      {0, 0, 0, 0, {a, b, c}},
      {0x100, 0, 0, 0, {a, b}},
      {qk_expr::skFilterByKind, 0x7, 0, 0, {b, c}},
      {qk_expr::skFilterByKind, 0x7, 0x4, 0, {b}},
      {qk_expr::skFilterByKind, 0x7, 0, 0x2, {b}},
      {qk_expr::skFilterByKind, 0x8, 0, 0, {}},
  };
  for (const auto& k : cases) {
    std::vector<CIdSection*> got;
    qk_expr::TSectionParseData pd;
    CIdSection* s = nullptr;
    // The masks are given only to the first call; pd carries them and the position on to the
    // following ones, so it must live as long as the walk.
    for (bool ok = tree.GetFirstSectionOfKind(pd, k.kind, k.any, k.none, k.all, s); ok;
         ok = tree.GetNextSectionOfKind(pd, s))
      got.push_back(s);
    EXPECT_EQ(got, k.expected) << std::hex << k.kind << " " << k.any << " " << k.none << " " << k.all;
  }
  CIdSection* found = nullptr;
  // The name exists, but c was made without kind 0x100.
  EXPECT_FALSE(tree.SearchSectionOfKind(0x100, 0, 0, 0, 1, "c", found));
  // An empty name matches any section of the kind, so the first one in order is found.
  ASSERT_TRUE(tree.SearchSectionOfKind(0x100, 0, 0, 0, 0, "", found));
  EXPECT_EQ(found, a);
  // Enumerations leave this section out, yet a search by its name reaches it.
  ASSERT_TRUE(tree.SearchSectionOfKind(0, 0, 0, 0, 6, "hidden", found));
  EXPECT_EQ(found, hidden);
  // A successful call makes the named section the current one; an unknown name is reported by
  // false.
  EXPECT_TRUE(tree.SetSectionId(1, "b"));
  EXPECT_EQ(tree.CurrentSection, b);
  EXPECT_FALSE(tree.SetSectionId(1, "z"));
}

TEST_F(IdTree, SectionsInsertedInFrontOrAtAnIndexAndATreeDisposedForReuse) {
  CIdSection* b = Section("b");
  // Placed in front of b, and then z goes to index 0 in front of both, so the order is z, a, b.
  // The enumeration must follow these positions and not the names.
  CIdSection* a = tree.InsertSection(0, 0, 0, b, 1, "a");
  CIdSection* z = tree.InsertSectionToIndex(0, 0, 0, 0, 1, "z");
  ASSERT_TRUE(a && z);
  EXPECT_EQ(tree.CurrentSection, z);
  EXPECT_EQ(tree.InsertSection(0, 0, 0, b, 1, "a"), nullptr);  // a second a
  std::vector<CIdSection*> got;
  qk_expr::TSectionParseData pd;
  CIdSection* s = nullptr;
  for (bool ok = tree.GetFirstSectionOfKind(pd, 0, 0, 0, 0, s); ok; ok = tree.GetNextSectionOfKind(pd, s))
    got.push_back(s);
  EXPECT_EQ(got, (std::vector<CIdSection*>{z, a, b}));
  Add(a, "x");
  Add(b, "x");

  // Ends the sections and their elements, so a, b and z must not be used after this point. The
  // names become free again, which the second "a" and its "x" rely on.
  tree.DisposeTree();
  EXPECT_EQ(tree.count, 0u);
  EXPECT_EQ(tree.CurrentSection, nullptr);
  EXPECT_EQ(tree.NumberOfElements(), 0u);
  CIdSection* again = Section("a");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Add(again, "x")->Section, again);
}

TEST_F(IdTree, ElementEnumerationSearchesAndCountsUseTheKindMasks) {
  CIdSection* plain = Section("plain", 0x100);
  CIdSection* filtered = Section("filtered", 0x200 | qk_expr::skFilterByKind, 0x1);
  // Its flags 0x2 do not meet any 0x1, so r1 stays out of the filtered walks although its own kind
  // 0x11 would pass.
  CIdSection* refused = Section("refused", 0x200 | qk_expr::skFilterByKind, 0x2);
  CIdTreeElem* p1 = Add(plain, "p1", 0x0);
  CIdTreeElem* p2 = Add(plain, "p2", 0x10);
  CIdTreeElem* f1 = Add(filtered, "f1", 0x11);
  Add(filtered, "f2", 0x21);
  CIdTreeElem* f3 = Add(filtered, "f3", 0x13);
  Add(refused, "r1", 0x11);

  // Collects a whole walk, so that order and content are compared at once.
  auto walk = [&](DWORD mask, DWORD any, DWORD none, DWORD all) {
    std::vector<CIdTreeElem*> got;
    qk_expr::TDEParseData pd;
    CIdTreeElem* e = nullptr;
    for (bool ok = tree.GetFirstElementOfKind(pd, mask, any, none, all, e); ok; ok = tree.GetNextElementOfKind(pd, e))
      got.push_back(e);
    return got;
  };
  EXPECT_EQ(walk(0x100, 0, 0, 0), (std::vector<CIdTreeElem*>{p1, p2}));
  // With bit 5 a section is entered when its Kind meets any and none, and
  // elements must meet all three masks.
  EXPECT_EQ(walk(0x200 | qk_expr::skFilterByKind, 0x1, 0x20, 0x10), (std::vector<CIdTreeElem*>{f1, f3}));
  // f1 (0x11) lacks 0x2 of all 0x12, f2 (0x21) is dropped by none 0x20, and f3 (0x13) passes. The
  // section's flags are only 0x1 and would fail the all mask, which is why that mask must not be
  // applied to sections.
  EXPECT_EQ(walk(0x200 | qk_expr::skFilterByKind, 0x1, 0x20, 0x12), (std::vector<CIdTreeElem*>{f3}));
  // Sections are not counted here, whereas tree.count includes them.
  EXPECT_EQ(tree.NumberOfElements(), 6u);
  EXPECT_EQ(tree.NumberOfElementsOfKind(0x100, 0, 0, 0), 2u);
  EXPECT_EQ(tree.NumberOfElementsOfKind(0x200 | qk_expr::skFilterByKind, 0x1, 0x20, 0x10), 2u);
  // The same section and the same any mask are asked twice: with the filter bit the section's
  // flags refuse it, without the bit r1 is counted.
  EXPECT_EQ(tree.NumberOfElementsOfKindInSection(refused, 0x200 | qk_expr::skFilterByKind, 0x1, 0, 0), 0u);
  EXPECT_EQ(tree.NumberOfElementsOfKindInSection(refused, 0x200, 0x1, 0, 0), 1u);

  CIdTreeElem* e = nullptr;
  // f3 (0x13) contains the required 0x2 and f1 (0x11) does not. In the third search f1 fails
  // because its section is of kind 0x200.
  EXPECT_TRUE(tree.SearchIdOfKind(0x200 | qk_expr::skFilterByKind, 0x1, 0x20, 0x2, 2, "f3", e));
  EXPECT_FALSE(tree.SearchIdOfKind(0x200 | qk_expr::skFilterByKind, 0x1, 0x20, 0x2, 2, "f1", e));
  EXPECT_FALSE(tree.SearchIdOfKind(0x100, 0, 0, 0, 2, "f1", e));
  EXPECT_TRUE(tree.SearchIdOfKind(0x200, 0, 0, 0, 2, "f2", e));  // without bit 5 Kind is not tested
}

TEST_F(IdTree, HandlesRemovalsAndRenames) {
  CIdSection* s = Section("s");
  CIdTreeElem* x = Add(s, "x");
  CIdTreeElem* y = Add(s, "y");
  CIdTreeElem* e = nullptr;

  ASSERT_TRUE(tree.CheckHandle(x->Handle, e));
  EXPECT_EQ(e, x);
  // A handle that finds nothing is answered with false, and GetId2 turns it into an empty name.
  EXPECT_FALSE(tree.CheckHandle(qk_expr::kNoHandle, e));
  EXPECT_FALSE(tree.CheckHandle(0x7FFFFFF0u, e));
  EXPECT_EQ(std::string(tree.GetId2(x->Handle).Text), "x");
  EXPECT_EQ(std::string(tree.GetId2(qk_expr::kNoHandle).Text), "");

  // A second compiler with its own tree supplies a handle that is valid, but not in the tree under
  // test.
  qk_test::CTestCompiler other;
  CIdSection* os = other.GlobalTree.AddSection(0, 0, 0, 1, "o");
  CIdTreeElem* foreign = Make("f");
  ASSERT_TRUE(other.GlobalTree.AddElementToSection(0, nullptr, os, foreign));
  EXPECT_FALSE(tree.CheckHandle(foreign->Handle, e));
  tree.DeleteHandle(foreign->Handle);  // not this tree's: untouched
  EXPECT_TRUE(other.GlobalTree.CheckHandle(foreign->Handle, e));

  // Having nothing to remove counts as success.
  EXPECT_TRUE(tree.RemoveElement(nullptr));
  EXPECT_FALSE(tree.ChangeId(1, "z", 1, "w"));
  // A refused rename must leave the element linked under its old name, which the search that
  // follows confirms.
  EXPECT_FALSE(tree.ChangeId(1, "x", 1, "y"));  // y is taken in the same section
  EXPECT_EQ(Find("x"), x);
  ASSERT_TRUE(tree.ChangeId(1, "x", 1, "w"));
  EXPECT_EQ(Find("w"), x);
  EXPECT_EQ(Find("x"), nullptr);
  EXPECT_EQ(x->Section, s);
  // Renaming a linked element in place relinks it, and keeps its name when
  // the new one is taken.
  x->SetId(2, "w2");
  EXPECT_EQ(Find("w2"), x);
  EXPECT_EQ(Find("w"), nullptr);
  // SetId's result is not looked at here; that the name was taken shows only in x still being
  // called "w2".
  x->SetId(1, "y");
  EXPECT_EQ(Name(x), "w2");
  EXPECT_EQ(Find("y"), y);
  EXPECT_EQ(Find("w2"), x);

  // Read beforehand, because deleting by handle ends y and its members must not be touched
  // afterwards.
  const DWORD handle = y->Handle;
  tree.DeleteHandle(qk_expr::kNoHandle);
  tree.DeleteHandle(handle);
  EXPECT_EQ(Find("y"), nullptr);
  EXPECT_FALSE(tree.CheckHandle(handle, e));  // ended: the handle finds nothing
  EXPECT_EQ(s->NumberOfElements(), 1u);

  // Removal only unlinks: x exists on, its handle stays valid, and the test becomes responsible
  // for ending it.
  ASSERT_TRUE(tree.RemoveElement(x));
  EXPECT_EQ(x->Section, nullptr);
  EXPECT_EQ(s->NumberOfElements(), 0u);
  EXPECT_TRUE(tree.CheckHandle(x->Handle, e));  // removed, not ended
  x->Done();
  void* p = x;
  rtbase::StorageFree(p);

  // The section object survives its removal, so the same pointer can be linked again, which also
  // makes it current. DeleteSection then ends it and clears the current section.
  ASSERT_TRUE(tree.RemoveSection(s));
  EXPECT_EQ(tree.RootSection.NumberOfElements(), 0u);
  tree.AddSectionInternal(s);
  EXPECT_EQ(tree.CurrentSection, s);
  tree.DeleteSection(s);
  EXPECT_EQ(tree.count, 0u);
  EXPECT_EQ(tree.CurrentSection, nullptr);
}

TEST_F(IdTree, ErrorsAndEventNamesGoThroughTheCompiler) {
  CIdSection* s = Section("s");
  CIdTreeElem* x = Add(s, "x");
  x->AddError(4, "oops");
  // Without rtfRun the message becomes a warning; the same call after the flag is set becomes an
  // error. That gives two errors and one warning in all.
  x->AddErrorIfRun(3, "run");
  x->RTFlags |= qk_expr::rtfRun;
  x->AddErrorIfRun(3, "ran");
  ASSERT_EQ(compiler.Errors.size(), 2u);
  EXPECT_EQ(compiler.Errors[0].Name, "x");
  EXPECT_EQ(compiler.Errors[0].Text, "oops");
  EXPECT_EQ(compiler.Errors[1].Text, "ran");
  ASSERT_EQ(compiler.Warnings.size(), 1u);
  EXPECT_EQ(compiler.Warnings[0].Text, "run");

  // The test scheduler answers by section and event name. x is asked, but the question is put for
  // its section s.
  compiler.Scheduler.Ids[{s, "OnChange"}] = 42;
  EXPECT_EQ(x->GetIdOfEventName(8, "OnChange"), 42u);
  EXPECT_EQ(x->GetIdOfEventName(5, "Other"), qk_expr::kNoHandle);
  // The unanswered "Other" is recorded as well, so both look-ups reached the scheduler.
  ASSERT_EQ(compiler.Scheduler.Questions.size(), 2u);
  EXPECT_EQ(compiler.Scheduler.Questions[0].Section, s);
  EXPECT_EQ(compiler.Scheduler.Questions[0].Instrument, "");
  EXPECT_EQ(compiler.Scheduler.Questions[0].Flags, 1u);
  EXPECT_EQ(compiler.Scheduler.Questions[0].Strictness, 3u);
}

// --- Seeded run against a model ---------------------------------------------

// Checks the AVL shape and the descendant counts; gives the height.
int CheckShape(vtree::CAVLTreeElem* n, bool& ok) {
  // An empty subtree has height 0, so a leaf gets height 1 and balance 0.
  if (n == nullptr) return 0;
  const int l = CheckShape(n->left, ok);
  const int r = CheckShape(n->right, ok);
  // Size of a child's whole subtree: its descendants and the child itself, or 0 without a child.
  const auto desc = [](vtree::CAVLTreeElem* c) {
    return c ? static_cast<vtree::CIndexedAVLTreeElem*>(c)->descendants + 1 : 0u;
  };
  // Compares the stored balance with heights computed afresh. A node with only a right leaf has l
  // = 0 and r = 1, so its balance must be 1 and its descendants 1.
  if (r - l != n->balance || r - l < -1 || r - l > 1) ok = false;
  if (static_cast<vtree::CIndexedAVLTreeElem*>(n)->descendants != desc(n->left) + desc(n->right)) ok = false;
  return 1 + std::max(l, r);
}

TEST_F(IdTree, SeededAdditionsRenamesAndDeletionsMatchAModel) {
  constexpr int kSections = 10;
  constexpr int kNames = 400;
  constexpr int kSteps = 20000;
  // The seed is fixed and the numbers are taken with % and no distribution, so each run makes the
  // same steps and a failing step number can be reproduced.
  std::mt19937 rng(23);

  // Model key: (name, section name); sections themselves have section "".
  using TKey = std::pair<std::string, std::string>;
  // The map sorts by name and then by section name, and the tree must keep the same order: "n1",
  // "n10", "n2", and the "sec" names last. This lets the n-th entry of one be compared with the
  // n-th of the other.
  std::map<TKey, CIdTreeElem*> model;
  std::map<CIdSection*, std::vector<CIdTreeElem*>> order;  // per section, in array order
  std::vector<CIdSection*> sections;
  for (int i = 0; i < kSections; ++i) {
    const std::string n = "sec" + std::to_string(i);
    sections.push_back(Section(n));
    // Sections are nodes of the same tree, so they must be in the model for counts and positions
    // to agree.
    model[{n, ""}] = sections.back();
  }
  auto name = [&](int i) { return "n" + std::to_string(i); };
  auto randomElement = [&]() -> std::pair<TKey, CIdTreeElem*> {
    auto it = model.begin();
    std::advance(it, rng() % model.size());
    return *it;
  };

  for (int step = 0; step < kSteps; ++step) {
    const int op = int(rng() % 10);
    CIdTreeElem* touched = nullptr;
    // When only the sections are left there is nothing to rename or delete, so an addition is
    // forced.
    if (op < 5 || model.size() <= kSections) {  // addition
      CIdSection* s = sections[rng() % kSections];
      const std::string n = name(int(rng() % kNames));
      const TKey key{n, Name(s)};
      CIdTreeElem* e = Make(n);
      const bool added = tree.AddElementToSection(0, nullptr, s, e);
      // An addition must succeed exactly when the pair of name and section is still free.
      ASSERT_EQ(added, model.count(key) == 0) << step;
      if (added) {
        model[key] = e;
        order[s].push_back(e);
        touched = e;
      } else {
        // The refused element was not taken over, so it is ended here.
        e->Done();
        void* p = e;
        rtbase::StorageFree(p);
      }
    } else if (op < 7) {  // rename of a name held in one section only
      auto [key, e] = randomElement();
      // Sections are not renamed in this run. The tree is unchanged, so the checks below are
      // passed over as well.
      if (key.second.empty()) continue;
      // ChangeId is given a name without a section; if several sections held it, the model could
      // not tell which element was renamed.
      int holders = 0;
      for (const auto& m : model) holders += m.first.first == key.first;
      if (holders != 1) continue;
      const std::string n = name(int(rng() % kNames));
      const TKey newKey{n, key.second};
      const bool renamed = tree.ChangeId(H(key.first), key.first.c_str(), H(n), n.c_str());
      // Renaming an element to the name it already has counts as success, although the key is then
      // present in the model.
      ASSERT_EQ(renamed, model.count(newKey) == 0 || newKey == key) << step;
      if (renamed) {
        // Erasing has to come before storing: when both keys are equal, the other order would lose
        // the entry. The position within the section does not change, so the order lists stay as
        // they are.
        model.erase(key);
        model[newKey] = e;
        touched = e;
      }
    } else {  // deletion
      auto [key, e] = randomElement();
      if (key.second.empty()) continue;
      // The section and the model entries are dealt with before the deletion, because e must not
      // be read after it.
      CIdSection* s = e->Section;
      auto& v = order[s];
      v.erase(std::find(v.begin(), v.end(), e));
      model.erase(key);
      // Operation 9 deletes through the handle, 7 and 8 through the pointer; both must have the
      // same effect.
      if (op == 9)
        tree.DeleteHandle(e->Handle);
      else
        tree.DeleteElement(e);
    }

    ASSERT_EQ(tree.count, model.size()) << step;
    // The n-th element and the position of a random one follow the model.
    const DWORD k = DWORD(rng() % model.size());
    auto it = model.begin();
    std::advance(it, k);
    vtree::CAVLTreeElem* nth = nullptr;
    // Tree positions start at 1 and k at 0, hence k + 1 here and in the reverse look-up.
    ASSERT_TRUE(tree.GetNth(k + 1, nth));
    ASSERT_EQ(nth, it->second) << step;
    DWORD position = 0;
    ASSERT_TRUE(tree.GetIndex(it->second, position));
    ASSERT_EQ(position, k + 1) << step;
    // Stays null after a deletion, since that element no longer exists.
    if (touched) {
      const std::string n = Name(touched);
      ASSERT_EQ(Find(n, touched->Section), touched) << step;
    }
    // The full comparison visits every node, so it is made only at intervals and at the last step.
    if (step % 500 == 0 || step == kSteps - 1) {
      bool ok = true;
      CheckShape(tree.root, ok);
      ASSERT_TRUE(ok) << step;
      DWORD i = 1;
      for (const auto& m : model) {
        vtree::CAVLTreeElem* e = nullptr;
        ASSERT_TRUE(tree.GetNth(i++, e));
        ASSERT_EQ(e, m.second) << step;
      }
      // Adds up the elements without the sections, so it is smaller than tree.count by kSections.
      DWORD total = 0;
      for (CIdSection* s : sections) {
        const auto& v = order[s];
        ASSERT_EQ(s->NumberOfElements(), v.size()) << step;
        for (DWORD j = 0; j < v.size(); ++j) {
          CIdTreeElem* got = nullptr;
          ASSERT_TRUE(s->GetIndex(j, got));
          ASSERT_EQ(got, v[j]) << step;
        }
        total += DWORD(v.size());
      }
      ASSERT_EQ(tree.NumberOfElements(), total);
    }
  }
}

}  // namespace
