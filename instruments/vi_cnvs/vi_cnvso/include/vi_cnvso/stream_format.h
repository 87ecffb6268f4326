// The byte constants of the drawing stream: the file header, the version
// words that select record forms, the string form, the end marks and the
// chunk ids and item tags of the attribute and gradient records.
//
// Ownership: constants only, no code; any deliverable may include it
// through the INTERFACE target vi_cnvs_stream_format without linking the
// plug-in. Threads: none. Errors: none.
#pragma once

#include <cstdint>

namespace vi_cnvso {

// File header: the banner line (32 bytes, no terminator) and the id line
// (6 bytes); the drawing starts at offset 38. The reader tests the id line
// only, read from offset 32.
inline constexpr char kFileBanner[] = "QuorvikLab vi_cnvs - ver. 1.00\r\n";
inline constexpr char kFileIdLine[] = ".VD0\r\n";
inline constexpr char kFileId[] = ".VD0";
inline constexpr std::uint32_t kFileBannerSize = 32;
inline constexpr std::uint32_t kFileHeaderSize = 38;

// Version words of the containers. The writers produce kVersionCurrent.
inline constexpr std::uint32_t kVersionOldStringsFirst = 0x10000;  // old string form from here ...
inline constexpr std::uint32_t kVersionOldStringsLast = 0x2FFFF;   // ... to here
inline constexpr std::uint32_t kVersionShortFont = 0x30001;        // 32-byte font record as well
inline constexpr std::uint32_t kVersionFlagsWord = 0x40000;        // expression flags, colour names
inline constexpr std::uint32_t kVersionSelectable = 0x40001;       // selectable and mouse-shape bytes
inline constexpr std::uint32_t kVersionCurrent = 0x50000;

// String form S(n): a 32-bit length, then the bytes; the wide form starts
// with the mark and holds UTF-16 code units.
inline constexpr std::uint16_t kWideMark = 0xFEFF;
inline constexpr std::uint32_t kWideReadMax = 4096;  // bytes of wide text read at most
inline constexpr std::uint32_t kNameHigh = 79;
inline constexpr std::uint32_t kExpressionTextHigh = 255;
inline constexpr std::uint32_t kTextHigh = 511;
inline constexpr std::uint32_t kFaceNameHigh = 31;

// End marks of the drawing and of a group's members.
inline constexpr std::uint32_t kDrawingEndMark = 0xFEAA00F0;
inline constexpr std::uint32_t kGroupEndMark = 0xFE0000FF;

// The attribute chunk: its id, then 1-byte tagged items up to kItemEnd.
inline constexpr char kAttributeChunkId[] = ".OCM";
inline constexpr std::uint32_t kChunkIdSize = 4;
inline constexpr std::uint8_t kItemColorFirst = 0;  // colour items by attribute kind 0 .. 6
inline constexpr std::uint8_t kItemColorLast = 6;
inline constexpr std::uint8_t kItemGradient = 7;
inline constexpr std::uint8_t kItemPatternAndPen = 224;  // 16 bytes
inline constexpr std::uint32_t kPatternAndPenSize = 16;
inline constexpr std::uint8_t kItemEnd = 255;

// The gradient record starts with this 2-byte marker.
inline constexpr char kGradientMarker[] = ".G";
inline constexpr std::uint32_t kGradientMarkerSize = 2;

}  // namespace vi_cnvso
