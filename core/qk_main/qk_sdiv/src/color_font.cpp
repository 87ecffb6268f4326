// The colour grid and pop-up, the font view and pop-up
// (qk_sdiv/choice_boxes.h).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "box_text.h"
#include "qk_keyw/keywords.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_tool/colors.h"
#include "qk_tool/fonts.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vdlg.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/vstock.h"

namespace qk_sdiv {

namespace {

// Ink of the selection frame on a dark cell; on a light cell the frame keeps the context's own
// ink.
constexpr vgr::TColor kWhite = 0xFFFFFF;
// The weights of red, green and blue in a colour's brightness.
constexpr std::uint32_t kRedWeight = 76, kGreenWeight = 152, kBlueWeight = 28;
// The selection frame inside a cell.
constexpr std::int32_t kSelFrameInset = 1;
// The frame is drawn one pixel inside the cell, so it loses one pixel on each side. These sizes
// must change together with kSelFrameInset.
constexpr std::int32_t kSelFrameWidth = vcolor::CColorBoxWin::kCellWidth - 2;
constexpr std::int32_t kSelFrameHeight = vcolor::CColorBoxWin::kCellHeight - 2;
// The font view's gaps: under the combo box, under the check box, above
// the label and above the count box, and between the label and the box.
constexpr std::int32_t kUnderCombo = 5;
constexpr std::int32_t kUnderCheck = 3;
// Both gaps count from the bottom of the last radio button, so the label starts 3 pixels below the
// top of the count box beside it.
constexpr std::int32_t kAboveLabel = 8;
constexpr std::int32_t kAboveCount = 5;
constexpr std::int32_t kLabelGap = 5;
constexpr std::int32_t kPointsPerInch = 72;
// The DPI count box's step.
constexpr std::int32_t kDPIStep = 1;

// Where the points of a font description stand: after the face's closing
// quote and a comma; npos when the text is no description.
struct TPointsPlace {
  // Its npos also tells callers that the text is no description; End and DPI mean something only
  // when Start is set.
  std::size_t Start = std::string::npos;  // the first digit
  std::size_t End = 0;                    // after the digits and a " (dpi)"
  // Stays 0 when no "(dpi)" follows the points.
  std::int32_t DPI = 0;
};

// Steps through the text by hand and gives up with Start at npos as soon as something does not
// fit. For 'Arial',10 (96) the closing quote is at 6 and the comma at 7, so Start is 8, DPI is 96
// and End is 15, just past the bracket.
TPointsPlace FindPoints(const std::string& text) {
  TPointsPlace place;
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos || text[i] != '\'') return place;
  // The face string: '' stands for one quote.
  for (++i; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    // A doubled quote is skipped as a pair, so a face such as 'A''B' does not end in its middle.
    if (i + 1 < text.size() && text[i + 1] == '\'') {
      ++i;
      continue;
    }
    break;
  }
  // The face string was never closed.
  if (i >= text.size()) return place;
  i = text.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || text[i] != ',') return place;
  i = text.find_first_not_of(" \t", i + 1);
  // A keyword or a sign in place of the points ends the search here. The cast is needed because
  // isdigit is undefined for negative char values.
  if (i == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[i]))) return place;
  place.Start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  place.End = i;
  const std::size_t open = text.find_first_not_of(" \t", i);
  // The bracket is optional. When it is opened but not closed, End stays behind the digits and DPI
  // stays 0.
  if (open != std::string::npos && text[open] == '(') {
    const std::size_t close = text.find(')', open);
    if (close != std::string::npos) {
      // A bracket without a leading number gives 0, which callers treat as no fixed DPI; End still
      // covers it, so a rewrite replaces it.
      place.DPI = std::atoi(text.substr(open + 1, close - open - 1).c_str());
      place.End = close + 1;
    }
  }
  return place;
}

}  // namespace

// --- CColorBoxWinEx ----------------------------------------------------------------------------------

CColorBoxWinEx::CColorBoxWinEx() {
  Options |= ofColorGridConfirms;
  // The grid's own command 4 comes back here, to be re-issued as 604.
  Receiver = this;
}

