// The wire format of framed connections: frame headers, internal messages
// and the version record. All integers are little-endian.
//
//   type 1     1-byte body length    user data (0..255 bytes)
//   type 2     2-byte body length    user data
//   type 3     4-byte body length    user data
//   type 0x81  4-byte body length L  internal message: 4-byte code, payload
//
// Everything here works on byte arrays; nothing is read or written as a
// structure.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "qk/types.h"

namespace vnet {

using qk::DWORD;

inline constexpr std::uint8_t ftShort = 1;
inline constexpr std::uint8_t ftMedium = 2;
inline constexpr std::uint8_t ftLong = 3;
inline constexpr std::uint8_t ftInternal = 0x81;

inline constexpr bool IsFrameType(std::uint8_t type) {
  return type == ftShort || type == ftMedium || type == ftLong || type == ftInternal;
}

// The longest frame header (type byte and 4-byte length).
inline constexpr DWORD kMaxFrameHeader = 5;

// --- Version record ---------------------------------------------------------------
// Eight unsigned 32-bit words; word 4 is the stream class, word 7 the stream
// parameter.
struct TVersion {
  DWORD words[8];
};
using TStreamClass = DWORD;
inline constexpr DWORD kVersionBytes = 32;
inline constexpr DWORD kVersionStreamClass = 4;
inline constexpr DWORD kVersionStreamParameter = 7;
// Stream class that the server never asks for authorisation.
inline constexpr TStreamClass scNoAuthorization = 7;

extern const TVersion defVersion;  // {5, 0, 0, 5, 0, 0, 0, 0}

void PutVersion(const TVersion& version, std::uint8_t* out);  // 32 bytes
TVersion GetVersion(const std::uint8_t* in);                   // 32 bytes

// --- Integers -----------------------------------------------------------------------
// On a little-endian host the bytes are the integer's own: one move.
inline void PutLE32(std::uint8_t* p, DWORD v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
  }
}
inline DWORD GetLE32(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
  }
}

// --- User data headers ------------------------------------------------------------------
// Writes the header for a message of `length` bytes (type 1 below 256, type
// 3 above 65 535, type 2 otherwise) and answers its size (2, 3 or 5).
DWORD EncodeUserHeader(DWORD length, std::uint8_t* out);

// --- Parsing headers ------------------------------------------------------------------------
struct TFrameHeader {
  std::uint8_t type = 0;
  DWORD headerSize = 0;  // bytes of the header, type byte included
  DWORD bodyLength = 0;
};

// Reads one header from the bytes at hand. Answers stProcessed with the
// header, stNeedMore when the header is not complete yet, or stBadFrame for
// an unknown type byte or an internal message whose length cannot hold its
// code or exceeds the internal buffer.
DWORD ParseFrameHeader(const std::uint8_t* data, DWORD length, TFrameHeader& out);

// The first 9 bytes of a client decide whether it is a framed peer: its
// first frame is the code-0 message, so the word at offset 5 is zero.
inline constexpr DWORD kDetectBytes = 9;
inline bool LooksFramed(const std::uint8_t* first9) { return GetLE32(first9 + 5) == 0; }

// --- Internal messages ----------------------------------------------------------------------
enum TInternalCode : DWORD {
  imClientVersion = 0,   // client: its version record
  imServerVersion = 1,   // server: its version record
  imClientReady = 2,     // client: ready
  imKeepAlive = 3,       // either: probe
  imKeepAliveAnswer = 4, // either: answer
  imAuthRequest = 5,     // server: scope, item, context, realm
  imAuthKill = 6,        // either: scope, item, context
  imAuthGranted = 7,     // server: scope, item, context
  imAuthAnswer = 8,      // client: scope, item, context, user name, password
};

inline constexpr DWORD kTextUnits = 128;  // a text field: 127 characters and a 0 unit
inline constexpr DWORD kInternalBufferSize = 533;  // type, length, code, 524 payload bytes
inline constexpr DWORD kMaxInternalBody = kInternalBufferSize - 5;  // code and payload
inline constexpr DWORD kMaxInternalPayload = kMaxInternalBody - 4;

// The body length (code included) that a known code needs at least; 4 for
// codes without payload and for unknown codes.
DWORD InternalBodyNeeded(DWORD code);

// The internal message under construction: type byte 0x81, length word,
// code and payload, exactly as it goes on the wire.
class TInternalMessage {
 public:
  std::uint8_t bytes[kInternalBufferSize] = {};
  DWORD payload = 0;  // payload bytes written so far

  void Begin(DWORD code);
  void PutDWord(DWORD v);
  void PutBytes(const void* data, DWORD count);
  // A 128-unit UTF-16 text field: at most 127 characters of the text (which
  // ends at count or at its first 0 unit), the rest zero.
  void PutText(const char16_t* text, DWORD count);
  // Fills the length word (code and payload) and answers the frame size.
  DWORD Finish();
  DWORD Code() const { return GetLE32(bytes + 5); }
};

// Reads a 128-unit text field: the characters before its first 0 unit, at
// most 127. Answers the count; out must hold 127 units.
DWORD GetTextField(const std::uint8_t* field, char16_t* out);

}  // namespace vnet
