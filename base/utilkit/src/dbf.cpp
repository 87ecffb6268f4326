// The dBase III header and field descriptors, byte by byte.
#include "utilkit/dbf.h"

#include <cstring>

namespace utilkit {

namespace {

constexpr std::uint32_t kYearBase = 1900;
constexpr std::uint32_t kCenturyPivot = 80;  // year bytes below it are 2000 + byte
constexpr std::size_t kFieldOffsetType = 11;
constexpr std::size_t kFieldOffsetLength = 16;
constexpr std::size_t kFieldOffsetDecimals = 17;
constexpr std::size_t kFieldOffsetWorkArea = 20;

void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t Get16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

std::uint8_t DbfYearByte(std::uint32_t year) {
  if (year < kYearBase) return 0;
  return std::uint8_t((year - kYearBase) & 0xFF);
}

std::uint32_t DbfYearFromByte(std::uint8_t b) {
  if (b == 0) return 0;
  return b < kCenturyPivot ? 2000 + b : kYearBase + b;
}

void WriteDbfUpdate(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint8_t out[3]) {
  if (year == 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  out[0] = DbfYearByte(year);
  out[1] = std::uint8_t(month);
  out[2] = std::uint8_t(day);
}

void WriteDbfHeader(const TDbfHeader& h, std::uint8_t out[kDbfHeaderSize]) {
  std::memset(out, 0, kDbfHeaderSize);
  out[0] = h.Version;
  WriteDbfUpdate(h.UpdateYear, h.UpdateMonth, h.UpdateDay, out + kDbfOffsetUpdate);
  Put32(out + kDbfOffsetRecords, h.RecordCount);
  Put16(out + kDbfOffsetHeaderLength, h.HeaderLength);
  Put16(out + kDbfOffsetRecordLength, h.RecordLength);
}

void ReadDbfHeader(const std::uint8_t in[kDbfHeaderSize], TDbfHeader& h) {
  h.Version = in[0];
  h.UpdateYear = DbfYearFromByte(in[kDbfOffsetUpdate]);
  h.UpdateMonth = in[kDbfOffsetUpdate + 1];
  h.UpdateDay = in[kDbfOffsetUpdate + 2];
  h.RecordCount = Get32(in + kDbfOffsetRecords);
  h.HeaderLength = std::uint16_t(Get16(in + kDbfOffsetHeaderLength));
  h.RecordLength = std::uint16_t(Get16(in + kDbfOffsetRecordLength));
}

void WriteDbfField(const TDbfField& f, std::uint8_t out[kDbfFieldSize]) {
  std::memset(out, 0, kDbfFieldSize);
  for (std::size_t i = 0; i < kDbfFieldNameSize - 1 && f.Name[i] != 0; ++i) out[i] = std::uint8_t(f.Name[i]);
  out[kFieldOffsetType] = std::uint8_t(f.Type);
  out[kFieldOffsetLength] = f.Length;
  out[kFieldOffsetDecimals] = f.Decimals;
  out[kFieldOffsetWorkArea] = 1;
}

void ReadDbfField(const std::uint8_t in[kDbfFieldSize], TDbfField& f) {
  std::memcpy(f.Name, in, kDbfFieldNameSize - 1);
  f.Name[kDbfFieldNameSize - 1] = 0;
  f.Type = char(in[kFieldOffsetType]);
  f.Length = in[kFieldOffsetLength];
  f.Decimals = in[kFieldOffsetDecimals];
}

bool CheckDbfHeader(const TDbfHeader& h, std::uint64_t fileSize, std::uint32_t maxFields,
                    std::uint32_t& fieldCount) {
  fieldCount = 0;
  if (h.HeaderLength < DbfHeaderLength(0)) return false;
  if ((h.HeaderLength - DbfHeaderLength(0)) % kDbfFieldSize != 0) return false;
  std::uint32_t f = (h.HeaderLength - DbfHeaderLength(0)) / std::uint32_t(kDbfFieldSize);
  if (f > maxFields || h.RecordLength < 2) return false;
  if (fileSize < h.HeaderLength) return false;
  std::uint64_t room = fileSize - h.HeaderLength;
  if (std::uint64_t(h.RecordCount) * h.RecordLength > room) return false;
  fieldCount = f;
  return true;
}

}  // namespace utilkit
