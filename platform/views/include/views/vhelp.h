// Documentation controls and the help finder (namespace vhelp).
//
// A help is a folder of HTML pages. A named help ("Main", "Instruments")
// is the folder of that name in the run directory's kHelpFolder; FindHelp
// answers it as the folder followed by "\*". A help file "X.chm" is the
// folder "X" beside it, so a help file exists when that folder does.
//
// A documentation control shows one page at a time in a window of its own
// through the framework's DataView registry (the HTML viewer opens ".htm"
// files): a topic page as named, a help file's page (its index page when
// the page is empty), and for the contents, the index and the search the
// help's kIndexPage. A page's "#" anchor is kept in the request and not
// part of the file: the page opens at that anchor (the HTML viewer scrolls
// its line to the top once it has read that far). The window belongs to
// the window the help was asked from when that one stays on top (the
// instrument inspector), and lies above it. Headless, each request also writes one line to
// standard error naming the help, the file and the page. The last request
// is kept (LastRequest), shown or not.
//
// Ownership: the control owns its window and ends it when it shows another
// page and in Done. Threads: the GUI thread. Errors: a page that does not
// exist or cannot be opened shows no window; the Show operations answer
// FALSE then.
#pragma once

#include <string>

#include "qk/types.h"

namespace vwin {
class CWindow;
}

namespace vhelp {

using qk::DWORD;

inline constexpr DWORD kHelpFileHigh = 259;
inline constexpr DWORD kHelpPageHigh = 127;
inline constexpr char kHelpFolder[] = "help";
inline constexpr char kIndexPage[] = "index.htm";
inline constexpr char kHelpFileExtension[] = ".chm";
// FindHelp's answers.
inline constexpr DWORD kHelpFound = 0;
inline constexpr DWORD kHelpNotFound = 2;

// The module's start: views and the DataView registry the controls open
// their pages through; only the first call does anything. A control's
// first page starts it too.
void Init_();

// The help of a name: kHelpFound with its file name (the folder and "\*"),
// else kHelpNotFound and an empty file.
DWORD FindHelp(DWORD nameHigh, const char* name, DWORD fileHigh, char* file);
// Whether a help file (CP1250) exists: whether its folder does.
bool HelpFileExists(const char* file);

// What a control was asked.
enum TRequestKind : DWORD { rqNone = 0, rqContents, rqTopic, rqIndex, rqSearch, rqFile };
struct TRequest {
  TRequestKind Kind = rqNone;
  std::string Help;   // the named help (contents, topic, index, search)
  std::string File;   // the help file (rqFile)
  std::string Page;   // the page asked for, anchor included
  DWORD Code = 0;     // the contents code
  std::string Resolved;  // the page's native file, empty when there is none
};

class CDocControl {
 public:
  CDocControl() = default;
  virtual ~CDocControl();
  CDocControl(const CDocControl&) = delete;
  CDocControl& operator=(const CDocControl&) = delete;

  virtual bool Init();
  // Ends the shown window.
  virtual void Done();

  bool ShowContents(const char* help, DWORD code);
  bool ShowTopic(const char* help, const char* page);
  bool ShowIndex(const char* help, const char* keyword);
  bool ShowSearch(const char* help, const char* text);
  bool ShowFile(const char* file, const char* page);

  const TRequest& LastRequest() const { return last_; }
  vwin::CWindow* Window() const { return window_; }

 private:
  // A request of a named help: a topic shows its page, the others the
  // help's index page.
  bool ShowNamed(TRequestKind kind, const char* help, const char* page, DWORD code);
  bool Show(TRequest request, const std::string& folder, const std::string& page);
  TRequest last_;
  vwin::CWindow* window_ = nullptr;
};

// The control of the older help interface: a contents set chosen first.
class CLegacyDocControl : public CDocControl {
 public:
  void SetContents(DWORD contents) { contents_ = contents; }
  DWORD Contents() const { return contents_; }

 private:
  DWORD contents_ = 0;
};

}  // namespace vhelp
