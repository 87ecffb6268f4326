// Link controls and the texts of the about and logo boxes.
#include "views/vexctl.h"

#include <string>

#include "qk/cp1250.h"
#include "utilkit/shellopen.h"
#include "w32/codepage.h"
#include "w32/process.h"

using namespace qk::literals;

namespace vmsg_ {
const char* const _VersionNumber = "5.0";
const char* const _VersionLabel = "Verze:";
const char* const _UserLabel = "Uživatel:"_cz;
// Addresses under the domain reserved for examples: the system names no
// real maker.
const char* const _WebAddress = "www.example.com";
const char* const _InfoMail = "info@example.com";
const char* const _SupportMail = "support@example.com";
const char* const _WebTarget = "https://www.example.com/";
const char* const _InfoMailTarget = "mailto:info@example.com";
const char* const _SupportMailTarget = "mailto:support@example.com";
}  // namespace vmsg_

namespace vexctl {

namespace {
// The document type whose registered command opens web pages.
constexpr char kWebPageExtension[] = ".htm";
constexpr char kTargetPlaceholder[] = "%1";
// The highest index of the command text, so the buffer in OpenLink has one byte more for the
// terminator.
constexpr std::uint32_t kCommandHigh = 1023;
}  // namespace

// The command is split into words before the target is put in, so a target with spaces stays one
// argument. The command viewer.exe -u "%1" becomes the three words viewer.exe, -u and the target.
std::vector<std::string> LinkArguments(const std::string& command, const std::string& target) {
  std::vector<std::string> out;
  const std::u16string wide = w32::Cp1250ToUtf16(command);
  bool placed = false;
  for (const std::u16string& word : w32::SplitCommandLine(wide)) {
    std::string w = w32::Utf16ToCp1250(word);
    // The search goes on behind the inserted target, so a "%1" inside the target itself is not
    // replaced again.
    for (std::size_t at = w.find(kTargetPlaceholder); at != std::string::npos;
         at = w.find(kTargetPlaceholder, at + target.size())) {
      w.replace(at, 2, target);
      placed = true;
    }
    out.push_back(w);
  }
  // A command without a placeholder gets the target as its last argument; an empty list stays
  // empty, and OpenLink then fails.
  if (!out.empty() && !placed) out.push_back(target);
  return out;
}

// True means that the process was started; its outcome is not waited for.
bool OpenLink(const char* target) {
  if (!target || !target[0]) return false;
  char command[kCommandHigh + 1] = {};
  if (!utilkit::GetShellOpenCommand(sizeof kWebPageExtension - 1, kWebPageExtension, kCommandHigh, command))
    return false;
  const std::vector<std::string> argv = LinkArguments(command, target);
  if (argv.empty()) return false;
  std::vector<std::u16string> words;
  for (const std::string& a : argv) words.push_back(w32::Cp1250ToUtf16(a));
  // Kept in a string of its own because CreateProcessA takes a writable command line.
  std::string line = w32::Utf16ToCp1250(w32::JoinCommandLine(words));
  w32::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  w32::PROCESS_INFORMATION info{};
  if (!w32::CreateProcessA(nullptr, line.data(), nullptr, nullptr, 0, 0, nullptr, nullptr, &startup, &info))
    return false;
  // Closing the handles does not end the process; it just gives up this side's hold on it.
  w32::CloseHandle(info.hThread);
  w32::CloseHandle(info.hProcess);
  return true;
}

void CLinkText::Init(const vcore::TRect& rect, const char* text, const char* target, vgr::TColor colour,
                     vgr::HFONT font) {
  view::CView::Init(rect);
  // The link's colour and font go to a context of its own, never to the
  // stock context other views share.
  MakeOwnContext(GCKind);
  text_ = text ? text : "";
  target_ = target ? target : "";
  SetColours(colour, colour, colour);
  font_ = font;
}

void CLinkText::SetColours(vgr::TColor normal, vgr::TColor active, vgr::TColor visited) {
  colours_[lcNormal] = normal;
  colours_[lcActive] = active;
  colours_[lcVisited] = visited;
  InvalidateView();
}

// The font is chosen in the order of the link's own, the context's and the default, so a size can
// be given for a link without either of the first two.
void CLinkText::NaturalSize(std::int32_t& w, std::int32_t& h) const {
  const vgr::HFONT font = font_ ? font_ : (PGContext && PGContext->Font ? PGContext->Font : vgr::DefaultFont());
  w = vgr::GetTextW(font, static_cast<std::uint32_t>(text_.size()), text_.c_str());
  h = vgr::GetTextD(font);
}

void CLinkText::PaintView() {
  // A held link shows the active colour even when it was visited before.
  vgr::SetGCTextColor(colours_[held_ ? lcActive : Visited ? lcVisited : lcNormal]);
  if (font_) vgr::SetGCFont(font_);
  vgr::OutTextXY(0, 0, static_cast<std::uint32_t>(text_.size()), text_.c_str());
}

// The link acts on the press, not on the release. A nonzero Command is broadcast to the receiver,
// or to the top view when there is none; otherwise the target is opened and Opened keeps the
// result. The release restores the colour and goes on to the base class.
void CLinkText::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    StopEvent(event);
    held_ = true;
    Visited = true;
    InvalidateView();
    if (Command != 0) {
      view::CEventHandler* to = Receiver ? Receiver : static_cast<view::CEventHandler*>(GetTop());
      Send(to, vcore::evBroadcast, Command);
    } else {
      Opened = OpenLink(target_.c_str());
    }
    return;
  }
  if (event && event->Kind == vcore::evMouseUp && held_) {
    held_ = false;
    InvalidateView();
  }
  view::CView::ReceiveEvent(event);
}

}  // namespace vexctl
