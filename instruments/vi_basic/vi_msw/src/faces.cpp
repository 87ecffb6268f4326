// The faces of the multi_switch (vi_msw/multi_switch.h): how BuildSelf
// measures the items, creates the controls and sizes each face, the
// painting of the slider and of both menus, the focus frame, and the
// mouse, keys, wheel and control notifications of every face.
//
// The slider's drag and its held press are followed event by event while
// the switch holds the mouse, so the framework keeps painting in between.
#include <algorithm>
#include <cstring>

#include "vi_msw/multi_switch.h"
#include "views/vcore.h"
#include "vi_basic_/icons.h"

namespace vi_msw {

namespace {

// Measures of the faces.
constexpr INT kSliderTextExtra = 36;   // a slider item: text, thumb and track
// A list item's measured width is the button's width, its text and these 8 pixels, so a select
// box, whose button width is set to 0, is measured with the same formula as a combo box.
constexpr INT kListTextExtra = 8;      // a list item beside the button
constexpr INT kMenuTextExtra = 10;     // a menu item: text and frame
constexpr INT kMenuLineExtra = 4;
constexpr INT kMargin = 4;             // from the edges to the items
// This is kMargin twice: the rows start at y = 4 and the face ends 4 pixels below the last one.
constexpr INT kSliderHeightExtra = 8;  // the slider's margins above and below
constexpr INT kMenuHeightExtra = 7;
constexpr INT kMenuBarHeightExtra = 3;
constexpr INT kMenuBarWidthExtra = 4;
constexpr INT kButtonsExtra = 2;       // check boxes and radio buttons: a pixel each side
// The slider's right side is laid out from the right edge. The thumb covers w - 28 to w - 4 and
// the track w - 20 to w - 12, so the thumb sticks out 8 pixels on each side of the track. Change
// these four measures together, or DrawTrack's side strips no longer fit.
constexpr INT kThumbRight = 28;        // the thumb's left edge from the right edge
constexpr INT kThumbWidth = 24;
constexpr INT kTrackRight = 20;
constexpr INT kTrackWidth = 8;
// The text area stops 4 pixels left of the thumb. Together with kMargin on the left this makes up
// the 36 pixels of kSliderTextExtra, so the widest text just fits at the minimum width.
constexpr INT kTextAreaRight = 32;     // the slider's text area ends this far from the right
// The largest INT, used as a maximum size where a face may grow without bound.
constexpr INT kUnlimited = 0x7FFFFFFF;
// The list control is made on this rectangle and sized later.
constexpr view::TRect kListStart{0, 0, 100, 10};
// Frames.
constexpr INT kFrameHeight = 2;        // the framework's frame height
constexpr INT kThumbFrame = 3;
constexpr std::uint32_t kRaised = 4;   // raised and filled
constexpr std::uint32_t kSunken = 13;  // sunken and filled
constexpr std::uint32_t kPlain = 0;    // raised, not filled
constexpr INT kMenuFrame = 2;
// The list control shows the chosen item only.
constexpr std::uint32_t kListStyle = vcont::CComboBox::kListOnly | 1;
// A key pressed with one of these is not taken as an arrow or as Enter and goes on to the
// instrument base.
constexpr std::uint32_t kModifiers = vcore::kcShift | vcore::kcCtrl | vcore::kcAlt;
constexpr std::uint32_t kEnterChar = 13;

// Measures in the font given, not in that of the current context, so it can run while nothing is
// being painted. The text must be zero-terminated.
INT TextWidth(vgr::HFONT font, const char* text) {
  return vgr::GetTextW2(font, std::uint32_t(std::strlen(text)), text);
}

void OutText(INT x, INT y, const char* text) { vgr::OutTextXY2(x, y, std::uint32_t(std::strlen(text)), text); }

// The right and bottom edges lie outside: a rectangle with x = 10 and w = 5 holds columns 10 to
// 14. An empty rectangle holds no point.
bool Inside(const view::TRect& r, INT x, INT y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// Paints with a copy of a context, the current one again afterwards.
class CUseContext {
 public:
  // The given context is copied before the copy becomes current, so ink, paper or pattern changes
  // made through the vgr::SetGC calls touch the copy and are gone when the scope ends.
  explicit CUseContext(const vgr::TGContext& gc) : saved_(vgr::GetPGraphicsContext()), own_(gc) {
    vgr::SetGContext(&own_);
  }
  // Nested uses must end in reverse order, which local objects do by themselves; otherwise an
  // outer context would be put back too early.
  ~CUseContext() { vgr::SetGContext(saved_); }
  // A copy would restore the saved context a second time, while the current context would still
  // point into the first object.
  CUseContext(const CUseContext&) = delete;
  CUseContext& operator=(const CUseContext&) = delete;

 private:
  vgr::TGContext* saved_;
  // The current context points here while the object lives, so the object has to outlast all
  // painting done with it.
  vgr::TGContext own_;
};

}  // namespace

// --- Building --------------------------------------------------------------------------------------

void CMultiSwitch::MeasureItems() {
  // Walks the items once, creating the controls that the mode needs and collecting the largest
  // width and height. Here x is the running left edge of the menu bar's items, the one face whose
  // items differ in width.
  INT widest = 0, tallest = 0, x = 0;
  const INT fontHeight = vgr::GetTextD(Font);
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    INT w = 0, h = 0;
    switch (Mode) {
      case mdSlider:
        w = TextWidth(Font, item->Text) + kSliderTextExtra;
        h = fontHeight;
        break;
      case mdComboBox:
      case mdSelectBox:
        // One list serves all items, so it is made at the first item and just receives a string
        // for each later one.
        if (List == nullptr) {
          List = new qk_cont::CQKComboBox;
          // The list keeps pointers to this switch's contexts, not copies, so the contexts must
          // stay in place as long as the list exists.
          List->Contexts[qk_cont::CQKComboBox::slItems] = &Contexts[gcSelectedItem];
          List->Contexts[qk_cont::CQKComboBox::slSelected] = &Contexts[gcPressedListItem];
          List->Contexts[qk_cont::CQKComboBox::slDropFrame] = PGContext;
          List->Contexts[qk_cont::CQKComboBox::slPressed] = &Contexts[gcPressedBorder];
          List->Init(kListStart, kListStyle, 0);
          List->Receiver = this;
          Register(List);
          // A select box has no button, so its text gets the whole width less the frame on both
          // sides.
          if (Mode == mdSelectBox) {
            List->SetButtonWidth(0);
            List->SetTextWidth(List->Rect.w - 2 * vcont::CListBox::kFrame);
          }
        }
        // Strings go in item order, so list position k belongs to item k + 1. BuildSelf and
        // HandleNotification convert between the two counts.
        List->AddString(item->Text);
        w = List->ButtonWidth() + TextWidth(Contexts[gcSelectedItem].Font, item->Text) + kListTextExtra;
        h = List->Rect.h;
        break;
      case mdCheckBox:
      case mdRadioButton: {
        // Check boxes and radio buttons share the set-up below through this base pointer; the item
        // itself keeps the control in Check or Radio according to the mode.
        vcont::CCheckBox* control = nullptr;
        if (Mode == mdCheckBox) {
          auto* box = new qk_cont::CQKCheckBox;
          box->Contexts[qk_cont::CQKCheckBox::slUp] = &Contexts[gcItem];
          box->Contexts[qk_cont::CQKCheckBox::slPressed] = &Contexts[gcPressedItem];
          item->Check = box;
          control = box;
        } else {
          auto* radio = new qk_cont::CQKRadioButton;
          radio->Contexts[qk_cont::CQKRadioButton::slUp] = &Contexts[gcItem];
          radio->Contexts[qk_cont::CQKRadioButton::slPressed] = &Contexts[gcPressedItem];
          item->Radio = radio;
          control = radio;
        }
        // The item context is the control's own as well (not owned).
        control->PGContext = &Contexts[gcItem];
        control->Options |= kButtonViewOption;
        // The rectangle passed is empty; the item's measure is read from the control's own Rect
        // after Init, and BuildSelf places the control later.
        control->Init(view::TRect{0, 0, 0, 0}, item->Text, item->Selected != 0);
        // Makes the switch the target of the control's notifications, which HandleNotification
        // turns into Selected flags and output.
        control->Receiver = this;
        if (item->Disabled) control->SetDisable(true);
        Register(control);
        w = control->Rect.w;
        h = control->Rect.h;
        break;
      }
      case mdMenu:
        w = TextWidth(Font, item->Text) + kMenuTextExtra;
        h = fontHeight + kMenuLineExtra;
        break;
      case mdMenuBar:
        w = TextWidth(Font, item->Text) + kMenuTextExtra;
        h = fontHeight + kMenuLineExtra;
        // Items stand side by side: with widths 40 and 55 the first gets X = 0, the second X = 40,
        // and a third would start at 95.
        item->X = x;
        item->Width = w;
        x += w;
        break;
      default:
        break;
    }
    widest = std::max(widest, w);
    tallest = std::max(tallest, h);
  }
  // Without items the former measures stay; SizeFace does not read them in that case.
  if (Items.first != nullptr) {
    ItemHeight = tallest;
    WidestItem = widest;
  }
}

// Turns the measures into the face's rectangle and the limits for later resizing, so MeasureItems
// must have run before. The position is that of rect; the size is raised to what the items need.
// For example, a slider of 3 items 16 pixels high becomes 3 * 16 + 8 = 56 high, whatever height
// was asked for.
void CMultiSwitch::SizeFace(const view::TRect& rect, view::TRect& face) {
  face = rect;
  const INT count = INT(ItemCount);
  // An empty switch shows its placeholder icon, and equal minimum and maximum sizes keep it at the
  // icon's size.
  if (Items.first == nullptr) {
    const qk_vinst::TPoint icon = PlaceholderSize();
    face.w = icon.x;
    face.h = icon.y;
    MinimumSize = MaximumSize = icon;
    return;
  }
  switch (Mode) {
    case mdSlider:
      face.w = std::max(face.w, WidestItem);
      face.h = count * ItemHeight + kSliderHeightExtra;
      // Rows have a fixed height, so the slider's height is pinned by equal limits and only the
      // width can be changed.
      MinimumSize = {WidestItem, face.h};
      MaximumSize = {kUnlimited, face.h};
      ThumbHeight = ItemHeight;
      // The upper bound for StepIndex, which stops at the ends instead of wrapping.
      HighestIndex = ItemCount;
      break;
    case mdComboBox:
    case mdSelectBox:
      face.w = std::max(face.w, WidestItem);
      face.h = std::max(face.h, ItemHeight);
      MinimumSize = {WidestItem, ItemHeight};
      MaximumSize = {kUnlimited, kUnlimited};
      break;
    case mdCheckBox:
    case mdRadioButton:
      face.w = std::max(face.w, WidestItem + kButtonsExtra);
      face.h = ItemHeight * count + kButtonsExtra;
      MinimumSize = {WidestItem, face.h};
      MaximumSize = {kUnlimited, face.h};
      // The arrows and the wheel step from this item, since no control has reported a choice yet.
      CurrentIndex = 1;
      break;
    case mdMenu:
      face.w = std::max(face.w, WidestItem);
      face.h = count * ItemHeight + kMenuHeightExtra;
      MinimumSize = {WidestItem, face.h};
      MaximumSize = {kUnlimited, face.h};
      HighestIndex = ItemCount;
      break;
    case mdMenuBar: {
      // The last item's X plus its width is the sum of all item widths. The bar's width follows
      // from it alone, so the width asked for is ignored and both limits pin it.
      const auto* last = static_cast<CMultiSwitchItem*>(Items.last);
      face.h = std::max(face.h, ItemHeight + kMenuBarHeightExtra);
      face.w = last->X + last->Width + kMenuBarWidthExtra;
      MinimumSize = {face.w, ItemHeight + kMenuBarHeightExtra};
      MaximumSize = {face.w, kUnlimited};
      HighestIndex = ItemCount;
      break;
    }
    default:
      break;
  }
}

// The order matters: old controls go first, then the items are measured, the face is sized from
// the measures, and NewRect lays out the slider or list within the final Rect. Item controls are
// stacked last because their width depends on that Rect.
void CMultiSwitch::BuildSelf(const view::TRect& rect) {
  ColorSettings();
  // A second build starts from no controls.
  DisposeList();
  // Without this, MeasureItems would add the texts to the old list again and overwrite the items'
  // pointers to controls that still exist.
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) DisposeControls(static_cast<CMultiSwitchItem*>(e));
  MeasureItems();
  view::TRect face;
  SizeFace(rect, face);
  NewRect(face);
  if (Items.first != nullptr && (Mode == mdCheckBox || Mode == mdRadioButton)) {
    // NewRect keeps each control's x, y and height and changes its width alone, so the stacking
    // has to be done here. With ItemHeight 16 the third control (k = 2) lies at y = 33, one pixel
    // in from the face's edge.
    INT k = 0;
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++k) {
      auto* item = static_cast<CMultiSwitchItem*>(e);
      view::CView* control = Mode == mdCheckBox ? static_cast<view::CView*>(item->Check) : item->Radio;
      if (control != nullptr) control->NewRect(view::TRect{1, k * ItemHeight + 1, Rect.w - kButtonsExtra, ItemHeight});
    }
  }
  if (List != nullptr) {
    List->ListUpdated();
    // GetSelIndex counts from 1 and the list from 0. The cast comes before the subtraction so that
    // an index of 0 gives -1 and not a huge unsigned number.
    List->SetSel(INT(GetSelIndex()) - 1);
  }
  OnIndexOutputId = vi_indic::EventId(*this, "OnIndexOutput#Il");
  OnIndexId = vi_indic::EventId(*this, "OnIndex#I");
}

