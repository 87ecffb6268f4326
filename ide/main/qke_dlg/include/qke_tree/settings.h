// The tree editor's settings record (namespace qke_tree): three option
// words held in the environment's window, which the trees read and the
// preferences edit in place. "visual tree selection" and "timing tree
// selection": member 0 mark the instrument in the layout editor (member 3,
// set and cleared with it by the preferences, also hides the panels that
// cover it there), member 1 mark it in the visibility tree, member 2 in
// the timing tree, member 4 expand the branch that holds it. "opening":
// member 0 expand the branch of an instrument the user inserts, member 1
// expand the branches of instruments inserted while the structures are
// built, members 2 to 10 the expanded groups of the information tree.
//
// Threads: the GUI thread; plain values.
#pragma once

#include <cstdint>

namespace qke_tree {

enum : std::uint32_t {
  tsMarkLayout = 0,
  tsMarkVisibility = 1,
  tsMarkTiming = 2,
  tsHideCovering = 3,
  tsExpand = 4,
};
enum : std::uint32_t { toExpandInserted = 0, toExpandBuilt = 1 };

inline constexpr std::uint32_t kInitialVisualTreeSelection = 29;
inline constexpr std::uint32_t kInitialTimingTreeSelection = 27;
inline constexpr std::uint32_t kInitialOpening = 1;

struct TTreeSettings {
  std::uint32_t VisualTreeSelection = kInitialVisualTreeSelection;
  std::uint32_t TimingTreeSelection = kInitialTimingTreeSelection;
  std::uint32_t Opening = kInitialOpening;
};

}  // namespace qke_tree
