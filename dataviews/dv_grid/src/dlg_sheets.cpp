// The property sheets "Vlastnosti" and "Nastavení buněk": pages in a
// vertical tab container, each page's pane saved into the sheet's copies
// when it is left, the copies written back after OK with, for the cells,
// the mask of what changed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dv_grid/dlg_sheets.h"
#include "dv_grid/dlg_attrib.h"
#include "dv_grid/dlg_justify.h"
#include "dv_grid/dlg_texts.h"
#include "views/vgr.h"

namespace sw_dlg {

namespace {

// Builds and runs two multi-page property sheets, one for table properties and one for cell
// formats. Init copies the caller's records into the sheet and gives the panes pointers to those
// copies, so the caller's data stays untouched until OK. Leaving a page saves its pane into the
// copies and reloads the pane being entered, because several panes share the same values. On OK
// the shown page is saved, then SaveAll writes the copies back through the pointers in caller_,
// which must stay valid for the whole run.
constexpr std::int32_t kTabGap = 32;

// The tab column: the widest caption and room around it.
std::int32_t TabColumn(std::initializer_list<const char*> captions) {
  std::int32_t w = 0;
  for (const char* c : captions)
    w = std::max(w, vgr::GetTextW2(vgr::DefaultFont(), static_cast<std::uint32_t>(std::strlen(c)), c));
  return w + kTabGap;
}

// Runs a sheet in the framework's tab dialog box on the owner.
bool RunSheet(view::CNodeView* owner, CSheetTab* sheet, const char* title) {
  // The box gets the sheet as a plain pointer and the caller keeps owning it. The box is ended
  // here first; the sheet's own Done must follow only after this returns.
  std::unique_ptr<vtab::CTabDialogBox> box(new vtab::CTabDialogBox);
  box->Init(vcore::TRect{}, kDialogKind, static_cast<std::uint32_t>(std::strlen(title)), title, nullptr, nullptr,
            nullptr, nullptr, sheet, vtab::tbOKCancel);
  const std::uint32_t result = owner ? owner->RunModal(box.get(), view::rmAsIs) : box->Exec();
  box->Done();
  return result == vcore::cmOK;
}

// The Color field is left out on purpose of the comparison's result: ChangeMask tests it apart,
// under cmkPaperColor, while FColor and the eight rows share cmkPattern.
bool SamePattern(const vgr::TPaper& a, const vgr::TPaper& b) {
  return a.FColor == b.FColor && std::equal(a.Pattern.Rows, a.Pattern.Rows + 8, b.Pattern.Rows);
}

}  // namespace

// --- The sheet ---------------------------------------------------------------------------------------

void CSheetTab::InitSheet(std::int32_t w, std::int32_t h, std::uint32_t style, std::int32_t tabWidth) {
  // Only the page size is scaled. tabWidth comes from measured text and is added afterwards, since
  // scaling the sum would stretch the caption column as well.
  utilkit::ScaleToDisplay(w, h);
  // The pages keep the sheet's whole width beside the tab column.
  w += tabWidth + vcont::CTabContainer::kGap;
  vtab::CTab::Init(vcore::TRect{vtab::CTabDialogBox::kMargin, vtab::CTabDialogBox::kMargin, w, h}, style);
  Pages = made_.Make<CVTabContainer>();
  Pages->Init(vcore::TRect{0, 0, w, h}, tabWidth, style);
  // The container asks this before it changes pages; a false answer keeps the current page. The
  // lambda holds a bare this, so the container must not be used after the sheet is gone.
  Pages->CanChange = [this](std::int32_t current, std::int32_t wanted) { return CheckTabChange(current, wanted); };
  Register(Pages);
}

// Panes are placed relative to their page, so only the size is taken and the origin is 0, 0.
vcom::CRect CSheetTab::PageRect() const {
  const vcore::TRect r = Pages->PageRect();
  vcom::CRect out;
  out.Init(0, 0, r.w, r.h);
  return out;
}

// panes_ and the container grow together, so page n has its pane at panes_[n - 1]. The order of
// the AddPage calls therefore fixes the page numbers.
void CSheetTab::AddPage(COptionPane* pane, const char* caption) {
  panes_.push_back(pane);
  Pages->AddView(pane, static_cast<std::uint32_t>(std::strlen(caption)), caption);
}

void CSheetTab::Done() {
  made_.EndAll();
  vtab::CTab::Done();
}

// Pages count from 1. A number outside the list, such as 0, and a page with a null pane both count
// as saved, so they never block a page change or OK.
bool CSheetTab::SavePage(std::int32_t page) {
  if (page < 1 || page > static_cast<std::int32_t>(panes_.size())) return true;
  COptionPane* pane = panes_[static_cast<std::size_t>(page - 1)];
  return pane == nullptr || pane->SaveChanges();
}

void CSheetTab::Refresh(std::int32_t page) {
  if (page >= 1 && page <= static_cast<std::int32_t>(panes_.size()))
    if (COptionPane* pane = panes_[static_cast<std::size_t>(page - 1)]) pane->ReInit();
}

// The order matters: the page being left is saved first, so that the reload of the wanted page
// already sees its values. A failed save refuses the change and reloads nothing.
bool CSheetTab::CheckTabChange(std::int32_t current, std::int32_t wanted) {
  if (current == wanted) return true;
  if (!SavePage(current)) return false;
  Refresh(wanted);
  return true;
}

// Only the shown page can hold unsaved input, as the others were saved when left. SaveAll saves
// that page once more, so a pane's SaveChanges must bear being called twice in a row.
bool CSheetTab::ProcessOKActions() { return SavePage(Pages->GetSelIndex()) && SaveAll(); }

// --- "Vlastnosti" --------------------------------------------------------------------------------------

void CPropertiesTab::Init(const vcom::CRect&, const TPropertyRecords& r) {
  // Copies the pointers, not the data behind them. common, enterMove, autoCalc, calc and
  // userColors may be null; the other records are read without a test and must be present.
  caller_ = r;
  if (r.common) Common = *r.common;
  EnterMove = r.enterMove ? *r.enterMove : 0;
  AutoCalc = r.autoCalc ? *r.autoCalc : 0;
  if (r.calc) Calc = *r.calc;
  Color = *r.color;
  Paper = *r.paper;
  HGrid = *r.hGrid;
  VGrid = *r.vGrid;
  Units = *r.units;
  Representation = *r.representation;
  Logical = *r.logical;
  std::memcpy(TrueText, *r.trueText, sizeof TrueText);
  std::memcpy(FalseText, *r.falseText, sizeof FalseText);
  if (r.userColors) UserColors = *r.userColors;
  // The captions stand in page order and must match the AddPage calls below.
  const char* const captions[] = {dv_grid_::_PageCommon, dv_grid_::_PageShow,  dv_grid_::_PageCalc,
                                  dv_grid_::_Colors,     dv_grid_::_GridTitle, dv_grid_::_PageUnits,
                                  dv_grid_::_LogicalValueTitle};
  InitSheet(480, 235, kPropertiesStyle,
            TabColumn({captions[0], captions[1], captions[2], captions[3], captions[4], captions[5], captions[6]}));
  const vcom::CRect area = PageRect();
  auto* common = MakePage<CCommonPane>();
  common->Init(area, &Common, &EnterMove);
  AddPage(common, captions[0]);
  auto* show = MakePage<CRepresentPane>();
  show->Init(area, &Representation);
  AddPage(show, captions[1]);
  auto* calc = MakePage<CCalculatePane>();
  calc->Init(area, &AutoCalc, &Calc);
  AddPage(calc, captions[2]);
  auto* colors = MakePage<CColorPane>();
  colors->Init(ckAll, area, &Color, kDefaultPlacement, &Paper, &UserColors, false);
  AddPage(colors, captions[3]);
  auto* grid = MakePage<CGridPane>();
  grid->Init(area, Paper, &HGrid, &VGrid);
  AddPage(grid, captions[4]);
  auto* units = MakePage<CUnitsPane>();
  units->Init(area, &Units);
  AddPage(units, captions[5]);
  auto* logical = MakePage<CLogicalPane>();
  logical->Init(area, &Logical, &TrueText, &FalseText);
  AddPage(logical, captions[6]);
  // The common page is built even when it is switched off, so the numbers of the later pages don't
  // shift. Its pane is set to null before another page is selected, so a save on leaving it finds
  // nothing to do.
  if (!r.common) {
    // Without common options the first page is off and its pane saves nothing.
    Pages->EnablePage(ppCommon, false);
    panes_[ppCommon - 1] = nullptr;
    Pages->SelectPage(ppShow);
  }
  Pages->ListUpdated();
}

// caller_ is set at the start of Init, so this guard holds even before the pane's entry has been
// set to null.
void CPropertiesTab::Refresh(std::int32_t page) {
  if (page == ppCommon && !caller_.common) return;
  CSheetTab::Refresh(page);
}

// The save comes before the first write: if the shown page refuses its input, none of the caller's
// records has been touched.
bool CPropertiesTab::SaveAll() {
  if (!SavePage(Pages->GetSelIndex())) return false;
  const TPropertyRecords& r = caller_;
  if (r.common) *r.common = Common;
  if (r.enterMove) *r.enterMove = EnterMove;
  if (r.autoCalc) *r.autoCalc = AutoCalc;
  if (r.calc) *r.calc = Calc;
  *r.color = Color;
  *r.paper = Paper;
  if (r.userColors) *r.userColors = UserColors;
  *r.hGrid = HGrid;
  *r.vGrid = VGrid;
  *r.units = Units;
  *r.representation = Representation;
  *r.logical = Logical;
  std::memcpy(*r.trueText, TrueText, sizeof TrueText);
  std::memcpy(*r.falseText, FalseText, sizeof FalseText);
  return true;
}

// Results reach the records while the sheet runs, through SaveAll, so true only reports that the
// box ended with OK.
bool DoProperties(view::CNodeView* owner, const TPropertyRecords& records) {
  std::unique_ptr<CPropertiesTab> sheet(new CPropertiesTab);
  sheet->Init(vcom::CRect(), records);
  const bool ok = RunSheet(owner, sheet.get(), dv_grid_::_PropertiesTitle);
  sheet->Done();
  return ok;
}

// --- "Nastavení buněk" -------------------------------------------------------------------------------------

namespace {
// The justification groups and the mask bit and mixed mark of each.
struct TJustifyGroup {
  // bits selects the group's part of the justify word for comparing a uniform selection; mark is
  // the flag that says a mixed selection still has no choice for the group.
  std::uint32_t bits, maskBit, mark;
};
// The bit sets don't overlap, so each change maps to its own mask bit: 0x02 turned into 0x04
// differs by 0x06, which meets 0x0E only and gives cmkJustifyH.
constexpr TJustifyGroup kJustifyGroups[] = {
    {0x0E, cmkJustifyH, jmHorizontal},
    {0xB0, cmkJustifyV, jmVertical},
    {0x200, cmkJustifyLines, jmLines},
    {0x1C00, cmkJustifyTurn, jmTurn},
};
// WriteBack tests the same four style bits as cmkStyle0 * 0xF, so both must change together.
constexpr std::uint32_t kStyleBits = 4;
constexpr std::uint32_t kAttrib6 = 1u << 6, kAttrib7 = 1u << 7;
}  // namespace

// The font page: the font pane over the sheet's face copy.
void CSheetFontPane::Init(const vcom::CRect& rect, bool mixed, gr_dta::CFontList* fonts, std::string* face,
                          std::uint32_t* size, std::uint32_t* style, std::uint32_t* colour, const vgr::TPaper& paper) {
  // The base pane edits a fixed buffer while the sheet keeps a std::string. The name is copied
  // into face_ here, cut to the buffer if too long, and goes back in SaveChanges.
  name_ = face;
  std::snprintf(face_, sizeof face_, "%s", face->c_str());
  CFontPane::Init(rect, mixed, fonts, gr_dta::kFontNameHigh, face_, size, style, colour, 0, paper);
}

bool CSheetFontPane::SaveChanges() {
  CFontPane::SaveChanges();
  // The face the cells name without a script is the same face as the
  // pane shows it with its script: it stays as the cells name it.
  char face[81] = {}, script[81] = {}, oldFace[81] = {}, oldScript[81] = {};
  // If the sheet has a face without a script and the pane returns the same face with one, both
  // split to equal faces and *name_ stays as it was. ChangeMask then sees no change of font name.
  // A different face, or an old name with a script, takes the pane's text whole.
  gr_dta::SplitName(face_, face, script);
  gr_dta::SplitName(name_->c_str(), oldFace, oldScript);
  if (oldScript[0] == 0 && std::strcmp(face, oldFace) == 0) return true;
  *name_ = face_;
  return true;
}

void CCellFormatTab::Init(const vcom::CRect&, const TCellFormatRecords& r) {
  caller_ = r;
  NumberGroup = *r.numberGroup;
  NumberSlot = *r.numberSlot;
  // For a mixed selection the empty name and size 0 mean that nothing is chosen, and ChangeMask
  // reads them so. strnlen stops at the end of the caller's buffer, which holds fontNameHigh
  // characters and a terminator.
  FontName = r.mixed || !r.fontName ? std::string() : std::string(r.fontName, strnlen(r.fontName, r.fontNameHigh + 1));
  FontSize = r.mixed ? 0 : *r.fontSize;
  FontStyle = *r.fontStyle;
  TextColor = *r.textColor;
  Justify = *r.justify;
  Paper = *r.paper;
  Borders = *r.borders;
  Attributes = *r.attributes;
  if (r.userColors) UserColors = *r.userColors;
  // The sheet owns this copy of the format list; edits reach the caller's list only through
  // CopyData in WriteBack.
  numbers_.reset(r.numbers->Copy());
  const char* const captions[] = {dv_grid_::_PageNumber,      dv_grid_::_PageFont,         dv_grid_::_PageJustify,
                                  dv_grid_::_TextColorTitle,  dv_grid_::_PaperColorTitle,  dv_grid_::_PatternTitle,
                                  dv_grid_::_BorderTitle,     dv_grid_::_PageAttrib};
  InitSheet(450, 340, kCellFormatStyle,
            TabColumn({captions[0], captions[1], captions[2], captions[3], captions[4], captions[5], captions[6],
                       captions[7]}));
  const vcom::CRect area = PageRect();
  auto* number = MakePage<CFormatNumberPane>();
  number->Init(area, &NumberGroup, &NumberSlot, numbers_.get(), r.mixed);
  AddPage(number, captions[0]);
  // The font pane gets its own colour variable, so nothing it stores there can pass for a text
  // colour chosen on the colour page.
  FontSampleColor = TextColor;
  auto* font = MakePage<CSheetFontPane>();
  font->Init(area, r.mixed, r.fonts, &FontName, &FontSize, &FontStyle, &FontSampleColor, Paper);
  AddPage(font, captions[1]);
  auto* justify = MakePage<CJustifyPane>();
  justify->Init(area, nullptr, TextColor, &Justify, Paper, r.mixed);
  AddPage(justify, captions[2]);
  const std::uint32_t kinds[3] = {ckText, ckPaper, ckPattern};
  // The three panes work on the same TextColor, Paper and UserColors and differ by kind. Their
  // order must match the pages array in ChangeMask.
  for (int i = 0; i < 3; ++i) {
    ColorPages[i] = MakePage<CColorPane>();
    ColorPages[i]->Init(kinds[i], area, &TextColor, Justify, &Paper, &UserColors, r.mixed);
    AddPage(ColorPages[i], captions[3 + i]);
  }
  auto* border = MakePage<CBorderPane2>();
  border->Init(area, TextColor, Paper, Justify, &Borders, &UserColors, r.mixed);
  AddPage(border, captions[6]);
  auto* attributes = MakePage<CAttribPane>();
  attributes->Init(area, &Attributes, r.mixed);
  AddPage(attributes, captions[7]);
  Pages->ListUpdated();
}

// Compares the copies with the caller's records, so it must run before WriteBack. A mixed
// selection has no common old value to compare with, so there the marks left by the panes decide.
std::uint32_t CCellFormatTab::ChangeMask() const {
  const TCellFormatRecords& r = caller_;
  std::uint32_t mask = 0;
  const bool numberDiffers = NumberGroup != *r.numberGroup || NumberSlot != *r.numberSlot;
  if (r.mixed) {
    // A group other than kNoChoice counts as chosen even when it equals the caller's value.
    if (NumberGroup != kNoChoice || numberDiffers) mask |= cmkNumber;
    if (FontSize != 0) mask |= cmkFontSize;
    if (!FontName.empty()) mask |= cmkFontName;
    // A mark still set at kStyleMixedShift + i means style i was left mixed. If only the mark for
    // i = 2 is clear, only cmkStyle0 << 2 is added.
    for (std::uint32_t i = 0; i < kStyleBits; ++i)
      if (!(FontStyle & (1u << (kStyleMixedShift + i)))) mask |= cmkStyle0 << i;
    const std::uint32_t pages[3] = {cmkTextColor, cmkPaperColor, cmkPattern};
    for (int i = 0; i < 3; ++i)
      if (ColorPages[i] && ColorPages[i]->Enable && ColorPages[i]->Enable->Checked()) mask |= pages[i];
    for (const TJustifyGroup& g : kJustifyGroups)
      if (!(Justify & g.mark)) mask |= g.maskBit;
    if (!(Attributes & amLock6)) mask |= cmkAttrib6;
    if (!(Attributes & amLock7)) mask |= cmkAttrib7;
    return mask;
  }
  if (numberDiffers) mask |= cmkNumber;
  if (FontSize != *r.fontSize) mask |= cmkFontSize;
  // Built with the same bound as in Init, so an untouched name compares equal.
  if (r.fontName && FontName != std::string(r.fontName, strnlen(r.fontName, r.fontNameHigh + 1))) mask |= cmkFontName;
  for (std::uint32_t i = 0; i < kStyleBits; ++i)
    if ((FontStyle ^ *r.fontStyle) & (1u << i)) mask |= cmkStyle0 << i;
  if (TextColor != *r.textColor) mask |= cmkTextColor;
  if (Paper.Color != r.paper->Color) mask |= cmkPaperColor;
  if (!SamePattern(Paper, *r.paper)) mask |= cmkPattern;
  for (const TJustifyGroup& g : kJustifyGroups)
    if ((Justify ^ *r.justify) & g.bits) mask |= g.maskBit;
  if ((Attributes ^ *r.attributes) & kAttrib6) mask |= cmkAttrib6;
  if ((Attributes ^ *r.attributes) & kAttrib7) mask |= cmkAttrib7;
  return mask;
}

// Fields without their mask bit are left as the caller had them, which keeps the no-choice values
// of a mixed selection, such as size 0, out of the records.
void CCellFormatTab::WriteBack(std::uint32_t mask) {
  const TCellFormatRecords& r = caller_;
  if (mask & cmkNumber) {
    *r.numberGroup = NumberGroup;
    *r.numberSlot = NumberSlot;
  }
  if (mask & cmkFontSize) *r.fontSize = FontSize;
  if ((mask & cmkFontName) && r.fontName) {
    // Cuts the name to fontNameHigh characters and ends it at index n. With fontNameHigh 31, a
    // name of 40 characters gives 31 and a terminator at index 31, so the buffer needs 32 bytes.
    const std::size_t n = std::min<std::size_t>(FontName.size(), r.fontNameHigh);
    std::memcpy(r.fontName, FontName.data(), n);
    r.fontName[n] = '\0';
  }
  // One changed style writes the whole word, the mixed marks of other styles included. The caller
  // has to pick the valid bits by the mask; the justify and attribute words below work the same
  // way.
  if (mask & (cmkStyle0 * 0xF)) *r.fontStyle = FontStyle;
  if (mask & cmkTextColor) *r.textColor = TextColor;
  if (mask & cmkPaperColor) r.paper->Color = Paper.Color;
  if (mask & cmkPattern) {
    r.paper->FColor = Paper.FColor;
    r.paper->Pattern = Paper.Pattern;
  }
  if (mask & (cmkJustifyH | cmkJustifyV | cmkJustifyLines | cmkJustifyTurn)) *r.justify = Justify;
  if (mask & (cmkAttrib6 | cmkAttrib7)) *r.attributes = Attributes;
  // Without a mask bit: the borders, the user colours and the format list.
  *r.borders = Borders;
  if (r.userColors) *r.userColors = UserColors;
  r.numbers->CopyData(*numbers_);
}

bool CCellFormatTab::SaveAll() {
  if (!SavePage(Pages->GetSelIndex())) return false;
  // The mask must be taken before the write: afterwards the records would equal the copies and a
  // uniform selection would report no change.
  const std::uint32_t mask = ChangeMask();
  WriteBack(mask);
  if (caller_.mask) *caller_.mask = mask;
  return true;
}

bool DoCellFormat(view::CNodeView* owner, const TCellFormatRecords& records) {
  // Cleared first, so Cancel leaves 0. After OK, 0 can still go with new borders, user colours or
  // number formats, which have no bit.
  if (records.mask) *records.mask = 0;
  std::unique_ptr<CCellFormatTab> sheet(new CCellFormatTab);
  sheet->Init(vcom::CRect(), records);
  const bool ok = RunSheet(owner, sheet.get(), dv_grid_::_CellFormatTitle);
  sheet->Done();
  return ok;
}

}  // namespace sw_dlg
