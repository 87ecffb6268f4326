// The console helpers of the service programs.
#include "svcutil/console.h"

#include <cstdio>
#include <filesystem>

#include "utilkit/sysmsg.h"
#include "w32/codepage.h"

namespace svcutil {

namespace {
constexpr qk::DWORD kErrorTextCapacity = 256;
}  // namespace

void ConsoleOut(const std::string& utf8) { std::fputs(utf8.c_str(), stderr); }

std::string SystemErrorText(qk::DWORD code) {
  char text[kErrorTextCapacity] = {};
  // 255 is the last index of the buffer, which is zero-filled and so reads as an empty string if
  // nothing is written.
  utilkit::GetSystemErrorText(code, kErrorTextCapacity - 1, text);
  std::string t = w32::Cp1250ToUtf8(text);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

std::string OwnExecutablePath() {
  std::error_code ec;
  // With the error code passed in, a failed read throws nothing and returns an empty path, hence
  // "".
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace svcutil
