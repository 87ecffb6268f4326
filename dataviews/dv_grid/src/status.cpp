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
// The layer name and the file name start at these shares of the width.
constexpr std::int32_t kLayerFieldPercent = 50;
constexpr std::int32_t kFileFieldPercent = 70;

std::string Cut(const char* text, std::uint32_t high) {
  if (text == nullptr) return {};
  std::string s(text);
  if (s.size() > high) s.resize(high);
  return s;
}

void OutField(std::int32_t x, const std::string& text) {
  if (!text.empty()) vgr::OutTextXY(x, kTextInset, std::uint32_t(text.size() - 1), text.c_str());
}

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

void CStatus::Set3DTable(bool on) {
  table3D_ = on;
  InvalidateView();
}

void CStatus::SetLayerName(const char* name) {
  layerName_ = Cut(name, kLayerNameHigh);
  InvalidateView();
}

void CStatus::SetFileName(const char* name) {
  fileName_ = Cut(name, kFileNameHigh);
  InvalidateView();
}

void CStatus::PaintView() {
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(kStatusPaper);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::SetGCTextColor(kStatusInk);
  OutField(kTextInset, value_);
  if (table3D_) OutField(Rect.w * kLayerFieldPercent / 100, layerName_);
  OutField(Rect.w * kFileFieldPercent / 100, fileName_);
}

}  // namespace sw_dlg
