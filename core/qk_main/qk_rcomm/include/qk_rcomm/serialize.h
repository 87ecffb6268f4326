// The network forms of strings and values that the core's remote-data
// serializers write and read: counted strings in a growing chunk buffer
// (a length prefix of the peer's character width, then the characters),
// dynamic strings in the BLOB beside a chunk (a 32-bit length, bit 31 for
// UTF-16, then the characters), and the 12-byte wire form of a value.
//
// The handler tells the peer's character width and converts text
// (qk_clnt::CADPHandler::HToN/NToH); a handler without a stream writes one
// byte a character unconverted, and so does a null handler.
//
// Everything read here comes from a peer: every length is checked against
// the bytes received before it is used, and a string longer than the
// caller's bound is refused, not cut. Nothing here has shared state; a
// buffer is used by one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_net/adphandler.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"

namespace qk_rcomm {

using qk::DWORD;

// The growing byte block of a chunked stream (element and name chunks):
// its capacity is always the size needed rounded up to a multiple of
// kChunkGranule, and never above the protocol's stream limit.
inline constexpr DWORD kChunkGranule = 256;

class CChunkBuffer {
 public:
  // Room for count bytes from offset; null (nothing changed) when that
  // would pass the protocol's stream limit.
  std::uint8_t* Reserve(DWORD offset, DWORD count);
  // A first block of exactly capacity bytes when the buffer is smaller.
  void Prepare(DWORD capacity) {
    if (block_.size() < capacity) block_.resize(capacity);
  }
  std::uint8_t* Bytes() { return block_.data(); }
  DWORD Capacity() const { return static_cast<DWORD>(block_.size()); }
  void Release() { std::vector<std::uint8_t>().swap(block_); }

 private:
  std::vector<std::uint8_t> block_;
};

// Bit 31 of a BLOB string's length: its characters are UTF-16.
inline constexpr DWORD kBLOBStringWide = 0x80000000u;

// Writes a counted string at offset and advances it; an empty text writes
// only its length. False (nothing written) when the converted text does
// not fit the prefix (255 characters of width 1, 65535 of width 2) or the
// buffer cannot grow.
bool SerializeString(const qk_clnt::CADPHandler* handler, CChunkBuffer& buffer, DWORD& offset, const char* text,
                     DWORD length);
// Reads a counted string from pos (which must stay below end) into buf
// (highest index high; always terminated) and advances pos past it. False
// (pos unchanged) when the string does not lie within [pos, end) or its
// converted text has more than high characters.
bool DeserializeString(const qk_clnt::CADPHandler* handler, const std::uint8_t*& pos, const std::uint8_t* end,
                       DWORD high, char* buf);
// Adds the string to the BLOB and gives the offset of its length; 0 for an
// empty or missing string.
DWORD SerializeDString(const qk_clnt::CADPHandler* handler, qk_clnt::CBLOBSerializer& blob,
                       const vdstr::TDStringA* text);
// Reads the BLOB string at offset (blob: the BLOB stream's bytes, header
// included) into the variable; offset 0 or a length of 0 empties it.
// False (the variable emptied) when the string does not lie within the
// BLOB.
bool DeserializeDString(const qk_clnt::CADPHandler* handler, const std::uint8_t* blob, DWORD blobLength,
                        DWORD offset, vdstr::TDStringA*& text);
// Writes the 12-byte wire form of the value (extra ORed into bits 8-31 of
// its type word; text moves into the BLOB); the value itself is left as
// it is. 0 or qk_clnt::stBadWireValue.
DWORD SerializeValue(const qk_def::TValue& value, const qk_clnt::CADPHandler* handler, qk_clnt::CBLOBSerializer* blob,
                     DWORD extra, std::uint8_t* wire);
// Turns a received wire form into a local value; a text value gets a
// string of its own (copied from the BLOB). wasReference: bit 18 of the
// type word. 0 or qk_clnt::stBadWireValue (value left empty).
DWORD DeserializeStringValue(const qk_clnt::CADPHandler* handler, const std::uint8_t* wire, const std::uint8_t* blob,
                             DWORD blobLength, qk_def::TValue& value, bool& wasReference);

}  // namespace qk_rcomm
