// Fuzz target: the metafile parser and the translation of Windows
// metafiles. The input's first byte chooses the kind (even: enhanced, odd:
// Windows), the rest is the data. Whatever the bytes, every record the
// enumeration hands on lies within the metafile's bytes, has a size of at
// least 8 that is a multiple of 4, and the enumeration ends within the
// number of records the bytes can hold.
#include <cstdint>
#include <cstring>
#include <vector>

#include "qk_fuzz.h"
#include "views/vgdi.h"

namespace {

struct Walk {
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  std::size_t records = 0;
  std::uint64_t sum = 0;
};

int Visit(w32::HDC, w32::HANDLETABLE*, const w32::ENHMETARECORD* r, int, qk::LPARAM data) {
  auto* walk = reinterpret_cast<Walk*>(data);
  const auto* p = reinterpret_cast<const std::uint8_t*>(r);
  QK_FUZZ_CHECK(p >= walk->begin && r->nSize >= 8 && r->nSize % 4 == 0);
  QK_FUZZ_CHECK(r->nSize <= static_cast<std::size_t>(walk->end - p));
  // Every byte of the record is readable.
  for (std::uint32_t i = 0; i < r->nSize; ++i) walk->sum += p[i];
  ++walk->records;
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool windows = data[0] & 1;
  const std::uint8_t* bytes = data + 1;
  const auto n = static_cast<qk::UINT>(size - 1);
  w32::HENHMETAFILE mf = windows ? w32::SetWinMetaFileBits(n, bytes, nullptr, nullptr)
                                 : w32::SetEnhMetaFileBits(n, bytes);
  if (mf == nullptr) return 0;
  std::vector<std::uint8_t> copy(w32::GetEnhMetaFileBits(mf, 0, nullptr));
  QK_FUZZ_CHECK(copy.size() >= w32::kEmfHeaderMinSize);
  QK_FUZZ_CHECK(w32::GetEnhMetaFileBits(mf, static_cast<qk::UINT>(copy.size()), copy.data()) == copy.size());
  Walk walk;
  // The records lie in the metafile's own copy, which the enumeration
  // hands out; its bounds come from the first record's address.
  struct First {
    const std::uint8_t* at = nullptr;
  } first;
  w32::EnumEnhMetaFile(
      nullptr, mf,
      [](w32::HDC, w32::HANDLETABLE*, const w32::ENHMETARECORD* r, int, qk::LPARAM d) {
        reinterpret_cast<First*>(d)->at = reinterpret_cast<const std::uint8_t*>(r);
        return 0;
      },
      &first, nullptr);
  QK_FUZZ_CHECK(first.at != nullptr);
  walk.begin = first.at;
  walk.end = first.at + copy.size();
  w32::EnumEnhMetaFile(nullptr, mf, Visit, &walk, nullptr);
  QK_FUZZ_CHECK(walk.records <= copy.size() / 8);
  QK_FUZZ_CHECK(w32::DeleteEnhMetaFile(mf) == qk::TRUE_);
  return 0;
}
