// The column content editor of the inspector and the layout texts
// (vi_aldlg/content.h).
#include "vi_aldlg/content.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "vi_alrm_/icons.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vi_aldlg {

namespace {

// Edits an ordered choice of columns, kept as a TLayout of positions in a ";"-separated list of
// names and read up to the first kNoColumn. IndexesToNames and NamesToIndexes convert it to and
// from the comma-separated text the user sees. CContentCellEdit creates a CContentComboBox, which
// opens a modal CContentEditPane with an available and a chosen list and takes over the pane's
// layout only when the run ends with an accepting code. Typed text goes another way: the combo box
// parses it when the cell is deactivated or its string is asked for.
constexpr INT kContentCellWidth = 120;
constexpr INT kContentComboHeight = 10;
constexpr INT kContentPaneX = 0, kContentPaneY = 0, kContentPaneW = 250, kContentPaneH = 90;
constexpr INT kContentBaseWidth = 400;
constexpr INT kContentBaseHeight = 10;
constexpr INT kContentListWidth = 140;
constexpr INT kContentListHeight = 165;
constexpr INT kContentTallListHeight = 265;
constexpr INT kContentGap = 5;
constexpr INT kContentListsApart = 80;
constexpr INT kContentMoveButtonWidth = 34;
constexpr INT kContentButtonHeight = 24;
constexpr INT kContentCaptionHeight = 16;
// The commands that end the pane's run with acceptance.
constexpr std::uint32_t kContentAccepted = 4;
constexpr std::uint32_t kContentAcceptedByPane = 604;
// The framework's codes the combo box and the lists send.
constexpr DWORD kContentCodeEnter = 13;
// Pane option bits: opened above its combo box; sized by its content.
constexpr std::uint32_t kContentOptionAbove = 1u << 20;
constexpr std::uint32_t kContentOptionSized = 1u << 9;
// These values index Buttons, kContentIcons, kContentButtonCommands and the states in
// UpdateButtons, so the order has to agree in all of them.
enum : int { bAdd, bRemove, bUp, bDown, bTop, bBottom };
constexpr DWORD kContentButtonCommands[6] = {kCmdContentAdd, kCmdContentRemove, kCmdContentUp,
                                      kCmdContentDown, kCmdContentTop,   kCmdContentBottom};

// Strips only spaces and tabs. The result points into the argument's characters and must not
// outlive them.
std::string_view TrimContent(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// The item at a position of a ";"-separated list, trimmed ("" past the end).
std::string ContentNameAt(const char* names, DWORD position) {
  // For "Time; Text;State" position 1 gives "Text". An empty item in the middle gives "" as well,
  // and callers that loop take that for the end of the list.
  std::string_view rest(names != nullptr ? names : "");
  for (DWORD i = 0; i < position; ++i) {
    const std::size_t semi = rest.find(';');
    if (semi == std::string_view::npos) return {};
    rest.remove_prefix(semi + 1);
  }
  // Without a further semicolon find returns npos, and substr then takes the whole remainder, so
  // the last item needs no terminator.
  return std::string(TrimContent(rest.substr(0, rest.find(';'))));
}

void CopyContentText(DWORD high, char* out, const char* text) {
  rtbase::StrAssign(high, out, DWORD(std::strlen(text != nullptr ? text : "")), text != nullptr ? text : "");
}
// Limits the reading by high as well as the writing by outHigh, for a source given with its own
// maximum length.
void CopyContentBounded(DWORD outHigh, char* out, DWORD high, const char* text) {
  rtbase::StrAssign(outHigh, out, rtbase::StrLength(high, text), text);
}

void CopyContentLayout(const TLayout& from, TLayout& to) { std::copy(std::begin(from), std::end(from), std::begin(to)); }

}  // namespace

// --- Texts --------------------------------------------------------------------------------------

bool FindNameIndex(const char* names, const char* name, DWORD& position) {
  for (DWORD i = 0;; ++i) {
    const std::string item = ContentNameAt(names, i);
    // The first empty item ends the search, so an empty name is not found and position keeps its
    // old value.
    if (item.empty()) return false;
    if (item == name) {
      position = i;
      return true;
    }
  }
}

// With the names "Time;Text;State" the layout 2, 0, kNoColumn becomes "State, Time". The limit
// caps how many names are written; the layout itself is not shortened.
void IndexesToNames(const char* names, const TLayout& layout, DWORD limit, DWORD high, char* text) {
  std::string out;
  for (DWORD i = 0; i < kLayoutSize && i < limit && layout[i] != kNoColumn; ++i) {
    if (!out.empty()) out += ", ";
    out += ContentNameAt(names, DWORD(layout[i]));
  }
  CopyContentText(high, text, out.c_str());
}

// With the names "Time;Text;State" the text "State, Foo, State, Time" gives 2, 0: the unknown name
// and the repeated one are dropped. A null text gives a layout without columns.
void NamesToIndexes(const char* names, const char* text, TLayout& layout) {
  for (INT& k : layout) k = kNoColumn;
  std::string_view rest(text != nullptr ? text : "");
  DWORD place = 0;
  // place counts accepted names only, so a dropped name leaves no gap and uses up none of the
  // kLayoutSize places.
  while (place < kLayoutSize) {
    const std::size_t comma = rest.find(',');
    const std::string item(TrimContent(rest.substr(0, comma)));
    // An empty item stops the parsing: "State,,Time" yields State alone. Empty text ends here too.
    if (item.empty()) break;
    DWORD position = 0;
    // Only the part filled so far is searched for a duplicate; the rest still holds kNoColumn.
    if (FindNameIndex(names, item.c_str(), position) &&
        std::find(std::begin(layout), std::begin(layout) + place, INT(position)) == std::begin(layout) + place)
      layout[place++] = INT(position);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

// With the combo's bottom at 700, a pane 200 high and a screen of 768, the pane would end at 900,
// so it goes above: a combo 20 high puts its top at 480. A pane that would end exactly at the
// screen depth also goes above.
INT ContentPaneTop(INT bottom, INT comboHeight, INT paneHeight, INT screenDepth, bool& above) {
  above = bottom + paneHeight >= screenDepth;
  return above ? bottom - comboHeight - paneHeight : bottom;
}

// --- The pane of the names -------------------------------------------------------------------

void CContentEditPane::Init(const vcore::TRect& rect, DWORD titleHigh, const char* title, DWORD namesHigh,
                            const char* names, DWORD excluded, bool tall, DWORD limit, const TLayout& layout) {
  // The pane keeps its own copies, as ReadLayout looks the names up again after the run.
  CopyContentBounded(kContentTitleHigh, Title, titleHigh, title);
  CopyContentBounded(kNamesHigh, Names, namesHigh, names);
  Tall = tall;
  Limit = limit;
  // This size is provisional. The final one is set near the end, once the lists and buttons have
  // their places.
  qk_sdiv::CPropertyPane::Init(vcore::TRect{rect.x, rect.y, kContentBaseWidth, kContentBaseHeight}, kContentTitleHigh, Title, false);
  // Converts layout units to display units. Further down it also scales single lengths, with zeros
  // for the parts not needed.
  const auto scaled = [](INT x, INT y, INT w, INT h) {
    vcom::CRect r;
    r.Init(x, y, w, h);
    r.ScaleToDisplay();
    return vcore::TRect{r.x, r.y, r.width, r.height};
  };
  const INT listHeight = tall ? kContentTallListHeight : kContentListHeight;
  // Read after the base's Init, so that the caption and lists start at the free row it leaves.
  const INT top = NextFreeY;
  // 3.-4. The names not excluded, each once.
  const vcore::TRect caption = scaled(kContentGap, top + kContentGap, kContentListWidth, kContentCaptionHeight);
  Available.Init(scaled(kContentGap, top + kContentGap + kContentCaptionHeight + kContentGap, kContentListWidth, listHeight));
  Available.SetMultipleSelection(true);
  Register(&Available);
  AvailableCaption.Init(caption, "Dostupné prvky"_cz, &Available);
  Register(&AvailableCaption);
  // Bit i of excluded hides the name at position i, so the value 5 hides positions 0 and 2. Hidden
  // names still use up their positions, which keeps the layout's numbers valid.
  for (DWORD i = 0;; ++i) {
    if ((excluded & (1u << i)) != 0 && i < 32) continue;
    const std::string name = ContentNameAt(Names, i);
    if (name.empty()) break;
    Available.AddString(name.substr(0, kContentTitleHigh).c_str());
  }
  // 5.-6. The chosen names; each disabled among the available ones.
  const vcore::TRect a = Available.Rect;
  // The space left between the two lists holds the add and remove buttons.
  Content.Init(vcore::TRect{a.x + a.w + scaled(0, 0, kContentListsApart, 0).w, a.y, a.w, a.h});
  Content.SetMultipleSelection(true);
  Register(&Content);
  ContentCaption.Init(vcore::TRect{Content.Rect.x, caption.y, caption.w, caption.h}, "Obsah seznamu"_cz, &Content);
  Register(&ContentCaption);
  // The excluded bits are not applied here: an excluded name already in the layout still appears
  // among the chosen ones.
  for (DWORD i = 0; i < kLayoutSize && layout[i] != kNoColumn; ++i) {
    const std::string name = ContentNameAt(Names, DWORD(layout[i]));
    if (name.empty()) continue;
    Content.AddString(name.c_str());
    // A chosen name stays in the available list but is disabled, so it cannot be added twice and
    // keeps its place for when it is removed again.
    if (Available.Pane != nullptr) {
      const std::int32_t at = Available.Pane->Find(name.c_str());
      if (at >= 0) Available.Pane->EnableItem(at, false);
    }
  }
  // 7.
  if (Content.Count() > 0) Content.SetSel(0);
  // Starts on the first name that can still be added; when all are taken, nothing is selected.
  if (Available.Pane != nullptr) {
    Available.SetSel(-1);
    for (std::int32_t i = 0; i < Available.Count(); ++i)
      if (!Available.Item(i)->Disabled) {
        Available.SetSel(i);
        break;
      }
  }
  // 8. The buttons.
  const vcore::TRect c = Content.Rect;
  const INT moveWidth = scaled(0, 0, kContentMoveButtonWidth, 0).w;
  const INT buttonHeight = scaled(0, 0, 0, kContentButtonHeight).h;
  const INT gap = scaled(kContentGap, 0, 0, 0).x;
  INT y = c.y;
  // Lists the buttons from top to bottom as they stand beside the chosen list, which is not the
  // order of their index values.
  for (int b : {bTop, bUp, bDown, bBottom}) {
    const DWORD icon = kContentIcons[b];
    Buttons[b].Init(vcore::TRect{c.x + c.w + gap, y, moveWidth, buttonHeight}, vi_alrm_::Icon(icon),
                    vi_alrm_::GreyIcon(icon), "", kContentButtonCommands[b]);
    y += buttonHeight + gap;
  }
  // In unscaled units, with a.x 5, a.w 140, c.x 225 and gap 5, the buttons start at 150 and are 70
  // wide, which leaves one gap on either side.
  const INT addX = a.x + a.w + gap, addW = c.x - a.x - a.w - 2 * gap;
  Buttons[bAdd].Init(vcore::TRect{addX, a.y + gap, addW, buttonHeight}, vi_alrm_::Icon(kContentIcons[bAdd]),
                     vi_alrm_::GreyIcon(kContentIcons[bAdd]), "Přidat"_cz, kCmdContentAdd);
  Buttons[bRemove].Init(vcore::TRect{addX, a.y + gap + buttonHeight + 2 * gap, addW, buttonHeight},
                        vi_alrm_::Icon(kContentIcons[bRemove]), vi_alrm_::GreyIcon(kContentIcons[bRemove]),
                        "Odebrat"_cz, kCmdContentRemove);
  for (vcont::CIconButton& b : Buttons) Register(&b);
  Built = true;
  // 9.
  NewRect(vcore::TRect{Rect.x, Rect.y, c.x + c.w + moveWidth + 3 * gap, c.y + c.h + gap});
  // Needs both lists filled and their selections set, as it works out the button states from them.
  UpdateButtons();
  Options |= kContentOptionSized;
}

// The children are members of the pane, so they are finished and taken out of it rather than
// deleted. Built is cleared so that this happens once.
void CContentEditPane::Done() {
  if (Built) {
    for (vcont::CIconButton& b : Buttons) {
      b.Done();
      Forget(&b);
    }
    for (view::CView* v : {static_cast<view::CView*>(&Available), static_cast<view::CView*>(&Content),
                           static_cast<view::CView*>(&AvailableCaption), static_cast<view::CView*>(&ContentCaption)}) {
      v->Done();
      Forget(v);
    }
    Built = false;
  }
  qk_sdiv::CPropertyPane::Done();
}

// Must run after each change of the lists or of the selection, as nothing else keeps the buttons
// in step.
void CContentEditPane::UpdateButtons() {
  const std::int32_t n = Content.Count();
  const std::int32_t s = Content.GetSelIndex();
  bool anyEnabled = false;
  for (std::int32_t i = 0; i < Available.Count(); ++i) anyEnabled |= !Available.Item(i)->Disabled;
  // In the order of the button indexes. The selection index s counts from 1: with three names and
  // s at 1, down and bottom are on, up and top off; with s at 3 it is the reverse.
  const bool states[6] = {anyEnabled, n > 0, s >= 2, s >= 1 && s < n, s >= 2, n >= 2 && s != n};
  for (int b = 0; b < 6; ++b) {
    // Buttons already in the right state are skipped, which avoids repainting them on every move
    // of the selection.
    if (states[b] == !Buttons[b].IsDisabled()) continue;
    Buttons[b].SetDisable(!states[b]);
    Buttons[b].InvalidateView();
  }
}

void CContentEditPane::UnmarkAll() {
  if (Content.Pane == nullptr) return;
  for (std::int32_t i = 0; i < Content.Count(); ++i) Content.Pane->SetItemSelected(i, false);
}

// Takes the current item and all marked ones that are enabled, and appends them to the chosen
// names in the order of the available list, not in the order they were marked.
void CContentEditPane::AddSelected() {
  if (Available.Pane == nullptr) return;
  const std::int32_t count = Available.Count();
  const std::int32_t selected = Available.GetSel();
  bool added = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const vcont::TListItem* item = Available.Item(i);
    if (item->Disabled || !(i == selected || item->Marked)) continue;
    const std::string text = item->Text;
    Available.Pane->SetItemSelected(i, false);
    // The item is disabled, not deleted, so the indexes and the count read before the loop stay
    // valid.
    Available.Pane->EnableItem(i, false);
    Content.AddString(text.c_str());
    added = true;
  }
  if (!added) return;
  Content.SetSel(Content.Count() - 1);
  std::int32_t next = -1;
  // Looks for the nearest enabled name below the old selection, then above it. With 0 and 3 still
  // enabled and 2 just added, it picks 3. If none is left, next stays -1 and nothing is selected.
  for (std::int32_t i = selected + 1; i < count && next < 0; ++i)
    if (!Available.Item(i)->Disabled) next = i;
  for (std::int32_t i = selected - 1; i >= 0 && next < 0; --i)
    if (!Available.Item(i)->Disabled) next = i;
  Available.SetSel(next);
  Available.InvalidateView();
  Content.InvalidateView();
  UpdateButtons();
}

void CContentEditPane::RemoveSelected() {
  if (Content.Pane == nullptr || Available.Pane == nullptr) return;
  const std::int32_t selected = Content.GetSel();
  bool removed = false;
  // Goes backwards, so that deleting an item does not shift those still to be visited or the old
  // selection index.
  for (std::int32_t i = Content.Count() - 1; i >= 0; --i) {
    const vcont::TListItem* item = Content.Item(i);
    if (item->Disabled || !(i == selected || item->Marked)) continue;
    // Copied before the deletion, because the item belongs to the list and the text is needed
    // afterwards.
    const std::string text = item->Text;
    Content.Pane->DeleteIndex(i);
    const std::int32_t at = Available.Pane->Find(text.c_str());
    // Makes the name available again. A name that was excluded is not in that list, and Find then
    // returns a negative index.
    if (at >= 0) Available.Pane->EnableItem(at, true);
    removed = true;
  }
  if (!removed) return;
  Available.InvalidateView();
  Content.InvalidateView();
  UpdateButtons();
}

// Moves only the current name. Up and down swap two texts, top and bottom take the name out and
// put it in again; the selection follows the name either way.
void CContentEditPane::Move(DWORD command) {
  if (Content.Pane == nullptr) return;
  const std::int32_t n = Content.Count();
  const std::int32_t s = Content.GetSelIndex();
  // No selection gives an index below 1, and there is nothing to move.
  if (s < 1 || s > n) return;
  // Marks belong to list items while the swap exchanges only texts, so a mark left on could pass
  // to another name and be removed with it later.
  UnmarkAll();
  const std::string text = Content.GetString(s);
  if (command == kCmdContentUp || command == kCmdContentDown) {
    const std::int32_t other = command == kCmdContentUp ? s - 1 : s + 1;
    if (other < 1 || other > n) return;
    // The combo-style calls count from 1 and the inner pane's from 0, hence the minus one. Moving
    // up from 3, other is 2 and the pane's items 2 and 1 are exchanged.
    Content.Pane->SetItemText(s - 1, Content.GetString(other).c_str());
    Content.Pane->SetItemText(other - 1, text.c_str());
    Content.SetSelIndex(other);
  } else {
    Content.DeleteIndex(s);
    if (command == kCmdContentTop) {
      Content.InsertString(1, text.c_str());
      Content.SetSelIndex(1);
    } else {
      Content.AddString(text.c_str());
      Content.SetSelIndex(Content.Count());
    }
  }
  Content.InvalidateView();
  UpdateButtons();
}

// Until Init has finished, events go straight to the base class, as the lists and buttons are not
// ready.
void CContentEditPane::ReceiveEvent(vcore::TEvent* event) {
  if (Built) {
    const bool command = (event->Kind & vcore::evAnyCommand) != 0;
    // The sender may be the list box or its inner pane, so both are accepted.
    const bool fromAvailable = event->Data == &Available || event->Data == Available.Pane;
    const bool fromContent = event->Data == &Content || event->Data == Content.Pane;
    // Enter adds or removes depending on which list is selected. When neither is, the event is
    // left to the base class.
    if (event->Kind == vcore::evKeyDown && (event->Code & 0xFF) == kContentCodeEnter) {
      if (Available.Pane != nullptr && Available.Pane->IsSelected()) {
        AddSelected();
        StopEvent(event);
      } else if (Content.Pane != nullptr && Content.Pane->IsSelected()) {
        RemoveSelected();
        StopEvent(event);
      }
    } else if (command && event->Code == vcont::ncSelectionConfirmed && (fromAvailable || fromContent)) {
      if (fromAvailable) AddSelected();
      else RemoveSelected();
      StopEvent(event);
    } else if (command && event->Code == kCmdContentAdd) {
      AddSelected();
      StopEvent(event);
    } else if (command && event->Code == kCmdContentRemove) {
      RemoveSelected();
      StopEvent(event);
    } else if (command && (event->Code == kCmdContentUp || event->Code == kCmdContentDown ||
                           event->Code == kCmdContentTop || event->Code == kCmdContentBottom)) {
      Move(event->Code);
      StopEvent(event);
    } else if (command && event->Code == vcont::ncSelectionMoved) {
      // The event is not stopped here; the buttons are only brought up to date and the base class
      // still handles it.
      UpdateButtons();
    }
  }
  qk_sdiv::CPropertyPane::ReceiveEvent(event);
}

// The order of the chosen list becomes the order of the layout. The list counts from 1, the layout
// from 0, and places beyond the last name stay kNoColumn.
void CContentEditPane::ReadLayout(TLayout& layout) const {
  for (INT& k : layout) k = kNoColumn;
  for (std::int32_t i = 1; i <= Content.Count() && DWORD(i) <= kLayoutSize; ++i) {
    DWORD position = 0;
    if (FindNameIndex(Names, Content.GetString(i).c_str(), position)) layout[i - 1] = INT(position);
  }
}

// --- The combo box ---------------------------------------------------------------------------

void CContentComboBox::Init(const vcore::TRect& rect, DWORD titleHigh, const char* title, DWORD namesHigh,
                            const char* names, DWORD excluded, bool tall, DWORD limit, const TLayout& layout) {
  // Everything the pane needs is kept here, because a new pane is built from it each time the list
  // is opened.
  CopyContentBounded(kContentTitleHigh, Title, titleHigh, title);
  CopyContentBounded(kNamesHigh, Names, namesHigh, names);
  Excluded = excluded;
  Tall = tall;
  Limit = limit;
  CopyContentLayout(layout, Layout);
  vcont::CComboBox::Init(rect);
  SetEditable(true);
}

void CContentComboBox::ShowLayout() {
  char text[kNamesHigh + 1] = {};
  IndexesToNames(Names, Layout, Limit, kNamesHigh, text);
  SetTextString(text);
}

// Besides returning the layout it replaces the stored one, so a later ShowLayout shows the text
// without unknown or repeated names.
void CContentComboBox::ReadText(TLayout& layout) {
  const std::string text = GetTextString().substr(0, kNamesHigh);
  NamesToIndexes(Names, text.c_str(), layout);
  CopyContentLayout(layout, Layout);
}

void CContentComboBox::ReceiveEvent(vcore::TEvent* event) {
  // A confirmed text shows the stored layout again: the names typed count
  // when the cell takes its text (Deactivate), not before.
  if ((event->Kind & vcore::evAnyCommand) != 0 && (event->Code == 4 || event->Code == vcont::ncTextChanged))
    ShowLayout();
  vcont::CComboBox::ReceiveEvent(event);
}

// Builds the pane for a single run. Its size is known only after Init, so the choice between below
// and above the combo box comes after that.
void CContentComboBox::DoListBox() {
  auto* pane = new CContentEditPane;
  pane->Init(vcore::TRect{kContentPaneX, kContentPaneY, kContentPaneW, kContentPaneH}, kContentTitleHigh, Title, kNamesHigh, Names, Excluded,
             Tall, Limit, Layout);
  // The point at the combo's lower left corner, converted to the screen coordinates in which the
  // pane is placed.
  std::int32_t x = 0, y = Rect.h;
  ConvertToAbs(x, y);
  bool above = false;
  const INT top = ContentPaneTop(y, Rect.h, pane->Rect.h, vgr::GetDepth(), above);
  if (above) pane->Options |= kContentOptionAbove;
  else pane->Options &= ~kContentOptionAbove;
  pane->NewRect(vcore::TRect{x, top, pane->Rect.w, pane->Rect.h});
  // The text the pane edits stays marked while it runs.
  SetPermanentSelect(true);
  // Without a background view the pane cannot run; 5 is not an accepting code, so the layout stays
  // as it was.
  const std::uint32_t end = view::PBackground != nullptr ? view::PBackground->RunModal(pane, 0) : 5;
  SetPermanentSelect(false);
  Select();
  if (end == kContentAccepted || end == kContentAcceptedByPane) {
    // Must come before Done, since the layout is read from the pane's list.
    pane->ReadLayout(Layout);
    ShowLayout();
  }
  pane->Done();
  delete pane;
}

// --- The cell ----------------------------------------------------------------------------------

CContentCellEdit::CContentCellEdit() {
  for (INT& k : Layout) k = kNoColumn;
  // The cell opens no property box of the base's: its combo box does.
  Options &= ~qk_sdi::poPopUpBox;
}

CContentCellEdit::~CContentCellEdit() { delete Combo; }

void CContentCellEdit::Init(DWORD keyHigh, const char* key, DWORD hintHigh, const char* hint, DWORD namesHigh,
                            const char* names, DWORD excluded, bool tall, DWORD limit, const TLayout& layout) {
  Excluded = excluded;
  Limit = limit;
  Tall = tall;
  CopyContentLayout(layout, Layout);
  CopyContentBounded(kNamesHigh, Names, namesHigh, names);
  CopyContentBounded(kContentTitleHigh, Hint, hintHigh, hint);
  CopyContentBounded(kContentKeyHigh, Key, keyHigh, key);
  qk_sdi::CCellEditPane::Init(vcore::TRect{0, 0, kContentCellWidth, 0}, 0, "", false);
  // The combo box opens its own pane, so a pop-up box the base has made is finished and deleted
  // here.
  if (PopUpBox != nullptr) {
    PopUpBox->Done();
    delete PopUpBox;
    PopUpBox = nullptr;
  }
  Combo = new CContentComboBox;
  Combo->Init(vcore::TRect{0, 0, Rect.w, kContentComboHeight}, kContentTitleHigh, Hint, kNamesHigh, Names, Excluded, Tall,
              Limit, Layout);
  Combo->Resize = view::rsRight;
  // A height set before Init is applied now; -1 means that none was set.
  if (ComboHeight != -1) SetHeight(ComboHeight);
  Register(Combo);
  Combo->ShowLayout();
  // The base was given height 0, so the cell takes the height of its combo box.
  NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w, Combo->Rect.h});
}

