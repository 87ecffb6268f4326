// The helpers the directories and started programs editors share.
#include "qk_di/sheet_editors.h"

#include <cstring>

#include "dv_leaf/sheet.h"
#include "qk_di/settings.h"
#include "qk_di/values.h"
#include "rtbase/str.h"
#include "views/vview.h"
#include "w32/registry.h"

namespace qk_dicom {

// Gives sheet editors four independent helpers: trimming a text through a zero-terminated copy,
// ending a cell editor, loading or storing the sheet's layout under the current user's registry
// path, and choosing a text colour.
std::string TrimmedText(const std::string& text) {
  std::string out(text);
  out.push_back('\0');
  rtbase::StrTrim(DWORD(out.size() - 1), out.data());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// The pointer comes by reference and is cleared, so a second call returns at once instead of
// finishing a deleted view.
void EndCellEditor(view::CView*& editor) {
  if (editor == nullptr) return;
  editor->Done();
  delete editor;
  editor = nullptr;
}

void SheetLayout(dv_leaf::CSheetDataView& sheet, const char* subKey, bool write) {
  const TStr259_ path = GetRegistryPath(DWORD(std::strlen(subKey)), subKey);
  const DWORD high = DWORD(std::strlen(path.Text));
  if (write) sheet.RegistryWriteSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER, false);
  else sheet.RegistryReadSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER);
}

// Without settings the first of the two default colours is used.
vgr::TColor SheetTextColour(const CInspectorSettings* settings) {
  if (settings != nullptr) return settings->colorDefault;
  vgr::TColor set = 0, greyed = 0;
  CInspectorSettings::DefaultColors(set, greyed);
  return set;
}

}  // namespace qk_dicom
