// The editing options and value colours that every editor of the data
// inspector shares (qk_dicom::CInspectorSettings), kept per user in the
// registry below the inspectors' key (values.h, GetRegistryPath), and the
// names of that key's values and sub-keys.
//
// Registry: booleans and numbers are DWORD values, reals 8-byte raw values,
// texts strings. A value of another type or size counts as missing (the
// store is a file the user can edit), so its default stays.
//
// Threads: the GUI thread. Errors: keys and values that cannot be opened,
// read or written leave the defaults (or the present state); nothing is
// reported.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_dicom {

using qk::DWORD;

// Values and sub-keys below the inspectors' key.
inline constexpr char rkAutocomplete[] = "autocomplete";
inline constexpr char rkDropDownList[] = "dropdownlist";
inline constexpr char rsColors[] = "colors";
inline constexpr char rkColorDefault[] = "default";
inline constexpr char rkColorDisabled[] = "disabled";
inline constexpr char rkColorInherited[] = "inherited";
inline constexpr char rkColorRequired[] = "required";
inline constexpr char rkColorInvalid[] = "invalid";
inline constexpr char rsSheets[] = "sheets";
inline constexpr char rsDataSectionsSheet[] = "sheets\\data sections";
inline constexpr char rsDataSectionSheet[] = "sheets\\data section";
inline constexpr char rsDataElemsSheet[] = "sheets\\data elements";
inline constexpr char rsDataElemSheet[] = "sheets\\data element";
inline constexpr char rsModuleSheet[] = "sheets\\module";
inline constexpr char rsModulesSheet[] = "sheets\\modules";
inline constexpr char rsDriverSheet[] = "sheets\\driver";
inline constexpr char rsDriversSheet[] = "sheets\\drivers";
inline constexpr char rsApplicationsSheet[] = "sheets\\applications";
inline constexpr char rsLoginSheet[] = "sheets\\login";
inline constexpr char rsDirectoriesSheet[] = "sheets\\directories";
inline constexpr char rsSettingsSheet[] = "sheets\\settings";
inline constexpr char rsTree[] = "tree";

// The framework's combo box styles the editors use, by autocomplete.
inline constexpr DWORD kComboStyleAutocomplete = 0x30001;
inline constexpr DWORD kComboStylePlain = 0x20001;
// The fixed default colours of required and invalid values.
inline constexpr vgr::TColor kDefaultRequiredColor = 255;
inline constexpr vgr::TColor kDefaultInvalidColor = 0xFF00FF;

class CInspectorSettings {
 public:
  vgr::TColor colorDefault = 0;
  vgr::TColor colorDisabled = 0;
  vgr::TColor colorInherited = 0;
  vgr::TColor colorRequired = kDefaultRequiredColor;
  vgr::TColor colorInvalid = kDefaultInvalidColor;
  bool autocomplete = true;
  bool dropDownList = true;
  DWORD comboStyle = kComboStyleAutocomplete;

  // Loads the settings (Load).
  CInspectorSettings();

  // The defaults: the framework's text colour of set values, its grey for
  // disabled and inherited ones, 255 and 0xFF00FF, both options on.
  void SetDefault();
  // SetDefault, then every value present in the registry replaces its
  // default; comboStyle follows autocomplete.
  void Load();
  // Writes both options; deletes "colors" when all five colours are the
  // defaults, else writes each colour that differs and deletes each that
  // does not.
  void Save() const;
  // The colours of SetDefault.
  static void DefaultColors(vgr::TColor& setValue, vgr::TColor& greyed);
};

}  // namespace qk_dicom
