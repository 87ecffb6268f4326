// The sorter's in-place sort: positions of the subclass's own store ordered
// through Less and Swap by either variant, and the queued command that
// tells the handler the sort is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "views/view.h"
#include "views/vsort.h"
#include "views/vtest.h"

namespace {

// Sorts a vector of its own, counting the swaps.
class CStoreSorter : public vsort::CSorter {
 public:
  std::vector<int> Store;
  int Swaps = 0;
  int Compare(std::int32_t a, std::int32_t b) const override {
    return Store[std::size_t(a)] < Store[std::size_t(b)] ? -1 : Store[std::size_t(a)] > Store[std::size_t(b)];
  }
  void Swap(std::int32_t a, std::int32_t b) override {
    std::swap(Store[std::size_t(a)], Store[std::size_t(b)]);
    ++Swaps;
  }
};

class CDoneReceiver : public view::CEventHandler {
 public:
  int Finished = 0;
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evBroadcast && e->Code == vsort::cmSortDone) ++Finished;
  }
};

TEST(InPlaceSort, BothVariantsOrderTheRangeAndTheDoneCommandIsQueued) {
  ASSERT_TRUE(view::Init_());
  std::mt19937 random(7);
  for (std::uint32_t variant : {vsort::svQuickSort, vsort::svHeapSort}) {
    for (int n : {0, 1, 2, 3, 17, 500}) {
      CStoreSorter s;
      for (int i = 0; i < n + 4; ++i) s.Store.push_back(int(random() % 50));
      std::vector<int> want = s.Store;
      // Positions 2 to n + 1: the two at each end stay.
      std::sort(want.begin() + 2, want.begin() + 2 + n);
      CDoneReceiver done;
      ASSERT_TRUE(done.CreatePeerWindow());
      s.StartSort(2, n + 1, variant, 100, 100, &done);
      EXPECT_EQ(s.Store, want) << variant << " " << n;
      EXPECT_EQ(done.Finished, 0) << "queued, not sent";
      EXPECT_TRUE(vtest::PumpUntil([&] { return done.Finished == 1; })) << variant << " " << n;
      done.view::CEventHandler::Done();
    }
  }
}

}  // namespace
