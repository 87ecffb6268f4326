// The pointer array, the list entries and the cell edit context.
#include "qk_pdt/containers.h"

#include "qk_pdt/defnode.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_pdt {

namespace {
// The first block's slots and the step the array grows by above them.
constexpr DWORD kFirstHigh = 255;
constexpr DWORD kGrowStep = 255;
}  // namespace

// Growth rounds up to the next multiple of kGrowStep above the index. For index 300 that is 300 -
// 45 + 255 = 510, so the new block has 511 slots, 0 to 510. New blocks are zeroed, which is why
// Get returns null for a slot that was never written.
void CPtrArray::Put(DWORD index, void* pointer) {
  if (data == nullptr) {
    high = kFirstHigh;
    data = new void*[high + 1]();
  }
  if (index > high) {
    DWORD newHigh = index - (index % kGrowStep) + kGrowStep;
    void** block = new void*[newHigh + 1]();
    rtbase::MoveBytes(data, block, (high + 1) * sizeof(void*));
    delete[] data;
    data = block;
    high = newHigh;
  }
  data[index] = pointer;
}

void* CPtrArray::Get(DWORD index) const {
  if (data == nullptr || index > high) return nullptr;
  return data[index];
}

// Frees the slot block but not what the pointers refer to. A later Put finds data null and starts
// again with the first block.
void CPtrArray::Dispose() {
  delete[] data;
  data = nullptr;
  high = kNoNumber;
}

CTextEntry::CTextEntry(DWORD high, const char* t) { rtbase::StrAssign(kTextHigh, text, high, t); }

COptionEntry::COptionEntry(DWORD high, const char* t, DWORD n) : number(n) {
  rtbase::StrAssign(kTextHigh, text, high, t);
}

void CCellEditContext::SetNodes(CDefNode* a, CDefNode* b) {
  nodeA = a;
  nodeB = b;
}

void CCellEditContext::EnterScopes() {
  if (nodeA) nodeA->Lock();
  if (nodeB) nodeB->Lock();
}

// Unlock does not say which scope it releases, so the order must mirror EnterScopes, and the nodes
// must not be exchanged between the two calls.
void CCellEditContext::LeaveScopes() {
  if (nodeB) nodeB->Unlock();
  if (nodeA) nodeA->Unlock();
}

// Copies the entries themselves, so the two lists can be disposed independently. A null list gives
// null, not an empty list.
vlist::CList* CopyOptionList(vlist::CList* list) {
  if (list == nullptr) return nullptr;
  auto* copy = new vlist::CList;
  for (vlist::CListElem* e = list->first; e; e = e->next) {
    auto* o = static_cast<COptionEntry*>(e);
    copy->Append(utilkit::StorageNew<COptionEntry>(kTextHigh, o->text, o->number));
  }
  return copy;
}

void DisposeOptionList(vlist::CList*& list) {
  if (list == nullptr) return;
  list->DisposeList();
  delete list;
  list = nullptr;
}

}  // namespace qk_pdt
