// The table's cell style dialogs: the style pane with its box and the
// style list editor.
#include "dv_grid/dlg_styles.h"

#include <cstring>
#include <string>

#include "dlg_layout.h"
#include "dv_grid/dlg_border.h"
#include "dv_grid/dlg_justify.h"
#include "dv_grid/dlg_numbers.h"
#include "dv_grid/dlg_texts.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vstock.h"

namespace sw_dlg {

using namespace layout;

namespace {

// The command buttons start at 440 and are 80 wide, so they end at 520, inside the box width of
// 525.
constexpr std::int32_t kStyleBoxW = 525, kStyleBoxH = 320, kStyleButtonX = 440, kStyleButtonW = 80;
constexpr std::int32_t kEditBoxW = 265, kEditBoxH = 230;
constexpr std::uint32_t kStyleNameHigh = sw_dta::kStyleNameHigh;
constexpr std::int32_t kStyleItemStep = 18;

// The length is bounded because a name that fills its field need not end in a zero.
std::string StyleName(const sw_dta::TStyle& style) { return std::string(style.name, strnlen(style.name, kStyleNameHigh)); }

// The field is cleared first so that no tail of a longer old name stays behind a shorter new one.
// Names above kStyleNameHigh bytes are cut.
void SetName(sw_dta::TStyle& style, const std::string& name) {
  std::memset(style.name, 0, sizeof style.name);
  std::memcpy(style.name, name.data(), std::min<std::size_t>(name.size(), kStyleNameHigh));
}

// Treats typing, stepping and moving or confirming in the list alike, so that a combo box is
// followed however the user changes it.
bool IsChoice(std::uint32_t code) {
  return code == vcont::ncTextChanged || code == vcont::ncStepUp || code == vcont::ncStepDown ||
         code == vcont::ncSelectionMoved || code == vcont::ncSelectionConfirmed;
}

void WarnTaken(view::CEventHandler* owner) {
  vdlg::DoMessageBox(owner, dv_grid_::_Warning, dv_grid_::_StyleNameAlreadyExists, nullptr, nullptr, vdlg::mbOK,
                     vdlg::miExclamation);
}

}  // namespace

// --- The style pane -----------------------------------------------------------------------------------

void CStylePane::Init(const vcom::CRect& rect, sw_dta::CStyleList* styles, gr_dta::CFontList* fonts,
                      gr_dta::CNumberList* numbers, std::uint32_t* styleIndex, std::uint8_t* listChanged,
                      TUserColors* colours) {
  // The list must be given, as it is used unchecked. The fonts, numbers, styleIndex and
  // listChanged pointers are tested for null before this class or the list editor uses them.
  view::CView::Init(ToView(rect));
  styles_ = styles;
  fonts_ = fonts;
  numbers_ = numbers;
  styleIndex_ = styleIndex;
  listChanged_ = listChanged;
  colours_ = colours;
  // Cleared here and set to 1 by the style list editor, which gets the same pointer from
  // RunStyleList.
  if (listChanged_ != nullptr) *listChanged_ = 0;
  // The pane edits its own copy of the hot keys. SaveChanges writes it back, so until then the
  // list keeps its old assignment.
  std::memcpy(hotKeys_, styles->hotKeys, sizeof hotKeys_);
  auto label = [this](std::int32_t x, std::int32_t y, std::int32_t w, const char* text, view::CView* bound) {
    auto* l = Make<vcont::CSelectableText>();
    l->Init(Scaled(x, y, w, 0, kCheckHeight), text, bound);
    Register(l);
  };
  StyleCombo = Make<vcont::CComboBox>();
  StyleCombo->Init(Scaled(55, 10, 215, 0, kComboHeight), vcont::CComboBox::kListOnly, 0);
  StyleCombo->Receiver = this;
  Register(StyleCombo);
  label(5, 12, 50, dv_grid_::_Style, StyleCombo);
  KeyCombo = Make<vcont::CComboBox>();
  KeyCombo->Init(Scaled(340, 10, 90, 0, kComboHeight), vcont::CComboBox::kListOnly, 0);
  // Entries count from one, so F3 is entry 3 and belongs to hotKeys_[2]. The loop stops at
  // F(kHotKeyEntries - 1), and the entry added after it stands for a style without a function key.
  for (std::uint32_t k = 1; k < kHotKeyEntries; ++k) KeyCombo->AddString((std::string("F") + std::to_string(k)).c_str());
  KeyCombo->AddString("");
  KeyCombo->ListUpdated();
  KeyCombo->Receiver = this;
  Register(KeyCombo);
  label(280, 12, 55, dv_grid_::_Key, KeyCombo);
  // The content flags: the check boxes in the order of their bits.
  auto* contents = MakeFrame(Make<vcont::CButtonGroup>(), 5, 40, 265, 95, dv_grid_::_StyleContext);
  struct TPlace {
    std::int32_t x, y;
    const char* text;
  } const places[kContentFlags] = {{5, 4, dv_grid_::_FontS},        {5, 22, dv_grid_::_JustifyS},
                                   {135, 4, dv_grid_::_BorderS},    {135, 22, dv_grid_::_PatternS},
                                   {135, 40, dv_grid_::_PaperColorS}, {5, 40, dv_grid_::_TextColorS},
                                   {5, 58, dv_grid_::_FormatNumberS}};
  // The index in places is the bit number that Load and SaveChanges use: the pattern box has index
  // 3 and so mask bit 1 << 3 = 8. Moving a row of the table would change the meaning of stored
  // masks, while changing x and y only moves the box. No receiver is set, since the ticks are read
  // in SaveChanges.
  for (std::uint32_t i = 0; i < kContentFlags; ++i) {
    Contents[i] = Make<vcont::CCheckBox>();
    Contents[i]->Init(Scaled(10 + places[i].x, 40 + kTitleLine + places[i].y, 120, 0, kCheckHeight), places[i].text);
    Register(Contents[i]);
  }
  Register(contents);
  MakeFontControls(5, 140, 265, 100, 5, 20, 175, 5, 45);
  auto* colourFrame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 250, 265, 65, dv_grid_::_TextColor);
  Colors = Make<vcolor::CColorBoxWin>();
  Colors->Init(Scaled(10, 250 + kTitleLine + 5, 250, 36), colours != nullptr ? 0 : 1);
  Colors->Receiver = this;
  Register(Colors);
  PutUserColors(Colors, colours);
  Register(colourFrame);
  // The justification groups with their header check boxes.
  auto items = [this](vcont::CCheckBox** out, std::size_t n, std::int32_t y, const char* const* texts, bool radio) {
    for (std::size_t i = 0; i < n; ++i) {
      // The first three items of a group are radio buttons, one alignment at a time. A fourth is a
      // plain check box, because several lines of text can go with any of the alignments.
      out[i] = radio && i < 3 ? static_cast<vcont::CCheckBox*>(Make<vcont::CRadioButton>()) : Make<vcont::CCheckBox>();
      out[i]->Init(Scaled(290, y + kTitleLine + kStyleItemStep * static_cast<std::int32_t>(i), 110, 0, kCheckHeight),
                   texts[i]);
      out[i]->Receiver = this;
      Register(out[i]);
    }
  };
  auto header = [this](std::int32_t y, const char* text) {
    auto* h = Make<vcont::CCheckBox>();
    h->Init(Scaled(285, y, 135, 0, kCheckHeight), text);
    h->Receiver = this;
    Register(h);
    return h;
  };
  // The header stands 3 units above the top of its frame (37 against 40, and 137 against 140
  // below), so it takes the place of the frame's title.
  HorizontalHeader = header(37, dv_grid_::_HorizontalJustify);
  const char* const horizontal[4] = {dv_grid_::_LeftJustify, dv_grid_::_RightJustify, dv_grid_::_HCenterJustify,
                                     dv_grid_::_Paragraph};
  items(HorizontalItems, 4, 40, horizontal, true);
  Register(MakeFrame(Make<vcont::CButtonGroup>(), 280, 40, 150, 95, ""));
  VerticalHeader = header(137, dv_grid_::_VerticalJustify);
  const char* const vertical[3] = {dv_grid_::_TopJustify, dv_grid_::_BottomJustify, dv_grid_::_VCenterJustify};
  items(VerticalItems, 3, 140, vertical, true);
  Register(MakeFrame(Make<vcont::CButtonGroup>(), 280, 140, 150, 75, ""));
  auto* sampleFrame = MakeFrame(Make<vcont::CButtonGroup>(), 280, 220, 150, 95, "");
  Sample = Make<CSampleColor>();
  Sample->Init(InsideFrame(280, 220, 150, 95));
  Register(Sample);
  Register(sampleFrame);
  struct TButton {
    std::int32_t y;
    const char* text;
    std::uint32_t command;
  } const buttons[4] = {{95, dv_grid_::_Styles_, cmStyleList},
                        {130, dv_grid_::_BorderItem, cmStyleBorder},
                        {165, dv_grid_::_Paper, cmStylePaper},
                        {200, dv_grid_::_FNumber, cmStyleNumber}};
  // The pane is the receiver of these buttons, and their commands end in the switch of
  // ReceiveEvent. A new button needs a case there.
  for (const TButton& b : buttons) {
    auto* button = Make<vcont::CButton>();
    button->Init(Scaled(kStyleButtonX, b.y, kStyleButtonW, 0), b.text, b.command);
    button->Receiver = this;
    Register(button);
  }
  // The combo box must be filled before Load, which looks up the current style's name in it.
  styles_->CopyToCombo(StyleCombo);
  Load();
}

