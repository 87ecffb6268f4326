// Link controls: a text that opens its target (a web address or a mail
// address) through the desktop's handler when it is clicked, or sends a
// command, and the framework's texts of the about and logo boxes.
//
// A target opens with the command the desktop registers for web pages
// (utilkit::GetShellOpenCommand of ".htm"): the command's words, each
// "%1" in them replaced by the target, start the program as an argument
// vector; no shell ever sees the target.
//
// Threads: GUI thread. Errors: OpenLink answers false when no command is
// registered or the program cannot be started.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/vgr.h"
#include "views/vview.h"

namespace vmsg_ {
// The framework's version text and the about box's labels.
extern const char* const _VersionNumber;
extern const char* const _VersionLabel;
extern const char* const _UserLabel;
// The maker's web address and mail addresses as shown, and the targets
// their links open.
extern const char* const _WebAddress;
extern const char* const _InfoMail;
extern const char* const _SupportMail;
extern const char* const _WebTarget;
extern const char* const _InfoMailTarget;
extern const char* const _SupportMailTarget;
}  // namespace vmsg_

namespace vexctl {

// The argument vector that opens a target with a registered command.
std::vector<std::string> LinkArguments(const std::string& command, const std::string& target);
// Opens the target with the desktop's handler; false when it cannot.
bool OpenLink(const char* target);

// A link's colours: as it stands, while the left button holds it, and
// after it was followed once.
enum TLinkColour : std::uint32_t { lcNormal = 0, lcActive = 1, lcVisited = 2 };
inline constexpr std::uint32_t kLinkColours = 3;

class CLinkText : public view::CView {
 public:
  // The text in the colour (all three) over the rectangle; a left press
  // opens target, or, with a command set, sends the command.
  void Init(const vcore::TRect& rect, const char* text, const char* target, vgr::TColor colour,
            vgr::HFONT font = nullptr);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetColours(vgr::TColor normal, vgr::TColor active, vgr::TColor visited);
  vgr::TColor Colour(TLinkColour which) const { return colours_[which]; }
  const std::string& Text() const { return text_; }
  const std::string& Target() const { return target_; }
  // The width and height of the text in the link's font.
  void NaturalSize(std::int32_t& w, std::int32_t& h) const;
  // Whether the last press opened the target.
  bool Opened = false;
  // A link that commands rather than opens: a left press sends Command as
  // an event of kind 0x2000 to Receiver (null: the top-level view).
  std::uint32_t Command = 0;
  view::CEventHandler* Receiver = nullptr;
  // Whether the link was followed (opened or its command sent).
  bool Visited = false;

 private:
  std::string text_;
  std::string target_;
  vgr::TColor colours_[kLinkColours] = {};
  vgr::HFONT font_ = nullptr;
  bool held_ = false;
};

}  // namespace vexctl
