// The two tables of the HTTP wizard's pages: the appearance table of page
// 2 (tool panel on or off, its position and size, the two background
// colours with their "Default" marks) and the panel parameter table of
// page 4 (per chosen panel: refresh period, refresh after events, how its
// window is shown). Both are sheets that answer the sheet's data-source
// callbacks from their own values; the generators read the values. Also
// the colour pop-up that edits the appearance table's colours, and the
// rule that shortens a text to a width with "...".
//
// Editors: combo boxes and count boxes made by DS_CreateCellEditor and
// taken back by DS_DoneCellEditor whether the edit was accepted or not
// (the sheet closes an editor when the page is left, and the value typed
// is kept). The colour cells have no editor: a click runs the colour
// pop-up at once on the screen (the background), placed under the cell
// and kept on the screen.
//
// Ownership: the wizard owns the tables and their scrollers; the panel
// parameter table borrows the wizard's chosen-panel list. The pop-up is
// made and disposed by the table for one run. Threads: the GUI thread.
// Errors: none; values outside the editors' ranges cannot be entered.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "sheetlib/sheetview.h"
#include "utilkit/list.h"
#include "views/vcolor.h"
#include "views/vcont.h"

namespace qkw_http {

using qk::BOOLEAN;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The tables' handles.
inline constexpr DWORD kPanelTable = 2000;
inline constexpr DWORD kAppearanceTable = 2001;
// The appearance table's rows that the table reports (the two access
// rows after them stay hidden).
inline constexpr DWORD kAppearanceRows = 5;
enum TAppearanceRow : DWORD {
  arToolPanel = 1,
  arPosition = 2,
  arSize = 3,
  arMainColor = 4,
  arToolColor = 5,
  arViewAccess = 6,
  arChangeAccess = 7,
};
enum TPanelColumn : DWORD { pcName = 1, pcRefresh = 2, pcEvents = 3, pcShow = 4 };
inline constexpr DWORD kAccessHigh = 255;
// RGB 191, 191, 191.
inline constexpr vgr::TColor kDefaultBackground = 12566463;
inline constexpr INT kDefaultToolSize = 20;
inline constexpr INT kMaxRefreshPeriod = 65535;
inline constexpr INT kMaxToolSize = 100;
// The colour name's capacity and the swatch's measures.
inline constexpr DWORD kColorNameHigh = 79;
inline constexpr std::int32_t kSwatchWidth = 27;
inline constexpr std::int32_t kSwatchInset = 3;
inline constexpr std::int32_t kNarrowCell = 34;
inline constexpr std::int32_t kNameGap = 6;

// The text cut to the width in the font: unchanged when it fits,
// otherwise as many leading characters as fit with "..." after them
// ("..." alone when not even one does); empty for an empty text or a
// width of 0 or less.
std::string ShortenText(vgr::HFONT font, const std::string& text, std::int32_t width);

// The colour pop-up: "Default" check box, the colour grid and the OK and
// Cancel icon buttons. Exec answers vdlg::cmOK or vdlg::cmCancel; a
// colour picked in the grid, or Enter, clears "Default".
class CColorPopUp : public view::CNodeView {
 public:
  // Commands of the icon buttons.
  static constexpr std::uint32_t kCmOK = 4;
  static constexpr std::uint32_t kCmCancel = 5;

  void Init(std::int32_t x, std::int32_t y);
  std::uint32_t Exec() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  virtual vgr::TColor GetColor();
  virtual void SetColor(vgr::TColor color);
  virtual BOOLEAN IsDefault();
  virtual void SetDefault(BOOLEAN on);

  vcont::CCheckBox* DefaultBox = nullptr;
  vcolor::CColorBoxWin* ColorBox = nullptr;
  vcont::CIconButton* OKButton = nullptr;
  vcont::CIconButton* CancelButton = nullptr;
};

class CAppearanceTable : public sheetlib::CSheetView {
 public:
  BYTE ToolPanel = 1;
  INT Position = 1;
  INT Size = kDefaultToolSize;
  vgr::TColor MainColor = kDefaultBackground;
  BYTE MainColorDefault = 1;
  vgr::TColor ToolColor = kDefaultBackground;
  BYTE ToolColorDefault = 1;
  char ViewAccess[kAccessHigh + 1] = {};
  char ChangeAccess[kAccessHigh + 1] = {};

  // The sheet in its own rectangle, the table and its two columns.
  void InitTable();
  DWORD DS_ReadRowsCount(DWORD table) override;
  BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text, vgr::TIcon& icon,
                          vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override;
  BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) override;
  BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, BOOLEAN discard) override;
  void PaintCell(DWORD table, DWORD row, DWORD column, const vcom::CRect& rect, BOOLEAN selected) override;
  // Runs the colour pop-up for row 4 or 5 under the cell; TRUE with OK.
  BOOLEAN EditColor(DWORD row);
  // The pop-up of the last EditColor while it runs (for its owner's tests).
  CColorPopUp* RunningPopUp = nullptr;
};

class CPanelParameterTable : public sheetlib::CSheetView {
 public:
  vlist::CList* ChosenPanels = nullptr;  // of CPageDocumentElem, not owned

  void InitTable(vlist::CList* chosenPanels);
  DWORD DS_ReadRowsCount(DWORD table) override;
  BOOLEAN DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text, vgr::TIcon& icon,
                          vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor) override;
  BOOLEAN DS_EditableCell(DWORD table, DWORD row, DWORD column) override;
  BOOLEAN DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) override;
  void DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, BOOLEAN discard) override;

 private:
  class CPageDocument* Row(DWORD row) const;
};

}  // namespace qkw_http
