// The table's font controls: the lists of installed outline fonts, sizes
// and scripts, the font pane with its box, and the entry function that
// edits one entry of a font list.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dlg_layout.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/dlg_texts.h"
#include "dv_grid/texts.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vfontenum.h"
#include "views/vgdi.h"

namespace sw_dlg {

using namespace layout;

namespace {

// --- The enumeration ---------------------------------------------------------------------------

// The list being filled (none while only the scripts are gathered) and
// whether the script list is.
vcont::CListBox* fillList = nullptr;
// FontsToList and CharSetToList set this pair just before Enumerate and clear it afterwards;
// ListFont has no other way to learn where its results go.
bool fillCharSets = false;

constexpr std::uint32_t kFaceHigh = 31, kEntryHigh = 80;
constexpr std::uint8_t kEnumQuality = 2;
// The character sets of the second pass, in their order.
constexpr std::uint8_t kSecondPass[] = {vgr::csAnsi,   vgr::csEastEurope, vgr::csRussian,
                                        vgr::csBaltic, vgr::csSymbol,     vgr::csGreek,
                                        vgr::csTurkish, vgr::csArabic,    vgr::csOem};

// Called once for each enumerated font. Returning 1 goes on to the next font, so unwanted ones are
// skipped that way; 0 ends the enumeration and is returned only when there is nothing to fill.
int ListFont(const vgr::TFontInfoEx* lf, const void* metrics, std::uint32_t type, std::intptr_t) {
  if ((type & 7u) == 0 || lf == nullptr || metrics == nullptr) return 1;
  if (fillList == nullptr && !fillCharSets) return 0;
  if (lf->OutPrecision != vgr::kOutStrokePrecision) return 1;
  // The enumeration passes the extended record, which begins with the plain font description; the
  // script name is found only in the extended part.
  const auto* elf = reinterpret_cast<const vgr::TEnumLogFontEx*>(lf);
  std::string text(lf->FaceName, strnlen(lf->FaceName, kFaceHigh));
  const std::string script(elf->Script, strnlen(elf->Script, sizeof elf->Script));
  if (!script.empty()) {
    // The entry reads like "Arial (Baltic)". GetFontEx later splits this text to get the character
    // set back, so the form must stay one that gr_dta::SplitName understands.
    text += " (" + script + ")";
    if (!gr_dta::CharSetList.Find(lf->CharSet)) gr_dta::CharSetList.Add(lf->CharSet, script.c_str());
  }
  if (text.size() > kEntryHigh) text.resize(kEntryHigh);
  // List positions count from 1 and 0 means not found, so a face met again under the same script
  // is added once.
  if (fillList != nullptr && fillList->FindString(kEntryHigh, text.c_str()) == 0) fillList->AddString(text.c_str());
  return 1;
}

// Looks at whichever target is being filled. Both callers empty their targets beforehand; an old
// entry would make the first pass look successful and suppress the second.
bool Filled() { return fillList != nullptr ? fillList->Count() > 0 : gr_dta::CharSetList.first != nullptr; }

void Enumerate() {
  w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  auto pass = [dc](std::uint8_t charSet) {
    vgr::TFontInfoEx lf;
    lf.CharSet = charSet;
    lf.Quality = kEnumQuality;
    vgr::EnumFontFamiliesExA(dc, &lf, ListFont, 0, 0);
  };
  // The default character set asks for the fonts of every set at once. The separate passes run
  // only if that brought nothing.
  pass(vgr::csDefault);
  if (!Filled())
    for (std::uint8_t charSet : kSecondPass) pass(charSet);
  if (dc != nullptr) w32::DeleteDC(dc);
}

}  // namespace

// Also rebuilds the shared gr_dta::CharSetList, whose former contents are lost.
void FontsToList(vcont::CListBox* list) {
  if (list == nullptr) return;
  list->DeleteList();
  list->SetAddMethod(vcont::amSorted);
  gr_dta::CharSetList.DisposeList();
  fillList = list;
  fillCharSets = true;
  Enumerate();
  fillList = nullptr;
  fillCharSets = false;
  list->DisplayUpdate();
}

void FontsToCombo(vcont::CComboBox* combo, std::vector<TBS80>& sizes) {
  if (combo == nullptr) return;
  if (combo->List == nullptr) combo->CreateComboBox();
  FontsToList(combo->List);
  combo->ListUpdated();
  // One size set for each row of the combo, all with the same sizes. Row n of the combo belongs to
  // sizes[n - 1].
  sizes.assign(static_cast<std::size_t>(std::max(0, combo->Count())), TBS80{});
  for (TBS80& entry : sizes)
    for (std::uint32_t n : cFontSizeArray) entry.Set(n);
}

// The font entry counts from 1. With 0 or a number past the end the size list stays empty;
// otherwise the sizes are added in rising order, because the bits are tested from 0 to 79.
void SizeToCombo(vcont::CComboBox* combo, std::uint32_t fontEntry, const std::vector<TBS80>& sizes) {
  if (combo == nullptr) return;
  combo->DeleteList();
  if (fontEntry >= 1 && fontEntry <= sizes.size())
    for (std::uint32_t n = 0; n < 80; ++n)
      if (sizes[fontEntry - 1].Has(n)) combo->AddString(std::to_string(n).c_str());
  combo->SetSelIndex(1);
  combo->ListUpdated();
}

void CharSetToList() {
  gr_dta::CharSetList.DisposeList();
  // With no list to fill, ListFont gathers only the scripts and Filled judges by the character set
  // list.
  fillList = nullptr;
  fillCharSets = true;
  Enumerate();
  fillCharSets = false;
}

// --- The font pane -------------------------------------------------------------------------------

namespace {

constexpr std::int32_t kFontBoxW = 355, kFontBoxH = 220, kFontButtonX = 280, kFontButtonW = 70;
constexpr std::uint32_t kSizeTextHigh = 32, kFaceTextHigh = 255;
constexpr std::uint8_t kFontOutPrecision = 4, kFontQuality = 2;
// Angles are in tenths of a degree.
constexpr std::int32_t kTurn90 = 900, kTurn270 = 2700;

// A size text as a number of points; FALSE when it is not one.
bool SizeNumber(const std::string& text, std::uint32_t& out) {
  // Works on a trimmed copy cut to 32 characters, so " 12 " gives 12. Empty, negative and
  // non-numeric texts are refused, and the output is then left as it was.
  char digits[kSizeTextHigh + 1] = {};
  std::snprintf(digits, sizeof digits, "%s", text.c_str());
  rtbase::StrTrim(kSizeTextHigh, digits);
  bool ok = false;
  const qk::LONG n = rtbase::StrToInt(kSizeTextHigh, digits, 10, ok);
  if (!ok || digits[0] == 0 || n < 0) return false;
  out = static_cast<std::uint32_t>(n);
  return true;
}

// Selects the combo's entry with exactly the text, or shows the text when
// the list has none.
void ShowInCombo(vcont::CComboBox* combo, const std::string& text) {
  const std::int32_t at = combo->List != nullptr ? combo->List->FindString(kFaceTextHigh, text.c_str()) : 0;
  if (at > 0) combo->SetSelIndex(at);
  else combo->SetText(text.c_str());
}

}  // namespace

void CFontPane::MakeFontControls(std::int32_t frameX, std::int32_t frameY, std::int32_t frameW, std::int32_t frameH,
                                 std::int32_t comboX, std::int32_t comboY, std::int32_t sizeX,
                                 std::int32_t toggleX, std::int32_t toggleY) {
  auto* frame = MakeFrame(Make<vcont::CButtonGroup>(), frameX, frameY, frameW, frameH, dv_grid_::_FontType);
  Face = Make<vcont::CComboBox>();
  Face->Init(Scaled(frameX + comboX, frameY + comboY, 165, 0, kComboHeight), 0, 0);
  Face->Receiver = this;
  Register(Face);
  Size = Make<vcont::CComboBox>();
  Size->Init(Scaled(frameX + sizeX, frameY + comboY, 75, 0, kComboHeight), 0, 0);
  Size->Receiver = this;
  Register(Size);
  // The order is that of style bits 0 to 3, and SetButtons, SetFont and FontEvent all rely on it
  // when they shift by the toggle's index.
  const char* const texts[4] = {dv_grid_::_Bold, dv_grid_::_Italic, dv_grid_::_ULine, dv_grid_::_Strike};
  for (int i = 0; i < 4; ++i) {
    Toggles[i] = Make<vcont::CCheckBox>();
    // The toggles form two columns and two rows: number 3 in the font pane lands at x = 5 + 10 +
    // 125 = 140 and y = 5 + 45 + 25 = 75.
    Toggles[i]->Init(Scaled(frameX + toggleX + 125 * (i % 2), frameY + toggleY + 25 * (i / 2), 115, 0, kCheckHeight),
                     texts[i]);
    Toggles[i]->ThreeState = mixed_;
    Toggles[i]->Receiver = this;
    Register(Toggles[i]);
  }
  Register(frame);
}

// Keeps the caller's pointers for SaveChanges, so they must stay valid until then. The face is
// also copied, as the fallback for an empty face combo, and the style is edited in style_ rather
// than in place.
void CFontPane::Init(const vcom::CRect& rect, bool mixed, gr_dta::CFontList* fonts, std::uint32_t faceHigh,
                     char* face, std::uint32_t* size, std::uint32_t* style, std::uint32_t* colour, std::uint32_t,
                     const vgr::TPaper& paper) {
  view::CView::Init(ToView(rect));
  mixed_ = mixed;
  fonts_ = fonts;
  faceHigh_ = faceHigh;
  face_ = face;
  callerFace_ = face != nullptr ? std::string(face, strnlen(face, faceHigh)) : std::string();
  size_ = size;
  callerStyle_ = style;
  colour_ = colour;
  MakeFontControls(5, 5, 265, 100, 5, 20, 180, 10, 45);
  auto* sampleFrame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 105, 265, 110, "");
  Sample = Make<CSampleColor>();
  Sample->Init(InsideFrame(5, 105, 265, 110));
  Sample->TextColor = colour != nullptr ? *colour : 0;
  Sample->Paper = paper;
  Sample->ShowBorder = 0;
  Sample->Placement = kFontSamplePlacement;
  Register(Sample);
  Register(sampleFrame);
  style_ = style != nullptr ? *style : 0;
  if (mixed_) {
    // In mixed mode every attribute starts as undetermined; FontEvent clears these bits one by one
    // as the user makes a choice.
    style_ |= kMixedStyleBits;
    for (vcont::CCheckBox* t : Toggles) t->SetState(vcont::tsUndetermined);
  } else {
    SetButtons();
  }
  // Comes last because GetFontEx reads the combos and toggles and writes to the sample.
  FillLists();
}

