// The line lists of the legend and the values window: a list that owns
// its entries (elements of one record type) and frees them when emptied
// or ended. GUI thread only; no errors.
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"

namespace vchart {

// Kinds of the entries: a spacer (half a line in the legend, a line in the
// values window), a short rule, a full-width rule, the cursor's date and
// time lines (values window), a series line, an axis heading.
inline constexpr qk::INT kEntrySpacer = 1;
inline constexpr qk::INT kEntryShortRule = 2;
inline constexpr qk::INT kEntryRule = 3;
inline constexpr qk::INT kEntryDate = 4;
inline constexpr qk::INT kEntryTime = 5;
inline constexpr qk::INT kEntrySeries = 6;
inline constexpr qk::INT kEntryHeading = 7;

// Entry is a final record type (it is freed as itself).
template <class Entry>
class CEntryList : public vlist::CList {
 public:
  ~CEntryList() override { Clear(); }
  // A new zeroed entry at the end.
  Entry& Add() {
    auto* e = new Entry;
    Append(e);
    return *e;
  }
  void Clear() {
    vlist::CListElem* e = first;
    while (e != nullptr) {
      vlist::CListElem* next = e->next;
      delete static_cast<Entry*>(e);
      e = next;
    }
    first = last = current = nullptr;
    count = 0;
  }
  template <class F>
  void ForEach(F f) {
    for (vlist::CListElem* e = first; e != nullptr; e = e->next) f(*static_cast<Entry*>(e));
  }
};

}  // namespace vchart
