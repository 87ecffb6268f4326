// Colour reduction and dithering: depth conversion of packed bitmaps with
// error diffusion or threshold matrices, and the standard-palette lookups.
#include "dv_pict/dither.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "dv_pict/images.h"
#include "rtbase/storage.h"

namespace img_dth {

using img_dlg::TPackedBitmap;

std::int32_t ClampLevel(std::int32_t level) { return std::min(std::max(level, 0), 255); }

namespace {

constexpr std::uint32_t kGreen555 = 0x3E0;
constexpr std::int32_t kThreshold = 128;
constexpr std::int32_t kWhiteLevel = 255;
// Error rows keep a margin of this many positions on either side of the
// pixels (pixel x stands at x + kMargin), wider than any kernel reaches.
constexpr std::uint32_t kMargin = 5;

struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kColors8[8] = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                             {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

constexpr std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }

// One tap of a kernel: the row below (0 the current), the offset in the
// walking direction, the weight, and either a right shift or a divisor.
struct Tap {
  std::uint8_t row;
  std::int8_t d;
  std::int16_t w;
  std::uint8_t shift;  // 0: divide by div
  std::uint8_t div;
};
struct Kernel {
  std::uint32_t rows;  // window rows, the current one included
  std::vector<Tap> taps;
};

const Kernel& KernelOf(std::uint32_t method) {
  static const Kernel k[7] = {
      {2, {{0, 1, 1, 4, 0}, {1, 0, 1, 2, 0}, {1, 1, 1, 2, 0}}},
      {2, {{0, 1, 7, 4, 0}, {1, -1, 3, 4, 0}, {1, 0, 5, 4, 0}, {1, 1, 1, 4, 0}}},
      {2,
       {{0, 1, 1, 2, 0}, {0, 2, 1, 3, 0}, {1, -2, 1, 4, 0}, {1, -1, 1, 3, 0}, {1, 0, 1, 2, 0}, {1, 1, 1, 3, 0},
        {1, 2, 1, 4, 0}}},
      {3,
       {{0, 1, 8, 0, 42}, {0, 2, 4, 0, 42}, {1, -2, 2, 0, 42}, {1, -1, 4, 0, 42}, {1, 0, 8, 0, 42},
        {1, 1, 4, 0, 42}, {1, 2, 2, 0, 42}, {2, -2, 1, 0, 42}, {2, -1, 2, 0, 42}, {2, 0, 4, 0, 42},
        {2, 1, 2, 0, 42}, {2, 2, 1, 0, 42}}},
      {3,
       {{0, 1, 5, 5, 0}, {0, 2, 3, 5, 0}, {1, -2, 2, 5, 0}, {1, -1, 4, 5, 0}, {1, 0, 5, 5, 0}, {1, 1, 4, 5, 0},
        {1, 2, 2, 5, 0}, {2, -1, 2, 5, 0}, {2, 0, 3, 5, 0}, {2, 1, 2, 5, 0}}},
      {3,
       {{0, 1, 7, 0, 48}, {0, 2, 5, 0, 48}, {1, -2, 3, 0, 48}, {1, -1, 5, 0, 48}, {1, 0, 7, 0, 48},
        {1, 1, 5, 0, 48}, {1, 2, 3, 0, 48}, {2, -2, 1, 0, 48}, {2, -1, 3, 0, 48}, {2, 0, 5, 0, 48},
        {2, 1, 3, 0, 48}, {2, 2, 1, 0, 48}}},
      {4,
       {{0, 2, 32, 0, 200}, {1, -3, 12, 0, 200}, {1, -1, 26, 0, 200}, {1, 1, 30, 0, 200}, {1, 3, 16, 0, 200},
        {2, -2, 12, 0, 200}, {2, 0, 26, 0, 200}, {2, 2, 12, 0, 200}, {3, -3, 5, 0, 200}, {3, -1, 12, 0, 200},
        {3, 1, 12, 0, 200}, {3, 3, 5, 0, 200}}},
  };
  return k[method];
}

inline std::int32_t Share(std::int32_t e, const Tap& t) {
  const std::int32_t v = e * t.w;
  return t.shift ? (v >> t.shift) : v / t.div;
}

inline std::int16_t AddClamped(std::int16_t level, std::int32_t share) {
  return static_cast<std::int16_t>(ClampLevel(level + share));
}

// The source as the conversions read it.
struct Source {
  const std::uint8_t* table = nullptr;  // colour table (4 bytes an entry)
  const std::uint8_t* bits = nullptr;
  std::uint32_t depth = 0, width = 0, height = 0, bpl = 0;
  bool is555 = true;
  const std::uint8_t* Row(std::uint32_t memoryRow) const { return bits + std::size_t{bpl} * memoryRow; }
  // Row y counted from the top of the picture.
  const std::uint8_t* TopRow(std::uint32_t y) const { return Row(height - 1 - y); }
  // Red, green and blue of pixel x of a row; 16-bit fields as the caller
  // widens them.
  Rgb Pixel(const std::uint8_t* row, std::uint32_t x, bool widen) const {
    switch (depth) {
      case 1: {
        const std::uint8_t v = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        return {v, v, v};
      }
      case 4: return Entry((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
      case 8: return Entry(row[x]);
      case 16: {
        const std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        const std::uint32_t b5 = v & 0x1F;
        if (is555) {
          const std::uint32_t g5 = (v >> 5) & 0x1F, r5 = (v >> 10) & 0x1F;
          if (widen) return {Widen5(r5), Widen5(g5), Widen5(b5)};
          return {static_cast<std::uint8_t>(r5 * 8), static_cast<std::uint8_t>(g5 * 8), static_cast<std::uint8_t>(b5 * 8)};
        }
        const std::uint32_t g6 = (v >> 5) & 0x3F, r5 = (v >> 11) & 0x1F;
        if (widen)
          return {Widen5(r5), static_cast<std::uint8_t>(g6 * 4 + g6 / 16), Widen5(b5)};
        return {static_cast<std::uint8_t>(r5 * 8), static_cast<std::uint8_t>(g6 * 4), static_cast<std::uint8_t>(b5 * 8)};
      }
      case 24: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
      default: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    }
  }
  Rgb Entry(std::uint32_t i) const {
    const std::uint8_t* e = table + 4 * i;
    return {e[2], e[1], e[0]};
  }
  static std::uint8_t Widen5(std::uint32_t f) { return static_cast<std::uint8_t>(f * 8 + f / 4); }
};

std::uint8_t Grey(Rgb c) { return static_cast<std::uint8_t>((77u * c.r + 153u * c.g + 26u * c.b) / 256); }

// Grey levels of a picture row (from the top) into an error row.
void LoadGrey(const Source& s, std::uint32_t y, std::int16_t* row) {
  const std::uint8_t* p = s.TopRow(std::min(y, s.height - 1));
  std::int16_t* out = row + kMargin;
  switch (s.depth) {  // the common depths without a call per pixel
    case 24:
      for (std::uint32_t x = 0; x < s.width; ++x, p += 3)
        out[x] = static_cast<std::int16_t>((77u * p[2] + 153u * p[1] + 26u * p[0]) >> 8);
      break;
    case 32:
      for (std::uint32_t x = 0; x < s.width; ++x, p += 4)
        out[x] = static_cast<std::int16_t>((77u * p[2] + 153u * p[1] + 26u * p[0]) >> 8);
      break;
    default:
      for (std::uint32_t x = 0; x < s.width; ++x) out[x] = Grey(s.Pixel(p, x, false));
      break;
  }
}

inline void SetBit(std::uint8_t* row, std::uint32_t x, bool on) {
  const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
  if (on)
    row[x >> 3] |= m;
  else
    row[x >> 3] &= static_cast<std::uint8_t>(~m);
}

// One row of Floyd-Steinberg diffusion of the grey level: r0 the row being
// quantised, r1 the row below; bits go into the zeroed destination row.
// Each place of r1 takes its three shares from three pixels in turn (as
// the right, middle and left neighbour), clamped after each, so the two
// places still open ride in registers; the quantising has no branch.
void FloydSteinbergRow(std::int16_t* __restrict r0, std::int16_t* __restrict r1, std::uint32_t width,
                       bool rightToLeft, std::uint8_t* __restrict out) {
  const int dir = rightToLeft ? -1 : 1;
  std::int32_t x = rightToLeft ? static_cast<std::int32_t>(width) - 1 : 0;
  std::int32_t pos = x + static_cast<std::int32_t>(kMargin);
  std::int32_t v = r0[pos];
  std::int32_t here = r1[pos];       // has the share of the pixel before
  std::int32_t behind = r1[pos - dir];  // has the shares of the two before
  for (std::uint32_t i = 0; i < width; ++i, x += dir, pos += dir) {
    const std::int32_t white = v >= kThreshold;
    out[x >> 3] |= static_cast<std::uint8_t>(white << (7 - (x & 7)));
    const std::int32_t e = v - (kWhiteLevel & -white);
    v = ClampLevel(r0[pos + dir] + ((7 * e) >> 4));
    r0[pos + dir] = static_cast<std::int16_t>(v);
    r1[pos - dir] = static_cast<std::int16_t>(ClampLevel(behind + ((3 * e) >> 4)));
    behind = ClampLevel(here + ((5 * e) >> 4));
    here = ClampLevel(r1[pos + dir] + (e >> 4));
  }
  r1[pos - dir] = static_cast<std::int16_t>(behind);
  r1[pos] = static_cast<std::int16_t>(here);
}

void GreyDiffusion(const Source& s, std::uint8_t* dst, std::uint32_t dstBpl, std::uint32_t method) {
  const Kernel& k = KernelOf(method);
  const std::size_t len = s.width + 2 * kMargin;
  std::vector<std::int16_t> store(len * k.rows, 0);
  std::vector<std::int16_t*> win(k.rows);
  for (std::uint32_t r = 0; r < k.rows; ++r) {
    win[r] = store.data() + len * r;
    LoadGrey(s, r, win[r]);
  }
  const bool fs = method == dmFloydSteinberg;
  for (std::uint32_t y = 0; y < s.height; ++y) {
    if (fs) {  // the common case, in registers
      FloydSteinbergRow(win[0], win[1], s.width, y & 1, dst + std::size_t{dstBpl} * (s.height - 1 - y));
      std::swap(win[0], win[1]);
      LoadGrey(s, y + k.rows, win[1]);
      continue;
    }
    std::uint8_t* out = dst + std::size_t{dstBpl} * (s.height - 1 - y);
    const bool rightToLeft = y & 1;
    const int dir = rightToLeft ? -1 : 1;
    std::int16_t* r0 = win[0];
    for (std::uint32_t i = 0; i < s.width; ++i) {
      const std::uint32_t x = rightToLeft ? s.width - 1 - i : i;
      const std::int32_t pos = static_cast<std::int32_t>(x + kMargin);
      const std::int32_t v = r0[pos];
      const bool white = v >= kThreshold;
      SetBit(out, x, white);
      const std::int32_t e = white ? v - kWhiteLevel : v;
      for (const Tap& t : k.taps) {
        std::int16_t& level = win[t.row][pos + t.d * dir];
        level = AddClamped(level, Share(e, t));
      }
    }
    std::rotate(win.begin(), win.begin() + 1, win.end());
    std::fill(win.back(), win.back() + len, std::int16_t{0});
    LoadGrey(s, y + k.rows, win.back());
  }
}

// Dispersed-dot threshold matrix of order n (2, 4, 8): entries 0 .. n² - 1.
std::vector<std::uint32_t> Bayer(std::uint32_t n) {
  std::vector<std::uint32_t> m{0};
  for (std::uint32_t size = 1; size < n; size *= 2) {
    std::vector<std::uint32_t> next(4 * size * size);
    for (std::uint32_t y = 0; y < size; ++y)
      for (std::uint32_t x = 0; x < size; ++x) {
        const std::uint32_t v = 4 * m[y * size + x];
        next[y * 2 * size + x] = v;
        next[y * 2 * size + x + size] = v + 2;
        next[(y + size) * 2 * size + x] = v + 3;
        next[(y + size) * 2 * size + x + size] = v + 1;
      }
    m.swap(next);
  }
  return m;
}

// White where the grey level reaches the cell's threshold, (2b + 1) x 128 / n².
void OrderedDither(const Source& s, std::uint8_t* dst, std::uint32_t dstBpl, std::uint32_t order) {
  const std::vector<std::uint32_t> m = Bayer(order);
  const std::uint32_t cells = order * order;
  for (std::uint32_t y = 0; y < s.height; ++y) {
    const std::uint8_t* p = s.TopRow(y);
    std::uint8_t* out = dst + std::size_t{dstBpl} * (s.height - 1 - y);
    for (std::uint32_t x = 0; x < s.width; ++x) {
      const std::uint32_t b = m[(y % order) * order + x % order];
      SetBit(out, x, 2u * Grey(s.Pixel(p, x, false)) * cells >= (2 * b + 1) * 256u);
    }
  }
}

void ColourDiffusion(const Source& s, std::uint8_t* dst, std::uint32_t dstBpl, std::uint32_t target,
                     const img_dlg::TQRGBTable& palette) {
  const std::size_t len = s.width + 2 * kMargin;
  std::vector<std::int16_t> store(len * 6, 0);
  std::int16_t* rows[3][2];
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) rows[c][r] = store.data() + len * (2 * c + r);
  auto load = [&](std::uint32_t y, int which) {
    const std::uint8_t* p = s.TopRow(std::min(y, s.height - 1));
    for (std::uint32_t x = 0; x < s.width; ++x) {
      const Rgb c = s.Pixel(p, x, true);
      rows[0][which][x + kMargin] = c.r;
      rows[1][which][x + kMargin] = c.g;
      rows[2][which][x + kMargin] = c.b;
    }
  };
  load(0, 0);
  for (std::uint32_t y = 0; y < s.height; ++y) {
    load(y + 1, 1);
    std::uint8_t* out = dst + std::size_t{dstBpl} * (s.height - 1 - y);
    const bool rightToLeft = y & 1;
    const int dir = rightToLeft ? -1 : 1;
    for (std::uint32_t i = 0; i < s.width; ++i) {
      const std::uint32_t x = rightToLeft ? s.width - 1 - i : i;
      const std::int32_t pos = static_cast<std::int32_t>(x + kMargin);
      const std::uint32_t colour = Pack(rows[0][0][pos], rows[1][0][pos], rows[2][0][pos]);
      std::uint32_t index;
      Rgb chosen;
      if (target == tdColors8) {
        index = NearestColor8(colour);
        chosen = kColors8[index];
      } else {
        index = target == tdColors16 ? ClassifyColor16(colour) : ClassifyColor256(colour);
        chosen = {palette[index].Red, palette[index].Green, palette[index].Blue};
      }
      if (target == tdColors256) {
        out[x] = static_cast<std::uint8_t>(index);
      } else if (x & 1) {
        out[x >> 1] = static_cast<std::uint8_t>((out[x >> 1] & 0xF0) | index);
      } else {
        out[x >> 1] = static_cast<std::uint8_t>((out[x >> 1] & 0x0F) | (index << 4));
      }
      const std::uint8_t comp[3] = {chosen.r, chosen.g, chosen.b};
      for (int c = 0; c < 3; ++c) {
        std::int16_t* r0 = rows[c][0];
        std::int16_t* r1 = rows[c][1];
        const std::int32_t e = r0[pos] - comp[c];
        r0[pos + dir] = AddClamped(r0[pos + dir], (7 * e) >> 4);
        r1[pos - dir] = AddClamped(r1[pos - dir], (3 * e) >> 4);
        r1[pos] = AddClamped(r1[pos], (5 * e) >> 4);
        r1[pos + dir] = AddClamped(r1[pos + dir], e >> 4);
      }
    }
    for (int c = 0; c < 3; ++c) {
      std::swap(rows[c][0], rows[c][1]);
      std::fill(rows[c][1], rows[c][1] + len, std::int16_t{0});
    }
  }
}

// The conversions without dithering, row i to row i.
void Plain(const Source& s, std::uint8_t* dst, std::uint32_t dstBpl, std::uint32_t target) {
  std::array<std::uint16_t, 256> to16{};
  if ((s.depth == 4 || s.depth == 8) && target == tdHigh)
    for (std::uint32_t i = 0; i < (1u << s.depth); ++i) {
      const Rgb c = s.Entry(i);
      to16[i] = PackRGB555(c.r, c.g, c.b);
    }
  const std::uint32_t copyBytes = std::min(img_dlg::CalcBPL(s.width, s.depth), dstBpl);
  for (std::uint32_t y = 0; y < s.height; ++y) {
    const std::uint8_t* p = s.Row(y);
    std::uint8_t* out = dst + std::size_t{dstBpl} * y;
    if (s.depth == target) {  // equal depths 1, 16, 24 and 32
      std::memcpy(out, p, copyBytes);
      continue;
    }
    for (std::uint32_t x = 0; x < s.width; ++x) {
      switch (target) {
        case tdColors8:
        case tdColors16: {  // from 1 bit
          const std::uint8_t v = ((p[x >> 3] >> (7 - (x & 7))) & 1) ? 0x0F : 0;
          out[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? v : v << 4);
          break;
        }
        case tdColors256: out[x] = ((p[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0; break;
        case tdHigh: {
          std::uint16_t v;
          if (s.depth == 1) {
            v = ((p[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFF : 0;
          } else if (s.depth == 4) {
            v = to16[(x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)];
          } else if (s.depth == 8) {
            v = to16[p[x]];
          } else {
            const Rgb c = s.Pixel(p, x, false);
            v = PackRGB555(c.r, c.g, c.b);
          }
          out[2 * x] = static_cast<std::uint8_t>(v);
          out[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        }
        default: {  // 24 and 32 bits
          const Rgb c = s.Pixel(p, x, false);
          std::uint8_t* q = out + (target == tdTrue ? 3 : 4) * x;
          q[0] = c.b;
          q[1] = c.g;
          q[2] = c.r;
          break;
        }
      }
    }
  }
}

bool KnownSource(std::uint32_t d) { return d == 1 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32; }

}  // namespace

TPackedBitmap* ChangeDepth(const TPackedBitmap* source, std::uint32_t sourceDepth, std::uint32_t target,
                           std::uint32_t method) {
  if (!source) return nullptr;
  const std::uint32_t w = img_dlg::GetWidth(source), h = img_dlg::GetDepth(source);
  const std::uint32_t dstBits = target == tdColors8 ? 4 : target;
  const std::uint32_t dstBpl = img_dlg::CalcBPL(w, dstBits);
  const std::uint32_t tableSize = target == tdMono ? 8 : target == tdColors16 ? 64 : target == tdColors256 ? 1024 : 0;
  const std::size_t size = img_dlg::kHeaderSize + tableSize + std::size_t{dstBpl} * h;
  TPackedBitmap* out = nullptr;
  rtbase::StorageAllocate(out, size);
  std::memset(out, 0, size);
  img_dlg::TQRGBTable palette;
  img_dlg::MakeColorTable(target == tdColors8 ? 0 : target, palette);
  std::memcpy(reinterpret_cast<std::uint8_t*>(out) + img_dlg::kHeaderSize, palette.data(), tableSize);
  std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out) + img_dlg::kHeaderSize + tableSize;

  Source s;
  s.depth = sourceDepth;
  s.width = w;
  s.height = h;
  s.bpl = img_dlg::CalcBPL(w, sourceDepth);
  s.table = reinterpret_cast<const std::uint8_t*>(source) + img_dlg::kHeaderSize;
  s.bits = img_dlg::GetBitmapAddr(source);
  if (sourceDepth == 16 && source->biCompression == w32::BI_BITFIELDS) {
    std::uint32_t green = 0;
    std::memcpy(&green, s.table + 4, sizeof green);
    s.is555 = green == kGreen555;
  }
  if (w > 0 && h > 0 && KnownSource(sourceDepth)) {
    switch (target) {
      case tdMono:
        if (sourceDepth == 1)
          Plain(s, dst, dstBpl, target);
        else if (method <= dmStevenson)
          GreyDiffusion(s, dst, dstBpl, method);
        else if (method <= dmMatrix8)
          OrderedDither(s, dst, dstBpl, 2u << (method - dmMatrix2));
        break;
      case tdColors8:
      case tdColors16:
      case tdColors256:
        if (sourceDepth == 1)
          Plain(s, dst, dstBpl, target);
        else
          ColourDiffusion(s, dst, dstBpl, target, palette);
        break;
      case tdHigh:
      case tdTrue:
      case tdTrue32:
        Plain(s, dst, dstBpl, target);
        break;
      default:
        break;
    }
  }
  out->biSize = img_dlg::kHeaderSize;
  out->biWidth = static_cast<std::int32_t>(w);
  out->biHeight = static_cast<std::int32_t>(h);
  out->biPlanes = 1;
  out->biBitCount = static_cast<std::uint16_t>(target);
  return out;
}

std::uint32_t NearestColor8(std::uint32_t colour) {
  const std::int32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  std::uint32_t best = 0;
  std::int32_t bestDist = 0x7FFFFFFF;
  for (std::uint32_t i = 0; i < 8; ++i) {
    const std::int32_t dr = r - kColors8[i].r, dg = g - kColors8[i].g, db = b - kColors8[i].b;
    const std::int32_t d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

std::uint32_t ClassifyColor16(std::uint32_t colour) {
  struct Pair {
    std::uint32_t v, flag;
  };
  constexpr std::uint32_t kBrightHalf = 8, kAll = 7, kLightGrey = 7, kDarkGrey = 8;
  Pair p[3] = {{colour & 0xFF, 4}, {(colour >> 8) & 0xFF, 2}, {(colour >> 16) & 0xFF, 1}};
  std::sort(p, p + 3, [](const Pair& a, const Pair& b) { return a.v > b.v; });
  const Pair &max = p[0], &mid = p[1], &min = p[2];
  if (max.v < 64) return 0;
  std::uint32_t c = max.flag;
  if (mid.v >= 64) c |= mid.flag;
  if (min.v >= 64) c |= min.flag;
  if (max.v < 128) return c == kAll ? kDarkGrey : c;
  if (max.v < 192) {
    if (mid.v < 128) return c == kAll ? kDarkGrey : c;
    return c;
  }
  c |= kBrightHalf;
  if (mid.v < 128) return kBrightHalf + max.flag;
  if (min.v < 128) c &= ~min.flag;
  if (mid.v < 192 && c == (kBrightHalf | kAll)) return kLightGrey;
  return c;
}

std::uint32_t ClassifyColor256(std::uint32_t colour) {
  const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  const std::uint32_t rl = r < 18 ? 0 : (r - 18) / 37 + 1;
  const std::uint32_t gl = g < 18 ? 0 : (g - 18) / 37 + 1;
  const std::uint32_t bl = b < 42 ? 0 : (b - 42) / 86 + 1;
  return rl * 32 + gl * 4 + bl;
}

namespace {

std::uint32_t Lookup(std::uint32_t depth, std::uint32_t colour, std::uint32_t index) {
  switch (depth) {
    case tdColors8: return NearestColor8(colour);
    case tdColors16: return ClassifyColor16(colour);
    case tdColors256: return ClassifyColor256(colour);
    default: return index;
  }
}

}  // namespace

std::uint32_t MapToStandardIndex(std::uint32_t depth, const std::uint8_t* table, std::uint32_t index) {
  if (!table || (depth != tdColors8 && depth != tdColors16 && depth != tdColors256)) return index;
  const std::uint8_t* e = table + 4 * (index & 0xFF);
  return Lookup(depth, Pack(e[2], e[1], e[0]), index);
}

std::uint32_t SetStandardColor(std::uint32_t depth, std::uint32_t* table, std::uint32_t index, std::uint32_t colour) {
  index = Lookup(depth, colour, index);
  if (table) table[index & 0xFF] = colour;
  return index;
}

std::uint16_t PackRGB555(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return static_cast<std::uint16_t>((red / 8) * 1024 + (green / 8) * 32 + blue / 8);
}


}  // namespace img_dth
