// The system's logo box: a frameless modal view centred on the screen with
// the logo picture, the version and build, the user's name and
// organisation, the copyright line and links to the maker's web page and
// mail addresses. The about command of the core shows it.
//
// Ownership: DoLogoBox makes, runs and ends its view; a CLogoView owns its
// picture view, text view, link controls, close button and font.
// Threads: GUI thread only.
// Errors: a picture that cannot be loaded is left out (the box is then
// 320 x 200); a missing version block leaves the build out.
#pragma once

#include <cstdint>
#include <string>

#include "dv_pict/imageview.h"
#include "views/vexctl.h"
#include "views/vtool.h"
#include "views/vview.h"
#include "w32/module.h"

namespace qk_logo {

// The library's module: its picture (type "JPEGBINARY", number 200) and
// close icon (102) are resources of this module.
extern w32::HMODULE DLLInstance;

// The picture resource, the close icon and the box without a picture.
inline constexpr char kPictureType[] = "JPEGBINARY";
inline constexpr std::uint32_t kPictureId = 200;
inline constexpr std::uint32_t kCloseIconId = 102;
inline constexpr std::int32_t kDefaultWidth = 320;
inline constexpr std::int32_t kDefaultHeight = 200;
// The command that closes the box.
inline constexpr std::uint32_t kCloseCommand = vcore::cmOK;
// Texts up to this many characters.
inline constexpr std::uint32_t kTextHigh = 127;
// Colours of the box and its links.
inline constexpr vgr::TColor kWhite = 0xFFFFFF;
inline constexpr vgr::TColor kGrey = 0x7F7F7F;
inline constexpr vgr::TColor kYellow = 0x00FFFF;
inline constexpr vgr::TColor kLightGrey = 0xBFBFBF;

// The text view: the version and user lines, the copyright and the
// web-address line, over the whole box.
class CLogoTextView : public view::CView {
 public:
  ~CLogoTextView() override;
  void PaintView() override;
  // Where the three items of the web-address line lie (x and width each),
  // for a view of the width: the line is centred.
  void LinkPlaces(std::int32_t width, std::int32_t x[3], std::int32_t w[3]);

  std::string FontFamily = "Arial";
  std::string VersionLine;
  std::string UserLine;
  bool WithLinks = false;
  vgr::HFONT Font = nullptr;  // the logo font (the box's)

 private:
  vgr::HFONT Bold();
  vgr::HFONT Small();
  vgr::HFONT bold_ = nullptr;
  vgr::HFONT small_ = nullptr;
};

class CLogoView : public view::CNodeView {
 public:
  CLogoView();
  ~CLogoView() override;
  void Init(bool withLinks, bool withCloseButton, std::uint32_t nameHigh, const char* name,
            std::uint32_t organisationHigh, const char* organisation);
  void Done() override;
  // A press outside the box or Escape closes it (command 4).
  void ReceiveEvent(vcore::TEvent* event) override;
  // The modal loop with the mouse captured, until the result is 4 or 5.
  std::uint32_t Exec() override;

  dv_pict::CImageView* Picture = nullptr;  // null when the picture did not load
  CLogoTextView* Text = nullptr;
  vexctl::CLinkText* Links[3] = {};
  vtool::CToolButton* CloseButton = nullptr;
  vgr::HFONT Font = nullptr;
  vgr::TIcon CloseIcon = nullptr;
  vgr::TIcon CloseIconGrey = nullptr;
};

// The build text of the host executable qk5 of the run directory: its
// version block's first translation's "FileVersion"; empty when any step
// fails.
std::string BuildText();
// The user line: "name, organisation", or whichever is given.
std::string UserLine(const std::string& name, const std::string& organisation);
// The font family: "Arial", the framework settings' "system_font_family"
// of section "views", then the system settings key's "system font family"
// (which also sets the framework's system fonts, at 96 dpi when its "use
// 96 DPI" says so).
std::string FontFamily();

// Shows the box modally over the owner (nothing without one).
void DoLogoBox(view::CView* owner, std::uint32_t nameHigh, const char* name, std::uint32_t organisationHigh,
               const char* organisation);

// Run-once module initialiser.
void Init_();

}  // namespace qk_logo
