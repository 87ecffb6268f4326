// The drawing's friend views: the menu bar, the horizontal tool box, the
// tool column with its fill-mode group and the status bar of the drawing's
// own window; the colour band and the two rulers beside the drawing, laid
// out in the container's free area; and the commands that show and hide
// the rulers, the band and the palette.
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/dv_sketch.h"
#include "edit.h"
#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "w32/clipboard.h"

#include <vector>

using namespace qk::literals;

namespace dv_sketch {

namespace {

// One row of a menu table, turned into a menu line by MenuOf. In a separator row the other fields
// are not read.
struct TMenuLine {
  const char* Text;        // null: a separator line
  std::uint32_t Command;
  const char* Shortcut;
  std::int32_t Letter;
};

const TMenuLine kAlignMenu[] = {
    {"Doleva", cmAlignLeft, nullptr, 2},
    {"Doprava", cmAlignRight, nullptr, 2},
    {"Vodorovně na střed"_cz, cmAlignCentreH, nullptr, 0},
    {nullptr, 0, nullptr, 0},
    {"Nahoru", cmAlignTop, nullptr, 0},
    {"Dolů"_cz, cmAlignBottom, nullptr, 0},
    {"Svisle na střed"_cz, cmAlignCentreV, nullptr, 0},
};
// The rows stand in the order the menu shows them, which is not the order of the command numbers,
// so sorting them by number would rearrange the menu.
const TMenuLine kInsertMenu[] = {
    {"Ikonu...", 1235, nullptr, 0},
    {"Čáru..."_cz, 1236, nullptr, 1},
    {"Lomenou čáru..."_cz, 1244, nullptr, 2},
    {"Text...", 1243, nullptr, 2},
    {"Obdélník..."_cz, 1237, nullptr, 0},
    {"Čtverec..."_cz, 1238, nullptr, 1},
    {"Obdélník s kulatými rohy..."_cz, 1241, nullptr, 1},
    {"Stínovaný rámeček..."_cz, 1242, nullptr, 0},
    {"Elipsu...", 1239, nullptr, 0},
    {"Kružnici..."_cz, 1240, nullptr, 0},
    {"Výseč..."_cz, 1247, nullptr, 0},
    {"Oblouk...", 1248, nullptr, 2},
    {"Pravidelný n-úhelník..."_cz, 1246, nullptr, 0},
    {"Nepravidelný n-úhelník..."_cz, 1245, nullptr, 0},
};
const TMenuLine kObjectsMenu[] = {
    {"Označ následující"_cz, cmSelectNext, nullptr, 0},
    {"Parametry objektu..."_cz, cmObjectParameters, nullptr, 2},
    {nullptr, 0, nullptr, 0},
    {"Na povrch", cmToFront, "Ctrl+PgUp", 3},
    {"Na dno", cmToBack, "Ctrl+PgDn", 3},
    {"O jeden nahoru", cmOneUp, "PgUp", 8},
    {"O jeden dolů"_cz, cmOneDown, "PgDn", 10},
    {nullptr, 0, nullptr, 0},
    {"Seskup", cmGroup, nullptr, 0},
    {"Seskup vše"_cz, cmGroupAll, nullptr, 7},
    {"Rozděl skupinu"_cz, cmSplitGroup, nullptr, 2},
};
// The rulers, palette, colour band and follow-frame rows carry check marks. InitFriendMenu sets
// them from the document's flags, and the first three are updated again by the Show functions
// below.
const TMenuLine kOptionsMenu[] = {
    {"Počet vrcholů..."_cz, cmVertexCount, nullptr, 6},
    {"Nastavení souřadnic..."_cz, cmCoordinates, nullptr, 10},
    {"Změň jednotky..."_cz, cmUnitsDialog, nullptr, 5},
    {"Změň měřítko..."_cz, cmScaleDialog, nullptr, 5},
    {"Ukaž pravítka"_cz, cmShowRulers, nullptr, 0},
    {"Ukaž paletu"_cz, cmShowPalette, nullptr, 5},
    {"Ukaž pásku barev"_cz, cmShowColourBand, nullptr, 11},
    {"Nastav mřížku..."_cz, cmGridDialog, nullptr, 8},
    {nullptr, 0, nullptr, 0},
    {"Sleduj rámeček"_cz, cmFollowFrame, nullptr, 0},
};

const char* const _Colours = "Barvy...";
const char* const _Font = "Font...";
const char* const _PageSetup = "Nastavení stránky..."_cz;
const char* const _Alignment = "Zarovnání"_cz;
const char* const _FlipH = "Otoč vodorovně"_cz;
const char* const _FlipV = "Otoč svisle"_cz;
const char* const _InsertObject = "Vlož objekt"_cz;
const char* const _Objects = "Objekty";
const char* const _HelpContents = "Obsah";
const char* const _HelpIndex = "Rejstřík"_cz;
const char* const _ZoomTip = "Změna měřítka"_cz;
const char* const _ToolPlaceTip = "Přepnutí mezi nástroji v okně nebo ve sloupci"_cz;
const char* const _ToolTitle = "Nástroj"_cz;
const char* const _FillTitle = "Výplň"_cz;

// Disabled in a new menu until the selection enables them.
constexpr std::uint32_t kSelectionCommands[] = {cmEditDelete, cmEditCut,   cmEditCopy, cmObjectParameters,
                                                cmToFront,    cmToBack,    cmOneDown,  cmOneUp,
                                                cmGroup,      cmSplitGroup};

// The tool column's sizes.
constexpr std::int32_t kColumnW = 60;
constexpr std::int32_t kColumnButtonH = 30;
// Half of kColumnW, so two buttons of 30 fill a row of 60. The button in position 0 takes the
// whole width instead.
constexpr std::int32_t kColumnButtonW = 30;
constexpr std::int32_t kColumnTitleH = 29;

// Builds a popup menu from a table. The row count comes from the array type, so a new row needs no
// other change here. InitItems runs once, after the last line is in, and the new menu is left to
// the caller, who hands it to AddMenu.
template <std::size_t N>
view::CPopUpMenu* MenuOf(const TMenuLine (&lines)[N]) {
  auto* m = new view::CPopUpMenu;
  for (const TMenuLine& l : lines) {
    if (l.Text == nullptr) m->AddLine();
    else m->AddItem(l.Text, l.Shortcut, l.Letter, nullptr, nullptr, l.Command);
  }
  m->InitItems();
  return m;
}

// The bar may be null, because the rulers, band or palette can be switched while no menu has been
// made. InitFriendMenu later reads the flags, so the marks are right then too.
void Mark(view::CMenuBar* bar, std::uint32_t command, bool on) {
  if (bar == nullptr) return;
  if (on) bar->Check(command);
  else bar->Uncheck(command);
}

// Takes the pointer by reference to clear it. The Init methods treat null as "not made yet", so a
// released view can be made again and a repeated release does nothing.
template <class T>
void Release(T*& view) {
  if (view == nullptr) return;
  view->Done();
  delete view;
  view = nullptr;
}

// A title row of a tool box: the text over the box's first row, kept with
// the document's column views.
vcont::CStaticText* Title(std::vector<view::CView*>& owned, const char* text, std::int32_t w) {
  // The title is recorded in owned because releasing the column does not delete it;
  // DoneFriendWinViews does that from the same list.
  auto* t = new vcont::CStaticText;
  t->Init({0, 0, w, kColumnTitleH}, text);
  owned.push_back(t);
  return t;
}

// The band and rulers laid out again in the container's whole area: they
// are ended and made anew with the flags in force.
void Relayout(CPicture& d) {
  vdata::CDataContainer* container = d.Container;
  if (container == nullptr) return;
  // The old views must go first: InitFriendView skips a view whose pointer is still set, so the
  // loop below would find nothing to make.
  d.DoneFriendViews();
  // Starts as the container's full area and is cut down by each InitFriendView call that makes a
  // shown view. What is left when the loop ends becomes the drawing's rectangle. If the document
  // is not editable, the loop ends at once and the drawing gets the whole container.
  vdata::TRect area{0, 0, container->Rect.w, container->Rect.h};
  while (view::CView* v = d.InitFriendView(area)) container->Register(v);
  d.NewRect(area);
  container->InvalidateView();
}

// A ruler of the drawing: along the top (horizontal 1, its width following
// the window's) or the left (its height following), on the document's
// origin, axis, unit and zoom; disabled while the rulers are hidden.
draw_fv::CRuler* NewRuler(CPicture& d, const vcore::TRect& rect, std::uint8_t horizontal) {
  auto* r = new draw_fv::CRuler;
  r->Document = &d;
  r->Init(rect, horizontal, d.Unit);
  r->Resize = horizontal ? view::rsRight : view::rsBottom;
  r->SetMarkerShown(1);
  r->SetMargins(-1, vcore::ScrollBarSize);
  if (horizontal) r->SetOrigin(d.OriginX, d.XAxisRight);
  else r->SetOrigin(d.OriginY, d.YAxisDown);
  r->SetUnit(d.Unit);
  r->SetScale(horizontal ? d.ScaleX : d.ScaleY);
  if (!d.RulersShown) r->SetDisable(true);
  return r;
}

}  // namespace

// Makes the menu bar once; while it exists, further calls return null. The bar is both returned
// and kept in FriendMenuBar, through which DoneFriendWinViews frees it.
view::CMenuBar* CPicture::InitFriendMenu() {
  if (FriendMenuBar != nullptr) return nullptr;
  vstock::Init_();
  auto* bar = new view::CMenuBar;
  auto* file = new view::CPopUpMenu;
  file->AddItem(vmsg_::_FileNew, "Ctrl+N", 0, nullptr, nullptr, vdata::cmFileNew);
  file->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, nullptr, nullptr, vdata::cmFileOpen);
  file->AddItem(vmsg_::_FileSave, "Ctrl+S", 0, nullptr, nullptr, vdata::cmFileSave);
  file->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, vdata::cmFileSaveAs);
  file->AddLine();
  // The menu sends cmPrintOptions, while the print button of the tool box sends cmFilePrintTool
  // under the same text, so the two commands have to be handled separately.
  file->AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, nullptr, nullptr, cmPrintOptions);
  file->AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  file->AddItem(_PageSetup, nullptr, 0, nullptr, nullptr, cmPageSetup);
  file->AddLine();
  file->AddItem(vmsg_::_FileExit, nullptr, 0, nullptr, nullptr, vdata::cmFileExit);
  // Each popup gets InitItems after its last line and before it is hung on the bar; the bar gets
  // its own InitItems after the last menu.
  file->InitItems();
  bar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);

  auto* edit = new view::CPopUpMenu;
  edit->AddItem(_Colours, nullptr, 0, nullptr, nullptr, cmColours);
  edit->AddLine();
  edit->AddItem(_Font, nullptr, 0, nullptr, nullptr, cmFont);
  edit->AddMenu(_Alignment, 0, nullptr, nullptr, MenuOf(kAlignMenu));
  edit->AddLine();
  edit->AddItem(_FlipH, nullptr, 5, nullptr, nullptr, cmFlipH);
  edit->AddItem(_FlipV, nullptr, 5, nullptr, nullptr, cmFlipV);
  edit->AddItem(vmsg_::_EditDelete, "Del", 0, nullptr, nullptr, cmEditDelete);
  edit->AddItem(vmsg_::_EditCut, "Ctrl+X", 1, nullptr, nullptr, cmEditCut);
  edit->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, nullptr, nullptr, cmEditCopy);
  edit->AddItem(vmsg_::_EditPaste, "Ctrl+V", 0, nullptr, nullptr, cmEditPaste);
  edit->AddLine();
  edit->AddMenu(_InsertObject, 1, nullptr, nullptr, MenuOf(kInsertMenu));
  edit->InitItems();
  bar->AddMenu(vmsg_::_Edit, 0, nullptr, nullptr, edit);

  bar->AddMenu(_Objects, 1, nullptr, nullptr, MenuOf(kObjectsMenu));
  bar->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, MenuOf(kOptionsMenu));

  auto* help = new view::CPopUpMenu;
  help->AddItem(_HelpContents, nullptr, 0, nullptr, nullptr, cmHelpContents);
  help->AddItem(_HelpIndex, nullptr, 0, nullptr, nullptr, cmHelpIndex);
  help->AddLine();
  help->AddItem(vmsg_::_About, nullptr, 0, nullptr, nullptr, cmAbout);
  help->InitItems();
  bar->AddMenu(vmsg_::_Help, 0, nullptr, nullptr, help);
  bar->InitItems();

  bar->Check(cmAlignLeft);
  bar->Check(cmAlignTop);
  // The marks are taken from the flags in force, so a menu made after the rulers or palette were
  // switched still agrees with them. The local bar is passed because FriendMenuBar is set only at
  // the end.
  Mark(bar, cmShowRulers, RulersShown != 0);
  Mark(bar, cmShowPalette, PaletteShown != 0);
  Mark(bar, cmShowColourBand, ColourBandShown != 0);
  Mark(bar, cmFollowFrame, FollowFrame != 0);
  // The clipboard is looked at once, while the bar is being made; a later change of its contents
  // does not come through here.
  if (!w32::IsClipboardFormatAvailable(ClipboardFormat)) bar->Disable(cmEditPaste);
  for (std::uint32_t c : kSelectionCommands) bar->Disable(c);
  FriendMenuBar = bar;
  return bar;
}

