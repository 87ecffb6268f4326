// The line style combo, the font selection control and the data source
// file control of the settings dialog.
#include "dv_trend/controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dv_trend/dialogs.h"
#include "dv_trend/texts.h"
#include "odbclink/filedsn.h"
#include "dialog_layout.h"
#include "paint_context.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgrtext.h"
#include "w32/handle.h"

namespace dv_trend {

namespace {

// The most characters FontSelectText returns. Anything longer is cut off at the end.
constexpr std::uint32_t kFontTextHigh = 80;
constexpr std::int32_t kFontControlMaxH = 20;
// The fallback for FontSelectText when neither the caller nor the display gives a positive
// resolution. It also keeps the division there from dividing by zero.
constexpr std::int32_t kDefaultResolution = 96;

}  // namespace

// --- The line style combo ------------------------------------------------------------------------

void CLineStyleBox::Init(const vcore::TRect& rect, DWORD code) {
  vcont::CComboBox::Init(rect, vcont::CComboBox::kListOnly | 1, 5);
  // The order of the icons must match the tables in LineStyleEntry and LineStyleCode, which number
  // the entries from 1. Dot stands second and dashed third, although their codes are 2 and 1.
  for (vgr::TIcon icon : {dv_trend_::PiconLineFull, dv_trend_::PiconLineDot, dv_trend_::PiconLineDashed,
                          dv_trend_::PiconLineDashDot, dv_trend_::PiconLineDashDotDot})
    AddString("", icon);
  ListUpdated();
  // Selecting needs the entries to exist, so the code is set only after all five have been added.
  SetCode(code);
}

void CLineStyleBox::SetCode(DWORD code) { SetSelIndex(std::int32_t(LineStyleEntry(code))); }

// A negative index, meaning no selection, is raised to 0. LineStyleCode turns that into code 0,
// the same as for the first entry.
DWORD CLineStyleBox::Code() const { return LineStyleCode(std::uint32_t(std::max(0, GetSelIndex()))); }

// Lets the base class paint the combo, then covers its text part with a sample line in the
// selected style. The drawing goes through a copy of the list's context, so the ink settings do
// not alter the shared one.
void CLineStyleBox::PaintView() {
  vcont::CComboBox::PaintView();
  CKeepContext keep;
  vgr::TGContext field = *GetPGContext(vcont::gckList);
  field.Flags &= std::uint8_t(~vgr::gcOwned);
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&field);
  // The button's width is left out, so the base class's picture of the button survives the fill
  // below.
  const std::int32_t w = std::max(0, Rect.w - ButtonWidth());
  vgr::ShadedFrameFill(0, 0, w, Rect.h, 1);
  vgr::SetGCInkColor(field.TextColor);
  vgr::SetGCInkStyle(Code());
  // The line keeps the same margin at both ends. With w = 100 it runs from 4 to 95, leaving pixels
  // 0 to 3 and 96 to 99 free.
  vgr::Line(4, Rect.h / 2, w - 5, Rect.h / 2);
  vgr::SetGCInkStyle(lsFull);
  // The active context points at a local variable, so the former one must be back before this
  // method returns.
  vgr::SetGContext(saved);
}

// --- The font selection control --------------------------------------------------------------------

std::string FontSelectText(vgr::HFONT font, std::int32_t ownResolution) {
  // Builds a text of the form 'Face', points, weight. A null font, or one whose description cannot
  // be read, gives an empty string.
  vgr::TFontInfoEx info;
  if (font == nullptr || !vgr::GetFontInfoEx(font, info)) return {};
  // strnlen stops at the end of the array, so a face name that fills it without a terminating zero
  // is still read within bounds.
  std::string text(info.FaceName, strnlen(info.FaceName, sizeof info.FaceName));
  if (text.empty() || text.front() != '\'') text.insert(0, 1, '\'');
  // The size test is for an empty face name. The text is then a single quote, which would
  // otherwise pass as its own closing quote.
  if (text.size() < 2 || text.back() != '\'') text += "', ";
  // Both 0 and -1 mean that the caller has no resolution of its own. The display's resolution is
  // used then, and the bracketed number is left out of the text.
  const bool own = ownResolution != 0 && ownResolution != -1;
  std::int32_t resolution = own ? ownResolution : vgr::GetResolution();
  if (resolution <= 0) resolution = kDefaultResolution;
  // Rounded as the system's multiply-divide rounds: 13 pixels at 96 dots
  // per inch are 10 points, not 9.
  text += std::to_string((std::abs(info.Height) * 72 + resolution / 2) / resolution);
  if (own) text += " (" + std::to_string(ownResolution) + ")";
  text += ", ";
  // Only bold and normal weights merge with italic into one word. An italic font of another weight
  // gets the weight's name followed by ", italic".
  if (info.Italic && info.Weight == vgr::fwBold) {
    text += "bolditalic";
  } else if (info.Italic && info.Weight == vgr::fwNormal) {
    text += "italic";
  } else {
    const char* weight = vgr::GetWeightName(info.Weight);
    // A weight without a name adds nothing. Appending a null pointer to a std::string is not
    // allowed.
    text += weight != nullptr ? weight : "";
    if (info.Italic) text += ", italic";
  }
  if (text.size() > kFontTextHigh) text.resize(kFontTextHigh);
  return text;
}

