// Metafiles of the graphics device interface: enhanced metafiles held as
// checked bytes in w32's handle table, their enumeration record by record
// with the framing checks, the translation of Windows metafiles into
// enhanced metafile records, and the stock objects.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "views/vgdi.h"
#include "w32/errors.h"
#include "w32/handle.h"
#include "w32/path.h"

namespace w32 {

namespace {

// The header's fields the layer reads (offsets from the record's start).
constexpr std::size_t kEmfSignatureAt = 40;
constexpr std::size_t kEmfBytesAt = 48;
constexpr std::size_t kEmfRecordsAt = 52;
// This field is 16 bits wide, unlike the 32-bit fields before it: it is read with Read16 and
// written by Finish as two bytes.
constexpr std::size_t kEmfHandlesAt = 56;
// A file larger than this is not read (the record counts are 32-bit).
constexpr std::streamoff kMaxMetafileBytes = 0x7FFFFFF0;

// Holds the metafile's own copy of the bytes, so the caller's buffer may go once MakeMetafile
// returns. After MakeMetafile has filled it, the rest of the layer only reads it.
class EnhMetafile : public KernelObject {
 public:
  // Words rather than bytes, because EnumEnhMetaFile casts positions in this buffer to
  // ENHMETARECORD, which needs 32-bit alignment.
  std::vector<std::uint32_t> words;  // the bytes, aligned for the records
  // The total from the header, a multiple of 4 and equal to words.size() * 4; it may be less than
  // the size the caller passed.
  std::size_t bytes = 0;
  const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(words.data()); }
};

// Puts the value together low byte first, so it works at an unaligned address. The casts come
// before the shifts to keep a top byte of 0x80 or more out of the sign bit of an int.
std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t Read16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Checks the header and copies the metafile into a new handle; a failed check sets
// ERROR_INVALID_DATA and gives null. The records after the header are not looked at here:
// EnumEnhMetaFile checks their framing as it walks them.
HENHMETAFILE MakeMetafile(const std::uint8_t* data, std::size_t size) {
  // The size test has to come before the reads: the header fields used below lie within the
  // minimum header size.
  if (data == nullptr || size < kEmfHeaderMinSize || Read32(data) != EMR_HEADER) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const std::uint32_t headerSize = Read32(data + 4);
  const std::uint32_t total = Read32(data + kEmfBytesAt);
  // The header's own total decides the length. With 1000 bytes passed, a total of 900 is accepted
  // and the last 100 bytes are dropped, while a total of 1004 is refused because the copy would
  // read past the buffer.
  if (headerSize < kEmfHeaderMinSize || headerSize % 4 != 0 || Read32(data + kEmfSignatureAt) != ENHMETA_SIGNATURE ||
      total % 4 != 0 || total < headerSize || total > size) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto m = std::make_shared<EnhMetafile>();
  m->bytes = total;
  // The division is exact, since a total that is not a multiple of 4 was refused above.
  m->words.resize(total / 4);
  std::memcpy(m->words.data(), data, total);
  return reinterpret_cast<HENHMETAFILE>(AllocHandle(std::move(m)));
}

// The shared pointer returned keeps the metafile alive while a caller works with it, even if the
// handle is closed meanwhile. Callers test it for null.
std::shared_ptr<EnhMetafile> Metafile(HENHMETAFILE h) {
  return ReferenceHandleAs<EnhMetafile>(reinterpret_cast<HANDLE>(h));
}

// --- Translation of Windows metafiles -------------------------------------------------

// WMF header and record functions.
constexpr std::size_t kWmfHeaderWords = 9;
// Run stops at this function code, so records behind it are not translated.
constexpr std::uint16_t kWmfEof = 0x0000;
constexpr std::uint16_t kWmfSaveDC = 0x001E;
constexpr std::uint16_t kWmfCreatePalette = 0x00F7;
constexpr std::uint16_t kWmfSetMapMode = 0x0103;
constexpr std::uint16_t kWmfRestoreDC = 0x0127;
constexpr std::uint16_t kWmfSelectObject = 0x012D;
constexpr std::uint16_t kWmfSetTextAlign = 0x012E;
constexpr std::uint16_t kWmfDibCreatePatternBrush = 0x0142;
constexpr std::uint16_t kWmfDeleteObject = 0x01F0;
constexpr std::uint16_t kWmfCreatePatternBrush = 0x01F9;
constexpr std::uint16_t kWmfSetBkColor = 0x0201;
constexpr std::uint16_t kWmfSetTextColor = 0x0209;
constexpr std::uint16_t kWmfSetWindowOrg = 0x020B;
constexpr std::uint16_t kWmfSetWindowExt = 0x020C;
constexpr std::uint16_t kWmfSetViewportOrg = 0x020D;
constexpr std::uint16_t kWmfSetViewportExt = 0x020E;
constexpr std::uint16_t kWmfLineTo = 0x0213;
constexpr std::uint16_t kWmfMoveTo = 0x0214;
constexpr std::uint16_t kWmfCreatePenIndirect = 0x02FA;
constexpr std::uint16_t kWmfCreateFontIndirect = 0x02FB;
constexpr std::uint16_t kWmfCreateBrushIndirect = 0x02FC;
constexpr std::uint16_t kWmfPolygon = 0x0324;
constexpr std::uint16_t kWmfPolyline = 0x0325;
constexpr std::uint16_t kWmfScaleWindowExt = 0x0410;
constexpr std::uint16_t kWmfScaleViewportExt = 0x0412;
constexpr std::uint16_t kWmfEllipse = 0x0418;
constexpr std::uint16_t kWmfRectangle = 0x041B;
constexpr std::uint16_t kWmfTextOut = 0x0521;
constexpr std::uint16_t kWmfPolyPolygon = 0x0538;
constexpr std::uint16_t kWmfRoundRect = 0x061C;
constexpr std::uint16_t kWmfCreateRegion = 0x06FF;
constexpr std::uint16_t kWmfArc = 0x0817;
constexpr std::uint16_t kWmfPie = 0x081A;
constexpr std::uint16_t kWmfChord = 0x0830;
constexpr std::uint16_t kWmfExtTextOut = 0x0A32;
// Options of ExtTextOut that put a rectangle before the text.
constexpr std::uint16_t kWmfOpaque = 0x0002;
constexpr std::uint16_t kWmfClipped = 0x0004;
// The number of objects a WMF can index (its indices are 16-bit).
constexpr std::size_t kWmfMaxObjects = 0xFFFF;

// EMF record types the translation writes.
enum : std::uint32_t {
  // The types ending in 16 take a point as two 16-bit halves in one word. WMF points have the same
  // layout, so PutPoints16 passes them on unscaled.
  kEmrPolyPolygon16 = 91, kEmrPolygon16 = 86, kEmrPolyline16 = 87, kEmrSetWindowExt = 9, kEmrSetWindowOrg = 10,
  kEmrSetViewportExt = 11, kEmrSetViewportOrg = 12, kEmrSetMapMode = 17, kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24, kEmrSetBkColor = 25, kEmrMoveTo = 27, kEmrScaleViewportExt = 31,
  kEmrScaleWindowExt = 32, kEmrSaveDC = 33, kEmrRestoreDC = 34, kEmrSelectObject = 37, kEmrCreatePen = 38,
  kEmrCreateBrush = 39, kEmrDeleteObject = 40, kEmrEllipse = 42, kEmrRectangle = 43, kEmrRoundRect = 44,
  kEmrArc = 45, kEmrChord = 46, kEmrPie = 47, kEmrLineTo = 54, kEmrCreateFont = 82, kEmrExtTextOutA = 83,
};
// The emrtext of an EXTTEXTOUT record starts here, its string after it.
constexpr std::uint32_t kEmfTextRecordSize = 76;
constexpr std::uint32_t kEmfFontRecordSize = 104;
// Counts the terminating zero, so a face name keeps at most 31 characters.
constexpr std::uint32_t kEmfFontFaceChars = 32;

// Collects records as 32-bit words behind a blank header. A record is Begin, then Put or PutBytes,
// then End; records can't be nested, as there is one start_. Finish comes last and is called once.
class EmfWriter {
 public:
  EmfWriter() { out_.resize(kEmfHeaderMinSize / 4 + 2, 0); }  // the header of 88 bytes, filled by Finish