// Makes the horizontal tool box once, as wide as the drawing, and returns null while one exists.
// The stock icons are initialised before the first tool uses them.
view::CView* CPicture::InitFriendToolBox() {
  if (FriendToolBox != nullptr) return nullptr;
  vstock::Init_();
  auto* box = new vtool::CToolBox;
  box->Init({0, 0, Rect.w, vtool::CToolBox::kButtonH});
  box->AddTool(vstock::siconNew, vstock::siconGNew, vdata::cmFileNew, vmsg_::_FileNew);
  box->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  box->AddTool(vstock::siconSave, vstock::siconGSave, vdata::cmFileSave, vmsg_::_FileSave);
  box->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrintTool, vmsg_::_FilePrint);
  box->AddSpace();
  box->AddTool(vstock::siconCut, vstock::siconGCut, cmEditCut, vmsg_::_EditCut);
  box->AddTool(vstock::siconCopy, vstock::siconGCopy, cmEditCopy, vmsg_::_EditCopy);
  box->AddTool(vstock::siconPaste, vstock::siconGPaste, cmEditPaste, vmsg_::_EditPaste);
  box->AddTool(vstock::siconDelete, vstock::siconGDelete, cmEditDelete, vmsg_::_EditDelete);
  box->AddSpace();
  // The stock tools pass a pair of pictures. The drawing's own tools have one library icon each,
  // so it is given for both.
  const auto own = [box](std::uint32_t icon, std::uint32_t command, const char* tip) {
    box->AddTool(LibraryIcon(icon), LibraryIcon(icon), command, tip);
  };
  own(kColoursIcon, cmColours, _Colours);
  own(kPageSetupIcon, cmPageSetup, _PageSetup);
  own(kZoomPopupIcon, cmZoomPopup, _ZoomTip);
  own(kFontIcon, cmFont, _Font);
  box->AddSpace();
  own(kToolPlaceIcon, cmToolPlace, _ToolPlaceTip);
  // Delete, cut and copy are the only commands of kSelectionCommands that this box has, so they
  // are disabled one by one instead of through that list.
  box->Disable(cmEditDelete);
  box->Disable(cmEditCut);
  box->Disable(cmEditCopy);
  if (!w32::IsClipboardFormatAvailable(ClipboardFormat)) box->Disable(cmEditPaste);
  FriendToolBox = box;
  return box;
}