// Copies the list's current style into the working members and shows it in the controls. Whoever
// changes the style must make it current in the list first. Choices held in the controls or in
// paper_, border_ and numberFormat_ are replaced.
void CStylePane::Load() {
  current_ = styles_->currentHandle;
  working_ = styles_->current;
  const std::int32_t at = StyleCombo->List != nullptr ? StyleCombo->List->FindString(kStyleNameHigh, StyleName(working_).c_str()) : 0;
  // Entries count from one, so a result of 0 means that the name was not found or there is no
  // list, and the selection stays as it is.
  if (at > 0) StyleCombo->SetSelIndex(at);
  paper_ = ToViewPaper(working_.paper);
  for (std::uint32_t s = 0; s < 4; ++s) border_.side[s] = working_.borders.side[s];
  numberFormat_ = working_.numberFormat;
  // A mask of 5 ticks boxes 0 and 2, the font and the border.
  for (std::uint32_t i = 0; i < kContentFlags; ++i) Contents[i]->SetChecked((working_.mask & (1u << i)) != 0);
  // The groups: their values as the justification word gives them.
  const std::uint32_t word = working_.justify;
  // Turns the justification word into one bit per button, in button order: left 1, right 2, centre
  // 4. If the word held more than one of these flags, the earliest test would win. Zero leaves the
  // buttons clear.
  const std::uint32_t h = (word & jbLeft) ? 1 : (word & jbRight) ? 2 : (word & jbCenter) ? 4 : 0;
  const std::uint32_t v = (word & jbTop) ? 1 : (word & jbBottom) ? 2 : (word & jbMiddle) ? 4 : 0;
  for (std::uint32_t i = 0; i < 3; ++i) {
    HorizontalItems[i]->SetChecked(h == (1u << i));
    VerticalItems[i]->SetChecked(v == (1u << i));
  }
  HorizontalItems[3]->SetChecked((word & jbLines) != 0);
  // The several lines flag alone is enough to tick the header. Otherwise EnableItems below would
  // clear and disable the fourth box although the style uses it.
  HorizontalHeader->SetChecked(h != 0 || (word & jbLines) != 0);
  VerticalHeader->SetChecked(v != 0);
  EnableItems(HorizontalItems, 4, HorizontalHeader->Checked());
  EnableItems(VerticalItems, 3, VerticalHeader->Checked());
  Sample->TextColor = working_.textColor;
  Sample->Paper = paper_;
  Sample->Border = border_;
  Sample->ShowBorder = 1;
  // The sample gets the whole word, not just the place bits. SaveChanges builds the stored word
  // from it, so flags this pane has no control for survive the round trip.
  Sample->Placement = word;
  style_ = 0;
  ShowFont(fonts_ != nullptr ? fonts_->GetPackFont(working_.font, word) : nullptr);
  SetHotKey();
}

