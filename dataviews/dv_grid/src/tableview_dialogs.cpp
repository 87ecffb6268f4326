// The boxes the table view's built-in dialog runner opens: each request
// turned into the box's records, the box run modally over the view, and
// on OK the records given back in the request's form (the structural
// boxes; the number format, font, justification, colour, border and
// attribute boxes of the cell formats and "Nastavení buněk"; the grid,
// units, calculation, logical value and locked-titles boxes); and the
// style box over the table's styles.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cellcmd_walk.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/dlg_attrib.h"
#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_dvmove.h"
#include "dv_grid/dlg_find.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/dlg_goto.h"
#include "dv_grid/dlg_insdel.h"
#include "dv_grid/dlg_justify.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/dlg_print.h"
#include "dv_grid/dlg_sheets.h"
#include "dv_grid/dlg_series.h"
#include "dv_grid/dlg_size.h"
#include "dv_grid/dlg_sort.h"
#include "dv_grid/dlg_styles.h"
#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

// The insert and delete commands' bit for the shifting choice.
constexpr std::uint32_t kBoxShiftCells = 1u << 1;

// Opens a Box modally with the view's address as its first argument; the remaining arguments are
// forwarded unchanged, so their order and types must match the box's constructor. The pointers
// passed here refer to locals or request fields that outlive the modal run.
template <class Box, class... Args>
std::uint32_t RunViewBox(CTableView& view, Args&&... args) {
  return sw_dlg::RunBox<Box>(&view, std::forward<Args>(args)...);
}

// Runs the insert box on local copies, so a cancelled box leaves the request as it was. The
// request's add flag seeds the shifting choice, but the answer comes back as the kBoxShiftCells
// bit of mode, not in add.
std::uint32_t InsertBox(CTableView& view, TCellDialogRequest& r, bool columns) {
  std::uint8_t flag = r.add ? 1 : 0;
  std::int32_t position = r.position, count = r.count;
  const std::uint32_t result = columns ? RunViewBox<sw_dlg::CInsertColumn>(view, &flag, &position, &count, r.lowest, 0)
                                       : RunViewBox<sw_dlg::CInsertLine>(view, &flag, &position, &count, r.lowest, 0);
  if (result != kDialogOK) return result;
  r.position = position;
  r.count = count;
  // Sets or clears the one bit and keeps the others: mode 5 becomes 7 when the flag is on, and
  // mode 7 becomes 5 when it is off.
  r.mode = flag ? (r.mode | kBoxShiftCells) : (r.mode & ~kBoxShiftCells);
  return result;
}

// Columns and rows share this path: the columns argument picks both the box class and the pair of
// bounds that is read and later written back. Mode, units and lowest are inputs here and are not
// returned.
std::uint32_t SizesBox(CTableView& view, TCellDialogRequest& r, bool columns) {
  // The request keeps an unsigned size while the box edits a signed one. Capping first stops a
  // large value from turning negative: 0xFFFFFFFF enters the box as 0x7FFFFFFF.
  std::int32_t size = static_cast<std::int32_t>(std::min<std::uint32_t>(r.size, 0x7FFFFFFF));
  std::int32_t first = columns ? r.col1 : r.row1, last = columns ? r.col2 : r.row2;
  const std::uint32_t result =
      columns ? RunViewBox<sw_dlg::CColBox>(view, r.mode, r.units, &size, &first, &last, r.lowest, 0)
              : RunViewBox<sw_dlg::CRowBox>(view, r.mode, r.units, &size, &first, &last, r.lowest, 0);
  if (result != kDialogOK) return result;
  // A negative size becomes 0 before the cast; without this, -1 would be stored as 0xFFFFFFFF.
  r.size = static_cast<std::uint32_t>(std::max(size, 0));
  (columns ? r.col1 : r.row1) = first;
  (columns ? r.col2 : r.row2) = last;
  return result;
}

