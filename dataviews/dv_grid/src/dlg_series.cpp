// The series fill box: the five groups, the step groups enabled by the
// kind, and the flags word rebuilt on OK.
#include <cfloat>
#include <cstring>

#include "dlg_layout.h"
#include "dv_grid/dlg_series.h"
#include "dv_grid/dlg_struct_texts.h"

namespace sw_dlg {

namespace {

// Runs a modal box that edits a fill series: one flags word, a step and an end value. Init splits
// the word over five radio groups and Accept puts it together again from them. EnableSteps keeps
// the date and time step groups in line with the chosen kind, once at the end of Init and again
// when ReceiveEvent sees a kind button change. The box keeps the caller's pointers, so they must
// stay valid until it closes.
constexpr std::int32_t kSeriesBoxW = 510, kSeriesBoxH = 175;
// The kind takes bits 1 to 5, the date step bits 6 to 9 and the time step bits 10 to 12. A word of
// 0x48 gives kind field 0x04 and date field 0x01.
constexpr std::uint32_t kSeriesKindShift = 1, kSeriesDateShift = 6, kSeriesTimeShift = 10;
constexpr std::uint32_t kSeriesKindBits = 0x1F, kSeriesDateBits = 0xF, kSeriesTimeBits = 7;
constexpr std::uint32_t kSeriesDecimals = 3;
constexpr double kSeriesStep = 0.01;

// The lowest set bit of a field (0 when none).
std::uint32_t LowestSeriesBit(std::uint32_t field) { return field & (~field + 1); }

}  // namespace

void CSeriesBox::Init(const vcom::CRect& rect, std::uint32_t* flags, double* step, double* end) {
  flags_ = flags, step_ = step, end_ = end;
  const std::uint32_t word = flags ? *flags : sw_dta::kSeriesDefault;
  InitBody(rect, kSeriesBoxW, kSeriesBoxH, dv_grid_::_SeriesBoxTitle);
  Orientation = Make<vcont::CButtonGroup>();
  Orientation->Init(Scaled(5, 5, 90, 60), "");
  AddButton(Orientation, true, 5, -2, 80, dv_grid_::_RowSB);
  AddButton(Orientation, true, 5, 20, 80, dv_grid_::_ColSB);
  Orientation->SetValue(word & sw_dta::sfAlongRows ? kFirstButton : kSecondButton);
  Direction = Make<vcont::CButtonGroup>();
  Direction->Init(Scaled(5, 75, 90, 60), dv_grid_::_Direction);
  AddButton(Direction, true, 5, -2, 80, dv_grid_::_PDirection);
  AddButton(Direction, true, 5, 20, 80, dv_grid_::_MDirection);
  Direction->SetValue(word & sw_dta::sfForward ? kFirstButton : kSecondButton);
  Kind = Make<vcont::CButtonGroup>();
  Kind->Init(Scaled(100, 5, 110, 130), dv_grid_::_Typ);
  const char* const kinds[] = {dv_grid_::_Aritmetic, dv_grid_::_Geometric, dv_grid_::_DateSerie,
                               dv_grid_::_TimeSerie, dv_grid_::_AutoFill};
  for (int i = 0; i < 5; ++i) {
    kinds_[i] = AddButton(Kind, true, 5, 5 + 20 * i, 100, kinds[i]);
    kinds_[i]->Receiver = this;
  }
  // A radio group shows one choice, so the lowest of several kind bits wins: field 0x06 gives
  // 0x02. Unlike the step groups below, an empty kind field gets no fallback.
  Kind->SetValue(LowestSeriesBit((word >> kSeriesKindShift) & kSeriesKindBits));
  DateStep = Make<vcont::CButtonGroup>();
  DateStep->Init(Scaled(215, 5, 110, 130), dv_grid_::_DateStep);
  const char* const dates[] = {dv_grid_::_Day, dv_grid_::_Month, dv_grid_::_Year, dv_grid_::_Week};
  for (int i = 0; i < 4; ++i) dates_[i] = AddButton(DateStep, true, 5, 5 + 20 * i, 100, dates[i]);
  const std::uint32_t date = LowestSeriesBit((word >> kSeriesDateShift) & kSeriesDateBits);
  DateStep->SetValue(date ? date : kFirstButton);
  TimeStep = Make<vcont::CButtonGroup>();
  TimeStep->Init(Scaled(330, 5, 100, 130), dv_grid_::_TimeStep);
  const char* const times[] = {dv_grid_::_Hour, dv_grid_::_Minute, dv_grid_::_Second};
  for (int i = 0; i < 3; ++i) times_[i] = AddButton(TimeStep, true, 5, 5 + 20 * i, 90, times[i]);
  const std::uint32_t time = LowestSeriesBit((word >> kSeriesTimeShift) & kSeriesTimeBits);
  TimeStep->SetValue(time ? time : kFirstButton);
  for (vcont::CButtonGroup* g : {Orientation, Direction, Kind, DateStep, TimeStep}) Body->Register(g);
  Step = Make<CRealCountBox2>();
  // The step and end pointers are outputs only: the fields start at 1 and 0 whatever the caller's
  // variables hold.
  Step->Init(Scaled(60, 145, 120, 0, kComboHeight), 1, -DBL_MAX, DBL_MAX, kSeriesStep, kSeriesDecimals);
  Label(5, 147, 55, dv_grid_::_Step, Step);
  Body->Register(Step);
  End = Make<CRealCountBox2>();
  End->Init(Scaled(320, 145, 120, 0, kComboHeight), 0, -DBL_MAX, DBL_MAX, kSeriesStep, kSeriesDecimals);
  Label(200, 147, 115, dv_grid_::_EndValue, End);
  Body->Register(End);
  AddButtons(Body, 435, 15, 50, 70);
  // Touches dates_ and times_, so it must follow the creation of those buttons.
  EnableSteps();
}

// The group's value starts at bit 0 and is shifted back to its place in the word before it meets
// the sf flags. sfCopy is in both tests, so that kind opens both step groups.
void CSeriesBox::EnableSteps() {
  const std::uint32_t kind = Kind->GetValue() << kSeriesKindShift;
  const bool dates = (kind & (sw_dta::sfDate | sw_dta::sfCopy)) != 0, times = (kind & (sw_dta::sfTime | sw_dta::sfCopy)) != 0;
  for (vcont::CCheckBox* b : dates_) layout::SetEnabled(b, dates);
  for (vcont::CCheckBox* b : times_) layout::SetEnabled(b, times);
}

void CSeriesBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && event->Code == vcont::ncRadioChanged) {
    for (vcont::CCheckBox* b : kinds_)
      if (event->Data == b) {
        EnableSteps();
        break;
      }
  }
  CDialogBox::ReceiveEvent(event);
}

// The word is built from zero, so bits of the old word outside the groups are dropped. The step
// choices are stored whatever the kind is. Each output pointer may be null.
bool CSeriesBox::Accept() {
  std::uint32_t word = 0;
  if (Orientation->GetValue() & kFirstButton) word |= sw_dta::sfAlongRows;
  if (Direction->GetValue() & kFirstButton) word |= sw_dta::sfForward;
  word |= (Kind->GetValue() & kSeriesKindBits) << kSeriesKindShift;
  word |= (DateStep->GetValue() & kSeriesDateBits) << kSeriesDateShift;
  word |= (TimeStep->GetValue() & kSeriesTimeBits) << kSeriesTimeShift;
  if (flags_) *flags_ = word;
  const double step = Step->GetValue(), end = End->GetValue();
  if (step_) std::memcpy(step_, &step, sizeof step);
  if (end_) std::memcpy(end_, &end, sizeof end);
  return true;
}

bool DoSeriesBox(view::CNodeView* owner, std::uint32_t* flags, double* step, double* end) {
  return RunBox<CSeriesBox>(owner, flags, step, end) == vcore::cmOK;
}

}  // namespace sw_dlg