// Switching off also clears the ticks, which makes HorizontalGroup or VerticalGroup return 0.
// Switching on ticks nothing, so a group can be enabled with no alignment chosen.
void CStylePane::EnableItems(vcont::CCheckBox* const* items, std::size_t n, bool on) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!on) items[i]->SetChecked(false);
    items[i]->SetDisable(!on);
    items[i]->InvalidateView();
  }
}

// Shows the first function key that holds the current style: a match in hotKeys_[4] selects entry
// 5, F5. The last slot is left out of the search because its entry means no function key, and that
// entry is also the result when nothing matches.
void CStylePane::SetHotKey() {
  std::int32_t entry = static_cast<std::int32_t>(kHotKeyEntries);
  for (std::uint32_t i = 0; i + 1 < kHotKeyEntries; ++i)
    if (hotKeys_[i] == current_) {
      entry = static_cast<std::int32_t>(i) + 1;
      break;
    }
  KeyCombo->SetSelIndex(entry);
}

// Has to run before another style becomes current, since Load then overwrites working_. It passes
// on the font; the border, paper, colour and alignment reach working_ in SaveChanges.
void CStylePane::StoreFont() {
  working_.font = static_cast<std::uint16_t>(GetFontHandle());
  styles_->ChangeStyle(working_);
}

