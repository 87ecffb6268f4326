// The class table of the basic 3D instruments, the library record the
// frame's exports answer from, the palette dispatcher of the seventh export
// and the library's initialiser (vi_solid/library.h).
#include "vi_solid/library.h"

#include "dbgcon/dbgcon.h"
#include "dv_pict/imageview.h"
#include "glview/glsettings.h"
#include "qk_3d/managers.h"
#include "qk_3d_/icons.h"
#include "qk_3dm/light.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_frame/frame.h"
#include "vi_solid_/icons.h"
#include "vi_solid_/vocabulary.h"
#include "vi_solidbut/button.h"
#include "vi_solidcha/chart.h"
#include "vi_solidgra/graph.h"
#include "vi_solidknb/knob.h"
#include "vi_solidled/led.h"
#include "vi_solidpos/poster.h"
#include "vi_solidptr/pointer.h"
#include "vi_solidsgd/segment_display.h"
#include "vi_solidstd/string_display.h"
#include "vi_solidtxd/text_display.h"
#include "vi_solidtxl/text_label.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_solid {

// Answers the frame's queries about this library from constant tables and runs its start-up chain.
// The class table and the palette table share one index, the ci enumeration, and kLibrary ties the
// first table and MakePalette to the library's name and icons. ThisLibrary hands that record to
// the frame. Init_ and StartInstrumentModule lead into each other, so start-up relies on the
// run-once guard. The module handle stays null until the entry code stores it, which it does
// before calling Init_.
w32::HMODULE HThisDLLInstance = nullptr;

// The header declares each keyword as a reference to an array of exact size, so text and bound
// must change together: "gl_pointer" has 10 characters plus the terminator, hence [11].
QK_RECORD(kwGL_POINTER, "gl_pointer");
QK_RECORD(kwGL_SEGMENT_DISPLAY, "gl_segment_display");
QK_RECORD(kwGL_TEXT_DISPLAY, "gl_text_display");
QK_RECORD(kwGL_LED, "gl_led");
QK_RECORD(kwGL_KNOB, "gl_knob");
QK_RECORD(kwGL_BUTTON, "gl_button");
QK_RECORD(kwGL_GRAPH, "gl_graph");
QK_RECORD(kwGL_CHART, "gl_chart");
QK_RECORD(kwGL_STRING_DISPLAY, "gl_string_display");
QK_RECORD(kwGL_TEXT_LABEL, "gl_text_label");
QK_RECORD(kwGL_POSTER, "gl_poster");

namespace {

// Run state of Init_, handed to vi_frame::FirstRun; nothing else in this file may touch it.
int gInitRuns = 0;

// Takes only the 20 pixel id, because the 40 pixel icon is the next one: idGLLED20 is 1010, so the
// pair is slots 10 and 11 of IconAddresses. The entry is given the addresses of the slots, not the
// icons in them, which are null until InitIcons runs.
#define VI_SOLID_CLASS(kw, icon20, flags, ht, make)                                                \
  VI_FRAME_CLASS(kw, vi_solid_::IconAddress(icon20), vi_solid_::IconAddress(icon20 + 1), flags,    \
                 ht, make)

// Classes whose module has not joined the library yet have no maker.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_SOLID_CLASS(kwGL_POINTER, vi_solid_::idGLPointer20, kFlagsValueDisplay,
                   vi_solid_::htGL_POINTER, vi_solidptr::MakeGLPointer),
    VI_SOLID_CLASS(kwGL_SEGMENT_DISPLAY, vi_solid_::idGLSegmentDisplay20, kFlagsValueDisplay,
                   vi_solid_::htGL_SEGMENT_DISPLAY, vi_solidsgd::MakeGLSegmentDisplay),
    VI_SOLID_CLASS(kwGL_TEXT_DISPLAY, vi_solid_::idGLTextDisplay20, kFlagsValueDisplay,
                   vi_solid_::htGL_TEXT_DISPLAY, vi_solidtxd::MakeGLTextDisplay),
    VI_SOLID_CLASS(kwGL_LED, vi_solid_::idGLLED20, kFlagsLED, vi_solid_::htGL_LED,
                   vi_solidled::MakeGLLED),
    VI_SOLID_CLASS(kwGL_KNOB, vi_solid_::idGLKnob20, kFlagsKnob, vi_solid_::htGL_KNOB,
                   vi_solidknb::MakeGLKnob),
    VI_SOLID_CLASS(kwGL_BUTTON, vi_solid_::idGLButton20, kFlagsButton, vi_solid_::htGL_BUTTON,
                   vi_solidbut::MakeGLButton),
    VI_SOLID_CLASS(kwGL_GRAPH, vi_solid_::idGLGraph20, kFlagsValueDisplay, vi_solid_::htGL_GRAPH,
                   vi_solidgra::MakeGLGraph),
    VI_SOLID_CLASS(kwGL_CHART, vi_solid_::idGLChart20, kFlagsValueDisplay, vi_solid_::htGL_CHART,
                   vi_solidcha::MakeGLChart),
    VI_SOLID_CLASS(kwGL_STRING_DISPLAY, vi_solid_::idGLStringDisplay20, kFlagsStringDisplay,
                   vi_solid_::htGL_STRING_DISPLAY, vi_solidstd::MakeGLStringDisplay),
    VI_SOLID_CLASS(kwGL_TEXT_LABEL, vi_solid_::idGLTextLabel20, kFlagsSceneObject,
                   vi_solid_::htGL_TEXT_LABEL, vi_solidtxl::MakeGLTextLabel),
    VI_SOLID_CLASS(kwGL_POSTER, vi_solid_::idGLPoster20, kFlagsSceneObject, vi_solid_::htGL_POSTER,
                   vi_solidpos::MakeGLPoster),
};

