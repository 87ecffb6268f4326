// The table view's icons: 90 resources of type 4192, ids 1000 to 1089,
// each made into a normal icon and its grey (disabled) twin, whose name
// has "G" after the normal one's prefix (siconGraph, siconGGraph). The
// icon of 1088 is the table DataView's own; infoSheetwright holds that
// resource's raw data.
//
// Ownership: the icons belong to this module. InitIcons makes them once
// (the library does it when it loads), DoneIcons frees them once (when it
// unloads); before and after, the pointers are null.
// Threads: the GUI thread.
// Errors: an icon whose resource is missing stays null; infoSheetwright is
// null when resource 1088 is missing.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace dv_grid_ {

// id, normal icon, grey icon; in ascending id order.
#define DV_GRID_ICONS(X) \
  X(1000, siconGraph, siconGGraph) \
  X(1001, iconPicture, iconGPicture) \
  X(1002, siconSum, siconGSum) \
  X(1003, siconAverage, siconGAverage) \
  X(1004, iconToTop, iconGToTop) \
  X(1005, iconToDown, iconGToDown) \
  X(1006, siconDelCol, siconGDelCol) \
  X(1007, siconDelLine, siconGDelLine) \
  X(1008, siconInsCol, siconGInsCol) \
  X(1009, siconInsLine, siconGInsLine) \
  X(1010, siconBold, siconGBold) \
  X(1011, siconItalic, siconGItalic) \
  X(1012, siconUnderline, siconGUnderline) \
  X(1013, siconStrike, siconGStrike) \
  X(1014, siconUpper, siconGUpper) \
  X(1015, siconLower, siconGLower) \
  X(1016, siconLeft, siconGLeft) \
  X(1017, siconCenter, siconGCenter) \
  X(1018, siconRight, siconGRight) \
  X(1019, siconParagraph, siconGParagraph) \
  X(1020, siconTable, siconGTable) \
  X(1021, siconFrame, siconGFrame) \
  X(1022, siconColor, siconGColor) \
  X(1023, siconTxtColor, siconGTxtColor) \
  X(1024, siconUndo, siconGUndo) \
  X(1025, siconRedo, siconGRedo) \
  X(1026, siconRun, siconGRun) \
  X(1027, siconStop, siconGStop) \
  X(1028, siconByBreak, siconGByBreak) \
  X(1029, siconByStep, siconGByStep) \
  X(1030, iconPrevPage, iconGPrevPage) \
  X(1031, iconNextPage, iconGNextPage) \
  X(1032, iconFirstPage, iconGFirstPage) \
  X(1033, iconLastPage, iconGLastPage) \
  X(1034, siconHText, siconGHText) \
  X(1035, siconVText, siconGVText) \
  X(1036, sicon270Text, siconG270Text) \
  X(1037, sicon90Text, siconG90Text) \
  X(1038, siconCancel, siconGCancel) \
  X(1039, siconOK, siconGOK) \
  X(1040, siconFunc, siconGFunc) \
  X(1041, siconLayerUp, siconGLayerUp) \
  X(1042, siconLayerDn, siconGLayerDn) \
  X(1043, iconBorder1, iconGBorder1) \
  X(1044, iconBorder2, iconGBorder2) \
  X(1045, iconBorder3, iconGBorder3) \
  X(1046, iconBorder4, iconGBorder4) \
  X(1047, iconBorder5, iconGBorder5) \
  X(1048, iconBorder6, iconGBorder6) \
  X(1049, iconBorder7, iconGBorder7) \
  X(1050, iconBorder8, iconGBorder8) \
  X(1051, iconBorder9, iconGBorder9) \
  X(1052, iconBorder10, iconGBorder10) \
  X(1053, iconBorder11, iconGBorder11) \
  X(1054, iconBorder12, iconGBorder12) \
  X(1055, iconBorder13, iconGBorder13) \
  X(1056, iconBorder14, iconGBorder14) \
  X(1057, iconBorder15, iconGBorder15) \
  X(1058, siconB00, siconGB00) \
  X(1059, siconB01, siconGB01) \
  X(1060, siconB02, siconGB02) \
  X(1061, siconB03, siconGB03) \
  X(1062, siconB04, siconGB04) \
  X(1063, siconB05, siconGB05) \
  X(1064, siconB06, siconGB06) \
  X(1065, siconB07, siconGB07) \
  X(1066, siconB08, siconGB08) \
  X(1067, siconB09, siconGB09) \
  X(1068, siconB10, siconGB10) \
  X(1069, siconB11, siconGB11) \
  X(1070, siconB12, siconGB12) \
  X(1071, siconB13, siconGB13) \
  X(1072, siconB14, siconGB14) \
  X(1073, siconB15, siconGB15) \
  X(1074, siconB16, siconGB16) \
  X(1075, siconB17, siconGB17) \
  X(1076, siconB18, siconGB18) \
  X(1077, siconB19, siconGB19) \
  X(1078, siconB20, siconGB20) \
  X(1079, siconB21, siconGB21) \
  X(1080, siconB22, siconGB22) \
  X(1081, siconB23, siconGB23) \
  X(1082, siconB24, siconGB24) \
  X(1083, siconB25, siconGB25) \
  X(1084, siconB26, siconGB26) \
  X(1085, siconB27, siconGB27) \
  X(1086, siconB28, siconGB28) \
  X(1087, siconB29, siconGB29) \
  X(1088, nicSheetwright, nicGSheetwright) \
  X(1089, siconTest, siconGTest)

#define DV_GRID_DECLARE_ICON(id, normal, grey) extern vgr::TIcon normal, grey;
DV_GRID_ICONS(DV_GRID_DECLARE_ICON)
#undef DV_GRID_DECLARE_ICON

inline constexpr std::uint32_t kFirstIcon = 1000;
inline constexpr std::uint32_t kLastIcon = 1089;
inline constexpr std::uint32_t kInfoIcon = 1088;

// The raw data of resource 1088 (the table DataView's icon container).
extern const void* infoSheetwright;

// The icons-loaded byte := 0.
void _INIT_MODULE();
// Loads the icons once; a second call does nothing.
void InitIcons();
// Frees the icons once; without InitIcons it does nothing.
void DoneIcons();
bool IconsLoaded();

}  // namespace dv_grid_