// Derives both rectangles from Rect and CurrentIndex, which counts from 1. With ItemHeight 16,
// index 3 puts the thumb at y = 2 * 16 + 4 = 36, level with the third text. The track spans all
// rows.
void CMultiSwitch::PlaceSlider() {
  ThumbRect = {Rect.w - kThumbRight, INT(CurrentIndex - 1) * ItemHeight + kMargin, kThumbWidth, ThumbHeight};
  TrackRect = {Rect.w - kTrackRight, kMargin, kTrackWidth, INT(ItemCount) * ItemHeight};
}

// The base runs first because everything below reads the new Rect. BuildSelf comes through here
// too, so the layout after a build and after a resize is the same.
void CMultiSwitch::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  switch (Mode) {
    case mdSlider:
      PlaceSlider();
      break;
    case mdComboBox:
    case mdSelectBox:
      if (List != nullptr) List->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
      break;
    case mdCheckBox:
    case mdRadioButton:
      for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
        auto* item = static_cast<CMultiSwitchItem*>(e);
        // The cast gives both branches of the choice one common type, as Check and Radio point to
        // different classes.
        view::CView* control = Mode == mdCheckBox ? static_cast<view::CView*>(item->Check) : item->Radio;
        if (control != nullptr)
          control->NewRect(view::TRect{control->Rect.x, control->Rect.y, Rect.w - kButtonsExtra, control->Rect.h});
      }
      break;
    default:
      break;
  }
  // The overlay is kept exactly as large as the face.
  if (Overlay != nullptr) Overlay->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
}

