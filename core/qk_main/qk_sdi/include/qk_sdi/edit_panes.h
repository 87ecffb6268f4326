// The edit pane bases that instrument libraries subclass to bring their own
// editors into the instrument inspector:
//  - CEditPane: activation, the modification state and the writers of a
//    parameter's source text (into the source page's editor, or through a
//    properties enumerator into the compiler's source buffer);
//  - CCellEditPane with CCellPopUpBox: a pane in one parameter cell, which
//    usually shows a pop-up box whose hooks call the pane;
//  - CSheetEditPane: a pane that describes its own tables to the
//    properties sheet and answers the sheet's data-source callbacks (the
//    same operations as sheetlib::CSheetView's, one for one);
//  - CTabEditPane: a pane shown as an inspector tab with its own menu,
//    tool box and status bar;
//  - TDataStateColors: the text and background colours of the five data
//    states of a value.
// The bases do almost nothing themselves: they fix the contract, give
// neutral defaults and carry the writing context the source writer hands
// them.
//
// Ownership: a pane belongs to the parameter cell that carries it; a cell
// pane owns its pop-up box. The inspector window, engine, enumerator and
// editor a pane refers to are borrowed. Threads: the GUI thread.
// Errors: Activate and Deactivate refuse with false and a message in the
// caller's buffer; the operations a subclass must override where they are
// used (CreateClone, DescribeSheet) and writing without an enumerator are
// programming errors (asserted).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_sdiv/property_pane.h"
#include "utilkit/dstring.h"
#include "views/vcont.h"
#include "views/vgr.h"

namespace qk_desc {
class CPropertiesEnumerator;
}
namespace qk_expr {
class CExpressionEngine;
}
namespace qk_sdiv {
class CVIEditor;
}
namespace qk_vinst {
class CInstrument;
}
namespace view {
class CPopUpMenu;
class CMenuBar;
}
namespace vtool {
class CToolBox;
}
namespace vwin {
class CWindow;
}

namespace qk_sdi {

using qk::BOOLEAN;
using qk::DWORD;

// Option bits of an edit pane.
inline constexpr DWORD poNeedsClone = 1u << 0;    // Activate gets a clone of the edited instrument
inline constexpr DWORD poPopUpBox = 1u << 2;      // a cell pane shows a pop-up box
inline constexpr DWORD poWritesAssignment = 1u << 3;  // a cell pane writes the whole assignment
// The longest line and indentation the pane writers give the editor.
inline constexpr DWORD kPaneLineHigh = 4095;
inline constexpr DWORD kPaneIndentationHigh = 127;
// The highest indices of the texts the bases hand on.
inline constexpr DWORD kCellStringHigh = 1023;
inline constexpr DWORD kSourceTextHigh = 4095;
// A table handle not yet set, and the default of a cell colour.
inline constexpr DWORD kNoTableHandle = 0xFFFFFFFF;
inline constexpr vgr::TColor kDefaultCellColor = 0xFFFFFFFF;
// The title row's look: the pane's context 6 and colours 9, 3 and 5 of the
// framework's window colours.
inline constexpr std::uint32_t kTitleRowContext = 6;
inline constexpr std::uint32_t kTitleRowTextColor = 9;
inline constexpr std::uint32_t kTitleRowBackColor = 3;
inline constexpr std::uint32_t kTitleRowFrameColor = 5;

// The data states of a value.
enum TDataState : DWORD { dsUndefined = 0, dsDefined = 1, dsModified = 2, dsWarning = 3, dsError = 4 };
inline constexpr DWORD kDataStateCount = 5;

struct TDataStateColors {
  vgr::TColor Text[kDataStateCount] = {};
  vgr::TColor Background[kDataStateCount] = {};
};

class CEditPane : public view::CDBNodeView {
 public:
  // --- Operations added to the node view's, in slot order --------------------------------
  virtual void Clear() {}
  virtual BOOLEAN IsDefined() { return false; }
  virtual BOOLEAN IsModified() { return false; }
  // The base cannot clone (asserted): pane := null.
  virtual void CreateClone(CEditPane*& pane);
  virtual BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message);
  virtual BOOLEAN Deactivate(DWORD high, char* message);
  // Stores the writing context.
  virtual void PrepareWriteSelf(DWORD indentation, qk_expr::CExpressionEngine* engine,
                                qk_desc::CPropertiesEnumerator* enumerator, qk_sdiv::CVIEditor* editor);
  virtual void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) { (void)enumerator; }
  virtual void SetHeight(int height) { (void)height; }

  // --- Writers of the parameter's source text --------------------------------------------------
  // Into the editor: an empty text as an empty line; else with the
  // indentation in front (cut at 4095 characters). Else through the
  // enumerator (an empty line first when it is not human-readable).
  void WriteLine(DWORD high, const char* text);
  void WriteIndentation();
  void WriteString(DWORD high, const char* text);
  void WriteDString(const vdstr::TDStringA* text);
  void WriteText(const char* text, DWORD length);
  void WriteEOL();
  void WriteLineDString(const vdstr::TDStringA* text);
  // The engine's source buffer's store offset; 0 without an engine.
  DWORD GetCurrentStoreOffset();

  DWORD Options = 0;
  vwin::CWindow* InspectorWindow = nullptr;
  qk_expr::CExpressionEngine* PEngine = nullptr;
  qk_desc::CPropertiesEnumerator* PEnumerator = nullptr;
  qk_sdiv::CVIEditor* PEditor = nullptr;
  DWORD Indentation = 0;

 private:
  qk_desc::CPropertiesEnumerator& Enumerator();
};

