// The editor settings dialog and its colour swatch.
#include "vi_cnvsi/settings_dialog.h"

#include <algorithm>

#include "qk/cp1250.h"
#include "vi_cnvsi/editor_math.h"
#include "views/vcolor.h"
#include "views/vmsg.h"
#include "views/vview.h"

namespace vi_cnvsi {

namespace {

// Builds and runs the modal window where the grid's spacing, offset and colour and the guide line
// colour are edited. Init creates the views, records them in owned_ and keeps each offset range
// tied to its spacing; ReceiveEvent renews that tie whenever a spacing box reports a change. Exec
// blocks until OK or Cancel, after which GetValues reads the results straight from the controls.
// Done deletes those controls, so GetValues has to be called between Init and Done.
const char* const kTitle = "Nastavení editoru"_cz;
const char* const kGridFrame = "Rastr";
const char* const kSpacing = "Rozestup bodů rastru"_cz;
const char* const kOffset = "Počáteční posunutí rastru"_cz;
const char* const kHorizontal = "vodorovně"_cz;
const char* const kVertical = "svisle";
const char* const kGridColour = "Barva rastru";
const char* const kGuidesFrame = "Vodicí čáry"_cz;
const char* const kGuideColour = "Barva vodicí čáry"_cz;

inline constexpr INT kWidth = 400;
inline constexpr INT kMargin = 12;
inline constexpr INT kBoxW = 65;
inline constexpr INT kRowH = 22;
inline constexpr INT kLabelH = 16;
inline constexpr INT kSampleW = 90;
inline constexpr INT kSampleH = 30;
inline constexpr std::uint32_t kWindowOptions = 2819;

// Records the view for deletion in Done and hands back the same pointer with its concrete type, so
// creation and set-up can share one expression.
template <class T>
T* Own(std::vector<view::CView*>& owned, T* v) {
  owned.push_back(v);
  return v;
}

}  // namespace

// --- The swatch ----------------------------------------------------------------------------------

void CColorSample::Init(const vcore::TRect& rect, vgr::TColor color) {
  CViewControl::Init(rect);
  Color = color;
}

// Color is read afresh at each paint, so a new colour shows only once the view has been
// invalidated, as ReceiveEvent does after a choice.
void CColorSample::PaintView() {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(Color);
  vgr::SetGCInkColor(0);
  vgr::SetGCInkWidth(1);
  vgr::BoxFill(0, 0, Rect.w, Rect.h, true);
}

void CColorSample::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    StopEvent(event);
    // The popup opens at the swatch's lower left corner: the local point (0, Rect.h) is turned
    // into absolute coordinates in place.
    std::int32_t x = 0, y = Rect.h;
    ConvertToAbs(x, y);
    // The popup works on a copy, so leaving it with anything but OK keeps the old Color.
    vgr::TColor c = Color;
    if (vcolor::DoColorBoxPopUp(x, y, c) == vcore::cmOK) {
      Color = c;
      InvalidateView();
    }
    return;
  }
  // A mouse move is rewritten in place as a cmMouseMove broadcast and then falls through to the
  // base handler. The position is read out first because the new form carries x in Info and y in
  // Y.
  if (event->Kind == vcore::evMouseMove) {
    const std::int32_t x = event->X(), y = event->Y;
    event->Kind = vcore::evBroadcast;
    event->Code = vcore::cmMouseMove;
    event->Y = y;
    event->Info = std::uint32_t(x);
  }
  CViewControl::ReceiveEvent(event);
}

// --- The dialog ----------------------------------------------------------------------------------

