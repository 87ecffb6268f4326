// The document model of the HTML DataView: the compiled paragraph text
// with its escape sequences, and the records the compiler files in the
// viewer's trees and lists (paragraphs, embedded objects, lines, floats,
// links, named places, image maps, back-list entries).
//
// The compiled text is one byte buffer: CP1250 characters 0x20 to 0xFF
// (0x20 is the only place a wrapped line may break), 0x0A line ends inside
// preformatted paragraphs, and escape sequences: 0x1B, a code byte and the
// code's little-endian operands, escLen[code] bytes in all. Readers never
// trust it: a sequence that would end past its paragraph's End or past the
// text's length, or a code above 9, ends the walk (WalkItem).
//
// Font operands and the Font fields of the records are numbers in the
// viewer's font table (CFontTable in viewer.h), never pointers.
//
// Ownership: records are made with utilkit::StorageNew and released by
// their trees and lists (a tree calls Done first, a list calls nothing). A
// paragraph owns its objects and lines; an object owns its DataView unless
// it is a copy (OwnsView), and a map owns its areas.
//
// Threads: the GUI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "dv_markup/urls.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "utilkit/rect.h"

namespace vdata {
class CDataView;
}

namespace dv_markupb {

// --- The compiled text -----------------------------------------------------------------------
inline constexpr std::uint8_t kESC = 0x1B;
inline constexpr std::uint8_t kBlank = 0x20;
inline constexpr std::uint8_t kLineEnd = 0x0A;

// Escape codes.
enum : std::uint8_t {
  escLineBreak = 0,    // a paragraph opened by a line break; no effect
  escFont = 1,         // u32 font number: the following text's font
  escListMark = 2,     // the current x becomes the list mark
  escListColumn = 3,   // u32 width: the text goes on at mark + width
  escLinkStart = 4,    // u32 serial number of the link
  escLinkEnd = 5,
  escObject = 6,       // u32 object key (low 16 bits KeyLow, high 16 KeyHigh)
  escNoBreakSpace = 7, // a blank that never breaks
  escRule = 8,         // u16 height, u16 width, u8 flags
  escColor = 9,        // u32 colour 0x00BBGGRR or kNoColor
};
inline constexpr std::uint32_t kEscCodeCount = 10;
inline constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

// The whole length of each sequence, 0x1B included, by code.
using TESCSize = std::array<std::uint32_t, kEscCodeCount>;
extern const TESCSize escLen;

// Rule flags (the third operand of code 8).
enum : std::uint8_t {
  rfPixels = 1u << 0,  // the width is in pixels, else per cent of the line
  rfShaded = 1u << 1,
  rfRight = 1u << 5,
  rfCenter = 1u << 6,
  rfLeft = 1u << 7,
};

// Alignment sets of paragraphs (and the float bits of objects).
enum : std::uint32_t { alLeft = 1u << 1, alCenter = 1u << 2, alRight = 1u << 3 };

// Little-endian operands.
std::uint32_t ReadU32(const std::uint8_t* p);
std::uint16_t ReadU16(const std::uint8_t* p);
void WriteU32(std::uint8_t* p, std::uint32_t v);
void WriteU16(std::uint8_t* p, std::uint16_t v);

// One item of a paragraph's text.
enum : std::uint32_t { tiEnd = 0, tiEscape = 1, tiBlank = 2, tiLineEnd = 3, tiWord = 4 };
struct TTextItem {
  std::uint32_t Kind = tiEnd;
  std::uint32_t Offset = 0;  // of the item's first byte
  std::uint32_t Length = 0;  // bytes (a sequence: its escLen)
  std::uint8_t Code = 0;     // of an escape sequence
};
// The item at offset of the text [0, textLength) within a paragraph ending
// at end: every reader walks paragraphs through it, continuing at Offset +
// Length. tiEnd at end, and for a sequence that is cut off or has an
// unknown code.
TTextItem WalkItem(const std::uint8_t* text, std::uint32_t textLength, std::uint32_t offset, std::uint32_t end);
// The last byte of the run of bytes above 0x20 starting at p, at most count
// bytes long; p itself when its byte is 0x20 or below.
const std::uint8_t* ScanWord(const std::uint8_t* p, std::uint32_t count);

// --- Records -----------------------------------------------------------------------------------
// A paragraph, object or line place: x, width, height and a spare field
// (GetParagraphMaximalDimensions fills the first and the third).
struct TPlace {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t W = 0;
  std::int32_t H = 0;
};

// A tree element ordered by the key (KeyHigh << 16) + KeyLow, unsigned.
class CPositionTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  virtual void Copy(CPositionTreeElem* other);
  std::uint32_t Key() const { return (KeyHigh << 16) + KeyLow; }

  std::uint32_t KeyLow = 0;
  std::uint32_t KeyHigh = 0;
};

// Paragraph flags.
enum : std::uint32_t {
  pfNested = 1u << 0,        // placed relative to Parent
  pfBlock = 1u << 2,         // no text lines: its height is OffsetY
  pfPreformatted = 1u << 3,  // lines end at 0x0A only
  pfSpaceAbove = 1u << 4,    // kSpaceAbove pixels before the first line
  pfNarrowed = 1u << 5,      // the width is kLevelIndent pixels less
  pfWraps = 1u << 6,         // wraps at the view's width
  pfHanging = 1u << 7,       // the first line starts at indent 0
  pfBreak = 1u << 8,         // clears floats or adds space before it
  pfBesideFloats = 1u << 9,  // starts beside floating objects (layout)
};
// Clear sets of break paragraphs.
enum : std::uint32_t { clLeft = 1u << 3, clRight = 1u << 4 };
// The font number of the framework's default font.
inline constexpr std::uint32_t kDefaultFontNumber = 0;
inline constexpr std::int32_t kNotPlaced = 0x7FFFFFFF;

