// The trend document as a byte stream (container documents and the
// clipboard): the fields little-endian one by one, texts as lines ended by
// CR LF. SaveDoc writes version 0x500; OpenDoc reads 0x300, 0x400 and
// 0x500 into a state of its own and puts it in place only when every field
// was read, so a short or damaged stream leaves the viewer as it was.
#include <cstring>
#include <string>
#include <vector>

#include "dv_trend/settings.h"
#include "dv_trend/trendview.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "views/vgrtext.h"
#include "views/vstream.h"

namespace dv_trend {

namespace {

constexpr std::uint32_t kVersion3 = 0x300, kVersion4 = 0x400, kVersion5 = 0x500;
// The fixed parts of the size that DocSize reports. ReadState skips that number, so reading
// doesn't depend on its being exact.
constexpr DWORD kSizeBase = 652;
constexpr DWORD kSizeSerie = 49;
constexpr DWORD kStatLabelBytes = 32;
constexpr DWORD kFormatBytes = 32;
constexpr std::size_t kLineHigh = 1023;
// The fewest bytes a series takes: three empty lines, four 32-bit fields
// before the range, the range and four 32-bit fields after it.
constexpr std::uint32_t kSerieMinBytes = 3 * 2 + 2 * 4 + 2 * 8 + 4 * 4;

void Line(vstream::CStream& s, const std::string& text) {
  s.WrStr(DWORD(text.size()), text.c_str());
  s.WrLn();
}

// Stops at the member's end even if no zero is found there.
std::string Text(const char* member, std::size_t size) { return std::string(member, ::strnlen(member, size)); }

// Copies into a fixed member, cut to the smallest of the text's length, chars and N - 1, and
// terminates it. A text of 100 bytes put in a char[80] with chars = 79 keeps its first 79.
template <std::size_t N>
void Assign(char (&member)[N], const std::string& text, std::size_t chars) {
  const std::size_t n = std::min({text.size(), chars, N - 1});
  std::memcpy(member, text.data(), n);
  member[n] = '\0';
}

// Reads what a stream holds, remembering the first failure.
class CReader {
 public:
  explicit CReader(vstream::CStream& s) : s_(s) {}
  // Once false it stays false, and later reads take nothing from the stream and yield zero, false
  // or an empty text. ReadState can therefore read many fields in a row and test the flag at the
  // end.
  bool ok = true;
  std::uint32_t Remaining() {
    const std::uint32_t size = s_.Size(), pos = s_.GetPos();
    // A position at or past the end counts as nothing left; a plain unsigned subtraction would
    // wrap to a huge number.
    return size > pos ? size - pos : 0;
  }
  void Bytes(void* out, std::uint32_t n) {
    if (!ok) return;
    if (Remaining() < n || s_.RdBin(n, out, n) != n) ok = false;
  }
  // Puts the value together byte by byte, so the result doesn't depend on the host's byte order:
  // 00 05 00 00 gives 0x500.
  std::uint32_t Card() {
    std::uint8_t b[4] = {};
    Bytes(b, 4);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
  }
  std::int32_t Int() { return std::int32_t(Card()); }
  bool Flag() {
    std::uint8_t b = 0;
    Bytes(&b, 1);
    return b != 0;
  }
  // Gathers the bits from the highest byte down to the lowest and copies them into the double
  // unchanged; a numeric conversion would alter the value.
  double Real() {
    std::uint8_t b[8] = {};
    Bytes(b, 8);
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
    double d = 0;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // One line up to CR LF (a line the stream ends in is a truncation);
  // characters past kLineHigh are dropped.
  std::string Line() {
    std::string out;
    for (;;) {
      char c = 0;
      Bytes(&c, 1);
      // The way out at the end of the stream; without it a line lacking its CR would loop forever.
      if (!ok) return {};
      if (c == '\r') {
        char lf = 0;
        Bytes(&lf, 1);
        if (lf != '\n') ok = false;
        return out;
      }
      // Surplus characters are still consumed, so the next field starts at the right place.
      if (out.size() < kLineHigh) out += c;
    }
  }

 private:
  vstream::CStream& s_;
};

struct TSerieState {
  std::string name, label, units;
  std::int32_t type = 0, precision = 0;
  double from = 0, to = 0;
  std::uint32_t color = 0, screenLine = 0, printLine = 0, status = 0;
};

// Every field of the stream.
struct TDocState {
  std::string title, legendTitle, titleFont, axisFont, fileMask, sql, dataSource, userName, password;
  bool hasSql = false;
  DWORD hGrid = 0, vGrid = 0, gridLine = 0, content = 0, graphLength = 0, units = 0, statsVisible = 0;
  bool showGrid = false, odbcEnabled = false, bwPrint = false, landscape = false;
  double graphWidth = 0, graphDepth = 0;
  vgr::TColor colors[8] = {};
  TStatColumn stats[kStatCount];
  std::string dateItem, timeItem, timeMask;
  // False for version 0x300, which has no format fields; OpenDoc then keeps the viewer's own
  // formats and the two show flags.
  bool hasFormats = false;
  char timeFormat[kFormatBytes + 1] = {}, dateFormat[kFormatBytes + 1] = {};
  bool showTime = true, showDate = true;
  vdate::TDateTimeRec from{};
  bool showCursor = false;
  DWORD cursorPos = 0;
  std::vector<TSerieState> series;
};

// Reads the fields in exactly the order SaveDoc writes them; a field added to one must be added to
// the other at the same place, under a new version. On false d may be partly filled and must be
// thrown away.
bool ReadState(vstream::CStream& s, TDocState& d) {
  CReader r(s);
  vdata::TStr3_ id{};
  r.Bytes(id.data(), 4);
  const std::uint32_t version = r.Card();
  if (!r.ok || id != kTrendId || (version != kVersion3 && version != kVersion4 && version != kVersion5)) return false;
  r.Card();  // the size estimate
  d.title = r.Line();
  d.legendTitle = r.Line();
  d.titleFont = r.Line();
  d.axisFont = r.Line();
  d.hGrid = r.Card();
  d.vGrid = r.Card();
  d.showGrid = r.Flag();
  d.gridLine = r.Card();
  d.content = r.Card();
  d.fileMask = r.Line();
  // Only version 0x500 carries the SQL text. It is stored as a length and raw bytes, not as a
  // line, so it may contain line breaks.
  if (version == kVersion5) {
    const std::uint32_t n = r.Card();
    // The length comes from the stream, so it is compared with what is left before memory is taken
    // for it.
    if (n > r.Remaining()) return false;
    d.sql.resize(n);
    r.Bytes(d.sql.data(), n);
    d.hasSql = n > 0;
  }
  d.graphLength = r.Card();
  d.odbcEnabled = r.Flag();
  d.dataSource = r.Line();
  d.userName = r.Line();
  d.password = r.Line();
  d.graphWidth = r.Real();
  d.graphDepth = r.Real();
  d.units = r.Card();
  d.bwPrint = r.Flag();
  d.landscape = r.Flag();
  for (vgr::TColor& c : d.colors) c = r.Card();
  d.statsVisible = r.Card();
  for (TStatColumn& c : d.stats) {
    r.Bytes(c.label, kStatLabelBytes);
    // The stored label may fill all 32 bytes, so the last one is forced to zero.
    c.label[kStatLabelBytes - 1] = '\0';
    c.width = r.Card();
    c.precision = r.Card();
    c.pixelWidth = r.Int();
  }
  d.dateItem = r.Line();
  d.timeItem = r.Line();
  d.timeMask = r.Line();
  if (version != kVersion3) {
    d.hasFormats = true;
    // The buffers are one byte longer than the field and start zeroed, so the text stays
    // terminated even when all 32 bytes are used.
    r.Bytes(d.timeFormat, kFormatBytes);
    r.Bytes(d.dateFormat, kFormatBytes);
    d.showTime = r.Flag();
    d.showDate = r.Flag();
  }
  d.from.date = r.Int();
  d.from.time = r.Int();
  d.showCursor = r.Flag();
  d.cursorPos = r.Card();
  const std::uint32_t count = r.Card();
  // Every series needs at least 46 bytes, which limits the count before the vector is sized: with
  // 460 bytes left, 10 series pass and 11 are refused.
  if (!r.ok || count > r.Remaining() / kSerieMinBytes) return false;
  d.series.resize(count);
  for (TSerieState& e : d.series) {
    e.name = r.Line();
    e.type = r.Int();
    e.precision = r.Int();
    e.label = r.Line();
    e.units = r.Line();
    e.from = r.Real();
    e.to = r.Real();
    e.color = r.Card();
    e.screenLine = r.Card();
    e.printLine = r.Card();
    e.status = r.Card();
  }
  return r.ok;
}

}  // namespace

// Adds the lengths of the variable texts to the fixed amounts. Fonts and the password count in the
// text form in which SaveDoc writes them.
DWORD CTrendViewer::DocSize() {
  std::size_t n = kSizeBase;
  for (const char* t : {title, legendTitle, fileMask, dateItem, timeItem, timeMask, odbc.dataSource, odbc.userName})
    n += std::strlen(t);
  n += vgr::FontDescription(titleFont, false).size() + vgr::FontDescription(PGContext->Font, false).size();
  n += PasswordText(odbc.password).size();
  if (sqlCommand != nullptr) {
    const char* sql = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(sqlCommand, sql, length);
    n += length;
  }
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
    const auto* s = static_cast<const CSerieDescriptor*>(e);
    n += kSizeSerie + std::strlen(s->itemName) + std::strlen(s->label) + std::strlen(s->units);
  }
  return DWORD(n);
}

// Writes the newest version only. PGContext must exist, as its font and colours are read without a
// test.
bool CTrendViewer::SaveDoc(vstream::CStream* stream) {
  if (stream == nullptr) return false;
  vstream::CStream& s = *stream;
  s.WrBin(4, kTrendId.data(), 4);
  s.WrCard32(kVersion5);
  s.WrCard32(DocSize());
  Line(s, Text(title, sizeof title));
  Line(s, Text(legendTitle, sizeof legendTitle));
  Line(s, vgr::FontDescription(titleFont, false));
  Line(s, vgr::FontDescription(PGContext->Font, false));
  s.WrCard32(hGrid);
  s.WrCard32(vGrid);
  s.WrBool(showGrid);
  s.WrCard32(gridLine);
  s.WrCard32(content);
  Line(s, Text(fileMask, sizeof fileMask));
  const char* sql = nullptr;
  DWORD sqlLength = 0;
  if (sqlCommand != nullptr) utilkit::DStrGet(sqlCommand, sql, sqlLength);
  // Without a command the length stays 0 and no bytes follow; ReadState turns that into hasSql =
  // false.
  s.WrCard32(sqlLength);
  if (sqlLength > 0) s.WrBin(sqlLength, sql, sqlLength);
  s.WrCard32(graphLength);
  s.WrBool(odbc.enabled);
  Line(s, Text(odbc.dataSource, sizeof odbc.dataSource));
  Line(s, Text(odbc.userName, sizeof odbc.userName));
  Line(s, PasswordText(odbc.password));
  s.WrLngReal(graphWidth);
  s.WrLngReal(graphDepth);
  s.WrCard32(units);
  s.WrBool(bwPrint);
  s.WrBool(landscape);
  // Without a statistics sheet the viewer's own colours take the last three places, so that eight
  // colours are written in either case.
  const vgr::TGContext* sheet =
      statsSheet != nullptr && statsSheet->PGContext != nullptr ? statsSheet->PGContext : PGContext;
  // The position gives each colour its meaning, and OpenDoc assigns d.colors[0] to [7] in this
  // same order. Note that the sheet's three come as paper, ink, text, unlike the viewer's own.
  for (vgr::TColor c : {PGContext->TextColor, titleColor, PGContext->InkColor, PGContext->PaperColor, borderColor,
                        sheet->PaperColor, sheet->InkColor, sheet->TextColor})
    s.WrCard32(c);
  s.WrCard32(statsVisible);
  for (const TStatColumn& c : stats) {
    // The field has a fixed 32 bytes; the zeroed buffer pads a short label and keeps the last byte
    // zero.
    char label[kStatLabelBytes] = {};
    std::memcpy(label, c.label, std::min<std::size_t>(sizeof label - 1, ::strnlen(c.label, sizeof c.label)));
    s.WrBin(kStatLabelBytes, label, kStatLabelBytes);
    s.WrCard32(c.width);
    s.WrCard32(c.precision);
    s.WrInt32(c.pixelWidth);
  }
  Line(s, Text(dateItem, sizeof dateItem));
  Line(s, Text(timeItem, sizeof timeItem));
  Line(s, Text(timeMask, sizeof timeMask));
  char format[kFormatBytes] = {};
  std::memcpy(format, timeFormat, std::min<std::size_t>(kFormatBytes - 1, ::strnlen(timeFormat, sizeof timeFormat)));
  s.WrBin(kFormatBytes, format, kFormatBytes);
  // Cleared between the two uses; otherwise the end of a longer time format would follow a shorter
  // date format into the stream.
  std::memset(format, 0, sizeof format);
  std::memcpy(format, dateFormat, std::min<std::size_t>(kFormatBytes - 1, ::strnlen(dateFormat, sizeof dateFormat)));
  s.WrBin(kFormatBytes, format, kFormatBytes);
  s.WrBool(showTime);
  s.WrBool(showDate);
  // The stamp of the first sample marks where the window began, and OpenDoc reads the data again
  // from there. The samples themselves aren't stored; without any, kNoValue goes into both fields.
  const bool stamped = samplesRead > 0 && stamps != nullptr;
  s.WrInt32(stamped ? stamps[0].date : kNoValue);
  s.WrInt32(stamped ? stamps[0].time : kNoValue);
  s.WrBool(showCursor);
  s.WrCard32(cursorPos);
  // Must equal the number of elements the loop below writes, since ReadState reads exactly that
  // many.
  s.WrCard32(series.count);
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
    const auto* d = static_cast<const CSerieDescriptor*>(e);
    Line(s, Text(d->itemName, sizeof d->itemName));
    s.WrInt32(d->itemType);
    s.WrInt32(d->precision);
    Line(s, Text(d->label, sizeof d->label));
    Line(s, Text(d->units, sizeof d->units));
    s.WrLngReal(d->rangeFrom);
    s.WrLngReal(d->rangeTo);
    s.WrCard32(d->color);
    s.WrCard32(d->screenLine);
    s.WrCard32(d->printLine);
    s.WrCard32(d->status);
  }
  return true;
}

