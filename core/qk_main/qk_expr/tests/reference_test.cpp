// Data element references: layout and round trips, ended and foreign
// handles, attribute references; the kind, keyword and type vocabularies.
#include <gtest/gtest.h>

#include "qk/cp1250.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include <string>

#include "qk_attr/attributes.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using qk_expr::TDELongHandle;

// Checks the 64-bit reference to a data element, which holds the element's kind word in its upper
// half and its handle in the lower. A reference is built from an element or from loose halves and
// resolved through the handle, giving null when the element has ended or the handle belongs to
// something else. Attribute references keep this layout and put the attribute index into the low
// byte of the kind. The last two tests check the words for types and element kinds in both
// directions, and that a refused word leaves the caller's variable as it was.
TEST(Reference, LayoutAndRoundTrips) {
  qk_expr::CDataElement elem;
  elem.Kind = qk_expr::dekArchive | qk_expr::dkArray;
  const TDELongHandle ref = qk_expr::DEToLongHandle(&elem);
  EXPECT_EQ(DWORD(ref), elem.Handle);
  EXPECT_EQ(DWORD(ref >> 32), elem.Kind);
  EXPECT_EQ(qk_expr::GetDEKind(ref) & qk_expr::rfArray, qk_expr::rfArray);
  EXPECT_EQ(qk_expr::GetDEElem(ref), &elem);
  EXPECT_EQ(qk_expr::LongHandleToDE(ref), &elem);
  EXPECT_EQ(qk_expr::DEHandleToLongHandle(elem.Handle), ref);

  TDELongHandle r = 0;
  qk_expr::CreateDELongHandle(r, 0x12345678u, 0x9ABCDEF0u);
  EXPECT_EQ(r, 0x123456789ABCDEF0ull);
  // Each setter replaces its own half: the kind becomes 1 while 0x9ABCDEF0 stays, then the handle
  // becomes 2 while that 1 stays.
  qk_expr::SetDEKind(r, 0x1u);
  EXPECT_EQ(r, 0x000000019ABCDEF0ull);
  qk_expr::SetDEHandle(r, 0x2u);
  EXPECT_EQ(r, 0x0000000100000002ull);
  EXPECT_EQ(qk_expr::LongHandleToDEHandle(r), 2u);

  // Kind 0 with kNoHandle is the empty reference, the same value that a null element gives.
  qk_expr::CreateDELongHandle(r, 0, qk_expr::kNoHandle);
  EXPECT_EQ(r, qk_expr::kEmptyReference);
  EXPECT_EQ(qk_expr::GetDEElem(r), nullptr);
  EXPECT_EQ(qk_expr::DEToLongHandle(nullptr), qk_expr::kEmptyReference);
}

TEST(Reference, EndedUnknownAndNonElementHandlesGiveNoElement) {
  // Made in storage, not on the stack, so that it can be ended in the middle of the test while ref
  // lives on.
  auto* elem = utilkit::StorageNew<qk_expr::CDataElement>();
  const TDELongHandle ref = qk_expr::DEToLongHandle(elem);
  // Done has to come before StorageFree, as it still works on the element.
  elem->Done();
  void* p = elem;
  rtbase::StorageFree(p);
  EXPECT_EQ(qk_expr::GetDEElem(ref), nullptr);
  EXPECT_EQ(qk_expr::DEHandleToLongHandle(DWORD(ref)), qk_expr::kEmptyReference);

  // A later element never takes the ended handle.
  qk_expr::CDataElement later;
  EXPECT_NE(later.Handle, DWORD(ref));
  EXPECT_EQ(qk_expr::GetDEElem(ref), nullptr);

  // An identifier that is no data element is not given as one.
  qk_expr::CIdTreeElem plain;
  // plain has a valid handle of its own, so the null below comes from its type and not from a
  // failed lookup.
  TDELongHandle r = 0;
  qk_expr::CreateDELongHandle(r, 0, plain.Handle);
  EXPECT_EQ(qk_expr::GetDEElem(r), nullptr);
  qk_expr::CreateDELongHandle(r, 0, 0x7FFFFFFEu);
  EXPECT_EQ(qk_expr::GetDEElem(r), nullptr);
}