  void Begin(std::uint32_t type) {
    // Kept as an index, not a pointer, because the vector may move as the record grows.
    start_ = out_.size();
    out_.push_back(type);
    // Place for the record's size, which is known only at End.
    out_.push_back(0);
  }
  void Put(std::int32_t v) { out_.push_back(static_cast<std::uint32_t>(v)); }
  // Appends bytes and fills the last word with zeros, so the next record starts on a word
  // boundary: 5 bytes take 2 words, the last 3 bytes being zero.
  void PutBytes(const std::uint8_t* p, std::size_t n) {
    std::size_t at = out_.size() * 4;
    out_.resize(out_.size() + (n + 3) / 4, 0);
    // The address is taken after the resize, which may have moved the buffer; the offset was taken
    // before it, while the size still marked the old end.
    std::memcpy(reinterpret_cast<std::uint8_t*>(out_.data()) + at, p, n);
  }
  void End() {
    // The size is in bytes and includes the type and size words: a record without parameters has
    // 8, one with two parameters 16.
    out_[start_ + 1] = static_cast<std::uint32_t>((out_.size() - start_) * 4);
    ++records_;
  }
  // A record of the type with the values as its 32-bit parameters.
  void Record(std::uint32_t type, std::initializer_list<std::int32_t> values) {
    Begin(type);
    for (std::int32_t v : values) Put(v);
    End();
  }

