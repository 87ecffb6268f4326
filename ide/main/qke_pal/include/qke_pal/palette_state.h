// The instrument palette's state (TPaletteState) as the environment keeps
// it, its reading and writing in section "instruments palette" of the
// environment's settings store, and the two rules of restoring it that
// need no window: a rectangle moved back into the screen's work area and
// the selected node of the class tree as a path of sibling positions.
//
// Reading is forgiving: an absent section or key, or a value that does
// not convert, keeps the record's value (the defaults below).
//
// Ownership: plain values. Threads: the GUI thread. Errors: the store
// reports none beyond absent keys; a failed write is not reported.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vscreen.h"

namespace qk_tool {
class CIDERegistryScanner;
}

namespace qke_pal {

class CClassTreeViewer;
class CPaletteTreeElem;

// Members of TPaletteState::Flags.
enum : std::uint32_t {
  psMinimized = 1u << 0,
  psMaximized = 1u << 1,
  psStayOnTop = 1u << 2,
  psToolBar = 1u << 3,
  psSmallIcons = 1u << 4,
  psShowText = 1u << 5,
};
// The tree selector's values.
enum : std::int32_t { atLeaveAsBuilt = 0, atCategoryTree = 1, atLibraryTree = 2 };
// The opened-items path: a byte a level, at most this deep.
inline constexpr std::uint32_t kOpenedPathDepth = 8;

struct TPaletteState {
  vcore::TRect Rect{0, 0, 0, 0};
  std::uint32_t Flags = psStayOnTop | psToolBar | psShowText;
  std::int32_t SpareWidth = 19;
  std::int32_t SpareDepth = 4;
  double UpDownRatio = 0.75;
  double LeftRightRatio = 0.33;
  std::int32_t ActiveTab = 1;
  std::int32_t ActiveTree = atCategoryTree;
  std::uint64_t OpenedItems = 1;
};

void ReadPaletteState(qk_tool::CIDERegistryScanner* store, TPaletteState& state);
void WritePaletteState(qk_tool::CIDERegistryScanner* store, const TPaletteState& state);

// A ratio of a split container lies strictly between 0 and 1.
inline bool IsSplitRatio(double v) { return v > 0.0 && v < 1.0; }

// The rectangle moved so that it starts inside the work area: a left (top)
// edge beyond the area's right (bottom) edge goes to that edge less the
// width (depth), not below the area's origin.
vcore::TRect MoveIntoWorkArea(const vcore::TRect& rect, const vcore::TRect& workArea);

// The path of a node: its 1-based position among its siblings at byte
// depth, for it and each ancestor (0 for none).
std::uint64_t OpenedPathOf(const CPaletteTreeElem* node);
// The node a path leads to from the top level: at each byte the child at
// that position; where there is none, that level's first child (or the
// node reached so far when the level is empty), and the walk stops there
// (stopped, when given, tells so). Null for an empty tree.
CPaletteTreeElem* FollowOpenedPath(CClassTreeViewer& tree, std::uint64_t path, bool* stopped = nullptr);

}  // namespace qke_pal
