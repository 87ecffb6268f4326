// The status bar of the table view (dv_grid/status.h).
#include "dv_grid/status.h"

#include "dv_grid/texts.h"
#include "rtbase/convert.h"
#include "views/vgr.h"

namespace sw_dlg {

namespace {

constexpr std::uint32_t kValueHigh = 63;
constexpr std::int32_t kTextInset = 2;
constexpr vgr::TColor kStatusPaper = 0xC0C0C0;
constexpr vgr::TColor kStatusInk = 0x000000;

const char* Prefix(std::uint32_t kind) {
  switch (kind) {
    case skSum: return dv_grid_::_StatSum;
    case skAverage: return dv_grid_::_StatAverage;
    case skMaximum: return dv_grid_::_StatMaximum;
    case skMinimum: return dv_grid_::_StatMinimum;
    case skCount: return dv_grid_::_StatCount;
    default: return "";
  }
}

}  // namespace

void CStatus::SetValue(double value) {
  char digits[kValueHigh + 1] = {};
  bool ok = false;
  rtbase::LngRealToStr(15, false, value, kValueHigh, digits, ok);
  value_ = std::string(Prefix(Kind)) + (ok ? digits : "");
  InvalidateView();
}

void CStatus::ClearValue() {
  value_.clear();
  InvalidateView();
}

void CStatus::PaintView() {
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(kStatusPaper);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (value_.empty()) return;
  vgr::SetGCTextColor(kStatusInk);
  vgr::OutTextXY(kTextInset, kTextInset, std::uint32_t(value_.size() - 1), value_.c_str());
}

}  // namespace sw_dlg
