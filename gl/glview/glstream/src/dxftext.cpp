// The text operations of the DXF format: groups read as pairs of a code line
// (a whole number) and a value line, the search for the 3D entities (3DFACE
// and polyface meshes), and the counting and filling forms of both.
#include <cstring>
#include <limits>

#include "glstream/stream.h"
#include "glview_/texts.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"

namespace glstream {

namespace {

constexpr unsigned char kDxfTab = 9, kDxfLf = 10, kDxfCr = 13, kDxfSpace = 32;

// Group codes the reader uses.
constexpr std::int32_t kCodeEntity = 0;
constexpr std::int32_t kCodeLayer = 8;
constexpr std::int32_t kCodeX = 10;  // 10..13: x of corners 1..4
constexpr std::int32_t kCodeY = 20;
constexpr std::int32_t kCodeZ = 30;
constexpr std::int32_t kCodeCorner4X = 13;
constexpr std::int32_t kCodeFlags = 70;
constexpr std::int32_t kCodeFaceVertex1 = 71;  // 71..74: vertex numbers of a face record
constexpr std::int32_t kCodeFaceVertex4 = 74;
// The code given to a code line that is no whole number: no reader takes
// it, so the group is passed over with its value line.
constexpr std::int32_t kCodeUnreadable = std::numeric_limits<std::int32_t>::min();
// Flags of a polyface mesh's POLYLINE, and of a face record's VERTEX.
constexpr std::int32_t kPolyfaceMesh = 64;
constexpr std::int32_t kFaceRecord = 128;
// Digits that always fit a 32-bit whole number.
constexpr DWORD kShortNumber = 9;

bool DxfBlank(unsigned char c) { return c == kDxfSpace || c == kDxfTab; }
bool DxfBreak(unsigned char c) { return c == kDxfCr || c == kDxfLf; }

// The corner (0..3) and axis (0..2) of a 3DFACE coordinate code; false for
// any other code.
bool CornerCode(std::int32_t code, int* corner, int* axis) {
  // Each axis owns four consecutive codes, one for each corner, so the offset from the base is the
  // corner. Code 22 fails the x range 10..13, matches base 20 and gives corner 2, axis 1.
  for (int a = 0; a < 3; ++a) {
    const std::int32_t base = a == 0 ? kCodeX : a == 1 ? kCodeY : kCodeZ;
    if (code >= base && code <= base + 3) {
      *corner = code - base;
      *axis = a;
      return true;
    }
  }
  return false;
}

void SetAxis(glview::TVertex* v, int axis, float value) {
  if (axis == 0) v->x = value;
  else if (axis == 1) v->y = value;
  else v->z = value;
}

void DxfConversionError(DWORD errHigh, char* err, const unsigned char* text, DWORD length, const char* kind) {
  SetError(errHigh, err, glview_::_Unable_to_convert_string.data());
  // The string helpers take the index of the last character, not a length. Without the test an
  // empty value would pass 0 - 1, which wraps to the largest DWORD.
  if (length > 0) rtbase::StrAppend(errHigh, err, length - 1, reinterpret_cast<const char*>(text));
  AppendError(errHigh, err, kind);
}

// Sets up the whole triangle first and then overwrites the three vertex numbers and the material,
// so other fields keep what InitTriangle gave them.
void MakeTriangle(glview::TTriangle* t, DWORD a, DWORD b, DWORD c) {
  glview::InitTriangle(t);
  t->w[0] = a;
  t->w[1] = b;
  t->w[2] = c;
  t->material = 0;
}

}  // namespace

// Converts a trimmed run of text at start. On failure *value keeps its old content, so callers
// that go on after a failure put in a value of their own, as DXF_ReadPair does with
// kCodeUnreadable.
bool CStream::DxfWholeNumber(DWORD start, DWORD length, std::int32_t* value) {
  if (length == 0 || length > kNumberHigh) return false;
  // Group codes are short runs of digits: read those at once.
  if (length <= kShortNumber) {
    std::int32_t v = 0;
    DWORD i = 0;
    while (i < length && textData[start + i] >= '0' && textData[start + i] <= '9') v = v * 10 + (textData[start + i++] - '0');
    // A sign or other non-digit stops the loop early, and the general conversion below then reads
    // the text again from its start. Nine digits give at most 999999999, so v cannot overflow.
    if (i == length) {
      *value = v;
      return true;
    }
  }
  bool ok = true;
  const qk::LONG v = rtbase::StrToInt(length - 1, reinterpret_cast<const char*>(textData + start), 10, ok);
  if (!ok) return false;
  *value = v;
  return true;
}

// The comparison is exact and case-sensitive. The length is tested first, so "VERTEX" does not
// match a longer word that begins with it, and memcmp stays within the value.
bool CStream::DxfValueIs(DWORD start, DWORD length, const char* text) {
  const DWORD n = static_cast<DWORD>(std::strlen(text));
  return length == n && std::memcmp(textData + start, text, n) == 0;
}

// Every DXF operation here reads through this one. A pair counts only when both lines are present;
// a code line without a value line gives dxfPairEnd and leaves *code unset. The value is handed
// out as a range in textData, not as a copy, so it is valid only while the stream keeps its data.
int CStream::DXF_ReadPair(DWORD, char*, std::int32_t* code, DWORD* valueStart, DWORD* valueLen) {
  if (EndOfStream()) return dxfPairEnd;
  // EndOfStream has already turned away size 0, so this cannot wrap. The byte at last is only an
  // end mark and is never taken as part of a line.
  const DWORD last = size - 1;
  // One line from the position, trimmed; the position moves past its break.
  auto line = [&](DWORD* start, DWORD* len) {
    if (position >= last) return false;
    DWORD s = position;
    DWORD e = s;
    while (e < last && !DxfBreak(textData[e])) ++e;
    // The position moves before the blanks are trimmed, because trimming shortens e and would
    // leave the position inside the line.
    position = e;
    // CR is tested before LF so that CR LF is passed as one break. A single CR or a single LF also
    // ends the line, and an empty line remains a line of length 0, which keeps codes and values in
    // step.
    if (position < last && textData[position] == kDxfCr) ++position;
    if (position < last && textData[position] == kDxfLf) ++position;
    while (s < e && DxfBlank(textData[s])) ++s;
    while (e > s && DxfBlank(textData[e - 1])) --e;
    *start = s;
    *len = e - s;
    return true;
  };
  DWORD codeStart = 0, codeLen = 0;
  if (!line(&codeStart, &codeLen) || !line(valueStart, valueLen)) return dxfPairEnd;
  if (!DxfWholeNumber(codeStart, codeLen, code)) *code = kCodeUnreadable;
  return dxfPairRead;
}

// Passes over the rest of an entity and goes back to the start of the next code 0 group, so the
// caller's next DXF_ReadPair returns the name of that entity.
int CStream::DxfSkipEntityGroups(DWORD errHigh, char* err) {
  for (;;) {
    const DWORD at = position;
    std::int32_t code = 0;
    DWORD vs = 0, vl = 0;
    const int r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
    if (r != dxfPairRead) return r;
    if (code == kCodeEntity) {
      position = at;
      return dxfPairRead;
    }
  }
}

// Leaves the position where the counting and filling methods expect it. After a 3DFACE it is at
// the first group of that face; after a polyface mesh it is at the entity group that ended the
// header, normally the first VERTEX. The caller then runs the method that matches *kind.
int CStream::DXF_Find3DEntity(DWORD errHigh, char* err, DWORD* kind) {
  for (;;) {
    std::int32_t code = 0;
    DWORD vs = 0, vl = 0;
    int r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
    if (r != dxfPairRead) return r;
    if (code != kCodeEntity) continue;
    // The EOF entity ends the search like the end of the data does, so text after it is not
    // searched.
    if (DxfValueIs(vs, vl, "EOF")) return dxfPairEnd;
    if (DxfValueIs(vs, vl, "3DFACE")) {
      *kind = dxf3DFace;
      return dxfPairRead;
    }
    if (!DxfValueIs(vs, vl, "POLYLINE")) continue;
    // The header of the POLYLINE, up to its first VERTEX (or its end).
    std::int32_t flags = 0;
    for (;;) {
      const DWORD at = position;
      r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
      if (r != dxfPairRead) return r;
      if (code == kCodeEntity) {
        // The entity group is given back: the polyface methods need to see the first VERTEX
        // themselves, and for another kind of POLYLINE the outer loop has to test this entity too.
        position = at;
        break;
      }
      // A failed conversion leaves flags as it was, so -1 is set to make sure an unreadable value
      // cannot pass for a polyface mesh.
      if (code == kCodeFlags && !DxfWholeNumber(vs, vl, &flags)) flags = -1;
    }
    if (flags == kPolyfaceMesh) {
      *kind = dxfPolyfaceMesh;
      return dxfPairRead;
    }
  }
}

// high is the last index of text, so the buffer holds high + 1 bytes. A value of exactly high
// characters still fits, with its terminator at text[high]. A longer one is refused and text stays
// untouched.
BOOLEAN CStream::DXF_ReadString(DWORD errHigh, char* err, DWORD valueStart, DWORD valueLen, DWORD high, char* text) {
  if (valueLen > high) {
    SetError(errHigh, err, glview_::_String_too_long.data());
    return 0;
  }
  std::memcpy(text, textData + valueStart, valueLen);
  text[valueLen] = 0;
  return 1;
}

BOOLEAN CStream::DXF_ReadFloatNumber(DWORD errHigh, char* err, DWORD valueStart, DWORD valueLen, float* value) {
  // An empty value line reads as 0 and is no error, unlike in DXF_ReadGLuintNumber, where an empty
  // value fails.
  if (valueLen == 0) {
    *value = 0.0f;
    return 1;
  }
  if (!TextToFloat(valueStart, valueLen, value)) {
    DxfConversionError(errHigh, err, textData + valueStart, valueLen, glview_::_to_float_number.data());
    return 0;
  }
  return 1;
}

// The result is signed, and a minus sign has to get through: face records use negative vertex
// numbers for invisible edges.
BOOLEAN CStream::DXF_ReadGLuintNumber(DWORD errHigh, char* err, DWORD valueStart, DWORD valueLen,
                                      std::int32_t* value) {
  if (!DxfWholeNumber(valueStart, valueLen, value)) {
    DxfConversionError(errHigh, err, textData + valueStart, valueLen, glview_::_to_cardinal_number.data());
    return 0;
  }
  return 1;
}

// The counting form of DXF_Read3DFaceVerticesAndFaces. It adds to *vertices and *faces, so the
// caller sets them once and can sum over many entities. Both forms must decide between triangle
// and quad alike, or the arrays sized from the counts will not fit the filling.
int CStream::DXF_Count3DFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD* vertices, DWORD* faces, DWORD high,
                                             char* layer) {
  layer[0] = 0;
  bool quad = false;
  for (;;) {
    const DWORD at = position;
    std::int32_t code = 0;
    DWORD vs = 0, vl = 0;
    const int r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
    if (r == dxfPairEnd) break;
    if (code == kCodeEntity) {
      position = at;
      break;
    }
    // A layer name that is too long is skipped and is no error. The length is tested beforehand,
    // so the call cannot fail and needs no error buffer.
    if (code == kCodeLayer && vl <= high) DXF_ReadString(0, nullptr, vs, vl, high, layer);
    // The mere presence of the fourth corner's x makes a quad, whatever its value: 4 vertices and
    // 2 triangles in place of 3 and 1.
    if (code == kCodeCorner4X) quad = true;
  }
  *vertices += quad ? 4 : 3;
  *faces += quad ? 2 : 1;
  return dxfPairRead;
}

