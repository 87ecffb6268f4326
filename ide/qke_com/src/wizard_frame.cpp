// The page wizard frame (qke_com/wizard_frame.h): building the window,
// turning the pages with their buttons, and the pages' heading.
#include "qke_com/wizard_frame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "dv_pict/imageview.h"
#include "qk_main/core.h"
#include "qke_com/texts.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/view.h"

namespace qke_view {

namespace {

// Layout at 96 dpi: the picture's corner and width, the buttons' size and
// gaps, the heading's place and the room under it.
constexpr std::int32_t kPictureX = 10;
constexpr std::int32_t kPictureY = 10;
constexpr std::int32_t kPictureW = 100;
constexpr std::int32_t kPictureBottomGap = 21;
constexpr std::int32_t kButtonW = 80;
constexpr std::int32_t kButtonH = 30;
// At 96 dpi in a client 500 wide, Back starts at 500 - 3 * 80 - 55 = 205, Next at 300 and Cancel
// at 410. Cancel then ends at 490: the 55 is the two gaps, 15 and 30, plus a margin of 10, so a
// changed gap needs this number changed too.
constexpr std::int32_t kButtonsRightRoom = 55;
constexpr std::int32_t kPrevToNextGap = 15;
constexpr std::int32_t kNextToCancelGap = 30;
constexpr std::int32_t kLineX = 2;
constexpr std::int32_t kLineAboveButtons = 11;
constexpr std::int32_t kLineH = 2;
constexpr std::int32_t kPageLeftGap = 15;
constexpr std::int32_t kPageRightRoom = 35;
constexpr std::int32_t kHeadingX = 10;
constexpr std::int32_t kHeadingY = 10;
constexpr std::int32_t kHeadingRoom = 20;
constexpr std::int32_t kHeadingBottomGap = 10;
constexpr std::int32_t kHeadingLines = 2;

// A text given as its highest index and characters: at most high of them.
std::string Cut(DWORD high, const char* text) {
  if (text == nullptr) return {};
  // The shorter of the two lengths wins: high 3 on "abcdef" gives "abc", high 9 gives all six
  // characters. The text must end in a zero even when high is small, because strlen runs to its
  // end first.
  return std::string(text, std::min<std::size_t>(high, std::strlen(text)));
}

// The scaling call changes a width and a height in place, so the axis not wanted gets a throwaway
// zero.
std::int32_t ScaledW(std::int32_t w) {
  std::int32_t h = 0;
  utilkit::ScaleToDisplay(w, h);
  return w;
}

std::int32_t ScaledH(std::int32_t h) {
  std::int32_t w = 0;
  utilkit::ScaleToDisplay(w, h);
  return h;
}

}  // namespace

// --- The pages ---------------------------------------------------------------------------

CAbstractIDEWizardNodeView::CAbstractIDEWizardNodeView() { GCKind = view::gckStatus; }

CAbstractIDEWizardNodeView::~CAbstractIDEWizardNodeView() { delete heading; }

void CAbstractIDEWizardNodeView::Init(const vcore::TRect& rect, DWORD high, const char* text,
                                      vgr::TGContext* context) {
  view::CDBNodeView::Init(rect);
  delete heading;
  heading = new vcont::CParagraphText;
  const std::string title = Cut(high, text);
  const std::int32_t x = ScaledW(kHeadingX), y = ScaledH(kHeadingY);
  const std::int32_t lines = kHeadingLines * vgr::GetTextD(vgr::GetGCFont());
  // The heading loses 20 of the page's width, 10 on each side; the max keeps a page narrower than
  // that from giving a negative width.
  heading->Init(vcore::TRect{x, y, std::max(0, rect.w - ScaledW(kHeadingRoom)), lines}, title.c_str());
  if (context != nullptr) heading->PGContext = context;  // the caller's, not owned
  Register(heading);
  // Derived pages can place their own controls from here down. With a text height of 16 at 96 dpi
  // this is 10 + 2 * 16 + 10 = 52.
  contentTop = heading->Rect.y + heading->Rect.h + ScaledH(kHeadingBottomGap);
}

// --- The window --------------------------------------------------------------------------

CIDEWizard::CIDEWizard() = default;

CIDEWizard::~CIDEWizard() {
  // Done normally ran; a wizard never shown still frees what it holds.
  FreePages();
  // Done leaves the icons alone; they are released only here, when the wizard object itself goes.
  vgr::DoneIcon(largeIcon_);
  vgr::DoneIcon(smallIcon_);
}

// Frees the pages and the picture and puts the counters back to the empty state, so a second call,
// from the destructor after Done, finds nothing to free.
void CIDEWizard::FreePages() {
  while (pages.first != nullptr) {
    auto* elem = static_cast<CIDEWizardPageListElem*>(pages.first);
    // Remove takes out the located element, so Locate must come first, and the element is deleted
    // only once the list no longer links to it.
    pages.Locate(elem);
    pages.Remove();
    if (elem->page != nullptr) {
      elem->page->Done();
      // The list owns its pages: whatever is given to AddPage must come from new and must not be
      // deleted by the caller.
      delete elem->page;
    }
    delete elem;
  }
  pageCount = 0;
  // -1 stands for no page shown; the page-turning methods read it as page 0.
  currentPage = -1;
  if (picture != nullptr) {
    picture->Done();
    delete picture;
    picture = nullptr;
  }
}

void CIDEWizard::Init(const vcore::TRect& rect, DWORD high, const char* title) {
  vcore::TRect r = rect;
  // A width or height of 0 or -1 asks for the default. It is filled in before the scaling, so the
  // defaults grow with the display like a caller's own size.
  if (r.w == 0 || r.w == -1) r.w = kWizardDefaultW;
  if (r.h == 0 || r.h == -1) r.h = kWizardDefaultH;
  utilkit::ScaleToDisplay(r.x, r.y);
  utilkit::ScaleToDisplay(r.w, r.h);
  CWindow::Init(r, kWizardWindowStyle, Cut(high, title).c_str());

  // The program's icon; none when the program has no such resource.
  largeIcon_ = vgr::InitResIconNum(nullptr, kWizardIconResource);
  smallIcon_ = vgr::InitResIconNum(nullptr, kWizardIconResource);
  if (largeIcon_ != nullptr || smallIcon_ != nullptr) SetWinIcon(smallIcon_, largeIcon_);

  // The layout below is measured from the client area, which is known only after the window's own
  // Init.
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  client.Init(vcore::TRect{0, 0, cw, ch});
  Register(&client);
  const std::int32_t bw = ScaledW(kButtonW), bh = ScaledH(kButtonH);
  const std::int32_t by = ch - bh;

  picture = dv_pict::InitDataView();
  if (picture != nullptr) {
    vcore::TEvent quiet;
    quiet.Kind = vcore::evCommand;
    quiet.Code = kWizardPictureCommand;
    quiet.Target = picture;
    // The command goes to the picture before its Init, so the view has already handled it when it
    // is set up.
    picture->ReceiveEvent(&quiet);
    // The picture ends where the separating line begins: for a client 400 high at 96 dpi it covers
    // 10 to 359, and the line lies at 400 - 30 - 11 = 359.
    picture->Init(vcore::TRect{ScaledW(kPictureX), ScaledH(kPictureY), ScaledW(kPictureW),
                               ch - bh - ScaledH(kPictureBottomGap)});
    // A picture to look at: the focus keys pass it by.
    picture->Options &= ~view::ofSelectable;
    client.Register(picture);
  }

  const std::int32_t prevX = cw - 3 * bw - ScaledW(kButtonsRightRoom);
  const std::int32_t nextX = prevX + bw + ScaledW(kPrevToNextGap);
  const std::int32_t cancelX = nextX + bw + ScaledW(kNextToCancelGap);
  prevButton.Init(vcore::TRect{prevX, by, bw, bh}, qke_msg_::_Prev, kCmPrevPage);
  nextButton.Init(vcore::TRect{nextX, by, bw, bh}, qke_msg_::_Next, kCmNextPage);
  cancelButton.Init(vcore::TRect{cancelX, by, bw, bh}, vmsg_::_Cancel, kCmWizardCancel);
  client.Register(&prevButton);
  client.Register(&nextButton);
  client.Register(&cancelButton);
  line.Init(vcore::TRect{kLineX, by - kLineAboveButtons, cw - 2 * kLineX, kLineH});
  client.Register(&line);
  // No page exists yet, so the focus starts on Cancel; SetPageIndex later moves it to the page.
  cancelButton.Select();
}

// Other results of the base loop do not end the wizard; it simply runs again. Closing the window
// still gets out, because ReceiveEvent turns that command into Cancel.
std::uint32_t CIDEWizard::Exec() {
  for (;;) {
    const std::uint32_t result = CWindow::Exec();
    if (result == kCmWizardFinish || result == kCmWizardCancel) return result;
  }
}

void CIDEWizard::Done() {
  FreePages();
  CWindow::Done();
}

void CIDEWizard::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) event->Code = kCmWizardCancel;
  // The kind and code are copied before the base class handles the event, since it receives the
  // event itself and may change it. The wizard acts on the copies afterwards.
  const bool command = (event->Kind & vcore::evAnyCommand) != 0;
  const std::uint32_t code = event->Code;
  CWindow::ReceiveEvent(event);
  if (!command) return;
  if (code == kCmWizardFinish || code == kCmWizardCancel) {
    WizardClosed(code == kCmWizardCancel);
  } else if (code == kCmPrevPage) {
    SetPage(spmPrevious);
  } else if (code == kCmNextPage) {
    SetPage(spmNext);
  }
}

