// The wizard window (qk_wiz/wizard.h): the frame and its layout, the
// commands of the page buttons, the modal run with the finishing protocol,
// the picture outline and the disabled view, and the library's initialiser
// and icons.
#include "qk_wiz/wizard.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "dv_note/textview.h"
#include "dv_pict/imageview.h"
#include "qk_comp/module.h"
#include "qk_err/record.h"
#include "qk_err/status.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_vinst/module.h"
#include "qk_wiz/texts.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vini.h"
#include "views/vkeys.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/view.h"
#include "views/vwin_module.h"

namespace qk_wiz {

// The icon resources are loaded from this module: by CWizard::Init for each window, and by
// InitIcons for the shared target icon. It has to be set before either of them runs.
w32::HMODULE HThisDLLInstance = nullptr;

namespace {

// The frame's views, relative to the window's interior (W width, H height).
constexpr vcore::TRect kPictureFrameRect{9, 9, 122, 332};
// One pixel inside kPictureFrameRect on each side, so the outline stays visible around the
// picture. A change to one rectangle needs the same change in the other.
constexpr vcore::TRect kPictureRect{10, 10, 120, 330};
constexpr std::int32_t kSeparatorFromBottom = 34;
constexpr std::int32_t kSeparatorH = 2;
constexpr std::int32_t kButtonsFromBottom = 27;
constexpr std::int32_t kButtonW = 80;
constexpr std::int32_t kButtonH = 24;
// Distances from the window's right edge to each button's left edge. At a width of 512 the buttons
// start at 202, 302 and 422, so the wider large-font window moves them right together.
constexpr std::int32_t kBackFromRight = 310;
constexpr std::int32_t kNextFromRight = 210;
constexpr std::int32_t kCancelFromRight = 90;
// The outline's ink.
constexpr vgr::TColor kPictureFrameInk = 0x7F7F7F;

bool IsPageNotification(DWORD code) {
  return std::find(std::begin(kPageNotifications), std::end(kPageNotifications), code) !=
         std::end(kPageNotifications);
}

}  // namespace

// Large fonts change the width alone; the height stays the same. At 120 pixels per inch the window
// is 600 wide and the page gets 600 - 145 = 455, while exactly kNormalPixelsPerInch still counts
// as normal.
TWizardLayout WizardLayout(std::int32_t pixelsPerInch) {
  TWizardLayout l;
  l.largeFonts = pixelsPerInch > kNormalPixelsPerInch;
  l.width = l.largeFonts ? kWizardWidthLargeFonts : kWizardWidth;
  l.height = kWizardHeight;
  l.pageLeft = kPageLeft;
  l.pageWidth = l.width - kPageLeft;
  l.pageHeight = l.height - kPageBottomRoom;
  return l;
}

std::int32_t TextWidth(const char* text) {
  return vgr::GetTextW2(vgr::DefaultFont(), DWORD(std::strlen(text)), text);
}

std::int32_t ParagraphHeight(std::int32_t width, const char* text) {
  return vgr::GetParagraphD(vgr::DefaultFont(), width, DWORD(std::strlen(text)), text);
}

// --- The outline and the disabled view ---------------------------------------------------

void CPictureFrame::PaintView() {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkColor(kPictureFrameInk);
  // Sizes, not end coordinates: with the 122 x 332 frame the last column is 121 and the last row
  // 331.
  const std::int32_t w = Rect.w, h = Rect.h;
  vgr::Line(0, 0, w - 1, 0);
  vgr::Line(0, h - 1, w - 1, h - 1);
  vgr::Line(0, 0, 0, h);
  vgr::Line(w - 1, 0, w - 1, h - 1);
}

CDisabledView::CDisabledView() { Options |= kOption; }

void CDisabledView::PaintView() {
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCInkColor(vcore::WindowsColor[vcore::wcBtnFace]);
  // A checkerboard in the button face colour: even rows start at x = 1 and odd rows at x = 0. The
  // pixels in between are left alone, so what lies beneath shows through half covered.
  for (std::int32_t y = 0; y <= Rect.h; ++y)
    for (std::int32_t x = (y % 2 == 0) ? 1 : 0; x <= Rect.w; x += 2) vgr::Plot(x, y);
}

// --- The window --------------------------------------------------------------------------

CWizard::CWizard() { rtbase::StrAssign(kWizardTitleHigh, title, qk_err::High(qk_wiz_::_Title), qk_wiz_::_Title); }

// The history is freed here as well as in Done, because RunWizard deletes a wizard that was never
// initialised when it has no parent.
CWizard::~CWizard() {
  FreeHistory();
  vgr::DoneIcon(largeIcon_);
  vgr::DoneIcon(smallIcon_);
}

// Takes only the position from rect; the size comes from WizardLayout. The layout fields are
// filled before the views are made, because SetNewPage overrides place their page by them.
void CWizard::Init(const vcore::TRect& rect) {
  std::int32_t ppiX = 0, ppiY = 0;
  utilkit::GetDisplayPixelsPerInch(ppiX, ppiY);
  const TWizardLayout l = WizardLayout(ppiX);
  width = l.width;
  height = l.height;
  pageLeft = l.pageLeft;
  pageWidth = l.pageWidth;
  pageHeight = l.pageHeight;
  largeFonts = l.largeFonts ? 1 : 0;
  CWindow::Init(vcore::TRect{rect.x, rect.y, width, height}, kWizardWindowStyle, title);
  const std::int32_t W = width, H = height;

  pictureFrame = new CPictureFrame;
  pictureFrame->Init(kPictureFrameRect);
  Register(pictureFrame);
  picture = dv_pict::InitDataView();
  // The picture view may be missing, and the wizard then works without one; page code has to test
  // the pointer too. The quiet command is delivered before Init and Register.
  if (picture != nullptr) {
    vcore::TEvent quiet;
    quiet.Kind = vcore::evCommand;
    quiet.Code = kPictureQuietCommand;
    quiet.Target = picture;
    picture->ReceiveEvent(&quiet);
    picture->Init(kPictureRect);
    // A picture to look at: the focus keys pass it by.
    picture->Options &= ~view::ofSelectable;
    Register(picture);
  }
  separator = new vcont::CShadedLine;
  separator->Init(vcore::TRect{0, H - kSeparatorFromBottom, W, kSeparatorH});
  Register(separator);
  const std::int32_t y = H - kButtonsFromBottom;
  backButton = new vcont::CButton;
  backButton->Init(vcore::TRect{W - kBackFromRight, y, kButtonW, kButtonH}, qk_wiz_::_Back, kCmPrevPage);
  Register(backButton);
  nextButton = new vcont::CButton;
  nextButton->Init(vcore::TRect{W - kNextFromRight, y, kButtonW, kButtonH}, qk_wiz_::_Next, kCmNextPage, true);
  Register(nextButton);
  // Registered last of the frame's views: DoneOldObjects takes whatever follows this button as the
  // current page. A frame view added after it would be deleted at the next page turn.
  cancelButton = new vcont::CButton;
  cancelButton->Init(vcore::TRect{W - kCancelFromRight, y, kButtonW, kButtonH}, qk_wiz_::_Close, kCmCancelWizard);
  Register(cancelButton);

  // The library's icon; none when its resource is missing.
  largeIcon_ = vgr::InitResIconNum(HThisDLLInstance, kWizardIconResource);
  smallIcon_ = vgr::InitResIconNum(HThisDLLInstance, kWizardIconResource);
  SetWinIcon(smallIcon_, largeIcon_);

  // Builds the first page. It comes last because an override uses the buttons, the picture and the
  // page sizes set above.
  SetNewPage(1);
}

// Runs the window again until the result is kCmCancelWizard or kCmFinished, the only two values it
// returns. Both continue statements jump to that test at the bottom, so a refused finish, whose
// result is still kCmFinishWizard, starts another run.
std::uint32_t CWizard::Exec() {
  char message[kWizardMessageHigh + 1] = {};
  std::uint32_t result = kCmFinishWizard;
  do {
    result = CWindow::Exec();
    // A run ended from outside (a stop asked for, the framework's end of
    // the window's run) cancels the wizard as its close box does.
    if (result == vcore::cmCancel) result = kCmCancelWizard;
    if (result != kCmFinishWizard) continue;
    message[0] = 0;
    if (!PrepareFinish(kWizardMessageHigh, message)) {
      if (!quietRefusal) ShowError(message);
      continue;  // stays open on the same page
    }
    // Preset to cancel, so a Finish that succeeds without storing a result ends the run as
    // cancelled. If it stores some code other than the two ending ones, the window is run again.
    DWORD finished = kCmCancelWizard;
    message[0] = 0;
    if (!Finish(kWizardMessageHigh, message, &finished)) {
      ShowError(message);
      finished = kCmCancelWizard;
    }
    result = finished;
  } while (result != kCmCancelWizard && result != kCmFinished);
  return result;
}

void CWizard::ShowError(const char* message) {
  vdlg::DoMessageBox(this, qk_wiz_::_Error, message, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

// Stops at history.last instead of waiting for a null link, and reads next before the element is
// deleted. Reset then drops the pointers to freed elements, as Done and the destructor both come
// through here.
void CWizard::FreeHistory() {
  vlist::CBListElem* e = history.first;
  while (e != nullptr) {
    vlist::CBListElem* next = e == history.last ? nullptr : e->next;
    delete static_cast<CHistoryListElem*>(e);
    e = next;
  }
  history.Reset();
}

// The page's views go first, while cancelButton still marks where they begin. The frame's pointers
// are then copied and cleared before CWindow::Done, so code that tests them during the shutdown,
// as ReceiveEvent does with nextButton, finds null and not a dying view.
void CWizard::Done() {
  DoneOldObjects();
  FreeHistory();
  // The frame's views end with the window; their memory is ours.
  std::vector<view::CView*> frame{pictureFrame, separator, backButton, nextButton, cancelButton};
  vdata::CDataView* pictureView = picture;
  picture = nullptr;
  pictureFrame = nullptr;
  separator = nullptr;
  backButton = nextButton = cancelButton = nullptr;
  CWindow::Done();
  for (view::CView* v : frame) delete v;
  if (pictureView != nullptr) {
    pictureView->Done();
    delete pictureView;
  }
}

// Turns keys and commands into page turns or the end of the run. Page turns stop here, page
// notifications go on to CWindow after UpdateActualPage has had its copy, and the ending commands
// reach CWindow before the modal run ends.
void CWizard::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // The close box, Escape and the framework's cancel all cancel the wizard.
  if ((event->Kind & vcore::evAnyCommand) && (event->Code == vcore::cmClose || event->Code == vcore::cmCancel))
    event->Code = kCmCancelWizard;
  if (event->Kind == vcore::evKeyDown && (event->Code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt)) == 0) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    // Enter sends the Next button's current command, so on a page where that button was made
    // Finish it finishes the wizard. While the button is disabled, the key goes on to CWindow.
    if (vk == vcore::VK_RETURN && nextButton != nullptr && !nextButton->IsDisabled()) {
      StopEvent(event);
      Send(this, vcore::evBroadcast, nextButton->Command);
      return;
    }
    if (vk == vcore::VK_ESCAPE) {
      StopEvent(event);
      Send(this, vcore::evBroadcast, kCmCancelWizard);
      return;
    }
  }
  if (event->Kind & vcore::evAnyCommand) {
    // Kept in a local because CWindow::ReceiveEvent gets the event itself and may alter it before
    // EndModal needs the code.
    const DWORD code = event->Code;
    if (IsPageNotification(code)) {
      UpdateActualPage(*event);
    } else if (code == kCmPrevPage) {
      SetNewPage(0);
      StopEvent(event);
      return;
    } else if (code == kCmNextPage) {
      SetNewPage(1);
      StopEvent(event);
      return;
    } else if (code == kCmFinishWizard) {
      SetLastPage();
    }
    if (code == kCmCancelWizard || code == kCmFinishWizard || code == kCmFinished) {
      CWindow::ReceiveEvent(event);
      // Outside a modal run there is nothing to end, and the command has no further effect here.
      if (State & view::sfModal) EndModal(code);
      return;
    }
  }
  CWindow::ReceiveEvent(event);
}

