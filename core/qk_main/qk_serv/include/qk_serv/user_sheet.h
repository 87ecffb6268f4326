// The user list editor: the sheet's data source over the user list (names,
// full names and levels; the password is never shown) and the editor pane
// with its four buttons (insert row, delete row, import, export).
//
// Ownership: the sheet and the editor show a storage they do not own; the
// editor owns its children. Threads: the GUI thread; every change of the
// list holds the lock they are given (null: none), the lock ValidateUser
// takes. Errors: a level that is not a decimal number keeps the cell's
// editor open; a text longer than a stored field keeps (127 characters)
// is refused with a beep, never cut.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qk_serv/sheet_callbacks.h"
#include "qk_serv/user_data.h"
#include "views/vcont.h"
#include "w32/sync.h"

namespace qk_serv {

// The one table of the user sheet and its columns.
inline constexpr DWORD kUserTable = 1;
enum : DWORD { ucName = 1, ucFullName = 2, ucLevel = 3 };
// Text of a new entry.
inline constexpr const char* kNewUserName = "new_user";

// The child views a window or pane made; the views framework leaves their
// memory to the creator, so they are deleted after the owner's Done.
class COwnedViews {
 public:
  template <class T>
  T* Add(view::CNodeView* owner, T* view) {
    views_.emplace_back(view);
    owner->Register(view);
    return view;
  }
  void Clear() { views_.clear(); }

 private:
  std::vector<std::unique_ptr<view::CView>> views_;
};

class CUserDataSheet : public dv_leaf::CSheetDataView {
 public:
  CUserDataStorage* Storage = nullptr;  // not owned
  w32::CRITICAL_SECTION* Lock = nullptr;

  void Init(CUserDataStorage* storage, w32::CRITICAL_SECTION* lock);

  bool DS_GetTableInfo(DWORD index, DWORD titleHigh, char* title, dv_leaf::TSheetTableInfo& info) override;
  bool DS_GetColumnInfo(DWORD column, DWORD table, DWORD titleHigh, char* title,
                        dv_leaf::TSheetColumnInfo& info) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, std::int32_t& index) override;
  bool DS_InsertRowNumber(DWORD table, DWORD row) override;
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool cancel) override;
};

class CUserDataEditor : public view::CDBNodeView {
 public:
  char Path[kUserPathHigh + 1] = {};  // the last import or export
  CUserDataSheet Sheet;
  CUserDataStorage* Storage = nullptr;  // not owned
  w32::CRITICAL_SECTION* Lock = nullptr;
  bool CompactButtons = false;  // set by the owner before Init
  COwnedViews Views;

  CUserDataEditor();
  void Init(const vcore::TRect& rect, CUserDataStorage* storage, w32::CRITICAL_SECTION* lock = nullptr);
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;

  // The import and export commands (also reached through ReceiveEvent).
  void Import();
  void Export();
};

}  // namespace qk_serv
