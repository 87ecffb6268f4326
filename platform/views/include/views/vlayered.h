// Whole-window opacity: the layered attributes of a top-level window and
// the opacity they give it. Where the platform composites, the window's
// Qt opacity follows them; without a display the value is kept and
// reported all the same, and the pictures the views paint are unchanged
// (the opacity is the compositor's, never painted into the image).
//
// Threads: the GUI thread. Errors: FALSE for a view in no top-level window
// and for flags other than the two below.
#pragma once

#include <cstdint>

namespace view {

class CView;

// Flags of SetLayeredWindowAttributes: none (opaque), or the alpha given.
inline constexpr std::uint32_t kLayeredOpaque = 0;
inline constexpr std::uint32_t kLayeredUseAlpha = 2;

// The opacity of the top-level window holding the view: alpha / 255 with
// kLayeredUseAlpha, opaque with kLayeredOpaque. The colour key is kept but
// keys out nothing.
bool SetLayeredWindowAttributes(CView* window, std::uint32_t colorKey, std::uint8_t alpha, std::uint32_t flags);
// The alpha last set for the window holding the view (255 until one was
// set); FALSE in no top-level window.
bool GetLayeredWindowAttributes(CView* window, std::uint8_t& alpha);
// The window's opacity as Qt holds it (0.0 to 1.0; 1.0 in no window).
double WindowOpacity(CView* window);

}  // namespace view
