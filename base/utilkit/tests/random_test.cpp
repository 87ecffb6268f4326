// The process-wide generator, its use from several threads, and the bit
// operations on buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "cipher_test_util.h"
#include "utilkit/bitops.h"
#include "utilkit/cipher.h"
#include "utilkit/cipher_prims.h"
#include "utilkit/random.h"

using cipher_test::Hex;
using cipher_test::ToHex;
using namespace utilkit;

TEST(Random, StepRule) {
  CRandomGuard hold;  // keep other tests' threads out of the sequence
  RandomSetState(0x80000000u, 0);
  EXPECT_EQ(RandomNext(), 0u);  // f = 1 goes to S bit 15
  EXPECT_EQ(RandomNext(), 0u);  // S = 0x8000: n = 1, c = 0
  // From R = 1, S = 3: four moves with a 1 entering first -> 0x18, S = 1;
  // then n = 2 with c = 1 entering first (0x31, 0x62), and S = 0.
  RandomSetState(1, 3);
  EXPECT_EQ(RandomNext(), 0x18u);
  EXPECT_EQ(RandomNext(), 0x62u);
  // The three names are the same step.
  RandomSetState(0x12345678u, 0xABCD);
  std::uint32_t a = RandomNext(), b = RandomValue(), c = RandomByte();
  RandomSetState(0x12345678u, 0xABCD);
  EXPECT_EQ(RandomNext(), a);
  EXPECT_EQ(RandomNext(), b);
  EXPECT_EQ(RandomNext(), c);
}

TEST(Random, KeyFittingStaysReproducibleWhileOtherThreadsDraw) {
  // Reference output of a kind whose short key is padded from the generator.
  std::uint8_t ref[24];
  for (int i = 0; i < 24; ++i) ref[i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(0u, CipherEncrypt(9, ref, 24, 3, "abc", 0, nullptr));

  std::atomic<bool> stop{false};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 3; ++t) {
    drawers.emplace_back([&stop, t] {
      std::uint32_t n = 0;
      while (!stop.load()) {
        if (n % 64 == 0) RandomSetState(0xDEAD0000u + n + static_cast<std::uint32_t>(t), 7);
        RandomNext();
        ++n;
      }
    });
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> cipherers;
  for (int t = 0; t < 3; ++t) {
    cipherers.emplace_back([&ref, &mismatches] {
      for (int round = 0; round < 200; ++round) {
        std::uint8_t data[24];
        for (int i = 0; i < 24; ++i) data[i] = static_cast<std::uint8_t>(i);
        CipherEncrypt(9, data, 24, 3, "abc", 0, nullptr);
        if (std::memcmp(data, ref, 24) != 0) ++mismatches;
        std::uint8_t k[16];
        FitKey(reinterpret_cast<const std::uint8_t*>("xy"), 2, k, 16);
      }
    });
  }
  for (auto& t : cipherers) t.join();
  stop = true;
  for (auto& t : drawers) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(BitOps, SingleBitMoves) {
  struct Case {
    void (*op)(std::uint8_t*, std::uint32_t);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {ShiftLeft1, "8001", "0002"},     {RotateLeft1, "8001", "0003"},
      {RotateRight1, "0100", "0080"},   {ShiftRight1, "0101", "0080"},
      {RotateLeft1, "81", "03"},        {RotateRight1, "81", "c0"},
  };
  for (const auto& c : cases) {
    auto b = Hex(c.in);
    c.op(b.data(), static_cast<std::uint32_t>(b.size()));
    EXPECT_EQ(ToHex(b), c.out) << c.in;
  }
  RotateLeft1(nullptr, 0);  // length 0 changes nothing
}

TEST(BitOps, MovesByCounts) {
  struct Case {
    void (*op)(std::uint8_t*, std::uint32_t, std::uint32_t);
    const char* in;
    std::uint32_t bits;
    const char* out;
  };
  const Case cases[] = {
      {RotateBitsLeft, "12345678", 8, "34567812"},
      {RotateBitsLeft, "12345678", 4, "23456781"},
      {RotateBitsLeft, "12345678", 32 + 4, "23456781"},  // modulo 8 x length
      {RotateBitsRight, "12345678", 4, "81234567"},
      {RotateBitsRight, "12345678", 12, "67812345"},
      {ShiftBitsLeft, "aabbccdd", 8, "bbccddaa"},        // whole bytes move cyclically
      {ShiftBitsLeft, "12345678", 12, "45678120"},       // then zeros enter
      {ShiftBitsRight, "12345678", 12, "07812345"},
      {ShiftBitsLeft, "81", 9, "02"},                    // one byte: count modulo 8
      {RotateBitsLeft, "81", 9, "03"},
      {ShiftBitsRight, "12345678", 0, "12345678"},
  };
  for (const auto& c : cases) {
    auto b = Hex(c.in);
    c.op(b.data(), c.bits, static_cast<std::uint32_t>(b.size()));
    EXPECT_EQ(ToHex(b), c.out) << c.in << " by " << c.bits;
  }
  // Rotation by 8 x length + 3 equals rotation by 3.
  auto a = Hex("0f1e2d3c4b"), b = a;
  RotateBitsLeft(a.data(), 43, 5);
  RotateBitsLeft(b.data(), 3, 5);
  EXPECT_EQ(a, b);
}

TEST(Random, SeedFromClockUsesTheLocalDateAndTime) {
  CRandomGuard hold;
  // Read the clock around the seeding until no second boundary falls between.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::time_t before = std::time(nullptr);
    RandomSeedFromClock();
    std::uint32_t first = RandomNext();
    std::time_t after = std::time(nullptr);
    if (before != after) continue;
    // std::time reads a coarse clock that may lag the library's (the precise
    // one) by a few milliseconds at a second boundary: the second after
    // counts too.
    bool found = false;
    for (std::time_t at : {before, before + 1}) {
      std::tm lt{};
      localtime_r(&at, &lt);
      std::uint32_t r = static_cast<std::uint32_t>(lt.tm_year + 1900) * 65536u + (lt.tm_mon + 1) * 256u +
                        lt.tm_mday + lt.tm_hour * 65536u + lt.tm_min * 256u + lt.tm_sec;
      // S depends on the milliseconds: try them all for the first step.
      for (std::uint32_t ms = 0; ms < 1000 && !found; ++ms) {
        RandomSetState(r, static_cast<std::uint16_t>(lt.tm_hour + lt.tm_min + lt.tm_sec + ms));
        found = RandomNext() == first;
      }
    }
    EXPECT_TRUE(found);
    return;
  }
  GTEST_SKIP() << "the clock kept crossing second boundaries";
}
