// The cell record through which every part of the table engine reads and
// writes one cell (gr_dta::TItem), the cell type codes and their
// predicates, copying values and formats between items, and the abstract
// tabular data source gr_dta::CAbstractData with its dense in-memory
// implementation gr_dta::CDataGraph.
//
// TItem and TItemBorder are packed records at fixed offsets that live only
// in memory: files get their fields one by one. Ownership: a data source
// owns its font list, number list and cells. Threads: the owning view's.
// Errors: positioning and reading answer FALSE and leave an empty item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dv_grid/fonts.h"
#include "dv_grid/numbers.h"
#include "views/vstream.h"

namespace gr_dta {

// Cell type codes.
enum : std::uint8_t {
  ctEmpty = 0,
  ctFormat = 1,
  ctNumber = 2,
  ctText = 3,
  ctLogical = 4,
  ctFormulaNumber = 8,
  ctFormulaLogical = 9,
  ctFormulaText = 10,
  ctArrayNumber = 11,
  ctArrayError = 15,
};
// attrib bits.
enum : std::uint8_t {
  caArrayMember = 0x01,
  caWideText = 0x20,
  caHidden = 0x40,
  caLocked = 0x80,
};
// privateParts bits, and the style mask bits that override them.
enum : std::uint8_t {
  ppFont = 0x01,
  ppJustify = 0x02,
  ppBorders = 0x04,
  ppPattern = 0x08,
  ppPaper = 0x10,
  ppTextColor = 0x20,
  ppNumberFormat = 0x40,
  ppFormatWord = 0x80,
};
inline constexpr std::uint32_t kTextHigh = 255;

#pragma pack(push, 1)
struct TItemBorder {
  std::uint8_t flags;  // bit 0: double line
  std::int8_t width;
  std::uint32_t color;
  std::uint32_t style;
  std::uint32_t third;  // carried, not interpreted
};
static_assert(sizeof(TItemBorder) == 14);

// Top, bottom, left, right.
struct TBorder {
  TItemBorder side[4];
};

struct TPaper {
  std::uint32_t styleWord1;  // from the style only
  std::uint32_t paperColor;
  std::uint32_t patternColor;
  std::uint8_t pattern[8];
  std::uint16_t styleWord2[2];  // from the style only
};
static_assert(sizeof(TPaper) == 24);

struct TItem {
  std::int16_t row;
  std::int16_t col;
  std::uint8_t type;
  std::uint16_t style;
  std::uint8_t attrib;
  std::uint8_t privateParts;
  std::uint8_t reserved;
  // The format block: bytes 37 to 130 of a style.
  std::uint16_t font;
  std::uint16_t formatWord;
  std::uint32_t justify;
  TBorder borders;
  TPaper paper;
  std::uint32_t textColor;
  std::uint16_t numberFormat;
  std::uint32_t exprRef;
  std::uint8_t value[256];
  std::uint8_t textEnd;
  std::uint8_t stylePaints;
};
#pragma pack(pop)
static_assert(sizeof(TItem) == 366);
static_assert(offsetof(TItem, font) == 10 && offsetof(TItem, borders) == 18 && offsetof(TItem, paper) == 74);
static_assert(offsetof(TItem, textColor) == 98 && offsetof(TItem, numberFormat) == 102);
static_assert(offsetof(TItem, exprRef) == 104 && offsetof(TItem, value) == 108 && offsetof(TItem, stylePaints) == 365);
inline constexpr std::size_t kFormatBlockOffset = 10;
inline constexpr std::size_t kFormatBlockSize = 94;

// Predicates on the low byte of a type code.
bool IsNumeric(std::uint32_t type);
bool IsString(std::uint32_t type);
bool IsLogical(std::uint32_t type);
bool IsExpression(std::uint32_t type);

// The value area by type.
double ItemReal(const TItem& item);
void SetItemReal(TItem& item, double v);
// The text (length byte, characters, terminator), cut to 255 characters.
void SetItemText(TItem& item, const char* text);
const char* ItemText(const TItem& item);
std::uint32_t ItemCode(const TItem& item);
void SetItemCode(TItem& item, std::uint32_t code);

// An empty item at no position.
void ClearItem(TItem& item);
void CopyValue(TItem source, TItem* destination);
void CopyFormat(TItem source, TItem* destination);
void ClearItemBorder(TItemBorder* border);
// The four sides in their stored form, 14 bytes each, field by field.
void WriteBorder(vstream::CStream& s, const TBorder& border);
void ReadBorder(vstream::CStream& s, TBorder& border);
// Whether b differs in value from a: type and value only.
bool ValueDiffers(const TItem& a, const TItem& b);

std::int32_t DMYtoDate(std::int32_t day, std::int32_t month, std::int32_t year);
void TimeToHMS(std::int32_t time, std::int32_t& hours, std::int32_t& minutes, std::int32_t& seconds);
std::int32_t HMStoTime(std::int32_t hours, std::int32_t minutes, std::int32_t seconds);

class CAbstractData {
 public:
  CAbstractData();
  virtual ~CAbstractData();
  CAbstractData(const CAbstractData&) = delete;
  CAbstractData& operator=(const CAbstractData&) = delete;

