// The reader under the three model formats: a stream over one model file or
// one block of memory, with a text side (lines, items, numbers of the OBJ,
// MTL and DXF formats) and a binary side (the little-endian chunks of 3DS);
// the load-time transformations of a model with their keyword tables; and
// the description of a model that a plug-in keeps in its own resources
// ("OBJBINARY"), with its material library and its textures.
//
// Ownership: a stream owns the buffer LoadASCII and LoadBinary read (storage
// service) until DisposeData; a block given to ConnectToExtermalData stays
// its owner's. A CResourceOBJ borrows the module's resource bytes and owns
// its texture list (released by DisposeData).
// Threads: none of these is shared; a reading uses its own streams on the
// caller's thread.
// Errors: the operations that can fail return a one-byte flag and leave the
// system's message (code page 1250) in the caller's buffer, given as its
// highest index and pointer. Positions never leave the data: every read is
// bounded by the stream's size, and a value that is not there reads as 0.
#pragma once

#include <array>
#include <cstdint>

#include "glview/glmath.h"
#include "qk/types.h"
#include "rtbase/file.h"
#include "utilkit/list.h"
#include "w32/handle.h"

namespace glstream {

using qk::BOOLEAN;
using qk::DWORD;

// Texture-coordinate modes and vertex modes of CModelOptions.
inline constexpr DWORD tmOriginal = 0;
inline constexpr DWORD tmMirrorX = 1;
inline constexpr DWORD tmMirrorY = 2;
inline constexpr DWORD tmMirrorXY = 3;
inline constexpr DWORD tmComplementX = 4;
inline constexpr DWORD tmComplementY = 5;
inline constexpr DWORD tmComplementXY = 6;
inline constexpr DWORD tmSwap = 7;
inline constexpr DWORD vmOriginal = 0;
inline constexpr DWORD vmRotXMinus90 = 1;
inline constexpr DWORD vmSwapYZ = 2;

// Keyword tables of the two modes: the ";"-joined keywords, the keywords
// one by one (64 characters each) and their codes, in code order.
extern std::array<char, 82> TextureModeString;
extern std::array<std::array<char, 64>, 8> TextureModeStringArray;
extern std::array<std::uint32_t, 8> TextureModeCardArray;
extern std::array<char, 32> VertexModeString;
extern std::array<std::array<char, 64>, 3> VertexModeStringArray;
extern std::array<std::uint32_t, 3> VertexModeCardArray;

// The longest names the readers keep: item and string buffers of the
// readers, model paths, and the names of meshes, groups and materials.
inline constexpr DWORD kReaderTextHigh = 511;
inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kNameHigh = 255;
inline constexpr DWORD kResTypeHigh = 31;
// Longest number text the readers convert.
inline constexpr DWORD kNumberHigh = 255;
// Most vertices, and most triangles, of one model: welding carries vertex
// indices in floats, exact up to this.
inline constexpr DWORD kMaxModelElements = 1u << 24;

class CModelOptions {
 public:
  CModelOptions() = default;
  CModelOptions(const CModelOptions&) = default;
  CModelOptions& operator=(const CModelOptions&) = default;

  // count pairs (s, t) at coords, in place, by textureMode.
  virtual void ApplyTextureMode(glview::TGLfloatArray* coords, DWORD count);
  // count positions (x, y, z) at vertices, in place, by vertexMode.
  virtual void ApplyVertexMode(glview::TGLfloatArray* vertices, DWORD count);

