// The table's two property sheets (module sw_dlg): "Vlastnosti", the
// settings of the document and the view on seven pages, and "Nastavení
// buněk", the format of the selected cells on eight pages with the mask of
// what the user changed. Both show their pages in a vertical tab container
// inside the framework's tab dialog box.
//
// A sheet works on copies of the caller's records. Leaving a page saves
// its pane into the copies (a page that refuses keeps the sheet on it),
// the page shown next is refreshed from them; OK saves the page shown and
// then writes the copies back, Cancel writes nothing. Pages whose pane is
// without a pane carry their records through unchanged.
//
// Undetermined marks of a mixed selection: bits 16 to 19 of the style word
// stand for its bits 0 to 3; bits 16 to 19 of the justification word for
// its groups 1 to 3, 4/5/7, 9 and 10 to 12; bits 16 and 17 of the
// attribute word for its bits 6 and 7.
//
// Ownership: the entry functions make and free the sheet and its box; the
// sheet owns its panes and its copies. Threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dv_grid/dlg_border.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/fonts.h"
#include "views/vtab.h"

namespace sw_dlg {

using TCalculate = dv_grid::TCalculate;

// The tab styles of the two sheets (kept for the framework's tab).
inline constexpr std::uint32_t kPropertiesStyle = 2;
inline constexpr std::uint32_t kCellFormatStyle = 16386;

// A sheet: the tab of the dialog box holding the vertical tab container.
class CSheetTab : public vtab::CTab {
 public:
  void Done() override;
  // The page shown keeps the sheet when it refuses; the new one is refreshed.
  bool CheckTabChange(std::int32_t current, std::int32_t wanted) override;
  bool ProcessOKActions() override;
  // The page's pane saves into the copies (a page without a pane accepts).
  bool SavePage(std::int32_t page);
  // Saves the page shown and writes the copies back to the caller.
  virtual bool SaveAll() = 0;
  void Reload() {}
  CVTabContainer* Pages = nullptr;

 protected:
  // The sheet with its container: pages of 96-dpi size w x h beside a tab
  // column tabWidth wide (display pixels).
  void InitSheet(std::int32_t w, std::int32_t h, std::uint32_t style, std::int32_t tabWidth);
  // Makes a pane for the next page (registered with the container).
  template <class P>
  P* MakePage() {
    return made_.Make<P>();
  }
  void AddPage(COptionPane* pane, const char* caption);
  vcom::CRect PageRect() const;
  virtual void Refresh(std::int32_t page);
  std::vector<COptionPane*> panes_;  // page n's pane at n - 1 (null: none)
  CMadeViews made_;
};

// --- "Vlastnosti" ----------------------------------------------------------------------------
struct TPropertyRecords {
  TCommonRec* common = nullptr;  // may be null: the page is off
  std::uint8_t* enterMove = nullptr;
  std::uint8_t* autoCalc = nullptr;
  TCalculate* calc = nullptr;
  std::uint32_t* color = nullptr;
  vgr::TPaper* paper = nullptr;
  TGrid* hGrid = nullptr;
  TGrid* vGrid = nullptr;
  std::uint32_t* units = nullptr;
  std::uint32_t* representation = nullptr;
  std::uint32_t* logical = nullptr;
  gr_dta::TStr80_* trueText = nullptr;
  gr_dta::TStr80_* falseText = nullptr;
  TUserColors* userColors = nullptr;
};

enum : std::int32_t {
  ppCommon = 1,
  ppShow = 2,
  ppCalc = 3,
  ppColors = 4,
  ppGrid = 5,
  ppUnits = 6,
  ppLogical = 7,
};

class CPropertiesTab : public CSheetTab {
 public:
  void Init(const vcom::CRect& rect, const TPropertyRecords& records);
  bool SaveAll() override;
  // The copies the pages edit.
  TCommonRec Common{};
  std::uint8_t EnterMove = 0, AutoCalc = 0;
  TCalculate Calc{};
  std::uint32_t Color = 0;
  vgr::TPaper Paper;
  TGrid HGrid{}, VGrid{};
  std::uint32_t Units = 0, Representation = 0, Logical = 0;
  gr_dta::TStr80_ TrueText = {}, FalseText = {};
  TUserColors UserColors;

