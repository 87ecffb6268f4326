// The icons and texts of the HTML DataView (module dv_markup_), shared by
// the viewer, its menus, tool box, status line and print headers.
//
// Icons: loaded from the library's own icon resources by InitIcons (a use
// counter: the first call loads, each further call only counts) and freed
// by DoneIcons when the counter comes down from 1; null while not loaded.
// The text view's own texts and icons (dv_note_) are used from that
// library directly.
//
// Texts are CP1250. Threads: GUI thread.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace dv_markup_ {

// Icon resources of the library.
enum : std::uint32_t {
  riHTML = 1000,
  riBack = 1001,
  riStop = 1002,
  riViewSource = 1003,
  riFontUp = 1004,
  riFontNormal = 1005,
  riFontDown = 1006,
  riReload = 1007,
  riHistory = 1008,
  riActivityFirst = 1010,
};
inline constexpr std::uint32_t kActivityFrames = 50;

extern vgr::TIcon piHTML;
extern vgr::TIcon piBack, giBack;
extern vgr::TIcon piStop, giStop;
extern vgr::TIcon piViewSource, giViewSource;
extern vgr::TIcon piFontUp, giFontUp;
extern vgr::TIcon piFontNormal, giFontNormal;
extern vgr::TIcon piFontDown, giFontDown;
extern vgr::TIcon piReload, giReload;
extern vgr::TIcon piHistory, giHistory;
// The frames of the activity view.
extern vgr::TIcon IEArray[kActivityFrames];

void InitIcons();
void DoneIcons();
// The use counter of InitIcons and DoneIcons.
std::uint32_t IconUseCount();
// Run-once start of the module (the framework's vgr).
void Init_();

extern const char* const sPageSp;
extern const char* const sSpOfSp;
extern const char* const sAbout;
extern const char* const sAbout_Copyright2;
extern const char* const sAbout_Version;
extern const char* const sAbout_Product;
extern const char* const sAbout_Title;
extern const char* const sSource;
extern const char* const sScrolling;
extern const char* const sFind;
extern const char* const sFont;
extern const char* const sHistory;
extern const char* const sGoTo;
extern const char* const sFormatting3D;
extern const char* const sCompiling3D;
extern const char* const sDocument;
extern const char* const sStopCompiling;
extern const char* const sReload;
extern const char* const sHistory3D;
extern const char* const sGoBack;
extern const char* const sFontDown;
extern const char* const sFontNormal;
extern const char* const sFontUp;
extern const char* const sSettings3D;
extern const char* const sOpeningFile;
extern const char* const sDone_Dt;
extern const char* const sCompiling;
extern const char* const sHTMLViewer;
extern const char* const sAccessedLink;
extern const char* const sPressedLink;
extern const char* const sNonaccessedLink;
extern const char* const sText;
extern const char* const sBackground;
extern const char* const sImageFrame;
extern const char* const sColors;
extern const char* const sShowLinksUnderlined;
extern const char* const sAlwaysUseMyDefinedColor;
extern const char* const sSettings;
extern const char* const sVersionNumber;
// Day names, Sunday first (four characters each), and month names in the
// genitive with a trailing blank (32 characters each).
inline constexpr std::uint32_t kDayHigh = 3;
inline constexpr std::uint32_t kMonthHigh = 31;
extern const char* const sDays[7];
extern const char* const sMonths[12];

}  // namespace dv_markup_