// --- Painting --------------------------------------------------------------------------------------

void CMultiSwitch::PaintView() {
  const vgr::TGContext& border = *PGContext;
  // The helpers called below install contexts of their own and, on leaving, return to this one.
  CUseContext use(border);
  if (Items.first == nullptr) {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    vgr::PutIcon(0, 0, vi_basic_::PiconMSwSl);
    return;
  }
  switch (Mode) {
    case mdSlider:
      PaintSlider();
      break;
    case mdMenu:
    case mdMenuBar:
      PaintMenu();
      break;
    default:
      // The controls paint themselves; the pixels between them are the face's.
      vgr::Rectangle(0, 0, Rect.w, Rect.h);
      break;
  }
}

// Repaints the track and then the two strips beside it in the rows of ThumbRect, each (24 - 8) / 2
// = 8 pixels wide. It uses ThumbRect as it stands, so PaintThumb calls it before setting the
// thumb's new row.
void CMultiSwitch::DrawTrack() {
  {
    vgr::TGContext gc = *PGContext;
    gc.PaperColor = CurrentColors[ccInk];
    CUseContext use(gc);
    vgr::BorderFrame(TrackRect.x, TrackRect.y, TrackRect.w, TrackRect.h, kFrameHeight, kSunken);
  }
  CUseContext use(*PGContext);
  const INT strip = (ThumbRect.w - TrackRect.w) / 2;
  vgr::Rectangle(ThumbRect.x, ThumbRect.y, strip, ThumbRect.h);
  vgr::Rectangle(TrackRect.x + TrackRect.w, ThumbRect.y, strip, ThumbRect.h);
}