// Red is the lowest byte of the colour. The weights add up to 256, so the sum runs from 0 for
// black to 65280 for white, with pure green at 38760 and pure blue at 7140; kDarkLimit is on that
// scale.
bool CColorBoxWinEx::IsDark(vgr::TColor color) {
  const std::uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  return kRedWeight * r + kGreenWeight * g + kBlueWeight * b < kDarkLimit;
}

vgr::TColor CColorBoxWinEx::GetSelColor() { return CColorBoxWin::GetSelColor(); }

vgr::TColor CColorBoxWinEx::GetColorCell(std::int32_t column, std::int32_t row) {
  return CColorBoxWin::GetColorCell(column, row);
}

// kNoColor clears the selection by setting both indexes to -1, the state ReceiveEvent and
// PaintView test for. Any other colour is left to the base to find.
void CColorBoxWinEx::SetColorSelect(vgr::TColor color) {
  if (color == kNoColor) {
    SelColumn = SelRow = -1;
    InvalidateView();
    return;
  }
  CColorBoxWin::SetColorSelect(color);
}

void CColorBoxWinEx::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // The broadcast goes to the owner, normally the pane, which turns it into the command that ends
  // its modal run.
  const auto confirm = [&] {
    if (Owner) view::CEventHandler::Send(Owner, vcore::evBroadcast, cmPopUpOK);
  };
  if ((event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmOK) {
    StopEvent(event);
    confirm();
    return;
  }
  // With no cell selected there is nothing to move from or to confirm, so the arrow keys and Enter
  // are consumed here. The four arrow key codes are consecutive, from VK_LEFT to VK_DOWN, which
  // allows the range test.
  if (SelColumn < 0) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    const bool arrowOrEnter = (vk >= vcore::VK_LEFT && vk <= vcore::VK_DOWN) || vk == vcore::VK_RETURN;
    if (((event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) && arrowOrEnter) ||
        (event->Kind == vcore::evBroadcast && event->Code == kBroadcastSwallowed)) {
      StopEvent(event);
      return;
    }
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    // The base must see the click before the confirmation goes out: 604 makes the pop-up box read
    // GetSelColor, which has to reflect this click already.
    CColorBoxWin::ReceiveEvent(event);
    confirm();
    return;
  }
  CColorBoxWin::ReceiveEvent(event);
}

void CColorBoxWinEx::PaintView() {
  vgr::TGContext* gc = UseContext(view::gckDefault);
  if (Options & kFillBackground) vgr::Rectangle(0, 0, Rect.w, Rect.h);
  PaintCells(gc);
  if (SelColumn >= 0 && SelRow >= 0) {
    // The white ink goes into a copy, so the context the cells are painted with keeps its own
    // colour.
    vgr::TGContext frame = *gc;
    if (IsDark(GetSelColor())) frame.InkColor = kWhite;
    vgr::SetGContext(&frame);
    vgr::Frame(kCellPitchX * SelColumn + kMargin + kSelFrameInset, kCellPitchY * SelRow + kMargin + kSelFrameInset,
               kSelFrameWidth, kSelFrameHeight, 1);
  }
  // Makes the grid's context current again, since the frame was drawn with a local copy.
  vgr::SetGContext(gc);
}

// --- CColorPopUpBox ----------------------------------------------------------------------------------

CColorPopUpBox::~CColorPopUpBox() {
  // The pane does not own views given to AddView, so the box that made the grid ends it. Grid is
  // null when CreatePopUpViews never ran.
  if (Grid == nullptr) return;
  Grid->Done();
  delete Grid;
}

// Passing false for the scroll bars also leaves out the size grip. The framework's initialisation
// calls CreateComboBox and through it CreatePopUpViews, so Grid exists once this returns.
void CColorPopUpBox::Init(const TRect& rect, std::uint32_t titleHigh, const char* title) {
  CPropertyPopUpBox::Init(rect, titleHigh, title, false);
}

