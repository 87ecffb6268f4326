// Intrusive linked lists: CList (singly linked CListElem) and CBList
// (doubly linked CBListElem). The links live in the elements; a list never
// allocates. Each list holds a cursor (the current element) that insertion,
// removal and iteration move, so one list supports one walk at a time:
//
//   vlist::CListElem* e;
//   for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) ...
//
// After Remove the cursor is on the element that followed the removed one.
// The list does not own its elements, except that DisposeList releases each
// one with rtbase::StorageFree, calling nothing on it: elements of a list
// that is disposed are allocated from the storage service
// (utilkit::StorageNew) and need no clean-up.
//
// Callers read count directly.
#pragma once

#include "qk/types.h"

namespace vlist {

class CListElem {
 public:
  CListElem* next = nullptr;

  CListElem() = default;
  CListElem(const CListElem&) = delete;
  CListElem& operator=(const CListElem&) = delete;
  // The classes' single virtual operation; derived classes place theirs
  // after it.
  virtual void Reserved() {}
  // Elements of several classes share a list and are ended through it.
  virtual ~CListElem() = default;
};

class CBListElem {
 public:
  CBListElem* next = nullptr;
  CBListElem* prev = nullptr;

  CBListElem() = default;
  CBListElem(const CBListElem&) = delete;
  CBListElem& operator=(const CBListElem&) = delete;
  virtual void Reserved() {}
  virtual ~CBListElem() = default;
};

class CList {
 public:
  CListElem* first = nullptr;
  CListElem* last = nullptr;
  CListElem* current = nullptr;
  qk::DWORD count = 0;

  CList() = default;
  virtual ~CList() = default;
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  virtual void Reserved() {}

  // Links the element at the end and makes it current (null: nothing).
  void Append(CListElem* elem);
  // Links the other list's whole chain after the last element; current :=
  // the other's last. The other list is not changed (both then refer to
  // the same elements). Never the list itself.
  void AppendList(CList* other);
  // Links the element before the current one and makes it current; appends
  // when there is no current element.
  void Insert(CListElem* elem);
  // Unlinks the current element (not released); the following one becomes
  // current. Walks from the first element.
  void Remove();
  // Makes the element current when it is in the list; otherwise current
  // becomes null and the result is false.
  bool Locate(CListElem* elem);
  bool GetCurrent(CListElem*& out);
  bool GetFirst(CListElem*& out);
  // Moves to the successor; at the end current becomes null and false.
  bool GetNext(CListElem*& out);
  bool IsEmpty() const { return first == nullptr; }
  // Forgets all elements without touching them.
  void Reset();
  // Releases every element's storage, then Reset.
  void DisposeList();
};

class CBList {
 public:
  CBListElem* first = nullptr;
  CBListElem* last = nullptr;
  CBListElem* current = nullptr;
  qk::DWORD count = 0;

  CBList() = default;
  virtual ~CBList() = default;
  CBList(const CBList&) = delete;
  CBList& operator=(const CBList&) = delete;
  virtual void Reserved() {}

  void Append(CBListElem* elem);
  void AppendList(CBList* other);
  // The element becomes the first (current := first, then Insert).
  void InsertFirst(CBListElem* elem);
  void Insert(CBListElem* elem);
  void Remove();
  bool Locate(CBListElem* elem);
  bool GetCurrent(CBListElem*& out);
  bool GetFirst(CBListElem*& out);
  bool GetLast(CBListElem*& out);
  bool GetNext(CBListElem*& out);
  bool GetPrev(CBListElem*& out);
  bool IsEmpty() const { return first == nullptr; }
  void Reset();
  void DisposeList();
};

}  // namespace vlist
