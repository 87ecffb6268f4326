// The colour pane (text colour, paper, foreground colour and pattern of
// cells) and the two grid line panes, with their boxes.
#include <algorithm>
#include <functional>
#include <iterator>

#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_texts.h"
#include "dv_grid/icons.h"
#include "dlg_layout.h"

namespace sw_dlg {

using namespace layout;

namespace {

// What a grid line button does to a record: style goes to its second field and shown to its shown
// field. The colour is not part of it.
struct TLineButton {
  std::uint32_t command;
  vgr::TIcon* icon;
  vgr::TIcon* grey;
  std::uint32_t style;
  std::uint8_t shown;
};
// The order is that of the buttons from left to right and of the pane's Lines array. The last
// entry hides the line through shown 0 and still sets a solid style.
const TLineButton kLineButtons[4] = {
    {cmGridLine1, &dv_grid_::iconBorder13, &dv_grid_::iconGBorder13, vgr::isDot, 1},
    {cmGridLine2, &dv_grid_::iconBorder5, &dv_grid_::iconGBorder5, vgr::isDash, 1},
    {cmGridLine3, &dv_grid_::iconBorder2, &dv_grid_::iconGBorder2, vgr::isSolid, 1},
    {cmGridNoLine, &dv_grid_::iconBorder1, &dv_grid_::iconGBorder1, vgr::isSolid, 0},
};
// Null means the command is not from a line button; IsGridCommand uses this as its test.
const TLineButton* LineButton(std::uint32_t command) {
  for (const TLineButton& b : kLineButtons)
    if (b.command == command) return &b;
  return nullptr;
}

// The references to arrays of four make the compiler refuse a button or position list of another
// size. Each button comes from the caller's make, so the pane creates its own controls.
void MakeLineButtons(COptionPane* pane, vcont::CIconButton* (&buttons)[4], const std::int32_t (&x)[4],
                     std::int32_t y, std::int32_t w, std::int32_t h, const std::function<vcont::CIconButton*()>& make) {
  for (std::size_t i = 0; i < 4; ++i) {
    buttons[i] = make();
    buttons[i]->Init(Scaled(x[i], y, w, h), *kLineButtons[i].icon, *kLineButtons[i].grey, "", kLineButtons[i].command);
    buttons[i]->Receiver = pane;
    pane->Register(buttons[i]);
  }
}

// A group of the check boxes "Horizontální" and "Vertikální", both ticked or not.
vcont::CButtonGroup* MakeLineGroup(vcont::CButtonGroup* group, vcont::CCheckBox* h, vcont::CCheckBox* v,
                                   std::int32_t x, std::int32_t y, const char* title, bool ticked) {
  group->Init(Scaled(x, y, 110, 65), title);
  h->Init(Scaled(5, kTitleLine + 2, 100, 0, kCheckHeight), dv_grid_::_Horizontal, ticked);
  v->Init(Scaled(5, kTitleLine + 22, 100, 0, kCheckHeight), dv_grid_::_Vertical, ticked);
  // Horizontal is registered first and becomes bit 0, vertical bit 1. ApplyToTicked depends on
  // this order when it pairs the bits with the lines.
  group->Register(h);
  group->Register(v);
  return group;
}

}  // namespace

// --- Colour pane --------------------------------------------------------------------------------------

void CColorPane::Init(std::uint32_t kind, const vcom::CRect& rect, std::uint32_t* textColor, std::uint32_t justify,
                      vgr::TPaper* paper, TUserColors* userColors, bool optional) {
  view::CView::Init(ToView(rect));
  kind_ = kind;
  // The caller's values are kept by pointer: ReInit reads them again and SaveChanges writes them,
  // so they must outlive the pane.
  text_ = textColor;
  paper_ = paper;
  user_ = userColors;
  // The frame grows with its content: wider for ckAll, where the radio buttons stand beside the
  // grid, and higher for ckPattern, where the pattern box stands below it.
  const std::int32_t fw = kind == ckAll ? 452 : 272, fh = kind == ckPattern ? 125 : 65;
  const char* colorTitle = kind == ckPattern ? dv_grid_::_ColorAndPattern : dv_grid_::_Color;
  auto* frame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 7, fw, fh, optional ? "" : colorTitle);
  // The title moves from the frame to a check box at the frame's top edge, which is why the frame
  // was made without text. The box then turns the controls on and off.
  if (optional) {
    Enable = Make<vcont::CCheckBox>();
    Enable->Init(vcore::TRect{}, colorTitle);
    PlaceNatural(Enable, 10, 5);
    Enable->Receiver = this;
    Register(Enable);
  }
  Grid = Make<vcolor::CColorBoxWin>();
  Grid->Init(vcore::TRect{}, userColors ? 0 : 1);
  PlaceNatural(Grid, 5 + kInset, 7 + kTitleLine + kInset);
  Grid->Receiver = this;
  PutUserColors(Grid, userColors);
  Register(Grid);
  if (kind == ckAll) {
    auto* radios = Make<vcont::CButtonGroup>();
    radios->Init(Scaled(5 + 280, 7 + kTitleLine, 160, 45));
    const char* const texts[3] = {dv_grid_::_Foregroundcolor, dv_grid_::_BackgroundColor, dv_grid_::_TextColor};
    const std::int32_t hot[3] = {1, 2, 7};
    // The position in Targets gives the meaning, as ReceiveEvent tests the radios by index. The
    // first one starts ticked, so a colour chosen at once goes to the foreground.
    for (std::size_t i = 0; i < 3; ++i) {
      Targets[i] = Make<vcont::CRadioButton>();
      Targets[i]->Init(Scaled(0, 15 * static_cast<std::int32_t>(i), 160, 15), texts[i], i == 0);
      Targets[i]->SetHotPos(hot[i]);
      radios->Register(Targets[i]);
    }
    Register(radios);
  }
  vcont::CButtonGroup* patternFrame = nullptr;
  if (kind == ckAll || kind == ckPattern) {
    Patterns = Make<vcolor::CPatternBox>();
    Patterns->Init(vcore::TRect{});
    Patterns->Receiver = this;
    // With ckAll the pattern box gets a frame of its own below the colours; with ckPattern it
    // shares the first frame and stands under the grid.
    if (kind == ckAll) {
      patternFrame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 76, 272, 60, dv_grid_::_Pattern);
      PlaceNatural(Patterns, 5 + kInset, 76 + kTitleLine + kInset);
    } else {
      PlaceNatural(Patterns, 5 + kInset, 7 + kTitleLine + 65);
    }
    Patterns->SetPatternSelect(paper->Pattern);
    Register(Patterns);
  }
  // Must follow the placing of the grid and the pattern box, because the cover takes its size from
  // their final rectangles.
  if (optional) {
    Cover = Make<CDisableView>();
    vcore::TRect over = Grid->Rect;
    // Stretches the cover down to the bottom of the pattern box. A grid at y 30 and a pattern box
    // at y 90 with height 40 give 130 - 30 = 100.
    if (kind == ckPattern) over.h = Patterns->Rect.y + Patterns->Rect.h - over.y;
    Cover->Init(over);
    RegisterFirst(Cover);
  }
  // For ckAll the wide first frame ends at 7 + 65 = 72, so the sample goes below it at 77. For the
  // other kinds it stands to the right of the first frame, at the same height.
  const std::int32_t sy = kind == ckAll ? 77 : 7, sh = kind == ckAll ? 59 : kind == ckPattern ? 125 : 65;
  auto* sampleFrame = MakeFrame(Make<vcont::CButtonGroup>(), 290, sy, 82, sh, "");
  Sample = Make<CSampleColor>();
  Sample->Init(InsideFrame(290, sy, 82, sh));
  // The sample holds the working copy of the text colour and paper. Choices change only this copy
  // until SaveChanges.
  Sample->TextColor = *textColor;
  Sample->Paper = *paper;
  Sample->ShowBorder = 0;
  Sample->Placement = justify;
  Register(Sample);
  Register(sampleFrame);
  if (patternFrame) Register(patternFrame);
  Register(frame);
  // Comes last because SetEnabled works on the grid, the pattern box and the cover. An optional
  // pane starts switched off, in step with its unticked check box.
  if (optional) SetEnabled(false);
}

