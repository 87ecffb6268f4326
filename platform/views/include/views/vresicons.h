// The multiple resource icon loader: several icons of consecutive resource
// numbers of one module in one call (the single loaders are in vgr.h).
//
// Ownership: the icons made belong to the caller, who frees each with
// vgr::DoneIcon. Threads: the GUI thread, as every icon operation.
// Errors: a missing resource gives a null icon.
#pragma once

#include <cstdint>
#include <span>

#include "views/vgr.h"

namespace vgr {

// *icons[k] is made from resource first + k of module (null module: the
// program), null where that resource is missing; a null slot is passed over.
void InitMultiResIconNum(void* module, std::uint32_t first, std::span<TIcon* const> icons);

}  // namespace vgr
