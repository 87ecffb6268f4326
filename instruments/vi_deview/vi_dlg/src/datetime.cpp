// The date and time box and the start time and time interval dialogs
// (vi_dlg/datetime.h).
#include "vi_dlg/datetime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vchtool/chtool.h"
#include "vi_dlg/answerwindow.h"
#include "vi_dlg/duration.h"
#include "vi_dlg/texts.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace vi_dlg {

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr INT kBoxFrame = 2;
constexpr INT kBoxScrollBar = 16;
constexpr INT kBoxExtra = 12;
constexpr INT kBoxHeight = 20;
constexpr INT kLastYear = 9999;
// The start time dialog.
constexpr INT kStartWidth = 220;
constexpr INT kStartHeight = 65;
constexpr INT kStartBoxX = 5;
constexpr INT kStartBoxY = 15;
constexpr INT kStartBoxWidth = 140;
constexpr INT kStartButtonsFromRight = 70;
constexpr INT kStartButtonWidth = 60;
constexpr INT kStartButtonY = 5;
constexpr INT kStartButtonHeight = 24;
constexpr INT kStartButtonGap = 10;
constexpr DWORD kStartStyle = 2819;
// The time interval dialog.
constexpr INT kIntervalWidth = 240;
constexpr INT kIntervalHeight = 140;
constexpr INT kIntervalMargin = 5;
constexpr INT kIntervalLabelGap = 10;
constexpr INT kIntervalButtonWidth = 70;
constexpr INT kIntervalButtonHeight = 24;
constexpr INT kIntervalLabelDrop = 3;
constexpr DWORD kIntervalStyle = 2835;

// Milliseconds between two Julian dates, rounded: the comparisons of the
// range do not depend on the last bits of a real.
std::int64_t MsBetween(double a, double b) { return std::llround((a - b) * kMsPerDay); }

// A character that is not a digit counts as 0 and keeps its place, so "1 " reads as 10, not 1.
// Reading stops at the end of the text: a field cut short gives a smaller number, and one wholly
// past the end gives 0. ReadText brings such results back into range.
INT ReadNumber(const std::string& text, DWORD at, DWORD width) {
  INT n = 0;
  for (DWORD i = at; i < at + width && i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    n = n * 10 + (std::isdigit(c) ? c - '0' : 0);
  }
  return n;
}

}  // namespace

// The date order is taken from the locale once, here. Text layout, mask and caret stops all depend
// on it, so it must not change while the box holds text.
CDateTimeBox::CDateTimeBox() : Maximum(std::numeric_limits<double>::max()), DateOrder(vchtool::GetLocaleDateOrder()) {}

void CDateTimeBox::Init(const view::TRect& rect, double value, double minimum, double maximum, bool showDate,
                        bool showTime, bool showMilliseconds) {
  ShowDate = showDate;
  // With neither date nor time asked for, the time is shown anyway, so the box has at least one
  // field. Milliseconds depend on the corrected ShowTime, so this order matters.
  ShowTime = showTime || !showDate;
  ShowMilliseconds = showMilliseconds && ShowTime;
  // Index of the hour's first character. After a date it has to be 13: ten characters of date and
  // three of " - ". ReadText and FieldStart count from it.
  TimePos = ShowDate ? kTimePosition : 0;
  // Limits given in the wrong order are swapped; KeepInRange and Validate rely on Minimum <=
  // Maximum.
  Minimum = std::min(minimum, maximum);
  Maximum = std::max(minimum, maximum);
  // The value is not brought into the range here. One outside it is shown as given until Count or
  // Validate moves it.
  qk_def::JDToZonalDateTime(value, Parts, 0, 0);
  // The text has to be written before the base class is initialized, because the width below is
  // measured from it and it is the base's initial text.
  WriteText();
  const std::string text = Text();
  view::TRect at = rect;
  // A width of 0 asks for a box that fits its text. The constants add 2 * 2 + 16 + 12 = 32 to the
  // text width.
  if (at.w == 0)
    at.w = vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str()) + 2 * kBoxFrame + kBoxScrollBar +
           kBoxExtra;
  vcont::CCountBox::Init(at, kDateTimeHigh, text.c_str());
  // The mask of the text's shape: digits where the numbers stand.
  std::string mask = ShowDate ? (DateOrder == 2 ? "####.##.##" : "##.##.####") : "";
  if (ShowDate && ShowTime) mask += " - ";
  if (ShowTime) mask += ShowMilliseconds ? "##:##:##,###" : "##:##:##";
  // The mask must match WriteText character for character, since OverwriteDigit looks up the
  // text's index in it. The longest form has 10 + 3 + 12 = 25 characters.
  SetMask(mask.c_str());
  SetCaret(0);
}