void CContentCellEdit::Done() {
  DisposeCellCombo(*this, Combo);
  qk_sdi::CCellEditPane::Done();
}

// A cell with a combo box counts as modified whenever asked; the text is not compared with the old
// layout.
BOOLEAN CContentCellEdit::IsModified() {
  if (Combo != nullptr) Modified = true;
  return Modified;
}

// The clone starts from the layout the cell took last. Text typed since then and not yet taken is
// not carried over. The caller receives the new object.
void CContentCellEdit::CreateClone(qk_sdi::CEditPane*& pane) {
  auto* clone = new CContentCellEdit;
  clone->Init(kContentKeyHigh, Key, kContentTitleHigh, Hint, kNamesHigh, Names, Excluded, Tall, Limit, Layout);
  pane = clone;
}

// Shows the stored layout again, so text left in the box without being taken disappears.
BOOLEAN CContentCellEdit::Activate(qk_vinst::CInstrument*, DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  Modified = false;
  if (Combo != nullptr) {
    Combo->ShowLayout();
    Combo->DisplayUpdate();
  }
  return 1;
}

// This is where typed names count: the text is parsed, and the combo box and the cell then hold
// the same layout.
BOOLEAN CContentCellEdit::Deactivate(DWORD, char*) {
  if (Combo != nullptr) {
    TLayout parsed;
    Combo->ReadText(parsed);
    Modified = true;
    CopyContentLayout(parsed, Layout);
  }
  return 1;
}

