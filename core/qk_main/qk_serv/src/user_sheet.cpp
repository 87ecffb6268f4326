// The user sheet's data source and the user list editor.
#include "qk_serv/user_sheet.h"

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_serv/busy_window.h"
#include "qk_serv/user_manager.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "views/vwin.h"

namespace qk_serv {

namespace {

// The sheet: the column header and the row numbers, no caption.
constexpr DWORD kUserSheetOptions = dv_leaf::soColumnHeader | dv_leaf::soRowNumbers;
// The table as the sheet shows it: row numbers, column titles, cell and
// row selection, fitted to the sheet's width; rows of a fixed depth.
constexpr DWORD kUserTableFlags = dv_leaf::tfRowNumbers | dv_leaf::tfColumnTitles | dv_leaf::tfCellSelect |
                                  dv_leaf::tfRowSelect | dv_leaf::tfFitToWidth;
constexpr std::int32_t kUserTableRowDepth = 10;
constexpr DWORD kUserColumnWidthMode = dv_leaf::wmUser;
struct TUserColumn {
  const char* Title;
  std::int32_t Width;
  DWORD LongestText;
};
const TUserColumn kUserColumns[] = {
    {"Jméno"_cz, 100, kUserFieldHigh},
    {"Celé jméno uživatele"_cz, 220, kUserFieldHigh},
    {"UID", 80, 10},
};
constexpr DWORD kUserColumnCount = sizeof kUserColumns / sizeof kUserColumns[0];
constexpr const char* kNewUserLevelText = "100";

// Editor pane geometry.
constexpr std::int32_t kUserSheetTop = 4, kUserButtonsBelow = 34, kUserButtonsFromBottom = 26;
constexpr std::int32_t kCompactButtonSize = 22, kNormalButtonWidth = 125, kEditorButtonHeight = 22;

bool ParseUserLevel(const std::string& text, DWORD& level) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  level = DWORD(v);
  return true;
}

void SetUserField(char* field, const std::string& text) {
  AssignUserText(kUserFieldHigh, field, text.c_str());
}

// The text of a cell editor (an edit box; anything else reads as empty).
std::string EditorText(view::CView* editor) {
  auto* box = dynamic_cast<vcont::CEditBox*>(editor);
  return box != nullptr ? box->Text() : std::string();
}

bool UserColumn(DWORD column) { return column >= 1 && column <= kUserColumnCount; }

void CloseUserCellEditor(view::CView*& editor) {
  if (editor == nullptr) return;
  editor->Done();
  delete editor;
  editor = nullptr;
}

// Made by a function of its own: clang 14 fails on the code-page literal
// inside a lambda that initialises a static.
vdlg::CMaskListElem MakeUserFileMasks() {
  vdlg::CMaskListElem m;
  std::strcpy(m.Mask, "*.log");
  std::strcpy(m.Comment, "Soubory s daty o uživatelích [*.log]"_cz);
  return m;
}

vdlg::CMaskListElem* UserFileMasks() {
  static vdlg::CMaskListElem masks = MakeUserFileMasks();
  return &masks;
}

}  // namespace

// --- Sheet ----------------------------------------------------------------------------------------

void CUserDataSheet::Init(const vcore::TRect& rect, CUserDataStorage* storage, w32::CRITICAL_SECTION* lock) {
  Storage = storage;
  Lock = lock;
  dv_leaf::CSheetDataView::Init(rect, kUserSheetOptions, 0, "");
}

bool CUserDataSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId,
                                     char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font,
                                     DWORD& textColour, DWORD& reserved, DWORD& tableFlags, DWORD& rowMode,
                                     std::int32_t& rowDepth) {
  // The base gives the answers of "no table" and "no item attributes".
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kUserTable) return false;
  handle = kUserTable;
  tableFlags = kUserTableFlags;
  rowMode = dv_leaf::rmStandard;
  rowDepth = kUserTableRowDepth;
  return true;
}

bool CUserDataSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                      DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                      DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                      vgr::HFONT& font, DWORD& colour) {
  if (table != kUserTable || !UserColumn(index)) return false;
  const TUserColumn& c = kUserColumns[index - 1];
  // The minimum width stays as the sheet preset it.
  widthMode = kUserColumnWidthMode;
  contentFlags = 0;
  userWidth = c.Width;
  textJustify = iconJustify = 0;
  maxChars = c.LongestText;
  iconSize = {};
  font = nullptr;
  colour = dv_leaf::kDefaultColour;
  if (title != nullptr) AssignUserText(high, title, c.Title);
  (void)width;
  return true;
}