// Each call uses up one number, so the names depend on the order of the calls and on the starting
// value of polyfaceCount. A second pass gives the same names only if it starts from the same
// count.
void CStream::DXF_NamePolyface(DWORD high, char* layer) {
  char name[32];
  bool ok = true;
  std::memcpy(name, "polyface_", 10);
  // The prefix fills places 0 to 8 and its terminator place 9, where the digits begin and
  // overwrite it. With a count of 0 the name is "polyface_0".
  rtbase::CardToStr(polyfaceCount, sizeof name - 10, name + 9, 10, ok);
  rtbase::StrAssign(high, layer, sizeof name - 1, name);
  ++polyfaceCount;
}

// The counting form of DXF_ReadPolyFaceVerticesAndFaces, which also names the mesh. It takes
// VERTEX entities until another entity comes and leaves that one unread. An unreadable flag or
// fourth corner counts as 0 here, while the filling form reports it as an error.
int CStream::DXF_CountPolyFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD* vertices, DWORD* faces, DWORD high,
                                               char* layer) {
  DXF_NamePolyface(high, layer);
  for (;;) {
    const DWORD at = position;
    std::int32_t code = 0;
    DWORD vs = 0, vl = 0;
    int r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
    if (r == dxfPairEnd) break;
    if (code != kCodeEntity) continue;
    if (!DxfValueIs(vs, vl, "VERTEX")) {
      position = at;
      break;
    }
    std::int32_t flags = 0, corner4 = 0;
    for (;;) {
      const DWORD recordAt = position;
      r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
      if (r == dxfPairEnd) break;
      if (code == kCodeEntity) {
        position = recordAt;
        break;
      }
      if (code == kCodeFlags && !DxfWholeNumber(vs, vl, &flags)) flags = 0;
      if (code == kCodeFaceVertex4 && !DxfWholeNumber(vs, vl, &corner4)) corner4 = 0;
    }
    // The whole value is compared, not a single bit. Flags of 192 also contain 128 but belong to a
    // vertex with a position, not to a face record.
    if (flags == kFaceRecord) {
      *faces += corner4 != 0 ? 2 : 1;
    } else {
      *vertices += 1;
    }
    // The end is tested only after the record has been added, so a last VERTEX that runs up to the
    // end of the data still counts.
    if (r == dxfPairEnd) break;
  }
  return dxfPairRead;
}

