// The colour palette window "Paleta": a field of computed colours, the two
// swatches of the colour under choice and the button "Editace...".
#include <algorithm>
#include <cstring>

#include "dv_sketch/draw_db_dialogs.h"
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "views/vcolor.h"

using namespace qk::literals;

namespace draw_fv {

namespace {

// Computes a colour from a position in a field of cells, shows it in two swatches and sends it to
// the drawing document. A press or drag in the field stores the colour in Selected and redraws the
// swatches; the release sends it, as a band colour after a left press and as a fill otherwise. The
// button runs a colour dialog on the same Selected and sends through the same path, so LeftButton
// from the last press also decides what an edited colour applies to. The window owns the field and
// the button, and closing it is left to the document.
const char* const _PaletteTitle = "Paleta";
const char* const _EditColour = "Editace...";
const char* const _SwatchColour = "Barva";
const char* const _SwatchBase = "Základ"_cz;

constexpr std::uint32_t kPaletteStyle = 851;
constexpr vcore::TRect kPaletteRect{0, 0, 258, 175};
constexpr vcore::TRect kEditButtonRect{165, 137, 80, 31};
constexpr std::uint32_t cmEditColour = 1277;
// The field is 64 columns by 32 rows of 4-pixel cells: 64 * 4 = 256 and 32 * 4 = 128. These sizes
// must change together with kHues, kSteps and kCell. With an inset of 1 the whole view is 258 by
// 175, the size in kPaletteRect.
constexpr std::int32_t kFieldW = 256, kFieldH = 128, kFieldExtraH = 45, kCell = 4;
constexpr std::int32_t kHues = 64, kSteps = 32, kHalfSteps = 16, kStepValue = 16;
constexpr std::int32_t kSwatchY = 147, kLabelY = 133, kSwatchColourX = 10, kSwatchBaseX = 85;
constexpr std::int32_t kPaletteSwatchW = 60, kPaletteSwatchH = 20;
constexpr std::uint32_t kFieldContext = 15;
constexpr std::int32_t kDegrees = 360, kSector = 60;

}  // namespace

// Hue runs across and brightness down. The upper half goes from black to the full colour, the
// lower half keeps full brightness and loses saturation towards white. For x = 40, y = 64: c = 10,
// r = 16, h = 56, v = s = 255, so i = 0, f = 56, t = 237, p = 0 and the result is (255, 237, 0).
vgr::TColor CColorField::ColorAt(std::int32_t x, std::int32_t y) {
  // Clamping keeps h at 354 or less, so i stays within 0 to 5 for positions outside the field too.
  const std::int32_t c = std::clamp(x / kCell, 0, kHues - 1), r = std::clamp(y / kCell, 0, kSteps - 1);
  const std::int32_t h = (kCell * c * kDegrees) / kFieldW;
  // Row 16 gives 16 * 16 = 256, one more than a colour byte holds, hence the limit here and for s.
  const std::int32_t v = std::min(kStepValue * r, 255);
  const std::int32_t s = std::min(r < kHalfSteps ? kStepValue * r : kStepValue * (kSteps - r), 255);
  const std::int32_t i = h / kSector, f = h % kSector;
  const std::int32_t p = (v * (255 - s)) >> 8;
  const std::int32_t q = (v * (255 - s * f / kSector)) >> 8;
  const std::int32_t t = (v * (255 - s * (kSector - f) / kSector)) >> 8;
  // These starting values are the result for sector 5, which the switch leaves to its default.
  std::int32_t red = v, green = p, blue = q;
  switch (i) {
    case 0: red = v, green = t, blue = p; break;
    case 1: red = q, green = v, blue = p; break;
    case 2: red = p, green = v, blue = t; break;
    case 3: red = p, green = q, blue = v; break;
    case 4: red = t, green = p, blue = v; break;
    default: break;
  }
  return vgr::MakeRGB(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                      static_cast<std::uint8_t>(blue));
}

// Takes just the position from rect; the size follows from Inset, which must therefore be set
// before this call.
void CColorField::Init(const vcore::TRect& rect, dv_sketch::CPicture* document) {
  Document = document;
  view::CView::Init({rect.x, rect.y, 2 * Inset + kFieldW, 2 * Inset + kFieldH + kFieldExtraH});
}

bool CColorField::Inside(std::int32_t x, std::int32_t y) const {
  return y >= Inset && y < Inset + kFieldH && x >= Inset && x < Rect.w - Inset;
}

void CColorField::PaintView() {
  if (gc_ == nullptr) gc_ = MakeOwnContext(kFieldContext);
  vgr::SetGContext(gc_);
  vgr::ShadedFrame(0, 0, Rect.w, 2 * Inset + kFieldH, Inset);
  // The 2048 cells are skipped when painting starts below the field, as when just the swatches
  // need it.
  if (vgr::GetMinY() < 2 * Inset + kFieldH) {
    vgr::SetGCSolidPaper(true);
    for (std::int32_t x = 0; x < kFieldW; x += kCell)
      for (std::int32_t y = 0; y < kFieldH; y += kCell) {
        vgr::SetGCPaperColor(ColorAt(x, y));
        vgr::Rectangle(x + Inset, y + Inset, kCell, kCell);
      }
  }
  PaintSwatches();
}

// Draws into the current graphics context, so the caller must have set gc_ first. Both swatches
// show Selected, through PaperOf with its flag on and then off.
void CColorField::PaintSwatches() {
  PaperOf(Selected, true);
  vgr::ShadedFrameFill(Inset + kSwatchColourX, 2 * Inset + kSwatchY, kPaletteSwatchW, kPaletteSwatchH, Inset);
  PaperOf(Selected, false);
  vgr::ShadedFrameFill(Inset + kSwatchBaseX, 2 * Inset + kSwatchY, kPaletteSwatchW, kPaletteSwatchH, Inset);
  vgr::OutTextXY2(Inset + kSwatchColourX, 2 * Inset + kLabelY, static_cast<std::uint32_t>(std::strlen(_SwatchColour)),
                  _SwatchColour);
  vgr::OutTextXY2(Inset + kSwatchBaseX, 2 * Inset + kLabelY, static_cast<std::uint32_t>(std::strlen(_SwatchBase)),
                  _SwatchBase);
}

// Draws at once, outside a paint pass, so a drag is followed without repainting the cells. A
// successful InitGC must be matched by DoneGC; if it fails, Selected is already stored and the
// next PaintView shows it.
void CColorField::RepaintSwatches() {
  if (!InitGC()) return;
  if (gc_ == nullptr) gc_ = MakeOwnContext(kFieldContext);
  vgr::SetGContext(gc_);
  PaintSwatches();
  DoneGC();
}

void CColorField::SendChoice() {
  if (Document == nullptr) return;
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Target = Document;
  if (LeftButton) {
    e.Code = dv_sketch::cmBandColour;
    e.Info = Selected;
  } else {
    // The fill travels in an allocated block that is freed after the document returns, unless the
    // document has set e.Data to null. A receiver that keeps the pointer must clear it there.
    void* block = nullptr;
    rtbase::StorageAllocate(block, sizeof(TFillChoice));
    auto* choice = new (block) TFillChoice;
    choice->Color = Selected;
    choice->Solid = 1;
    e.Code = dv_sketch::cmBandFill;
    e.Data = block;
  }
  Document->ReceiveEvent(&e);
  if (!LeftButton && e.Data != nullptr) rtbase::StorageFree(e.Data);
}

void CColorField::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const std::int32_t x = event->X(), y = event->Y;
  if (event->Kind == vcore::evMouseDown && Inside(x, y) && Document != nullptr &&
      (event->Button() & (vcore::mbLeft | vcore::mbRight))) {
    Selected = ColorAt(x - Inset, y - Inset);
    RepaintSwatches();
    // With both buttons down the left one wins. The value outlives the release and serves later
    // sends from the dialog.
    LeftButton = (event->Button() & vcore::mbLeft) ? 1 : 0;
    StopEvent(event);
  } else if ((event->Kind & vcore::evMouseMove) && (event->Button() & (vcore::mbLeft | vcore::mbRight)) &&
             Inside(x, y)) {
    Selected = ColorAt(x - Inset, y - Inset);
    // No send here: the document hears of the colour at the release, not for each cell crossed.
    RepaintSwatches();
  } else if (event->Kind & vcore::evMouseUp) {
    StopEvent(event);
    SendChoice();
  }
  view::CView::ReceiveEvent(event);
}

