// The framework's sorter (namespace vsort): a comparison of two entries
// that a subclass gives, and the sort that orders an array of entries by
// it. An entry is a 32-bit value the subclass knows how to compare (an
// index into its own tables, a record number).
//
// The sort is stable: entries that compare equal keep their order. The
// locale's text comparison (CompareTexts) is the one the framework's
// sorted lists use.
//
// A sorter also orders positions of the subclass's own store in place
// (StartSort): it asks Less of two positions and has the subclass Swap
// them, by quick sort or heap sort (neither is stable), and then tells an
// event handler that the sort is done with the command cmSortDone (kind
// 0x2000), queued, so it arrives from the handler's event loop.
//
// Ownership: the sorter owns nothing; the array is the caller's.
// Threads: a sorter is used by one thread at a time.
// Errors: a range outside the array is clipped to it; an empty range
// sorts nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace view {
class CEventHandler;
}

namespace vsort {

// The command that ends an in-place sort.
inline constexpr std::uint32_t cmSortDone = 606;
// In-place sort variants.
enum : std::uint32_t { svHeapSort = 1, svQuickSort = 2 };

class CSorter {
 public:
  virtual ~CSorter() = default;
  // Below 0 when a sorts before b, 0 when they are equal, above 0 after.
  virtual int Compare(std::int32_t a, std::int32_t b) const = 0;
  // Whether position a sorts before position b (the base: Compare below 0).
  virtual bool Less(std::int32_t a, std::int32_t b) { return Compare(a, b) < 0; }
  // Exchanges the entries at two positions of the subclass's store (the
  // base has no store).
  virtual void Swap(std::int32_t a, std::int32_t b) { (void)a, (void)b; }
  // Orders the positions first to last (both included) through Less and
  // Swap with the variant (svQuickSort, else heap sort), then queues the
  // command cmSortDone for report (none for null). The two step counts
  // are the work of one round; this sorter runs the sort in one round.
  // Sorts the entries from position first to position last (both
  // included) of the array.
  void Sort(std::vector<std::int32_t>& entries, std::size_t first, std::size_t last) const;
  // The whole array.
  void Sort(std::vector<std::int32_t>& entries) const;
  void StartSort(std::int32_t first, std::int32_t last, std::uint32_t variant, std::uint32_t stepCount,
                 std::uint32_t stepSize, view::CEventHandler* report);

 private:
  void HeapSort(std::int32_t first, std::int32_t last);
  void SiftDown(std::int32_t first, std::int32_t root, std::int32_t end);
  void QuickSort(std::int32_t first, std::int32_t last);
};

// The user's default locale's comparison of two CP1250 texts without
// regard to case, each cut at high characters (or its end): below 0, 0 or
// above 0.
int CompareTexts(const char* a, const char* b, std::size_t high);

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vsort
