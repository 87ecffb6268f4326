// The data inspector (namespace qk_di): the development environment's page
// for the non-visual part of an application. An outer splitter holds the
// navigation panel and the editor area above the error pane; the panel
// holds the tree selector, the expert- and network-attribute buttons and
// the navigation tree (CDITreeViewer), which shows the compiler's
// identifier tree in one of the variants of TDataInspectorTree.
//
// This file holds the inspector's state, its creation, the editors right
// of the tree (made by the makers of qk_di/editor_makers.h) and their
// switching, the events and the context menu, the tree contents, the error
// pane and incomplete data, its settings in the registry, and the exports
// the development environment calls.
//
// Registry: below the inspectors' key (qk_dicom::GetRegistryPath) the
// buttons, the tree variant, the splitter ratios and the selection path,
// and under "tree" one boolean for each branch (named by its text below
// the texts of its ancestors). A value of a wrong type or size, a tree
// variant outside 1 to 13 and a ratio outside 0 to 1 count as missing.
// Nothing is written while the inspector shows no valid data.
//
// Ownership: the inspector owns its views, its error items and its
// incomplete-data entries; the environment, the compiler and the objects
// of the identifier tree are borrowed. Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_di/editor.h"
#include "qk_di/editor_makers.h"
#include "qk_di/errors.h"
#include "qk_di/settings.h"
#include "qk_di/tree_viewer.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "views/vcont.h"
#include "views/vsplit.h"
#include "views/vtool.h"

namespace vtab {
class CTab;
}
namespace qk_expr {
class CDataElement;
class CDataElementSection;
}
namespace qk_data {
class CDriversTreeElem;
}
namespace view {
class CPopUpMenu;
}

namespace qk_di {

using qk::DWORD;

enum TDataInspectorTree : DWORD {
  ditAll = 0,
  ditDataElements = 1,
  ditConstants = 2,
  ditVariables = 3,
  ditChannels = 4,
  ditExpressions = 5,
  ditScheduled = 6,
  ditArchived = 7,
  ditAlarmed = 8,
  ditArchivedAndAlarmed = 9,
  ditSystem = 11,
  ditDrivers = 12,
  ditModules = 13,
};
// The variants of the selector's positions 1 to 13 (index 0 unused).
inline constexpr DWORD kTreeSelectorPositions = 13;
extern const TDataInspectorTree treeSelectorOrder[kTreeSelectorPositions + 1];

// Commands of the inspector's buttons and the notifications it takes.
enum : std::uint32_t {
  cmExpertAttributes = 13000,
  cmNetworkAttributes = 13001,
  // The data elements overview's commands: a section (even) or an element
  // (odd) of each data element kind.
  cmAddFirst = 13040,
  cmAddLast = 13055,
  ntItemRemoved = 13070,
  ntSectionAdded = 13081,
  ntElementAdded = 13082,
  ntProcedureAdded = 13083,
  ntModuleAdded = 13084,
  ntDriverAdded = 13085,
  cmInsertProcedure = 13090,
  ntSectionInserted = 13091,
  ntElementInserted = 13092,
  cmRenameItem = 13100,
  ntNameChanged = 13101,
  ntIdentifierChanged = 13102,
  ntIconChanged = 13103,
  ntClearErrors = 13400,
  ntShowErrors = 13401,
  ntNextError = 13402,
  ntPreviousError = 13403,
  ntIncompleteData = 13404,
  ntCompleteData = 13405,
};
// Bit 0 of state: valid data are shown.
inline constexpr DWORD kStateDataValid = 1u << 0;
inline constexpr float kInitialHorizontalRatio = 0.8f;
inline constexpr float kInitialVerticalRatio = 0.25f;
inline constexpr DWORD kTreePathHigh = 259;
inline constexpr DWORD kEditorCount = kEditorSlotCount;
// The longest item text a renamed section or element gets.
inline constexpr DWORD kItemTextHigh = 63;

class CDataInspector : public vsplit::CSplitterPane {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  qk_comp::CCompiler* compiler = nullptr;
  DWORD state = 0;
  qk_dicom::CInspectorSettings settings;
  DWORD currentKind = qk_dicom::tikNone;
  qk_dicom::CDITreeViewerItem* currentItem = nullptr;
  qk_dicom::CAbstractDataEditor* currentEditor = nullptr;
  vsplit::CSplitterPane* editorPane = nullptr;
  float horizontalRatio = kInitialHorizontalRatio;
  float verticalRatio = kInitialVerticalRatio;
  view::CDBNodeView* navigationPanel = nullptr;
  qk_dicom::CDITreeViewer* tree = nullptr;
  vcont::CComboBox* treeSelector = nullptr;
  DWORD treeSelectorIndex = 1;
  vtool::CToolCheckBox* expertAttributesButton = nullptr;
  vtool::CToolCheckBox* networkAttributesButton = nullptr;
  // The editors, in the order of kEditorSlots; null for a kind whose
  // module registered no maker. EditorOfKind gives the one of a kind.
  qk_dicom::CAbstractDataEditor* editors[kEditorCount] = {};
  vtree::CAVLTree incompleteData;
  vlist::CList errors;
  vcont::CListBox* errorList = nullptr;
  bool errorsShown = false;

