// The CCITT strip decoders (see dv_pict/ccitt.h): the run code trees built
// from the code tables of ITU-T T.4, the bit source, the modified Huffman
// rows and the Group 4 rows with their reference and coding lines.
#include "dv_pict/ccitt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "codec_io.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/images.h"

namespace img_cbmp {

// Kept apart by name: the library is built in merged translation units.
namespace fax {
namespace {

// --- Code tables ----------------------------------------------------------------
struct TCode {
  std::uint32_t run;
  const char* bits;
};

// Terminating codes of the runs 0 to 63, in order.
constexpr const char* kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
};
constexpr const char* kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};
// Make-up codes of the runs 64, 128 ... 1728, in order.
constexpr std::uint32_t kMakeUpStep = 64;
constexpr const char* kWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};
constexpr const char* kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101",
};
// The extended make-up codes of both colours: runs 1792, 1856 ... 2560.
constexpr std::uint32_t kExtendedFirst = 1792;
constexpr const char* kExtendedMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011", "000000010100", "000000010101",
    "000000010110", "000000010111", "000000011100", "000000011101", "000000011110", "000000011111",
};
// Values besides the runs: the end of line, twelve zeros (nothing to do),
// and a 1 after eight to ten zeros (no code: start again at the root).
constexpr std::uint32_t kCodeEndOfLine = 0xFFFF;
constexpr std::uint32_t kCodeNoOperation = 0xFFFE;
constexpr std::uint32_t kCodeRestart = 0xFFFD;
constexpr TCode kSpecialCodes[] = {
    {kCodeEndOfLine, "000000000001"},
    {kCodeNoOperation, "000000000000"},
    {kCodeRestart, "000000001"},
    {kCodeRestart, "0000000001"},
    {kCodeRestart, "00000000001"},
};
// Runs below this end a run; the make-up codes (and the end of line) lie
// at or above it.
constexpr std::uint32_t kMakeUpFirst = 64;

enum Colour : std::uint32_t { kWhite = 0, kBlack = 1 };

// A binary code tree: a child is a node (above 0), a leaf (below 0: the
// value is -child - 1) or none (0; the root is never a child).
class CCodeTree {
 public:
  explicit CCodeTree(Colour colour);
  std::int32_t Child(std::int32_t node, std::uint32_t bit) const { return nodes_[node].child[bit]; }
  static bool IsLeaf(std::int32_t child) { return child < 0; }
  static std::uint32_t Value(std::int32_t child) { return static_cast<std::uint32_t>(-child - 1); }

  // The walk from the root over the next kLookBits bits at once: where it
  // ends (a leaf, none, or the node reached after all of them) and after
  // how many bits.
  static constexpr std::uint32_t kLookBits = 8;
  struct TLook {
    std::int32_t child;
    std::uint32_t bits;
  };
  const TLook& Look(std::uint32_t next) const { return look_[next]; }

 private:
  void Add(const char* bits, std::uint32_t value);
  struct TNode {
    std::int32_t child[2] = {0, 0};
  };
  std::vector<TNode> nodes_;
  TLook look_[1u << kLookBits] = {};
};

CCodeTree::CCodeTree(Colour colour) : nodes_(1) {
  const char* const* terminating = colour == kWhite ? kWhiteTerminating : kBlackTerminating;
  const char* const* makeUp = colour == kWhite ? kWhiteMakeUp : kBlackMakeUp;
  for (std::uint32_t i = 0; i < std::size(kWhiteTerminating); ++i) Add(terminating[i], i);
  for (std::uint32_t i = 0; i < std::size(kWhiteMakeUp); ++i) Add(makeUp[i], (i + 1) * kMakeUpStep);
  for (std::uint32_t i = 0; i < std::size(kExtendedMakeUp); ++i)
    Add(kExtendedMakeUp[i], kExtendedFirst + i * kMakeUpStep);
  for (const TCode& c : kSpecialCodes) Add(c.bits, c.run);
  for (std::uint32_t v = 0; v < std::size(look_); ++v) {
    std::int32_t node = 0;
    std::uint32_t used = 0;
    std::int32_t child = 0;
    do {
      child = Child(node, (v >> (kLookBits - 1 - used)) & 1);
      ++used;
      node = child;
    } while (child > 0 && used < kLookBits);
    look_[v] = {child, used};
  }
}

