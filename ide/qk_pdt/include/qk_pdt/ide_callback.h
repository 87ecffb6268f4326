// The development environment as the inspector reaches it: the callback
// the environment gave the factory (vpdt/pdt_callback.h), kept for the
// model's readers and items.
//
// Threads: the window thread only. Ownership: the environment owns the
// callback; the module global does not. Errors: by results.
#pragma once
#include "vpdt/pdt_callback.h"

namespace qk_pdt {

// The environment's callback; null in an inspector opened as a stand-alone
// editor.
extern vpdt::CAbstractPdtIdeCallBack* IdeCallBack;

}  // namespace qk_pdt
