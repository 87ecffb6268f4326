// The tree viewer: a scrolled tree of elements, each with an id, a text,
// two icons, a font and a text colour, which the user opens, closes and
// selects. CTreeViewer holds the elements and a pane (CTreeViewerPane) that
// paints the open rows and takes the mouse and the keys; CreatePane makes
// it, so that a subclass may give its own pane.
//
// The viewer reports to its receiver (Receiver, else the top-level view
// holding it) with events of kind 0x1000 whose Data is the viewer:
//   73  the selection moved (a press on a row, the arrow keys)
//   74  an element was confirmed (a double click, Enter); ConfirmedItem
//       names it while the command is told
//   93  a row was pressed with the right button (it is selected first)
//   75  an edit of an element's text is asked for: a press on the text of
//       the element that was already selected and focused, with no second
//       press (a double click) within kEditRequestDelay milliseconds and no
//       drag or key meanwhile; EditRequestedItem names it while it is told
// Keys it does not use (Tab among them) go on to the viewer's owner.
//
// The focus: the element the user's presses and keys last reached, framed
// with dots. It follows the selection, except while the receiver is told
// of the user's move (73): a SelectItem of the receiver's own then moves
// only the selection (a receiver whose elements stand in for their parent
// selects the parent), and the focus stays where the user put it. The keys
// go on from the focus, and Enter confirms it.
//
// Dragging an element: a left press on an element with tfDraggable and a
// move of kDragStart pixels with the button held start a drag. While it
// lasts every move calls SetDragMouseCursor (with Ctrl held: a copy) and
// DistributeDragAndDrop (drop FALSE), the release calls
// DistributeDragAndDrop with drop TRUE, and the cursor goes back to the
// arrow. A subclass that wants its own drag events sends itself events of
// kind evDragDrop with Info ddTreeItem; the viewer hands them to
// ReactToDragAndDrop.
//
// Rows: an element's row is ItemHeight high (SetHeight; 0 or -1: the font's
// line height + 2) and indented by the level's indent; a branch shows a
// box with "+" (closed) or "-" (open) before its icons, and with the line
// option the rows are joined by dotted lines. Colours come from the
// viewer's contexts (kind 13 for the rows, 27 for the selected row) unless
// the parameters name their own line colours.
//
// Ownership: the viewer owns its elements (made by Append and Insert,
// deleted by Delete, DeleteTree and the viewer's end) and its pane; an
// element's icons and font are not owned. Threads: the GUI thread.
// Errors: operations given a null element do nothing and answer null or
// FALSE.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/vcont.h"

namespace vcont {

// The viewer's commands to its receiver (kind 0x1000, Data the viewer).
enum : std::uint32_t {
  tcSelectionMoved = ncSelectionMoved,          // 73
  tcSelectionConfirmed = ncSelectionConfirmed,  // 74
  tcContextClick = 93,
  tcEditRequest = 75,
};
// How long a press on the current element's text waits for a second press
// before it asks for an edit.
inline constexpr std::uint32_t kEditRequestDelay = 500;

// The viewer's parameters: a block of words filled by FillParameters and
// taken by SetParameters.
struct TTreeParameters {
  static constexpr std::size_t kCount = 16;
  std::uint32_t Words[kCount] = {};
};
// Indexes into TTreeParameters::Words.
enum : std::size_t {
  tpOptions = 0,     // tpo... bits
  tpOptions2 = 1,    // kept for the users' own settings
  tpIndent = 2,      // pixels from one level to the next
  tpButtonSize = 3,  // side of the open/close box (odd)
  tpTextGap = 4,     // between the box, the icons and the text
  tpLineColour = 14,    // the dotted lines (with tpoOwnLineColours)
  tpButtonColour = 15,  // the open/close box (with tpoOwnLineColours)
};
// Bits of the first word.
enum : std::uint32_t {
  tpoLines = 1u << 0,           // dotted lines join the rows of a level
  tpoButtons = 1u << 1,         // branches show the open/close box
  tpoOwnLineColours = 1u << 6,  // lines and boxes in the colours of words 14 and 15
};

// The viewer's own drag events (kind evDragDrop, Info this sub-kind).
inline constexpr std::uint32_t ddTreeItem = 200;
// The cursors of a drag: a move, and a copy (Ctrl held).
inline constexpr std::uint32_t kDragMoveCursor = vgr::smSizeAll;
inline constexpr std::uint32_t kDragCopyCursor = vgr::smHand;
// Pixels the mouse moves with the button held before a drag starts.
inline constexpr std::int32_t kDragStart = 4;

// Bits of an element's Flags that the viewer gives meaning to; the other
// bits are the users' own.
enum : std::uint32_t {
  tfDisabled = 1u << 3,   // the text is painted grey
  tfDraggable = 1u << 8,  // a press and a move drag the element
  tfMarked = 1u << 9,     // marked as a target of a drag (set by the users)
  tfOwnItem = 1u << 11,   // made by a subclass's own creation operation
};

class CTreeViewer;

// Where PaintContent paints an element's texts: from X in the row of
// height H at Y (the pane's coordinates), selected or not, with the focus
// frame when focused.
struct TItemPaint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t H = 0;
  bool Selected = false;
  bool Focused = false;
};
// One piece of an element's painted text and the font it is painted in
// (null: the viewer's font).
struct TTextPiece {
  const std::string* Text;
  vgr::HFONT Font;
};