// Returns the same bits that Load uses, 1 left, 2 right, 4 centre, or 0 with no button ticked.
// PlaceBits turns them back into flags of the justification word.
std::uint32_t CStylePane::HorizontalGroup() const {
  for (std::uint32_t i = 0; i < 3; ++i)
    if (HorizontalItems[i]->Checked()) return 1u << i;
  return 0;
}

// The bits are 1 top, 2 bottom, 4 centre, or 0 for none.
std::uint32_t CStylePane::VerticalGroup() const {
  for (std::uint32_t i = 0; i < 3; ++i)
    if (VerticalItems[i]->Checked()) return 1u << i;
  return 0;
}

// The editor works on the same list and makes each entry the user selects the current style. After
// OK the combo box is refilled, as names may have been added, renamed or removed, and Load shows
// the style that was current last.
void CStylePane::RunStyleList() {
  StoreFont();
  if (RunBox<CEditStyleBox>(this, styles_, listChanged_) != vcore::cmOK) return;
  styles_->CopyToCombo(StyleCombo);
  Load();
}

// Tests run from particular controls to general commands. A branch that deals with the event
// returns, so what reaches the end goes on to the font pane.
void CStylePane::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    const std::uint32_t code = event->Code;
    if (event->Data == KeyCombo && IsChoice(code)) {
      // The style is taken off its old key first, so it holds one key at most. Moving it from F2
      // to F5 sets hotKeys_[1] to kNoStyle and writes the style to hotKeys_[4], where it replaces
      // the style that had F5.
      for (std::uint32_t& key : hotKeys_)
        if (key == current_) key = sw_dta::kNoStyle;
      const std::int32_t chosen = KeyCombo->GetSelIndex();
      if (chosen >= 1 && chosen <= static_cast<std::int32_t>(kHotKeyEntries)) hotKeys_[chosen - 1] = current_;
      StopEvent(event);
      return;
    }
    if (event->Data == StyleCombo && IsChoice(code)) {
      // The order matters: the font goes into the old style, then the chosen name becomes current
      // in the list, then Load reads the new current style.
      StoreFont();
      styles_->SetStyleName(kStyleNameHigh, StyleCombo->GetString(StyleCombo->GetSelIndex()).c_str());
      Load();
      StopEvent(event);
      return;
    }
    // Radio notices are not tested for their sender. Both groups are read again, so it makes no
    // difference which one changed.
    if (code == vcont::ncRadioChanged || (code == vcont::ncCheckChanged && event->Data == HorizontalItems[3])) {
      Sample->Placement = (Sample->Placement & ~kJustifyPlaceBits) | PlaceBits(HorizontalGroup(), VerticalGroup());
      Sample->InvalidateView();
      StopEvent(event);
      return;
    }
    if (code == vcont::ncCheckChanged && (event->Data == HorizontalHeader || event->Data == VerticalHeader)) {
      const bool horizontal = event->Data == HorizontalHeader;
      const bool on = horizontal ? HorizontalHeader->Checked() : VerticalHeader->Checked();
      if (horizontal) EnableItems(HorizontalItems, 4, on);
      else EnableItems(VerticalItems, 3, on);
      // With the header off no button is ticked, so the sample falls back to the left, and in the
      // vertical group to the top.
      if (!on && horizontal) Sample->Placement = (Sample->Placement & ~(jbRight | jbCenter)) | jbLeft;
      if (!on && !horizontal) Sample->Placement = (Sample->Placement & ~(jbBottom | jbMiddle)) | jbTop;
      Sample->InvalidateView();
      StopEvent(event);
      return;
    }
    if (code == vcont::ncColorChosen && event->Data == Colors) {
      const vgr::TColor c = Colors->GetSelColor();
      // When the colour box reports no colour the former one is kept.
      if (c != vcolor::CColorBoxWin::kNoColor) Sample->TextColor = c;
      Sample->InvalidateView();
      StopEvent(event);
      return;
    }
    if (FontEvent(event)) {
      StoreFont();
      return;
    }
    if (event->Kind & (vcore::evCommand | vcore::evBroadcast)) {
      bool handled = true;
      switch (code) {
        case cmStyleList: RunStyleList(); break;
        case cmStyleBorder: {
          // The border dialog edits a copy, so leaving it without OK changes neither border_ nor
          // the sample.
          TBorder2 copy = border_;
          if (DoBorderBox(this, Sample->TextColor, paper_, Sample->Placement, &copy, colours_, false)) {
            border_ = Sample->Border = copy;
            Sample->InvalidateView();
          }
          break;
        }
        case cmStylePaper: {
          vgr::TPaper copy = paper_;
          std::uint32_t text = Sample->TextColor;
          if (DoColorBox(this, ckAll, &text, Sample->Placement, &copy, colours_)) {
            paper_ = Sample->Paper = copy;
            Sample->InvalidateView();
          }
          break;
        }
        case cmStyleNumber: {
          // The format packs the group in the high byte and the index in the low byte: 0x0203 is
          // group 2, index 3, and is joined again as 2 * 256 + 3 = 515. SaveChanges stores it in
          // 16 bits, so a group has to stay below 256.
          std::uint32_t group = numberFormat_ >> 8, index = numberFormat_ & 0xFF;
          if (numbers_ != nullptr && DoFormatNumber(this, &group, &index, numbers_, false))
            numberFormat_ = group * 256 + (index & 0xFF);
          break;
        }
        default: handled = false; break;
      }
      if (handled) {
        StopEvent(event);
        return;
      }
    }
  }
  CFontPane::ReceiveEvent(event);
}

