// The justification pane and box of the table (module sw_dlg): the
// horizontal and vertical alignment, text on several lines and the text's
// orientation of the cells, shown on a cell sample.
//
// Records: the justification word of the cells (bits 1 to 5, 7, 9 and 10
// to 12 below; every other bit passes through). The sample holds the
// working copy. In the mixed form (a selection whose cells differ) each
// group has a check box in its header; a group left unchecked is reported
// undetermined (bits 16 to 19), so that the caller keeps each cell's own.
//
// Ownership, threads and errors: sw_dlg.h; the pane refuses nothing.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_colors.h"
#include "dv_grid/sw_dlg.h"
#include "views/vcont.h"

namespace sw_dlg {

// The word's bits.
enum : std::uint32_t {
  jbLeft = 1u << 1,
  jbCenter = 1u << 2,
  jbRight = 1u << 3,
  jbTop = 1u << 4,
  jbMiddle = 1u << 5,
  jbBottom = 1u << 7,
  jbLines = 1u << 9,
  jbStacked = 1u << 10,
  jbTurn90 = 1u << 11,
  jbTurn270 = 1u << 12,
  jbMixedHorizontal = 1u << 16,
  jbMixedVertical = 1u << 17,
  jbMixedLines = 1u << 18,
  jbMixedOrientation = 1u << 19,
};
inline constexpr std::uint32_t kJustifyPlaceBits = jbLeft | jbCenter | jbRight | jbTop | jbMiddle | jbBottom;
inline constexpr std::uint32_t kOrientationBits = jbStacked | jbTurn90 | jbTurn270;
// The orientation buttons' commands: normal, stacked, 90 and 270 degrees.
enum : std::uint32_t { cmTextNormal = 2358, cmTextStacked = 2359, cmText90 = 2360, cmText270 = 2361 };

// The value of a horizontal group (1 left, 2 right, 4 centre; right wins
// over centre, centre over left) and of a vertical group (1 top, 2 bottom,
// 4 middle); 0 for none. The word's bits of a value.
std::uint32_t HorizontalValue(std::uint32_t word);
std::uint32_t VerticalValue(std::uint32_t word);
std::uint32_t PlaceBits(std::uint32_t horizontal, std::uint32_t vertical);

class CJustifyPane : public COptionPane {
 public:
  void Init(const vcom::CRect& rect, vgr::HFONT font, std::uint32_t textColour, std::uint32_t* justify,
            const vgr::TPaper& paper, bool mixed);
  void ReceiveEvent(vcore::TEvent* event) override;
  bool SaveChanges() override;
  vcont::CButtonGroup *Horizontal = nullptr, *Vertical = nullptr;
  vcont::CRadioButton* HorizontalItems[3] = {};
  vcont::CRadioButton* VerticalItems[3] = {};
  vcont::CCheckBox *HorizontalHeader = nullptr, *VerticalHeader = nullptr, *OrientationHeader = nullptr;
  vcont::CIconButton* Orientation[4] = {};
  vcont::CCheckBox* Lines = nullptr;
  CSampleColor* Sample = nullptr;

 private:
  void EnableGroup(vcont::CRadioButton* const (&items)[3], vcont::CButtonGroup* group, bool on);
  bool mixed_ = false;
  std::uint32_t* word_ = nullptr;
};

class CJustifyBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, vgr::HFONT font, std::uint32_t textColour, std::uint32_t* justify,
            const vgr::TPaper& paper, bool mixed);
};

}  // namespace sw_dlg