// Only the fields of the typed text are corrected here. A value that falls outside the new limits
// stays until Count or Validate is called.
void CDateTimeBox::SetRange(double minimum, double maximum) {
  Minimum = std::min(minimum, maximum);
  Maximum = std::max(minimum, maximum);
  UpdateText();
}

// Works from Parts, not from the text. Digits typed since the last ReadText are not in the result,
// so callers run UpdateText or Validate first.
double CDateTimeBox::GetValue() const {
  qk_def::TDateTime dt = Parts;
  // Hidden milliseconds are left out of the result but stay in Parts: 12:00:00.750 is returned as
  // 12:00:00, which is what the box shows.
  if (!ShowMilliseconds) dt.Millisecond = 0;
  return qk_def::DateTimeToJD(dt);
}

void CDateTimeBox::SetValue(double value) {
  qk_def::JDToZonalDateTime(value, Parts, 0, 0);
  // The caret is saved before the text is rewritten and put back after it, so the user stays in
  // the same field.
  const DWORD caret = Caret();
  WriteText();
  SetCaret(caret);
}

// Writes Parts as text of fixed width, padded with zeros. ReadText and FieldStart use fixed
// positions, so a change of width or separator here has to be made there and in the mask too. With
// the day first, 5 March 2024 07:08:09 gives "05.03.2024 - 07:08:09".
void CDateTimeBox::WriteText() {
  char date[16] = {}, time[16] = {};
  const qk_def::TDateTime& p = Parts;
  switch (DateOrder) {
    case 0: std::snprintf(date, sizeof date, "%02d.%02d.%04d", p.Month, p.Day, p.Year); break;
    case 2: std::snprintf(date, sizeof date, "%04d.%02d.%02d", p.Year, p.Month, p.Day); break;
    default: std::snprintf(date, sizeof date, "%02d.%02d.%04d", p.Day, p.Month, p.Year); break;
  }
  if (ShowMilliseconds)
    std::snprintf(time, sizeof time, "%02d:%02d:%02d,%03d", p.Hour, p.Minute, p.Second, p.Millisecond);
  else
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second);
  std::string text = ShowDate ? date : "";
  if (ShowDate && ShowTime) text += " - ";
  if (ShowTime) text += time;
  vcont::CEditBox::SetText(text.c_str());
  InvalidateView();
}

// Takes the digits from their fixed positions into Parts and cuts each number to its limits.
// Returns true when a number had to be cut, meaning that the text no longer agrees with Parts and
// needs WriteText. The box's own Minimum and Maximum are not looked at.
bool CDateTimeBox::ReadText() {
  const std::string text = Text();
  // Starting from a copy of Parts keeps the values of fields that are not shown, such as the date
  // in a box with time only.
  qk_def::TDateTime p = Parts;
  if (ShowDate) {
    switch (DateOrder) {
      case 0:
        p.Month = ReadNumber(text, 0, 2);
        p.Day = ReadNumber(text, 3, 2);
        p.Year = ReadNumber(text, 6, 4);
        break;
      case 2:
        p.Year = ReadNumber(text, 0, 4);
        p.Month = ReadNumber(text, 5, 2);
        p.Day = ReadNumber(text, 8, 2);
        break;
      default:
        p.Day = ReadNumber(text, 0, 2);
        p.Month = ReadNumber(text, 3, 2);
        p.Year = ReadNumber(text, 6, 4);
        break;
    }
  }
  if (ShowTime) {
    p.Hour = ReadNumber(text, TimePos, 2);
    p.Minute = ReadNumber(text, TimePos + 3, 2);
    p.Second = ReadNumber(text, TimePos + 6, 2);
    if (ShowMilliseconds) p.Millisecond = ReadNumber(text, TimePos + 9, 3);
  }
  bool corrected = false;
  auto cut = [&corrected](std::int32_t& v, std::int32_t low, std::int32_t high) {
    const std::int32_t c = std::clamp(v, low, high);
    corrected |= c != v;
    v = c;
  };
  // Year and month are cut before the day, because the length of the month depends on both.
  // "31.02.2024" becomes 29 February, and a month typed as 00 becomes January.
  cut(p.Year, 1, kLastYear);
  cut(p.Month, 1, 12);
  cut(p.Day, 1, vdate::DaysInMonth(p.Month, p.Year));
  cut(p.Hour, 0, 23);
  cut(p.Minute, 0, 59);
  cut(p.Second, 0, 59);
  cut(p.Millisecond, 0, 999);
  Parts = p;
  return corrected;
}

