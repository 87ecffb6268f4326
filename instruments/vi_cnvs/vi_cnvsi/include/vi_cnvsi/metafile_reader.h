// The metafile reader of the drawing editor's import: one ".emf", ".wmf"
// or placeable ".apm" file turned into drawing objects. The device layer
// makes every kind an enhanced metafile (w32::SetWinMetaFileBits for the
// Windows ones) and enumerates its records; the reader replays them
// against a drawing state of its own (CMetafileState: mapping, origins and
// extents, current position, text alignment, arc direction, the selected
// pen, brush and font as the attributes of new objects), keeps the
// metafile's object table of pens, brushes and fonts and a stack of saved
// states, and appends one drawing object for each drawing record to the
// caller's list, in record order. It counts the records read, ignored and
// faulty, reports each ignored or faulty record as a line of the message
// list and the debug trace, and drives a progress bar in a window.
//
// A metafile is outside input: every offset and count of a record is
// checked against the record's size before it is used, the object table
// holds at most 65,535 entries, the coordinate conversions compute in 64
// bits, clamp to the 32-bit range and never divide by zero. A faulty
// record is reported, counted and skipped; nothing stops the conversion.
//
// Ownership: the reader owns its object table and its states; the objects
// belong to the target list as soon as they are appended (they stay valid
// after the reader is gone). Clear releases the table and the states; the
// owner calls it before freeing the reader. Fonts of the framework are
// never released by the reader (the text objects own theirs).
// Threads: the GUI thread; the progress messages are sent synchronously
// to a window of the same thread.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"

namespace vcont {
class CListBox;
}

namespace vi_cnvsi {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CRecordFields;

// The progress messages to the progress window: the status text (a
// pointer to a terminated CP1250 text as the last parameter), the range
// and the position.
inline constexpr qk::UINT kProgressTextMessage = 2048;
inline constexpr qk::UINT kProgressRangeMessage = 2049;
inline constexpr qk::UINT kProgressPositionMessage = 2050;

// The placeable header before a Windows metafile.
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr DWORD kPlaceableHeaderSize = 22;
// The frame of a Windows metafile without a placeable header.
inline constexpr INT kPlainWmfFrame = 200;
// The object table's entries at most (the format's 16-bit indices).
inline constexpr DWORD kMaxObjectTable = 65535;
// Messages and record names are cut to this highest index.
inline constexpr DWORD kMessageHigh = 255;
inline constexpr DWORD kRecordNameHigh = 79;
// The record types of the name table: 0 .. kRecordTypes - 1.
inline constexpr DWORD kRecordTypes = 121;
// Texts of a record take at most this many bytes.
inline constexpr DWORD kTextBytes = 256;

// Mapping modes (the published numbers).
inline constexpr INT kMapText = 1;
inline constexpr INT kMapLowMetric = 2;
inline constexpr INT kMapHighMetric = 3;
inline constexpr INT kMapLowEnglish = 4;
inline constexpr INT kMapHighEnglish = 5;
inline constexpr INT kMapTwips = 6;
inline constexpr INT kMapIsotropic = 7;
inline constexpr INT kMapAnisotropic = 8;

// Mode bits of a state: the border is drawn, the interior is filled.
inline constexpr DWORD kModeBorder = 1;
inline constexpr DWORD kModeFill = 2;

// Kinds of object table entries.
inline constexpr DWORD kEntryEmpty = 0;
inline constexpr DWORD kEntryPen = 1;
inline constexpr DWORD kEntryBrush = 2;
inline constexpr DWORD kEntryFont = 6;

// Pen styles: 0 .. 5 are kept (5 the null pen); any other becomes 0.
inline constexpr DWORD kPenNull = 5;
inline constexpr DWORD kMaxPenStyle = 5;
// The line style word the stock pens write directly.
inline constexpr DWORD kStockPenStyleWord = 0xFFFF;

// The texts of the import.
extern const char* const kLoadingText;     // "Načítání metafile..."
extern const char* const kProcessingText;  // "Probíhá zpracování..."
extern const char* const kStackUnderflow;  // "Chyba v metafile: podtečení zásobníku DC"
extern const char* const kInvalidHandle;   // "Neplatný handle"
extern const char* const kInvalidParameter;  // "Neplatný parametr"
extern const char* const kIgnoredPrefix;   // "Ignorováno: "

// The name of a record type from the table ("EMR_HEADER" ...); "" for type
// 69, 0 and every type beyond the table.
const char* RecordName(DWORD type);

// One entry of the object table (an emptied entry is all zero).
struct TMetafilePen {
  DWORD Color = 0;
  DWORD Style = 0;
  INT Width = 0;  // logical units
};
struct TMetafileBrush {
  DWORD Solid = 0;       // 1 solid, 0 hatched
  DWORD Color = 0;       // the solid colour, or a hatched brush's background at creation
  DWORD HatchColor = 0;
  BYTE Pattern[8] = {};  // one byte a row, top row first
  BYTE Hollow = 0;
};
struct TMetafileObject {
  DWORD Kind = kEntryEmpty;
  TMetafilePen Pen;
  TMetafileBrush Brush;
  vgr::TFontInfoEx Font{};
  vgr::HFONT FontHandle = nullptr;  // always null after creation
};

// A coordinate pair of the state.
struct TMetaPoint {
  INT x = 0;
  INT y = 0;
};

class CMetafileState : public vlist::CListElem {
 public:
  INT MapMode = kMapText;
  vgr::TFontInfoEx FontInfo{};
  vgr::HFONT Font = nullptr;  // a selected stock font; null: a font from FontInfo
  TMetaPoint WindowOrg;
  TMetaPoint WindowExt{1, 1};
  TMetaPoint ViewportOrg;
  TMetaPoint ViewportExt{1, 1};
  TMetaPoint PageOrg;
  TMetaPoint Position;  // in drawing coordinates (already converted)
  DWORD TextAlign = 0;
  DWORD ArcDirection = 1;  // 1 counterclockwise, 2 clockwise
  vi_cnvso::CObjectCommon Attributes;
  DWORD Modes = kModeBorder;

