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

int CompareTexts(const char* a, const char* b, std::size_t high) {
  const char* x = a != nullptr ? a : "";
  const char* y = b != nullptr ? b : "";
  const int lx = int(::strnlen(x, high));
  const int ly = int(::strnlen(y, high));
  return w32::CompareStringA(w32::LOCALE_USER_DEFAULT, w32::NORM_IGNORECASE, x, lx, y, ly) - w32::CSTR_EQUAL;
}

void Init_() { view::Init_(); }

}  // namespace vsort
