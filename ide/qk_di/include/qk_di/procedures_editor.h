// The procedures list editor of the data inspector (namespace qk_diprc):
// CProceduresSheet, a one-column sheet of the signatures of a section's
// event or user procedures (undefined event procedures in grey), and
// CProceduresEditor, the editor of the tree item "Událostní procedury" /
// "Uživatelské procedury" (kind 22, context 22): a head and the sheet in a
// data container. The list is for reading: it has no cell editor.
//
// Ownership: the sheet owns its rows (storage-service blocks); the editor
// owns its head, sheet and container as members; every other pointer is
// borrowed (the environment, the section). Threads: the GUI thread.
// Errors: none; an editor without a compiler or section shows no rows.
#pragma once

#include <cstdint>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/editor.h"
#include "qk_di/procedures.h"
#include "utilkit/list.h"
#include "views/vdata.h"

namespace qke_di {
class CdiIDE;
}
namespace qk_expr {
class CDataElementSection;
}

namespace qk_diprc {

// The sheet's table, its options and the column's.
inline constexpr DWORD kProceduresTable = 0xB0000;
inline constexpr DWORD kProceduresTableIndex = 1;
inline constexpr DWORD kProceduresTableOptions = 78;
inline constexpr DWORD kProceduresColumnOptions = 32;
inline constexpr DWORD kProceduresColumnChars = 255;
inline constexpr DWORD kProceduresSheetOptions = 36;
// The colour of an undefined procedure's row.
inline constexpr DWORD kUndefinedColour = 0x7F7F7F;
// What DescribeProcedures is asked for: event and user procedures.
inline constexpr DWORD kDescribeProcedureKinds = 30;
inline constexpr DWORD kProceduresContext = 22;

class CProceduresSheet : public qk_dicom::CInspectorSheet {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  bool userProcedures = false;
  qk_expr::CDataElementSection* section = nullptr;
  vlist::CList signatures;  // of CSignatureListElem, owned
  DWORD textColour = 0;     // of defined procedures (the inspector's settings)

  ~CProceduresSheet() override;
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide);
  void Done() override;
  void SetCompiler(qk_comp::CCompiler* compiler);
  // The rows: the section's procedures of the kind (2 user, else event).
  void SetSection(DWORD procedureKind, qk_expr::CDataElementSection* shown);

  void SetSaved(bool saved) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;

 private:
  void DisposeRows();
  void UseFont();
};

class CProceduresEditor : public qk_dicom::CAbstractDataEditor {
 public:
  qk_dicom::CCommentView* head = nullptr;  // &ownHead, or null without a head
  CProceduresSheet* sheet = nullptr;       // &ownSheet once made

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings, bool withHead);
  void NewRect(const vcore::TRect& rect) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  // Called by the inspector before activation.
  void SetSection(DWORD procedureKind, qk_expr::CDataElementSection* shown);

 private:
  std::int32_t Top() const { return head != nullptr ? qk_dicom::kCommentViewHeight : 0; }
  qk_dicom::CCommentView ownHead;
  CProceduresSheet ownSheet;
  vdata::CDataContainer container;
};

// Registers the editor's maker for the tree item kind 22.
void RegisterProceduresEditor();
// The module's run-once initialiser: the compiler, the procedures, the
// sheet and text DataViews, the keywords, qk_dicom and the inspector
// first, then the maker.
void Init_();

}  // namespace qk_diprc