// Gathers what the controls and the sample hold into working_ and passes it to the list. It has no
// failing path and returns true.
bool CStylePane::SaveChanges() {
  // Clears just the bits that have a check box; with seven flags that is (1 << 7) - 1 = 127.
  // Higher bits of the mask stay as they were loaded.
  working_.mask &= ~((1u << kContentFlags) - 1);
  for (std::uint32_t i = 0; i < kContentFlags; ++i)
    if (Contents[i]->Checked()) working_.mask |= 1u << i;
  // The alignment is read from the buttons again, not from the sample, which shows a fallback when
  // a header is off.
  std::uint32_t word = (Sample->Placement & ~kJustifyPlaceBits) | PlaceBits(HorizontalGroup(), VerticalGroup());
  word = HorizontalItems[3]->Checked() ? word | jbLines : word & ~jbLines;
  working_.justify = word;
  FromViewPaper(paper_, working_.paper);
  working_.textColor = Sample->TextColor;
  for (std::uint32_t s = 0; s < 4; ++s) working_.borders.side[s] = border_.side[s];
  working_.numberFormat = static_cast<std::uint16_t>(numberFormat_);
  working_.font = static_cast<std::uint16_t>(GetFontHandle());
  styles_->ChangeStyle(working_);
  // The list holds its current style as a separate copy with a handle. Both are set along with the
  // entry, because Load starts from them the next time.
  styles_->current = working_;
  styles_->currentHandle = current_;
  if (styleIndex_ != nullptr) *styleIndex_ = current_;
  std::memcpy(styles_->hotKeys, hotKeys_, sizeof hotKeys_);
  return true;
}

