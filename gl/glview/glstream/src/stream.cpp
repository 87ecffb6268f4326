// The model stream's core (loading files, connecting memory, seeking, the
// line stepping of the text formats), the load-time options of a model with
// their keyword tables, and the plug-in resource description of a model.
#include "glstream/stream.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "globject/meshobject.h"
#include "glview/glsettings.h"
#include "glview_/texts.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/resource.h"
#include "utilkit/storage_new.h"
#include "utilkit/sysmsg.h"
#include "w32/errors.h"

namespace glstream {

namespace {

std::atomic<DWORD> g_streamInitCalls{0};

// The test of IsASCIIFile looks at this many bytes.
constexpr DWORD kAsciiProbe = 256;
constexpr unsigned char kTab = 9, kLf = 10, kCr = 13, kSpace = 32;
// A text this long leaves no room for the line feed after it.
constexpr DWORD kMaxTextCopy = 0xFFFFFFFF;
constexpr unsigned char kLastAscii = 127;

// StepLine uses this to pass line breaks together with blanks, which is how empty lines disappear;
// IsBreakByte finds the end of a line.
bool IsWhiteByte(unsigned char c) { return c == kTab || c == kLf || c == kCr || c == kSpace; }
bool IsBreakByte(unsigned char c) { return c == kCr || c == kLf; }

// Used as a high index it points at the terminator, so the terminator belongs to the range given
// to the string helpers.
DWORD TextLength(const char* s) { return static_cast<DWORD>(std::strlen(s)); }

// err := text + " : " + path.
void PathError(DWORD errHigh, char* err, const char* text, DWORD pathHigh, const char* path) {
  SetError(errHigh, err, text);
  AppendError(errHigh, err, " : ");
  rtbase::StrAppend(errHigh, err, pathHigh, path);
}

// Reads a whole file into a new buffer of the stream's storage.
BOOLEAN ReadWholeFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path, rtbase::HFILE file, bool text,
                      unsigned char** data, DWORD* dataSize) {
  // The failure value is tested before the size is used. With size 0 the method succeeds,
  // allocates nothing and leaves *data as it was.
  const DWORD fileSize = rtbase::FileSize(file);
  if (fileSize == rtbase::kFileSizeFailed) {
    PathError(errHigh, err, glview_::_File_damaged.data(), pathHigh, path);
    return 0;
  }
  // Text ends with a line feed of its own: the readers stop before the
  // last byte of their data, which then is never one of the file's. (The
  // size below the failure value leaves room for it.)
  const DWORD extra = text ? 1 : 0;
  *dataSize = fileSize == 0 ? 0 : fileSize + extra;
  if (fileSize == 0) return 1;
  rtbase::StorageAllocate(*data, *dataSize);
  rtbase::FileSeek(file, 0);
  const DWORD got = rtbase::FileRead(file, fileSize - 1, *data, fileSize);
  // On a short read the buffer is not freed here. It goes back through *data, and LoadFile stores
  // it in the stream, which frees it later.
  if (got < fileSize) {
    PathError(errHigh, err, glview_::_File_damaged.data(), pathHigh, path);
    return 0;
  }
  if (text) (*data)[fileSize] = kLf;
  return 1;
}

// One line of a resource block: up to a CR, cut at the line's capacity.
void ReadResourceLine(const unsigned char* data, DWORD dataSize, DWORD* pos, BOOLEAN* eof, DWORD high, char* line) {
  DWORD n = 0;
  DWORD p = *pos;
  while (p < dataSize && data[p] != kCr) {
    // Characters beyond the capacity are dropped, but the loop still runs to the CR, so the next
    // call starts on a new line.
    if (n <= high) line[n++] = static_cast<char>(data[p]);
    ++p;
  }
  // A line that fills all high + 1 places gets no terminator, so the caller must also go by high.
  if (n <= high) line[n] = 0;
  if (p < dataSize) ++p;  // the CR
  if (p < dataSize && data[p] == kLf) ++p;
  *pos = p;
  // The end is flagged together with the last line, not by a further call. The caller has to use
  // the line before it looks at *eof.
  if (p >= dataSize) *eof = 1;
}

// Fetches the block and resets the position and the end flag for reading from the start. The data
// is not copied here: *data points at what the resource call returned. On failure the four outputs
// keep their values.
BOOLEAN LoadResourceBlock(DWORD errHigh, char* err, w32::HMODULE module, const char* type, std::uint32_t id,
                          const unsigned char** data, DWORD* dataSize, DWORD* pos, BOOLEAN* eof) {
  DWORD got = 0;
  const void* bytes = nullptr;
  // A resource number has to fit a 16-bit WORD. A larger one would be cut to a different number,
  // so it is treated like a resource that was not found.
  if (id <= 0xFFFFu) {
    bytes = utilkit::LoadResourceDataById(module, static_cast<qk::WORD>(id), TextLength(type), type, got);
  }
  if (bytes == nullptr) {
    SetError(errHigh, err, glview_::_Unable_to_load_resource_data.data());
    return 0;
  }
  *data = static_cast<const unsigned char*>(bytes);
  *dataSize = got;
  *pos = 0;
  *eof = 0;
  return 1;
}

}  // namespace

