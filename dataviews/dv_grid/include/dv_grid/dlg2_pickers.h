// The one-click pickers of the table's tool box (module sw_dlg2): the
// colour button with its panel of 16 fixed colours above the document's 16
// user colours, the border button with its panel of the 16 border presets,
// the entry functions that run a panel, and the module's run-once start.
//
// A panel is chosen from with one click (or the arrows and Enter): the
// choice sends cmPanelChoice (kind 0x1000, the value in the event's Info)
// to the panel's receiver and ends the panel's run with 4; a press outside
// the panel or Escape ends it with 5. A user colour edited in the colour
// panel (a right click) is written to the document's user-colour record at
// once, whatever the run ends with.
//
// Ownership: the entry functions make and free their panel; the border
// button owns the icons it made (NewIcon) and gives them back. Threads:
// GUI thread only. Errors: none; indexes outside a panel are ignored.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_colors.h"
#include "views/vtool.h"
#include "views/vviewctl.h"

namespace sw_dlg2 {

using sw_dlg::TUserColors;

// The command a panel's choice sends to its receiver.
inline constexpr std::uint32_t cmPanelChoice = 2180;
// The event that sets a user colour of an open colour panel: kind 0x4000,
// code 87, the colour in Y (its third word) and the index 0 to 15 in Info.
inline constexpr std::uint32_t kSetUserColorKind = 0x4000;
inline constexpr std::uint32_t cmSetUserColor = 87;
// The panels' stock cursor while they run.
inline constexpr std::uint32_t kPanelMouse = 5;

inline constexpr std::int32_t kColorColumns = 16, kColorRows = 2;
inline constexpr std::int32_t kBorderColumns = 4, kBorderRows = 4;
inline constexpr std::uint32_t kBorderCount = 16;
inline constexpr vgr::TColor kButtonGrey = vgr::MakeRGB(191, 191, 191);
inline constexpr std::uint32_t kInitialBorder = 11;
// The colours of row 0, by column.
extern const vgr::TColor kFixedColors[kColorColumns];
// The icons of border index 0 to 15 (normal, disabled).
vgr::TIcon BorderIcon(std::uint32_t index, bool disabled);

// The colour button: a bar in the colour under its icon once SetColor has
// been called; its panel is the colour panel.
class CToolColorPopUpButton : public vtool::CToolPopUpButton {
 public:
  void SetColor(vgr::TColor color);
  // TRUE when a colour was set; the colour in *color.
  bool GetColor(vgr::TColor* color) const;
  void PaintView() override;
  void PaintViewBar();
  std::uint32_t Value() const override { return color_; }
  bool RunPanel(view::CNodeView* owner, const vcore::TRect& place) override;
  // The document's 16 user colours the panel shows and edits (may be
  // null); an edit is written back whether a colour is picked or not.
  std::uint32_t* UserColors = nullptr;

 private:
  vgr::TColor color_ = kButtonGrey;
  bool set_ = false;
};

// The border button: the icon of its border index; its panel the border panel.
class CToolBorderPopUpButton : public vtool::CToolPopUpButton {
 public:
  CToolBorderPopUpButton() = default;
  ~CToolBorderPopUpButton() override;
  CToolBorderPopUpButton(const CToolBorderPopUpButton&) = delete;
  CToolBorderPopUpButton& operator=(const CToolBorderPopUpButton&) = delete;
  // Stores the index; 0 to 15 also show its icons (another keeps the icon).
  void SetBorder(std::uint32_t index);
  bool GetBorder(std::uint32_t* index) const;
  // Shows an icon and its disabled form: a resource icon is made into an
  // icon the button owns, a made icon is used as it is; without a disabled
  // icon one is made grey from a resource icon.
  void NewIcon(vgr::TIcon icon, vgr::TIcon disabled);
  std::uint32_t Value() const override { return index_; }
  bool RunPanel(view::CNodeView* owner, const vcore::TRect& place) override;

 private:
  void Release() override;
  std::uint32_t index_ = kInitialBorder;
  bool ownsIcon_ = false, ownsGrey_ = false;
};

// What both panels share: the run (the mouse captured, the panels'
// cursor, 5 after a cancel) and the keys that end it.
class COneClickPanel : public vcont::CViewControl {
 public:
  std::uint32_t Exec() override;

 protected:
  virtual void Choose() = 0;
  // A press outside or Escape: the run ends with 5.
  void Cancel();
  // Escape cancels, Enter chooses: TRUE when the key was one of them.
  bool EndKey(vcore::TEvent* event);
  bool cancelled_ = false;
};

// The colour panel: 16 columns of 12 x 16 pixels, row 0 the fixed colours
// and row 1 the user colours.
class COneClickColorBox : public COneClickPanel {
 public:
  void Init(const vcom::CRect& rect, TUserColors* userColors);
  vgr::TColor GetColor() const { return GetColorCell(column_, row_); }
  // White outside the grid.
  vgr::TColor GetColorCell(std::int32_t column, std::int32_t row) const;
  // Only the user colours (row 1); all 16 are then written to the record.
  void SetColorCell(std::int32_t column, std::int32_t row, vgr::TColor color);
  void GetSelColorCell(std::int32_t& column, std::int32_t& row) const;
  void SetSelColorCell(std::int32_t column, std::int32_t row);
  void PaintView() override;
  void PaintViewSelect() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  static constexpr std::int32_t kWidth = 196, kHeight = 36;
  static constexpr std::int32_t kCellW = 12, kCellH = 16, kMargin = 2;

 private:
  void Choose() override;
  std::int32_t column_ = 0, row_ = 0;
  vgr::TColor cells_[kColorRows][kColorColumns] = {};
  TUserColors* user_ = nullptr;
};

// The border panel: 4 x 4 cells of 24 pixels with the presets' icons.
class COneClickBorderBox : public COneClickPanel {
 public:
  void Init(const vcom::CRect& rect);
  std::uint32_t GetBorder() const { return static_cast<std::uint32_t>(row_ * kBorderColumns + column_); }
  void PaintIcon(std::int32_t row, std::int32_t column);
  void PaintView() override;
  void PaintViewSelect() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  static constexpr std::int32_t kCellMargin = 2, kCell = 2 * kCellMargin + 20;
  static constexpr std::int32_t kSide = kBorderColumns * kCell + 4;

 private:
  using view::CView::Select;
  void Select(std::int32_t column, std::int32_t row);
  void Choose() override;
  std::int32_t column_ = 0, row_ = 0;
};

// Build the panel at the rectangle's place, make the owner its receiver,
// run it with the owner's RunModal (context: the placement mode) and on 4
// store the chosen value; the panel's result.
std::uint32_t DoOneClickColorBox(view::CNodeView* owner, std::uint32_t context, const vcom::CRect& rect,
                                 TUserColors* userColors, vgr::TColor* color);
std::uint32_t DoOneClickBorderBox(view::CNodeView* owner, std::uint32_t context, const vcom::CRect& rect,
                                  std::uint32_t* index);

// Starts the framework and the table modules once (later calls do nothing).
void Init_();

}  // namespace sw_dlg2
