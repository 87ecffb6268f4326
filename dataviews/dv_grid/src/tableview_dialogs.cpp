// The table view's built-in dialog runner for the cell formats: the font,
// justification and attribute boxes opened over the view on the request
// of a cell command; and the style box over the table's styles.
#include <cstring>

#include "cellcmd_walk.h"
#include "dv_grid/dlg_attrib.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/dlg_justify.h"
#include "dv_grid/dlg_styles.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kRequestFaceHigh = gr_dta::kFontNameHigh;

std::uint32_t RunFontBox(CTableView& v, TCellDialogRequest& r) {
  gr_dta::CFontList* fonts = v.PDTA != nullptr ? v.PDTA->fontList : nullptr;
  char face[kRequestFaceHigh + 1] = {};
  std::strncpy(face, r.face.c_str(), kRequestFaceHigh);
  const std::uint32_t result = sw_dlg::RunBox<sw_dlg::CFontBox>(&v, r.several, fonts, kRequestFaceHigh, face, &r.size, &r.style,
                                                                &r.textColor, sw_dlg::kFontSamplePlacement,
                                                                sw_dlg::ToViewPaper(r.paper));
  if (result == kDialogOK) r.face = face;
  return result;
}

std::uint32_t RunJustifyBox(CTableView& v, TCellDialogRequest& r) {
  return sw_dlg::RunBox<sw_dlg::CJustifyBox>(&v, nullptr, r.textColor, &r.justify, sw_dlg::ToViewPaper(r.paper),
                                              r.several);
}

std::uint32_t RunAttribBox(CTableView& v, TCellDialogRequest& r) {
  return sw_dlg::RunBox<sw_dlg::CAttribBox>(&v, &r.mode, r.several);
}

}  // namespace

std::uint32_t RunFormatDialog(CTableView& view, TCellDialogRequest& request) {
  switch (request.which) {
    case TCellDialog::Font: return RunFontBox(view, request);
    case TCellDialog::Justify: return RunJustifyBox(view, request);
    case TCellDialog::Attributes: return RunAttribBox(view, request);
    default: return kDialogCancel;
  }
}

void CTableView::DoStyleBox() {
  if (PDTA == nullptr || PDTA->styleList == nullptr) return;
  sw_dlg::TUserColors user;
  std::memcpy(user.color, UserColors, sizeof user.color);
  std::uint32_t index = PDTA->styleList->currentHandle;
  std::uint8_t changed = 0;
  const std::uint32_t result = sw_dlg::RunBox<sw_dlg::CStyleBox>(this, PDTA->styleList, PDTA->fontList,
                                                                 PDTA->numberList, &index, &changed, &user);
  std::memcpy(UserColors, user.color, sizeof user.color);
  if (result != kDialogOK && changed == 0) return;
  if (PStyleCombo != nullptr) PDTA->styleList->CopyToCombo(PStyleCombo);
  InvalidateView();
  PaintModified(true);
}

}  // namespace dv_grid
