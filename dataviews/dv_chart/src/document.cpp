// The graph document: the header, the chunked body (".GRW", written in the
// packed narrow layout, read also with wide texts and in the padded layout
// of one version) and the older field-by-field body (".GRA", read and
// converted), and the streams of the framework's Open and Save.
//
// Every chunk's end position must lie after its own end-position field and
// within the stream, and a known chunk's payload must end at or before it,
// so that the reader always moves forward; a chunk that fails leaves the
// records it would have written as they were.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "dv_chart/dv_chart.h"
#include "dv_grid/bfstream.h"
#include "dv_grid/chunkid.h"
#include "dv_grid/fonts.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/styles.h"
#include "w32/codepage.h"
#include "w32/errors.h"

namespace dv_chart {

namespace {

// The major number lies in bits 16 to 27. The top four bits are left out because they mark wide
// texts: 0x10020011 has major 2, just as 0x00020011 has.
constexpr std::uint32_t kMajorMask = 0x0FFF0000;
constexpr std::uint32_t kMaxMajor = 2;
constexpr std::uint32_t kBaseMask = 0x0FFFFFFF;
constexpr std::uint32_t kWideMask = 0xF0000000;
// Files below these three versions do not supply the layer, the name and the empty-cells setting;
// ReadChunked clears those fields for them.
constexpr std::uint32_t kLayerVersion = 0x00020001;
constexpr std::uint32_t kNameVersion = 0x00020002;
constexpr std::uint32_t kEmptyCellsVersion = 0x00020011;
constexpr std::uint32_t kCodePage = 1250;
// Payload sizes of the chunks as written.
constexpr std::uint32_t kRectPayload = 16;
// This total counts the papers at kPaperStoredSize each; SaveDoc exchanges that share for the size
// PaperSize() reports. It has to follow any change to GraphParIO, as the chunk's end is written
// before its payload.
constexpr std::uint32_t kGraphParPayload = 992;
// Four margins, two colours and the eight pattern bytes: 16 + 8 + 8 = 32.
constexpr std::uint32_t kBorderPayload = 32;
// The rectangle, the plot size, two colours and the pattern: 16 + 8 + 8 + 8 = 40.
constexpr std::uint32_t kSheetPayload = 40;
constexpr std::uint32_t kDescriptPayload = 5;
constexpr std::uint32_t kColorsPayload = 4 * kUserColors;
// The older body.
constexpr std::uint16_t kOldLabelInterval = 0x0104;
constexpr std::uint16_t kOldExtremes = 0x0105;
constexpr std::uint16_t kOldSeries = 0x0102;
constexpr std::uint16_t kOldExtension = 0x0106;
constexpr std::uint16_t kOldFirst = 0x0100;
constexpr std::uint16_t kExtensionFields = 0x0100;
// In the older body a paper colour at or above this value means a transparent paper; kColorMask
// then leaves the plain colour. 0x01FFFFFF is read as transparent with the colour 0x00FFFFFF.
constexpr std::uint32_t kOldTransparent = 0x01000000;
constexpr std::uint32_t kColorMask = 0x00FFFFFF;
constexpr std::uint32_t kOldPie = 12;
constexpr std::uint32_t kOldTypeShift = 2;
constexpr std::uint32_t kOldTypeShiftFrom = 4;
// The shown mark, two colours, the 16-bit line pattern and the fill pattern, 19 bytes in all; the
// name is added for versions that store one.
constexpr std::uint32_t kOldSerieNarrow = 1 + 4 + 4 + 2 + 8;
constexpr gr_const::TStr3_ kColorsId = gr_const::Id(".CLR");

// Reads the records' fields from a stream; a short read marks the reader.
class CReader {
 public:
  CReader(vstream::CStream& s, bool wide, bool padded) : s_(s), wide_(wide), padded_(padded) {}
  // ok_ is not set back once a read falls short, so a caller can read a whole record and ask once
  // at its end. Values read after a failure mean nothing until this has been asked.
  bool Ok() const { return ok_ && s_.IOresult() == 0; }
  void Bytes(void* p, std::uint32_t n) {
    if (s_.RdBin(n, p, n) != n) ok_ = false;
  }
  // Each gives the value read (its argument is what a writer writes).
  std::uint8_t U8(std::uint8_t = 0) {
    std::uint8_t v = 0;
    Bytes(&v, 1);
    return v;
  }
  std::uint16_t U16(std::uint16_t = 0) {
    std::uint8_t b[2] = {};
    Bytes(b, 2);
    // Numbers are put together from their bytes, lowest first, whatever the machine's own order:
    // the bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t U32(std::uint32_t = 0) {
    std::uint8_t b[4] = {};
    Bytes(b, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::int32_t I32(std::int32_t = 0) { return static_cast<std::int32_t>(U32()); }
  double F64(double = 0) {
    std::uint8_t b[8] = {};
    Bytes(b, 8);
    std::uint64_t u = 0;
    // The loop starts from the highest byte, so b[0] ends up lowest; memcpy then turns the bit
    // pattern into a double without a numeric conversion.
    for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  }
  void Pad(std::uint32_t n) {
    // Padding takes up bytes in the padded layout alone. The buffer limits n to 4; the layouts
    // below ask for 1 to 3.
    if (!padded_) return;
    std::uint8_t b[4];
    Bytes(b, n);
  }
  // count characters, or UTF-16 units turned into CP1250; always terminated.
  void Text(char* dest, std::uint32_t count) {
    if (!wide_) {
      Bytes(dest, count);
    } else {
      // All count units are read even after a terminator, so that the stream moves by the full
      // field of 2 * count bytes.
      std::u16string units(count, u'\0');
      for (char16_t& u : units) u = U16();
      // Without a terminator find gives npos, and the minimum turns that into count.
      const std::size_t used = std::min<std::size_t>(units.find(u'\0'), count);
      // One byte is held back for the terminator, so count must be at least 1.
      std::uint32_t length = count - 1;
      std::memset(dest, 0, count);
      gr_dta::U2AP(kCodePage, units.data(), static_cast<std::uint32_t>(used), dest, length);
    }
    dest[count - 1] = '\0';
  }
  // Papers bypass Bytes, so a failure here does not reach ok_; Ok() can notice it only through the
  // stream's IOresult.
  void Paper(gr_dta::TPaper& p) { sw_dlg::RdPaper(s_, &p); }
  vstream::CStream& Stream() { return s_; }

 private:
  vstream::CStream& s_;
  bool wide_;
  bool padded_;
  bool ok_ = true;
};

// Writes the same fields in the packed narrow layout.
class CWriter {
 public:
  // The members mirror those of CReader so that one layout template serves both. Giving the value
  // back makes an assignment such as r.x = io.I32(r.x) harmless when writing. Pad writes nothing,
  // hence the padded layout can be read but not produced.
  explicit CWriter(vstream::CStream& s) : s_(s) {}
  void Bytes(const void* p, std::uint32_t n) { s_.WrBin(n, p, n); }
  // Each writes its value and gives it back.
  std::uint8_t U8(std::uint8_t v) { return s_.WrCard8(v), v; }
  std::uint16_t U16(std::uint16_t v) { return s_.WrCard16(v), v; }
  std::uint32_t U32(std::uint32_t v) { return s_.WrCard32(v), v; }
  std::int32_t I32(std::int32_t v) { return s_.WrInt32(v), v; }
  double F64(double v) { return s_.WrLngReal(v), v; }
  void Pad(std::uint32_t) {}
  // The whole field is written, including the bytes after the terminator, which keeps the payload
  // size fixed.
  void Text(const char* text, std::uint32_t count) { Bytes(text, count); }
  void Paper(const gr_dta::TPaper& p) { sw_dlg::WrPaper(s_, p); }

 private:
  vstream::CStream& s_;
};

// The layout of each record, one description for reading and writing.
template <class IO, class R>
void RectIO(IO& io, R& r) {
  // The order of the calls is the order on file, here and in the templates below. Moving, adding
  // or resizing a field changes the format and the payload constants that go with it.
  r.x = io.I32(r.x), r.y = io.I32(r.y), r.w = io.I32(r.w), r.h = io.I32(r.h);
}

template <class IO, class T>
void TitleIO(IO& io, T& t) {
  // In the padded layout single bytes are filled up to four: three after one byte, two after a
  // pair. Doubles are not brought to a multiple of eight.
  t.shown = io.U8(t.shown), io.Pad(3);
  RectIO(io, t.rect);
  t.framed = io.U8(t.framed), t.transparent = io.U8(t.transparent), io.Pad(2);
  t.font = io.U32(t.font), t.orientation = io.U32(t.orientation), t.fontExtra = io.U32(t.fontExtra), t.textColor = io.U32(t.textColor), t.frameColor = io.U32(t.frameColor);
  io.Paper(t.paper);
  io.Text(t.text, sizeof t.text);
}

template <class IO, class A>
void AxisIO(IO& io, A& a) {
  a.reserved0 = io.U32(a.reserved0), a.scaleKind = io.U32(a.scaleKind), a.zoomPercent = io.U32(a.zoomPercent);
  a.majorStep = io.F64(a.majorStep), a.minorStep = io.F64(a.minorStep), a.pixPerUnit = io.F64(a.pixPerUnit);
  a.originPix = io.I32(a.originPix), a.showLabels = io.U8(a.showLabels), io.Pad(3);
  a.font = io.U32(a.font), a.labelOrientation = io.U32(a.labelOrientation), a.fontExtra = io.U32(a.fontExtra), a.textColor = io.U32(a.textColor);
  // A 16-bit value and one byte leave a single byte of padding.
  a.numFormat = io.U16(a.numFormat), a.staggerLabels = io.U8(a.staggerLabels), io.Pad(1);
  a.lineColor = io.U32(a.lineColor), a.lineStyle = io.U32(a.lineStyle), a.lineShown = io.U8(a.lineShown), io.Pad(3);
  TitleIO(io, a.title);
  a.reserved1 = io.F64(a.reserved1), a.magnitude = io.I32(a.magnitude), a.minimum = io.F64(a.minimum), a.maximum = io.F64(a.maximum);
  a.reserved2 = io.U8(a.reserved2), io.Pad(3);
  a.flags = io.U32(a.flags), a.gridColor = io.U32(a.gridColor), a.gridStyle = io.U32(a.gridStyle), a.gridShown = io.U8(a.gridShown), io.Pad(3);
}

template <class IO, class L>
void LegendIO(IO& io, L& l) {
  l.shown = io.U8(l.shown), io.Pad(3);
  RectIO(io, l.rect);
  // A legend holds two papers, the one inside its title and its own at the end.
  TitleIO(io, l.title);
  l.font = io.U32(l.font), l.orientation = io.U32(l.orientation), l.fontExtra = io.U32(l.fontExtra), l.textColor = io.U32(l.textColor);
  l.frame = io.U8(l.frame), io.Pad(3), l.frameColor = io.U32(l.frameColor);
  io.Paper(l.paper);
}

// The record contains five papers: in both axis titles, in the chart title, in the legend's title
// and in the legend itself. That number has to agree with kDocPapers, which SaveDoc uses for the
// payload size.
template <class IO, class G>
void GraphParIO(IO& io, G& g, bool padded) {
  g.seriesInColumns = io.U32(g.seriesInColumns), g.seriesNames = io.U8(g.seriesNames), g.noCategories = io.U8(g.noCategories), io.Pad(2);
  for (int i = 0; i < 4; ++i) g.dataRange[i] = io.I32(g.dataRange[i]);
  for (int i = 0; i < 4; ++i) g.valueRange[i] = io.I32(g.valueRange[i]);
  AxisIO(io, g.axisX);
  AxisIO(io, g.axisY);
  TitleIO(io, g.title);
  LegendIO(io, g.legend);
  g.hasData = io.U8(g.hasData), io.Pad(3);
  g.reserved1 = io.U32(g.reserved1), g.chartType = io.U32(g.chartType), g.reserved2 = io.U8(g.reserved2), g.percent = io.U8(g.percent);
  io.Text(g.name, sizeof g.name), io.Pad(2);
  g.labelInterval = io.U32(g.labelInterval), g.fixedExtremes = io.U8(g.fixedExtremes), io.Pad(3);
  g.minimum = io.F64(g.minimum), g.maximum = io.F64(g.maximum), g.layer = io.U32(g.layer);
  // The padded layout has no such field, so a reader leaves g.emptyCells as it was before.
  if (!padded) g.emptyCells = io.U32(g.emptyCells);
}

template <class IO, class B>
void BorderIO(IO& io, B& b) {
  for (int i = 0; i < 4; ++i) b.margins[i] = io.I32(b.margins[i]);
  b.fcolor = io.U32(b.fcolor), b.color = io.U32(b.color), io.Bytes(b.pattern, sizeof b.pattern);
}

template <class IO, class S>
void SheetIO(IO& io, S& s) {
  RectIO(io, s.rect);
  s.plotWidth = io.I32(s.plotWidth), s.plotHeight = io.I32(s.plotHeight), s.fcolor = io.U32(s.fcolor), s.color = io.U32(s.color);
  io.Bytes(s.pattern, sizeof s.pattern);
}

template <class IO, class S>
void SerieIO(IO& io, S& s) {
  s.shown = io.U8(s.shown), io.Pad(3);
  s.color = io.U32(s.color), s.fillColor = io.U32(s.fillColor), s.lineStyle = io.U32(s.lineStyle), io.Bytes(s.pattern, sizeof s.pattern);
  io.Text(s.name, sizeof s.name), io.Pad(2);
}

// The bytes of one series on file in a layout.
std::uint32_t SerieBytes(bool wide, bool padded) {
  // This has to match SerieIO: 1 + 3 * 4 + 8 = 21 bytes before the name when packed, 24 with three
  // bytes of padding, and two more after the name. Wide texts double the name's share.
  const std::uint32_t name = gr_dlg::kSerieNameBytes * (wide ? 2 : 1);
  return padded ? 24 + name + 2 : 21 + name;
}

// --- Older body conversions ----------------------------------------------------------------------------

std::uint32_t OldLineStyle(std::uint16_t pattern, std::uint32_t fallback) {
  // The 16-bit line pattern must match exactly. For any other the caller's fallback is taken:
  // dotted for axes and grids, solid for series.
  switch (pattern) {
    case 0xFFFF: return gr_dlg::lsSolid;
    case 0xFFF0: return gr_dlg::lsDashed;
    case 0xCCCC: return gr_dlg::lsDotted;
    case 0xFFCC: return gr_dlg::lsDashDot;
    case 0xFCCC: return gr_dlg::lsDashDotDot;
    default: return fallback;
  }
}

std::uint16_t OldNumberFormat(std::uint8_t code, std::uint16_t parameter) {
  // The parameter counts for codes 4 and 5 alone, and there just as zero or not zero: code 4 with
  // parameter 3 gives 0x0501. Unknown codes give 0.
  switch (code) {
    case 0: return 0x0401;
    case 1: return 0x0402;
    case 2:
    case 3: return 0x0302;
    case 4: return parameter == 0 ? 0x0500 : 0x0501;
    case 5: return parameter == 0 ? 0x0100 : 0x0101;
    case 6: return 0x0001;
    default: return 0;
  }
}

}  // namespace

// --- Reading -----------------------------------------------------------------------------------------------

bool CGraphView::ReadChunked(vstream::CStream& s) {
  const bool wide = (docVersion & kWideMask) != 0;
  const bool padded = docVersion == kPaddedVersion;
  const std::uint32_t size = s.Size();
  for (;;) {
    const gr_const::TStr3_ id = sw_dlg::GetId(s);
    if (id == gr_const::cNilId) return true;
    CReader r(s, wide, padded);
    std::uint32_t end = 0;
    end = r.U32(end);
    if (!r.Ok()) return false;
    // This is the position just after the end field. In a file that starts at 0 the first chunk
    // begins at 9, so field is 17, and a rectangle of 16 bytes ends at 33. An end equal to field,
    // an empty payload, is refused as well.
    const std::uint32_t field = s.GetPos();
    if (end <= field || end > size) return false;
    // A known chunk is read into copies, taken over when it checks out.
    auto fits = [&] { return r.Ok() && s.GetPos() <= end; };
    if (id == gr_const::cRectId) {
      vcore::TRect rect;
      RectIO(r, rect);
      if (!fits()) return false;
      Rect = rect;
    } else if (id == gr_const::cGraphParId) {
      // Starting from the present record keeps the value of a field the layout does not carry.
      gr_dlg::TGraph g = graphPar;
      GraphParIO(r, g, padded);
      if (!fits()) return false;
      if (docVersion < kLayerVersion) g.layer = 0;
      if (docVersion < kNameVersion) std::memset(g.name, 0, sizeof g.name);
      // The wide-text bits are masked off before comparing; otherwise 0x10020005 would count as
      // newer than 0x00020011 and keep whatever was read.
      if ((docVersion & kBaseMask) < kEmptyCellsVersion) g.emptyCells = 0;
      graphPar = g;
    } else if (id == gr_const::cBorderParId) {
      gr_dlg::TBorderPar b = borderPar;
      BorderIO(r, b);
      if (!fits()) return false;
      borderPar = b;
    } else if (id == gr_const::cSheetParId) {
      gr_dlg::TSheetPar p = sheetPar;
      SheetIO(r, p);
      if (!fits()) return false;
      sheetPar = p;
    } else if (id == gr_const::cDescriptYId || id == gr_const::cDescriptXId) {
      // The values are read and checked even when the view does not exist; they are then dropped.
      std::uint8_t vertical = 0;
      std::uint32_t sides = 0;
      vertical = r.U8(vertical), sides = r.U32(sides);
      if (!fits()) return false;
      if (CDescriptView* d = id == gr_const::cDescriptYId ? axisYDescript : axisXDescript) {
        d->vertical = vertical;
        d->sides = sides;
      }
    } else if (id == gr_const::cSeriesId) {
      std::uint32_t n = 0;
      n = r.U32(n);
      // The count has to be known good before it is used to work out the payload's length.
      if (!r.Ok()) return false;
      // More than the table holds: the surplus is skipped by its bytes.
      const std::uint64_t payloadEnd = std::uint64_t{s.GetPos()} + std::uint64_t{n} * SerieBytes(wide, padded);
      // The product is formed in 64 bits, so a huge count cannot wrap round and pass this test.
      if (payloadEnd > end) return false;
      const std::uint32_t kept = std::min(n, gr_dlg::kMaxSeries);
      gr_dlg::TSerie read[gr_dlg::kMaxSeries];
      // The copy starts from the present table, so entries from kept onwards keep their contents;
      // seriesCount tells how many are in use.
      std::memcpy(read, series, sizeof read);
      for (std::uint32_t k = 0; k < kept; ++k) SerieIO(r, read[k]);
      if (!fits()) return false;
      std::memcpy(series, read, sizeof series);
      seriesCount = kept;
    } else if (id == gr_const::cColorsId) {
      std::uint32_t colors[kUserColors];
      for (std::uint32_t& c : colors) c = r.U32(c);
      if (!fits()) return false;
      std::memcpy(userColors, colors, sizeof colors);
    }
    // Going to the stated end passes over unknown chunks, surplus series and any bytes that follow
    // the known fields of a chunk.
    s.Seek(end);
  }
}

// The older body has no chunks: its fields follow each other in a fixed order, and the version
// decides which of them exist. They go straight into the records, mostly widened from 8 or 16
// bits. After reading, chart types are renumbered and the axes of horizontal types exchanged.
bool CGraphView::ReadOld(vstream::CStream& s, std::uint16_t version) {
  CReader r(s, false, false);
  gr_dlg::TGraph& g = graphPar;
  auto u8to32 = [&] { return static_cast<std::uint32_t>(r.U8()); };
  auto u16to32 = [&] { return static_cast<std::uint32_t>(r.U16()); };
  auto dosFont = [&](std::uint8_t attribute) -> std::uint32_t {
    std::uint16_t number = 0;
    // The number is read before the font list is tested, so the stream advances equally without a
    // list; the handle is then 0. With a list, IncFont counts the new use of the handle.
    number = r.U16(number);
    if (fontList == nullptr) return 0;
    const std::uint32_t handle = fontList->PackedDOSFont(number, attribute != 0);
    fontList->IncFont(handle);
    return handle;
  };
  auto oldRect = [&](gr_dlg::TRect& rect) {
    rect.x = u16to32(), rect.y = u16to32(), rect.w = u16to32(), rect.h = u16to32();
  };
  auto oldPaper = [&](gr_dta::TPaper& p, std::uint8_t* transparent) {
    std::uint16_t style = 0;
    style = r.U16(style);
    p.styleWord1 = 0;
    p.paperColor = r.U32(p.paperColor), p.patternColor = r.U32(p.patternColor), r.Bytes(p.pattern, sizeof p.pattern);
    std::uint8_t low[2] = {};
    r.Bytes(low, 2);
    // The file holds just the low byte of each style word; the high byte stays as it was.
    for (int i = 0; i < 2; ++i) p.styleWord2[i] = static_cast<std::uint16_t>((p.styleWord2[i] & 0xFF00) | low[i]);
    // The test must come before the mask below, which removes the very bits it looks at. The
    // legend's paper passes null because its transparency is not recorded.
    if (transparent != nullptr) *transparent = p.paperColor >= kOldTransparent ? 1 : 0;
    p.paperColor &= kColorMask;
  };
  auto oldTitle = [&](gr_dlg::TTitle& t, bool passAttribute, std::uint32_t orientation) {
    t.shown = r.U8(t.shown);
    oldRect(t.rect);
    std::uint8_t attribute = 0;
    t.framed = r.U8(t.framed), attribute = r.U8(attribute);
    // The attribute byte is read in every case to keep the position, but it reaches the font for
    // the horizontal axis's title alone.
    t.font = dosFont(passAttribute ? attribute : 0);
    t.textColor = r.U32(t.textColor), t.frameColor = r.U32(t.frameColor);
    oldPaper(t.paper, &t.transparent);
    r.Text(t.text, sizeof t.text);
    t.orientation = orientation;
    t.fontExtra = 0;
  };
  auto oldAxis = [&](gr_dlg::TAxis& a, bool isX) {
    a.reserved0 = u8to32(), a.scaleKind = u8to32(), a.zoomPercent = u16to32();
    a.majorStep = r.F64(a.majorStep), a.minorStep = r.F64(a.minorStep), a.pixPerUnit = r.F64(a.pixPerUnit);
    std::uint16_t origin = 0;
    origin = r.U16(origin);
    // The origin is signed: 0xFFFF has to become -1, not 65535.
    a.originPix = static_cast<std::int16_t>(origin);
    a.showLabels = r.U8(a.showLabels);
    a.font = dosFont(0);
    a.labelOrientation = a.fontExtra = 0;
    a.textColor = r.U32(a.textColor);
    std::uint8_t code = 0;
    std::uint16_t parameter = 0;
    code = r.U8(code), parameter = r.U16(parameter);
    a.numFormat = OldNumberFormat(code, parameter);
    a.staggerLabels = r.U8(a.staggerLabels), a.lineColor = r.U32(a.lineColor);
    std::uint16_t pattern = 0;
    pattern = r.U16(pattern);
    a.lineStyle = OldLineStyle(pattern, gr_dlg::lsDotted);
    a.lineShown = r.U8(a.lineShown);
    // The older file stores no orientation, so it is set by axis: 0 for the horizontal one and 1
    // for the vertical one. The flags and grid fields are not read here either; they come from the
    // extension at the end.
    oldTitle(a.title, isX, isX ? 0 : 1);
    a.reserved1 = r.F64(a.reserved1);
    a.magnitude = u16to32();
    a.minimum = r.F64(a.minimum), a.maximum = r.F64(a.maximum), a.reserved2 = r.U8(a.reserved2);
  };

  std::uint8_t ignored = 0;
  ignored = r.U8(ignored);
  // The size alone is stored; the position in Rect is left unchanged.
  Rect.w = u16to32(), Rect.h = u16to32();
  g.seriesInColumns = u8to32();
  g.seriesNames = r.U8(g.seriesNames), g.noCategories = r.U8(g.noCategories);
  g.layer = 0;
  for (int i = 0; i < 4; ++i) g.dataRange[i] = static_cast<std::int32_t>(u16to32());
  for (int i = 0; i < 4; ++i) g.valueRange[i] = static_cast<std::int32_t>(u16to32());
  oldAxis(g.axisX, true);
  oldAxis(g.axisY, false);
  oldTitle(g.title, false, 0);
  g.legend.shown = r.U8(g.legend.shown);
  oldRect(g.legend.rect);
  oldTitle(g.legend.title, false, 0);
  g.legend.font = dosFont(0);
  g.legend.orientation = g.legend.fontExtra = 0;
  g.legend.textColor = r.U32(g.legend.textColor), g.legend.frame = r.U8(g.legend.frame), g.legend.frameColor = r.U32(g.legend.frameColor);
  oldPaper(g.legend.paper, nullptr);
  g.hasData = r.U8(g.hasData);
  g.reserved1 = u8to32(), g.chartType = u8to32();
  g.reserved2 = r.U8(g.reserved2), g.percent = r.U8(g.percent);
  r.Text(g.name, sizeof g.name);
  if (version >= kOldLabelInterval) g.labelInterval = u16to32();
  else g.labelInterval = 1;
  // A zero in the file is raised to 1, so the interval is at least 1 for every version.
  if (g.labelInterval < 1) g.labelInterval = 1;
  // Below this version the extremes are not in the file, and the present ones remain.
  if (version >= kOldExtremes) g.fixedExtremes = r.U8(g.fixedExtremes), g.minimum = r.F64(g.minimum), g.maximum = r.F64(g.maximum);
  for (int i = 0; i < 4; ++i) borderPar.margins[i] = static_cast<std::int32_t>(u16to32());
  borderPar.fcolor = r.U32(borderPar.fcolor), borderPar.color = r.U32(borderPar.color), r.Bytes(borderPar.pattern, sizeof borderPar.pattern);
  std::uint32_t skipped = 0;
  skipped = r.U32(skipped);
  sheetPar.rect = {};
  oldRect(sheetPar.rect);
  sheetPar.plotWidth = u16to32(), sheetPar.plotHeight = u16to32();
  sheetPar.fcolor = r.U32(sheetPar.fcolor), sheetPar.color = r.U32(sheetPar.color), r.Bytes(sheetPar.pattern, sizeof sheetPar.pattern);
  if (version >= kOldSeries) {
    std::uint16_t n = 0;
    n = r.U16(n);
    const std::uint32_t kept = std::min<std::uint32_t>(n, gr_dlg::kMaxSeries);
    for (std::uint32_t k = 0; k < kept; ++k) {
      gr_dlg::TSerie& e = series[k];
      e.shown = r.U8(e.shown), e.color = r.U32(e.color), e.fillColor = r.U32(e.fillColor);
      std::uint16_t pattern = 0;
      pattern = r.U16(pattern);
      e.lineStyle = OldLineStyle(pattern, gr_dlg::lsSolid);
      r.Bytes(e.pattern, sizeof e.pattern);
      // Names exist only in versions after 0x0102; for 0x0102 itself the field is cleared so that
      // no earlier name stays.
      if (version > kOldSeries) r.Text(e.name, sizeof e.name);
      else std::memset(e.name, 0, sizeof e.name);
    }
    seriesCount = kept;
    // Series beyond the table are passed over, never beyond the stream.
    if (n > kept) {
      const std::uint64_t each = kOldSerieNarrow + (version > kOldSeries ? gr_dlg::kSerieNameBytes : 0);
      // The surplus is skipped by its computed size: 19 bytes each, plus the name where there is
      // one. With a table of T series and T + 2 in the file, two such records are passed over. The
      // minimum keeps Seek from going past the end.
      const std::uint64_t to = std::min<std::uint64_t>(s.GetPos() + each * (n - kept), s.Size());
      s.Seek(static_cast<std::uint32_t>(to));
    }
  }
  if (!r.Ok()) return false;
  // The user colours are optional in this body and are read when their id comes next. They pass
  // through a local array, so a short read leaves userColors untouched.
  if (sw_dlg::CheckDataId(s, kColorsId)) {
    std::uint32_t colors[kUserColors];
    for (std::uint32_t& c : colors) c = r.U32(c);
    if (!r.Ok()) return false;
    std::memcpy(userColors, colors, sizeof colors);
  }
  if (version > kOldExtension) {
    std::uint16_t e = 0;
    std::uint32_t length = 0;
    e = r.U16(e);
    if (!r.Ok()) return false;
    length = r.U32(length);
    // The length counts from here, after its own field. The sum is made in 64 bits so that a large
    // length fails the test instead of wrapping round.
    const std::uint64_t after = std::uint64_t{s.GetPos()} + length;
    if (!r.Ok() || after > s.Size()) return false;
    if (e >= kExtensionFields) {
      for (gr_dlg::TAxis* a : {&g.axisX, &g.axisY}) {
        a->flags = u16to32(), a->gridColor = r.U32(a->gridColor);
        std::uint16_t pattern = 0;
        pattern = r.U16(pattern);
        a->gridStyle = OldLineStyle(pattern, gr_dlg::lsDotted);
        a->gridShown = r.U8(a->gridShown);
      }
      if (!r.Ok()) return false;
    }
    // The position is set from the length whether or not the fields were read, so an extension
    // with another content is passed over whole.
    s.Seek(static_cast<std::uint32_t>(after));
  }
  // Chart types of the older numbering, and the bar types' exchanged axes.
  if (version <= kOldExtremes && g.chartType >= kOldTypeShiftFrom) g.chartType += kOldTypeShift;
  // This works on the number already shifted, so it must come second. In version 0x0100 a stored
  // 11 becomes 13 and then 12 with percent set, a stored 12 becomes 13, and a stored 10 stays at
  // 12 without percent.
  if (version == kOldFirst && g.chartType > kOldPie) {
    --g.chartType;
    if (g.chartType == kOldPie) g.percent = 1;
  }
  if (gr_dlg::IsHorizontalGraph(static_cast<std::int32_t>(g.chartType))) {
    // The axes change places as a whole, but the title's orientation and rectangle and the
    // staggering of labels belong to the position on screen and are put back. Both copies are made
    // before either axis is overwritten.
    gr_dlg::TAxis x = g.axisY, y = g.axisX;
    x.title.orientation = g.axisX.title.orientation;
    x.staggerLabels = g.axisX.staggerLabels;
    x.title.rect = g.axisX.title.rect;
    y.title.orientation = g.axisY.title.orientation;
    y.staggerLabels = g.axisY.staggerLabels;
    y.title.rect = g.axisY.title.rect;
    // The value-axis flag is handed back to the vertical slot, so after the exchange axisY carries
    // it again.
    if (x.flags & gr_dlg::afValueAxis) {
      x.flags &= ~gr_dlg::afValueAxis;
      y.flags |= gr_dlg::afValueAxis;
    }
    g.axisX = x;
    g.axisY = y;
    if (axisXDescript != nullptr && axisYDescript != nullptr) std::swap(axisXDescript->sides, axisYDescript->sides);
  }
  return true;
}

bool CGraphView::OpenDoc(vstream::CStream* stream) {
  if (stream == nullptr) return false;
  vstream::CStream& s = *stream;
  gr_const::TStr3_ id;
  // A null stream, a short read, an unknown id or a newer major version ends the opening before
  // any record is touched.
  if (s.RdBin(4, id.data(), 4) != 4 || s.IOresult() != 0) return false;
  const bool chunked = id == gr_const::cWGraphId;
  if (!chunked && id != gr_const::cGraphIdA) return false;
  std::uint8_t mark = 0;
  // The byte after the id is read to step over it; its value takes no part in the decision.
  if (s.RdBin(1, &mark, 1) != 1) return false;
  CReader r(s, false, false);
  bool ok = false;
  if (chunked) {
    std::uint32_t version = 0;
    version = r.U32(version);
    // With the top four bits masked off, 0x10020011 gives 2 and is accepted, while 0x00030000
    // gives 3 and is refused.
    if (!r.Ok() || ((version & kMajorMask) >> 16) > kMaxMajor) return false;
    // This has to be stored before ReadChunked, which takes the text width, the padding and the
    // fields to clear from it.
    docVersion = version;
    ok = ReadChunked(s);
  } else {
    std::uint16_t version = 0;
    version = r.U16(version);
    if (!r.Ok()) return false;
    docVersion = version;
    ok = ReadOld(s, version);
  }
  if (!ok) return false;
  // The views are brought in line after a complete read only; the sheet and both descriptions get
  // the same rectangle.
  RebuildPartViews();
  if (sheet != nullptr) sheet->NewRect(sheetPar.rect);
  if (axisYDescript != nullptr) axisYDescript->NewRect(sheetPar.rect);
  if (axisXDescript != nullptr) axisXDescript->NewRect(sheetPar.rect);
  return true;
}

// --- Writing -----------------------------------------------------------------------------------------------

bool CGraphView::SaveDoc(vstream::CStream* stream) {
  if (stream == nullptr) return false;
  vstream::CStream& s = *stream;
  // This comes first so that the records written below already hold the views' present rectangles.
  StoreViewRects();
  s.WrBin(4, gr_const::cWGraphId.data(), 4);
  if (s.IOresult() != 0) return false;
  s.WrCard8(kDocMark);
  if (s.IOresult() != 0) return false;
  s.WrCard32(kDocVersion);
  if (s.IOresult() != 0) return false;
  CWriter w(s);
  auto chunk = [&](const gr_const::TStr3_& id, std::uint32_t payload) {
    s.WrBin(4, id.data(), 4);
    // The end is worked out before the payload exists: the present position, four bytes for this
    // field, and the payload. After the first id the position is 13, so a rectangle gives 13 + 4 +
    // 16 = 33. The stated payload must equal the bytes then written, or the reader refuses the
    // chunk or goes to a wrong place.
    s.WrCard32(s.GetPos() + 4 + payload);
  };
  const std::uint32_t paper = sw_dlg::PaperSize();
  chunk(gr_const::cRectId, kRectPayload);
  RectIO(w, Rect);
  // Five papers, of 24 bytes in memory and fewer on file.
  chunk(gr_const::cGraphParId, kGraphParPayload - kDocPapers * sw_dlg::kPaperStoredSize + kDocPapers * paper);
  GraphParIO(w, graphPar, false);
  chunk(gr_const::cBorderParId, kBorderPayload);
  BorderIO(w, borderPar);
  chunk(gr_const::cSheetParId, kSheetPayload);
  SheetIO(w, sheetPar);
  for (CDescriptView* d : {axisYDescript, axisXDescript}) {
    chunk(d == axisYDescript ? gr_const::cDescriptYId : gr_const::cDescriptXId, kDescriptPayload);
    // A description view that does not exist is written as zeros.
    s.WrCard8(d != nullptr ? d->vertical : 0);
    s.WrCard32(d != nullptr ? d->sides : 0);
  }
  const std::uint32_t n = std::min(seriesCount, gr_dlg::kMaxSeries);
  // Four bytes for the count and kDocSerieSize for each series; that size must equal what SerieIO
  // writes in the packed narrow layout.
  chunk(gr_const::cSeriesId, 4 + kDocSerieSize * n);
  s.WrCard32(n);
  for (std::uint32_t k = 0; k < n; ++k) SerieIO(w, series[k]);
  chunk(gr_const::cColorsId, kColorsPayload);
  for (const std::uint32_t c : userColors) s.WrCard32(c);
  // The closing id stands alone, without an end position, and is what makes ReadChunked return
  // true.
  s.WrBin(4, gr_const::cNilId.data(), 4);
  return true;
}

// --- The framework's streams ----------------------------------------------------------------------------

bool CGraphView::OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) {
  // errHigh is the highest index of err, not its length; 0xFFFFFFFF stands for a buffer without
  // elements, in which even err[0] must not be set.
  if (err != nullptr && errHigh != 0xFFFFFFFFu) err[0] = '\0';
  if (OpenDoc(stream)) {
    SetSaved(true);
    return true;
  }
  char text[256] = {};
  // Whatever made OpenDoc fail, the caller gets the system's text for invalid data. The buffer is
  // zeroed beforehand, so a failed lookup gives an empty message.
  w32::FormatMessageA(w32::FORMAT_MESSAGE_FROM_SYSTEM, nullptr, w32::ERROR_INVALID_DATA, 0, text, sizeof text,
                      nullptr);
  if (err != nullptr) {
    // At most errHigh characters are copied, which leaves index errHigh for the terminator: with
    // errHigh = 79 a longer message is cut to 79 characters.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), errHigh);
    std::memcpy(err, text, n);
    err[n] = '\0';
  }
  return false;
}

bool CGraphView::SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) {
  if (err != nullptr && errHigh != 0xFFFFFFFFu) err[0] = '\0';
  if (!SaveDoc(stream)) return false;
  // The document counts as saved only after SaveDoc has returned true; on failure its saved state
  // is left alone.
  SetSaved(true);
  return true;
}

}  // namespace dv_chart
