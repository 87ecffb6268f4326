// The series fill box of the table, "Posloupnosti" (module sw_dlg): along
// rows or columns, the direction, the kind (arithmetic, geometric, dates,
// times, copies), the step unit of date and time series, the step and the
// end value.
//
// The flags word (sw_dta::CDataTable::SeriesFill's, datatable.h): bit 0 rows (else columns); bits 1 to 5 the kind, one bit;
// bits 6 to 9 the date step (day, month, year, week); bits 10 to 12 the
// time step (hour, minute, second); bit 15 the positive direction; the
// others 0. The step and the end value always start at 1 and 0. OK
// rebuilds the word from the choices and copies both doubles whole;
// Cancel changes nothing. Ownership, threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>

#include "dv_grid/datatable.h"
#include "dv_grid/dlg_bodybox.h"
#include "dv_grid/dlg_counts.h"

namespace sw_dlg {


class CSeriesBox : public CBodyBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* flags, double* step, double* end);
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CButtonGroup *Orientation = nullptr, *Direction = nullptr, *Kind = nullptr, *DateStep = nullptr,
                      *TimeStep = nullptr;
  CRealCountBox2* Step = nullptr;
  CRealCountBox2* End = nullptr;

 protected:
  bool Accept() override;

 private:
  // Date steps on for date series and copies, time steps for time series
  // and copies.
  void EnableSteps();
  std::uint32_t* flags_ = nullptr;
  double* step_ = nullptr;
  double* end_ = nullptr;
  vcont::CCheckBox* kinds_[5] = {};
  vcont::CCheckBox* dates_[4] = {};
  vcont::CCheckBox* times_[3] = {};
};

bool DoSeriesBox(view::CNodeView* owner, std::uint32_t* flags, double* step, double* end);

}  // namespace sw_dlg