  // Closes the stream with the EOF record, then fills the header kept free by the constructor.
  // Header fields not set here stay zero.
  HENHMETAFILE Finish(std::uint16_t handles) {
    Record(EMR_EOF, {0, 0, 16});
    // Taken after the EOF record is added; a later append could move the buffer and leave this
    // pointer and the lambda's copy of it dangling.
    std::uint8_t* h = reinterpret_cast<std::uint8_t*>(out_.data());
    const std::uint32_t total = static_cast<std::uint32_t>(out_.size() * 4);
    auto put = [h](std::size_t at, std::uint32_t v) { std::memcpy(h + at, &v, 4); };
    put(0, EMR_HEADER);
    put(4, kEmfHeaderMinSize + 8);
    put(kEmfSignatureAt, ENHMETA_SIGNATURE);
    put(44, 0x10000);
    put(kEmfBytesAt, total);
    // The header did not go through End, so it is added here; the EOF record is already counted.
    // One translated record gives 3.
    put(kEmfRecordsAt, records_ + 1);
    std::uint16_t n = handles;
    std::memcpy(h + kEmfHandlesAt, &n, 2);
    // MakeMetafile copies the bytes, so the handle does not depend on this writer's buffer.
    return MakeMetafile(h, total);
  }

 private:
  std::vector<std::uint32_t> out_;
  std::size_t start_ = 0;
  std::uint32_t records_ = 0;
};

// Extends the sign of a 16-bit WMF coordinate: 0xFFFF becomes -1, not 65535.
std::int32_t S16(std::uint16_t w) { return static_cast<std::int16_t>(w); }

// Walks the WMF records in order and writes the matching EMF records. It borrows the data, which
// must stay valid until Run returns, and is used for one metafile, as the object table and the
// writer keep their state.
class WmfTranslator {
 public:
  WmfTranslator(const std::uint8_t* data, std::size_t words) : data_(data), words_(words) {}

