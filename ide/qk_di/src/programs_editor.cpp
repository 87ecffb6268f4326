// The started programs editor: the application manager's entries as the
// sheet's rows, appending, deleting and writing back programs, the cell
// editors, the editor with its header, menu and tool box, and its maker.
#include "qk_di/programs_editor.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_di/editor_makers.h"
#include "qk_di/kinds.h"
#include "qk_di/module.h"
#include "qk_di/settings.h"
#include "qk_di/sheet_editors.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_di/values.h"
#include "qk_err/record.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_serv/apps.h"
#include "qke_com/icons.h"
#include "rtbase/str.h"
#include "views/vmenu.h"
#include "w32/registry.h"

namespace qk_di_ {
QK_RECORD(_Width, "Šířka");
}  // namespace qk_di_

namespace qk_diapp {

using namespace qk::literals;

namespace {

constexpr DWORD kEditorGroup = qk_dicom::kDataPageSaved;
constexpr DWORD kSheetFontContext = 27;
constexpr DWORD kToolGap = 8;
constexpr std::uint32_t kCommandKinds = vcore::evAnyCommand;
// The columns' content flags and text limits: the texts take flag bit 5
// over the base's values, the numbers and the flag kind 3 and flags 48.
constexpr DWORD kTextColumnFlag = 1u << 5;
constexpr DWORD kTextColumnLimit = kProgramTextHigh + 1;
constexpr DWORD kValueColumnWidthMode = 3;
constexpr DWORD kValueColumnFlags = 48;
constexpr DWORD kValueColumnLimit = 5;
// The notifications after which the delete command is set anew.
constexpr DWORD kNotifyKinds[] = {dv_leaf::snTableShown, dv_leaf::snTableUpdated, dv_leaf::snCellSelected,
                                  dv_leaf::snRowSelected};

const char* HeaderTitle() { return "Spuštění programů"_cz; }
const char* HeaderText() { return "Seznam programů, které budou spuštěny spolu s vaší aplikací"_cz; }
const char* MenuTitle() { return "Program"; }

const char* ColumnTitle(DWORD column) {
  switch (column) {
    case pcProgram: return "Program";
    case pcParameters: return "Parametry";
    case pcX: return "x";
    case pcY: return "y";
    case pcWidth: return qk_di_::_Width;
    case pcHeight: return "Výška"_cz;
    case pcMinimized: return "Minimalizovat";
    default: return "";
  }
}

DWORD Len(const char* s) { return DWORD(std::strlen(s)); }

void Assign(DWORD high, char* to, const std::string& text) {
  if (to != nullptr) rtbase::StrAssign(high, to, DWORD(text.size()), text.c_str());
}

std::string NoYes(bool value) {
  char text[sizeof qk_dicom::arrNoYes[0]] = {};
  qk_dicom::BooleanToString(value, sizeof text - 1, text);
  return text;
}

}  // namespace

// --- Values ------------------------------------------------------------------------------------------

std::string ProgramCellText(const qk_serv::TAppInfo& app, DWORD column) {
  switch (column) {
    case pcProgram: return app.File;
    case pcParameters: return app.Params;
    case pcX: return std::to_string(app.Rect.X);
    case pcY: return std::to_string(app.Rect.Y);
    case pcWidth: return std::to_string(app.Rect.Width);
    case pcHeight: return std::to_string(app.Rect.Height);
    case pcMinimized: return NoYes(app.Minimized);
    default: return {};
  }
}

std::int32_t NumberOfText(const std::string& text) {
  constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = std::min(largest, n * 10 + (c - '0'));
  }
  return std::int32_t(n);
}

bool CDigitsBox::Accepts(char c, std::uint32_t) { return c >= '0' && c <= '9'; }

// --- CProgramsSheet: rows ----------------------------------------------------------------------------

qk_comp::CCompiler* CProgramsSheet::Compiler() const { return owner != nullptr ? owner->compiler : nullptr; }

