// Initialisation of the data element module: enters the creators of its
// element classes in the engine's table of creators (qk_expr/factory.h)
// and installs the kernel's element services (qk_data/element_services.h)
// unless the process has some already. Runs once when the library loads;
// later calls do nothing.
#pragma once

namespace qk_data {

void Init_();

}  // namespace qk_data
