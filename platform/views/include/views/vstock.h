// The framework's stock icons: tool and menu icons of 16 x 16 pixels, each
// sicon... with a grey twin siconG... for the disabled state, two list-box
// check marks, and the message box icons of 32 x 32 pixels.
//
// They are icon resources (type 4192) of the views library, drawn by
// tools/draw_stock_icons.py into data/stock; Init_ makes them (the grey
// twins made from the same drawings) and they live until the process ends.
// Threads: Init_ on the GUI thread, before the icons are used.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace vstock {

extern vgr::TIcon siconNew, siconGNew;
extern vgr::TIcon siconOpen, siconGOpen;
extern vgr::TIcon siconSave, siconGSave;
extern vgr::TIcon siconPrinter, siconGPrinter;
extern vgr::TIcon siconCut, siconGCut;
extern vgr::TIcon siconCopy, siconGCopy;
extern vgr::TIcon siconPaste, siconGPaste;
extern vgr::TIcon siconDelete, siconGDelete;
extern vgr::TIcon siconFind, siconGFind;
extern vgr::TIcon siconFindNext, siconGFindNext;
extern vgr::TIcon siconReplace, siconGReplace;
extern vgr::TIcon siconFontSelect, siconGFontSelect;
extern vgr::TIcon siconDirBrowse, siconGDirBrowse;
extern vgr::TIcon siconFileBrowse, siconGFileBrowse;
extern vgr::TIcon siconLBCheck0, siconLBCheck1;
// Message box icons: exclamation mark, question mark, information, stop.
extern vgr::TIcon iconEMark, iconQMark, iconInfo, iconStop;

// The resource ids of the drawings in the views library.
enum : std::uint32_t {
  riNew = 101, riOpen, riSave, riPrinter, riCut, riCopy, riPaste, riDelete, riFind, riFindNext, riReplace,
  riFontSelect, riDirBrowse, riFileBrowse, riLBCheck0, riLBCheck1,
  riEMark = 201, riQMark, riInfo, riStop,
};

// Makes the icons (once; later calls do nothing); GUI thread.
void Init_();

}  // namespace vstock