// The texts and options are edited in locals and reach the request on OK. The view's find and
// replace lists are handed over by address, so whatever the box does to them stays in the view
// whichever way it is closed.
std::uint32_t FindBox(CTableView& view, TCellDialogRequest& r) {
  char find[sw_dlg::kFindTextHigh + 1] = {}, replace[sw_dlg::kFindTextHigh + 1] = {};
  // Texts longer than kFindTextHigh characters are cut here, and snprintf still ends them with a
  // zero. The cut text is what the request holds after OK.
  std::snprintf(find, sizeof find, "%s", r.findText.c_str());
  std::snprintf(replace, sizeof replace, "%s", r.replaceText.c_str());
  std::uint32_t options = r.mode;
  const bool ok = sw_dlg::DoFindDialog(&view, find, replace, &options, &view.FindList, &view.ReplaceList, r.add);
  if (!ok) return kDialogCancel;
  r.findText = find;
  r.replaceText = replace;
  r.mode = options;
  return kDialogOK;
}

// Row and column are locals, so a cancel keeps the request's position; the history belongs to the
// view and is passed by address.
std::uint32_t GoToBox(CTableView& view, TCellDialogRequest& r) {
  std::int32_t row = r.row1 + 1, column = r.col1;
  if (!sw_dlg::DoGoToBox(&view, &view.PGoToHistory, &row, &column)) return kDialogCancel;
  r.row1 = row;
  r.col1 = column;
  return kDialogOK;
}

// The longest face name in characters, without the ending zero; buffers for it are therefore one
// longer.
constexpr std::uint32_t kRequestFaceHigh = gr_dta::kFontNameHigh;

// The number format box on the cursor cell's format (none chosen over a
// mixed selection); an OK that chose no format changes nothing.
std::uint32_t RunNumberFormatBox(CTableView& v, TCellDialogRequest& r) {
  // A view without data has no number list either, so both cases end as a cancel before a box is
  // opened.
  gr_dta::CNumberList* numbers = v.PDTA != nullptr ? v.PDTA->numberList : nullptr;
  if (numbers == nullptr) return kDialogCancel;
  // A negative group or index in the request means that nothing is chosen and is translated to the
  // box's own marker. Either one may be missing separately, which is why both are tested again
  // after the box.
  std::uint32_t group = r.group < 0 ? sw_dlg::kNoChoice : std::uint32_t(r.group);
  std::uint32_t slot = r.index < 0 ? sw_dlg::kNoChoice : std::uint32_t(r.index);
  if (!sw_dlg::DoFormatNumber(&v, &group, &slot, numbers, r.several)) return kDialogCancel;
  if (group == sw_dlg::kNoChoice || slot == sw_dlg::kNoChoice) return kDialogCancel;
  r.group = std::int32_t(group);
  r.index = std::int32_t(slot);
  return kDialogOK;
}

// The face goes through a local buffer because the box needs a writable character array; size,
// style and text colour are edited in the request itself. A missing data object does not stop this
// box: it is opened with a null font list.
std::uint32_t RunFontBox(CTableView& v, TCellDialogRequest& r) {
  gr_dta::CFontList* fonts = v.PDTA != nullptr ? v.PDTA->fontList : nullptr;
  char face[kRequestFaceHigh + 1] = {};
  // strncpy writes no ending zero when the name fills the limit. The buffer starts zeroed and is
  // one longer than the count, so its last byte stays zero.
  std::strncpy(face, r.face.c_str(), kRequestFaceHigh);
  const std::uint32_t result = sw_dlg::RunBox<sw_dlg::CFontBox>(&v, r.several, fonts, kRequestFaceHigh, face, &r.size, &r.style,
                                                                &r.textColor, sw_dlg::kFontSamplePlacement,
                                                                sw_dlg::ToViewPaper(r.paper));
  if (result == kDialogOK) r.face = face;
  return result;
}

// The box edits the request's justify field through its address, so nothing has to be copied back
// and the result is returned as it is. Colour and paper are passed by value.
std::uint32_t RunJustifyBox(CTableView& v, TCellDialogRequest& r) {
  return sw_dlg::RunBox<sw_dlg::CJustifyBox>(&v, nullptr, r.textColor, &r.justify, sw_dlg::ToViewPaper(r.paper),
                                              r.several);
}

std::uint32_t RunAttribBox(CTableView& v, TCellDialogRequest& r) {
  return sw_dlg::RunBox<sw_dlg::CAttribBox>(&v, &r.mode, r.several);
}