// The text is rewritten only if a number was cut. Parts is refreshed in either case.
void CDateTimeBox::UpdateText() {
  if (!ReadText()) return;
  const DWORD caret = Caret();
  WriteText();
  SetCaret(caret);
}

// Changes only Parts, so the caller has to write the text afterwards. The comparison is in whole
// milliseconds, and a value equal to a limit is left alone.
void CDateTimeBox::KeepInRange() {
  const double v = GetValue();
  if (MsBetween(v, Minimum) < 0) qk_def::JDToZonalDateTime(Minimum, Parts, 0, 0);
  else if (MsBetween(v, Maximum) > 0) qk_def::JDToZonalDateTime(Maximum, Parts, 0, 0);
}

// The result tells whether the value was inside the range before any correction. A value outside
// is replaced by the nearer limit and shown, yet the answer is still false, so the caller can
// report it. A number cut by ReadText alone does not make the result false.
bool CDateTimeBox::Validate() {
  ReadText();
  const double v = GetValue();
  const bool inside = MsBetween(v, Minimum) >= 0 && MsBetween(v, Maximum) <= 0;
  if (!inside) {
    KeepInRange();
    const DWORD caret = Caret();
    WriteText();
    SetCaret(caret);
  }
  return inside;
}

// Steps the field under the caret by one. ReadText comes first so that digits just typed are
// counted from, not lost.
void CDateTimeBox::Count(bool up) {
  ReadText();
  qk_def::TDateTime& p = Parts;
  const INT d = up ? 1 : -1;
  // A field wraps within its own limits and carries nothing over: 23 hours stepped up gives 0 and
  // the day stays the same.
  auto wrap = [d](std::int32_t& v, std::int32_t low, std::int32_t high) {
    v += d;
    if (v > high) v = low;
    if (v < low) v = high;
  };
  switch (FieldAt(Caret())) {
    case dfDay: wrap(p.Day, 1, vdate::DaysInMonth(p.Month, p.Year)); break;
    case dfMonth:
      wrap(p.Month, 1, 12);
      // The day is shortened to fit the new month: 31 January stepped up gives 29 February in 2024
      // and 28 February in 2023.
      p.Day = std::min(p.Day, vdate::DaysInMonth(p.Month, p.Year));
      break;
    case dfYear:
      // The year stops at its limits instead of wrapping. The day is fitted again because of leap
      // years: 29 February 2024 stepped up gives 28 February 2025.
      p.Year = std::clamp(p.Year + d, 1, kLastYear);
      p.Day = std::min(p.Day, vdate::DaysInMonth(p.Month, p.Year));
      break;
    case dfHour: wrap(p.Hour, 0, 23); break;
    case dfMinute: wrap(p.Minute, 0, 59); break;
    case dfSecond: wrap(p.Second, 0, 59); break;
    case dfMillisecond: wrap(p.Millisecond, 0, 999); break;
    default: return;
  }
  // A step past a limit takes all parts from that limit, not just the stepped one. With a maximum
  // of 10 March 08:00, stepping the day up from 10 March 07:00 shows 10 March 08:00.
  KeepInRange();
  const DWORD caret = Caret();
  WriteText();
  SetCaret(caret);
}

// Lists the shown fields from left to right. FieldAt and the arrow keys need this order. The array
// has room for the largest case, three date and four time fields.
INT CDateTimeBox::FieldList(INT (&fields)[7]) const {
  INT n = 0;
  if (ShowDate) {
    static const INT orders[3][3] = {{dfMonth, dfDay, dfYear}, {dfDay, dfMonth, dfYear}, {dfYear, dfMonth, dfDay}};
    for (INT f : orders[std::clamp(DateOrder, 0, 2)]) fields[n++] = f;
  }
  if (ShowTime) {
    for (INT f : {dfHour, dfMinute, dfSecond}) fields[n++] = f;
    if (ShowMilliseconds) fields[n++] = dfMillisecond;
  }
  return n;
}

