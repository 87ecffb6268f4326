// The documentation controls and the help finder: helps as folders of HTML
// pages, shown through the DataView registry in a window of their own.
#include "views/vhelp.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "qt_text.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/path.h"

namespace vhelp {

namespace {

// Where a shown page's window opens.
constexpr vcore::TRect kHelpWindowRect{40, 40, 640, 480};
// The separator FindHelp puts before "*" and the help services look for.
constexpr char kFileNameMark[] = "\\*";
// What comes between a page and its anchor.
constexpr char kAnchorMark = '#';

std::string Text(const char* s, DWORD high) {
  if (s == nullptr) return {};
  std::string t(s);
  if (t.size() > high) t.resize(high);
  return t;
}

bool IsFolder(const std::string& cp1250Path) {
  std::error_code ec;
  return std::filesystem::is_directory(w32::MapPathA(cp1250Path), ec);
}

bool IsFile(const std::string& cp1250Path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(w32::MapPathA(cp1250Path), ec);
}

std::string NamedHelpFolder(const std::string& help) { return vcore::RunPath() + kHelpFolder + "/" + help; }

// The folder of a help file: its name without ".chm".
std::string HelpFileFolder(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  const std::size_t slash = file.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file;
  return file.substr(0, dot);
}

}  // namespace

void Init_() {
  static bool started = false;
  if (started) return;
  started = true;
  view::Init_();
  vdata::Init_();
}

DWORD FindHelp(DWORD nameHigh, const char* name, DWORD fileHigh, char* file) {
  if (file != nullptr && fileHigh > 0) file[0] = '\0';
  const std::string help = Text(name, nameHigh);
  if (help.empty() || help.find_first_of("\\/:") != std::string::npos || help == "." || help == "..")
    return kHelpNotFound;
  const std::string folder = NamedHelpFolder(help);
  if (!IsFolder(folder)) return kHelpNotFound;
  const std::string answer = folder + kFileNameMark;
  if (file == nullptr || answer.size() > fileHigh) return kHelpNotFound;
  answer.copy(file, answer.size());
  file[answer.size()] = '\0';
  return kHelpFound;
}

bool HelpFileExists(const char* file) {
  const std::string name = Text(file, kHelpFileHigh);
  return !name.empty() && IsFolder(HelpFileFolder(name));
}

CDocControl::~CDocControl() { Done(); }

bool CDocControl::Init() { return true; }

void CDocControl::Done() {
  if (window_ == nullptr) return;
  vwin::CWindow* w = window_;
  window_ = nullptr;
  w->Done();
  delete w;
}

bool CDocControl::ShowNamed(TRequestKind kind, const char* help, const char* page, DWORD code) {
  TRequest r;
  r.Kind = kind;
  r.Help = Text(help, kHelpFileHigh);
  r.Page = Text(page, kHelpPageHigh);
  r.Code = code;
  return Show(r, NamedHelpFolder(r.Help), kind == rqTopic ? r.Page : std::string(kIndexPage));
}

bool CDocControl::ShowContents(const char* help, DWORD code) { return ShowNamed(rqContents, help, "", code); }
bool CDocControl::ShowTopic(const char* help, const char* page) { return ShowNamed(rqTopic, help, page, 0); }
bool CDocControl::ShowIndex(const char* help, const char* keyword) { return ShowNamed(rqIndex, help, keyword, 0); }
bool CDocControl::ShowSearch(const char* help, const char* text) { return ShowNamed(rqSearch, help, text, 0); }

bool CDocControl::ShowFile(const char* file, const char* page) {
  TRequest r;
  r.Kind = rqFile;
  r.File = Text(file, kHelpFileHigh);
  r.Page = Text(page, kHelpPageHigh);
  return Show(r, HelpFileFolder(r.File), r.Page.empty() ? std::string(kIndexPage) : r.Page);
}

bool CDocControl::Show(TRequest request, const std::string& folder, const std::string& page) {
  // The anchor names a place in the page, not a file: the page opens
  // there. A page never leaves its help's folder.
  const std::size_t mark = page.find(kAnchorMark);
  const std::string file = page.substr(0, mark);
  const std::string anchor = mark == std::string::npos ? std::string() : page.substr(mark + 1);
  const bool inside = !file.empty() && file[0] != '/' && file[0] != '\\' && file.find(':') == std::string::npos &&
                      file.find("..") == std::string::npos;
  const std::string path = folder + "/" + file;
  if (view::IsHeadless())
    std::fprintf(stderr, "QK help: %s | %s | %s\n", view::QtText(request.Help.c_str()).toUtf8().constData(),
                 view::QtText(request.File.c_str()).toUtf8().constData(),
                 view::QtText(request.Page.c_str()).toUtf8().constData());
  Done();
  if (inside && IsFile(path)) {
    request.Resolved = w32::MapPathA(path);
    Init_();
    vdata::CDataView* dataView =
        vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataViewFilePlace(path, anchor) : nullptr;
    if (dataView != nullptr) {
      window_ = vdata::GetDataWindow(dataView, kHelpWindowRect);
      if (window_ != nullptr) {
        // A help asked for from a window that stays on top (the instrument
        // inspector) belongs to that window, so that it opens above it.
        if (view::CView* asking = view::PBackground != nullptr ? view::PBackground->ActiveWindow() : nullptr;
            asking != nullptr && (asking->Options & view::ofStayOnTop))
          window_->SetDesktopOwner(asking);
        if (view::PBackground != nullptr) view::PBackground->Register(window_);
        window_->Show();
      } else {
        vdata::DoneDataView(dataView);
      }
    }
  }
  last_ = request;
  return window_ != nullptr;
}

}  // namespace vhelp
