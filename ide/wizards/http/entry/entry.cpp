// The plug-in's entry points (GetWizardInfo, DoWizard) and its attach:
// the module handle and the icon records when the library is loaded, the
// icons released when it is unloaded. The icons come from the resource
// table the build generates for the library, which registers itself from
// a static object too; static objects are made in link order, so this file
// is linked after that table (see CMakeLists.txt).
#include <cstring>

#include "qk_wiz/contract.h"
#include "qkw_http/wizard.h"
#include "rtbase/str.h"
#include "w32/resource.h"

namespace {

struct TLibraryEntry {
  TLibraryEntry() {
    qkw_http::HThisDLLInstance = w32::ModuleOfAddress(this);
    qkw_http::InitIcons(qkw_http::HThisDLLInstance);
  }
  ~TLibraryEntry() { qkw_http::DoneIcons(); }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace

extern "C" {

void GetWizardInfo(qk::DWORD* flags, vgr::TIcon* icon, qk::DWORD nameHigh, char* name) {
  if (flags != nullptr) *flags = qkw_http::kWizardFlags;
  if (icon != nullptr) *icon = vgr::ResIconNum(w32::ModuleOfAddress(&g_entry), qkw_http::kWizardIcon);
  if (name != nullptr)
    rtbase::StrAssign(nameHigh, name, qk::DWORD(std::strlen(qkw_http::kWizardName)), qkw_http::kWizardName);
}

qk::BOOLEAN DoWizard(view::CNodeView* parent, qk::DWORD) {
  qkw_http::Init_();
  return qkw_http::RunHttpWizard(parent);
}

}  // extern "C"
