// The chunk codec of the component libraries: the known stream of "abc",
// a text long enough to fill the table (a clear at 12 bits, then 9-bit
// codes), a code equal to the next free code, the decoder's capacity
// rule, round trips of random data of many sizes and of 1 MiB, and the
// streams the decoder rejects without writing past its buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "drawlib/lzw.h"
#include "views/vstream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using drawlib::CLzwCodec;

Bytes Packed(const Bytes& data) {
  vstream::CMemoryStream m;
  EXPECT_TRUE(CLzwCodec::Compress(m, data.data(), std::uint32_t(data.size())));
  return Bytes(m.Data(), m.Data() + m.Size());
}

bool Unpacked(const Bytes& packed, std::uint32_t capacity, Bytes& out) {
  vstream::CMemoryStream m;
  m.Init(packed.data(), std::uint32_t(packed.size()));
  out.assign(capacity, 0);
  std::uint32_t produced = 0;
  const bool ok = CLzwCodec::Decompress(m, out.data(), capacity, &produced);
  out.resize(produced);
  return ok;
}

// A code of a stream with the width it was read at.
struct TCode {
  std::uint32_t Code;
  std::uint32_t Width;
};

// The codes of a stream, following the width rule of the format: 9 bits
// after a clear code, one more whenever the entries made reach the
// current limit (below 12 bits).
std::vector<TCode> CodesOf(const Bytes& s) {
  std::vector<TCode> codes;
  std::uint64_t bit = 0;
  std::uint32_t width = 9, next = 258;
  bool first = true;
  while (bit + width <= s.size() * 8) {
    std::uint32_t code = 0;
    for (std::uint32_t i = 0; i < width; ++i)
      if (s[(bit + i) / 8] & (1u << ((bit + i) % 8))) code |= 1u << i;
    bit += width;
    codes.push_back({code, width});
    if (code == 257) break;
    if (code == 256) {
      width = 9;
      next = 258;
      first = true;
      continue;
    }
    if (first) {
      first = false;
      continue;
    }
    ++next;
    if (next == (1u << width) && width < 12) ++width;
  }
  return codes;
}

// Codes packed as the format packs them, with the same width rule.
Bytes PackCodes(const std::vector<std::uint32_t>& codes) {
  Bytes out;
  std::uint64_t acc = 0;
  std::uint32_t pending = 0, width = 9, next = 258;
  bool first = true;
  for (std::uint32_t code : codes) {
    acc |= std::uint64_t(code) << pending;
    pending += width;
    while (pending >= 8) {
      out.push_back(std::uint8_t(acc));
      acc >>= 8;
      pending -= 8;
    }
    if (code == 256) {
      width = 9;
      next = 258;
      first = true;
    } else if (first) {
      first = false;
    } else {
      ++next;
      if (next == (1u << width) && width < 12) ++width;
    }
  }
  if (pending) out.push_back(std::uint8_t(acc));
  return out;
}

Bytes RandomBytes(std::size_t n, std::uint32_t seed, int alphabet = 256) {
  std::mt19937 r(seed);
  Bytes b(n);
  for (auto& x : b) x = std::uint8_t(r() % alphabet);
  return b;
}

TEST(LzwCodec, AbcIsTheKnownStreamAndReadsBack) {
  const Bytes abc{'a', 'b', 'c'};
  const Bytes packed = Packed(abc);
  EXPECT_EQ(packed, (Bytes{0x00, 0xC3, 0x88, 0x19, 0x13, 0x10}));
  Bytes out;
  ASSERT_TRUE(Unpacked(packed, drawlib::LzwCapacity(3), out));
  EXPECT_EQ(out, abc);
}

TEST(LzwCodec, AFullTableIsClearedAtTwelveBitsAndGoesOnAtNine) {
  const Bytes text = RandomBytes(20000, 7);
  const Bytes packed = Packed(text);
  const std::vector<TCode> codes = CodesOf(packed);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front().Code, 256u);
  EXPECT_EQ(codes.back().Code, 257u);
  std::size_t clears = 0;
  for (std::size_t i = 1; i + 1 < codes.size(); ++i) {
    if (codes[i].Code != 256) continue;
    ++clears;
    EXPECT_EQ(codes[i].Width, 12u);
    EXPECT_EQ(codes[i + 1].Width, 9u);
    EXPECT_LT(codes[i + 1].Code, 256u);
  }
  EXPECT_GE(clears, 1u);
  Bytes out;
  ASSERT_TRUE(Unpacked(packed, drawlib::LzwCapacity(std::uint32_t(text.size())), out));
  EXPECT_EQ(out, text);
}