// The grip is a pair of lines one pixel above and below the thumb's middle. Their two shadow
// colours change places when the thumb is pressed, to match the sunken frame.
void CMultiSwitch::DrawThumb(bool pressed) {
  CUseContext use(*PGContext);
  vgr::BorderFrame(ThumbRect.x, ThumbRect.y, ThumbRect.w, ThumbRect.h, kThumbFrame, pressed ? kSunken : kRaised);
  const INT middle = ThumbRect.y + ThumbRect.h / 2;
  // Both ends stay inside the 3-pixel frame: for a 24-pixel thumb the line runs from column 3 to
  // column 20.
  const INT from = ThumbRect.x + 3, to = ThumbRect.x + ThumbRect.w - 4;
  vgr::SetGCInkColor(pressed ? CurrentColors[ccTopShadow] : CurrentColors[ccBottomShadow]);
  vgr::Line(from, middle - 1, to, middle - 1);
  vgr::SetGCInkColor(pressed ? CurrentColors[ccBottomShadow] : CurrentColors[ccTopShadow]);
  vgr::Line(from, middle + 1, to, middle + 1);
}

// Paints from back to front: background, track, thumb, then the texts. The track must come before
// the thumb, which lies across it.
void CMultiSwitch::PaintSlider() {
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  {
    vgr::TGContext gc = *PGContext;
    gc.PaperColor = CurrentColors[ccInk];
    CUseContext use(gc);
    vgr::BorderFrame(TrackRect.x, TrackRect.y, TrackRect.w, TrackRect.h, kFrameHeight, kSunken);
  }
  DrawThumb(false);
  // A copy of its own for the texts, so the ink and paper colours set here do not reach the
  // frames.
  vgr::TGContext text = *PGContext;
  text.TextColor = CurrentColors[ccInk];
  text.PaperColor = CurrentColors[ccPaper];
  CUseContext use(text);
  INT k = 0;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++k)
    OutText(kMargin, kMargin + k * ItemHeight, static_cast<CMultiSwitchItem*>(e)->Text);
}

