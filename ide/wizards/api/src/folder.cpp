// The wizards' target folder (qk_wiz/folder.h): the question before a
// missing folder is made, and the making of it with its parents.
#include "qk_wiz/folder.h"

#include <cstring>

#include "qk_wiz/requests.h"
#include "qk_wiz/texts.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "views/vdlg.h"
#include "views/vstock.h"

namespace qk_wiz {

namespace {

qk::DWORD Length(const char* s) { return qk::DWORD(std::strlen(s)); }

std::uint32_t FolderBox(view::CEventHandler* owner, const char* text, std::uint32_t buttons) {
  return vdlg::DoParagraphMessageBox(owner, qk_wiz_::_FolderTitle, text, vstock::iconEMark, buttons);
}

}  // namespace

BOOLEAN CreateDirectoryPath(const char* path) {
  if (path == nullptr) return 0;
  if (rtbase::DirExists(Length(path), path)) return 1;
  char parent[qk_main::kWizardPathHigh + 1] = {}, name[qk_main::kWizardPathHigh + 1] = {};
  rtbase::PathSplitName(Length(path), path, qk_main::kWizardPathHigh, parent, qk_main::kWizardPathHigh, name);
  if (name[0] == '\0') return 1;
  // The parent without its closing separator.
  std::size_t n = std::strlen(parent);
  while (n > 1 && (parent[n - 1] == '\\' || parent[n - 1] == '/')) parent[--n] = '\0';
  if (parent[0] != '\0' && !CreateDirectoryPath(parent)) return 0;
  rtbase::MakeDir(Length(path), path);
  return rtbase::FileLastError() == 0 ? 1 : 0;
}

BOOLEAN ConfirmTargetFolder(view::CEventHandler* owner, const char* path) {
  if (path == nullptr || path[0] == '\0' || rtbase::DirExists(Length(path), path)) return 1;
  if (FolderBox(owner, qk_wiz_::_FolderMissing, vdlg::mbYesNo) != vdlg::cmYes) return 0;
  if (CreateDirectoryPath(path)) return 1;
  FolderBox(owner, qk_wiz_::_FolderFailed, vdlg::mbOK);
  return 0;
}

}  // namespace qk_wiz
