// The colours and line dialog of an attribute record, the sample it and
// the grid dialog paint, and the line kind list they share.
#include "dv_sketch/draw_db_dialogs.h"

#include <algorithm>
#include <cstring>

#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "views/vgr.h"

namespace draw_db {

namespace {

// Edits a working copy of an attribute record and shows the result in a live sample. Init copies
// the caller's record and builds the controls; colour and pattern notifications change the copy
// and repaint the sample, while line width and kind are read from their controls in Apply, which
// writes the whole copy back. In paper mode there are no line controls, and the frame and shadow
// flags decide which colour targets are enabled. The sample also has a grid form that draws points
// or lines, and two helpers turn a line kind into a list row and back.
const char* const _ColoursTitle = "Nastavení barev"_cz;
const char* const _ColoursTargets = "Barva";
const char* const _ColoursLine = "Nastavení čáry"_cz;
const char* const _ColoursWidth = "tloušťka"_cz;
const char* const _SampleText = "Text";

constexpr std::uint32_t kSampleTextOptions = 20;
constexpr vgr::TColor kWhite = 16777215;
constexpr std::int32_t kGridPitch = 10;
constexpr std::int32_t kSampleBorder = 4;
constexpr std::int32_t kInkSquare = 6;
constexpr std::uint32_t kMostWidth = 1000;
constexpr std::uint32_t kTargetTextHigh = 31;

// The colour targets: text, hot key, and whether the target applies.
struct TTarget {
  const char* Text;
  std::int32_t Hot;
};
// The order matters: Init puts entry i into Target[i] and disables entries by index in paper mode,
// 4 being the text and 5 and 6 the two shadows.
const TTarget kTargets[] = {{"inkoustu", 0},        {"papíru"_cz, 0},         {"popředí rastru"_cz, 3},
                            {"pozadí rastru"_cz, 2},   {"textu", 2},             {"horního stínu"_cz, 0},
                            {"spodního stínu"_cz, 0}};
const TTarget kFrameTarget = {"rám"_cz, 0};

}  // namespace

// --- Line kinds --------------------------------------------------------------------------------

void FillLineKinds(vcont::CListBox* list, std::uint32_t kind) {
  if (list == nullptr) return;
  // Stays at -1 for a kind that is not in the table; SelectedLineKind takes a negative row as no
  // choice and returns the kind it was given.
  std::int32_t selected = -1;
  for (std::uint32_t i = 0; i < std::size(kLineKindEntries); ++i) {
    // Row i takes icon kFirstLineKindIcon + i, so the icons must be numbered without gaps in the
    // table's order.
    list->AddString("", dv_sketch::LibraryIcon(kFirstLineKindIcon + i), kLineKindEntries[i]);
    if (kLineKindEntries[i] == kind) selected = static_cast<std::int32_t>(i);
  }
  list->SetSel(selected);
}

std::uint32_t SelectedLineKind(const vcont::CListBox* list, std::uint32_t kind) {
  if (list == nullptr) return kind;
  const std::int32_t i = list->GetSel();
  if (i < 0 || i >= static_cast<std::int32_t>(std::size(kLineKindEntries))) return kind;
  return kLineKindEntries[i];
}

// --- Sample ------------------------------------------------------------------------------------

void CSampleView::Init(const vcore::TRect& rect) { view::CView::Init(rect); }

// The record's font and text alignment are not taken over: the sample keeps its own font and a
// fixed alignment, and the rest follows the record.
void CSampleView::SetAttributes(sk_cnst::TAttributes record) {
  const vgr::HFONT own = Attributes.Font;
  Attributes = record;
  Attributes.Font = own;
  Attributes.TextAlign = kSampleTextOptions;
  InvalidateView();
}

void CSampleView::SetGridPoints(std::uint8_t points) {
  if (!GridMode) return;
  GridPoints = points;
  InvalidateView();
}

void CSampleView::PaintView() {
  const std::int32_t w = Rect.w, h = Rect.h;
  if (GridMode) {
    // A copy of the default context is changed, so the white paper stays out of the context the
    // view handed over.
    vgr::TGContext white;
    if (const vgr::TGContext* gc = GetPGContext(view::gckDefault)) white = *gc;
    white.PaperMode = vgr::pmSolid;
    white.PaperColor = kWhite;
    vgr::SetGContext(&white);
    vgr::ShadedFrameFill(0, 0, w, h, 1);
    // Applied after the white ground is filled, so the record affects only the points or lines.
    sk_cnst::ApplyAttributes(&Attributes);
    if (GridPoints) {
      // Points keep a full pitch from the edges: a width of 55 gives x = 10, 20, 30 and 40, as 50
      // is past 45.
      for (std::int32_t x = kGridPitch; x <= w - kGridPitch; x += kGridPitch)
        for (std::int32_t y = kGridPitch; y <= h - kGridPitch; y += kGridPitch) vgr::Plot(x, y);
    } else {
      for (std::int32_t x = kGridPitch; x <= w - kGridPitch; x += kGridPitch) vgr::Line(x, 1, x, h - 1);
      for (std::int32_t y = kGridPitch; y <= h - kGridPitch; y += kGridPitch) vgr::Line(1, y, w - 1, y);
    }
    return;
  }
  sk_cnst::ApplyAttributes(&Attributes);
  if (PaperMode) {
    vgr::Box(0, 0, w, h);
    if (ShadowOn) {
      vgr::ShadedFrame(0, 0, w, h, kSampleBorder);
      // Inside a shadow the frame moves in by the shadow's 4 pixels: in the 55 by 70 sample it is
      // drawn at 4, 4 with size 47 by 62.
      if (FrameOn) vgr::Frame(kSampleBorder, kSampleBorder, w - 2 * kSampleBorder, h - 2 * kSampleBorder, kSampleBorder);
    } else if (FrameOn) {
      vgr::Frame(0, 0, w, h, kSampleBorder);
    }
    return;
  }
  vgr::ShadedFrameFill(0, 0, w, h, kSampleBorder);
  const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(_SampleText));
  vgr::OutTextXY2(w * 3 / 5, (h - vgr::GetTextD(Attributes.Font != nullptr ? Attributes.Font : vgr::DefaultFont())) / 2,
                  n, _SampleText);
  // The ink is shown as a square filled with it as the solid paper colour. This comes after the
  // text because it changes the current context's paper. In the 72 by 40 sample the square lies at
  // 14, 17.
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(Attributes.InkColor);
  vgr::Rectangle(w / 5, h / 2 - kInkSquare / 2, kInkSquare, kInkSquare);
}