DWORD CUserDataSheet::DS_ReadRowsCount(DWORD table) {
  if (table != kUserTable || Storage == nullptr) return 0;
  return Storage->List.count + 1;  // the last row is the row for a new user
}

bool CUserDataSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                       DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  if (table != kUserTable || Storage == nullptr) return false;
  CUserListElem* u = Storage->EntryAt(row);
  if (u == nullptr) return false;
  std::string value;
  switch (column) {
    case ucName: value = u->Name; break;
    case ucFullName: value = u->FullName; break;
    case ucLevel: value = std::to_string(u->Level); break;
    default: return false;  // the password is never shown
  }
  AssignUserText(high, text, value.c_str());
  return true;
}

bool CUserDataSheet::DS_InsertRowNumber(DWORD table, DWORD row) {
  if (table != kUserTable || Storage == nullptr) return false;
  CUserListLock hold(Lock);
  CUserListElem* before = Storage->EntryAt(row);
  if (before == nullptr) return false;
  Storage->List.Locate(before);
  Storage->List.Insert(NewUserEntry(kNewUserName, "", "", kNewUserLevel));
  return true;
}

bool CUserDataSheet::DS_DeleteRowNumber(DWORD table, DWORD row) {
  if (table != kUserTable || Storage == nullptr) return false;
  CUserListLock hold(Lock);
  CUserListElem* u = Storage->EntryAt(row);
  if (u == nullptr) return false;
  Storage->List.Locate(u);
  Storage->List.Remove();
  rtbase::StorageFree(u);
  return true;
}

bool CUserDataSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (table != kUserTable || Storage == nullptr || !UserColumn(column)) return false;
  std::string text;
  {
    CUserListLock hold(Lock);
    if (CUserListElem* u = Storage->EntryAt(row)) {
      text = column == ucName ? u->Name : column == ucFullName ? u->FullName : std::to_string(u->Level);
    } else {
      text = column == ucName ? kNewUserName : column == ucFullName ? "" : kNewUserLevelText;
    }
  }
  auto* box = new vcont::CEditBox;
  box->Init(vcore::TRect{}, kUserFieldHigh, text.c_str());
  editor = box;
  return true;
}

bool CUserDataSheet::DS_CheckCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor) {
  if (table != kUserTable || Storage == nullptr || !UserColumn(column)) return false;
  const std::string text = EditorText(editor);
  if (column != ucLevel && text.size() > kUserTextMax) {
    vwin::MessageBeep();  // the stored field could not keep it
    return false;
  }
  if (column != ucLevel) return true;
  CUserListLock hold(Lock);
  DWORD level = 0;
  // A stored user's level must be a number; the new-user row takes the default.
  return Storage->EntryAt(row) == nullptr || ParseUserLevel(text, level);
}

void CUserDataSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  // A caller that skipped the check still stores nothing it would refuse.
  if (discard || !DS_CheckCellEditorData(table, row, column, editor)) {
    CloseUserCellEditor(editor);
    return;
  }
  const std::string text = EditorText(editor);
  bool added = false;
  {
    CUserListLock hold(Lock);
    if (CUserListElem* u = Storage->EntryAt(row)) {
      if (column == ucLevel) {
        ParseUserLevel(text, u->Level);
      } else {
        SetUserField(column == ucName ? u->Name : u->FullName, text);
      }
    } else if (!text.empty()) {
      CUserListElem* entry = NewUserEntry(kNewUserName, "", "", kNewUserLevel);
      if (column == ucLevel) {
        DWORD level = kNewUserLevel;
        if (ParseUserLevel(text, level)) entry->Level = level;
      } else {
        SetUserField(column == ucName ? entry->Name : entry->FullName, text);
      }
      Storage->List.Append(entry);
      added = true;
    }
  }
  CloseUserCellEditor(editor);
  if (added) UpdateTable(kUserTable);
}

// --- Editor pane --------------------------------------------------------------------------------------

CUserDataEditor::CUserDataEditor() { DefaultUserFilePath(kUserPathHigh, Path); }

