// The user list editor: a sheet DataView over the user list (names, full
// names and levels; the password is never shown) and the editor pane that
// holds it in a data container above its four buttons (insert row, delete
// row, import, export).
//
// Ownership: the sheet and the editor show a storage they do not own; the
// editor owns its children and its sheet. Threads: the GUI thread; every
// change of the list holds the lock they are given (null: none), the lock
// ValidateUser takes. Errors: an edit whose level is not a decimal number,
// or whose text is longer than a stored field keeps (127 characters, with a
// beep), is refused by DS_CheckCellEditorData: the sheet then closes the
// cell's editor as a discard and nothing is stored or cut.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dv_leaf/sheet.h"
#include "qk_serv/user_data.h"
#include "views/vcont.h"
#include "views/vdata.h"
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

  // The sheet over the rectangle with the column header and the row
  // numbers and no caption; its table is read when the editor has put it
  // in its container (SetData, ShowTable).
  void Init(const vcore::TRect& rect, CUserDataStorage* storage, w32::CRITICAL_SECTION* lock);

  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_InsertRowNumber(DWORD table, DWORD row) override;
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  // Refuses a level that is not a decimal number on a stored user's row and
  // a name or full name longer than a stored field keeps (with a beep).
  bool DS_CheckCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor) override;
  // Stores the edit unless discarded (or refused by the check), then
  // closes and deletes the editor.
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override;
};

class CUserDataEditor : public view::CDBNodeView {
 public:
  char Path[kUserPathHigh + 1] = {};  // the last import or export
  CUserDataSheet Sheet;
  vdata::CDataContainer* Container = nullptr;  // among Views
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