// --- Colours and line --------------------------------------------------------------------------

void CColorsDialog::Init(const vcore::TRect& rect, sk_cnst::TAttributes* record) {
  // PaperMode, FrameOn and ShadowOn must be set before this call, as they choose the controls. The
  // caller's record must stay alive until the run ends, because Apply writes through record_.
  record_ = record;
  Record = *record;
  Open(rect, 275, 315, _ColoursTitle, kColorsIcon);
  Targets = Make<vcont::CButtonGroup>();
  Targets->Init(vcore::TRect{11, 9, 146, 172}, _ColoursTargets);
  static_assert(std::size(kTargets) == sizeof Target / sizeof Target[0]);
  for (std::size_t i = 0; i < std::size(kTargets); ++i) {
    const TTarget& t = i == 0 && PaperMode ? kFrameTarget : kTargets[i];
    vcont::CRadioButton* b = Targets->AddRadioButton(kTargetTextHigh, t.Text, i == 0 ? 1 : 0);
    Target[i] = b;
    b->SetHotPos(t.Hot);
    // In paper mode the text target is off, the first target, there the frame, needs FrameOn, and
    // the two shadows need ShadowOn.
    const bool off = PaperMode && ((i == 0 && !FrameOn) || i == 4 || (i >= 5 && !ShadowOn));
    if (off) b->SetDisable(true);
  }
  Body.Register(Targets);
  if (!PaperMode) {
    auto* title = Make<vcont::CStaticText>();
    title->Init(Natural(172, 15, 0, 17, _ColoursLine, 0), _ColoursLine);
    Body.Register(title);
    Width = Make<vcont::CIntegerCountBox>();
    // Brought into the box's range first: 0 becomes 1 and 5000 becomes 1000.
    const std::uint32_t width = Record.LineWidth < 1 ? 1 : Record.LineWidth > kMostWidth ? kMostWidth : Record.LineWidth;
    // The box keeps clear of its label's text.
    const vcore::TRect label = Natural(170, 35, 0, 17, _ColoursWidth, 0);
    Width->Init(vcore::TRect{std::max(217, label.x + label.w), 34, 45, 17}, static_cast<std::int32_t>(width), 1,
                kMostWidth, 1);
    Label(label.x, label.y, label.w, label.h, _ColoursWidth, Width, 3);
    Body.Register(Width);
    LineKinds = Make<vcont::CListBox>();
    LineKinds->Init(vcore::TRect{168, 55, 94, 77});
    LineKinds->Receiver = this;
    FillLineKinds(LineKinds, Record.LineKind);
    Body.Register(LineKinds);
  }
  Sample = Make<CSampleView>();
  Sample->Init(PaperMode ? vcore::TRect{190, 55, 55, 70} : vcore::TRect{175, 140, 72, 40});
  Sample->PaperMode = PaperMode;
  Sample->FrameOn = FrameOn;
  Sample->ShadowOn = ShadowOn;
  Sample->SetAttributes(Record);
  Body.Register(Sample);
  Colours = Make<vcolor::CColorBoxWin>();
  Colours->Init(vcore::TRect{11, 191, 0, 0}, 1);
  Colours->Receiver = this;
  Body.Register(Colours);
  Patterns = Make<vcolor::CPatternBox>();
  Patterns->Init(vcore::TRect{11, 237, 0, 0});
  Patterns->Receiver = this;
  vgr::TPattern raster;
  std::memcpy(raster.Rows, Record.Raster, sizeof Record.Raster);
  Patterns->SetPatternSelect(raster);
  Body.Register(Patterns);
  Buttons(45, 284, 153, 284);
  Targets->Select();
}

void CColorsDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    // Data has to be this dialog's own colour box; the same code from another control goes on to
    // the base class. An event without a colour changes nothing but is still consumed.
    if (event->Code == vcont::ncColorChosen && event->Data == Colours) {
      const vgr::TColor c = Colours->GetSelColor();
      if (c != vcolor::CColorBoxWin::kNoColor) {
        switch (Targets->GetValue()) {
          case tgInk: Record.InkColor = c; break;
          case tgPaper:
            // A colour also switches the paper to the mode that shows it: the paper target makes
            // it solid, either raster target makes it a pattern.
            Record.PaperMode = vgr::pmSolid;
            Record.PaperColor = c;
            break;
          case tgRaster:
            Record.PaperMode = vgr::pmPattern;
            Record.RasterColor = c;
            break;
          case tgRasterPaper:
            Record.PaperMode = vgr::pmPattern;
            Record.PaperColor = c;
            break;
          case tgText: Record.TextColor = c; break;
          case tgUpperShadow: Record.UpperShadow = c; break;
          case tgLowerShadow: Record.LowerShadow = c; break;
          default: break;
        }
      }
      StopEvent(event);
      Sample->SetAttributes(Record);
      return;
    }
    if (event->Code == vcont::ncPatternChosen && event->Data == Patterns) {
      // A pattern is stored only while the paper is in pattern mode. With solid paper the choice
      // is dropped, so a raster colour has to be picked first.
      if (Record.PaperMode == vgr::pmPattern) {
        const vgr::TPattern p = vcolor::CPatternBox::EventPattern(*event);
        std::memcpy(Record.Raster, p.Rows, sizeof Record.Raster);
      }
      StopEvent(event);
      Sample->SetAttributes(Record);
      return;
    }
  }
  CDocumentDialog::ReceiveEvent(event);
}

// Width and LineKinds are built only outside paper mode, hence the test.
void CColorsDialog::Apply() {
  if (!PaperMode) {
    Record.LineWidth = static_cast<std::uint32_t>(Width->GetValue());
    Record.LineKind = SelectedLineKind(LineKinds, Record.LineKind);
  }
  *record_ = Record;
}

// The flags are set before Init, which reads them. No answer is returned: after Cancel the record
// is simply unchanged.
void RunColorsDialog(sk_cnst::TAttributes* record, view::CNodeView* owner, std::uint8_t paperMode, std::uint8_t frameOn,
                     std::uint8_t shadowOn) {
  if (record == nullptr || owner == nullptr) return;
  CColorsDialog dialog;
  dialog.PaperMode = paperMode;
  dialog.FrameOn = frameOn;
  dialog.ShadowOn = shadowOn;
  dialog.Init(owner->Rect, record);
  owner->RunModal(&dialog, view::rmCenterScreen);
  dialog.Done();
}

}  // namespace draw_db
