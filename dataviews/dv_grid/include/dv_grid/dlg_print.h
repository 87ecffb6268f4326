// The print dialogs of the table (module sw_dlg): "Nastavení tiskové
// stránky" edits the header and footer lines (printed or not, text, font,
// alignment 2 left, 4 centred, 8 right), the number of the first page and
// whether the grid is printed; "Tisk" asks which layers to print (the
// whole document, the current layer, or a range of layers counted from 1,
// each end limited by the other) and opens the page setup by its button.
//
// The page setup writes nothing before OK: its font buttons change copies
// of the header and footer fonts and colours. The font box takes the use
// of a new font entry at once (DoSetFont); the page setup keeps a use of
// the entry it replaced meanwhile, so that on OK each replaced entry gives
// its use back and on Cancel (or the close box) each entry it took gives
// it back: the font list's counts then equal what they were. An alignment
// left without a choice stays as it was.
// Ownership: the record, the byte, the font list and the layer list are the
// caller's. Threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_grid/dlg_bodybox.h"
#include "dv_grid/dlg_counts.h"
#include "dv_grid/fonts.h"
#include "dv_grid/tableview.h"

namespace sw_dlg {

using TPrintPage = dv_grid::TPrintPage;

// The page setup's font buttons and the print box's page setup button.
enum : std::uint32_t { cmHeaderFont = 2401, cmFooterFont = 2402, cmPrintPageSetup = 2063 };
// The alignment words.
enum : std::uint32_t { paLeft = 2, paCentre = 4, paRight = 8 };
inline constexpr std::uint32_t kPrintTextHigh = 80;

class CPrintPageSetup : public CBodyBox {
 public:
  void Init(const vcom::CRect& rect, view::CNodeView* owner, gr_dta::CFontList* fonts, TPrintPage* page,
            std::uint8_t* printGrid);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  // Header (0) and footer (1).
  vcont::CButtonGroup* Line[2] = {};
  vcont::CEditBox* Text[2] = {};
  vcont::CButton* Font[2] = {};
  vcont::CIntegerCountBox* FirstPage = nullptr;
  vcont::CCheckBox* Grid = nullptr;
  // The font entries and colours the buttons chose so far.
  std::uint32_t FontEntry(int line) const { return font_[line]; }

 protected:
  bool Accept() override;

 private:
  void ChooseFont(int line);
  gr_dta::CFontList* fonts_ = nullptr;
  TPrintPage* page_ = nullptr;
  std::uint8_t* printGrid_ = nullptr;
  std::uint32_t font_[2] = {}, colour_[2] = {};
  // Each change of a font: the entry taken and the entry replaced.
  struct TFontChange {
    std::uint32_t taken, replaced;
  };
  std::vector<TFontChange> changes_;
};

// The page setup over the owner; the record and the byte written on OK.
void SetPrintPage(view::CNodeView* owner, gr_dta::CFontList* fonts, TPrintPage* page, std::uint8_t* printGrid);

class CPrintBox : public CBodyBox {
 public:
  void Init(const vcom::CRect& rect, std::int32_t current, std::int32_t* first, std::int32_t* last,
            TPrintPage* page, std::uint8_t* printGrid, gr_dta::CFontList* fonts, sw_dta::CLayerList* layers);
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CButtonGroup* Range = nullptr;
  CLayerCountBox* First = nullptr;
  CLayerCountBox* Last = nullptr;
  vcont::CButton* PageSetup = nullptr;

 protected:
  bool Accept() override;

 private:
  void SetRange(std::int32_t first, std::int32_t last);
  std::int32_t LastLayer() const;
  std::int32_t current_ = 1;
  std::int32_t* first_ = nullptr;
  std::int32_t* last_ = nullptr;
  TPrintPage* page_ = nullptr;
  std::uint8_t* printGrid_ = nullptr;
  gr_dta::CFontList* fonts_ = nullptr;
  sw_dta::CLayerList* layers_ = nullptr;
};

// The print box over the owner: TRUE after OK with the range of layers.
bool DoPrintBox(view::CNodeView* owner, std::int32_t current, std::int32_t* first, std::int32_t* last,
                TPrintPage* page, std::uint8_t* printGrid, gr_dta::CFontList* fonts, sw_dta::CLayerList* layers);

}  // namespace sw_dlg