  // Translates up to the EOF record, the end of the data or the first record that doesn't fit. In
  // each case Finish still runs, so the records translated before a bad one are kept.
  HENHMETAFILE Run() {
    std::size_t at = kWmfHeaderWords;
    while (at + 3 <= words_) {
      const std::uint32_t size = Word(at) | std::uint32_t(Word(at + 1)) << 16;
      const std::uint16_t function = Word(at + 2);
      // Sizes are in words and include the 3 words of size and function. Less than 3 would wrap n_
      // below zero, and a size of 0 would never move on. Comparing with words_ - at avoids an
      // overflow of at + size.
      if (function == kWmfEof || size < 3 || size > words_ - at) break;
      p_ = at + 3;
      // The parameters alone: a record of 5 words has 2.
      n_ = size - 3;
      if (!Translate(function)) break;
      at += size;
    }
    // One more than the highest number of objects in use at once, because index 0 is taken by the
    // metafile itself.
    return emf_.Finish(static_cast<std::uint16_t>(std::min(objects_.size() + 1, kWmfMaxObjects)));
  }

 private:
  // Does no range check; Run and P keep the index inside the data.
  std::uint16_t Word(std::size_t i) const { return Read16(data_ + 2 * i); }
  // Parameter i of the record (0 when the record is shorter: checked first
  // where it matters).
  std::uint16_t P(std::size_t i) const { return i < n_ ? Word(p_ + i) : 0; }
  std::int32_t SP(std::size_t i) const { return S16(P(i)); }
  // Joins two words, the low one first: 0x2211 and 0x0033 give 0x00332211.
  std::int32_t Color(std::size_t i) const { return static_cast<std::int32_t>(P(i) | std::uint32_t(P(i + 1)) << 16); }
  // Unlike P this checks nothing, so Need must have covered the bytes before they are read.
  const std::uint8_t* Bytes(std::size_t i) const { return data_ + 2 * (p_ + i); }

  // The lowest free object index; the EMF index is one more (0 is the
  // metafile itself there).
  std::int32_t NewObject() {
    // WMF records don't name the index of a new object; later records count on the lowest free
    // one. With slots 0 and 2 used, the next object gets slot 1 and the EMF index 2.
    auto free = std::find(objects_.begin(), objects_.end(), false);
    if (free == objects_.end()) {
      // The table is full. The callers that write a create record leave it out and go on with the
      // translation.
      if (objects_.size() >= kWmfMaxObjects - 1) return -1;
      // insert returns a fresh iterator, needed because growing the vector invalidates the one
      // from find.
      free = objects_.insert(objects_.end(), true);
    }
    *free = true;
    return static_cast<std::int32_t>(free - objects_.begin()) + 1;
  }

  // The four edges (bottom, right, top, left as the WMF stores them) from
  // parameter i as a rectangle.
  void PutBox(std::size_t i) {
    // Reads backwards to get left, top, right, bottom: the parameters 40, 30, 20, 10 are written
    // as 10, 20, 30, 40.
    emf_.Put(SP(i + 3));
    emf_.Put(SP(i + 2));
    emf_.Put(SP(i + 1));
    emf_.Put(SP(i));
  }
  // A 16-bit point record of the count of points at parameter i.
  void PutPoints16(std::size_t i, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      // x in the low half, y in the high half. The caller has checked the count with Need;
      // otherwise P would supply zeros for missing points.
      const std::uint32_t pt = P(i + 2 * k) | std::uint32_t(P(i + 2 * k + 1)) << 16;
      emf_.Put(static_cast<std::int32_t>(pt));
    }
  }
  // Writes a text record shared by TextOut and ExtTextOut. The text stays in its single-byte form,
  // and no options, rectangle or character distances are carried over.
  void PutText(std::int32_t x, std::int32_t y, std::size_t count, const std::uint8_t* text) {
    emf_.Begin(kEmrExtTextOutA);
    for (int k = 0; k < 4; ++k) emf_.Put(0);                  // bounds
    emf_.Put(1);                                             // graphics mode
    emf_.Put(0);                                             // scales
    emf_.Put(0);
    emf_.Put(x);                                             // reference
    emf_.Put(y);
    emf_.Put(static_cast<std::int32_t>(count));              // nChars
    // The offset is from the record's start. Type and size plus the 17 words put before the string
    // make 19 words, or 76 bytes; adding or removing a Put here must change kEmfTextRecordSize
    // too.
    emf_.Put(static_cast<std::int32_t>(kEmfTextRecordSize));  // offString
    for (int k = 0; k < 5; ++k) emf_.Put(0);                  // options, rectangle
    emf_.Put(0);                                             // offDx: none
    emf_.PutBytes(text, count);
    emf_.End();
  }

