// Two property editors of the inspector's cells:
//  - CHistoryEditor: a length of history (years, months, days and hours)
//    in a pop-up of four number fields. The history string lists the
//    non-empty fields in the order years, months, days, hours, each a
//    number text followed by "y", "m", "d" or "h", joined by ", ";
//    ParseHistoryString and MakeHistoryString are its one reader and
//    writer (the element property views' history pop-up uses them too).
//  - CGravityCombo: the gravity of an instrument in its owner (gv... bits)
//    in a box without a list whose drop-down runs a CGravityPane: two
//    radio groups and a scheme of red double arrows.
//
// Ownership: an editor owns the views it makes (fields, pane). Threads:
// the GUI thread. Errors: none; any text shows and reads back (unknown
// parts and words are left out).
#pragma once

#include <cstdint>
#include <string>

#include "qk_sdiv/property_pane.h"
#include "views/vcont.h"

namespace qk_sdiv {

// The four parts of a history length, as typed (number texts).
struct THistoryParts {
  std::string Years, Months, Days, Hours;
};
// The ","-separated parts of a text up to the first part that is empty
// after trimming; a part ending in "y", "m", "d" or "h" fills that field
// (without the letter, trimmed); other parts are left out.
THistoryParts ParseHistoryString(const std::string& text);
// The trimmed non-empty fields, years first, each with its letter,
// joined by ", ".
std::string MakeHistoryString(const THistoryParts& parts);

// The highest index of a history field.
inline constexpr std::uint32_t kHistoryFieldHigh = 79;

class CHistoryEditor : public CPropertyPopUpBox {
 public:
  ~CHistoryEditor() override;
  // Four empty fields that take only number characters, labelled
  // "Hodiny", "Dny", "Měsíce" and "Roky".
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  // The edit text, loaded into the fields.
  void SetHistory(std::uint32_t textHigh, const char* text);
  void GetHistory(std::uint32_t textHigh, char* text);

  vcont::CEditBox* Hours = nullptr;
  vcont::CEditBox* Days = nullptr;
  vcont::CEditBox* Months = nullptr;
  vcont::CEditBox* Years = nullptr;
};

// Gravity bits: at most one horizontal and one vertical bit count.
inline constexpr std::uint32_t gvLeft = 1u << 0;
inline constexpr std::uint32_t gvTop = 1u << 1;
inline constexpr std::uint32_t gvRight = 1u << 2;
inline constexpr std::uint32_t gvBottom = 1u << 3;
inline constexpr std::uint32_t gvCenterX = 1u << 4;
inline constexpr std::uint32_t gvCenterY = 1u << 5;

// The gravity string of bits: "left", "right" or "center_x" (the first of
// them that is set), ", " when both parts are present, then "top",
// "bottom" or "center_y"; empty for no bit.
std::string GravityString(std::uint32_t bits);
// Bits from a text: left when it contains "left", else right for "right",
// else the horizontal centre for "center_x"; the same for "top",
// "bottom", "center_y".
std::uint32_t GravityFromText(const std::string& text);

// The pane's layout.
inline constexpr std::int32_t kGravityPaneWidth = 298;
inline constexpr std::int32_t kGravityMargin = 6;
inline constexpr std::int32_t kGravityGroupWidth = 140;
inline constexpr std::int32_t kGravitySchemeX = 152;
// The arrows: red, with heads of 4 pixels.
inline constexpr vgr::TColor kGravityArrowColor = 0x0000FF;
inline constexpr std::int32_t kGravityArrowHead = 4;
// The framework option bit that tells the pane lies above its box.
inline constexpr std::uint32_t kPaneAboveBox = 1u << 20;

class CGravityPane;

// The framed box "Schéma" of the pane: the framework's titled group, with
// the pane's scheme painted over it (the box, a child of the pane, would
// cover a scheme the pane painted itself).
class CGravitySchemeBox : public vcont::CButtonGroup {
 public:
  void PaintView() override;
  CGravityPane* Pane = nullptr;
};

class CGravityPane : public CPropertyPane {
 public:
  ~CGravityPane() override;
  // The pane titled "gravity": the groups "Horizontální" and "Vertikální"
  // of four radio buttons each (button 0 "Ponechat") and the scheme box
  // "Schéma"; at (x, y), 298 wide.
  void Build(std::int32_t x, std::int32_t y);
  // Chooses the buttons of bits (the first of each direction), and back.
  void SetBits(std::uint32_t bits);
  std::uint32_t GetBits();
  // A radio change (68) repaints the scheme.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The scheme rectangle's two fills and the arrows of the buttons
  // chosen, with the pane's point (0, 0) at (dx, dy).
  void PaintScheme(std::int32_t dx, std::int32_t dy);

  vcont::CButtonGroup* Horizontal = nullptr;
  vcont::CButtonGroup* Vertical = nullptr;
  CGravitySchemeBox* SchemeBox = nullptr;
  TRect Scheme{};
  TRect Inner{};

 private:
  // The chosen button of a group (0 when none).
  static std::int32_t Chosen(vcont::CButtonGroup* group);
};

class CGravityCombo : public vcont::CComboBox {
 public:
  // A box without a list (style 0).
  void Init(const TRect& rect);
  // No list: the drop-down runs the pane.
  void CreateComboBox() override {}
  // Opens the pane under the box (above it when it would pass the
  // screen's depth), run modally by the background view; OK sets the bits
  // chosen.
  void DoListBox() override;
  void SetGravityData(std::uint32_t bits);
  std::uint32_t GetGravityData() const { return bits_; }
  void SetGravity(std::uint32_t textHigh, const char* text);
  void GetGravity(std::uint32_t textHigh, char* text);

  // The pane of the last drop-down while it runs (null otherwise).
  CGravityPane* Pane = nullptr;

 private:
  std::uint32_t bits_ = 0;
};

}  // namespace qk_sdiv
