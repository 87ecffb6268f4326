// How the text instruments of the library paint and change their look:
// a private graphics context for a paint, the repaint of a look in place,
// and the change of size that takes the view off and shows it again.
//
// An instrument that runs in a window of its own (the `window` keyword)
// is shown by that window: the view operations act on the window then.
//
// Ownership: nothing is kept. Threads: the GUI thread. Errors: none.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}
namespace view {
class CView;
}

namespace vi_indic {

// Paints with a copy of the current context, which views of a kind share,
// set to paint solid paper with the stock pattern of the text instruments;
// the shared context is the current one again afterwards.
class CPaintContext {
 public:
  CPaintContext();
  ~CPaintContext();
  CPaintContext(const CPaintContext&) = delete;
  CPaintContext& operator=(const CPaintContext&) = delete;

 private:
  vgr::TGContext* shared_;
  vgr::TGContext own_{};
};

// The view the instrument is shown by.
view::CView* ShownView(qk_vinst::CInstrument& instrument);
// The owner's exclusive-or rectangles over the view taken away.
void OffXor(view::CView* view);
// Takes the view off (exclusive-or rectangles, Hide, disabled) and puts
// it back (exclusive-or rectangles, enabled, Show).
void TakeOff(view::CView* view);
void PutBack(view::CView* view);
// A new look of the same size: a transparent instrument is hidden and
// shown again so that its background is repainted, an opaque one is
// painted at once (with its focus mark when withSelect and selected).
void RepaintInPlace(qk_vinst::CInstrument& instrument, bool transparent, bool withSelect);
// A look of another size: a visible view is taken off, the rectangle
// becomes (x, y) when moved (else the view's own origin) with the size
// given, and a view that was visible is put back.
void Resize(qk_vinst::CInstrument& instrument, bool moved, qk::INT x, qk::INT y, qk::INT width, qk::INT height);

}  // namespace vi_indic