  // false: the record's parameters leave it; the translation ends.
  bool Translate(std::uint16_t function) {
    switch (function) {
      case kWmfSaveDC: emf_.Record(kEmrSaveDC, {}); return true;
      // In these one-line cases a failed Need returns false before a record is written; otherwise
      // the comma expression writes it and yields true.
      case kWmfRestoreDC: return Need(1) && (emf_.Record(kEmrRestoreDC, {SP(0)}), true);
      case kWmfSetMapMode: return Need(1) && (emf_.Record(kEmrSetMapMode, {P(0)}), true);
      case kWmfSetTextAlign: return Need(1) && (emf_.Record(kEmrSetTextAlign, {P(0)}), true);
      case kWmfSetBkColor: return Need(2) && (emf_.Record(kEmrSetBkColor, {Color(0)}), true);
      case kWmfSetTextColor: return Need(2) && (emf_.Record(kEmrSetTextColor, {Color(0)}), true);
      // WMF stores y before x and EMF wants x first, hence SP(1) before SP(0), here and in the
      // other pairs below.
      case kWmfSetWindowOrg: return Need(2) && (emf_.Record(kEmrSetWindowOrg, {SP(1), SP(0)}), true);
      case kWmfSetWindowExt: return Need(2) && (emf_.Record(kEmrSetWindowExt, {SP(1), SP(0)}), true);
      case kWmfSetViewportOrg: return Need(2) && (emf_.Record(kEmrSetViewportOrg, {SP(1), SP(0)}), true);
      case kWmfSetViewportExt: return Need(2) && (emf_.Record(kEmrSetViewportExt, {SP(1), SP(0)}), true);
      case kWmfScaleWindowExt:
      case kWmfScaleViewportExt:
        // yDenom, yNum, xDenom, xNum.
        if (!Need(4)) return false;
        // Reading the four from the end gives xNum, xDenom, yNum, yDenom, the order of the EMF
        // record.
        emf_.Record(function == kWmfScaleWindowExt ? kEmrScaleWindowExt : kEmrScaleViewportExt,
                    {SP(3), SP(2), SP(1), SP(0)});
        return true;
      case kWmfMoveTo: return Need(2) && (emf_.Record(kEmrMoveTo, {SP(1), SP(0)}), true);
      case kWmfLineTo: return Need(2) && (emf_.Record(kEmrLineTo, {SP(1), SP(0)}), true);
      // WMF object 0 is EMF object 1, matching the index NewObject gave when it was created.
      case kWmfSelectObject: return Need(1) && (emf_.Record(kEmrSelectObject, {P(0) + 1}), true);
      case kWmfDeleteObject:
        if (!Need(1)) return false;
        // Frees the slot so the next created object takes it, as later WMF indices expect. An
        // index outside the table changes no slot, but its record is still written.
        if (P(0) < objects_.size()) objects_[P(0)] = false;
        emf_.Record(kEmrDeleteObject, {P(0) + 1});
        return true;
      case kWmfCreatePenIndirect: {
        // style, width (x, y), colour.
        if (!Need(5)) return false;
        const std::int32_t index = NewObject();
        // The pen's width has an x and a y part in both formats, and the colour fills the last
        // word.
        if (index > 0) emf_.Record(kEmrCreatePen, {index, P(0), SP(1), SP(2), Color(3)});
        return true;
      }
      case kWmfCreateBrushIndirect: {
        // style, colour, hatch.
        if (!Need(4)) return false;
        const std::int32_t index = NewObject();
        if (index > 0) emf_.Record(kEmrCreateBrush, {index, P(0), Color(1), P(3)});
        return true;
      }
      case kWmfCreateFontIndirect: return CreateFont();
      case kWmfCreatePalette:
      case kWmfCreatePatternBrush:
      case kWmfDibCreatePatternBrush:
      // These objects get no EMF record but must still take a slot; otherwise each later object
      // would get an index too low and the wrong one would be selected.
      case kWmfCreateRegion: NewObject(); return true;
      case kWmfPolygon:
      case kWmfPolyline: {
        // The count must be present before it can be used to check the points: 3 points need 1 + 6
        // = 7 words.
        if (!Need(1) || !Need(1 + 2 * std::size_t(P(0)))) return false;
        emf_.Begin(function == kWmfPolygon ? kEmrPolygon16 : kEmrPolyline16);
        // The bounding rectangle, left as zeros.
        for (int k = 0; k < 4; ++k) emf_.Put(0);
        emf_.Put(P(0));
        PutPoints16(1, P(0));
        emf_.End();
        return true;
      }
      case kWmfPolyPolygon: {
        // Checked in three steps, each needed by the next: the number of polygons, their point
        // counts, then the points. Polygons of 3 and 4 points need 1 + 2 + 14 = 17 words.
        if (!Need(1) || !Need(1 + std::size_t(P(0)))) return false;
        const std::size_t polys = P(0);
        std::size_t points = 0;
        for (std::size_t k = 0; k < polys; ++k) points += P(1 + k);
        if (!Need(1 + polys + 2 * points)) return false;
        emf_.Begin(kEmrPolyPolygon16);
        for (int k = 0; k < 4; ++k) emf_.Put(0);
        emf_.Put(static_cast<std::int32_t>(polys));
        emf_.Put(static_cast<std::int32_t>(points));
        for (std::size_t k = 0; k < polys; ++k) emf_.Put(P(1 + k));
        // The points of all the polygons follow each other without gaps, so one run copies them.
        PutPoints16(1 + polys, points);
        emf_.End();
        return true;
      }
      case kWmfRectangle:
      case kWmfEllipse:
        if (!Need(4)) return false;
        emf_.Begin(function == kWmfRectangle ? kEmrRectangle : kEmrEllipse);
        PutBox(0);
        emf_.End();
        return true;
      case kWmfRoundRect:
        // corner height, corner width, then the box.
        if (!Need(6)) return false;
        emf_.Begin(kEmrRoundRect);
        PutBox(2);
        // The corner's width goes before its height, the reverse of the WMF order.
        emf_.Put(SP(1));
        emf_.Put(SP(0));
        emf_.End();
        return true;
      case kWmfArc:
      case kWmfPie:
      case kWmfChord:
        // end (y, x), start (y, x), then the box.
        if (!Need(8)) return false;
        emf_.Begin(function == kWmfArc ? kEmrArc : function == kWmfPie ? kEmrPie : kEmrChord);
        PutBox(4);
        // After the box come the start point and then the end point, each x before y, which is the
        // WMF order read backwards.
        emf_.Put(SP(3));
        emf_.Put(SP(2));
        emf_.Put(SP(1));
        emf_.Put(SP(0));
        emf_.End();
        return true;
      case kWmfTextOut: {
        // count, the string padded to words, y, x.
        if (!Need(1)) return false;
        // An odd count is rounded up to whole words: 5 characters take 3 words, so y is parameter
        // 4, x is parameter 5 and 6 parameters are needed.
        const std::size_t count = P(0), textWords = (count + 1) / 2;
        if (!Need(1 + textWords + 2)) return false;
        PutText(SP(1 + textWords + 1), SP(1 + textWords), count, Bytes(1));
        return true;
      }
      case kWmfExtTextOut: {
        // y, x, count, options, [rectangle], the string.
        if (!Need(4)) return false;
        const std::size_t count = P(2);
        // With either option set, four words of rectangle stand before the string, which then
        // starts at parameter 8 instead of 4. The rectangle is skipped, not translated.
        const std::size_t at = 4 + ((P(3) & (kWmfOpaque | kWmfClipped)) ? 4 : 0);
        // Words after the string are neither required nor used.
        if (!Need(at + (count + 1) / 2)) return false;
        PutText(SP(1), SP(0), count, Bytes(at));
        return true;
      }
      default: return true;  // no EMF record
    }
  }