// Works in two stages: ReadState gathers everything in d, and only its success lets Clear and the
// assignments touch the viewer. Any new check that can refuse a document belongs before Clear.
bool CTrendViewer::OpenDoc(vstream::CStream* stream) {
  if (stream == nullptr) return false;
  TDocState d;
  if (!ReadState(*stream, d)) return false;
  Clear();
  Assign(title, d.title, 79);
  Assign(legendTitle, d.legendTitle, 79);
  vgr::ReleaseFont(titleFont);
  titleFont = vgr::FontFromDescription(d.titleFont);
  // A description that yields no font falls back to the standard caption font; the axis font below
  // falls back in the same way to the default one.
  if (titleFont == nullptr) titleFont = vgr::CaptionFont();
  vgr::ReleaseFont(PGContext->Font);
  PGContext->Font = vgr::FontFromDescription(d.axisFont);
  if (PGContext->Font == nullptr) PGContext->Font = vgr::DefaultFont();
  hGrid = d.hGrid;
  vGrid = d.vGrid;
  showGrid = d.showGrid;
  gridLine = d.gridLine;
  content = d.content;
  Assign(fileMask, d.fileMask, kPathHigh);
  // Resets the command first, so a document without SQL text doesn't keep the command of the
  // previous one.
  utilkit::DStrAssign(sqlCommand, nullptr);
  if (d.hasSql) utilkit::DStrAssignChars(sqlCommand, d.sql.data(), DWORD(d.sql.size()));
  graphLength = d.graphLength;
  odbc.enabled = d.odbcEnabled;
  Assign(odbc.dataSource, d.dataSource, kPathHigh);
  Assign(odbc.userName, d.userName, 79);
  ReadPasswordText(d.password, odbc.password);
  graphWidth = d.graphWidth;
  graphDepth = d.graphDepth;
  units = d.units;
  bwPrint = d.bwPrint;
  landscape = d.landscape;
  PGContext->TextColor = d.colors[0];
  titleColor = d.colors[1];
  PGContext->InkColor = d.colors[2];
  PGContext->PaperColor = d.colors[3];
  borderColor = d.colors[4];
  if (statsScroller != nullptr && statsScroller->PGContext != nullptr) statsScroller->PGContext->PaperColor = borderColor;
  if (statsSheet != nullptr && statsSheet->PGContext != nullptr) {
    // The sheet shares the viewer's font handle. It has to be set again here, after the
    // replacement above, because the former handle has been released.
    statsSheet->PGContext->Font = PGContext->Font;
    statsSheet->PGContext->PaperColor = d.colors[5];
    statsSheet->PGContext->InkColor = d.colors[6];
    statsSheet->PGContext->TextColor = d.colors[7];
  }
  statsVisible = d.statsVisible;
  std::copy(std::begin(d.stats), std::end(d.stats), std::begin(stats));
  Assign(dateItem, d.dateItem, 63);
  Assign(timeItem, d.timeItem, 63);
  Assign(timeMask, d.timeMask, kTimeMaskHigh);
  // For version 0x300 d holds only its initial values, which must not overwrite the viewer's
  // formats.
  if (d.hasFormats) {
    Assign(timeFormat, d.timeFormat, 31);
    Assign(dateFormat, d.dateFormat, 31);
    showTime = d.showTime;
    showDate = d.showDate;
  }
  // Set directly, as SetCursor would refuse while no samples are read and otherwise replace the
  // stored position with the middle one.
  showCursor = d.showCursor;
  cursorPos = d.cursorPos;
  for (const TSerieState& e : d.series) {
    // Appending in stream order keeps the order of the series, on which the matching of list
    // positions to plots rests.
    auto* s = utilkit::StorageNew<CSerieDescriptor>();
    Assign(s->itemName, e.name, 127);
    s->itemType = e.type;
    s->precision = e.precision;
    Assign(s->label, e.label, 79);
    Assign(s->units, e.units, 63);
    s->rangeFrom = e.from;
    s->rangeTo = e.to;
    s->color = e.color;
    s->screenLine = e.screenLine;
    s->printLine = e.printLine;
    s->status = e.status;
    series.Append(s);
  }
  NewRect(Rect);
  CreateFileList();
  // The stored start counts only if both date and time are present; one kNoValue is enough to make
  // the first argument false. The series, file mask and graphLength are already in place by this
  // point.
  ReadWindowFrom(d.from.date != kNoValue && d.from.time != kNoValue, d.from, false);
  AfterOpen(false);
  return true;
}

}  // namespace dv_trend
