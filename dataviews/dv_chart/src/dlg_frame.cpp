// What the graph's settings dialogs share: the frame of a dialog window
// (its page, OK and Cancel, the close request, the modal loop), the base
// of the pages with the colour grid and its user row, the font choice and
// the record of the font uses a page took and gave, the text sample and
// the error message.
#include <cstring>

#include "dv_chart/gr_dialogs.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/fonts.h"
#include "dv_grid/icons.h"
#include "utilkit/rect.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace gr_dlg {

namespace {

constexpr std::int32_t kButtonWidth = 80;

}  // namespace

// The flags are tested in a fixed order, so when several are set the stacked one wins over both
// turns. No flag at all gives 0.
std::uint32_t OrientationOfFlags(std::uint32_t flags) {
  if (flags & sw_dlg::plStacked) return 1;
  if (flags & sw_dlg::plTurn90) return 2;
  if (flags & sw_dlg::plTurn270) return 3;
  return 0;
}

// The inverse of OrientationOfFlags for a single flag. A number outside 1 to 3 gives no flag, so 7
// comes back from a round trip as 0.
std::uint32_t FlagsOfOrientation(std::uint32_t orientation) {
  switch (orientation) {
    case 1: return sw_dlg::plStacked;
    case 2: return sw_dlg::plTurn90;
    case 3: return sw_dlg::plTurn270;
    default: return 0;
  }
}

// The colour is written to all four sides even when the border is hidden, so SampleFrameColor can
// still read it and the frame can be shown again in the same colour.
void SetSampleFrame(sw_dlg::CSampleColor& sample, bool shown, std::uint32_t color) {
  sample.ShowBorder = shown ? 1 : 0;
  for (std::uint32_t side : {sw_dlg::bsTop, sw_dlg::bsBottom, sw_dlg::bsLeft, sw_dlg::bsRight}) {
    gr_dta::TItemBorder& b = sample.Border.side[side];
    b.flags = 0;
    b.width = 1;
    b.color = color;
    b.style = vgr::isSolid;
  }
}

// Reading one side is enough as long as the border was filled by SetSampleFrame, which gives every
// side the same colour.
std::uint32_t SampleFrameColor(const sw_dlg::CSampleColor& sample) { return sample.Border.side[sw_dlg::bsTop].color; }

// --- Font uses ----------------------------------------------------------------------------------

bool CFontUses::SetFont(view::CNodeView* owner, gr_dta::CFontList* list, std::uint32_t& color,
                        const vgr::TPaper& paper, std::uint32_t& entry) {
  if (list == nullptr) return false;
  const std::uint32_t old = entry, oldColor = color;
  // Held until the dialog ends: DoSetFont gives its use back at once.
  list->IncFont(old);
  // May change both the colour and the entry in place, which is why the old values were copied
  // beforehand.
  sw_dlg::DoSetFont(owner, list, &color, paper, &entry);
  // With the entry unchanged there is nothing to settle later, so the extra use goes back now.
  // Otherwise the record keeps the new and the old entry, and Commit or Undo releases one of the
  // two.
  if (entry == old) list->DecFont(old);
  else uses_.push_back({list, entry, old});
  // A change of colour alone also counts as a change, although no font use is recorded for it.
  return entry != old || color != oldColor;
}

// Releases the fonts that were replaced. After the choices 3 to 5 to 7 the records hold 3 and 5 as
// given, so both are released and the use of 7 stays with the entry.
void CFontUses::Commit() {
  for (const TUse& u : uses_) u.list->DecFont(u.given);
  uses_.clear();
}

// Releases the fonts that were taken, newest first. After 3 to 5 to 7 it gives back 7 and then 5,
// and the use of 3 held by SetFont remains. The list is emptied, so a second call does nothing.
void CFontUses::Undo() {
  for (auto u = uses_.rbegin(); u != uses_.rend(); ++u) u->list->DecFont(u->taken);
  uses_.clear();
}

// --- Pages --------------------------------------------------------------------------------------------

void CDialogPage::MakeColorBox(const vcore::TRect& rect) {
  colorBox = Add<vcolor::CColorBoxWin>();
  colorBox->Init(rect, palette == nullptr ? 1 : 0);
  Register(colorBox);
  LoadUserColors();
}