  ~CDataInspector() override;

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler, vtab::CTab* tab);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;

  // Keeps the compiler and builds the tree and the settings anew.
  void RebuildData(qk_comp::CCompiler* newCompiler);
  void Invalidate() { state &= ~kStateDataValid; }
  // Empties the tree and forgets the compiler (no editor kind is shown).
  void EmptyTree();
  bool DataValid() const { return (state & kStateDataValid) != 0; }

  // The editor of the selected item (see editorOfKind); items without an
  // editor pass the selection to their parent.
  void ShowDataEditor(bool keepModified);
  // TRUE when no editor is shown, or the shown one accepts and leaves.
  bool Deactivate(bool keepModified);
  // The editor that serves a tree item kind, null for none.
  qk_dicom::CAbstractDataEditor* EditorOfKind(DWORD treeItemKind) const;
  static bool KindHasEditor(DWORD treeItemKind);

  // --- Tree contents ---
  bool ExpertAttributes() const;
  bool NetworkAttributes() const;
  void CreateTree(TDataInspectorTree variant);
  void CreateDataSectionTree(qk_dicom::CDITreeViewerItem* item);
  qk_dicom::CDITreeViewerItem* AddDataSectionToTree(qk_dicom::CDITreeViewerItem* parent,
                                                    qk_expr::CDataElementSection* section);

  // --- Errors and incomplete data ---
  void AddError(bool warning, DWORD index, DWORD nameLength, const char* name, DWORD messageLength,
                const char* message, DWORD code);
  void ShowErrors(bool showBox, bool beep, bool goToFirst);
  void GoToSelError();
  void FreeErrors();
  // Selects the next (previous) error line, round, and goes to it.
  void StepError(bool next);
  bool CheckCompleteData(bool showBox, bool goToFirst);
  void AddIncompleteData(std::uintptr_t object, qk_dicom::TErrorKind kind);
  void RemoveIncompleteData(std::uintptr_t object);
  bool ErrorPaneShown() const { return errorPaneShown_; }
  // TRUE when no editor is shown or the shown one accepts (DataOK); the
  // message of a refusal stays with the editor.
  bool CanBeLeft();

  // --- Tree editing (tree_editing.cpp) ---
  // Names the selected item in place (modules, drivers, sections,
  // elements and their placeholders); TRUE when a change was made.
  bool EditTreeItemName();
  // Insert (13061, 13090) and Delete (13060) on the selected item.
  void InsertItem();
  void DeleteItem();
  // From the data elements overview: a new section, or a new element, of
  // a data element kind, named in the new identifier dialog.
  void AddDataSection(DWORD kind);
  bool AddDataSectionName(DWORD kind, DWORD nameHigh, const char* name, qk_dicom::CDITreeViewerItem*& item);
  void AddDataElement(DWORD kind);
  // A new user procedure at the selected "<přidat proceduru>" or
  // "<nová procedura>", asked for in the procedure parameter editor.
  bool AddProcedure();
  // The same from the header the parameter editor gave and the procedure's
  // result type.
  bool AddProcedureFromHeader(DWORD headerLength, const char* header, DWORD resultType);
  // The in-place editor of EditTreeItemName while it runs, else null.
  view::CView* nameEditor = nullptr;

