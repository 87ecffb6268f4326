// The table's justification pane and box: alignment groups, several lines,
// orientation buttons and the cell sample.
#include "dv_grid/dlg_justify.h"

#include <functional>

#include "dlg_layout.h"
#include "dv_grid/dlg_texts.h"
#include "dv_grid/icons.h"

namespace sw_dlg {

using namespace layout;

namespace {

// Builds a pane for placing text in a cell and previews the result in a sample. Sample->Placement
// is the working copy of the caller's bit word: ReceiveEvent changes it and repaints the sample,
// and SaveChanges alone writes it back through word_. In the mixed form header check boxes switch
// the groups on; a part left off is reported by its jbMixed bit. HorizontalValue and VerticalValue
// turn bits into a group value, and PlaceBits goes the other way. CJustifyBox just wraps the pane
// with buttons.
constexpr std::int32_t kJustifyBoxW = 265, kJustifyBoxH = 230, kJustifyButtonX = 155, kJustifyButtonW = 105;
constexpr std::int32_t kGroupH = 64, kItemStep = 16;

// make is passed in because the controls are made by the pane's own Make; the pane is also their
// receiver, so it hears each click.
void PlaceRadios(vcont::CButtonGroup* group, vcont::CRadioButton* (&items)[3], const char* const (&texts)[3],
                 COptionPane& pane, const std::function<vcont::CRadioButton*()>& make) {
  for (int i = 0; i < 3; ++i) {
    items[i] = make();
    items[i]->Init(Scaled(5, kTitleLine + kItemStep * i, 125, 0, kCheckHeight), texts[i]);
    items[i]->Receiver = &pane;
    group->Register(items[i]);
  }
}

// The group's value: bit i for its i-th button checked.
std::uint32_t GroupChoice(vcont::CRadioButton* const (&items)[3]) {
  // The position is turned into a bit: the second button checked gives 1 << 1 = 2, none gives 0.
  for (std::uint32_t i = 0; i < 3; ++i)
    if (items[i]->Checked()) return 1u << i;
  return 0;
}

}  // namespace

// Values follow the button order in Init: left 1, right 2, centre 4. Right is tested first, so a
// word with both jbRight and jbLeft gives 2.
std::uint32_t HorizontalValue(std::uint32_t word) {
  if (word & jbRight) return 2;
  if (word & jbCenter) return 4;
  if (word & jbLeft) return 1;
  return 0;
}

// Same scheme for top 1, bottom 2 and middle 4, with bottom winning over the others.
std::uint32_t VerticalValue(std::uint32_t word) {
  if (word & jbBottom) return 2;
  if (word & jbMiddle) return 4;
  if (word & jbTop) return 1;
  return 0;
}

// 0 adds no bits, so a group without a checked button clears its part of the word in ReceiveEvent.
std::uint32_t PlaceBits(std::uint32_t horizontal, std::uint32_t vertical) {
  std::uint32_t bits = 0;
  if (horizontal == 1) bits |= jbLeft;
  else if (horizontal == 2) bits |= jbRight;
  else if (horizontal == 4) bits |= jbCenter;
  if (vertical == 1) bits |= jbTop;
  else if (vertical == 2) bits |= jbBottom;
  else if (vertical == 4) bits |= jbMiddle;
  return bits;
}

void CJustifyPane::Init(const vcom::CRect& rect, vgr::HFONT font, std::uint32_t textColour, std::uint32_t* justify,
                        const vgr::TPaper& paper, bool mixed) {
  view::CView::Init(ToView(rect));
  mixed_ = mixed;
  word_ = justify;
  // justify must not be null; it is read here and written in SaveChanges, so it has to stay valid
  // until then.
  const std::uint32_t word = *justify;
  auto makeRadio = [this] { return Make<vcont::CRadioButton>(); };
  auto header = [this](std::int32_t x, std::int32_t y, std::int32_t w, const char* text) {
    auto* box = Make<vcont::CCheckBox>();
    box->Init(Scaled(x, y, w, 0, kCheckHeight), text);
    box->Receiver = this;
    Register(box);
    return box;
  };
  // The groups: a caption in the normal form, a header check box in the mixed one.
  Horizontal = Make<vcont::CButtonGroup>();
  Horizontal->Init(Scaled(5, 5, 145, kGroupH), mixed ? "" : dv_grid_::_HorizontalJustify);
  const char* const horizontal[3] = {dv_grid_::_LeftJustify, dv_grid_::_RightJustify, dv_grid_::_HCenterJustify};
  PlaceRadios(Horizontal, HorizontalItems, horizontal, *this, makeRadio);
  Vertical = Make<vcont::CButtonGroup>();
  Vertical->Init(Scaled(5, 70, 145, kGroupH), mixed ? "" : dv_grid_::_VerticalJustify);
  const char* const vertical[3] = {dv_grid_::_TopJustify, dv_grid_::_BottomJustify, dv_grid_::_VCenterJustify};
  PlaceRadios(Vertical, VerticalItems, vertical, *this, makeRadio);
  if (mixed) {
    HorizontalHeader = header(10, 2, 135, dv_grid_::_HorizontalJustify);
    VerticalHeader = header(10, 67, 135, dv_grid_::_VerticalJustify);
    // The mixed form starts with both groups off; their headers turn them on.
    EnableGroup(HorizontalItems, Horizontal, false);
    EnableGroup(VerticalItems, Vertical, false);
  } else {
    Horizontal->SetValue(HorizontalValue(word));
    Vertical->SetValue(VerticalValue(word));
  }
  Register(Horizontal);
  Register(Vertical);
  // The orientation buttons in their frame.
  auto* frame = MakeFrame(Make<vcont::CButtonGroup>(), 155, 105, 105, 120, mixed ? "" : dv_grid_::_Orientation);
  if (mixed) OrientationHeader = header(160, 105, 95, dv_grid_::_Orientation);
  const vcore::TRect places[4] = {Scaled(160, 125, 95, 25), Scaled(160, 160, 25, 60), Scaled(195, 160, 25, 60),
                                  Scaled(230, 160, 25, 60)};
  const vgr::TIcon icons[4][2] = {{dv_grid_::siconHText, dv_grid_::siconGHText},
                                  {dv_grid_::siconVText, dv_grid_::siconGVText},
                                  {dv_grid_::sicon90Text, dv_grid_::siconG90Text},
                                  {dv_grid_::sicon270Text, dv_grid_::siconG270Text}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    Orientation[i] = Make<vcont::CIconButton>();
    // The command is the base code plus i, so this order of icons must match the order of the
    // codes that ReceiveEvent tests.
    Orientation[i]->Init(places[i], icons[i][0], icons[i][1], "", cmTextNormal + i);
    Orientation[i]->Receiver = this;
    Orientation[i]->SetDisable(mixed);
    Register(Orientation[i]);
  }
  Register(frame);
  Lines = Make<vcont::CCheckBox>();
  Lines->Init(Scaled(5, 138, 145, 0, kCheckHeight), dv_grid_::_Paragraph, (word & jbLines) != 0);
  if (mixed) {
    Lines->ThreeState = true;
    Lines->SetState(vcont::tsUndetermined);
  }
  Register(Lines);
  auto* sampleFrame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 155, 145, 70, "");
  Sample = Make<CSampleColor>();
  Sample->Init(InsideFrame(5, 155, 145, 70));
  Sample->Font = font;
  Sample->TextColor = textColour;
  Sample->Paper = paper;
  Sample->ShowBorder = 0;
  Sample->Placement = word;
  Register(Sample);
  Register(sampleFrame);
}

