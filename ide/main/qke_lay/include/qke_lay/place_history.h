// The layout editor's history of places: every step the selection frame
// makes with the mouse or the arrow keys (a move, a resize, one arrow
// step) keeps the rectangles its instruments had before it and have after
// it, so that the editor's Undo ("Odvolat", Ctrl+Z) puts them back one
// step at a time and Redo ("Znovu", Ctrl+Y) makes the undone steps again.
// A new step after an undo drops the steps that were undone.
//
//   CPlaceHistory h;
//   h.Record({{setpoint, before, after}});
//   if (const TPlaceStep* s = h.TakeUndo()) ...put every Before back...
//
// Ownership: the history keeps instrument pointers it never owns and never
// reads; its editor empties it whenever an instrument may have been made,
// replaced, moved to another owner or ended, so no kept pointer outlives
// its instrument. Threads: the GUI thread only. Errors: none; beyond
// kMostSteps the oldest step is dropped.
#pragma once

#include <cstddef>
#include <vector>

#include "views/vview.h"

namespace qk_vinst {
class CInstrument;
}

namespace qke_lay {

// One instrument's rectangle before and after a step: the rectangle of
// its view in its owner's coordinates (of its window, for an instrument
// shown in a window of its own).
struct TPlace {
  qk_vinst::CInstrument* Instrument = nullptr;
  view::TRect Before;
  view::TRect After;
};
using TPlaceStep = std::vector<TPlace>;

class CPlaceHistory {
 public:
  static constexpr std::size_t kMostSteps = 100;

  // A step made: the undone steps after the current one are dropped.
  void Record(TPlaceStep step);
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // The step to undo (its Before rectangles are the ones to give), or to
  // make again (its After ones); null when there is none.
  const TPlaceStep* TakeUndo();
  const TPlaceStep* TakeRedo();
  void Clear();

 private:
  std::vector<TPlaceStep> steps_;
  std::size_t done_ = 0;  // the steps made and not undone
};

}  // namespace qke_lay