std::array<char, 82> TextureModeString =
    glview_::MakeText<81>("original;mirror_x;mirror_y;mirror_xy;complement_x;complement_y;complement_xy;swap");
// The list in TextureModeString, this array and TextureModeCardArray describe the same modes in
// the same order. Index 3 is "mirror_xy" in both text forms and 3 in the numbers, so a change to
// one needs the same change in the others.
std::array<std::array<char, 64>, 8> TextureModeStringArray = {
    glview_::MakeText<63>("original"),     glview_::MakeText<63>("mirror_x"),     glview_::MakeText<63>("mirror_y"),
    glview_::MakeText<63>("mirror_xy"),    glview_::MakeText<63>("complement_x"), glview_::MakeText<63>("complement_y"),
    glview_::MakeText<63>("complement_xy"), glview_::MakeText<63>("swap")};
std::array<std::uint32_t, 8> TextureModeCardArray = {0, 1, 2, 3, 4, 5, 6, 7};
std::array<char, 32> VertexModeString = glview_::MakeText<31>("original;rot_x_minus_90;swap_yz");
// Kept in the order of VertexModeString and VertexModeCardArray, like the texture tables above.
std::array<std::array<char, 64>, 3> VertexModeStringArray = {
    glview_::MakeText<63>("original"), glview_::MakeText<63>("rot_x_minus_90"), glview_::MakeText<63>("swap_yz")};
std::array<std::uint32_t, 3> VertexModeCardArray = {0, 1, 2};

// Replaces the text in err. A null err is allowed, here and in AppendError, for callers that do
// not want the message.
void SetError(DWORD errHigh, char* err, const char* text) {
  if (err == nullptr) return;
  rtbase::StrAssign(errHigh, err, TextLength(text), text);
}

void AppendError(DWORD errHigh, char* err, const char* text) {
  if (err == nullptr) return;
  rtbase::StrAppend(errHigh, err, TextLength(text), text);
}

// The largest DWORD has 10 digits, so the 16 characters are enough for any line number.
void AppendLine(DWORD errHigh, char* err, DWORD line) {
  char number[16];
  bool ok = true;
  rtbase::CardToStr(line, sizeof number - 1, number, 10, ok);
  AppendError(errHigh, err, glview_::_on_line.data());
  AppendError(errHigh, err, number);
}

void AppendPathTooLong(DWORD errHigh, char* err) {
  char reason[kReaderTextHigh + 1];
  utilkit::GetSystemErrorText(w32::ERROR_FILENAME_EXCED_RANGE, kReaderTextHigh, reason);
  AppendError(errHigh, err, " ");
  AppendError(errHigh, err, reason);
}

// --- CModelOptions ------------------------------------------------------------------------

void CModelOptions::ApplyTextureMode(glview::TGLfloatArray* coords, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    float& s = coords[2 * i];
    float& t = coords[2 * i + 1];
    switch (textureMode) {
      case tmMirrorX: s = -s; break;
      case tmMirrorY: t = -t; break;
      case tmMirrorXY: s = -s; t = -t; break;
      case tmComplementX: s = 1.0f - s; break;
      case tmComplementY: t = 1.0f - t; break;
      case tmComplementXY: s = 1.0f - s; t = 1.0f - t; break;
      case tmSwap: { const float k = s; s = t; t = k; break; }
      default: return;
    }
  }
}

