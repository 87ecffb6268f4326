// Frames shown on a real X display: each window that swaps frames gets a
// native child window of its top-level window's native window, over the
// view's place, into which its frames are put. Used by the contexts of
// wgl.cpp when a window context has a place on a display (vgdi's
// GetWindowDCPlace); headless nothing here is used.
//
// The frames go through one X connection of this library's own, opened on
// first use (Xlib's threads are initialised when the library loads, before
// the GUI starts), so any thread may swap; X errors of that connection (a
// top-level window destroyed meanwhile) are ignored. The GUI thread keeps
// each child window to the parts of its view that nothing covers
// (FitPresented), so that what lies over the view in its window shows.
//
// Threads: any. Errors: PresentOnDisplay answers false without a display.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace qkgl {

// A rectangle of a child window, in the window's own coordinates.
struct TShownPart {
  int x = 0, y = 0, width = 0, height = 0;
};

// Puts a frame (QImage::Format_RGB32) at (x, y) of the native window
// parent, in the child window kept for key (made, moved or sized to fit).
// A child window made here stays unmapped until FitPresented shows it; it
// never takes input (its input shape is empty), so the pointer's events
// go to the top-level window under it.
bool PresentOnDisplay(const void* key, std::uintptr_t parent, int x, int y, const QImage& frame);
// Destroys the child window kept for key, when there is one.
void ForgetPresented(const void* key);
// The keys of the child windows kept.
std::vector<const void*> PresentedKeys();
// Shows the child window kept for key only where its view shows: no parts
// unmap it (frames put into it then leave it unmapped), parts that make
// the whole window map it unshaped, others map it shaped to them (on a
// server without the shape extension it stays unmapped then, and the
// view's own picture shows the frames). Nothing is sent to the server
// when the parts are those of the last call.
void FitPresented(const void* key, const std::vector<TShownPart>& parts);

}  // namespace qkgl
