// XBM bitmaps (C source text): the reader. The header's definitions give
// the size, the "static" line the value size; the hexadecimal values after
// it fill the rows, each byte with its bits reversed and inverted.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"
#include "dv_pict/photo_codecs.h"

namespace img_cbmp {

using namespace io;

namespace {

constexpr std::size_t kMaxLine = 256;
constexpr char kCR = '\r', kLF = '\n';
constexpr std::string_view kDefine = "#DEFINE", kStatic = "STATIC", kUnsigned = "UNSIGNED",
                           kShort = "SHORT";
constexpr std::string_view kWidth = "_WIDTH", kHeight = "_HEIGHT";
// The "0X" of a value.
constexpr std::size_t kHexPrefix = 2;
constexpr std::uint64_t kMaxNumber = 0xFFFFFFFF;

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && Blank(s.back()))
    s.remove_suffix(1);
  return s;
}

// Word n (from 0) of a line, words separated by blanks.
std::string_view Word(std::string_view line, std::size_t n) {
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && Blank(line[i]))
      ++i;
    std::size_t j = i;
    while (j < line.size() && !Blank(line[j]))
      ++j;
    if (n-- == 0 || i == line.size()) return line.substr(i, j - i);
    i = j;
  }
}

// A decimal or hexadecimal number; 0 when it is none or too large.
std::uint32_t Number(std::string_view s, std::uint32_t base) {
  if (s.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : s) {
    std::uint32_t d = 0;
    if (c >= '0' && c <= '9')
      d = static_cast<std::uint32_t>(c - '0');
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return 0;
    v = v * base + d;
    if (v > kMaxNumber) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

// Lines of the text: each ends at a carriage return (a line feed after it
// is skipped), a line feed or the end of the stream; at most 256
// characters are kept, trimmed and in upper case.
class CLineReader {
public:
  explicit CLineReader(vstream::CStream* s) { in_.Init(s); }
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      std::uint8_t c = in_.GetByte();
      if (!in_.delivered) break;
      any = true;
      if (c == kCR) {
        c = in_.GetByte();
        if (in_.delivered && c != kLF) --in_.position;  // not a line feed: read it again
        break;
      }
      if (c == kLF) break;
      if (line.size() < kMaxLine)
        line.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                            : static_cast<char>(c));
    }
    line = std::string(Trim(line));
    return any;
  }

private:
  img_dlg::CDataBuffer in_;
};

// The byte as the bitmap holds it: bits reversed (the file's bit 0 is the
// leftmost pixel), then inverted (set bits of the file are black).
std::uint8_t Pixels(std::uint8_t v) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i, v >>= 1)
    r = static_cast<std::uint8_t>(r << 1 | (v & 1));
  return static_cast<std::uint8_t>(~r);
}

}  // namespace

TOBitmap* RdXBM(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  CLineReader lines(s);
  std::string line;
  std::uint32_t width = 0, height = 0;
  bool shorts = false, header = false;
  while (lines.Next(line)) {
    const std::string_view l = line;
    if (l.substr(0, kDefine.size()) == kDefine) {
      const std::string_view name = Word(l, 1);
      const std::size_t cut = name.rfind('_');
      const std::string_view end =
          cut == std::string_view::npos ? std::string_view{} : name.substr(cut);
      if (end == kWidth) width = Number(Word(l, 2), 10);
      if (end == kHeight) height = Number(Word(l, 2), 10);
    } else if (l.substr(0, kStatic.size()) == kStatic) {
      std::string_view type = Word(l, 1);
      if (type == kUnsigned) type = Word(l, 2);
      shorts = type == kShort;
      header = true;
      break;
    }
  }
  if (!header || width == 0 || height == 0) return Refuse(msgHigh, msg);
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(width, height, 1);
  if (!b) return Refuse(msgHigh, msg);
  StandardTable(b);

  const std::uint32_t rowBytes = (width + 7) / 8;
  std::uint32_t y = 0, x = 0;
  const auto put = [&](std::uint8_t v) {
    if (y >= height) return;
    TopRow(b, y)[x] = Pixels(v);
    if (++x == rowBytes) {
      x = 0;
      ++y;
      img_dlg::UpdateBarGraph();
    }
  };
  img_dlg::SetBarGraph(height);
  while (y < height && lines.Next(line)) {
    std::string_view rest = line;
    while (!rest.empty()) {
      const std::size_t cut = rest.find_first_of(",}");
      std::string_view item = Trim(rest.substr(0, cut));
      rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
      if (item.size() <= kHexPrefix) break;
      const std::uint32_t v = Number(item.substr(kHexPrefix), 16);
      if (shorts) {
        // The low byte holds the first eight pixels of the short.
        put(static_cast<std::uint8_t>(v));
        put(static_cast<std::uint8_t>(v >> 8));
      } else {
        put(static_cast<std::uint8_t>(v));
      }
    }
  }
  return SizeResult(b, s);
}

}  // namespace img_cbmp