void CColorPopUpBox::CreatePopUpViews() {
  Grid = new CColorBoxWinEx;
  Grid->Init(TRect{}, 1);
  AddView(0, "", 0, Grid);
}

void CColorPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  char text[kTitleHigh + 1] = {};
  if (Grid != nullptr) qk_tool::CreateColorString(Grid->GetSelColor(), false, kTitleHigh, text);
  AssignText(value, text);
}

// A text that is not a colour leaves the grid's selection as it was.
void CColorPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  const std::string text = TextOf(value);
  qk::DWORD color = 0;
  if (Grid != nullptr && qk_tool::StringToColor(qk::DWORD(text.size()), text.c_str(), color)) Grid->SetColorSelect(color);
}

// The edit text is where the box keeps its value: the colour is stored as its string, and
// GetColorValue parses it back. The grid is not touched here; it takes the value through
// SetPropertyString.
void CColorPopUpBox::SetColorValue(vgr::TColor color) {
  char text[kTitleHigh + 1] = {};
  qk_tool::CreateColorString(color, false, kTitleHigh, text);
  SetTextString(text);
  DisplayUpdate();
}

// Writes color only on success; an empty or unreadable text gives false and leaves the caller's
// variable alone.
bool CColorPopUpBox::GetColorValue(vgr::TColor& color) {
  const std::string text = GetText();
  qk::DWORD c = 0;
  if (text.empty() || !qk_tool::StringToColor(qk::DWORD(text.size()), text.c_str(), c)) return false;
  color = c;
  return true;
}

void CColorPopUpBox::SetColorString(std::uint32_t textHigh, const char* text) {
  SetTextString(BoundedText(textHigh, text).c_str());
  DisplayUpdate();
}

// The text is copied out even when the answer is false, so a caller can still show what was typed.
bool CColorPopUpBox::GetColorString(std::uint32_t textHigh, char* text) {
  const std::string shown = GetText();
  CopyOut(shown, textHigh, text);
  qk::DWORD c = 0;
  return !shown.empty() && qk_tool::StringToColor(qk::DWORD(shown.size()), shown.c_str(), c);
}

// --- Font texts and the screen's DPI -----------------------------------------------------------------

std::int32_t FontTextDPI(const std::string& text) { return FindPoints(text).DPI; }

// Converts the points to pixels at the old DPI, scales the pixels to the new DPI and converts
// back, so the points stay the same apart from rounding. For 12 (96) and dpi 144 the height is 16,
// the new height 24 and the points 12, giving 12 (144). A dpi of 0 or -1 calculates with the
// screen's DPI and writes no bracket.
std::string FontTextWithDPI(const std::string& text, std::int32_t dpi) {
  const TPointsPlace place = FindPoints(text);
  // A text without points, such as a keyword, comes back unchanged.
  if (place.Start == std::string::npos) return text;
  const std::int32_t from = place.DPI == 0 || place.DPI == -1 ? ScreenDPI() : place.DPI;
  const std::int32_t to = dpi == 0 || dpi == -1 ? ScreenDPI() : dpi;
  const std::int32_t oldPoints = std::atoi(text.substr(place.Start).c_str());
  const std::int32_t height = qk_tool::MulDiv(oldPoints, from, kPointsPerInch);
  const std::int32_t newHeight = std::abs(qk_tool::MulDiv(height, to, from));
  const std::int32_t points = qk_tool::MulDiv(newHeight, kPointsPerInch, to);
  char number[48];
  if (dpi == 0 || dpi == -1) std::snprintf(number, sizeof number, "%d", points);
  else std::snprintf(number, sizeof number, "%d (%d)", points, dpi);
  // Whatever follows the points and the old bracket is kept.
  return text.substr(0, place.Start) + number + text.substr(place.End);
}

// Asks an information context of the display for its vertical pixels per inch. When that fails or
// gives no positive number, ScreenResolution stands in, because FontTextWithDPI divides by the
// result.
std::int32_t ScreenDPI() {
  w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const std::int32_t dpi = dc ? w32::GetDeviceCaps(dc, w32::LOGPIXELSY) : vcore::ScreenResolution;
  if (dc) w32::DeleteDC(dc);
  return dpi > 0 ? dpi : vcore::ScreenResolution;
}

