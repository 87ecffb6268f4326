// The class table of the particle effects, the library record the frame's
// exports answer from, the palette dispatcher and the library's
// initialiser (vi_particles/library.h).
#include "vi_particles/library.h"

#include "dbgcon/dbgcon.h"
#include "dv_pict/imageview.h"
#include "glpart/particles.h"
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
#include "vi_billb/billboard.h"
#include "vi_blast/blast.h"
#include "vi_fire/fire.h"
#include "vi_frame/frame.h"
#include "vi_particles_/icons.h"
#include "vi_particles_/vocabulary.h"
#include "vi_smoke/smoke.h"
#include "vi_spark/sparkle.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_particles {

// Binds the five particle classes to the record that the library's exports answer from, and starts
// the modules they need. Two tables run in parallel, one with the makers of instruments and one
// with the makers of palette pages, and one class index serves both. The record points to the
// first table and to the dispatcher that reads the second. Init_ starts the class modules, each of
// which may call StartClassModule, which calls Init_ again; run-once counters end that circle.
w32::HMODULE HThisDLLInstance = nullptr;

namespace {

// Passed to vi_frame::FirstRun by Init_, so the chain below runs once however many modules ask for
// it.
int gParticlesInitRuns = 0;

// Takes the 20 pixel id and derives the 40 pixel one as the next: 1004 gives slots 4 and 5 of
// IconAddresses. The table holds addresses of slots, so it can be built while the icons are still
// null.
#define VI_PARTICLES_CLASS(kw, icon20, flags, ht, make)                                            \
  VI_FRAME_CLASS(vi_particles_::kw, vi_particles_::IconAddress(icon20),                            \
                 vi_particles_::IconAddress(icon20 + 1), flags, vi_particles_::ht, make)

// The position of a class here is its index in kParticlePalettes too, so an entry added or moved
// in one table must be added or moved in the other.
const vi_frame::TClassEntry kParticleClasses[kClassCount] = {
    VI_PARTICLES_CLASS(kwGL_SMOKE, vi_particles_::idGLSmoke20, kFlagsEffect, htGL_SMOKE,
                       vi_smoke::MakeGLSmoke),
    VI_PARTICLES_CLASS(kwGL_FIRE, vi_particles_::idGLFire20, kFlagsEffect, htGL_FIRE,
                       vi_fire::MakeGLFire),
    VI_PARTICLES_CLASS(kwGL_SPARKLE, vi_particles_::idGLSpark20, kFlagsEffect, htGL_SPARKLE,
                       vi_spark::MakeGLSparkle),
    VI_PARTICLES_CLASS(kwGL_BLAST, vi_particles_::idGLBlast20, kFlagsEffect, htGL_BLAST,
                       vi_blast::MakeGLBlast),
    VI_PARTICLES_CLASS(kwGL_BILLBOARD, vi_particles_::idGLBillb20, kFlagsBillboard,
                       htGL_BILLBOARD, vi_billb::MakeGLBillboard),
};

#undef VI_PARTICLES_CLASS

// The four effects have pages; the billboard has none.
using TParticlePaletteFunction = qk_pal::CAbstractPaletteNode* (*)(qk::INT x, qk::INT y,
                                                                   qk::INT width, qk::INT height);
const TParticlePaletteFunction kParticlePalettes[kClassCount] = {
    vi_smoke::MakeGLSmokePalette, vi_fire::MakeGLFirePalette, vi_spark::MakeGLSparklePalette,
    vi_blast::MakeGLBlastPalette, nullptr,
};

// Answers null both for an index past the table and for a class without a page; entry 4, the
// billboard, is the second case.
qk_pal::CAbstractPaletteNode* MakeParticlePalette(qk::DWORD entry, qk::INT x, qk::INT y,
                                                  qk::INT width, qk::INT height) {
  // The range test must stand first, because || stops there and the table is not read past its
  // end.
  if (entry >= kClassCount || kParticlePalettes[entry] == nullptr) return nullptr;
  return kParticlePalettes[entry](x, y, width, height);
}

// The name goes in as its text and its highest index, 19 for the [20] of kwparticles.
const vi_frame::TLibraryRecord kParticlesLibrary = {
    vi_particles_::kwparticles,
    qk_err::High(vi_particles_::kwparticles),
    vi_particles_::IconAddress(vi_particles_::idGroup20),
    vi_particles_::IconAddress(vi_particles_::idGroup20 + 1),
    kParticleClasses,
    kClassCount,
    vi_frame::TUnknownIndex::Emptied,
    vi_frame::TUnknownName::Cleared,
    0,
    MakeParticlePalette};

} // namespace

// The common start of the effect modules. Init_ stands after the framework modules and before the
// vocabulary and dbgcon.
void StartClassModule() {
  qk_pal::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_vinst::Init_();
  qk_desc::Init_();
  dv_pict::Init_();
  glpart::Init_();
  glview::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  qk_proc::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_3d::Init_();
  qk_3dm::Init_();
  qk_3d_::Init_();
  // Returns at once when the library's own chain led here; when a class module is started first,
  // this call starts the other classes.
  Init_();
  vi_particles_::Init_();
  dbgcon::Init_();
}

void Init_() {
  // The counter has to change before the calls below, since vi_smoke::Init_ and others lead back
  // into this function.
  if (!vi_frame::FirstRun(gParticlesInitRuns)) return;
  qk_pal::Init_();
  qk_vinst::Init_();
  glview::Init_();
  glpart::Init_();
  qk_main::Init_();
  vi_particles_::Init_();
  vi_smoke::Init_();
  vi_fire::Init_();
  vi_spark::Init_();
  vi_blast::Init_();
  vi_billb::Init_();
  dbgcon::Init_();
}

} // namespace vi_particles

// Defined outside vi_particles because it belongs to vi_frame, whose exports reach this library's
// constant record through it.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() {
  return vi_particles::kParticlesLibrary;
}
