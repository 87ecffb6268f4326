// The busy window's calls, forwarded to the registered display.
#include "qk_serv/busy.h"

namespace qk_serv {

namespace {

// Null until SetBusyDisplay is called, and every forwarding call below tests it, so without a
// display they do nothing. The pointer is borrowed: nothing here deletes the display.
IBusyDisplay* g_display = nullptr;

}  // namespace

IBusyDisplay* GetBusyDisplay() { return g_display; }
void SetBusyDisplay(IBusyDisplay* display) { g_display = display; }

void MakeBusyInfo(const char* title, const char* text) {
  if (g_display) g_display->Show(title, text);
}

void UpdateBusyInfo() {
  if (g_display) g_display->Animate();
}

void UpdateNewTextBusyInfo(const char* text) {
  if (g_display) g_display->SetText(text);
}

void SetText2BusyInfo(const char* text) {
  if (g_display) g_display->SetText2(text);
}

void DoneBusyInfo() {
  if (g_display) g_display->Close();
}

}  // namespace qk_serv