// Calls the owner's ReceiveEvent directly, so the command has been handled by the time Fire
// returns. The event lives on this stack frame, and a receiver must not keep its address. Without
// an owner nothing is sent.
void COwnerToolButton::Fire() {
  if (Owner == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = Command;
  ev.Data = this;
  ev.Target = Owner;
  Owner->ReceiveEvent(&ev);
}

// The control holds its own reference to the font. Done does not give it back, so the last one is
// released here.
CFontSelect::~CFontSelect() { vgr::ReleaseFont(font_); }

void CFontSelect::Init(const vcore::TRect& rect, vgr::HFONT font, vgr::TColor color) {
  vgr::HFONT textFont = GetPGContext(view::gckDefault)->Font;
  if (textFont == nullptr) textFont = vgr::DefaultFont();
  // The height follows the text font and the caller's rect.h is ignored. A text height of 13 gives
  // 17, while 18 would give 22 and is held to 20.
  const std::int32_t h = std::min(kFontControlMaxH, vgr::GetTextD(textFont) + 4);
  view::CNodeView::Init({rect.x, rect.y, rect.w, h});
  button.Init({std::max(0, rect.w - kControlButtonWidth), 0, kControlButtonWidth, h}, dv_trend_::PiconFontSelect,
              dv_trend_::GiconFontSelect, cmSelectFont, nullptr);
  Register(&button);
  SetFont(font, color);
}

void CFontSelect::Done() {
  button.Done();
  view::CNodeView::Done();
}

void CFontSelect::SetFont(vgr::HFONT font, vgr::TColor color) {
  // A reference of the control's own: the same font as a new description.
  vgr::HFONT own = font != nullptr ? vgr::FontFromDescription(vgr::FontDescription(font)) : nullptr;
  // The old reference is given up only after the new one has been made, so a caller may pass the
  // very font the control is holding.
  vgr::ReleaseFont(font_);
  font_ = own;
  color_ = color;
  // The text is worked out once for each change of font and kept, so PaintView only has to draw
  // it.
  text_ = FontSelectText(font_);
  InvalidateView();
}

void CFontSelect::PaintView() {
  CKeepContext keep;
  vgr::TGContext look = *GetPGContext(vcont::gckField);
  look.Flags &= std::uint8_t(~vgr::gcOwned);
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&look);
  vgr::ShadedFrameFill(0, 0, std::max(0, Rect.w - kControlButtonWidth), Rect.h, 1);
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  // The length argument is the index of the last character, not the count: "abc" passes 2. For an
  // empty text the maximum with 1 keeps the unsigned subtraction from wrapping round, and 0 is
  // passed.
  vgr::OutTextXYClip(3, 1, 1, 1, std::max(0, Rect.w - kControlButtonWidth - 2), Rect.h - 2,
                     std::uint32_t(std::max<std::size_t>(text_.size(), 1) - 1), text_.c_str());
  vgr::SetGContext(saved);
}

// Runs the font dialog on the present font and colour and returns true only if the user confirmed
// a real change. After OK the chosen reference belongs to this method, which either keeps it in
// font_ or releases it.
bool CFontSelect::Choose() {
  vgr::HFONT chosen = nullptr;
  vgr::TColor chosenColor = color_;
  if (vdlg::GetFont(this, 0, font_, color_, false, false, false, nullptr, chosen, chosenColor) != vcore::cmOK)
    return false;
  // Descriptions are compared, not handles, because two different handles can describe the same
  // font.
  const bool changed = vgr::FontDescription(chosen) != vgr::FontDescription(font_) || chosenColor != color_;
  if (changed) {
    vgr::ReleaseFont(font_);
    font_ = chosen;
    color_ = chosenColor;
    text_ = FontSelectText(font_);
    InvalidateView();
    // Sent last, so a receiver that asks the control for its font or colour already gets the new
    // ones. An explicit Receiver goes before the Owner.
    vcont::SendNotification(vcont::ReportTarget(this, Receiver != nullptr ? Receiver : Owner), this, cmFontChanged);
  } else {
    vgr::ReleaseFont(chosen);
  }
  return changed;
}

