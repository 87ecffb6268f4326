// Global atoms and packed message parameters.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dde/dde.h"

namespace {

// Checks the global atom table and the packed parameters through their public calls. The atom
// tests add, find and delete names, one of them from several threads at once; the pair test packs,
// unpacks and frees, measuring the pair count against its value at the start. NameOf reads a name
// back by the length the call returns, so a failed lookup shows as an empty string.
std::string NameOf(w32::ATOM atom, int size = 256) {
  std::vector<char> buffer(size);
  const w32::UINT n = w32::GlobalGetAtomNameA(atom, buffer.data(), size);
  return std::string(buffer.data(), n);
}

TEST(Atoms, ReferencesCaseAndSpelling) {
  const w32::ATOM a = w32::GlobalAddAtomA("Tank.Level");
  ASSERT_GE(a, w32::MAXINTATOM);
  EXPECT_EQ(w32::GlobalAddAtomA("TANK.level"), a);
  EXPECT_EQ(w32::GlobalFindAtomA("tank.LEVEL"), a);
  // Two adds count; the find took no reference.
  EXPECT_EQ(w32::GlobalAtomReferences(a), 2u);
  EXPECT_EQ(NameOf(a), "Tank.Level");  // the first spelling stays
  EXPECT_EQ(NameOf(a, 5), "Tank");     // cut to the buffer
  // Letters of code page 1250 fold too ("Čerpadlo" / "čERPADLO").
  const w32::ATOM c = w32::GlobalAddAtomA("\xC8" "erpadlo");
  EXPECT_EQ(w32::GlobalFindAtomA("\xE8" "ERPADLO"), c);
  EXPECT_EQ(w32::GlobalDeleteAtom(c), 0);

  // Success is 0. This takes one of the two references, so the name is still there afterwards.
  EXPECT_EQ(w32::GlobalDeleteAtom(a), 0);
  EXPECT_EQ(NameOf(a), "Tank.Level");
  EXPECT_EQ(w32::GlobalDeleteAtom(a), 0);
  EXPECT_EQ(w32::GlobalAtomReferences(a), 0u);
  EXPECT_EQ(w32::GlobalFindAtomA("Tank.Level"), 0);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_FILE_NOT_FOUND);
  // Deleting again, or an atom never made, is refused.
  EXPECT_EQ(w32::GlobalDeleteAtom(a), a);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_HANDLE);
  EXPECT_EQ(NameOf(a), "");
  // A refusal returns the atom it was given.
  EXPECT_EQ(w32::GlobalDeleteAtom(5), 5);
}

TEST(Atoms, NamesHoldOneTo255Characters) {
  const std::string longest(255, 'x');
  const w32::ATOM a = w32::GlobalAddAtomA(longest.c_str());
  ASSERT_NE(a, 0);
  // 255 characters and the NUL exactly fill NameOf's default buffer.
  EXPECT_EQ(NameOf(a), longest);
  EXPECT_EQ(w32::GlobalAddAtomA(std::string(256, 'x').c_str()), 0);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(w32::GlobalAddAtomA(""), 0);
  EXPECT_EQ(w32::GlobalAddAtomA(nullptr), 0);
  w32::GlobalDeleteAtom(a);
}

TEST(Atoms, ManyThreadsAddingAndDeletingLeaveNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) {
        // Seven names for four threads make them meet on the same atoms, so adds can overlap with
        // last deletes.
        const std::string name = "item" + std::to_string(i % 7);
        const w32::ATOM a = w32::GlobalAddAtomA(name.c_str());
        // ASSERT here leaves only the lambda: this thread stops, the others go on.
        ASSERT_NE(a, 0);
        ASSERT_EQ(w32::GlobalDeleteAtom(a), 0);
      }
    });
  }
  for (auto& t : threads) t.join();
  // Runs after the joins; a name still found would mean that an add was not matched by its delete.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w32::GlobalFindAtomA(("item" + std::to_string(i)).c_str()), 0);
}

