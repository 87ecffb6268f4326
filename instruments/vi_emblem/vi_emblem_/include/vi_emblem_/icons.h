// The images and framework icons of vi_emblem (namespace vi_emblem_): 22
// black and white single icons compiled into the library's data
// (kImageRecords, made by qk_embed_single_icons), a 20 and a 40 pixel one
// for the library and for each class in the order of the class table,
// announced as resource icons while the library is loaded and handed to
// the instrument manager (Images), and the framework icons made from all
// of them when the library is attached (Icons).
//
// Ownership: the library holds and releases the framework icons; the
// images are its data. Threads: the thread that loads the library and the
// GUI thread. Errors: an image that is not a whole icon stays null.
#pragma once

#include <cstddef>

#include "views/vgr.h"

namespace vi_emblem_ {

// Pairs: the library's, then one per class-table entry.
inline constexpr std::size_t kIconPairs = 11;
inline constexpr std::size_t kImageCount = 2 * kIconPairs;
inline constexpr std::size_t kLibraryPair = 0;
// The pair of class-table entry i.
inline constexpr std::size_t ClassPair(std::size_t entry) { return entry + 1; }
inline constexpr std::size_t Image20(std::size_t pair) { return 2 * pair; }
inline constexpr std::size_t Image40(std::size_t pair) { return 2 * pair + 1; }

// The compiled-in records and their sizes.
extern const unsigned char* const kImageRecords[kImageCount];
extern const std::size_t kImageRecordsSize[kImageCount];

// The icon-record pointers handed out (set when the library is attached).
extern vgr::TIcon Images[kImageCount];

// The framework icons, one of each image (same indexes).
inline constexpr std::size_t kIconCount = kImageCount;
extern vgr::TIcon Icons[kIconCount];

// Run once (vi_frame::FirstRun): the framework's graphics, and the
// icon-record pointers cleared.
void Init_();

// Attach: sets the image pointers, releases any framework icons held and
// makes them anew.
void AttachIcons();
// Detach: releases the framework icons, clears the pointers and forgets
// the images.
void DetachIcons();

}  // namespace vi_emblem_
