// Editors of properties that name one thing out of a set:
//  - COwnerBox: the owner instrument: "<none>", "background" and the
//    compiler's owner instruments that are not excluded from choice.
//  - CDriverBox: a driver of the application: "<none>" and the driver
//    entries in the compiler's order.
//  - CColorBoxWinEx and CColorPopUpBox: a colour chosen in a grid of the
//    framework's 32 colours; a click on a cell confirms the pop-up.
//  - CFontView and CFontPopUpBox: a font (a stock keyword or a font
//    description) with an optional fixed DPI.
// Colour and font texts are those of qk_tool (StringToColor,
// CreateColorString, CreateFontEx, CreateFontStringHandle).
//
// Ownership: a box owns the views it makes; compilers and font handles
// handed in are the caller's (a font the view makes from a text is the
// view's, released when replaced or with the view). Threads: the GUI
// thread. Errors: any text shows and reads back; a font text that cannot
// be made is kept and "Neplatné písmo" is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk_sdiv/property_pane.h"
#include "qk_vinst/instrument.h"
#include "views/vcolor.h"
#include "views/vcont.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CIdTreeElem;
}

namespace qk_sdiv {

// The mark the development environment sets on the instrument being edited
// and its subordinates: they are not offered as owners.
inline constexpr std::uint32_t kExcludedFromChoice = qk_vinst::sfExcludedFromChoice;
// The visible rows of the owner and driver lists.
inline constexpr std::uint32_t kChoiceRows = 16;
// Combo box styles: a list with a field that shows the chosen item, and
// one whose field takes typing.
inline constexpr std::uint32_t kOwnerBoxStyle = 0x30001;
inline constexpr std::uint32_t kDriverBoxStyle = 0x70001;
inline constexpr std::uint32_t kFontComboStyle = 0x10001;
// The highest index of an instrument or driver name.
inline constexpr std::uint32_t kChoiceNameHigh = 63;

class COwnerBox : public vcont::CComboBox {
 public:
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t nameHigh, const char* name);
  // Lists the owners again, keeping the shown text.
  void UpdateOwners(qk_comp::CCompiler* compiler);
  // Shows the trimmed name ("<none>" for an empty one) and selects its
  // entry, or "<none>" when it is not listed.
  void SetOwner(std::uint32_t nameHigh, const char* name);
  // The trimmed text; empty for "<none>".
  void GetOwner(std::uint32_t nameHigh, char* name);
};

// The driver entries of a compiler, in its order (none without one).
std::vector<qk_expr::CIdTreeElem*> DriverElements(qk_comp::CCompiler* compiler);

class CDriverBox : public vcont::CComboBox {
 public:
  // driver: a driver entry of the compiler, null for none.
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CIdTreeElem* driver);
  void UpdateDrivers(qk_comp::CCompiler* compiler);
  // Selects the driver's entry; "<none>" for null, without a compiler or
  // for a driver the compiler does not enumerate.
  void SetDriver(qk_comp::CCompiler* compiler, qk_expr::CIdTreeElem* driver);
  // The driver named by the selected text; null for "<none>", without a
  // compiler or for a name that names no driver.
  void GetDriver(qk_comp::CCompiler* compiler, qk_expr::CIdTreeElem*& driver);
  // Selects the name's entry; a name that is not listed is shown as typed.
  void SetDriverName(std::uint32_t nameHigh, const char* name);
  // The trimmed text; empty for "<none>".
  void GetDriverName(std::uint32_t nameHigh, char* name);
};

// The colour grid of the colour pop-up: a click on a cell, Enter and a
// double click confirm the pane (604); while no cell is selected the arrow
// keys, Enter and the broadcast 1004 are swallowed. The selection frame is
// white on a dark colour (76 R + 152 G + 28 B < 0x3000), else in ink.
class CColorBoxWinEx : public vcolor::CColorBoxWin {
 public:
  CColorBoxWinEx();
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  vgr::TColor GetSelColor() override;
  void SetColorSelect(vgr::TColor color) override;
  vgr::TColor GetColorCell(std::int32_t column, std::int32_t row) override;
  // Whether a colour is dark enough for a white frame.
  static bool IsDark(vgr::TColor color);
  // Fills the background first.
  static constexpr std::uint32_t kFillBackground = 1u << 3;
  static constexpr std::uint32_t kDarkLimit = 0x3000;
  static constexpr std::uint32_t kBroadcastSwallowed = 1004;
};