// Returns the parsed text, not the raw one, so unknown and repeated names are gone and at most
// Limit names remain. As ReadText is used, the combo's stored layout changes too.
void CContentCellEdit::GetCellString(DWORD high, char* text) {
  if (text == nullptr) return;
  text[0] = 0;
  if (Combo == nullptr) return;
  TLayout parsed;
  Combo->ReadText(parsed);
  IndexesToNames(Names, parsed, Limit, high, text);
}

// An undefined cell is written only when an enumerator is given and its Undefined() agrees. The
// interval cell uses this function as well.
void WriteComboCell(qk_sdi::CCellEditPane& cell, DWORD high, qk_desc::CPropertiesEnumerator* enumerator) {
  if (!cell.IsDefined() && (enumerator == nullptr || !enumerator->Undefined())) return;
  std::string text(std::size_t(high) + 1, '\0');
  cell.GetCellString(high, text.data());
  // The string is filled with zeros up to its full size, so the real length is measured again.
  cell.WriteText(text.c_str(), DWORD(std::strlen(text.c_str())));
}

void SetComboCellHeight(vcont::CComboBox* combo, int height) {
  if (combo == nullptr || height == -1) return;
  combo->NewRect(vcore::TRect{combo->Rect.x, combo->Rect.y, combo->Rect.w, height});
  combo->InvalidateView();
}

void CContentCellEdit::WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) {
  WriteComboCell(*this, kNamesHigh, enumerator);
}

// The height is remembered even when there is no combo box yet, and Init applies it.
void CContentCellEdit::SetHeight(int height) {
  ComboHeight = height;
  SetComboCellHeight(Combo, height);
}

}  // namespace vi_aldlg
