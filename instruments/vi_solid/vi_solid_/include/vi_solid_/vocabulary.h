// The shared vocabulary of the basic 3D instruments (namespace vi_solid_):
// the section keywords with their inspector hints (kw...c), the event
// signatures with their parameter names, the class descriptions, the
// library's name, the resource type of its pictures and the names of the
// two looks. The instrument modules of the library (and of the model
// library) use these records, so each word is spelled once.
//
// kwH_GRID holds "v_grid" and kwV_GRID "h_grid" (each with the hint that
// follows it: "v_grid" counts vertical lines), and the keyword of the
// transparency gamma is spelled "transparecy_gamma_correction": the
// applications written for the system use these words.
//
// Each record is exactly its code page 1250 text and a terminator, a
// bounded string whose highest index is the text's length
// (qk_err::High(record)). Threads: any. Errors: none.
#pragma once

#include "qk_err/record.h"

namespace vi_solid_ {

// Section keywords and their inspector hints (kw...c).
extern const char (&kwANIMATIONS)[11];
extern const char (&kwANIMATIONSc)[23];
extern const char (&kwARM)[4];
extern const char (&kwARMc)[12];
extern const char (&kwBODY)[5];
extern const char (&kwDEC_PLACES)[11];
extern const char (&kwDEC_PLACESc)[23];
extern const char (&kwEND_TEXT_LIST)[14];
extern const char (&kwFALSE_BUTTON)[13];
extern const char (&kwFALSE_IMAGE)[12];
extern const char (&kwFALSE_IMAGEc)[29];
extern const char (&kwFONT)[5];
extern const char (&kwFONTc)[22];
extern const char (&kwFRAME)[6];
extern const char (&kwGRID)[5];
extern const char (&kwGRIDc)[13];
extern const char (&kwGRID_MODE)[10];
extern const char (&kwGRID_MODEc)[24];
extern const char (&kwHIGH_LIMIT)[11];
extern const char (&kwHIGH_LIMITc)[22];
extern const char (&kwHIGH_LIMIT_COLOR)[17];
extern const char (&kwHIGH_LIMIT_COLORc)[33];
extern const char (&kwHISTORY)[8];
extern const char (&kwHISTORYc)[22];
extern const char (&kwHISTORY_X)[10];
extern const char (&kwHISTORY_Xc)[30];
extern const char (&kwHISTORY_Z)[10];
extern const char (&kwHISTORY_Zc)[30];
extern const char (&kwH_GRID)[7];
extern const char (&kwH_GRIDc)[30];
extern const char (&kwH_LIMIT)[11];
extern const char (&kwIMAGE)[6];
extern const char (&kwIMAGEc)[14];
extern const char (&kwIMAGE_MASK)[11];
extern const char (&kwIMAGE_MASKc)[20];
extern const char (&kwINIT_VALUE)[11];
extern const char (&kwINIT_VALUEc)[22];
extern const char (&kwJUSTIFY)[8];
extern const char (&kwJUSTIFYc)[15];
extern const char (&kwLED_OFF)[8];
extern const char (&kwLED_ON)[7];
extern const char (&kwLINE_WIDTH)[11];
extern const char (&kwLINE_WIDTHc)[16];
extern const char (&kwLOGIC)[6];
extern const char (&kwLOGICc)[27];
extern const char (&kwLOOK_FROM)[10];
extern const char (&kwLOOK_FROMc)[13];
extern const char (&kwLOW_LIMIT)[10];
extern const char (&kwLOW_LIMITc)[22];
extern const char (&kwLOW_LIMIT_COLOR)[16];
extern const char (&kwLOW_LIMIT_COLORc)[33];
extern const char (&kwL_LIMIT)[10];
extern const char (&kwMARKER)[7];
extern const char (&kwMASK)[5];
extern const char (&kwMASKc)[62];
extern const char (&kwMIRROR_BACKGROUND)[18];
extern const char (&kwMIRROR_BACKGROUNDc)[25];
extern const char (&kwMONO_LEVEL)[11];
extern const char (&kwMONO_LEVELc)[42];
extern const char (&kwMONO_TIME)[10];
extern const char (&kwMONO_TIMEc)[26];
extern const char (&kwPAINT_IMAGE_METHOD)[19];
extern const char (&kwPLANAR_SHADOWS)[15];
extern const char (&kwPLANAR_SHADOWSc)[24];
extern const char (&kwRANGE_FROM)[11];
extern const char (&kwRANGE_FROMc)[25];
extern const char (&kwRANGE_TO)[9];
extern const char (&kwRANGE_TOc)[23];
extern const char (&kwREAL_STEP)[10];
extern const char (&kwREAL_STEPc)[18];
extern const char (&kwREFLECTIONS)[12];
extern const char (&kwREFLECTIONSc)[21];
extern const char (&kwREFLECTIONS_TYPE)[17];
extern const char (&kwREFLECTIONS_TYPEc)[37];
extern const char (&kwSCALE)[6];
extern const char (&kwSCALEc)[15];
extern const char (&kwSOUND)[6];
extern const char (&kwSOUNDc)[15];
extern const char (&kwTEXT)[5];
extern const char (&kwTEXTc)[12];
extern const char (&kwTEXT_LIST)[10];
extern const char (&kwTEXT_LISTc)[19];
extern const char (&kwTHICKNESS)[10];
extern const char (&kwTHICKNESSc)[17];
extern const char (&kwTRANSPARENCY_GAMMA_CORRECTION)[29];
extern const char (&kwTRANSPARENT_IMAGE)[18];
extern const char (&kwTRANSPARENT_MIRROR)[19];
extern const char (&kwTRANSPARENT_MIRRORc)[43];
extern const char (&kwTRUE_BUTTON)[12];
extern const char (&kwTRUE_IMAGE)[11];
extern const char (&kwTRUE_IMAGEc)[28];
extern const char (&kwUSE_MIRROR_BACKGROUND_COLOR)[28];
extern const char (&kwUSE_MIRROR_BACKGROUND_COLORc)[43];
extern const char (&kwVALUE)[6];
extern const char (&kwVALUEc)[14];
extern const char (&kwVALUE_BOTTOM_COLOR)[19];
extern const char (&kwVALUE_BOTTOM_COLORc)[20];
extern const char (&kwVALUE_COLOR)[12];
extern const char (&kwVALUE_COLORc)[14];
extern const char (&kwVALUE_FROM)[11];
extern const char (&kwVALUE_FROMc)[22];
extern const char (&kwVALUE_TO)[9];
extern const char (&kwVALUE_TOc)[20];
extern const char (&kwV_GRID)[7];
extern const char (&kwV_GRIDc)[32];
extern const char (&kwX_TEX_REPEAT)[13];
extern const char (&kwX_TEX_REPEATc)[39];
extern const char (&kwY_TEX_REPEAT)[13];
extern const char (&kwY_TEX_REPEATc)[39];
// Hints without a keyword twin.
extern const char (&kwINDEXEXPRc)[58];
extern const char (&kwITEMc)[16];
extern const char (&kwOUTDATAELEMc)[24];
// Event procedure signatures (proc...) and their parameter names (procd...).
extern const char (&procOnRealOutput)[11];
extern const char (&procdOnRealOutput)[7];
extern const char (&procOnRealOutputChanged)[18];
extern const char (&procdOnRealOutputChanged)[7];
extern const char (&procOnBelowLowLimit)[18];
extern const char (&procdOnBelowLowLimit)[7];
extern const char (&procOnAboveHighLimit)[19];
extern const char (&procdOnAboveHighLimit)[7];
extern const char (&procOnBelowRange)[15];
extern const char (&procdOnBelowRange)[7];
extern const char (&procOnAboveRange)[15];
extern const char (&procdOnAboveRange)[7];
extern const char (&procOnIndexRealOutput)[17];
extern const char (&procdOnIndexRealOutput)[13];
extern const char (&procOnIndexRealOutputChanged)[24];
extern const char (&procdOnIndexRealOutputChanged)[13];
extern const char (&procOnIndexBelowLowLimit)[24];
extern const char (&procdOnIndexBelowLowLimit)[13];
extern const char (&procOnIndexAboveHighLimit)[25];
extern const char (&procdOnIndexAboveHighLimit)[13];
extern const char (&procOnIndexBelowRange)[21];
extern const char (&procdOnIndexBelowRange)[13];
extern const char (&procOnIndexAboveRange)[21];
extern const char (&procdOnIndexAboveRange)[13];
extern const char (&procOnBooleanOutput)[11];
extern const char (&procdOnBooleanOutput)[7];
extern const char (&procOnBooleanOutputChanged)[18];
extern const char (&procdOnBooleanOutputChanged)[7];
extern const char (&procOnStringOutput)[11];
extern const char (&procdOnStringOutput)[7];
extern const char (&procOnStringOutputChanged)[18];
extern const char (&procdOnStringOutputChanged)[7];
// Class descriptions.
extern const char (&htGL_POINTER)[20];
extern const char (&htGL_SEGMENT_DISPLAY)[37];
extern const char (&htGL_TEXT_DISPLAY)[43];
extern const char (&htGL_LED)[25];
extern const char (&htGL_KNOB)[11];
extern const char (&htGL_BUTTON)[12];
extern const char (&htGL_GRAPH)[51];
extern const char (&htGL_CHART)[51];
extern const char (&htGL_STRING_DISPLAY)[41];
extern const char (&htGL_TEXT_LABEL)[17];
extern const char (&htGL_POSTER)[23];
// The library's name, the resource type of its pictures and the names of the looks.
extern const char (&_LibName)[17];
extern const char (&txJPEGBinary)[11];
extern const char (&_GLPointerPalette1)[7];
extern const char (&_GLPointerPalette2)[7];
extern const char (&_GLLEDPalette1)[7];
extern const char (&_GLLEDPalette2)[7];

// Run once (vi_frame::FirstRun): the framework's graphics, the scene
// library and the library's own chain (vi_solid::Init_). The icons are
// not touched: they are loaded when the library loads.
void Init_();

} // namespace vi_solid_
