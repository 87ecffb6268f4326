// The class table of the model viewer, the library record the frame's
// exports answer from, the palette dispatcher and the library's
// initialiser (vi_objmodel/library.h).
#include "vi_objmodel/library.h"

#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_vinst/module.h"
#include "vi_frame/frame.h"
#include "vi_mod/model.h"
#include "vi_mod/palette.h"
#include "vi_objmodel_/icons.h"
#include "vi_objmodel_/vocabulary.h"

namespace vi_objmodel {

// Describes the library to the frame through one constant record: its name, icons, a table of one
// class and the maker of its palette page. The record holds the addresses of the icon variables,
// not their values, so it stays right when the icons are fetched later. Init_ starts the modules
// that the class and the page build on.
w32::HMODULE HThisDLLInstance = nullptr;

QK_RECORD(kwGL_MODEL, "gl_model");

namespace {

int gObjmodelInitRuns = 0;

const vi_frame::TClassEntry kModelClasses[] = {
    VI_FRAME_CLASS(kwGL_MODEL, &vi_objmodel_::adr_iconGLModel20, &vi_objmodel_::adr_iconGLModel40,
                   kFlagsModel, vi_objmodel_::htGL_MODEL, vi_mod::MakeGLModel),
};

qk_pal::CAbstractPaletteNode* MakeModelPalettePage(qk::DWORD entry, qk::INT, qk::INT, qk::INT,
                                                   qk::INT) {
  // The library has one page, entry 0; any other entry gives null.
  return entry == 0 ? vi_mod::MakeModelPalette() : nullptr;
}

const vi_frame::TLibraryRecord kObjmodelLibrary = {
    vi_objmodel_::_3D_Model,
    qk_err::High(vi_objmodel_::_3D_Model),
    &vi_objmodel_::adr_iconGroup20,
    &vi_objmodel_::adr_iconGroup40,
    kModelClasses,
    1,
    vi_frame::TUnknownIndex::Emptied,
    vi_frame::TUnknownName::Cleared,
    0,
    MakeModelPalettePage};

} // namespace

void Init_() {
  // The counter lets repeated calls return at once.
  if (!vi_frame::FirstRun(gObjmodelInitRuns)) return;
  qk_pal::Init_();
  qk_vinst::Init_();
  qk_main::Init_();
  vi_objmodel_::Init_();
  vi_mod::Init_();
}

} // namespace vi_objmodel

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() {
  return vi_objmodel::kObjmodelLibrary;
}