// Draws the frame and then each item according to its Selected and Disabled flags. One context
// serves the whole loop, so each item sets its own paper and text colours and undoes any pattern
// it used.
void CMultiSwitch::PaintMenu() {
  vgr::TGContext gc = *PGContext;
  gc.PaperColor = CurrentColors[ccBorderPaper];
  CUseContext use(gc);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, kMenuFrame, kRaised);
  const INT fontHeight = vgr::GetTextD(Font);
  INT x = kMargin, y = kMargin;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    if (Mode == mdMenuBar) {
      // For an item with X = 40 the text starts from 46 and the highlight from 42, which leaves
      // room for the bar's 2-pixel frame. The row is computed from the face's height, because a
      // bar may be taller than its items.
      x = item->X + 6;
      y = Rect.h / 2 - fontHeight / 2 - 2;
    }
    const view::TRect area = Mode == mdMenu ? view::TRect{2, y - 1, Rect.w - 4, ItemHeight + 1}
                                            : view::TRect{x - 4, 2, item->Width, Rect.h - 4};
    // The text moves with the relief: against an unselected item it shifts one pixel right and
    // down when the highlight is sunken (chosen by mouse or Enter) and one pixel left and up when
    // it is raised (reached by an arrow or the wheel).
    if (item->Selected) {
      vgr::SetGCPaperColor(CurrentColors[ccSelectPaper]);
      vgr::SetGCTextColor(CurrentColors[ccSelectInk]);
      vgr::BorderFrame(area.x, area.y, area.w, area.h, kMenuFrame, MouseLook ? kSunken : kRaised);
      if (MouseLook)
        OutText(x + 3, y + 2, item->Text);
      else
        OutText(x + 1, y, item->Text);
    } else {
      vgr::SetGCPaperColor(CurrentColors[ccBorderPaper]);
      vgr::SetGCTextColor(CurrentColors[ccInk]);
      OutText(x + 2, y + 1, item->Text);
    }
    // A disabled item is drawn normally first and then covered with a dotted pattern in the paper
    // colour, so a disabled item that is selected keeps its highlight underneath.
    if (item->Disabled) {
      vgr::SetGCWriteMode(vgr::wmCopy);
      vgr::SetGCPaperFColor(CurrentColors[ccBorderPaper]);
      vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spDotted));
      if (Mode == mdMenu)
        vi_basic::PaintDottedRectangle(2, y - 1, Rect.w - 5, ItemHeight + 1);
      else
        vi_basic::PaintDottedRectangle(x - 4, 2, item->Width, Rect.h - 5);
      // Back to solid painting, or the following items would be drawn with the dots as well.
      vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spSolid));
      vgr::SetGCWriteMode(vgr::wmPaint);
      vgr::SetGCInkStyle(vgr::isSolid);
    }
    // A menu moves down row by row; a bar takes x from each item instead.
    if (Mode == mdMenu) y += ItemHeight;
  }
}

// Draws the focus frame as four one-pixel edges, dotted while the switch is selected. The upright
// edges start at y = 1 and are two pixels shorter, so no corner is painted twice.
void CMultiSwitch::PaintViewSelect() {
  vgr::TGContext gc = *PGContext;
  if (IsSelected()) {
    gc.PaperMode = vgr::pmPattern;
    gc.Pattern = vgr::GetStockPattern(vgr::spDotted);
    gc.PaperFColor = CurrentColors[ccBorderInk];
    gc.PaperColor = CurrentColors[ccBorderPaper];
    gc.WriteMode = vgr::wmCopy;
    CUseContext use(gc);
    vgr::Rectangle(0, 0, Rect.w, 1);
    vgr::Rectangle(0, Rect.h - 1, Rect.w, 1);
    vgr::Rectangle(0, 1, 1, Rect.h - 2);
    vgr::Rectangle(Rect.w - 1, 1, 1, Rect.h - 2);
    return;
  }
  gc.PaperColor = CurrentColors[ccBorderPaper];
  CUseContext use(gc);
  // The focus frame of a menu lies on its raised border, so losing the focus means drawing that
  // border again, unfilled to leave the items alone. The other faces just get their edge in the
  // paper colour.
  if (Mode == mdMenu || Mode == mdMenuBar) {
    vgr::BorderFrame(0, 0, Rect.w, Rect.h, kMenuFrame, kPlain);
    return;
  }
  vgr::Rectangle(0, 0, Rect.w, 1);
  vgr::Rectangle(0, Rect.h - 1, Rect.w, 1);
  vgr::Rectangle(0, 1, 1, Rect.h - 2);
  vgr::Rectangle(Rect.w - 1, 1, 1, Rect.h - 2);
}

// Brings the Selected flags and the thumb in line with CurrentIndex, so callers set the index
// first. When InitGC succeeds the thumb is painted at once; otherwise its row is stored and the
// view is invalidated for a later paint.
void CMultiSwitch::PaintThumb(bool pressed) {
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n)
    static_cast<CMultiSwitchItem*>(e)->Selected = n == CurrentIndex ? 1 : 0;
  if (InitGC()) {
    // The track goes first, while ThumbRect.y still holds the former position; the new row is set
    // after it.
    DrawTrack();
    ThumbRect.y = INT(CurrentIndex - 1) * ItemHeight + kMargin;
    DrawThumb(pressed);
    // Belongs to the successful InitGC above; the other path must not call it.
    DoneGC();
    return;
  }
  ThumbRect.y = INT(CurrentIndex - 1) * ItemHeight + kMargin;
  InvalidateView();
}

// Makes the current item the one selected item. If the current item is disabled or does not exist,
// the earlier selection stays as it is, while CurrentIndex keeps its new value.
void CMultiSwitch::SelectMenuItem() {
  CMultiSwitchItem* current = ItemAt(CurrentIndex);
  if (current == nullptr || current->Disabled) return;
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n)
    static_cast<CMultiSwitchItem*>(e)->Selected = n == CurrentIndex ? 1 : 0;
  InvalidateView();
}