void CCodeTree::Add(const char* bits, std::uint32_t value) {
  std::int32_t node = 0;
  for (; bits[1]; ++bits) {
    const std::uint32_t bit = *bits - '0';
    if (nodes_[node].child[bit] < 0) return;  // a shorter code ends here
    if (nodes_[node].child[bit] == 0) {
      nodes_[node].child[bit] = static_cast<std::int32_t>(nodes_.size());
      nodes_.emplace_back();
    }
    node = nodes_[node].child[bit];
  }
  nodes_[node].child[*bits - '0'] = -static_cast<std::int32_t>(value) - 1;
}

const CCodeTree& Tree(Colour colour) {
  static const CCodeTree white(kWhite), black(kBlack);
  return colour == kWhite ? white : black;
}

// --- Bit source -----------------------------------------------------------------
// The strip's bits through the buffered reader, most significant first or,
// for FillOrder 2, least significant first; up to 64 of them are held, so
// that codes can be looked up several bits at a time.
class CBits {
 public:
  CBits(vstream::CStream* s, std::uint32_t byteCount, std::uint32_t fillOrder) : lsbFirst_(fillOrder == kFillLsbFirst) {
    in_.Init(s);
    in_.limit = byteCount;
  }
  // The next bit; Ended() tells when there was none.
  std::uint32_t Bit() {
    if (held_ == 0) Refill();
    if (held_ == 0) {
      ended_ = true;
      return 0;
    }
    const auto bit = static_cast<std::uint32_t>(bits_ >> 63);
    bits_ <<= 1;
    --held_;
    return bit;
  }
  // The next n bits (n at most 32) without taking them; zeros past the data.
  std::uint32_t Peek(std::uint32_t n) {
    if (held_ < n) Refill();
    return static_cast<std::uint32_t>(bits_ >> (64 - n));
  }
  // Takes n bits; false (and Ended()) when the data have fewer.
  bool Skip(std::uint32_t n) {
    if (held_ < n) Refill();
    if (held_ < n) {
      ended_ = true;
      bits_ = 0;
      held_ = 0;
      return false;
    }
    bits_ = n == 64 ? 0 : bits_ << n;
    held_ -= n;
    return true;
  }
  bool Ended() const { return ended_; }
  // The next bit starts a new byte.
  void Align() {
    const std::uint32_t rest = held_ % 8;
    bits_ <<= rest;
    held_ -= rest;
  }
  // Drops what is left of the current byte and one byte more.
  void DropByte() {
    Align();
    if (held_ < 8) Refill();
    if (held_ >= 8) {
      bits_ <<= 8;
      held_ -= 8;
    }
  }
  // Walks the tree from its root to a leaf; a missing branch gives
  // kCodeRestart. Ended() when the data ended first.
  std::uint32_t Code(const CCodeTree& tree) {
    const CCodeTree::TLook& look = tree.Look(Peek(CCodeTree::kLookBits));
    if (!Skip(look.bits)) return kCodeRestart;
    std::int32_t child = look.child;
    while (child > 0) {
      child = tree.Child(child, Bit());
      if (ended_) return kCodeRestart;
    }
    return child == 0 ? kCodeRestart : CCodeTree::Value(child);
  }

 private:
  // Whole bytes after the bits held, while they fit.
  void Refill() {
    while (held_ <= 56) {
      std::uint8_t b = in_.GetByte();
      if (!in_.delivered) return;
      if (lsbFirst_) b = kReversed[b];
      bits_ |= std::uint64_t{b} << (56 - held_);
      held_ += 8;
    }
  }
  // Each byte with its bits in the other order.
  static constexpr auto kReversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (std::uint32_t v = 0; v < 256; ++v)
      for (std::uint32_t i = 0; i < 8; ++i) t[v] = static_cast<std::uint8_t>(t[v] | ((v >> i) & 1) << (7 - i));
    return t;
  }();
  img_dlg::CDataBuffer in_;
  bool lsbFirst_;
  bool ended_ = false;
  std::uint64_t bits_ = 0;  // the next bit is the top one
  std::uint32_t held_ = 0;
};

// --- Rows -------------------------------------------------------------------------
// Sets (or clears) the bits of columns from .. to - 1 of a row, cut at the
// row's width; whole bytes at once.
void Fill(std::uint8_t* row, std::int64_t from, std::int64_t to, std::uint32_t width, bool set) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min<std::int64_t>(to, width);
  if (from >= to) return;
  const auto first = static_cast<std::uint32_t>(from) >> 3, last = static_cast<std::uint32_t>(to - 1) >> 3;
  // The bits of the run in its first and last byte.
  auto head = static_cast<std::uint8_t>(0xFF >> (from & 7));
  const auto tail = static_cast<std::uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  const auto apply = [&](std::uint32_t at, std::uint8_t mask) {
    row[at] = set ? row[at] | mask : row[at] & ~mask;
  };
  if (first == last) {
    apply(first, head & tail);
    return;
  }
  apply(first, head);
  if (last > first + 1) std::memset(row + first + 1, set ? 0xFF : 0x00, last - first - 1);
  apply(last, tail);
}

