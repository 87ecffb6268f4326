// The font controls of the table (module sw_dlg): the lists of installed
// outline fonts with their scripts and of the offered sizes, the script
// list of the process (gr_dta::CharSetList), the font pane with its box,
// and DoSetFont, which edits one entry of a font list by its number.
//
// Records: a font is a face with its script in parentheses ("Arial
// (Středoevropské)"), a size in points and the style word below; a font
// list entry packs the three (gr_dta::CFontList). The pane's mixed form
// stands for a selection whose cells have different fonts: every property
// starts undetermined (bits 16 to 21) and only what the user touches is
// set; an untouched OK gives an empty face and size 0.
//
// Ownership: the caller owns the size table FontsToCombo fills (one entry
// per listed font). The pane holds the framework font its sample shows
// and gives it back in Done. DoSetFont changes the font list's use counts
// only after OK: the new entry's use is taken, then the old one's given
// back, so an unchanged entry keeps its count (and stays in the list).
// Threads and errors: sw_dlg.h; a size text that is not a number is not
// refused: it stands for kSizeNotNumber (kSampleNotNumber in the sample).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_grid/dlg_colors.h"
#include "dv_grid/fonts.h"
#include "dv_grid/sw_dlg.h"
#include "views/vcont.h"

namespace sw_dlg {

// A set of the sizes 0 to 79 points, one bit each (10 bytes).
struct TBS80 {
  std::uint8_t bits[10] = {};
  bool Has(std::uint32_t n) const { return n < 80 && (bits[n / 8] & (1u << (n % 8))) != 0; }
  void Set(std::uint32_t n) {
    if (n < 80) bits[n / 8] = std::uint8_t(bits[n / 8] | (1u << (n % 8)));
  }
};
static_assert(sizeof(TBS80) == 10);
// The sizes offered for every listed font.
inline constexpr std::uint32_t cFontSizeArray[] = {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Fills the list with the installed outline fonts, a font offered in
// several scripts once per script as "face (script)", and the process's
// script list with each script once (nothing for a null list).
void FontsToList(vcont::CListBox* list);
// FontsToList into the combo's list; the size table gets one entry per
// listed font with the offered sizes (nothing for a null combo).
void FontsToCombo(vcont::CComboBox* combo, std::vector<TBS80>& sizes);
// The sizes of font entry fontEntry (from 1) in ascending order, the first
// selected; an entry without sizes leaves the combo empty and nothing
// selected (nothing for a null combo).
void SizeToCombo(vcont::CComboBox* combo, std::uint32_t fontEntry, const std::vector<TBS80>& sizes);
// Fills the process's script list by the same enumeration.
void CharSetToList();

// The style word's bits beside gr_dta's fbBold ... fbTurned270.
enum : std::uint32_t {
  fsMixedBold = 1u << 16,  // to bit 19: the four style bits undetermined
  fsMixedFace = 1u << 20,
  fsMixedSize = 1u << 21,
};
inline constexpr std::uint32_t kMixedStyleBits = 0xFu | (0xFu << 16) | fsMixedFace | fsMixedSize;
inline constexpr std::uint32_t kSizeNotNumber = 8;
inline constexpr std::uint32_t kSampleNotNumber = 7;
// The placement of the font sample: centred both ways.
inline constexpr std::uint32_t kFontSamplePlacement = 36;

class CFontPane : public COptionPane {
 public:
  // face: the caller's face, at most faceHigh characters written back
  // (with its terminator after them); size, style and colour the caller's.
  // paper: the sample's paper.
  void Init(const vcom::CRect& rect, bool mixed, gr_dta::CFontList* fonts, std::uint32_t faceHigh, char* face,
            std::uint32_t* size, std::uint32_t* style, std::uint32_t* colour, std::uint32_t spare,
            const vgr::TPaper& paper);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  bool SaveChanges() override;
  // The font the controls describe, made by the framework (its small font
  // when it cannot be made), kept by the pane and shown in the sample.
  vgr::HFONT GetFontEx();
  // Shows the pane's font in the controls; SetButtons the style word's
  // four style bits in the toggles.
  void SetFont();
  void SetButtons();
  // The font list entry of the shown face, size and style (added when new;
  // a size that is not a number counts as kSampleNotNumber).
  std::uint32_t GetFontHandle();
  std::uint32_t Style() const { return style_; }
  vcont::CComboBox *Face = nullptr, *Size = nullptr;
  vcont::CCheckBox* Toggles[4] = {};  // bold, italic, underline, strike-out
  CSampleColor* Sample = nullptr;
  vgr::HFONT Font = nullptr;

 protected:
  // The controls of the font group inside a frame at (x, y) of the pane:
  // the face combo at (fx, fy), the size combo at (sx, fy) and the toggles
  // at (tx, ty) of the frame, in the layout the font pane and the style
  // pane share.
  void MakeFontControls(std::int32_t frameX, std::int32_t frameY, std::int32_t frameW, std::int32_t frameH,
                        std::int32_t comboX, std::int32_t comboY, std::int32_t sizeX, std::int32_t toggleX,
                        std::int32_t toggleY);
  // The face and size lists filled and the pane's font shown: the font
  // the controls describe (FillLists), a copy of a font of the caller's
  // (ShowFont).
  void FillLists();
  void ShowFont(vgr::HFONT font);
  void ShowLists();
  // Reacts to a change of the font controls: TRUE when the event was one.
  bool FontEvent(vcore::TEvent* event);
  std::uint32_t ParsedSize(std::uint32_t notNumber) const;
  void KeepFont(vgr::HFONT font);
  bool mixed_ = false;
  gr_dta::CFontList* fonts_ = nullptr;
  std::uint32_t faceHigh_ = 0;
  char* face_ = nullptr;
  std::string callerFace_;
  std::uint32_t* size_ = nullptr;
  std::uint32_t* callerStyle_ = nullptr;
  std::uint32_t* colour_ = nullptr;
  std::uint32_t style_ = 0;
  std::vector<TBS80> sizes_;
};

class CFontBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, bool mixed, gr_dta::CFontList* fonts, std::uint32_t faceHigh, char* face,
            std::uint32_t* size, std::uint32_t* style, std::uint32_t* colour, std::uint32_t spare,
            const vgr::TPaper& paper);
};

// Edits entry *entry of the font list in a font box over owner (the
// colour in and out, the sample on paper). After OK the entry is the
// chosen font's (added when new), its use taken and the old one's given
// back; Cancel changes nothing.
void DoSetFont(view::CNodeView* owner, gr_dta::CFontList* fonts, std::uint32_t* colour, const vgr::TPaper& paper,
               std::uint32_t* entry);

}  // namespace sw_dlg
