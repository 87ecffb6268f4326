// The shared vocabulary of the surface effects library (namespace
// vi_solidkit_): the class descriptions, the library's name, the resource
// type of its pictures, and the section keywords with their inspector
// hints (kw...c). The class keywords are vi_solidkit's
// (vi_solidkit/library.h).
//
// Each record is exactly its code page 1250 text and a terminator, a
// bounded string whose highest index is the text's length
// (qk_err::High(record)). Threads: any. Errors: none.
#pragma once

#include "qk_err/record.h"

namespace vi_solidkit_ {

// Class descriptions, in the order of the class table.
extern const char (&htGL_FLUID_POSTER)[45];
extern const char (&htGL_METABALL)[13];
extern const char (&htGL_WATER)[27];
extern const char (&htGL_FLAG)[20];
// The library's name and the resource type of the built-in pictures.
extern const char (&_LibName)[10];
extern const char (&txJPEGBinary)[11];
// Section keywords and their inspector hints.
extern const char (&kwLOOK)[5];
extern const char (&kwLOOKc)[19];
extern const char (&kwMODE)[5];
extern const char (&kwMODEc)[12];
extern const char (&kwTIME_STEP)[10];
extern const char (&kwTIME_STEPc)[20];
extern const char (&kwRIPPLE_STEP)[12];
extern const char (&kwRIPPLE_STEPc)[52];
extern const char (&kwIMAGE)[6];
extern const char (&kwIMAGEc)[18];
extern const char (&kwIMAGE_TRANSPARENCY)[19];
extern const char (&kwIMAGE_TRANSPARENCYc)[26];
extern const char (&kwX_TEX_REPEAT)[13];
extern const char (&kwX_TEX_REPEATc)[39];
extern const char (&kwY_TEX_REPEAT)[13];
extern const char (&kwY_TEX_REPEATc)[39];
extern const char (&kwDISABLE_BORDER_CLIPPING)[24];
extern const char (&kwDISABLE_BORDER_CLIPPINGc)[47];
extern const char (&kwPLANAR_SHADOWS)[15];
extern const char (&kwPLANAR_SHADOWSc)[24];
extern const char (&kwGRID_SIZE)[10];
extern const char (&kwGRID_SIZEc)[44];
extern const char (&kwGRID_SIZE_X)[12];
extern const char (&kwGRID_SIZE_Xc)[20];
extern const char (&kwGRID_SIZE_Y)[12];
extern const char (&kwGRID_SIZE_Yc)[20];
extern const char (&kwNUM_BALLS)[10];
extern const char (&kwNUM_BALLSc)[12];
extern const char (&kwVISCOSITY)[10];
extern const char (&kwVISCOSITYc)[19];
// The words of the fluid poster's looks.
extern const char (&FluidLookWords)[35];

// The metaballs' looks and modes, their method and the message of a ball
// it does not have.
extern const char (&MetaLookWords)[28];
extern const char (&MetaModeWords)[23];
extern const char (&procSetMetaBall)[18];
extern const char (&procdSetMetaBall)[28];
extern const char (&_Ball_out_of_range)[47];

// The water's method (its looks are the metaballs' words).
extern const char (&procSetRipple)[14];
extern const char (&procdSetRipple)[16];

// Run once (vi_frame::FirstRun): the framework's graphics, the scene
// library and the library's own chain. The icons are the library's
// start-up's (vi_solidkit_/icons.h); this leaves them alone.
void Init_();

} // namespace vi_solidkit_
