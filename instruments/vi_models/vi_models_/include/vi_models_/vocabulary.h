// The shared vocabulary of the 3D model instruments (namespace vi_models_):
// the section keywords with their inspector hints (kw...c), the event
// signatures with their parameter names, the class descriptions, the
// resource types of the built-in models and of the palette pictures, the
// library's name and the warning shown when the animation shader cannot
// be compiled. The class keywords are vi_models' (vi_models/library.h).
//
// Each record is exactly its code page 1250 text and a terminator, a
// bounded string whose highest index is the text's length
// (qk_err::High(record)). Threads: any. Errors: none.
#pragma once

#include "qk_err/record.h"

namespace vi_models_ {

// Section keywords and their inspector hints (kw...c).
extern const char (&kwAMPLITUDE)[10];
extern const char (&kwAMPLITUDEc)[15];
extern const char (&kwANGLE_STEP)[11];
extern const char (&kwANGLE_STEPc)[28];
extern const char (&kwANIMATIONS)[11];
extern const char (&kwANIMATIONSc)[23];
extern const char (&kwFILE)[5];
extern const char (&kwFILEc)[21];
extern const char (&kwGROUND_TEX_REPEAT)[18];
extern const char (&kwGROUND_TEX_REPEATc)[24];
extern const char (&kwHIGH_LIMIT)[11];
extern const char (&kwHIGH_LIMITc)[22];
extern const char (&kwLOW_LIMIT)[10];
extern const char (&kwLOW_LIMITc)[22];
extern const char (&kwMODE)[5];
extern const char (&kwMODEc)[14];
extern const char (&kwNORMALS_MODE)[13];
extern const char (&kwNORMALS_MODEc)[36];
extern const char (&kwRANGE_FROM)[11];
extern const char (&kwRANGE_FROMc)[25];
extern const char (&kwRANGE_TO)[9];
extern const char (&kwRANGE_TOc)[23];
extern const char (&kwSMOOTHING_ANGLE)[16];
extern const char (&kwSMOOTHING_ANGLEc)[39];
extern const char (&kwTHICKNESS)[10];
extern const char (&kwTHICKNESSc)[28];
extern const char (&kwTIME_STEP)[10];
extern const char (&kwTIME_STEPc)[20];
extern const char (&kwUSE_ANIMATION_SHADER)[21];
extern const char (&kwUSE_ANIMATION_SHADERc)[44];
extern const char (&kwX_TEX_REPEAT)[13];
extern const char (&kwX_TEX_REPEATc)[39];
extern const char (&kwY_TEX_REPEAT)[13];
extern const char (&kwY_TEX_REPEATc)[39];
// Event procedure signatures (proc...) and their parameter names (procd...).
extern const char (&procOnRealOutput)[11];
extern const char (&procdOnRealOutput)[7];
extern const char (&procOnRealOutputChanged)[18];
extern const char (&procdOnRealOutputChanged)[7];
extern const char (&procOnBelowRange)[15];
extern const char (&procdOnBelowRange)[7];
extern const char (&procOnAboveRange)[15];
extern const char (&procdOnAboveRange)[7];
extern const char (&procOnBelowLowLimit)[18];
extern const char (&procdOnBelowLowLimit)[7];
extern const char (&procOnAboveHighLimit)[19];
extern const char (&procdOnAboveHighLimit)[7];
extern const char (&procOnBooleanOutput)[11];
extern const char (&procdOnBooleanOutput)[7];
extern const char (&procOnBooleanOutputChanged)[18];
extern const char (&procdOnBooleanOutputChanged)[7];
extern const char (&procOnStringOutput)[11];
extern const char (&procdOnStringOutput)[7];
extern const char (&procOnStringOutputChanged)[18];
extern const char (&procdOnStringOutputChanged)[7];
// Class descriptions, in the order of the class table.
extern const char (&htGL_VENTILATOR)[31];
extern const char (&htGL_MIXER)[28];
extern const char (&htGL_PUMP)[28];
extern const char (&htGL_GAUGE)[48];
extern const char (&htGL_SHAPE)[18];
extern const char (&htGL_TANK)[12];
extern const char (&htGL_BEND)[22];
extern const char (&htGL_FLANGE)[20];
extern const char (&htGL_PIPE)[20];
extern const char (&htGL_VERTICAL_PIPE)[48];
extern const char (&htGL_ELBOW)[29];
extern const char (&htGL_VALVE)[10];
extern const char (&htGL_TREE)[9];
// The resource types of the built-in models and of the pictures, the
// library's name and the warning of the animation shader.
extern const char (&resOBJBINARY)[10];
extern const char (&resJPEGBINARY)[11];
extern const char (&_3D_Objects_Library)[11];
extern const char (&_Shaders_not_available)[54];

// Run once (vi_frame::FirstRun): the framework's graphics, the scene
// library and the library's own chain (vi_models::Init_), then the icon
// addresses are set null. The library's start-up loads them afterwards.
void Init_();

} // namespace vi_models_
