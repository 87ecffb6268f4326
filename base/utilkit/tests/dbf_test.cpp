// The dBase III header and field descriptors, byte by byte.
#include "utilkit/dbf.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace utilkit;

TEST(Dbf, HeaderBytesAndYearByte) {
  TDbfHeader h;
  h.UpdateYear = 2005;
  h.UpdateMonth = 12;
  h.UpdateDay = 5;
  h.RecordCount = 0x01020304;
  h.HeaderLength = DbfHeaderLength(4);
  h.RecordLength = 28;
  std::uint8_t b[kDbfHeaderSize];
  WriteDbfHeader(h, b);
  const std::uint8_t want[12] = {3, 105, 12, 5, 4, 3, 2, 1, 161, 0, 28, 0};
  EXPECT_EQ(0, std::memcmp(b, want, sizeof want));
  for (std::size_t i = 12; i < kDbfHeaderSize; ++i) EXPECT_EQ(0, b[i]) << i;
  TDbfHeader r;
  ReadDbfHeader(b, r);
  EXPECT_EQ(2005u, r.UpdateYear);
  EXPECT_EQ(0x01020304u, r.RecordCount);
  EXPECT_EQ(161, r.HeaderLength);
  // A new file has no update date; files that wrote the years since 2000
  // read right too.
  h.UpdateYear = 0;
  WriteDbfHeader(h, b);
  EXPECT_EQ(0, b[1] | b[2] | b[3]);
  EXPECT_EQ(2005u, DbfYearFromByte(5));
  EXPECT_EQ(1999u, DbfYearFromByte(99));
  EXPECT_EQ(0u, DbfYearFromByte(0));
  EXPECT_EQ(124, DbfYearByte(2024));
}

TEST(Dbf, FieldDescriptor) {
  TDbfField f;
  std::strcpy(f.Name, "TEMP_1");
  f.Type = 'N';
  f.Length = 6;
  f.Decimals = 2;
  std::uint8_t b[kDbfFieldSize];
  std::memset(b, 0xEE, sizeof b);
  WriteDbfField(f, b);
  std::uint8_t want[kDbfFieldSize] = {'T', 'E', 'M', 'P', '_', '1'};
  want[11] = 'N';
  want[16] = 6;
  want[17] = 2;
  want[20] = 1;
  EXPECT_EQ(0, std::memcmp(b, want, sizeof want));
  // A name of 11 bytes without NUL reads as its first ten.
  std::memset(b, 'X', kDbfFieldNameSize);
  TDbfField r;
  ReadDbfField(b, r);
  EXPECT_STREQ("XXXXXXXXXX", r.Name);
  EXPECT_EQ('N', r.Type);
}

TEST(Dbf, HeaderAgainstFileSize) {
  TDbfHeader h;
  h.HeaderLength = DbfHeaderLength(4);
  h.RecordLength = 28;
  h.RecordCount = 1;
  std::uint32_t f = 99;
  EXPECT_TRUE(CheckDbfHeader(h, 161 + 28 + 1, 255, f));
  EXPECT_EQ(4u, f);
  struct Case { std::uint16_t headerLength, recordLength; std::uint32_t count; std::uint64_t size; std::uint32_t max; };
  const Case bad[] = {
      {32, 28, 0, 1000, 255},           // shorter than one header and its end mark
      {162, 28, 0, 1000, 255},          // not 32 × F + 33
      {161, 28, 2, 161 + 28 + 1, 255},  // records beyond the file
      {161, 28, 0x80000000u, 200, 255}, // a count that would overflow a 32-bit product
      {161, 1, 0, 1000, 255},           // no room for a field
      {161, 28, 0, 100, 255},           // header beyond the file
      {161, 28, 0, 1000, 3},            // more fields than allowed
  };
  for (const Case& c : bad) {
    h.HeaderLength = c.headerLength;
    h.RecordLength = c.recordLength;
    h.RecordCount = c.count;
    EXPECT_FALSE(CheckDbfHeader(h, c.size, c.max, f)) << c.headerLength << " " << c.count;
    EXPECT_EQ(0u, f);
  }
}

}  // namespace
