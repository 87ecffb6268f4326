// What the directories and the started programs editors share (namespace
// qk_dicom): texts trimmed as cells take them, a cell editor ended, a
// sheet's column layout read from or written to its key below the
// inspectors' registry key, and the text colour of an editor's sheet.
//
// Threads: the GUI thread. Errors: a layout that cannot be read or written
// leaves the sheet as it is.
#pragma once

#include <string>

#include "views/vgr.h"

namespace view {
class CView;
}
namespace dv_leaf {
class CSheetDataView;
}

namespace qk_dicom {

class CInspectorSettings;

// The text without blanks and tabs at either end.
std::string TrimmedText(const std::string& text);
// Ends and frees a cell editor and clears the pointer; null does nothing.
void EndCellEditor(view::CView*& editor);
// The sheet's layout under the sub-key (of GetRegistryPath), in
// HKEY_CURRENT_USER.
void SheetLayout(dv_leaf::CSheetDataView& sheet, const char* subKey, bool write);
// The settings' colour of set values, or its default without settings.
vgr::TColor SheetTextColour(const CInspectorSettings* settings);

}  // namespace qk_dicom
