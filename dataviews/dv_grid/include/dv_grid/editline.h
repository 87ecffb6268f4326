// The edit line of a table shown in a window of its own: the third row of
// the tool box, with a label naming the cursor cell and its type (or the
// size of what is being marked or dragged), the Cancel, OK and Function
// buttons and an edit box that shows the cursor cell as it would be typed.
// What is typed there is mirrored into the cell's in-place edit buffer;
// Enter, Tab, the arrows or OK store it into the cell as one undo step and
// move the cursor, Escape and Cancel put the cell back as it was.
//
// Ownership: the table view makes the edit line for its tool box and ends
// it with the box's other friends; the edit line owns its box, label and
// buttons (they end with it). Both only point at the table view.
// Threads: the GUI thread.
// Errors: an entry the table refuses stays in the box, still editing; a
// locked cell is never written (the warning "Zamknout" says so).
#pragma once

#include <cstdint>
#include <string>

#include "dv_grid/items.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vview.h"

namespace dv_grid {

class CTableView;
class CEditLine;

// The commands of the edit line's buttons, and the text the function list
// inserts at the caret.
inline constexpr std::uint32_t cmELineCancel = 2052;
inline constexpr std::uint32_t cmELineOK = 2053;
inline constexpr std::uint32_t cmELineAccept = 2099;
inline constexpr std::uint32_t cmELineFunction = 2105;
inline constexpr std::uint32_t cmELineInsert = 2106;
// Framework commands every part of the table window passes to the view.
inline constexpr std::uint32_t cmTakeOutDataView = 93;
inline constexpr std::uint32_t cmPutBackDataView = 595;
inline constexpr std::uint32_t cmShowStatusBar = 59;
inline constexpr std::uint32_t cmShowToolBox = 57;
bool IsPassedFrameworkCommand(std::uint32_t code);

// The state set of the edit box: editing started from the cell (a typed
// key), started in the edit line, the text to be cleared at the next key.
enum : std::uint32_t { esFromCell = 1u << 0, esInLine = 1u << 1, esClear = 1u << 2 };

class CEditLineBox final : public vcont::CEditBox {
 public:
  // rect in the edit line; up to 255 characters.
  void InitBox(const vcore::TRect& rect, CTableView* table, CEditLine* line);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The field (26), the selected text (27) and the list (13) in the cursor
  // cell's face; other kinds as the framework has them.
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  // The box's fonts take the face of a font name ("Arial" or "Arial
  // (EASTEUROPE)"); the size stays the box's own.
  void SetCellFont(const char* face);
  // Into the view's in-cell buffer, while editing.
  void PushText();
  CTableView* Table = nullptr;
  // The text last mirrored into the cell.
  std::string LastText;
  bool Editing = false;
  std::uint32_t StateSet = 0;
  // Where the view's EditRect lay at the last push.
  std::int32_t PushX = 0, PushY = 0;

 private:
  void ReleaseFont();
  CEditLine* line_ = nullptr;
  vgr::TGContext field_{}, selected_{}, list_{};
  vgr::HFONT font_ = nullptr;
  bool contexts_ = false;
};

class CEditLine final : public view::CNodeView {
 public:
  // rect: x, y and width; the height follows the font of context 12.
  void Init(const vcore::TRect& rect, CTableView* table);
  void Done() override;
  // The buttons' commands and the framework commands of the window.
  void ReceiveEvent(vcore::TEvent* event) override;
  // TRUE: editing starts (the cell is loaded); FALSE: it ends and the text
  // is stored.
  void SetSelect(bool on) override;
  void PaintView() override;

  // The label: the cursor cell (" A5  NUM"), or while the mouse marks an
  // area its size ("  3Řx2S").
  void UpdateAddressLabel();
  // held: the size stays through the line's repaints until the label is
  // made anew (UpdateAddressLabel), as a formula's pick shows it.
  void ShowAreaSize(std::int32_t cols, std::int32_t rows, bool held = false);
  // A width (kind 0) or height (kind 1) in pixels, in the table's units.
  void ShowColumnWidth(std::int32_t size, std::uint32_t kind);
  void ShowFrameSize(std::int32_t w, std::int32_t h);
  const std::string& Label() const { return label_; }

  // The box's text into the cursor cell as one undo step; FALSE (the text
  // stays, editing goes on) when the cell is locked or the entry refused.
  bool ConfirmEditLine(bool arrayEntry);
  // Keys, seen before the box edits with them; the event is stopped when
  // the edit line took it.
  void TakeKey(vcore::TEvent* event);
  // On a locked cursor cell: the warning, the editing ended, the event
  // stopped, TRUE.
  bool TakeLocked(vcore::TEvent* event);
  // Back to the table view (ending the editing).
  void Leave();
  // The text typed in the box, where it differs from the cell's, into the
  // cursor cell as ConfirmEditLine stores it but asking nothing (a stop
  // keeps it): a formula that does not compile becomes an erroneous
  // entry, as one stored after its question. TRUE when it was stored.
  bool KeepTyped();

  CEditLineBox* Box() { return box_; }
  vtool::CToolButton* Button(std::uint32_t command);
  // While the function list runs, selection changes are ignored.
  bool Busy = false;
  // The function list over the formula being edited (command 2105); its
  // texts (command 2106) go in at the caret. After Close the text is put
  // back as it was.
  void RunFunctionList();
  void InsertAtCaret(const char* text);

 private:
  void Cancel();
  // The cursor moves after a stored key (Enter by the view's rule).
  void MoveAfter(std::uint32_t key);
  void EnableButtons(bool on);
  void SetLabel(const std::string& text, bool paint);
  CTableView* table_ = nullptr;
  CEditLineBox* box_ = nullptr;
  vcont::CStaticText* text_ = nullptr;
  vtool::CToolButton* buttons_[3] = {};
  std::string label_;
  bool labelHeld_ = false;  // ShowAreaSize's held size: PaintView keeps it
  // The text the box showed when editing started.
  std::string loaded_;
  vgr::TGContext gc_{};
  // The length of the text the function list put in last.
  std::uint32_t inserted_ = 0;
  // The cursor cell as it was when editing started.
  gr_dta::TItem saved_{};
  bool hasSaved_ = false;
};

}  // namespace dv_grid