void CEditorSettingsDialog::Init(INT spacingX, INT spacingY, INT offsetX, INT offsetY, vgr::TColor gridColor,
                                 vgr::TColor guideColor) {
  const INT height = 265;
  // The adjusted w and h size only the outer window; the body below keeps the unadjusted 400 by
  // 265, which all the control positions assume.
  std::int32_t w = kWidth, h = height;
  vcore::AdjustWindowSize(w, h, true, false, false);
  vwin::CWindow::Init(vcore::TRect{100, 100, w, h}, kWindowOptions, kTitle);
  auto* body = Own(owned_, new view::CDBNodeView);
  body->Init(vcore::TRect{0, 0, kWidth, height});
  RegisterFirst(body);

  auto* grid = Own(owned_, new vcont::CButtonGroup);
  grid->Init(vcore::TRect{5, 5, 390, 148}, kGridFrame);
  const auto heading = [&](INT x, INT y, const char* text) {
    auto* t = Own(owned_, new vcont::CSelectableText);
    t->Init(vcore::TRect{x, y, 200, kLabelH}, text, nullptr);
    t->MakeOwnContext(view::gckDefault)->Font = vgr::CaptionFont();
    body->Register(t);
  };
  // Makes a count box and its label. The start value is clamped to the range, and Receiver is set
  // to the dialog so that the box's change codes reach ReceiveEvent. With x = 90 the box starts at
  // 102 and its label spans 22 to 97, leaving a gap of 5.
  const auto countBox = [&](INT x, INT y, INT value, INT min, INT max, const char* label) {
    auto* b = Own(owned_, new vcont::CIntegerCountBox);
    b->Init(vcore::TRect{kMargin + x, y, kBoxW, kRowH}, std::clamp(value, min, max), min, max);
    b->Receiver = this;
    auto* l = Own(owned_, new vcont::CSelectableText);
    l->Init(vcore::TRect{kMargin + x - 80, y + 3, 75, kLabelH}, label, b);
    body->Register(l);
    body->Register(b);
    return b;
  };
  heading(kMargin, 24, kSpacing);
  heading(kMargin + 210, 24, kOffset);
  SpacingX = countBox(90, 44, spacingX, kSpacingMin, kSpacingMax, kHorizontal);
  SpacingY = countBox(90, 70, spacingY, kSpacingMin, kSpacingMax, kVertical);
  // The limits come from the finished spacing boxes, not from the arguments, so they respect the
  // clamping done there; the spacing boxes must therefore be made first. A spacing box holding 10
  // allows offsets 0 to 9, and an offset of 12 opens as 9.
  OffsetX = countBox(300, 44, offsetX, 0, SpacingX->GetValue() - 1, kHorizontal);
  OffsetY = countBox(300, 70, offsetY, 0, SpacingY->GetValue() - 1, kVertical);
  // Puts the label at y and the swatch 18 below it. For y = 100 the swatch covers 118 to 148,
  // inside the grid frame that ends at 153.
  const auto sample = [&](INT y, vgr::TColor colour, const char* label) {
    auto* s = Own(owned_, new CColorSample);
    s->Init(vcore::TRect{kMargin, y + kLabelH + 2, kSampleW, kSampleH}, colour);
    auto* l = Own(owned_, new vcont::CSelectableText);
    l->Init(vcore::TRect{kMargin, y, 200, kLabelH}, label, s);
    l->MakeOwnContext(view::gckDefault)->Font = vgr::CaptionFont();
    body->Register(l);
    body->Register(s);
    return s;
  };
  GridSample = sample(100, gridColor, kGridColour);
  auto* guides = Own(owned_, new vcont::CButtonGroup);
  guides->Init(vcore::TRect{5, 158, 390, 72}, kGuidesFrame);
  GuideSample = sample(176, guideColor, kGuideColour);
  Ok = Own(owned_, new vcont::CButton);
  Ok->Init(vcore::TRect{260, 236, 65, kRowH}, vmsg_::_OK, vcore::cmOK, true);
  Cancel = Own(owned_, new vcont::CButton);
  Cancel->Init(vcore::TRect{330, 236, 65, kRowH}, vmsg_::_Cancel, vcore::cmCancel);
  body->Register(Ok);
  body->Register(Cancel);
  // The frames behind the controls they surround.
  body->Register(grid);
  body->Register(guides);
}

void CEditorSettingsDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand)) {
    // Closing the window counts as Cancel, a result that also ends the loop in Exec.
    if (event->Code == vcore::cmClose) {
      StopEvent(event);
      EndModal(vcore::cmCancel);
      return;
    }
    if (event->Code >= vcont::ncTextChanged && event->Code <= vcont::ncStepDown) {
      for (auto [spacing, offset] : {std::pair{SpacingX, OffsetX}, std::pair{SpacingY, OffsetY}}) {
        // Data identifies the box that sent the code; codes from the offset boxes match neither
        // spacing and change nothing here.
        if (event->Data != static_cast<view::CView*>(spacing)) continue;
        // The offset is read before its limit moves. If the spacing drops from 20 to 8 with offset
        // 15, Max becomes 7 and so does the offset; going back to 20 raises Max to 19 but leaves
        // the offset at 7.
        const INT keep = offset->GetValue();
        offset->Max = spacing->GetValue() - 1;
        offset->SetValue(std::min(keep, offset->Max));
        offset->InvalidateView();
      }
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CEditorSettingsDialog::Exec() {
  std::uint32_t result = 0;
  // Any other result starts the modal run again, so callers need to handle just these two.
  do {
    result = vwin::CWindow::Exec();
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  return result;
}

void CEditorSettingsDialog::GetValues(INT& spacingX, INT& spacingY, INT& offsetX, INT& offsetY,
                                      vgr::TColor& gridColor, vgr::TColor& guideColor) {
  spacingX = SpacingX->GetValue();
  spacingY = SpacingY->GetValue();
  // Capped once more against the spacing just read, so the caller gets an offset below the spacing
  // whatever the box's own limit is at that moment.
  offsetX = std::min(OffsetX->GetValue(), spacingX - 1);
  offsetY = std::min(OffsetY->GetValue(), spacingY - 1);
  gridColor = GridSample->Color;
  guideColor = GuideSample->Color;
}

void CEditorSettingsDialog::Done() {
  // The window shuts down while its views still exist; they are then deleted newest first, which
  // leaves the body, the first one recorded, until last. Clearing the list keeps a second call
  // from deleting them again.
  vwin::CWindow::Done();
  for (auto v = owned_.rbegin(); v != owned_.rend(); ++v) delete *v;
  owned_.clear();
}

}  // namespace vi_cnvsi
