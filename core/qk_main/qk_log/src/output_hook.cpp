// The log window's output hook.
#include "qk_log/output_hook.h"

#include <atomic>

namespace qk_log {

namespace {
std::atomic<TOutputHook> outputHook{nullptr};
}  // namespace

TOutputHook SetOutputHook(TOutputHook hook) { return outputHook.exchange(hook); }

void CallOutputHook(char list, const char* text) {
  if (TOutputHook hook = outputHook.load()) hook(list, text != nullptr ? text : "");
}

}  // namespace qk_log
