// The palette's bubble help without its views: the mouse resting on an
// item with a description starts a wait of five ticks of the palette's
// timer (100 ms, identifier 4089), then the bubble shows for fifty ticks;
// a tick with the mouse off the item, a mouse or key event and hiding the
// palette remove it. The description last shown is kept, so the same one
// is never shown twice in a row.
//
// Ownership: the record keeps its own copies of the texts. Threads: the
// GUI thread. Errors: none.
#pragma once

#include <cstdint>
#include <string>

#include "views/vscreen.h"

namespace qke_pal {

inline constexpr std::uint32_t kBubbleTimerId = 4089;
inline constexpr std::uint32_t kBubbleTickMs = 100;
inline constexpr std::int32_t kBubbleWaitTicks = 5;
inline constexpr std::int32_t kBubbleShowTicks = 50;
// The longest description a bubble shows.
inline constexpr std::size_t kBubbleDescriptionHigh = 511;

enum : std::uint32_t { bpIdle = 0, bpWaiting = 1, bpShowing = 2 };
// What a call asks of the palette's views and timer.
enum : std::uint32_t { baNone = 0, baStartTimer = 1, baShow = 2, baRemove = 3 };

class CBubbleState {
 public:
  // The mouse rests on an item of that rectangle: baStartTimer when the
  // description is not empty and neither the current nor the last shown.
  std::uint32_t Rest(const std::string& description, const vcore::TRect& item);
  // A tick of the timer with the mouse position: baRemove when it left
  // the item (the remembered rectangle shrinks to a point within it) or
  // the bubble's time ran out, baShow when the wait ended.
  std::uint32_t Tick(std::int32_t mouseX, std::int32_t mouseY);
  // A mouse or key event, or the palette hidden: baRemove when a bubble
  // waits or shows.
  std::uint32_t Cancel();

  std::uint32_t Phase = bpIdle;
  std::int32_t Ticks = 0;
  std::string Current;
  std::string LastShown;
  vcore::TRect Item;

 private:
  std::uint32_t Remove();
};

}  // namespace qke_pal
