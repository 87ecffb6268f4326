// The plug-in's entry points (GetWizardInfo, DoWizard) and its attach:
// the module handle, the icons and the text styles when the library is
// loaded, the icons released when it is unloaded. The icons come from the
// resource table the build generates for the library, which registers
// itself from a static object too; static objects are made in link order,
// so this file is linked after that table (see CMakeLists.txt).
#include <cstring>

#include "qk_wiz/contract.h"
#include "qkw_newa/icons.h"
#include "qkw_newa/wizard.h"
#include "rtbase/str.h"
#include "w32/resource.h"

namespace {

struct TLibraryEntry {
  TLibraryEntry() {
    qkw_newa::HThisDLLInstance = w32::ModuleOfAddress(this);
    qkw_new_::InitIcons(qkw_newa::HThisDLLInstance);
    qkw_newa::SetGC();
  }
  ~TLibraryEntry() { qkw_new_::DoneIcons(); }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace

extern "C" {

void GetWizardInfo(qk::DWORD* flags, vgr::TIcon* icon, qk::DWORD nameHigh, char* name) {
  if (flags != nullptr) *flags = qkw_newa::kWizardFlags;
  if (icon != nullptr) *icon = qkw_new_::WizardIcon();
  if (name != nullptr)
    rtbase::StrAssign(nameHigh, name, qk::DWORD(std::strlen(qkw_newa::kWizardName)), qkw_newa::kWizardName);
}

qk::BOOLEAN DoWizard(view::CNodeView* parent, qk::DWORD mode) {
  qkw_newa::Init_();
  auto* wizard = new qkw_newa::CNewApplicationWizard;
  wizard->mode = mode;
  return qk_wiz::RunWizard(parent, wizard);
}

}  // extern "C"
