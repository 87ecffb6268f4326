// The framework's sorter (namespace vsort): a comparison of two entries
// that a subclass gives, and the sort that orders an array of entries by
// it. An entry is a 32-bit value the subclass knows how to compare (an
// index into its own tables, a record number).
//
// The sort is stable: entries that compare equal keep their order. The
// locale's text comparison (CompareTexts) is the one the framework's
// sorted lists use.
//
// Ownership: the sorter owns nothing; the array is the caller's.
// Threads: a sorter is used by one thread at a time.
// Errors: a range outside the array is clipped to it; an empty range
// sorts nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vsort {

class CSorter {
 public:
  virtual ~CSorter() = default;
  // Below 0 when a sorts before b, 0 when they are equal, above 0 after.
  virtual int Compare(std::int32_t a, std::int32_t b) const = 0;
  // Sorts the entries from position first to position last (both
  // included) of the array.
  void Sort(std::vector<std::int32_t>& entries, std::size_t first, std::size_t last) const;
  // The whole array.
  void Sort(std::vector<std::int32_t>& entries) const;
};

// The user's default locale's comparison of two CP1250 texts without
// regard to case, each cut at high characters (or its end): below 0, 0 or
// above 0.
int CompareTexts(const char* a, const char* b, std::size_t high);

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vsort
