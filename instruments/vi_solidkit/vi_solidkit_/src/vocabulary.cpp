// The shared vocabulary of the surface effects (vi_solidkit_/vocabulary.h).
#include "vi_solidkit_/vocabulary.h"

#include "glview/glsettings.h"
#include "vi_frame/frame.h"
#include "vi_solidkit/library.h"
#include "views/vgr.h"

namespace vi_solidkit_ {

// The extents in the header count code page 1250 bytes, one for each accented letter: "3D
// animovaná vlajka" is 19 characters and is declared as 20. Text stored in a multi-byte encoding
// would not fit these sizes.
QK_RECORD(htGL_FLUID_POSTER, "3D nástěnka s proměnlivým animovaným efektem");
QK_RECORD(htGL_METABALL, "3D metaballs");
QK_RECORD(htGL_WATER, "3D animovaná vodní hladina");
QK_RECORD(htGL_FLAG, "3D animovaná vlajka");
QK_RECORD(_LibName, "3D efekty");
QK_RECORD(txJPEGBinary, "JPEGBINARY");
QK_RECORD(kwLOOK, "look");
QK_RECORD(kwLOOKc, "Typ textury efektu");
QK_RECORD(kwMODE, "mode");
QK_RECORD(kwMODEc, "Druh funkce");
// CSurfaceInstrument::ReadSelf compares section words with this text, so changing it changes which
// sections can be read; the record below it is only the inspector's hint.
QK_RECORD(kwTIME_STEP, "time_step");
QK_RECORD(kwTIME_STEPc, "Časový krok animace");
QK_RECORD(kwRIPPLE_STEP, "ripple_step");
QK_RECORD(kwRIPPLE_STEPc, "Počet časových kroků mezi dvěma náhodnými zvlněními");
QK_RECORD(kwIMAGE, "image");
QK_RECORD(kwIMAGEc, "Soubor s texturou");
QK_RECORD(kwIMAGE_TRANSPARENCY, "image_transparency");
QK_RECORD(kwIMAGE_TRANSPARENCYc, "Míra průhlednosti textury");
QK_RECORD(kwX_TEX_REPEAT, "x_tex_repeat");
QK_RECORD(kwX_TEX_REPEATc, "Počet opakování textury ve směru osy x");
QK_RECORD(kwY_TEX_REPEAT, "y_tex_repeat");
QK_RECORD(kwY_TEX_REPEATc, "Počet opakování textury ve směru osy y");
QK_RECORD(kwDISABLE_BORDER_CLIPPING, "disable_border_clipping");
QK_RECORD(kwDISABLE_BORDER_CLIPPINGc, "Vypnutí ořezávání efektu na velikost přístroje");
QK_RECORD(kwPLANAR_SHADOWS, "planar_shadows");
QK_RECORD(kwPLANAR_SHADOWSc, "Plocha s vrženými stíny");
QK_RECORD(kwGRID_SIZE, "grid_size");
QK_RECORD(kwGRID_SIZEc, "Rozměr 3D mřížky pro výpočet povrchu tělesa");
QK_RECORD(kwGRID_SIZE_X, "grid_size_x");
QK_RECORD(kwGRID_SIZE_Xc, "Šířka vlnové mřížky");
QK_RECORD(kwGRID_SIZE_Y, "grid_size_y");
QK_RECORD(kwGRID_SIZE_Yc, "Výška vlnové mřížky");
QK_RECORD(kwNUM_BALLS, "num_balls");
QK_RECORD(kwNUM_BALLSc, "Počet těles");
QK_RECORD(kwVISCOSITY, "viscosity");
QK_RECORD(kwVISCOSITYc, "Viskozita kapaliny");
QK_RECORD(FluidLookWords, "look_1;look_2;look_3;look_4;look_5");

// The order carries meaning: the water shares these words, and its kLookReflections is 0 and
// kLookSingleMaterial is 1.
QK_RECORD(MetaLookWords, "reflections;single_material");
QK_RECORD(MetaModeWords, "time_demo;programmable");
// The five letters after # pair with the five names in the next record: C with Order, and the four
// R with Radius, PosX, PosY and PosZ. Change both together.
QK_RECORD(procSetMetaBall, "SetMetaBall#CRRRR");
QK_RECORD(procdSetMetaBall, "Order Radius PosX PosY PosZ");
QK_RECORD(_Ball_out_of_range, "SetMetaBall: těleso tohoto čísla přístroj nemá");
QK_RECORD(procSetRipple, "SetRipple#RRR");
QK_RECORD(procdSetRipple, "PosX PosY Value");

namespace {

int gSolidkitVocabularyInitRuns = 0;

} // namespace

void Init_() {
  // Whichever of the two initialisers is entered first, the pair ends: vi_solidkit::Init_ called
  // below calls this function again, and that second call returns here.
  if (!vi_frame::FirstRun(gSolidkitVocabularyInitRuns)) return;
  (void)vgr::Init_();
  glview::Init_();
  vi_solidkit::Init_();
}

} // namespace vi_solidkit_
