// The signal generator's window: five groups of edit boxes for the
// minima, maxima and periods, the File menu (Open, Save, Save As) and
// About, the guard that refuses input to users below the driver's access
// level, the prompt that offers to save edits before a close, and the
// place beside the application's screen that the window takes when it
// first shows.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "simdrv/signal_generator.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace simdrv {

namespace {

// The window: rectangle and style (the thin title bar, frame, minimise
// box, sizeable; with its title bar it does not stay on top).
constexpr vcore::TRect kWindowRect{60, 60, 503, 225};
constexpr DWORD kWindowStyle = 4882;
// Between the application's screen and the window placed beside it.
constexpr std::int32_t kBesideGap = 8;

// One group of boxes: its frame, its caption and its rows.
struct TGroup {
  vcore::TRect Frame;
  const char* Caption;
  DWORD FirstParameter;
  DWORD Rows;
};
const TGroup* Groups() {
  static const TGroup groups[] = {
      {{10, 5, 150, 100}, "Ch 1 Sinus", prSineMin, 3},
      {{170, 5, 150, 100}, "Ch 2 Trojúhelník"_cz, prTriangleMin, 3},
      {{330, 5, 150, 75}, "Ch 3 Šum"_cz, prNoiseMin, 2},
      {{10, 112, 150, 100}, "Ch 4 Pila", prSawMin, 3},
      {{170, 112, 150, 100}, "Ch 5 Obdélník"_cz, prSquareMin, 3},
  };
  return groups;
}
constexpr DWORD kGroupCount = 5;
constexpr const char* kRowLabels[] = {"Min", "Max", "Perioda"};
// Places inside a group, from its frame's corner.
constexpr std::int32_t kLabelX = 10, kLabelY = 22, kBoxX = 65, kBoxY = 19, kRowStep = 25, kBoxWidth = 75;
// The space an edit box keeps around its line of text.
constexpr std::int32_t kBoxMargin = 6;
constexpr vcore::TRect kIconRect{370, 130, 82, 62};
// The space kept right of and below the groups, as left of and above them.
constexpr std::int32_t kContentMargin = 5;

// A box's text is read up to 256 characters; the numbers are shown with 9
// significant digits in up to 80.
constexpr DWORD kBoxTextHigh = 255;
constexpr DWORD kBoxNumberHigh = 79;

// Close requests: kind 0x4000 with these codes, and the framework's close
// box (a command 33).
constexpr std::uint32_t kCloseCode = 33, kCloseCode2 = 800;

const char* GeneratorTitle() { return "Virtuální generátor"_cz; }
const char* NotSavedText() { return "Parametry nejsou uloženy"_cz; }
const char* SaveQuestion() { return "Uložit ?"_cz; }
const char* BadFileText() { return "Špatný soubor parametrů"_cz; }
const char* AboutTitle() { return "Virtuální ovladač"_cz; }
const char* AboutLine() { return "Signály bez zařízení pro zkoušky aplikací"_cz; }
constexpr char kFileMask[] = "*.PAR";
constexpr char kBlankLine[] = "  ";

// A handler that takes the notifications it is sent and does nothing.
class CQuietReceiver : public view::CEventHandler {};

// An edit box that reports its text (notification 70) once it is
// confirmed: by Enter, or when the box is left with a changed text. Its
// typing reports nothing, so that a half-typed number ("1.", "-") is not
// taken, refused or rewritten under the user's fingers.
class CParameterBox : public vcont::CEditBox {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    const bool typing = event != nullptr && (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) &&
                        vcore::KeyVirtual(event->Code) != vcore::VK_RETURN;
    if (!typing) return vcont::CEditBox::ReceiveEvent(event);
    view::CEventHandler* receiver = Receiver;
    Receiver = &quiet_;
    vcont::CEditBox::ReceiveEvent(event);
    Receiver = receiver;
  }
  void SetText(const char* text) override {
    vcont::CEditBox::SetText(text);
    confirmed_ = Text();
  }
  void Deselect() override {
    vcont::CEditBox::Deselect();
    if (Text() != confirmed_) Confirm();
  }

