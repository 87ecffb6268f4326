// The page contract of the instrument inspector and what every page
// repeats:
//  - TEditorKind and CInspectorEditor: the base of every page behind an
//    inspector tab: its kind, its activation and deactivation on a tab
//    change, the menu bar, tool box and status bar it lends the inspector
//    window while it is current, and its stored settings;
//  - the "Inspektor" and help menus, the inspector tool box (accept, accept
//    and close, close, the transparency toggle, the help buttons) and the
//    two-field status bar of the pages;
//  - CTabPaneEditor: the page that hosts an instrument's own tab edit pane;
//  - the table of page makers by kind, which the page modules fill (a kind
//    without a maker gets no tab).
//
// Ownership: a page owns the menu bar, tool box and status bar it made
// (DoneEditorFriends ends them); a tab pane page only borrows its pane,
// which belongs to its parameter cell. The inspector owns its pages.
// Threads: the GUI thread. Errors: a page that refuses to be entered or
// left says why in a warning box and answers false.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "qk/types.h"
#include "qk_sdiv/property_pane.h"
#include "views/vcont.h"
#include "views/vscreen.h"

namespace view {
class CMenuBar;
class CPopUpMenu;
}  // namespace view
namespace vtool {
class CToolBox;
}

namespace qk_sdi {

using qk::DWORD;

class CInstrumentInspector;
class CTabEditPane;

// The kinds of pages.
enum TEditorKind : DWORD {
  ekNone = 0,
  ekProperties = 1,
  ekLocalData = 2,
  ekProcedures = 3,
  ekColors = 4,
  ekSource = 5,
  ekTabPane = 6,
};
inline constexpr DWORD kEditorKindCount = 7;

// The commands the pages share (sent to the page and on to the inspector).
inline constexpr std::uint32_t cmInspectorClose = 33;
inline constexpr std::uint32_t cmTransparentWindow = 4000;
inline constexpr std::uint32_t cmAccept = 4001;
inline constexpr std::uint32_t cmAcceptAndClose = 4002;
inline constexpr std::uint32_t cmInspectorSettings = 4005;
inline constexpr std::uint32_t cmExpressionEditor = 4035;
inline constexpr std::uint32_t cmReferenceHelp = 4051;
inline constexpr std::uint32_t cmNativeProceduresHelp = 4052;
// Commands from this number on go to a tab pane before its page.
inline constexpr std::uint32_t kFirstPaneCommand = 6000;
// The view option a page sets, and the gravity of a page's views.
inline constexpr std::uint32_t kPageOption = 1u << 7;
inline constexpr std::uint32_t kPageGravity = 12;
// The option a page's source editor gives its text view.
inline constexpr std::uint32_t kEditorTextOption = 16;
// The tool box's button size and the separators before each group.
inline constexpr std::int32_t kToolButtonSize = 24;
inline constexpr std::int32_t kToolSeparator = 8;
// The left field of the pages' status bar and the gap between the fields.
inline constexpr std::int32_t kStatusLeftField = 148;
inline constexpr std::int32_t kStatusFieldGap = 2;
// The highest indices of the texts a page hands on.
inline constexpr DWORD kPaneMessageHigh = 255;
inline constexpr DWORD kRegistryPathHigh = 259;

class CInspectorEditor : public view::CDBNodeView {
 public:
  CInspectorEditor();
  // Stores the inspector and places the view.
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector);

  // --- Operations added to the node view's, in slot order ------------------------------------
  virtual TEditorKind GetEditorKind() { return ekNone; }
  virtual void ClearEditorData() {}
  virtual bool ActivateEditor() { return true; }
  virtual bool DeactivateEditor() { return true; }
  virtual bool IsEditorModified() { return false; }
  virtual view::CMenuBar* GetEditorMenuBar() { return nullptr; }
  virtual vtool::CToolBox* GetEditorToolBox() { return nullptr; }
  virtual view::CView* GetEditorStatusBar() { return nullptr; }
  virtual void DoneEditorFriends() {}
  virtual void EnableEditorCommand(DWORD id) { (void)id; }
  virtual void DisableEditorCommand(DWORD id) { (void)id; }
  virtual void UpdateEditorTools() {}
  virtual void ApplyEditorSettings() {}
  virtual bool LoadEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
    (void)keyHigh, (void)key, (void)classKeyHigh, (void)classKey;
    return true;
  }
  virtual bool SaveEditorState(DWORD keyHigh, const char* key, DWORD classKeyHigh, const char* classKey) {
    (void)keyHigh, (void)key, (void)classKeyHigh, (void)classKey;
    return true;
  }

  CInstrumentInspector* Inspector = nullptr;
};

