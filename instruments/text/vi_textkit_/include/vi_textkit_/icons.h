// The images and framework icons of vi_textkit (namespace vi_textkit_): eight single
// icons compiled into the library's data (kImageRecords, made by
// qk_embed_single_icons), announced as resource icons while the library
// is loaded and handed to the instrument manager (Images), and the
// framework icons made from images 3, 5 and 7 when the library is attached (Icons).
//
// Ownership: the library holds and releases the framework icons; the
// images are its data. Threads: the thread that loads the library and the
// GUI thread. Errors: an image that is not a whole icon stays null.
#pragma once

#include <cstddef>

#include "views/vgr.h"

namespace vi_textkit_ {

inline constexpr std::size_t kImageCount = 8;
// The images, in the order the library stores them.
inline constexpr std::size_t imgLibrary40 = 0;  // black and white, 40 x 40
inline constexpr std::size_t imgDisplay20 = 1;  // black and white, 20 x 20
inline constexpr std::size_t imgDisplay40 = 2;  // black and white, 40 x 40
inline constexpr std::size_t imgControl20 = 3;  // black and white, 20 x 20
inline constexpr std::size_t imgControl40 = 4;  // black and white, 40 x 40
inline constexpr std::size_t imgSwitch20 = 5;   // black and white, 20 x 20
inline constexpr std::size_t imgSwitch40 = 6;   // black and white, 40 x 40
inline constexpr std::size_t imgEnter12 = 7;    // black and white, 12 x 12

// The compiled-in records and their sizes.
extern const unsigned char* const kImageRecords[kImageCount];
extern const std::size_t kImageRecordsSize[kImageCount];

extern vgr::TIcon Images[kImageCount];

inline constexpr std::size_t kIconCount = 3;
// The framework icons, of the large images of the three classes.
inline constexpr std::size_t iconDisplay40 = 0;
inline constexpr std::size_t iconControl40 = 1;
inline constexpr std::size_t iconSwitch40 = 2;
extern vgr::TIcon Icons[kIconCount];

// Run once (vi_frame::FirstRun): the framework's graphics, then the image
// and icon pointers are cleared (nothing is released).
void Init_();

// Attach: sets the image pointers, releases any framework icons held and
// makes them anew.
void AttachIcons();
// Detach: releases the framework icons; the images are forgotten.
void DetachIcons();

}  // namespace vi_textkit_