// One element of the tree.
class CTreeViewerTreeElem {
 public:
  virtual ~CTreeViewerTreeElem();

  // Measures the element again: Width (indent, box, icons, text) and
  // Height (the viewer's row height) for its present text, icons and font.
  virtual void CountDimension();
  // Paints the element's text after the pane has painted its lines, box
  // and icon: the selection's colours, the element's colour (grey when
  // tfDisabled), its font.
  virtual void PaintContent(const TItemPaint& at);
  // Paints pieces of text one after another from at.X, as PaintContent
  // paints the element's text (for subclasses that paint more than it).
  void PaintTexts(const TItemPaint& at, const TTextPiece* pieces, std::size_t count);
  // The width the element's icon takes before its text (0 without one).
  std::int32_t IconWidth() const;

  std::uint32_t Id = 0;
  std::string Text;                // CP1250
  vgr::TIcon Icon = nullptr;       // not owned
  vgr::TIcon SecondIcon = nullptr; // shown while the element is open (when set)
  vgr::HFONT Font = nullptr;       // null: the viewer's font
  vgr::TColor TextColor = kDefaultTextColor;
  std::uint32_t Flags = 0;         // the users' own bits
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  static constexpr vgr::TColor kDefaultTextColor = 0xFFFFFFFF;  // the context's

  bool Expanded() const { return expanded_; }
  CTreeViewerTreeElem* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<CTreeViewerTreeElem>>& Children() const { return children_; }
  // 0 at the top level.
  std::int32_t Level() const;
  CTreeViewer* Viewer() const { return viewer_; }

 private:
  friend class CTreeViewer;
  CTreeViewer* viewer_ = nullptr;
  CTreeViewerTreeElem* parent_ = nullptr;
  std::vector<std::unique_ptr<CTreeViewerTreeElem>> children_;
  bool expanded_ = false;
};

// The scrolled rows of the open elements.
class CTreeViewerPane : public CControl {
 public:
  void Init(const TRect& rect, CTreeViewer* viewer);
  ~CTreeViewerPane() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;

  // Where an element lies (the viewer's coordinates): erRow its whole row,
  // erLabel its icons and text. FALSE (and an empty rectangle) when it is
  // not in a shown row.
  enum : std::uint32_t { erRow = 0, erLabel = 1 };
  virtual qk::BOOL GetElementRect(CTreeViewerTreeElem* elem, std::uint32_t flag, TRect& rect);
  // The shown row of the element (from 0, counted from the first element),
  // -1 when a closed branch hides it.
  std::int32_t RowOf(CTreeViewerTreeElem* elem) const;
  // The element of a row, null when none.
  CTreeViewerTreeElem* ElementAt(std::int32_t row) const;
  std::int32_t RowCount() const;
  std::int32_t Top() const { return top_; }
  // Brings the row into view.
  void ShowRow(std::int32_t row);
  // Keeps the first shown row within the rows.
  void ClampTop();
  CTreeViewer* Viewer = nullptr;

 private:
  void PaintRow(CTreeViewerTreeElem* elem, std::int32_t y, std::int32_t h);
  std::int32_t top_ = 0;
};