// Builds the tool column: title, tools, then the fill modes as a box nested below them. It is
// built even when the tools are not kept in the column and is then only disabled, so ToolColumn is
// set in both cases.
view::CView* CPicture::InitFriendVToolBox() {
  if (ToolColumn != nullptr) return nullptr;
  auto* column = new draw_fv::CToolColumn;
  column->Init({0, 0, kColumnW, 0});
  column->ButtonH = kColumnButtonH;
  column->AddView(Title(columnViews_, _ToolTitle, kColumnW), 0);
  column->NewRow();
  // The pointer across the column's width, then two tools a row, in the
  // column's positions.
  for (std::uint32_t pos = 0; pos < draw_fv::kToolCount; ++pos) {
    // The table need not be sorted by column position: for each position the whole table is
    // searched for its entry. ButtonW is set before AddRadio, as the width differs between
    // position 0 and the rest.
    for (const draw_fv::TToolPlace& t : draw_fv::kTools) {
      if (t.ColumnPos != pos) continue;
      column->ButtonW = pos == 0 ? kColumnW : kColumnButtonW;
      const vgr::TIcon icon = LibraryIcon(t.Icon);
      column->AddRadio(icon, icon, cmTool, t.Tip);
    }
    // Breaks the row after positions 0, 2, 4 and so on, which gives the rows {0}, {1, 2}, {3, 4}.
    if (pos % 2 == 0) column->NewRow();
  }
  auto* fills = new draw_fv::CFillModeToolBox;
  fills->Init({0, 0, kColumnW, 0});
  fills->ButtonH = kColumnButtonH;
  fills->AddView(Title(columnViews_, _FillTitle, kColumnW), 0);
  fills->NewRow();
  for (std::uint32_t pos = 0; pos < draw_fv::kFillModeCount; ++pos) {
    for (const draw_fv::TFillModePlace& f : draw_fv::kFillModes) {
      if (f.ColumnPos != pos) continue;
      fills->ButtonW = pos == 0 ? kColumnW : kColumnButtonW;
      const vgr::TIcon icon = LibraryIcon(f.Icon);
      fills->AddRadio(icon, icon, cmFillMode, f.Tip);
    }
    // Only the first fill mode is given a row to itself by an explicit break; the others are added
    // one after another behind it.
    if (pos == 0) fills->NewRow();
  }
  // The inner box is laid out before it is added, and the column after that, so the column is
  // arranged around a finished box. Both were given height 0 in Init.
  fills->Layout();
  column->AddView(fills, 0);
  column->Layout();
  ToolColumn = column;
  FillModeColumn = fills;
  // The buttons are set to the document's present tool and fill mode here, because the column may
  // be made long after these were chosen. Both calls need the members assigned just above.
  draw_fv::SetColumnTool(Tool, ToolColumn);
  draw_fv::SetColumnFillMode(FillOn, OutlineOn, FillModeColumn);
  if (!ToolsInColumn) column->SetDisable(true);
  return column;
}

