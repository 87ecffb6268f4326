// The LZW tables of the GIF and TIFF codecs (see lzw.h).
#include "lzw.h"

#include <cstring>

#include "rtbase/storage.h"

namespace img_cbmp::lzw {

CDecoder::CDecoder() {
  rtbase::StorageAllocate(prefix_, kTableSize * sizeof(std::uint16_t));
  rtbase::StorageAllocate(suffix_, kTableSize);
  rtbase::StorageAllocate(stack_, kStackSize);
}

CDecoder::~CDecoder() {
  rtbase::StorageFree(prefix_);
  rtbase::StorageFree(suffix_);
  rtbase::StorageFree(stack_);
}

// Decode calls this at its start and at each clear code. A zeroed prefix leads the backward walk
// to literal 0, so a code with no entry yet still ends its string.
void CDecoder::Reset() {
  std::memset(prefix_, 0, kTableSize * sizeof(std::uint16_t));
  std::memset(suffix_, 0, kTableSize);
}

CEncoderTable::CEncoderTable() {
  rtbase::StorageAllocate(codes_, kHashSlots * sizeof(std::uint16_t));
  rtbase::StorageAllocate(prefixes_, kHashSlots * sizeof(std::uint16_t));
  rtbase::StorageAllocate(bytes_, kHashSlots);
  Clear();
}

CEncoderTable::~CEncoderTable() {
  rtbase::StorageFree(codes_);
  rtbase::StorageFree(prefixes_);
  rtbase::StorageFree(bytes_);
}

// Clearing the codes is enough: Find reads the other two arrays only where the code is not 0. Code
// 0 can mark an empty slot because added strings are numbered from clear + 2.
void CEncoderTable::Clear() { std::memset(codes_, 0, kHashSlots * sizeof(std::uint16_t)); }

bool CEncoderTable::Find(std::uint32_t prefix, std::uint8_t byte, std::int32_t& slot, std::uint32_t& code) const {
  std::int32_t s = static_cast<std::int32_t>((std::uint32_t{byte} << kHashShift) + prefix);
  // One subtraction suffices: byte 255 with prefix 4095 gives 8175, which becomes 3172.
  if (s >= kHashSlots) s -= kHashSlots;
  // The slot count is prime, so any step visits every slot. The loop ends because fewer than 5,003
  // codes exist, which leaves an empty slot.
  const std::int32_t step = s == 0 ? 1 : kHashSlots - s;
  for (;;) {
    if (codes_[s] == 0) {
      slot = s;
      return false;
    }
    if (prefixes_[s] == prefix && bytes_[s] == byte) {
      code = codes_[s];
      return true;
    }
    s -= step;
    if (s < 0) s += kHashSlots;
  }
}

// The slot must come from a Find that just missed on the same pair, with no other Add or Clear
// between.
void CEncoderTable::Add(std::int32_t slot, std::uint32_t code, std::uint32_t prefix, std::uint8_t byte) {
  codes_[slot] = static_cast<std::uint16_t>(code);
  prefixes_[slot] = static_cast<std::uint16_t>(prefix);
  bytes_[slot] = byte;
}

}  // namespace img_cbmp::lzw