class CTreeViewer : public view::CNodeView {
 public:
  CTreeViewer();
  ~CTreeViewer() override;

  void Init(const TRect& rect);
  void Done() override;
  void NewRect(const TRect& rect) override;
  void PaintView() override;
  void Select() override;
  // Makes the pane when there is none and lays it inside the frame.
  virtual void CreatePane();

  // Row height (0 or -1: the font's line height + 2); every element is
  // measured again.
  void SetHeight(std::int32_t height);
  std::int32_t ItemHeight();
  void FillParameters(TTreeParameters& params) const { params = params_; }
  void SetParameters(const TTreeParameters& params);

  // A new element at the end of the parent's children (the top level for a
  // null parent), open when expanded; repainted when update.
  CTreeViewerTreeElem* Append(CTreeViewerTreeElem* parent, const char* text, vgr::TIcon icon,
                              vgr::TIcon secondIcon, vgr::HFONT font, vgr::TColor textColor, bool expanded,
                              bool update);
  // A new element before another child of the parent (at the end when
  // before is null or not the parent's child).
  CTreeViewerTreeElem* Insert(CTreeViewerTreeElem* parent, CTreeViewerTreeElem* before, const char* text,
                              vgr::TIcon icon, vgr::TIcon secondIcon, vgr::HFONT font, vgr::TColor textColor,
                              bool update);
  // A new element among the parent's children in the order of their texts
  // (the locale's comparison without regard to case, vsort::CompareTexts):
  // before the first child whose text sorts after its own, so that equal
  // texts keep the order they came in.
  CTreeViewerTreeElem* InsertSorted(CTreeViewerTreeElem* parent, const char* text, vgr::TIcon icon,
                                    vgr::TIcon secondIcon, vgr::HFONT font, vgr::TColor textColor, bool update);
  // Makes an element of the subclass's kind for Append and Insert.
  virtual std::unique_ptr<CTreeViewerTreeElem> NewElement();
  // Deletes an element with its subtree. A selection inside it moves to
  // the element's next sibling, else its previous one, else its parent
  // when selectNeighbour, else there is none.
  void Delete(CTreeViewerTreeElem* elem, bool selectNeighbour, bool update);
  // Moves an element with its subtree below another parent (the top level
  // for a null one), before a child of it (at the end when before is null
  // or not the parent's child). FALSE, and nothing moves, for an element
  // of another viewer or a parent inside the element's own subtree.
  bool Move(CTreeViewerTreeElem* elem, CTreeViewerTreeElem* parent, CTreeViewerTreeElem* before, bool update);
  void DeleteTree(bool update);
  // Opens (closes) an element, with wholeTree every branch below it too.
  void Expand(CTreeViewerTreeElem* elem, bool wholeTree, bool update);
  void Collapse(CTreeViewerTreeElem* elem, bool wholeTree, bool update);

  void SetText(CTreeViewerTreeElem* elem, const char* text);
  void SetTextColor(CTreeViewerTreeElem* elem, vgr::TColor color);
  void SetFont(CTreeViewerTreeElem* elem, vgr::HFONT font);
  void SetIcons(CTreeViewerTreeElem* elem, vgr::TIcon icon, vgr::TIcon secondIcon);
  // Repaints the element's row now (nothing when it is not shown).
  void PaintElement(CTreeViewerTreeElem* elem);
  // Told after the elements changed: measures them, keeps the scroll within
  // the rows and repaints.
  void TreeUpdated();

  // The first element of the id, depth first; null when none.
  CTreeViewerTreeElem* GetElementOfId(std::uint32_t id);
  CTreeViewerTreeElem* GetSelectedItem() const { return selected_; }
  // Selects an element (null: none), opening its parents and bringing it
  // into view; with notify the receiver gets command 73.
  void SelectItem(CTreeViewerTreeElem* elem, bool notify = false);
  // The element the user's presses and keys last reached (see above); the
  // selection when the focus went with its element.
  CTreeViewerTreeElem* GetFocusedItem() const { return focused_ != nullptr ? focused_ : selected_; }
  // The element that command 74 confirms, while the receiver is told of
  // it: the element double-clicked, or the focus at Enter, even when the
  // selection moved elsewhere meanwhile. Null at any other time.
  CTreeViewerTreeElem* ConfirmedItem() const { return confirmed_; }
  // The element that command 75 asks to edit, while the receiver is told
  // of it; null at any other time.
  CTreeViewerTreeElem* EditRequestedItem() const { return editRequested_; }
  // Depth first: the first element, then each element's children before
  // its next sibling; null after the last.
  CTreeViewerTreeElem* GetFirst() const;
  CTreeViewerTreeElem* GetNext(CTreeViewerTreeElem* elem) const;
  const std::vector<std::unique_ptr<CTreeViewerTreeElem>>& Roots() const { return roots_; }

