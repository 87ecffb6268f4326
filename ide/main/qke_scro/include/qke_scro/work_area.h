// The pages of the development environment's work area (namespace
// qke_scro): the visual page (the instrument trees under their heads
// beside the layout editor in a scroll container) and the text page (the
// main source view over a second one that is shown on demand).
//
// Visual page: the trees' head container is the first pane and the scroll
// container the second; with the window's option "tree on right" the two
// change places (the ratio becoming 1 - ratio) whenever the window applies
// its settings. A reset of the splitter collapses the trees' pane on
// either side. Events the split handling leaves go to the tree editor.
//
// Text page: ratio 1.0 at first (only the upper view is seen); ShowSecond
// opens the lower view at a quarter of the page. Broadcast commands
// (kind 0x2000) end here, command 3023 going to the window first.
//
// Ownership: the visual page owns the views it builds (tree editor, trees,
// heads, head container, scroll container, layout editor) and ends them in
// Done; the text page's source views are the window's. Threads: the GUI
// thread only. Errors: none.
#pragma once

#include <cstdint>

#include "qke_com/com_ide.h"
#include "qke_com/stacked_panes.h"
#include "qke_scro/containers.h"

namespace qke_lay {
class CLayoutEditor;
}
namespace qke_tree {
class CTreeEditor;
class CInstrumentTreeViewer;
struct TTreeSettings;
}  // namespace qke_tree

namespace qke_scro {

// The size the page's inner views start with before the first layout.
inline constexpr TRect kInitialInnerRect{0, 0, 100, 100};
// The heads' weights when the page is built.
inline constexpr double kVisibilityWeight = 1.0;
inline constexpr double kTimingWeight = 0.0;
inline constexpr double kInformationWeight = 0.0;
// The share a head takes when it is opened, and the share the other gets
// when the one in between closes.
inline constexpr double kOpenedHeadShare = 1.0 / 3.0;
inline constexpr double kWidenedHeadShare = 2.0 / 3.0;
// The text page: the share of the upper view with the lower one shown, and
// the room the lower view keeps beside the scroll bar and the bar.
inline constexpr double kSecondShownRatio = 0.75;
inline constexpr std::int32_t kSecondReserveExtra = 12;
// The command the text page hands to the window first.
inline constexpr DWORD kCmRuntimeWindow = 3023;

class CVisualWorkArea : public CLRSplitContainer {
 public:
  ~CVisualWorkArea() override;
  // Builds the page in the rectangle for the window: the tree editor and
  // its three trees under their heads, the layout editor in the scroll
  // container; the editors are cross-linked and the layout editor and the
  // tree editor stored in the window (VisualEditor). settings: the
  // window's tree settings (null: the editor's own).
  void Build(const TRect& rect, qke_com::CcomIDE* environment, qke_tree::TTreeSettings* settings);
  // Opens the head of a collapsed visibility or timing tree at a third of
  // the heads' height (see the opening comment of work_area.cpp).
  void OpenTreeHead(qke_tree::CInstrumentTreeViewer* tree);
  // The panes follow the window's "tree on right".
  void ApplySettings();
  // Collapses the trees' pane on the side they stand.
  void ResetRatio() override;
  // A ratio as the panes stand now (a stored one; out of 0 to 1: nothing);
  // lays out and repaints.
  void SetRatio(double ratio);
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;
  bool TreesOnRight() const { return FirstPane == &Scroll; }

  qke_com::CcomIDE* Environment = nullptr;
  qke_lay::CLayoutEditor* LayoutEditor = nullptr;
  qke_tree::CTreeEditor* TreeEditor = nullptr;
  qke_tree::CInstrumentTreeViewer* Trees[3] = {};
  CTreeHeadView Heads[3];
  qke_view::CHeadContainer HeadContainer;
  CScrollContainer Scroll;

 private:
  qke_view::CHeadView* HeadOf(qke_tree::CInstrumentTreeViewer* tree) const;
};

class CTextWorkArea : public CUDSplitContainer {
 public:
  // The page with the main source view above and the second one below.
  void Init(const TRect& rect, view::CView* mainView, view::CView* secondView, qke_com::CcomIDE* environment);
  bool IsSecondShown() const;
  // Opens a collapsed lower view (TRUE); FALSE when it is shown already.
  bool ShowSecond();
  void HideSecond();
  void ReceiveEvent(vcore::TEvent* event) override;

  qke_com::CcomIDE* Environment = nullptr;
};

}  // namespace qke_scro
