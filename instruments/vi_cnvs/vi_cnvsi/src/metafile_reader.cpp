// The metafile reader: loading the three file kinds (the placeable header
// and its frame, plain Windows metafiles, enhanced metafiles), the progress
// messages and the message list, the drawing state with its coordinate
// conversions and its stack, the object table of pens, brushes and fonts,
// and the records that only change the state.
//
// Point conversion: in the text mode x' = x - window origin + viewport
// origin; in every other mode the offset from the window origin is scaled
// by viewport extent / window extent and rounded to the nearest integer,
// halves away from zero, then the viewport origin is added. Lengths are
// scaled alike without origins (the text mode leaves them). Both compute
// in 64 bits and hold their results to the 32-bit range; a window extent
// is never 0 (records that would make it 0 are refused).
#include "vi_cnvsi/metafile_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "metafile_fields.h"
#include "qk/cp1250.h"
#include "rtbase/codepage.h"
#include "rtbase/file.h"
#include "views/vcont.h"
#include "w32/message.h"

namespace vi_cnvsi {

// The progress window receives the pointer itself as the message's parameter, so the text needs
// static storage.
const char* const kLoadingText = "Načítání metafile..."_cz;
const char* const kProcessingText = "Probíhá zpracování..."_cz;
const char* const kStackUnderflow = "Chyba v metafile: podtečení zásobníku DC"_cz;
const char* const kInvalidHandle = "Neplatný handle"_cz;
const char* const kInvalidParameter = "Neplatný parametr"_cz;
const char* const kIgnoredPrefix = "Ignorováno: "_cz;

namespace {

// Record types of the state records.
enum : DWORD {
  kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11, kSetViewportOrg = 12, kSetMapMode = 17,
  kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kMoveTo = 27, kScaleViewportExt = 31,
  kScaleWindowExt = 32, kSaveDC = 33, kRestoreDC = 34, kSelectObject = 37, kCreatePen = 38,
  kCreateBrush = 39, kDeleteObject = 40, kSetArcDirection = 57, kCreateFont = 82, kExtCreatePen = 95,
};
// The header's fields.
constexpr DWORD kHeaderEvaluatedSize = 88;
// Offset of the record count, from which HeaderRecord works out the progress range.
constexpr DWORD kHeaderRecordsAt = 52;
// The handle count has 16 bits and shares its 32-bit word with a reserved field, hence the mask in
// HeaderRecord.
constexpr DWORD kHeaderHandlesAt = 56;
// Stock objects are selected by these values and above.
constexpr DWORD kStockBase = 0x80000000u;
// The stock brushes' colours.
constexpr DWORD kStockBrushColors[] = {0xFFFFFF, 0xDFDFDF, 0xBFBFBF, 0x7F7F7F, 0x000000};
// Brush styles.
constexpr DWORD kBrushSolid = 0, kBrushHollow = 1, kBrushHatched = 2;
// The hatch patterns, top row first.
constexpr BYTE kHatchPatterns[6][8] = {
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},
    {0x22, 0x11, 0x88, 0x44, 0x22, 0x11, 0x88, 0x44}, {0x44, 0x88, 0x11, 0x22, 0x44, 0x88, 0x11, 0x22},
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10}, {0x18, 0x24, 0x42, 0x81, 0x81, 0x42, 0x24, 0x18},
};
// The window extents of the metric and English modes (2 .. 6).
constexpr INT kUnitsPerInchOfMode[] = {254, 2540, 100, 1000, 1440};
// The progress range while loading.
constexpr qk::LPARAM kLoadingRange = 1000;
// A provisional range that holds until the header record supplies one based on the record count.
constexpr qk::LPARAM kProcessingRange = 10;
// The share mode of the file (others may read).
constexpr DWORD kShareRead = 1;
// The Windows metafile header: type 1 (memory) or 2 (disk), size 9 words.
constexpr std::uint16_t kWmfMemory = 1, kWmfDisk = 2, kWmfHeaderWords = 9;
// The logical font of EXTCREATEFONTINDIRECTW from offset 12.
constexpr DWORD kFontAt = 12;
// The name follows five 32-bit numbers and eight single bytes, 28 bytes in all, so it starts at
// offset 40.
constexpr DWORD kFontFaceAt = kFontAt + 28;
// Counted in 16-bit characters. The name takes 64 bytes, which makes 104 the least size of a font
// record.
constexpr DWORD kFontFaceChars = 32;

using vi_cnvso::Clamp32;

