// The archive engine's icons and the module's start.
#include "qk_odbc_/icons.h"

#include "w32/resource.h"

namespace qk_odbc_ {

vgr::TIcon PiconLock = nullptr;
vgr::TIcon PiconSelectDSN = nullptr;
vgr::TIcon GiconSelectDSN = nullptr;

void Init_() {
  static int calls = 0;
  if (calls++ != 0) return;
  (void)vgr::Init_();
}

void AttachIcons() {
  // The library's own module, whatever its file is called.
  void* module = w32::ModuleOfAddress(&PiconLock);
  PiconLock = vgr::InitResIconNum(module, kIconLock);
  PiconSelectDSN = vgr::InitResIconNum(module, kIconSelectDSN);
  GiconSelectDSN = vgr::InitGrayResIconNum(module, kIconSelectDSN);
}

void DetachIcons() {
  vgr::DoneIcon(PiconLock);
  vgr::DoneIcon(PiconSelectDSN);
  vgr::DoneIcon(GiconSelectDSN);
}

}  // namespace qk_odbc_