// The bar gets the addresses of the document's own fields and reads them when it paints, so a
// change needs only a repaint. For the same reason the bar must be released before the document
// goes.
view::CView* CPicture::InitFriendStatusBar() {
  if (FriendStatusBar != nullptr) return nullptr;
  auto* bar = new draw_fv::CStatusBar;
  bar->Init({0, 0, 0, 0}, &PointerX, &PointerY, &Attributes, FileName, &Tool, &FillOn, &OutlineOn);
  bar->DrawingView = this;
  // Positions in points are shown without decimals, in other units with two.
  bar->SetDecimals(Unit == unPoints ? 0 : 2);
  bar->Modified = Saved ? 0 : 1;
  FriendStatusBar = bar;
  return bar;
}

// Makes at most one view a call and returns null when none is left, so callers loop on it. The
// order is colour band, vertical ruler, horizontal ruler. A shown view takes its strip off rect; a
// hidden one is made as well, but disabled and without taking room.
view::CView* CPicture::InitFriendView(vdata::TRect& rect) {
  if (!Editable) return nullptr;
  if (ColourBand == nullptr) {
    auto* band = new draw_fv::CColorBand;
    // The band lies along the lower edge of the area as it is before the cut. In an area with y =
    // 0 and h = 600 its top is at 600 - kBandHeight, which is also the new height left for the
    // rulers and the drawing.
    band->Init({rect.x, rect.y + rect.h - draw_fv::kBandHeight, rect.w, draw_fv::kBandHeight}, this, Palette);
    band->Resize = view::rsRight | view::rsBottom;  // CalcRect keeps it along the bottom
    if (ColourBandShown) rect.h -= draw_fv::kBandHeight;
    else band->SetDisable(true);
    band->InkColour = Attributes.InkColor;
    band->PaperColour = Attributes.PaperColor;
    band->PaperSolid = Attributes.PaperMode == vgr::pmSolid ? 1 : 0;
    ColourBand = band;
    return band;
  }
  if (VerticalRuler == nullptr) {
    // Made before the horizontal ruler, so it has the full height that the band leaves. The
    // horizontal ruler then starts to the right of it, because rect.x has already moved.
    VerticalRuler = NewRuler(*this, {rect.x, rect.y, draw_fv::kRulerBreadthV, rect.h}, 0);
    if (RulersShown) {
      rect.x += VerticalRuler->Rect.w;
      rect.w -= VerticalRuler->Rect.w;
    }
    return VerticalRuler;
  }
  if (HorizontalRuler == nullptr) {
    HorizontalRuler = NewRuler(*this, {rect.x, rect.y, rect.w, draw_fv::kRulerBreadthH}, 1);
    if (RulersShown) {
      rect.y += HorizontalRuler->Rect.h;
      rect.h -= HorizontalRuler->Rect.h;
    }
    return HorizontalRuler;
  }
  return nullptr;
}

