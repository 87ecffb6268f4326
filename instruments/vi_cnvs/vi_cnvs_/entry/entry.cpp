// The entry point of vi_cnvs: its start-up chain and its icons when it
// loads.
#include "vi_cnvs_/icons.h"
#include "vi_frame/frame.h"

namespace {

const vi_frame::TLibraryEntry g_entry(vi_cnvs_::Init_, vi_cnvs_::LoadIcons, vi_cnvs_::ReleaseIcons);

}  // namespace
