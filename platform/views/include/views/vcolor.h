// The colour choice: a pop-up that edits a colour, the colour box control
// that opens it, and the colour grid (CColorBoxWin) of 16 x 2 cells of a
// table of 32 colours.
//
// With a display it is Qt's colour dialog; headless it takes the next
// answer of the dialog script (vdlg::ScriptedAnswer): "#RRGGBB" (hex) or
// "cancel". Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "views/vcont.h"
#include "views/vgr.h"

namespace vcolor {

// Opens the choice at a screen position on a colour: cmOK (4) with the
// colour changed to the one taken; cmCancel (5), the colour untouched, when
// cancelled, when no answer is left or when the answer is no colour.
std::uint32_t DoColorBoxPopUp(std::int32_t x, std::int32_t y, vgr::TColor& color);

// The colour dialog on a colour, centred on the screen: as DoColorBoxPopUp.
std::uint32_t DoColors(vgr::TColor& color);

// A colour from its "#RRGGBB" text; FALSE for anything else.
bool ParseColorText(const char* text, vgr::TColor& color);

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

// A control showing a colour in a sunken frame. A press (or Space) opens
// the colour choice under it; a colour taken there becomes the box's and
// sends ncColorChosen (85).
class CColorBox : public vcont::CControl {
 public:
  void Init(const vcore::TRect& rect, vgr::TColor color);
  void PaintView() override;
  vgr::TColor Color() const { return color_; }
  // Sets the colour (no notification).
  void SetColor(vgr::TColor color);

 protected:
  void Pressed() override;

 private:
  vgr::TColor color_ = 0;
};

// The colour grid: 16 columns and 2 rows of colour cells, the colour of
// column c, row r being entry 2c + r of Colors. Cell (c, r) lies at
// (12c + 2, 16r + 2), 11 x 15 pixels; the selected cell (SelColumn,
// SelRow; -1 when none) has a frame of 9 x 13 pixels inside it.
// A left press selects the cell under it; the arrow keys move the
// selection (the first cell when none is selected); with option bit 1
// (ofColorGridConfirms) Enter and a double click send command 4 to the
// receiver (kind 0x2000). Every change of the selection sends
// ncColorChosen (85). Made on an empty rectangle it takes its natural size
// (kGridWidth x kGridHeight). Made with Init flag 0 its second row holds
// the user's colours: a right press on one of them opens the colour dialog
// (DoColors) on it, and a colour taken there becomes the cell's, is
// selected and sends ncColorChosen; a right press on the first row beeps.
class CColorBoxWin : public vcont::CControl {
 public:
  static constexpr std::int32_t kColumns = 16;
  static constexpr std::int32_t kRows = 2;
  static constexpr std::int32_t kCellPitchX = 12;
  static constexpr std::int32_t kCellPitchY = 16;
  static constexpr std::int32_t kCellWidth = 11;
  static constexpr std::int32_t kCellHeight = 15;
  static constexpr std::int32_t kMargin = 2;
  static constexpr std::int32_t kGridWidth = kColumns * kCellPitchX + 2 * kMargin - 1;
  static constexpr std::int32_t kGridHeight = kRows * kCellPitchY + 2 * kMargin - 1;
  static constexpr std::uint32_t kNoColor = 0xFFFFFFFF;
  static constexpr std::uint32_t ofColorGridConfirms = 1u << 1;

  CColorBoxWin();
  // flag: nonzero: no user row (the selection starts empty either way).
  void Init(const vcore::TRect& rect, std::uint32_t flag);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The selected cell's colour; kNoColor when none is selected.
  virtual vgr::TColor GetSelColor();
  // Selects the first cell of the colour; a colour the table does not hold
  // (and kNoColor) clears the selection. Repaints.
  virtual void SetColorSelect(vgr::TColor color);
  // The colour of a cell; kNoColor outside the grid.
  virtual vgr::TColor GetColorCell(std::int32_t column, std::int32_t row);
  // Sets the colour of a cell and repaints; nothing outside the grid.
  virtual void SetColorCell(std::int32_t column, std::int32_t row, vgr::TColor color);
  bool UserRow() const { return userRow_; }
  // The cell under a point of the view; false when none.
  static bool CellAt(std::int32_t x, std::int32_t y, std::int32_t& column, std::int32_t& row);

  vgr::TColor Colors[kColumns * kRows];
  std::int32_t SelColumn = -1;
  std::int32_t SelRow = -1;

 protected:
  // Selects a cell (-1, -1: none), repaints and sends ncColorChosen.
  void SelectCell(std::int32_t column, std::int32_t row);
  // Fills every cell with its colour (GetColorCell) on solid paper, from a
  // copy of the context given, which is current again afterwards.
  void PaintCells(vgr::TGContext* gc);

 private:
  bool userRow_ = false;
};

// The pattern grid: the framework's stock patterns 0 to 10 in one row of
// cells of kCell x kCell pixels (kPitch apart), painted in black on white;
// the selected one framed. A left press or Left and Right select a
// pattern and send ncPatternChosen (86) whose Y holds pattern rows 0 to 3
// and Info rows 4 to 7 (row 0 in the low byte). Made on an empty rectangle
// it takes its natural size.
class CPatternBox : public vcont::CControl {
 public:
  static constexpr std::int32_t kCount = vgr::spStockPatternCount;
  static constexpr std::int32_t kCell = 20;
  static constexpr std::int32_t kPitch = 23;
  static constexpr std::int32_t kMargin = 2;
  static constexpr std::int32_t kWidth = kCount * kPitch + 2 * kMargin - (kPitch - kCell);
  static constexpr std::int32_t kHeight = kCell + 2 * kMargin;
  void Init(const vcore::TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The selected stock pattern, -1 when none; Select... selects one (no
  // notification; -1 or a bad number: none).
  std::int32_t Selected() const { return sel_; }
  void SelectPattern(std::int32_t number);
  // Selects the stock pattern equal to the bytes (none when no stock one is).
  void SetPatternSelect(const vgr::TPattern& pattern);
  // The pattern of an event of ncPatternChosen, and the two words it is sent in.
  static vgr::TPattern EventPattern(const vcore::TEvent& event);
  static void PackPattern(const vgr::TPattern& pattern, std::int32_t& low, std::uint32_t& high);

 private:
  void Choose(std::int32_t number);
  std::int32_t sel_ = -1;
};

// The framework's table of the grid's 32 colours (0x00BBGGRR), entry 2c + r
// for column c, row r.
extern const vgr::TColor ColorGridTable[CColorBoxWin::kColumns * CColorBoxWin::kRows];

}  // namespace vcolor