CPaletteWindow::~CPaletteWindow() {
  delete Field;
  delete EditButton;
  vgr::DoneIcons(smallIcon_, largeIcon_);
}

void CPaletteWindow::Init(dv_sketch::CPicture* document) {
  vwin::CWindow::Init(kPaletteRect, kPaletteStyle, _PaletteTitle);
  smallIcon_ = dv_sketch::LibraryIconSized(draw_db::kPaletteIcon, 16);
  largeIcon_ = dv_sketch::LibraryIconSized(draw_db::kPaletteIcon, 32);
  if (smallIcon_ != nullptr || largeIcon_ != nullptr) SetWinIcon(smallIcon_, largeIcon_);
  EditButton = new vcont::CButton;
  EditButton->Init(kEditButtonRect, _EditColour, cmEditColour);
  EditButton->SetHotPos(0);
  Register(EditButton);
  Field = new CColorField;
  // Has to precede Field->Init, which builds the inset into the view's size.
  Field->Inset = 1;
  const vcore::TRect inside = InteriorRect();
  Field->Init({inside.x, inside.y, 0, 0}, document);
  Register(Field);
}

void CPaletteWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && Field != nullptr) {
    if (event->Code == cmEditColour) {
      // The colour dialog on the colour under choice; taken or not, the
      // colour is sent as it then is.
      StopEvent(event);
      vcolor::DoColors(Field->Selected);
      Field->RepaintSwatches();
      Field->SendChoice();
      return;
    }
    // The window does not close itself: the document gets cmShowPalette and decides. Without a
    // document the command goes on to the base class.
    if (event->Code == vcore::cmClose && Field->Document != nullptr) {
      StopEvent(event);
      Send(Field->Document, vcore::evBroadcast, dv_sketch::cmShowPalette);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Returns the window hidden. It is registered with the document's root when that is a CNodeView;
// otherwise the returned pointer is the sole link to it made here.
CPaletteWindow* NewPaletteWindow(dv_sketch::CPicture& document) {
  auto* w = new CPaletteWindow;
  w->Init(&document);
  vcore::TEvent e;
  e.Kind = vcore::evAnyCommand | vcore::evSettings;
  e.Code = vcore::cmStayOnTop;
  w->ReceiveEvent(&e);
  if (auto* root = dynamic_cast<view::CNodeView*>(document.GetRoot())) root->RegisterFirst(w);
  w->Hide();
  return w;
}

}  // namespace draw_fv
