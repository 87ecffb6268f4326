// What surrounds the table follows it: the window title, the progress
// bar's total, the modified mark, the font and size boxes and the text
// buttons of the tool box, and the repaint of the view with its headers.
#include <cstring>
#include <filesystem>
#include <string>

#include "dv_grid/fonts.h"
#include "dv_grid/status.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vscreen.h"
#include "text_util.h"

namespace dv_grid {

namespace {

// Keeps the table view's surroundings in step with it, reading the view's own fields and the
// table's current item. CreateTitle and PaintModified share the Saved flag. The progress calls
// share PBarView, which exists only between InitBarView and DoneBarView. SetFont takes the current
// cell's font, picks its face through FindFontItem, refills the sizes and then sets the style
// buttons. SetFont and SetButtonsJustify both go through SetTextButton, so a button and its
// TextAttr bit change together.
constexpr std::uint32_t kTitleRoom = 80;
constexpr std::uint32_t kSizeDigits = 3;
// Both sides of the font lookup use this: SetFont and FindFontItem join face and script with it,
// and FindFontItem cuts the script off at it.
constexpr char kScriptOpen[] = " (";
// The longest face name the font box compares.
constexpr std::uint32_t kFontItemTextHigh = 80;

// The style bits of a packed font name in the order of the first four text
// buttons.
constexpr std::uint32_t kStyleBits[4] = {gr_dta::fbBold, gr_dta::fbItalic, gr_dta::fbUnderline,
                                         gr_dta::fbStrikeOut};

// The name of the framework's default character set ("" when the list of
// scripts does not know it).
std::string DefaultScript() {
  // Zeroed, so the result is an empty string when the call writes nothing.
  char name[32] = {};
  gr_dta::GetCharSetName(vgr::DefaultCharSet(), name);
  return name;
}

// Presses (releases) the tool box's button of TextAttr bit n.
void SetTextButton(vtool::CToolBox& box, std::uint32_t& attr, std::uint32_t n, bool on) {
  if (on) {
    box.Check(kTextButtons[n]);
    attr |= 1u << n;
  } else {
    box.Uncheck(kTextButtons[n]);
    attr &= ~(1u << n);
  }
}

}  // namespace

void CTableView::CreateTitle() {
  // Cleared first, so an unnamed table does not keep the previous document's name.
  Info.fileName[0] = '\0';
  std::string title = dv_grid_::_WinTitle;
  if (FileName[0] != '\0') {
    std::string name = std::filesystem::path(std::string(FileName)).filename().string();
    // The path class splits at a backslash only on Windows; this second cut handles such names on
    // other systems too.
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() > kTitleRoom) name.resize(kTitleRoom);
    title += " - ";
    title += name;
    // The star shows Saved as it is at this call; PaintModified changes the flag without
    // rebuilding the title.
    if (!Saved) title += "*";
    dv_grid_text::Put(name, kFileNameHigh, Info.fileName);
    if (Table3D) {
      char layer[sw_dta::kLayerNameHigh + 2] = {};
      LayerList.GetUsrName(ActualLayer, sizeof(layer) - 1, layer);
      title += " [ ";
      title += layer;
      title += " ]";
    }
    if (Options & opReadOnlyFile) title += dv_grid_::_FileReadOnlyT;
  }
  // The limit covers the whole title. "Sheetwright - " takes 14 of the 80 bytes, so after a
  // 66-byte name there is no room for the marks that follow.
  if (title.size() > kTitleRoom) title.resize(kTitleRoom);
  SetWinTitle(title.c_str());
  // The status bar names the same document and layer.
  if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) {
    status->SetFileName(FileName);
    status->Set3DTable(Table3D != 0);
    // Stays empty for a table without layers, so the bar is handed an empty name instead of
    // keeping the last one.
    char layer[sw_dlg::CStatus::kLayerNameHigh + 1] = {};
    if (Table3D) LayerList.GetUsrName(ActualLayer, sw_dlg::CStatus::kLayerNameHigh, layer);
    status->SetLayerName(layer);
    status->InvalidateView();
  }
}

void CTableView::PaintModified(bool modified) {
  // Under the read-only setting a table that is not editable never counts as modified: Saved
  // becomes true and the owner gets no event.
  if ((State & stReadOnlySetting) && !Editable) modified = false;
  Saved = !modified;
  if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) status->SetModified(modified);
  if (modified && Owner != nullptr) Owner->MakeEvent(kEventNotify, kCmDocumentChanged, 0, 0, this);
}

void CTableView::InitBarView(std::uint32_t total) {
  // Ends a bar still running, which would otherwise be lost when PBarView is overwritten.
  DoneBarView();
  Info.barTotal = total;
  // An embedded table gets no bar, but the total is already recorded; SetBarView and IncBarView
  // then do nothing.
  if (Options & opEmbedded) return;
  auto* status = dynamic_cast<view::CNodeView*>(PStatusBar);
  if (status != nullptr && (PaintStatus & psStatusBar))
    PBarView = sw_dlg2::DoBarView(status, {0, 0, status->Rect.w, status->Rect.h}, total);
  else
    PBarView = sw_dlg2::DoBarView(this, {0, Rect.h - vcore::ScrollBarSize, Rect.w, vcore::ScrollBarSize}, total);
}

void CTableView::SetBarView(std::uint32_t position) {
  if (PBarView != nullptr) PBarView->SetBarPos(position);
}

void CTableView::IncBarView(std::uint32_t step) {
  if (PBarView != nullptr) PBarView->IncBarPos(step);
}

