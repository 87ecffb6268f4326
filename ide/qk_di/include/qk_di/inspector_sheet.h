// The sheet of every list of the data inspector (namespace qk_dicom): the
// table DataView with its current cell framed, not filled, so that the
// cell's text and colours stay readable while it is current (a filled
// cell shows as a solid black block on the white sheet), and whose cell
// editors open with their text selected, so that what is typed replaces it.
//
// Ownership, threads and errors: as the sheet's (dv_leaf/sheet.h); the
// frame is drawn exclusive-or, so that drawing it again takes it away, as
// the sheet's own selection is drawn.
#pragma once

#include "dv_leaf/sheet.h"

namespace qk_dicom {

class CInspectorSheet : public dv_leaf::CSheetDataView {
 public:
  void PaintSelCell(qk::DWORD row, qk::DWORD position, bool on) override;
  // The sheet's editor, its text (that of its first edit box, the field of
  // a combo box) selected when it opens.
  void ShowCellEditor(qk::DWORD row, qk::DWORD position) override;
};

}  // namespace qk_dicom
