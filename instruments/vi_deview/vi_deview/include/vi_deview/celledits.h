// The data viewer's own cell editors of the instrument inspector, both
// list editors of the viewers' family: the Y-axis name of a group's item
// (the names of the viewer's Y axes) and the active group (the names of
// its data groups). The inspector activates them with a clone of the
// viewer it makes and disposes: the editor reads the names from it and
// keeps no pointer to it. The context given to Init is the described
// viewer, read while it is initialised.
//
// Ownership: the inspector's (the description hands them over). Threads:
// GUI thread only. Errors: an instrument that is no data viewer fills
// nothing.
#pragma once

#include "vi_dlg/celledit.h"

namespace vi_deview {

class CAxisNameCellEdit : public vi_dlg::CListCellEdit {
 public:
  void FillList(void* context) override;

 protected:
  vi_dlg::CListCellEdit* NewClone() const override { return new CAxisNameCellEdit; }
};

class CGroupListCellEdit : public vi_dlg::CListCellEdit {
 public:
  void FillList(void* context) override;

 protected:
  vi_dlg::CListCellEdit* NewClone() const override { return new CGroupListCellEdit; }
};

}  // namespace vi_deview
