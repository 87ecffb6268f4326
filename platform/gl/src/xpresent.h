// Frames shown on a real X display: each window that swaps frames gets a
// native child window of its top-level window's native window, over the
// view's place, into which its frames are put. Used by the contexts of
// wgl.cpp when a window context has a place on a display (vgdi's
// GetWindowDCPlace); headless nothing here is used.
//
// The frames go through one X connection of this library's own, opened on
// first use (Xlib's threads are initialised when the library loads, before
// the GUI starts), so any thread may swap; X errors of that connection (a
// top-level window destroyed meanwhile) are ignored.
//
// Threads: any. Errors: PresentOnDisplay answers false without a display.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace qkgl {

// Puts a frame (QImage::Format_RGB32) at (x, y) of the native window
// parent, in the child window kept for key (made, moved or sized to fit).
bool PresentOnDisplay(const void* key, std::uintptr_t parent, int x, int y, const QImage& frame);
// Destroys the child window kept for key, when there is one.
void ForgetPresented(const void* key);
// The keys of the child windows kept.
std::vector<const void*> PresentedKeys();
// Maps or unmaps the child window kept for key (a frame put into an
// unmapped one maps it again).
void ShowPresented(const void* key, bool shown);

}  // namespace qkgl
