// The active_x instrument's panes in the development environment's
// inspector:
//  - CClassIdPane: the editor of the "CLSID" cell, whose pop-up browses
//    the component classes registered under HKEY_CLASSES_ROOT\CLSID (the
//    visual controls; with its check box the automation classes too;
//    never a class that names "AutoConvertTo" or has no
//    "InProcServer32"), with boxes for the class name and the class
//    identifier;
//  - CInfoPane: the information tab, a read-only tree of the control's
//    properties, methods and events, filled from the clone of the
//    instrument the inspector makes when the tab is activated.
// The library remembers which of the tree's three branches were open when
// the tab was last left, so the next active_x instrument opens them again.
//
// Ownership: both panes are made by the instrument's DescribeProperties
// and belong to the inspector from then on; a pane owns the views it
// makes (the pop-up's boxes, the tab's text and tree). Threads: the GUI
// thread. Errors: none reported; a registry key that cannot be read is
// left out of the list, a missing class name shows as an empty root.
#pragma once

#include "qk/types.h"
#include "qk_sdi/edit_panes.h"
#include "views/vcont.h"
#include "views/vtreeview.h"

namespace vi_comhost {

using qk::BOOLEAN;
using qk::DWORD;

// The class identifier a pane is opened with, and a class list entry's.
inline constexpr DWORD kClassIdCellHigh = 47;
inline constexpr DWORD kClassIdLength = 38;
inline constexpr DWORD kClassNameBoxHigh = 32;
// The registry names and texts the pop-up reads (up to 80 characters).
inline constexpr DWORD kClassKeyNameHigh = 80;
inline constexpr DWORD kClassTextBytes = 80;
inline constexpr DWORD kRootTextBytes = 127;
// The pop-up's and the tab's size.
inline constexpr int kPaneWidth = 320;
inline constexpr int kPaneHeight = 240;

// The expansion state of the information tree's branches: properties,
// methods and events.
enum : DWORD { ibProperties = 0, ibMethods = 1, ibEvents = 2, kInfoBranches = 3 };
extern bool InfoBranchOpen[kInfoBranches];
// Called when the library is attached: no branch open.
void ClearInfoBranches();

class CClassIdPane final : public qk_sdi::CCellEditPane {
 public:
  ~CClassIdPane() override;
  // The cell with the class identifier text (cut at 47 characters).
  void Init(DWORD high, const char* text);

  void ReceiveEvent(vcore::TEvent* event) override;
  void Clear() override;
  BOOLEAN IsDefined() override;
  BOOLEAN IsModified() override;
  // The cell's text as a string literal.
  void GetSourceText(DWORD high, char* text) override;
  void GetCellString(DWORD high, char* text) override;
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;

  // The class list anew from the registry (see the header).
  void FillClassList();
  // The selected entry into the two boxes.
  void TakeSelectedEntry();
  // Selects the entry of the class identifier box's text, when listed.
  void SelectEntryOfClassId();

  char Opened[kClassIdCellHigh + 1] = {};
  vcont::CEditBox* ClassNameBox = nullptr;
  vcont::CEditBox* ClassIdBox = nullptr;
  vcont::CCheckBox* InvisibleBox = nullptr;
  vcont::CListBox* ClassList = nullptr;

 private:
  void ShowEntry(const std::string& entry);
};

class CInfoPane final : public qk_sdi::CTabEditPane {
 public:
  ~CInfoPane() override;
  void Init();

  BOOLEAN IsDefined() override { return false; }
  BOOLEAN IsModified() override { return false; }
  // Fills the tree from the clone (which the inspector then ends).
  BOOLEAN Activate(qk_vinst::CInstrument* clone, DWORD high, char* message) override;
  // Remembers which branches are open.
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void GetTabInfo(DWORD high, char* title, vgr::TIcon& icon) override;

  vcont::CStaticText* Note = nullptr;
  vcont::CTreeViewer* Tree = nullptr;
  vcont::CTreeViewerTreeElem* Branches[kInfoBranches] = {};
};

}  // namespace vi_comhost
