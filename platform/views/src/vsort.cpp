// The framework's sorter: the stable sort of an array of entries by a
// subclass's comparison and the locale's text comparison (views/vsort.h).
#include "views/vsort.h"

#include <algorithm>
#include <cstring>

#include "views/view.h"
#include "w32/codepage.h"

namespace vsort {

void CSorter::Sort(std::vector<std::int32_t>& entries, std::size_t first, std::size_t last) const {
  if (entries.empty() || first >= entries.size() || last < first) return;
  last = std::min(last, entries.size() - 1);
  std::stable_sort(entries.begin() + std::ptrdiff_t(first), entries.begin() + std::ptrdiff_t(last) + 1,
                   [this](std::int32_t a, std::int32_t b) { return Compare(a, b) < 0; });
}

void CSorter::Sort(std::vector<std::int32_t>& entries) const {
  if (!entries.empty()) Sort(entries, 0, entries.size() - 1);
}

void CSorter::StartSort(std::int32_t first, std::int32_t last, std::uint32_t variant, std::uint32_t,
                        std::uint32_t, view::CEventHandler* report) {
  if (last > first) {
    if (variant == svQuickSort) QuickSort(first, last);
    else HeapSort(first, last);
  }
  if (report != nullptr) report->MakeEvent(vcore::evBroadcast, cmSortDone);
}

void CSorter::SiftDown(std::int32_t first, std::int32_t root, std::int32_t end) {
  // Positions relative to first; children of r are 2r + 1 and 2r + 2.
  for (;;) {
    std::int32_t child = 2 * root + 1;
    if (child > end) return;
    if (child + 1 <= end && Less(first + child, first + child + 1)) ++child;
    if (!Less(first + root, first + child)) return;
    Swap(first + root, first + child);
    root = child;
  }
}

void CSorter::HeapSort(std::int32_t first, std::int32_t last) {
  const std::int32_t n = last - first + 1;
  for (std::int32_t root = n / 2 - 1; root >= 0; --root) SiftDown(first, root, n - 1);
  for (std::int32_t end = n - 1; end > 0; --end) {
    Swap(first, first + end);
    SiftDown(first, 0, end - 1);
  }
}

void CSorter::QuickSort(std::int32_t first, std::int32_t last) {
  // The smaller part recursively, the larger by the loop: the depth stays
  // logarithmic. The middle position is the pivot, moved to the end.
  while (first < last) {
    Swap(first + (last - first) / 2, last);
    std::int32_t store = first;
    for (std::int32_t i = first; i < last; ++i)
      if (Less(i, last)) {
        if (i != store) Swap(i, store);
        ++store;
      }
    if (store != last) Swap(store, last);
    if (store - first < last - store) {
      QuickSort(first, store - 1);
      first = store + 1;
    } else {
      QuickSort(store + 1, last);
      last = store - 1;
    }
  }
}

int CompareTexts(const char* a, const char* b, std::size_t high) {
  const char* x = a != nullptr ? a : "";
  const char* y = b != nullptr ? b : "";
  const int lx = int(::strnlen(x, high));
  const int ly = int(::strnlen(y, high));
  return w32::CompareStringA(w32::LOCALE_USER_DEFAULT, w32::NORM_IGNORECASE, x, lx, y, ly) - w32::CSTR_EQUAL;
}

void Init_() { view::Init_(); }

}  // namespace vsort
