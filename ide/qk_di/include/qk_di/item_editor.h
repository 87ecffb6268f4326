// The single data section and data element editor (namespace qk_dide): a
// sheet of three columns, "Parametr", "Hodnota" and "Popis", with one row
// for every attribute the core knows for the shown item's kind, its value
// and its description. Values are edited in place through CAttributeCells
// (qk_di/attributes.h) and go at once into the section or element.
//
// The inspector owns two instances: the section editor (context 12), with
// the menu "Datová sekce" and a tool box whose commands 13061, 13060 and
// 13100 go on to the inspector's insert, delete and rename, and the
// element editor (context 19) with neither.
//
// Ownership: the editor owns its header, sheet, container, query and menu
// bar (the environment's table disposes the menu bar it was registered
// with); the environment, the inspector, the settings, the compiler and
// the shown item are borrowed, and the item is forgotten when the editor
// is left. Threads: the GUI thread. Errors: a value the core refuses stays
// in the sheet's CCellError and reopens in the next editor of its cell.
#pragma once

#include <cstdint>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/attributes.h"
#include "qk_di/editor.h"
#include "qke_com/editor_ide.h"
#include "views/vdata.h"

namespace view {
class CMenuBar;
}

namespace qk_dide {

using qk::DWORD;

// The sheet's one table, its options and its columns.
inline constexpr DWORD kItemTable = 0xA0000;
inline constexpr DWORD kItemTableIndex = 1;
inline constexpr DWORD kItemTableOptions = 78;
inline constexpr DWORD kItemSheetOptions = 36;
enum : DWORD { kNameColumn = 1, kValueColumn = 2, kDescriptionColumn = 3 };
// The name column's width mode, flags and text limit; the value column's
// flags and limit; the description column's flags.
inline constexpr DWORD kNameColumnMode = 1;
inline constexpr DWORD kNameColumnFlags = 20;
inline constexpr DWORD kNameColumnChars = 64;
inline constexpr DWORD kValueColumnFlags = 64;
inline constexpr DWORD kValueColumnChars = 255;
inline constexpr DWORD kDescriptionColumnFlags = 4;
// The section editor's commands (the inspector's).
enum : std::uint32_t { cmInsertSection = 13061, cmDeleteSection = 13060, cmRenameSection = 13100 };

class CDataItemEditor;

class CDataAttributesSheet : public qk_dicom::CInspectorSheet {
public:
  CDataAttributesSheet() : cells(skItem) {}

  CDataItemEditor* owner = nullptr;
  qke_di::CdiIDE* ide = nullptr;
  CAttributeCells cells;

  // The compiler's data: the sheet is cleared and its table rebuilt.
  void Bind(qk_comp::CCompiler* compiler);
  // Shows a section (section editor) or an element (element editor) of a
  // data element kind with the display options; nothing for a null item.
  void ShowItem(DWORD kind, qk_expr::CDataElementSection* section, qk_expr::CDataElement* element,
                bool expert, bool network);
  // The purpose word of an element's attributes in this editor.
  static DWORD ElementPurpose(qk_expr::CDataElement* element);

  void SetSaved(bool saved) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                       DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                       vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                       DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                        DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                        DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                        vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadRowData(DWORD table, DWORD row) override;
  void DS_PaintDataCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect,
                        bool focused) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                         DWORD& textColour) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                         bool discard) override;

private:
  void Rebuild();
  void Tell(std::uint32_t code, const void* p1);
};

// The section editor's tool box: a gap and its three buttons.
class CDataSectionQuery : public qke_di::CToolBoxViewQuery {
public:
  DWORD context = 0;
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};

class CDataItemEditor : public qk_dicom::CAbstractDataEditor {
public:
  ~CDataItemEditor() override;
  // section: the section editor (context 12, its menu and tool box),
  // else the element editor (context 19); treeItemKind is kept.
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings, DWORD treeItemKind, bool section);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;

  // The section menu's commands go on to the inspector.
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  void Activate(DWORD treeItemKind) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  void GoToError(qk_dicom::CErrorItem* error) override;

  void ShowSection(DWORD kind, qk_expr::CDataElementSection* section, bool expert, bool network);
  void ShowElement(DWORD kind, qk_expr::CDataElement* element, bool expert, bool network);

  bool sectionEditor = false;
  DWORD itemKind = 0;
  qk_dicom::CCommentView header;
  CDataAttributesSheet sheet;
  vdata::CDataContainer container;
  CDataSectionQuery query;
  view::CMenuBar* menu = nullptr; // the environment's table owns it once registered

private:
  void SaveLayout(bool write);
};

// Registers the makers of the two editors (kinds 12 and 19) with the
// inspector.
void RegisterItemEditors();

} // namespace qk_dide

namespace qk_di_ {

// The section editor's menu and the description column's title.
extern const char (&_DataSectionMenu)[13];
extern const char (&_DescriptionColumn)[6];

} // namespace qk_di_
