// Reports of contract violations.

#include "check.h"

#include <cstdio>
#include <cstdlib>

namespace qk_ipc::detail {

void ContractViolated(const char* module, const char* expression) {
  std::fprintf(stderr, "Assertion failed in module %s: %s\n", module, expression);
  std::fflush(stderr);
#ifndef NDEBUG
  std::abort();
#endif
}

}  // namespace qk_ipc::detail
