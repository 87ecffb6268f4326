// The image format registry: data ids, the open and save lists, format
// detection, the reader and writer dispatch, and the codec module's
// run-once initialiser.
#include "dv_pict/registry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_pict/codecs.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/dither.h"
#include "dv_pict/gif.h"
#include "dv_pict/photo_codecs.h"
#include "dv_pict/texts.h"
#include "dv_pict/tiff.h"
#include "rtbase/str.h"
#include "views/vgr.h"

namespace img_dlg {

namespace {

// One entry of the open or save walk: Step matches and hands out id as a whole string, so a text
// such as ".FLI;.FLC;.CEL" is one id and not three.
struct OpenEntry {
  const char* id;  // extensions separated by ";"
  // The address of the text's pointer, read through only when an entry is handed out; the tables
  // therefore do not depend on the texts being initialised before them.
  const char* const* desc;
  std::uint32_t minDepth, maxDepth;
};
// The order is the order of the walk: an empty id gives .PCX, and the last entry is followed by
// the empty id.
const OpenEntry kOpenList[] = {
    {".PCX", &dv_pict_::_FormatPCX, 1, 24},        {".GIF", &dv_pict_::_FormatGIF, 1, 8},
    {".TIF", &dv_pict_::_FormatTIFF, 1, 24},       {".BMP", &dv_pict_::_FormatBMP, 1, 24},
    {".JPG;.JPEG", &dv_pict_::_FormatJPEG, 1, 24}, {".PNG", &dv_pict_::_FormatPNG, 1, 24},
    {".TGA", &dv_pict_::_FormatTarga, 1, 24},      {".IMG", &dv_pict_::_FormatIMG, 1, 24},
    {".ICO", &dv_pict_::_FormatIcon, 1, 24},       {".XBM", &dv_pict_::_FormatXBM, 1, 24},
    {".FLI;.FLC;.CEL", &dv_pict_::_FormatFLI, 1, 24},
};
// Each id here needs an entry in kWriters, or SaveImage answers false for a format the walk has
// offered.
const OpenEntry kSaveList[] = {
    {".BMP", &dv_pict_::_FormatBMP, 1, 24}, {".PCX", &dv_pict_::_FormatPCX, 1, 24},
    {".TIF", &dv_pict_::_FormatTIFF, 1, 24}, {".GIF", &dv_pict_::_FormatGIF, 1, 8},
    {".IMG", &dv_pict_::_FormatIMG, 1, 24}, {".PNG", &dv_pict_::_FormatPNG, 1, 24},
    {".ICO", &dv_pict_::_FormatIcon, 4, 8},
};
// Callers that keep only the first item of ".JPG;.JPEG" still walk on:
// the step from "from" gives the text "to" with the entry "entry".
struct Alias {
  const char* from;
  const char* to;
  const char* entry;
};
// After .BMP the walk gives ".JPG;.JPEG". A caller that passes back ".JPG" gets ".JPEG" with the
// same description, then ".PNG". Without these steps ".JPG" would match no entry and the walk
// would end before .PNG.
constexpr Alias kOpenAliases[] = {{".JPG", ".JPEG", ".JPG;.JPEG"}, {".JPEG", ".PNG", ".PNG"}};

struct Compression {
  const char* type;
  std::uint32_t code, next;
  const char* const* name;
};
// Each type's entries form a chain from code to next. kCompressEnd is both the start and the end:
// .TIF goes from it to none, LZW, RLE and back to kCompressEnd, as no entry continues from RLE.
const Compression kCompressions[] = {
    {".IMG", kCompressEnd, kCompressNone, &dv_pict_::_NoCompress},
    {".IMG", kCompressNone, kCompressImgRLE, &dv_pict_::_RLE},
    {".TIF", kCompressEnd, kCompressNone, &dv_pict_::_NoCompress},
    {".TIF", kCompressNone, kCompressTiffLZW, &dv_pict_::_LZW},
    {".TIF", kCompressTiffLZW, kCompressTiffRLE, &dv_pict_::_RLE},
};

// The readers by detected id. Readers of formats whose codec is not part
// of the library answer null.
struct ReaderEntry {
  const char* id;
  img_cbmp::TReader reader;
};
// The ids are those GetImageType answers, not the open list's texts: ".BM_" is a bitmap without a
// file header and has a reader of its own.
const ReaderEntry kReaders[] = {
    {".GIF", img_cbmp::RdGIF},  {".BMP", img_cbmp::RdBMP}, {".BM_", img_cbmp::RdPackedDIB},
    {".TIF", img_cbmp::RdTIF},  {".JPG", img_cbmp::RdJPG}, {".PNG", img_cbmp::RdPNG},
    {".PCX", img_cbmp::RdPCX},  {".IMG", img_cbmp::RdIMG}, {".XBM", img_cbmp::RdXBM},
    {".TGA", img_cbmp::RdTGA},  {".ICO", img_cbmp::RdICO}, {".FLI", img_cbmp::RdFLI},
    {".FLC", img_cbmp::RdFLI},  {".CEL", img_cbmp::RdFLI},
};

// The writers by save id; compression is the save dialog's 1-based choice.
using TWriter = bool (*)(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t compression,
                         std::uint32_t msgHigh, char* msg);
struct WriterEntry {
  const char* id;
  TWriter writer;
};
// The lambdas capture nothing and so convert to TWriter; they drop the compression for writers
// that take none. WrTIF has the full signature and stands as it is.
const WriterEntry kWriters[] = {
    {".IMG",
     [](vstream::CStream* s, const TPackedBitmap* b, std::uint32_t c, std::uint32_t mh, char* m) {
       // WrIMG counts from 0, so the dialog's choice 1 becomes 0. A choice of 0 would wrap round
       // to the largest 32-bit value.
       return img_cbmp::WrIMG(s, b, c - 1, mh, m);
     }},
    {".PCX", [](vstream::CStream* s, const TPackedBitmap* b, std::uint32_t, std::uint32_t mh,
                char* m) { return img_cbmp::WrPCX(s, b, mh, m); }},
    {".BMP", [](vstream::CStream* s, const TPackedBitmap* b, std::uint32_t, std::uint32_t mh,
                char* m) { return img_cbmp::WrBMP(s, b, mh, m); }},
    {".ICO", [](vstream::CStream* s, const TPackedBitmap* b, std::uint32_t, std::uint32_t mh,
                char* m) { return img_cbmp::WrICO(s, b, mh, m); }},
    {".GIF", [](vstream::CStream* s, const TPackedBitmap* b, std::uint32_t, std::uint32_t mh,
                char* m) { return img_cbmp::WrGIF(s, b, mh, m); }},
    {".TIF", img_cbmp::WrTIF},
    {".PNG", [](vstream::CStream* s, const TPackedBitmap* b, std::uint32_t, std::uint32_t mh,
                char* m) { return img_cbmp::WrPNG(s, b, mh, m); }},
};

constexpr std::uint32_t kLookBytes = 256;

std::uint32_t Length(std::uint32_t high, const char* s) { return s ? rtbase::StrLength(high, s) : 0; }
bool Same(std::uint32_t high, const char* a, const char* b) {
  return rtbase::StrEqual(high, a, static_cast<qk::DWORD>(std::strlen(b)), b);
}
// A null destination is passed over, so callers may leave out a description or name they do not
// need.
void Assign(std::uint32_t high, char* dst, const char* src) {
  if (dst) rtbase::StrAssign(high, dst, static_cast<qk::DWORD>(std::strlen(src)), src);
}

const OpenEntry* Find(const OpenEntry* list, std::size_t n, const char* id) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::strcmp(list[i].id, id) == 0) return &list[i];
  return nullptr;
}