 protected:
  void EnterPressed() override { Confirm(); }

 private:
  void Confirm() {
    confirmed_ = Text();
    Notify(vcont::ncTextChanged);
  }
  CQuietReceiver quiet_;
  std::string confirmed_;
};

std::int32_t TextHeight() { return vgr::GetTextD(vcore::GCArray(view::gckDefault)->Font); }
std::int32_t TextWidth(const char* text) {
  return vgr::GetTextW2(vcore::GCArray(view::gckDefault)->Font, DWORD(std::strlen(text)), text);
}

bool IsMenuCommand(std::uint32_t code) { return code == cmOpen || code == cmSave || code == cmSaveAs || code == cmAbout; }

}  // namespace

// --- Set-up ------------------------------------------------------------------------------------

void CSignalGenerator::SetUp(const char* title) {
  DeleteControls();
  auto* file = new view::CPopUpMenu;
  file->AddItem(vmsg_::_FileOpen, nullptr, -1, nullptr, nullptr, cmOpen);
  file->AddItem(vmsg_::_FileSave, nullptr, -1, nullptr, nullptr, cmSave);
  file->AddItem(vmsg_::_FileSaveAs, nullptr, -1, nullptr, nullptr, cmSaveAs);
  file->InitItems();
  menuBar_ = new view::CMenuBar;
  menuBar_->AddMenu(vmsg_::_File, -1, nullptr, nullptr, file);
  menuBar_->AddItem(vmsg_::_About, nullptr, -1, nullptr, nullptr, cmAbout);
  menuBar_->InitItems();
  Init(kWindowRect, kWindowStyle, title, menuBar_);
  // The menu bar takes its part of the rectangle: the window grows by what
  // its interior lacks for the groups and the icon.
  std::int32_t right = kIconRect.x + kIconRect.w, bottom = kIconRect.y + kIconRect.h;
  for (DWORD g = 0; g < kGroupCount; ++g) {
    right = std::max(right, Groups()[g].Frame.x + Groups()[g].Frame.w);
    bottom = std::max(bottom, Groups()[g].Frame.y + Groups()[g].Frame.h);
  }
  const vcore::TRect inside = InteriorRect();
  const std::int32_t wider = std::max(0, right + kContentMargin - inside.w);
  const std::int32_t higher = std::max(0, bottom + kContentMargin - inside.h);
  if (wider > 0 || higher > 0)
    NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w + wider, Rect.h + higher});
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::DriverIconHandle), static_cast<vgr::TIcon>(qk_main::DriverIconHandleBig));

  // The controls lie in the part of the client area that the menu bar leaves.
  auto* interior = new view::CNodeView;
  interior->Init(InteriorRect());
  Register(interior);
  controls_.push_back(interior);
  const std::int32_t lineH = TextHeight();
  for (DWORD g = 0; g < kGroupCount; ++g) {
    const TGroup& group = Groups()[g];
    const std::int32_t x = group.Frame.x, y = group.Frame.y;
    for (DWORD r = 0; r < group.Rows; ++r) {
      auto* label = new vcont::CStaticText;
      label->Init(vcore::TRect{x + kLabelX, y + kLabelY + std::int32_t(r) * kRowStep, TextWidth(kRowLabels[r]), lineH},
                  kRowLabels[r]);
      interior->Register(label);
      controls_.push_back(label);
    }
    for (DWORD r = 0; r < group.Rows; ++r) {
      auto* box = new CParameterBox;
      box->Init(vcore::TRect{x + kBoxX, y + kBoxY + std::int32_t(r) * kRowStep, kBoxWidth, lineH + kBoxMargin},
                kBoxTextHigh, "");
      box->Receiver = this;
      interior->Register(box);
      controls_.push_back(box);
      Boxes[group.FirstParameter + r] = box;
    }
    auto* frame = new vcont::CButtonGroup;
    frame->Init(group.Frame, group.Caption);
    interior->Register(frame);
    controls_.push_back(frame);
  }
  auto* icon = new vcont::CIconView;
  icon->Init(kIconRect, WindowIcon());
  interior->Register(icon);
  controls_.push_back(icon);
  setUp_ = true;
  FillBoxes();
}