void CUserDataEditor::Init(const vcore::TRect& rect, CUserDataStorage* storage, w32::CRITICAL_SECTION* lock) {
  view::CNodeView::Init(rect);
  Storage = storage;
  Lock = lock;
  // The sheet fills the pane above the buttons, in a data container that
  // places its column header and row numbers.
  const vcore::TRect sheetRect{0, kUserSheetTop, rect.w, rect.h - kUserButtonsBelow};
  Sheet.Init(sheetRect, storage, lock);
  auto* container = new vdata::CDataContainer;
  container->Init(sheetRect, &Sheet);
  Container = Views.Add(this, container);
  Sheet.SetData();
  Sheet.ShowTable(kUserTable);
  const std::int32_t y = rect.h - kUserButtonsFromBottom;
  if (UserInsertRowIcon == nullptr) InitModuleIcons();
  struct TEditorButton {
    const char* Text;
    DWORD Command;
    vgr::TIcon Icon;
    std::int32_t CompactX, NormalX;
  };
  const TEditorButton buttons[] = {
      {"Vložit řádek"_cz, cmInsertUserRow, UserInsertRowIcon, 4, 4},
      {"Odstranit řádek"_cz, cmDeleteUserRow, UserDeleteRowIcon, 51, 133},
      {"Dovézt ze souboru"_cz, cmImportUsers, vstock::siconOpen, rect.w - 73, rect.w - 258},
      {"Vyvézt do souboru"_cz, cmExportUsers, vstock::siconSave, rect.w - 26, rect.w - 129},
  };
  for (const TEditorButton& b : buttons) {
    auto* button = new vcont::CIconButton;
    const vcore::TRect r{CompactButtons ? b.CompactX : b.NormalX, y, CompactButtons ? kCompactButtonSize : kNormalButtonWidth,
                         kEditorButtonHeight};
    button->Init(r, b.Icon, nullptr, CompactButtons ? nullptr : b.Text, b.Command);
    button->Receiver = this;
    Views.Add(this, button);
  }
}

void CUserDataEditor::Import() {
  char path[kUserPathHigh + 1];
  std::memcpy(path, Path, sizeof path);
  if (vdlg::GetInFileName(this, "Výběr souboru pro dovoz dat"_cz, kUserPathHigh, path, UserFileMasks()) != vdlg::cmOK)
    return;
  std::memcpy(Path, path, sizeof Path);
  if (vdlg::DoMessageBox(this, "Upozornění"_cz, "Aktuální data o uživatelích včetně hesla správce budou přepsána"_cz,
                         "Jste si jist, že to chcete udělat?"_cz, nullptr, vdlg::mbYesNo, vdlg::miQuestion) !=
      vdlg::cmYes)
    return;
  char message[kUserPathHigh + 1] = {};
  bool ok = false;
  {
    CUserListLock hold(Lock);
    ok = Storage->LoadDataFromFile(kUserPathHigh, message, kUserPathHigh, Path);
  }
  if (ok) {
    Sheet.UpdateTable(kUserTable);
  } else {
    vdlg::DoMessageBox(this, "Chyba"_cz, message, nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
  }
}

void CUserDataEditor::Export() {
  char path[kUserPathHigh + 1];
  std::memcpy(path, Path, sizeof path);
  if (vdlg::GetOutFileName(this, "Výběr souboru pro vývoz dat"_cz, kUserPathHigh, path, UserFileMasks()) != vdlg::cmOK)
    return;
  std::memcpy(Path, path, sizeof Path);
  char message[kUserPathHigh + 1] = {};
  bool ok = false;
  {
    CUserListLock hold(Lock);
    ok = Storage->SaveDataToFile(kUserPathHigh, message, kUserPathHigh, Path);
  }
  if (!ok) vdlg::DoMessageBox(this, "Chyba"_cz, message, nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
}

void CUserDataEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0) {
    switch (event->Code) {
      case cmInsertUserRow:
        StopEvent(event);
        Sheet.InsertRow();
        return;
      case cmDeleteUserRow:
        StopEvent(event);
        Sheet.DeleteRow();
        return;
      case cmImportUsers:
        StopEvent(event);
        Import();
        return;
      case cmExportUsers:
        StopEvent(event);
        Export();
        return;
      default: break;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CUserDataEditor::Done() {
  // An open cell editor is dropped: the dialog has kept or restored the
  // list by now, and a late edit would change the list it left.
  Sheet.HideCellEditor(true);
  view::CDBNodeView::Done();  // the container lets the sheet go
  Sheet.Done();
  Views.Clear();
  Container = nullptr;
}

}  // namespace qk_serv
