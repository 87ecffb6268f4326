// The cross-reference options dialog (namespace qke_dlg): which
// information text the environment produces about the compiled
// application: the timing tree from a root timer, the visibility tree
// from a root panel, or an overview of the instruments with a kind filter
// and a sort order. The options are the environment's "cross reference"
// of section "dialog boxes"; they and the two root texts are stored
// whichever button closed the dialog.
//
// Ownership: AskCrossReference makes and ends its window. Threads: the
// GUI thread.
#pragma once

#include <cstdint>

#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}

namespace qke_dlg {

// Members of the options.
enum : std::uint32_t {
  xrInvisible = 1,
  xrUntimed = 2,
  xrTimed = 3,
  xrVisible = 4,
  xrTimingTree = 6,
  xrVisibilityTree = 7,
  xrOverview = 8,
  xrByOwners = 13,
  xrByTimers = 14,
  xrByClasses = 15,
};
inline constexpr char kRootTimer[] = "[root]";
inline constexpr char kRootPanel[] = "[background]";
inline constexpr std::uint32_t kCrossReferenceRootHigh = 511;

class CCrossReferenceDialog : public vwin::CWindow {
 public:
  // The dialog on the options, its root lists from the compiler's trees
  // (null: only "[root]" and "[background]").
  CCrossReferenceDialog(std::uint32_t options, qk_comp::CCompiler* compiler);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  // The options as the controls show them.
  std::uint32_t Options() const;
  // The controls' reaction to a mode radio.
  void ModeChanged();

  vcont::CStaticText Heading;
  vcont::CRadioButton TimingTree, VisibilityTree, Overview;
  vcont::CStaticText TimerLabel, PanelLabel;
  vcont::CComboBox TimerRoot, PanelRoot;
  vcont::CButtonGroup Filter;
  vcont::CCheckBox Untimed, Timed, Invisible, Visible;
  view::CNodeView SortGroup;
  vcont::CRadioButton NoSort, ByClasses, ByTimers, ByOwners;
  vcont::CButton OK, Cancel;
  std::uint32_t Opened = 0;
};

// Runs the dialog centred on the owner over the environment's options and
// compiler; the texts the combo boxes show go into the two roots (each
// high + 1 characters at most). 4 OK, 5 cancel; 5 at once without owner.
std::uint32_t AskCrossReference(view::CNodeView* owner, std::uint32_t timerHigh, char* timerRoot,
                                std::uint32_t panelHigh, char* panelRoot);

}  // namespace qke_dlg