TEST(Reference, HandleLookupsFromOtherThreadsWhileElementsComeAndGo) {
  constexpr int kElements = 3000;
  // Sized at once because atomics can be neither copied nor moved, which rules out growing the
  // vector.
  std::vector<std::atomic<DWORD>> handles(kElements);
  // The readers start before the first element is made, so each slot needs a value that resolves
  // to nothing.
  for (auto& h : handles) h = qk_expr::kNoHandle;
  std::atomic<bool> done{false};
  std::atomic<long> seen{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&, t] {
      unsigned i = unsigned(t);
      while (!done.load()) {
        // A cheap pseudo-random step, seeded by the thread's number; unsigned overflow wraps by
        // definition, and the remainder below keeps the index in range.
        i = i * 1103515245u + 12345u;
        // The result is compared with null and not followed: the main thread may free the element
        // right after the lookup.
        if (qk_expr::HandleToElem(handles[i % kElements].load()) != nullptr) seen.fetch_add(1);
      }
    });
  std::vector<qk_expr::CDataElement*> made;
  for (int i = 0; i < kElements; ++i) {
    auto* e = utilkit::StorageNew<qk_expr::CDataElement>();
    // Published before the element can end, so readers meet handles that are live, ending and
    // ended.
    handles[i] = e->Handle;
    made.push_back(e);
    // Odd indexes end here, which leaves 1500 of the 3000 elements for the loop below.
    if (i % 2) {  // every other one ends at once
      made.back()->Done();
      void* p = made.back();
      rtbase::StorageFree(p);
      made.pop_back();
    }
  }
  for (qk_expr::CDataElement* e : made) {
    e->Done();
    void* p = e;
    rtbase::StorageFree(p);
  }
  // Set after the last element is gone, so that the readers keep looking up handles during all the
  // removals.
  done = true;
  for (auto& r : readers) r.join();
  for (auto& h : handles) EXPECT_EQ(qk_expr::HandleToElem(h.load()), nullptr);
}

TEST(Reference, AttributeReferences) {
  qk_expr::CDataElement elem;
  elem.Kind = qk_expr::dekChannel | qk_expr::dkArray | 0x7Fu;  // low bits are replaced
  const TDELongHandle whole = qk_expr::DEToLongHandle(&elem);
  // The low byte is 0x7F here, so a filled low byte alone does not make an attribute reference.
  EXPECT_FALSE(qk_attr::IsAttribute1(whole));

  TDELongHandle hi = 0;
  qk_attr::CreateAttribute1(hi, whole, 46);  // hi_limit, reference bits 0x45000000
  EXPECT_EQ(qk_expr::GetDEElem(hi), &elem);
  EXPECT_TRUE(qk_attr::IsAttribute1(hi));
  EXPECT_EQ(qk_attr::GetAttributeIndex1(hi), 46u);
  // The 0x7F in the low byte gives way to 46 (0x2E), and the attribute's reference bits are added
  // to the kind.
  EXPECT_EQ(qk_expr::GetDEKind(hi), ((elem.Kind | 0x45000000u) & ~0xFFu) | 46u);

  TDELongHandle status = 0;
  // Built on a reference that already has an attribute: the index 46 is replaced by 57, but the
  // reference bits add up, which is why 0x40000000 is still there.
  qk_attr::CreateAttribute1(status, hi, 57);  // status, reference bits 0x5000000
  EXPECT_TRUE(qk_attr::IsAttribute1(status));
  EXPECT_EQ(qk_attr::GetAttributeIndex1(status), 57u);
  EXPECT_EQ(qk_expr::GetDEKind(status) & 0x40000000u, 0x40000000u);  // kept from the first
  EXPECT_EQ(DWORD(status), elem.Handle);

  // Numbers from plug-ins outside the table add no bits.
  TDELongHandle bad = 0;
  qk_attr::CreateAttribute1(bad, whole, 200);
  EXPECT_EQ(qk_expr::GetDEKind(bad), (elem.Kind & ~0xFFu) | 200u);

  DWORD flags = 0;
  // The second argument loses its low byte and the third brings reference bits and index in one
  // word: 0x0AB12345 becomes 0x0AB12300, and with 0x01000000 and 31 (0x1F) the result is
  // 0x0BB1231F.
  qk_attr::CreateAttribute2(flags, 0xAB12345u, 0x1000000u | 31u);
  EXPECT_EQ(flags, 0xAB12300u | 0x1000000u | 31u);
  EXPECT_EQ(qk_attr::GetAttributeIndex2(flags), 31u);
  EXPECT_TRUE(qk_attr::IsAttribute2(flags));
}