void CSignalGenerator::DeleteControls() {
  for (DWORD k = 0; k < kParameterCount; ++k) Boxes[k] = nullptr;
  // Children first: each is taken out of its owner before it goes.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    (*it)->Done();
    delete *it;
  }
  controls_.clear();
  delete menuBar_;
  menuBar_ = nullptr;
  MenuBar = nullptr;
}

void CSignalGenerator::FillBoxes() {
  for (DWORD k = 0; k < kParameterCount; ++k) {
    if (Boxes[k] == nullptr) continue;
    char text[kBoxNumberHigh + 2] = "";
    bool ok = false;
    rtbase::LngRealToStr(kSignificantDigits, false, Parameters[k], kBoxNumberHigh, text, ok);
    Boxes[k]->SetText(text);
  }
}

void CSignalGenerator::ReadBoxes() {
  bool refill = false;
  for (DWORD k = 0; k < kParameterCount; ++k) {
    if (Boxes[k] == nullptr) continue;
    char text[kBoxTextHigh + 2] = "";
    rtbase::StrAssign(kBoxTextHigh, text, DWORD(Boxes[k]->Text().size()), Boxes[k]->Text().c_str());
    bool ok = false;
    const double x = rtbase::StrToReal(kBoxTextHigh, text, ok);
    if (!ok) {
      // Not a number: the parameter stays, and the box shows it again.
      refill = true;
      continue;
    }
    if (x == Parameters[k]) continue;
    Parameters[k] = x;
    Modified = true;
    if (IsPeriod(k) && !(x > 0)) {
      Parameters[k] = 0;
      Boxes[k]->SetText("0");
    }
  }
  if (Modified || refill) FillBoxes();
}

std::string CSignalGenerator::TitleOf(const char* path) const {
  std::string shown = path != nullptr ? path : "";
  std::replace(shown.begin(), shown.end(), '\\', '/');
  return vwin::CreateTitleString(Name, shown.c_str(), false, kTitleHigh);
}

void CSignalGenerator::RetitleFrom(const char* path) { SetWinTitle(TitleOf(path).c_str()); }

// --- Events --------------------------------------------------------------------------------

bool CSignalGenerator::Refused(vcore::TEvent* event) {
  if (!(event->Kind & (vcore::evMouse | vcore::evKeyboard)) || LoginLevel <= AccessLevel) return false;
  vgr::SetStockMouse(vgr::smRefused);
  StopEvent(event);
  return true;
}

void CSignalGenerator::PlaceBesideTheApplication() {
  const vcore::TRect& r = Rect;
  if (r.x != firstShown_.x || r.y != firstShown_.y || !IsVisible() || view::PBackground == nullptr) {
    placeBeside_ = false;  // moved by the person, or hidden: where it is stays
    return;
  }
  // The application's screen: its panels shown on the background.
  bool any = false;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  for (view::CView* c : view::PBackground->Children()) {
    if (c == this || !c->IsVisible() || !(c->Options & view::ofInstrument)) continue;
    const vcore::TRect& p = c->Rect;
    left = any ? std::min(left, p.x) : p.x;
    top = any ? std::min(top, p.y) : p.y;
    right = any ? std::max(right, p.x + p.w) : p.x + p.w;
    bottom = any ? std::max(bottom, p.y + p.h) : p.y + p.h;
    any = true;
  }
  if (!any) return;  // not yet
  placeBeside_ = false;
  if (vcore::IsEmpty(vcore::Intersect(r, vcore::TRect{left, top, right - left, bottom - top}))) return;
  std::int32_t ax = 0, ay = 0, aw = 0, ah = 0;
  vgr::GetWorkArea(ax, ay, aw, ah);
  if (right + kBesideGap + r.w <= ax + aw) NewRect(vcore::TRect{right + kBesideGap, std::max(r.y, ay), r.w, r.h});
  else if (bottom + kBesideGap + r.h <= ay + ah) NewRect(vcore::TRect{std::max(r.x, ax), bottom + kBesideGap, r.w, r.h});
}