  std::uint32_t textureMode = tmOriginal;
  std::uint32_t vertexMode = vmOriginal;
};

// The kinds DXF_Find3DEntity reports, and the results of its pair reader.
inline constexpr DWORD dxf3DFace = 1;
inline constexpr DWORD dxfPolyfaceMesh = 2;
inline constexpr int dxfPairRead = 1;
inline constexpr int dxfPairEnd = 0;

// Codes of OBJ_SetLineOBJ and OBJ_SetLineMTL, and the face element forms.
inline constexpr DWORD objIgnored = 0;
inline constexpr DWORD objComment = 1;
inline constexpr DWORD objVertex = 2;
inline constexpr DWORD objNormal = 3;
inline constexpr DWORD objTexCoord = 4;
inline constexpr DWORD objMaterialLibrary = 5;
inline constexpr DWORD objUseMaterial = 6;
inline constexpr DWORD objGroup = 7;
inline constexpr DWORD objFace = 8;
inline constexpr DWORD mtlIgnored = 0;
inline constexpr DWORD mtlComment = 1;
inline constexpr DWORD mtlNewMaterial = 2;
inline constexpr DWORD mtlIllumination = 3;
inline constexpr DWORD mtlAmbient = 4;
inline constexpr DWORD mtlDiffuse = 5;
inline constexpr DWORD mtlSpecular = 6;
inline constexpr DWORD mtlShininess = 7;
inline constexpr DWORD mtlTextureMap = 8;
inline constexpr DWORD mtlDissolve = 9;
inline constexpr DWORD feNone = 0;
inline constexpr DWORD feVertexNormal = 1;          // v//n
inline constexpr DWORD feVertexTexNormal = 2;       // v/t/n
inline constexpr DWORD feVertexTex = 3;             // v/t
inline constexpr DWORD feVertex = 4;                // v

class CStream {
 public:
  CStream() = default;
  // Member-wise: the copy reads the same buffer, and only one of the two
  // may dispose it.
  CStream(const CStream&) = default;
  CStream& operator=(const CStream&) = default;

  // --- Core ---------------------------------------------------------------------
  virtual void SetModelOptions(const CModelOptions* modelOptions);
  // The whole file into textData; refused when its first 256 bytes are not
  // ASCII text (or it is empty).
  virtual BOOLEAN LoadASCII(DWORD errHigh, char* err, DWORD pathHigh, const char* path);
  // The whole file into binaryData.
  virtual BOOLEAN LoadBinary(DWORD errHigh, char* err, DWORD pathHigh, const char* path);
  // Up to 256 bytes from the file's position are TAB, LF, CR or 32..127;
  // the position is restored. False when nothing could be read.
  virtual BOOLEAN IsASCIIFile(rtbase::HFILE file);
  // size 0, or position at the last byte or beyond. A text file is loaded
  // with a line feed after its last byte, so that byte is read.
  virtual BOOLEAN EndOfStream();
  // The line (from 1) of the text that the byte at pos stands on.
  DWORD LineOf(DWORD pos) const;
  virtual void Seek(DWORD pos);
  // Reads the caller's block (not copied, never freed here).
  virtual void ConnectToExtermalData(const void* data, DWORD dataSize);
  // Reads a copy of the caller's text with a line feed after it, as a text
  // file is loaded (a resource's last line is read whole, as a file's).
  void CopyText(const void* data, DWORD dataSize);
  virtual void DisposeData();

