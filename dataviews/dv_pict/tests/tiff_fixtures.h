// TIFF files for the tests: a builder of directories and strips in either
// byte order, the reader run on bytes, and the files kept in tests/data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dv_pict/tiff.h"
#include "pict_fixtures.h"
#include "views/vstream.h"

namespace tiff_fixtures {

using pict_tests::kMsgHigh;

// A file of one directory. Entries are written in tag order; values that
// do not fit in an entry go before the directory. Strips are placed after
// the header, and their StripOffsets and StripByteCounts (LONG) are added
// unless the test sets them itself.
struct Tiff {
  bool motorola = false;
  std::uint32_t magic = img_cbmp::kTiffMagic;
  struct Entry {
    std::uint32_t tag, type, count;
    std::vector<std::uint32_t> values;  // BYTE, SHORT or LONG values
    bool offsetOutside = false;         // points past the end of the file
  };
  std::vector<Entry> entries;
  std::vector<std::vector<std::uint8_t>> strips;
  bool autoOffsets = true, autoCounts = true;

  Tiff& Set(std::uint32_t tag, std::uint32_t type, std::vector<std::uint32_t> v) {
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.tag == tag; }),
                  entries.end());
    entries.push_back({tag, type, static_cast<std::uint32_t>(v.size()), std::move(v)});
    return *this;
  }
  Tiff& Short(std::uint32_t tag, std::uint32_t v) { return Set(tag, img_cbmp::kTiffShort, {v}); }
  Tiff& Long(std::uint32_t tag, std::uint32_t v) { return Set(tag, img_cbmp::kTiffLong, {v}); }
  Tiff& Strip(std::vector<std::uint8_t> data) {
    strips.push_back(std::move(data));
    return *this;
  }
  // The usual tags of a picture: width, length, bits, samples, compression.
  static Tiff Of(std::uint32_t w, std::uint32_t h, std::uint32_t bitsPerSample, std::uint32_t samples = 1,
                 std::uint32_t compression = img_cbmp::kTiffNoCompression) {
    Tiff t;
    t.Long(img_cbmp::kTagImageWidth, w).Long(img_cbmp::kTagImageLength, h);
    t.Short(img_cbmp::kTagBitsPerSample, bitsPerSample).Short(img_cbmp::kTagSamplesPerPixel, samples);
    t.Short(img_cbmp::kTagCompression, compression);
    return t;
  }

  std::vector<std::uint8_t> Build() const {
    std::vector<std::uint8_t> f;
    const auto put = [&](std::vector<std::uint8_t>& out, std::uint32_t v, std::uint32_t size) {
      for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t shift = motorola ? 8 * (size - 1 - i) : 8 * i;
        out.push_back(static_cast<std::uint8_t>(v >> shift));
      }
    };
    f.push_back(motorola ? 'M' : 'I');
    f.push_back(motorola ? 'M' : 'I');
    put(f, magic, 2);
    put(f, 0, 4);  // the directory's place, set below
    std::vector<Entry> all = entries;
    std::vector<std::uint32_t> offsets, counts;
    for (const auto& s : strips) {
      offsets.push_back(static_cast<std::uint32_t>(f.size()));
      counts.push_back(static_cast<std::uint32_t>(s.size()));
      f.insert(f.end(), s.begin(), s.end());
    }
    const auto has = [&](std::uint32_t tag) {
      return std::any_of(all.begin(), all.end(), [&](const Entry& e) { return e.tag == tag; });
    };
    if (autoOffsets && !strips.empty() && !has(img_cbmp::kTagStripOffsets))
      all.push_back({img_cbmp::kTagStripOffsets, img_cbmp::kTiffLong, static_cast<std::uint32_t>(offsets.size()), offsets});
    if (autoCounts && !strips.empty() && !has(img_cbmp::kTagStripByteCounts))
      all.push_back({img_cbmp::kTagStripByteCounts, img_cbmp::kTiffLong, static_cast<std::uint32_t>(counts.size()), counts});
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::vector<std::vector<std::uint8_t>> fields;
    for (const Entry& e : all) {
      std::vector<std::uint8_t> v;
      const std::uint32_t size = e.type == img_cbmp::kTiffShort ? 2 : e.type == img_cbmp::kTiffLong ? 4 : 1;
      for (const std::uint32_t x : e.values) put(v, x, size);
      if (v.size() > 4 || e.offsetOutside) {
        const auto at = static_cast<std::uint32_t>(f.size());
        f.insert(f.end(), v.begin(), v.end());
        v.clear();
        put(v, e.offsetOutside ? 0x7FFFFFF0 : at, 4);
      }
      v.resize(4, 0);
      fields.push_back(v);
    }
    const auto directory = static_cast<std::uint32_t>(f.size());
    std::vector<std::uint8_t> at;
    put(at, directory, 4);
    std::copy(at.begin(), at.end(), f.begin() + 4);
    put(f, static_cast<std::uint32_t>(all.size()), 2);
    for (std::size_t i = 0; i < all.size(); ++i) {
      put(f, all[i].tag, 2);
      put(f, all[i].type, 2);
      put(f, all[i].count, 4);
      f.insert(f.end(), fields[i].begin(), fields[i].end());
    }
    put(f, 0, 4);
    return f;
  }
};

// A reader result that releases itself.
struct Got {
  img_dlg::TOBitmap* r = nullptr;
  std::string msg;
  ~Got() { img_dlg::DoneBitmap(r); }
  const img_dlg::TPackedBitmap* bmp() const { return r ? r->first.bitmap : nullptr; }
};

inline std::unique_ptr<Got> ReadTiff(const std::vector<std::uint8_t>& bytes, const char* before = "") {
  auto out = std::make_unique<Got>();
  vstream::CMemoryStream s;
  s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  char msg[kMsgHigh + 1] = {};
  std::copy(before, before + std::char_traits<char>::length(before), msg);
  out->r = img_cbmp::RdTIF(&s, kMsgHigh, msg);
  out->msg = msg;
  return out;
}

// A file of tests/data/tiff.
inline std::vector<std::uint8_t> DataFile(const std::string& name) {
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/tiff/" + name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Bit x of row y from the top of a 1-bit bitmap.
inline bool Bit(const img_dlg::TPackedBitmap* b, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* row =
      img_dlg::GetBitmapAddr(b) + std::size_t{img_dlg::GetBPL(b)} * (img_dlg::GetDepth(b) - 1 - y);
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

}  // namespace tiff_fixtures
