// The logo box: its view, text view and links, the build text of the host
// executable, the font family from the settings, and DoLogoBox.
#include "qk_logo/logo.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/registry.h"
#include "w32/resource.h"
#include "w32/version.h"

namespace qk_logo {

using vcore::TRect;

// The variable passes its own address, so the handle is that of the module this code is linked
// into, whichever program loads it. Init takes the picture and the close icon from it.
w32::HMODULE DLLInstance = w32::ModuleOfAddress(&DLLInstance);

namespace {

// The host executable whose version block gives the build.
constexpr char kHostProgram[] = "qk5";
constexpr char kTranslationPath[] = "\\VarFileInfo\\Translation";
// The language comes first, then the code page, each as four upper-case hexadecimal digits.
constexpr char kFileVersionFormat[] = "\\StringFileInfo\\%04X%04X\\FileVersion";
constexpr char kDefaultFamily[] = "Arial";
constexpr char kIniSection[] = "views";
constexpr char kIniFamily[] = "system_font_family";
constexpr char kRegFamily[] = "system font family";
constexpr char kReg96Dpi[] = "use 96 DPI";
// Fonts of the box: the logo font, the bold lines and the copyright.
constexpr std::int32_t kLogoFontHeight = -11;
constexpr std::int32_t kSmallFontHeight = -9;
constexpr std::int32_t kNormalWeight = 400;
constexpr std::int32_t kBoldWeight = 700;
constexpr std::uint8_t kFontQuality = 2;
// Layout of the text view and the controls.
constexpr std::int32_t kLinkLineFromBottom = 16;
constexpr std::int32_t kTextFromBottom = 44;
constexpr std::int32_t kLinkLineStep = 12;
constexpr std::int32_t kLabelX = 18;
constexpr std::int32_t kLineStep = 13;
constexpr std::int32_t kValueGap = 30;
constexpr std::int32_t kCopyrightBelow = 28;
constexpr std::int32_t kLinkHeight = 12;
constexpr std::int32_t kCloseSize = 16;
constexpr std::int32_t kCloseFromRight = 20;
constexpr std::int32_t kCloseTop = 4;
// The separator between the items of the web-address line.
constexpr char kLinkSeparator[] = "   ";
// The highest index of the message buffer, not its size: Init declares one character more.
constexpr std::uint32_t kMsgHigh = 255;

// A family name longer than kFaceNameSize - 1 characters is cut. The caller owns the font and
// gives it back with ReleaseFont.
vgr::HFONT MakeFont(const std::string& family, std::int32_t height, std::int32_t weight) {
  vgr::TFontInfoEx info;
  std::strncpy(info.FaceName, family.c_str(), vgr::kFaceNameSize - 1);
  info.Height = height;
  info.Weight = weight;
  info.Quality = kFontQuality;
  return vgr::GetFontEx(info);
}

// The drawing and measuring calls take the highest index, so callers pass Len(s) - 1. For an empty
// string that wraps round to the largest unsigned value, which is why PaintView tests VersionLine
// and UserLine before drawing them.
std::uint32_t Len(const std::string& s) { return static_cast<std::uint32_t>(s.size()); }

// The parameter high is an index too: with 5, up to six characters are taken. The copy also ends
// at the terminator or after kTextHigh characters, and a null pointer gives an empty string.
std::string Bounded(std::uint32_t high, const char* s) {
  if (!s) return {};
  std::size_t n = 0;
  while (n <= high && n < kTextHigh && s[n]) ++n;
  return std::string(s, n);
}

}  // namespace

// --- Texts -------------------------------------------------------------------------------------------

std::string BuildText() {
  const std::string host = vcore::RunPath() + kHostProgram;
  w32::DWORD handle = 0;
  const w32::DWORD size = w32::GetFileVersionInfoSizeA(host.c_str(), &handle);
  if (size == 0) return {};
  std::vector<unsigned char> block(size);
  if (!w32::GetFileVersionInfoA(host.c_str(), handle, size, block.data())) return {};
  void* value = nullptr;
  w32::UINT length = 0;
  // A translation entry is two 16-bit words, so fewer than four bytes cannot hold a language and a
  // code page. The value found points into block, which has to live until the last query is done.
  if (!w32::VerQueryValueA(block.data(), kTranslationPath, &value, &length) || length < 4) return {};
  const auto* words = static_cast<const std::uint8_t*>(value);
  // The words are put together from bytes, low byte first, so neither alignment nor the byte order
  // of the machine matters. The bytes 05 04 E2 04 give 0x0405 and 0x04E2, and the path becomes
  // \StringFileInfo\040504E2\FileVersion.
  const unsigned language = words[0] | words[1] << 8, codePage = words[2] | words[3] << 8;
  char path[64];
  std::snprintf(path, sizeof path, kFileVersionFormat, language, codePage);
  if (!w32::VerQueryValueA(block.data(), path, &value, &length) || length == 0) return {};
  return std::string(static_cast<const char*>(value));
}

// With both parts empty the result is empty, and PaintView then draws only the label.
std::string UserLine(const std::string& name, const std::string& organisation) {
  if (!name.empty() && !organisation.empty()) return name + ", " + organisation;
  return name.empty() ? organisation : name;
}

// Later sources override earlier ones: the default, then the ini value, then the registry value.
// An empty or missing value leaves the family found so far.
std::string FontFamily() {
  std::string family = kDefaultFamily;
  std::string fromIni;
  if (vcore::IniBase.Get(kIniSection, kIniFamily, fromIni) && !fromIni.empty()) family = fromIni;
  w32::HKEY key = nullptr;
  const std::string path = vcore::GetRegistryIniPath(0);
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, path.c_str(), 0, w32::KEY_READ, &key) == w32::ERROR_SUCCESS) {
    char text[vgr::kFaceNameSize * 4] = {};
    // One byte less than the buffer is offered, so the zero at its end survives and the text is
    // terminated even if the stored value is not.
    w32::DWORD type = 0, bytes = sizeof text - 1;
    if (w32::RegQueryValueExA(key, kRegFamily, nullptr, &type, reinterpret_cast<w32::BYTE*>(text), &bytes) ==
            w32::ERROR_SUCCESS &&
        type == w32::REG_SZ && text[0]) {
      family = text;
      w32::DWORD dpi = 0, dpiBytes = sizeof dpi;
      // The DPI value is read only once a family was found in the registry. If it is missing, of
      // another type or zero, use96 is false.
      const bool use96 = w32::RegQueryValueExA(key, kReg96Dpi, nullptr, &type, reinterpret_cast<w32::BYTE*>(&dpi),
                                               &dpiBytes) == w32::ERROR_SUCCESS &&
                         type == w32::REG_DWORD && dpi != 0;
      vgr::SetUserSystemFonts(family.c_str(), use96);
    }
    w32::RegCloseKey(key);
  }
  return family;
}

