// The inspector's "Procedury" page: the edited instrument's event
// procedures and its own (user) procedures in a tree under two headings,
// with a last entry "<nová procedura>" for adding one; the selected
// procedure's text in a source editor beside the tree, or, while a heading
// is selected, a pane that explains that kind of procedure.
//
// Before the user leaves a procedure its text is read: an emptied text
// drops a user procedure (an event procedure gets its empty template back);
// a changed heading renames a user procedure when the new signature is
// free and is refused for an event procedure (but for the further forms of
// OnActivate).
//
// Ownership: the page owns its splitter, tree, editor and the two
// information panes (the ones not shown are ended by Done), and the menu
// bar and tool box it builds; the procedure entries are the inspector's
// (the page adds and removes them in the inspector's list). Threads: the
// GUI thread. Errors: a refused or unreadable heading shows its message in
// an error box and keeps the user on the procedure (StoreProcedure false);
// no typed text is lost.
#pragma once

#include <cstdint>
#include <string>

#include "qk_sdi/editor_pages.h"
#include "qk_sdi/source_page.h"

namespace qk_iprc {
class CEditorProcListElem;
class CProcedureInfoPane;
}  // namespace qk_iprc
namespace qk_sdiv {
class CVIEditor;
}
namespace vcont {
class CTreeViewer;
class CTreeViewerTreeElem;
}  // namespace vcont
namespace vlist {
class CBList;
}
namespace vsplit {
class CSplitterPane;
}

namespace qk_sdi {

// The tree's identifiers: the two headings and "<nová procedura>";
// procedures get 1, 2, 3 ... in the order the tree is built.
inline constexpr std::uint32_t kEventHeadingId = 0x10000000;
inline constexpr std::uint32_t kUserHeadingId = 0x20000000;
inline constexpr std::uint32_t kNewProcedureId = 0x30000000;
inline constexpr std::int32_t kNoProcedure = -1;
// The page's commands.
inline constexpr std::uint32_t cmAppendProcedure = 4031;
inline constexpr std::uint32_t cmRemoveProcedure = 4032;
inline constexpr std::uint32_t cmSortProcedures = 4034;
// The splitter's ratio, and the key code of Tab that moves the focus from
// the tree to the editor.
inline constexpr double kProcedureSplitRatio = 0.3;
inline constexpr std::uint32_t kTabKeyCode = 2313;

class CProceduresEditor : public CInspectorEditor {
 public:
  CProceduresEditor();
  ~CProceduresEditor() override;
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;

  TEditorKind GetEditorKind() override { return ekProcedures; }
  void ClearEditorData() override;
  bool ActivateEditor() override;
  bool DeactivateEditor() override;
  bool IsEditorModified() override;
  view::CMenuBar* GetEditorMenuBar() override;
  vtool::CToolBox* GetEditorToolBox() override;
  view::CView* GetEditorStatusBar() override;
  void DoneEditorFriends() override;
  bool LoadEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) override;
  bool SaveEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) override;

  // The tree from the inspector's procedure list (loadState: the stored
  // state first); the first procedure is opened.
  void FillProcedureTree(bool loadState);
  // Opens the procedure of a tree identifier (that of "<nová procedura>"
  // adds one first); false when there is none to open.
  bool OpenProcedure(std::uint32_t id);
  // Shows the information pane of a heading.
  void ShowInformation(std::uint32_t headingId);
  // Reads the editor's text back into the current procedure; false (after
  // the message) when the user must stay on it.
  bool StoreProcedure();
  // Asks for a new procedure; false when cancelled. open: it is opened.
  bool AppendProcedure(bool open);
  // Asks and removes (empties) the current procedure.
  void RemoveProcedure();
  // Inverts the order by name, keeping the procedure and the cursor.
  void SortProcedures();
  // Opens the first procedure of a signature (else of its name).
  bool SelectProcedure(const std::string& signature);
  // A compile message inside the procedure: it is opened and the cursor
  // goes to the offset within its text.
  void GoToError(const qk_iprc::CEditorProcListElem* procedure, DWORD offset);
  // Opens the expression editor and inserts its text at the cursor.
  void InsertExpression();

  // The entry of an identifier (null: none), and the current one.
  qk_iprc::CEditorProcListElem* EntryOfId(std::int32_t id) const;
  qk_iprc::CEditorProcListElem* CurrentEntry() const { return EntryOfId(Current); }

  vsplit::CSplitterPane* Splitter = nullptr;
  vcont::CTreeViewer* Tree = nullptr;
  qk_sdiv::CVIEditor* Editor = nullptr;
  qk_iprc::CProcedureInfoPane* EventInfo = nullptr;
  qk_iprc::CProcedureInfoPane* UserInfo = nullptr;
  vlist::CBList* Procedures = nullptr;
  std::int32_t Current = kNoProcedure;
  std::int32_t ItemCounter = 0;
  TTextPageFriends Friends;
  bool SortByName = true;

 private:
  void EnableProcedureCommands(bool on);
  void ShowOnRight(view::CView* view);
  vcont::CTreeViewerTreeElem* Heading(std::uint32_t id) const;
  // Adds an item under a heading at its place (by name when sorted).
  vcont::CTreeViewerTreeElem* AddItem(vcont::CTreeViewerTreeElem* heading, const char* text, vgr::TIcon icon);
  void DropProcedure(qk_iprc::CEditorProcListElem* entry);
  void Refuse(const char* message);
  void SelectCurrentItem();
  vdata::CDataView* TextView();
  bool eventOpenKnown_ = false, userOpenKnown_ = false;
  bool eventOpen_ = true, userOpen_ = true;
};

// Registers the page for ekProcedures.
void RegisterProceduresPage();

}  // namespace qk_sdi