  // Stores the dimensions and makes a new font list and number list.
  void Init(std::int32_t rows, std::int32_t cols);

  virtual void Done();
  virtual void InitItem() {}
  virtual bool DataEmpty() { return true; }
  virtual bool DataChanged();
  virtual bool SeekLayer(std::int32_t) { return true; }
  virtual bool SeekRow(std::int32_t) { return false; }
  virtual bool SeekCol(std::int32_t) { return false; }
  virtual bool SeekLayerElem(std::int32_t, std::int32_t, std::int32_t) { return false; }
  virtual bool SeekElem(std::int32_t, std::int32_t) { return false; }
  virtual bool NextCol() { return false; }
  virtual bool NextRow() { return false; }
  virtual bool PrevCol() { return false; }
  virtual bool PrevRow() { return false; }
  virtual bool GetElem() { return false; }
  virtual bool PutElem() { return false; }
  virtual std::int32_t GetActualLayer() { return 0; }
  virtual std::int32_t GetActualCol() { return 0; }
  virtual std::int32_t GetActualRow() { return 0; }
  virtual std::uint32_t GetElemType() { return 0; }
  virtual std::uint32_t GetElemLen() { return 0; }
  virtual void Clear();
  virtual void CopyData(CAbstractData&) {}

  TItem readItem;
  TItem item;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  CFontList* fontList = nullptr;
  CNumberList* numberList = nullptr;
};

// A dense grid of rows x cols cells of 9 bytes (a type byte and 8 value
// bytes) with a heap for texts. No layers; formula results are kept as
// plain numbers and texts.
class CDataGraph : public CAbstractData {
 public:
  CDataGraph() = default;
  ~CDataGraph() override;

  // The cells are cleared (type 0).
  void Init(std::int32_t rows, std::int32_t cols);

  void Done() override;
  void InitItem() override {}
  bool DataEmpty() override { return rows == 0; }
  bool SeekRow(std::int32_t row) override;
  bool SeekCol(std::int32_t col) override;
  bool SeekElem(std::int32_t row, std::int32_t col) override;
  bool NextCol() override;
  bool NextRow() override;
  bool PrevCol() override;
  bool PrevRow() override;
  // FALSE (an empty item) for a text whose offset lies outside the used heap.
  bool GetElem() override;
  bool PutElem() override;
  std::int32_t GetActualCol() override { return curCol; }
  std::int32_t GetActualRow() override { return curRow; }
  std::uint32_t GetElemType() override { return item.type; }
  std::uint32_t GetElemLen() override { return 0; }
  void Clear() override;
  void CopyData(CAbstractData&) override {}

  static constexpr std::uint32_t kCellBytes = 9;
  static constexpr std::uint32_t kHeapStep = 32768;

  std::int32_t curRow = 0;
  std::int32_t curCol = 0;
  std::uint8_t* curCell = nullptr;
  std::uint8_t* cells = nullptr;
  std::uint8_t* textHeap = nullptr;
  std::uint32_t heapSize = kHeapStep;
  std::uint32_t reserved = 0;
  std::uint32_t heapUsed = 0;

 private:
  void Release();
};

}  // namespace gr_dta
