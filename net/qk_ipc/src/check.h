// Contract checks of the administration library: a violation that only a
// programming error causes is reported with the module and the expression,
// and ends a debug build.
#pragma once

namespace qk_ipc::detail {

void ContractViolated(const char* module, const char* expression);

}  // namespace qk_ipc::detail

#define QK_IPC_CHECK(module, expr) \
  ((expr) ? static_cast<void>(0) : ::qk_ipc::detail::ContractViolated(module, #expr))
