// The shared vocabulary of the 3D model instruments (vi_models_/vocabulary.h).
#include "vi_models_/vocabulary.h"

#include "glview/glsettings.h"
#include "vi_frame/frame.h"
#include "vi_models/library.h"
#include "vi_models_/icons.h"
#include "views/vgr.h"

namespace vi_models_ {

// Defines the texts that the model instruments share and the initialiser of their namespace. The
// records are constant data and need no start-up, while Init_ brings up the graphics modules and
// the library's chain, then leaves the icon table null. Keywords and event signatures are plain
// ASCII, and the hints and descriptions are Czech.
QK_RECORD(kwAMPLITUDE, "amplitude");
QK_RECORD(kwAMPLITUDEc, "Amplituda kyvu");
QK_RECORD(kwANGLE_STEP, "angle_step");
QK_RECORD(kwANGLE_STEPc, "Přírůstek úhlu během rotace");
QK_RECORD(kwANIMATIONS, "animations");
QK_RECORD(kwANIMATIONSc, "Počet animačních kroků");
QK_RECORD(kwFILE, "file");
QK_RECORD(kwFILEc, "Soubor s daty modelu");
QK_RECORD(kwGROUND_TEX_REPEAT, "ground_tex_repeat");
QK_RECORD(kwGROUND_TEX_REPEATc, "Počet opakování textury");
QK_RECORD(kwHIGH_LIMIT, "high_limit");
QK_RECORD(kwHIGH_LIMITc, "Horní limitní hodnota");
QK_RECORD(kwLOW_LIMIT, "low_limit");
QK_RECORD(kwLOW_LIMITc, "Dolní limitní hodnota");
QK_RECORD(kwMODE, "mode");
// The array sizes declared in the header count code page 1250 bytes, one for an accented letter:
// 13 characters and the terminator make the 14 declared there. The same text in UTF-8 would take
// 16 bytes before its terminator, so a changed text or encoding has to agree with the header.
QK_RECORD(kwMODEc, "Mód přístroje");
QK_RECORD(kwNORMALS_MODE, "normals_mode");
QK_RECORD(kwNORMALS_MODEc, "Metoda osvětlení a stínování modelu");
QK_RECORD(kwRANGE_FROM, "range_from");
QK_RECORD(kwRANGE_FROMc, "Začátek rozsahu stupnice");
QK_RECORD(kwRANGE_TO, "range_to");
QK_RECORD(kwRANGE_TOc, "Konec rozsahu stupnice");
QK_RECORD(kwSMOOTHING_ANGLE, "smoothing_angle");
QK_RECORD(kwSMOOTHING_ANGLEc, "Mezní úhel pro výpočet hladkých normál");
QK_RECORD(kwTHICKNESS, "thickness");
QK_RECORD(kwTHICKNESSc, "Tloušťka trubky nebo kolena");
QK_RECORD(kwTIME_STEP, "time_step");
QK_RECORD(kwTIME_STEPc, "Časový krok animace");
QK_RECORD(kwUSE_ANIMATION_SHADER, "use_animation_shader");
QK_RECORD(kwUSE_ANIMATION_SHADERc, "Animace prostřednictvím vertexového shaderu");
QK_RECORD(kwX_TEX_REPEAT, "x_tex_repeat");
QK_RECORD(kwX_TEX_REPEATc, "Počet opakování textury ve směru osy x");
QK_RECORD(kwY_TEX_REPEAT, "y_tex_repeat");
QK_RECORD(kwY_TEX_REPEATc, "Počet opakování textury ve směru osy y");
QK_RECORD(procOnRealOutput, "OnOutput#R");
QK_RECORD(procdOnRealOutput, "Output");
QK_RECORD(procOnRealOutputChanged, "OnOutputChanged#R");
QK_RECORD(procdOnRealOutputChanged, "Output");
QK_RECORD(procOnBelowRange, "OnBelowRange#R");
QK_RECORD(procdOnBelowRange, "Output");
QK_RECORD(procOnAboveRange, "OnAboveRange#R");
QK_RECORD(procdOnAboveRange, "Output");
QK_RECORD(procOnBelowLowLimit, "OnBelowLowLimit#R");
QK_RECORD(procdOnBelowLowLimit, "Output");
QK_RECORD(procOnAboveHighLimit, "OnAboveHighLimit#R");
QK_RECORD(procdOnAboveHighLimit, "Output");
// The output events of the real, boolean and string kinds differ only in the letter after "#": R,
// l or s. Their lengths are equal, so the declared sizes would not reveal a swapped letter.
QK_RECORD(procOnBooleanOutput, "OnOutput#l");
QK_RECORD(procdOnBooleanOutput, "Output");
QK_RECORD(procOnBooleanOutputChanged, "OnOutputChanged#l");
QK_RECORD(procdOnBooleanOutputChanged, "Output");
QK_RECORD(procOnStringOutput, "OnOutput#s");
QK_RECORD(procdOnStringOutput, "Output");
QK_RECORD(procOnStringOutputChanged, "OnOutputChanged#s");
QK_RECORD(procdOnStringOutputChanged, "Output");
QK_RECORD(htGL_VENTILATOR, "3D animovaný model ventilátoru");
QK_RECORD(htGL_MIXER, "3D animovaný model míchadla");
QK_RECORD(htGL_PUMP, "3D animovaný model čerpadla");
QK_RECORD(htGL_GAUGE, "3D animovaný model ručkového měřicího přístroje");
QK_RECORD(htGL_SHAPE, "3D základní tvary");
QK_RECORD(htGL_TANK, "3D cisterna");
QK_RECORD(htGL_BEND, "3D koleno s přírubami");
QK_RECORD(htGL_FLANGE, "3D potrubní příruba");
QK_RECORD(htGL_PIPE, "3D animovaná trubka");
QK_RECORD(htGL_VERTICAL_PIPE, "3D animovaná trubka pro orthografická zobrazení");
QK_RECORD(htGL_ELBOW, "3D animované potrubní koleno");
QK_RECORD(htGL_VALVE, "3D ventil");
QK_RECORD(htGL_TREE, "3D strom");
// These two name resource types, so they must match the type names used in the library's resources
// or a lookup by them finds nothing.
QK_RECORD(resOBJBINARY, "OBJBINARY");
QK_RECORD(resJPEGBINARY, "JPEGBINARY");
// The leading underscore is needed because an identifier cannot begin with a digit.
QK_RECORD(_3D_Objects_Library, "3D objekty");
QK_RECORD(_Shaders_not_available, "Shadery nejsou k dispozici - animace zůstanou vypnuty");

namespace {

int gVocabularyInitRuns = 0;

} // namespace

void Init_() {
  // Must precede the calls below: vi_models::Init_ calls back into this function, and the nested
  // call has to return here.
  if (!vi_frame::FirstRun(gVocabularyInitRuns)) return;
  (void)vgr::Init_();
  glview::Init_();
  vi_models::Init_();
  // Happens on the first run only, so icons that InitIcons loads afterwards survive later calls. A
  // first run after InitIcons would wipe them.
  vi_frame::ClearIcons(IconAddresses, kIconCount);
}

} // namespace vi_models_
