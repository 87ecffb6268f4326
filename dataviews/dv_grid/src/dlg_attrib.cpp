// The cell attributes pane and box, the frame properties box and the title
// locking box of the table.
#include "dv_grid/dlg_attrib.h"

#include "dlg_layout.h"
#include "dv_grid/dlg_texts.h"
#include "views/vmsg.h"

namespace sw_dlg {

using namespace layout;

namespace {

// Sizes and button places stay together for each box: width and height go to InitBox, the button
// column and button width to AddButtons.
constexpr std::int32_t kAttribW = 245, kAttribH = 70, kAttribButtonX = 155, kAttribButtonW = 80;
constexpr std::int32_t kPropertiesW = 270, kPropertiesH = 70, kPropertiesButtonX = 190, kPropertiesButtonW = 75;
constexpr std::int32_t kLockTitleW = 242, kLockTitleH = 72, kLockTitleButtonX = 155, kLockTitleButtonW = 80;
constexpr std::int32_t kGroupLine = 20;

// The controls of a word box stand in a dialog body over its client area.
view::CDBNodeView* MakeBody(CDialogBox& box, view::CDBNodeView* body) {
  // The client size is read from the box, so InitBox must have run before this. The body covers
  // the whole client area from (0, 0) and is registered here, so callers only add controls to it.
  std::int32_t w = 0, h = 0;
  box.GetClientSize(w, h);
  body->Init(vcore::TRect{0, 0, w, h});
  box.Register(body);
  return body;
}

}  // namespace

// The pane keeps the pointer and not a copy of the word. The word must therefore outlive the pane,
// because SaveChanges writes through it.
void CAttribPane::Init(const vcom::CRect& rect, std::uint32_t* attributes, bool mixed) {
  view::CView::Init(ToView(rect));
  word_ = attributes;
  auto* frame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 5, 140, 60, "");
  auto toggle = [&](std::int32_t y, const char* text, std::uint32_t bit) {
    auto* box = Make<vcont::CCheckBox>();
    box->Init(Scaled(15, y, 120, 0, kCheckHeight), text, (*attributes & bit) != 0);
    // For cells that differ, the third state replaces the tick taken from the word. A box the user
    // leaves alone is then still undetermined in SaveChanges.
    if (mixed) {
      box->ThreeState = true;
      box->SetState(vcont::tsUndetermined);
    }
    Register(box);
    return box;
  };
  Lock = toggle(20, dv_grid_::_LockCell, abLocked);
  Hide = toggle(40, dv_grid_::_HideCell, abHidden);
  Register(frame);
}

bool CAttribPane::SaveChanges() {
  // The word is built from zero, so it holds just the bits set below. Each box adds at most one
  // bit: with Lock undetermined and Hide ticked the result is abLockedUndetermined | abHidden, and
  // abLocked stays clear.
  std::uint32_t word = 0;
  if (Lock->GetState() == vcont::tsUndetermined) word |= abLockedUndetermined;
  else if (Lock->GetState() == vcont::tsOn) word |= abLocked;
  if (Hide->GetState() == vcont::tsUndetermined) word |= abHiddenUndetermined;
  else if (Hide->GetState() == vcont::tsOn) word |= abHidden;
  *word_ = word;
  return true;
}

void CAttribBox::Init(const vcom::CRect& rect, std::uint32_t* attributes, bool mixed) {
  // InitBox comes first, as the pane takes its rectangle from the box. The pane must exist before
  // AddButtons, which is handed Pane().
  InitBox(rect, kAttribW, kAttribH, dv_grid_::_AttribTitle);
  MakePane<CAttribPane>()->Init(PaneRect(), attributes, mixed);
  RegisterPane();
  AddButtons(Pane(), kAttribButtonX, 10, 40, kAttribButtonW);
}

void CPropertiesBox::Init(const vcom::CRect& rect, std::uint32_t* frameWord) {
  word_ = frameWord;
  InitBox(rect, kPropertiesW, kPropertiesH, dv_grid_::_FramePropertiesTitle);
  view::CDBNodeView* body = MakeBody(*this, Make<view::CDBNodeView>());
  Group = Make<vcont::CButtonGroup>();
  Group->Init(Scaled(5, 5, 180, 3 * kGroupLine));
  const char* const texts[3] = {dv_grid_::_MoveAndSize, dv_grid_::_MoveOnly, dv_grid_::_NoMove};
  // The order of registration gives each radio its bit in the group value: 1 for move and size, 2
  // for move only, 4 for no move. Accept decodes the same three values.
  for (int i = 0; i < 3; ++i) {
    auto* radio = Make<vcont::CRadioButton>();
    radio->Init(Scaled(5, kGroupLine * i, 170, 0, kCheckHeight), texts[i]);
    Group->Register(radio);
  }
  const std::uint32_t word = *frameWord;
  // fmSizes is tested first because the word for the first choice carries fmMoves as well. A word
  // of fmMoves | fmSizes gives 1, fmMoves alone gives 2, and a word with neither bit gives 4.
  Group->SetValue((word & fmSizes) ? 1u : (word & fmMoves) ? 2u : 4u);
  body->Register(Group);
  AddButtons(body, kPropertiesButtonX, 10, 40, kPropertiesButtonW);
}

bool CPropertiesBox::Accept() {
  // The reverse of the choice made in Init: sizing is stored together with moving. The default
  // takes the third radio and any other group value, and clears the word.
  switch (Group->GetValue()) {
    case 1u: *word_ = fmMoves | fmSizes; break;
    case 2u: *word_ = fmMoves; break;
    default: *word_ = 0; break;
  }
  return true;
}

void CLockTitleBox::Init(const vcom::CRect& rect, std::uint32_t* titleWord) {
  word_ = titleWord;
  InitBox(rect, kLockTitleW, kLockTitleH, dv_grid_::_LockTitleTitle);
  view::CDBNodeView* body = MakeBody(*this, Make<view::CDBNodeView>());
  Group = Make<vcont::CButtonGroup>();
  Group->Init(Scaled(5, 5, 140, 2 * kGroupLine));
  const char* const texts[2] = {dv_grid_::_LockColumns, dv_grid_::_LockRows};
  const std::int32_t hot[2] = {0, 2};
  // Columns come first and rows second, so bit 0 of the title word stands for columns and bit 1
  // for rows. Changing the order would swap their meaning in the stored word.
  for (int i = 0; i < 2; ++i) {
    auto* check = Make<vcont::CCheckBox>();
    check->Init(Scaled(5, kGroupLine * i, 130, 0, kCheckHeight), texts[i]);
    check->SetHotPos(hot[i]);
    Group->Register(check);
  }
  // The word needs no translation, as its bits are the group's bits: a value of 3 ticks both
  // boxes. Accept stores the group value back in the same form.
  Group->SetValue(*titleWord);
  body->Register(Group);
  AddButtons(body, kLockTitleButtonX, 5, 40, kLockTitleButtonW);
  Cancel->SetText(vmsg_::_Close);
}

bool CLockTitleBox::Accept() {
  *word_ = Group->GetValue();
  return true;
}

}  // namespace sw_dlg