// Changes the vertices in place; count is the number of vertices with three floats each.
void CModelOptions::ApplyVertexMode(glview::TGLfloatArray* vertices, DWORD count) {
  auto* v = reinterpret_cast<glview::TVertex*>(vertices);
  if (vertexMode == vmRotXMinus90) {
    glview::TMatrix m;
    glview::MatrixIdentity_v(&m);
    glview::MatrixRotateX_v(-90.0f, &m);
    glview::TVertex* copy = nullptr;
    if (count == 0) return;
    // The transform reads from a copy, so a source vertex is never overwritten while it is being
    // transformed. The copy is freed as soon as the loop ends.
    rtbase::StorageAllocate(copy, sizeof(glview::TVertex) * count);
    std::memcpy(copy, v, sizeof(glview::TVertex) * count);
    for (DWORD i = 0; i < count; ++i) glview::VertexTransform_v(&m, &copy[i], &v[i]);
    rtbase::StorageFree(copy);
  } else if (vertexMode == vmSwapYZ) {
    // The vertex 1, 2, 3 becomes 1, 3, 2. Exchanging two axes is a reflection, so the turning
    // direction of the triangles is reversed as well.
    for (DWORD i = 0; i < count; ++i) {
      const float y = v[i].y;
      v[i].y = v[i].z;
      v[i].z = y;
    }
  }
}

// --- CStream core -------------------------------------------------------------------------

void CStream::SetModelOptions(const CModelOptions* modelOptions) { options = *modelOptions; }

// Opens and tests the file before the old data is released, so a file that cannot be opened or is
// not ASCII leaves the stream as it was. A failure while reading comes after the release, and the
// old data is then gone.
BOOLEAN CStream::LoadFile(DWORD errHigh, char* err, DWORD pathHigh, const char* path, bool ascii) {
  const rtbase::HFILE file = rtbase::FileOpenRead(pathHigh, path, rtbase::FILE_SHARE_READ_);
  if (file == rtbase::INVALID_FILE) {
    PathError(errHigh, err, glview_::_Unable_to_open_file.data(), pathHigh, path);
    return 0;
  }
  if (ascii && !IsASCIIFile(file)) {
    SetError(errHigh, err, glview_::_File_is_not_ASCII.data());
    rtbase::FileClose(file);
    return 0;
  }
  DisposeData();
  unsigned char* data = nullptr;
  DWORD dataSize = 0;
  // The result is kept until the buffer and size are stored and the file is closed. Returning at
  // once on failure would leak both the buffer and the handle.
  const BOOLEAN ok = ReadWholeFile(errHigh, err, pathHigh, path, file, ascii, &data, &dataSize);
  (ascii ? textData : binaryData) = data;
  size = dataSize;
  rtbase::FileClose(file);
  return ok;
}

BOOLEAN CStream::LoadASCII(DWORD errHigh, char* err, DWORD pathHigh, const char* path) {
  return LoadFile(errHigh, err, pathHigh, path, true);
}

BOOLEAN CStream::LoadBinary(DWORD errHigh, char* err, DWORD pathHigh, const char* path) {
  return LoadFile(errHigh, err, pathHigh, path, false);
}

// Judges the file by its first bytes alone and puts the file position back afterwards. An empty
// file is not ASCII by this test, so LoadASCII refuses it.
BOOLEAN CStream::IsASCIIFile(rtbase::HFILE file) {
  unsigned char probe[kAsciiProbe];
  const DWORD at = rtbase::FileGetPos(file);
  const DWORD got = rtbase::FileRead(file, kAsciiProbe - 1, probe, kAsciiProbe);
  rtbase::FileSeek(file, at);
  if (got == 0) return 0;
  for (DWORD i = 0; i < got; ++i) {
    const unsigned char c = probe[i];
    const bool text = c == kTab || c == kLf || c == kCr || (c >= kSpace && c <= kLastAscii);
    if (!text) return 0;
  }
  return 1;
}

// The last byte already counts as the end. In text that the stream loaded or copied itself it is
// the added line feed. Size 0 is tested first, because size - 1 would wrap.
BOOLEAN CStream::EndOfStream() { return size == 0 || position >= size - 1; }

DWORD CStream::LineOf(DWORD pos) const {
  const unsigned char* d = textData != nullptr ? textData : binaryData;
  if (d == nullptr) return 1;
  const DWORD end = pos < size ? pos : size;
  DWORD line = 1;
  for (DWORD i = 0; i < end; ++i) {
    // CR LF, LF and a CR alone each end a line.
    if (d[i] == kLf || (d[i] == kCr && (i + 1 >= size || d[i + 1] != kLf))) ++line;
  }
  return line;
}

bool CStream::TextToFloat(DWORD start, DWORD length, float* value) const {
  if (length == 0 || length > kNumberHigh) return false;
  bool ok = true;
  const double v = rtbase::StrToReal(length - 1, reinterpret_cast<const char*>(textData + start), ok);
  // The value is checked as a double before it is narrowed. 1e39 is finite as a double but too
  // large for a float, and such a conversion has no defined result.
  if (!ok || !std::isfinite(v) || std::fabs(v) > double{std::numeric_limits<float>::max()}) return false;
  *value = static_cast<float>(v);
  return true;
}

