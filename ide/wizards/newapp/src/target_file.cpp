// The new application's folder and file: the walk that makes the folder
// current (a drive letter, the root of the current drive, each level
// entered or created) and the file created in it, and the joined target
// path.
#include <cctype>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qkw_newa/wizard.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"

using namespace qk::literals;

namespace qkw_newa {

namespace {

constexpr const char* kBadPath = "Nesprávná cesta k souboru"_cz;
constexpr const char* kUnknownDrive = "Neznámá disková jednotka na cestě k souboru"_cz;
constexpr const char* kCannotCreate = "Nelze vytvořit soubor"_cz;
// The file is shared with other writers only.
constexpr DWORD kTargetShareMode = rtbase::FILE_SHARE_WRITE_;

bool Fail(DWORD high, char* message, const std::string& text) {
  if (message != nullptr) rtbase::StrAssign(high, message, DWORD(text.size()), text.c_str());
  return false;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Enter(const std::string& dir) {
  return rtbase::ChangeDir(DWORD(dir.size()), dir.c_str()) ||
         (rtbase::MakeDir(DWORD(dir.size()), dir.c_str()) && rtbase::ChangeDir(DWORD(dir.size()), dir.c_str()));
}

}  // namespace

bool CreateTargetFile(const char* directory, const char* fileName, DWORD high, char* message, rtbase::HFILE& file) {
  file = rtbase::INVALID_FILE;
  std::string rest = directory != nullptr ? directory : "";
  if (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
      if (colon != 1) return Fail(high, message, kBadPath);
      const char letter = char(std::toupper(static_cast<unsigned char>(rest[0])));
      if (!rtbase::SetDrive(DWORD(letter - 'A'))) return Fail(high, message, kUnknownDrive);
      rest.erase(0, 2);
    }
    if (!rest.empty() && IsSeparator(rest[0])) {
      rest.erase(0, 1);
      // The root of the drive now current.
      const std::string root = std::string(1, char('A' + rtbase::GetDrive() - 1)) + ":\\";
      if (!rtbase::ChangeDir(DWORD(root.size()), root.c_str())) return Fail(high, message, kBadPath);
    }
    std::size_t at = 0;
    while (at < rest.size()) {
      std::size_t end = at;
      while (end < rest.size() && !IsSeparator(rest[end]))
        ++end;
      const std::string item = rest.substr(at, end - at);
      if (item.empty()) break;
      if (!Enter(item)) return Fail(high, message, kBadPath);
      at = end + 1;
    }
  }
  const char* name = fileName != nullptr ? fileName : "";
  file = *name != '\0' ? rtbase::FileCreate(DWORD(std::strlen(name)), name, kTargetShareMode) : rtbase::INVALID_FILE;
  if (file == rtbase::INVALID_FILE) return Fail(high, message, std::string(kCannotCreate) + " " + name);
  return true;
}

std::string JoinedTarget(const char* directory, const char* fileName) {
  char path[kPathHigh + 1] = {};
  const char* dir = directory != nullptr ? directory : "";
  const char* name = fileName != nullptr ? fileName : "";
  rtbase::RedJoinPath(kPathHigh, path, DWORD(std::strlen(dir)), dir, DWORD(std::strlen(name)), name);
  return path;
}

}  // namespace qkw_newa