// Frees the views made by InitFriendView and clears their pointers, which is what lets Relayout
// make them again.
void CPicture::DoneFriendViews() {
  Release(HorizontalRuler);
  Release(VerticalRuler);
  Release(ColourBand);
}

void CPicture::DoneFriendWinViews() {
  Release(FriendMenuBar);
  Release(FriendToolBox);
  Release(FriendStatusBar);
  // The column is closed before the views inside it are deleted, so its Done still finds them
  // alive.
  Release(ToolColumn);
  // The fill-mode group and the titles were the column's children.
  delete FillModeColumn;
  FillModeColumn = nullptr;
  // Clearing the list afterwards matters: a column made later adds its titles to the same vector,
  // and the old pointers would be deleted twice.
  for (view::CView* v : columnViews_) delete v;
  columnViews_.clear();
}

// The flag is turned before Relayout, which makes the rulers anew and reads it to decide whether
// they are enabled and take room. Without a container there is nothing to lay out, and the flag
// stays as it was.
void ShowRulers(CPicture& d) {
  if (d.Container == nullptr) return;
  d.RulersShown = d.RulersShown ? 0 : 1;
  Mark(d.FriendMenuBar, cmShowRulers, d.RulersShown != 0);
  Relayout(d);
}

// Works like ShowRulers: flag first, then the menu mark, then a new layout in which the band takes
// its strip or gives it back to the drawing.
void ShowColourBand(CPicture& d) {
  if (d.Container == nullptr) return;
  d.ColourBandShown = d.ColourBandShown ? 0 : 1;
  Mark(d.FriendMenuBar, cmShowColourBand, d.ColourBandShown != 0);
  Relayout(d);
}

// The palette window is made on first use and kept, so later calls only show or hide it. It takes
// no part of the container's area, so no new layout is needed.
void ShowPalette(CPicture& d) {
  if (d.ColourPalette == nullptr) d.ColourPalette = draw_fv::NewPaletteWindow(d);
  d.PaletteShown = d.PaletteShown ? 0 : 1;
  if (d.ColourPalette == nullptr) return;
  Mark(d.FriendMenuBar, cmShowPalette, d.PaletteShown != 0);
  if (d.PaletteShown) d.ColourPalette->Show();
  else d.ColourPalette->Hide();
}

}  // namespace dv_sketch
