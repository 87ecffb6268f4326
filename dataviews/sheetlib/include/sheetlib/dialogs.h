// The sheet view's two dialogs and the colour list they share.
//
// "Nastavení efektu buněk" (CCellEffectBox) sets the sheet's grid lines,
// cell effect and its line, paper and shadow colours, with a live sample;
// "Seznam sloupců" (CColumnListBox) edits the visibility, width mode, user
// width, alignment, font and text colour of the columns of one table on
// working copies. Both are windows run modally through the sheet view's
// RunModal (the menu commands 1021 and 1022 of the sheet open them): OK
// ends with vcore::cmOK (4) and applies the choices, Cancel and the
// window's close box end with vcore::cmCancel (5) and change nothing.
//
// Ownership: a dialog holds its controls; it points at the sheet (and the
// table) it edits, which outlive it. The column records are the dialog's
// own. Threads: GUI thread only. Errors: none; a colour outside the list
// shows no choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sheetlib/elements.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace sheetlib {

class CSheetView;

// --- The colour list ----------------------------------------------------------------------------

// The number of named colours; their indexes run from 1, 0 is "not in the
// list".
inline constexpr std::int32_t kNamedColorCount = 16;
// The index (1 to 16) of a colour of the list, 0 for another colour.
std::int32_t NamedColorIndex(vgr::TColor color);
// The colour of an index; 0 and indexes above 16 give black.
vgr::TColor NamedColor(std::int32_t index);
// The name (CP1250) and the P-form icon of an index of the list (1 to 16).
const char* NamedColorName(std::int32_t index);
vgr::TIcon NamedColorIcon(std::int32_t index);

// A combo box of the sixteen colours with their icons.
class CColorComboBox : public vcont::CComboBox {
 public:
  void Init(const vcore::TRect& rect, vgr::TColor color);
  // The chosen colour, black without a choice.
  vgr::TColor Color() const;
};

// --- Cell effects ----------------------------------------------------------------------------------

// The sample of the cell-effect dialog: a 3 x 3 grid in the sheet's colours
// with its lines or its effect.
class CCellSample : public view::CView {
 public:
  void Init(const vcore::TRect& rect, const vgr::TGContext& gc, std::uint32_t options, std::uint32_t effect);
  void PaintView() override;
  vgr::TGContext Look;         // a copy of the sheet's context
  std::uint32_t Lines = 0;     // the sheet's soHorzGrid and soVertGrid bits
  std::uint32_t Effect = 0;    // ceFlat, ceRaised or ceSunken
};

class CCellEffectBox : public vwin::CWindow {
 public:
  // The window at x, y (the table's data area on the screen), its
  // controls showing the sheet's settings.
  void Init(CSheetView* sheet, std::int32_t x, std::int32_t y);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The dialog's choices into the sheet (on OK).
  void Apply();

  view::CNodeView Body;
  vcont::CButtonGroup LinesGroup;
  vcont::CToggleButton Vertical, Horizontal;
  vcont::CButtonGroup EffectGroup;
  vcont::CRadioButton Flat, Raised, Sunken;
  vcont::CStaticText LineLabel, PaperLabel, TShadowLabel, BShadowLabel;
  CColorComboBox LineColor, PaperColor, TShadowColor, BShadowColor;
  vcont::CButtonGroup SampleGroup;  // the framed box around the sample
  CCellSample Sample;
  vcont::CButton Ok, Cancel;

 private:
  // The chosen effect (0 to 2).
  std::uint32_t ChosenEffect() const;
  // An effect chosen: its colours into the sample and the boxes.
  void EffectChosen();
  void SyncSample();
  CSheetView* sheet_ = nullptr;
};

// --- The column list -------------------------------------------------------------------------------

// The working copy of one column.
struct TColumnRecord {
  std::string Name;
  std::int32_t UserWidth = 0;
  TColumnMode Mode = cmDefault;
  qk::DWORD State = 0;
  qk::DWORD Flags = 0;
  qk::DWORD Align = alDefaultText;
  vgr::HFONT Font = nullptr;
  vgr::TColor TextColor = kDefaultColor;
};

// The user width's edit box: digits only ("####"), room for 79 characters.
class CWidthEditBox : public vcont::CEditBox {
 protected:
  bool Accepts(char c, std::uint32_t at) override;
};

class CColumnListBox : public vwin::CWindow {
 public:
  // The window over the columns of a table, centred on the screen.
  void Init(CSheetView* sheet, CTableTreeElem* table);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The records back into the table's columns (on OK).
  void Apply();

  std::vector<TColumnRecord> Records;
  std::size_t Current = 0;

  view::CNodeView Body;
  vcont::CListBox Columns;
  vcont::CCheckBox Show;
  vcont::CButtonGroup WidthGroup;
  vcont::CRadioButton Widths[5];  // modes 0 to 4
  CWidthEditBox UserWidth;
  vcont::CButtonGroup AlignGroup;
  vcont::CRadioButton Left, Center, Right;
  vcont::CButton Ok, Cancel, FontButton;
  vcont::CCheckBox DefaultFont;

 private:
  using vwin::CWindow::Load;
  void Load(std::size_t index);
  // Shows or hides a record's column (refused for a column that cannot be
  // hidden).
  using view::CView::SetVisible;
  void SetVisible(std::size_t index, bool on);
  // The list's lines again, each with its check icon.
  void FillList();
  void AskFont();
  CSheetView* sheet_ = nullptr;
  CTableTreeElem* table_ = nullptr;
  bool loading_ = false;
};

}  // namespace sheetlib
