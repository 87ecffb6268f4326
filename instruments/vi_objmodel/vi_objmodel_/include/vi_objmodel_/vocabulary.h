// The vocabulary of the model viewer library (namespace vi_objmodel_): the
// class description, the library's name, the section keywords with their
// inspector hints (kw...c), the words of the mode lists, the procedures,
// the resource names of the built-in empty model, the palette's texts and
// the registry names the palette keeps its settings under. The class
// keyword is vi_objmodel's (vi_objmodel/library.h).
//
// Each record is exactly its code page 1250 text and a terminator, a
// bounded string whose highest index is the text's length
// (qk_err::High(record)). Threads: any. Errors: none.
#pragma once

#include "qk/types.h"
#include "qk_err/record.h"

namespace vi_objmodel_ {

// Class description and the library's name.
extern const char (&htGL_MODEL)[27];
extern const char (&_3D_Model)[9];
// Section keywords and their inspector hints.
extern const char (&kwNORMALS_MODE)[13];
extern const char (&kwNORMALS_MODEc)[39];
extern const char (&kwSMOOTHING_ANGLE)[16];
extern const char (&kwSMOOTHING_ANGLEc)[47];
extern const char (&kwSHADOW_MODE)[12];
extern const char (&kwSHADOW_MODEc)[33];
extern const char (&kwCULL_FACES)[11];
extern const char (&kwCULL_FACESc)[43];
extern const char (&kwTEXTURE_MODE)[13];
extern const char (&kwTEXTURE_MODEc)[38];
extern const char (&kwGEOMETRY_TRANSFER_METHOD)[25];
extern const char (&kwGEOMETRY_TRANSFER_METHODc)[55];
extern const char (&kwFILE)[5];
extern const char (&kwFILEc)[30];
// The words of the normals and shadow modes, joined for the inspector.
extern const char (&NormalsModeWords)[35];
extern const char (&ShadowModeWords)[18];
// The model files a palette folder and the file entry's dialog offer.
extern const char (&ModelFileFilter)[18];
// The procedures and their parameter names.
extern const char (&procSetSmoothingAngle)[20];
extern const char (&procdSetSmoothingAngle)[6];
extern const char (&procLoadModel)[12];
extern const char (&procdLoadModel)[9];
extern const char (&procModelInfo)[23];
extern const char (&procdModelInfo)[50];
// The resource type of the built-in empty model and the name its material
// library is served under.
extern const char (&txOBJBinary)[10];
extern const char (&txEmptyModelMtl)[15];
// The palette's texts.
extern const char (&BrowseDirTitle)[16];
extern const char (&BrowseDirComment)[33];
extern const char (&DecreaseThumbSize)[15];
extern const char (&IncreaseThumbSize)[15];
extern const char (&errThumbnailNotAvailable)[24];
// The registry names of the palette's settings: the user's folder and
// thumbnail size, and the installation's default folder.
inline constexpr char kUserPreferences[] = "UserPreferences";
inline constexpr char kStartupPreferences[] = "StartupPreferences";
inline constexpr char kModelPathValue[] = "glModelPath";
inline constexpr char kThumbSizeValue[] = "glModelThumbSize";

// Run once (vi_frame::FirstRun): the framework's graphics, the scene
// library and the library's own chain, then the icon addresses cleared
// (the library's attach, which runs after it, fetches them: InitIcons).
void Init_();

} // namespace vi_objmodel_
