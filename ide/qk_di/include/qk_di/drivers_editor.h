// The editors of the drivers section (namespace qk_didrv): the list of the
// application's drivers (editor context 7, "Ovladače"), one row a driver
// and a last row "<přidat>" for a new one, and the single driver (context
// 8), a two-column sheet of the five settings of one driver. A driver is
// named by its identifier and says its library, its channel map file, its
// parameter file and whether it is hidden. Both editors start the driver's
// configuration and open its documentation through the environment
// (qke_di::CdiIDE, commands 13500 and 13501); the list appends (13007) and
// deletes (13009) drivers. Every change goes at once into the compiler's
// identifier tree, and the inspector hears of new, removed and renamed
// drivers and of their completeness.
//
// The driver cell shows the name the driver manager gives the library the
// application names. Applications name their libraries as written for the
// platform they were made on ("x.dll") while the manager lists this
// platform's ("x.so"): the file names are compared without their library
// extension, in lower case.
//
// Ownership: each editor owns its header, sheet, container, query and
// menu bar (the environment's table disposes the menu bar once it was
// registered); each sheet owns its known drivers. The environment, the
// inspector, the settings, the compiler and the drivers are borrowed.
// Threads: the GUI thread. Errors: a name in use, a library the manager
// does not list and a file off the search paths are reported (a box, the
// path box) and the cell stays in error; the name and the library are
// then not stored, the file is. Drivers with channels are never deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/editor.h"
#include "qk_serv/driver_manager.h"
#include "qke_com/editor_ide.h"
#include "views/vdata.h"

namespace view {
class CMenuBar;
}
namespace qk_data {
class CDriversTreeElem;
}

namespace qk_didrv {

using qk::DWORD;

// The editors' commands.
enum : std::uint32_t {
  cmAppendDriver = 13007,
  cmDeleteDriver = 13009,
  cmConfigureDriver = 13500,
  cmDriverDocumentation = 13501,
};
// The notifications to the inspector.
enum : std::uint32_t { ntDriverRemoved = 13070, ntDriverAppended = 13085, ntDriverRenamed = 13102 };
// The editors' contexts and the environment's group of the data page.
inline constexpr DWORD kDriversContext = 7;
inline constexpr DWORD kDriverContext = 8;
// The sheets' tables and options.
inline constexpr DWORD kDriversTable = 0x40000;
inline constexpr DWORD kDriverTable = 1;
inline constexpr DWORD kDriversTableOptions = 110;
inline constexpr DWORD kDriverTableOptions = 78;
inline constexpr DWORD kDriverSheetOptions = 36;
// The columns of the list and the rows of the single sheet.
enum : DWORD { dcName = 1, dcLibrary = 2, dcMapFile = 3, dcParameterFile = 4, dcHidden = 5, kDriverCells = 5 };
// The single sheet's columns.
enum : DWORD { dcParameter = 1, dcValue = 2 };
// The lines of the driver combo box.
inline constexpr DWORD kDriverComboLines = 16;
// The longest name typed.
inline constexpr DWORD kDriverNameHigh = 255;

// The drivers the driver manager lists: their library paths and names.
class CKnownDrivers : public qk_serv::CExportDrvInfo {
 public:
  struct TEntry {
    std::string path;  // 259 characters
    std::string name;  // 63 characters
  };
  std::vector<TEntry> entries;

  void AddDrvInfo(DWORD pathHigh, const char* path, DWORD nameHigh, const char* name) override;
  // Emptied and filled from the core's driver manager (none: empty).
  void Refill();
  // The entry whose library file name equals the path's, compared in
  // lower case without the library extension; null for none.
  const TEntry* ByPath(const std::string& path) const;
  // The entry of exactly that name; null for none.
  const TEntry* ByName(const std::string& name) const;
};

// Whether two library paths name the same library (the comparison of
// ByPath).
bool SameLibrary(const std::string& a, const std::string& b);

// What the two sheets share: the known drivers, the cell values and the
// cell editors and their write-back of one driver.
class CDriverCells {
 public:
  CKnownDrivers known;
  qk_comp::CCompiler* compiler = nullptr;
  qke_di::CdiIDE* ide = nullptr;
  view::CEventHandler* receiver = nullptr;  // the inspector
  qk_dicom::CInspectorSettings* settings = nullptr;
  bool readingForEditor = false;

