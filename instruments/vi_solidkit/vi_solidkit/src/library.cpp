// The class table of the surface effects, the library record the frame's
// exports answer from, the palette dispatcher and the library's
// initialiser (vi_solidkit/library.h).
#include "vi_solidkit/library.h"

#include "dbgcon/dbgcon.h"
#include "dv_pict/imageview.h"
#include "glview/glsettings.h"
#include "qk_3d/managers.h"
#include "qk_3d_/icons.h"
#include "qk_3dm/light.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_vinst/module.h"
#include "vi_flpos/fluid_poster.h"
#include "vi_frame/frame.h"
#include "vi_flag/flag.h"
#include "vi_metab/metaball.h"
#include "vi_solidkit_/icons.h"
#include "vi_solidkit_/vocabulary.h"
#include "vi_water/water.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vwin_module.h"

namespace vi_solidkit {

// Null until Start in entry.cpp stores the handle. It does so before running Init_ and before
// InitIcons, which passes the handle to vgr::ResIconNum for each icon.
w32::HMODULE HThisDLLInstance = nullptr;

// The extents in library.h count the terminator: "gl_fluid_poster" has 15 characters and is
// declared as 16, so a changed word needs its extent changed too.
QK_RECORD(kwGL_FLUID_POSTER, "gl_fluid_poster");
QK_RECORD(kwGL_METABALL, "gl_metaball");
QK_RECORD(kwGL_WATER, "gl_water");
QK_RECORD(kwGL_FLAG, "gl_flag");

namespace {

int gSolidkitInitRuns = 0;

// icon20 is the first of two consecutive icon ids, as the macro also takes icon20 + 1. The ids of
// a class must therefore stay adjacent.
#define VI_SOLIDKIT_CLASS(kw, icon20, ht, make)                                                    \
  VI_FRAME_CLASS(kw, vi_solidkit_::IconAddress(icon20), vi_solidkit_::IconAddress(icon20 + 1),     \
                 kFlagsSurface, vi_solidkit_::ht, make)

// The rows follow the ciGL... indexes, so ciGLWater (2) is the third row. A class moved here must
// move in that enumeration and in kSurfacePalettes as well.
const vi_frame::TClassEntry kSurfaceClasses[kClassCount] = {
    VI_SOLIDKIT_CLASS(kwGL_FLUID_POSTER, vi_solidkit_::idGLFluidPoster20, htGL_FLUID_POSTER,
                      vi_flpos::MakeGLFluidPoster),
    VI_SOLIDKIT_CLASS(kwGL_METABALL, vi_solidkit_::idGLMetaBall20, htGL_METABALL,
                      vi_metab::MakeGLMetaBall),
    VI_SOLIDKIT_CLASS(kwGL_WATER, vi_solidkit_::idGLWater20, htGL_WATER, vi_water::MakeGLWater),
    VI_SOLIDKIT_CLASS(kwGL_FLAG, vi_solidkit_::idGLFlag20, htGL_FLAG, vi_flag::MakeGLFlag),
};

#undef VI_SOLIDKIT_CLASS

// The fluid poster, the metaballs and the water have pages; the flag's
// (vi_flag::MakeGLFlagPalette) is not offered here.
using TSurfacePaletteFunction = qk_pal::CAbstractPaletteNode* (*)(qk::INT x, qk::INT y,
                                                                  qk::INT width, qk::INT height);
// Indexed like kSurfaceClasses; the null keeps the place of ciGLFlag (3).
const TSurfacePaletteFunction kSurfacePalettes[kClassCount] = {
    vi_flpos::MakeGLFluidPosterPalette, vi_metab::MakeGLMetaBallPalette, vi_water::MakeGLWaterPalette,
    nullptr};

qk_pal::CAbstractPaletteNode* MakeSurfacePalette(qk::DWORD entry, qk::INT x, qk::INT y,
                                                 qk::INT width, qk::INT height) {
  // The range test comes first so that the table is not read past its end: 4 or more stops there,
  // while 3 passes it and stops at the null entry.
  if (entry >= kClassCount || kSurfacePalettes[entry] == nullptr) return nullptr;
  return kSurfacePalettes[entry](x, y, width, height);
}

const vi_frame::TLibraryRecord kSolidkitLibrary = {
    vi_solidkit_::_LibName,
    qk_err::High(vi_solidkit_::_LibName),
    vi_solidkit_::IconAddress(vi_solidkit_::idGroup20),
    vi_solidkit_::IconAddress(vi_solidkit_::idGroup20 + 1),
    kSurfaceClasses,
    kClassCount,
    vi_frame::TUnknownIndex::Emptied,
    vi_frame::TUnknownName::Cleared,
    0,
    MakeSurfacePalette};

} // namespace

// Keeps no run counter of its own, so each call goes through the whole list.
void StartClassModules() {
  qk_vinst::Init_();
  (void)view::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  vwin::Init_();
  qk_main::Init_();
  qk_pal::Init_();
  glview::Init_();
  dv_pict::Init_();
  qk_3d::Init_();
  qk_3dm::Init_();
  qk_3d_::Init_();
  dbgcon::Init_();
}

void Init_() {
  // The guard also ends a recursion: vi_solidkit_::Init_ below calls back into this function, and
  // that inner call must return here instead of starting the chain again.
  if (!vi_frame::FirstRun(gSolidkitInitRuns)) return;
  qk_pal::Init_();
  qk_vinst::Init_();
  qk_main::Init_();
  vi_solidkit_::Init_();
  vi_flpos::Init_();
  vi_metab::Init_();
  vi_water::Init_();
  vi_flag::Init_();
}

} // namespace vi_solidkit

// Defined in the frame's namespace but supplied by this library. The record is a static constant,
// so the reference stays valid while the library is loaded.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() {
  return vi_solidkit::kSolidkitLibrary;
}
