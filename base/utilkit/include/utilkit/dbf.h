// The dBase III table layout: the 32-byte file header and the 32-byte field
// descriptors that follow it, written and read byte by byte (little-endian),
// never as a memory image.
//
// A file is: header, F field descriptors, 0x0D, the records (each starts
// with a deletion flag, blank for a live record), 0x1A. The header length
// is 32 × F + 33; the record length is 1 plus the field lengths.
//
// The last-update year byte holds the years since 1900 (2005 is 105). A
// reader takes a byte below 80 as 2000 plus the byte, so files that hold
// the years since 2000 read right as well.
//
// Plain records and functions; no state, no locks, no allocation. The
// readers only check what the bytes themselves can tell (CheckDbfHeader
// checks a header against the size of its file); nothing here touches a
// file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace utilkit {

inline constexpr std::size_t kDbfHeaderSize = 32;
inline constexpr std::size_t kDbfFieldSize = 32;
inline constexpr std::size_t kDbfFieldNameSize = 11;  // at most 10 characters and a NUL
inline constexpr std::uint8_t kDbfVersion = 3;
inline constexpr std::uint8_t kDbfVersionMemo = 0x83;
inline constexpr std::uint8_t kDbfHeaderEnd = 0x0D;
inline constexpr std::uint8_t kDbfFileEnd = 0x1A;
inline constexpr std::uint8_t kDbfLiveRecord = ' ';
// Offsets of the header.
inline constexpr std::size_t kDbfOffsetUpdate = 1;
inline constexpr std::size_t kDbfOffsetRecords = 4;
inline constexpr std::size_t kDbfOffsetHeaderLength = 8;
inline constexpr std::size_t kDbfOffsetRecordLength = 10;

struct TDbfHeader {
  std::uint8_t Version = kDbfVersion;
  // Last update: full year (0 for none), month, day.
  std::uint32_t UpdateYear = 0;
  std::uint8_t UpdateMonth = 0;
  std::uint8_t UpdateDay = 0;
  std::uint32_t RecordCount = 0;
  std::uint16_t HeaderLength = 0;
  std::uint16_t RecordLength = 0;
};

struct TDbfField {
  char Name[kDbfFieldNameSize] = {};  // NUL-padded
  char Type = 'C';
  std::uint8_t Length = 0;
  std::uint8_t Decimals = 0;
};

// The header length of a table of fieldCount fields.
inline constexpr std::uint32_t DbfHeaderLength(std::uint32_t fieldCount) {
  return fieldCount * std::uint32_t(kDbfFieldSize) + std::uint32_t(kDbfHeaderSize) + 1;
}

// The year byte of a full year (1900 + byte), and back (a byte below 80 is
// 2000 plus the byte; 0 stays 0, "never updated").
std::uint8_t DbfYearByte(std::uint32_t year);
std::uint32_t DbfYearFromByte(std::uint8_t b);

// Writes the 32 header bytes (a zero year writes the date bytes 0, 0, 0).
void WriteDbfHeader(const TDbfHeader& h, std::uint8_t out[kDbfHeaderSize]);
void ReadDbfHeader(const std::uint8_t in[kDbfHeaderSize], TDbfHeader& h);
// The three last-update bytes alone, as an append rewrites them.
void WriteDbfUpdate(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint8_t out[3]);

// Writes the 32 descriptor bytes: the name NUL-padded to 11 bytes, the type,
// the length at 16, the decimals at 17 and 1 at 20; the rest zero.
void WriteDbfField(const TDbfField& f, std::uint8_t out[kDbfFieldSize]);
// Reads a descriptor; the name is always NUL-terminated.
void ReadDbfField(const std::uint8_t in[kDbfFieldSize], TDbfField& f);

// Whether the header describes a table that fits a file of fileSize bytes:
// a header length of at least 33 and 32 × F + 33 for a whole number F, at
// most maxFields fields, a record length of at least 2, and the header and
// RecordCount records within the file. The field count is given in
// fieldCount.
bool CheckDbfHeader(const TDbfHeader& h, std::uint64_t fileSize, std::uint32_t maxFields,
                    std::uint32_t& fieldCount);

}  // namespace utilkit