void CFontPane::FillLists() {
  // The font is made before the lists are filled. While the combos are empty, GetFontEx falls back
  // to the caller's face and size, and ShowLists then displays the font made from them.
  GetFontEx();
  ShowLists();
}

void CFontPane::ShowFont(vgr::HFONT font) {
  vgr::TFontInfoEx info;
  // The pane makes its own font from the description, because KeepFont will release what it holds;
  // the handle passed in is not kept.
  vgr::HFONT own = font != nullptr && vgr::GetFontInfoEx(font, info) ? vgr::GetFontEx(info) : nullptr;
  if (own == nullptr) own = vgr::SmallFont();
  KeepFont(own);
  Sample->Font = own;
  Sample->InvalidateView();
  ShowLists();
}

void CFontPane::ShowLists() {
  FontsToCombo(Face, sizes_);
  const std::int32_t at = Face->List != nullptr ? Face->List->FindString(kFaceTextHigh, Face->GetText().c_str()) : 0;
  // A face that is not in the list uses the sizes of the first row.
  SizeToCombo(Size, static_cast<std::uint32_t>(at > 0 ? at : 1), sizes_);
  if (mixed_) {
    Face->SetSelIndex(0);
    Face->SetText("");
    Size->SetSelIndex(0);
    Size->SetText("");
  }
  // Puts the current font's face and size back into the refilled combos, except for those still
  // marked as mixed, which stay blank.
  SetFont();
}

