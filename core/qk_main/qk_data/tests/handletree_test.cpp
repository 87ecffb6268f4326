// The handle and id tree: numbering, lookups both ways, disposal, and
// lookups from other threads while names are added.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qk_data/handletree.h"

namespace {

using qk_data::CHandleAndIdTree;
using qk_data::kNoTreeHandle;

// Checks that names get increasing handles and are found in both directions. The number passed
// with a name is the index of the last character that may be read, so these helpers pass strlen,
// the terminator's place. Readers in other threads look up names while the main thread adds more.
qk::DWORD Add(CHandleAndIdTree& t, const char* name) { return t.AddId(qk::DWORD(std::strlen(name)), name); }
qk::DWORD Handle(CHandleAndIdTree& t, const char* name) { return t.GetHandle(qk::DWORD(std::strlen(name)), name); }
std::string Name(CHandleAndIdTree& t, qk::DWORD h) {
  // Preset, so that an empty name for a deleted handle must have been written by GetId.
  char buf[64] = "x";
  t.GetId(h, 63, buf);
  return buf;
}

TEST(HandleAndIdTree, HandsOutHandlesInOrderAndLeavesGapsAfterDeletes) {
  CHandleAndIdTree t;
  EXPECT_EQ(0u, Add(t, "meter"));
  EXPECT_EQ(1u, Add(t, "gauge"));
  EXPECT_EQ(2u, Add(t, "Meter"));  // case makes a different name
  t.DeleteHandle(1);
  EXPECT_EQ(3u, Add(t, "dial"));
  EXPECT_EQ(kNoTreeHandle, Handle(t, "gauge"));
  EXPECT_EQ("", Name(t, 1));
  EXPECT_EQ(0u, Handle(t, "meter"));
  EXPECT_EQ(2u, Handle(t, "Meter"));
  EXPECT_EQ("dial", Name(t, 3));
  t.DeleteId(5, "meter");
  EXPECT_FALSE(t.IdExists(5, "meter"));
  EXPECT_TRUE(t.IdExists(5, "Meter"));

  t.DisposeTree();
  EXPECT_EQ(0u, t.count);
  // Disposal restarts the numbering: dial had handle 3 and now gets 0.
  EXPECT_EQ(0u, Add(t, "dial"));
}

TEST(HandleAndIdTree, ShortBoundedNamesAreReadUpToTheirTerminator) {
  CHandleAndIdTree t;
  const char name[] = {'a', 'b', 'c'};  // no terminator: the bound says where it ends
  const qk::DWORD h = t.AddId(2, name);
  EXPECT_EQ("abc", Name(t, h));
  EXPECT_EQ(h, t.GetHandle(2, name));
  // Bound 2 covers three characters, bound 1 only two.
  EXPECT_EQ(kNoTreeHandle, t.GetHandle(1, name));  // "ab" is another name
}

TEST(HandleAndIdTree, NamesAreLookedUpWhileAnotherThreadAdds) {
  CHandleAndIdTree t;
  for (int i = 0; i < 50; ++i) Add(t, ("class" + std::to_string(i)).c_str());
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&] {
      while (!stop.load()) {
        for (int i = 0; i < 50; ++i) {
          const std::string n = "class" + std::to_string(i);
          // Readers ask only for the 50 names added before they started, whose handles must stay
          // fixed. Misses are counted and checked after the join.
          if (Handle(t, n.c_str()) != qk::DWORD(i)) ++wrong;
        }
      }
    });
  // EXPECT, because an early return would destroy joinable threads and end the process.
  for (int i = 50; i < 1050; ++i) EXPECT_EQ(qk::DWORD(i), Add(t, ("class" + std::to_string(i)).c_str()));
  stop = true;
  for (auto& th : readers) th.join();
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(1050u, t.count);
}

}  // namespace
