// The class table of the 3D model instruments, the library record the
// frame's exports answer from, the palette dispatcher of the seventh export
// and the library's initialiser (vi_models/library.h).
#include "vi_models/library.h"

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
#include "vi_bend/bend.h"
#include "vi_elbow/elbow.h"
#include "vi_flang/flange.h"
#include "vi_frame/frame.h"
#include "vi_libm/libmodel.h"
#include "vi_models_/icons.h"
#include "vi_models_/vocabulary.h"
#include "vi_pipe/pipe.h"
#include "vi_shape/shape.h"
#include "vi_tank/tank.h"
#include "vi_valve/valve.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vwin_module.h"

namespace vi_models {

// Ties the 3D model instruments to the instrument frame through constant tables and two start-up
// routines. The frame obtains the library record from ThisLibrary and reaches the class table and
// the palette dispatcher through it. Both tables are indexed by the same class number, so their
// rows must stay in step. Start-up runs through Init_, which is guarded against repeats, or
// through StartClassModule, which brings up the framework modules in one of two orders first. The
// module handle here starts null and has to be set before InitIcons, which loads the icons through
// it.
w32::HMODULE HThisDLLInstance = nullptr;

QK_RECORD(kwGL_VENTILATOR, "gl_ventilator");
QK_RECORD(kwGL_MIXER, "gl_mixer");
QK_RECORD(kwGL_PUMP, "gl_pump");
QK_RECORD(kwGL_GAUGE, "gl_gauge");
QK_RECORD(kwGL_SHAPE, "gl_shape");
QK_RECORD(kwGL_TANK, "gl_tank");
QK_RECORD(kwGL_BEND, "gl_bend");
QK_RECORD(kwGL_FLANGE, "gl_flange");
QK_RECORD(kwGL_PIPE, "gl_pipe");
QK_RECORD(kwGL_VERTICAL_PIPE, "gl_vertical_pipe");
QK_RECORD(kwGL_ELBOW, "gl_elbow");
QK_RECORD(kwGL_VALVE, "gl_valve");
QK_RECORD(kwGL_TREE, "gl_tree");

namespace {

// Run counter for Init_. It is zero before any code runs, so the guard holds whichever module
// calls Init_ first.
int gModelsInitRuns = 0;

// Derives the 40 pixel icon from the 20 pixel id, relying on the pair having consecutive ids:
// idPump20 is 1022, so the row gets the addresses of slots 22 and 23 of IconAddresses. The row
// stores slot addresses, not icons, so the table can be built while the slots are still null and
// sees the icons once InitIcons fills them.
#define VI_MODELS_CLASS(kw, icon20, flags, ht, make)                                               \
  VI_FRAME_CLASS(kw, vi_models_::IconAddress(icon20), vi_models_::IconAddress(icon20 + 1), flags,  \
                 ht, make)

// The position of a row is the class number that MakeModelPalette receives as entry, so a row
// inserted or moved here needs the same change in kModelPalettes. Icon ids follow another order
// (the mixer's 1002 comes before the ventilator's 1006), which is why they are named per row and
// not computed from the position.
const vi_frame::TClassEntry kModelClasses[kClassCount] = {
    VI_MODELS_CLASS(kwGL_VENTILATOR, vi_models_::idVentilator20, kFlagsAnimated,
                    vi_models_::htGL_VENTILATOR, vi_libm::MakeGLVentilator),
    VI_MODELS_CLASS(kwGL_MIXER, vi_models_::idMixer20, kFlagsAnimated, vi_models_::htGL_MIXER,
                    vi_libm::MakeGLMixer),
    VI_MODELS_CLASS(kwGL_PUMP, vi_models_::idPump20, kFlagsAnimated, vi_models_::htGL_PUMP,
                    vi_libm::MakeGLPump),
    VI_MODELS_CLASS(kwGL_GAUGE, vi_models_::idGauge20, kFlagsGauge, vi_models_::htGL_GAUGE,
                    vi_libm::MakeGLGauge),
    VI_MODELS_CLASS(kwGL_SHAPE, vi_models_::idShape20, kFlagsStatic, vi_models_::htGL_SHAPE,
                    vi_shape::MakeGLShape),
    VI_MODELS_CLASS(kwGL_TANK, vi_models_::idTank20, kFlagsGauge, vi_models_::htGL_TANK,
                    vi_tank::MakeGLTank),
    VI_MODELS_CLASS(kwGL_BEND, vi_models_::idBend20, kFlagsStatic, vi_models_::htGL_BEND,
                    vi_bend::MakeGLBend),
    VI_MODELS_CLASS(kwGL_FLANGE, vi_models_::idFlange20, kFlagsStatic, vi_models_::htGL_FLANGE,
                    vi_flang::MakeGLFlange),
    VI_MODELS_CLASS(kwGL_PIPE, vi_models_::idPipe20, kFlagsAnimated, vi_models_::htGL_PIPE,
                    vi_pipe::MakeGLPipe),
    VI_MODELS_CLASS(kwGL_VERTICAL_PIPE, vi_models_::idVPipe20, kFlagsAnimated,
                    vi_models_::htGL_VERTICAL_PIPE, vi_pipe::MakeGLVerticalPipe),
    VI_MODELS_CLASS(kwGL_ELBOW, vi_models_::idElbow20, kFlagsAnimated, vi_models_::htGL_ELBOW,
                    vi_elbow::MakeGLElbow),
    VI_MODELS_CLASS(kwGL_VALVE, vi_models_::idValve20, kFlagsAnimated, vi_models_::htGL_VALVE,
                    vi_valve::MakeGLValve),
    VI_MODELS_CLASS(kwGL_TREE, vi_models_::idTree20, kFlagsStatic, vi_models_::htGL_TREE,
                    vi_libm::MakeGLTree),
};

#undef VI_MODELS_CLASS

// The palette functions of the classes that have pages; gl_pump and
// gl_tree have none.
using TModelPaletteFunction = qk_pal::CAbstractPaletteNode* (*)(qk::INT x, qk::INT y,
                                                                qk::INT width, qk::INT height);
// Parallel to kModelClasses: index 2 is gl_pump and index 12 is gl_tree, both null. The nulls must
// stay as placeholders, since dropping the one at index 2 would give gl_pump the gauge's page and
// shift the rows after it.
const TModelPaletteFunction kModelPalettes[kClassCount] = {
    vi_libm::MakeGLVentilatorPalette, vi_libm::MakeGLMixerPalette, nullptr,
    vi_libm::MakeGLGaugePalette, vi_shape::MakeGLShapePalette,
    vi_tank::MakeGLTankPalette,
    vi_bend::MakeGLBendPalette,
    vi_flang::MakeGLFlangePalette,
    vi_pipe::MakeGLPipePalette,
    vi_pipe::MakeGLVerticalPipePalette,
    vi_elbow::MakeGLElbowPalette,
    vi_valve::MakeGLValvePalette, nullptr,
};

qk_pal::CAbstractPaletteNode* MakeModelPalette(qk::DWORD entry, qk::INT x, qk::INT y,
                                               qk::INT width, qk::INT height) {
  // The range test has to come first, because it keeps the table from being read past its end.
  // Entry is unsigned, so one comparison covers the whole range. A class without a page gives the
  // same null as an unknown number.
  if (entry >= kClassCount || kModelPalettes[entry] == nullptr) return nullptr;
  return kModelPalettes[entry](x, y, width, height);
}

// The name travels with its highest index, which equals the text length: "3D objekty" gives 10,
// with the terminator at that index.
const vi_frame::TLibraryRecord kModelsLibrary = {
    vi_models_::_3D_Objects_Library,
    qk_err::High(vi_models_::_3D_Objects_Library),
    vi_models_::IconAddress(vi_models_::idModels20),
    vi_models_::IconAddress(vi_models_::idModels20 + 1),
    kModelClasses,
    kClassCount,
    vi_frame::TUnknownIndex::Emptied,
    vi_frame::TUnknownName::Cleared,
    0,
    MakeModelPalette};

} // namespace

void Init_() {
  // The guard also ends a cycle: vi_models_::Init_ calls this function and is called from it
  // below. Without the early return the two would call each other without end.
  if (!vi_frame::FirstRun(gModelsInitRuns)) return;
  glview::Init_();
  qk_pal::Init_();
  qk_vinst::Init_();
  qk_main::Init_();
  vi_models_::Init_();
  vi_libm::Init_();
  vi_shape::Init_();
  vi_tank::Init_();
  vi_bend::Init_();
  vi_flang::Init_();
  vi_pipe::Init_();
  vi_elbow::Init_();
  vi_valve::Init_();
  dbgcon::Init_();
}

// Has no run guard of its own. The order changes three things: Vessel alone starts vwin, it runs
// qk_main before qk_proc instead of after it, and it enters vi_models_ before this library's Init_
// instead of after it.
void StartClassModule(EModuleOrder order) {
  const bool vessel = order == EModuleOrder::Vessel;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  if (vessel) vwin::Init_();
  qk_desc::Init_();
  qk_pal::Init_();
  glview::Init_();
  dv_pict::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  if (vessel) qk_main::Init_();
  qk_proc::Init_();
  if (!vessel) qk_main::Init_();
  qk_tool::Init_();
  qk_3d::Init_();
  qk_3dm::Init_();
  qk_3d_::Init_();
  // On a first start this call already runs the whole vi_models chain from inside
  // vi_models_::Init_, so the Init_ after it returns at once. In the other order Init_ reaches
  // vi_models_ itself and the later call is the one that does nothing.
  if (vessel) vi_models_::Init_();
  Init_();
  if (!vessel) vi_models_::Init_();
  dbgcon::Init_();
}

} // namespace vi_models

// Stands outside namespace vi_models because a function of vi_frame can only be defined in a
// namespace that encloses it. The record has static storage, so the reference stays valid while
// the library is loaded.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() {
  return vi_models::kModelsLibrary;
}