void CStyleBox::Init(const vcom::CRect& rect, sw_dta::CStyleList* styles, gr_dta::CFontList* fonts,
                     gr_dta::CNumberList* numbers, std::uint32_t* styleIndex, std::uint8_t* listChanged,
                     TUserColors* colours) {
  InitBox(rect, kStyleBoxW, kStyleBoxH, dv_grid_::_StyleTitle);
  MakePane<CStylePane>()->Init(PaneRect(), styles, fonts, numbers, styleIndex, listChanged, colours);
  RegisterPane();
  AddButtons(Pane(), kStyleButtonX, 5, 40, kStyleButtonW);
}

// --- The style list editor ---------------------------------------------------------------------------

void CEditStyleBox::Init(const vcom::CRect& rect, sw_dta::CStyleList* styles, std::uint8_t* listChanged) {
  // The same list object is edited directly, so additions, renames and removals take effect at
  // once and not on closing.
  styles_ = styles;
  listChanged_ = listChanged;
  InitBox(rect, kEditBoxW, kEditBoxH, dv_grid_::_StyleTitle);
  view::CDBNodeView* body = MakeBody();
  Name = Make<vcont::CEditBox>();
  Name->Init(Scaled(5, 25, 165, 0, kComboHeight), kStyleNameHigh, StyleName(styles->current).c_str());
  body->Register(Name);
  auto* nameLabel = Make<vcont::CSelectableText>();
  nameLabel->Init(Scaled(5, 5, 95, 0, kCheckHeight), dv_grid_::_StyleName, Name);
  body->Register(nameLabel);
  Names = Make<vcont::CListBox>();
  Names->Init(Scaled(5, 75, 165, 150));
  Names->Receiver = this;
  body->Register(Names);
  auto* listLabel = Make<vcont::CSelectableText>();
  listLabel->Init(Scaled(5, 55, 95, 20), dv_grid_::_StyleList, Names);
  body->Register(listLabel);
  auto button = [&](std::int32_t y, const char* text, std::uint32_t command) {
    auto* b = Make<vcont::CButton>();
    b->Init(Scaled(180, y, 80, 0), text, command, command == vcore::cmOK);
    b->Receiver = this;
    body->Register(b);
    return b;
  };
  OK = button(10, vmsg_::_Close, vcore::cmOK);
  Append = button(60, vmsg_::_Append, cmStyleAppend);
  Rename = button(90, dv_grid_::_Name, cmStyleRename);
  Remove = button(120, vmsg_::_Remove, cmStyleRemove);
  // The combo box serves only to get the names out of CopyToCombo and is not registered in the
  // body. Its Done call below pairs with this Init.
  vcont::CComboBox scratch;  // the list's names in its order
  scratch.Init(vcore::TRect{}, vcont::CComboBox::kListOnly, 0);
  styles->CopyToCombo(&scratch);
  // Stays at the first entry if the current name is not found.
  std::int32_t selected = 1;
  for (std::int32_t i = 1; i <= scratch.Count(); ++i) {
    Names->AddString(scratch.GetString(i).c_str());
    if (scratch.GetString(i) == StyleName(styles->current)) selected = i;
  }
  scratch.Done();
  // Comes last because it needs the filled list and all the buttons in place.
  SelectEntry(selected);
}