// --- Input -----------------------------------------------------------------------------------------

DWORD CMultiSwitch::Previous() const { return CurrentIndex <= 1 ? ItemCount : CurrentIndex - 1; }
// Wraps round: with 5 items, 5 is followed by 1, and an index beyond the count also returns to 1.
DWORD CMultiSwitch::Next() const { return CurrentIndex >= ItemCount ? 1 : CurrentIndex + 1; }

// Used for presses in the track, which stop at the ends. With bounds 1 and 4, a step of +1 from 4
// is clamped to 4 and returns without painting or output.
void CMultiSwitch::StepIndex(INT delta) {
  // The sum is signed, so a step down from 0 cannot wrap to a huge number. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp does not allow.
  const INT wanted = std::clamp(INT(CurrentIndex) + delta, INT(LowestIndex), std::max(INT(LowestIndex), INT(HighestIndex)));
  if (DWORD(wanted) == CurrentIndex) return;
  CurrentIndex = DWORD(wanted);
  PaintThumb(false);
  Output();
}

// Starts a drag. With the mouse captured, moves outside the switch still arrive, and HandleSlider
// measures them from dragY_.
void CMultiSwitch::TrackSlider(INT x, INT y) {
  (void)x;
  PaintThumb(true);
  dragY_ = y;
  dragging_ = true;
  BeginCaptureMouse();
}

// Reaches from the track's top to just above the thumb. Since the thumb moves with each step, a
// held press stops stepping once the thumb arrives under the pointer.
bool CMultiSwitch::InTrackAbove(INT x, INT y) const {
  return x >= TrackRect.x && x < TrackRect.x + TrackRect.w && y >= TrackRect.y && y < ThumbRect.y;
}

bool CMultiSwitch::InTrackBelow(INT x, INT y) const {
  return x >= TrackRect.x && x < TrackRect.x + TrackRect.w && y >= ThumbRect.y + ThumbRect.h &&
         y < TrackRect.y + TrackRect.h;
}

// A switch that cannot hold the focus itself passes it to its owner, unless the owner has it
// already.
void CMultiSwitch::GiveFocus() {
  if (Options & view::ofSelectable)
    Select();
  else if (Owner != nullptr && !Owner->IsSelected())
    Owner->Select();
}

// Returns the item's number counted from 1, or 0 where there is none. In a menu with ItemHeight
// 20, y = 25 gives (25 - 4) / 20 + 1 = 2.
DWORD CMultiSwitch::MenuItemAt(INT x, INT y) {
  if (Mode == mdMenu) {
    // Needed because integer division rounds toward zero: y = 1 would give -3 / 20 = 0 and so
    // choose item 1.
    if (y < kMargin) return 0;
    const DWORD n = DWORD((y - kMargin) / std::max(1, ItemHeight)) + 1;
    return n <= ItemCount ? n : 0;
  }
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    // Both ends count, so the column shared by two neighbours belongs to the earlier item.
    if (item->X <= x && x <= item->X + item->Width) return n;
  }
  return 0;
}

// While the thumb is dragged or the track stepped, the other mouse events
// stop here; presses and releases go on to the instrument base, which runs
// the application's OnMouseDown and OnMouseUp.
bool CMultiSwitch::HeldMouseEvent(const vcore::TEvent* event) {
  // A true result makes ReceiveEvent stop the event; false lets it go on to the base.
  const std::uint32_t kind = event->Kind;
  return kind != 0 && (kind & vcore::evMouse) && !(kind & (vcore::evMouseDown | vcore::evMouseUp));
}

