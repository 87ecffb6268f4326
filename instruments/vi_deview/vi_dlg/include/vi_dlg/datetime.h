// Dates and times in the viewers' dialogs: the date and time box (a count
// box holding a date and a time of day within a range of Julian dates,
// edited by typing over its digits or by counting the field under the
// caret), the start time dialog "Počáteční datum a čas" and the time
// interval dialog "Časový interval".
//
// The box's text is the date in the locale's order (day.month.year,
// month.day.year or year.month.day), " - ", and the time "hh:mm:ss" with
// ",mmm" when milliseconds are shown. A typed digit takes the place of
// the digit at the caret, or of the first selected one, and the caret
// moves past the separators to the next. Its fields, as the caret maps them:
// 1 day, 2 month, 3 year, 4 hour, 5 minute, 6 second, 7 millisecond.
// Counting wraps a field within its unit (the day within its month, the
// year excepted) and a value leaving the range becomes the nearer bound.
//
// The dialogs take an offset in days that they subtract from every time
// before showing it and add back afterwards, so that a stored UTC time is
// shown in the zone the caller chooses.
//
// Ownership: the box is its owner's view; the dialogs exist while they
// run. Threads: GUI thread only. Errors: typed text is made a valid date
// and time before it is used (parts beyond their unit cut to its last
// value); the start dialog refuses a time outside the range with its
// message and stays open.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/utc.h"
#include "vi_dlg/answerwindow.h"
#include "views/vcont.h"
#include "views/vview.h"

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kDateTimeHigh = 79;
// The fields of the text.
enum : INT { dfNone = 0, dfDay, dfMonth, dfYear, dfHour, dfMinute, dfSecond, dfMillisecond };
// Where the time stands when the date is shown ("dd.mm.yyyy - ").
inline constexpr DWORD kTimePosition = 13;

class CDateTimeBox : public vcont::CCountBox {
 public:
  CDateTimeBox();
  // A zero width is the text's own plus the frames, the arrows and 12.
  // Neither date nor time shows the time. A reversed range is swapped.
  void Init(const view::TRect& rect, double value, double minimum, double maximum, bool showDate, bool showTime,
            bool showMilliseconds);
  void SetRange(double minimum, double maximum);
  double GetValue() const;
  // The text rewritten with the caret kept.
  void SetValue(double value);
  // The text read; TRUE within the range, else the value becomes the
  // nearer bound and the answer is FALSE.
  bool Validate();
  void ReceiveEvent(vcore::TEvent* event) override;
  // Normalises the text.
  void UpdateText() override;
  void StepUp() override { CountUp(); }
  void StepDown() override { CountDown(); }
  void CountUp() { Count(true); }
  void CountDown() { Count(false); }
  // The field at a caret position, and where a field starts.
  INT FieldAt(DWORD position) const;
  DWORD FieldStart(INT field) const;

  double Minimum = 0;
  double Maximum = 0;
  qk_def::TDateTime Parts{};
  bool ShowDate = true;
  bool ShowTime = true;
  bool ShowMilliseconds = false;
  DWORD TimePos = kTimePosition;
  INT DateOrder = 1;

 private:
  // The fields of the text in caret order.
  INT FieldList(INT (&fields)[7]) const;
  void Count(bool up);
  // The text into the parts; TRUE when a part had to be corrected.
  bool ReadText();
  void WriteText();
  void KeepInRange();
  void OverwriteDigit(char c);
};

// The start time dialog: the box, OK and Cancel; OK with a time outside
// the range says so and stays open with the nearer bound shown.
class CStartTimeDialog : public CAnswerWindow {
 public:
  void Build(INT x, INT y, double value, double minimum, double maximum);
  std::uint32_t Exec() override;
  void Done() override;

  view::CDBNodeView Body;
  CDateTimeBox Box;
  vcont::CButton OK;
  vcont::CButton Cancel;

 protected:
  void BeforeExec() override;
};

// The time interval dialog: "to" pulled up to "from" and "from" down to
// "to" whenever one passes the other.
class CTimeIntervalDialog : public CAnswerWindow {
 public:
  void Build(double from, double to, double minimum, double maximum);
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;

  view::CDBNodeView Body;
  vcont::CSelectableText FromLabel;
  vcont::CSelectableText ToLabel;
  CDateTimeBox From;
  CDateTimeBox To;
  vcont::CButton OK;
  vcont::CButton Cancel;

 protected:
  void BeforeExec() override;
};

// The start time dialog at (x, y) of the 96-dots-per-inch design (scaled),
// modal in owner (the background when null): value within minimum ..
// maximum, both rounded down to the step (ms), all shown less the offset;
// TRUE after OK with value the chosen time (the offset added back).
bool ExecStartTimeDialog(view::CNodeView* owner, double& value, INT x, INT y, double minimum, double maximum,
                         std::int64_t stepMs, double offset);

// The time interval dialog centred over the span (x, width) at y and kept
// on the screen: from and to within minimum .. maximum, "to" never earlier
// than "from"; TRUE after OK with both chosen.
bool ExecTimeIntervalDialog(view::CNodeView* owner, double& from, INT x, INT y, INT width, INT height, double& to,
                            double minimum, double maximum, double offset);

}  // namespace vi_dlg
