// The frame of vi_queue: the class names and texts, the class table, the
// library record and the module initialiser (vi_queue/frame.h).
#include "vi_queue/frame.h"

#include "vi_queue/buffer_display.h"
#include "vi_queue/buffer_operations.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_queue_/icons.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_queue {

// FindClass compares these names case-sensitively, so a changed letter here makes every lookup by
// the old spelling fail.
QK_RECORD(kwBUFFER_DISPLAY, "buffer_display");
QK_RECORD(kwBUFFER_SUMMATOR, "buffer_summator");
QK_RECORD(kwBUFFER_CONVERTOR, "buffer_convertor");

QK_RECORD(_LibName, "Buffery");
QK_RECORD(htBUFFER_DISPLAY, "Jednoduché zobrazení obsahu datových elementů typu buffer");
QK_RECORD(htBUFFER_OPERATIONS, "Jednoduché aritmetické operace s obsahem datových elementů typu buffer");

namespace {

// Counts the calls of this module's own Init_; the icon module keeps a separate counter.
int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwBUFFER_DISPLAY, &vi_queue_::Images[vi_queue_::imgDisplay20],
                   &vi_queue_::Images[vi_queue_::imgDisplay40], kFlagsBufferDisplay, htBUFFER_DISPLAY, MakeBufferDisplay),
    VI_FRAME_CLASS(kwBUFFER_SUMMATOR, &vi_queue_::Images[vi_queue_::imgSummator20],
                   &vi_queue_::Images[vi_queue_::imgSummator40], kFlagsBufferSummator, htBUFFER_OPERATIONS, MakeBufferSummator),
    VI_FRAME_CLASS(kwBUFFER_CONVERTOR, &vi_queue_::Images[vi_queue_::imgConvertor20],
                   &vi_queue_::Images[vi_queue_::imgConvertor40], kFlagsBufferConvertor, htBUFFER_OPERATIONS, MakeBufferConvertor),
};

// The icon fields point at slots of Images, not at icons: the slots are null until AttachIcons
// fills them, and the exports read them at each call. The last two fields keep their null
// defaults, so MakeInstrumentPalette answers null for each class and Check uses the core's
// message. With FlagsFirst, a question about an unknown name still overwrites the caller's flags
// with kFlagsStoredFirst, while its icons and description stay as they were.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_queue_::Images[vi_queue_::imgDisplay20],
                                           &vi_queue_::Images[vi_queue_::imgDisplay40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::FlagsFirst,
                                           kFlagsStoredFirst};

}  // namespace

// Runs the initialisers of the modules used here once. The guard counts the call before the first
// of them runs, so a call that comes back here through one of them returns at once.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_desc::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_msg_::Init_();
  vi_queue_::Init_();
}

}  // namespace vi_queue

// Joins the shared exports to this library's tables. The record has static storage, so the
// reference outlives the call.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_queue::kLibrary; }
