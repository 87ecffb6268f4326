// The sheet's stored settings. Nothing is stored or read yet: both
// operations answer false, as for a key that cannot be opened.
#include "sheetlib/sheetview.h"

namespace sheetlib {

qk::BOOLEAN CSheetView::RegistryReadSettings(qk::DWORD, const char*, qk::DWORD, const char*, w32::HKEY) { return 0; }

qk::BOOLEAN CSheetView::RegistryWriteSettings(qk::DWORD, const char*, qk::DWORD, const char*, w32::HKEY) { return 0; }

}  // namespace sheetlib