TEST(Vocabulary, TypeKeywords) {
  const struct {
    const char* word;
    DWORD type;
  } words[] = {{"boolean", 2},   {"shortcard", 3}, {"cardinal", 4}, {"longcard", 5},
               {"shortint", 6},  {"integer", 7},   {"longint", 8},  {"shortreal", 9},
               {"real", 10},     {"buffer", 12},   {"string", 14},  {"data", 23}};
  for (const auto& w : words) {
    // Filled beforehand to show that a successful call leaves the message buffer alone.
    char err[64] = "untouched";
    DWORD type = 0;
    ASSERT_TRUE(qk_expr::StringToType(63, err, DWORD(std::strlen(w.word)), w.word, type)) << w.word;
    EXPECT_EQ(type, w.type);
    char buf[16] = {};
    ASSERT_TRUE(qk_expr::TypeToString(63, err, w.type, 15, buf));
    EXPECT_STREQ(buf, w.word);
    EXPECT_STREQ(err, "untouched");
  }
  // The match is exact: a capital letter, a shortened word and a word with one letter more are all
  // refused.
  for (const char* bad : {"Integer", "bool", "reals", "x"}) {
    char err[64] = "";
    DWORD type = 77;
    EXPECT_FALSE(qk_expr::StringToType(63, err, DWORD(std::strlen(bad)), bad, type)) << bad;
    EXPECT_STREQ(err, "Neznámý typ"_cz);
    EXPECT_EQ(type, 77u);
  }
  char err[64] = "untouched";
  DWORD type = 0;
  EXPECT_FALSE(qk_expr::StringToType(63, err, 0, "b", type));  // no room for two characters
  EXPECT_STREQ(err, "untouched");
  // 0x10008 has longint's 8 in its low half and is still refused, so the code is compared as a
  // whole.
  for (DWORD code : {0u, 1u, 11u, 13u, 15u, 20u, 0x10008u}) {
    char e[64] = "";
    char buf[16] = "keep";
    EXPECT_FALSE(qk_expr::TypeToString(63, e, code, 15, buf)) << code;
    EXPECT_STREQ(e, "Neznámý typ"_cz);
  }
  char small[4] = {};
  // The size passed is the highest index, not the length: with 3 the word is cut to the four
  // characters "shor", the call still succeeds and no terminator fits, hence the explicit length
  // below.
  ASSERT_TRUE(qk_expr::TypeToString(63, err, 9, 3, small));
  EXPECT_EQ(std::string(small, 4), "shor");
}

TEST(Vocabulary, DataElementKinds) {
  const struct {
    DWORD kind;
    const char* start;
    const char* end;
    const char* name;
  } kinds[] = {
      {0x100, "const", "end_const", "konstanta"},
      {0x80200, "var", "end_var", "proměnná"_cz},
      {0x200, "static", "end_static", "statická proměnná"_cz},
      {0x400, "channel", "end_channel", "kanál"_cz},
      {0x800, "expression", "end_expression", "výraz"_cz},
      {0x100800, "schedule", "end_schedule", "časovaný výraz"_cz},
      {0x300800, "archive", "end_archive", "archivovaný výraz"_cz},
      {0x500800, "alarm", "end_alarm", "alarmovaný výraz"_cz},
      {0x700800, "alarm_and_archive", "end_alarm_and_archive", "archivovaný a alarmovaný výraz"_cz},
  };
  for (const auto& k : kinds) {
    // Bits outside the kind mask (array, qualified, alias, attribute) are ignored.
    const DWORD word = k.kind | qk_expr::rfArray | qk_expr::rfQualified | qk_expr::rfAlias | 0x1000000u;
    char buf[64] = {};
    ASSERT_TRUE(qk_expr::DEKindToStartKeyword(word, 63, buf));
    EXPECT_STREQ(buf, k.start);
    ASSERT_TRUE(qk_expr::DEKindToEndKeyword(word, 63, buf));
    EXPECT_STREQ(buf, k.end);
    ASSERT_TRUE(qk_expr::DEKindToName(word, 63, buf));
    EXPECT_STREQ(buf, k.name);
    DWORD kind = 0;
    // The way back gives the bare kind, without the extra bits that were mixed into word.
    ASSERT_TRUE(qk_expr::SectionKeywordToDEKind(DWORD(std::strlen(k.start)), k.start, true, kind));
    EXPECT_EQ(kind, k.kind);
  }
  // Refused are zero, modifier bits without a base kind (0x80000, 0x100000) and two base kinds at
  // once (0x300 is 0x100 with 0x200).
  for (DWORD bad : {0u, 0x80000u, 0x300u, 0x900u, 0x100000u}) {
    char buf[16] = "keep";
    EXPECT_FALSE(qk_expr::DEKindToStartKeyword(bad, 15, buf)) << std::hex << bad;
    EXPECT_FALSE(qk_expr::DEKindToEndKeyword(bad, 15, buf));
    EXPECT_FALSE(qk_expr::DEKindToName(bad, 15, buf));
    EXPECT_STREQ(buf, "keep");
  }
  // Three refusals that must leave the 5 in place: "const" with the third argument false, a
  // capital letter, and an end word given as a start word.
  DWORD kind = 5;
  EXPECT_FALSE(qk_expr::SectionKeywordToDEKind(5, "const", false, kind));
  EXPECT_FALSE(qk_expr::SectionKeywordToDEKind(3, "Var", true, kind));
  EXPECT_FALSE(qk_expr::SectionKeywordToDEKind(9, "end_const", true, kind));
  EXPECT_EQ(kind, 5u);
}

}  // namespace
