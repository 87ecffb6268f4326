// The image view's own icons: for each of the fourteen tool icons the raw
// image in the framework's single-icon form (aicon...), the icon made from
// it (sicon...) and its grey, disabled form (siconG...); the view's own
// two-colour icon of 40 x 40 points (anicImager raw, nicImager made); and
// the OK, Add and Del icons made from the library's icon resources 1000,
// 1001 and 1002.
//
// The raw images are set by Init_ and live with the library. InitIcons
// makes the icons once (the library does so when it loads), DoneIcons
// frees them once (when it unloads); until then, and after, they are null.
//
// Threads: the GUI thread. Errors: an icon that cannot be made stays null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "views/vgr.h"

namespace dv_pict_ {

// The view's icon resources.
inline constexpr std::uint32_t kIconResourceOK = 1000;
inline constexpr std::uint32_t kIconResourceAdd = 1001;
inline constexpr std::uint32_t kIconResourceDel = 1002;

extern const std::uint8_t* aiconSearch;
extern const std::uint8_t* aiconStop;
extern const std::uint8_t* aiconStart;
extern const std::uint8_t* aiconUndo;
extern const std::uint8_t* aiconList;
extern const std::uint8_t* aiconInfo;
extern const std::uint8_t* aiconStop2;
extern const std::uint8_t* aiconStart2;
extern const std::uint8_t* aiconNext;
extern const std::uint8_t* aiconPrev;
extern const std::uint8_t* aiconParam;
extern const std::uint8_t* aiconRotate;
extern const std::uint8_t* aiconVMirror;
extern const std::uint8_t* aiconHMirror;

extern vgr::TIcon siconSearch, siconGSearch;
extern vgr::TIcon siconStop, siconGStop;
extern vgr::TIcon siconStart, siconGStart;
extern vgr::TIcon siconUndo, siconGUndo;
extern vgr::TIcon siconList, siconGList;
extern vgr::TIcon siconInfo, siconGInfo;
extern vgr::TIcon siconStop2, siconGStop2;
extern vgr::TIcon siconStart2, siconGStart2;
extern vgr::TIcon siconNext, siconGNext;
extern vgr::TIcon siconPrev, siconGPrev;
extern vgr::TIcon siconParam, siconGParam;
extern vgr::TIcon siconRotate, siconGRotate;
extern vgr::TIcon siconVMirror, siconGVMirror;
extern vgr::TIcon siconHMirror, siconGHMirror;

extern const std::uint8_t* anicImager;
extern vgr::TIcon nicImager;

extern vgr::TIcon siconOK, siconGOK;
extern vgr::TIcon siconAdd, siconGAdd;
extern vgr::TIcon siconDel, siconGDel;

// The byte size of a raw image of this header (0 for anything else).
std::size_t RawIconSize(const std::uint8_t* image);

void InitIcons();
void DoneIcons();

}  // namespace dv_pict_