// Works in three states: dragging the thumb, holding a press in the track, or idle. The first two
// are checked before anything else, so an event during a held press cannot start another action.
// True means the event is used up, false that the base still gets it.
bool CMultiSwitch::HandleSlider(vcore::TEvent* event, bool up, bool down) {
  const INT x = event->X(), y = event->Y;
  const bool left = (event->Button() & vcore::mbLeft) != 0;
  if (dragging_) {
    if (event->Kind == vcore::evMouseMove) {
      // Moves that pile up are dropped: the thumb follows the newest.
      if (vcore::EventQueueLength() > kMaxWaitingEvents) return true;
      INT delta = y - dragY_;
      // The move is cut to the room left below and then above the thumb, which keeps it within the
      // track and the index between 1 and ItemCount.
      delta = std::min(delta, TrackRect.y + TrackRect.h - (ThumbRect.y + ThumbRect.h));
      delta = std::max(delta, TrackRect.y - ThumbRect.y);
      // Advances by the cut distance, not to y. After the pointer overshoots an end, it must come
      // back by the same amount before the thumb moves again.
      dragY_ += delta;
      ThumbRect.y += delta;
      // The row under the thumb's middle decides. With row and thumb height 16, y = 11 gives (11 +
      // 8 + 16 - 4) / 16 = 1 and y = 13 gives 33 / 16 = 2. Output follows only when this number
      // changes, not on every move.
      const INT index = (ThumbRect.y + ThumbRect.h / 2 + ItemHeight - kMargin) / std::max(1, ItemHeight);
      if (index >= 1 && DWORD(index) != CurrentIndex) {
        CurrentIndex = DWORD(index);
        PaintThumb(true);
        Output();
      }
      return true;
    }
    if (event->Kind == vcore::evMouseUp && left) {
      // The release ends the capture and sets the thumb raised on the row of CurrentIndex. It
      // returns false so that the base sees the release too.
      dragging_ = false;
      EndCaptureMouse();
      PaintThumb(false);
      return false;
    }
    return HeldMouseEvent(event);
  }
  if (stepping_ != 0) {
    if (event->Kind == vcore::evMouseAuto && left) {
      // Repeats step only while the pointer is still in the track on the side where the press
      // began, so leaving the track pauses the stepping and returning resumes it.
      if ((stepping_ < 0 && InTrackAbove(x, y)) || (stepping_ > 0 && InTrackBelow(x, y))) StepIndex(stepping_);
      return true;
    }
    if (event->Kind == vcore::evMouseUp && left) {
      stepping_ = 0;
      EndCaptureMouse();
      return false;
    }
    return HeldMouseEvent(event);
  }
  const bool textArea = kMargin < x && x < Rect.w - kTextAreaRight && kMargin < y && y < Rect.h - kMargin;
  if (event->Kind == vcore::evMouseMove) {
    if (Inside(ThumbRect, x, y) || Inside(TrackRect, x, y) || textArea) {
      vgr::SetStockMouse(vgr::smHand);
      // The move is turned into a broadcast before it goes on, so the base receives cmMouseMove
      // instead of a plain mouse move.
      event->Kind = vcore::evBroadcast;
      event->Code = vcore::cmMouseMove;
    }
    return false;
  }
  if ((event->Kind == vcore::evMouseDown || event->Kind == vcore::evMouseAuto) && left) {
    GiveFocus();
    if (Inside(ThumbRect, x, y)) {
      TrackSlider(x, y);
    } else if (InTrackAbove(x, y)) {
      // The first step is taken at once; stepping_ then records the direction for the repeats that
      // follow while the button is held.
      StepIndex(-1);
      stepping_ = -1;
      BeginCaptureMouse();
    } else if (InTrackBelow(x, y)) {
      StepIndex(+1);
      stepping_ = +1;
      BeginCaptureMouse();
    } else if (textArea) {
      const DWORD n = DWORD((y - kMargin) / std::max(1, ItemHeight)) + 1;
      // A press between the last item and the bottom edge chooses nothing.
      if (n <= ItemCount) {
        CurrentIndex = n;
        PaintThumb(false);
        Output();
      }
    }
    return false;
  }
  // Arrows and wheel wrap round at the ends, unlike presses in the track.
  if (up || down) {
    CurrentIndex = up ? Previous() : Next();
    PaintThumb(false);
    Output();
    return true;
  }
  return false;
}

// Handles just the arrows and the wheel; presses are left to the controls, which report back
// through HandleNotification. A step leaves one item with its Selected flag set, in the check box
// mode as well.
bool CMultiSwitch::HandleButtons(vcore::TEvent* event, bool up, bool down) {
  (void)event;
  if (!up && !down) return false;
  CurrentIndex = up ? Previous() : Next();
  DWORD n = 1;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n) {
    auto* item = static_cast<CMultiSwitchItem*>(e);
    vcont::CCheckBox* control = item->Check != nullptr ? static_cast<vcont::CCheckBox*>(item->Check) : item->Radio;
    item->Selected = n == CurrentIndex ? 1 : 0;
    if (control == nullptr) continue;
    if (item->Selected)
      control->Select();
    else
      control->Deselect();
  }
  return true;
}

// The mouse chooses an item and sends output at once. Arrows and wheel only move the highlight,
// and Enter then sends the output. MouseLook records which of the two happened, for PaintMenu.
bool CMultiSwitch::HandleMenu(vcore::TEvent* event, bool up, bool down) {
  const INT x = event->X(), y = event->Y;
  if (event->Kind == vcore::evMouseMove) {
    vgr::SetStockMouse(vgr::smHand);
    event->Kind = vcore::evBroadcast;
    event->Code = vcore::cmMouseMove;
    return false;
  }
  if ((event->Kind == vcore::evMouseDown || event->Kind == vcore::evMouseAuto) &&
      (event->Button() & vcore::mbLeft)) {
    GiveFocus();
    const DWORD n = MenuItemAt(x, y);
    // Where no item lies nothing is chosen.
    if (n == 0) return false;
    CurrentIndex = n;
    MouseLook = 1;
    SelectMenuItem();
    Output();
    return false;
  }
  if (up || down) {
    // The index moves even onto a disabled item, where SelectMenuItem leaves the highlight alone.
    // The next step therefore goes on past it instead of getting stuck.
    CurrentIndex = up ? Previous() : Next();
    MouseLook = 0;
    SelectMenuItem();
    return true;
  }
  // Enter counts only without modifiers and while the switch has the focus; otherwise the key goes
  // on to the base.
  if (event->Kind == vcore::evKeyDown && vcore::KeyChar(event->Code) == kEnterChar &&
      (event->Code & kModifiers) == 0 && IsSelected()) {
    MouseLook = 1;
    SelectMenuItem();
    Output();
    return true;
  }
  return false;
}