DWORD CDateTimeBox::FieldStart(INT field) const {
  // Each time field before the last takes two digits and a separator, hence 3 per field: after a
  // date the seconds start at 13 + 2 * 3 = 19. This needs the time constants to be consecutive
  // from dfHour, and the date ones from dfDay.
  if (field >= dfHour) return TimePos + DWORD(field - dfHour) * 3;
  static const DWORD starts[3][3] = {{3, 0, 6}, {0, 3, 6}, {8, 5, 0}};  // day, month, year by order
  return field >= dfDay ? starts[std::clamp(DateOrder, 0, 2)][field - dfDay] : 0;
}

// Picks the last field that starts at or before the position, so a separator belongs to the field
// on its left. With the day first, position 2 is still the day and 3 is the month.
INT CDateTimeBox::FieldAt(DWORD position) const {
  INT fields[7] = {};
  const INT n = FieldList(fields);
  INT found = dfNone;
  for (INT i = 0; i < n; ++i)
    if (FieldStart(fields[i]) <= position) found = fields[i];
  return found;
}

void CDateTimeBox::OverwriteDigit(char c) {
  std::string text = Text();
  const std::string& mask = Mask();
  // Over a selection (a field double-clicked, Ctrl+A) the digits go in
  // from its first character, as they replace what is selected.
  DWORD at = SelectionLength() > 0 ? SelectionStart() : Caret();
  while (at < text.size() && at < mask.size() && mask[at] != '#') ++at;
  // Past the last digit there is nothing to overwrite, and the text must not grow.
  if (at >= text.size()) return;
  text[at] = c;
  ++at;
  while (at < text.size() && at < mask.size() && mask[at] != '#') ++at;
  vcont::CEditBox::SetText(text.c_str());
  // The caret skips separators to the next digit: after the last digit of the year it goes from 10
  // to 13, onto the hour.
  SetCaret(at);
  // Sent last, because a receiver may call UpdateText, which reads the new text and saves the
  // caret.
  Notify(vcont::ncTextChanged);
}

// Keys that could change the length of the text are handled or swallowed here. The rest go on to
// the base class after the typed text has been read and corrected.
void CDateTimeBox::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    const char c = char(vcore::KeyChar(event->Code));
    const bool plain = (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0;
    if (plain && (vk == vcore::VK_LEFT || vk == vcore::VK_RIGHT)) {
      StopEvent(event);
      // The field is corrected before the caret leaves it: a day typed as 35 becomes the last day
      // of the month.
      UpdateText();
      INT fields[7] = {};
      const INT n = FieldList(fields);
      const INT current = FieldAt(Caret());
      INT i = 0;
      while (i < n && fields[i] != current) ++i;
      // The start of the field before or after; Left from the first field
      // goes to 0, Right from the last date field (no time shown) stays at
      // its start, Right from the last time field goes to the end. From
      // the hour Left goes to the last date field's start in every date
      // order (with the year first that is the day's, not a place inside
      // the month).
      if (vk == vcore::VK_LEFT) SetCaret(i > 0 && i < n ? FieldStart(fields[i - 1]) : 0);
      else if (i + 1 < n) SetCaret(FieldStart(fields[i + 1]));
      else if (i < n && current < dfHour) SetCaret(FieldStart(current));
      else SetCaret(DWORD(Text().size()));
      return;
    }
    if (vk == vcore::VK_DELETE || vk == vcore::VK_BACK) {
      // The text keeps its shape; digits are typed over.
      StopEvent(event);
      return;
    }
    if (vk == vcore::VK_RETURN) {
      // The event is passed on, not stopped, so the value has to be up to date before the Return
      // key is acted on.
      UpdateText();
      vcont::CCountBox::ReceiveEvent(event);
      return;
    }
    if (plain && c >= '0' && c <= '9') {
      StopEvent(event);
      OverwriteDigit(c);
      return;
    }
    // Other printable characters are swallowed, since one of them in the text would break the
    // fixed positions.
    if (plain && c >= ' ') {
      StopEvent(event);
      return;
    }
    UpdateText();
  }
  vcont::CCountBox::ReceiveEvent(event);
}