  // The font description of the framework's default font, every attribute
  // record made.
  CMetafileState();
  virtual ~CMetafileState();

  // The metric and English modes set the window extent to their unit and
  // the viewport extent to the display's (dpiX, -dpiY); the others store
  // the mode only.
  void SetMapMode(INT mode, INT dpiX, INT dpiY);
  // Logical to drawing coordinates (see the opening comment of the
  // source): in 64 bits, the results held to the 32-bit range.
  TMetaPoint MapPoint(INT x, INT y) const;
  TMetaPoint MapLength(INT x, INT y) const;
  void MoveTo(const TMetaPoint& p) { Position = p; }
  // A stock font when one is selected, else a font made from the
  // description through the length conversion (a reference the caller
  // owns).
  vgr::HFONT GetFont() const;
  // Every field into target (the attributes copied).
  void CopyTo(CMetafileState& target) const;
};

class CMetafileReader {
 public:
  vlist::CBList* Target = nullptr;     // of vi_cnvso::CDrawObject
  vcont::CListBox* Messages = nullptr;
  w32::HWND ProgressWindow = nullptr;
  vcom::CRect Frame;
  INT ProgressPosition = 0;
  TMetafileObject* Objects = nullptr;
  DWORD ObjectCount = 0;
  vlist::CList States;                 // the first element is the top
  CMetafileState* Current = nullptr;
  BYTE Enumerating = 0;
  DWORD Read = 0;
  DWORD Ignored = 0;
  DWORD Errors = 0;
  // The display's resolution, taken by Load.
  INT DpiX = 96;
  INT DpiY = 96;

  CMetafileReader() = default;
  CMetafileReader(const CMetafileReader&) = delete;
  CMetafileReader& operator=(const CMetafileReader&) = delete;
  ~CMetafileReader() { Clear(); }

  // Loads and converts the file (name up to its highest index); TRUE when
  // every record was enumerated. FALSE for a missing, empty or unreadable
  // file and for data that are no metafile: nothing is appended then.
  bool Load(vlist::CBList* target, vcont::CListBox* messages, DWORD high, const char* fileName, w32::HWND progress);
  void GetCounts(DWORD& read, DWORD& ignored, DWORD& errors) const;
  void GetFrame(vcom::CRect& frame) const { frame = Frame; }
  void Clear();

  // --- For the records ---
  // One record as the enumeration hands it; 1 always.
  int ProcessRecord(const w32::ENHMETARECORD* record);
  void Report(DWORD high, const char* text);
  // "<record name>: <text>", one error more.
  void ReportRecord(DWORD type, const char* text);
  void AddObject(vi_cnvso::CDrawObject* object);
  // An object of the kind with the current attributes and look; null for
  // a kind without class.
  vi_cnvso::CDrawObject* NewObject(INT kind);
  // Grows the table to count entries (at most kMaxObjectTable).
  void SizeObjectTable(DWORD count);
  // The first state: pushed and current, page origin (0, 0).
  void StartStates();
  void SaveState();
  void RestoreState(INT relative);
  void PopState();
  void SendProgress(qk::UINT message, qk::LPARAM value);

 private:
  // The records that change the state or the object table; false for a
  // type that is none of them.
  bool ProcessStateRecord(DWORD type, const BYTE* record, DWORD size);
  // The records that make objects; false for a type that is none of them.
  bool ProcessDrawingRecord(DWORD type, const BYTE* record, DWORD size);
  void SelectObject(DWORD type, DWORD index);
  void SelectStockObject(DWORD type, DWORD number);
  void CreateBrush(DWORD type, DWORD index, DWORD style, DWORD color, DWORD hatch);
  // The font description of the logical font of an EXTCREATEFONTINDIRECTW
  // record (its face name turned into the ANSI code page).
  static void MakeFontInfo(const CRecordFields& f, vgr::TFontInfoEx& info);
  void HeaderRecord(const BYTE* record, DWORD size);
  // Drawing records (metafile_records.cpp).
  void Figure(DWORD type, INT kind, const TMetaPoint* points, DWORD count, bool fromPosition);
  bool PolyPoints(DWORD type, const BYTE* record, DWORD size, bool wide16);
  bool PolyPoly(DWORD type, const BYTE* record, DWORD size, bool wide16);
  bool PolyDraw(DWORD type, const BYTE* record, DWORD size, bool wide16);
  bool BoxRecord(DWORD type, const BYTE* record, DWORD size);
  bool ArcRecord(DWORD type, const BYTE* record, DWORD size);
  bool AngleArc(DWORD type, const BYTE* record, DWORD size);
  bool TextRecord(DWORD type, const BYTE* record, DWORD size, DWORD at, bool wide);
  bool PolyText(DWORD type, const BYTE* record, DWORD size, bool wide);
};

}  // namespace vi_cnvsi
