// The pattern and font pop-ups of the property sheet.
#include "vi_cnvsi/popups.h"

#include "qk_main/core.h"
#include "qk_sdiv/choice_boxes.h"
#include "vi_cnvsi/inspector_routines.h"
#include "vi_cnvso/colors.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vscreen.h"

namespace vi_cnvsi {

namespace {

// Runs the pattern and font pop-ups as modal windows over a cell, and sends a menu's command to
// its owner. Each Run function creates its window, places it through ScreenPlace, waits for the
// modal answer and writes the caller's value when the answer is cmOK and the value differs. The
// windows end their own run from ReceiveEvent, and their result is read before Done and delete.
constexpr DWORD kEsc = 27;
constexpr DWORD kEnter = 13;
constexpr INT kFontPopUpWidth = 260;
constexpr INT kPopUpFrame = 2;

bool PopUpPressOutside(const view::CView* w, const vcore::TEvent* e) {
  if (e->Kind != vcore::evMouseDown || !(e->Button() & vcore::mbLeft)) return false;
  const INT px = e->X(), py = e->Y;
  // Coordinates are relative to the window, and the right and bottom edges lie outside: with a
  // width of 100, 99 is inside and 100 is not.
  return px < 0 || py < 0 || px >= w->Rect.w || py >= w->Rect.h;
}

// Runs the pop-up from the background at its place: the answer.
std::uint32_t RunPopUp(vwin::CWindow* w) {
  view::CNodeView* runner = view::PBackground;
  // Without a background nothing can run, and the cancel answer makes the callers leave their
  // value alone.
  return runner ? runner->RunModal(w, view::rmAsIs) : vdlg::cmCancel;
}

vcore::TRect ScreenPlace(const vcore::TRect& cell, INT w, INT h) {
  view::CView* bg = view::PBackground;
  // A background without a size yet gives way to the screen's own measures.
  const INT sw = bg && bg->Rect.w > 0 ? bg->Rect.w : vcore::ScreenWidth;
  const INT sh = bg && bg->Rect.h > 0 ? bg->Rect.h : vcore::ScreenDepth;
  return PlaceCellPopUp(cell, w, h, sw, sh);
}

}  // namespace

void CPatternPopUp::Init(const vcore::TRect& at, const vgr::TPattern& pattern) {
  // Kept from the start, so that Enter without a choice answers with the pattern passed in.
  Pattern = pattern;
  vwin::CWindow::Init(at, vwin::wsFrame, "");
  Box = new vcolor::CPatternBox;
  Box->Init(vcore::TRect{0, 0, 0, 0});
  Box->SetPatternSelect(pattern);
  Register(Box);
  Box->Show();
}

void CPatternPopUp::ReceiveEvent(vcore::TEvent* event) {
  if (PopUpPressOutside(this, event)) {
    StopEvent(event);
    return view::EndModalRun(this, vdlg::cmCancel);
  }
  if (event->Kind == vcore::evCommand && event->Code == vcont::ncPatternChosen) {
    // Read from the event before StopEvent.
    Pattern = vcolor::CPatternBox::EventPattern(*event);
    StopEvent(event);
    return view::EndModalRun(this, vdlg::cmOK);
  }
  if (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    const DWORD c = vcore::KeyChar(event->Code);
    if (c == kEsc || c == kEnter) {
      StopEvent(event);
      return view::EndModalRun(this, c == kEsc ? vdlg::cmCancel : vdlg::cmOK);
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CFontPopUp::Init(const vcore::TRect& at, const std::string& fontText) {
  vwin::CWindow::Init(at, vwin::wsFrame, "");
  View = new qk_sdiv::CFontView;
  // The height of 0 is left to the view; RunFontPopUp reads the resulting height to size the
  // window.
  View->Init(vcore::TRect{0, 0, at.w - 2 * kPopUpFrame, 0});
  SetFontText(fontText);
  Register(View);
  View->Show();
}

void CFontPopUp::SetFontText(const std::string& text) {
  if (View) View->SetFontString(DWORD(text.size()), text.c_str());
}

std::string CFontPopUp::GetFontText() const { return View ? View->FontText : std::string(); }

void CFontPopUp::ReceiveEvent(vcore::TEvent* event) {
  if (PopUpPressOutside(this, event)) {
    StopEvent(event);
    return view::EndModalRun(this, vdlg::cmOK);  // a press outside takes the font shown
  }
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && vcore::KeyChar(event->Code) == kEsc) {
    StopEvent(event);
    return view::EndModalRun(this, vdlg::cmCancel);
  }
  vwin::CWindow::ReceiveEvent(event);
}

// True means that pattern was replaced by a different one; choosing the same pattern again counts
// as no change.
bool RunPatternPopUp(const vcore::TRect& cell, vgr::TPattern& pattern) {
  auto* p = new CPatternPopUp;
  const INT w = vcolor::CPatternBox::kWidth + 2 * kPopUpFrame, h = vcolor::CPatternBox::kHeight + 2 * kPopUpFrame;
  p->Init(ScreenPlace(cell, w, h), pattern);
  const bool taken = RunPopUp(p) == vdlg::cmOK && !vi_cnvso::SamePattern(p->Pattern, pattern);
  if (taken) pattern = p->Pattern;
  p->Done();
  delete p;
  return taken;
}

bool RunFontPopUp(const vcore::TRect& cell, std::string& fontText) {
  auto* p = new CFontPopUp;
  p->Init(ScreenPlace(cell, kFontPopUpWidth, 120), fontText);
  const INT h = (p->View ? p->View->Rect.h : 100) + 2 * kPopUpFrame;
  // Placed a second time because the position depends on the height, which is known only once the
  // view exists. A view 150 high gives a window of 154.
  p->NewRect(ScreenPlace(cell, kFontPopUpWidth, h));
  const bool taken = RunPopUp(p) == vdlg::cmOK && p->GetFontText() != fontText;
  if (taken) fontText = p->GetFontText();
  p->Done();
  delete p;
  return taken;
}

std::uint32_t CCommandPopUpMenu::Run(view::CView* owner, INT x, INT y) {
  const std::uint32_t command = DoMenu(x, y);
  // Command 0 means that nothing was chosen, so no event is sent.
  if (command && owner) {
    vcore::TEvent chosen;
    chosen.Kind = vcore::evCommand;
    chosen.Code = command;
    chosen.Target = owner;
    owner->LaunchEvent(&chosen);
  }
  return command;
}

}  // namespace vi_cnvsi