  // Returns false for a record shorter than its fixed part. A full object table gives true without
  // a record, so the translation goes on.
  bool CreateFont() {
    // height, width, escapement, orientation, weight, then eight bytes,
    // then the face name of at most 32 bytes.
    constexpr std::size_t kFixedWords = 9;
    if (!Need(kFixedWords)) return false;
    const std::int32_t index = NewObject();
    if (index <= 0) return true;
    emf_.Begin(kEmrCreateFont);
    emf_.Put(index);
    for (std::size_t k = 0; k < 5; ++k) emf_.Put(SP(k));
    // Parameters 5 to 8, copied as bytes because they hold single-byte fields, not 16-bit numbers.
    emf_.PutBytes(Bytes(5), 8);
    // The face: bytes of the code page widened one to one (the reader turns
    // them back into the same bytes), up to its end or the record's.
    std::array<std::uint16_t, kEmfFontFaceChars> face{};
    // Can't wrap below zero, as Need has ensured n_ is at least kFixedWords. The limit of 31
    // leaves the last element zero, so the name is terminated even when the record has no zero
    // byte.
    const std::size_t faceBytes = std::min<std::size_t>(2 * (n_ - kFixedWords), kEmfFontFaceChars - 1);
    for (std::size_t k = 0; k < faceBytes && Bytes(kFixedWords)[k] != 0; ++k) face[k] = Bytes(kFixedWords)[k];
    // The whole array is written, zeros included, as the record has a fixed size whatever the
    // name's length.
    emf_.PutBytes(reinterpret_cast<const std::uint8_t*>(face.data()), sizeof face);
    emf_.End();
    static_assert(kEmfFontRecordSize == 12 + 20 + 8 + 2 * kEmfFontFaceChars);
    return true;
  }

