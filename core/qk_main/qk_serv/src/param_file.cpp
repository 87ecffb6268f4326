// Keyword files read item by item (the class map, parameter files).
#include "qk_serv/param_file.h"

#include <cstring>
#include <string>

#include "rtbase/case.h"
#include "rtbase/redir.h"
#include "rtbase/sets.h"
#include "rtbase/str.h"
#include "rtbase/textfile.h"
#include "views/vcore.h"

namespace qk_serv {

namespace {

constexpr char kBeginWord[] = "begin";
constexpr DWORD kPathHigh = 259;

// A name that names its folder is taken as given.
bool HasFolder(std::string_view name) { return name.find_first_of(":\\/") != std::string_view::npos; }

rtbase::HFILE OpenShared(const std::string& path) {
  return rtbase::FileOpenRead(DWORD(path.size()), path.c_str(), rtbase::FILE_SHARE_READ_);
}

bool Exists(const std::string& path) {
  rtbase::HFILE h = OpenShared(path);
  if (h == rtbase::INVALID_FILE) return false;
  rtbase::FileClose(h);
  return true;
}

}  // namespace

CParamFile::~CParamFile() { Close(); }

void CParamFile::Close() {
  if (Handle != rtbase::INVALID_FILE) rtbase::FileClose(Handle);
  Handle = rtbase::INVALID_FILE;
}

bool CParamFile::OpenParamFile(FIOR::CRed2A* redirector, DWORD nameHigh, const char* name) {
  Close();
  const std::string n(name, rtbase::StrLength(nameHigh, name));
  if (n.empty()) return false;
  if (HasFolder(n)) {
    Handle = OpenShared(n);
  } else {
    if (redirector) Handle = redirector->OpenReadLocated(DWORD(n.size()), n.c_str(), rtbase::FILE_SHARE_READ_);
    if (Handle == rtbase::INVALID_FILE) Handle = OpenShared(vcore::ExecPath() + n);
    if (Handle == rtbase::INVALID_FILE) Handle = OpenShared(vcore::RunPath() + n);
  }
  if (Handle == rtbase::INVALID_FILE) return false;
  if (rtbase::FileIsUnicode(Handle)) {
    Close();
    return false;
  }
  return true;
}

bool CParamFile::GetFullPath(FIOR::CRed2A* redirector, DWORD nameHigh, const char* name, DWORD resultHigh,
                             char* path) {
  const std::string n(name, rtbase::StrLength(nameHigh, name));
  auto answer = [&](const std::string& p) {
    rtbase::StrAssign(resultHigh, path, DWORD(p.size()), p.c_str());
    return true;
  };
  if (n.empty()) return false;
  if (HasFolder(n)) return answer(n);
  for (const std::string& dir : {vcore::ExecPath(), vcore::RunPath()})
    if (Exists(dir + n)) return answer(dir + n);
  if (redirector) {
    char located[kPathHigh + 1] = {};
    if (redirector->GetFullPath(DWORD(n.size()), n.c_str(), kPathHigh, located) && Exists(located))
      return answer(located);
  }
  return false;
}

bool CParamFile::AtEnd() const { return Handle == rtbase::INVALID_FILE || rtbase::FileAtEnd(Handle); }

void CParamFile::ReadNextItem(bool upper) {
  Item[0] = 0;
  if (Handle == rtbase::INVALID_FILE) return;
  // One place stays for the terminator: a longer item goes on as the next.
  rtbase::RdItem(Handle, kParamItemHigh - 1, Item);
  Item[kParamItemHigh] = 0;
  if (upper) rtbase::StrUpper(kParamItemHigh, Item);
}

bool CParamFile::SetAfterFirstBegin() {
  if (Handle == rtbase::INVALID_FILE) return false;
  for (;;) {
    ReadNextItem(false);
    if (AtEnd()) return false;
    char lower[kParamItemHigh + 1];
    std::memcpy(lower, Item, sizeof lower);
    rtbase::StrLower(kParamItemHigh, lower);
    if (std::strcmp(lower, kBeginWord) == 0) return true;
  }
}

void CParamFile::SetSeparators() {
  static const BYTE kSeparators[] = {9, 10, 13, 26, ' ', ',', ';'};
  std::memcpy(SavedSeparators, rtbase::TextSeparators, sizeof SavedSeparators);
  std::memset(rtbase::TextSeparators, 0, sizeof rtbase::TextSeparators);
  for (BYTE c : kSeparators) ::BitsIncl(rtbase::TextSeparators, c, sizeof rtbase::TextSeparators);
}

void CParamFile::ResetSeparators() {
  std::memcpy(rtbase::TextSeparators, SavedSeparators, sizeof SavedSeparators);
}

}  // namespace qk_serv
