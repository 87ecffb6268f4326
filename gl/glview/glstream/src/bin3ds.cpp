// The binary operations of the 3DS format: little-endian values, chunk
// identifiers and lengths, names, colour and percentage sub-chunks, and the
// vertex, face, texture-coordinate and face-material lists, each list
// bounded by the bytes its chunk holds.
#include <cstring>

#include "glstream/stream.h"
#include "glview_/texts.h"
#include "rtbase/storage.h"

namespace glstream {

namespace {

// Decodes 3DS values and lists from binaryData at the stream's shared position, adding the bytes
// consumed to the caller's count so that it can be held against a chunk's length. Fixed-width
// reads pass through Take, which decides whether the bytes are there; once it refuses, the
// position stands at the last byte and later reads give 0 until someone seeks. Sub-chunk readers
// take the identifier first and then either the length and values or a skip. List readers hold the
// record count against the chunk's remaining bytes before they allocate or store anything.
constexpr qk::WORD kMainChunk = 0x4D4D;
constexpr qk::WORD kColorFloat = 0x0010;
constexpr qk::WORD kColorBytes = 0x0011;
constexpr qk::WORD kColorBytesGamma = 0x0012;
constexpr qk::WORD kColorFloatGamma = 0x0013;
constexpr qk::WORD kPercentInt = 0x0030;
constexpr qk::WORD kPercentFloat = 0x0031;
constexpr float kColorByteScale = 1.0f / 256.0f;
constexpr float kGammaAlpha = 0.333f;
constexpr float kUnknownColor = 0.5f;
constexpr DWORD kVertexBytes = 12, kFaceBytes = 8, kTexCoordBytes = 8, kFaceIndexBytes = 2;

std::uint32_t LittleEndian(const unsigned char* p, DWORD width) {
  std::uint32_t v = 0;
  // Runs from the highest byte down: 34 12 gives 0x12, then 0x1234. The test before the decrement
  // ends the loop at 0, where an unsigned index could not go negative.
  for (DWORD i = width; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

float FloatOfBits(std::uint32_t bits) {
  float f;
  // Copying the bits avoids reading an integer through a float pointer, which the language leaves
  // undefined.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

bool CStream::Take(DWORD width, DWORD* count) {
  // Without this, size - 1 would wrap and an empty stream would seem endless.
  if (size == 0) return false;
  // The sum is 64-bit so that a position near the top of the range cannot wrap. With size 10, four
  // bytes are granted at position 4 (8 < 9) but not at 5. Only the count moves here; the caller
  // advances the position after decoding.
  if (std::uint64_t{position} + width < std::uint64_t{size} - 1) {
    *count += width;
    return true;
  }
  position = size - 1;
  return false;
}

qk::WORD CStream::_3DS_ReadChunk(DWORD* count) { return _3DS_ReadCard16(count); }

DWORD CStream::_3DS_ReadChunkLength(DWORD* count) { return _3DS_ReadCardinal(count); }

qk::WORD CStream::_3DS_ReadCard16(DWORD* count) {
  if (!Take(2, count)) return 0;
  const auto v = static_cast<qk::WORD>(LittleEndian(binaryData + position, 2));
  position += 2;
  return v;
}

DWORD CStream::_3DS_ReadCardinal(DWORD* count) {
  if (!Take(4, count)) return 0;
  const DWORD v = LittleEndian(binaryData + position, 4);
  position += 4;
  return v;
}

qk::BYTE CStream::_3DS_ReadByte(DWORD* count) {
  if (!Take(1, count)) return 0;
  return binaryData[position++];
}

float CStream::_3DS_ReadFloat(DWORD* count) {
  if (!Take(4, count)) return 0.0f;
  const float v = FloatOfBits(LittleEndian(binaryData + position, 4));
  position += 4;
  return v;
}

void CStream::_3DS_SkipChunk(DWORD* count) {
  if (size == 0) return;
  DWORD length = 0;
  if (std::uint64_t{position} + 4 < std::uint64_t{size} - 1) length = LittleEndian(binaryData + position, 4);
  // The length covers the whole chunk, and its 2-byte identifier is already consumed while the
  // length field is not. With the identifier at 100 and a length of 20, the position is 102, the
  // step 18 and the next chunk at 120. A length below 2, or one that cannot be read, moves
  // nothing.
  const DWORD step = length >= 2 ? length - 2 : 0;
  const std::uint64_t to = std::uint64_t{position} + step;
  if (to >= size - 1) {
    *count += (size - 1) - position;
    position = size - 1;
  } else {
    *count += step;
    position = static_cast<DWORD>(to);
  }
}

BOOLEAN CStream::_3DS_ReadHeader(DWORD* count, DWORD errHigh, char* err) {
  // A stream too short for the identifier reads as 0 and so fails with the same message. On
  // success the position is at the main chunk's length, still unread.
  if (_3DS_ReadChunk(count) != kMainChunk) {
    SetError(errHigh, err, glview_::_Incorrect_3DS_file_format_header.data());
    return 0;
  }
  return 1;
}

void CStream::_3DS_ReadString(DWORD* count, DWORD high, char* text) {
  DWORD n = 0;
  while (size > 0 && position < size - 1) {
    const unsigned char c = binaryData[position++];
    ++*count;
    if (c == 0) break;
    // Characters beyond high are dropped but still consumed, so the position ends behind the
    // terminator: with high 3, "abcde" leaves "abc" and adds 6 to the count. text needs room for
    // high + 1 characters.
    if (n < high) text[n++] = static_cast<char>(c);
  }
  text[n] = 0;
}

glview::T4GLfloat CStream::_3DS_ReadColor(DWORD* count) {
  const qk::WORD id = _3DS_ReadChunk(count);
  // An unknown identifier leaves this opaque mid grey, and its chunk is skipped.
  glview::T4GLfloat c = glview::Init4GLfloat(kUnknownColor, kUnknownColor, kUnknownColor, 1.0f);
  switch (id) {
    case kColorFloat:
    case kColorFloatGamma:
      _3DS_ReadChunkLength(count);
      c[0] = _3DS_ReadFloat(count);
      c[1] = _3DS_ReadFloat(count);
      c[2] = _3DS_ReadFloat(count);
      // The gamma forms derive alpha from the brightness: 1, 1, 1 gives 0.999.
      c[3] = id == kColorFloat ? 1.0f : (c[0] + c[1] + c[2]) * kGammaAlpha;
      break;
    case kColorBytes:
    case kColorBytesGamma:
      _3DS_ReadChunkLength(count);
      // Scaled by 1/256, so 255 becomes 0.996 and a byte colour never reaches 1.
      c[0] = _3DS_ReadByte(count) * kColorByteScale;
      c[1] = _3DS_ReadByte(count) * kColorByteScale;
      c[2] = _3DS_ReadByte(count) * kColorByteScale;
      c[3] = id == kColorBytes ? 1.0f : (c[0] + c[1] + c[2]) * kGammaAlpha;
      break;
    default: _3DS_SkipChunk(count); break;
  }
  return c;
}

float CStream::_3DS_ReadPercent(DWORD* count) {
  const qk::WORD id = _3DS_ReadChunk(count);
  switch (id) {
    // Both forms return the number as stored, without scaling: an integer 40 comes back as 40.0.
    case kPercentInt: _3DS_ReadChunkLength(count); return _3DS_ReadCard16(count);
    case kPercentFloat: _3DS_ReadChunkLength(count); return _3DS_ReadFloat(count);
    default: _3DS_SkipChunk(count); return 0.0f;
  }
}

BOOLEAN CStream::_3DS_ReadVertices(DWORD* count, DWORD bytesLeft, DWORD* n, glview::TVertex** vertices) {
  *vertices = nullptr;
  *n = _3DS_ReadCard16(count);
  // bytesLeft still includes the 2-byte count just read, so 10 vertices need 122. Testing for less
  // than 2 first keeps the subtraction from wrapping. On failure the array stays null while *n
  // keeps the claimed number.
  if (bytesLeft < 2 || std::uint64_t{*n} * kVertexBytes > bytesLeft - 2) return 0;
  if (*n == 0) return 1;
  rtbase::StorageAllocate(*vertices, sizeof(glview::TVertex) * *n);
  for (DWORD i = 0; i < *n; ++i) {
    (*vertices)[i].x = _3DS_ReadFloat(count);
    (*vertices)[i].y = _3DS_ReadFloat(count);
    (*vertices)[i].z = _3DS_ReadFloat(count);
  }
  // Treats the array as consecutive x, y, z floats. An empty list has returned above, so element 0
  // exists.
  options.ApplyVertexMode(&(*vertices)[0].x, *n);
  return 1;
}

BOOLEAN CStream::_3DS_ReadTriangles(DWORD* count, DWORD bytesLeft, DWORD* n, glview::TTriangle** triangles) {
  *triangles = nullptr;
  *n = _3DS_ReadCard16(count);
  if (bytesLeft < 2 || std::uint64_t{*n} * kFaceBytes > bytesLeft - 2) return 0;
  if (*n == 0) return 1;
  rtbase::StorageAllocate(*triangles, sizeof(glview::TTriangle) * *n);
  for (DWORD i = 0; i < *n; ++i) {
    glview::TTriangle& t = (*triangles)[i];
    glview::InitTriangle(&t);
    // The indices are stored as read; nothing here compares them with the number of vertices.
    t.w[0] = _3DS_ReadCard16(count);
    t.w[1] = _3DS_ReadCard16(count);
    t.w[2] = _3DS_ReadCard16(count);
    _3DS_ReadCard16(count);  // the edge flags
    // No material yet; _3DS_ReadTrianglesMaterialFaces sets it for the faces its groups name.
    t.material = -1;
  }
  return 1;
}

BOOLEAN CStream::_3DS_ReadTexCoords(DWORD* count, DWORD bytesLeft, DWORD* n, glview::TVec2** texCoords) {
  *texCoords = nullptr;
  *n = _3DS_ReadCard16(count);
  if (bytesLeft < 2 || std::uint64_t{*n} * kTexCoordBytes > bytesLeft - 2) return 0;
  if (*n == 0) return 1;
  rtbase::StorageAllocate(*texCoords, sizeof(glview::TVec2) * *n);
  for (DWORD i = 0; i < *n; ++i) {
    (*texCoords)[i].s = _3DS_ReadFloat(count);
    (*texCoords)[i].t = _3DS_ReadFloat(count);
  }
  // The mode is applied once, on the finished array, so callers receive coordinates already
  // converted.
  options.ApplyTextureMode(&(*texCoords)[0].s, *n);
  return 1;
}

void CStream::_3DS_ReadTrianglesMaterialName(DWORD* count, DWORD high, char* name) {
  _3DS_ReadString(count, high, name);
}

int CStream::_3DS_ReadTrianglesMaterialFaces(DWORD* count, DWORD bytesLeft, glview::TTriangle* triangles,
                                             DWORD numTriangles, std::uint32_t material) {
  const DWORD n = _3DS_ReadCard16(count);
  if (bytesLeft < 2 || std::uint64_t{n} * kFaceIndexBytes > bytesLeft - 2) return 1;
  for (DWORD i = 0; i < n; ++i) {
    const DWORD face = _3DS_ReadCard16(count);
    // Checked before the write, as the index comes straight from the file. Faces set before a bad
    // index keep the new material, and the position stays inside the list. A face named by several
    // groups ends with the last one's material.
    if (face >= numTriangles) return 2;
    triangles[face].material = static_cast<std::int32_t>(material);
  }
  return 0;
}

}  // namespace glstream