  // Counts 16-bit parameters, without the record's size and function words.
  bool Need(std::size_t params) const { return params <= n_; }

  const std::uint8_t* data_;
  std::size_t words_;
  // Set by Run before each Translate; P, Bytes and Need are relative to them.
  std::size_t p_ = 0, n_ = 0;  // the parameters of the record being translated
  // The position is the WMF index. The table grows but doesn't shrink: a deleted object leaves
  // false for NewObject to find.
  std::vector<bool> objects_;  // used object indices
  EmfWriter emf_;
};

}  // namespace

// Loads the whole file into memory and hands it to MakeMetafile, which does the format checks. A
// file that can't be opened for whatever reason reports ERROR_FILE_NOT_FOUND.
HENHMETAFILE GetEnhMetaFileA(const char* fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::ifstream in(MapPathA(fileName), std::ios::binary | std::ios::ate);
  if (!in) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // The file was opened at its end, so the position is its size. A failed tellg gives -1, which
  // the lower limit below refuses.
  const std::streamoff size = in.tellg();
  if (size < static_cast<std::streamoff>(kEmfHeaderMinSize) || size > kMaxMetafileBytes) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  in.seekg(0);
  // Fails also when fewer bytes arrive than the size asked for, so a partly read file is not used.
  if (!in.read(reinterpret_cast<char*>(data.data()), size)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return MakeMetafile(data.data(), data.size());
}

HENHMETAFILE SetEnhMetaFileBits(qk::UINT size, const std::uint8_t* data) { return MakeMetafile(data, size); }

// Turns a Windows metafile into an enhanced one. The device context and the last parameter are not
// used, so they don't affect the result.
HENHMETAFILE SetWinMetaFileBits(qk::UINT size, const std::uint8_t* data, HDC, const void*) {
  constexpr std::uint16_t kMemoryMetafile = 1, kDiskMetafile = 2;
  // The header is 9 words, so at least 18 bytes are needed before its fields are read.
  if (data == nullptr || size < 2 * kWmfHeaderWords) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const std::uint16_t type = Read16(data);
  if ((type != kMemoryMetafile && type != kDiskMetafile) || Read16(data + 2) != kWmfHeaderWords) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // The translator counts in words, so an odd last byte is ignored.
  return WmfTranslator(data, size / 2).Run();
}

// Calls proc for each record from the header on, checking each record's framing just before it is
// passed. False means a bad handle, no proc, a broken record or a proc that returned 0; records
// before that point have already been delivered.
qk::BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, void* data, const RECT*) {
  // This local reference keeps the bytes valid during the loop, even if proc deletes the metafile.
  const auto m = Metafile(metafile);
  if (!m) return qk::FALSE_;
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  const std::uint8_t* bytes = m->Data();
  const int handles = Read16(bytes + kEmfHandlesAt);
  HANDLETABLE table{};
  std::size_t at = 0;
  while (at < m->bytes) {
    // With too few bytes left for a type and size, the size field isn't read; 0 stands in for it
    // and fails the test below.
    const std::uint32_t size = m->bytes - at < kEmfRecordMinSize ? 0 : Read32(bytes + at + 4);
    // The size must cover its own two fields, keep the next record aligned and end inside the
    // data. A size of 0 would otherwise repeat the same record for ever.
    if (size < kEmfRecordMinSize || size % 4 != 0 || size > m->bytes - at) {
      SetLastError(ERROR_INVALID_DATA);
      return qk::FALSE_;
    }
    const auto* record = reinterpret_cast<const ENHMETARECORD*>(bytes + at);
    if (proc(dc, &table, record, handles, reinterpret_cast<qk::LPARAM>(data)) == 0) return qk::FALSE_;
    // The EOF record is passed to proc too, and bytes after it are ignored. Without one, the walk
    // ends with success when the last record ends exactly at the end of the data.
    if (record->iType == EMR_EOF) break;
    at += size;
  }
  return qk::TRUE_;
}

// With null data it returns the size needed; otherwise it returns the number of bytes copied.
qk::UINT GetEnhMetaFileBits(HENHMETAFILE metafile, qk::UINT size, std::uint8_t* data) {
  const auto m = Metafile(metafile);
  if (!m) return 0;
  if (data == nullptr) return static_cast<qk::UINT>(m->bytes);
  // A smaller buffer receives the beginning of the metafile, cut at its size, and the result is
  // that smaller number.
  const std::size_t n = std::min<std::size_t>(size, m->bytes);
  std::memcpy(data, m->Data(), n);
  return static_cast<qk::UINT>(n);
}

// The lookup comes first so that a handle that is not found as a metafile is never passed to
// CloseHandle.
qk::BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  if (!Metafile(metafile)) return qk::FALSE_;
  return CloseHandle(reinterpret_cast<HANDLE>(metafile));
}

// Serves fonts only, mapping the seven numbers to two fonts; other stock objects give null.
vgr::HFONT GetStockObject(int number) {
  switch (number) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return vgr::FixedFont();
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: return vgr::DefaultFont();
    default: return nullptr;
  }
}

}  // namespace w32
