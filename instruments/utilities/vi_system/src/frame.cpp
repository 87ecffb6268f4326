// The frame of vi_system: the class names and texts, the class table, the
// library record and the module initialiser (vi_system/frame.h).
#include "vi_system/frame.h"

#include "vi_system/keyboard.h"

#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_file/file.h"
#include "vi_file/module.h"
#include "vi_system_/icons.h"
#include "vi_tscan/module.h"
#include "vi_tscan/text_scanner.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_system {

// Publishes the library's three instrument classes as constant data: a table row joins each
// class's name, two icons, flags word, description and maker, and one library record points at
// that table. ThisLibrary hands out the record by reference. Init_ runs the initialisers of the
// modules underneath, and repeated calls return at its first line.
QK_RECORD(kwKEYBOARD, "keyboard");
QK_RECORD(kwFILE, "file");
QK_RECORD(kwTEXT_SCANNER, "text_scanner");

// The header fixes the size of each array, counted in single-byte CP1250 with the terminator:
// "Pomůcky" has 7 characters and so takes 8 bytes. A changed text needs its size changed there
// too.
QK_RECORD(_LibName, "Pomůcky");
QK_RECORD(htKEYBOARD, "Zpracování nadefinovaných událostí od klávesnice");
QK_RECORD(htFILE, "Obecná práce se souborem");
QK_RECORD(htTEXT_SCANNER, "Podpora strukturovaných textových souborů (Windows INI soubory)");

namespace {

int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwKEYBOARD, &vi_system_::Icons[vi_system_::iconKeyboard20],
                   &vi_system_::Icons[vi_system_::iconKeyboard40], kFlagsKeyboard, htKEYBOARD, MakeKeyboard),
    VI_FRAME_CLASS(kwFILE, &vi_system_::Icons[vi_system_::iconFile20], &vi_system_::Icons[vi_system_::iconFile40],
                   kFlagsFile, htFILE, vi_file::MakeFile),
    VI_FRAME_CLASS(kwTEXT_SCANNER, &vi_system_::Icons[vi_system_::iconScanner20],
                   &vi_system_::Icons[vi_system_::iconScanner40], kFlagsTextScanner, htTEXT_SCANNER, vi_tscan::MakeTextScanner),
};

// The rows of kClasses must stay in the order of ciKeyboard, ciFile and ciTextScanner, and
// kClassCount must grow with them.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_system_::Icons[vi_system_::iconLibrary20],
                                           &vi_system_::Icons[vi_system_::iconLibrary40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)view::Init_();
  qk_desc::Init_();
  // The namespace with the trailing underscore is the one that holds Icons, so this is no call
  // back into this function.
  vi_system_::Init_();
  vi_file::Init_();
  vi_tscan::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
}

}  // namespace vi_system

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_system::kLibrary; }
