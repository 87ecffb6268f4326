// The instrument palette's state in the settings store, the work-area rule
// of its rectangle and the opened-items path (qke_pal/palette_state.h).
#include "qke_pal/palette_state.h"

#include <algorithm>
#include <cstring>

#include "qk_tool/ide_settings.h"
#include "qke_pal/class_palette.h"
#include "views/vcom.h"

namespace qke_pal {

namespace {

using qk::DWORD;

constexpr char kSection[] = "instruments palette";
constexpr char kRect[] = "rect";
constexpr char kMinimized[] = "minimized";
constexpr char kMaximized[] = "maximized";
constexpr char kStayOnTop[] = "stay on top";
constexpr char kToolBar[] = "tool bar";
constexpr char kSmallIcons[] = "small icons";
constexpr char kShowText[] = "show text";
constexpr char kSpareWidth[] = "spare width";
constexpr char kSpareDepth[] = "spare depth";
constexpr char kUpDownRatio[] = "ud_ratio";
constexpr char kLeftRightRatio[] = "lr_ratio";
constexpr char kActiveTab[] = "active tab";
constexpr char kActiveTree[] = "active tree";
constexpr char kOpenedItems[] = "opened items";

// Ties a store key to its bit number in TPaletteState::Flags. Reading and writing both loop over
// kFlagKeys, so a new flag needs one new row, and a changed bit number changes the meaning for
// both directions at once.
struct TFlagKey {
  const char* Key;
  DWORD Bit;
};
constexpr TFlagKey kFlagKeys[] = {{kMinimized, 0}, {kMaximized, 1}, {kStayOnTop, 2},
                                  {kToolBar, 3},   {kSmallIcons, 4}, {kShowText, 5}};

constexpr std::uint32_t kByteBits = 8;
constexpr std::uint64_t kByteMask = 0xFF;

DWORD N(const char* s) { return DWORD(std::strlen(s)); }

}  // namespace

// Fills state from the store and leaves it untouched when there is no store or the section can't
// be set. The rectangle, numbers and tree choice are taken only when the key is read and its value
// is in range, so the caller should pass a state that already holds usable defaults.
void ReadPaletteState(qk_tool::CIDERegistryScanner* store, TPaletteState& state) {
  if (store == nullptr || !store->SetSection(N(kSection), kSection)) return;
  qk_tool::CIDERegistryScanner& s = *store;
  vcom::CRect r;
  // An empty or negative size is refused as a whole, so a stored width of 0 also discards the
  // stored position.
  if (s.IGetKeyRect(N(kRect), kRect, r) && r.width > 0 && r.height > 0)
    state.Rect = vcore::TRect{r.x, r.y, r.width, r.height};
  for (const TFlagKey& f : kFlagKeys) s.IGetKeyBoolToBitset(N(f.Key), f.Key, f.Bit, state.Flags);
  std::int32_t v = 0;
  if (s.IGetKeyInt(N(kSpareWidth), kSpareWidth, v) && v >= 0) state.SpareWidth = v;
  if (s.IGetKeyInt(N(kSpareDepth), kSpareDepth, v) && v >= 0) state.SpareDepth = v;
  double d = 0;
  if (s.IGetKeyReal(N(kUpDownRatio), kUpDownRatio, d) && IsSplitRatio(d)) state.UpDownRatio = d;
  if (s.IGetKeyReal(N(kLeftRightRatio), kLeftRightRatio, d) && IsSplitRatio(d)) state.LeftRightRatio = d;
  if (s.IGetKeyInt(N(kActiveTab), kActiveTab, v) && v >= 0) state.ActiveTab = v;
  if (s.IGetKeyInt(N(kActiveTree), kActiveTree, v) && v >= atLeaveAsBuilt && v <= atLibraryTree)
    state.ActiveTree = v;
  std::uint64_t path = 0;
  if (s.IGetKeyCard64(N(kOpenedItems), kOpenedItems, path)) state.OpenedItems = path;
}

// Writes every value without range tests; ReadPaletteState does the filtering when the values come
// back.
void WritePaletteState(qk_tool::CIDERegistryScanner* store, const TPaletteState& state) {
  if (store == nullptr || !store->ISetSection(N(kSection), kSection)) return;
  qk_tool::CIDERegistryScanner& s = *store;
  vcom::CRect r;
  r.Init(state.Rect.x, state.Rect.y, state.Rect.w, state.Rect.h);
  s.ISetKeyRect(N(kRect), kRect, r);
  for (const TFlagKey& f : kFlagKeys) s.ISetKeyBoolFromBitset(N(f.Key), f.Key, f.Bit, state.Flags);
  s.ISetKeyInt(N(kSpareWidth), kSpareWidth, state.SpareWidth);
  s.ISetKeyInt(N(kSpareDepth), kSpareDepth, state.SpareDepth);
  s.ISetKeyReal(N(kUpDownRatio), kUpDownRatio, state.UpDownRatio);
  s.ISetKeyReal(N(kLeftRightRatio), kLeftRightRatio, state.LeftRightRatio);
  s.ISetKeyInt(N(kActiveTab), kActiveTab, state.ActiveTab);
  s.ISetKeyInt(N(kActiveTree), kActiveTree, state.ActiveTree);
  s.ISetKeyCard64(N(kOpenedItems), kOpenedItems, state.OpenedItems);
}

// Pulls back a rectangle that starts beyond the right or bottom edge; each axis is handled alone
// and the size is kept. With a work area from 0 to 1920, x = 2000 and w = 300 give x = 1620. The
// max keeps a rectangle wider than the area at its left edge.
vcore::TRect MoveIntoWorkArea(const vcore::TRect& rect, const vcore::TRect& workArea) {
  vcore::TRect r = rect;
  if (r.x > workArea.x + workArea.w) r.x = std::max(workArea.x, workArea.x + workArea.w - r.w);
  if (r.y > workArea.y + workArea.h) r.y = std::max(workArea.y, workArea.y + workArea.h - r.h);
  return r;
}

// Packs the way from the root to node into one byte per level, the root level in the lowest byte.
// Positions count from 1, since 0 marks the end of the path. The third child of the second root
// gives 2 + (3 << 8) = 0x302. A null node gives 0.
std::uint64_t OpenedPathOf(const CPaletteTreeElem* node) {
  std::uint64_t path = 0;
  for (const vcont::CTreeViewerTreeElem* n = node; n != nullptr; n = n->Parent()) {
    const auto& siblings = n->Parent() != nullptr ? n->Parent()->Children() : n->Viewer()->Roots();
    std::uint64_t position = 0;
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i].get() == n) position = i + 1;
    const std::int32_t depth = n->Level();
    // A position above 255 would spill into the next level's byte, and a deeper level has no byte
    // at all, so the whole path is given up rather than cut short.
    if (depth < 0 || std::uint32_t(depth) >= kOpenedPathDepth || position > kByteMask) return 0;
    path += position << (kByteBits * std::uint32_t(depth));
  }
  return path;
}

// Walks the bytes written by OpenedPathOf from the lowest upwards and returns the deepest node
// reached, or null for path 0 or an empty tree.
CPaletteTreeElem* FollowOpenedPath(CClassTreeViewer& tree, std::uint64_t path, bool* stopped) {
  if (stopped != nullptr) *stopped = false;
  const std::vector<std::unique_ptr<vcont::CTreeViewerTreeElem>>* level = &tree.Roots();
  vcont::CTreeViewerTreeElem* reached = nullptr;
  for (std::uint32_t depth = 0; depth < kOpenedPathDepth; ++depth) {
    const std::uint64_t position = (path >> (kByteBits * depth)) & kByteMask;
    if (position == 0) break;
    // The tree may have fewer nodes than when the path was saved. The walk then ends on the first
    // node of this level, or on the parent if the level is empty. Path 0x302 with only two
    // children under the second root ends on the first child, with stopped set.
    if (position > level->size()) {
      if (stopped != nullptr) *stopped = true;
      if (!level->empty()) reached = level->front().get();
      break;
    }
    reached = (*level)[position - 1].get();
    level = &reached->Children();
  }
  return static_cast<CPaletteTreeElem*>(reached);
}

}  // namespace qke_pal