// Taken by the list's own rule (names unique without regard to case), so
// that a name the list would refuse is told, not dropped in silence.
bool CEditStyleBox::Taken(const std::string& name) { return styles_->FindName(kStyleNameHigh, name.c_str()) != nullptr; }

// Keeps the list box, the edit field and the list's current style on the same entry. Append copies
// that current style and rename changes it, so selecting a name by another path would make them
// work on the wrong one. Entries count from one, and an index of 0 also disables both buttons.
void CEditStyleBox::SelectEntry(std::int32_t index) {
  Names->SetSelIndex(index);
  const std::string name = Names->GetString(index);
  Name->SetText(name.c_str());
  styles_->SetStyleName(kStyleNameHigh, name.c_str());
  // The default style, first in the list, is neither renamed nor removed.
  const bool first = index <= 1;
  Rename->SetDisable(first);
  Remove->SetDisable(first);
  Rename->InvalidateView();
  Remove->InvalidateView();
}

void CEditStyleBox::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0) {
    const std::uint32_t code = event->Code;
    const std::string edited = Name->Text().substr(0, kStyleNameHigh);
    bool handled = true;
    if (event->Data == Names && (code == vcont::ncSelectionMoved || code == vcont::ncSelectionConfirmed || code == 75)) {
      SelectEntry(Names->GetSelIndex());
    } else if (code == cmStyleAppend) {
      if (Taken(edited)) {
        WarnTaken(this);
      } else {
        // A new style starts as a copy of the selected one under the new name. If the list refuses
        // it, the list box and the selection stay unchanged.
        sw_dta::TStyle copy = styles_->current;
        SetName(copy, edited);
        if (styles_->AppendStyle(copy)) {
          Names->AddString(edited.c_str());
          SelectEntry(Names->Count());
        }
      }
      if (listChanged_ != nullptr) *listChanged_ = 1;
    } else if (code == cmStyleRename && Names->GetSelIndex() > 1) {
      if (Taken(edited)) {
        WarnTaken(this);
      } else if (sw_dta::CStyleTreeElem* e = styles_->currentElem) {
        // The name is held both in the list's element and in its current copy. Both are changed,
        // or current would go on carrying the old name.
        SetName(e->style, edited);
        SetName(styles_->current, edited);
        Names->SetSelString(kStyleNameHigh, edited.c_str());
      }
      if (listChanged_ != nullptr) *listChanged_ = 1;
    } else if (code == cmStyleRemove && Names->GetSelIndex() > 1) {
      // The name has to be read before the entry goes. The selection then falls on the entry that
      // moved up, or on the new last one: of 5 entries, removing the third selects 3 and removing
      // the fifth selects min(5, 4) = 4.
      const std::int32_t at = Names->GetSelIndex();
      styles_->DeleteStyleName(kStyleNameHigh, Names->GetString(at).c_str());
      Names->DeleteIndex(at);
      SelectEntry(std::min(at, Names->Count()));
      if (listChanged_ != nullptr) *listChanged_ = 1;
    } else {
      // Rename and remove on the first entry also end here, so the rule holds even if such a
      // command arrives while the buttons are disabled.
      handled = false;
    }
    if (handled) {
      StopEvent(event);
      return;
    }
  }
  CDialogBox::ReceiveEvent(event);
}

}  // namespace sw_dlg