// The filling form for one face. It gathers the corners locally and writes to the arrays only
// after the whole entity was read and the room checked, so a failure leaves the arrays and both
// indices unchanged.
BOOLEAN CStream::DXF_Read3DFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD* vertexIndex, DWORD* faceIndex,
                                                DWORD numVertices, DWORD numTriangles, glview::TVertex* vertices,
                                                glview::TTriangle* triangles, DWORD high, char* layer) {
  layer[0] = 0;
  // Coordinates that the entity does not give stay 0.
  glview::TVertex corners[4] = {};
  bool quad = false;
  for (;;) {
    const DWORD at = position;
    std::int32_t code = 0;
    DWORD vs = 0, vl = 0;
    const int r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
    if (r == dxfPairEnd) {
      SetError(errHigh, err, glview_::_Unexpected_end_of_file.data());
      return 0;
    }
    if (code == kCodeEntity) {
      position = at;
      break;
    }
    if (code == kCodeLayer && vl <= high) DXF_ReadString(0, nullptr, vs, vl, high, layer);
    int corner = 0, axis = 0;
    if (!CornerCode(code, &corner, &axis)) continue;
    float value = 0;
    if (!DXF_ReadFloatNumber(errHigh, err, vs, vl, &value)) return 0;
    SetAxis(&corners[corner], axis, value);
    if (code == kCodeCorner4X) quad = true;
  }
  const DWORD nv = quad ? 4 : 3, nf = quad ? 2 : 1;
  const DWORD v = *vertexIndex, f = *faceIndex;
  // The sums are made in 64 bits, since a 32-bit sum near the top of the range could wrap and pass
  // the test.
  if (std::uint64_t{v} + nv > numVertices || std::uint64_t{f} + nf > numTriangles) {
    AppendError(errHigh, err, glview_::_File_damaged.data());
    return 0;
  }
  for (DWORD k = 0; k < nv; ++k) vertices[v + k] = corners[k];
  MakeTriangle(&triangles[f], v, v + 1, v + 2);
  // The second triangle shares the edge between corners 1 and 3 and keeps the turning direction of
  // the first. For v = 8 the two are 8, 9, 10 and 11, 8, 10.
  if (quad) MakeTriangle(&triangles[f + 1], v + 3, v, v + 2);
  *vertexIndex = v + nv;
  *faceIndex = f + nf;
  return 1;
}