// The colour boxes show the view's user colours in their grids and give
// back the ones redefined there on OK.
sw_dlg::TUserColors ViewUserColors(const CTableView& v) {
  sw_dlg::TUserColors user;
  // The byte count comes from the box's array, so the view's UserColors must have the same element
  // type and at least the same size. KeepUserColors relies on the same match in the other
  // direction.
  std::memcpy(user.color, v.UserColors, sizeof user.color);
  return user;
}
void KeepUserColors(CTableView& v, const sw_dlg::TUserColors& user) {
  std::memcpy(v.UserColors, user.color, sizeof user.color);
}

std::uint32_t RunColorBox(CTableView& v, TCellDialogRequest& r) {
  // Kinds above ckPattern are refused before anything is opened, and the caller sees an ordinary
  // cancel.
  if (r.colourKind > sw_dlg::ckPattern) return kDialogCancel;
  sw_dlg::TUserColors user = ViewUserColors(v);
  vgr::TPaper paper = sw_dlg::ToViewPaper(r.paper);
  std::uint32_t text = r.textColor;
  if (!sw_dlg::DoColorBox(&v, r.colourKind, &text, r.justify, &paper, &user)) return kDialogCancel;
  // User colours are stored after the cancel test, so colours redefined in a cancelled box are
  // dropped together with the chosen one.
  KeepUserColors(v, user);
  r.textColor = text;
  sw_dlg::FromViewPaper(paper, r.paper);
  return kDialogOK;
}

std::uint32_t RunBorderBox(CTableView& v, TCellDialogRequest& r) {
  sw_dlg::TUserColors user = ViewUserColors(v);
  // The border is edited in a copy for the sake of cancel; text colour, paper and justification go
  // in by value and do not come back.
  sw_dlg::TBorder2 border = r.border;
  if (!sw_dlg::DoBorderBox(&v, r.textColor, sw_dlg::ToViewPaper(r.paper), r.justify, &border, &user, r.several))
    return kDialogCancel;
  KeepUserColors(v, user);
  r.border = border;
  return kDialogOK;
}

// Gathers the request's separate iteration fields into the TCalculate record the box takes and
// spreads them out again on OK. A field added to that exchange has to be copied in both
// directions.
std::uint32_t RunCalculateBox(CTableView& v, TCellDialogRequest& r) {
  std::uint8_t automatic = r.autoCalc;
  TCalculate calc;
  calc.iterate = r.iterate;
  calc.maxIterations = r.maxIterations;
  calc.maxDeviation = r.maxDeviation;
  if (!sw_dlg::DoCalculateBox(&v, &automatic, &calc)) return kDialogCancel;
  r.autoCalc = automatic;
  r.iterate = calc.iterate;
  r.maxIterations = calc.maxIterations;
  r.maxDeviation = calc.maxDeviation;
  return kDialogOK;
}

std::uint32_t RunLogicalBox(CTableView& v, TCellDialogRequest& r) {
  std::uint32_t kind = r.mode;
  gr_dta::TStr80_ yes = {}, no = {};
  // The texts are cut to the fixed size of TStr80_ and always end with a zero, so longer request
  // texts come back shortened after OK.
  std::snprintf(yes, sizeof yes, "%s", r.trueText.c_str());
  std::snprintf(no, sizeof no, "%s", r.falseText.c_str());
  if (!sw_dlg::DoLogicalBox(&v, &kind, &yes, &no)) return kDialogCancel;
  r.mode = kind;
  r.trueText = yes;
  r.falseText = no;
  return kDialogOK;
}

