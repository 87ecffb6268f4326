// The palette's bubble help as a state of ticks (qke_pal/bubble_state.h).
#include "qke_pal/bubble_state.h"

namespace qke_pal {

namespace {
// Off the item the rectangle becomes 1 x 1 at its centre column, a
// quarter down, so that a later rest on the same item starts anew.
constexpr std::int32_t kHalf = 2;
constexpr std::int32_t kQuarter = 4;
}  // namespace

std::uint32_t CBubbleState::Rest(const std::string& description, const vcore::TRect& item) {
  const std::string text = description.substr(0, kBubbleDescriptionHigh);
  if (text.empty() || text == Current || text == LastShown) return baNone;
  const bool running = Phase != bpIdle;
  Current = text;
  Item = item;
  Phase = bpWaiting;
  Ticks = kBubbleWaitTicks;
  return running ? baNone : baStartTimer;
}

std::uint32_t CBubbleState::Remove() {
  const bool was = Phase != bpIdle;
  Phase = bpIdle;
  Ticks = 0;
  Current.clear();
  return was ? baRemove : baNone;
}

std::uint32_t CBubbleState::Tick(std::int32_t mouseX, std::int32_t mouseY) {
  if (Phase == bpIdle) return baNone;
  if (!vcore::Contains(Item, mouseX, mouseY)) {
    Item = vcore::TRect{Item.x + Item.w / kHalf, Item.y + Item.h / kQuarter, 1, 1};
    return Remove();
  }
  if (--Ticks > 0) return baNone;
  if (Phase == bpWaiting) {
    Phase = bpShowing;
    Ticks = kBubbleShowTicks;
    LastShown = Current;
    return baShow;
  }
  return Remove();
}

std::uint32_t CBubbleState::Cancel() { return Remove(); }

}  // namespace qke_pal