void CColorPane::SetEnabled(bool on) {
  // The pattern box exists only for ckAll and ckPattern, hence the null test.
  for (view::CView* v : std::initializer_list<view::CView*>{Grid, Patterns}) {
    if (!v) continue;
    // Disabling goes together with taking away ofSelectable, and both are restored when the pane
    // is switched on again.
    if (on) v->Options |= view::ofSelectable;
    else v->Options &= ~view::ofSelectable;
    v->SetDisable(!on);
  }
  // The cover is shown just while the controls are off. It is null for a pane that is not
  // optional.
  if (Cover) {
    if (on) Cover->Hide();
    else Cover->Show();
  }
  InvalidateView();
}

void CColorPane::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    // The sender is compared as well as the code, so a colour event of another grid does not
    // change this sample.
    if (event->Code == vcont::ncColorChosen && event->Data == Grid) {
      const std::uint32_t c = Grid->GetSelColor();
      if (c != vcolor::CColorBoxWin::kNoColor) {
        // The kind fixes which value gets the colour. Only ckAll asks the radio buttons; the
        // default is left for ckPattern, whose colour is the paper's foreground.
        switch (kind_) {
          case ckAll:
            if (Targets[0]->Checked()) Sample->Paper.FColor = c;
            else if (Targets[1]->Checked()) Sample->Paper.Color = c;
            else if (Targets[2]->Checked()) Sample->TextColor = c;
            break;
          case ckText: Sample->TextColor = c; break;
          case ckPaper: Sample->Paper.Color = c; break;
          default: Sample->Paper.FColor = c; break;
        }
      }
      Sample->InvalidateView();
      Grid->InvalidateView();
    } else if (event->Code == vcont::ncPatternChosen && Patterns && event->Data == Patterns) {
      Sample->Paper.Pattern = vcolor::CPatternBox::EventPattern(*event);
      Sample->InvalidateView();
    } else if (event->Code == vcont::ncCheckChanged && Enable && event->Data == Enable) {
      // Switching off does not reset the sample; the values chosen so far stay in it.
      SetEnabled(Enable->Checked());
    }
  }
  // The events handled above are not stopped and reach COptionPane as well, unlike those in the
  // grid panes.
  COptionPane::ReceiveEvent(event);
}

