// The plug-in's entry points (GetWizardInfo, DoWizard) and its attach:
// the module handle, the icons and the text styles when the library is
// loaded, the icons released when it is unloaded. The icons come from the
// resource table the build generates for the library, which registers
// itself from a static object too; static objects are made in link order,
// so this file is linked after that table (see CMakeLists.txt).
#include <cstring>

#include "qk_wiz/contract.h"
#include "qkw_log/wizard.h"
#include "rtbase/str.h"
#include "w32/resource.h"

namespace {

struct TLibraryEntry {
  TLibraryEntry() {
    qkw_log::HThisDLLInstance = w32::ModuleOfAddress(this);
    qkw_log_::InitIcons(qkw_log::HThisDLLInstance);
    qkw_log::SetGC();
  }
  ~TLibraryEntry() { qkw_log_::DoneIcons(); }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace

extern "C" {

void GetWizardInfo(qk::DWORD* flags, vgr::TIcon* icon, qk::DWORD nameHigh, char* name) {
  if (flags != nullptr) *flags = qkw_log::kWizardFlags;
  if (icon != nullptr) *icon = qkw_log_::WizardIcon();
  if (name != nullptr)
    rtbase::StrAssign(nameHigh, name, qk::DWORD(std::strlen(qkw_log::kWizardName)), qkw_log::kWizardName);
}

// The mode is not used. Without an application open in graphical mode the
// wizard does not run and the answer is FALSE, silently.
qk::BOOLEAN DoWizard(view::CNodeView* parent, qk::DWORD) {
  qkw_log::Init_();
  auto* wizard = new qkw_log::CAccessRightsWizard;
  if (wizard->compiler == nullptr) {
    delete wizard;
    return 0;
  }
  return qk_wiz::RunWizard(parent, wizard);
}

}  // extern "C"