void CWizard::DoneOldObjects() {
  // Every view registered after the fixed frame (the Cancel button ends it).
  std::vector<view::CView*> old;
  // Without a Cancel button there is no frame to skip, and each child except the picture counts as
  // part of the page.
  bool after = cancelButton == nullptr;
  for (view::CView* v : Children()) {
    if (after && v != picture) old.push_back(v);
    if (v == cancelButton) after = true;
  }
  // A second pass, so no view is ended or deleted while Children() is still being walked.
  for (view::CView* v : old) {
    v->Done();
    delete v;
  }
}

// The base builds no page and leaves pageNumber alone. ReceiveEvent passes 1 for forward and 0 for
// back, and Init passes 1 for the first page.
void CWizard::SetNewPage(BOOLEAN) {}

void CWizard::UpdateActualPage(vcore::TEvent) {}

void CWizard::SetLastPage() { DoneOldObjects(); }

// Refuses by default, so a wizard has to override this before its Finish can be reached.
BOOLEAN CWizard::PrepareFinish(DWORD high, char* message) {
  if (message != nullptr) rtbase::StrAssign(high, message, qk_err::High(qk_wiz_::_Abstract), qk_wiz_::_Abstract);
  return 0;
}

// Fails by default with the same text as PrepareFinish. Exec shows it and replaces the stored code
// with kCmCancelWizard, which closes the wizard.
BOOLEAN CWizard::Finish(DWORD high, char* message, DWORD* result) {
  if (message != nullptr) rtbase::StrAssign(high, message, qk_err::High(qk_wiz_::_Abstract), qk_wiz_::_Abstract);
  if (result != nullptr) *result = kCmAbstractFinish;
  return 0;
}