// "Nastavení buněk" on copies of the request's values; the sheet's change
// mask uses the request's change bits.
std::uint32_t RunCellFormatSheet(CTableView& v, TCellDialogRequest& r) {
  // The font and number lists are read through PDTA without further tests below, so a view without
  // data must leave here.
  if (v.PDTA == nullptr) return kDialogCancel;
  char face[kRequestFaceHigh + 1] = {};
  std::strncpy(face, r.face.c_str(), kRequestFaceHigh);
  // Negative values are cast as they are, not translated as in RunNumberFormatBox: -1 goes in as
  // 0xFFFFFFFF and is -1 again after the cast back if the sheet leaves it alone.
  std::uint32_t group = std::uint32_t(r.group), slot = std::uint32_t(r.index);
  vgr::TPaper paper = sw_dlg::ToViewPaper(r.paper);
  sw_dlg::TUserColors user = ViewUserColors(v);
  std::uint32_t mask = 0;
  sw_dlg::TCellFormatRecords records;
  records.mask = &mask;
  records.fonts = v.PDTA->fontList;
  records.numberGroup = &group;
  records.numberSlot = &slot;
  records.numbers = v.PDTA->numberList;
  records.fontNameHigh = kRequestFaceHigh;
  records.fontName = face;
  // This pointer, like those for style, text colour, justification, borders and attributes, leads
  // straight into the request, so what the sheet writes there needs no copying back and is not
  // undone by the cancel return. Face, group, slot, paper, user colours and mask are locals and
  // reach their owners on OK.
  records.fontSize = &r.size;
  records.fontStyle = &r.style;
  records.textColor = &r.textColor;
  records.justify = &r.justify;
  records.paper = &paper;
  records.borders = &r.border;
  records.attributes = &r.protection;
  records.userColors = &user;
  records.mixed = r.several;
  if (!sw_dlg::DoCellFormat(&v, records)) return kDialogCancel;
  KeepUserColors(v, user);
  r.face = face;
  r.group = std::int32_t(group);
  r.index = std::int32_t(slot);
  sw_dlg::FromViewPaper(paper, r.paper);
  // The mask started at 0, so the bits found here were set by the sheet. It replaces the request's
  // earlier changes instead of being merged with them.
  r.changes = mask;
  return kDialogOK;
}

// The corners and the add flag are edited in locals and stored together on OK. Unlike in the find
// and insert boxes, the add flag itself is an answer here.
std::uint32_t MarkBlockBox(CTableView& view, TCellDialogRequest& r) {
  std::uint8_t add = r.add ? 1 : 0;
  std::int32_t c1 = r.col1, r1 = r.row1 + 1, c2 = r.col2, r2 = r.row2 + 1;
  if (!sw_dlg::DoMarkBlockBox(&view, &add, &c1, &r1, &c2, &r2)) return kDialogCancel;
  r.add = add != 0;
  r.col1 = c1, r.row1 = r1, r.col2 = c2, r.row2 = r2;
  return kDialogOK;
}

}  // namespace

// Picks the box by r.which and returns kDialogOK when the request holds an accepted answer. Boxes
// that report a bool are mapped to kDialogOK or kDialogCancel; those run through RunViewBox return
// their own result code. A new kind of request needs a case here or in RunFormatDialog, otherwise
// it ends as a cancel.
std::uint32_t OpenTableDialog(CTableView& view, TCellDialogRequest& r) {
  switch (r.which) {
    case TCellDialog::Clear:
      return RunViewBox<sw_dlg::CClearBox>(view, &r.mode, std::uint32_t{sw_dlg::cfDelete});
    case TCellDialog::Paste:
      return RunViewBox<sw_dlg::CCopyBox>(view, &r.mode);
    case TCellDialog::Series:
      return sw_dlg::DoSeriesBox(&view, &r.mode, &r.step, &r.end) ? kDialogOK : kDialogCancel;
    case TCellDialog::Sort:
      // The cell range is input passed by value; the answer comes back through r.sort.
      return sw_dlg::DoSortBox(&view, &view.LayerList, r.row1, r.col1, r.row2, r.col2, &r.sort) ? kDialogOK
                                                                                              : kDialogCancel;
    case TCellDialog::Find:
      return FindBox(view, r);
    case TCellDialog::GoTo:
      return GoToBox(view, r);
    case TCellDialog::MarkBlock:
      return MarkBlockBox(view, r);
    case TCellDialog::InsertLine:
      return InsertBox(view, r, false);
    case TCellDialog::InsertColumn:
      return InsertBox(view, r, true);
    case TCellDialog::ColSize:
      return SizesBox(view, r, true);
    case TCellDialog::RowSize:
      return SizesBox(view, r, false);
    case TCellDialog::Print: {
      // Only the row range passes through the request. Page setup and print selection are the
      // view's own members, edited in place, so they are kept from one printing to the next.
      std::int32_t first = r.row1, last = r.row2;
      if (!sw_dlg::DoPrintBox(&view, view.ActualLayer, &first, &last, &view.PrintPage, &view.PrintSel,
                              view.PDTA ? view.PDTA->fontList : nullptr, &view.LayerList))
        return kDialogCancel;
      r.row1 = first, r.row2 = last;
      return kDialogOK;
    }
    case TCellDialog::FrameMove: {
      std::int32_t layer = r.layer;
      // The add flag is handed over by value, so the chosen layer is the whole answer.
      if (!sw_dlg::DoFrameMove(&view, &layer, &view.LayerList, r.add)) return kDialogCancel;
      r.layer = layer;
      return kDialogOK;
    }
    case TCellDialog::Grid:
      return sw_dlg::DoGridBox(&view, sw_dlg::ToViewPaper(r.paper), &r.hGrid, &r.vGrid) ? kDialogOK : kDialogCancel;
    case TCellDialog::Units:
      return sw_dlg::DoUnitsBox(&view, &r.mode) ? kDialogOK : kDialogCancel;
    case TCellDialog::Calculate:
      return RunCalculateBox(view, r);
    case TCellDialog::LogicalFormat:
      return RunLogicalBox(view, r);
    case TCellDialog::LockTitle:
      return RunViewBox<sw_dlg::CLockTitleBox>(view, &r.mode);
    case TCellDialog::FrameProperties:
      return RunViewBox<sw_dlg::CPropertiesBox>(view, &r.mode);
    default:
      // Kinds without a case above are the cell format ones; RunFormatDialog has the last word and
      // cancels what it does not know either.
      return RunFormatDialog(view, r);
  }
}

