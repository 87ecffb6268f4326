// The started programs editor (namespace qk_diapp): the programs an
// application starts together with itself, as a sheet with one row for
// each entry of the compiler's application manager (qk_serv::CAppManager)
// and a last row "<přidat>" for a new one. Seven columns: the program
// file, its parameters, the position and size of its window and whether
// it starts minimised ("ano" / "ne"). Programs are appended and deleted
// (commands 13007 and 13009 of its menu and tool box) and every field is
// edited in place; each change goes at once into the manager's list,
// which the application's source is generated from. The editor only
// records programs: it never starts or stops one.
//
// Ownership: the editor owns its header, sheet, container and query, and
// its menu bar until the environment's table takes it at registration;
// the environment, the inspector, the settings and the compiler with its
// manager are borrowed. Threads: the GUI thread. Errors: none reach the
// user; an operation on a row without a program answers FALSE and changes
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/editor.h"
#include "qke_com/editor_ide.h"
#include "views/vcont.h"
#include "views/vdata.h"

namespace view {
class CMenuBar;
}
namespace qk_serv {
struct TAppInfo;
}

namespace qk_di_ {
// The width column's title "Šířka" (a record of code page 1250, as
// qk_err/record.h describes).
extern const char (&_Width)[6];
}  // namespace qk_di_

namespace qk_diapp {

using qk::DWORD;

// The editor's commands and context, and the sheet's one table.
enum : std::uint32_t { cmAppendProgram = 13007, cmDeleteProgram = 13009 };
inline constexpr DWORD kProgramsContext = 26;
inline constexpr DWORD kProgramsTable = 0x90000;
inline constexpr DWORD kProgramsTableIndex = 1;
inline constexpr DWORD kProgramsTableOptions = 110;
inline constexpr DWORD kProgramsSheetOptions = 36;
// The columns.
enum TProgramColumn : DWORD {
  pcProgram = 1,
  pcParameters = 2,
  pcX = 3,
  pcY = 4,
  pcWidth = 5,
  pcHeight = 6,
  pcMinimized = 7,
};
inline constexpr DWORD kProgramColumns = 7;
// The longest program path and parameter text a cell editor takes (what a
// record holds).
inline constexpr DWORD kProgramTextHigh = 259;
// The digits a number cell takes: those of the largest value a record
// holds (2147483647); a larger number is stored as that value.
inline constexpr DWORD kNumberDigits = 10;
// The mask the program's file dialog starts with.
inline constexpr char kProgramMask[] = "*.exe";

// The text of a program's field as its cell shows it.
std::string ProgramCellText(const qk_serv::TAppInfo& app, DWORD column);
// A digits-only text as a number: empty is 0, a value past the largest
// signed 32-bit number is that number.
std::int32_t NumberOfText(const std::string& text);

// An edit box that takes the digits 0 to 9 only.
class CDigitsBox : public vcont::CEditBox {
 protected:
  bool Accepts(char c, std::uint32_t at) override;
};

class CProgramsEditor;

class CProgramsSheet : public qk_dicom::CInspectorSheet {
 public:
  CProgramsEditor* owner = nullptr;

  // Binds the sheet to its editor's compiler (nothing without one): the
  // sheet is cleared and rebuilt, row 1 selected and the layout read.
  void Bind();
  // The layout under "sheets\applications" read or written.
  void Layout(bool write);
  // The program of a row (from 1); FALSE for the last row and beyond.
  bool ProgramAt(DWORD row, qk_serv::TAppInfo& app) const;

  void Done() override;
  void SetSaved(bool saved) override;
  void DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_AppendRow(DWORD table) override;
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override;

 private:
  qk_comp::CCompiler* Compiler() const;
  // The text a cell editor starts with; FALSE beyond the list.
  bool CellText(DWORD row, DWORD column, std::string& text) const;
};

// The tool box: a gap of 8, append and delete.
class CProgramsQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};

class CProgramsEditor : public qk_dicom::CAbstractDataEditor {
 public:
  ~CProgramsEditor() override;
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;

  void ReceiveEvent(vcore::TEvent* event) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;

  qk_dicom::CCommentView header;
  CProgramsSheet sheet;
  vdata::CDataContainer container;
  CProgramsQuery query;
  view::CMenuBar* menu = nullptr;  // the environment's table owns it once registered
};

// Registers the editor's maker for the inspector's node of started
// programs.
void RegisterEditor();
// Run-once initialiser of the module: the modules it builds on, then the
// maker.
void Init_();

}  // namespace qk_diapp
