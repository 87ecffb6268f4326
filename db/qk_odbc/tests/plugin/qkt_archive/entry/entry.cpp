// The entry point of qkt_archive: its start-up chain and its icons when it
// loads; linked after the generated icon table.
#include "qkt_archive/probe.h"
#include "vi_frame/frame.h"

namespace {

const vi_frame::TLibraryEntry g_entry(qkt_archive::Init_, qkt_archive::AttachIcons, qkt_archive::DetachIcons);

}  // namespace
