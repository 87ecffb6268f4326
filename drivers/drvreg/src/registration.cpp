// A shipped driver's component section in the machine's registry store:
// its key, its documentation reference, and writing and removing it.
#include "drvreg/registration.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "qk_serv/driver_manager.h"
#include "rtbase/case.h"
#include "views/vcore.h"
#include "w32/module.h"
#include "w32/registry.h"
#include "w32/resource.h"

namespace drvreg {

namespace {

constexpr char kComponentsKey[] = "\\Components\\";
constexpr char kDocValue[] = "Doc";
constexpr char kSystemReference[] = "SYSTEM:";
// The main help beside the library, as a help file.
constexpr char kMainHelpFile[] = "help/Main.chm";
constexpr DWORD kPathRoom = 1024;

std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The library's name: lower case, without its folder and extension.
std::string ComponentName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  for (char& c : name) c = rtbase::CharLower(c);
  return name;
}

std::string LibraryPath(const void* address) {
  w32::HMODULE module = w32::ModuleOfAddress(address);
  if (module == nullptr) return {};
  char path[kPathRoom] = {};
  const DWORD n = w32::GetModuleFileNameA(module, path, sizeof path);
  if (n == 0 || n >= sizeof path) return {};
  // A library loaded by a relative name is named from the current folder.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(std::string(path, n), ec);
  return ec ? std::string() : absolute.lexically_normal().string();
}

bool SetText(w32::HKEY key, const char* name, const std::string& text) {
  return w32::RegSetValueExA(key, name, 0, w32::REG_SZ, reinterpret_cast<const qk::BYTE*>(text.c_str()),
                             DWORD(text.size() + 1)) == w32::LSTATUS(w32::ERROR_SUCCESS);
}

}  // namespace

std::string DocumentationReference(const std::string& libraryPath) {
  return kSystemReference + FolderOf(libraryPath) + kMainHelpFile;
}

std::string ComponentKey(const std::string& libraryPath) {
  return vcore::GetRegistryIniPath(qk_serv::kRegInstallation) + kComponentsKey + ComponentName(libraryPath);
}

DWORD RegisterComponent(const void* address) {
  const std::string path = LibraryPath(address);
  if (path.empty()) return kNotRegistered;
  w32::HKEY key = nullptr;
  if (w32::RegCreateKeyExA(w32::HKEY_LOCAL_MACHINE, ComponentKey(path).c_str(), 0, nullptr, 0, w32::KEY_WRITE,
                           nullptr, &key, nullptr) != w32::LSTATUS(w32::ERROR_SUCCESS))
    return kNotRegistered;
  // The default value, which names the component, last.
  const bool ok = SetText(key, kDocValue, DocumentationReference(path)) && SetText(key, nullptr, path);
  w32::RegCloseKey(key);
  return ok ? kRegistered : kNotRegistered;
}

DWORD UnregisterComponent(const void* address) {
  const std::string path = LibraryPath(address);
  if (path.empty()) return kNotRegistered;
  const w32::LSTATUS status = w32::RegDeleteKeyA(w32::HKEY_LOCAL_MACHINE, ComponentKey(path).c_str());
  return status == w32::LSTATUS(w32::ERROR_SUCCESS) || status == w32::LSTATUS(w32::ERROR_FILE_NOT_FOUND)
             ? kRegistered
             : kNotRegistered;
}

}  // namespace drvreg