TEST(PackedParams, PairsAreCheckedHandles) {
  const std::size_t held = w32::PackedDDElParamCount();
  // Too wide for a 31-bit handle, so it can only come back whole from the table.
  const w32::UINT_PTR big = 0x123456789ABCull;
  const w32::LPARAM p = w32::PackDDElParam(w32::WM_DDE_DATA, big, 0xC001);
  ASSERT_NE(p, 0);
  EXPECT_LT(static_cast<std::uint64_t>(p), 0x80000000ull);
  w32::UINT_PTR lo = 0, hi = 0;
  ASSERT_TRUE(w32::UnpackDDElParam(w32::WM_DDE_DATA, p, &lo, &hi));
  EXPECT_EQ(lo, big);
  EXPECT_EQ(hi, 0xC001u);
  EXPECT_EQ(w32::PackedDDElParamCount(), held + 1);

  // Reuse frees the old pair and packs the new one.
  const w32::LPARAM q = w32::ReuseDDElParam(p, w32::WM_DDE_DATA, w32::WM_DDE_ACK, w32::DDE_FACK, 0xC001);
  // q may sit in p's old entry; the raised generation is what refuses p.
  EXPECT_FALSE(w32::UnpackDDElParam(w32::WM_DDE_DATA, p, &lo, &hi));
  EXPECT_EQ(lo, 0u);
  ASSERT_TRUE(w32::UnpackDDElParam(w32::WM_DDE_ACK, q, &lo, &hi));
  EXPECT_EQ(lo, w32::DDE_FACK);
  EXPECT_TRUE(w32::FreeDDElParam(w32::WM_DDE_ACK, q));
  EXPECT_FALSE(w32::FreeDDElParam(w32::WM_DDE_ACK, q));  // freed twice
  EXPECT_FALSE(w32::UnpackDDElParam(w32::WM_DDE_POKE, 12345, &lo, &hi));  // made up
  // The failed calls must not have changed the count.
  EXPECT_EQ(w32::PackedDDElParamCount(), held);
}

TEST(PackedParams, UnpackedMessagesCarryTwoWordsOrTheBlock) {
  struct Case {
    w32::UINT msg;
    w32::UINT_PTR lo, hi;
    w32::LPARAM lParam;
  };
  const Case cases[] = {
      {w32::WM_DDE_REQUEST, w32::CF_TEXT, 0xC010, static_cast<w32::LPARAM>(0xC0100001)},
      {w32::WM_DDE_UNADVISE, 0, 0xC011, static_cast<w32::LPARAM>(0xC0110000)},
      {w32::WM_DDE_INITIATE, 0xC012, 0xC013, static_cast<w32::LPARAM>(0xC013C012)},
      {w32::WM_DDE_EXECUTE, 0, 0x4242, 0x4242},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    EXPECT_EQ(w32::PackDDElParam(c.msg, c.lo, c.hi), c.lParam);
    // Starting at 1 shows that a 0 result was really written, as for the low value of an execute.
    w32::UINT_PTR lo = 1, hi = 1;
    EXPECT_TRUE(w32::UnpackDDElParam(c.msg, c.lParam, &lo, &hi));
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    // Nothing was taken from the table, yet the free reports success.
    EXPECT_TRUE(w32::FreeDDElParam(c.msg, c.lParam));
  }
}

TEST(Blocks, HeaderWordsAreLittleEndian) {
  unsigned char block[6] = {};
  w32::DdeSetBlockHeader(block, w32::DDE_FRESPONSE | w32::DDE_FACKREQ, w32::CF_TEXT);
  EXPECT_EQ(block[0], 0x00);
  // The two flags make 0x9000, so its high byte lands second.
  EXPECT_EQ(block[1], 0x90);
  EXPECT_EQ(block[2], 0x01);
  EXPECT_EQ(w32::DdeBlockFlags(block), w32::DDE_FRESPONSE | w32::DDE_FACKREQ);
  EXPECT_EQ(w32::DdeBlockFormat(block), w32::CF_TEXT);
  // The Win32 bit fields name the same bits.
  w32::DDEDATA data{};
  data.fAckReq = 1;
  data.fResponse = 1;
  EXPECT_EQ(w32::DdeBlockFlags(&data), w32::DDE_FRESPONSE | w32::DDE_FACKREQ);
}

}  // namespace