 protected:
  void Refresh(std::int32_t page) override;

 private:
  TPropertyRecords caller_;
};

bool DoProperties(view::CNodeView* owner, const TPropertyRecords& records);

// --- "Nastavení buněk" --------------------------------------------------------------------------
struct TCellFormatRecords {
  std::uint32_t* mask = nullptr;  // out: what was changed
  gr_dta::CFontList* fonts = nullptr;
  std::uint32_t* numberGroup = nullptr;
  std::uint32_t* numberSlot = nullptr;
  gr_dta::CNumberList* numbers = nullptr;
  std::uint32_t fontNameHigh = 0;
  char* fontName = nullptr;
  std::uint32_t* fontSize = nullptr;
  std::uint32_t* fontStyle = nullptr;
  std::uint32_t* textColor = nullptr;
  std::uint32_t* justify = nullptr;
  vgr::TPaper* paper = nullptr;
  TBorder2* borders = nullptr;
  std::uint32_t* attributes = nullptr;
  TUserColors* userColors = nullptr;
  bool mixed = false;
};

enum : std::int32_t {
  cpNumber = 1,
  cpFont = 2,
  cpJustify = 3,
  cpTextColor = 4,
  cpPaperColor = 5,
  cpPattern = 6,
  cpBorder = 7,
  cpAttributes = 8,
};
// The change mask's bits.
enum : std::uint32_t {
  cmkNumber = 1u << 0,
  cmkFontName = 1u << 2,
  cmkFontSize = 1u << 3,
  cmkStyle0 = 1u << 4,  // to bit 7 for style bits 0 to 3
  cmkJustifyH = 1u << 8,
  cmkJustifyV = 1u << 9,
  cmkTextColor = 1u << 11,
  cmkPaperColor = 1u << 12,
  cmkPattern = 1u << 13,
  cmkAttrib6 = 1u << 20,
  cmkAttrib7 = 1u << 21,
  cmkJustifyLines = 1u << 22,
  cmkJustifyTurn = 1u << 23,
};
// The undetermined marks of a mixed selection.
inline constexpr std::uint32_t kStyleMixedShift = 16;
enum : std::uint32_t {
  jmHorizontal = 1u << 16,
  jmVertical = 1u << 17,
  jmLines = 1u << 18,
  jmTurn = 1u << 19,
  amLock6 = 1u << 16,
  amLock7 = 1u << 17,
};

// The font page of "Nastavení buněk": the font pane writing the sheet's
// face copy.
class CSheetFontPane : public CFontPane {
 public:
  void Init(const vcom::CRect& rect, bool mixed, gr_dta::CFontList* fonts, std::string* face, std::uint32_t* size,
            std::uint32_t* style, std::uint32_t* colour, const vgr::TPaper& paper);
  bool SaveChanges() override;

 private:
  std::string* name_ = nullptr;
  char face_[gr_dta::kFontNameHigh + 1] = {};
};

class CCellFormatTab : public CSheetTab {
 public:
  void Init(const vcom::CRect& rect, const TCellFormatRecords& records);
  bool SaveAll() override;
  // The copies the pages edit.
  std::uint32_t NumberGroup = 0, NumberSlot = 0;
  std::string FontName;
  std::uint32_t FontSize = 0, FontStyle = 0, TextColor = 0, Justify = 0, Attributes = 0;
  // The font page's sample colour (the text colour page edits the colour).
  std::uint32_t FontSampleColor = 0;
  vgr::TPaper Paper;
  TBorder2 Borders{};
  TUserColors UserColors;
  CColorPane* ColorPages[3] = {};  // text colour, paper colour, pattern

 private:
  std::uint32_t ChangeMask() const;
  void WriteBack(std::uint32_t mask);
  TCellFormatRecords caller_;
  std::unique_ptr<gr_dta::CNumberList> numbers_;  // the copy the number page edits
};

bool DoCellFormat(view::CNodeView* owner, const TCellFormatRecords& records);

}  // namespace sw_dlg
