// The frame of the development environment's page wizards (namespace
// qke_view): a window with a picture on the left, the current page on the
// right, a shaded line and the buttons "<- Zpět", "Další ->" (on the last
// page "Dokončit") and Cancel at the bottom; and the base of the pages, a
// node view with a heading paragraph.
//
// Derived wizards override the page order (GetNextPageIndex,
// GetPrevPageIndex, GetButtonsDisabled), the picture of a page
// (LoadImageToDataView) and what happens when the wizard closes
// (WizardClosed). Pages are numbered from 1.
//
// Ownership: the wizard owns its pages (AddPage hands them over; Done
// disposes them), the picture and the buttons. A page owns its heading.
// Threads: the GUI thread. Errors: none; an index without a page changes
// nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace qke_view {

using qk::DWORD;

// The wizard's commands: the page buttons, and finishing and cancelling
// (which end Exec).
inline constexpr std::uint32_t kCmPrevPage = 3120;
inline constexpr std::uint32_t kCmNextPage = 3121;
inline constexpr std::uint32_t kCmWizardFinish = vcore::cmOK;
inline constexpr std::uint32_t kCmWizardCancel = vcore::cmCancel;
// The window's size when Init is given 0 or -1, at 96 dpi.
inline constexpr std::int32_t kWizardDefaultW = 400;
inline constexpr std::int32_t kWizardDefaultH = 250;
// The window's style: a fixed dialog with a title.
inline constexpr std::uint32_t kWizardWindowStyle = 2819;
// The program's icon shown by the window.
inline constexpr std::uint32_t kWizardIconResource = 110;
// The command the picture gets before it is placed.
inline constexpr std::uint32_t kWizardPictureCommand = 573;

// How SetPage turns the page.
enum TSetPageMode : std::uint32_t {
  spmPrevious = 0,
  spmNext = 1,
  spmLast = 2,
};

// One page of the wizard's list.
class CIDEWizardPageListElem final : public vlist::CListElem {
 public:
  view::CDBNodeView* page = nullptr;
};

// The base of the wizard's pages: a heading paragraph at the top, the
// page's own controls below contentTop (context 15).
class CAbstractIDEWizardNodeView : public view::CDBNodeView {
 public:
  CAbstractIDEWizardNodeView();
  ~CAbstractIDEWizardNodeView() override;
  // The view's rectangle; the heading at (10, 10) scaled to the display,
  // as wide as the view minus 20, in the given context when there is one.
  void Init(const vcore::TRect& rect, DWORD high, const char* heading, vgr::TGContext* context);

  vcont::CParagraphText* heading = nullptr;
  std::int32_t contentTop = 0;
};

class CIDEWizard : public vwin::CWindow {
 public:
  CIDEWizard();
  ~CIDEWizard() override;

  // Builds the window: a rectangle of 0 or -1 in width or height gives the
  // default size; positions are at 96 dpi and scaled to the display.
  void Init(const vcore::TRect& rect, DWORD high, const char* title);
  // Runs the window until it is finished (4) or cancelled (5).
  std::uint32_t Exec() override;
  void Done() override;
  // The close box cancels; finishing or cancelling calls WizardClosed,
  // the page buttons turn the page.
  void ReceiveEvent(vcore::TEvent* event) override;

  // Appends a page (owned from now on) and gives its index.
  DWORD AddPage(view::CDBNodeView* page);
  // The pages with two indices; null where there is none.
  void GetNodeViews(DWORD a, DWORD b, view::CDBNodeView*& pageA, view::CDBNodeView*& pageB);
  // The area of the pages (client coordinates).
  vcore::TRect GetWizardClientRect();
  // Enables the page buttons for a page (0: the current one) as
  // GetButtonsDisabled says; Enter presses the next button, or Cancel when
  // the next button is disabled.
  void SetPageButtons(DWORD index);
  // Makes the next button the finish button or the next button again.
  void SetFinishButton(bool finish);
  void SetPage(TSetPageMode mode);

  // --- Operations derived wizards override ------------------------------------------------
  virtual bool GetNextPageIndex(DWORD index, DWORD& next);
  virtual bool GetPrevPageIndex(DWORD index, DWORD& previous);
  virtual void GetButtonsDisabled(DWORD index, bool& previousDisabled, bool& nextDisabled);
  // Shows the page with the index; nothing without such a page.
  virtual void SetPageIndex(DWORD index);
  virtual void LoadImageToDataView(DWORD index, vdata::CDataView* picture);
  virtual void WizardClosed(bool cancelled);

  std::int32_t currentPage = -1;
  DWORD pageCount = 0;
  bool finishShown = true;
  vlist::CList pages;
  vdata::CDataView* picture = nullptr;
  vcont::CButton prevButton;
  vcont::CButton nextButton;
  vcont::CButton cancelButton;
  vcont::CShadedLine line;
  // The client area: picture, pages, line and buttons (Enter presses its
  // default button).
  view::CDBNodeView client;

 private:
  view::CDBNodeView* PageOf(DWORD index);
  void FreePages();
  vgr::TIcon largeIcon_ = nullptr;
  vgr::TIcon smallIcon_ = nullptr;
};

// Initialises what the wizard frame and the small views use; runs once.
void Init_();

}  // namespace qke_view
