// The request queue of a viewer (vi_dlg/requests.h).
#include "vi_dlg/requests.h"

#include <cstring>

#include "vchart/chart.h"

namespace vi_dlg {

// Keeps a viewer's pending commands as a linked list in which a request owns its text and its
// chart object. The Post functions go through Place, which reuses or replaces a request with the
// same command and key, while PostString appends a new one. Take hands requests out from the
// front, and the taker then owns them. Deleting a request releases what it still holds, so a chart
// to be kept must be fetched with TakeObject first.
CRequest::~CRequest() {
  ReleaseObject();
  delete[] Text;
}

vchart::CChart* CRequest::TakeObject() {
  vchart::CChart* o = Object;
  Object = nullptr;
  return o;
}

// Done runs before delete, and the pointer is cleared so that the destructor does not release the
// object twice.
void CRequest::ReleaseObject() {
  if (Object == nullptr) return;
  Object->Done();
  delete Object;
  Object = nullptr;
}

bool CRequestQueue::FindCommand(INT command, CRequest*& out) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    auto* r = static_cast<CRequest*>(e);
    if (r->Command == command) {
      out = r;
      return true;
    }
  }
  out = nullptr;
  return false;
}

// The search starts behind inOut, so a loop begins with FindCommand and passes its result on. A
// null inOut ends at once with false.
bool CRequestQueue::FindNextCommand(INT command, CRequest*& inOut) {
  for (vlist::CListElem* e = inOut != nullptr ? inOut->next : nullptr; e != nullptr; e = e->next) {
    auto* r = static_cast<CRequest*>(e);
    if (r->Command == command) {
      inOut = r;
      return true;
    }
  }
  inOut = nullptr;
  return false;
}

void CRequestQueue::DropDuplicates(INT command, DWORD key, CRequest* keep) {
  vlist::CListElem* e = nullptr;
  for (bool ok = GetFirst(e); ok;) {
    auto* r = static_cast<CRequest*>(e);
    if (r != keep && r->Command == command && r->Key == key) {
      Remove();
      delete r;  // an object request releases its object with it
      // After a removal the loop relies on the follower being current; GetNext here would skip it.
      ok = GetCurrent(e);
    } else {
      ok = GetNext(e);
    }
  }
}

// Without front, a waiting request with the same command and key is reused at its place, so two
// posts leave one request with the later value. With front, a new one goes to the head and the
// older ones are dropped.
CRequest* CRequestQueue::Place(INT command, DWORD key, bool front, bool& made) {
  made = false;
  if (!front) {
    CRequest* r = nullptr;
    for (bool ok = FindCommand(command, r); ok; ok = FindNextCommand(command, r))
      if (r->Key == key) return r;
  }
  auto* r = new CRequest;
  r->Command = command;
  r->Key = key;
  made = true;
  if (front) {
    current = first;
    Insert(r);
    DropDuplicates(command, key, r);
  } else {
    Append(r);
  }
  return r;
}

void CRequestQueue::PostKeyedBool(INT command, DWORD key, std::uint8_t value, bool front) {
  bool made = false;
  Place(command, key, front, made)->Flag = value;
}

void CRequestQueue::PostKeyedCard(INT command, DWORD key, DWORD value, bool front) {
  bool made = false;
  Place(command, key, front, made)->Card[0] = value;
}

void CRequestQueue::PostCardPair(INT command, DWORD firstValue, DWORD second, bool front) {
  bool made = false;
  CRequest* r = Place(command, kUnkeyed, front, made);
  r->Card[0] = firstValue;
  r->Card[1] = second;
}

void CRequestQueue::PostKeyedReal(INT command, DWORD key, double value, bool front) {
  bool made = false;
  Place(command, key, front, made)->Real[0] = value;
}

void CRequestQueue::PostKeyedRealPair(INT command, DWORD key, double firstValue, double second, bool front) {
  bool made = false;
  CRequest* r = Place(command, key, front, made);
  r->Real[0] = firstValue;
  r->Real[1] = second;
}

// Copies at most high + 1 characters and adds a zero: high 3 with "abcdef" stores "abcd" and a
// TextLength of 5. A null text becomes an empty string.
void CRequestQueue::PostString(INT command, DWORD high, const char* text) {
  DWORD n = 0;
  if (text != nullptr)
    while (n <= high && text[n] != '\0') ++n;
  auto* r = new CRequest;
  r->Command = command;
  r->Key = kUnkeyed;
  r->TextLength = n + 1;
  r->Text = new char[n + 1]();
  if (n > 0) std::memcpy(r->Text, text, n);
  Append(r);
}

void CRequestQueue::PostObject(INT command, vchart::CChart*& object, bool front) {
  bool made = false;
  CRequest* r = Place(command, kUnkeyed, front, made);
  // A reused request may still hold an earlier chart, which is released here. The comparison keeps
  // the same chart from being destroyed just before it is stored again.
  if (r->Object != object) r->ReleaseObject();
  r->Object = object;
  object = nullptr;
}

CRequest* CRequestQueue::Take() {
  if (first == nullptr) return nullptr;
  auto* r = static_cast<CRequest*>(first);
  // Remove works on the current element, so the head is made current first.
  current = first;
  Remove();
  return r;
}

void CRequestQueue::Clear() {
  while (CRequest* r = Take()) delete r;
}

}  // namespace vi_dlg