// --- The text view -------------------------------------------------------------------------------------

CLogoTextView::~CLogoTextView() {
  vgr::ReleaseFont(bold_);
  vgr::ReleaseFont(small_);
}

// The font is made on first use and kept, so FontFamily has to be set before the first paint. The
// stock font used as a fallback is not stored in bold_: the destructor does not release it, and
// the next call tries again.
vgr::HFONT CLogoTextView::Bold() {
  if (!bold_) bold_ = MakeFont(FontFamily, kLogoFontHeight, kBoldWeight);
  return bold_ ? bold_ : vgr::CaptionFont();
}

vgr::HFONT CLogoTextView::Small() {
  if (!small_) small_ = MakeFont(FontFamily, kSmallFontHeight, kNormalWeight);
  return small_ ? small_ : vgr::SmallFont();
}

// Both PaintView and Init use this, which keeps the link controls exactly over the painted texts.
// Font must be set before the call, or the widths are measured with another font. For a width of
// 320, a gap of 10 and texts of 80, 60 and 70, the total is 230 and the items start at 45, 135 and
// 205.
void CLogoTextView::LinkPlaces(std::int32_t width, std::int32_t x[3], std::int32_t w[3]) {
  const char* items[3] = {vmsg_::_WebAddress, vmsg_::_InfoMail, vmsg_::_SupportMail};
  vgr::HFONT font = Font ? Font : vgr::SmallFont();
  // The separator is only measured, never drawn. Its array has four bytes with the terminator, so
  // the highest index is 2.
  const std::int32_t gap = vgr::GetTextW(font, sizeof kLinkSeparator - 2, kLinkSeparator);
  std::int32_t total = 2 * gap;
  for (int i = 0; i < 3; ++i) {
    w[i] = vgr::GetTextW(font, Len(items[i]) - 1, items[i]);
    total += w[i];
  }
  std::int32_t at = (width - total) / 2;
  for (int i = 0; i < 3; ++i) {
    x[i] = at;
    at += w[i] + gap;
  }
}