bool CProgramsSheet::ProgramAt(DWORD row, qk_serv::TAppInfo& app) const {
  app = qk_serv::TAppInfo{};
  qk_comp::CCompiler* c = Compiler();
  if (c == nullptr || c->PAppManager == nullptr) return false;
  const qk_serv::TAppRecord* record = c->PAppManager->Record(row);
  if (record == nullptr) return false;
  app = record->Info;
  return true;
}

bool CProgramsSheet::CellText(DWORD row, DWORD column, std::string& text) const {
  text.clear();
  if (column < pcProgram || column > kProgramColumns) return false;
  qk_serv::TAppInfo app;
  if (!ProgramAt(row, app)) return false;
  text = ProgramCellText(app, column);
  return true;
}

// --- CProgramsSheet: binding -------------------------------------------------------------------------

void CProgramsSheet::Bind() {
  if (Compiler() == nullptr) return;
  Clear();
  SetFont(vcore::IGCArray[kSheetFontContext].Font, qk_dicom::SheetTextColour(owner->settings), true);
  // The base keeps the handle of the table it showed across SetData; the
  // rebuilt table is shown anew.
  currentHandle = dv_leaf::kNoHandle;
  SetData();
  ShowTable(kProgramsTable);
  SelRowNumber(1);
  Layout(false);
}

void CProgramsSheet::Layout(bool write) { qk_dicom::SheetLayout(*this, qk_dicom::rsApplicationsSheet, write); }

void CProgramsSheet::Done() {
  if (owner != nullptr) owner->compiler = nullptr;
  dv_leaf::CSheetDataView::Done();
}

void CProgramsSheet::SetSaved(bool saved) {
  if (!saved && owner != nullptr && owner->diIDE != nullptr) owner->diIDE->SetSaved(kEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}

// --- CProgramsSheet: data source ---------------------------------------------------------------------

void CProgramsSheet::DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) {
  dv_leaf::CSheetDataView::DS_Notify(code, a, b, c);
  if (std::find(std::begin(kNotifyKinds), std::end(kNotifyKinds), code) == std::end(kNotifyKinds)) return;
  if (owner == nullptr || owner->eventHandler == nullptr || owner->diIDE == nullptr || Compiler() == nullptr)
    return;
  const DWORD rows = DS_ReadRowsCount(kProgramsTable);
  if (rows <= 1 || selRow == 0 || selRow == rows)
    owner->diIDE->Disable(kEditorGroup, kProgramsContext, cmDeleteProgram);
  else
    owner->diIDE->Enable(kEditorGroup, kProgramsContext, cmDeleteProgram);
}

bool CProgramsSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                     DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                     vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                                     DWORD& rowMode, std::int32_t& rowDepth) {
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kProgramsTableIndex) return false;
  handle = kProgramsTable;
  tableFlags = kProgramsTableOptions;
  return true;
}

bool CProgramsSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                      DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                      DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                      vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  if (table != kProgramsTable || index < pcProgram || index > kProgramColumns) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  Assign(high, title, ColumnTitle(index));
  if (index == pcProgram || index == pcParameters) {
    contentFlags |= kTextColumnFlag;
    maxChars = kTextColumnLimit;
  } else {
    widthMode = kValueColumnWidthMode;
    contentFlags = kValueColumnFlags;
    maxChars = kValueColumnLimit;
  }
  return true;
}

DWORD CProgramsSheet::DS_ReadRowsCount(DWORD) {
  qk_comp::CCompiler* c = Compiler();
  if (c == nullptr) return 0;
  if (c->PAppManager == nullptr) return 1;
  return c->PAppManager->Count() + 1;
}

bool CProgramsSheet::DS_ReadDataString(DWORD, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  std::string cell;
  if (!CellText(row, column, cell)) {
    Assign(high, text, qk_di_::_AddRow);
    return false;
  }
  Assign(high, text, cell);
  return true;
}