void CTableView::DoneBarView() {
  if (PBarView == nullptr) return;
  sw_dlg2::CBarView* bar = PBarView;
  // Cleared before Done, so a progress call arriving while the bar closes finds no bar instead of
  // one being destroyed.
  PBarView = nullptr;
  bar->Done();
  delete bar;
}

void CTableView::DisplayUpdate() {
  if (PToolBox != nullptr && (PaintStatus & psToolBox) && PEditLine != nullptr) DisplayELine();
  if (PColHead != nullptr) PColHead->InvalidateView();
  if (PRowHead != nullptr) PRowHead->InvalidateView();
  InvalidateView();
}

// Reads the font of the table's current item, so the table must already stand on the wanted cell.
// An unknown font leaves the boxes and buttons as they were.
void CTableView::SetFont() {
  if (PDTA == nullptr || PDTA->fontList == nullptr) return;
  char packed[gr_dta::kFontNameHigh + 1] = {};
  if (!PDTA->fontList->GetName(PDTA->item.font, packed)) return;
  char face[gr_dta::kFontNameHigh + 1] = {};
  std::uint32_t size = 0, style = 0;
  gr_dta::GetFontName(packed, face, size, style);
  std::string name = face;
  const std::string script = DefaultScript();
  if (name.find('(') == std::string::npos && !script.empty()) name += kScriptOpen + script + ")";
  if (PFontCombo != nullptr) {
    const std::int32_t item = FindFontItem(name.c_str());
    if (item > 0) PFontCombo->SetSelIndex(item);
    // The sizes depend on the selected face, so the list is refilled before the size is searched
    // in it.
    RefillSizeCombo();
  }
  if (PSizeCombo != nullptr) {
    std::string digits(packed, strnlen(packed, kSizeDigits));
    // The packed name starts with the size in three digits, while the list has no leading zeros:
    // "012" becomes "12".
    digits.erase(0, digits.find_first_not_of('0'));
    for (std::int32_t i = 1; i <= PSizeCombo->Count(); ++i)
      if (PSizeCombo->GetString(i) == digits) {
        PSizeCombo->SetSelIndex(i);
        break;
      }
  }
  if (PToolBox != nullptr && (PaintStatus & psToolBox))
    for (std::uint32_t n = 0; n < 4; ++n) SetTextButton(*PToolBox, TextAttr, n, (style & kStyleBits[n]) != 0);
}

void CTableView::RefillSizeCombo() {
  if (PFontCombo == nullptr || PSizeCombo == nullptr) return;
  const std::int32_t item = PFontCombo->GetSelIndex();
  sw_dlg::SizeToCombo(PSizeCombo, static_cast<std::uint32_t>(item > 0 ? item : 1), PFontNames);
}

// Items count from 1, and -1 means none. The order of preference is the exact text, the face with
// the default script, the first item of that face if a script was given, then any item beginning
// with the face.
std::int32_t CTableView::FindFontItem(const char* name) {
  if (PFontCombo == nullptr || name == nullptr) return -1;
  const std::string whole = name;
  const std::size_t open = whole.find(kScriptOpen);
  const std::string base = open == std::string::npos ? whole : whole.substr(0, open);
  // The first item that begins with the text (a name without its script).
  auto search = [this](const std::string& text) {
    for (std::int32_t i = 1; i <= PFontCombo->Count(); ++i)
      if (PFontCombo->GetString(i).compare(0, text.size(), text) == 0) return i;
    return -1;
  };
  std::int32_t remembered = -1;
  for (std::int32_t i = 1; i <= PFontCombo->Count(); ++i) {
    const std::string text = PFontCombo->GetString(i);
    if (text == whole) return i;
    if (open != std::string::npos && remembered < 0 && text.compare(0, base.size(), base) == 0) remembered = i;
  }
  const std::string script = DefaultScript();
  const std::string composed = base + kScriptOpen + script + ")";
  // The exact pass has already looked for a name equal to the composed one.
  if (!script.empty() && whole != composed) {
    const std::uint32_t item = PFontCombo->FindString(kFontItemTextHigh, composed.c_str());
    if (item > 0) return static_cast<std::int32_t>(item);
  }
  // No face with the default script: the first one of the name.
  return remembered > 0 ? remembered : search(base);
}

void CTableView::SetButtonsJustify(std::uint32_t justify) {
  if (PToolBox == nullptr || !(PaintStatus & psToolBox)) return;
  // TextAttr bits 4, 5 and 6: left, right, centred.
  constexpr std::uint32_t kLeft = 4, kRight = 5, kCenter = 6, kLines = 7;
  // 0xFF stands for no alignment button; if several alignment bits are set, left wins over right
  // and right over centre.
  std::uint32_t pressed = 0xFF;
  if (justify & jwLeft) pressed = kLeft;
  else if (justify & jwRight) pressed = kRight;
  else if (justify & jwCenter) pressed = kCenter;
  // The three exclude each other, so the old one is released first: going from left to centred
  // takes TextAttr from 0x10 to 0x40. The multi-line bit is handled apart and combines with any of
  // them.
  for (const std::uint32_t n : {kLeft, kRight, kCenter})
    if (n != pressed && (TextAttr & (1u << n))) SetTextButton(*PToolBox, TextAttr, n, false);
  if (pressed != 0xFF) SetTextButton(*PToolBox, TextAttr, pressed, true);
  if (justify & jwLines) SetTextButton(*PToolBox, TextAttr, kLines, true);
  else if (TextAttr & (1u << kLines)) SetTextButton(*PToolBox, TextAttr, kLines, false);
}

}  // namespace dv_grid