// Whether pixels of the colour set their bits in a modified Huffman row.
bool SetsBits(Colour colour, std::uint32_t photometric) {
  return (colour == kWhite && photometric == kBlackIsZero) || (colour == kBlack && photometric == kWhiteIsZero);
}

// The rows of a strip: where the next one goes and when the strip is done.
struct TStripRows {
  TFaxRows& rows;
  std::uint32_t width, height;
  std::uint32_t inStrip = 0;
  explicit TStripRows(TFaxRows& r)
      : rows(r), width(img_dlg::GetWidth(r.bitmap)), height(img_dlg::GetDepth(r.bitmap)) {}
  bool More() const { return inStrip < rows.rowsPerStrip && rows.rowsDone < height; }
  std::uint8_t* Row() const { return TopRow(rows.bitmap, rows.rowsDone); }
  void Done() {
    ++rows.rowsDone;
    ++inStrip;
    img_dlg::UpdateBarGraph();
  }
};

// A Group 4 run: make-up codes summed up to the terminating code; false
// when no run code came (the strip ends). Runs are cut past the width.
bool Group4Run(CBits& in, Colour colour, std::uint32_t width, std::int64_t& run) {
  run = 0;
  for (;;) {
    const std::uint32_t v = in.Code(Tree(colour));
    if (in.Ended() || v == kCodeRestart || v == kCodeEndOfLine || v == kCodeNoOperation) return false;
    run = std::min<std::int64_t>(run + v, std::int64_t{width} + 1);
    if (v < kMakeUpFirst) return true;
  }
}

// Mode codes of ITU-T T.6.
enum class Mode { kVertical, kPass, kHorizontal, kEnd };

// The mode codes from the next seven bits: the mode, the vertical offset
// and the code's length. Seven zeros, and the extension code 0000001, end
// the strip.
struct TModeLook {
  Mode mode;
  std::int32_t offset;
  std::uint32_t bits;
};
constexpr std::uint32_t kModeBits = 7;
constexpr auto kModes = [] {
  std::array<TModeLook, 1u << kModeBits> t{};
  for (std::uint32_t v = 0; v < t.size(); ++v) {
    TModeLook m{Mode::kEnd, 0, kModeBits};
    if (v >> 6) m = {Mode::kVertical, 0, 1};                                    // 1
    else if (v >> 5) m = {Mode::kVertical, (v >> 4) & 1 ? 1 : -1, 3};           // 01x
    else if (v >> 4) m = {Mode::kHorizontal, 0, 3};                             // 001
    else if (v >> 3) m = {Mode::kPass, 0, 4};                                   // 0001
    else if (v >> 2) m = {Mode::kVertical, (v >> 1) & 1 ? 2 : -2, 6};           // 00001x
    else if (v >> 1) m = {Mode::kVertical, v & 1 ? 3 : -3, 7};                  // 000001x
    t[v] = m;
  }
  return t;
}();

Mode ReadMode(CBits& in, std::int32_t& offset) {
  const TModeLook& m = kModes[in.Peek(kModeBits)];
  offset = m.offset;
  if (m.mode == Mode::kEnd || !in.Skip(m.bits)) return Mode::kEnd;
  return m.mode;
}

// A list of changing elements: -1, the changes, then the width three times.
class CChangeLine {
 public:
  explicit CChangeLine(std::uint32_t width) : width_(static_cast<std::int32_t>(width)), at_(width + kG4LineSlack) {}
  // The all-white line.
  void White() {
    count_ = 1;
    at_[0] = -1;
    Close();
  }
  void Start() { count_ = 1; at_[0] = -1; }
  // False when the line is full.
  bool Add(std::int32_t change) {
    if (count_ + kCloseEntries >= at_.size()) return false;
    at_[count_++] = change;
    return true;
  }
  void Close() {
    for (std::uint32_t i = 0; i < kCloseEntries; ++i) at_[count_++] = width_;
  }
  // The entry at i, i kept within the line so that i + 1 is in it too.
  std::int32_t At(std::uint32_t i) const { return at_[std::min(i, count_ - 1)]; }
  std::uint32_t Keep(std::int64_t i) const {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i, 0, std::int64_t{count_} - 2));
  }

 private:
  static constexpr std::uint32_t kCloseEntries = 3;
  std::int32_t width_;
  std::vector<std::int32_t> at_;
  std::uint32_t count_ = 0;
};

}  // namespace
}  // namespace fax

