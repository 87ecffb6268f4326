// The data viewer's section of the viewers' settings file (".qks" beside
// the application, vi_deview/viewer.h): the file's path through the
// application's file-name redirection, the section saved under the
// instrument's name (its old lines removed first, the file replaced only
// when the whole save succeeds), and the section read into a copy of the
// chart model that then replaces the shown settings.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "vchtool/settings.h"
#include "vi_deview/viewer.h"
#include "vi_deviewdl/settings.h"
#include "views/vgr.h"

namespace vi_deview {

namespace {

constexpr DWORD kPathHigh = 259;
constexpr DWORD kSectionHigh = 63;
constexpr DWORD kLogError = 1;
constexpr DWORD kMouseWait = 10;
constexpr DWORD kMouseNormal = 4;
constexpr char kExtension[] = "qks";

const char* SectionMissing() { return "Načítání nastavení - nenalezen záznam o přístroji."_cz; }

// The redirection answers in the system's Windows form ("\\dir\\name");
// the settings file opens native paths.
std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string CViewer::SettingsPath(bool saving) const {
  if (PCompiler == nullptr) return "";
  char path[kPathHigh + 1] = {};
  PCompiler->GetFilePath(kPathHigh, path);
  if (path[0] == 0) return "";
  rtbase::PathSetExt(kPathHigh, path, sizeof kExtension - 2, kExtension);
  char dir[kPathHigh + 1] = {}, name[kPathHigh + 1] = {};
  rtbase::PathSplitName(kPathHigh, path, kPathHigh, dir, kPathHigh, name);
  char redirected[kPathHigh + 1] = {};
  if (PRed != nullptr) {
    const DWORD nameHigh = DWORD(std::strlen(name)) - 1;
    const bool found = saving ? PRed->Resolve(nameHigh, name, kPathHigh, redirected) != 0
                              : PRed->GetFullPath(nameHigh, name, kPathHigh, redirected) != 0;
    if (found && redirected[0] != 0) return NativePath(redirected);
  }
  return NativePath(path);
}

bool CViewer::SaveSettings() {
  if (PCompiler == nullptr) return false;
  vgr::SetStockMouse(kMouseWait);
  const std::string path = SettingsPath(true);
  vchtool::CSettingsFile file;
  bool loaded = !path.empty() && file.Load(path.c_str());
  if (!loaded && !path.empty()) {
    const rtbase::HFILE h = rtbase::FileCreate(DWORD(path.size()) - 1, path.c_str(), 0);
    if (h != rtbase::INVALID_FILE) rtbase::FileClose(h);
    loaded = file.Load(path.c_str());
  }
  bool saved = false;
  if (loaded) {
    const char* section = Name.Text;
    if (!file.SetSection(kSectionHigh, section)) file.CreateSection(kSectionHigh, section);
    file.ClearSection(kSectionHigh, section);
    file.SetSection(kSectionHigh, section);
    vi_deviewdl::WriteViewerSettings(file, chart);
    saved = file.Save();
  }
  vgr::SetStockMouse(kMouseNormal);
  // Nothing was kept when the file could not be made, read or written:
  // the application is told so.
  return saved;
}

bool CViewer::LoadSettings(CDataViewerChart& copy) {
  if (PCompiler == nullptr) return false;
  vgr::SetStockMouse(kMouseWait);
  const std::string path = SettingsPath(false);
  vchtool::CSettingsFile file;
  const bool found = !path.empty() && file.Load(path.c_str()) && file.SetSection(kSectionHigh, Name.Text);
  if (found) {
    vi_deviewdl::ReadViewerSettings(file, copy, this);
  } else {
    const std::string message = std::string(Name.Text) + ": " + SectionMissing();
    AddLogMessage(kLogError, true, DWORD(message.size()) - 1, message.c_str());
  }
  // The active group's number follows its name in every case.
  if (copy.Groups != nullptr) {
    DWORD number = 0;
    if (copy.Groups->FindNumber(copy.ActiveGroupName, number) && number != 0) copy.ActiveGroup = number;
  }
  vgr::SetStockMouse(kMouseNormal);
  return found;
}

bool CViewer::LoadAndApplySettings() {
  chart.StoreGroup();
  vchart::CChart* copy = chart.Clone();
  if (!LoadSettings(*static_cast<CDataViewerChart*>(copy))) {
    copy->Done();
    delete copy;
    return false;
  }
  // The copy replaces the shown settings now, or after the read under way.
  bool reposted = false;
  ApplyChartModel(copy, reposted);
  return true;
}

}  // namespace vi_deview