void CColorPane::ReInit() {
  // Loads the caller's values again, so choices not yet saved are lost. The pattern box is set
  // along with the sample, or it would go on showing the old pattern.
  PutUserColors(Grid, user_);
  Sample->TextColor = *text_;
  Sample->Paper.Color = paper_->Color;
  Sample->Paper.FColor = paper_->FColor;
  Sample->Paper.Pattern = paper_->Pattern;
  if (Patterns) Patterns->SetPatternSelect(paper_->Pattern);
  Sample->InvalidateView();
}

bool CColorPane::SaveChanges() {
  GetUserColors(Grid, user_);
  // Writes only what this kind can edit. With ckPaper, for example, the caller's pattern and
  // foreground colour stay untouched, although the sample holds copies of them.
  switch (kind_) {
    case ckText: *text_ = Sample->TextColor; break;
    case ckPaper: paper_->Color = Sample->Paper.Color; break;
    case ckPattern:
      paper_->FColor = Sample->Paper.FColor;
      paper_->Pattern = Sample->Paper.Pattern;
      break;
    default:
      *text_ = Sample->TextColor;
      *paper_ = Sample->Paper;
      break;
  }
  return true;
}

void CColorBox::Init(const vcom::CRect& rect, std::uint32_t kind, std::uint32_t* textColor, std::uint32_t justify,
                     vgr::TPaper* paper, TUserColors* userColors, bool optional) {
  const char* const titles[4] = {dv_grid_::_Colors, dv_grid_::_TextColorTitle, dv_grid_::_PaperColorTitle,
                                 dv_grid_::_PatternTitle};
  // The text and paper boxes have neither a pattern box nor a row below the grid, so a height of
  // 80 is enough for them.
  const bool small = kind == ckText || kind == ckPaper;
  // The limit keeps the index inside the four titles: a kind above 3 takes the last one.
  InitBox(rect, 472, small ? 80 : 146, titles[std::min<std::uint32_t>(kind, 3)]);
  MakePane<CColorPane>()->Init(kind, PaneRect(), textColor, justify, paper, userColors, optional);
  RegisterPane();
  // For ckAll the buttons start 70 lower, at 82 and 112 instead of 12 and 42, since the radio
  // buttons take up the upper right part.
  AddButtons(Pane(), 380, kind == ckAll ? 82 : 12, kind == ckAll ? 112 : 42, 80);
}

bool DoColorBox(view::CNodeView* owner, std::uint32_t kind, std::uint32_t* textColor, std::uint32_t justify,
                vgr::TPaper* paper, TUserColors* userColors) {
  // The last argument is optional, and false here, so the box opens with its controls enabled and
  // without the check box.
  return RunBox<CColorBox>(owner, kind, textColor, justify, paper, userColors, false) == vcore::cmOK;
}