// Takes ownership of the wizard on each path, including the one without a parent, so the caller
// must not use the pointer afterwards.
BOOLEAN RunWizard(view::CNodeView* parent, CWizard* wizard) {
  if (wizard == nullptr) return 0;
  if (parent == nullptr) {
    delete wizard;
    return 0;
  }
  wizard->Init(vcore::TRect{parent->Rect.x, parent->Rect.y, 0, 0});
  // Centred on the window it is run from, within the screen.
  const std::uint32_t result = parent->RunModal(wizard, view::rmCenterOwner);
  // Done frees the views; the destructor releases only the history and the icons, so both calls
  // are needed.
  wizard->Done();
  delete wizard;
  return result == kCmFinished ? 1 : 0;
}

void Init_() {
  // Counts the calls, and only the first goes on to initialise. The wizard's own icons come last,
  // after the libraries they are loaded through.
  static std::atomic<int> calls{0};
  if (calls.fetch_add(1) != 0) return;
  vgr::Init_();
  vcont::Init_();
  vcore::Init_();
  view::Init_();
  vwin::Init_();
  vdata::Init_();
  dv_note::Init_();
  qk_comp::Init_();
  qk_err::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_pal::Init_();
  qk_main::Init_();
  vstock::Init_();
  dv_pict::Init_();
  qk_wiz_::Init_();
}

}  // namespace qk_wiz

namespace qk_wiz_ {

vgr::TIcon pi30Target = nullptr;

void InitIcons() {
  if (pi30Target == nullptr) pi30Target = vgr::InitResIconNum(qk_wiz::HThisDLLInstance, kTargetIconResource);
}

void DoneIcons() { vgr::DoneIcon(pi30Target); }

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  vgr::Init_();
  InitIcons();
}

}  // namespace qk_wiz_
