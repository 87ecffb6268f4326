// The vocabulary of the model viewer library (vi_objmodel_/vocabulary.h).
#include "vi_objmodel_/vocabulary.h"

#include "glview/glsettings.h"
#include "vi_frame/frame.h"
#include "vi_objmodel/library.h"
#include "vi_objmodel_/icons.h"
#include "views/vgr.h"

namespace vi_objmodel_ {

// Defines the model viewer's texts as named records: property keywords, each with a Czech
// description under the same name plus c, word lists, method signatures with their parameter
// names, and dialog captions. Init_ then initialises the modules this library builds on and leaves
// the icon handles null.
QK_RECORD(htGL_MODEL, "Zobrazovač 3D modelů *.obj");
QK_RECORD(_3D_Model, "3D model");
QK_RECORD(kwNORMALS_MODE, "normals_mode");
QK_RECORD(kwNORMALS_MODEc, "Metoda osvětlování a stínování povrchů");
QK_RECORD(kwSMOOTHING_ANGLE, "smoothing_angle");
QK_RECORD(kwSMOOTHING_ANGLEc, "Mezní úhel pro výpočet hladných normál povrchů");
QK_RECORD(kwSHADOW_MODE, "shadow_mode");
QK_RECORD(kwSHADOW_MODEc, "Metoda tvorby prostorového stínu");
QK_RECORD(kwCULL_FACES, "cull_faces");
QK_RECORD(kwCULL_FACESc, "Vypnutí vykreslování zadních stran povrchů");
QK_RECORD(kwTEXTURE_MODE, "texture_mode");
QK_RECORD(kwTEXTURE_MODEc, "Způsob mapování texturových souřadnic");
QK_RECORD(kwGEOMETRY_TRANSFER_METHOD, "geometry_transfer_method");
QK_RECORD(kwGEOMETRY_TRANSFER_METHODc, "Způsob přenosu vektorových dat do grafického procesoru");
QK_RECORD(kwFILE, "file");
QK_RECORD(kwFILEc, "Cesta k souboru s daty modelu");
QK_RECORD(NormalsModeWords, "automatic;original;computed_smooth");
QK_RECORD(ShadowModeWords, "silhouette;safety");
QK_RECORD(ModelFileFilter, "*.obj;*.3ds;*.dxf");
QK_RECORD(procSetSmoothingAngle, "SetSmoothingAngle#R");
QK_RECORD(procdSetSmoothingAngle, "Angle");
QK_RECORD(procLoadModel, "LoadModel#s");
QK_RECORD(procdLoadModel, "FileName");
// The six &C marks after the # match the six names in procdModelInfo, Vertices to TexCoords, so a
// parameter added or removed here must change there too, at the same position.
QK_RECORD(procModelInfo, "ModelInfo#&C&C&C&C&C&C");
QK_RECORD(procdModelInfo, "Vertices Faces Groups Materials Normals TexCoords");
QK_RECORD(txOBJBinary, "OBJBINARY");
QK_RECORD(txEmptyModelMtl, "EmptyModel.mtl");
QK_RECORD(BrowseDirTitle, "Výběr složky...");
QK_RECORD(BrowseDirComment, "Vyberte složku obsahující modely");
QK_RECORD(DecreaseThumbSize, "Zmenšit náhled");
QK_RECORD(IncreaseThumbSize, "Zvětšit náhled");
QK_RECORD(errThumbnailNotAvailable, "Náhled není k dispozici");
namespace {

int gObjmodelVocabularyInitRuns = 0;

} // namespace

void Init_() {
  // The guard also protects the icons: a second pass would reach DoneIcons below and null the
  // handles that the attach had loaded in the meantime.
  if (!vi_frame::FirstRun(gObjmodelVocabularyInitRuns)) return;
  (void)vgr::Init_();
  glview::Init_();
  vi_objmodel::Init_();
  // The icons are made by the library's attach, which runs after this.
  DoneIcons();
}

} // namespace vi_objmodel_
