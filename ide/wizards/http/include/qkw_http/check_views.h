// The two controls with check marks that the HTTP wizard's pages use: a
// list box with a check box on every line (page 5's instruments) and the
// check box painted before an element of a tree viewer (page 3's
// instruments), with the tree pane that toggles it.
//
// The list counts its lines from 1 in the framework's names
// (SetSelectionStatus, GetSelectionStatus, DisableIndex), GetLastIndex
// gives the last line's number. A press on a line's check box, or the
// space bar on the selected line, toggles the line's mark unless the line
// is disabled. The tree's mark is bit kTreeMarked of an element's Flags;
// an element tells through ShowsCheckMark whether it paints and takes a
// mark.
//
// Ownership: the list box owns its pane (the framework's rule); the tree
// pane is the viewer's. Threads: the GUI thread. Errors: numbers outside
// the lines are ignored (a mark reads FALSE).
#pragma once

#include <cstdint>
#include <vector>

#include "views/vcont.h"
#include "views/vtreeview.h"

namespace qkw_http {

// The side of a painted check box and the room it takes before a text.
inline constexpr std::int32_t kCheckBoxSide = 11;
inline constexpr std::int32_t kCheckBoxRoom = kCheckBoxSide + 4;

// The rectangle scaled to the display (as utilkit's rectangles scale).
vcore::TRect ScaledToDisplay(const vcore::TRect& rect);

// A check box at (x, y), ticked when checked, greyed when disabled.
void PaintCheckBox(std::int32_t x, std::int32_t y, bool checked, bool disabled);

class CCheckListPane : public vcont::CListPane {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Marks by line (from 0), kept as long as the items.
  std::vector<bool> Marks;
  void Toggle(std::int32_t index);
};

class CCheckListBox : public vcont::CListBox {
 public:
  void CreateListBox() override;
  std::int32_t AddString(const char* text);
  void DeleteAll();
  // Line numbers from 1.
  void SetSelectionStatus(std::int32_t index, bool checked);
  bool GetSelectionStatus(std::int32_t index) const;
  void DisableIndex(std::int32_t index);
  std::int32_t GetLastIndex() const;
  // Repaints after the lines changed.
  void ListUpdated();
  CCheckListPane* CheckPane() const;
};

// The flags bit of a marked tree element.
inline constexpr std::uint32_t kTreeMarked = 1u << 2;

// A tree element that may show a check box before its icon and text.
class CCheckTreeElem : public vcont::CTreeViewerTreeElem {
 public:
  void CountDimension() override;
  void PaintContent(const vcont::TItemPaint& at) override;
  // Paints the element's check box at (x, y).
  virtual void PaintTag(std::int32_t x, std::int32_t y);
  // Whether the element paints a check box and takes a mark.
  virtual bool ShowsCheckMark() const { return true; }
  bool Marked() const { return (Flags & kTreeMarked) != 0; }
};

// The tree pane that toggles an element's mark on a press on its check
// box (the box lies just before the element's label).
class CCheckTreePane : public vcont::CTreeViewerPane {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
};

}  // namespace qkw_http