// Moves id to the entry after it. An empty id is tried first, then the aliases, then the list; the
// first match wins. id is both input and output, so it is written only after the comparisons are
// done.
template <std::size_t N>
void Step(const OpenEntry (&list)[N], const Alias* aliases, std::size_t aliasCount, std::uint32_t idHigh, char* id,
          std::uint32_t descHigh, char* desc, std::uint32_t& minDepth, std::uint32_t& maxDepth) {
  const OpenEntry* next = nullptr;
  const char* text = nullptr;
  if (Length(idHigh, id) == 0) next = &list[0];
  for (std::size_t i = 0; i < aliasCount && !next; ++i)
    if (Same(idHigh, id, aliases[i].from)) {
      next = Find(list, N, aliases[i].entry);
      text = aliases[i].to;
    }
  // The last entry is left out because it has no successor: its id ends the walk just as an
  // unknown one does.
  for (std::size_t i = 0; i + 1 < N && !next; ++i)
    if (Same(idHigh, id, list[i].id)) next = &list[i + 1];
  if (!next) {
    // The end of the walk. The empty id is also the starting value, so a caller must stop here or
    // it begins again at the first entry.
    Assign(idHigh, id, "");
    Assign(descHigh, desc, "");
    minDepth = kMinDepth;
    maxDepth = kMaxDepth;
    return;
  }
  Assign(idHigh, id, text ? text : next->id);
  Assign(descHigh, desc, *next->desc);
  minDepth = next->minDepth;
  maxDepth = next->maxDepth;
}