  // --- OBJ and MTL text -----------------------------------------------------------
  // The next line, classified (obj... and mtl... codes).
  virtual DWORD OBJ_SetLineOBJ();
  virtual DWORD OBJ_SetLineMTL();
  // The characters up to the next whitespace, then the blanks after them.
  virtual BOOLEAN OBJ_ReadItem(DWORD errHigh, char* err, DWORD high, char* item);
  // A non-whitespace character at the position; with advance passes it and
  // the blanks behind.
  virtual BOOLEAN OBJ_CheckItemOnLine(BOOLEAN advance);
  // The rest of the line, trailing blanks removed.
  virtual BOOLEAN OBJ_ReadString(DWORD errHigh, char* err, DWORD high, char* text);
  virtual BOOLEAN OBJ_ReadFloatNumber(DWORD errHigh, char* err, float* value);
  // The form of the face element at the position (fe... codes) and where
  // its numbers stand in the data.
  virtual DWORD OBJ_CheckFaceElementType(DWORD* vStart, DWORD* vLen, DWORD* secondStart, DWORD* secondLen,
                                         DWORD* thirdStart, DWORD* thirdLen, BOOLEAN advance);
  // Each number of an element as a 0-based index: a negative n counts back
  // from the count of its kind read so far. The index is not checked here:
  // an index of 0 or beyond the count comes out at or beyond the count.
  virtual BOOLEAN OBJ_ReadFaceElement_v__n(DWORD errHigh, char* err, DWORD* vertex, DWORD* normal, DWORD vertexCount,
                                           DWORD normalCount, DWORD vStart, DWORD vLen, DWORD nStart, DWORD nLen);
  virtual BOOLEAN OBJ_ReadFaceElement_v_t_n(DWORD errHigh, char* err, DWORD* vertex, DWORD* tex, DWORD* normal,
                                            DWORD vertexCount, DWORD texCount, DWORD normalCount, DWORD vStart,
                                            DWORD vLen, DWORD tStart, DWORD tLen, DWORD nStart, DWORD nLen);
  virtual BOOLEAN OBJ_ReadFaceElement_v_t(DWORD errHigh, char* err, DWORD* vertex, DWORD* tex, DWORD vertexCount,
                                          DWORD texCount, DWORD vStart, DWORD vLen, DWORD tStart, DWORD tLen);
  virtual BOOLEAN OBJ_ReadFaceElement_v(DWORD errHigh, char* err, DWORD* vertex, DWORD vertexCount, DWORD start,
                                        DWORD length);

  // --- 3DS binary -----------------------------------------------------------------
  // Each adds the bytes it consumes to *count. A value of width w is read
  // only when position + w < size - 1; otherwise the stream ends (position
  // size - 1) and the value is 0.
  virtual qk::WORD _3DS_ReadChunk(DWORD* count);
  virtual DWORD _3DS_ReadChunkLength(DWORD* count);
  // After a chunk's identifier: past the chunk by its length (at most to
  // the end of the stream).
  virtual void _3DS_SkipChunk(DWORD* count);
  virtual BOOLEAN _3DS_ReadHeader(DWORD* count, DWORD errHigh, char* err);
  virtual DWORD _3DS_ReadCardinal(DWORD* count);
  virtual qk::WORD _3DS_ReadCard16(DWORD* count);
  virtual qk::BYTE _3DS_ReadByte(DWORD* count);
  virtual float _3DS_ReadFloat(DWORD* count);
  // A NUL-terminated name: all of it is consumed (to the end of the data at
  // most), its first high characters are kept.
  virtual void _3DS_ReadString(DWORD* count, DWORD high, char* text);
  // One colour or percentage sub-chunk (identifier, length, values).
  virtual glview::T4GLfloat _3DS_ReadColor(DWORD* count);
  virtual float _3DS_ReadPercent(DWORD* count);
  // The count and the records of a list at the position, into a new array
  // (null for 0 records); bytesLeft bounds the records (false when the
  // count claims more than that).
  virtual BOOLEAN _3DS_ReadVertices(DWORD* count, DWORD bytesLeft, DWORD* n, glview::TVertex** vertices);
  virtual BOOLEAN _3DS_ReadTriangles(DWORD* count, DWORD bytesLeft, DWORD* n, glview::TTriangle** triangles);
  virtual BOOLEAN _3DS_ReadTexCoords(DWORD* count, DWORD bytesLeft, DWORD* n, glview::TVec2** texCoords);
  virtual void _3DS_ReadTrianglesMaterialName(DWORD* count, DWORD high, char* name);
  // The face indices of a face material group: each gets material; an
  // index at or beyond numTriangles fails (nothing after it is set).
  // 0: done; 1: the list claims more than bytesLeft; 2: a bad index.
  virtual int _3DS_ReadTrianglesMaterialFaces(DWORD* count, DWORD bytesLeft, glview::TTriangle* triangles,
                                              DWORD numTriangles, std::uint32_t material);

