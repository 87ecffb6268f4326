// The icon container format, shared by the icon reader of the library and
// the build's icon converter. Little-endian throughout:
//
//   container  ".MIC", u32 width, u32 height, u32 entry count, entry count x
//              u32 entry offset (from the container's start)
//   entry      ".DIC", u32 colour records offset, u32 mask offset, u32 pixel
//              offset (from the entry's start; 0 when absent)
//   records    u32 count, then records of u32 kind, u32 payload size and the
//              payload; kinds 0 and 1 carry 256 colours of blue, green, red,
//              reserved
//   pixels     ".D08", ".D04" or ".D01", then the rows top first, each padded
//              to a multiple of 4 bytes
//   mask       a ".D01" block: 1 is transparent
//
// Without a colour table the standard table of the depth is used.
//
// The single-icon form (the framework's own icons, and ".NIC" files) is
// defined at the end of this file.
#pragma once

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

namespace icf {

inline constexpr char kContainerTag[] = ".MIC";
inline constexpr char kEntryTag[] = ".DIC";
inline constexpr char kTag8[] = ".D08";
inline constexpr char kTag4[] = ".D04";
inline constexpr char kTag1[] = ".D01";
inline constexpr std::uint32_t kColourTable0 = 0;
inline constexpr std::uint32_t kColourTable1 = 1;
inline constexpr std::uint32_t kColourTableBytes = 256 * 4;
inline constexpr std::uint32_t kMaxSide = 1024;    // larger sides are refused
inline constexpr std::uint32_t kMaxRecords = 64;   // records looked at before giving up
inline constexpr std::uint32_t kEntryHeadBytes = 16;

// The standard tables: black and white; the 16 VGA colours; the 16 VGA
// colours, a 6 x 6 x 6 colour cube and a grey ramp.
inline std::array<QRgb, 256> StandardTable(std::uint32_t bits) {
  static const QRgb vga[16] = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                               qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                               qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                               qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  std::array<QRgb, 256> t{};
  t.fill(qRgb(0, 0, 0));
  if (bits == 1) {
    t[1] = qRgb(255, 255, 255);
    return t;
  }
  for (int i = 0; i < 16; ++i) t[i] = vga[i];
  if (bits == 4) return t;
  int i = 16;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t[i++] = qRgb(r * 51, g * 51, b * 51);
  for (int k = 0; i < 256; ++i, ++k) t[i] = qRgb(k * 255 / 23, k * 255 / 23, k * 255 / 23);
  return t;
}

namespace detail {
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
inline void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace detail

// One container of one entry: an 8-bit pixel block with the image's own
// colour table (up to 256 colours; more are reduced by Qt's conversion) and
// a mask where alpha is below 128. Empty for an image too large or null.
inline std::vector<std::uint8_t> EncodeIcon(const QImage& source) {
  using namespace detail;
  std::vector<std::uint8_t> out;
  if (source.isNull() || source.width() > static_cast<int>(kMaxSide) || source.height() > static_cast<int>(kMaxSide))
    return out;
  const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width(), h = argb.height();
  std::vector<QRgb> colours;
  std::vector<std::uint8_t> index(static_cast<std::size_t>(w) * h);
  QImage reduced;
  for (int y = 0; y < h && colours.size() <= 256; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb c = qAlpha(argb.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : (argb.pixel(x, y) | 0xFF000000u);
      std::size_t k = 0;
      while (k < colours.size() && colours[k] != c) ++k;
      if (k == colours.size()) {
        colours.push_back(c);
        if (colours.size() > 256) break;
      }
      index[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(k);
    }
  }
  if (colours.size() > 256) {
    reduced = argb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> table = reduced.colorTable();  // one copy: begin and end must be of the same list
    colours.assign(table.begin(), table.end());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) index[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(reduced.pixelIndex(x, y));
  }
  const std::size_t row8 = ((static_cast<std::size_t>(w) * 8 + 31) / 32) * 4;
  const std::size_t row1 = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  PutTag(out, kContainerTag);
  Put32(out, static_cast<std::uint32_t>(w));
  Put32(out, static_cast<std::uint32_t>(h));
  Put32(out, 1);
  const std::size_t entryOffsetAt = out.size();
  Put32(out, 0);
  const std::size_t entry = out.size();
  Set32(out, entryOffsetAt, static_cast<std::uint32_t>(entry));
  PutTag(out, kEntryTag);
  Put32(out, kEntryHeadBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 1);
  Put32(out, kColourTable0);
  Put32(out, kColourTableBytes);
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < static_cast<int>(colours.size()) ? colours[i] : qRgb(0, 0, 0);
    out.push_back(static_cast<std::uint8_t>(qBlue(c)));
    out.push_back(static_cast<std::uint8_t>(qGreen(c)));
    out.push_back(static_cast<std::uint8_t>(qRed(c)));
    out.push_back(0);
  }
  Set32(out, entry + 8, static_cast<std::uint32_t>(out.size() - entry));
  PutTag(out, kTag1);
  for (int y = 0; y < h; ++y) {
    std::vector<std::uint8_t> row(row1, 0);
    for (int x = 0; x < w; ++x)
      if (qAlpha(argb.pixel(x, y)) < 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  Set32(out, entry + 12, static_cast<std::uint32_t>(out.size() - entry));
  PutTag(out, kTag8);
  for (int y = 0; y < h; ++y) {
    std::vector<std::uint8_t> row(row8, 0);
    for (int x = 0; x < w; ++x) row[x] = index[static_cast<std::size_t>(y) * w + x];
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// --- Single icon ----------------------------------------------------------------
// ".NIC", an optional mask block, then one colour block. A block is a tag,
// u16 width and u16 height, then its rows top first: the mask block
// ".IBW" rows of (width + 7) / 8 bytes (not padded), the colour block
// ".I04" or ".I08" rows of 4 or 8 bits padded to 2 bytes. The colours are
// the standard table of the depth. A record whose ".IBW" block is its last
// is a black and white image: the block's bits are its pixels, in the
// standard table of depth 1 (0 black, 1 white).
inline constexpr char kSingleTag[] = ".NIC";
inline constexpr char kSingleMaskTag[] = ".IBW";
inline constexpr char kSingleTag4[] = ".I04";
inline constexpr char kSingleTag8[] = ".I08";
inline constexpr std::uint32_t kSingleBlockHeadBytes = 8;

struct SingleBlockHead {
  char tag[4] = {};
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
inline SingleBlockHead ParseSingleBlockHead(const std::uint8_t* p) {
  SingleBlockHead h;
  for (int i = 0; i < 4; ++i) h.tag[i] = static_cast<char>(p[i]);
  h.width = static_cast<std::uint32_t>(p[4] | p[5] << 8);
  h.height = static_cast<std::uint32_t>(p[6] | p[7] << 8);
  return h;
}
inline bool HasTag(const SingleBlockHead& h, const char* tag) {
  return h.tag[0] == tag[0] && h.tag[1] == tag[1] && h.tag[2] == tag[2] && h.tag[3] == tag[3];
}
// The bits of a colour block's tag; 0 for any other tag.
inline std::uint32_t SingleColourBits(const SingleBlockHead& h) {
  return HasTag(h, kSingleTag4) ? 4 : HasTag(h, kSingleTag8) ? 8 : 0;
}
inline std::uint64_t SingleMaskRowBytes(std::uint32_t width) { return (std::uint64_t{width} + 7) / 8; }
inline std::uint64_t SingleRowBytes(std::uint32_t width, std::uint32_t bits) {
  return (std::uint64_t{width} * bits + 15) / 16 * 2;
}

// The kinds of single icon the build's converter writes.
enum class SingleKind { BlackWhite, Colours16 };

// Index of the colour of the 16-colour standard table nearest to c.
inline std::uint8_t NearestStandard4(QRgb c) {
  const std::array<QRgb, 256> t = StandardTable(4);
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const long dr = qRed(c) - qRed(t[i]), dg = qGreen(c) - qGreen(t[i]), db = qBlue(c) - qBlue(t[i]);
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// A single icon of the image: black and white (a pixel of luminance from
// 128 up, or a transparent one, is white), or 16 colours of the standard
// table (the nearest) with a mask block when the image has transparent
// pixels (alpha below 128). Empty for a null image or a side above 65535.
inline std::vector<std::uint8_t> EncodeSingleIcon(const QImage& source, SingleKind kind) {
  std::vector<std::uint8_t> out;
  constexpr int kMaxSingleSide = 0xFFFF;
  if (source.isNull() || source.width() > kMaxSingleSide || source.height() > kMaxSingleSide) return out;
  const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
  const int w = argb.width(), h = argb.height();
  auto putHead = [&](const char* tag) {
    detail::PutTag(out, tag);
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
    out.push_back(static_cast<std::uint8_t>(h & 0xFF));
    out.push_back(static_cast<std::uint8_t>(h >> 8));
  };
  auto transparent = [&](int x, int y) { return qAlpha(argb.pixel(x, y)) < 128; };
  auto putBits = [&](auto bitOf) {
    for (int y = 0; y < h; ++y) {
      std::vector<std::uint8_t> row(SingleMaskRowBytes(static_cast<std::uint32_t>(w)), 0);
      for (int x = 0; x < w; ++x)
        if (bitOf(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      out.insert(out.end(), row.begin(), row.end());
    }
  };
  detail::PutTag(out, kSingleTag);
  if (kind == SingleKind::BlackWhite) {
    putHead(kSingleMaskTag);
    putBits([&](int x, int y) { return transparent(x, y) || qGray(argb.pixel(x, y)) >= 128; });
    return out;
  }
  bool anyTransparent = false;
  for (int y = 0; y < h && !anyTransparent; ++y)
    for (int x = 0; x < w && !anyTransparent; ++x) anyTransparent = transparent(x, y);
  if (anyTransparent) {
    putHead(kSingleMaskTag);
    putBits(transparent);
  }
  putHead(kSingleTag4);
  for (int y = 0; y < h; ++y) {
    std::vector<std::uint8_t> row(SingleRowBytes(static_cast<std::uint32_t>(w), 4), 0);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t index = transparent(x, y) ? 0 : NearestStandard4(argb.pixel(x, y));
      row[x / 2] |= static_cast<std::uint8_t>((x & 1) ? index : index << 4);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace icf
