// Expression memory (pages of node blocks) and value memory (the S and C
// areas of variables and channels).
#include <cstdint>
#include <cstring>

#include "qk_core/communicator.h"
#include "qk_expr/engine.h"
#include "qk_expr/source_buffer.h"
#include "utilkit/storage_new.h"

namespace qk_expr {

namespace {

// A pool block carries a 4-byte header before its data; a node starts at
// the next 8-byte boundary inside the block.
constexpr DWORD kNodeAlign = alignof(TExprTreeRecord);
constexpr DWORD kNodeBlockSize = sizeof(TExprTreeRecord) + kNodeAlign - 4;

TExprTreeRecord* NodeAt(void* blockData) {
  const auto p = reinterpret_cast<std::uintptr_t>(blockData);
  return reinterpret_cast<TExprTreeRecord*>((p + kNodeAlign - 1) & ~std::uintptr_t(kNodeAlign - 1));
}

CExprPage* NewPage() {
  auto* page = utilkit::StorageNew<CExprPage>();
  page->Pool.Create(kNodeBlockSize, kExprPageBlocks);
  return page;
}

// Blocks by which a value array grows when f are free and count are asked.
DWORD GrowthOf(DWORD f, DWORD count, DWORD granule) {
  return ((f + count + granule - 1) / granule) * granule + f;
}

// Hands out count slots in a row and publishes them to the look-ups (only
// after they are ready); kNoArea when the memory cannot hold them.
void AllocFrom(utilkit::CBlockArray& a, std::atomic<DWORD>& used, DWORD count, DWORD granule, bool clear,
               DWORD& index) {
  if (count == 0) count = 1;
  const DWORD f = a.FreeCount();
  void* p = nullptr;
  if ((f < count && !a.Grow(f + GrowthOf(f, count, granule)) && !a.Grow(count)) || !a.TakeNext(index, p)) {
    index = kNoArea;
    return;
  }
  if (clear) std::memset(p, 0, a.blockSize);
  if (count >= 2) {
    a.freeCount -= count - 1;
    a.nextIndex += count - 1;
  }
  used.store(a.Count(), std::memory_order_release);
}

}  // namespace

INT CExprPage::Compare(vtree::CAVLTreeElem* other) {
  const auto* a = Pool.array.data;
  const auto* b = static_cast<CExprPage*>(other)->Pool.array.data;
  return a == b ? 0 : (std::less<const void*>()(a, b) ? -1 : 1);
}

void CExpressionEngine::ExprMemInit() {
  CExprPage* page = NewPage();
  ExprPages.Insert(page);
  CurrentExprPage = page;
}

void CExpressionEngine::ExprMemDone() {
  ExprPages.DisposeTree();
  CurrentExprPage = nullptr;
}

void CExpressionEngine::ExprMemTidy() {
  vtree::CAVLTreeElem* e = nullptr;
  ExprPages.GetFirst(e);
  while (e != nullptr) {
    vtree::CAVLTreeElem* next = nullptr;
    ExprPages.GetNext(e, next);
    auto* page = static_cast<CExprPage*>(e);
    if (page->Pool.array.Count() == 0) {
      if (page == CurrentExprPage) CurrentExprPage = nullptr;
      ExprPages.Delete(page);
    }
    e = next;
  }
}

void CExpressionEngine::ExprMemAlloc(TExprTreeRecord*& node) {
  if (CurrentExprPage == nullptr || CurrentExprPage->Pool.array.FreeCount() == 0) {
    CurrentExprPage = nullptr;
    vtree::CAVLTreeElem* e = nullptr;
    for (ExprPages.GetFirst(e); e != nullptr; ExprPages.GetNext(e, e)) {
      if (static_cast<CExprPage*>(e)->Pool.array.FreeCount() != 0) {
        CurrentExprPage = static_cast<CExprPage*>(e);
        break;
      }
    }
    if (CurrentExprPage == nullptr) {
      CurrentExprPage = NewPage();
      ExprPages.Insert(CurrentExprPage);
    }
  }
  DWORD index = 0;
  void* data = nullptr;
  CurrentExprPage->Pool.Allocate(index, data);
  node = NodeAt(data);
  node->Page = CurrentExprPage;
  node->Index = index;
  node->Kind = etNone;
  node->SourceOffset = PSourceText != nullptr ? PSourceText->GetReadOutPos() : 0;
}

void CExpressionEngine::ExprMemFree(TExprTreeRecord*& node) {
  if (node == nullptr) return;
  node->Page->Pool.Free(node->Index);
  node = nullptr;
}

void CExpressionEngine::ValueMemInit() {
  // Reserved once and committed as it grows: a slot never moves.
  ValueMemS.array.CreateFixed(kValueMemSBlock, kValueMemSInitial, kValueMemSlotLimit);
  ValueMemC.array.CreateFixed(sizeof(qk_core::CCommunicatedValue), kValueMemCInitial, kValueMemSlotLimit);
  ValueMemSUsed.store(0, std::memory_order_release);
  ValueMemCUsed.store(0, std::memory_order_release);
}

void CExpressionEngine::ValueMemDone() {
  ValueMemSUsed.store(0, std::memory_order_release);
  ValueMemCUsed.store(0, std::memory_order_release);
  ValueMemS.Done();
  ValueMemC.Done();
}

void CExpressionEngine::ValueMemAllocS(DWORD count, DWORD& index) {
  AllocFrom(ValueMemS.array, ValueMemSUsed, count, kValueMemSInitial, true, index);
}

void CExpressionEngine::ValueMemAllocC(DWORD count, DWORD& index) {
  AllocFrom(ValueMemC.array, ValueMemCUsed, count, kValueMemCInitial, false, index);
}

qk_def::TValue* CExpressionEngine::ValueMemGetS2(DWORD index) {
  qk_def::TValue* p = nullptr;
  return ValueMemGetS(index, p) ? p : nullptr;
}

void* CExpressionEngine::ValueMemGetC2(DWORD index) {
  void* p = nullptr;
  return ValueMemGetC(index, p) ? p : nullptr;
}

}  // namespace qk_expr
