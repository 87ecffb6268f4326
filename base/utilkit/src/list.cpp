// The intrusive lists: linking, unlinking, the cursor walks and the
// release of a list's elements.
#include "utilkit/list.h"

#include "rtbase/storage.h"

namespace vlist {

// The cursor walks and the release of the singly and the doubly linked
// list are the same over their first, last and current links.
namespace {

template <class L, class E>
bool LocateIn(L& list, E* elem) {
  for (E* p = list.first; p; p = p->next) {
    if (p == elem) {
      list.current = p;
      return true;
    }
    if (p == list.last) break;
  }
  list.current = nullptr;
  return false;
}

template <class L, class E>
bool CurrentOf(L& list, E*& out) {
  if (list.current == nullptr) return false;
  out = list.current;
  return true;
}

template <class L, class E>
bool FirstOf(L& list, E*& out) {
  list.current = list.first;
  if (list.first == nullptr) return false;
  out = list.first;
  return true;
}

template <class L, class E>
bool NextOf(L& list, E*& out) {
  if (list.current && list.current != list.last && list.current->next) {
    list.current = list.current->next;
    out = list.current;
    return true;
  }
  list.current = nullptr;
  return false;
}

template <class L>
void Dispose(L& list) {
  list.current = list.first;
  while (list.current) {
    auto* e = list.current;
    list.current = (e == list.last) ? nullptr : e->next;
    rtbase::StorageFree(e);
  }
  list.Reset();
}

}  // namespace

// --- CList ------------------------------------------------------------------

void CList::Append(CListElem* elem) {
  if (elem == nullptr) return;
  elem->next = nullptr;
  if (last) {
    last->next = elem;
  } else {
    first = elem;
  }
  last = elem;
  current = elem;
  ++count;
}

void CList::AppendList(CList* other) {
  if (other == nullptr || other == this || other->first == nullptr) return;
  if (last) {
    last->next = other->first;
  } else {
    first = other->first;
  }
  last = other->last;
  current = other->last;
  count += other->count;
}

void CList::Insert(CListElem* elem) {
  if (elem == nullptr) return;
  elem->next = nullptr;
  if (current == nullptr) {
    Append(elem);
    return;
  }
  if (current == first) {
    elem->next = first;
    first = elem;
  } else {
    CListElem* p = first;
    while (p && p->next != current) p = p->next;
    if (p == nullptr) {
      // The cursor is not in this list's chain: append rather than link
      // into an unknown chain.
      Append(elem);
      return;
    }
    elem->next = current;
    p->next = elem;
  }
  current = elem;
  ++count;
}

void CList::Remove() {
  if (current == nullptr) return;
  CListElem* gone = current;
  if (gone == first) {
    first = gone->next;
    if (gone == last) last = nullptr;
    current = first;
  } else {
    CListElem* p = first;
    while (p && p->next != gone) p = p->next;
    if (p == nullptr) return;  // the cursor is not in the chain
    p->next = gone->next;
    if (gone == last) last = p;
    current = gone->next;
  }
  --count;
}







bool CList::Locate(CListElem* elem) { return LocateIn(*this, elem); }
bool CList::GetCurrent(CListElem*& out) { return CurrentOf(*this, out); }
bool CList::GetFirst(CListElem*& out) { return FirstOf(*this, out); }
bool CList::GetNext(CListElem*& out) { return NextOf(*this, out); }

void CList::Reset() {
  first = last = current = nullptr;
  count = 0;
}

void CList::DisposeList() { Dispose(*this); }

// --- CBList -----------------------------------------------------------------

void CBList::Append(CBListElem* elem) {
  if (elem == nullptr) return;
  elem->next = nullptr;
  elem->prev = last;
  if (last) {
    last->next = elem;
  } else {
    first = elem;
  }
  last = elem;
  current = elem;
  ++count;
}

void CBList::AppendList(CBList* other) {
  if (other == nullptr || other == this || other->first == nullptr) return;
  other->first->prev = last;
  if (last) {
    last->next = other->first;
  } else {
    first = other->first;
  }
  last = other->last;
  current = other->last;
  count += other->count;
}

void CBList::InsertFirst(CBListElem* elem) {
  current = first;
  Insert(elem);
}

void CBList::Insert(CBListElem* elem) {
  if (elem == nullptr) return;
  if (current == nullptr) {
    Append(elem);
    return;
  }
  CBListElem* before = current->prev;
  elem->prev = before;
  elem->next = current;
  current->prev = elem;
  if (before) {
    before->next = elem;
  } else {
    first = elem;
  }
  current = elem;
  ++count;
}

void CBList::Remove() {
  if (current == nullptr) return;
  CBListElem* gone = current;
  CBListElem* after = (gone == last) ? nullptr : gone->next;
  if (gone->prev) {
    gone->prev->next = after;
  } else {
    first = after;
  }
  if (after) {
    after->prev = gone->prev;
  } else {
    last = gone->prev;
  }
  current = after;
  --count;
}




bool CBList::GetLast(CBListElem*& out) {
  current = last;
  if (last == nullptr) return false;
  out = last;
  return true;
}


bool CBList::GetPrev(CBListElem*& out) {
  if (current && current != first && current->prev) {
    current = current->prev;
    out = current;
    return true;
  }
  current = nullptr;
  return false;
}



bool CBList::Locate(CBListElem* elem) { return LocateIn(*this, elem); }
bool CBList::GetCurrent(CBListElem*& out) { return CurrentOf(*this, out); }
bool CBList::GetFirst(CBListElem*& out) { return FirstOf(*this, out); }
bool CBList::GetNext(CBListElem*& out) { return NextOf(*this, out); }

void CBList::Reset() {
  first = last = current = nullptr;
  count = 0;
}

void CBList::DisposeList() { Dispose(*this); }

}  // namespace vlist