// --- Grid panes -----------------------------------------------------------------------------------------

namespace {

// A colour or a line button's style to every record copy whose box is ticked.
void ApplyToTicked(CSampleGrid* sample, std::uint32_t ticked, const std::uint32_t (&lines)[2],
                   const vcore::TEvent* event, vcolor::CColorBoxWin* grid) {
  for (std::size_t i = 0; i < 2; ++i) {
    // Bit i of the group value belongs to lines[i]. With ticked 2 only the vertical record
    // changes; with 0 nothing does.
    if (!(ticked & (1u << i))) continue;
    TGrid& g = sample->Lines[lines[i]];
    if (event->Code == vcont::ncColorChosen) {
      const std::uint32_t c = grid->GetSelColor();
      // A colour leaves style and visibility alone, and a line button leaves the colour alone. A
      // line hidden with the fourth button therefore keeps its colour for when it is shown again.
      if (c != vcolor::CColorBoxWin::kNoColor) g.color = c;
    } else if (const TLineButton* b = LineButton(event->Code)) {
      g.second = b->style;
      g.shown = b->shown;
    }
  }
}

bool IsGridCommand(const vcore::TEvent* e, const vcolor::CColorBoxWin* grid) {
  if (!IsCommand(e)) return false;
  // A colour event must come from the pane's own grid, while a line button is known by its command
  // alone. ApplyToTicked relies on this check and does not look at the sender again.
  return (e->Code == vcont::ncColorChosen && e->Data == grid) || LineButton(e->Code) != nullptr;
}

void InitSamplePaper(CSampleGrid* s, const vgr::TPaper& paper) {
  s->PaperColor = paper.Color;
  s->PaperFColor = paper.FColor;
  s->Pattern = paper.Pattern;
}

}  // namespace

void CGridPane::Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* horizontal, TGrid* vertical) {
  view::CView::Init(ToView(rect));
  // Index 0 is horizontal and 1 vertical. The records must outlive the pane, as SaveChanges writes
  // both of them.
  records_[0] = horizontal;
  records_[1] = vertical;
  auto* frame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 2, 110, 58, "");
  Sample = Make<CSampleGrid>();
  Sample->Init(InsideFrame(5, 2, 110, 58));
  InitSamplePaper(Sample, paper);
  // The sample takes copies of the two records under the major kinds. Events change the copies,
  // and the caller's lines stay as they are until saving.
  Sample->Lines[glMajorH] = *horizontal;
  Sample->Lines[glMajorV] = *vertical;
  Register(Sample);
  Register(frame);
  Which = MakeLineGroup(Make<vcont::CButtonGroup>(), Make<vcont::CCheckBox>(), Make<vcont::CCheckBox>(), 5, 64,
                        dv_grid_::_GridGB, true);
  Register(Which);
  MakeLineButtons(this, Lines, {130, 177, 223, 269}, 15, 40, 31, [this] { return Make<vcont::CIconButton>(); });
  Grid = Make<vcolor::CColorBoxWin>();
  // This pane keeps no user colours, so the grid always gets 1 here, and SaveChanges has nothing
  // to read back from it.
  Grid->Init(vcore::TRect{}, 1);
  PlaceNatural(Grid, 134, 80);
  Grid->Receiver = this;
  Register(Grid);
}

void CGridPane::ReceiveEvent(vcore::TEvent* event) {
  if (IsGridCommand(event, Grid)) {
    ApplyToTicked(Sample, Which->GetValue(), {glMajorH, glMajorV}, event, Grid);
    Sample->InvalidateView();
    // Only a chosen colour needs the grid repainted; a line button changes nothing in it.
    if (event->Code == vcont::ncColorChosen) Grid->InvalidateView();
    // The event is used up even when neither box is ticked and no line has changed.
    StopEvent(event);
    return;
  }
  COptionPane::ReceiveEvent(event);
}

bool CGridPane::SaveChanges() {
  *records_[0] = Sample->Lines[glMajorH];
  *records_[1] = Sample->Lines[glMajorV];
  // Both records are written, whichever boxes were ticked; an untouched line simply gets its own
  // value back.
  return true;
}

void CGridBox::Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* horizontal, TGrid* vertical) {
  InitBox(rect, 404, 135, dv_grid_::_GridTitle);
  MakePane<CGridPane>()->Init(PaneRect(), paper, horizontal, vertical);
  RegisterPane();
  AddButtons(Pane(), 316, 10, 40, 80);
}