// Position and lineEnd are set together. lineEnd is then moved to the end of the line, so the next
// StepLine goes on after this line and not in the middle of it.
void CStream::Seek(DWORD pos) {
  if (size == 0) {
    position = lineEnd = 0;
    return;
  }
  if (pos >= size) {
    position = lineEnd = size - 1;
    return;
  }
  position = lineEnd = pos;
  // Both values stay 0 here, the state in which StepLine takes the first line without stepping
  // past it.
  if (pos == 0) return;
  const unsigned char* d = textData != nullptr ? textData : binaryData;
  while (lineEnd + 1 < size - 1 && !IsBreakByte(d[lineEnd + 1])) ++lineEnd;
}

// The stream only points at the caller's memory, which must stay valid until DisposeData or the
// next load. No line feed is added, so the text operations never read the last byte of the block
// as content.
void CStream::ConnectToExtermalData(const void* data, DWORD dataSize) {
  DisposeData();
  textData = binaryData = static_cast<const unsigned char*>(data);
  size = dataSize;
  // Set only after DisposeData, which needs the old flag to decide whether the previous buffers
  // are to be freed. From here on the flag keeps it from freeing the caller's memory.
  externalData = 1;
  position = lineEnd = 0;
}

// Makes a copy that the stream owns, with a line feed added as for a loaded file. Data that is
// null, empty or too long leaves the stream empty without a message. The source must not lie in
// the stream's own buffer, which is released first.
void CStream::CopyText(const void* data, DWORD dataSize) {
  DisposeData();
  if (data == nullptr || dataSize == 0 || dataSize == kMaxTextCopy) return;
  unsigned char* copy = nullptr;
  rtbase::StorageAllocate(copy, dataSize + 1);
  std::memcpy(copy, data, dataSize);
  copy[dataSize] = kLf;
  textData = copy;
  size = dataSize + 1;
}

void CStream::DisposeData() {
  if (!externalData) {
    // Data that the stream owns is held by just one of the two pointers, so nothing is freed
    // twice. Only external data sets both to the same block.
    if (textData != nullptr) rtbase::StorageFree(textData);
    if (binaryData != nullptr) rtbase::StorageFree(binaryData);
  }
  textData = binaryData = nullptr;
  position = size = lineEnd = 0;
  externalData = 0;
}

// Moves to the next line with content: position goes to its first character that is not white,
// lineEnd to its last character. In "v 1", LF, LF, "f 2" the first call gives 0 and 2, the second
// 5 and 7.
void CStream::StepLine() {
  if (size == 0) return;
  const DWORD last = size - 1;
  const unsigned char* d = textData;
  position = lineEnd;
  // A lineEnd of 0 means that no line has been taken yet, so the first call starts at byte 0
  // without skipping it.
  if (lineEnd != 0 && lineEnd < last) position = lineEnd + 1;
  while (position < last && IsWhiteByte(d[position])) ++position;
  lineEnd = position;
  while (lineEnd + 1 < last && !IsBreakByte(d[lineEnd + 1])) ++lineEnd;
}

void CStream::LeaveFirstLine() {
  // After a first line of one character both values would still be 0, and StepLine would take the
  // same line again and again. Moving them to 1 puts them behind that character.
  if (position == 0 && lineEnd == 0 && size > 1) position = lineEnd = 1;
}

void CStream::SkipBlanks() {
  if (size == 0) return;
  while (position < size - 1 && (textData[position] == kSpace || textData[position] == kTab)) ++position;
}

// --- CResourceOBJ -------------------------------------------------------------------------

void CResourceOBJ::SetObj(w32::HMODULE fromModule, DWORD typeHigh, const char* type, DWORD id) {
  // The module is stored only here but is used for the material block too, so SetObj has to be
  // called before LoadMtlResource as well as before LoadObjResource.
  module = fromModule;
  rtbase::StrAssign(kResTypeHigh, objResType.data(), typeHigh, type);
  objResId = id;
}

void CResourceOBJ::SetMtl(DWORD nameHigh, const char* name, DWORD typeHigh, const char* type, DWORD id) {
  rtbase::StrAssign(kNameHigh, mtlName.data(), nameHigh, name);
  rtbase::StrAssign(kResTypeHigh, mtlResType.data(), typeHigh, type);
  mtlResId = id;
}

