// The entry point of vi_gridbox: its start-up chain and its icons when it
// loads.
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox_/icons.h"
#include "vi_frame/frame.h"

namespace {

const vi_frame::TLibraryEntry g_entry(vi_gridbox::Init_, vi_gridbox_::LoadIcons, vi_gridbox_::ReleaseIcons);

}  // namespace