bool CProgramsSheet::DS_AppendRow(DWORD) {
  qk_comp::CCompiler* c = Compiler();
  if (c == nullptr || c->PAppManager == nullptr) return false;
  char error[qk_serv::kAppTextHigh + 1] = {};
  if (!c->PAppManager->MakeApplication(0, "", 0, "", qk_serv::TAppRect{}, false, false, qk_serv::kAppTextHigh,
                                       error))
    return false;
  // The manager gives a program without an extension ".EXE" even when it
  // only records it; the new entry's program stays empty, as given.
  c->PAppManager->UpdateApp(c->PAppManager->Count(), qk_serv::TAppInfo{}, false);
  SetSaved(false);
  return true;
}

bool CProgramsSheet::DS_DeleteRowNumber(DWORD, DWORD row) {
  qk_serv::TAppInfo app;
  if (!ProgramAt(row, app) || !Compiler()->PAppManager->RemoveApp(app, false)) return false;
  SetSaved(false);
  return true;
}

bool CProgramsSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  qk_comp::CCompiler* c = Compiler();
  if (c == nullptr) return false;
  qk_serv::TAppInfo app;
  // The row for adding makes the program first, and the edit goes into it.
  if (!ProgramAt(row, app)) {
    if (!DS_AppendRow(table)) return false;
    UpdateTable(kProgramsTable);
  }
  std::string text;
  if (!CellText(row, column, text)) return false;
  switch (column) {
    case pcProgram: {
      auto* box = new qk_sdiv::CFilePathBox;
      box->Init({}, DWORD(text.size()), text.c_str(), Len(kProgramMask), kProgramMask, c);
      editor = box;
      break;
    }
    case pcMinimized: {
      qk_dicom::CInspectorSettings* settings = owner->settings;
      DWORD style = settings != nullptr ? settings->comboStyle : qk_dicom::kComboStyleAutocomplete;
      auto* box = new vcont::CComboBox;
      box->Init({}, style);
      if (settings != nullptr) box->SetEditable(!settings->dropDownList);
      for (const char* word : qk_dicom::arrNoYes) {
        const std::int32_t at = box->AddString(word);
        if (text == word) box->SetSelIndex(at + 1);
      }
      editor = box;
      break;
    }
    case pcParameters: {
      auto* box = new vcont::CEditBox;
      box->Init({}, kProgramTextHigh, text.c_str());
      editor = box;
      break;
    }
    default: {
      auto* box = new CDigitsBox;
      box->Init({}, kNumberDigits, text.c_str());
      editor = box;
      break;
    }
  }
  return true;
}

void CProgramsSheet::DS_DoneCellEditor(DWORD, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  std::string old;
  if (discard || !CellText(row, column, old)) {
    qk_dicom::EndCellEditor(editor);
    return;
  }
  std::string text;
  if (auto* path = dynamic_cast<qk_sdiv::CFilePathBox*>(editor)) {
    char buffer[kProgramTextHigh + 1] = {};
    path->GetFilePath(kProgramTextHigh, buffer);
    text = buffer;
  } else if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) {
    text = combo->GetSelIndex() > 0 ? combo->GetString(combo->GetSelIndex()) : combo->GetText();
  } else if (auto* box = dynamic_cast<vcont::CEditBox*>(editor)) {
    text = box->Text();
  }
  text = qk_dicom::TrimmedText(text);
  qk_dicom::EndCellEditor(editor);
  if (text == old) return;
  SetSaved(false);
  qk_serv::TAppInfo app;
  ProgramAt(row, app);
  switch (column) {
    case pcProgram: app.File = text; break;
    case pcParameters: app.Params = text; break;
    case pcX: app.Rect.X = NumberOfText(text); break;
    case pcY: app.Rect.Y = NumberOfText(text); break;
    case pcWidth: app.Rect.Width = NumberOfText(text); break;
    case pcHeight: app.Rect.Height = NumberOfText(text); break;
    case pcMinimized: app.Minimized = qk_dicom::StringToBoolean(DWORD(text.size()), text.c_str()); break;
    default: break;
  }
  Compiler()->PAppManager->UpdateApp(row, app, false);
}