  // Sends a command of the viewer (kind 0x1000, Data this) to the receiver.
  void Report(std::uint32_t command);

  // The element at a point of the viewer (null: none) and an element's
  // rectangle in the viewer's coordinates (CTreeViewerPane::erRow or
  // erLabel; FALSE when it is not in a shown row).
  CTreeViewerTreeElem* ElementAtPoint(std::int32_t x, std::int32_t y);
  bool GetItemRect(CTreeViewerTreeElem* elem, std::uint32_t flag, TRect& rect);
  // Opens or closes one element (update: repaint).
  void SetExpanded(CTreeViewerTreeElem* elem, bool expanded, bool update);

  // The drag: the element dragged (null while none), and whether Ctrl was
  // held at the drag's last move or its drop.
  CTreeViewerTreeElem* DraggedItem() const { return dragged_; }
  bool DragCopy() const { return dragCopy_; }
  // Shows the drag's cursor: kDragCopyCursor for a copy, else
  // kDragMoveCursor.
  virtual void SetDragMouseCursor(bool copy);
  // Called at every move of the drag and at its drop, at a point of the
  // viewer; the viewer itself does nothing.
  virtual void DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop);
  // Answers an event of kind evDragDrop, Info ddTreeItem that the viewer
  // got; TRUE consumes it. The viewer itself takes none.
  virtual bool ReactToDragAndDrop(vcore::TEvent* event);
  void ReceiveEvent(vcore::TEvent* event) override;

  view::CEventHandler* Receiver = nullptr;
  CTreeViewerPane* Pane = nullptr;
  static constexpr std::int32_t kFrame = 2;

 private:
  CTreeViewerTreeElem* Adopt(CTreeViewerTreeElem* parent, std::size_t at, const char* text, vgr::TIcon icon,
                             vgr::TIcon secondIcon, vgr::HFONT font, vgr::TColor textColor, bool expanded,
                             bool update);
  void SetOpen(CTreeViewerTreeElem* elem, bool open, bool wholeTree);
  void Changed(CTreeViewerTreeElem* elem);
  // The user reached an element: it is selected (with 73) when it is not
  // the selection, else it only takes the focus.
  void UserReached(CTreeViewerTreeElem* elem);
  // Command 74 for an element.
  void Confirm(CTreeViewerTreeElem* elem);
  // The edit request of a press: armed, given up, and told when its delay
  // has passed.
  void ArmEditRequest(CTreeViewerTreeElem* elem);
  void CancelEditRequest() { editPending_ = nullptr; }
  void TellEditRequest();
  friend class CTreeViewerPane;
  // The drag's steps, from the pane's mouse events (viewer coordinates).
  void DragPressed(CTreeViewerTreeElem* elem, std::int32_t x, std::int32_t y);
  bool DragMoved(std::int32_t x, std::int32_t y, bool ctrl);
  bool DragReleased(std::int32_t x, std::int32_t y, bool ctrl);
  std::vector<std::unique_ptr<CTreeViewerTreeElem>> roots_;
  CTreeViewerTreeElem* selected_ = nullptr;
  CTreeViewerTreeElem* focused_ = nullptr;
  CTreeViewerTreeElem* confirmed_ = nullptr;  // while 74 is told
  CTreeViewerTreeElem* editPending_ = nullptr;    // a press waiting for its delay
  CTreeViewerTreeElem* editRequested_ = nullptr;  // while 75 is told
  bool tellingMove_ = false;                  // while 73 is told
  CTreeViewerTreeElem* pressed_ = nullptr;  // a draggable element pressed
  CTreeViewerTreeElem* dragged_ = nullptr;
  std::int32_t pressX_ = 0, pressY_ = 0;
  bool dragCopy_ = false;
  TTreeParameters params_;
  std::int32_t height_ = 0;
};

}  // namespace vcont
