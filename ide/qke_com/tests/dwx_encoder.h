// A DWX encoder for the tests: text pieces coded by a balanced tree (the
// first half of the pieces under the first child, bit 1), a stream of
// piece numbers, and the header of version 1, 2 or 3, protected or not.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qke_com/dwx.h"
#include "utilkit/keybytes.h"

namespace dwx_test {

struct TDwxFile {
  int version = 3;
  bool protect = false;
  std::string password;                // used when protect
  std::vector<std::string> pieces;     // at least one
  std::vector<std::size_t> sequence;   // piece numbers in text order
};

inline void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  if (s.size() < at + 2) s.resize(at + 2, '\0');
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

class CDwxEncoder {
 public:
  // The file's bytes.
  static std::string Encode(const TDwxFile& f, std::uint32_t* bitsOut = nullptr) {
    std::string data;
    std::vector<std::uint32_t> offsets;
    for (const std::string& p : f.pieces) {
      offsets.push_back(std::uint32_t(data.size()));
      data += p;
      data += '\0';
    }
    while (data.size() % 4) data += '\0';
    const std::uint32_t tree = std::uint32_t(data.size());
    std::string nodes;
    std::vector<std::string> codes(f.pieces.size());
    Build(nodes, 0, f.pieces.size(), offsets, codes, "");
    data += nodes;
    const std::uint32_t stream = std::uint32_t(data.size());
    std::string bits;
    for (std::size_t i : f.sequence) bits += codes[i];
    std::string words((bits.size() + 15) / 16 * 2, '\0');
    for (std::size_t k = 0; k < bits.size(); ++k)
      if (bits[k] == '1') words[(k / 16) * 2 + (k % 16) / 8] |= char(1 << (k % 8));
    data += words.substr(0, (bits.size() + 7) / 8);
    if (bitsOut) *bitsOut = std::uint32_t(bits.size());
    return Wrap(f, data, std::uint32_t(bits.size()), tree, stream);
  }

  // A header of the version around a data area.
  static std::string Wrap(const TDwxFile& f, const std::string& data, std::uint32_t bits, std::uint32_t tree,
                          std::uint32_t stream) {
    std::string h(qke_huf::kHeaderRecordSize, '\0');
    h[0] = char(45 + f.version);
    h[1] = 'D';
    h[2] = 'W';
    h[3] = f.protect ? 'x' : 'X';
    h[4] = 0x1A;
    Put32(h, qke_huf::kOffBitCount, bits);
    Put32(h, qke_huf::kOffTreeOffset, tree);
    Put32(h, qke_huf::kOffStreamOffset, stream);
    std::uint8_t streamKey[8] = {};
    for (std::size_t i = 0; i < 8 && stream + i < data.size(); ++i) streamKey[i] = std::uint8_t(data[stream + i]);
    std::uint8_t block[8];
    if (f.protect)
      utilkit::MakeKey8(std::uint32_t(f.password.size()), reinterpret_cast<const std::uint8_t*>(f.password.data()),
                        std::uint32_t(f.password.size()), block);
    else
      std::memcpy(block, streamKey, 8);
    utilkit::DesXorEncrypt(8, block, 8, streamKey);
    h.replace(qke_huf::kOffCheckBlock, 8, reinterpret_cast<const char*>(block), 8);
    std::string header;
    if (f.version == 1)
      header = h.substr(0, 60);
    else if (f.version == 2)
      header = h.substr(0, 6) + h.substr(10);
    else
      header = h;
    return header + data;
  }

 private:
  // Pre-order: the node of pieces [lo, hi) at the end of nodes, its
  // children after it.
  static void Build(std::string& nodes, std::size_t lo, std::size_t hi, const std::vector<std::uint32_t>& offsets,
                    std::vector<std::string>& codes, const std::string& prefix) {
    const std::size_t at = nodes.size();
    if (hi - lo == 1) {
      Put16(nodes, at, 0xFFFF);
      Put16(nodes, at + 2, 0xFFFF);
      Put32(nodes, at + 4, offsets[lo]);
      codes[lo] = prefix;
      return;
    }
    nodes.resize(at + 4, '\0');
    const std::size_t mid = (lo + hi) / 2;
    Put16(nodes, at, std::uint32_t(nodes.size() / 4));
    Build(nodes, lo, mid, offsets, codes, prefix + "1");
    Put16(nodes, at + 2, std::uint32_t(nodes.size() / 4));
    Build(nodes, mid, hi, offsets, codes, prefix + "0");
  }
};

}  // namespace dwx_test