// --- What every page repeats ------------------------------------------------------------------
// The "Inspektor" pop-up (accept, close, a line, settings; the first two
// with the OK and close icons when asked) and the help pop-up, appended to
// a menu bar; the help menu comes last.
void AddInspectorMenu(view::CMenuBar* bar, bool icons);
void AddHelpMenu(view::CMenuBar* bar);
// Whether the system gives windows transparency: the NT family from major
// version 5 on.
bool TransparencySupported(const vcore::TOSInfo& os);
// A tool box of 24 x 24 buttons: accept, accept and close, close; then,
// where transparency is supported, a separator and the transparency toggle.
vtool::CToolBox* MakeInspectorToolBox(const vcore::TOSInfo& os = vcore::OSInfo);
// A separator and the two help buttons.
void AddHelpButtons(vtool::CToolBox* box);
// Ends views a page made for the window (a menu bar, a tool box, a status
// bar): each is forgotten by its owner, ended and freed; nulls are skipped.
void EndPageViews(std::initializer_list<view::CView*> views);
// Shows a page's refusal: a warning box "Upozornění" with the message.
void ShowRefusal(view::CEventHandler* owner, const char* message);
// Whether a key (an event code of a key press) is one of the inspector
// window's own commands: F12 and Ctrl+S apply, F1 and Alt+F1 help, F4
// with Shift and Ctrl walks the errors. A page that keeps the keys it does
// not use from its window lets these go on.
bool IsInspectorKey(std::uint32_t code);

// The status bar of the colours, local data and properties pages: a flat
// bar with two sunken fields, the left one 148 pixels wide.
class CInspectorStatusBar : public qk_sdiv::CAbstractStatusBar {
 public:
  void PaintView() override;
  void SetTexts(const std::string& left, const std::string& right);
  std::string Left, Right;
};

// The page of an instrument's own tab edit pane.
class CTabPaneEditor : public CInspectorEditor {
 public:
  ~CTabPaneEditor() override;
  void Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CTabEditPane* pane);
  // Takes another pane (null: none) in the place of the old one.
  void SetPane(CTabEditPane* pane);
  void ReceiveEvent(vcore::TEvent* event) override;
  TEditorKind GetEditorKind() override { return ekTabPane; }
  void ClearEditorData() override;
  bool ActivateEditor() override;
  bool DeactivateEditor() override;
  bool IsEditorModified() override;
  view::CMenuBar* GetEditorMenuBar() override;
  vtool::CToolBox* GetEditorToolBox() override;
  view::CView* GetEditorStatusBar() override;
  void DoneEditorFriends() override;

  CTabEditPane* Pane = nullptr;
  view::CMenuBar* MenuBar = nullptr;
  vtool::CToolBox* ToolBox = nullptr;
  view::CView* StatusBar = nullptr;

 private:
  bool statusAsked_ = false;
};

// --- The page makers ----------------------------------------------------------------------------
// Makes a page of a kind in a rectangle for an inspector (its Init done).
using TEditorMaker = CInspectorEditor* (*)(const vcore::TRect& rect, CInstrumentInspector* inspector);
// Hands the inspector's data to a page of the kind (SetInspectorData).
using TEditorDataSetter = void (*)(CInspectorEditor* page, CInstrumentInspector* inspector);
// Registers the maker of a kind (null: none); the previous one is answered.
TEditorMaker RegisterEditorMaker(TEditorKind kind, TEditorMaker maker, TEditorDataSetter setter = nullptr);
TEditorMaker EditorMaker(TEditorKind kind);
TEditorDataSetter EditorDataSetter(TEditorKind kind);

}  // namespace qk_sdi