// Switching off also clears the choice, in the group and in its buttons. Switching on leaves all
// unchecked until one is picked.
void CJustifyPane::EnableGroup(vcont::CRadioButton* const (&items)[3], vcont::CButtonGroup* group, bool on) {
  if (!on) group->SetValue(0);
  for (vcont::CRadioButton* item : items) {
    if (!on) item->SetChecked(false);
    item->SetDisable(!on);
    item->InvalidateView();
  }
}

void CJustifyPane::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    const std::uint32_t code = event->Code;
    std::uint32_t& word = Sample->Placement;
    bool handled = true;
    if (code == vcont::ncRadioChanged) {
      // Both groups are read again whichever one changed, and bits outside kJustifyPlaceBits are
      // kept.
      word = (word & ~kJustifyPlaceBits) | PlaceBits(GroupChoice(HorizontalItems), GroupChoice(VerticalItems));
    } else if (code == vcont::ncCheckChanged && mixed_ && event->Data == HorizontalHeader) {
      EnableGroup(HorizontalItems, Horizontal, HorizontalHeader->Checked());
      // A group switched off shows as left in the sample; SaveChanges marks it as mixed.
      if (!HorizontalHeader->Checked()) word = (word & ~(jbRight | jbCenter)) | jbLeft;
    } else if (code == vcont::ncCheckChanged && mixed_ && event->Data == VerticalHeader) {
      EnableGroup(VerticalItems, Vertical, VerticalHeader->Checked());
      if (!VerticalHeader->Checked()) word = (word & ~(jbBottom | jbMiddle)) | jbTop;
    } else if (code == vcont::ncCheckChanged && mixed_ && event->Data == OrientationHeader) {
      for (vcont::CIconButton* b : Orientation) {
        b->SetDisable(!OrientationHeader->Checked());
        b->InvalidateView();
      }
    } else if (code >= cmTextNormal && code <= cmText270) {
      // The turns exclude each other, so the old one goes first; cmTextNormal then adds none.
      word &= ~kOrientationBits;
      if (code == cmTextStacked) word |= jbStacked;
      else if (code == cmText90) word |= jbTurn90;
      else if (code == cmText270) word |= jbTurn270;
    } else {
      // A click on Lines ends here too: the sample does not follow it, and SaveChanges reads its
      // state.
      handled = false;
    }
    if (handled) {
      Sample->InvalidateView();
      StopEvent(event);
      return;
    }
  }
  COptionPane::ReceiveEvent(event);
}