std::uint32_t RunFormatDialog(CTableView& view, TCellDialogRequest& request) {
  switch (request.which) {
    case TCellDialog::NumberFormat: return RunNumberFormatBox(view, request);
    case TCellDialog::Font: return RunFontBox(view, request);
    case TCellDialog::Justify: return RunJustifyBox(view, request);
    case TCellDialog::Attributes: return RunAttribBox(view, request);
    case TCellDialog::Colors: return RunColorBox(view, request);
    case TCellDialog::Border: return RunBorderBox(view, request);
    case TCellDialog::CellFormat: return RunCellFormatSheet(view, request);
    default: return kDialogCancel;
  }
}

// Runs the style box directly on the table's style list, without a request record. Since the box
// can alter the list before it is cancelled, the outcome has two parts: changed tells whether the
// styles were touched, and OK tells whether the chosen one is to be applied.
void CTableView::DoStyleDialog() {
  if (PDTA == nullptr || PDTA->styleList == nullptr) return;
  sw_dlg::TUserColors user = ViewUserColors(*this);
  std::uint32_t index = PDTA->styleList->currentHandle;
  std::uint8_t changed = 0;
  const std::uint32_t result = sw_dlg::RunBox<sw_dlg::CStyleBox>(this, PDTA->styleList, PDTA->fontList,
                                                                 PDTA->numberList, &index, &changed, &user);
  // Stored before the result is looked at, so redefined user colours survive a cancel here, unlike
  // in the colour and border boxes.
  KeepUserColors(*this, user);
  const bool ok = result == kDialogOK;
  // A cancel with changed set goes on: no style is applied, but the combo and the cells must still
  // be refreshed to show the altered styles.
  if (!ok && changed == 0) return;
  sw_dta::CStyleList& styles = *PDTA->styleList;
  if (PToolBox != nullptr && PStyleCombo != nullptr) styles.CopyToCombo(PStyleCombo);
  if (ok) {
    // The box edited the list's working copy: the cursor cell's style is
    // the list's current one again before the chosen style goes on the
    // marked cells (on the cursor cell when none is marked).
    PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
    styles.SetStyleIndex(PDTA->item.style);
    ApplyStyle(index);
  }
  InvalidateView();
  Paint();
  SeekActualItem(false);
  // The style is taken from the cursor cell's item, not from index, because after a cancel index
  // may name a style that was never applied.
  if (PToolBox != nullptr) SelectStyleInBox(PDTA->item.style);
  PaintModified(true);
}

}  // namespace dv_grid
