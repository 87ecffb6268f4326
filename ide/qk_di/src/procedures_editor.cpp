// The procedures list editor: the sheet of a section's procedure
// signatures of one kind and the editor that shows it under its head.
#include "qk_di/procedures_editor.h"

#include <algorithm>
#include <cstring>

#include "dv_note/textview.h"
#include "qk_comp/module.h"
#include "qk_di/editor_makers.h"
#include "qk_di/editor_texts.h"
#include "qk_di/icons.h"
#include "qk_di/kinds.h"
#include "qk_di/module.h"
#include "qk_di/procedure_editor.h"
#include "qk_di/settings.h"
#include "qk_di/tree_viewer.h"
#include "qk_err/record.h"
#include "qk_expr/section.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/module.h"
#include "qk_sdi_/sdi_.h"
#include "qke_com/editor_ide.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_diprc {

namespace {

constexpr DWORD kSheetFontContext = 27;
constexpr DWORD kEditorGroup = qk_dicom::kDataPageSaved;

DWORD Length(const char* s) { return DWORD(std::strlen(s)); }

}  // namespace

// --- CProceduresSheet -------------------------------------------------------------------------

CProceduresSheet::~CProceduresSheet() { DisposeRows(); }

void CProceduresSheet::DisposeRows() { signatures.DisposeList(); }

void CProceduresSheet::Done() {
  DisposeRows();
  dv_leaf::CSheetDataView::Done();
}

void CProceduresSheet::UseFont() {
  SetFont(vcore::IGCArray[kSheetFontContext].Font, textColour, true);
}

void CProceduresSheet::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide) {
  diIDE = ide;
  dv_leaf::CSheetDataView::Init(rect, kProceduresSheetOptions, 0, "");
  UseFont();
}

void CProceduresSheet::SetCompiler(qk_comp::CCompiler* compiler) {
  if (compiler == nullptr) return;
  Clear();
  UseFont();
  SetData();
  ShowTable(kProceduresTable);
  SelFirstRow();
}

void CProceduresSheet::SetSection(DWORD procedureKind, qk_expr::CDataElementSection* shown) {
  userProcedures = procedureKind == kUserProcedure;
  section = shown;
  DisposeRows();
  if (section != nullptr) {
    CSignatureEnumerator enumerator;
    enumerator.Init(&signatures, userProcedures);
    section->DescribeProcedures(kDescribeProcedureKinds, &enumerator);
  }
  UpdateTable(kProceduresTable);
}

void CProceduresSheet::SetSaved(bool saved) {
  if (!saved && diIDE != nullptr) diIDE->SetSaved(kEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}

bool CProceduresSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                       DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                       vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                                       DWORD& rowMode, std::int32_t& rowDepth) {
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kProceduresTableIndex) return false;
  handle = kProceduresTable;
  tableFlags = kProceduresTableOptions;
  return true;
}

bool CProceduresSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                        DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                        DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                        vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  if (index != 1) return false;
  if (title != nullptr) rtbase::StrAssign(high, title, Length(qk_di_::_Procedures), qk_di_::_Procedures);
  widthMode = 0;
  contentFlags = kProceduresColumnOptions;
  maxChars = kProceduresColumnChars;
  return true;
}

DWORD CProceduresSheet::DS_ReadRowsCount(DWORD) { return signatures.count; }

bool CProceduresSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                         DWORD& textColour) {
  dv_leaf::CSheetDataView::DS_ReadDataString(table, row, column, high, text, textColour);
  DWORD n = 1;
  for (vlist::CListElem* e = signatures.first; e != nullptr; e = e->next, ++n) {
    if (n != row) continue;
    auto* r = static_cast<CSignatureListElem*>(e);
    if (text != nullptr) rtbase::StrAssign(high, text, Length(r->text), r->text);
    if (!r->defined) textColour = kUndefinedColour;
    return true;
  }
  return false;
}

// --- CProceduresEditor ------------------------------------------------------------------------

void CProceduresEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                             qk_dicom::CInspectorSettings* inspectorSettings, bool withHead) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  Resize = view::rsFill;
  if (withHead) {
    head = &ownHead;
    head->Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, qk_err::High(qk_di_::_UserProcListTitle),
               qk_di_::_UserProcListTitle, qk_err::High(qk_sdi_::_UserProcDescription),
               qk_sdi_::_UserProcDescription, qk_di_::PiconUserProcList40);
    Register(head);
  }
  sheet = &ownSheet;
  if (inspectorSettings != nullptr) sheet->textColour = inspectorSettings->colorDefault;
  const vcore::TRect below{0, Top(), rect.w, std::max(0, rect.h - Top())};
  sheet->Init(below, ide);
  container.Init(below, sheet);
  Register(&container);
  editorContext = kProceduresContext;
  if (ide != nullptr) ide->RegisterEditor(kEditorGroup, editorContext, nullptr, nullptr, nullptr);
}

void CProceduresEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  if (head != nullptr) head->NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container.NewRect({0, Top(), rect.w, std::max(0, rect.h - Top())});
}

void CProceduresEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  if (sheet != nullptr) sheet->SetCompiler(newCompiler);
}

bool CProceduresEditor::DataModified() { return sheet != nullptr && !sheet->DataSaved(); }

void CProceduresEditor::SetModified(bool modified) {
  if (sheet != nullptr) sheet->SetSaved(!modified);
}

bool CProceduresEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  if (sheet != nullptr) sheet->HideCellEditor(false);
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

void CProceduresEditor::SetSection(DWORD procedureKind, qk_expr::CDataElementSection* shown) {
  if (sheet == nullptr) return;
  if (head != nullptr) {
    if (procedureKind == kUserProcedure)
      head->SetComment(qk_err::High(qk_di_::_UserProcListTitle), qk_di_::_UserProcListTitle,
                       qk_err::High(qk_sdi_::_UserProcDescription), qk_sdi_::_UserProcDescription,
                       qk_di_::PiconUserProcList40);
    else
      head->SetComment(qk_err::High(qk_di_::_EventProcListTitle), qk_di_::_EventProcListTitle,
                       qk_err::High(qk_sdi_::_EventProcDescription), qk_sdi_::_EventProcDescription,
                       qk_di_::PiconEventProcList40);
  }
  sheet->SetSection(procedureKind, shown);
}

// --- Maker ------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeProceduresEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                                    view::CEventHandler* handler,
                                                    qk_dicom::CInspectorSettings* settings, DWORD, bool withHead) {
  auto* e = new CProceduresEditor;
  e->Init(rect, ide, handler, settings, withHead);
  return e;
}

void ShowProceduresEditor(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
  if (show.item == nullptr) return;
  static_cast<CProceduresEditor*>(editor)->SetSection(show.item->procedureKind, show.item->section);
}

// The maker is known as soon as the library is loaded.
struct TRegistration {
  TRegistration() { RegisterProceduresEditor(); }
} const g_registration;

}  // namespace

void RegisterProceduresEditor() {
  qk_di::RegisterDataEditor(qk_dicom::tikProcedures, {&MakeProceduresEditor, &ShowProceduresEditor});
}

void Init_() {
  static bool done = false;
  if (done) return;
  done = true;
  qk_comp::Init_();
  qk_proc::Init_();
  dv_leaf::Init_();
  dv_note::Init_();
  qk_keyw::Init_();
  qk_dicom::Init_();
  qk_di::Init_();
  RegisterProceduresEditor();
  RegisterProcedureEditor();
}

}  // namespace qk_diprc
