// The handle table of identifier elements.
#include "qk_expr/handles.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace qk_expr {

namespace {

struct THandleTable {
  std::shared_mutex lock;
  std::unordered_map<qk::DWORD, CIdTreeElem*> elems;
  qk::DWORD next = 1;  // handles run upwards from 1 and never wrap
};

THandleTable& Table() {
  static THandleTable* table = new THandleTable;  // outlives every static element
  return *table;
}

}  // namespace

qk::DWORD RegisterHandle(CIdTreeElem* elem) {
  THandleTable& t = Table();
  std::unique_lock guard(t.lock);
  if (t.next == kNoHandle) return kNoHandle;
  const qk::DWORD h = t.next++;
  t.elems.emplace(h, elem);
  return h;
}

void ReleaseHandle(qk::DWORD handle) {
  if (handle == kNoHandle) return;
  THandleTable& t = Table();
  std::unique_lock guard(t.lock);
  t.elems.erase(handle);
}

CIdTreeElem* HandleToElem(qk::DWORD handle) {
  if (handle == kNoHandle) return nullptr;
  THandleTable& t = Table();
  std::shared_lock guard(t.lock);
  const auto it = t.elems.find(handle);
  return it == t.elems.end() ? nullptr : it->second;
}

}  // namespace qk_expr