  // --- Settings ---
  void ReadSettings();
  void WriteSettings();
  void ReadTreeSettings();
  void WriteTreeSettings();
  void DeleteTreeSettings();

 private:
  void ShowErrorPane(bool shown);
  // The shown editor, which refused to be left, gets its item back.
  void PutBackEditor();
  // What an editor is handed with an item.
  TEditorShow ShowRecord(qk_dicom::CDITreeViewerItem* item, bool keepModified) const;
  // The header items of the tree.
  qk_dicom::CDITreeViewerItem* AddHeader(DWORD kind, DWORD dek, const char* text, vgr::TIcon icon, bool bold);
  void AddKindSections(qk_dicom::CDITreeViewerItem* header, DWORD dek);
  void AddDrivers(qk_dicom::CDITreeViewerItem* header);
  void AddModules(qk_dicom::CDITreeViewerItem* header);
  qk_dicom::CDITreeViewerItem* AddSectionItem(qk_dicom::CDITreeViewerItem* parent,
                                              qk_dicom::CDITreeViewerItem* before,
                                              qk_expr::CDataElementSection* section, DWORD dek);
  void SelectorChanged();
  void AttributesChanged(vtool::CToolCheckBox* button);
  void ItemConfirmed();
  // The tree's context menu of the selected item (kinds 5, 8, 12, 19, 23).
  void ContextMenu();
  // The notifications of the editors about the identifier tree; FALSE for
  // a code that is none of them.
  bool TreeNotification(std::uint32_t code, std::uintptr_t p1, std::uintptr_t p2);
  // A new item under the selected one, before its last child.
  qk_dicom::CDITreeViewerItem* AddBeforeLastChild(DWORD kind, const std::string& text, vgr::TIcon icon, std::uintptr_t id);
  // Makes an item a defined user procedure's item: its procedure, name and
  // signature (tree_editing.cpp).
  void DefineProcedureItem(qk_dicom::CDITreeViewerItem* item, void* procedure);
  // Tree editing's steps (tree_editing.cpp).
  bool NameItem(qk_dicom::CDITreeViewerItem* item, const std::string& name, DWORD chosenKind);
  bool NewSectionItem(qk_dicom::CDITreeViewerItem* item, DWORD chosenKind);
  bool NewElementItem(qk_dicom::CDITreeViewerItem* item, qk_expr::CDataElement* element);
  // An error of the list (no name) shown with the list; FALSE.
  bool EditError(const std::string& text);
  void DataChanged();
  bool errorPaneShown_ = false;
  view::CEventHandler* handler_ = nullptr;
  // The views made by Init, ended by Done (with the splitter's children)
  // and released with the inspector.
  std::vector<std::unique_ptr<view::CView>> ownViews_;
};

// The exports for the development environment (view: the inspector that
// MakeDataInspector made; for null they do nothing and answer TRUE).

// A new inspector, initialised; the caller owns it and ends it with its
// Done (then delete). The handler and the tab are accepted and not used.
view::CView* MakeDataInspector(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                               vtab::CTab* tab);
// FALSE when the shown editor refuses to be left; else the settings are
// written and the tree is emptied.
bool InvalidateData(qk_comp::CCompiler* compiler, view::CView* view);
void RebuildData(qk_comp::CCompiler* compiler, view::CView* view);
// FALSE when the shown editor refuses, or the data are incomplete (with
// the box); the settings are written.
bool CheckIfDataInspectorCanBeLeft(view::CView* view);
// FALSE when the shown editor refuses; else it is shown again keeping its
// modified state.
bool UpdateDataBeforeGenerate(view::CView* view);
void BuildCodeRequestCompleted(view::CView* view);
// Repaints the inspector and reloads the driver's channel map from the map
// file it names.
void DriverConfigurationUpdated(view::CView* view, qk_data::CDriversTreeElem* driver);
void AddDataElementError(view::CView* view, bool warning, DWORD index, DWORD nameLength, const char* name,
                         DWORD messageLength, const char* message);
void AddDataElementErrorCode(view::CView* view, bool warning, DWORD index, DWORD code);

}  // namespace qk_di
