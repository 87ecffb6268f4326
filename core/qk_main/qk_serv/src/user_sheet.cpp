// The user sheet's data source and the user list editor.
#include "qk_serv/user_sheet.h"

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_serv/user_manager.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "views/vwin.h"

namespace qk_serv {

namespace {

// The table as the sheet shows it.
constexpr DWORD kUserTableOptions = 79;
constexpr std::int32_t kUserTableLast = 10;
constexpr DWORD kUserColumnWidthMode = 4;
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

void CUserDataSheet::Init(CUserDataStorage* storage, w32::CRITICAL_SECTION* lock) {
  Storage = storage;
  Lock = lock;
}

bool CUserDataSheet::DS_GetTableInfo(DWORD index, DWORD titleHigh, char* title, dv_leaf::TSheetTableInfo& info) {
  if (index != kUserTable) return false;
  if (title != nullptr) AssignUserText(titleHigh, title, "");
  info = dv_leaf::TSheetTableInfo{};
  info.Handle = kUserTable;
  info.Options = kUserTableOptions;
  info.Last = kUserTableLast;
  return true;
}

bool CUserDataSheet::DS_GetColumnInfo(DWORD column, DWORD table, DWORD titleHigh, char* title,
                                      dv_leaf::TSheetColumnInfo& info) {
  if (table != kUserTable || column < 1 || column > kUserColumnCount) return false;
  const TUserColumn& c = kUserColumns[column - 1];
  const std::int32_t minWidth = info.MinWidth;
  info = dv_leaf::TSheetColumnInfo{};
  info.MinWidth = minWidth;
  info.WidthMode = kUserColumnWidthMode;
  info.Width = c.Width;
  info.LongestText = c.LongestText;
  if (title != nullptr) AssignUserText(titleHigh, title, c.Title);
  return true;
}

DWORD CUserDataSheet::DS_ReadRowsCount(DWORD table) {
  if (table != kUserTable || Storage == nullptr) return 0;
  return Storage->List.count + 1;  // the last row is the row for a new user
}

bool CUserDataSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                       std::int32_t& index) {
  index = -1;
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
  if (table != kUserTable || Storage == nullptr || column < 1 || column > kUserColumnCount) return false;
  std::string text;
  if (CUserListElem* u = Storage->EntryAt(row)) {
    text = column == ucName ? u->Name : column == ucFullName ? u->FullName : std::to_string(u->Level);
  } else {
    text = column == ucName ? kNewUserName : column == ucFullName ? "" : kNewUserLevelText;
  }
  auto* box = new vcont::CEditBox;
  box->Init(vcore::TRect{}, kUserFieldHigh, text.c_str());
  editor = box;
  return true;
}

void CUserDataSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool cancel) {
  if (editor == nullptr) return;
  if (cancel || table != kUserTable || Storage == nullptr || column < 1 || column > kUserColumnCount) {
    CloseUserCellEditor(editor);
    return;
  }
  auto* box = dynamic_cast<vcont::CEditBox*>(editor);
  const std::string text = box != nullptr ? box->Text() : std::string();
  if (column != ucLevel && text.size() > kUserTextMax) {
    vwin::MessageBeep();  // the stored field could not keep it: refused, the editor stays
    return;
  }
  CUserListLock hold(Lock);
  if (CUserListElem* u = Storage->EntryAt(row)) {
    if (column == ucLevel) {
      DWORD level = 0;
      if (!ParseUserLevel(text, level)) return;  // not a number: the editor stays open
      u->Level = level;
    } else {
      SetUserField(column == ucName ? u->Name : u->FullName, text);
    }
  } else if (!text.empty()) {
    CUserListElem* added = NewUserEntry(kNewUserName, "", "", kNewUserLevel);
    if (column == ucLevel) {
      DWORD level = kNewUserLevel;
      if (ParseUserLevel(text, level)) added->Level = level;
    } else {
      SetUserField(column == ucName ? added->Name : added->FullName, text);
    }
    Storage->List.Append(added);
  }
  CloseUserCellEditor(editor);
}

// --- Editor pane --------------------------------------------------------------------------------------

CUserDataEditor::CUserDataEditor() { DefaultUserFilePath(kUserPathHigh, Path); }

void CUserDataEditor::Init(const vcore::TRect& rect, CUserDataStorage* storage, w32::CRITICAL_SECTION* lock) {
  view::CNodeView::Init(rect);
  Storage = storage;
  Lock = lock;
  Sheet.Init(storage, lock);
  // The sheet fills (0, kUserSheetTop, width, height - kUserButtonsBelow) once the
  // sheet DataView is there; the buttons stand below it.
  const std::int32_t y = rect.h - kUserButtonsFromBottom;
  struct TEditorButton {
    const char* Text;
    DWORD Command;
    vgr::TIcon Icon;
    std::int32_t CompactX, NormalX;
  };
  const TEditorButton buttons[] = {
      {"Vložit řádek"_cz, cmInsertUserRow, nullptr, 4, 4},
      {"Odstranit řádek"_cz, cmDeleteUserRow, nullptr, 51, 133},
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
  if (!ok) vdlg::DoMessageBox(this, "Chyba"_cz, message, nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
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
      case cmDeleteUserRow:
        // Rows are inserted and deleted at the sheet's selection.
        StopEvent(event);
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
  Sheet.Done();
  view::CDBNodeView::Done();
  Views.Clear();
}

}  // namespace qk_serv