// Takes over the page and returns its number, counted from 1. The page is not registered in the
// window until SetPageIndex shows it.
DWORD CIDEWizard::AddPage(view::CDBNodeView* page) {
  auto* elem = new CIDEWizardPageListElem;
  elem->page = page;
  pages.Append(elem);
  ++pageCount;
  if (pageCount > 1) finishShown = false;
  return pageCount;
}

view::CDBNodeView* CIDEWizard::PageOf(DWORD index) {
  // Page numbers start at 1, so 0 and numbers past the count answer null; callers use 0 for no
  // page.
  if (index == 0 || index > pageCount) return nullptr;
  DWORD n = 0;
  for (vlist::CListElem* e = pages.first; e != nullptr; e = e->next)
    if (++n == index) return static_cast<CIDEWizardPageListElem*>(e)->page;
  return nullptr;
}

void CIDEWizard::GetNodeViews(DWORD a, DWORD b, view::CDBNodeView*& pageA, view::CDBNodeView*& pageB) {
  pageA = PageOf(a);
  pageB = PageOf(b);
}

vcore::TRect CIDEWizard::GetWizardClientRect() {
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  const std::int32_t pictureRight = picture != nullptr ? picture->Rect.x + picture->Rect.w : 0;
  const std::int32_t pictureW = picture != nullptr ? picture->Rect.w : 0;
  const std::int32_t left = pictureRight + ScaledW(kPageLeftGap);
  // At 96 dpi with a client of 500 by 400 and the picture in place, the page starts at 10 + 100 +
  // 15 = 125 and is 500 - 100 - 35 = 365 wide. It ends at 490, level with Cancel, and its height
  // of 359 stops at the line.
  return vcore::TRect{left, 0, cw - pictureW - ScaledW(kPageRightRoom), ch - ScaledH(kButtonH) - kLineAboveButtons};
}