void CStartTimeDialog::Build(INT x, INT y, double value, double minimum, double maximum) {
  const view::TRect at = ScaledRect(x, y, kStartWidth, kStartHeight);
  // Copies, because AdjustWindowSize changes them while at.w and at.h are still needed as the
  // inner size for the body and buttons.
  INT w = at.w, h = at.h;
  vcore::AdjustWindowSize(w, h, true, false, false);
  vwin::CWindow::Init(view::TRect{at.x, at.y, w, h}, kStartStyle, "Počáteční datum a čas"_cz);
  FitClientSize(*this, at.w, at.h);
  Options |= view::ofStayOnTop;
  Body.Init(view::TRect{0, 0, at.w, at.h});
  Register(&Body);
  Box.Init(ScaledRect(kStartBoxX, kStartBoxY, kStartBoxWidth, kBoxHeight), value, minimum, maximum, true, true,
           false);
  Body.Register(&Box);
  INT fromRight = kStartButtonsFromRight, gap = kStartButtonGap;
  utilkit::ScaleToDisplay(fromRight, gap);
  const view::TRect ok = ScaledRect(0, kStartButtonY, kStartButtonWidth, kStartButtonHeight);
  // Buttons are placed from the right edge: 70 back with a width of 60 leaves 10 free, before
  // scaling.
  OK.Init(view::TRect{at.w - fromRight, ok.y, ok.w, ok.h}, vmsg::_OK, vcore::cmOK, true);
  Cancel.Init(view::TRect{at.w - fromRight, ok.y + ok.h + gap, ok.w, ok.h}, vmsg::_Cancel, vcore::cmCancel);
  Body.Register(&OK);
  Body.Register(&Cancel);
}

void CStartTimeDialog::BeforeExec() {
  // The title is passed as a temporary copy that lives until the call ends, so the setter does not
  // read from the text it is replacing.
  SetWinTitle(std::string(WinTitle()).c_str());
  Body.Select();
  Box.Select();
}

// Repeats until the user gives up or confirms a time inside the range. After a refusal Validate
// has already put the nearer limit in the box, so the user goes on from there. Any answer other
// than OK leaves without a check.
std::uint32_t CStartTimeDialog::Exec() {
  for (;;) {
    const std::uint32_t answer = CAnswerWindow::Exec();
    if (answer != vcore::cmOK || Box.Validate()) return answer;
    vdlg::DoMessageBox2(this, vmsg::_Error, "Zadaný čas je mimo interval dat v databázi."_cz, nullptr, nullptr,
                        vdlg::mbOK, vstock::iconEMark);
  }
}

// Takes down the controls before the body that holds them, and the window last.
void CStartTimeDialog::Done() {
  Cancel.Done();
  OK.Done();
  Box.Done();
  Body.Done();
  vwin::CWindow::Done();
}

// Lays the dialog out from measured sizes. The window gets a provisional size first, and
// FitClientSize sets the final one once the boxes and buttons are placed.
void CTimeIntervalDialog::Build(double from, double to, double minimum, double maximum) {
  const view::TRect first = ScaledRect(0, 0, kIntervalWidth, kIntervalHeight);
  INT w = first.w, h = first.h;
  vcore::AdjustWindowSize(w, h, true, false, false);
  vwin::CWindow::Init(view::TRect{0, 0, w, h}, kIntervalStyle, "Časový interval"_cz);
  Options |= view::ofStayOnTop;
  static const char fromText[] = "Od:", toText[] = "Do:";
  vgr::HFONT font = vgr::DefaultFont();
  // The wider label sets the column, so both boxes start at the same x.
  const INT labelW = std::max(vgr::GetTextW2(font, DWORD(std::strlen(fromText)), fromText),
                              vgr::GetTextW2(font, DWORD(std::strlen(toText)), toText));
  INT margin = kIntervalMargin, labelGap = kIntervalLabelGap;
  utilkit::ScaleToDisplay(margin, labelGap);
  const INT boxH = ScaledRect(0, 0, 0, kBoxHeight).h;
  // Width 0 lets the box size itself from its text. Its Rect is read below for the buttons, so the
  // boxes must be initialized before them.
  From.Init(view::TRect{labelW + labelGap, margin, 0, boxH}, from, minimum, maximum, true, true, false);
  To.Init(view::TRect{labelW + labelGap, margin + boxH + margin, 0, boxH}, to, minimum, maximum, true, true, false);
  const INT drop = ScaledRect(0, kIntervalLabelDrop, 0, 0).y;
  FromLabel.Init(view::TRect{margin, margin + drop, labelW, boxH}, fromText, &From);
  FromLabel.SetHotPos(0);
  ToLabel.Init(view::TRect{margin, To.Rect.y + drop, labelW, boxH}, toText, &To);
  ToLabel.SetHotPos(0);
  const view::TRect button = ScaledRect(0, 0, kIntervalButtonWidth, kIntervalButtonHeight);
  const INT bx = From.Rect.x + From.Rect.w + labelGap;
  OK.Init(view::TRect{bx, margin, button.w, button.h}, vmsg::_OK, vcore::cmOK, true);
  Cancel.Init(view::TRect{bx, margin + button.h + margin, button.w, button.h}, vmsg::_Cancel, vcore::cmCancel);
  const INT cw = bx + button.w + labelGap;
  // The taller column decides the height. Unscaled, the boxes end at 5 + 20 + 5 + 20 = 50 and the
  // buttons at 5 + 24 + 5 + 24 = 58, giving 68 with the gap.
  const INT ch = std::max(To.Rect.y + To.Rect.h, Cancel.Rect.y + Cancel.Rect.h) + labelGap;
  Body.Init(view::TRect{0, 0, cw, ch});
  Register(&Body);
  // The casts give the braced list a single element type. Done goes through the same views in
  // reverse.
  for (view::CView* v : {static_cast<view::CView*>(&FromLabel), static_cast<view::CView*>(&From),
                         static_cast<view::CView*>(&ToLabel), static_cast<view::CView*>(&To),
                         static_cast<view::CView*>(&OK), static_cast<view::CView*>(&Cancel)})
    Body.Register(v);
  From.Receiver = this;
  To.Receiver = this;
  FitClientSize(*this, cw, ch);
}

