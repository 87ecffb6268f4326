// The frame of vi_emblem: the class keywords and texts, the class table,
// the library record with its palette pages and the module initialiser
// (vi_emblem/frame.h).
#include "vi_emblem/frame.h"

#include "dv_pict/imageview.h"
#include "qk/cp1250.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_pal/palette_node.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_emblem/classes.h"
#include "vi_emblem_/icons.h"
#include "views/vdata.h"
#include "views/vini.h"
#include "views/vgr.h"
#include "views/view.h"

namespace vi_emblem {

// Gathers the symbol classes into one library: the keyword, hint, pictures, flags and maker of a
// class meet in one table row, and the library record hands that table and the palette maker to
// vi_frame through ThisLibrary. The class table and the palette table are read by the same entry
// number, so both must keep one order. Init_ and the initialisers of the class modules lead into
// each other, and a run counter ends that circle.
QK_RECORD(kwPIPE, "pipe");
QK_RECORD(kwKNEE, "knee");
QK_RECORD(kwVALVE, "valve");
QK_RECORD(kwTANK, "tank");
QK_RECORD(kwTHERMOMETER, "thermometer");
QK_RECORD(kwENGINE, "engine");
QK_RECORD(kwBOX, "box");
QK_RECORD(kwROUNDED_BOX, "rounded_box");
QK_RECORD(kwELLIPSE, "ellipse");
QK_RECORD(kwTRIANGLE, "triangle");

QK_RECORD(_LibName, "Symboly");

w32::HMODULE HThisDLLInstance = nullptr;

namespace {

QK_RECORD(htPIPE, "Symbol potrubí s možností animace pohybu média");
QK_RECORD(htKNEE, "Symbol kolena pro spojování trubek");
QK_RECORD(htVALVE, "Symbol ventilu");
QK_RECORD(htTANK, "Zobrazení analogové veličiny v podobě plnící se nádrže");
QK_RECORD(htTHERMOMETER, "Zobrazení analogové veličiny v podobě teploměru");
QK_RECORD(htENGINE, "Symbol motoru");
QK_RECORD(htBOX, "Obdélník");
QK_RECORD(htROUNDED_BOX, "Obdélník se zaoblenými rohy");
QK_RECORD(htELLIPSE, "Elipsa");
QK_RECORD(htTRIANGLE, "Trojúhelník");

int gInitRuns = 0;

// One entry number selects both pictures: ClassPair turns it into a picture pair, from which
// Image20 and Image40 each derive an index into Images.
#define VI_EMBLEM_CLASS(entry, kw, flags, ht, make)                                            \
  VI_FRAME_CLASS(kw, &vi_emblem_::Images[vi_emblem_::Image20(vi_emblem_::ClassPair(entry))], \
                 &vi_emblem_::Images[vi_emblem_::Image40(vi_emblem_::ClassPair(entry))], flags, ht, make)

// Rows are positional: each must stand at the index its ci constant names. A new class needs a row
// here and its palette at the same place in kPalettes.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_EMBLEM_CLASS(ciPipe, kwPIPE, kFlagsAnimated, htPIPE, vi_pipe::Make),
    VI_EMBLEM_CLASS(ciKnee, kwKNEE, kFlagsKnee, htKNEE, vi_knee::Make),
    VI_EMBLEM_CLASS(ciValve, kwVALVE, kFlagsAnimated, htVALVE, vi_valve::Make),
    VI_EMBLEM_CLASS(ciTank, kwTANK, kFlagsGauge, htTANK, vi_tank::Make),
    VI_EMBLEM_CLASS(ciThermometer, kwTHERMOMETER, kFlagsGauge, htTHERMOMETER, vi_therm::Make),
    VI_EMBLEM_CLASS(ciEngine, kwENGINE, kFlagsAnimated, htENGINE, vi_eng::Make),
    VI_EMBLEM_CLASS(ciBox, kwBOX, kFlagsBox, htBOX, vi_box::Make),
    VI_EMBLEM_CLASS(ciRoundedBox, kwROUNDED_BOX, kFlagsShape, htROUNDED_BOX, vi_rbox::Make),
    VI_EMBLEM_CLASS(ciEllipse, kwELLIPSE, kFlagsShape, htELLIPSE, vi_ell::Make),
    VI_EMBLEM_CLASS(ciTriangle, kwTRIANGLE, kFlagsShape, htTRIANGLE, vi_trian::Make),
};

#undef VI_EMBLEM_CLASS

// The palette tables by class-table entry.
const TPaletteTable* const kPalettes[kClassCount] = {
    &vi_pipe::Palette, &vi_knee::Palette, &vi_valve::Palette, &vi_tank::Palette, &vi_therm::Palette, &vi_eng::Palette,
    &vi_box::Palette, &vi_rbox::Palette, &vi_ell::Palette, &vi_trian::Palette,
};

// Answers null for an entry past the table or without a palette. The bounds test must come first,
// since the second test already indexes the table.
qk_pal::CAbstractPaletteNode* MakePalette(qk::DWORD entry, qk::INT x, qk::INT y, qk::INT width, qk::INT height) {
  if (entry >= kClassCount || kPalettes[entry] == nullptr) return nullptr;
  return MakePalettePage(*kPalettes[entry], x, y, width, height);
}

const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_emblem_::Images[vi_emblem_::Image20(vi_emblem_::kLibraryPair)],
                                           &vi_emblem_::Images[vi_emblem_::Image40(vi_emblem_::kLibraryPair)],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Cleared,
                                           0,
                                           MakePalette};

}  // namespace

// A class module's Init_ calls InitModuleBase, which calls this function again. The guard
// therefore has to precede the calls below: the nested call returns at once instead of recursing.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)view::Init_();
  qk_pal::Init_();
  qk_vinst::Init_();
  qk_main::Init_();
  vi_box::Init_();
  vi_ell::Init_();
  vi_eng::Init_();
  vi_knee::Init_();
  vi_pipe::Init_();
  vi_rbox::Init_();
  vi_tank::Init_();
  vi_therm::Init_();
  vi_trian::Init_();
  vi_valve::Init_();
  vi_emblem_::Init_();
}

// The common start of the class modules. With pictures false, vdata and dv_pict are left out here;
// everything else is initialised either way, ending with the library itself.
void InitModuleBase(bool pictures) {
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  if (pictures) vdata::Init_();
  qk_desc::Init_();
  qk_pal::Init_();
  if (pictures) dv_pict::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  Init_();
  vi_emblem_::Init_();
}

}  // namespace vi_emblem

// kLibrary sits in an unnamed namespace, so this function is how other translation units reach the
// record.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_emblem::kLibrary; }
