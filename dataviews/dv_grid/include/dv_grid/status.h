// The table view's status bar sw_dlg::CStatus: the statistic of the marked
// areas ("Součet = ", "Průměr = ", "Maximum = ", "Minimum = ", "Počet čísel
// = " and the value in general form) painted at its left edge.
//
// Ownership: the view's window owns the bar; the table view only points at
// it (PStatusBar). Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>
#include <string>

#include "views/vview.h"

namespace sw_dlg {

// The statistic kinds of the marked areas.
enum : std::uint32_t { skNone = 0, skSum = 1, skAverage = 2, skMaximum = 3, skMinimum = 4, skCount = 5 };

class CStatus : public view::CView {
 public:
  // The statistic the bar shows (skNone ... skCount).
  std::uint32_t Kind = skSum;
  // The kind's prefix and the value in general form (15 digits).
  void SetValue(double value);
  void ClearValue();
  // What the value field shows ("" when cleared).
  const std::string& ValueText() const { return value_; }
  void PaintView() override;

 private:
  std::string value_;
};

}  // namespace sw_dlg
