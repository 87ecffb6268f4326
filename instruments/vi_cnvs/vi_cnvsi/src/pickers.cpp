// The zoom combo box of the drawing tab's tool bar.
#include "vi_cnvsi/pickers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vi_cnvsi {

namespace {

const char* const kZoomSteps[] = {"25%", "50%", "75%", "100%", "150%", "200%", "300%", "400%", "500%"};

// Every character of the code page but the digits and "%".
std::string RefusedZoomChars() {
  std::string s;
  for (int c = 1; c < 256; ++c)
    if (!(c >= '0' && c <= '9') && c != '%') s += char(c);
  return s;
}

}  // namespace

void CZoomComboBox::Init() {
  CComboBox::Init(TRect{0, 0, kZoomComboWidth, kZoomComboHeight}, 0x10001, kZoomComboLines);
  if (Edit) {
    Edit->SetRefusedChars(RefusedZoomChars().c_str());
    Edit->SetOptions(Edit->Options() | vcont::eoNotifyOnEnter);
  }
  for (const char* step : kZoomSteps) AddString(step);
  SetSelIndex(kZoomComboDefault);
}

void CZoomComboBox::ReceiveEvent(vcore::TEvent* event) {
  const bool chosen = event && event->Kind == vcore::evCommand && List && event->Data == List &&
                      event->Code == vcont::ncSelectionConfirmed;
  CComboBox::ReceiveEvent(event);
  if (chosen) vcont::SendNotification(vcont::ReportTarget(this, Receiver), this, vcont::ncTextChanged);
}

void CZoomComboBox::SetZoomText(const char* text) {
  SetTextString(text ? text : "");
  DisplayUpdate();
}

void CZoomComboBox::GetZoomText(DWORD high, char* text) {
  if (!text) return;
  const std::string t = GetText().substr(0, high);
  std::memcpy(text, t.c_str(), t.size() + 1);
}

}  // namespace vi_cnvsi
