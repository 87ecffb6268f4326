// The alarm viewer's element tree and its alarm list and group dialog:
// CElementTreeView lists the application's alarm sections with their
// elements, each with a check box: in kind 0 every element, checked when
// it is in the model's alarm list; in kind 1 the elements of the alarm
// list, checked when the active group holds them. CAlarmListPane is the
// dialog's content (the group combo box of kind 1, the tree, the mask box
// of the selected element), CAlarmListDialog the modal window "Seznam
// alarmů" (kind 0) or "Skupiny" (kind 1) that edits a copy of the model
// and saves the tree into it on OK.
//
// Ownership: the tree owns its items; the pane owns its views; the model
// and the engine are the caller's. Threads: GUI thread only. Errors: none;
// without an engine nothing is looked up (no type icons, the mask box
// stays disabled).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_aldlg/checktree.h"
#include "vi_aldlg/model.h"
#include "vi_dlg/answerwindow.h"
#include "views/vcont.h"
#include "views/vview.h"

namespace qk_expr {
class CExpressionEngine;
}

namespace vi_alarmview {

using qk::DWORD;
using qk::INT;

// The enumeration of the alarm sections: the kind tested, expressions
// that are alarmed.
inline constexpr DWORD kAlarmSectionKind = 1u << 5;
inline constexpr DWORD kAlarmSectionAny = 1u << 11;
inline constexpr DWORD kAlarmSectionNone = 0;
inline constexpr DWORD kAlarmSectionAll = 1u << 22;
// The tree's kinds.
inline constexpr DWORD kTreeAlarmList = 0;
inline constexpr DWORD kTreeGroups = 1;
// The state bits the viewer and the dialog give every element item.
inline constexpr DWORD kElementItemFlags = vi_aldlg::kItemCheckBox;
// The dialog's size (96 dpi) and its answers.
inline constexpr INT kAlarmListDialogWidth = 350;
inline constexpr INT kAlarmListDialogHeight = 250;
inline constexpr DWORD kMaskBoxHigh = 63;

class CElementTreeView : public vi_aldlg::CCheckTreePane {
 public:
  ~CElementTreeView() override;
  using COutlinePane::Init;
  void Init(const view::TRect& rect, DWORD kind, vi_aldlg::CAlarmViewerModel* model,
            qk_expr::CExpressionEngine* engine, DWORD itemFlags);
  // The items anew from the engine's sections, with their check marks.
  void Build();
  // Check marks, masks and expansion again from the model.
  void Refresh();
  // The check marks and masks into the model.
  void Save();
  void Done() override;
  // The check marks (and type icons) from the model.
  void SetChecks();
  // The qualified name of an element item (its section's name in front).
  static void QualifiedName(const vi_aldlg::CCheckTreeItem& item, const vi_aldlg::CCheckTreeItem* section,
                            DWORD high, char* name);

  COutlineItemList* Items = nullptr;
  qk_expr::CExpressionEngine* Engine = nullptr;
  vi_aldlg::CAlarmViewerModel* Model = nullptr;
  DWORD ItemFlags = 0;
  DWORD Kind = kTreeAlarmList;

 private:
  // Whether the element shows checked; its mask when the model has it.
  bool Holds(const char* name, const char** mask);
};

class CAlarmListPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, DWORD kind, vi_aldlg::CAlarmViewerModel* model,
            qk_expr::CExpressionEngine* engine, DWORD itemFlags);
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;
  void SaveChanges();
  void UpdateMaskBox();
  void ClearMaskBox();
  // The selected element item and its section (null when none).
  vi_aldlg::CCheckTreeItem* SelectedElement(vi_aldlg::CCheckTreeItem** section = nullptr);

  vcont::CComboBox* GroupBox = nullptr;
  vcont::CSelectableText* GroupLabel = nullptr;
  CElementTreeView* Tree = nullptr;
  vcont::CEditBox* MaskBox = nullptr;
  vcont::CStaticText* MaskLabel = nullptr;
  vi_aldlg::CAlarmViewerModel* Model = nullptr;
  DWORD Kind = kTreeAlarmList;
};

class CAlarmListDialog : public vi_dlg::CAnswerWindow {
 public:
  void Init(const view::TRect& rect, DWORD kind, vi_aldlg::CAlarmViewerModel* model,
            qk_expr::CExpressionEngine* engine, DWORD itemFlags);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK (4, the tree saved into the model) or Cancel (5).
  std::uint32_t Exec() override;
  void Done() override;

  CAlarmListPane Pane;
  vcont::CButton OK;
  vcont::CButton Cancel;
  bool Built = false;
};

// Runs the dialog of the kind on a copy of the model, placed over the
// viewer's rectangle (screen coordinates) and kept on the screen, from
// the root view; TRUE when it ended with OK (the copy then holds the
// tree's marks).
bool DoAlarmListDialog(DWORD kind, view::CNodeView* root, const view::TRect& viewer,
                       vi_aldlg::CAlarmViewerModel& copy, qk_expr::CExpressionEngine* engine);

}  // namespace vi_alarmview