void CLogoTextView::PaintView() {
  const std::int32_t w = Rect.w, h = Rect.h;
  // The frame of the box; the picture shows through.
  vgr::SetGCInkColor(kGrey);
  vgr::Frame(0, 0, w, h, 1);
  vgr::SetGCTextColor(kWhite);
  vgr::SetGCFont(Font ? Font : vgr::SmallFont());
  std::int32_t y = h - kTextFromBottom;
  if (WithLinks) {
    std::int32_t x[3], width[3];
    LinkPlaces(w, x, width);
    const char* items[3] = {vmsg_::_WebAddress, vmsg_::_InfoMail, vmsg_::_SupportMail};
    for (int i = 0; i < 3; ++i) vgr::OutTextXY(x[i], h - kLinkLineFromBottom, Len(items[i]) - 1, items[i]);
    y -= kLinkLineStep;
  }
  // The wider label sets the column, so both values start at the same x. The labels are measured
  // in the logo font, before the bold font is selected for the values.
  const std::int32_t labelW = std::max(vgr::GetTextW(Font, Len(vmsg_::_VersionLabel) - 1, vmsg_::_VersionLabel),
                                       vgr::GetTextW(Font, Len(vmsg_::_UserLabel) - 1, vmsg_::_UserLabel));
  vgr::OutTextXY(kLabelX, y, Len(vmsg_::_VersionLabel) - 1, vmsg_::_VersionLabel);
  vgr::OutTextXY(kLabelX, y + kLineStep, Len(vmsg_::_UserLabel) - 1, vmsg_::_UserLabel);
  vgr::SetGCFont(Bold());
  const std::int32_t valueX = kLabelX + labelW + kValueGap;
  if (!VersionLine.empty()) vgr::OutTextXY(valueX, y, Len(VersionLine) - 1, VersionLine.c_str());
  if (!UserLine.empty()) vgr::OutTextXY(valueX, y + kLineStep, Len(UserLine) - 1, UserLine.c_str());
  vgr::SetGCFont(Small());
  const char* copyright = vmsg_::_PublicCopyright;
  const std::int32_t cw = vgr::GetTextW(Small(), Len(copyright) - 1, copyright);
  vgr::OutTextXY((w - cw) / 2, y + kCopyrightBelow, Len(copyright) - 1, copyright);
}

// --- The box ----------------------------------------------------------------------------------------------

CLogoView::CLogoView() = default;

// Parts that Init did not make are still null, and deleting null does nothing. Font goes last
// because the box and its text view use it without owning copies.
CLogoView::~CLogoView() {
  delete Picture;
  delete Text;
  for (vexctl::CLinkText*& l : Links) delete l;
  delete CloseButton;
  vgr::DoneIcons(CloseIcon, CloseIconGrey);
  vgr::ReleaseFont(Font);
}

