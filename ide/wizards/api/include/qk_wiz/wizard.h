// The wizard window every wizard plug-in derives from (qk_wiz::CWizard):
// the fixed frame (a picture column on the left with its grey outline, a
// separator, and the buttons Back, Next and Cancel), the page history, the
// title and size, and the modal run with its finishing protocol. The pages
// are the subclass's: it overrides SetNewPage, UpdateActualPage,
// SetLastPage, PrepareFinish and Finish.
//
// A run: the plug-in constructs the wizard, calls Init (which builds the
// frame and calls SetNewPage(TRUE) for the first page), runs it with its
// parent's RunModal(wizard, rmCenterScreen) — Exec answers kCmCancelWizard
// or kCmFinished — and disposes it with Done.
//
// Ownership: the wizard owns its frame's views, the picture and the
// history. A view a page registers in the window after the frame is made
// with new and belongs to the wizard from then: DoneOldObjects (and Done)
// end and free it. Threads: the GUI thread, inside the environment's modal
// loop. Errors: a refused or failed finish shows its message in a box
// titled "Chyba" (unless quiet refusal is set for a refusal).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/module.h"

namespace qk_wiz {

using qk::BOOLEAN;
using qk::DWORD;

// The wizard window's commands.
enum : DWORD {
  kCmAbstractFinish = 3100,  // the result of a Finish nobody wrote; never ends the run
  kCmCancelWizard = 3101,    // Cancel; ends the run
  kCmPrevPage = 3102,        // Back
  kCmNextPage = 3103,        // Next
  kCmFinishWizard = 3104,    // Finish (the Next button on the last page)
  kCmFinished = 3105,        // written by a subclass's Finish; ends the run
};

// The control notifications that UpdateActualPage is given.
inline constexpr DWORD kPageNotifications[] = {68, 69, 70, 73, 74};

// The layout of the frame (pixels).
inline constexpr std::int32_t kWizardHeight = 384;
inline constexpr std::int32_t kWizardWidth = 512;
inline constexpr std::int32_t kWizardWidthLargeFonts = 600;
inline constexpr std::int32_t kPageLeft = 145;
inline constexpr std::int32_t kPageBottomRoom = 40;
// Logical pixels per inch of a display with normal fonts; more is large.
inline constexpr std::int32_t kNormalPixelsPerInch = 96;
// The window's style and the library's icon of the window.
inline constexpr std::uint32_t kWizardWindowStyle = 2818;
inline constexpr std::uint32_t kWizardIconResource = 1;
// The command the picture gets before it loads anything (no busy cursor).
inline constexpr std::uint32_t kPictureQuietCommand = 573;
// The message texts' highest index.
inline constexpr DWORD kWizardMessageHigh = 255;
inline constexpr DWORD kWizardTitleHigh = 255;

// A page of the forward path to the page shown.
class CHistoryListElem final : public vlist::CBListElem {
 public:
  DWORD pageNumber = 0;
};

// A one-pixel grey outline (write mode paint, RGB 127, 127, 127).
class CPictureFrame : public view::CView {
 public:
  // A frame to look at: the focus keys pass it by.
  CPictureFrame() { Options &= ~view::ofSelectable; }
  void PaintView() override;
};

// Shows what lies below as unavailable: a checkerboard of single pixels in
// the button-face colour.
class CDisabledView : public view::CView {
 public:
  // The option the framework gives it.
  static constexpr std::uint32_t kOption = 1u << 10;
  CDisabledView();
  void PaintView() override;
};

// The frame's places, computed for a display's logical pixels per inch.
struct TWizardLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t pageLeft = 0;
  std::int32_t pageWidth = 0;
  std::int32_t pageHeight = 0;
  bool largeFonts = false;
};
TWizardLayout WizardLayout(std::int32_t pixelsPerInch);

// What a page lays its texts out by, in the pages' font (the framework's
// default): a one-line text's width, and a paragraph's height at a width.
std::int32_t TextWidth(const char* text);
std::int32_t ParagraphHeight(std::int32_t width, const char* text);

class CWizard : public vwin::CWindow {
 public:
  CWizard();
  ~CWizard() override;

  // Builds the window at the origin of rect (its size is the layout's) and
  // shows the first page (SetNewPage(TRUE)).
  void Init(const vcore::TRect& rect);
  // The modal run with the finishing protocol: kCmCancelWizard or
  // kCmFinished. A run that ends with the framework's Cancel (a stop asked
  // for, EndModalRun) cancels the wizard.
  std::uint32_t Exec() override;
  // Frees the history, then ends the window.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // --- The pages' operations -----------------------------------------------------------
  // Ends and frees every view registered after the fixed frame.
  virtual void DoneOldObjects();
  virtual void SetNewPage(BOOLEAN forward);
  virtual void UpdateActualPage(vcore::TEvent event);
  virtual void SetLastPage();
  virtual BOOLEAN PrepareFinish(DWORD high, char* message);
  virtual BOOLEAN Finish(DWORD high, char* message, DWORD* result);

  vdata::CDataView* picture = nullptr;
  CPictureFrame* pictureFrame = nullptr;
  vcont::CShadedLine* separator = nullptr;
  vcont::CButton* backButton = nullptr;
  vcont::CButton* nextButton = nullptr;
  vcont::CButton* cancelButton = nullptr;
  DWORD pageNumber = 0;
  vlist::CBList history;
  char title[kWizardTitleHigh + 1] = {};
  DWORD mode = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t pageLeft = 0;
  std::int32_t pageWidth = 0;
  std::int32_t pageHeight = 0;
  BOOLEAN largeFonts = 0;
  BOOLEAN quietRefusal = 0;

 private:
  void FreeHistory();
  void ShowError(const char* message);
  vgr::TIcon largeIcon_ = nullptr;
  vgr::TIcon smallIcon_ = nullptr;
};

// What a plug-in's DoWizard does with the wizard it made with new: Init at
// the parent's origin, the parent's RunModal, Done, delete; TRUE when the
// run finished (kCmFinished). A null parent or wizard gives FALSE (and the
// wizard is freed).
BOOLEAN RunWizard(view::CNodeView* parent, CWizard* wizard);

// The library's module handle (set when the library is attached).
extern w32::HMODULE HThisDLLInstance;

// Initialises what the wizards use, once.
void Init_();

}  // namespace qk_wiz

namespace qk_wiz_ {

// The target picker's icon of the timer, owner and position page (30 x 30),
// loaded when the library is attached and freed when it is detached.
extern vgr::TIcon pi30Target;
inline constexpr std::uint32_t kTargetIconResource = 2;
void InitIcons();
void DoneIcons();
// Initialises the framework's graphics and loads the icons, once.
void Init_();

}  // namespace qk_wiz_
