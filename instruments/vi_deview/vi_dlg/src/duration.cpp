// The duration combo box and its pane, the comparison of (real, cardinal)
// pairs and the placement of pop-ups on the screen (vi_dlg/duration.h).
#include "vi_dlg/duration.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vchtool/duration.h"
#include "vi_dlg/answerwindow.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vi_dlg {

namespace {

// These sizes are unscaled. Build passes them through ScaledRect or ScaleToDisplay before it lays
// anything out.
constexpr INT kPaneMarginX = 10;
constexpr INT kPaneMarginY = 5;
constexpr INT kPaneRowGap = 5;
constexpr INT kPaneColumnGap = 20;
constexpr INT kPaneBoxHeight = 20;
constexpr DWORD kDurationPaneStyle = 2819;

// The four rows: the label and the word that measures the label column.
struct TDurationRow {
  // The label is what the row shows. The width of the label column comes from measure instead, so
  // a longer label does not widen the column.
  const char* label;
  const char* measure;
};

class CDurationPane : public CAnswerWindow {
 public:
  // Parses the text into four numbers, measures the label column, creates the window at a
  // provisional size, lays out the rows and then fits the window to what they really need.
  void Build(const char* caption, const char* text) {
    INT days = 0, hours = 0, minutes = 0, seconds = 0;
    vchtool::ParseDurationNorm(text, days, hours, minutes, seconds);
    // The order days, hours, minutes, seconds is shared by values, rows and Boxes, and WriteText
    // reads the boxes back by the same indices. A change of order has to be made in all of them.
    const INT values[4] = {days, hours, minutes, seconds};
    static const TDurationRow rows[4] = {{"Dny", "dnů"_cz}, {"Hodiny", "hodin"}, {"Minuty", "minut"},
                                         {"Sekundy", "sekund"}};
    vgr::HFONT font = vgr::DefaultFont();
    INT column = 0;
    for (const TDurationRow& r : rows)
      column = std::max(column, vgr::GetTextW2(font, DWORD(std::strlen(r.measure)), r.measure));
    INT cw = kDurationPaneWidth, ch = kDurationPaneHeight;
    utilkit::ScaleToDisplay(cw, ch);
    INT w = cw, h = ch;
    // Turns the wanted client size into an outer size for Init. FitClientSize replaces it at the
    // end, once the font and the scale have given the real extent.
    vcore::AdjustWindowSize(w, h, true, false, false);
    vwin::CWindow::Init(view::TRect{0, 0, w, h}, kDurationPaneStyle, caption);
    Options |= view::ofStayOnTop;
    const view::TRect box = ScaledRect(0, kPaneMarginY, kDurationBoxWidth, kPaneBoxHeight);
    INT marginX = kPaneMarginX, rowGap = kPaneRowGap, columnGap = kPaneColumnGap, unused = 0;
    utilkit::ScaleToDisplay(marginX, rowGap);
    // ScaleToDisplay takes a pair of values, so the column gap goes in with a dummy partner.
    utilkit::ScaleToDisplay(columnGap, unused);
    const INT boxX = column + columnGap;
    const INT fullW = boxX + box.w + marginX;
    // Four rows with three gaps between them, and the top margin repeated at the bottom. At scale
    // one the rows start at 5, 30, 55 and 80, and the height is 5 + 80 + 15 + 5 = 105.
    const INT fullH = box.y + 4 * box.h + 3 * rowGap + box.y;
    Body.Init(view::TRect{0, 0, fullW, fullH});
    Register(&Body);
    const INT labelX = marginX / 2;
    for (INT i = 0; i < 4; ++i) {
      const INT y = box.y + i * (box.h + rowGap);
      // The lower bound of zero keeps negative parts out. The upper bound is the same for each
      // box, so 90 minutes may be entered as such.
      Boxes[i].Init(view::TRect{boxX, y, box.w, box.h}, values[i], 0, std::numeric_limits<std::int32_t>::max());
      Labels[i].Init(view::TRect{labelX, y + 2, boxX - labelX, box.h}, rows[i].label, &Boxes[i]);
      Body.Register(&Labels[i]);
      Body.Register(&Boxes[i]);
    }
    FitClientSize(*this, fullW, fullH);
  }
  // The title is passed as a temporary copy, so SetWinTitle does not get a pointer into the
  // window's own title.
  void BeforeExec() override {
    SetWinTitle(std::string(WinTitle()).c_str());
    Body.Select();
    Boxes[0].Select();
  }
  // Takes the views down in the reverse of the order in which Build set them up: the boxes and
  // labels before the body that holds them, and the window last.
  void Done() override {
    for (INT i = 3; i >= 0; --i) {
      Boxes[i].Done();
      Labels[i].Done();
    }
    Body.Done();
    vwin::CWindow::Done();
  }
  // Reads the boxes, so it has to run before Done. The buffer must hold high + 1 characters. When
  // the formatter leaves an empty text, the default, if there is one, takes its place.
  void WriteText(DWORD high, char* text, const char* defaultText) {
    vchtool::FormatDurationDHMS(Boxes[0].GetValue(), Boxes[1].GetValue(), Boxes[2].GetValue(), Boxes[3].GetValue(),
                                high, text);
    if (text[0] == 0 && defaultText != nullptr) {
      std::strncpy(text, defaultText, high);
      // strncpy writes no terminator when the source fills all of high.
      text[high] = 0;
    }
  }