// --- Tool box ----------------------------------------------------------------------------------------

bool CProgramsQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) {
  if (group != kEditorGroup || id != kEditorGroup || key != kProgramsContext) return false;
  switch (index) {
    case 0: answer = {qke_di::akGap, kToolGap, nullptr, nullptr, nullptr}; return true;
    case 1:
      answer = {qke_di::akButton, cmAppendProgram, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine,
                qk_di_::_MenuAppend};
      return true;
    case 2:
      answer = {qke_di::akButton, cmDeleteProgram, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                qk_di_::_MenuDelete};
      return true;
    default: return false;
  }
}

// --- Editor ------------------------------------------------------------------------------------------

namespace {

vcore::TRect Below(const vcore::TRect& rect) {
  return {0, qk_dicom::kCommentViewHeight, rect.w, std::max(0, rect.h - qk_dicom::kCommentViewHeight)};
}

}  // namespace

CProgramsEditor::~CProgramsEditor() {
  // A menu bar the environment never took is the editor's.
  if (menu != nullptr && diIDE == nullptr) {
    menu->Done();
    delete menu;
  }
}

void CProgramsEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                           qk_dicom::CInspectorSettings* inspectorSettings) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  editorContext = kProgramsContext;
  header.Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, Len(HeaderTitle()), HeaderTitle(), Len(HeaderText()),
              HeaderText(), qke_bmp::piApp);
  Register(&header);
  sheet.owner = this;
  sheet.Init(rect, kProgramsSheetOptions, 0, "");
  sheet.SetFont(vcore::IGCArray[kSheetFontContext].Font, qk_dicom::SheetTextColour(inspectorSettings), true);
  container.Init(Below(rect), &sheet);
  Register(&container);
  menu = new view::CMenuBar;
  auto* items = new view::CPopUpMenu;
  items->AddItem(qk_di_::_MenuAppend, nullptr, 0, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine,
                 cmAppendProgram);
  items->AddItem(qk_di_::_MenuDelete, nullptr, 0, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine, cmDeleteProgram);
  items->InitItems();
  menu->AddMenu(MenuTitle(), 0, nullptr, nullptr, items);
  menu->InitItems();
  if (ide != nullptr) ide->RegisterEditor(kEditorGroup, kProgramsContext, menu, &query, nullptr);
}

void CProgramsEditor::Done() {
  sheet.HideCellEditor(true);
  CAbstractDataEditor::Done();
}

void CProgramsEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  header.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container.NewRect(Below(rect));
}

void CProgramsEditor::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (event == nullptr || (event->Kind & kCommandKinds) == 0) return;
  if (event->Code == cmAppendProgram) {
    sheet.AppendRow();
    StopEvent(event);
  } else if (event->Code == cmDeleteProgram) {
    sheet.DeleteRow();
    StopEvent(event);
  }
}

void CProgramsEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  sheet.Bind();
}

bool CProgramsEditor::DataModified() { return !sheet.DataSaved(); }
void CProgramsEditor::SetModified(bool modified) { sheet.SetSaved(!modified); }

bool CProgramsEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  sheet.HideCellEditor(false);
  sheet.Layout(true);
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

// --- Maker -------------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                          view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings,
                                          DWORD, bool) {
  auto* e = new CProgramsEditor;
  e->Init(rect, ide, handler, settings);
  return e;
}

// The maker is known as soon as the library is loaded.
struct TRegistration {
  TRegistration() { RegisterEditor(); }
} const g_registration;

}  // namespace

void RegisterEditor() { qk_di::RegisterDataEditor(qk_dicom::tikPrograms, {&MakeEditor, nullptr}); }

void Init_() {
  static bool done = false;
  if (done) return;
  done = true;
  qk_comp::Init_();
  dv_leaf::Init_();
  qk_dicom::Init_();
  qk_di::Init_();
  qk_sdiv::Init_();
  RegisterEditor();
}

}  // namespace qk_diapp
