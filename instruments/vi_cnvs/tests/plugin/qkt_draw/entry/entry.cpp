// The entry point of qkt_draw: its start-up chain and its icons when it
// loads.
#include "qkt_draw/probe.h"
#include "vi_frame/frame.h"

namespace {

const vi_frame::TLibraryEntry g_entry(qkt_draw::Init_, qkt_draw::AttachIcons, qkt_draw::DetachIcons);

}  // namespace