void CFontPane::Done() {
  // The sample lets go of the handle before KeepFont releases it.
  if (Sample != nullptr) Sample->Font = nullptr;
  KeepFont(nullptr);
  COptionPane::Done();
}

// The pane holds one font at a time and releases the previous one here. The same handle coming in
// again is not released, since it stays in use.
void CFontPane::KeepFont(vgr::HFONT font) {
  if (Font != nullptr && Font != font) vgr::ReleaseFont(Font);
  Font = font;
}

std::uint32_t CFontPane::ParsedSize(std::uint32_t notNumber) const {
  std::uint32_t n = 0;
  return SizeNumber(Size->GetText(), n) ? n : notNumber;
}

// Builds a font from the controls, taking the caller's face or size where that part is still
// mixed. The result is kept by the pane and shown in the sample, so the returned handle must not
// be released by the caller.
vgr::HFONT CFontPane::GetFontEx() {
  const std::uint32_t callerSize = size_ != nullptr ? *size_ : kSizeNotNumber;
  const std::uint32_t size = (style_ & fsMixedSize) ? callerSize : ParsedSize(callerSize);
  std::string face = (style_ & fsMixedFace) ? callerFace_ : Face->GetText();
  if (face.empty()) {
    face = callerFace_;
    if (mixed_) style_ |= fsMixedFace;
  }
  vgr::TFontInfoEx info;
  // A negative height asks for the character height without internal leading. At 96 dpi 12 points
  // give -(12 * 96 / 72) = -16, and SetFont turns -16 back into 12.
  info.Height = -vgr::MulDiv(static_cast<std::int32_t>(size), gr_dta::ScreenPixelsY(), vgr::kPointsPerInch);
  // The pane has no control for the rotation; it is carried along in the style bits.
  info.Escapement = info.Orientation = (style_ & gr_dta::fbTurned90) ? kTurn90 : (style_ & gr_dta::fbTurned270) ? kTurn270 : 0;
  info.Weight = Toggles[0]->GetState() == vcont::tsOn ? vgr::fwBold : vgr::fwNormal;
  info.Italic = Toggles[1]->GetState() != vcont::tsOff ? 1 : 0;
  info.Underline = Toggles[2]->GetState() != vcont::tsOff ? 1 : 0;
  info.StrikeOut = Toggles[3]->GetState() != vcont::tsOff ? 1 : 0;
  char plain[81] = {}, script[81] = {};
  gr_dta::SplitName(face.c_str(), plain, script);
  std::uint8_t charSet = 0;
  // A face without a script part, or with an unknown one, gets the default character set.
  info.CharSet = script[0] != 0 && gr_dta::GetCharSetFromName(script, charSet) ? charSet : vgr::DefaultCharSet();
  info.OutPrecision = kFontOutPrecision;
  info.ClipPrecision = 0;
  info.Quality = kFontQuality;
  info.PitchAndFamily = 0;
  rtbase::StrCopyCut(info.FaceName, plain, kFaceHigh);
  vgr::HFONT font = vgr::GetFontEx(info);
  if (font == nullptr) font = vgr::SmallFont();
  KeepFont(font);
  Sample->Font = font;
  Sample->InvalidateView();
  return font;
}

