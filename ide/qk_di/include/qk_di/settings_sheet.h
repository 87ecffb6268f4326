// The application settings of the data inspector (namespace qk_disys): the
// sheet "Nastavení aplikace" that shows the application's `settings` block
// as 68 rows of a description and a value, the editor that puts a head,
// a menu and a tool box around it, and the three boxes some values are
// edited in (the start-up options, the default client access list and the
// login's receivers).
//
// Every value is read straight from the compiler's settings record, its
// expression-exception word and the lists the record points to, and an
// accepted edit is written straight back; the core's source generation
// turns them into the block's text. Values are read whole: a cell paints
// at most 255 characters, but the editor, the comparison and the store
// see the entire text (a long client access list keeps every entry).
//
// Ownership: the editor owns its head, sheet, container, query and menu
// bar (the environment's table disposes the menu bar once registered);
// the sheet owns the cell editor it made until it is closed; a box owns
// the views of its pop-up. The environment, the compiler and the record's
// data are borrowed (the core owns them). Threads: the GUI thread.
// Errors: a value that cannot be read keeps the old one; entries the
// compiler refuses are reported with its message in an error box and the
// cell reopens with the rejected text. The DSN password is shown as
// asterisks and never put into a message.
#pragma once

#include <cstdint>
#include <string>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/editor.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_sdiv/property_pane.h"
#include "qke_com/editor_ide.h"
#include "views/vcont.h"
#include "views/vdata.h"

namespace view {
class CMenuBar;
}
namespace qk_expr {
class CStackFrame;
}
namespace qk_sdiv {
class CExpressionBox;
}

namespace qk_disys {

using qk::DWORD;

// The sheet's table, its options and its rows.
inline constexpr DWORD kSettingsTable = 0x20000;
inline constexpr DWORD kSettingsTableIndex = 1;
inline constexpr DWORD kSettingsTableOptions = 206;
inline constexpr DWORD kSettingsSheetOptions = 36;
inline constexpr DWORD kSettingsRowCount = 68;
inline constexpr DWORD kParameterColumn = 1;
inline constexpr DWORD kValueColumn = 2;
inline constexpr DWORD kParameterColumnOptions = 20;
inline constexpr DWORD kParameterWidthMode = 4;
inline constexpr std::int32_t kParameterWidthExtra = 16;
inline constexpr DWORD kValueColumnOption = 1u << 5;
inline constexpr DWORD kValueHigh = 255;
inline constexpr DWORD kSettingsFontContext = 27;
// The editor's context, its environment group and its command.
inline constexpr DWORD kSettingsContext = 1;
inline constexpr DWORD kSettingsEditorGroup = 2;
inline constexpr std::uint32_t cmDefaultSettings = 13021;
// The receivers box's command: run the selection of instruments.
inline constexpr std::uint32_t cmSelectReceivers = 13301;
inline constexpr std::uint32_t kCommandKind = 8192;
// Rows with a meaning of their own.
enum : DWORD {
  rowStartupOptions = 17,
  rowOutputAction = 18,
  rowSystemPassword = 26,
  rowClientAccess = 54,
  rowStopAccess = 66,
  rowReceivers = 68,
};

// TRUE for the title rows 1, 5, 14, 19, 23, 28, 34, 47, 55, 57 and 64.
bool IsTitleRow(DWORD row);

class CSettingsSheet : public qk_dicom::CInspectorSheet {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  qk_comp::CCompiler* compiler = nullptr;  // null: every value is empty
  std::string pendingText;                 // a rejected value, for the next editor
  bool active = false;
  // The settings the cell editors' combo boxes follow (the editor's).
  qk_dicom::CInspectorSettings* settings = nullptr;

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide);
  void Done() override;
  // A null compiler is ignored; otherwise the sheet is filled from it.
  void SetCompiler(qk_comp::CCompiler* newCompiler);
  void Activate() { active = true; }
  // Closes an open editor keeping its value, writes the column layout.
  void Deactivate();
  // Asks, then copies the default record over the compiler's.
  void SetDefaults();
  // Opens row 68's editor and sends it cmSelectReceivers.
  void ShowReceiversEditor();

  // The whole value text of a row (column 2); the password as asterisks
  // unless forEditor. FALSE for a title row or a row outside the sheet.
  bool ValueText(DWORD row, bool forEditor, std::string& text);

