// Reading the fields of one metafile record within its size: every read
// names its offset and length and is refused when they leave the record.
#pragma once

#include <cstdint>
#include <cstring>

#include "qk/types.h"

namespace vi_cnvsi {

class CRecordFields {
 public:
  CRecordFields(const qk::BYTE* record, qk::DWORD size) : p_(record), size_(size) {}

  qk::DWORD Size() const { return size_; }
  const qk::BYTE* At(qk::DWORD at) const { return p_ + at; }
  // Whether count items of bytes each from at lie within the record.
  bool Has(std::uint64_t at, std::uint64_t count, std::uint64_t bytes = 1) const {
    return at <= size_ && count * bytes <= size_ - at;
  }
  qk::DWORD U32(qk::DWORD at) const {
    std::uint32_t v = 0;
    if (Has(at, 4)) std::memcpy(&v, p_ + at, 4);
    return v;
  }
  qk::INT I32(qk::DWORD at) const { return static_cast<qk::INT>(U32(at)); }
  qk::INT I16(qk::DWORD at) const {
    std::int16_t v = 0;
    if (Has(at, 2)) std::memcpy(&v, p_ + at, 2);
    return v;
  }
  float F32(qk::DWORD at) const {
    float v = 0;
    if (Has(at, 4)) std::memcpy(&v, p_ + at, 4);
    return v;
  }

 private:
  const qk::BYTE* p_;
  qk::DWORD size_;
};

}  // namespace vi_cnvsi