// Reads the style, face and size back from the font actually obtained and shows them in the
// controls. Only the low 16 bits are rebuilt; the mixed marks lie above them and have to survive,
// as they are tested further down.
void CFontPane::SetFont() {
  style_ &= ~0xFFFFu;
  vgr::TFontInfoEx info;
  if (Font == nullptr || !vgr::GetFontInfoEx(Font, info)) vgr::GetFontInfoEx(vgr::SmallFont(), info);
  char face[81] = {};
  rtbase::StrCopyCut(face, info.FaceName, kFaceHigh);
  gr_dta::AppendCharSetName(info.CharSet, face);
  if (info.Weight == vgr::fwBold) style_ |= gr_dta::fbBold;
  if (info.Italic) style_ |= gr_dta::fbItalic;
  if (info.Underline) style_ |= gr_dta::fbUnderline;
  if (info.StrikeOut) style_ |= gr_dta::fbStrikeOut;
  if (info.Escapement == kTurn90 || info.Orientation == kTurn90) style_ |= gr_dta::fbTurned90;
  else if (info.Escapement == kTurn270 || info.Orientation == kTurn270) style_ |= gr_dta::fbTurned270;
  // An undetermined style bit stays set: the caller keeps each cell's own.
  for (std::uint32_t i = 0; i < 4; ++i)
    if (style_ & (fsMixedBold << i)) style_ |= 1u << i;
  const auto size =
      static_cast<std::uint32_t>(std::abs(vgr::MulDiv(info.Height, vgr::kPointsPerInch, gr_dta::ScreenPixelsY())));
  if (!(style_ & fsMixedFace)) ShowInCombo(Face, face);
  if (!(style_ & fsMixedSize)) ShowInCombo(Size, std::to_string(size));
  SetButtons();
}

void CFontPane::SetButtons() {
  for (std::uint32_t i = 0; i < 4; ++i) {
    // Without mixed mode a toggle simply follows its style bit.
    if (mixed_ && (style_ & (fsMixedBold << i))) Toggles[i]->SetState(vcont::tsUndetermined);
    else Toggles[i]->SetChecked((style_ & (1u << i)) != 0);
    Toggles[i]->InvalidateView();
  }
}

std::uint32_t CFontPane::GetFontHandle() {
  if (fonts_ == nullptr) return 0;
  std::string face = Face->GetText();
  if (face.empty()) face = callerFace_;
  // Only the low 16 bits go into the packed font, so the mixed marks never reach the list.
  return fonts_->PackedFont(face.c_str(), ParsedSize(kSampleNotNumber), style_ & 0xFFFFu);
}

