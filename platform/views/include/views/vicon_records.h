// Single icons compiled into a library's data (".NIC" records of
// views/vicon_format.h) used as resource icons (type 1), as icon resources
// of type 4192 are: a library announces each record with its size when it
// loads and forgets it when it unloads. While announced, the record's
// address is a resource icon: GetIconType gives itResource, InitIcon makes
// an icon of it, GetIconSize and PutIcon read it. Addresses are only
// compared with announced ones, never read unannounced.
//
// Ownership: the record stays the library's; announcing copies nothing.
// Threads: any (the icon registry is locked). Errors: a record that is not
// a whole single icon is not announced (null).
#pragma once

#include <cstddef>

#include "views/vgr.h"

namespace vgr {

// The record as a resource icon, or null when the size does not hold a
// whole single icon. Announcing a record again replaces its size.
TIcon AnnounceIconRecord(const void* record, std::size_t size);
// The record is no longer an icon (nothing for an unknown address).
void ForgetIconRecord(const void* record);

}  // namespace vgr
