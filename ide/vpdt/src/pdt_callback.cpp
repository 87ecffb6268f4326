// The default operations of the driver configurators' two interfaces.
#include "vpdt/pdt_callback.h"

#include <string>

#include "rtbase/trace.h"

namespace vpdt {

namespace {

// Accepts null. Otherwise it writes one byte, so even a buffer with highest index 0 is large
// enough.
void Empty(char* out) {
  if (out != nullptr) out[0] = '\0';
}

}  // namespace

void ReportAbstractCall(const char* file, unsigned line) {
  // Gives for example "vpdt: assertion failed: FALSE (a.cpp:12)". The text is never empty, so the
  // size() - 1 below, its highest index, can't wrap around.
  const std::string text = std::string("vpdt: assertion failed: FALSE (") + file + ":" + std::to_string(line) + ")";
  rtbase::TraceStr(DWORD(text.size() - 1), text.c_str());
  rtbase::TraceLn();
}

// The default arguments are filled in where the call stands, so each operation calls the reporter
// directly; through a shared helper all of them would report the helper's line.
void CAbstractPdtIdeCallBack::ShowDriverHelp(DWORD, const char*) { ReportAbstractCall(); }

void CAbstractPdtIdeCallBack::GetParameterFile(DWORD, const char*, DWORD, char* path) {
  ReportAbstractCall();
  Empty(path);
}

void CAbstractPdtIdeCallBack::GetChannelMapFile(DWORD, const char*, DWORD, char* path) {
  ReportAbstractCall();
  Empty(path);
}

void CAbstractPdtIdeCallBack::GetDriverFile(DWORD, const char*, DWORD, char* path) {
  ReportAbstractCall();
  Empty(path);
}

void CAbstractPdtIdeCallBack::GetConfiguratorFile(DWORD, const char*, DWORD, char* path) {
  ReportAbstractCall();
  Empty(path);
}

void CAbstractPdtIdeCallBack::GetDriverConfiguratorFile(DWORD, const char*, DWORD, char* path) {
  ReportAbstractCall();
  Empty(path);
}

// False ends the listing before it starts, so a host without this operation appears to have no
// drivers.
bool CAbstractPdtIdeCallBack::GetFirstDriver(DWORD, char* name, DWORD, char* path) {
  ReportAbstractCall();
  Empty(name);
  Empty(path);
  return false;
}

bool CAbstractPdtIdeCallBack::GetNextDriver(DWORD, char* name, DWORD, char* path) {
  ReportAbstractCall();
  Empty(name);
  Empty(path);
  return false;
}

bool CAbstractPdtIdeCallBack::GetDriversDirectory(DWORD, char* path) {
  ReportAbstractCall();
  Empty(path);
  return false;
}

void CAbstractPdtIdeCallBack::ConfigurationUpdated(DWORD, const char*, DWORD, const char*) {}
void CAbstractPdtIdeCallBack::CloseConfigurator() {}
// Callers must set language before the call, as it may come back untouched.
void CAbstractPdtIdeCallBack::GetLanguage(DWORD&) {}

bool CAbstractDriverConfigurator::QueryClose() {
  ReportAbstractCall();
  // True lets the window close even when the operation wasn't overridden.
  return true;
}

void CAbstractDriverConfigurator::Activate() {}

}  // namespace vpdt
