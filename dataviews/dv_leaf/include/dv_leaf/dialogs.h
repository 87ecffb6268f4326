// The sheet DataView's two dialogs.
//
// "Nastavení efektu buněk" (CCellEffectDialog) sets the grid lines, the
// cell effect and the sheet's line, paper and shadow colours: a combo box
// chooses which colour the colour box shows and edits, and a sample shows
// the choice live. "Seznam sloupců" (CColumnListDialog) edits, on working
// items, the visibility, width mode and user width, alignment, font and
// colour of the shown table's columns. Both are windows run modally over
// the sheet (CSheetDataView commands 1021 and 1022): OK ends with
// vcore::cmOK (4), Cancel and the window's close box with vcore::cmCancel
// (5); only Apply, called by the caller after OK, writes into the sheet.
// Places are given in 1/96 inch and scaled to the display.
//
// Ownership: a dialog holds its controls and its working items; it points
// at the sheet (and its table), which outlive it. Fonts chosen in the
// column list are kept by the sheet (KeepColumnFont). Threads: GUI thread.
// Errors: none; a table without columns gives an empty list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_leaf/sheet.h"
#include "dv_leaf/tables.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace dv_leaf {

// The cell-effect dialog's sample: 3 x 3 cells in the sample's colours,
// with the grid lines (flat) or each cell's frame (raised, sunken).
class CCellEffectSample : public view::CView {
 public:
  void Init(const vcore::TRect& rect, const vgr::TGContext& gc, DWORD drawFlags, DWORD effect);
  void PaintView() override;
  vgr::TGContext Look;  // a copy of the sheet's context
  bool HorizontalLines = false;
  bool VerticalLines = false;
  DWORD Effect = ceFlat;
};

// The colours the combo box of the cell-effect dialog names, in its order.
enum TColourKind : std::int32_t { ckLine = 0, ckPaper = 1, ckTopShadow = 2, ckBottomShadow = 3 };

class CCellEffectDialog : public vwin::CWindow {
 public:
  // The window centred on the screen, its controls showing the sheet's look.
  void Init(CSheetDataView* sheet);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The choices into the sheet (after OK).
  void Apply();
  // The sample's colour of a kind.
  vgr::TColor& SampleColour(std::int32_t kind);

  view::CDBNodeView Body;
  vcont::CButtonGroup LinesGroup;
  vcont::CCheckBox Vertical, Horizontal;
  vcont::CButtonGroup EffectGroup;
  vcont::CRadioButton Flat, Raised, Sunken;
  vcont::CComboBox ColourKind;
  vcolor::CColorBox Colour;
  vcont::CButtonGroup SampleGroup;  // "Ukázka" around the sample
  CCellEffectSample Sample;
  vcont::CButton Ok, Cancel;

 private:
  DWORD ChosenEffect() const;
  void EffectChosen();
  CSheetDataView* sheet_ = nullptr;
};

// One column's working item.
struct TColumnItem {
  std::string title;
  std::int32_t userWidth = 0;
  DWORD widthMode = wmStandard;
  DWORD stateFlags = 0;
  DWORD textJustify = 0;
  vgr::HFONT font = nullptr;
  DWORD colour = kDefaultColour;
};

// The user width: digits only, up to four.
class CUserWidthBox : public vcont::CEditBox {
 protected:
  bool Accepts(char c, std::uint32_t at) override;
};

class CColumnListDialog : public vwin::CWindow {
 public:
  // The window centred on the screen over the shown table's columns (none
  // without a shown table).
  void Init(CSheetDataView* sheet);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The items back into the columns in list order (after OK); titles stay.
  void Apply();

  std::vector<TColumnItem> Items;
  std::size_t Current = 0;

  view::CDBNodeView Body;
  vcont::CListBox Columns;
  vcont::CCheckBox Show;
  vcont::CButtonGroup WidthGroup;
  // "Standardní", "Přizpůsobit", "Maximální", "Vlastní": width modes 0, 1, 3, 4.
  vcont::CRadioButton Widths[4];
  CUserWidthBox UserWidth;
  vcont::CButtonGroup AlignGroup;
  vcont::CRadioButton Left, Center, Right;
  vcont::CButton Ok, Cancel, FontButton;
  vcont::CCheckBox Normal;

 private:
  void ShowItem(std::size_t index);
  void SetShown(std::size_t index, bool on);
  void FillList();
  void WidthModeShown(DWORD mode);
  void AskFont();
  CSheetDataView* sheet_ = nullptr;
  bool loading_ = false;
};

// The width modes of the width radios, in their order.
inline constexpr DWORD kWidthRadioModes[4] = {wmStandard, wmOptimal, wmMaximal, wmUser};

}  // namespace dv_leaf
