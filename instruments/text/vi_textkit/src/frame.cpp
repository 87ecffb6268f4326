// The frame of vi_textkit: the class names and texts, the class table, the
// library record and the module initialiser (vi_textkit/frame.h).
#include "vi_textkit/frame.h"

#include "qk_main/core.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_textkit_/icons.h"
#include "vi_textkitc/module.h"
#include "vi_textkitc/string_control.h"
#include "vi_textkitd/module.h"
#include "vi_textkitd/string_display.h"
#include "vi_textkitsw/module.h"
#include "vi_textkitsw/string_switch.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vtool.h"

namespace vi_textkit {

// Presents the library to the instrument framework: kClasses ties each class keyword to its
// images, flags, hint and maker, kLibrary wraps that table with the library's name, and
// ThisLibrary hands the record out. Images are entered by address, so the table stands before
// AttachIcons has filled them. Init_ brings up the modules underneath first, then the class
// modules and the icons.
QK_RECORD(kwSTRING_DISPLAY, "string_display");
QK_RECORD(kwSTRING_CONTROL, "string_control");
QK_RECORD(kwSTRING_SWITCH, "string_switch");

QK_RECORD(_LibName, "Řetězce");
QK_RECORD(htSTRING_DISPLAY, "Zobrazovač textových veličin");
QK_RECORD(htSTRING_CONTROL, "Editační řádek pro nastavení textové veličiny");
QK_RECORD(htSTRING_SWITCH, "Výběrový seznam pro nastavení textové veličiny");

namespace {

int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwSTRING_DISPLAY, &vi_textkit_::Images[vi_textkit_::imgDisplay20],
                   &vi_textkit_::Images[vi_textkit_::imgDisplay40], kFlagsStringDisplay, htSTRING_DISPLAY, vi_textkitd::MakeStringDisplay),
    VI_FRAME_CLASS(kwSTRING_CONTROL, &vi_textkit_::Images[vi_textkit_::imgControl20],
                   &vi_textkit_::Images[vi_textkit_::imgControl40], kFlagsStringControl, htSTRING_CONTROL, vi_textkitc::MakeStringControl),
    VI_FRAME_CLASS(kwSTRING_SWITCH, &vi_textkit_::Images[vi_textkit_::imgSwitch20],
                   &vi_textkit_::Images[vi_textkit_::imgSwitch40], kFlagsStringSwitch, htSTRING_SWITCH, vi_textkitsw::MakeStringSwitch),
};

// The library has only a 40 x 40 image of its own; its small image is borrowed from the string
// display.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_textkit_::Images[vi_textkit_::imgDisplay20],
                                           &vi_textkit_::Images[vi_textkit_::imgLibrary40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Cleared,
                                           0};

}  // namespace

// Calls after the first return at the guard, so the chain below runs once however many modules ask
// for it.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  (void)view::Init_();
  vcore::Init_();
  vtool::Init_();
  vcont::Init_();
  qk_vinst::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  vi_textkitd::Init_();
  vi_textkitc::Init_();
  vi_textkitsw::Init_();
  // Clears the image and icon pointers without releasing them, so it has to run before
  // AttachIcons; afterwards it would lose the framework icons just made.
  vi_textkit_::Init_();
}

}  // namespace vi_textkit

// kLibrary is local to this source, so the framework reaches it through this reference to static
// data.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_textkit::kLibrary; }
