// The imported modules' editors of the data inspector (namespace
// qk_diimp): CModulesSheet and CModulesEditor, the list of the
// application's imported modules (tree item "Moduly", kind 4, context 4)
// with a last row for adding one, and CModuleSheet and CModuleEditor, the
// four values of one module as rows (kind 5, context 5).
//
// Both read and write the module elements of the compiler's identifier
// tree directly: scope, required and servers are shown in the language's
// own words, written by the core and read back by the core, so that what
// the editors show is what the source says. A module's servers are edited
// in the server list box (qk_di/server_list.h); they are read whole, not
// cut at a cell's length, and passwords are shown as asterisks in the
// cells.
//
// Ownership: the editors own their heads, sheets and containers as
// members; modules belong to the compiler's tree; a cell editor belongs to
// the sheet while it is open. Threads: the GUI thread. Errors: a refused
// name or a module that cannot be made shows the compiler's message in an
// error box; a server entry the core cannot read is dropped, with those
// after it, silently.
#pragma once

#include <cstdint>
#include <string>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/editor.h"
#include "qke_com/editor_ide.h"
#include "views/vdata.h"

namespace view {
class CMenuBar;
}
namespace qk_data {
class CImportedModule;
}

namespace qk_diimp {

using qk::DWORD;

// The values of a module: the list sheet's columns, the module sheet's
// rows.
enum TModuleField : DWORD { mfName = 1, mfScope = 2, mfRequired = 3, mfServers = 4 };
inline constexpr DWORD kModuleFieldCount = 4;
inline constexpr DWORD kModulesTable = 1;
inline constexpr DWORD kModulesTableOptions = 110;
inline constexpr DWORD kModuleTableOptions = 78;
inline constexpr DWORD kModulesSheetOptions = 36;
inline constexpr DWORD kModulesContext = 4;
inline constexpr DWORD kModuleContext = 5;
// The system section module names are checked in.
inline constexpr DWORD kImportSystemSection = 3;
inline constexpr DWORD kNameChars = 64;
inline constexpr DWORD kValueChars = 255;
enum : std::uint32_t { cmAppendModule = 13007, cmDeleteModule = 13009 };

// The value of a module as the editors show it before masking: its name,
// the scope and required words, the servers joined by "; ".
std::string ModuleFieldText(qk_data::CImportedModule* module, DWORD field);
// The same as a cell shows it (passwords masked).
std::string ModuleCellText(qk_data::CImportedModule* module, DWORD field);
// Bits 12 and 14: imported from remote computers.
bool IsRemoteModule(qk_data::CImportedModule* module);

class CModulesEditor;
class CModuleEditor;

// What the two sheets share: the editor's environment, the cell editors
// and writing a value back.
class CModuleSheetBase : public qk_dicom::CInspectorSheet {
 public:
  qk_dicom::CAbstractDataEditor* editor = nullptr;
  qke_di::CdiIDE* diIDE = nullptr;
  view::CEventHandler* eventHandler = nullptr;
  qk_dicom::CInspectorSettings* settings = nullptr;
  qk_comp::CCompiler* compiler = nullptr;
  DWORD tableOptions = 0;  // of the sheet's one table (handle 1)

  void Init(const vcore::TRect& rect, qk_dicom::CAbstractDataEditor* owner);
  void Done() override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  void SetSaved(bool saved) override;

 protected:
  void UseFont();
  // The cell editor of a module's value (listOrder: the list sheet's
  // scope order; withEmpty: a new module's lists begin with an empty
  // entry).
  view::CView* MakeCellEditor(qk_data::CImportedModule* module, DWORD field, bool listOrder, bool withEmpty);
  // Takes the editor's text into the module; a refused name has shown
  // its box.
  enum TTaken { tkUnchanged, tkChanged, tkRefused };
  TTaken TakeValue(qk_data::CImportedModule* module, DWORD field, view::CView*& cellEditor, bool discard);
  void Tell(std::uint32_t code, const void* p1);
  // The settings' key below the inspector's for the sheet's layout.
  void Layout(const char* name, bool write);

 private:
  qk_data::CImportedModule* refusedModule_ = nullptr;
  std::string refused_;
};

class CModulesSheet : public CModuleSheetBase {
 public:
  CModulesSheet();
  void SetCompiler();
  void Activate();
  void Deactivate();
  // The module of a row (from 1), null for the last row.
  qk_data::CImportedModule* ModuleAt(DWORD row);

  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_AppendRow(DWORD table) override;
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& cellEditor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& cellEditor, bool discard) override;

 private:
  bool appended_ = false;  // the open cell editor's module was just made
};

class CModuleSheet : public CModuleSheetBase {
 public:
  CModuleSheet();
  qk_data::CImportedModule* module = nullptr;

  void SetCompiler();
  void Deactivate();
  void SetModule(qk_data::CImportedModule* shown);

  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& cellEditor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& cellEditor, bool discard) override;
};

class CModulesToolBoxQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};

class CModulesEditor : public qk_dicom::CAbstractDataEditor {
 public:
  CModulesToolBoxQuery toolBoxQuery;
  CModulesSheet sheet;
  view::CMenuBar* menu = nullptr;  // the environment's table owns it once registered

  ~CModulesEditor() override;
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void NewRect(const vcore::TRect& rect) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  void Activate(DWORD treeItemKind) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;

 private:
  qk_dicom::CCommentView head_;
  vdata::CDataContainer container_;
};

class CModuleEditor : public qk_dicom::CAbstractDataEditor {
 public:
  CModuleSheet sheet;

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void NewRect(const vcore::TRect& rect) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  void SetModule(qk_data::CImportedModule* shown);

 private:
  qk_dicom::CCommentView head_;
  vdata::CDataContainer container_;
};

// Registers the makers of kinds 4 and 5.
void RegisterModulesEditors();
// The module's run-once initialiser: the compiler, the keywords, the sheet
// DataView, qk_dicom and the inspector first, then the makers.
void Init_();

}  // namespace qk_diimp