  // The text of a cell of a driver (dcName ... dcHidden), with the colour
  // of a missing value.
  std::string Value(qk_data::CDriversTreeElem* driver, DWORD cell, DWORD& colour) const;
  // The editor of a cell of a driver; fresh: the row was just appended
  // (both combo boxes start with an empty item).
  view::CView* OpenEditor(qk_data::CDriversTreeElem* driver, DWORD cell, bool fresh);
  // What a write-back did.
  struct TWriteBack {
    bool changed = false;  // the driver changed
    bool error = false;    // the cell stays in error
  };
  // Stores an editor's text into a driver (the editor is disposed);
  // owner: where boxes are shown.
  TWriteBack WriteBack(view::CView* owner, qk_data::CDriversTreeElem* driver, DWORD cell, view::CView*& editor,
                       bool discard);
  void Tell(std::uint32_t code, const void* p1, const void* p2 = nullptr) const;
  // 13500 of a context follows DriverIsConfigurable of the driver.
  void EnableConfigure(DWORD context, qk_data::CDriversTreeElem* driver) const;
};

class CDriversEditor;
class CDriverEditor;

// What both sheets share: the cells, the one table and its options, the
// environment told of changes, the binding and the layout in the registry.
class CDriverSheetBase : public qk_dicom::CInspectorSheet {
 public:
  CDriverCells cells;

  void SetSaved(bool saved) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  // Reads or writes the layout below the inspectors' key.
  void SaveLayout(bool write);
  // The compiler's data (the single sheet also forgets its driver).
  virtual void Bind(qk_comp::CCompiler* compiler) { BindCells(compiler); }

 protected:
  CDriverSheetBase(DWORD table, DWORD options, const char* layoutKey)
      : table_(table), options_(options), layoutKey_(layoutKey) {}
  // The compiler's data: cleared, the known drivers refilled, rebuilt.
  void BindCells(qk_comp::CCompiler* compiler);

 private:
  DWORD table_;
  DWORD options_;
  const char* layoutKey_;
};

class CDriversSheet : public CDriverSheetBase {
 public:
  CDriversSheet();
  CDriversEditor* owner = nullptr;


  // The drivers of the tree in their order.
  std::vector<qk_data::CDriversTreeElem*> Drivers() const;
  // The driver of a row (from 1), null for none.
  qk_data::CDriversTreeElem* DriverAt(DWORD row) const;

  void DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) override;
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
  bool appended_ = false;  // the row being edited was just appended
};

class CDriverSheet : public CDriverSheetBase {
 public:
  CDriverSheet();
  CDriverEditor* owner = nullptr;
  qk_data::CDriversTreeElem* driver = nullptr;

  // Also forgets the driver, shows the table and reads the layout.
  void Bind(qk_comp::CCompiler* compiler) override;
  // Shows a driver; 13500 follows whether it can be configured.
  void ShowDriver(qk_data::CDriversTreeElem* shown);

  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override;
};

// The tool boxes: the list's gap, append, delete, gap, configure and
// documentation; the single editor's gap, configure and documentation.
class CDriversQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};
class CDriverQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};

// The parts both editors have: the header, the container and the menu.
class CDriversEditorBase : public qk_dicom::CAbstractDataEditor {
 public:
  ~CDriversEditorBase() override;
  void NewRect(const vcore::TRect& rect) override;
  void Done() override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;

  qk_dicom::CCommentView header;
  vdata::CDataContainer container;
  view::CMenuBar* menu = nullptr;  // the environment's table owns it once registered

 protected:
  // Builds the header, the sheet in its container and the menu, and
  // registers the editor.
  void Build(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
             qk_dicom::CInspectorSettings* inspectorSettings, DWORD context, CDriverSheetBase& sheet,
             qke_di::CToolBoxViewQuery& query, bool list);
  // Configure and documentation of a driver.
  void Configure(qk_data::CDriversTreeElem* driver);
  void Documentation(qk_data::CDriversTreeElem* driver);

 private:
  CDriverSheetBase* sheet_ = nullptr;
};

class CDriversEditor : public CDriversEditorBase {
 public:
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void ReceiveEvent(vcore::TEvent* event) override;
  void Activate(DWORD treeItemKind) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;

  CDriversSheet sheet;
  CDriversQuery query;
};

class CDriverEditor : public CDriversEditorBase {
 public:
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void ReceiveEvent(vcore::TEvent* event) override;
  void Activate(DWORD treeItemKind) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  // Called by the inspector with the selected driver.
  void ShowDriver(qk_data::CDriversTreeElem* driver);

  CDriverSheet sheet;
  CDriverQuery query;
};

// Registers the makers of the two editors with the inspector.
void RegisterEditors();
// Run-once initialiser of the module: the modules it builds on, then the
// makers.
void Init_();

}  // namespace qk_didrv
