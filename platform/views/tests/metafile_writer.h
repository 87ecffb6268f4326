// A small writer of synthetic metafiles for the tests: enhanced metafiles
// (a header, records of 32-bit parameters, the end record) and Windows
// metafiles (a header of 9 words, records of 16-bit parameters, the end
// record), field by field, with a placeable header when asked for. The
// writer fills in the sizes and counts it knows unless a test sets them
// itself, so that a test can also write a file whose framing is broken.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace qk_test_metafile {

// Packs a point of 16-bit coordinates as one parameter word.
inline std::uint32_t Pt16(int x, int y) {
  return std::uint32_t(std::uint16_t(x)) | std::uint32_t(std::uint16_t(y)) << 16;
}
// Parameter words holding the bytes (padded with zeros to 4).
inline std::vector<std::uint32_t> BytesAsWords(const void* p, std::size_t n) {
  std::vector<std::uint32_t> w((n + 3) / 4, 0);
  if (n) std::memcpy(w.data(), p, n);
  return w;
}
// UTF-16 words of an ASCII text, as parameter words.
inline std::vector<std::uint32_t> Utf16Words(const std::string& text) {
  std::vector<std::uint16_t> u(text.begin(), text.end());
  return BytesAsWords(u.data(), 2 * u.size());
}

class EmfWriter {
 public:
  // headerSize 88 is the header with the pixel-format fields, 80 the first
  // version's.
  explicit EmfWriter(std::uint32_t handles = 1, std::uint32_t headerSize = 88)
      : handles_(handles), headerSize_(headerSize) {}

  // A record of the type and parameters; size 0 takes the real size.
  EmfWriter& Record(std::uint32_t type, std::vector<std::uint32_t> params, std::uint32_t size = 0) {
    records_.push_back({type, std::move(params), size});
    return *this;
  }
  EmfWriter& Rec(std::uint32_t type, std::initializer_list<std::int32_t> params) {
    std::vector<std::uint32_t> p;
    for (std::int32_t v : params) p.push_back(static_cast<std::uint32_t>(v));
    return Record(type, std::move(p));
  }
  // The header's nRecords and nBytes (0: the real ones).
  EmfWriter& Counts(std::uint32_t records, std::uint32_t bytes) {
    nRecords_ = records;
    nBytes_ = bytes;
    return *this;
  }
  EmfWriter& WithoutEof() {
    eof_ = false;
    return *this;
  }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint32_t> w(headerSize_ / 4, 0);
    w[0] = 1;
    w[1] = headerSize_;
    w[10] = 0x464D4520;  // " EMF"
    w[11] = 0x10000;
    w[14] = handles_;    // nHandles (16 bits) and the reserved word
    auto all = records_;
    if (eof_) all.push_back({14, {0, 16, 20}, 0});
    for (const auto& r : all) {
      w.push_back(r.type);
      w.push_back(r.size ? r.size : static_cast<std::uint32_t>(8 + 4 * r.params.size()));
      w.insert(w.end(), r.params.begin(), r.params.end());
    }
    w[12] = nBytes_ ? nBytes_ : static_cast<std::uint32_t>(4 * w.size());
    w[13] = nRecords_ ? nRecords_ : static_cast<std::uint32_t>(all.size() + 1);
    std::vector<std::uint8_t> out(4 * w.size());
    std::memcpy(out.data(), w.data(), out.size());
    return out;
  }

 private:
  struct Rec_ {
    std::uint32_t type;
    std::vector<std::uint32_t> params;
    std::uint32_t size;
  };
  std::uint32_t handles_, headerSize_;
  std::uint32_t nRecords_ = 0, nBytes_ = 0;
  bool eof_ = true;
  std::vector<Rec_> records_;
};

class WmfWriter {
 public:
  WmfWriter& Rec(std::uint16_t function, std::initializer_list<int> params) {
    std::vector<std::uint16_t> p;
    for (int v : params) p.push_back(static_cast<std::uint16_t>(v));
    return Record(function, std::move(p));
  }
  // size 0 takes the real size in words.
  WmfWriter& Record(std::uint16_t function, std::vector<std::uint16_t> params, std::uint32_t size = 0) {
    records_.push_back({function, std::move(params), size});
    return *this;
  }
  // A placeable header before the metafile: the bounding box and Inch.
  WmfWriter& Placeable(int left, int top, int right, int bottom, int inch) {
    placeable_ = true;
    box_[0] = left, box_[1] = top, box_[2] = right, box_[3] = bottom;
    inch_ = inch;
    return *this;
  }
  WmfWriter& Type(std::uint16_t type) {
    type_ = type;
    return *this;
  }

  // The words of a text padded to whole words.
  static std::vector<std::uint16_t> TextWords(const std::string& text) {
    std::vector<std::uint16_t> w((text.size() + 1) / 2, 0);
    if (!text.empty()) std::memcpy(w.data(), text.data(), text.size());
    return w;
  }

  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint16_t> w = {type_, 9, 0x300, 0, 0, 0, 0, 0, 0};
    auto all = records_;
    all.push_back({0, {}, 0});
    for (const auto& r : all) {
      const std::uint32_t size = r.size ? r.size : static_cast<std::uint32_t>(3 + r.params.size());
      w.push_back(static_cast<std::uint16_t>(size));
      w.push_back(static_cast<std::uint16_t>(size >> 16));
      w.push_back(r.function);
      w.insert(w.end(), r.params.begin(), r.params.end());
    }
    const std::uint32_t words = static_cast<std::uint32_t>(w.size());
    w[3] = static_cast<std::uint16_t>(words), w[4] = static_cast<std::uint16_t>(words >> 16);
    std::vector<std::uint8_t> out;
    if (placeable_) {
      std::vector<std::uint16_t> h = {0xCDD7, 0x9AC6, 0};
      for (int v : box_) h.push_back(static_cast<std::uint16_t>(v));
      h.push_back(static_cast<std::uint16_t>(inch_));
      h.push_back(0), h.push_back(0);
      std::uint16_t sum = 0;
      for (std::uint16_t v : h) sum ^= v;
      h.push_back(sum);
      out.resize(2 * h.size());
      std::memcpy(out.data(), h.data(), out.size());
    }
    const std::size_t at = out.size();
    out.resize(at + 2 * w.size());
    std::memcpy(out.data() + at, w.data(), 2 * w.size());
    return out;
  }

 private:
  struct Rec_ {
    std::uint16_t function;
    std::vector<std::uint16_t> params;
    std::uint32_t size;
  };
  std::uint16_t type_ = 1;
  bool placeable_ = false;
  int box_[4] = {};
  int inch_ = 0;
  std::vector<Rec_> records_;
};

}  // namespace qk_test_metafile
