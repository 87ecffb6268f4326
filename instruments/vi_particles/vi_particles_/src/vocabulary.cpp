// The shared vocabulary of the particle effects (vi_particles_/vocabulary.h).
#include "vi_particles_/vocabulary.h"

#include "glview/glsettings.h"
#include "qk_vinst/module.h"
#include "vi_frame/frame.h"
#include "vi_particles/library.h"
#include "views/vgr.h"

namespace vi_particles_ {

// Defines the words shared by the particle effects: names, keywords, Czech hints, choices,
// signatures and a resource type. The header declares each as a reference to an array of fixed
// size, so a changed text needs its bound changed there too. The bound counts code page 1250
// characters, one byte each, and a terminator: "Animovaný kouř" has 14 characters and is declared
// [15]. Init_ starts the modules around these texts and leaves the texts alone.
QK_RECORD(kwparticles, "3D částicové efekty");
QK_RECORD(kwGL_SMOKE, "gl_smoke");
QK_RECORD(kwGL_FIRE, "gl_fire");
QK_RECORD(kwGL_SPARKLE, "gl_sparkle");
QK_RECORD(kwGL_BLAST, "gl_blast");
QK_RECORD(kwGL_BILLBOARD, "gl_billboard");
QK_RECORD(htGL_SMOKE, "Animovaný kouř");
QK_RECORD(htGL_FIRE, "Animovaný oheň");
QK_RECORD(htGL_SPARKLE, "Animované jiskry");
QK_RECORD(htGL_BLAST, "Animovaná explose");
QK_RECORD(htGL_BILLBOARD, "Billboard");
QK_RECORD(kwSMOKE, "smoke");
QK_RECORD(kwSMOKEc, "Barva kouře");
QK_RECORD(kwFIRE, "fire");
QK_RECORD(kwFIREc, "Barva ohně");
QK_RECORD(kwSPARKLE, "sparkle");
QK_RECORD(kwSPARKLEc, "Barva jisker");
QK_RECORD(kwBLAST, "blast");
QK_RECORD(kwBLASTc, "Barva výbuchu");
QK_RECORD(kwBILLBOARD, "billboard");
QK_RECORD(kwBILLBOARDc, "Barva billboardu");
QK_RECORD(kwPARTICLES, "particles");
QK_RECORD(kwPARTICLESc, "Počet částic");
QK_RECORD(kwANIMATIONS, "animations");
QK_RECORD(kwANIMATIONSc, "Počet animačních kroků");
QK_RECORD(kwLOOK, "look");
QK_RECORD(kwLOOKc, "Vzhled přístroje");
QK_RECORD(kwRENDER_SOURCE_PARTICLE, "render_source_particle");
QK_RECORD(kwRENDER_SOURCE_PARTICLEc, "Příznak zapínající vykreslování zdrojové částice");
QK_RECORD(kwTRANSPARENCY_GAMMA_CORRECTION, "transparecy_gamma_correction");
QK_RECORD(kwTRANSPARENCY_GAMMA_CORRECTIONc, "Gamma korekce alpha kanálu textury");
QK_RECORD(kwIMAGE, "image");
QK_RECORD(kwIMAGEc, "Cesta k souboru s texturou");
QK_RECORD(kwIMAGE_MASK, "image_mask");
QK_RECORD(kwIMAGE_MASKc, "Cesta k souboru s maskou průhlednosti");
QK_RECORD(kwPAINT_TEXTURE_METHOD, "paint_texture_method");
QK_RECORD(kwPAINT_TEXTURE_METHODc, "Metoda vykreslování textur");
QK_RECORD(kwTRANSPARENCY, "transparency");
QK_RECORD(kwTRANSPARENCYc, "Míra průhlednosti od 0 (průhledný) do 1 (neprůhledný)");
// The choices share one text, divided by semicolons: 6 + 1 + 6 characters and the terminator make
// the [14] of the header.
QK_RECORD(LookWords, "look_1;look_2");
QK_RECORD(PaintMethodWords, "nearest_texture;linear_texture");
// A signature is a name, # and a letter, l in the Boolean records and R in the real ones. The two
// OnOutput texts differ in that letter alone.
QK_RECORD(procOnBooleanOutput, "OnOutput#l");
QK_RECORD(procOnBooleanOutputChanged, "OnOutputChanged#l");
QK_RECORD(procdOnBooleanOutput, "Output");
QK_RECORD(procdOnBooleanOutputChanged, "Output");
QK_RECORD(procOnRealOutput, "OnOutput#R");
QK_RECORD(procOnRealOutputChanged, "OnOutputChanged#R");
QK_RECORD(procdOnRealOutput, "Output");
QK_RECORD(procdOnRealOutputChanged, "Output");
QK_RECORD(procRenderSourceParticle, "RenderSourceParticle#l");
QK_RECORD(procdRenderSourceParticle, "IsSource");
QK_RECORD(procSetTransparency, "SetTransparency#R");
QK_RECORD(procdSetTransparency, "Transparency");
// The effects' palette descriptions pass this type along with their picture numbers, so it must
// match the type the pictures carry in the resources.
QK_RECORD(txJPEGBinary, "JPEGBinary");

namespace {

int gVocabularyInitRuns = 0;

} // namespace

// vi_particles::Init_ calls this function in turn, so either may be entered first; the counter
// stops the second entry.
void Init_() {
  if (!vi_frame::FirstRun(gVocabularyInitRuns)) return;
  (void)vgr::Init_();
  qk_vinst::Init_();
  glview::Init_();
  vi_particles::Init_();
}

} // namespace vi_particles_
