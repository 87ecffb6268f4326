// The data-source side of the sheet DataView (dv_leaf::CSheetDataView):
// the callbacks through which a sheet reads its tables, columns and cells
// and hands edits back. A data source derives from it and answers them;
// rows and columns count from 1.
//
// The sheet's own operations (SetData, ShowTable, UpdateTable, InsertRow,
// DeleteRow, HideCellEditor) belong to the sheet DataView itself and join
// this class when it is built.
//
// Threads: the GUI thread. Errors: FALSE where a table, column or row does
// not exist.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace view {
class CView;
}

namespace dv_leaf {

using qk::DWORD;

// What DS_GetTableInfo tells of one table.
struct TSheetTableInfo {
  DWORD Handle = 0;
  std::int32_t ParentNode = -1;  // -1: at the top of the tree
  const char* NodeText = nullptr;
  void* Icon = nullptr;
  void* OpenIcon = nullptr;
  void* UserData = nullptr;
  std::int32_t NodeValue1 = -1;
  std::int32_t NodeValue2 = -1;
  DWORD Options = 0;
  DWORD Value = 0;
  std::int32_t Last = 0;
};

// What DS_GetColumnInfo tells of one column (the minimum width is left as
// the sheet preset it).
struct TSheetColumnInfo {
  DWORD WidthMode = 0;
  DWORD Flags = 0;
  std::int32_t MinWidth = 0;
  std::int32_t Width = 0;
  DWORD Alignment = 0;
  DWORD TitleAlignment = 0;
  DWORD LongestText = 0;
  std::int32_t X = 0, Y = 0;
  void* UserData = nullptr;
  std::int32_t Index = -1;
};

class CSheetDataView {
 public:
  virtual ~CSheetDataView() = default;
  virtual void Done() {}
  virtual bool DS_GetTableInfo(DWORD index, DWORD titleHigh, char* title, TSheetTableInfo& info) = 0;
  virtual bool DS_GetColumnInfo(DWORD column, DWORD table, DWORD titleHigh, char* title, TSheetColumnInfo& info) = 0;
  virtual DWORD DS_ReadRowsCount(DWORD table) = 0;
  virtual bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                 std::int32_t& index) = 0;
  virtual bool DS_InsertRowNumber(DWORD table, DWORD row) = 0;
  virtual bool DS_DeleteRowNumber(DWORD table, DWORD row) = 0;
  // A new editor view for the cell (owned by the caller until
  // DS_DoneCellEditor closes it).
  virtual bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) = 0;
  // Ends or keeps the edit: the callback closes the editor (its Done) and
  // sets it to null when the edit is over; an editor left stays open.
  virtual void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool cancel) = 0;
};

}  // namespace dv_leaf