INT Clamp32Wide(__int128 v) {
  if (v > std::numeric_limits<INT>::max()) return std::numeric_limits<INT>::max();
  if (v < std::numeric_limits<INT>::min()) return std::numeric_limits<INT>::min();
  return static_cast<INT>(v);
}

// x × num / denom, truncating, a zero denominator counting as 1.
INT ScaleExtent(INT x, INT num, INT denom) {
  return Clamp32(std::int64_t(x) * num / (denom == 0 ? 1 : denom));
}

// The quotient is computed doubled so that its last bit tells whether to round. An offset of 5 at
// a ratio of 1/2 gives q = 5 and r = 3; an offset of -5 gives -5 and -3. windowExt must not be 0.
INT MapAxis(INT mode, INT v, INT windowOrg, INT windowExt, INT viewportOrg, INT viewportExt) {
  if (mode == kMapText) return Clamp32(std::int64_t(v) - windowOrg + viewportOrg);
  // The offset can need 33 bits, and multiplied by a 32-bit extent and by 2 it can exceed 64 bits,
  // so the product is formed in 128.
  const __int128 q = __int128(std::int64_t(v) - windowOrg) * viewportExt * 2 / windowExt;
  const __int128 r = q > 0 ? (q + 1) / 2 : (q - 1) / 2;
  return Clamp32Wide(r + viewportOrg);
}