  view::CDBNodeView Body;
  vcont::CSelectableText Labels[4];
  vcont::CIntegerCountBox Boxes[4];
};

// Copies at most high characters and terminates the result, so the target needs room for high + 1.
// A null source gives an empty string.
void CopyCut(DWORD high, char* to, const char* from) {
  std::strncpy(to, from != nullptr ? from : "", high);
  to[high] = 0;
}

}  // namespace

// Centres the pop-up on the anchor horizontally, puts its top at anchorY and shifts it back where
// it would pass the right or bottom edge. With an anchor at 1800 of width 60 and a pop-up of width
// 200, x is 1800 - 70 = 1730; on a screen 1920 wide that ends at 1930, so x becomes 1720. A pop-up
// larger than the screen starts at 0.
void PlaceRectOnScreen(view::TRect& rect, INT anchorX, INT anchorY, INT anchorWidth, INT width, INT height) {
  INT x = std::max(0, anchorX + (anchorWidth - width) / 2);
  INT y = anchorY;
  const INT sw = vgr::GetWidth(), sh = vgr::GetDepth();
  if (x + width > sw) x = std::max(0, sw - width);
  if (y + height > sh) y = std::max(0, sh - height);
  rect = view::TRect{x, y, width, height};
}

void CDialogToolButton::NewRect(const view::TRect& rect) {
  // The base class goes first, because the centring below reads the new height from Rect. A button
  // 30 high with an icon 16 high gets IconY 7.
  vtool::CToolButton::NewRect(rect);
  INT w = 0, h = 0;
  if (Icon != nullptr) vgr::GetIconSize(Icon, w, h);
  IconY = (Rect.h - h) / 2;
}

void SetUTCWords(qk_def::CUTC& stamp, DWORD first, DWORD second, DWORD third) {
  static_assert(sizeof stamp.JulianDate == 2 * sizeof(DWORD), "a Julian date of two words");
  const DWORD date[2] = {first, second};
  // Copies the bytes as they are, with first at the lower address and no numeric conversion. The
  // assertion above guarantees that the two words fill the date exactly.
  std::memcpy(&stamp.JulianDate, date, sizeof stamp.JulianDate);
  stamp.Sequence = third;
}