// Keeps the start from passing the end by moving the box that changed and leaving the other alone.
// With 10:00 to 12:00, typing 15 as the start hour sets the start to 12:00.
void CTimeIntervalDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == vcore::evCommand && (event->Data == &From || event->Data == &To)) {
    const std::uint32_t code = event->Code;
    if (event->Data == &From && (code == vcont::ncTextChanged || code == vcont::ncStepUp)) {
      From.UpdateText();
      if (MsBetween(From.GetValue(), To.GetValue()) > 0) From.SetValue(To.GetValue());
      // A handled step is stopped here, while a text change goes on to the base class unstopped.
      if (code == vcont::ncStepUp) StopEvent(event);
    } else if (event->Data == &To && (code == vcont::ncTextChanged || code == vcont::ncStepDown)) {
      To.UpdateText();
      if (MsBetween(To.GetValue(), From.GetValue()) < 0) To.SetValue(From.GetValue());
      if (code == vcont::ncStepDown) StopEvent(event);
    }
  }
  CAnswerWindow::ReceiveEvent(event);
}

void CTimeIntervalDialog::BeforeExec() {
  SetWinTitle(std::string(WinTitle()).c_str());
  Body.Select();
  From.Select();
}

void CTimeIntervalDialog::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&Cancel), static_cast<view::CView*>(&OK),
                         static_cast<view::CView*>(&To), static_cast<view::CView*>(&ToLabel),
                         static_cast<view::CView*>(&From), static_cast<view::CView*>(&FromLabel),
                         static_cast<view::CView*>(&Body)})
    v->Done();
  vwin::CWindow::Done();
}

bool ExecStartTimeDialog(view::CNodeView* owner, double& value, INT x, INT y, double minimum, double maximum,
                         std::int64_t stepMs, double offset) {
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr) return false;
  // The offset is taken off the limits as well as the value, so the box compares times of the same
  // kind. It is added back to the result below.
  const double low = vchtool::JDFloorToStep(minimum - offset, stepMs);
  const double high = vchtool::JDFloorToStep(maximum - offset, stepMs);
  CStartTimeDialog dialog;
  dialog.Build(x, y, value - offset, low, high);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  // The box has to be read before Done. Unless OK was chosen, the caller's value stays untouched.
  if (ok) value = dialog.Box.GetValue() + offset;
  dialog.Done();
  return ok;
}

bool ExecTimeIntervalDialog(view::CNodeView* owner, double& from, INT x, INT y, INT width, INT height, double& to,
                            double minimum, double maximum, double offset) {
  (void)height;
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr) return false;
  CTimeIntervalDialog dialog;
  dialog.Build(from - offset, to - offset, minimum - offset, maximum - offset);
  view::TRect at;
  // The position can be found only after Build, because the window's size follows from its
  // contents.
  PlaceRectOnScreen(at, x, y, width, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  if (ok) {
    from = dialog.From.GetValue() + offset;
    to = dialog.To.GetValue() + offset;
  }
  dialog.Done();
  return ok;
}

}  // namespace vi_dlg
