// The instrument tree of the HTTP wizard's page 3: the application's
// visual structure with a check mark before every entry. The top level
// lists every instrument on the background; below it only panels and
// instruments shown in a window of their own. Each element owns the page
// document of its instrument, so the settings made for a panel on pages 4
// and 5 stay while the wizard runs. An instrument whose name is declared
// more than once is shown in dark red with " ( Jméno redefinováno ! )",
// has no check mark and is never collected.
//
// Collecting (Collect): the marked elements in pre-order (a panel before
// the panels nested in it, siblings in tree order), numbered from 1, with
// their depth in the tree (1 for a child of the root), whether each is
// the first chosen among its siblings and whether it has chosen elements
// below it.
//
// Ownership: the viewer owns its elements, each element its page
// document; the chosen-panel list's elements are the caller's (freed by
// FreeChosenPanels). Threads: the GUI thread. Errors: none; an
// instrument whose class has no icon gets an element without icon.
#pragma once

#include <memory>

#include "qk/types.h"
#include "qkw_http/check_views.h"
#include "qkw_http/page_document.h"
#include "utilkit/list.h"

namespace qk_comp {
class CCompiler;
}

namespace qkw_http {

// The text colour of a redefined name (RGB 127, 0, 0).
inline constexpr vgr::TColor kRedefinedColor = 127;
inline constexpr DWORD kInstrumentNameHigh = 63;
inline constexpr DWORD kWindowTitleHigh = 79;
// The flags bit every element gets when it is made.
inline constexpr std::uint32_t kTreeCreated = 1u << 7;

class CPanelTreeElem : public CCheckTreeElem {
 public:
  BYTE NameRedefined = 0;
  std::unique_ptr<CPageDocument> Document = std::make_unique<CPageDocument>();

  bool ShowsCheckMark() const override { return NameRedefined == 0; }
};

class CPanelTree : public vcont::CTreeViewer {
 public:
  void CreatePane() override;
  std::unique_ptr<vcont::CTreeViewerTreeElem> NewElement() override;

  // Fills the tree from the application's root visual instrument; TRUE
  // when a name declared more than once was met.
  BOOLEAN Fill(qk_comp::CCompiler& compiler);
  CPanelTreeElem* AppendInstrument(CPanelTreeElem* parent, const char* text, vgr::TIcon icon, vgr::TIcon greyIcon,
                                   std::uint32_t value, vgr::TColor color, BOOLEAN position, BOOLEAN update,
                                   BOOLEAN redefined);
  // Sets the mark of every element.
  void MarkAll();
  // Empties the list (its elements freed) and appends the marked elements,
  // numbered, in pre-order.
  void Collect(vlist::CList& chosen);

 private:
  // The subordinates of parent; one instrument and what lies below it.
  BOOLEAN Walk(qk_vinst::CInstrument* parent, CPanelTreeElem* parentElem, DWORD depth);
  BOOLEAN WalkOne(qk_vinst::CInstrument* instrument, CPanelTreeElem* parentElem, DWORD depth);
  BOOLEAN CollectBelow(vcont::CTreeViewerTreeElem* parent, DWORD depth, DWORD& counter, vlist::CList& chosen);
};

// Frees the chosen-panel list's elements (not their documents).
void FreeChosenPanels(vlist::CList& chosen);

}  // namespace qkw_http
