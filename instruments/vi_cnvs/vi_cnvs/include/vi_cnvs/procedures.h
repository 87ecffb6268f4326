// The draw instrument's native procedures and drawing constants: the
// table of the 119 procedures (their codes, signatures and parameter
// names; a procedure's index is its method id), the codes the dispatch
// selects by, the 41 named constants every draw instrument's compiler
// declares, and the values the procedures take and give.
//
// Ownership: the tables are constant. Threads: the GUI thread (compile
// and run). Errors: a procedure answers false only for a code not in the
// table and for the failures its entry names; anything else that names no
// object changes nothing (see CDraw::Invoke).
#pragma once

#include <string>

#include "qk/types.h"

namespace vi_cnvso {
class CDrawText;
}

namespace vi_cnvs {

using qk::DWORD;
using qk::INT;

struct TDrawProcedure {
  DWORD Code;
  const char* Signature;
  const char* Parameters;
};
inline constexpr DWORD kDrawProcedureCount = 119;
extern const TDrawProcedure DrawProcedures[kDrawProcedureCount];

// The procedures' codes.
enum : DWORD {
  pcAction = 0,  // Action#
  pcBlink = 8,  // Blink#l
  pcToggleBlink = 9,  // ToggleBlink#
  pcSetInkIndex = 10,  // SetInk#sb
  pcSetInkRGB = 11,  // SetInk#sbbb
  pcSetSolidPaperIndex = 12,  // SetSolidPaper#sb
  pcSetSolidPaperRGB = 13,  // SetSolidPaper#sbbb
  pcSetPatternPaperBytes = 14,  // SetPatternPaper#sbbbbbbbbbb
  pcSetPatternPaperName = 15,  // SetPatternPaper#sbbs
  pcClearSet = 16,  // ClearSet#s
  pcPaintObject = 17,  // PaintObject#s
  pcCalculateObject = 18,  // CalculateObject#s
  pcMarkObject = 19,  // MarkObject#s
  pcPaintMarked = 20,  // PaintMarked#
  pcEncodeRGB = 100,  // EncodeRGB#bbb&C
  pcDecodeRGB = 101,  // DecodeRGB#C&b&b&b
  pcObjectCreate = 200,  // ObjectCreate#cC&C
  pcObjectCreateNamed = 201,  // ObjectCreate#cscC&C
  pcObjectDelete = 202,  // ObjectDelete#C
  pcObjectGetType = 203,  // ObjectGetType#C&c
  pcObjectShow = 204,  // ObjectShow#C
  pcObjectHide = 205,  // ObjectHide#C
  pcObjectGetOuterRect = 206,  // ObjectGetOuterRect#C&i&i&i&i&l
  pcObjectSetName = 207,  // ObjectSetName#Cs&l
  pcObjectHandleToName = 208,  // ObjectHandleToName#C&s&l
  pcObjectNameToHandle = 209,  // ObjectNameToHandle#s&C
  pcObjectGetOwner = 210,  // ObjectGetOwner#C&C
  pcObjectSetOwner = 211,  // ObjectSetOwner#CC
  pcObjectSetOwnerAfter = 212,  // ObjectSetOwner#CCC
  pcObjectInvalidateRect = 213,  // ObjectInvalidateRect#C
  pcObjectRectToInstrumentRect = 250,  // ObjectRectToInstrumentRect#C&i&i&i&i
  pcInstrumentRectToObjectRect = 251,  // InstrumentRectToObjectRect#C&i&i&i&i
  pcInstrumentInvalidateRect = 270,  // InstrumentInvalidateRect#iiii
  pcObjectGetFillMode = 300,  // ObjectGetFillMode#C&c
  pcObjectSetFillMode = 301,  // ObjectSetFillMode#Cc
  pcObjectGetOutlineWidth = 302,  // ObjectGetOutlineWidth#C&i
  pcObjectSetOutlineWidth = 303,  // ObjectSetOutlineWidth#Ci
  pcObjectGetOutlineStyle = 304,  // ObjectGetOutlineStyle#C&c
  pcObjectSetOutlineStyle = 305,  // ObjectSetOutlineStyle#Cc
  pcObjectGetInkColor = 306,  // ObjectGetInkColor#C&C
  pcObjectSetInkColor = 307,  // ObjectSetInkColor#CC
  pcObjectGetPaperType = 308,  // ObjectGetPaperType#C&c
  pcObjectSetPaperType = 309,  // ObjectSetPaperType#Cc
  pcObjectGetSolidPaper = 310,  // ObjectGetSolidPaper#C&C
  pcObjectSetSolidPaper = 311,  // ObjectSetSolidPaper#CC
  pcObjectGetPatternPaper = 312,  // ObjectGetPatternPaper#C&C&C&b&b&b&b&b&b&b&b
  pcObjectSetPatternPaper = 313,  // ObjectSetPatternPaper#CCCbbbbbbbb
  pcObjectGetGradientColorCount = 314,  // ObjectGetGradientColorCount#C&C
  pcObjectSetGradientColorCount = 315,  // ObjectSetGradientColorCount#CC
  pcObjectAddGradientColor = 316,  // ObjectAddGradientColor#CC
  pcObjectGetGradientColor = 317,  // ObjectGetGradientColor#CC&C
  pcObjectSetGradientColor = 318,  // ObjectSetGradientColor#CCC
  pcObjectGetTextColor = 319,  // ObjectGetTextColor#C&C
  pcObjectSetTextColor = 320,  // ObjectSetTextColor#CC
  pcObjectGetTBShadow = 321,  // ObjectGetTBShadow#C&C&C
  pcObjectSetTBShadow = 322,  // ObjectSetTBShadow#CCC
  pcObjectSetFont = 323,  // ObjectSetFont#Cssiic
  pcObjectContextDefault = 350,  // ObjectContextDefault#C
  pcObjectGetSelectable = 404,  // ObjectGetSelectable#C&l
  pcObjectSetSelectable = 405,  // ObjectSetSelectable#Cl
  pcObjectGetSelected = 406,  // ObjectGetSelected#C&l
  pcObjectSetSelected = 407,  // ObjectSetSelected#Cl
  pcObjectGetMouseCursor = 408,  // ObjectGetMouseCursor#C&c
  pcObjectSetMouseCursor = 409,  // ObjectSetMouseCursor#Cc
  pcTextGetParameters = 65537,  // TextGetParameters#C&i&i&s
  pcTextSetParameters = 65538,  // TextSetParameters#Ciis
  pcTextGetText = 65539,  // TextGetText#C&s
  pcTextSetText = 65540,  // TextSetText#Cs
  pcTextGetPos = 65541,  // TextGetPos#C&i&i
  pcTextSetPos = 65542,  // TextSetPos#Cii
  pcLineGetParameters = 65793,  // LineGetParameters#C&i&i&i&i
  pcLineSetParameters = 65794,  // LineSetParameters#Ciiii
  pcPolyGetPointCount = 66049,  // PolyGetPointCount#C&C
  pcPolySetPointCount = 66050,  // PolySetPointCount#CC
  pcPolyAddPoint = 66051,  // PolyAddPoint#Cii
  pcPolyGetPoint = 66052,  // PolyGetPoint#CC&i&i
  pcPolySetPoint = 66053,  // PolySetPoint#CCii
  pcPolyMatrixClear = 66054,  // PolyMatrixClear#C
  pcPolyMatrixTranslate = 66055,  // PolyMatrixTranslate#CRR
  pcPolyMatrixRotate = 66056,  // PolyMatrixRotate#CR
  pcPolyMatrixScale = 66057,  // PolyMatrixScale#CRR
  pcPolyMatrixShear = 66058,  // PolyMatrixShear#CRR
  pcPolyMatrixRealize = 66059,  // PolyMatrixRealize#Cl
  pcBoxGetParameters = 66305,  // BoxGetParameters#C&i&i&i&i
  pcBoxSetParameters = 66306,  // BoxSetParameters#Ciiii
  pcRoundboxGetParameters = 66307,  // RoundboxGetParameters#C&i&i&i&i&i
  pcRoundboxSetParameters = 66308,  // RoundboxSetParameters#Ciiiii
  pcRoundboxGetRadius = 66309,  // RoundboxGetRadius#C&i
  pcRoundboxSetRadius = 66310,  // RoundboxSetRadius#Ci
  pcFrameGetParameters = 66311,  // FrameGetParameters#C&i&i&i&i&i
  pcFrameSetParameters = 66312,  // FrameSetParameters#Ciiiii
  pcFrameGetFrameHeight = 66313,  // FrameGetFrameHeight#C&i
  pcFrameSetFrameHeight = 66314,  // FrameSetFrameHeight#Ci
  pcEllipseGetParameters = 66561,  // EllipseGetParameters#C&i&i&i&i
  pcEllipseSetParameters = 66562,  // EllipseSetParameters#Ciiii
  pcEllipseGetCenter = 66563,  // EllipseGetCenter#C&i&i
  pcEllipseSetCenter = 66564,  // EllipseSetCenter#Cii
  pcEllipseGetRadius = 66565,  // EllipseGetRadius#C&i&i
  pcEllipseSetRadius = 66566,  // EllipseSetRadius#Cii
  pcRingGetParameters = 66567,  // RingGetParameters#C&i&i&i&i&i&i
  pcRingSetParameters = 66568,  // RingSetParameters#Ciiiiii
  pcRingGetRadius = 66569,  // RingGetRadius#C&i&i&i&i
  pcRingSetRadius = 66570,  // RingSetRadius#Ciiii
  pcArcPieGetParameters = 66817,  // ArcPieGetParameters#C&i&i&i&i&i&i&i&i
  pcArcPieSetParameters = 66818,  // ArcPieSetParameters#Ciiiiiiii
  pcGroupGetParameters = 68097,  // GroupGetParameters#C&i&i
  pcGroupSetParameters = 68098,  // GroupSetParameters#Cii
  pcObjectGetBitmapBgColor = 626688,  // ObjectGetBitmapBgColor#C&C
  pcObjectSetBitmapBgColor = 626689,  // ObjectSetBitmapBgColor#CC
  pcObjectSetBitmapData = 626690,  // ObjectSetBitmapData#Cs#l
  pcObjectSetBitmapFile = 626691,  // ObjectSetBitmapFile#Cs#l
  pcObjectSetBitmapResource = 626692,  // ObjectSetBitmapResource#CssCsC#l
  pcObjectSetBitmapJustifyMode = 626693,  // ObjectSetBitmapJustifyMode#CC
  pcObjectSetBitmapStretchMode = 626694,  // ObjectSetBitmapStretchMode#C
  pcObjectSetBitmapStretchModeWith = 626695,  // ObjectSetBitmapStretchMode#CRRRRC
  pcObjectSetBitmapTileMode = 626696,  // ObjectSetBitmapTileMode#C
  pcObjectSetBitmapTidySource = 626697,  // ObjectSetBitmapTidySource#Cl
  pcObjectSetBitmapTidyBitmap = 626698,  // ObjectSetBitmapTidyBitmap#Cl
  pcInstrumentSetAlpha = 638976,  // InstrumentSetAlpha#R
};

// One named constant: its name (at most 31 characters) and value.
inline constexpr DWORD kConstantNameSize = 32;
struct TDrawConstant {
  char Name[kConstantNameSize];
  DWORD Value;
};
inline constexpr DWORD kDrawConstantCount = 41;
extern const TDrawConstant DrawConstants[kDrawConstantCount];
// The section the constants are declared in: unnamed, kind 34, these
// flags; the constants are 16-bit cardinals (type 4).
inline constexpr DWORD kConstantsSectionKind = 34;
inline constexpr DWORD kConstantsSectionFlags = 0x6000100;
inline constexpr DWORD kConstantsType = 4;

// Values of the constants the procedures map.
inline constexpr DWORD kFirstObjectType = 51;  // otLine .. otFixGroup
inline constexpr DWORD kLastObjectType = 62;
inline constexpr DWORD kFillModeOutline = 100;
inline constexpr DWORD kFillModeFill = 102;
inline constexpr DWORD kFillModeOutlineFill = 103;
inline constexpr DWORD kPaperTypePattern = 200;  // .. optBitmapPaper 203
inline constexpr DWORD kPaperTypeBitmap = 203;
inline constexpr DWORD kLineStyleFull = 600;  // .. lsDashDotDot 604
inline constexpr DWORD kFontStyleItalic = 5001;
inline constexpr DWORD kFontStyleBold = 5002;
inline constexpr DWORD kFontStyleBoldItalic = 5003;

// Limits of the procedures' arguments: a name (path) of the by-name
// procedures, a pattern name, a script name, a file path; the vertices
// of a polyline are the statements' (16384), the gradient stops at most
// these; the least vertices of a polyline and a polygon.
inline constexpr DWORD kProcedureNameHigh = 511;
inline constexpr DWORD kPatternNameHigh = 63;
inline constexpr DWORD kScriptNameHigh = 63;
inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kMaxGradientColors = 65536;
inline constexpr DWORD kPolylineLeastPoints = 2;
inline constexpr DWORD kPolygonLeastPoints = 3;
// Fonts of ObjectSetFont: the resolutions taken (others count as 0, the
// display's), points per inch, and the record's precision and quality.
inline constexpr INT kMaxFontDpi = 512;
inline constexpr INT kPointsPerInch = 72;
inline constexpr unsigned char kFontOutPrecision = 4;
inline constexpr unsigned char kFontQuality = 2;

// InstrumentSetAlpha's fraction as an alpha: above 1 opaque, below 0
// (or not a number) 0, else the fraction of 255, truncated.
DWORD AlphaOfFraction(double fraction);
// The font of ObjectSetFont given to a text object: height
// -MulDiv(size, dpi, 72) (dpi outside 1 .. 512 counts as 0, and 0 is the
// display's), weight and italic by the font style, the character set of
// the script (the default set for an empty or unknown one).
void SetTextFont(vi_cnvso::CDrawText* text, const std::string& family, const std::string& script, INT dpi, INT size,
                 DWORD style);

}  // namespace vi_cnvs