#undef VI_SOLID_CLASS

// The palette functions of the classes that have pages (gl_pointer,
// gl_segment_display, gl_led, gl_graph, gl_chart and gl_poster); the
// others answer null.
using TPaletteFunction = qk_pal::CAbstractPaletteNode* (*)(qk::INT x, qk::INT y, qk::INT width,
                                                           qk::INT height);
// Matched to kClasses by position alone: ciGLLED is 3, so the LED's function must be the fourth
// element. A class inserted in the enumeration needs an element at the same place here, even if it
// is nullptr.
const TPaletteFunction kPalettes[kClassCount] = {
    vi_solidptr::MakeGLPointerPalette,
    vi_solidsgd::MakeGLSegmentDisplayPalette,
    nullptr,
    vi_solidled::MakeGLLEDPalette,
    nullptr,
    nullptr,
    vi_solidgra::MakeGLGraphPalette,
    vi_solidcha::MakeGLChartPalette,
    nullptr,
    nullptr,
    vi_solidpos::MakeGLPosterPalette,
};

// Callers must accept null, which covers both an index past the table and a class without pages:
// 10 reaches the poster, 2 (text display) and 11 give null.
qk_pal::CAbstractPaletteNode* MakePalette(qk::DWORD entry, qk::INT x, qk::INT y, qk::INT width,
                                          qk::INT height) {
  // The range test has to come first, since the second test already reads the table. The index is
  // unsigned, so a -1 converted to it is also caught as too large.
  if (entry >= kClassCount || kPalettes[entry] == nullptr) return nullptr;
  return kPalettes[entry](x, y, width, height);
}

// The name goes with its highest index, not its array size: _LibName has 17 elements, so High
// gives 16.
const vi_frame::TLibraryRecord kLibrary = {vi_solid_::_LibName,
                                           qk_err::High(vi_solid_::_LibName),
                                           vi_solid_::IconAddress(vi_solid_::idGroup20),
                                           vi_solid_::IconAddress(vi_solid_::idGroup20 + 1),
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Cleared,
                                           0,
                                           MakePalette};

} // namespace

// The order of the instrument modules here is not that of the class table (the string display
// starts fourth but has index 8), and class indexes do not depend on it.
void Init_() {
  // Must stay ahead of the calls below, because the chain comes back here through vi_solid_::Init_
  // and StartInstrumentModule; without the guard those calls would recurse.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_pal::Init_();
  qk_vinst::Init_();
  qk_main::Init_();
  vi_solid_::Init_();
  vi_solidptr::Init_();
  vi_solidsgd::Init_();
  vi_solidtxd::Init_();
  vi_solidstd::Init_();
  vi_solidled::Init_();
  vi_solidknb::Init_();
  vi_solidbut::Init_();
  vi_solidgra::Init_();
  vi_solidcha::Init_();
  vi_solidtxl::Init_();
  vi_solidpos::Init_();
}

// Lets an instrument module be started by itself: it brings up the modules it builds on and,
// through Init_, the rest of the library. When the module is started from Init_ instead, the
// nested call returns at the guard.
void StartInstrumentModule() {
  qk_pal::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_vinst::Init_();
  vdata::Init_();
  qk_desc::Init_();
  glview::Init_();
  dv_pict::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  qk_proc::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_3d::Init_();
  qk_3dm::Init_();
  qk_3d_::Init_();
  // Unqualified, so this is vi_solid::Init_ above; the next call is a different function, in the
  // namespace with the trailing underscore.
  Init_();
  vi_solid_::Init_();
  dbgcon::Init_();
}

} // namespace vi_solid

// Defined outside vi_solid because a member of vi_frame can only be defined in a namespace that
// encloses it. The reference is to a static record, so it must not be used after the library
// unloads.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() {
  return vi_solid::kLibrary;
}