// --- CFontView ---------------------------------------------------------------------------------------

CFontView::~CFontView() {
  // Each child is taken out of the node view before it is deleted, so the view never holds a
  // pointer to a dead child.
  for (view::CView* v : own_) {
    Forget(v);
    delete v;
  }
  // Only the font this view made is released; one lent through SetFont stays with its caller.
  if (made_) vgr::ReleaseFont(made_);
}

// font_ is the font in use and made_ the one this view must release; here they become the same.
// The previous own font is released unless the same handle comes back, and null leaves the view
// without a font.
void CFontView::Own(vgr::HFONT font) {
  if (made_ && made_ != font) vgr::ReleaseFont(made_);
  made_ = font;
  font_ = font;
}

void CFontView::Init(const TRect& rect) {
  // The height starts at 0 because it is known only after the children are placed; NewRect sets it
  // at the end.
  CView::Init(TRect{rect.x, rect.y, rect.w, 0});
  GCKind = view::gckStatus;
  // An empty rectangle, as CFontPopUpBox passes, gets this minimum width.
  const std::int32_t w = std::max(rect.w, kFontButtonWidth + 2 * kDPIBoxWidth);
  const std::int32_t h = FieldHeight();
  // own_ serves both the deletion in the destructor and the measuring loop below, so a child that
  // skips this step would be leaked and left out of the size.
  const auto keep = [&](view::CView* v) {
    own_.push_back(v);
    Register(v);
  };
  Combo = new vcont::CComboBox;
  Combo->Init(TRect{0, 0, w - kFontButtonWidth, h}, kFontComboStyle);
  Combo->Resize = view::rsRight;
  Combo->Receiver = this;
  for (const char* keyword : {qk_keyw::kwFONT_TEXT, qk_keyw::kwFONT_CAPTION, qk_keyw::kwFONT_SMALL,
                              qk_keyw::kwFONT_MONOSPACED, qk_keyw::kwFONT_SYMBOL})
    Combo->AddString(keyword);
  Combo->ListUpdated();
  keep(Combo);
  Button = new CPropertyButton;
  Button->Init(TRect{w - kFontButtonWidth, 0, kFontButtonWidth, h}, vstock::siconFontSelect, vstock::siconGFontSelect,
               cmFontSelect, "");
  // Placing the button on its own rectangle runs CPropertyButton::NewRect, which centres the icon.
  Button->NewRect(Button->Rect);
  Button->Receiver = this;
  keep(Button);
  FixedDPI = new vcont::CCheckBox;
  FixedDPI->Init(TRect{0, h + kUnderCombo, 0, 0}, qk_sdi_::_UseFixedFontDPI);
  FixedDPI->Receiver = this;
  keep(FixedDPI);
  // The check box and the radio buttons are given no size, so the next position is read back from
  // Rect after their Init.
  std::int32_t y = FixedDPI->Rect.y + FixedDPI->Rect.h + kUnderCheck;
  for (auto [button, text] : {std::pair{&Small, qk_sdi_::_SmallFont}, std::pair{&Large, qk_sdi_::_LargeFont},
                              std::pair{&Custom, qk_sdi_::_CustomFont}}) {
    *button = new vcont::CRadioButton;
    (*button)->Init(TRect{0, y, 0, 0}, text);
    (*button)->Receiver = this;
    keep(*button);
    y = (*button)->Rect.y + (*button)->Rect.h;
  }
  SizeLabel = new vcont::CStaticText;
  SizeLabel->Init(TRect{0, y + kAboveLabel, kDPIBoxWidth, vgr::GetTextD(vgr::DefaultFont())}, qk_sdi_::_FontSizeDPI);
  keep(SizeLabel);
  DPIBox = new vcont::CIntegerCountBox;
  DPIBox->Init(TRect{kDPIBoxWidth + kLabelGap, y + kAboveCount, kDPIBoxWidth, h}, kSmallFontDPI, 0, kMaxFontDPI,
               kDPIStep);
  DPIBox->Receiver = this;
  keep(DPIBox);
  // The union of the children.
  std::int32_t bottom = 0, right = 0;
  for (view::CView* v : own_) {
    bottom = std::max(bottom, v->Rect.y + v->Rect.h);
    right = std::max(right, v->Rect.x + v->Rect.w);
  }
  NewRect(TRect{rect.x, rect.y, std::max(w, right), bottom});
  // Must come after the children are registered, since SetDPI returns at once without them.
  SetDPI();
}