std::uint32_t Read32(const BYTE* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
// The cast to 16 bits carries the sign over: the bytes FF FF give -1, not 65535.
std::int32_t Read16s(const BYTE* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

// The reader travels through the enumeration's data parameter. A result of 0 from ProcessRecord
// stops the enumeration, and Load then returns false.
int EnumerateRecord(w32::HDC, w32::HANDLETABLE*, const w32::ENHMETARECORD* record, int, qk::LPARAM data) {
  return reinterpret_cast<CMetafileReader*>(data)->ProcessRecord(record);
}

// The state becomes the top of the stack (its first element).
void PushMetaState(vlist::CList& states, CMetafileState* state) {
  vlist::CListElem* top = nullptr;
  // Called for its effect on the list: it makes the first element current, and Insert places the
  // new state relative to that. The pops rely on the newest state being first.
  states.GetFirst(top);
  states.Insert(state);
}

void EmptyEntry(TMetafileObject& entry) { std::memset(static_cast<void*>(&entry), 0, sizeof entry); }

}  // namespace

// --- The drawing state ---------------------------------------------------------------------------

CMetafileState::CMetafileState() {
  if (!vgr::GetFontInfoEx(vgr::DefaultFont(), FontInfo)) std::memset(static_cast<void*>(&FontInfo), 0, sizeof FontInfo);
  // Every kind of attribute is created at the start, so the records can set colours, pens and
  // papers without checking for them. The destructor releases them.
  Attributes.EnsureAttributes(vi_cnvso::kAllKinds, true);
}

CMetafileState::~CMetafileState() { Attributes.FreeAttributes(nullptr); }

// Only the five modes with fixed units set extents; the others merely record the mode and keep the
// extents in force.
void CMetafileState::SetMapMode(INT mode, INT dpiX, INT dpiY) {
  MapMode = mode;
  if (mode < kMapLowMetric || mode > kMapTwips) return;
  const INT d = kUnitsPerInchOfMode[mode - kMapLowMetric];
  // In the low metric mode 254 units make an inch, so at 96 dots per inch x = 254 maps to 96.
  WindowExt = {d, d};
  // The vertical extent is negative because y grows upwards in these modes and downwards on the
  // page.
  ViewportExt = {dpiX, -dpiY};
  ViewportOrg = {0, PageOrg.y};
}

TMetaPoint CMetafileState::MapPoint(INT x, INT y) const {
  return {MapAxis(MapMode, x, WindowOrg.x, WindowExt.x, ViewportOrg.x, ViewportExt.x),
          MapAxis(MapMode, y, WindowOrg.y, WindowExt.y, ViewportOrg.y, ViewportExt.y)};
}

// Lengths are truncated where MapPoint rounds: 5 at a ratio of 1/2 gives 2. The result takes the
// sign of the ratio, so a caller that needs a magnitude must remove it, as SelectObject does for
// pens.
TMetaPoint CMetafileState::MapLength(INT x, INT y) const {
  if (MapMode == kMapText) return {x, y};
  return {Clamp32(std::int64_t(x) * ViewportExt.x / WindowExt.x), Clamp32(std::int64_t(y) * ViewportExt.y / WindowExt.y)};
}

vgr::HFONT CMetafileState::GetFont() const {
  // A ready handle, as set for stock fonts, is returned without scaling.
  if (Font) return Font;
  // Works on a copy, so FontInfo keeps its logical size and a later change of the mapping still
  // takes effect.
  vgr::TFontInfoEx info = FontInfo;
  const TMetaPoint size = MapLength(info.Width, info.Height);
  info.Width = size.x;
  // A height that shrinks to 0 becomes -1, since 0 asks Windows for a default height instead of a
  // tiny font.
  info.Height = size.y == 0 ? -1 : size.y;
  // The font is always made upright; the angle stays available in FontInfo.
  info.Escapement = 0;
  info.Orientation = 0;
  return vgr::GetFontEx2(info, 0);
}

// SaveState depends on this list of fields: one that is added to the state but not here would be
// lost whenever a state is saved.
void CMetafileState::CopyTo(CMetafileState& target) const {
  target.MapMode = MapMode;
  target.FontInfo = FontInfo;
  target.Font = Font;
  target.WindowOrg = WindowOrg;
  target.WindowExt = WindowExt;
  target.ViewportOrg = ViewportOrg;
  target.ViewportExt = ViewportExt;
  target.PageOrg = PageOrg;
  target.Position = Position;
  target.TextAlign = TextAlign;
  target.ArcDirection = ArcDirection;
  // The attributes go through their own CopyTo, because each state frees its attributes in its
  // destructor. The cast is needed as that method is not const.
  const_cast<vi_cnvso::CObjectCommon&>(Attributes).CopyTo(nullptr, &target.Attributes);
  target.Modes = Modes;
}

// --- Loading -------------------------------------------------------------------------------------

bool CMetafileReader::Load(vlist::CBList* target, vcont::CListBox* messages, DWORD high, const char* fileName,
                           w32::HWND progress) {
  Target = target;
  Messages = messages;
  ProgressWindow = progress;
  if (!fileName || !rtbase::FileExists(high, fileName)) return false;
  // The name may fill its buffer without a closing zero, so at most high + 1 characters are read.
  const std::string name(fileName, strnlen(fileName, std::size_t(high) + 1));

  // The screen's resolution converts the placeable frame and the modes with fixed units. If no
  // context can be had, DpiX and DpiY keep their earlier values.
  if (w32::HDC ic = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    DpiX = w32::GetDeviceCaps(ic, w32::LOGPIXELSX);
    DpiY = w32::GetDeviceCaps(ic, w32::LOGPIXELSY);
    w32::DeleteDC(ic);
  }
  Frame.SetEmpty();
  SendProgress(kProgressTextMessage, reinterpret_cast<qk::LPARAM>(kLoadingText));
  SendProgress(kProgressRangeMessage, kLoadingRange);
  SendProgress(kProgressPositionMessage, 0);

  rtbase::HFILE file = rtbase::INVALID_FILE;
  // Serves the exits before a metafile handle exists; the file is the one thing to close there.
  auto fail = [&file]() {
    if (file != rtbase::INVALID_FILE) rtbase::FileClose(file);
    return false;
  };
  // Windows opens an enhanced metafile directly. Only when that fails is the file read here and
  // converted, so file stays invalid in the first case and the close at the end has to test for
  // it.
  w32::HENHMETAFILE metafile = w32::GetEnhMetaFileA(name.c_str());
  if (!metafile) {
    file = rtbase::FileOpenRead(DWORD(name.size()), name.c_str(), kShareRead);
    if (file == rtbase::INVALID_FILE) return false;
    const DWORD size = rtbase::FileSize(file);
    if (size == 0 || size == rtbase::kFileSizeFailed) return fail();
    DWORD dataSize = size;
    // A file no longer than the placeable header cannot hold one with data behind it. It is read
    // from the start and leaves Frame empty.
    if (size > kPlaceableHeaderSize) {
      BYTE head[kPlaceableHeaderSize];
      if (rtbase::FileRead(file, kPlaceableHeaderSize - 1, head, kPlaceableHeaderSize) != kPlaceableHeaderSize)
        return fail();
      if (Read32(head) == kPlaceableKey) {
        // The header has been read, so the file stands at the metafile proper and only the
        // remaining bytes count.
        dataSize = size - kPlaceableHeaderSize;
        const INT left = Read16s(head + 6), top = Read16s(head + 8), right = Read16s(head + 10),
                  bottom = Read16s(head + 12);
        const INT inch = head[14] | head[15] << 8;
        INT x, y, w, h;
        if (inch != 0) {
          x = left * DpiX / inch;
          y = top * DpiY / inch;
          // The right edge belongs to the picture, hence the + 1. With left 0, right 1439, 1440
          // units per inch and 96 dots per inch, the width is 1440 * 96 / 1440 = 96.
          w = (right + 1) * DpiX / inch - x;
          h = (bottom + 1) * DpiY / inch - y;
        } else {
          // Without a unit the numbers cannot be converted and are taken as they stand.
          x = left, y = top, w = right - left, h = bottom - top;
        }
        // A rectangle with swapped edges is not used. Frame then stays empty and LoadDrawing takes
        // the size from the objects.
        if (w >= 0 && h >= 0) Frame.Init(x, y, w, h);
      } else {
        // The bytes just read are already part of the metafile, so reading starts over.
        rtbase::FileSeek(file, 0);
        Frame.Init(0, 0, kPlainWmfFrame, kPlainWmfFrame);
      }
    }
    std::vector<BYTE> data(dataSize);
    // The size test protects both the size - 1 passed to the read and the four bytes examined
    // next.
    if (dataSize < 4 || rtbase::FileRead(file, dataSize - 1, data.data(), dataSize) != dataSize) return fail();
    const std::uint16_t type = std::uint16_t(data[0] | data[1] << 8), headerWords = std::uint16_t(data[2] | data[3] << 8);
    if ((type != kWmfMemory && type != kWmfDisk) || headerWords != kWmfHeaderWords) return fail();
    // The data now lies in memory, so a disk type of 2 is rewritten as the memory type 1.
    data[0] = BYTE(kWmfMemory);
    data[1] = 0;
    metafile = w32::SetEnhMetaFileBits(dataSize, data.data());
    // Converts an old Windows metafile into an enhanced one, so a single enumeration serves all
    // file kinds.
    if (!metafile) metafile = w32::SetWinMetaFileBits(dataSize, data.data(), nullptr, nullptr);
    if (!metafile) return fail();
  }

  SendProgress(kProgressTextMessage, reinterpret_cast<qk::LPARAM>(kProcessingText));
  SendProgress(kProgressRangeMessage, kProcessingRange);
  SendProgress(kProgressPositionMessage, 1);
  ProgressPosition = 1;
  StartStates();
  // While this is set, RestoreState and PopState refuse to remove the bottom state, so Current
  // stays valid for every record.
  Enumerating = 1;
  const bool ok = w32::EnumEnhMetaFile(nullptr, metafile, EnumerateRecord, this, nullptr) != qk::FALSE_;
  Enumerating = 0;
  // Enumerating is already 0, so the bottom state can be taken off now. After a failed enumeration
  // the states remain until Clear.
  if (ok) PopState();
  if (file != rtbase::INVALID_FILE) rtbase::FileClose(file);
  w32::DeleteEnhMetaFile(metafile);
  return ok;
}

void CMetafileReader::GetCounts(DWORD& read, DWORD& ignored, DWORD& errors) const {
  read = Read;
  ignored = Ignored;
  errors = Errors;
}

// Also cleans up after a load that stopped halfway. Current points into the stack and must not
// outlive it.
void CMetafileReader::Clear() {
  delete[] Objects;
  Objects = nullptr;
  ObjectCount = 0;
  vlist::CListElem* e = nullptr;
  while (States.GetFirst(e)) {
    States.Remove();
    delete static_cast<CMetafileState*>(e);
  }
  Current = nullptr;
}

// --- Progress and messages -----------------------------------------------------------------------

void CMetafileReader::SendProgress(qk::UINT message, qk::LPARAM value) {
  if (ProgressWindow) w32::SendMessageW(ProgressWindow, message, 0, value);
}

void CMetafileReader::Report(DWORD high, const char* text) {
  const std::string line(text, strnlen(text, std::size_t(high) + 1));
  if (Messages) Messages->AddString(line.c_str());
  dbgcon::Wr2Str(1, "  ", DWORD(line.size()), line.c_str());
  dbgcon::WrLn();
}

// Counts the error as well, whereas Report only writes the line. Code that calls Report directly
// raises Errors itself.
void CMetafileReader::ReportRecord(DWORD type, const char* text) {
  std::string line = std::string(RecordName(type)) + ": " + text;
  if (line.size() > kMessageHigh) line.resize(kMessageHigh);
  Report(kMessageHigh, line.c_str());
  ++Errors;
}

// --- Objects -------------------------------------------------------------------------------------

void CMetafileReader::AddObject(vi_cnvso::CDrawObject* object) {
  if (object && Target) Target->Append(object);
}

vi_cnvso::CDrawObject* CMetafileReader::NewObject(INT kind) {
  vi_cnvso::CDrawObject* object = vi_cnvso::CreateDrawObject(kind);
  // Without a state the object keeps the attributes it was created with.
  if (!object || !Current) return object;
  if (object->Attributes) Current->Attributes.CopyTo(nullptr, object->Attributes);
  const INT modes = INT(Current->Modes & (kModeBorder | kModeFill));
  // The border and fill bits are used directly as the look, so the two sets of values must agree.
  // An object with neither bit gets an outline, and text does so in every case.
  object->Look = kind == vi_cnvso::kObjectText ? vi_cnvso::kLookOutline : (modes ? modes : vi_cnvso::kLookOutline);
  return object;
}

void CMetafileReader::SizeObjectTable(DWORD count) {
  if (count > kMaxObjectTable) {
    ReportRecord(w32::EMR_HEADER, kInvalidParameter);
    count = kMaxObjectTable;
  }
  // The table only grows, and a smaller count changes nothing. Growing moves it, so no reference
  // to an entry may be held across this call.
  if (count <= ObjectCount) return;
  auto* table = new TMetafileObject[count];
  for (DWORD i = 0; i < count; ++i) EmptyEntry(table[i]);
  // Entries made so far keep their index, and the new ones behind them stay zeroed.
  if (Objects) std::memcpy(static_cast<void*>(table), Objects, sizeof(TMetafileObject) * ObjectCount);
  delete[] Objects;
  Objects = table;
  ObjectCount = count;
}

// --- The state stack -----------------------------------------------------------------------------

void CMetafileReader::StartStates() {
  auto* state = new CMetafileState;
  state->PageOrg = {0, 0};
  PushMetaState(States, state);
  Current = state;
}

void CMetafileReader::SaveState() {
  if (!Current) return;
  auto* state = new CMetafileState;
  // The copy goes on top and becomes the working state. The one below it is the saved state, which
  // later records leave alone until a restore uncovers it.
  Current->CopyTo(*state);
  PushMetaState(States, state);
  Current = state;
}

// A negative number says how many states to go back. At depth 3, -2 pops two and returns to the
// first state; -3 would empty the stack, so during enumeration it is reported and also pops two.
void CMetafileReader::RestoreState(INT relative) {
  const DWORD depth = States.count;
  vlist::CListElem* e = nullptr;
  if (depth == 0 || relative == 0) return;
  if (relative > 0) {
    // The format defines only negative values: nothing is popped.
    Report(kMessageHigh, kStackUnderflow);
    ++Errors;
    return;
  }
  // Negated in 64 bits because the lowest 32-bit number has no positive counterpart.
  std::int64_t pops = -std::int64_t(relative);
  if (Enumerating && pops >= depth) {
    Report(kMessageHigh, kStackUnderflow);
    ++Errors;
    pops = depth - 1;
  }
  for (; pops > 0 && States.GetFirst(e); --pops) {
    States.Remove();
    delete static_cast<CMetafileState*>(e);
  }
  // The former Current has been deleted by the loop and must be replaced by the new top.
  Current = States.GetFirst(e) ? static_cast<CMetafileState*>(e) : nullptr;
}

void CMetafileReader::PopState() {
  vlist::CListElem* e = nullptr;
  const bool empty = !States.GetFirst(e);
  // A state without a successor is the last one. It stays during enumeration, because the record
  // handlers use Current without testing it.
  if (empty || (Enumerating && e->next == nullptr)) {
    Report(kMessageHigh, kStackUnderflow);
    ++Errors;
    return;
  }
  States.Remove();
  delete static_cast<CMetafileState*>(e);
  Current = States.GetFirst(e) ? static_cast<CMetafileState*>(e) : nullptr;
}

// --- Records that change the state ---------------------------------------------------------------

void CMetafileReader::HeaderRecord(const BYTE* record, DWORD size) {
  // A header this short sets up no object table, so later records that create objects are answered
  // as invalid handles.
  if (size < kHeaderEvaluatedSize) return;
  const CRecordFields f(record, size);
  SizeObjectTable(DWORD(f.U32(kHeaderHandlesAt) & 0xFFFF));
  const std::int64_t n = f.U32(kHeaderRecordsAt);
  std::int64_t range, start;
  if (n < 10) {
    range = n + 1;
    start = 1;
  } else {
    // A tenth of the record count, rounded up, is added in front as work already done. With 95
    // records the start is 10 and the range 105; with 5 records they are 1 and 6.
    start = (n + 9) / 10;
    range = n + start;
  }
  SendProgress(kProgressRangeMessage, qk::LPARAM(Clamp32(range)));
  ProgressPosition = INT(start);
}

// The caller has checked index against ObjectCount and made sure of Current; neither is tested
// here.
void CMetafileReader::CreateBrush(DWORD type, DWORD index, DWORD style, DWORD color, DWORD hatch) {
  TMetafileObject& entry = Objects[index];
  entry.Kind = kEntryBrush;
  TMetafileBrush& b = entry.Brush;
  switch (style) {
    case kBrushSolid:
      b.Hollow = 0;
      b.Solid = 1;
      b.Color = color;
      break;
    case kBrushHollow: b.Hollow = 1; break;
    case kBrushHatched:
      b.Hollow = 0;
      b.Solid = 0;
      if (hatch < 6)
        std::memcpy(b.Pattern, kHatchPatterns[hatch], 8);
      else
        ReportRecord(type, kInvalidParameter);
      b.HatchColor = color;
      // The colour between the hatch lines is the background colour in force while the brush is
      // created; the record's own colour goes to the lines.
      Current->Attributes.GetColor(vi_cnvso::kKindPatternBack, b.Color);
      break;
    default: ReportRecord(type, kInvalidParameter); break;
  }
}

void CMetafileReader::SelectStockObject(DWORD type, DWORD number) {
  vi_cnvso::CObjectCommon& a = Current->Attributes;
  switch (number) {
    case w32::WHITE_BRUSH:
    case w32::LTGRAY_BRUSH:
    case w32::GRAY_BRUSH:
    case w32::DKGRAY_BRUSH:
    case w32::BLACK_BRUSH:
      a.SetPaperType(vi_cnvso::kPaperSolid);
      // The table is indexed by the stock number itself, so its order must follow the Windows
      // numbers, white at 0 to black at 4.
      a.SetColor(vi_cnvso::kKindSolidPaper, kStockBrushColors[number]);
      Current->Modes |= kModeFill;
      return;
    // Only the fill is switched off; paper type and colour remain in the attributes.
    case w32::NULL_BRUSH: Current->Modes &= ~kModeFill; return;
    case w32::WHITE_PEN:
    case w32::BLACK_PEN:
      a.SetColor(vi_cnvso::kKindInk, number == w32::WHITE_PEN ? 0xFFFFFF : 0x000000);
      a.PenStyle = kStockPenStyleWord;
      Current->Modes |= kModeBorder;
      return;
    case w32::NULL_PEN:
      a.PenStyle = 0;
      Current->Modes &= ~kModeBorder;
      return;
    case w32::OEM_FIXED_FONT:
    case w32::ANSI_FIXED_FONT:
    case w32::ANSI_VAR_FONT:
    case w32::SYSTEM_FONT:
    case w32::DEVICE_DEFAULT_FONT:
    case w32::SYSTEM_FIXED_FONT:
    case w32::DEFAULT_GUI_FONT:
      // GetFont returns this handle as it is, so stock fonts ignore the mapping. The cleared
      // description no longer speaks of the font selected before.
      Current->Font = w32::GetStockObject(int(number));
      std::memset(static_cast<void*>(&Current->FontInfo), 0, sizeof Current->FontInfo);
      return;
    // Palettes are not used here, so this counts as an ignored record and not as an error.
    case w32::DEFAULT_PALETTE: ++Ignored; return;
    default: ReportRecord(type, kInvalidParameter); return;
  }
}

void CMetafileReader::SelectObject(DWORD type, DWORD index) {
  // Must come before the range test, since stock numbers lie far above any table index: 0x80000005
  // is stock object 5, the null brush.
  if (index >= kStockBase) return SelectStockObject(type, index - kStockBase);
  if (index >= ObjectCount) return ReportRecord(type, kInvalidHandle);
  const TMetafileObject& entry = Objects[index];
  vi_cnvso::CObjectCommon& a = Current->Attributes;
  switch (entry.Kind) {
    case kEntryPen: {
      if (entry.Pen.Style == kPenNull)
        Current->Modes &= ~kModeBorder;
      else
        Current->Modes |= kModeBorder;
      a.SetColor(vi_cnvso::kKindInk, entry.Pen.Color);
      a.SetPenStyle(entry.Pen.Style);
      // A negative ratio of the extents turns lengths; a pen keeps its width.
      const INT w = Current->MapLength(entry.Pen.Width, 0).x;
      a.SetPenWidth(DWORD(w < 0 ? -std::int64_t(w) : w));
      return;
    }
    case kEntryBrush: {
      const TMetafileBrush& b = entry.Brush;
      if (b.Hollow)
        Current->Modes &= ~kModeFill;
      else
        Current->Modes |= kModeFill;
      if (b.Solid == 1) {
        a.SetPaperType(vi_cnvso::kPaperSolid);
        a.SetColor(vi_cnvso::kKindSolidPaper, b.Color);
      } else {
        a.SetPaperType(vi_cnvso::kPaperPattern);
        vgr::TPattern pattern;
        std::memcpy(pattern.Rows, b.Pattern, 8);
        a.SetPattern(pattern);
        a.SetColor(vi_cnvso::kKindPatternBack, b.Color);
        a.SetColor(vi_cnvso::kKindPatternFore, b.HatchColor);
      }
      return;
    }
    case kEntryFont:
      // The description keeps its logical units. FontHandle is null for fonts made by records,
      // which makes GetFont build one to scale.
      Current->FontInfo = entry.Font;
      Current->Font = entry.FontHandle;
      return;
    default: ReportRecord(type, kInvalidParameter); return;
  }
}

// The caller must have checked that the record reaches the end of the face name, because At does
// not test its offset.
void CMetafileReader::MakeFontInfo(const CRecordFields& f, vgr::TFontInfoEx& info) {
  std::memset(static_cast<void*>(&info), 0, sizeof info);
  info.Height = f.I32(kFontAt);
  info.Width = f.I32(kFontAt + 4);
  info.Escapement = f.I32(kFontAt + 8);
  info.Orientation = f.I32(kFontAt + 12);
  info.Weight = f.I32(kFontAt + 16);
  const BYTE* b = f.At(kFontAt + 20);
  info.Italic = b[0], info.Underline = b[1], info.StrikeOut = b[2], info.CharSet = b[3];
  info.OutPrecision = b[4], info.ClipPrecision = b[5], info.Quality = b[6], info.PitchAndFamily = b[7];
  char16_t face[kFontFaceChars] = {};
  // Copied out first, as the record's bytes need not be aligned for 16-bit access. A name that
  // fills all 32 characters has no closing zero, so the count below is bounded as well.
  std::memcpy(face, f.At(kFontFaceAt), sizeof face);
  DWORD chars = 0;
  while (chars < kFontFaceChars && face[chars] != 0) ++chars;
  DWORD bytes = vgr::kFaceNameSize - 1;
  // A failed conversion leaves an empty name, and the last byte is closed in any case.
  if (rtbase::BufWideToAnsi(face, chars, info.FaceName, bytes) == 0) info.FaceName[0] = 0;
  info.FaceName[vgr::kFaceNameSize - 1] = 0;
}

// False means only that the type is not a state record. A record that is too short or holds bad
// values is reported and still counts as handled.
bool CMetafileReader::ProcessStateRecord(DWORD type, const BYTE* record, DWORD size) {
  const CRecordFields f(record, size);
  // The fewest bytes of each record.
  DWORD need = 12;
  switch (type) {
    case kSetWindowExt:
    case kSetWindowOrg:
    case kSetViewportExt:
    case kSetViewportOrg:
    case kMoveTo: need = 16; break;
    case kScaleViewportExt:
    case kScaleWindowExt: need = 24; break;
    case kSaveDC: need = 8; break;
    case kCreatePen: need = 28; break;
    case kCreateBrush: need = 24; break;
    case kCreateFont: need = kFontFaceAt + 2 * kFontFaceChars; break;
    case kExtCreatePen: need = 44; break;
    case kSetMapMode:
    case kSetTextAlign:
    case kSetTextColor:
    case kSetBkColor:
    case kRestoreDC:
    case kSelectObject:
    case kDeleteObject:
    case kSetArcDirection: break;
    default: return false;
  }
  // Everything below reads its fields relying on this test. The sizes include the 8 bytes of type
  // and length, so 12 means a single 32-bit value.
  if (size < need) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  // Save and restore replace Current, and a restore may delete this state, so s must not be used
  // after either call.
  CMetafileState& s = *Current;
  const INT mode = s.MapMode;
  // Windows honours the extent records only in the isotropic and anisotropic modes. In the others
  // they are passed over without a message, or they would spoil the extents set by SetMapMode.
  // Mode 0 is treated like those two.
  const bool extentsApply = mode == 0 || mode >= kMapIsotropic;
  switch (type) {
    case kSetWindowExt:
      if (!extentsApply) break;
      // Refused as a whole, because the point and length conversions divide by both window
      // extents.
      if (f.I32(8) == 0 || f.I32(12) == 0) {
        ReportRecord(type, kInvalidParameter);
        break;
      }
      s.WindowExt = {f.I32(8), f.I32(12)};
      break;
    case kSetViewportExt:
      if (extentsApply) s.ViewportExt = {f.I32(8), f.I32(12)};
      break;
    case kSetWindowOrg: s.WindowOrg = {f.I32(8), f.I32(12)}; break;
    case kSetViewportOrg: s.ViewportOrg = {f.I32(8), f.I32(12)}; break;
    case kSetMapMode: s.SetMapMode(f.I32(8), DpiX, DpiY); break;
    case kScaleViewportExt:
      // Each axis has its numerator first and its denominator after it: 200 with 1 and 2 becomes
      // 100.
      s.ViewportExt = {ScaleExtent(s.ViewportExt.x, f.I32(8), f.I32(12)), ScaleExtent(s.ViewportExt.y, f.I32(16), f.I32(20))};
      break;
    case kScaleWindowExt: {
      // Computed aside so that a refused record changes neither axis. An extent of 1 scaled by 1/2
      // truncates to 0 and is refused.
      const TMetaPoint e{ScaleExtent(s.WindowExt.x, f.I32(8), f.I32(12)), ScaleExtent(s.WindowExt.y, f.I32(16), f.I32(20))};
      if (e.x == 0 || e.y == 0)
        ReportRecord(type, kInvalidParameter);
      else
        s.WindowExt = e;
      break;
    }
    // The position is kept already converted, so a later change of the mapping does not shift it.
    case kMoveTo: s.MoveTo(s.MapPoint(f.I32(8), f.I32(12))); break;
    case kSetTextAlign: s.TextAlign = f.U32(8); break;
    case kSetTextColor: s.Attributes.SetColor(vi_cnvso::kKindText, f.U32(8)); break;
    case kSetBkColor: {
      // The paper type is put back afterwards, so that a new background colour cannot turn a solid
      // paper into a pattern.
      const DWORD paper = s.Attributes.GetPaperType();
      s.Attributes.SetColor(vi_cnvso::kKindPatternBack, f.U32(8));
      s.Attributes.SetPaperType(paper);
      break;
    }
    case kSetArcDirection: s.ArcDirection = f.U32(8); break;
    case kSaveDC: SaveState(); break;
    case kRestoreDC: RestoreState(f.I32(8)); break;
    case kSelectObject: SelectObject(type, f.U32(8)); break;
    case kDeleteObject:
      // Selecting copies an object's values into the state, so deleting a selected object leaves
      // the state intact. An index outside the table is passed over silently.
      if (f.U32(8) < ObjectCount) EmptyEntry(Objects[f.U32(8)]);
      break;
    case kCreatePen:
    case kExtCreatePen: {
      const DWORD index = f.U32(8);
      if (index >= ObjectCount) {
        ReportRecord(type, kInvalidHandle);
        break;
      }
      TMetafileObject& entry = Objects[index];
      const bool ext = type == kExtCreatePen;
      // The extended record carries four more fields ahead of the style, and a brush style before
      // the colour, hence the two sets of offsets.
      const DWORD style = f.U32(ext ? 28 : 12);
      entry.Kind = kEntryPen;
      // A style above kMaxPenStyle falls back to 0 instead of being refused.
      entry.Pen.Style = style <= kMaxPenStyle ? style : 0;
      entry.Pen.Width = f.I32(ext ? 32 : 16);
      entry.Pen.Color = f.U32(ext ? 40 : 24);
      break;
    }
    case kCreateBrush:
      if (f.U32(8) >= ObjectCount) {
        ReportRecord(type, kInvalidHandle);
        break;
      }
      CreateBrush(type, f.U32(8), f.U32(12), f.U32(16), f.U32(20));
      break;
    case kCreateFont: {
      const DWORD index = f.U32(8);
      if (index >= ObjectCount) {
        ReportRecord(type, kInvalidHandle);
        break;
      }
      TMetafileObject& entry = Objects[index];
      entry.Kind = kEntryFont;
      MakeFontInfo(f, entry.Font);
      // The slot may have held another object before; a leftover handle would make GetFont ignore
      // the new description.
      entry.FontHandle = nullptr;
      break;
    }
    default: break;
  }
  return true;
}

}  // namespace vi_cnvsi
