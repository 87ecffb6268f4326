// The shared vocabulary of the particle effects library (namespace
// vi_particles_): the library's name, the class keywords and descriptions,
// the section keywords with their inspector hints (kw...c), the words of
// the choices, the event and method signatures with their parameter
// names, and the resource type of the palette pictures.
//
// Each record is exactly its code page 1250 text and a terminator, a
// bounded string whose highest index is the text's length
// (qk_err::High(record)). Threads: any. Errors: none.
#pragma once

#include "qk_err/record.h"

namespace vi_particles_ {

// Library name and class keywords.
extern const char (&kwparticles)[20];
extern const char (&kwGL_SMOKE)[9];
extern const char (&kwGL_FIRE)[8];
extern const char (&kwGL_SPARKLE)[11];
extern const char (&kwGL_BLAST)[9];
extern const char (&kwGL_BILLBOARD)[13];
// Class descriptions, in the order of the class table.
extern const char (&htGL_SMOKE)[15];
extern const char (&htGL_FIRE)[15];
extern const char (&htGL_SPARKLE)[17];
extern const char (&htGL_BLAST)[18];
extern const char (&htGL_BILLBOARD)[10];
// The effect colour keywords of the colour blocks and their hints.
extern const char (&kwSMOKE)[6];
extern const char (&kwSMOKEc)[12];
extern const char (&kwFIRE)[5];
extern const char (&kwFIREc)[11];
extern const char (&kwSPARKLE)[8];
extern const char (&kwSPARKLEc)[13];
extern const char (&kwBLAST)[6];
extern const char (&kwBLASTc)[14];
extern const char (&kwBILLBOARD)[10];
extern const char (&kwBILLBOARDc)[17];
// Section keywords and their inspector hints.
extern const char (&kwPARTICLES)[10];
extern const char (&kwPARTICLESc)[13];
extern const char (&kwANIMATIONS)[11];
extern const char (&kwANIMATIONSc)[23];
extern const char (&kwLOOK)[5];
extern const char (&kwLOOKc)[17];
extern const char (&kwRENDER_SOURCE_PARTICLE)[23];
extern const char (&kwRENDER_SOURCE_PARTICLEc)[49];
extern const char (&kwTRANSPARENCY_GAMMA_CORRECTION)[29];
extern const char (&kwTRANSPARENCY_GAMMA_CORRECTIONc)[35];
extern const char (&kwIMAGE)[6];
extern const char (&kwIMAGEc)[27];
extern const char (&kwIMAGE_MASK)[11];
extern const char (&kwIMAGE_MASKc)[38];
extern const char (&kwPAINT_TEXTURE_METHOD)[21];
extern const char (&kwPAINT_TEXTURE_METHODc)[27];
extern const char (&kwTRANSPARENCY)[13];
extern const char (&kwTRANSPARENCYc)[54];
// The words of the choices.
extern const char (&LookWords)[14];
extern const char (&PaintMethodWords)[31];
// Event procedure signatures (proc...) and their parameter names (procd...), and the methods.
extern const char (&procOnBooleanOutput)[11];
extern const char (&procOnBooleanOutputChanged)[18];
extern const char (&procdOnBooleanOutput)[7];
extern const char (&procdOnBooleanOutputChanged)[7];
extern const char (&procOnRealOutput)[11];
extern const char (&procOnRealOutputChanged)[18];
extern const char (&procdOnRealOutput)[7];
extern const char (&procdOnRealOutputChanged)[7];
extern const char (&procRenderSourceParticle)[23];
extern const char (&procdRenderSourceParticle)[9];
extern const char (&procSetTransparency)[18];
extern const char (&procdSetTransparency)[13];
// The resource type of the palette pictures.
extern const char (&txJPEGBinary)[11];

// Run once (vi_frame::FirstRun): the framework's graphics, the instrument
// base, the scene library and the library's own chain. The icons are the
// library's start-up's (vi_particles_/icons.h); this leaves them alone.
void Init_();

} // namespace vi_particles_
