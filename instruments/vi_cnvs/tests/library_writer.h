// A small writer of component library bytes for the library's tests and
// the seeds of its fuzz targets: headers, items and records laid out
// field by field as the file holds them, free to be wrong where a test
// needs a bad file (lengths, versions, storage bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawlib/library.h"
#include "drawlib/lzw.h"
#include "test_files.h"
#include "vi_cnvso/stream_format.h"
#include "views/vstream.h"

namespace drawlib_test {

using vi_cnvs_test::Bytes;
using vi_cnvs_test::FileBytes;
using vi_cnvs_test::PutFile;

struct TWriter {
  Bytes b;
  TWriter& U8(std::uint8_t v) {
    b.push_back(v);
    return *this;
  }
  TWriter& U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
  TWriter& U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
  TWriter& Raw(const Bytes& x) {
    b.insert(b.end(), x.begin(), x.end());
    return *this;
  }
  TWriter& Text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // A text with its zero byte.
  TWriter& Sz(const std::string& s) { return Text(s).U8(0); }
  // UTF-16LE after the wide mark, with its zero word.
  TWriter& Wide(const std::u16string& s) {
    U16(drawlib::kWideMark);
    for (char16_t c : s) U16(std::uint16_t(c));
    return U16(0);
  }
  void Patch32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
  }
  std::size_t Size() const { return b.size(); }
};

// A drawing record without objects.
inline Bytes EmptyDrawing(std::uint32_t width = 40, std::uint32_t height = 30, std::uint32_t paper = 0xFFFFFF) {
  TWriter w;
  w.U32(width).U32(height).U32(paper).U8(0).U32(vi_cnvso::kDrawingEndMark);
  return w.b;
}

// The library header: tag, version, header length (13 + title unless
// given) and the title's bytes.
inline TWriter Header(std::uint32_t version, const Bytes& title, std::int64_t headerLength = -1) {
  TWriter w;
  w.Text(drawlib::kLibraryTag).U32(version);
  w.U32(headerLength < 0 ? std::uint32_t(12 + title.size()) : std::uint32_t(headerLength));
  w.Raw(title);
  return w;
}

inline Bytes AnsiZ(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

// An item: its header (with identifier for versions 0x40000 on; the item
// length patched unless zero is asked for) and its content.
inline void Item(TWriter& w, std::uint32_t version, const Bytes& texts, const Bytes& content,
                 std::uint8_t idByte = 0, bool zeroLength = false) {
  const bool ids = version >= drawlib::kIdentifierVersion;
  const std::size_t at = w.Size();
  const std::uint32_t fixed = ids ? drawlib::kItemHeaderSize : drawlib::kOldItemHeaderSize;
  w.Text(drawlib::kItemTag).U32(0).U32(std::uint32_t(fixed + texts.size()));
  if (ids)
    for (std::uint32_t i = 0; i < drawlib::kUuidSize; ++i) w.U8(std::uint8_t(idByte + i));
  w.Raw(texts).Raw(content);
  if (!zeroLength) w.Patch32(at + 4, std::uint32_t(w.Size() - at));
}

inline Bytes Compressed(const std::string& text) {
  vstream::CMemoryStream m;
  drawlib::CLzwCodec::Compress(m, reinterpret_cast<const std::uint8_t*>(text.data()), std::uint32_t(text.size()));
  return Bytes(m.Data(), m.Data() + m.Size());
}

// The text of a ".LOC" or ".PRO" record after its storage byte: n, c and
// the compressed bytes for storage 1, else n, n and the text.
inline void ChunkText(TWriter& w, const std::string& text, std::uint8_t storage) {
  if (storage == drawlib::kCompressed) {
    const Bytes c = Compressed(text);
    w.U32(std::uint32_t(text.size())).U32(std::uint32_t(c.size())).Raw(c);
  } else {
    w.U32(std::uint32_t(text.size())).U32(std::uint32_t(text.size())).Text(text);
  }
}

// ".LOC" with the storage byte: compressed (1) or stored (0) text; any
// other byte is written with the stored form.
inline Bytes LocalChunk(const std::string& text, std::uint8_t storage = drawlib::kCompressed) {
  TWriter w;
  w.Text(drawlib::kLocalDataTag).U8(storage);
  ChunkText(w, text, storage);
  return w.b;
}

// One ".PRO" record (ANSI name).
inline Bytes ProcedureChunk(const std::string& name, const std::string& text,
                            std::uint8_t storage = drawlib::kCompressed) {
  TWriter w;
  w.Text(drawlib::kProcedureTag).U8(storage).U32(std::uint32_t(name.size())).Text(name);
  ChunkText(w, text, storage);
  return w.b;
}

// ".SCL" around the procedure records.
inline Bytes ProceduresChunk(const std::vector<Bytes>& procedures) {
  TWriter w;
  w.Text(drawlib::kProceduresTag).U32(drawlib::kProceduresHeaderSize).U32(0);
  for (const Bytes& p : procedures) w.Raw(p);
  w.Patch32(8, std::uint32_t(w.Size()));
  return w.b;
}

// A table chunk (".EXP" or ".CLR"): tag, zero byte, payload length, payload.
inline Bytes TableChunk(const char* tag, const Bytes& payload) {
  TWriter w;
  w.Text(tag).U8(0).U32(std::uint32_t(payload.size())).Raw(payload);
  return w.b;
}

}  // namespace drawlib_test