bool DoGridBox(view::CNodeView* owner, vgr::TPaper paper, TGrid* horizontal, TGrid* vertical) {
  // True is returned only for cmOK.
  return RunBox<CGridBox>(owner, paper, horizontal, vertical) == vcore::cmOK;
}

void CGrid2Pane::Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* majorH, TGrid* majorV, TGrid* minorH,
                      TGrid* minorV, TUserColors* userColors) {
  view::CView::Init(ToView(rect));
  // The records are stored under the same constants that number the sample's lines. That allows
  // the plain loops over glKinds here and in SaveChanges, and all four pointers must be valid.
  records_[glMajorH] = majorH;
  records_[glMajorV] = majorV;
  records_[glMinorH] = minorH;
  records_[glMinorV] = minorV;
  user_ = userColors;
  auto* frame = MakeFrame(Make<vcont::CButtonGroup>(), 5, 5, 110, 55, "");
  Sample = Make<CSampleGrid>();
  Sample->Init(InsideFrame(5, 5, 110, 55));
  InitSamplePaper(Sample, paper);
  for (std::uint32_t i = 0; i < glKinds; ++i) Sample->Lines[i] = *records_[i];
  Register(Sample);
  Register(frame);
  // The major boxes start ticked and the minor ones not, so the first choice changes the major
  // lines alone.
  Major = MakeLineGroup(Make<vcont::CButtonGroup>(), Make<vcont::CCheckBox>(), Make<vcont::CCheckBox>(), 5, 64,
                        dv_grid_::_MajorLine, true);
  Minor = MakeLineGroup(Make<vcont::CButtonGroup>(), Make<vcont::CCheckBox>(), Make<vcont::CCheckBox>(), 5, 135,
                        dv_grid_::_MinorLine, false);
  Register(Major);
  Register(Minor);
  MakeLineButtons(this, Lines, {125, 190, 255, 320}, 15, 60, 30, [this] { return Make<vcont::CIconButton>(); });
  Grid = Make<vcolor::CColorBoxWin>();
  Grid->Init(vcore::TRect{}, userColors ? 0 : 1);
  PlaceNatural(Grid, 125, 80);
  Grid->Receiver = this;
  PutUserColors(Grid, userColors);
  Register(Grid);
}

void CGrid2Pane::ReceiveEvent(vcore::TEvent* event) {
  if (IsGridCommand(event, Grid)) {
    // The two groups are applied one after the other with the same event, so one choice can change
    // anything from no line to all four.
    ApplyToTicked(Sample, Major->GetValue(), {glMajorH, glMajorV}, event, Grid);
    ApplyToTicked(Sample, Minor->GetValue(), {glMinorH, glMinorV}, event, Grid);
    Sample->InvalidateView();
    if (event->Code == vcont::ncColorChosen) Grid->InvalidateView();
    StopEvent(event);
    return;
  }
  COptionPane::ReceiveEvent(event);
}

// Reloads the user colours only; the lines in the sample keep their changes.
void CGrid2Pane::ReInit() { PutUserColors(Grid, user_); }

bool CGrid2Pane::SaveChanges() {
  // The user colours are saved along with the four line records.
  GetUserColors(Grid, user_);
  for (std::uint32_t i = 0; i < glKinds; ++i) *records_[i] = Sample->Lines[i];
  return true;
}

void CGrid2Box::Init(const vcom::CRect& rect, vgr::TPaper paper, TGrid* majorH, TGrid* majorV, TGrid* minorH,
                     TGrid* minorV, TUserColors* userColors) {
  InitBox(rect, 390, 205, dv_grid_::_GridTitle);
  MakePane<CGrid2Pane>()->Init(PaneRect(), paper, majorH, majorV, minorH, minorV, userColors);
  RegisterPane();
  // This form gives each button its own position. They stand side by side at the bottom: the first
  // spans 215 to 295 and the second starts at 305.
  AddButtons(Pane(), 215, 175, 305, 175, 80);
}

bool DoGrid2Box(view::CNodeView* owner, vgr::TPaper paper, TGrid* majorH, TGrid* majorV, TGrid* minorH,
                TGrid* minorV, TUserColors* userColors) {
  // The result of the box is reduced to yes or no, and only cmOK is a yes.
  return RunBox<CGrid2Box>(owner, paper, majorH, majorV, minorH, minorV, userColors) == vcore::cmOK;
}

}  // namespace sw_dlg
