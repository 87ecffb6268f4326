// The icons of the model viewer library (vi_objmodel_/icons.h).
#include "vi_objmodel_/icons.h"

#include "vi_objmodel/library.h"

namespace vi_objmodel_ {

// Holds icon handles that stay null until InitIcons loads them from the library's module, and are
// null again after DoneIcons.
vgr::TIcon adr_iconGroup20 = nullptr;
vgr::TIcon adr_iconGroup40 = nullptr;
vgr::TIcon adr_iconGLModel20 = nullptr;
vgr::TIcon adr_iconGLModel40 = nullptr;

void InitIcons() {
  // Group and model share one handle per size, here and below.
  adr_iconGroup20 = adr_iconGLModel20 = vgr::ResIconNum(vi_objmodel::HThisDLLInstance, idIcon20);
  adr_iconGroup40 = adr_iconGLModel40 = vgr::ResIconNum(vi_objmodel::HThisDLLInstance, idIcon40);
}

void DoneIcons() {
  adr_iconGroup20 = adr_iconGroup40 = adr_iconGLModel20 = adr_iconGLModel40 = nullptr;
}

} // namespace vi_objmodel_
