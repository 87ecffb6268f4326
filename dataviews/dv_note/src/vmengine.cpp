// The engine with its buffer in reserved address space: reserved once,
// committed and decommitted page by page, re-reserved in 16 MiB steps when
// the text outgrows the reservation. The reservation never shrinks.
#include <cstring>

#include "dv_note/textengine.h"
#include "w32/memory.h"

namespace dv_note {

namespace {

constexpr DWORD kInitialReserve = 0x2000000;  // 32 MiB
constexpr std::uint64_t kReserveStep = 0x1000000;  // 16 MiB
constexpr DWORD kReserveStepShift = 24;

}  // namespace

DWORD CTextEngine::SystemPageSize() {
  w32::SYSTEM_INFO info{};
  w32::GetSystemInfo(&info);
  return info.dwPageSize;
}

void CTextEngine::AllocReserved(DWORD reserveSize) {
  if (!Buffer) {
    Buffer = static_cast<char*>(w32::VirtualAlloc(nullptr, reserveSize, w32::MEM_RESERVE, w32::PAGE_READWRITE));
    if (Buffer && !w32::VirtualAlloc(Buffer, BufferUnit, w32::MEM_COMMIT, w32::PAGE_READWRITE)) {
      w32::VirtualFree(Buffer, 0, w32::MEM_RELEASE);
      Buffer = nullptr;
    }
    BufferSize = Buffer ? BufferUnit : 0;
    return;
  }
  if (BufferSize > BufferUnit) w32::VirtualFree(Buffer + BufferUnit, BufferSize - BufferUnit, w32::MEM_DECOMMIT);
  BufferSize = BufferUnit;
}

void CTextEngine::FreeReserved() {
  if (Buffer) w32::VirtualFree(Buffer, 0, w32::MEM_RELEASE);
  Buffer = nullptr;
}

bool CTextEngine::EnlargeReserved(DWORD& reserveSize, DWORD oldUnits, DWORD newUnits) {
  const DWORD oldSize = oldUnits * BufferUnit;
  const DWORD newSize = newUnits * BufferUnit;
  const DWORD delta = newSize - oldSize;
  if (std::uint64_t(reserveSize) < std::uint64_t(BufferSize) + delta) {
    const std::uint64_t grown = reserveSize + ((delta >> kReserveStepShift) + 1) * kReserveStep;
    if (grown > 0xFFFFFFFFu) return false;  // the size must stay a 32-bit number
    char* region = static_cast<char*>(w32::VirtualAlloc(nullptr, grown, w32::MEM_RESERVE, w32::PAGE_READWRITE));
    if (!region) return false;
    if (!w32::VirtualAlloc(region, newSize, w32::MEM_COMMIT, w32::PAGE_READWRITE)) {
      w32::VirtualFree(region, 0, w32::MEM_RELEASE);
      return false;
    }
    std::memcpy(region, Buffer, GapStart);
    ShiftAfterGap(region, oldSize, newSize);
    w32::VirtualFree(Buffer, 0, w32::MEM_RELEASE);
    Buffer = region;
    reserveSize = DWORD(grown);
    return true;
  }
  if (!w32::VirtualAlloc(Buffer + oldSize, delta, w32::MEM_COMMIT, w32::PAGE_READWRITE)) return false;
  ShiftAfterGap(Buffer, oldSize, newSize);
  return true;
}

void CTextEngine::ShrinkReserved(DWORD oldUnits, DWORD newUnits) {
  const DWORD oldSize = oldUnits * BufferUnit;
  const DWORD newSize = newUnits * BufferUnit;
  ShiftAfterGap(Buffer, oldSize, newSize);
  w32::VirtualFree(Buffer + newSize, oldSize - newSize, w32::MEM_DECOMMIT);
}

CVMTextEngine::CVMTextEngine(ITextHost* host) : CTextEngine(host) {
  ReserveSize = kInitialReserve;
  SetUnitToPageSize();
}

CVMTextEngine::~CVMTextEngine() {
  if (Buffer) CVMTextEngine::FreeBuffer();
}

void CVMTextEngine::SetUnitToPageSize() { BufferUnit = SystemPageSize(); }
void CVMTextEngine::AllocBuffer() { AllocReserved(ReserveSize); }
void CVMTextEngine::FreeBuffer() { FreeReserved(); }
bool CVMTextEngine::EnlargeBuffer(DWORD oldUnits, DWORD newUnits) {
  return EnlargeReserved(ReserveSize, oldUnits, newUnits);
}
void CVMTextEngine::ShrinkBuffer(DWORD oldUnits, DWORD newUnits) { ShrinkReserved(oldUnits, newUnits); }

}  // namespace dv_note
