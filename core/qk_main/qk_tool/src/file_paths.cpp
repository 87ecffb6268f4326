// Whether an application finds a file, relative paths and the user's
// project and example folders.
#include "qk_tool/file_paths.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "qk_comp/compiler.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/registry.h"

namespace qk_tool {

namespace {

constexpr char kBackslash = '\\';
constexpr char kProjectRootValue[] = "ProjectRoot";
constexpr char kExamplesRootValue[] = "ExamplesRoot";
constexpr std::uint32_t kUserSettingsKey = 0;
constexpr std::uint32_t kMachineSettingsKey = 1;
constexpr char kDocumentsSetting[] = "XDG_DOCUMENTS_DIR";
constexpr char kHomeVariable[] = "$HOME";
constexpr DWORD kFilePathHigh = FIOR::kRedPathHigh;
// A value read from the settings: at most this many characters.
constexpr DWORD kValueMax = 1024;

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string BoundedPathText(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

void PutPath(DWORD high, char* buffer, const std::string& text) {
  if (buffer) rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

std::string LowerPath(std::string s) {
  for (char& c : s) c = rtbase::CharLower(c);
  return s;
}

// Separators made one kind, for comparing paths.
std::string Backslashed(std::string s) {
  for (char& c : s)
    if (c == '/') c = kBackslash;
  return s;
}

bool ReadString(w32::HKEY root, std::uint32_t settingsKind, const char* valueName, std::string& value) {
  w32::HKEY key = nullptr;
  const std::string path = vcore::GetRegistryIniPath(settingsKind);
  if (w32::RegOpenKeyExA(root, path.c_str(), 0, w32::KEY_READ, &key) != w32::ERROR_SUCCESS) return false;
  char data[kValueMax + 1] = {};
  DWORD size = kValueMax, type = 0;
  const bool ok = w32::RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<qk::BYTE*>(data),
                                        &size) == w32::ERROR_SUCCESS &&
                  (type == w32::REG_SZ || type == w32::REG_EXPAND_SZ);
  w32::RegCloseKey(key);
  if (ok) value.assign(data, rtbase::StrLength(kValueMax, data));
  return ok;
}

// The user's documents folder: XDG_DOCUMENTS_DIR of the user's folder
// settings, else the home folder; empty without either.
std::string DocumentsFolder() {
  const char* home = std::getenv("HOME");
  const std::string homeDir = home ? home : "";
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::string config = configHome && *configHome ? configHome : homeDir.empty() ? "" : homeDir + "/.config";
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    for (int lines = 0; lines < 256 && std::getline(in, line); ++lines) {
      if (line.rfind(kDocumentsSetting, 0) != 0) continue;
      const size_t open = line.find('"'), close = line.rfind('"');
      if (open == std::string::npos || close <= open) continue;
      std::string dir = line.substr(open + 1, close - open - 1);
      if (dir.rfind(kHomeVariable, 0) == 0) dir = homeDir + dir.substr(sizeof kHomeVariable - 1);
      if (!dir.empty()) return dir;
    }
  }
  return homeDir;
}

std::string CurrentDirectory() {
  char dir[kFilePathHigh + 1] = {};
  w32::GetCurrentDirectoryA(sizeof dir, dir);
  return dir;
}

}  // namespace

bool FileOnPath(qk_comp::CCompiler* compiler, DWORD high, const char* fileName) {
  const std::string name = BoundedPathText(high, fileName);
  if (name.empty()) return true;
  if (compiler == nullptr) return false;
  if ((compiler->Flags & qk_comp::kModeFullPaths) && rtbase::FileExists(DWORD(name.size()), name.c_str()))
    return true;
  size_t cut = name.size();
  while (cut > 0 && !IsPathSeparator(name[cut - 1])) --cut;
  const std::string part = name.substr(cut);
  char found[kFilePathHigh + 1] = {};
  if (!compiler->Redirection.GetFullPath(DWORD(part.size()), part.c_str(), kFilePathHigh, found)) return false;
  if (cut == 0) return true;
  return LowerPath(Backslashed(found)) == LowerPath(Backslashed(name));
}

bool CreateRelativePath(DWORD baseHigh, const char* base, DWORD pathHigh, const char* path, DWORD high,
                        char* result) {
  const std::string b = Backslashed(BoundedPathText(baseHigh, base));
  const std::string p = Backslashed(BoundedPathText(pathHigh, path));
  PutPath(high, result, "");
  size_t at = 0;
  while (at < b.size() && at < p.size() && b[at] == p[at]) ++at;
  if (b == p) return true;
  const bool baseSeparator = at < b.size() && b[at] == kBackslash;
  const bool pathSeparator = at < p.size() && p[at] == kBackslash;
  if (!baseSeparator && !pathSeparator) {
    // Back to the last directory both share.
    const size_t back = at == 0 ? std::string::npos : b.rfind(kBackslash, at - 1);
    at = back == std::string::npos ? 0 : back;
  }
  if (at == 0 || (at == 1 && b[0] == kBackslash)) return false;
  std::string text;
  for (size_t i = at; i + 1 < b.size(); ++i)
    if (b[i] == kBackslash) text += "..\\";
  if (text.empty()) text = ".\\";
  if (at + 1 < p.size()) text += p.substr(at + 1);
  PutPath(high, result, text);
  return true;
}

bool GetSysPath(DWORD kind, DWORD high, char* path) {
  std::string value;
  switch (kind) {
    case kSysPathProjects: {
      if (!ReadString(w32::HKEY_CURRENT_USER, kUserSettingsKey, kProjectRootValue, value)) {
        const std::string documents = DocumentsFolder();
        value = documents.empty() ? CurrentDirectory() : documents + "/" + kProjectsFolder;
      }
      PutPath(high, path, value);
      return true;
    }
    case kSysPathExamples:
      if (!ReadString(w32::HKEY_LOCAL_MACHINE, kMachineSettingsKey, kExamplesRootValue, value)) return false;
      PutPath(high, path, value);
      return true;
    default:
      return false;
  }
}

bool SetSysPath(DWORD kind, DWORD high, const char* path) {
  if (kind != kSysPathProjects) return false;
  const std::string value = BoundedPathText(high, path);
  w32::HKEY key = nullptr;
  const std::string keyPath = vcore::GetRegistryIniPath(kUserSettingsKey);
  if (w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, w32::REG_OPTION_NON_VOLATILE,
                           w32::KEY_WRITE, nullptr, &key, nullptr) != w32::ERROR_SUCCESS)
    return false;
  const bool ok = w32::RegSetValueExA(key, kProjectRootValue, 0, w32::REG_SZ,
                                      reinterpret_cast<const qk::BYTE*>(value.c_str()),
                                      DWORD(value.size() + 1)) == w32::ERROR_SUCCESS;
  w32::RegCloseKey(key);
  return ok;
}

}  // namespace qk_tool