// Orders by the real number first and lets the cardinal break a tie: (2.5, 7) comes before (2.5,
// 9), and both come before (2.6, 0). The result is -1, 0 or 1.
INT CompareRealCard(double a, DWORD ca, double b, DWORD cb) {
  if (a < b) return -1;
  if (a > b) return 1;
  if (ca < cb) return -1;
  if (ca > cb) return 1;
  return 0;
}

// Runs the pane modally. The text is both input and result: it is rewritten only on OK, and a
// cancelled pane or a missing owner leaves it as it was. aboveBy is the height of the box to clear
// when the pane opens upwards, so y 1000, a box of 20 and a pane of 150 on a screen of 1080 give
// 830.
bool ExecDurationPane(view::CNodeView* owner, INT x, INT y, INT aboveBy, const char* caption, DWORD high,
                      char* text, const char* defaultText) {
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr) return false;
  CDurationPane pane;
  pane.Build(caption, text);
  // Below the box, or above it where the screen ends.
  if (y + pane.Rect.h > vgr::GetDepth()) y = std::max(0, y - aboveBy - pane.Rect.h);
  // The outer max wins, so a pane wider than the screen keeps its left edge visible.
  pane.MoveView(std::max(0, std::min(x, vgr::GetWidth() - pane.Rect.w)), y);
  const bool ok = owner->RunModal(&pane, view::rmAsIs) == vcore::cmOK;
  if (ok) pane.WriteText(high, text, defaultText);
  pane.Done();
  return ok;
}

void CDurationCombo::Init(view::CView* owner, const view::TRect& rect, const char* caption, const char* text,
                          const char* defaultText) {
  vcont::CComboBox::Init(rect, 0x10001, 0);
  // Stays null when the owner is not an event handler.
  Receiver = dynamic_cast<view::CEventHandler*>(owner);
  CopyCut(kDurationHigh, Caption, caption);
  CopyCut(kDurationHigh, DefaultText, defaultText);
  CopyCut(kDurationHigh, Text, text);
  // Needs DefaultText, so the default is copied before the text is normalised.
  vchtool::NormaliseDurationText(kDurationHigh, Text, DefaultText);
  if (Edit != nullptr) Edit->SetOptions(Edit->Options() | vcont::eoNotifyOnEnter);
  ShowText();
}

void CDurationCombo::TakeFieldText() {
  // The class's own GetText hides the inherited one, hence the qualified call. The returned string
  // lives until the copy is done.
  CopyCut(kDurationHigh, Text, vcont::CComboBox::GetText().c_str());
  vchtool::NormaliseDurationText(kDurationHigh, Text, DefaultText);
}

void CDurationCombo::ReceiveEvent(vcore::TEvent* event) {
  // Worked out before the base class handles the event, since the handler gets a pointer and may
  // change the event.
  const bool confirmed =
      event->Kind == vcore::evCommand && Edit != nullptr && event->Data == Edit && event->Code == vcont::ncTextChanged;
  vcont::CComboBox::ReceiveEvent(event);
  if (confirmed) {
    TakeFieldText();
    ShowText();
  }
}

void CDurationCombo::DoListBox() {
  // Takes over what has been typed but not yet confirmed, so that the pane opens with it.
  TakeFieldText();
  INT x = 0, y = Rect.h;
  ConvertToAbs(x, y);
  // If the root is not a node view the cast gives null, and ExecDurationPane falls back to the
  // background.
  auto* owner = dynamic_cast<view::CNodeView*>(GetRoot());
  if (ExecDurationPane(owner, x, y, Rect.h, Caption, kDurationHigh, Text, DefaultText)) ShowText();
  Select();
}

// Also brings the Text member up to date with the field. The field itself is not redrawn, so it
// may still show the text as typed.
void CDurationCombo::GetText(DWORD high, char* text) {
  TakeFieldText();
  CopyCut(high, text, Text);
}

void CDurationCombo::ShowText() { SetTextString(Text); }

}  // namespace vi_dlg
