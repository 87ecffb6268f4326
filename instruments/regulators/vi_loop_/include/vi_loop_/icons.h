// The images and framework icons of vi_loop (namespace vi_loop_): seven single
// icons compiled into the library's data (kImageRecords, made by
// qk_embed_single_icons), announced as resource icons while the library
// is loaded and handed to the instrument manager (Images), and the
// framework icons made from all of them when the library is attached (Icons).
//
// Ownership: the library holds and releases the framework icons; the
// images are its data. Threads: the thread that loads the library and the
// GUI thread. Errors: an image that is not a whole icon stays null.
#pragma once

#include <cstddef>

#include "views/vgr.h"

namespace vi_loop_ {

inline constexpr std::size_t kImageCount = 7;
// The images, in the order the library stores them.
inline constexpr std::size_t imgLibrary40 = 0;  // 16 colours, 40 x 40
inline constexpr std::size_t imgPid20 = 1;      // black and white, 20 x 20
inline constexpr std::size_t imgPid40 = 2;      // black and white, 40 x 40
inline constexpr std::size_t imgBoolean20 = 3;  // black and white, 20 x 20
inline constexpr std::size_t imgBoolean40 = 4;  // black and white, 36 x 40
inline constexpr std::size_t imgStep20 = 5;     // black and white, 19 x 19
inline constexpr std::size_t imgStep40 = 6;     // black and white, 36 x 40

// The compiled-in records and their sizes.
extern const unsigned char* const kImageRecords[kImageCount];
extern const std::size_t kImageRecordsSize[kImageCount];

extern vgr::TIcon Images[kImageCount];

// The framework icons, one of each image (same indexes).
inline constexpr std::size_t kIconCount = kImageCount;
extern vgr::TIcon Icons[kIconCount];

// Run once (vi_frame::FirstRun): the framework's graphics, then the
// framework icon pointers are cleared (nothing is released) and the image
// pointers set.
void Init_();

// Attach: sets the image pointers, releases any framework icons held and
// makes them anew.
void AttachIcons();
// Detach: releases the framework icons and clears their pointers; the
// images are forgotten.
void DetachIcons();

}  // namespace vi_loop_