void CIDEWizard::SetPageButtons(DWORD index) {
  // An index of 0 means the page now shown, or stays 0 when there is none.
  if (index == 0) index = currentPage > 0 ? DWORD(currentPage) : 0;
  bool previousDisabled = false, nextDisabled = false;
  GetButtonsDisabled(index, previousDisabled, nextDisabled);
  prevButton.SetDisable(previousDisabled);
  nextButton.SetDisable(nextDisabled);
  // Enter presses the next button, or Cancel when there is no next page.
  nextButton.IsDefault = !nextDisabled;
  cancelButton.IsDefault = nextDisabled;
  prevButton.InvalidateView();
  nextButton.InvalidateView();
  cancelButton.InvalidateView();
}

void CIDEWizard::SetFinishButton(bool finish) {
  if (finish == finishShown) return;
  finishShown = finish;
  const vcore::TRect r = nextButton.Rect;
  const bool disabled = nextButton.IsDisabled();
  const bool isDefault = nextButton.IsDefault;
  // Init gives the button a new text and command, so its place, disabled state and default mark
  // are saved above and put back.
  nextButton.Init(r, finish ? qke_msg_::_Finish : qke_msg_::_Next, finish ? kCmWizardFinish : kCmNextPage, isDefault);
  nextButton.SetDisable(disabled);
  nextButton.InvalidateView();
}

