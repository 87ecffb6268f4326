// The tests' own LZW encoder, independent of the library's: a map of
// strings, codes packed least significant bit first (GIF, and TIFF's old
// style). It can leave out the first clear code and keep going without
// clearing once the table holds 4,096 codes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lzw_fixtures {

struct LzwOptions {
  bool firstClear = true;
  bool clearWhenFull = true;
};

inline std::vector<std::uint8_t> Lzw(const std::vector<std::uint8_t>& pixels, std::uint32_t minSize, LzwOptions o = {}) {
  const std::uint32_t clear = 1u << minSize, end = clear + 1;
  std::map<std::string, std::uint32_t> table;
  std::uint32_t next = 0, size = 0;
  const auto reset = [&] {
    table.clear();
    for (std::uint32_t i = 0; i < clear; ++i) table[std::string(1, static_cast<char>(i))] = i;
    next = clear + 2;
    size = minSize + 1;
  };
  std::vector<std::uint8_t> out;
  std::uint64_t acc = 0;
  std::uint32_t bits = 0;
  const auto putCode = [&](std::uint32_t code) {
    acc |= std::uint64_t{code} << bits;
    bits += size;
    for (; bits >= 8; bits -= 8, acc >>= 8) out.push_back(static_cast<std::uint8_t>(acc));
  };
  reset();
  if (o.firstClear) putCode(clear);
  std::string w;
  for (const std::uint8_t p : pixels) {
    const std::string wc = w + static_cast<char>(p);
    if (w.empty() || table.count(wc)) {
      w = wc;
      continue;
    }
    putCode(table[w]);
    if (next < 4096) {
      table[wc] = next++;
      if (next > (1u << size) && size < 12) ++size;
    } else if (o.clearWhenFull) {
      putCode(clear);
      reset();
    }
    w = std::string(1, static_cast<char>(p));
  }
  putCode(table[w]);
  if (next < 4096 && next >= (1u << size) && size < 12) ++size;
  putCode(end);
  if (bits) out.push_back(static_cast<std::uint8_t>(acc));
  return out;
}

}  // namespace lzw_fixtures
