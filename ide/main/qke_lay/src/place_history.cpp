// The layout editor's history of places (the steps Undo and Redo walk).
#include "qke_lay/place_history.h"

#include <utility>

namespace qke_lay {

void CPlaceHistory::Record(TPlaceStep step) {
  if (step.empty()) return;
  steps_.resize(done_);
  if (steps_.size() == kMostSteps) steps_.erase(steps_.begin());
  steps_.push_back(std::move(step));
  done_ = steps_.size();
}

const TPlaceStep* CPlaceHistory::TakeUndo() {
  if (!CanUndo()) return nullptr;
  return &steps_[--done_];
}

const TPlaceStep* CPlaceHistory::TakeRedo() {
  if (!CanRedo()) return nullptr;
  return &steps_[done_++];
}

void CPlaceHistory::Clear() {
  steps_.clear();
  done_ = 0;
}

}  // namespace qke_lay
