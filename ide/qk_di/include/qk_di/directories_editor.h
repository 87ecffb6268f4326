// The directories section editor (namespace qk_dired): the application's
// `directories` block as a two-column sheet, one row a file mask with the
// directories where files of that mask are looked for (in order) and
// where new ones are created (the first), and a last row "<nová>" for a
// new rule. Rows are inserted and deleted (commands 13008 and 13009 of its
// menu and tool box); a mask is edited in an edit box, the directories in
// CPathListBox, a text of items separated by ";".
//
// The editor keeps no copy of the list: every change is made at once in
// the rule records of the compiler's redirection table (qk_comp::CQKRed),
// allocated and freed with rtbase::StorageAllocate and StorageFree as the
// redirection loader does; Update reads the records again after others
// changed them. The data inspector shows it with its header; the
// environment's directories window makes it without a header, receiver
// and settings, so the class is exported.
//
// Ownership: the editor owns its header, sheet, container and query, and
// its menu bar until the environment's table takes it at registration;
// the environment, the receiver, the settings and the compiler with its
// rule records are borrowed. A path box owns its edit box and buttons.
// Threads: the GUI thread. Errors: none reach the user; an operation on a
// row without a rule answers FALSE and changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_leaf/sheet.h"
#include "qk_di/inspector_sheet.h"
#include "qk/types.h"
#include "qk_di/editor.h"
#include "qke_com/editor_ide.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vtool.h"

namespace view {
class CMenuBar;
}
namespace FIOR {
struct TRedRule;
}

namespace qk_dired {

using qk::DWORD;

// The editor's commands, its context and the sheet's one table.
enum : std::uint32_t { cmInsertRule = 13008, cmDeleteRule = 13009 };
inline constexpr DWORD kDirectoriesContext = 3;
inline constexpr DWORD kDirectoriesTable = 0x10000;
inline constexpr DWORD kDirectoriesTableIndex = 1;
inline constexpr DWORD kDirectoriesTableOptions = 110;
inline constexpr DWORD kDirectoriesSheetOptions = 36;
// The columns.
enum : DWORD { dcMask = 1, dcDirectories = 2 };
// The longest mask and path a cell editor takes (a record holds one more
// character and the terminator).
inline constexpr DWORD kPathEditHigh = 259;
// The path box's buttons and the key that browses like the first.
enum : std::uint32_t { cmBrowseDirectory = 1001, cmAddDirectory = 1002 };
inline constexpr std::int32_t kPathButtonWidth = 26;
// The mask of a rule made for directories alone.
inline constexpr char kNoMask[] = "?";
// How the directories of a rule are joined in a cell and separated when
// read back.
inline constexpr char kJoinDirectories[] = "; ";
inline constexpr char kDirectorySeparator = ';';

// The directories of a text as a rule stores them: the maximal runs of
// characters other than ";" in order, blanks and tabs trimmed, up to the
// first run that is then empty.
std::vector<std::string> DirectoryItems(const std::string& text);
// The directories of a rule joined by "; ".
std::string JoinedDirectories(const FIOR::TRedRule* rule);

// The cell editor of the directories column: an edit box and two tool
// buttons at its right, 1001 (or Ctrl+Enter) to choose a directory that
// replaces the text, starting at its first directory, and 1002 to choose
// one that is appended after "; ".
class CPathListBox : public view::CNodeView {
 public:
  ~CPathListBox() override;
  void Init(const vcore::TRect& rect, DWORD textHigh, const char* text);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The edit box takes the width the buttons leave.
  void NewRect(const vcore::TRect& rect) override;
  // The chooser of 1001 and of 1002.
  void Browse();
  void AddDirectory();
  std::string Text() const { return edit != nullptr ? edit->Text() : std::string(); }

  vcont::CEditBox* edit = nullptr;
  vtool::CToolButton* browseButton = nullptr;
  vtool::CToolButton* addButton = nullptr;

 private:
  void Layout();
};

class CDirectoriesSheet : public qk_dicom::CInspectorSheet {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  qk_dicom::CInspectorSettings* settings = nullptr;  // null: the default colours
  qk_comp::CCompiler* compiler = nullptr;
  bool active = false;

  // Binds the sheet to a compiler's rules (nil changes nothing): the sheet
  // is cleared and rebuilt, row 1 selected and the layout read.
  void Bind(qk_comp::CCompiler* newCompiler);
  // The layout under "sheets\directories" read or written.
  void Layout(bool write);
  // The rule of a row (from 1), null for the last row and beyond.
  FIOR::TRedRule* RuleAt(DWORD row) const;
  DWORD RuleCount() const;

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
  bool DS_InsertRowNumber(DWORD table, DWORD row) override;
  bool DS_DeleteRowNumber(DWORD table, DWORD row) override;
  bool DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) override;

 private:
  // The text a cell editor starts with: the mask or the joined
  // directories of the row's rule, empty on the last row; FALSE beyond it.
  bool CellText(DWORD row, DWORD column, std::string& text) const;
  // A new rule (no directories) at the end of the list.
  FIOR::TRedRule* AppendRule(const char* mask);
  void Changed() { SetSaved(false); }
};

// The tool box: a gap of 8, insert and delete.
class CDirQuery : public qke_di::CToolBoxViewQuery {
 public:
  bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) override;
};

class CDirectoriesEditor : public qk_dicom::CAbstractDataEditor {
 public:
  ~CDirectoriesEditor() override;
  // withHeader: the comment view "Adresáře" across the top; ide, handler
  // and settings may be null (the environment's directories window).
  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings, bool withHeader);
  void Done() override;
  void NewRect(const vcore::TRect& rect) override;

  void ReceiveEvent(vcore::TEvent* event) override;
  void InitData(qk_comp::CCompiler* newCompiler) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  void Activate(DWORD treeItemKind) override;
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  // Reads the rules again from the compiler the sheet holds.
  virtual void Update();

  qk_dicom::CCommentView header;
  bool withHeader = false;
  CDirectoriesSheet sheet;
  vdata::CDataContainer container;
  CDirQuery query;
  view::CMenuBar* menu = nullptr;  // the environment's table owns it once registered

 private:
  vcore::TRect SheetRect(const vcore::TRect& rect) const;
};

// Registers the editor's maker for the inspector's node "Adresáře".
void RegisterEditor();
// Run-once initialiser of the module: the modules it builds on, then the
// maker.
void Init_();

}  // namespace qk_dired