bool StartsWith(const std::uint8_t* look, const char* text) { return std::memcmp(look, text, std::strlen(text)) == 0; }

}  // namespace

// Takes the text from the last dot in capitals: "a.b.jpg" gives ".JPG", and a name without a dot
// gives an empty id. idHigh is the highest index of id, so with idHigh 3 ".jpeg" is cut to ".JP"
// and the zero goes to id[3].
void GetDataId(std::uint32_t nameHigh, const char* name, std::uint32_t idHigh, char* id) {
  const std::uint32_t n = Length(nameHigh, name);
  std::uint32_t dot = n;
  for (std::uint32_t i = 0; i < n; ++i)
    if (name[i] == '.') dot = i;
  // At most idHigh characters, so that the id is always terminated.
  std::uint32_t k = 0;
  for (std::uint32_t i = dot; i < n && k < idHigh; ++i, ++k) {
    const char c = name[i];
    id[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  id[k] = 0;
}

void GetOpenId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
               std::uint32_t& maxDepth) {
  Step(kOpenList, kOpenAliases, std::size(kOpenAliases), idHigh, id, descHigh, desc, minDepth, maxDepth);
}

void GetSaveId(std::uint32_t idHigh, char* id, std::uint32_t descHigh, char* desc, std::uint32_t& minDepth,
               std::uint32_t& maxDepth) {
  Step(kSaveList, nullptr, 0, idHigh, id, descHigh, desc, minDepth, maxDepth);
}

// A null type or one outside the save list keeps the full range set first. The comparison is
// exact, so the type must be in capitals.
void GetSaveDepths(const char* type, std::uint32_t& minDepth, std::uint32_t& maxDepth) {
  minDepth = kMinDepth;
  maxDepth = kMaxDepth;
  for (const OpenEntry& e : kSaveList)
    if (type && std::strcmp(type, e.id) == 0) {
      minDepth = e.minDepth;
      maxDepth = e.maxDepth;
    }
}

// Steps code along the chain of the type. Start with kCompressEnd and repeat until it comes back;
// name is left unchanged by that last call. A type without entries ends at once.
void GetCompression(const char* type, std::uint32_t& code, std::uint32_t nameHigh, char* name) {
  for (const Compression& c : kCompressions)
    if (type && std::strcmp(type, c.type) == 0 && c.code == code) {
      code = c.next;
      Assign(nameHigh, name, *c.name);
      return;
    }
  code = kCompressEnd;
}

// The tests run in order and the first match wins: signatures at the start of the file come before
// the looser text search, and the hint counts only when no content matched.
vdata::TStr3_ GetImageType(vstream::CStream* s, const char* hint) {
  // Zeroed first, so that bytes a short read leaves untouched compare as zero.
  std::uint8_t look[kLookBytes + 1] = {};
  s->Seek(0);
  s->RdBin(kLookBytes, look, kLookBytes);
  // Back to the start, since the reader that ReadImage calls next gets this same stream.
  s->Seek(0);
  // Only a file stream can supply its own id; for other streams a null hint stays null, and .TGA
  // cannot be answered.
  if (!hint)
    if (auto* file = dynamic_cast<CFileStream*>(s)) hint = file->DataId;

  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kWinIcon[4] = {0, 0, 1, 0};
  static constexpr std::uint8_t kInfoHeader[4] = {40, 0, 0, 0};
  if (StartsWith(look, "GIF87a") || StartsWith(look, "GIF89a")) return vdata::MakeId(".GIF");
  if (look[0] == 0x0A) return vdata::MakeId(".PCX");
  if (StartsWith(look, "II") || StartsWith(look, "MM")) return vdata::MakeId(".TIF");
  if (StartsWith(look, "BM")) return vdata::MakeId(".BMP");
  // A DIB without the "BM" file header begins with the size of its info header, 40 as a
  // little-endian 32-bit number.
  if (std::memcmp(look, kInfoHeader, 4) == 0) return vdata::MakeId(".BM_");
  if (look[0] == 0xFF && look[1] == 0xD8) return vdata::MakeId(".JPG");
  if (std::memcmp(look, kPng, sizeof kPng) == 0) return vdata::MakeId(".PNG");
  if (StartsWith(look, ".NIC") || StartsWith(look, ".MIC") || std::memcmp(look, kWinIcon, 4) == 0 ||
      StartsWith(look, ".ICO"))
    return vdata::MakeId(".ICO");
  if (look[0] == '.' && look[1] == 'I' && (look[2] == '0' || look[2] == '1' || look[2] == '2'))
    return vdata::MakeId(".IMG");
  // Built with an explicit length, so zero bytes do not cut the search short. Capitals let
  // "#define" and "#DEFINE" match alike.
  std::string text(reinterpret_cast<const char*>(look), kLookBytes);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (text.find("#DEFINE") != std::string::npos || text.find("STATIC") != std::string::npos)
    return vdata::MakeId(".XBM");
  if ((look[5] == 0xAF && (look[4] == 0x11 || look[4] == 0x12 || look[4] == 0x30 || look[4] == 0x44)) ||
      (look[0] == 0x19 && look[1] == 0x91))
    return vdata::MakeId(".FLC");
  if (hint && std::strcmp(hint, ".TGA") == 0) return vdata::MakeId(".TGA");
  return vdata::MakeId(kUnknownType);
}

// An unknown type gives null with msg untouched; otherwise the answer is the reader's own.
TOBitmap* ReadImage(vstream::CStream* s, std::uint32_t msgHigh, char* msg, const char* hint) {
  const vdata::TStr3_ type = GetImageType(s, hint);
  for (const ReaderEntry& r : kReaders)
    if (vdata::SameId(type, vdata::MakeId(r.id))) return r.reader ? r.reader(s, msgHigh, msg) : nullptr;
  return nullptr;
}

// A null id or one without a writer gives false before anything is written to the stream or msg.
bool SaveImage(vstream::CStream* s, std::uint32_t idHigh, const char* id, const TPackedBitmap* bitmap,
               std::uint32_t compression, std::uint32_t msgHigh, char* msg) {
  for (const WriterEntry& w : kWriters)
    if (id && Same(idHigh, id, w.id)) return w.writer && w.writer(s, bitmap, compression, msgHigh, msg);
  return false;
}

}  // namespace img_dlg

namespace img_dth {

void Init_() {
  static int runs = 0;
  // The count goes up before the other modules are called, so a call that comes back here during
  // initialisation returns at once.
  if (runs++ != 0) return;
  img_dlg::Init_();
  vgr::Init_();
}

}  // namespace img_dth

namespace img_cbmp {

void Init_() {
  static int runs = 0;
  if (runs++ != 0) return;
  vgr::Init_();
  img_dlg::Init_();
  img_dth::Init_();
}

}  // namespace img_cbmp