  // --- DXF text -------------------------------------------------------------------
  // One group: its code line read as a whole number and its value line,
  // whitespace trimmed (valueStart, valueLen into the data). dxfPairEnd at
  // the end of the data. A code line that is no number gives a code that
  // no reader takes, so the group is passed over.
  virtual int DXF_ReadPair(DWORD errHigh, char* err, std::int32_t* code, DWORD* valueStart, DWORD* valueLen);
  // On from the position to the next 3DFACE or polyface mesh (a POLYLINE
  // whose flags 70 are 64): dxfPairRead with its kind, the position on the
  // entity's first group; dxfPairEnd.
  virtual int DXF_Find3DEntity(DWORD errHigh, char* err, DWORD* kind);
  virtual BOOLEAN DXF_ReadString(DWORD errHigh, char* err, DWORD valueStart, DWORD valueLen, DWORD high, char* text);
  virtual BOOLEAN DXF_ReadFloatNumber(DWORD errHigh, char* err, DWORD valueStart, DWORD valueLen, float* value);
  // A whole number (a sign allowed).
  virtual BOOLEAN DXF_ReadGLuintNumber(DWORD errHigh, char* err, DWORD valueStart, DWORD valueLen,
                                       std::int32_t* value);
  // Counting forms: the vertices and faces one entity will give, and its
  // layer (the 3DFACE's code 8, the polyface's "polyface_" + number).
  virtual int DXF_Count3DFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD* vertices, DWORD* faces, DWORD high,
                                              char* layer);
  // layer := "polyface_" + polyfaceCount, which then grows.
  virtual void DXF_NamePolyface(DWORD high, char* layer);
  virtual int DXF_CountPolyFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD* vertices, DWORD* faces, DWORD high,
                                                char* layer);
  // Filling forms: the entity's vertices and triangles at *vertexIndex and
  // *faceIndex, which grow by them; at most numVertices and numTriangles in
  // all; the 3DFACE's layer as the counting form gives it. Polyface vertex
  // numbers are checked against the mesh's vertices.
  virtual BOOLEAN DXF_Read3DFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD* vertexIndex, DWORD* faceIndex,
                                                 DWORD numVertices, DWORD numTriangles, glview::TVertex* vertices,
                                                 glview::TTriangle* triangles, DWORD high, char* layer);
  virtual BOOLEAN DXF_ReadPolyFaceVerticesAndFaces(DWORD errHigh, char* err, DWORD base, DWORD* vertexIndex,
                                                   DWORD* faceIndex, DWORD numVertices, DWORD numTriangles,
                                                   glview::TVertex* vertices, glview::TTriangle* triangles);

  const unsigned char* textData = nullptr;
  const unsigned char* binaryData = nullptr;
  DWORD position = 0;
  DWORD size = 0;
  DWORD lineEnd = 0;
  BOOLEAN externalData = 0;
  CModelOptions options;
  DWORD polyfaceCount = 0;

 private:
  // The line stepping of the text formats: the next non-empty line from
  // position to lineEnd.
  void StepLine();
  // After classifying the first line: off position 0 when the line was one
  // character, so that it is not read again.
  void LeaveFirstLine();
  // Blanks from the position on.
  void SkipBlanks();
  // Steps to the next line and classifies it by the OBJ or the MTL rules.
  DWORD ClassifyLine(bool mtl);
  // Reads a whole file into textData (ascii) or binaryData.
  BOOLEAN LoadFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path, bool ascii);
  // Reads width bytes at the position when they are there (false: the
  // stream ends).
  bool Take(DWORD width, DWORD* count);
  // One face element number into a 0-based index.
  BOOLEAN ReadIndex(DWORD errHigh, char* err, DWORD start, DWORD length, DWORD count, DWORD* index);
  // The real number of a value text: false when it does not convert or
  // lies outside the range of a float (infinities and NaN among them).
  bool TextToFloat(DWORD start, DWORD length, float* value) const;
  // The whole number of a DXF value, without a message.
  bool DxfWholeNumber(DWORD start, DWORD length, std::int32_t* value);
  // Passes the groups of the current entity up to the next code 0, which
  // stays unread.
  int DxfSkipEntityGroups(DWORD errHigh, char* err);
  // The value of the group at the position equals text (code 0 groups).
  bool DxfValueIs(DWORD start, DWORD length, const char* text);
};