// Returns true when the event was a change in one of the font controls and has been used up;
// ReceiveEvent passes everything else to the base class.
bool CFontPane::FontEvent(vcore::TEvent* event) {
  if (!IsCommand(event)) return false;
  const std::uint32_t code = event->Code;
  if ((event->Data == Face || event->Data == Size) &&
      (code == vcont::ncTextChanged || code == vcont::ncSelectionMoved || code == vcont::ncSelectionConfirmed)) {
    // Choosing a face or size ends the mixed state of that one part, so its combo is read from now
    // on.
    style_ &= ~(event->Data == Face ? fsMixedFace : fsMixedSize);
  } else if (code == vcont::ncCheckChanged) {
    const auto* at = std::find(std::begin(Toggles), std::end(Toggles), event->Data);
    if (at == std::end(Toggles)) return false;
    const auto i = static_cast<std::uint32_t>(at - std::begin(Toggles));
    const std::uint32_t bit = 1u << i, mixedBit = fsMixedBold << i;
    switch ((*at)->GetState()) {
      // An undetermined toggle sets both its bits, a checked one only the style bit, a cleared one
      // neither. For italic, i = 1, the style bit is 2 and the mark is fsMixedBold << 1.
      case vcont::tsUndetermined: style_ |= mixedBit | bit; break;
      case vcont::tsOn: style_ = (style_ & ~mixedBit) | bit; break;
      default: style_ &= ~(mixedBit | bit); break;
    }
  } else {
    return false;
  }
  // The order matters: SetFont reads the font that GetFontEx has just made from the controls.
  GetFontEx();
  SetFont();
  StopEvent(event);
  return true;
}

void CFontPane::ReceiveEvent(vcore::TEvent* event) {
  if (FontEvent(event)) return;
  COptionPane::ReceiveEvent(event);
}

bool CFontPane::SaveChanges() {
  // A size of 0 and an empty face stand for parts left mixed, and the style goes back with its
  // mixed marks, so the caller can tell what was not chosen.
  if (size_ != nullptr) *size_ = (style_ & fsMixedSize) ? 0 : ParsedSize(kSizeNotNumber);
  if (face_ != nullptr) {
    std::string face = (style_ & fsMixedFace) ? std::string() : Face->GetText();
    face.resize(std::min<std::size_t>({face.size(), kFaceTextHigh, faceHigh_}));
    // The terminator is copied too, so the face buffer must hold faceHigh_ + 1 bytes; DoSetFont
    // passes 80 for its 81.
    std::memcpy(face_, face.c_str(), face.size() + 1);
  }
  if (callerStyle_ != nullptr) *callerStyle_ = style_;
  if (colour_ != nullptr) *colour_ = Sample->TextColor;
  return true;
}

void CFontBox::Init(const vcom::CRect& rect, bool mixed, gr_dta::CFontList* fonts, std::uint32_t faceHigh, char* face,
                    std::uint32_t* size, std::uint32_t* style, std::uint32_t* colour, std::uint32_t spare,
                    const vgr::TPaper& paper) {
  InitBox(rect, kFontBoxW, kFontBoxH, dv_grid_::_FontTitle);
  MakePane<CFontPane>()->Init(PaneRect(), mixed, fonts, faceHigh, face, size, style, colour, spare, paper);
  RegisterPane();
  // The buttons start at x = 280, right of the two frames, which end at 5 + 265 = 270.
  AddButtons(Pane(), kFontButtonX, 10, 40, kFontButtonW);
}

// Edits one entry of the font list through local copies of its face, size and style. If the box is
// not closed with OK, the entry and its use counts stay as they were.
void DoSetFont(view::CNodeView* owner, gr_dta::CFontList* fonts, std::uint32_t* colour, const vgr::TPaper& paper,
               std::uint32_t* entry) {
  if (fonts == nullptr || entry == nullptr) return;
  vgr::HFONT font = nullptr;
  gr_dta::GetFont(fonts, *entry, kFontSamplePlacement, font);
  char face[81] = {};
  std::uint32_t size = 0, style = 0;
  gr_dta::ExpandFont(font, face, size, style);
  if (RunBox<CFontBox>(owner, false, fonts, std::uint32_t(kEntryHigh), face, &size, &style, colour,
                       kFontSamplePlacement, paper) != vcore::cmOK)
    return;
  const std::uint32_t chosen = fonts->PackedFont(face, size, style);
  // Taken before the old one is given back: an unchanged entry used once
  // would otherwise leave the list in between.
  fonts->IncFont(chosen);
  fonts->DecFont(*entry);
  *entry = chosen;
}

}  // namespace sw_dlg