void CLogoView::Init(bool withLinks, bool withCloseButton, std::uint32_t nameHigh, const char* name,
                     std::uint32_t organisationHigh, const char* organisation) {
  const std::string family = FontFamily();
  // The font has to exist before colours runs, since the lambda stores it in each context.
  Font = MakeFont(family, kLogoFontHeight, kNormalWeight);
  // The box's colours: black ink and paper, white text, the logo font.
  const auto colours = [this](view::CView& v) {
    vgr::TGContext* gc = v.MakeOwnContext(view::gckDefault);
    gc->InkColor = 0;
    gc->PaperColor = 0;
    gc->TextColor = kWhite;
    gc->Font = Font;
  };
  colours(*this);

  std::int32_t w = kDefaultWidth, h = kDefaultHeight;
  Picture = new dv_pict::CImageView;
  Picture->Init();
  Picture->options |= dv_pict::opNoBusyCursor;
  char msg[kMsgHigh + 1] = {};
  if (Picture->OpenResource(DLLInstance, sizeof kPictureType - 2, kPictureType, 0, 0, "", kPictureId, kMsgHigh,
                            msg)) {
    Picture->GetOriginalSize(w, h);
  } else {
    // The picture is not registered yet, so the box's own Done would not reach it and it is ended
    // here. The null pointer then tells the code below to leave it out, and w and h keep their
    // defaults.
    Picture->Done();
    delete Picture;
    Picture = nullptr;
  }
  // TRect holds x, y, width and height. On a screen 1920 wide, a box of 320 starts at 800.
  view::CNodeView::Init(TRect{(vgr::GetWidth() - w) / 2, (vgr::GetDepth() - h) / 2, w, h});
  if (Picture) {
    Picture->NewRect(TRect{0, 0, w, h});
    Register(Picture);
  }

  Text = new CLogoTextView;
  Text->Init(TRect{0, 0, w, h});
  colours(*Text);
  Text->WithLinks = withLinks;
  Text->FontFamily = family;
  Text->Font = Font;
  const std::string build = BuildText();
  // Without a build text the brackets are left out as well.
  Text->VersionLine = std::string(vmsg_::_VersionNumber) + (build.empty() ? "" : " (build " + build + ")");
  Text->UserLine = UserLine(Bounded(nameHigh, name), Bounded(organisationHigh, organisation));
  RegisterFirst(Text);

  if (withLinks) {
    std::int32_t x[3], width[3];
    Text->LinkPlaces(w, x, width);
    const char* texts[3] = {vmsg_::_WebAddress, vmsg_::_InfoMail, vmsg_::_SupportMail};
    const char* targets[3] = {vmsg_::_WebTarget, vmsg_::_InfoMailTarget, vmsg_::_SupportMailTarget};
    // This array hides the lambda of the same name inside this block.
    const vgr::TColor colours[3] = {kWhite, kYellow, kLightGrey};
    for (int i = 0; i < 3; ++i) {
      Links[i] = new vexctl::CLinkText;
      Links[i]->Init(TRect{x[i], h - kLinkLineFromBottom, width[i], kLinkHeight}, texts[i], targets[i], colours[i],
                     Font);
      RegisterFirst(Links[i]);
    }
  }
  if (withCloseButton) {
    vgr::InitResIconsNum(DLLInstance, kCloseIconId, &CloseIcon, &CloseIconGrey);
    CloseButton = new vtool::CToolButton;
    CloseButton->Init(TRect{w - kCloseFromRight, kCloseTop, kCloseSize, kCloseSize}, CloseIcon, CloseIconGrey,
                      kCloseCommand, vmsg_::_Close);
    RegisterFirst(CloseButton);
  }
}

void CLogoView::Done() {
  // The children (picture, text, links, button) end with the box.
  view::CNodeView::Done();
}

// Coordinates are relative to the box: at a width of 320, x = 319 is inside and 320 outside.
// Presses outside arrive here because Exec captures the mouse.
void CLogoView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  bool close = false;
  if (event->Kind == vcore::evMouseDown) {
    std::int32_t x = event->X(), y = event->Y;
    close = x < 0 || y < 0 || x >= Rect.w || y >= Rect.h;
  } else if (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    close = vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE;
  }
  if (close) {
    vcore::TEvent command;
    command.Kind = vcore::evBroadcast;
    command.Code = kCloseCommand;
    command.Target = this;
    // The command goes straight to the base class, past this override and that of CNodeView. The
    // original event is then stopped so that it is not handled a second time.
    view::CView::ReceiveEvent(&command);
    StopEvent(event);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

// The capture is taken anew for each round and released after it. Any result other than cmOK or
// cmCancel starts another round, so the box stays open.
std::uint32_t CLogoView::Exec() {
  std::uint32_t result = vcore::cmCancel;
  do {
    BeginCaptureMouse();
    result = view::CNodeView::Exec();
    EndCaptureMouse();
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  return result;
}

// A null owner, or one that is not a CNodeView, fails the cast and nothing is shown. The box lives
// on the stack, so Done has to follow RunModal before the destructor deletes the parts.
void DoLogoBox(view::CView* owner, std::uint32_t nameHigh, const char* name, std::uint32_t organisationHigh,
               const char* organisation) {
  auto* node = dynamic_cast<view::CNodeView*>(owner);
  if (!node) return;
  Init_();
  vgr::SetStockMouse(vgr::smBusy);
  CLogoView box;
  box.Init(true, true, nameHigh, name, organisationHigh, organisation);
  vgr::SetStockMouse(vgr::smArrow);
  node->RunModal(&box, view::rmCenterOwner);
  box.Done();
}

void Init_() {
  static int runs = 0;
  // The counter is raised before the other modules are initialised, so a repeated or nested call
  // returns at once.
  if (runs++ != 0) return;
  view::Init_();
  vmsg_::Init_();
  vstock::Init_();
  dv_pict::Init_();
}

}  // namespace qk_logo