bool CJustifyPane::SaveChanges() {
  std::uint32_t word = Sample->Placement;
  // The undetermined state is not tsOn, so it clears jbLines; jbMixedLines below tells it from a
  // plain off.
  if (Lines->GetState() == vcont::tsOn) word |= jbLines;
  else word &= ~jbLines;
  if (mixed_) {
    auto mark = [&word](bool undetermined, std::uint32_t bit) { word = undetermined ? word | bit : word & ~bit; };
    // An unchecked header sets its bit, a checked one clears it. With just the horizontal header
    // checked and right picked, the word gets jbRight without jbMixedHorizontal, but with
    // jbMixedVertical and jbMixedOrientation.
    mark(!HorizontalHeader->Checked(), jbMixedHorizontal);
    mark(!VerticalHeader->Checked(), jbMixedVertical);
    mark(!OrientationHeader->Checked(), jbMixedOrientation);
    mark(Lines->GetState() == vcont::tsUndetermined, jbMixedLines);
  }
  *word_ = word;
  return true;
}

void CJustifyBox::Init(const vcom::CRect& rect, vgr::HFONT font, std::uint32_t textColour, std::uint32_t* justify,
                       const vgr::TPaper& paper, bool mixed) {
  InitBox(rect, kJustifyBoxW, kJustifyBoxH, dv_grid_::_JustifyTitle);
  MakePane<CJustifyPane>()->Init(PaneRect(), font, textColour, justify, paper, mixed);
  RegisterPane();
  AddButtons(Pane(), kJustifyButtonX, 10, 40, kJustifyButtonW);
}

}  // namespace sw_dlg
