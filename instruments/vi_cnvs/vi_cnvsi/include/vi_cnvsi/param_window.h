// The object parameter window "Parametry": the drawing's objects as a
// tree with the preview of the edited object under it, beside the property
// sheet; a tool box with "Použít a uzavřít", "Použít", automatic
// application, the sheet's list commands and the layout commands (view
// mode, swapped panes) and the window's see-through tool; a status bar with the selected cell's description
// and error. Changes reach the preview's clone at once and the object
// when applied; leaving a changed object and closing ask first. The
// layout, the window's rectangle and the sheet's expand states are kept
// for the next run.
//
// Ownership: the window owns its pane, tool box and status bar; the pane
// owns the tree's items, the clone and the sheet; the drawing's objects
// and the notifier are the editor's. Threads: the GUI thread; the window
// runs modally. Errors: applying with errors selects the first error and
// says so; the object is left as it was.
#pragma once

#include <cstdint>
#include <memory>

#include "vi_cnvsi/inspector_settings.h"
#include "vi_cnvsi/object_tree.h"
#include "vi_cnvsi/property_sheet.h"
#include "views/vcont.h"
#include "views/vsplit.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace sheetlib {
class CSheetScroller;
}

namespace vi_cnvsi {

class CObjectEditNotifier;
class CDrawingEditor;

// Commands of the window's tools.
inline constexpr DWORD kCmdApplyAndClose = 2100;
inline constexpr DWORD kCmdApply = 2101;
inline constexpr DWORD kCmdAutoApply = 2102;
inline constexpr DWORD kCmdViewMode = 2001;
inline constexpr DWORD kCmdViewAll = 2002;
inline constexpr DWORD kCmdViewTree = 2003;
inline constexpr DWORD kCmdViewSheet = 2004;
inline constexpr DWORD kCmdSwapPanes = 2005;
inline constexpr DWORD kCmdClose = 33;
// The window's own check tool: checked, the window is see-through.
inline constexpr DWORD kCmdSeeThrough = 6710;
// The pictures of the window's tools; the view modes' are 700 + mode.
inline constexpr DWORD kIconAutoApply = 542;
inline constexpr DWORD kIconApplyAndClose = 543;
inline constexpr DWORD kIconApply = 544;
inline constexpr DWORD kIconViewAll = 700;
inline constexpr DWORD kIconSwapPanes = 703;
inline constexpr DWORD kIconSeeThrough = 708;
// The window's alpha while the see-through tool is checked (80 % opaque).
inline constexpr std::uint8_t kSeeThroughAlpha = 204;
inline constexpr INT kAutoApplyToolWidth = 15;
// The window at first and at least.
inline constexpr INT kParamWindowWidth = 560;
inline constexpr INT kParamWindowHeight = 440;
inline constexpr INT kParamWindowMinWidth = 200;
inline constexpr INT kParamWindowMinHeight = 150;

class CParameterStatusBar : public view::CNodeView {
 public:
  vcont::CStaticText* Description = nullptr;
  vcont::CStaticText* Message = nullptr;
  void Init(const vcore::TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;
};

// The view-mode tool: its face steps the view mode (2001), the arrow at
// its right drops a menu of the three modes ("Všechno", "Strom a
// parametry", "Jen parametry": 2002 to 2004) whose choice goes to the
// window; its picture is the current mode's.
class CViewModeTool : public vtool::CToolPopUpButton {
 public:
  bool RunPanel(view::CNodeView* owner, const vcore::TRect& place) override;
  void ShowMode(INT mode);
};

class CParameterPane : public view::CNodeView {
 public:
  CObjectEditNotifier* Notifier = nullptr;
  TParameterLayout Settings;
  vsplit::CSplitterPane* Main = nullptr;
  vsplit::CSplitterPane* Left = nullptr;
  CObjectTreePane* Tree = nullptr;
  CObjectPreview* PreviewView = nullptr;
  CPropertySheet* Sheet = nullptr;
  sheetlib::CSheetScroller* Scroller = nullptr;
  vtool::CToolBox* Tools = nullptr;
  CObjectTreeItemList* Items = nullptr;
  vlist::CBList* Objects = nullptr;
  vi_cnvso::CDrawObject* Edited = nullptr;
  vi_cnvso::CDrawObject* Clone = nullptr;
  std::unique_ptr<CViewModeTool> ModeTool;  // shown in the window's tool box

  void Init(const vcore::TRect& rect, CObjectEditNotifier* notifier);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;
  // The window's menu bar offered to the sheet (which adds nothing).
  virtual void SetMenuBar(view::CMenuBar* bar);
  void FillToolBox(vtool::CToolBox* tools);
  void Layout();
  // Stores the list and rebuilds the tree from it.
  void SetObjectList(vlist::CBList* objects);
  void ClearObjectList();
  // The tree's items made anew from the object list (none without one).
  void RebuildTree();
  void SelectObject(vi_cnvso::CDrawObject* object);
  void DeselectObject();
  // Whether another object may be edited now (the changes applied,
  // dropped, or kept as the user answers).
  bool MayLeaveObject(vi_cnvso::CDrawObject* object);
  bool Apply();

 private:
  void UpdateRatios();
  void SetAutoApply(bool on);
  void UpdateModeTool();
  void DestroyLeft();
};

class CParameterWindow : public vwin::CWindow {
 public:
  CParameterPane* Pane = nullptr;
  vtool::CToolBox* Tools = nullptr;
  CParameterStatusBar* Status = nullptr;
  CObjectEditNotifier* Notifier = nullptr;

  void Init(CObjectEditNotifier* notifier);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void RestoreRect();
  void SaveRect();
  void SetObjectList(vlist::CBList* objects) { Pane->SetObjectList(objects); }
  void SelectObject(vi_cnvso::CDrawObject* object) { Pane->SelectObject(object); }
};

// The editor's command: the window for the object (with the editor's
// objects in its tree), run modally; the notifier tells the editor.
void RunParameterWindow(CDrawingEditor* editor, vi_cnvso::CDrawObject* object);
// The same with the caller's notifier and object list: the editor's
// object dialog (ObjectDialogRunner) by default.
void RunParameterWindow(CObjectEditNotifier& notifier, vlist::CBList& objects, vi_cnvso::CDrawObject* object);

}  // namespace vi_cnvsi