void CFontView::ShowText() {
  if (Combo == nullptr) return;
  Combo->SetTextString(FontText.c_str());
  Combo->DisplayUpdate();
}

void CFontView::SetFont(vgr::HFONT font) {
  // A font from outside is only borrowed: made_ is not changed, so the caller must keep the handle
  // alive while the view uses it.
  if (font != made_) font_ = font;
  char text[kFontTextHigh + 1] = {};
  if (font) qk_tool::CreateFontStringHandle(font, false, kFontTextHigh, text);
  // The text must be set before SetDPI, which reads the fixed DPI from it. A null font gives an
  // empty text.
  FontText = text;
  SetDPI();
  ShowText();
}

// The text is kept and shown even when no font can be made from it; font_ is then whatever handle
// came back, possibly null.
void CFontView::SetFontString(std::uint32_t textHigh, const char* text) {
  FontText = BoundedText(std::min(textHigh, kFontTextHigh), text);
  vgr::HFONT font = nullptr;
  qk_tool::CreateFontEx(qk::DWORD(FontText.size()), FontText.c_str(), font);
  Own(font);
  SetDPI();
  ShowText();
}

void CFontView::GetFontString(std::uint32_t textHigh, char* text) { CopyOut(FontText, textHigh, text); }

// Disabling also clears the radio buttons and shows 0 as the DPI. Enabling leaves the label and
// the count box alone, because they depend on whether Custom is checked; the caller must set them
// afterwards.
void CFontView::SetDisableDPIViews(bool disable) {
  if (Small == nullptr) return;
  for (vcont::CRadioButton* r : {Small, Large, Custom}) {
    if (disable) r->SetChecked(false);
    r->SetDisable(disable);
    r->InvalidateView();
  }
  if (disable) {
    SizeLabel->SetDisable(true);
    DPIBox->SetDisable(true);
    DPIBox->SetValue(0);
    SizeLabel->InvalidateView();
    DPIBox->InvalidateView();
  }
}

// Brings the controls in line with the font and its text. The DPI comes from the text, not from
// the handle, so FontText must be current before the call.
void CFontView::SetDPI() {
  if (Children().empty() || FixedDPI == nullptr) return;
  // For such a font even the check box is disabled, so no DPI can be fixed.
  if (qk_tool::IsShortcuttedFont(font_)) {
    FixedDPI->SetChecked(false);
    FixedDPI->SetDisable(true);
    SetDisableDPIViews(true);
    FixedDPI->InvalidateView();
    return;
  }
  FixedDPI->SetDisable(false);
  vgr::TFontInfoEx info;
  const bool described = font_ != nullptr && vgr::GetFontInfoEx(font_, info);
  const std::int32_t dpi = FontTextDPI(FontText);
  if (!described || dpi == 0 || dpi == -1) {
    FixedDPI->SetChecked(false);
    SetDisableDPIViews(true);
  } else {
    FixedDPI->SetChecked(true);
    SetDisableDPIViews(false);
    Small->SetChecked(dpi == kSmallFontDPI);
    Large->SetChecked(dpi == kLargeFontDPI);
    // Custom is the negation of the other two, so a DPI that is neither stock value selects it and
    // opens the count box.
    Custom->SetChecked(dpi != kSmallFontDPI && dpi != kLargeFontDPI);
    const bool custom = Custom->Checked();
    SizeLabel->SetDisable(!custom);
    DPIBox->SetDisable(!custom);
    DPIBox->SetValue(dpi);
    SizeLabel->InvalidateView();
    DPIBox->InvalidateView();
  }
  FixedDPI->InvalidateView();
}

