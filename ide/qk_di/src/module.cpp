// The run-once initialisers of qk_dicom and qk_di.
#include "qk_di/module.h"

#include <atomic>

#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_di/elements_editor.h"
#include "qk_di/icons.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "qke_com/icons.h"
#include "views/view.h"
#include "views/vsplit.h"

namespace qk_dicom {

// Initialises the libraries that the two namespaces depend on, each set once per process. qk_di's
// Init_ runs qk_dicom's as one of its steps, so calling the former covers both.
void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  qk_di_::Init_();
  view::Init_();
  qk_comp::Init_();
  qk_desc::Init_();
  qk_err::Init_();
  qk_vinst::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_attr::Init_();
  qk_tool::Init_();
  qke_bmp::Init_();
}

}  // namespace qk_dicom

namespace qk_di {

void Init_() {
  static std::atomic<bool> done{false};
  // The flag is raised before the first step, so a library that calls back into this function
  // during its own initialisation returns at once instead of recursing. The same holds for the
  // initialiser above.
  if (done.exchange(true)) return;
  qk_comp::Init_();
  view::Init_();
  qk_desc::Init_();
  qk_err::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  qk_dicom::Init_();
  qk_di_::Init_();
  qk_keyw::Init_();
  qk_attr::Init_();
  vsplit::Init_();
  // The editors' modules (each registers its makers).
  qk_dide::Init_();
  qke_bmp::Init_();
}

}  // namespace qk_di