  void SetSaved(bool saved) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_IsTitleRow(DWORD table, DWORD row) override;
  bool DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD high, char* text, vgr::HFONT& font,
                       DWORD& textColour, DWORD& paper, DWORD& secondPaper) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override;
  // The base's, then the cell reopened when a rejected value asked for it.
  void HideCellEditor(bool discard) override;

 private:
  DWORD reopenRow_ = 0;  // the row to reopen after the editor closed
  // Stores a changed text; FALSE when the cell is to reopen.
  bool Store(DWORD row, const std::string& text, DWORD startupBits);
  bool StoreClientAccess(const std::string& text);
  bool StoreStopAccess(const std::string& text, const std::string& old);
  void StoreReceivers(const std::string& text);
  void SetLayout(bool write);
  void ApplyFont();
};

class CSettingsToolBoxQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};

class CSettingsEditor : public qk_dicom::CAbstractDataEditor {
 public:
  CSettingsEditor();
  ~CSettingsEditor() override;
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;

  void ReceiveEvent(vcore::TEvent* event) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  void Activate(DWORD treeItemKind) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  // The compilation the receivers box asked for is complete.
  void BuildCodeRequestCompleted();

  CSettingsToolBoxQuery toolBoxQuery;
  CSettingsSheet* sheet = nullptr;
  qk_dicom::CCommentView header;
  vdata::CDataContainer container;
  view::CMenuBar* menu = nullptr;
};

// --- The value boxes ---------------------------------------------------------------------------------

class CStartupOptionsBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  qk_sdiv::CButtonGroup* optionGroup = nullptr;

  ~CStartupOptionsBox() override;
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  void SetOptions(DWORD bits);
  // The box's text applied to the check boxes, then their bits (0 and 1).
  void GetOptions(DWORD& bits, std::string& text);
  // The labels of the ticked boxes joined by ", ".
  std::string OptionsText();
};

class CClientAccessListView : public view::CDBNodeView {
 public:
  static constexpr std::int32_t kMadeHeight = 270;
  static constexpr std::int32_t kListHeight = 55;
  enum : std::uint32_t { cmAppendEntry = 1001, cmInsertEntry = 1002, cmRemoveEntry = 1003 };
  static constexpr std::uint32_t ncListSelected = vcont::ncSelectionMoved;

  ~CClientAccessListView() override;
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The entries joined by "; ".
  std::string GetText() const;
  void SetText(const std::string& text);
  void LoadEntry();
  void StoreEntry();

  vcont::CComboBox* permissionBox = nullptr;
  vcont::CEditBox* clientNameBox = nullptr;
  qk_sdiv::CExpressionBox* clientCountBox = nullptr;
  vcont::CComboBox* accessBox = nullptr;
  vcont::CListBox* entryList = nullptr;

 private:
  void Own(view::CView* v) { own_.push_back(v); }
  std::vector<view::CView*> own_;
};

class CClientAccessBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  static constexpr std::int32_t kPopUpHeight = 250;
  qk_comp::CCompiler* compiler = nullptr;
  qk_expr::CStackFrame* stackFrame = nullptr;
  CClientAccessListView* listView = nullptr;

  ~CClientAccessBox() override;
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* boxCompiler, qk_expr::CStackFrame* frame);
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  void SetValueText(const std::string& text);
  std::string GetValueText() const { return GetText(); }
  // The whole value: the list view's when it was made, else the field's
  // (the field is one line and the value may be longer).
  std::string Value() const;

 private:
  std::string value_;  // the value as it was set, whole
};

class CSettingsReceiversBox : public qk_sdiv::CReceiversBox {
 public:
  qke_di::CdiIDE* diIDE = nullptr;

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, qk_comp::CCompiler* boxCompiler, const std::string& text);
  void ReceiveEvent(vcore::TEvent* event) override;
  void SelectInstruments();

 protected:
  void Choose() override { SelectInstruments(); }
};

// The client access list view's entry texts (shared with the sheet's
// tests): the new entry, the form StoreEntry writes.
inline constexpr char kNewAccessEntry[] = "allow, ''";
std::string AccessEntryText(const std::string& permission, const std::string& name, const std::string& count,
                            const std::string& access);
// A name as LoadEntry shows it: the outer apostrophes off, doubled ones
// single.
std::string AccessEntryName(const std::string& item);

// The text of a dynamic string (empty for none), and a text into one.
std::string DStringText(const vdstr::TDStringA* s);
void SetDStringText(vdstr::TDStringA*& s, const std::string& text);

// The stop access row's editor (the core's access box) made with the
// compiler and the text, and its access text read back: FALSE when the
// view is no access box.
view::CView* MakeAccessBox(qk_comp::CCompiler* compiler, const std::string& text);
bool AccessBoxText(view::CView* editor, std::string& text);

// Registers the editor's maker for tree item kind 1.
void RegisterEditors();
// Run-once initialiser: the modules the settings build on, then the maker.
void Init_();

}  // namespace qk_disys