// One texture a plug-in keeps in its resources.
class CTextureListElem : public vlist::CListElem {
 public:
  std::array<char, kNameHigh + 1> name{};  // upper case
  std::array<char, kResTypeHigh + 1> resType{};
  std::uint32_t resId = 0xFFFFFFFFu;
};

class CResourceOBJ {
 public:
  CResourceOBJ() = default;
  CResourceOBJ(const CResourceOBJ&) = delete;
  CResourceOBJ& operator=(const CResourceOBJ&) = delete;

  void SetObj(w32::HMODULE fromModule, DWORD typeHigh, const char* type, DWORD id);
  void SetMtl(DWORD nameHigh, const char* name, DWORD typeHigh, const char* type, DWORD id);
  // The resource's bytes from the module ("Nelze načíst data z resources"
  // when it has none of that type and number).
  BOOLEAN LoadObjResource(DWORD errHigh, char* err);
  BOOLEAN LoadMtlResource(DWORD errHigh, char* err);
  // name is made upper case in place and kept so.
  void AddTex(DWORD nameHigh, char* name, DWORD typeHigh, const char* type, DWORD id);
  // name is made upper case in place, then sought.
  BOOLEAN FindTex(DWORD nameHigh, char* name, DWORD typeHigh, char* type, DWORD* id);
  // name sought as given ("Nenalezena textura NAME v resource" when absent).
  BOOLEAN GetTextureResIds(DWORD errHigh, char* err, DWORD nameHigh, const char* name, DWORD typeHigh, char* type,
                           DWORD* id);
  // The next line of the model or library data, up to a CR (a LF right
  // after it is passed too); only CR ends a line.
  void RdObjStr(DWORD high, char* line);
  void RdMtlStr(DWORD high, char* line);
  void ObjSeek(DWORD pos);
  void MtlSeek(DWORD pos);
  BOOLEAN ObjEOF() const { return objEOF; }
  BOOLEAN MtlEOF() const { return mtlEOF; }
  // Releases the texture list (the module's bytes stay).
  void DisposeData();

  w32::HMODULE module = nullptr;
  std::array<char, kResTypeHigh + 1> objResType{};
  std::uint32_t objResId = 0xFFFFFFFFu;
  const unsigned char* objData = nullptr;
  DWORD objSize = 0;
  DWORD objPos = 0;
  BOOLEAN objEOF = 1;
  std::array<char, kNameHigh + 1> mtlName{};
  std::array<char, kResTypeHigh + 1> mtlResType{};
  std::uint32_t mtlResId = 0xFFFFFFFFu;
  const unsigned char* mtlData = nullptr;
  DWORD mtlSize = 0;
  DWORD mtlPos = 0;
  BOOLEAN mtlEOF = 1;
  vlist::CList textures;
};

// Error texts of the readers: text replaces the buffer's, or follows it.
void SetError(DWORD errHigh, char* err, const char* text);
void AppendError(DWORD errHigh, char* err, const char* text);
// A space and the system's text for a path that does not fit a path buffer.
void AppendPathTooLong(DWORD errHigh, char* err);
// ", řádek " and the line number, after the buffer's text.
void AppendLine(DWORD errHigh, char* err, DWORD line);

// The module's run-once initialiser: the first call starts globject, glview,
// glview_ and dbgcon, in that order; every call is counted.
void Init_();
DWORD InitCallCount();

}  // namespace glstream
