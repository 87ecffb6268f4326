// The block of a buffer value (vi_queue/buffer_block.h).
#include "vi_queue/buffer_block.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vi_queue {

namespace {

// Bytes are copied rather than the pointer cast, so a header field or sample may stand at any
// address without breaking alignment or aliasing rules.
template <class T>
T Get(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void Put(std::uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

constexpr double kScale = 1.0;

}  // namespace

// An unknown type has size 0: in the accessors below every index then falls on the first sample,
// reads give 0 and writes store nothing.
DWORD ElementSize(DWORD type) {
  switch (type) {
    case qk_def::vtBoolean:
    case qk_def::vtCard8:
    case qk_def::vtInt8:
      return 1;
    case qk_def::vtCard16:
    case qk_def::vtInt16:
      return 2;
    case qk_def::vtCard32:
    case qk_def::vtInt32:
    case qk_def::vtReal:
      return 4;
    case qk_def::vtLongReal:
      return 8;
    default:
      return 0;
  }
}

// A value of another type gives a block without data, whose count, element type and state read as
// 0.
CBufferBlock CBufferBlock::Of(const qk_def::TValue& v) {
  return CBufferBlock(v.Type == qk_def::vtBuffer ? v.BufBlock : nullptr);
}

DWORD CBufferBlock::Count() const { return b_ != nullptr ? Get<std::uint32_t>(b_ + kOffsetCount) : 0; }
DWORD CBufferBlock::ElemType() const { return b_ != nullptr ? Get<std::uint16_t>(b_ + kOffsetElemType) : 0; }
std::uint16_t CBufferBlock::State() const { return b_ != nullptr ? Get<std::uint16_t>(b_ + kOffsetState) : 0; }

// The index is not checked here, so the caller keeps it below Count(). The element type decides
// the sign: four FF bytes read as 4294967295 for vtCard32 and as -1 for vtInt32. Reals lose their
// fraction, -2.7 giving -2.
std::int64_t CBufferBlock::Integer(DWORD i) const {
  const std::uint8_t* p = Samples() + std::size_t(i) * ElementSize(ElemType());
  switch (ElemType()) {
    case qk_def::vtBoolean:
    case qk_def::vtCard8:
      return *p;
    case qk_def::vtInt8:
      return std::int8_t(*p);
    case qk_def::vtCard16:
      return Get<std::uint16_t>(p);
    case qk_def::vtInt16:
      return Get<std::int16_t>(p);
    case qk_def::vtCard32:
      return Get<std::uint32_t>(p);
    case qk_def::vtInt32:
      return Get<std::int32_t>(p);
    case qk_def::vtReal:
      return std::int64_t(Get<float>(p));
    case qk_def::vtLongReal:
      return std::int64_t(Get<double>(p));
    default:
      return 0;
  }
}

double CBufferBlock::Real(DWORD i) const {
  const std::uint8_t* p = Samples() + std::size_t(i) * ElementSize(ElemType());
  switch (ElemType()) {
    case qk_def::vtReal:
      return Get<float>(p);
    case qk_def::vtLongReal:
      return Get<double>(p);
    default:
      return double(Integer(i));
  }
}

// Integer elements keep the low bits of v, which is why signed and unsigned types of one size
// share a case: 300 stored in a byte becomes 44.
void CBufferBlock::SetInteger(DWORD i, std::int64_t v) {
  std::uint8_t* p = Samples() + std::size_t(i) * ElementSize(ElemType());
  switch (ElemType()) {
    case qk_def::vtBoolean:
    case qk_def::vtCard8:
    case qk_def::vtInt8:
      *p = std::uint8_t(v);
      break;
    case qk_def::vtCard16:
    case qk_def::vtInt16:
      Put(p, std::uint16_t(v));
      break;
    case qk_def::vtCard32:
    case qk_def::vtInt32:
      Put(p, std::uint32_t(v));
      break;
    case qk_def::vtReal:
      Put(p, float(v));
      break;
    case qk_def::vtLongReal:
      Put(p, double(v));
      break;
    default:
      break;
  }
}

void CBufferBlock::SetReal(DWORD i, double v) {
  std::uint8_t* p = Samples() + std::size_t(i) * ElementSize(ElemType());
  switch (ElemType()) {
    case qk_def::vtReal:
      Put(p, float(v));
      return;
    case qk_def::vtLongReal:
      Put(p, v);
      return;
    default: {
      const double t = std::trunc(v);
      // The limits lie just inside the 64-bit range, as converting a double beyond it is
      // undefined. They do not hold the value to the element's own range: 300.7 for a vtCard8 goes
      // on as 300 and SetInteger stores 44.
      const std::int64_t n =
          std::isnan(t) ? 0
          : t >= 9.2e18 ? std::numeric_limits<std::int64_t>::max()
          : t <= -9.2e18 ? std::numeric_limits<std::int64_t>::min()
                         : std::int64_t(t);
      SetInteger(i, n);
    }
  }
}

// Both marks rewrite the whole set of header words and differ in the state alone. The valid count
// is taken from the block's count, so that must be set before.
void CBufferBlock::Mark(DWORD elemType, std::uint16_t state) {
  if (b_ == nullptr) return;
  Put(b_ + kOffsetValid, Get<std::uint32_t>(b_ + kOffsetCount));
  Put(b_ + kOffsetWriterWord, std::uint16_t(1));
  Put(b_ + kOffsetElemType, std::uint16_t(elemType));
  Put(b_ + kOffsetZeroWord, std::uint16_t(0));
  Put(b_ + kOffsetScale, kScale);
  Put(b_ + kOffsetState, state);
}

// Adds c times the samples first to last - 1 of in to out, starting at out's sample 0: with first
// 2 and last 5, samples 2, 3 and 4 go to 0, 1 and 2. Both blocks must hold the same element type,
// as out's alone is looked at.
void AddScaled(CBufferBlock& out, const CBufferBlock& in, double c, DWORD first, DWORD last) {
  const DWORD type = out.ElemType();
  if (type == qk_def::vtLongReal) {
    // The common case in one pass over the raw samples.
    std::uint8_t* o = out.Samples();
    const std::uint8_t* i = in.Samples() + std::size_t(first) * 8;
    for (DWORD k = first; k < last; ++k, o += 8, i += 8) Put(o, Get<double>(o) + c * Get<double>(i));
    return;
  }
  for (DWORD k = first; k < last; ++k) {
    const DWORD j = k - first;
    if (type == qk_def::vtReal) {
      out.SetReal(j, out.Real(j) + c * in.Real(k));
      continue;
    }
    // The product is truncated before the addition, so c = 0.5 and a sample of 3 add 1.
    const double product = std::trunc(c * double(in.Integer(k)));
    const std::int64_t add = std::isnan(product)  ? 0
                             : product >= 9.2e18  ? std::numeric_limits<std::int64_t>::max()
                             : product <= -9.2e18 ? std::numeric_limits<std::int64_t>::min()
                                                  : std::int64_t(product);
    // The sum is made unsigned because it may wrap there, while signed overflow is undefined.
    out.SetInteger(j, std::int64_t(std::uint64_t(out.Integer(j)) + std::uint64_t(add)));
  }
}

void CBufferBlock::MarkWriting(DWORD elemType) { Mark(elemType, kStateWriting); }
void CBufferBlock::MarkWritten(DWORD elemType) { Mark(elemType, kStateWritten); }

}  // namespace vi_queue
