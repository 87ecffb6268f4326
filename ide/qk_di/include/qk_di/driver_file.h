// The chooser of a driver's channel map file (".dmf") and parameter file
// (".par") (namespace qk_didrv):
//  - CDriverFileBox, the cell editor of the drivers editors: an edit box
//    with a browse button (1002; the path boxes' browse key, Ctrl+Enter,
//    does the same) that opens the browser under the box;
//  - CDriverFileBrowser, a window that lists the ".dmf" or ".par" files of
//    a directory, shows the chosen file in the text view, where the user
//    may change and save it, and gives back the chosen path;
//  - CPathLabel, a one-line caption shortened with "..." to its width.
// The browser keeps its rectangle ("rect") and its splitter ratio ("ratio")
// in the environment's settings, section "driver browser".
//
// Ownership: the box owns its edit box and button, the browser its views
// (the text view's bars are the window's); the compiler and the
// redirection are the caller's. Threads: the GUI thread. Errors: a file
// the text view cannot open is reported in a box and the previous file
// stays; a name off the search paths is taken only through the path box.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_sdiv/path_boxes.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vsplit.h"
#include "views/vviewctl.h"
#include "views/vwin.h"

namespace FIOR {
class CRed2A;
}
namespace qk_comp {
class CCompiler;
}
namespace dv_note {
class CTextView;
}

namespace qk_didrv {

using qk::DWORD;

// The browser's commands and the window's results.
enum : std::uint32_t { cmAcceptFile = 1001, cmBrowseDriverFile = qk_sdiv::cmBrowseFile };
inline constexpr std::uint32_t kBrowserAccepted = 4;
inline constexpr std::uint32_t kBrowserClosed = 5;
inline constexpr std::int32_t kBrowserMinWidth = 220;
inline constexpr std::int32_t kBrowserMinHeight = 200;
inline constexpr std::uint32_t kBrowserStyle = 2063;
inline constexpr double kBrowserRatio = 0.25;
inline constexpr DWORD kDriverPathHigh = 259;
// The settings of the browser.
inline constexpr char kBrowserSection[] = "driver browser";
inline constexpr char kBrowserRect[] = "rect";
inline constexpr char kBrowserRatioKey[] = "ratio";
// The attribute mask of the listing (every entry but volume labels).
inline constexpr DWORD kListingMask = 0x3FF7;

class CPathLabel : public vcont::CViewControl {
 public:
  static constexpr DWORD kCaptionHigh = 79;
  static constexpr std::uint32_t kContext = 16;
  static constexpr std::int32_t kTextMargin = 2;

  std::string caption;  // 79 characters
  std::string shown;    // what fits the width
  std::int32_t frameWidth = -1;  // -1: none

  // As high as the font's line and 4.
  void Init(const vcore::TRect& rect, const char* text);
  void SetFrameWidth(std::int32_t width);
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;

 private:
  std::int32_t Frame() const { return frameWidth < 0 ? 0 : frameWidth; }
  void Fit();
};

class CDriverFileBrowser : public vwin::CWindow {
 public:
  ~CDriverFileBrowser() override;
  // name: the start file (its directory, else the redirection's place).
  void Init(const vcore::TRect& rect, FIOR::CRed2A* redirection, bool mapFile, const std::string& name);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The modal run until accepted or closed; the settings are written.
  std::uint32_t Exec() override;
  void Done() override;

  // Lists the directory's files of the kind.
  void FillList(const std::string& dir);
  // Opens a file of the current directory; FALSE (with the box) when the
  // text view cannot read it.
  bool OpenFile(const std::string& name);
  // TRUE when the text holds no changes, or the user saved or dropped them.
  bool MayLeave();
  // The chosen path (after an accepted run).
  std::string Chosen() const;

  FIOR::CRed2A* redirection = nullptr;
  bool map = true;
  std::string directory;  // 259 characters
  std::string file;       // "" for none
  qk_sdiv::CDirNameBox directoryBox;
  vcont::CListBox fileList;
  dv_note::CTextView* textView = nullptr;
  vdata::CDataContainer textContainer;
  vsplit::CSplitterPane splitter;
  view::CNodeView leftPane, rightPane;
  CPathLabel directoryCaption, filesCaption, contentCaption;

 private:
  void Layout();
  void SelectCurrent();
  bool SaveText();
  void ReadSettings();
  void WriteSettings();
};

// Runs the browser modally: TRUE when accepted, with the chosen path in
// name.
bool ChooseDriverFile(view::CView* owner, FIOR::CRed2A* redirection, const vcore::TRect& rect, bool mapFile,
                      std::string& name);

class CDriverFileBox : public qk_sdiv::CPathBox {
 public:
  // text: shown as it is (the cell's text).
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, const std::string& text, bool mapFile);
  // The edit text trimmed.
  std::string Text() const { return Trimmed(); }
  // The whole path when the application keeps full paths, else its name.
  void SetPath(const std::string& path) { StorePath(path, nullptr); }
  bool map = true;

 protected:
  void Browse() override;
  bool Typed() override;
};

}  // namespace qk_didrv
