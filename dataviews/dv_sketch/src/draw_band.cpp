// The colour band: the document's ink and paper at its left and its
// palette as swatches, scrolled by four buttons; a press on a swatch picks
// the ink (left) or the fill (right) for the document, a left double click
// first edits the swatch's colour in the colour dialog.
#include <algorithm>

#include "dv_sketch/draw_fv.h"
#include "dv_sketch/dv_sketch.h"
#include "rtbase/storage.h"
#include "views/vcolor.h"
#include "views/vscreen.h"

namespace draw_fv {

namespace {

constexpr std::int32_t kCurrentCellW = 30;
constexpr std::int32_t kButtonSide = 20;
constexpr std::int32_t kLastEntry = static_cast<std::int32_t>(sk_cnst::kPaletteEntries) - 1;
// The scroll commands let First run this far past the last full band.
constexpr std::int32_t kScrollEnd = 265;
constexpr std::int32_t kSwatchesMargin = 80;  // the buttons and the current colours
constexpr std::int32_t kRightButtons = 40;
constexpr std::int32_t kSampleW = 15;
constexpr std::uint32_t kBandContext = 33;

}  // namespace

void PaperOf(vgr::TColor colour, bool solid) {
  vgr::SetGCSolidPaper(solid);
  vgr::SetGCPaperColor(colour);
  if (solid) return;
  // The raster's set bits take the foreground here: the colour is both.
  vgr::SetGCPaperFColor(colour);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spSolid));
}

namespace {

}  // namespace

std::int32_t CColorBand::Visible(std::int32_t width) { return (width - kSwatchesMargin) / kSwatchW; }

void CColorBand::Init(const vcore::TRect& rect, dv_sketch::CPicture* document,
                      sk_cnst::TPaletteEntry* palette) {
  Document = document;
  Palette = palette;
  view::CView::Init({rect.x, rect.y, rect.w, kBandHeight});
  const struct {
    std::uint32_t Command;
    std::uint32_t Icon;
    std::int32_t X;
    std::uint32_t Resize;
  } buttons[] = {{cmBandPageLeft, kBandPageLeftIcon, kCurrentCellW, 0},
                 {cmBandLeft, kBandLeftIcon, kCurrentCellW + kButtonSide, 0},
                 {cmBandRight, kBandRightIcon, rect.w - kRightButtons, view::rsLeft | view::rsRight},
                 {cmBandPageRight, kBandPageRightIcon, rect.w - kButtonSide, view::rsLeft | view::rsRight}};
  for (const auto& b : buttons) {
    auto* t = new vtool::CToolButton;
    const vgr::TIcon icon = dv_sketch::LibraryIcon(b.Icon);
    t->Init({b.X, 0, kButtonSide, kButtonSide}, icon, icon, "", b.Command, "");
    t->Resize = b.Resize;
    Register(t);
    owned_.push_back(t);
  }
  if (Inset == -1) Inset = vcore::HeightOfFrame;
}

CColorBand::~CColorBand() {
  for (vtool::CToolButton* t : owned_) delete t;
}

void CColorBand::NewRect(const vcore::TRect& rect) {
  First = static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(First),
                                                           static_cast<std::uint32_t>(kLastEntry - Visible(Rect.w))));
  view::CNodeView::NewRect(rect);
}

void CColorBand::CalcRect(std::int32_t oldOwnerW, std::int32_t oldOwnerH, std::int32_t newOwnerW,
                          std::int32_t newOwnerH) {
  const vcore::TRect r{Rect.x, Rect.y + newOwnerH - oldOwnerH, std::max(0, Rect.w + newOwnerW - oldOwnerW), Rect.h};
  if (r.y != Rect.y || r.w != Rect.w) NewRect(r);
}

void CColorBand::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & (vcore::evAnyCommand | vcore::evSettings)) {
    const std::int32_t v = Visible(Rect.w);
    switch (event->Code) {
      case cmBandLeft:
        if (First > 0) --First;
        break;
      case cmBandRight:
        if (First < kScrollEnd - v) ++First;
        break;
      case cmBandPageLeft: First -= std::min(v, First); break;
      case cmBandPageRight: First += std::min(v, kScrollEnd - v - First); break;
      default: return;
    }
    StopEvent(event);
    InvalidateView();
    return;
  }
  if (event->Kind != vcore::evMouseDown) return;
  const std::int32_t index = First + (event->X() - kFirstSwatchX) / kSwatchW;
  if (index < 0 || index > kLastEntry || Palette == nullptr) return;
  if (event->Button() & vcore::mbLeft) {
    StopEvent(event);
    // The second press of a double click edits the entry in place (its
    // flag stays), and the edited colour is then picked as any other.
    if (event->DoubleClickButtons() & vcore::mbLeft) {
      vcolor::DoColors(Palette[index].Color);
      InvalidateView();
    }
    Pick(index, true);
  } else if (event->Button() & vcore::mbRight) {
    StopEvent(event);
    Pick(index, false);
  }
}

void CColorBand::Pick(std::int32_t index, bool left) {
  if (Document == nullptr) return;
  const sk_cnst::TPaletteEntry& entry = Palette[index];
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Target = Document;
  if (left) {
    e.Code = dv_sketch::cmBandColour;
    e.Info = entry.Color;
  } else {
    void* block = nullptr;
    rtbase::StorageAllocate(block, sizeof(TFillChoice));
    auto* choice = new (block) TFillChoice;
    choice->Color = entry.Color;
    choice->Solid = entry.Flag;
    e.Code = dv_sketch::cmBandFill;
    e.Data = block;
  }
  Document->ReceiveEvent(&e);
  // A document that did not take the choice leaves the record to us.
  if (!left && e.Data != nullptr) rtbase::StorageFree(e.Data);
}

void CColorBand::PaintView() {
  if (gc_ == nullptr) gc_ = MakeOwnContext(kBandContext);
  vgr::SetGContext(gc_);
  const std::int32_t h = Rect.h;
  vgr::ShadedFrameFill(0, 0, kCurrentCellW, h, Inset);
  PaperOf(PaperColour, PaperSolid != 0);
  vgr::BoxFill(13 - Inset, h / 2 - Inset - 2, kSampleW, h / 2, true);
  PaperOf(InkColour, true);
  vgr::BoxFill(Inset + 2, Inset + 2, kSampleW, h / 2, true);
  if (Palette != nullptr) {
    for (std::int32_t i = First, x = kFirstSwatchX; i <= kLastEntry && x < Rect.w - kRightButtons;
         ++i, x += kSwatchW) {
      PaperOf(Palette[i].Color, Palette[i].Flag == 1);
      vgr::BoxFill(x, 0, kSwatchW, h, true);
    }
  }
}

}  // namespace draw_fv
