// The frame the viewers' look dialogs share: one page over the window's
// client area with OK and Cancel on it, and the modal run that places the
// dialog beside the instrument it edits.
//
// The page edits the chart it is given (a copy the opener made): live
// changes go into the copy at once, the rest is stored by the page's
// Apply, which the dialog runs on OK. Cancel, the close box (command 33)
// and Escape end the run with 5 and store nothing more; the opener drops
// the copy then.
//
// Ownership: a dialog owns its page and buttons and exists while it runs;
// the chart is the caller's. Threads: GUI thread only. Errors: none; an
// opener without a view to run in, or without a chart, answers false.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "vi_dlg/answerwindow.h"
#include "vi_dlg/duration.h"
#include "vi_dlg/texts.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vwin.h"

namespace vi_dlg {

// The window style of the look dialogs.
inline constexpr std::uint32_t kPageDialogStyle = 2819;
// The section of the runtime message texts their captions come from.
inline constexpr char kPageDialogSection[] = "data_viewer";

// TPage: a node view with Init(rect, chart), Apply() and Done().
template <class TPage>
class CPageDialog : public CAnswerWindow {
 public:
  void Done() override {
    OK.Done();
    Cancel.Done();
    Page.Done();
    vwin::CWindow::Done();
  }
  std::uint32_t Exec() override {
    const std::uint32_t answer = CAnswerWindow::Exec();
    if (answer == vcore::cmOK) Page.Apply();
    return answer;
  }

  TPage Page;
  vcont::CButton OK;
  vcont::CButton Cancel;

 protected:
  // The window of the client size (96 dots per inch, scaled to the
  // display) with the caption of key (caption when the texts have none),
  // the page initialised over it, then OK and Cancel on the page.
  template <class TChart>
  void Build(TChart* chart, qk::INT width, qk::INT height, const char* key, const char* caption) {
    const view::TRect size = ScaledRect(0, 0, width, height);
    qk::INT w = size.w, h = size.h;
    vcore::AdjustWindowSize(w, h, true, false, false);
    const TRunText title = RunText(kPageDialogSection, key, caption);
    vwin::CWindow::Init(view::TRect{0, 0, w, h}, kPageDialogStyle, title.Text.c_str());
    FitClientSize(*this, size.w, size.h);
    Page.Init(size, chart);
    Register(&Page);
    InitAnswerButtons(OK, Cancel, Page.Rect.w);
    Page.RegisterFirst(&OK);
    Page.RegisterFirst(&Cancel);
  }
  void BeforeExec() override {
    SetWinTitle(std::string(WinTitle()).c_str());
    Page.Select();
  }
};

// A page dialog over the chart, centred on the anchor (the instrument's
// absolute rectangle) with its top at the anchor's top and kept on the
// screen, modal in owner (the background when null); true after OK.
template <class TDialog, class TChart>
bool ExecPageDialog(view::CNodeView* owner, TChart* chart, const view::TRect& anchor) {
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr || chart == nullptr) return false;
  TDialog dialog;
  dialog.Init(view::TRect{}, chart);
  view::TRect at;
  PlaceRectOnScreen(at, anchor.x, anchor.y, anchor.w, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  dialog.Done();
  return ok;
}

}  // namespace vi_dlg
