// The icon cache: icon files loaded once per name through the redirection.
#include "qk_serv/icons.h"

#include <sys/stat.h>

#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/redirection.h"
#include "rtbase/str.h"
#include "w32/path.h"

namespace qk_serv {

namespace {

const char* const kFileNotFound = "Soubor nenalezen"_cz;
const char* const kBadIconFile = "Nesprávný formát souboru ikony"_cz;
constexpr char kSeparator[] = ": ";

// The located full path of the name, or the name itself.
std::string IconPath(qk_comp::CQKRed* redirection, const std::string& name) {
  char path[kIconPathHigh + 1] = "";
  if (redirection != nullptr &&
      redirection->GetFullPath(qk::DWORD(name.size()), name.c_str(), kIconPathHigh, path) && path[0] != '\0')
    return std::string(path, rtbase::StrLength(kIconPathHigh, path));
  return name;
}

// The path is in the system's form (backslashes, drive letters, any case),
// as the redirection gives it: it is looked up as the file system sees it.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(w32::MapPathA(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void PutError(qk::DWORD high, char* err, const char* text, const std::string& path) {
  if (err == nullptr) return;
  const std::string message = std::string(text) + kSeparator + path;
  rtbase::StrAssign(high, err, qk::DWORD(message.size()), message.c_str());
}

}  // namespace

vgr::TIcon CIconManager::GetIconAddress(qk::DWORD high, char* err, qk_comp::CQKRed* redirection, qk::DWORD nameHigh,
                                        const char* name) {
  const std::string key(name, rtbase::StrLength(nameHigh < kIconNameHigh ? nameHigh : kIconNameHigh, name));
  auto found = icons_.find(key);
  if (found != icons_.end() && found->second.Icon != nullptr) return found->second.Icon;
  const std::string path = IconPath(redirection, key);
  if (!FileExists(path)) {
    PutError(high, err, kFileNotFound, path);
    return nullptr;
  }
  vgr::TIcon icon = vgr::LoadIconA(path.c_str());
  if (icon == nullptr) {
    PutError(high, err, kBadIconFile, path);
    return nullptr;
  }
  icons_[key].Icon = icon;
  return icon;
}

bool CIconManager::GetIconAddress2(qk::DWORD high, char* err, qk_comp::CQKRed* redirection, qk::DWORD nameHigh,
                                   const char* name, vgr::TIcon& icon, vgr::TIcon& disabled) {
  icon = disabled = nullptr;
  const std::string key(name, rtbase::StrLength(nameHigh < kIconNameHigh ? nameHigh : kIconNameHigh, name));
  auto found = icons_.find(key);
  if (found != icons_.end() && found->second.Second != nullptr) {
    icon = found->second.Icon;
    disabled = found->second.Second;
    return true;
  }
  const std::string path = IconPath(redirection, key);
  if (!FileExists(path)) {
    PutError(high, err, kFileNotFound, path);
    return false;
  }
  TIconElem elem = found != icons_.end() ? found->second : TIconElem{};
  vgr::TIcon first = nullptr, second = nullptr;
  if (vgr::LoadIcon2(path.c_str(), &first, &second)) {
    // A cached element keeps its own first icon; only the second joins it.
    if (elem.Icon != nullptr)
      vgr::DoneIcon(first);
    else
      elem.Icon = first;
    elem.Second = second;
  } else if (elem.Icon == nullptr) {
    elem.Icon = vgr::LoadIconA(path.c_str());
  }
  if (elem.Icon == nullptr) {
    vgr::DoneIcon(elem.Second);
    PutError(high, err, kBadIconFile, path);
    return false;
  }
  icons_[key] = elem;
  icon = elem.Icon;
  disabled = elem.Second;
  return true;
}

void CIconManager::DisposeIcons() {
  for (auto& [name, elem] : icons_) vgr::DoneIcons(elem.Icon, elem.Second);
  icons_.clear();
}

}  // namespace qk_serv
