// The cell storage of a table document: up to 64 layers of 8192 rows by
// 256 columns held sparsely, each layer as a sorted row index over 128
// blocks of 64 rows whose data areas hold the stored cells (element
// records) back to back. Everything that reads or writes cells goes
// through the storage's current position and its current item; the
// storage is stored as chunk "t008".
//
// Ownership: the storage owns its layers, blocks, style list, font list and
// number list; the view, the layer list and the frame list are the view's.
// The saved positions (Push, TBakElem) hold addresses and never leave
// memory. Threads: the owning view's; no locks. Errors: positioning answers
// FALSE (out-of-range layers, rows and columns change nothing); OpenDoc
// answers FALSE for a damaged chunk and empties the layer that failed;
// SaveDoc answers FALSE at the first stream error.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dv_grid/gr_dta.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "dv_grid/styles.h"
#include "dv_grid/undo.h"
#include "views/view.h"
#include "views/vstream.h"

namespace sw_dlg {
class CBMemoryStream;
}
namespace sw_expr {
class CTableExprEngine;
}

namespace sw_dta {

inline constexpr std::int32_t kMaxRow = 8191;
inline constexpr std::int32_t kMaxCol = 255;
inline constexpr std::int32_t kBlockRows = 64;
inline constexpr std::int32_t kBlocks = 128;
inline constexpr std::int32_t kLayerRecords = 65;  // 0 is a scratch layer
inline constexpr std::uint32_t kElemHeader = 10;
inline constexpr std::uint32_t kSpareBytes = 16;  // behind every data area, 0xFF
inline constexpr std::uint32_t kAreaStep = 1024;
inline constexpr std::int32_t kIndexStep = 128;
inline constexpr std::uint32_t kUndoLimit = 16000000;

// The change events a storage sends its view.
inline constexpr std::uint32_t kEventKindData = 4096;
inline constexpr std::uint32_t kEventCellWritten = 4000;
inline constexpr std::uint32_t kEventValueChanged = 4001;

// Versions of the cell data: texts of 0x10000000 up to 0x10030013 are
// UTF-16 without a mark per cell; entries of 0x100 and below are 6 bytes.
inline constexpr std::uint32_t kWideFirst = 0x10000000;
inline constexpr std::uint32_t kWideLast = 0x10030013;
inline constexpr std::uint32_t kShortEntryVersion = 0x100;

#pragma pack(push, 1)
struct TRowIndexEntry {
  std::uint16_t row;
  std::uint32_t offset;  // of the row's first element in its block
  std::int16_t lastCol;  // -1: no element
};
#pragma pack(pop)
static_assert(sizeof(TRowIndexEntry) == 8);

struct TRowBlock {
  std::uint8_t* data;  // capacity + 16 bytes, or null
  std::uint32_t used;
  std::uint32_t capacity;
};

struct TLayer {
  std::int32_t curRow;
  std::int32_t curCol;
  std::int32_t curBlock;
  TRowIndexEntry* rowIndex;  // null until LayerInit
  std::int32_t indexPos;     // the current row's entry or its insertion place
  std::int32_t lastIndex;
  std::int32_t lastRow;
  std::int32_t indexCapacity;
  std::uint32_t dataOffset;
  std::uint8_t* dataPtr;
  TRowBlock blocks[kBlocks];
};

// A saved position (Push2/Pop2).
struct TBakElem {
  std::int32_t layer;
  std::int32_t row;
  std::int32_t col;
  std::int32_t block;
  std::int32_t indexPos;
  std::uint32_t dataOffset;
  std::uint8_t* dataPtr;
};

// SeriesFill flags.
enum : std::uint32_t {
  sfAlongRows = 1u << 0,
  sfArithmetic = 1u << 1,
  sfGeometric = 1u << 2,
  sfDate = 1u << 3,
  sfTime = 1u << 4,
  sfCopy = 1u << 5,
  sfDays = 1u << 6,
  sfMonths = 1u << 7,
  sfYears = 1u << 8,
  sfWeeks = 1u << 9,
  sfHours = 1u << 10,
  sfMinutes = 1u << 11,
  sfSeconds = 1u << 12,
  sfForward = 1u << 15,
};
inline constexpr std::uint32_t kSeriesDefault = sfAlongRows | sfArithmetic | sfForward;  // 0x8003
// FillArea directions and modes.
enum : std::uint32_t { fdRight = 1, fdLeft = 2, fdDown = 3, fdUp = 4 };
enum : std::uint32_t { fmWhole = 0, fmValues = 1, fmFormats = 2 };
inline constexpr std::uint32_t kEventSheetExtent = 2150;

// Positions in row-major order: equal, before, after.
bool EQ(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
bool LT(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
bool GT(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);

// Where the array formula that a cell's exprRef names has its anchor cell;
// FALSE for a reference the engine does not know. The formula engine sets
// it on the storage it works with.
using TArrayAnchor = std::function<bool(std::uint32_t ref, std::int32_t& layer, std::int32_t& row, std::int32_t& col)>;

// Completes the justification bits of an item of the type: left for a
// text, right for other values above 1 when no horizontal bit is set; top
// when no vertical bit is set and the type is above 1.
// Run-once module initialiser (the base modules, then the formula engine).
void Init_();

void SetDefaultJustify(std::uint32_t type, std::uint32_t* justify);

class CDataTable : public gr_dta::CDataGraph {
 public:
  CDataTable();
  ~CDataTable() override;

  // The view receives the change events (null: none); at most 8192 rows
  // and 256 columns.
  void Init(view::CEventHandler* view, std::int32_t rows, std::int32_t cols);
  void Done() override;
  void Clear() override;
  // A copy of another storage's layers, position, version and styles (not
  // its fonts and number formats, which the caller copies).
  void CopyData(gr_dta::CAbstractData& source) override;
  void LayerInit(std::int32_t layer);
  void LayerDone(std::int32_t layer);

  // Positioning.
  bool SeekLayer(std::int32_t layer) override;
  bool SeekRow(std::int32_t row) override;
  bool SeekCol(std::int32_t col) override;
  bool SeekElem(std::int32_t row, std::int32_t col) override;
  bool SeekLayerElem(std::int32_t layer, std::int32_t row, std::int32_t col) override;
  bool NextRow() override;
  bool PrevRow() override;
  bool NextCol() override;
  bool PrevCol() override;
  virtual bool SeekFirstRow();
  virtual bool SeekNextRow();
  virtual bool SeekFirstCol();
  virtual bool SkipCol();
  virtual bool SeekDataCol();
  virtual bool SeekPrevCol();
  bool EmptyRow();
  std::int32_t GetActualLayer() override { return curLayer; }
  std::int32_t GetActualRow() override { return layers[curLayer].curRow; }
  std::int32_t GetActualCol() override { return layers[curLayer].curCol; }
  void Push();
  void Pop();
  void Push2(TBakElem& record);
  void Pop2(const TBakElem& record);

  // One cell.
  void InitItem() override;
  bool GetElem() override;
  // FALSE when type 0 is written where no cell is, or for a type that is
  // never stored.
  bool PutElem() override;
  bool MakeElem(std::int32_t row, std::int32_t col);
  bool ReadCol(std::int32_t col);
  bool ReadElem(std::int32_t row, std::int32_t col);
  bool ReadLayerElem(std::int32_t layer, std::int32_t row, std::int32_t col);
  void ClearData();
  void ClearFormat();
  bool ClearElem();
  void InsertRowElem(std::int32_t row);
  void RecalcRow(std::int32_t delta);
  void ResizeDataArea(std::uint32_t n);
  bool ResizeElem(bool recalc, std::int32_t& counter);
  bool InsertElem(bool recalc, std::int32_t& counter);
  void SetUndoItem();

  // Private parts.
  std::uint32_t GetPrivateLen(std::uint32_t flags, std::uint32_t style);
  static std::uint32_t GetPrivateLen2(std::uint32_t flags);
  void SetPrivate();

  // Queries; the position stays.
  bool DataEmpty() override;
  std::int32_t GetFirstRow() { return 0; }
  std::int32_t GetLastRow();
  std::int32_t GetFirstCol();
  std::int32_t GetLastCol();
  std::int32_t GetLastPrintCol();
  // The last row holding a cell that prints (a value, or a format that
  // paints), -1 when none.
  std::int32_t GetLastPrintRow();
  bool IsPrintFormat(const gr_dta::TItem& item);
  std::int32_t GetLastColArea(std::int32_t from, std::int32_t to);
  std::int32_t GetLastColArea2(std::int32_t from, std::int32_t to);
  std::int32_t GetNoEmptyRowsInArea(std::int32_t from, std::int32_t to);
  void SetLastCol();
  std::uint32_t GetElemType() override;
  std::uint32_t GetElemLen() override;

  // Tells the view that a cell was written (while sendWriteEvents is set)
  // and, when its value changed, that too.
  void SendEvent();

  // Chunk "t008". SaveDoc converts the texts to ANSI first; OpenDoc reads
  // after the identifier and converts at once.
  virtual void ConvertToANSI();
  std::uint32_t DocSize();
  bool SaveDoc(vstream::CStream& s);
  bool OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version);

  // Structural edits of the current layer (structure.cpp). Rows and
  // columns 0-based, except MoveArea's rows (1-based). The position is left
  // wherever the last step put it; a caller that needs it saves it (Push2).
  // The font counts follow every stored cell: cells that leave the storage
  // release their font, cells that are written take one.
  // Without lockProtects a locked cell counts as free; array members still
  // protect.
  bool DeleteAbleInArea(std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols,
                        bool lockProtects = true);
  bool IsRO(std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols, bool lockProtects = true);
  // what: bit 0 the values (reported by SendEvent), bit 1 the formats.
  void ClearArea(std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols, std::uint32_t what);
  void DecFontArea(std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow, std::int32_t lastCol);
  void MoveItem(std::int32_t sourceRow, std::int32_t sourceCol, std::int32_t targetRow, std::int32_t targetCol,
                bool keepFormat);
  void MoveArea(std::int32_t sourceRow, std::int32_t sourceCol, std::int32_t nRows, std::int32_t nCols,
                std::int32_t targetRow, std::int32_t targetCol, bool keepFormat);
  void MoveStrip(std::int32_t targetBlock, std::int32_t sourceBlock, std::uint32_t targetOffset,
                 std::uint32_t sourceOffset, std::int32_t count);
  void DeleteLineSeries(std::int32_t first, std::int32_t count);
  void InsertLineSeries(std::int32_t first, std::int32_t count);
  void DeleteColumnSeries(std::int32_t first, std::int32_t count);
  void InsertColumnSeries(std::int32_t first, std::int32_t count);
  // In the current row.
  void ShiftRowLeft(std::int32_t col, std::int32_t count);
  void ShiftRowRight(std::int32_t col, std::int32_t count);
  // In one column.
  void ShiftColUp(std::int32_t first, std::int32_t count, std::int32_t col);
  void ShiftColDown(std::int32_t first, std::int32_t count, std::int32_t col);
  void IncLastCol(std::int32_t firstCol, std::int32_t delta);

  // Undo and redo (undo.cpp): a ring of 100 groups, one a user action,
  // all of their memory from the undo budget (undoLimit bytes). The engine
  // argument is the view's formula engine or null (no formulas saved);
  // Undo and Redo need it. Everything does nothing while undo is disabled.
  // A refused block empties the ring and tells the user (UndoBreak).
  void UndoInit();
  void UndoDone();
  void UndoStart(std::int32_t layer, std::int32_t cursorRow, std::int32_t cursorCol, std::int32_t firstRow,
                 std::int32_t firstCol, std::int32_t lastRow, std::int32_t lastCol, std::uint32_t kind,
                 std::uint32_t subKind, sw_expr::CTableExprEngine* engine);
  void UndoFinish();
  // which 0: the cell just read (undoItem); otherwise the current style.
  void AppendElem(std::uint8_t which, sw_expr::CTableExprEngine* engine);
  void AppendElem1(sw_expr::CTableExprEngine* engine);
  void AppendElem2(sw_expr::CTableExprEngine* engine);
  bool MakeUndoElem(std::uint32_t kind, std::uint32_t subKind, TUndoElem*& head, TUndoElem*& out);
  bool PutUndoElem1(std::uint32_t kind, std::uint32_t subKind, TUndoElem* e, gr_dta::TItem source,
                    sw_expr::CTableExprEngine* engine);
  bool PutUndoElem2(std::uint32_t kind, std::uint32_t subKind, TUndoElem* e, sw_expr::CTableExprEngine* engine);
  bool UndoEmpty() const;
  bool RedoEmpty() const;
  void Undo(sw_expr::CTableExprEngine* engine);
  void Redo(sw_expr::CTableExprEngine* engine);
  void UndoRestore(sw_expr::CTableExprEngine* engine);
  void UndoBreak();
  void UndoPop();
  void ClearUndoBuffer();
  void ClearUndoElem(TUndoRoot& group);
  void ClearUndoList(TUndoElem*& head);
  bool UndoFont(std::int32_t layer, std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow,
                std::int32_t lastCol, TFontList*& out);
  void RedoFont(std::int32_t layer, std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow,
                std::int32_t lastCol, TFontList* list);
  // The serial numbers of the groups, by which a view keeps things of its
  // own beside a group (the frames a paste brought): the group Undo would
  // restore next and the one Redo would (0 for none), and whether a group
  // is still kept in the ring, done or undone.
  std::uint32_t UndoSerial() const;
  std::uint32_t RedoSerial() const;
  bool UndoSerialKept(std::uint32_t serial) const;

  // Fills (fill.cpp). SeriesFill works on the current layer, records undo
  // kind 21 and beeps over an array formula; FillArea (layer 0: the
  // current one) records nothing, its caller does. Flags, directions and
  // modes as the fill constants below.
  void SeriesFill(std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow, std::int32_t lastCol,
                  std::uint32_t flags, double step, double finalValue, sw_expr::CTableExprEngine* engine);
  void FillArea(std::int32_t layer, std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow,
                std::int32_t lastCol, std::uint32_t direction, std::uint8_t copy, std::uint32_t mode, double step,
                sw_expr::CTableExprEngine* engine);

  // The number of layers in use: the layer list's, or 1 without one.
  std::int32_t LayerCount() const;

  view::CEventHandler* view = nullptr;
  std::uint8_t sendWriteEvents = 1;
  std::uint32_t version = 0x00030020;
  std::uint8_t ansiText = 1;
  CStyleList* styleList = nullptr;
  TLayer layers[kLayerRecords] = {};
  CLayerList* layerList = nullptr;
  void* frameList = nullptr;
  std::int32_t curLayer = 1;
  std::int32_t fontAsRead = -1;
  TBakElem savedPos = {};
  std::uint32_t undoLimit = kUndoLimit;
  gr_dta::TItem undoItem;
  TArrayAnchor arrayAnchor;
  std::uint8_t undoOpen = 0;
  std::uint8_t undoEnabled = 0;
  std::int32_t undoTop = 0;
  std::int32_t undoBottom = 0;
  std::uint32_t undoSerial = 0;
  gr_dta::CHeap* undoHeap = nullptr;
  TUndoRoot undoRing[kUndoGroups];

 private:
  // Rows of the current layer from `from` on: those below dropEnd go, the
  // others move by delta (rows passing the last row go too).
  void RenumberRows(std::int32_t from, std::int32_t dropEnd, std::int32_t delta);
  // count bytes into the block's data area at offset, which grows as
  // MoveStrip grows it.
  void StripInto(std::int32_t block, std::uint32_t offset, const std::uint8_t* source, std::uint32_t count);
  // In the current row: the offset of its first element at col or right of
  // it (the row's end when none); its bytes from .. to removed; the stored
  // columns from offset on, those at minCol or more, moved by delta.
  std::uint32_t RowOffsetOfCol(std::int32_t col);
  void CutRowBytes(std::uint32_t from, std::uint32_t to);
  void ShiftStoredCols(std::uint32_t from, std::int32_t minCol, std::int32_t delta);
  // The stored cells of the current layer inside the rectangle, row by row.
  struct TCellPos {
    std::int32_t row, col;
  };
  void CellsIn(std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow, std::int32_t lastCol,
               std::vector<TCellPos>& out);
  // Undo's area data (undo.cpp): the stored bytes of a rectangle row by
  // row, or of whole rows, into the top group; and back.
  bool SaveCellArea(TUndoRoot& g, sw_expr::CTableExprEngine* engine, std::int32_t r1, std::int32_t c1,
                    std::int32_t r2, std::int32_t c2);
  bool SaveRows(TUndoRoot& g, sw_expr::CTableExprEngine* engine, std::int32_t r1, std::int32_t r2);
  void PutArea(TUndoRoot& g, sw_expr::CTableExprEngine* engine, std::int32_t r1, std::int32_t c1, std::int32_t r2,
               std::int32_t c2);
  // The stored cells of the rectangle removed, their fonts released.
  void DropArea(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2);
  // Stored cells (bytes of one row) inserted at their column; their fonts
  // mapped through the list and counted.
  void InsertRowBytes(std::int32_t row, const std::uint8_t* bytes, std::uint32_t n, const TFontList* fonts);
  void SendUndoEvent(std::uint32_t code, const TUndoRoot* g = nullptr);
  // A new font list, number list and style list, layer 1 current.
  void Start(std::int32_t rows, std::int32_t cols);
  TLayer& Cur() { return layers[curLayer]; }
  TRowBlock& CurBlock() { return Cur().blocks[Cur().curBlock]; }
  // Texts held as UTF-16 without a mark: a table of such a version that
  // has not been converted yet.
  bool WideByVersion() const;
  bool WideText(std::uint8_t attrib) const;
  // The stored length of the element at offset of the current block; 0
  // outside the used bytes or for a type that is never stored.
  std::uint32_t ElemLenAt(std::uint32_t offset);
  // Whether an element of the current row starts at offset.
  bool RowElemAt(std::uint32_t offset);
  std::int32_t ColAt(std::uint32_t offset);
  // The element at offset into out (the format block resolved through its
  // style); the font it counts in.
  std::int32_t Decode(std::uint32_t offset, gr_dta::TItem& out);
  bool HasEntry();
  bool WriteElem(bool exists, bool recalc, std::int32_t& counter);
  void SetPtr();
  void Reset(std::int32_t layer);
  std::int32_t EffectiveFont();
  std::int32_t StoredFont(std::uint32_t offset);
};

}  // namespace sw_dta