void CIDEWizard::SetPage(TSetPageMode mode) {
  // With no page shown current is 0, so spmNext opens page 1. In a wizard of one page that is also
  // the last page, and the button changes to Finish at once.
  const DWORD current = currentPage > 0 ? DWORD(currentPage) : 0;
  DWORD index = 0;
  switch (mode) {
    case spmNext:
      if (!GetNextPageIndex(current, index)) return;
      SetPageButtons(index);
      if (index == pageCount) SetFinishButton(true);
      SetPageIndex(index);
      break;
    case spmLast:
      SetPageButtons(pageCount);
      SetFinishButton(true);
      SetPageIndex(pageCount);
      break;
    case spmPrevious:
      if (!GetPrevPageIndex(current, index)) return;
      // The button gets its Next text and command back first; SetPageButtons then sets its state
      // for the page being returned to.
      SetFinishButton(false);
      SetPageButtons(index);
      SetPageIndex(index);
      break;
  }
}

bool CIDEWizard::GetNextPageIndex(DWORD index, DWORD& next) {
  if (index >= pageCount) return false;
  next = index + 1;
  return true;
}

bool CIDEWizard::GetPrevPageIndex(DWORD index, DWORD& previous) {
  // Refusing 0 as well as 1 keeps the unsigned subtraction below from wrapping; previous is left
  // untouched on refusal.
  if (index < 2) return false;
  previous = index - 1;
  return true;
}

void CIDEWizard::GetButtonsDisabled(DWORD index, bool& previousDisabled, bool& nextDisabled) {
  previousDisabled = index <= 1;
  nextDisabled = index >= pageCount;
}

void CIDEWizard::SetPageIndex(DWORD index) {
  view::CDBNodeView* page = PageOf(index);
  if (page == nullptr) return;
  // The old page must be looked up before currentPage is overwritten.
  view::CDBNodeView* old = currentPage > 0 ? PageOf(DWORD(currentPage)) : nullptr;
  currentPage = std::int32_t(index);
  LoadImageToDataView(index, picture);
  if (old != nullptr && old != page) {
    old->Hide();
    // The old page leaves the client view but stays in the page list, so it can be shown again on
    // the way back.
    client.Forget(old);
    old->Deselect();
    client.InvalidateView();
  }
  // A page shown again is already registered and must not be added twice.
  if (old != page) client.RegisterFirst(page);
  page->Show();
  page->Select();
  page->InvalidateView();
}

void CIDEWizard::LoadImageToDataView(DWORD, vdata::CDataView*) {}

// Empty by default; the argument is true for Cancel and false for Finish, and the call comes after
// the window has handled the command.
void CIDEWizard::WizardClosed(bool) {}

void Init_() {
  static std::atomic<bool> done{false};
  // The flag is set before the calls below, so a nested call from one of them returns at once
  // instead of recursing.
  if (done.exchange(true)) return;
  view::Init_();
  vgr::Init_();
  vdlg::Init_();
  vstock::Init_();
  dv_pict::Init_();
  qk_main::Init_();
  qke_msg_::Init_();
}

}  // namespace qke_view