class CCellEditPane;

// A property pop-up box whose hooks call its cell pane.
class CCellPopUpBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  void Init(CCellEditPane* owner, const vcore::TRect& rect, std::uint32_t titleHigh, const char* title,
            bool withScrollBars);
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;

  CCellEditPane* Owner = nullptr;
};

class CCellEditPane : public CEditPane {
 public:
  CCellEditPane() { Options |= poPopUpBox; }
  ~CCellEditPane() override;
  // The view in the rectangle; with option bit 2 the pop-up box over it.
  void Init(const vcore::TRect& rect, DWORD high, const char* text, bool flag);
  void Done() override;

  BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void SetHeight(int height) override;
  void NewRect(const vcore::TRect& rect) override;

  // --- Operations added, in slot order --------------------------------------------------------
  virtual void GetSourceText(DWORD high, char* text);
  virtual void GetParametrCellString(DWORD high, char* text) { GetCellString(high, text); }
  virtual void GetCellString(DWORD high, char* text) { GetSourceText(high, text); }
  virtual void GetCellIcon(vgr::TIcon& icon) { icon = nullptr; }
  virtual void SetMinPopUpPaneSize(int width, int height);
  virtual void SetMinPopUpPaneOpenWidth(int width);
  virtual void AddView(DWORD high, const char* title, DWORD height, view::CView* view);
  virtual void GetEditBoxString(DWORD high, char* text);
  virtual void SetEditBoxString(DWORD high, const char* text);
  virtual void GetEditBoxDString(vdstr::TDStringA*& text);
  virtual void SetEditBoxDString(const vdstr::TDStringA* text);
  virtual void CreatePopUpViews() {}
  virtual void GetPropertyString(vdstr::TDStringA*& value) { (void)value; }
  virtual void SetPropertyString(const vdstr::TDStringA* value) { (void)value; }

  CCellPopUpBox* PopUpBox = nullptr;
};

class CSheetEditPane : public CEditPane {
 public:
  void InitHandles(DWORD root, DWORD owner);
  void SetDSColors(TDataStateColors* colors) { DSColors = colors; }
  DWORD GetRootTableHandle() const { return RootTable; }
  DWORD GetRootOwnerTableHandle() const { return OwnerTable; }
  // The root handle plus the count of handles made so far (the first: +1).
  DWORD CreateNewTableHandle();
  // In the inspector window's menu bar and tool box, when shown in one.
  void EnableCommand(DWORD id);
  void DisableCommand(DWORD id);

