// The shared editing options and value colours: defaults, loading and
// saving below the inspectors' registry key.
#include "qk_di/settings.h"

#include <cstring>

#include "qk_di/values.h"
#include "utilkit/regscan.h"
#include "views/vscreen.h"

namespace qk_dicom {

namespace {

// The stock context of text views, whose text colour is that of values
// set explicitly.
constexpr std::uint32_t kTextViewContext = 12;
constexpr vgr::TColor kFallbackText = 0x000000;
constexpr vgr::TColor kFallbackGrey = 0x808080;

DWORD Len(const char* s) { return DWORD(std::strlen(s)); }

struct TColorValue {
  const char* Name;
  vgr::TColor CInspectorSettings::*Field;
};
const TColorValue kColors[] = {
    {rkColorDefault, &CInspectorSettings::colorDefault},
    {rkColorDisabled, &CInspectorSettings::colorDisabled},
    {rkColorInherited, &CInspectorSettings::colorInherited},
    {rkColorRequired, &CInspectorSettings::colorRequired},
    {rkColorInvalid, &CInspectorSettings::colorInvalid},
};

// Opens the inspectors' key (creating it when create); FALSE when it
// cannot be opened.
bool OpenKey(vscan::CRegScannerA& reg, bool create) {
  const TStr259_ path = GetRegistryPath(0, "");
  return create ? reg.Create(0, "", Len(path.Text), path.Text, w32::HKEY_CURRENT_USER)
                : reg.Init(0, "", Len(path.Text), path.Text, w32::HKEY_CURRENT_USER);
}

}  // namespace

CInspectorSettings::CInspectorSettings() { Load(); }

void CInspectorSettings::DefaultColors(vgr::TColor& setValue, vgr::TColor& greyed) {
  if (vcore::StockContextsReady()) {
    setValue = vcore::GCArray(kTextViewContext)->TextColor;
    greyed = vcore::WindowsColor[vcore::wcGrayText];
  } else {
    setValue = kFallbackText;
    greyed = kFallbackGrey;
  }
}

void CInspectorSettings::SetDefault() {
  DefaultColors(colorDefault, colorDisabled);
  colorInherited = colorDisabled;
  colorRequired = kDefaultRequiredColor;
  colorInvalid = kDefaultInvalidColor;
  autocomplete = true;
  dropDownList = true;
  comboStyle = kComboStyleAutocomplete;
}

void CInspectorSettings::Load() {
  SetDefault();
  vscan::CRegScannerA reg;
  if (OpenKey(reg, false)) {
    reg.GetKeyBool(Len(rkAutocomplete), rkAutocomplete, autocomplete);
    reg.GetKeyBool(Len(rkDropDownList), rkDropDownList, dropDownList);
    if (reg.SetSection(Len(rsColors), rsColors)) {
      for (const TColorValue& c : kColors) {
        DWORD v = 0;
        if (reg.GetKeyCard(Len(c.Name), c.Name, v)) this->*c.Field = v;
      }
    }
    reg.Done();
  }
  comboStyle = autocomplete ? kComboStyleAutocomplete : kComboStylePlain;
}

void CInspectorSettings::Save() const {
  vscan::CRegScannerA reg;
  if (!OpenKey(reg, true)) return;
  reg.SetKeyBool(Len(rkAutocomplete), rkAutocomplete, autocomplete);
  reg.SetKeyBool(Len(rkDropDownList), rkDropDownList, dropDownList);
  CInspectorSettings defaults = *this;
  defaults.SetDefault();
  bool allDefault = true;
  for (const TColorValue& c : kColors) allDefault = allDefault && this->*c.Field == defaults.*c.Field;
  if (allDefault) {
    reg.DeleteSection(Len(rsColors), rsColors);
  } else if (reg.CreateSection(Len(rsColors), rsColors)) {
    for (const TColorValue& c : kColors) {
      if (this->*c.Field != defaults.*c.Field) reg.SetKeyCard(Len(c.Name), c.Name, this->*c.Field);
      else reg.DeleteKey(Len(c.Name), c.Name);
    }
  }
  reg.Done();
}

}  // namespace qk_dicom