// The button's command and the shortcut key both lead to Choose, and the base class does not see
// them. A mouse press selects the control if needed and is still passed on.
void CFontSelect::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool button = (event->Kind & vcore::evAnyCommand) && event->Code == cmSelectFont;
  const bool key = (event->Kind & vcore::evKeyDown) && event->Code == kcSelectFontKey;
  if (button || key) {
    StopEvent(event);
    Choose();
    return;
  }
  if (event->Kind == vcore::evMouseDown && !IsSelected()) Select();
  view::CNodeView::ReceiveEvent(event);
}

// --- The data source file control --------------------------------------------------------------------

void CDataSourceFile::Init(const vcore::TRect& rect, DWORD high, char* path) {
  // The edit box comes first because its height after Init decides the height of the whole control
  // and of both buttons. Its width is what two buttons leave over, never below zero.
  edit.Init({0, 0, std::max(0, rect.w - 2 * kControlButtonWidth), rect.h}, kPathHigh, "");
  edit.SetRefusedChars(kRefusedDSNChars);
  const std::int32_t h = edit.Rect.h;
  view::CNodeView::Init({rect.x, rect.y, rect.w, h});
  Register(&edit);
  fileButton.Init({edit.Rect.w, 0, kControlButtonWidth, h}, dv_trend_::PiconFileSelect, dv_trend_::GiconFileSelect,
                  cmSelectDSNFile, nullptr);
  dsnButton.Init({edit.Rect.w + kControlButtonWidth, 0, kControlButtonWidth, h}, dv_trend_::PiconDSNSelect,
                 dv_trend_::GiconDSNSelect, cmStartODBCAdministrator, nullptr);
  Register(&fileButton);
  Register(&dsnButton);
  // Comes last because it fills the edit box. It may also write to the caller's path, as described
  // at SetPath.
  SetPath(high, path);
}

// The children are finished in the reverse order of their Init, before the view that holds them.
void CDataSourceFile::Done() {
  dsnButton.Done();
  fileButton.Done();
  edit.Done();
  view::CNodeView::Done();
}

// Shows a path and adds ".DSN" if the file name has no extension. The completed name is also
// written back to the caller's buffer, which therefore needs room for high characters and a
// terminating zero.
void CDataSourceFile::SetPath(DWORD high, char* path) {
  std::string text = path != nullptr ? path : "";
  // Only a dot after the last slash counts as an extension, so "c:\a.b\trend" becomes
  // "c:\a.b\trend.DSN". An empty path stays empty.
  if (!text.empty() && !dlg::NameHasExtension(text)) {
    text += ".DSN";
    if (path != nullptr) {
      const std::size_t n = std::min<std::size_t>(text.size(), high);
      std::memcpy(path, text.data(), n);
      path[n] = '\0';
    }
  }
  edit.SetText(text.c_str());
  edit.InvalidateView();
}

std::string CDataSourceFile::Path() const { return dlg::Trimmed(edit.Text()); }

void CDataSourceFile::SelectFile() {
  vdlg::CMaskListElem mask;
  std::strcpy(mask.Mask, "*.DSN");
  char name[kPathHigh + 1] = {};
  const std::string now = Path();
  // The array is zeroed and one byte longer than the copy limit, so the name is terminated even
  // when strncpy fills all kPathHigh characters.
  std::strncpy(name, now.c_str(), kPathHigh);
  // Any answer but OK leaves the edit box as it was.
  if (vdlg::GetInFileName(this, dv_trend_::_FileSelect, kPathHigh, name, &mask) != vcore::cmOK) return;
  edit.SetText(name);
  edit.InvalidateView();
}

void CDataSourceFile::StartAdministrator() {
  std::int32_t x = 0, y = 0;
  // Turns the control's own corner (0, 0) into absolute coordinates, which are handed over as the
  // position for the administrator.
  ConvertToAbs(x, y);
  odbclink::StartDataSourceAdministrator(x, y);
}

void CDataSourceFile::PreviewInput(vcore::TEvent* event) {
  // The edit box would take Ctrl+Enter as Enter.
  if (event != nullptr && (event->Kind & vcore::evKeyDown) && event->Code == kcSelectFileKey) {
    StopEvent(event);
    SelectFile();
  }
}

void CDataSourceFile::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // The same test as in PreviewInput, so the key also works when an event is handed straight to
  // this method.
  if ((event->Kind & vcore::evKeyDown) && event->Code == kcSelectFileKey) {
    StopEvent(event);
    SelectFile();
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == cmSelectDSNFile) {
      StopEvent(event);
      SelectFile();
      return;
    }
    if (event->Code == cmStartODBCAdministrator) {
      StopEvent(event);
      StartAdministrator();
      return;
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

}  // namespace dv_trend