void DecodeModifiedHuffmanStrip(vstream::CStream* s, std::uint32_t byteCount, TFaxRows& rows) {
  using namespace fax;
  if (!rows.bitmap) return;
  TStripRows strip(rows);
  CBits in(s, byteCount, rows.fillOrder);
  while (strip.More()) {
    std::uint8_t* row = strip.Row();
    std::uint32_t column = 0, last = 0;
    Colour colour = kWhite;
    while (column < strip.width) {
      const std::uint32_t v = in.Code(Tree(colour));
      if (in.Ended()) return;
      if (v == kCodeNoOperation || v == kCodeRestart) continue;
      last = v;
      if (v == kCodeEndOfLine) {
        column = strip.width;
        break;
      }
      Fill(row, column, std::int64_t{column} + v, strip.width, SetsBits(colour, rows.photometric));
      column = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{column} + v, strip.width));
      if (column < strip.width && v < kMakeUpFirst) colour = colour == kWhite ? kBlack : kWhite;
    }
    // A row that ended on a make-up code (or the end of line) is followed
    // by one byte that belongs to no row.
    if (last >= kMakeUpFirst) in.DropByte();
    in.Align();
    strip.Done();
  }
}

void DecodeGroup4Strip(vstream::CStream* s, std::uint32_t byteCount, TFaxRows& rows) {
  using namespace fax;
  if (!rows.bitmap) return;
  TStripRows strip(rows);
  CBits in(s, byteCount, rows.fillOrder);
  const auto width = static_cast<std::int32_t>(strip.width);
  CChangeLine reference(strip.width), coding(strip.width);
  reference.White();
  while (strip.More()) {
    std::uint8_t* row = strip.Row();
    Colour colour = kWhite;
    std::int32_t a0 = 0;
    std::uint32_t b1 = 1;
    coding.Start();
    // Black runs set their bits whatever the photometric value.
    const auto paint = [&](std::int64_t to) { Fill(row, a0, to, strip.width, colour == kBlack); };
    const auto flip = [&] { colour = colour == kWhite ? kBlack : kWhite; };
    while (a0 < width) {
      std::int32_t d = 0;
      const Mode mode = ReadMode(in, d);
      if (mode == Mode::kEnd) return;
      if (mode == Mode::kPass) {
        const std::int32_t b2 = reference.At(b1 + 1);
        paint(b2);
        a0 = std::min(b2, width);
        b1 = reference.Keep(std::int64_t{b1} + 2);
        continue;
      }
      if (mode == Mode::kHorizontal) {
        for (int k = 0; k < 2; ++k) {
          std::int64_t run = 0;
          if (!Group4Run(in, colour, strip.width, run)) return;
          paint(a0 + run);
          a0 = static_cast<std::int32_t>(std::min<std::int64_t>(a0 + run, width));
          if (!coding.Add(a0)) return;
          flip();
        }
        while (reference.At(b1) <= a0 && reference.At(b1) < width) {
          const std::uint32_t next = reference.Keep(std::int64_t{b1} + 2);
          if (next == b1) break;
          b1 = next;
        }
        continue;
      }
      const std::int32_t a1 = std::min(reference.At(b1) + d, width);
      paint(a1);
      a0 = a1;
      flip();
      if (!coding.Add(a0)) return;
      const bool atEnd = reference.At(b1) == width;
      if (d == 0 || d == -1) {
        if (!atEnd) b1 = reference.Keep(std::int64_t{b1} + 1);
      } else if (d == 1 || d == 2) {
        b1 = reference.Keep(std::int64_t{b1} + 1);
        if (reference.At(b1) <= a0 && reference.At(b1) != width) b1 = reference.Keep(std::int64_t{b1} + 2);
      } else if (d == -2 || d == -3) {
        if (b1 > 0 && a0 < reference.At(b1 - 1))
          b1 = reference.Keep(std::int64_t{b1} - 1);
        else if (!atEnd)
          b1 = reference.Keep(std::int64_t{b1} + 1);
      } else {  // d == 3
        b1 = reference.Keep(std::int64_t{b1} + 1);
        while (reference.At(b1) <= a0 && reference.At(b1) != width) {
          const std::uint32_t next = reference.Keep(std::int64_t{b1} + 2);
          if (next == b1) break;
          b1 = next;
        }
      }
    }
    coding.Close();
    std::swap(reference, coding);
    strip.Done();
  }
}

}  // namespace img_cbmp
