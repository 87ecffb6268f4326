// The line lists of the legend and the values window: a list that owns
// its entries (elements of one record type) and frees them when emptied
// or ended. GUI thread only; no errors.
#pragma once

#include "utilkit/list.h"

namespace vchart {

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