  // --- Operations added, in slot order --------------------------------------------------------
  virtual void GetSourceText(DWORD high, char* text);
  virtual void GetCellString(DWORD high, char* text) { GetSourceText(high, text); }
  virtual void GetCellIcon(vgr::TIcon& icon) { icon = nullptr; }
  virtual void ClearErrors() {}
  virtual void AddError(DWORD position, BOOLEAN warning) { (void)position, (void)warning; }
  virtual void GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column);
  // Every subclass describes its tables (the base asserts).
  virtual void DescribeSheet(view::CView* sheet);
  virtual BOOLEAN DS_GetColumnUserMenu(DWORD table, DWORD column, DWORD textHigh, char* text, DWORD& commandId,
                                       vgr::TIcon& icon, vgr::TIcon& icon2, view::CPopUpMenu*& menu,
                                       view::CEventHandler*& handler);
  virtual void DS_Notify(DWORD kind, DWORD table, DWORD row, DWORD column) { (void)kind, (void)table, (void)row, (void)column; }
  virtual DWORD DS_ReadRowsCount(DWORD table) { (void)table; return 0; }
  virtual BOOLEAN DS_PrepareTableData(DWORD table) { (void)table; return true; }
  virtual BOOLEAN DS_PrepareRowData(DWORD table, DWORD row) { (void)table, (void)row; return true; }
  virtual BOOLEAN DS_IsTitleRow(DWORD table, DWORD row) { (void)table, (void)row; return false; }
  virtual BOOLEAN DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD textHigh, char* text,
                                  vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor,
                                  vgr::TColor& frameColor);
  virtual BOOLEAN DS_ReadRowData(DWORD table, DWORD row) { (void)table, (void)row; return true; }
  virtual BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                  vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                  vgr::TColor& paperColor);
  virtual BOOLEAN DS_PaintCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect, BOOLEAN selected) {
    (void)table, (void)row, (void)column, (void)rect, (void)selected;
    return false;
  }
  virtual void DS_CancelRowData(DWORD table, DWORD row) { (void)table, (void)row; }
  virtual void DS_CancelTableData(DWORD table) { (void)table; }
  virtual BOOLEAN DS_AppendRow(DWORD table) { (void)table; return false; }
  virtual BOOLEAN DS_InsertRowNumber(DWORD table, DWORD row) { (void)table, (void)row; return false; }
  virtual BOOLEAN DS_DeleteRowNumber(DWORD table, DWORD row) { (void)table, (void)row; return false; }
  virtual BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) { (void)table, (void)row, (void)column; return false; }
  virtual BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
    (void)table, (void)row, (void)column;
    editor = nullptr;
    return false;
  }
  virtual void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, BOOLEAN discard) {
    (void)table, (void)row, (void)column, (void)discard;
    editor = nullptr;
  }
  virtual BOOLEAN DS_CheckCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor) {
    (void)table, (void)row, (void)column, (void)editor;
    return true;
  }

  DWORD HandleCounter = 0;
  DWORD RootTable = kNoTableHandle;
  DWORD OwnerTable = kNoTableHandle;
  TDataStateColors* DSColors = nullptr;
};

class CTabEditPane : public CEditPane {
 public:
  // --- Operations added, in slot order --------------------------------------------------------
  virtual void GetTabInfo(DWORD high, char* title, vgr::TIcon& icon);
  virtual void MergeMenu(view::CMenuBar* bar) { (void)bar; }
  virtual void MergeToolBar(vtool::CToolBox* box) { (void)box; }
  virtual void GetStatusBar(view::CView*& view) { view = nullptr; }
  // The page's menu bar and tool box, which MergeMenu and MergeToolBar
  // filled, end once this returns (the page leaves the inspector's window
  // or the inspector closes): the pane keeps no pointer into them.
  virtual void ForgetBars() {}
};

// Enables or disables a command in a window's menu bar and tool box,
// where it has them.
void EnableWindowCommand(vwin::CWindow* window, DWORD id, bool enable);

}  // namespace qk_sdi
