// The border pane of the table dialogs (module sw_dlg): the line picker,
// the pane that applies the picked line to the sides of a cell or a block
// (gr_dta::TBorder2: top, bottom, left, right, inner vertical, inner
// horizontal), and its box "Rámeček".
//
// Every side the pane writes gets flag bit 0 (double) from the line and
// bits 6 and 7 cleared; its last four bytes stay as they were. The sample
// holds the working copy; the caller's record is written in SaveChanges.
// Ownership, threads and errors: sw_dlg.h; the pane refuses nothing.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_colors.h"

namespace sw_dlg {

// The side buttons of the pane: 2301 clears all six sides, the others put
// the picked line on the sides named.
enum : std::uint32_t {
  cmBorderNone = 2301,
  cmBorderOuter = 2302,
  cmBorderInner = 2303,
  cmBorderBottom = 2304,
  cmBorderTop = 2305,
  cmBorderInnerH = 2306,
  cmBorderLeft = 2307,
  cmBorderRight = 2308,
  cmBorderInnerV = 2309,
};

// The line picker: two columns of four lines; line = row + 4 x column.
class CLineStyles : public view::CNodeView {
 public:
  static constexpr std::int32_t kFrame = 2;
  static constexpr std::int32_t kColumns = 2, kRows = 4;
  CLineStyles();
  // Only the position is used; the size is the picker's own.
  void Init(const vcom::CRect& rect);
  void PaintView() override;
  void PaintViewSelect() override;
  // A left press selects the line under it; with the focus the arrows move.
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t GetLine() const { return static_cast<std::uint32_t>(row_ + kRows * column_); }
  bool IsDouble() const;
  std::int32_t GetThick() const;
  std::uint32_t GetLStyle() const;
  std::uint32_t GetColor() const { return color_; }
  void SetColor(std::uint32_t color) { color_ = color; }
  // Selects a cell (kept within the picker).
  void SetLine(std::int32_t column, std::int32_t row);

 private:
  void PaintFrame(std::uint32_t color);
  std::int32_t column_ = 1;
  std::int32_t row_ = 0;
  std::uint32_t color_ = 0;
};

class CBorderPane2 : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
            TBorder2* border, TUserColors* userColors, bool multi);
  void ReceiveEvent(vcore::TEvent* event) override;
  void ReInit() override;
  bool SaveChanges() override;
  CLineStyles* Picker = nullptr;
  vcolor::CColorBoxWin* Grid = nullptr;
  CSampleColor* Sample = nullptr;
  vcont::CIconButton* Sides[9] = {};  // in the order of the commands

 private:
  TBorder2* border_ = nullptr;
  TUserColors* user_ = nullptr;
};

// The older border pane: check boxes for the sides and twelve line
// buttons (2301 to 2312) that put their line on every ticked side, the
// colour grid for the ticked sides' colour, and "Žádné" (2320), which ticks
// every side and then clears them all. No dialog of the table builds it.
enum : std::uint32_t { cmBorderLines = 2301, cmBorderLinesLast = 2312, cmBorderNoSides = 2320 };
class CBorderPane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
            TBorder2* border, TUserColors* userColors, bool multi);
  void ReceiveEvent(vcore::TEvent* event) override;
  void ReInit() override;
  bool SaveChanges() override;
  vcont::CButtonGroup* Which = nullptr;  // bits 0 to 5: top, bottom, left, right, inner vertical, inner horizontal
  vcolor::CColorBoxWin* Grid = nullptr;
  CSampleColor* Sample = nullptr;

 private:
  TBorder2* border_ = nullptr;
  TUserColors* user_ = nullptr;
};

// A push button that shows a line sample (thickness lines in a colour
// and style; style 5 none); not used by the table's dialogs.
class CLineButton : public vcont::CButton {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t command, std::uint32_t style, std::uint32_t thickness,
            std::uint32_t color, bool flag);
  void PaintView() override;
  std::uint32_t Style = 0, Thickness = 0, Color = 0;
  bool Flag = false;
  static constexpr std::uint32_t kNoLine = 5;
};

class CBorderBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
            TBorder2* border, TUserColors* userColors, bool multi);
};
bool DoBorderBox(view::CNodeView* owner, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
                 TBorder2* border, TUserColors* userColors, bool multi);

}  // namespace sw_dlg