void CSignalGenerator::LaunchEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || Refused(event)) return;
  vwin::CWindow::LaunchEvent(event);
}

void CSignalGenerator::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const std::uint32_t kind = event->Kind, code = event->Code;
  if (kind == vcore::evException) {
    BackgroundEvent();
    return;
  }
  if (kind & (vcore::evMouse | vcore::evKeyboard)) {
    if (!Refused(event)) vwin::CWindow::ReceiveEvent(event);
    return;
  }
  // Menu items arrive as control events, buttons and posted commands as
  // commands; the window's own commands are the same from either.
  if ((kind & vcore::evAnyCommand) && IsMenuCommand(code)) {
    StopEvent(event);
    switch (code) {
      case cmOpen: Open(); break;
      case cmSave: Save(); break;
      case cmSaveAs: SaveAs(); break;
      default: About(); break;
    }
    return;
  }
  const bool closeBox = kind == vcore::evBroadcast && code == kCloseCode;
  const bool closeRequest = kind == vcore::evSettings && (code == kCloseCode || code == kCloseCode2);
  if (closeBox || closeRequest) {
    // The window stays for the kernel to hide or end; Cancel also stops
    // the request.
    if (!ClosePrompt()) StopEvent(event);
    return;
  }
  if (kind == vcore::evCommand) {
    // The boxes' confirmed texts; other notifications are dropped.
    if (code == vcont::ncTextChanged) {
      ReadBoxes();
      StopEvent(event);
    }
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// --- Commands ----------------------------------------------------------------------------------

void CSignalGenerator::Open() {
  if (Modified &&
      vdlg::DoMessageBox2(this, GeneratorTitle(), NotSavedText(), SaveQuestion(), nullptr, vdlg::mbYesNo,
                          vstock::iconQMark) == vdlg::cmYes &&
      WriteParameters())
    Modified = false;
  char chosen[kFileHigh + 1] = "";
  std::memcpy(chosen, kFileMask, sizeof kFileMask);
  if (vdlg::GetInFileName(this, vmsg_::_OpenTitle, kFileHigh, chosen) != vdlg::cmOK) return;
  rtbase::StrAssign(kFileHigh, ParameterFile, kFileHigh, chosen);
  vgr::SetStockMouse(vgr::smBusy);
  if (ReadParameters()) {
    RetitleFrom(ParameterFile);
    FillBoxes();
    Modified = false;
  } else {
    vdlg::DoMessageBox2(this, kErrorTitle, kBlankLine, BadFileText(), Message, vdlg::mbOK, vstock::iconEMark);
  }
  vgr::SetStockMouse(vgr::smArrow);
}

void CSignalGenerator::Save() {
  if (WriteParameters()) Modified = false;
}

void CSignalGenerator::SaveAs() {
  char chosen[kFileHigh + 1] = "";
  std::memcpy(chosen, kFileMask, sizeof kFileMask);
  if (vdlg::GetOutFileName(this, vmsg_::_SaveAsTitle, kFileHigh, chosen) != vdlg::cmOK) return;
  rtbase::StrAssign(kFileHigh, ParameterFile, kFileHigh, chosen);
  if (WriteParameters()) Modified = false;
  RetitleFrom(ParameterFile);
}

void CSignalGenerator::About() {
  vdlg::DoMessageBox2(this, AboutTitle(), DriverInfo(), kBlankLine, AboutLine(), vdlg::mbOK, AboutIcon());
}

bool CSignalGenerator::ClosePrompt() {
  if (!Modified) return true;
  if (WinState() == vwin::wstMinimized) Restore();
  Select();
  switch (vdlg::DoMessageBox2(this, GeneratorTitle(), NotSavedText(), SaveQuestion(), nullptr, vdlg::mbYesNoCancel,
                              vstock::iconQMark)) {
    case vdlg::cmYes:
      // A file that could not be written keeps the edits and the window.
      if (!WriteParameters()) return false;
      Modified = false;
      return true;
    case vdlg::cmNo: Modified = false; return true;
    default: return false;
  }
}

}  // namespace simdrv
