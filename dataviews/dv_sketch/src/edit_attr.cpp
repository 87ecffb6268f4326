// The attribute, page, grid and print commands: colours and line, the
// colour band's ink and fill picks and the font, for new objects and the
// selection; the page setup with every object kept in place; the vertex
// count of new regular polygons, the grid and the print options.
#include <cstring>
#include <vector>

#include "dv_sketch/draw_db.h"
#include "dv_sketch/draw_fv.h"
#include "edit.h"
#include "rtbase/storage.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

namespace dv_sketch {

namespace {

using draw_obj::CDrawingObject;

const char* const _AboutTitle = "O aplikaci";

// The fill part of an attribute record: the fill kind, the paper and raster
// colours, the raster and the two framework bytes.
void CopyFill(sk_cnst::TAttributes& to, const sk_cnst::TAttributes& from) {
  // Ink, font, text colour and alignment are not touched, so a fill picked on the colour band
  // leaves the rest of an object's look alone.
  to.PaperMode = from.PaperMode;
  to.PaperColor = from.PaperColor;
  to.RasterColor = from.RasterColor;
  std::memcpy(to.Raster, from.Raster, sizeof to.Raster);
  std::memcpy(to.FrameworkBytes, from.FrameworkBytes, sizeof to.FrameworkBytes);
}

// colourOnly wins over fillOnly. With neither, the whole record is copied, text colour included,
// but the object keeps its own font and alignment: those change only through ChangeFont and the
// alignment commands, which also lay the text out again.
void ApplyTo(CDrawingObject& o, const sk_cnst::TAttributes& a, bool colourOnly, bool fillOnly) {
  if (colourOnly) {
    o.Attributes.InkColor = a.InkColor;
  } else if (fillOnly) {
    CopyFill(o.Attributes, a);
  } else {
    const vgr::HFONT font = o.Attributes.Font;
    const std::uint32_t align = o.Attributes.TextAlign;
    o.Attributes = a;
    o.Attributes.Font = font;
    o.Attributes.TextAlign = align;
  }
}

// Copies the document's attributes to the band's own fields. The band knows only solid or not
// solid, so any other paper mode shows as 0.
void BandFollows(CPicture& d) {
  if (d.ColourBand == nullptr) return;
  d.ColourBand->InkColour = d.Attributes.InkColor;
  d.ColourBand->PaperColour = d.Attributes.PaperColor;
  d.ColourBand->PaperSolid = d.Attributes.PaperMode == vgr::pmSolid ? 1 : 0;
  d.ColourBand->InvalidateView();
}

}  // namespace

// With both flags false the dialog is run first; with one set, the caller has already stored its
// choice in the document's attributes and only the spreading remains. Without a selection the
// choice counts for new objects alone.
void ChangeColours(TEditContext& c, bool colourOnly, bool fillOnly) {
  CPicture& d = *c.Document;
  if (!colourOnly && !fillOnly) {
    // The dialog edits a copy, so that Cancel leaves the document's attributes as they were.
    sk_cnst::TAttributes a = d.Attributes;
    if (draw_db::ColoursDialog(d, a) != vcore::cmOK) return;
    d.Attributes = a;
  }
  if (d.FriendStatusBar != nullptr) d.FriendStatusBar->InvalidateView();
  BandFollows(d);
  if (d.Selected == nullptr) return;
  if (d.Selected->Kind == draw_obj::kGroup) {
    // A group, temporary or stored, hands the attributes to its members one by one.
    auto* g = static_cast<draw_obj::CGroupObject*>(d.Selected);
    for (CDrawingObject* m = g->FirstMember(); m != nullptr; m = g->NextMember())
      ApplyTo(*m, d.Attributes, colourOnly, fillOnly);
  } else {
    ApplyTo(*d.Selected, d.Attributes, colourOnly, fillOnly);
  }
  d.RepaintRect(d.GetObjectRect());
  ModifyDrawing(d);
}

// The event carries the picked colour in Info. It goes into the document and the band before
// ChangeColours, which then passes on the ink and nothing else.
void BandColour(TEditContext& c) {
  CPicture& d = *c.Document;
  d.Attributes.InkColor = c.Event->Info;
  if (d.ColourBand != nullptr) {
    d.ColourBand->InkColour = c.Event->Info;
    d.ColourBand->InvalidateView();
  }
  ChangeColours(c, true, false);
}

// The event brings a heap block that this command takes over and frees. An event without a block
// is ignored.
void BandFill(TEditContext& c) {
  CPicture& d = *c.Document;
  void* block = c.Event->Data;
  if (block == nullptr) return;
  // The pointer is taken out of the event so that nobody who sees the event later can use or free
  // the block a second time.
  c.Event->Data = nullptr;
  const auto* r = static_cast<const draw_fv::TFillChoice*>(block);
  d.Attributes.PaperColor = r->Color;
  if (r->Solid) {
    d.Attributes.PaperMode = vgr::pmSolid;
  } else {
    // A raster of the colour: the stock raster 1, whose set bits take the
    // raster's foreground here, so that takes the colour too.
    d.Attributes.PaperMode = vgr::pmPattern;
    d.Attributes.RasterColor = r->Color;
    std::memcpy(d.Attributes.Raster, vgr::GetStockPattern(vgr::spSolid).Rows, sizeof d.Attributes.Raster);
  }
  if (d.ColourBand != nullptr) {
    d.ColourBand->PaperColour = r->Color;
    d.ColourBand->PaperSolid = r->Solid;
    d.ColourBand->InvalidateView();
  }
  ChangeColours(c, false, true);
  // Freed last, because r points into the block and is read up to the band's update above.
  rtbase::StorageFree(block);
}

// Sets font and text colour for new texts and, if a text is selected, for that text. Any other
// selection keeps its look.
void ChangeFont(TEditContext& c) {
  CPicture& d = *c.Document;
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = d.Attributes.TextColor;
  const std::uint32_t answer = vdlg::GetFont(&d, 0, d.Attributes.Font, d.Attributes.TextColor, false, true, true,
                                             nullptr, chosen, colour);
  // The event is used up whatever the answer, so a cancelled dialog does not pass the command on
  // to others.
  view::CEventHandler::StopEvent(c.Event);
  if (answer != vcore::cmOK) return;
  // The dialog hands out a font handle that the caller owns. When nothing changed it is given back
  // here; otherwise KeepFont leaves it to the document.
  if (chosen == d.Attributes.Font && colour == d.Attributes.TextColor) {
    vgr::ReleaseFont(chosen);
    return;
  }
  d.KeepFont(chosen);
  d.Attributes.Font = chosen;
  d.Attributes.TextColor = colour;
  if (d.Selected == nullptr || d.Selected->Kind != draw_obj::kText) return;
  auto* text = static_cast<draw_obj::CTextObject*>(d.Selected);
  // A new font changes the size of the text, so the old rectangle is needed to wipe what the new
  // one no longer covers.
  const vcore::TRect before = d.GetObjectRect();
  text->SetFont(chosen);
  text->Attributes.TextColor = colour;
  text->ApplyRelative(c.DimW(), c.DimH());
  d.RepaintRect(UnionRect(before, d.GetObjectRect()));
}

// The dialog works on copies of paper and unit; Cancel changes nothing. Both are stored before the
// extent is taken anew.
void PageSetup(TEditContext& c) {
  CPicture& d = *c.Document;
  TPaperSetup paper = d.Paper;
  std::uint8_t unit = d.Unit;
  if (draw_db::PageSetupDialog(d, paper, unit) != vcore::cmOK) return;
  d.Paper = paper;
  d.Unit = unit;
  // The new extent without moving anything: every object keeps its place
  // and size and takes new fractions of the extent.
  d.vdata::CDataView::NewLogDim(d.Dimension());
  d.NewLogPos(d.LogPos);
  for (vlist::CBListElem* e = d.Objects.first; e != nullptr; e = e->next) {
    auto* o = static_cast<CDrawingObject*>(e);
    // Members of a temporary group hold coordinates relative to that group, so measuring them
    // against the drawing's extent would give wrong fractions. The group itself is updated after
    // the loop.
    if (!(o->State & draw_obj::stGroupMember)) o->UpdateRelative(c.DimW(), c.DimH());
  }
  if (CDrawingObject* g = d.TemporaryGroup()) g->UpdateRelative(c.DimW(), c.DimH());
  if (d.RulersShown) {
    if (d.HorizontalRuler != nullptr) d.HorizontalRuler->SetUnit(d.Unit);
    if (d.VerticalRuler != nullptr) d.VerticalRuler->SetUnit(d.Unit);
  }
  if (d.Owner != nullptr) d.Owner->InvalidateView();
  ModifyDrawing(d);
}

void ShowAbout(TEditContext& c) {
  constexpr std::uint32_t kNameHigh = 63;
  // One byte longer than the number passed, 64 for 63, and zeroed, so the title is an empty string
  // if no name is written.
  char name[kNameHigh + 1] = {};
  vgr::TIcon icon = nullptr;
  GetDataViewInfo(kNameHigh, name, icon);
  vdlg::DoAboutBox(c.Document, _AboutTitle, name, "", vmsg_::_PublicCopyright, "", icon);
}

// An answer outside the allowed range is dropped without a message. Polygons already drawn keep
// their count; CreatePress reads this value for the next one.
void AskVertexCount(TEditContext& c) {
  CPicture& d = *c.Document;
  std::uint8_t n = d.NgonVertices;
  if (draw_db::VertexCountDialog(d, n) != vcore::cmOK) return;
  if (n >= draw_obj::kMinNgonVertices && n <= draw_obj::kMaxNgonVertices) d.NgonVertices = n;
}

// All values travel as copies and are stored together after OK, so a cancelled dialog cannot leave
// half of them changed.
void GridSetup(TEditContext& c) {
  CPicture& d = *c.Document;
  sk_cnst::TAttributes a = d.GridAttributes;
  std::uint8_t kind = d.GridKind, snap = d.GridSnap, shown = d.GridShown;
  double step = d.GridStep;
  if (draw_db::GridDialog(d, a, kind, snap, shown, d.Unit, step) != vcore::cmOK) return;
  d.GridAttributes = a;
  d.GridKind = kind;
  d.GridSnap = snap;
  d.GridShown = shown;
  d.GridStep = step;
  d.InvalidateView();
}

// False means cancelled with the options untouched, so the caller can give up the printing; true
// means the new ones are stored.
bool PrintSetup(TEditContext& c) {
  CPicture& d = *c.Document;
  std::uint8_t fit = d.PrintFit, tile = d.PrintTile;
  std::uint32_t overlap = d.PrintOverlap;
  if (draw_db::PrintOptionsDialog(d, fit, tile, overlap) != vcore::cmOK) return false;
  d.PrintFit = fit;
  d.PrintTile = tile;
  d.PrintOverlap = overlap;
  return true;
}

}  // namespace dv_sketch