// Copies the state of the controls back into the items and sends the output. Commands that do not
// fit the mode or come from another list are left unstopped.
void CMultiSwitch::HandleNotification(vcore::TEvent* event) {
  const std::uint32_t code = event->Code;
  if (code == ncRadio && Mode == mdRadioButton) {
    DWORD n = 1;
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n) {
      auto* item = static_cast<CMultiSwitchItem*>(e);
      if (item->Radio == nullptr) continue;
      // Every button is read again, not just the sender, because choosing one can clear another.
      // The sender decides CurrentIndex.
      item->Selected = item->Radio->Checked() ? 1 : 0;
      if (event->Data == item->Radio) CurrentIndex = n;
    }
    Output();
  } else if (code == ncCheck && Mode == mdCheckBox) {
    DWORD n = 1;
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n) {
      auto* item = static_cast<CMultiSwitchItem*>(e);
      if (item->Check == nullptr) continue;
      // Several boxes may be checked together, so each flag follows its own box.
      item->Selected = item->Check->Checked() ? 1 : 0;
      if (event->Data == item->Check) CurrentIndex = n;
    }
    Output();
  } else if ((code == ncListText || code == ncListConfirmed) && List != nullptr && event->Data == List) {
    // The list counts from 0 and the items from 1. A position of -1 becomes 0, which matches no
    // item and clears every flag.
    const DWORD chosen = DWORD(List->GetSel() + 1);
    DWORD n = 1;
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next, ++n)
      static_cast<CMultiSwitchItem*>(e)->Selected = n == chosen ? 1 : 0;
    Output();
  } else {
    return;
  }
  StopEvent(event);
}

// Filters by access and the disabled state first, then offers the event to the face's handler, and
// passes to the base what the handler did not use. Notifications come last, after the base has had
// its turn.
void CMultiSwitch::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const std::uint32_t kind = event->Kind;
  // Without access all mouse events are stopped here, and keys as well while the switch has the
  // focus. Other events, such as commands and broadcasts, still pass.
  if (!AccessAllowed() && ((kind & vcore::evMouse) || (IsSelected() && (kind & vcore::evKeyboard)))) {
    vgr::SetStockMouse(vgr::smRefused);
    StopEvent(event);
    return;
  }
  // A disabled switch ignores mouse and keys without stopping them, though a press still selects
  // the owner. Other kinds of event continue to the base.
  if (Disabled) {
    if (kind == vcore::evMouseDown && Owner != nullptr && !Owner->IsSelected()) Owner->Select();
    if (kind & (vcore::evMouse | vcore::evKeyboard)) return;
  }
  // Up and down: the arrows (keys only while the switch holds the focus)
  // and the wheel.
  const std::uint32_t vk = vcore::KeyVirtual(event->Code);
  const bool key = (kind == vcore::evKeyDown || kind == vcore::evKeyRepeat) && (event->Code & kModifiers) == 0 &&
                   IsSelected();
  // Only the sign of the wheel's value is used, so one wheel event moves one item however large
  // the value is.
  const INT wheel = kind == vcore::evMouseWheel ? INT(event->Info) : 0;
  const bool up = (key && (vk == vcore::VK_UP || vk == vcore::VK_LEFT)) || wheel > 0;
  const bool down = (key && (vk == vcore::VK_DOWN || vk == vcore::VK_RIGHT)) || wheel < 0;
  bool handled = false;
  // The combo and select boxes have no case here, because their list handles its own input.
  // Without items there is nothing to step through, so the base gets the event directly.
  if (!Disabled && Items.first != nullptr) switch (Mode) {
      case mdSlider:
        handled = HandleSlider(event, up, down);
        break;
      case mdCheckBox:
      case mdRadioButton:
        handled = HandleButtons(event, up, down);
        break;
      case mdMenu:
      case mdMenuBar:
        handled = HandleMenu(event, up, down);
        break;
      default:
        break;
    }
  if (handled) {
    StopEvent(event);
    return;
  }
  CInstrument::ReceiveEvent(event);
  // The base may have used up the event; a Kind of 0 marks it as finished.
  if (event->Kind == 0) return;
  // The range test relies on the order of the modes: all faces made of controls must lie between
  // mdComboBox and mdRadioButton. A mode added between them is treated as one too.
  if (event->Kind == vcore::evMouseDown && Mode >= mdComboBox && Mode <= mdRadioButton) {
    if (Owner != nullptr && !Owner->IsSelected()) Owner->Select();
    return;
  }
  if (event->Kind == vcore::evCommand) HandleNotification(event);
}

}  // namespace vi_msw