void CDialogPage::LoadUserColors() {
  if (palette == nullptr || colorBox == nullptr) return;
  sw_dlg::TUserColors user;
  // The palette must be at least as large as the user row, because the copy length comes from the
  // row and not from the palette.
  std::memcpy(user.color, palette, sizeof user.color);
  sw_dlg::PutUserColors(colorBox, &user);
  colorBox->InvalidateView();
}

void CDialogPage::StoreUserColors() {
  if (palette == nullptr || colorBox == nullptr) return;
  sw_dlg::TUserColors user;
  sw_dlg::GetUserColors(colorBox, &user);
  std::memcpy(palette, user.color, sizeof user.color);
}

// Returns false and leaves the colour untouched when the event came from another view or no colour
// is selected. The cast matters: Data is compared as the address of the CView part of the box.
bool CDialogPage::ChosenColor(const vcore::TEvent* event, std::uint32_t& color) const {
  if (colorBox == nullptr || event->Data != static_cast<view::CView*>(colorBox)) return false;
  const vgr::TColor c = colorBox->GetSelColor();
  if (c == vcolor::CColorBoxWin::kNoColor) return false;
  color = c;
  return true;
}

void CDialogPage::MakePatternBox(vcont::CButtonGroup* group, const vcore::TRect& rect) {
  patternBox = Add<vcolor::CPatternBox>();
  patternBox->Init(rect);
  group->Register(patternBox);
}

// The pattern is written only when the result is true, so a caller may pass a stored pattern
// directly, as CSeriesPage does.
bool CDialogPage::ChosenPattern(const vcore::TEvent* event, std::uint8_t (&pattern)[8]) const {
  if (patternBox == nullptr || event->Data != static_cast<view::CView*>(patternBox)) return false;
  const vgr::TPattern p = vcolor::CPatternBox::EventPattern(*event);
  std::memcpy(pattern, p.Rows, sizeof pattern);
  return true;
}

vgr::TIcon OrientationIcon(std::uint32_t k, bool grey) {
  switch (k) {
    case 1: return grey ? dv_grid_::siconGVText : dv_grid_::siconVText;
    case 2: return grey ? dv_grid_::siconG90Text : dv_grid_::sicon90Text;
    case 3: return grey ? dv_grid_::siconG270Text : dv_grid_::sicon270Text;
    default: return grey ? dv_grid_::siconGHText : dv_grid_::siconHText;
  }
}

// Only the position of the given rectangle is used. Its size is replaced by the client size grown
// by the window's borders.
vcore::TRect FrameAround(const vcore::TRect& rect, std::int32_t clientW, std::int32_t clientH) {
  std::int32_t w = clientW, h = clientH;
  vcore::AdjustWindowSize(w, h, true, false, false);
  return {rect.x, rect.y, w, h};
}

// Position and size are scaled as two pairs. The parameters are copies, so scaling them in place
// does not reach the caller.
vcore::TRect DesignRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  utilkit::ScaleToDisplay(x, y);
  utilkit::ScaleToDisplay(w, h);
  return {x, y, w, h};
}

// --- Dialog frame -----------------------------------------------------------------------------------

void ErrorBox(view::CEventHandler* owner, const char* line1, const char* line2, const char* line3) {
  vdlg::DoMessageBox2(owner, vmsg_::_Error, line1, line2, line3, vdlg::mbOK, vstock::iconEMark);
}

// The page must exist by now, since the buttons are added to it. The dialogs call this last, after
// Frame and the page's Init.
void CSettingsDialog::Place(std::int32_t okX, std::int32_t okY, std::int32_t cancelX, std::int32_t cancelY) {
  RegisterPane();
  AddButtons(page, okX, okY, cancelX, cancelY, kButtonWidth);
  ok = OK;
  cancel = Cancel;
}

std::uint32_t CSettingsDialog::Exec() {
  const std::uint32_t result = sw_dlg::CPaneBox::Exec();
  if (page != nullptr) {
    // Anything other than OK counts as a cancel, the close request included, so the font uses are
    // settled on either way out of the modal loop.
    if (result == vcore::cmOK) page->fontUses.Commit();
    else page->fontUses.Undo();
  }
  return result;
}

void CSettingsDialog::Done() {
  // Covers a dialog that ends without Exec. After Exec the record is already empty and this
  // releases nothing. It must run before the page pointer is cleared.
  if (page != nullptr) page->fontUses.Undo();
  sw_dlg::CPaneBox::Done();
  page = nullptr;
  ok = cancel = nullptr;
}

}  // namespace gr_dlg