BOOLEAN CResourceOBJ::LoadObjResource(DWORD errHigh, char* err) {
  return LoadResourceBlock(errHigh, err, module, objResType.data(), objResId, &objData, &objSize, &objPos, &objEOF);
}

BOOLEAN CResourceOBJ::LoadMtlResource(DWORD errHigh, char* err) {
  return LoadResourceBlock(errHigh, err, module, mtlResType.data(), mtlResId, &mtlData, &mtlSize, &mtlPos, &mtlEOF);
}

// Changes the caller's name to upper case in place before storing it, so the buffer must be
// writable. A name that is already in the list is added a second time, not replaced.
void CResourceOBJ::AddTex(DWORD nameHigh, char* name, DWORD typeHigh, const char* type, DWORD id) {
  rtbase::StrUpper(nameHigh, name);
  auto* elem = utilkit::StorageNew<CTextureListElem>();
  rtbase::StrAssign(kNameHigh, elem->name.data(), nameHigh, name);
  rtbase::StrAssign(kResTypeHigh, elem->resType.data(), typeHigh, type);
  elem->resId = id;
  textures.Append(elem);
}

// Also raises the caller's name to upper case, which makes it match the form AddTex stored. When
// nothing matches, type and *id are left alone.
BOOLEAN CResourceOBJ::FindTex(DWORD nameHigh, char* name, DWORD typeHigh, char* type, DWORD* id) {
  rtbase::StrUpper(nameHigh, name);
  for (vlist::CListElem* e = textures.first; e != nullptr; e = e->next) {
    auto* tex = static_cast<CTextureListElem*>(e);
    if (rtbase::StrCompare(kNameHigh, tex->name.data(), nameHigh, name) == 0) {
      // The smaller of the two capacities is used, so a short buffer of the caller is not written
      // past its end.
      rtbase::StrAssign(typeHigh < kResTypeHigh ? typeHigh : kResTypeHigh, type, kResTypeHigh, tex->resType.data());
      *id = tex->resId;
      return 1;
    }
  }
  return 0;
}

// Does the same search as FindTex but leaves the name as given. The stored names are in upper
// case, so the name should come in that form. A missing texture is reported with its name in err.
BOOLEAN CResourceOBJ::GetTextureResIds(DWORD errHigh, char* err, DWORD nameHigh, const char* name, DWORD typeHigh,
                                       char* type, DWORD* id) {
  for (vlist::CListElem* e = textures.first; e != nullptr; e = e->next) {
    auto* tex = static_cast<CTextureListElem*>(e);
    if (rtbase::StrCompare(kNameHigh, tex->name.data(), nameHigh, name) == 0) {
      rtbase::StrAssign(typeHigh < kResTypeHigh ? typeHigh : kResTypeHigh, type, kResTypeHigh, tex->resType.data());
      *id = tex->resId;
      return 1;
    }
  }
  SetError(errHigh, err, glview_::_Cannot_find_texture.data());
  AppendError(errHigh, err, " ");
  rtbase::StrAppend(errHigh, err, nameHigh, name);
  AppendError(errHigh, err, " ");
  AppendError(errHigh, err, glview_::_in_resource.data());
  return 0;
}

// Needs a successful LoadObjResource first, which sets the block, its size and the position used
// here.
void CResourceOBJ::RdObjStr(DWORD high, char* line) { ReadResourceLine(objData, objSize, &objPos, &objEOF, high, line); }
void CResourceOBJ::RdMtlStr(DWORD high, char* line) { ReadResourceLine(mtlData, mtlSize, &mtlPos, &mtlEOF, high, line); }

void CResourceOBJ::ObjSeek(DWORD pos) {
  // A position at the last byte or beyond goes back to the start. With a size of 100, 98 is kept
  // and 99 becomes 0. The size is tested first so that size - 1 cannot wrap.
  objPos = objSize > 0 && pos < objSize - 1 ? pos : 0;
  objEOF = 0;
}

void CResourceOBJ::MtlSeek(DWORD pos) {
  mtlPos = mtlSize > 0 && pos < mtlSize - 1 ? pos : 0;
  mtlEOF = 0;
}

// Releases only the texture list; the resource blocks and their positions are not touched.
void CResourceOBJ::DisposeData() { textures.DisposeList(); }

void Init_() {
  // fetch_add returns the count before the call, so only the first caller sees 0 and starts the
  // other modules. Later calls are just counted.
  if (g_streamInitCalls.fetch_add(1) != 0) return;
  globject::Init_();
  glview::Init_();
  glview_::Init_();
  dbgcon::Init_();
}
DWORD InitCallCount() { return g_streamInitCalls.load(); }

}  // namespace glstream
