// Task memory and the per-thread initialisation counts (com/base.h).
#include "com/base.h"

#include <cstdlib>

namespace w32 {

namespace {

// Nesting counts of the calling thread; being thread_local, they need no lock.
thread_local int tCoInit = 0;
thread_local int tOleInit = 0;

}  // namespace

// malloc(0) may return null, so asking for one byte keeps null meaning that memory ran out.
void* CoTaskMemAlloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void* CoTaskMemRealloc(void* block, std::size_t bytes) { return std::realloc(block, bytes ? bytes : 1); }

void CoTaskMemFree(void* block) { std::free(block); }

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, 0); }

HRESULT CoInitializeEx(void*, DWORD) { return tCoInit++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (tCoInit > 0) --tCoInit;
}

HRESULT OleInitialize(void* reserved) {
  CoInitialize(reserved);
  return tOleInit++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  // Stops a surplus call from giving back a count that a plain CoInitialize took; each
  // OleInitialize adds exactly one to both counts.
  if (tOleInit == 0) return;
  --tOleInit;
  CoUninitialize();
}

int CoInitializeCount() { return tCoInit; }
int OleInitializeCount() { return tOleInit; }

}  // namespace w32