// Rewrites the text for the DPI and makes a new font from it; 0 removes the fixed DPI. Text and
// font are replaced only after the font was made, so a failure leaves the old ones in use. The DPI
// controls are not updated here.
void CFontView::Refix(std::int32_t dpi) {
  vgr::TFontInfoEx info;
  if (font_ == nullptr || !vgr::GetFontInfoEx(font_, info)) return;
  const std::string text = FontTextWithDPI(FontText, dpi);
  vgr::HFONT font = nullptr;
  if (!qk_tool::CreateFontEx(qk::DWORD(text.size()), text.c_str(), font)) {
    // A failed call can still have handed back a font, which would otherwise leak.
    if (font) vgr::ReleaseFont(font);
    return;
  }
  FontText = BoundedText(kFontTextHigh, text.c_str());
  Own(font);
  ShowText();
}

void CFontView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool command = (event->Kind & vcore::evAnyCommand) != 0;
  // Ctrl+Enter opens the font dialog just as the button does.
  const bool ctrlEnter = event->Kind == vcore::evKeyDown &&
                         vcore::FoldShift(event->Code) == vcore::MakeKeyCode(vcore::VK_RETURN, '\n', vcore::kcCtrl);
  if ((command && event->Code == cmFontSelect) || ctrlEnter) {
    StopEvent(event);
    vgr::HFONT chosen = nullptr;
    vgr::TColor color = 0, chosenColor = 0;
    if (vdlg::GetFont(this, 0, font_, color, FontOptions & 1u, FontOptions & 2u, FontOptions & 4u, this, chosen,
                      chosenColor) == vdlg::cmOK) {
      // Taking ownership first makes made_ equal to the chosen font, so SetFont treats it as the
      // view's own and only derives the text and the controls. Cancelling the dialog changes
      // nothing.
      Own(chosen);
      SetFont(chosen);
    }
    return;
  }
  // The test of Small keeps an event with null Data from matching buttons that do not exist yet.
  if (command && event->Code == vcont::ncRadioChanged && Small != nullptr &&
      (event->Data == Small || event->Data == Large || event->Data == Custom)) {
    StopEvent(event);
    // The stock choices write their DPI into the count box, while Custom keeps the value shown.
    // Refix reads the box, so this has to come first.
    if (Small->Checked()) DPIBox->SetValue(kSmallFontDPI);
    if (Large->Checked()) DPIBox->SetValue(kLargeFontDPI);
    const bool custom = Custom->Checked();
    SizeLabel->SetDisable(!custom);
    DPIBox->SetDisable(!custom);
    SizeLabel->InvalidateView();
    DPIBox->InvalidateView();
    Refix(DPIBox->GetValue());
    return;
  }
  if (command && event->Code == vcont::ncCheckChanged && event->Data == FixedDPI) {
    StopEvent(event);
    const bool fixed = FixedDPI->Checked();
    SetDisableDPIViews(!fixed);
    vgr::TFontInfoEx info;
    if (font_ != nullptr && vgr::GetFontInfoEx(font_, info)) {
      // Unchecking passes 0, which drops the bracket. Checking keeps a DPI the text already has,
      // else takes the screen's: on a 96 DPI screen 12 becomes 12 (96).
      std::int32_t dpi = 0;
      if (fixed) {
        dpi = FontTextDPI(FontText);
        if (dpi == 0 || dpi == -1) {
          dpi = ScreenDPI();
          DPIBox->SetValue(dpi);
        }
      }
      // The font's handle does not keep its fixed DPI: the text does, so
      // the views follow the text Refix wrote.
      Refix(dpi);
      SetDPI();
    }
    return;
  }
  // A text confirmed in the field, or a keyword chosen from the list.
  if (command && (event->Code == ncValueChanged || event->Code == vcont::ncSelectionConfirmed) &&
      event->Data == Combo) {
    StopEvent(event);
    // The text is taken over before it is tested, so a rejected one stays in FontText and in the
    // field for correction, while the view is left without a font.
    FontText = BoundedText(kFontTextHigh, Combo->GetText().c_str());
    vgr::HFONT font = nullptr;
    if (!qk_tool::CreateFontEx(qk::DWORD(FontText.size()), FontText.c_str(), font)) {
      if (font) vgr::ReleaseFont(font);
      font = nullptr;
      vdlg::DoMessageBox(this, qk_sdi_::_Error, qk_sdi_::_InvalidFont, FontText.c_str(), nullptr, vdlg::mbOK,
                         vdlg::miExclamation);
    }
    Own(font);
    SetDPI();
    return;
  }
  if (command && event->Code == ncValueChanged && event->Data == DPIBox) {
    StopEvent(event);
    // SetDPI is not called, so Custom stays checked even when the number entered equals a stock
    // DPI.
    Refix(DPIBox->GetValue());
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// --- CFontPopUpBox ------------------------------------------------------------------------------------

CFontPopUpBox::~CFontPopUpBox() {
  // As with the colour grid, the pane does not own the view, so its creator ends it.
  if (View == nullptr) return;
  View->Done();
  delete View;
}

void CFontPopUpBox::Init(const TRect& rect, std::uint32_t titleHigh, const char* title, std::uint32_t options) {
  // Has to be stored before the base's Init, which runs CreatePopUpViews, where the options are
  // read.
  options_ = options;
  CPropertyPopUpBox::Init(rect, titleHigh, title, false);
  SetFontBoxOptions(options);
}

void CFontPopUpBox::CreatePopUpViews() {
  View = new CFontView;
  View->Init(TRect{});
  View->SetFontBoxOptions(options_);
  AddView(0, "", 0, View);
}

void CFontPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  AssignText(value, View ? BoundedText(kFontPropertyHigh, View->FontText.c_str()) : std::string());
}

void CFontPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (View == nullptr) return;
  // Cuts the text to the property's own limit before the view makes a font from it.
  const std::string text = BoundedText(kFontPropertyHigh, TextOf(value).c_str());
  View->SetFontString(kFontPropertyHigh, text.c_str());
}

// Changes only the edit text and takes no ownership of the font; a null font empties the field.
void CFontPopUpBox::SetFont(vgr::HFONT font) {
  char text[kFontPropertyHigh + 1] = {};
  if (font) qk_tool::CreateFontStringHandle(font, false, kFontPropertyHigh, text);
  SetTextString(text);
  DisplayUpdate();
}

// The pop-up's view makes the font and keeps it, so the caller must not release the handle, and it
// lasts only until the view replaces its font. The call also overwrites the text held by that
// view.
bool CFontPopUpBox::GetFont(vgr::HFONT& font) {
  font = nullptr;
  const std::string text = GetText();
  if (View == nullptr || text.empty()) return false;
  View->SetFontString(kFontPropertyHigh, text.c_str());
  font = View->GetFont();
  return font != nullptr;
}

void CFontPopUpBox::SetFontString(std::uint32_t textHigh, const char* text) {
  SetTextString(BoundedText(textHigh, text).c_str());
  DisplayUpdate();
}

bool CFontPopUpBox::GetFontString(std::uint32_t textHigh, char* text) {
  const std::string shown = GetText();
  CopyOut(shown, textHigh, text);
  if (shown.empty() || View == nullptr) return false;
  vgr::HFONT font = nullptr;
  // The font is made only to find out whether the text is valid, then released. The text has been
  // copied out by then, whatever the answer.
  const bool ok = qk_tool::CreateFontEx(qk::DWORD(shown.size()), shown.c_str(), font);
  if (font) vgr::ReleaseFont(font);
  return ok;
}

void CFontPopUpBox::SetFontBoxOptions(std::uint32_t options) {
  // Stored even without a view, so that CreatePopUpViews can apply the options later.
  options_ = options;
  if (View) View->SetFontBoxOptions(options);
}

}  // namespace qk_sdiv
