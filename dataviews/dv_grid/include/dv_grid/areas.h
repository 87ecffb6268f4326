// Places of the table: the cell rectangle TTableArea and its operations,
// the list of selected areas CTableAreaList (chunk "t029"), column and cell
// names (A to IV, A1, $B$12) with their parsers, and the words of logical
// values CLogicalValue (chunk "t004").
//
// Rows are 0 to 8191 inside and 1 to 8192 in names; columns 0 (A) to 255
// (IV). Texts are bounded strings (highest index, characters), CP1250.
// Ownership: the list owns its elements. Threads: the owning view's. Errors:
// FALSE results; a chunk that does not read leaves the object as it was.
#pragma once

#include <cstdint>

#include "utilkit/list.h"
#include "views/vstream.h"

namespace sw_dlg {

class CBMemoryStream;

inline constexpr std::int32_t kAreaUndefined = 0x7FFFFFFF;
inline constexpr std::int32_t kMaxRows = 8192;
inline constexpr std::int32_t kMaxColumns = 256;

// In memory column first; the file stores rows first.
struct TTableArea {
  std::int32_t firstCol = kAreaUndefined;
  std::int32_t firstRow = kAreaUndefined;
  std::int32_t lastCol = kAreaUndefined;
  std::int32_t lastRow = kAreaUndefined;
  std::int32_t colSpan = 0;
  std::int32_t rowSpan = 0;
};

void InitTArea(TTableArea& a);
// FALSE for an undefined area and for a single cell.
bool IsTArea(const TTableArea& a);
void MakeTArea(TTableArea& a, std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2);
// Intersects row1..row2 x col1..col2 with the in/out rectangle; TRUE when
// something is left.
bool AndArea(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2, std::int32_t& firstRow,
             std::int32_t& firstCol, std::int32_t& lastRow, std::int32_t& lastCol);
bool AndTArea(const TTableArea& a, TTableArea& b);
bool InArea(std::int32_t a, std::int32_t b, std::int32_t a1, std::int32_t b1, std::int32_t a2, std::int32_t b2);
// The last column (row) itself lies outside.
bool IsHInside(const TTableArea& a, std::int32_t col);
bool IsVInside(const TTableArea& a, std::int32_t row);

class CTableAreaListElem : public vlist::CBListElem {
 public:
  std::uint8_t header = 0;  // not stored
  TTableArea area;
};

// The selection: the first area is the one being selected now.
class CTableAreaList : public vlist::CBList {
 public:
  CTableAreaList() = default;
  ~CTableAreaList() override;

  void AddArea(const TTableArea& a);
  void MkFirstArea(const TTableArea& a);
  void SetFirstArea(const TTableArea& a);
  void SetFirstArea2(const TTableArea& a);
  void SetFirstHeader(std::uint8_t flag);
  void DeleteFirstArea();
  bool GetFirstArea(TTableArea& a) const;
  void OrArea(TTableArea& a) const;
  bool IsAnyAndWidthFirstArea() const;
  std::uint32_t CellsInArea() const;
  bool InArea(std::int32_t row, std::int32_t col) const;
  bool RowInArea(std::int32_t row) const;
  bool ColInArea(std::int32_t col) const;
  bool GetRowArea(std::int32_t row, CTableAreaListElem*& out) const;
  bool GetColArea(std::int32_t col, CTableAreaListElem*& out) const;
  bool SubArea(const TTableArea& a) const;
  bool GetRowInterval(std::int32_t row, std::int32_t& firstCol, std::int32_t& lastCol) const;
  void IncArea(std::int32_t rowOffset, std::int32_t colOffset);
  void Reduce();
  void CopyList(const CTableAreaList* other);
  void Clear();

  std::uint32_t DocSize() const;
  bool SaveDoc(vstream::CStream& s) const;
  // After the identifier; FALSE (the list unchanged) for a damaged chunk:
  // a count beyond the chunk's end, or an area off the sheet or reversed.
  bool OpenDoc(CBMemoryStream& s, std::uint32_t version);

 private:
  CTableAreaListElem* Head() const { return static_cast<CTableAreaListElem*>(first); }
  static CTableAreaListElem* Next(const CTableAreaListElem* e) { return static_cast<CTableAreaListElem*>(e->next); }
  void AppendArea(const TTableArea& a);
};

// Column names: a blank and the letter for 0 to 25, two letters for 26 to
// 255, two blanks above.
void GetColName(std::int32_t col, char (&name)[3]);
// One or two characters (one is given a leading blank); no checks.
std::int32_t GetColNumber(const char* name);
bool GetColNumber2(std::uint32_t high, const char* text, std::int32_t& col);
void GetItemName(std::int32_t row, std::int32_t col, char (&name)[13]);
// Column letters of col mod 256, the row mod 8192 (0 written 8192), "$"
// before absolute parts: A1, $B12, C$7, $IV$8192.
void GetItemName2(std::int32_t row, std::int32_t col, bool rowAbsolute, bool colAbsolute, char (&name)[13]);
// A cell reference; no bounds on the row, columns up to ZZ.
bool IsTableItem2(std::uint32_t high, const char* text, std::int32_t& row, std::int32_t& col, bool& rowAbsolute,
                  bool& colAbsolute);
// The same without trimming and without "$" reported; rows 1 to 8192,
// columns 0 to 255.
bool IsTableItem(std::uint32_t high, const char* text, std::int32_t unused1, std::int32_t unused2, std::int32_t& row,
                 std::int32_t& col);
// CP1250 to ASCII without diacritics.
void ToASCII(std::uint32_t high, const char* text, char (&out)[256]);

inline constexpr std::uint32_t kLogicalCustom = 4;

class CLogicalValue {
 public:
  CLogicalValue();
  void Init();
  bool IsLogicalItem(std::uint32_t high, const char* text, bool& value) const;
  void GetLogicalString(bool value, std::uint32_t high, char* out) const;
  // Sets the custom words (format 4) and their capitals.
  void SetCustom(const char* trueText, const char* falseText);

  std::uint32_t DocSize() const;
  bool SaveDoc(vstream::CStream& s) const;
  // After the identifier; FALSE (the object unchanged) for a damaged chunk
  // or a format above 4.
  bool OpenDoc(CBMemoryStream& s, std::uint32_t version);

  std::uint32_t format = 0;
  char trueText[81] = {};
  char falseText[81] = {};
  char trueUpper[81] = {};
  char falseUpper[81] = {};
};

}  // namespace sw_dlg
