// Walking and ending the model's owned objects: every element of a list; one node, item group or pattern (Done,
// then delete, the pointer cleared), and every node of a list.
#pragma once
#include "utilkit/list.h"

namespace qk_pdt {

// Calls f with every element of a list as a T.
template <class T, class F>
void EachNode(vlist::CList& list, F f) {
  for (vlist::CListElem* e = list.first; e; e = e->next) f(static_cast<T*>(e));
}

template <class T>
void DisposeOwned(T*& object) {
  if (object == nullptr) return;
  object->Done();
  delete object;
  object = nullptr;
}

// The list is emptied first, so nothing that ends meanwhile finds it.
template <class T>
void DisposeNodes(vlist::CList& list) {
  vlist::CListElem* e = list.first;
  list.Reset();
  while (e) {
    vlist::CListElem* next = e->next;
    auto* t = static_cast<T*>(e);
    DisposeOwned(t);
    e = next;
  }
}

}  // namespace qk_pdt