class CColorPopUpBox : public CPropertyPopUpBox {
 public:
  ~CColorPopUpBox() override;
  void Init(const TRect& rect, std::uint32_t titleHigh, const char* title);
  void CreatePopUpViews() override;
  // The grid's colour as colour text; empty without a selection.
  void GetPropertyString(vdstr::TDStringA*& value) override;
  // A colour text selects its colour; any other text changes nothing.
  void SetPropertyString(const vdstr::TDStringA* value) override;
  void SetColorValue(vgr::TColor color);
  // True when the shown text is a non-empty colour text.
  bool GetColorValue(vgr::TColor& color);
  void SetColorString(std::uint32_t textHigh, const char* text);
  bool GetColorString(std::uint32_t textHigh, char* text);

  CColorBoxWinEx* Grid = nullptr;
};

// Commands and layout of the font view.
inline constexpr std::uint32_t cmFontSelect = 1005;
inline constexpr std::int32_t kFontButtonWidth = 26;
inline constexpr std::int32_t kDPIBoxWidth = 75;
inline constexpr std::int32_t kSmallFontDPI = 96;
inline constexpr std::int32_t kLargeFontDPI = 120;
inline constexpr std::int32_t kMaxFontDPI = 1000;
inline constexpr std::uint32_t kFontTextHigh = 79;
inline constexpr std::uint32_t kFontPropertyHigh = 255;
// The font dialog options (bits 0, 1 and 2) after construction.
inline constexpr std::uint32_t kDefaultFontOptions = 4;

// The DPI a font text fixes (0 when it fixes none).
std::int32_t FontTextDPI(const std::string& text);
// A font description with another fixed DPI (0: none): its height at the
// DPI it had (the screen's when none) rescaled to the new one by MulDiv,
// and written back as points; a text that is no description comes back
// unchanged.
std::string FontTextWithDPI(const std::string& text, std::int32_t dpi);
// The screen's vertical DPI (LOGPIXELSY of "DISPLAY").
std::int32_t ScreenDPI();

class CFontView : public view::CDBNodeView {
 public:
  ~CFontView() override;
  // The view at the rectangle's position and width, as high as its
  // children.
  void Init(const TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Keeps the handle (the caller's), writes its text and shows it.
  void SetFont(vgr::HFONT font);
  vgr::HFONT GetFont() const { return font_; }
  // Keeps the text, makes its font and shows it.
  void SetFontString(std::uint32_t textHigh, const char* text);
  void GetFontString(std::uint32_t textHigh, char* text);
  void SetFontBoxOptions(std::uint32_t options) { FontOptions = options & 7u; }
  void SetDisableDPIViews(bool disable);
  // The check box and DPI views for the font (see the header).
  void SetDPI();

  std::string FontText;
  std::uint32_t FontOptions = kDefaultFontOptions;
  vcont::CComboBox* Combo = nullptr;
  CPropertyButton* Button = nullptr;
  vcont::CCheckBox* FixedDPI = nullptr;
  vcont::CRadioButton* Small = nullptr;
  vcont::CRadioButton* Large = nullptr;
  vcont::CRadioButton* Custom = nullptr;
  vcont::CStaticText* SizeLabel = nullptr;
  vcont::CIntegerCountBox* DPIBox = nullptr;

 private:
  // Takes a font the view made (released when replaced).
  void Own(vgr::HFONT font);
  // Recreates the font from its text with a DPI (0: none) and shows it.
  void Refix(std::int32_t dpi);
  void ShowText();
  vgr::HFONT font_ = nullptr;
  vgr::HFONT made_ = nullptr;
  std::vector<view::CView*> own_;
};

class CFontPopUpBox : public CPropertyPopUpBox {
 public:
  ~CFontPopUpBox() override;
  void Init(const TRect& rect, std::uint32_t titleHigh, const char* title, std::uint32_t options);
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  void SetFont(vgr::HFONT font);
  // The font of the shown text (the view's); false for an empty text or
  // without the view.
  bool GetFont(vgr::HFONT& font);
  void SetFontString(std::uint32_t textHigh, const char* text);
  // Copies the shown text; false when it is empty, without the view, or
  // when no font can be made of it.
  bool GetFontString(std::uint32_t textHigh, char* text);
  void SetFontBoxOptions(std::uint32_t options);

  CFontView* View = nullptr;

 private:
  std::uint32_t options_ = kDefaultFontOptions;
};

}  // namespace qk_sdiv