TEST(LzwCodec, ACodeEqualToTheNextFreeCodeDecodes) {
  const Bytes aaaa{'a', 'a', 'a', 'a'};
  const Bytes packed = Packed(aaaa);
  const std::vector<TCode> codes = CodesOf(packed);
  std::vector<std::uint32_t> only;
  for (const TCode& c : codes) only.push_back(c.Code);
  EXPECT_EQ(only, (std::vector<std::uint32_t>{256, 'a', 258, 'a', 257}));
  Bytes out;
  ASSERT_TRUE(Unpacked(packed, drawlib::LzwCapacity(4), out));
  EXPECT_EQ(out, aaaa);
}

TEST(LzwCodec, DecodingNeedsRoomBeyondTheText) {
  for (std::uint32_t n : {1u, 31u, 32u, 33u, 1000u}) {
    const Bytes text = RandomBytes(n, n, 4);
    const Bytes packed = Packed(text);
    Bytes out;
    EXPECT_FALSE(Unpacked(packed, n, out)) << n;
    EXPECT_EQ(out.size(), n);
    EXPECT_TRUE(Unpacked(packed, drawlib::LzwCapacity(n), out)) << n;
    EXPECT_EQ(out, text) << n;
  }
  EXPECT_EQ(drawlib::LzwCapacity(1), 64u);
  EXPECT_EQ(drawlib::LzwCapacity(33), 96u);
}

TEST(LzwCodec, RandomTextsOfManySizesRoundTrip) {
  std::mt19937 r(11);
  for (int i = 0; i < 60; ++i) {
    const std::size_t n = 1 + r() % (i < 30 ? 300 : 30000);
    const Bytes text = RandomBytes(n, std::uint32_t(i), i % 3 == 0 ? 3 : (i % 3 == 1 ? 40 : 256));
    Bytes out;
    ASSERT_TRUE(Unpacked(Packed(text), drawlib::LzwCapacity(std::uint32_t(n)), out)) << n;
    ASSERT_EQ(out, text) << n;
  }
  const Bytes mib = RandomBytes(1u << 20, 99, 256);
  Bytes out;
  ASSERT_TRUE(Unpacked(Packed(mib), drawlib::LzwCapacity(1u << 20), out));
  EXPECT_EQ(out, mib);
}

TEST(LzwCodec, DamagedStreamsAreRejected) {
  std::vector<std::uint32_t> beyond{256, 'a', 300, 257};
  // Entries without a clear: past the decoder's tables.
  std::vector<std::uint32_t> overfull{256, 'a'};
  for (int i = 0; i < 5200; ++i) overfull.push_back('a');
  overfull.push_back(257);
  // Each code the string before it and its first byte again: a run that
  // grows by one a code, past the expansion stack.
  std::vector<std::uint32_t> deep{256, 'a'};
  for (std::uint32_t c = 258; c < 258 + 2100; ++c) deep.push_back(c);
  deep.push_back(257);
  std::vector<std::uint32_t> noClear{'a', 'b', 257};
  std::vector<std::uint32_t> stringAfterClear{256, 300, 257};
  for (const auto* codes : {&beyond, &overfull, &deep, &noClear, &stringAfterClear}) {
    Bytes out;
    EXPECT_FALSE(Unpacked(PackCodes(*codes), 8u << 20, out)) << codes->size();
  }
  // A cut stream ends without its end code.
  Bytes cut = Packed(RandomBytes(500, 3));
  cut.resize(cut.size() / 2);
  Bytes out;
  EXPECT_FALSE(Unpacked(cut, 4096, out));
  EXPECT_FALSE(Unpacked(Bytes{}, 64, out));
}

}  // namespace