// Fills one mesh. Vertex numbers in the file count from 1 within the mesh, so base must be the
// value of *vertexIndex at the call. The indices advance record by record, so after a failure they
// can already have moved.
BOOLEAN CStream::DXF_ReadPolyFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD base, DWORD* vertexIndex,
                                                  DWORD* faceIndex, DWORD numVertices, DWORD numTriangles,
                                                  glview::TVertex* vertices, glview::TTriangle* triangles) {
  const DWORD firstFace = *faceIndex;
  DWORD meshVertices = 0;
  auto damaged = [&] {
    AppendError(errHigh, err, glview_::_File_damaged.data());
    return BOOLEAN{0};
  };
  for (;;) {
    const DWORD at = position;
    std::int32_t code = 0;
    DWORD vs = 0, vl = 0;
    int r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
    if (r == dxfPairEnd) break;
    if (code != kCodeEntity) continue;
    if (!DxfValueIs(vs, vl, "VERTEX")) {
      position = at;
      break;
    }
    glview::TVertex p = {0, 0, 0};
    std::int32_t flags = 0;
    std::int32_t numbers[4] = {0, 0, 0, 0};
    for (;;) {
      const DWORD recordAt = position;
      r = DXF_ReadPair(errHigh, err, &code, &vs, &vl);
      if (r == dxfPairEnd) break;
      if (code == kCodeEntity) {
        position = recordAt;
        break;
      }
      if (code == kCodeX || code == kCodeY || code == kCodeZ) {
        float value = 0;
        if (!DXF_ReadFloatNumber(errHigh, err, vs, vl, &value)) return 0;
        SetAxis(&p, code == kCodeX ? 0 : code == kCodeY ? 1 : 2, value);
      } else if (code == kCodeFlags) {
        if (!DXF_ReadGLuintNumber(errHigh, err, vs, vl, &flags)) return 0;
      } else if (code >= kCodeFaceVertex1 && code <= kCodeFaceVertex4) {
        if (!DXF_ReadGLuintNumber(errHigh, err, vs, vl, &numbers[code - kCodeFaceVertex1])) return 0;
      }
    }
    if (flags == kFaceRecord) {
      // A negative number marks an invisible edge; the vertex is its
      // absolute value.
      DWORD corner[4];
      for (int k = 0; k < 4; ++k) {
        // The negation is done in 64 bits because the lowest 32-bit number has no positive
        // counterpart in 32 bits.
        const std::int64_t n = numbers[k] < 0 ? -std::int64_t{numbers[k]} : numbers[k];
        corner[k] = n > kMaxModelElements ? kMaxModelElements : static_cast<DWORD>(n);
      }
      const bool quad = numbers[3] != 0;
      // A 0 would become base - 1 below, a vertex in front of this mesh, and the check at the end
      // tests only the upper limit. The fourth number needs no test, as it is used only when it is
      // not 0.
      if (corner[0] == 0 || corner[1] == 0 || corner[2] == 0) return damaged();
      const DWORD nf = quad ? 2 : 1;
      const DWORD f = *faceIndex;
      if (std::uint64_t{f} + nf > numTriangles) return damaged();
      // With base 100 and the numbers 1, 2, 3, 4 the triangles are 100, 101, 102 and 103, 100,
      // 102.
      MakeTriangle(&triangles[f], base + corner[0] - 1, base + corner[1] - 1, base + corner[2] - 1);
      if (quad) MakeTriangle(&triangles[f + 1], base + corner[3] - 1, base + corner[0] - 1, base + corner[2] - 1);
      *faceIndex = f + nf;
    } else {
      if (*vertexIndex >= numVertices) return damaged();
      vertices[*vertexIndex] = p;
      ++*vertexIndex;
      ++meshVertices;
    }
    if (r == dxfPairEnd) break;
  }
  // Every face of the mesh names one of the mesh's own vertices.
  const std::uint64_t limit = std::uint64_t{base} + meshVertices;
  // This waits until the mesh has been read because only then is the number of its vertices known;
  // a face record may come before the vertices it names.
  for (DWORD f = firstFace; f < *faceIndex; ++f) {
    for (int k = 0; k < 3; ++k) {
      if (triangles[f].w[k] >= limit) return damaged();
    }
  }
  return 1;
}

}  // namespace glstream