class CParagraphTreeElem : public CPositionTreeElem {
 public:
  void Done() override;
  void Copy(CPositionTreeElem* other) override;

  std::uint32_t Flags = pfSpaceAbove | pfWraps;
  std::uint32_t Clear = 0;
  std::int32_t X = 0;
  std::int32_t OffsetX = 0;
  std::int32_t Y = kNotPlaced;
  std::int32_t OffsetY = 0;
  std::int32_t Width = 0;
  std::uint32_t Align = alLeft;
  std::uint32_t Font = kDefaultFontNumber;
  std::uint32_t Color = 0;
  std::uint32_t Start = 0;
  std::uint32_t End = 0;
  std::int32_t Level = 0;
  std::int32_t Indent = 0;
  std::int32_t SpacePoints = 0;
  vtree::CAVLTree Objects;  // CDataViewTreeElem by serial number
  vlist::CList Lines;       // CLineListElem
  CParagraphTreeElem* Parent = nullptr;
};

// Object alignment bits.
enum : std::uint32_t {
  oaFloatLeft = 1u << 1,
  oaFloatRight = 1u << 3,
  oaTop = 1u << 4,
  oaMiddle = 1u << 5,          // centred on the line's text
  oaBaselineMiddle = 1u << 6,  // centred on the baseline
  oaBottom = 1u << 7,          // bottom on the baseline
};
enum : std::uint32_t { mfUsesMap = 1u << 0 };
// The placeholder box of an object without a DataView.
inline constexpr std::int32_t kPlaceholderW = 80;
inline constexpr std::int32_t kPlaceholderH = 25;
inline constexpr std::uint32_t kMapNameHigh = 255;

class CAnchorTreeElem;

class CDataViewTreeElem : public CPositionTreeElem {
 public:
  CDataViewTreeElem() { Box.Init(0, 0, kPlaceholderW, kPlaceholderH); }
  // Ends the DataView it owns and a map name still pending.
  void Done() override;
  // Copies every field; the copy refers to the same DataView but does not
  // own it, and has its own copy of a pending map name.
  void Copy(CPositionTreeElem* other) override;

  std::uint32_t MapFlags = 0;
  std::uint32_t ObjAlign = 0;
  TStr79_ Alt{};
  vcom::CRect Box;
  std::int32_t HSpace = 0;
  std::int32_t VSpace = 0;
  std::int32_t ObjWidth = 0;
  std::int32_t ObjHeight = 0;
  std::int32_t Border = 0;
  vdata::CDataView* View = nullptr;
  bool OwnsView = true;
  CAnchorTreeElem* LinkAnchor = nullptr;
  vcom::CRect Placement;
  std::uint8_t MapNamePending = 0;
  // While MapNamePending: a kMapNameHigh + 1 character buffer of the
  // storage service; afterwards the CMapLabelTreeElem or null.
  void* Map = nullptr;
  TStr255_ Src{};
};

inline constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;

class CLineListElem : public vlist::CListElem {
 public:
  std::uint32_t Start = kNoOffset;
  std::uint32_t End = kNoOffset;
  std::uint32_t Font = kDefaultFontNumber;
  std::int32_t X = 0;
  std::int32_t Baseline = 0;
  std::int32_t Descent = 0;
  std::int32_t Ascent = 0;
  std::int32_t LineWidth = 0;
};

class CFlowListElem : public vlist::CBListElem {
 public:
  std::uint32_t Offset = 0;
  std::int32_t Top = 0;
  std::int32_t Bottom = 0;
  std::int32_t FloatWidth = 0;
  std::uint32_t FloatAlign = 0;
  std::uint8_t Placed = 0;
  std::uint8_t CarriedOver = 0;
  CDataViewTreeElem* Element = nullptr;
  std::uint8_t AtLineTop = 0;
};

struct CAnchorLabelTreeElem;

class CAnchorTreeElem : public vtree::CAVLTreeElem {
 public:
  // As a key: the link whose range [From, To] holds this From.
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  virtual void Copy(CAnchorTreeElem* other);

  std::uint32_t From = kNoOffset;
  std::uint32_t To = kNoOffset;
  CAnchorLabelTreeElem* Target = nullptr;
};

struct CAnchorLabelTreeElem : public vtree::CAVLTreeElem {
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  virtual void Copy(CAnchorLabelTreeElem* other);

  std::uint8_t IsTarget = 0;
  std::uint8_t Visited = 0;
  std::uint8_t Pressed = 0;
  TStr255_ URL{};
  std::uint32_t LabelOffset = kNoOffset;
};

class CAreaListElem : public vlist::CListElem {
 public:
  TStr255_ Href{};
  TStr79_ AreaAlt{};
  vcom::CRect AreaRect;
};

struct CMapLabelTreeElem : public vtree::CAVLTreeElem {
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  // Frees the areas.
  void Done() override;
  // Replaces the areas by copies of the other's.
  virtual void Copy(CMapLabelTreeElem* other);

  TStr255_ MapName{};
  vlist::CList Areas;  // CAreaListElem
};

class CBackListElem : public vlist::CListElem {
 public:
  std::uint32_t TopOffset = kNoOffset;
  std::int32_t TopDelta = 0;
  TStr255_ EntryURL{};
  TStr255_ EntryTitle{};
};

// Run-once start of the module (the framework's vdata and vgr).
void Init_();

}  // namespace dv_markupb

// The empty module of the library: its run-once guard only.
namespace dv_markupc {
void Init_();
}  // namespace dv_markupc
