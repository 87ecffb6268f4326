// The drawing editor view: construction and end, the links to the tab's
// controls, painting (drawing, grid, guidelines, handles), cursors, drops,
// the registry values, the per-instrument settings text and the event
// dispatch of the editor's own commands, presses, wheel turns and keys.
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/param_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvsi/settings_dialog.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "views/vcore.h"
#include "views/vmenu.h"
#include "views/vscroll.h"
#include "views/vtool.h"
#include "w32/resource.h"

namespace vi_cnvsi {

using vcore::TRect;
using vi_cnvso::CDrawGroup;
using vi_cnvso::TDrawPoint;

// Sets only the values a new drawing starts with. The stored colours and the keep-settings option
// come later, in Init, so they replace whatever the members hold after construction.
CDrawingEditor::CDrawingEditor() {
  Width = kDefaultDrawingSize;
  Height = kDefaultDrawingSize;
  Transparent = 0;
  AcceptsDrop = 1;
}

// The base view is set up first; the registry values are then read over the defaults, and a value
// that can't be read leaves its default standing.
void CDrawingEditor::Init(const TRect& rect) {
  CView::Init(rect);
  ReadRegistry();
}

// The attribute panel is told too, so that it and the editor work on the same instrument. Objects
// already in the list are not given the new owner here; InsertFrom and OpenFile set it on those
// they add.
void CDrawingEditor::SetInstrument(vi_cnvs::CDrawHost* instrument) {
  Instrument = instrument;
  if (AttributePanel) AttributePanel->SetInstrument(instrument);
}

// Cuts the links both ways: the zoom combo and the attribute panel are told to let go of this view
// before their pointers are dropped, so neither calls back into it. Painting and commands test
// these pointers for null and carry on without the controls. A repeated call is harmless.
void CDrawingEditor::DetachControls() {
  Palette = nullptr;
  ToolBar = nullptr;
  Menu = nullptr;
  StatusLine = nullptr;
  if (ZoomCombo) ZoomCombo->ForgetReceiver();
  ZoomCombo = nullptr;
  if (AttributePanel) AttributePanel->ForgetView();
  AttributePanel = nullptr;
  Instrument = nullptr;
}

// For when only the bars go away: the zoom combo, status line and attribute panel stay linked, and
// UpdateViewChecks skips a missing menu or tool bar.
void CDrawingEditor::ForgetBars() {
  ToolBar = nullptr;
  Menu = nullptr;
}

// The controls are cut off first so that nothing later in the shutdown reaches them. The registry
// is written while the colours and options are still held, and the base class ends last.
void CDrawingEditor::Done() {
  DetachControls();
  ClearGuidelines();
  WriteRegistry();
  CDrawingView::Done();
}

// The selection goes first, while the objects it refers to still exist.
void CDrawingEditor::Clear() {
  ClearSelection();
  CDrawingView::Clear();
}

void CDrawingEditor::InsertFrom(vi_cnvso::CDrawingView* source, INT x, INT y, BYTE asGroup) {
  if (!source || source->Objects.IsEmpty()) return;
  // The old tail marks where the new objects begin, since the base call appends them. With A and B
  // in the list and C inserted, the loop visits C alone; with an empty list there is no tail and
  // it starts at the first element.
  vlist::CBListElem* before = Objects.last;
  CDrawingView::InsertFrom(source, x, y, asGroup);
  for (vlist::CBListElem* e = before ? before->next : Objects.first; e; e = e->next) {
    auto* o = static_cast<CDrawObject*>(e);
    // Inserted objects need this editor's instrument as owner, a shown flag if they are groups,
    // and fresh screen coordinates before the repaint.
    o->SetOwner(Instrument);
    if (o->Kind == vi_cnvso::kObjectGroup) o->Flags |= vi_cnvso::kObjectShown;
    o->CalcScreenCoords();
  }
  InvalidateView();
}

// Climbs the Parent links to the object that stands in the drawing itself. An object without a
// parent is returned as it is, and null gives null.
CDrawObject* CDrawingEditor::Outermost(CDrawObject* object) const {
  CDrawObject* o = object;
  while (o && o->Parent) o = o->Parent;
  return o;
}

// A member of a group is repainted through its outermost group. The object's own coordinates are
// computed first and the group's after them, so the invalidated area follows from the new
// position.
void CDrawingEditor::InvalidateOutermost(CDrawObject* object) {
  if (!object) return;
  object->CalcScreenCoords();
  if (object->Parent) {
    CDrawObject* top = Outermost(object);
    top->CalcScreenCoords();
    InvalidateObject(top);
  } else {
    InvalidateObject(object);
  }
}

void CDrawingEditor::RepaintNow() {
  // Through the window's pending areas, which are painted with it: one
  // left pending would be painted later over what a drag then draws by
  // exclusive-or, and the drag's next stroke would leave that drawn.
  if (IsShown() && GetTop()) InvalidateRectEx(TRect{0, 0, Rect.w, Rect.h}, view::ivChildren | view::ivNow);
}

// The text must not be null while a status line is linked, because its length is measured here;
// without a status line the call does nothing.
void CDrawingEditor::SetStatusMessage(const char* text) {
  if (StatusLine) StatusLine->SetMessage(DWORD(std::strlen(text)), text);
}

// --- Cursors -------------------------------------------------------------------------------------

void CDrawingEditor::SetCursorState(DWORD state) {
  // The state is recorded even when the cursor itself turns out to need no change or fails to
  // load.
  CursorState = state;
  DWORD custom = 0;
  switch (state) {
    case csMove: vgr::SetStockMouse(kStockMove); break;
    case csVerticalGuide: vgr::SetStockMouse(kStockVertical); break;
    case csHorizontalGuide: vgr::SetStockMouse(kStockHorizontal); break;
    case csCross: custom = kCursorCross; break;
    case csMagnifier: custom = kCursorMagnifier; break;
    case csPipette: custom = kCursorPipette; break;
    default: vgr::SetStockMouse(vgr::smArrow); break;
  }
  // A stock cursor has replaced any resource cursor, so the remembered handle is dropped and the
  // next custom state loads its cursor again.
  if (!custom) {
    CursorHandle = 0;
    return;
  }
  // Loaded only when another cursor shows: moves call this often.
  if (vgr::GetStockMouse() == vgr::smResourceMouse && vgr::GetResourceMouse() == custom && CursorHandle == custom)
    return;
  // The constant's address serves only to find the module that holds the cursor resource. The
  // handle is remembered only on success, so a failed load is tried again on the next call.
  if (vgr::SetResourceMouse(w32::ModuleOfAddress(&kDefaultDrawingSize), custom)) CursorHandle = custom;
}

// --- Painting ------------------------------------------------------------------------------------

TRect CDrawingEditor::VisibleArea() {
  // The result is in the view's own coordinates. Without a scroller all of the view counts as
  // visible; otherwise the scroller's rectangle is shifted by the view's position: with Rect.x at
  // -200 and v.x at 0 the visible part starts at 200.
  if (!Scroller) return TRect{0, 0, Rect.w, Rect.h};
  const TRect v = Scroller->ViewRect();
  return TRect{v.x - Rect.x, v.y - Rect.y, v.w, v.h};
}

void CDrawingEditor::PaintGrid(const TRect& frame) {
  // The plan gives the range of grid points to draw for this frame and may decide against painting
  // altogether.
  const TGridPlan plan = PlanGrid(Grid, Width, Height, ZoomX, frame.x, frame.y, frame.w, frame.h);
  if (!plan.Paint) return;
  // One row of dots at a time, stepped in 16.16 fixed point.
  std::vector<std::int32_t> row(2 * std::size_t(plan.LastX - plan.FirstX + 1));
  // Positions keep their fraction from point to point, so rounding does not add up. With StartX 0,
  // FirstX 2 and a step of 1.5 (0x18000), the columns lie at 3, 4.5 and 6 and are drawn at pixels
  // 3, 4 and 6.
  std::int64_t y = plan.StartY + plan.FirstY * plan.StepY;
  const std::int64_t x0 = plan.StartX + plan.FirstX * plan.StepX;
  for (INT j = plan.FirstY; j <= plan.LastY; ++j, y += plan.StepY) {
    std::int64_t x = x0;
    std::size_t k = 0;
    for (INT i = plan.FirstX; i <= plan.LastX; ++i, x += plan.StepX) {
      row[k++] = INT(x >> 16);
      row[k++] = INT(y >> 16);
    }
    // The row holds x and y in turn, so k is twice the number of points.
    vgr::SetPixels(row.data(), std::uint32_t(k / 2), GridColor);
  }
}

void CDrawingEditor::PaintGuidelines() {
  const TRect v = VisibleArea();
  vgr::SetGCInkColor(GuideColor);
  vgr::SetGCInkStyle(vgr::isDot);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkWidth(1);
  // Guidelines are stored in drawing units, so the visible edges are converted once and each line
  // is compared before its own position is turned into pixels.
  const INT left = ToDrawing(v.x, ZoomX), top = ToDrawing(v.y, ZoomY);
  const INT right = ToDrawing(v.x + v.w, ZoomX), bottom = ToDrawing(v.y + v.h, ZoomY);
  vlist::CListElem* e = Guidelines.first;
  for (; e; e = e->next) {
    auto* g = static_cast<CGuideline*>(e);
    // A guideline being dragged is left out, so this ordinary paint does not mix with the drag's
    // own strokes.
    if (g->Dragging) continue;
    if (g->Vertical) {
      if (g->Position < left || g->Position > right) continue;
      const INT x = ToScreen(g->Position, ZoomX);
      vgr::Line(x, 0, x, v.y + v.h);
    } else {
      if (g->Position < top || g->Position > bottom) continue;
      const INT y = ToScreen(g->Position, ZoomY);
      vgr::Line(0, y, v.x + v.w, y);
    }
  }
  // The ink style belongs to the shared graphics state; left dotted, it would carry over into
  // whatever is drawn next.
  vgr::SetGCInkStyle(vgr::isSolid);
}

void CDrawingEditor::PaintSelectionHandles() {
  if (!Selection || (Selection->Flags & vi_cnvso::kObjectDragged) || !HandlesShown) return;
  INT dx = 0, dy = 0;
  // The selected object may lie inside groups. The device origin is moved by their offset for the
  // handles and moved back by the same amount, so later painting is not shifted.
  GroupOffset(Selection, dx, dy);
  vgr::OffsetDeviceOrigin(dx, dy);
  Selection->DrawHandles();
  vgr::OffsetDeviceOrigin(-dx, -dy);
  vgr::SetGCWriteMode(vgr::wmPaint);
}

// The order sets what lies on top: drawing, grid, guidelines, then handles. With kOptGridOnly the
// drawing and handles are skipped, while the grid and guidelines still depend on their own options
// and on a scroller.
void CDrawingEditor::PaintView() {
  const bool gridOnly = (ViewOptions & kOptGridOnly) != 0;
  if (!gridOnly) CDrawingView::PaintView();
  if ((ViewOptions & kOptGrid) && Scroller) {
    // The device limits are inclusive, hence the 1 added: 10 to 19 makes a width of 10.
    TRect frame{vgr::GetMinX(), vgr::GetMinY(), vgr::GetMaxX() - vgr::GetMinX() + 1, vgr::GetMaxY() - vgr::GetMinY() + 1};
    PaintGrid(frame);
  }
  if ((ViewOptions & kOptGuides) && Scroller) PaintGuidelines();
  if (!gridOnly) PaintSelectionHandles();
}

// --- Registry ------------------------------------------------------------------------------------

namespace {
std::string EditorRegistryPath() { return vcore::GetRegistryIniPath(0) + kRegistryKey; }
}  // namespace

void CDrawingEditor::ReadRegistry() {
  const std::string path = EditorRegistryPath();
  vscan::CRegScannerA reg;
  // The scanner takes strings with their highest index, not their length: a path of 2 characters
  // passes 1. For the constants sizeof also counts the terminator, so 2 is taken off, and they
  // must stay arrays, since a pointer's size would be wrong. The path must not be empty, or the
  // index wraps round.
  if (reg.Init(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER) &&
      reg.SetSection(sizeof kRegistrySection - 2, kRegistrySection)) {
    DWORD v = 0;
    bool b = false;
    // Each value is taken over only when its read succeeds; otherwise the member stays as it was.
    if (reg.GetKeyCard(sizeof kRegGridColor - 2, kRegGridColor, v)) GridColor = v;
    if (reg.GetKeyCard(sizeof kRegGuidesColor - 2, kRegGuidesColor, v)) GuideColor = v;
    if (reg.GetKeyBool(sizeof kRegKeepSettings - 2, kRegKeepSettings, b))
      ViewOptions = b ? (ViewOptions | kOptKeepSettings) : (ViewOptions & ~kOptKeepSettings);
  }
  // Also called when opening failed, so the scanner is closed on every path.
  reg.Done();
}

namespace {
// Opens (creating) the editor's section for writing.
bool OpenEditorSection(vscan::CRegScannerA& reg) {
  // False when either the key or the section can't be opened; the callers then skip writing but
  // still call Done on the scanner.
  const std::string path = EditorRegistryPath();
  return reg.Create(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER) &&
         reg.CreateSection(sizeof kRegistrySection - 2, kRegistrySection);
}
}  // namespace

// Runs at the end of the view, which is when changed colours reach the registry.
void CDrawingEditor::WriteRegistry() {
  vscan::CRegScannerA reg;
  if (OpenEditorSection(reg)) {
    reg.SetKeyCard(sizeof kRegGridColor - 2, kRegGridColor, GridColor);
    reg.SetKeyCard(sizeof kRegGuidesColor - 2, kRegGuidesColor, GuideColor);
    reg.SetKeyBool(sizeof kRegKeepSettings - 2, kRegKeepSettings, (ViewOptions & kOptKeepSettings) != 0);
  }
  reg.Done();
}

// Called as soon as the option is toggled and writes that value alone; colours changed meanwhile
// wait for WriteRegistry.
void CDrawingEditor::StoreKeepSettings() {
  vscan::CRegScannerA reg;
  if (OpenEditorSection(reg))
    reg.SetKeyBool(sizeof kRegKeepSettings - 2, kRegKeepSettings, (ViewOptions & kOptKeepSettings) != 0);
  reg.Done();
}

// --- Guidelines and the settings text ------------------------------------------------------------

void CDrawingEditor::AddGuideline(INT position, bool vertical) {
  // The list takes the guideline over, and ClearGuidelines disposes of it. Position is in drawing
  // units: an x for a vertical line, a y for a horizontal one.
  auto* g = utilkit::StorageNew<CGuideline>();
  g->Position = position;
  g->Vertical = vertical ? 1 : 0;
  Guidelines.Append(g);
}

void CDrawingEditor::ClearGuidelines() { Guidelines.DisposeList(); }

std::vector<TGuide> CDrawingEditor::Guides() {
  std::vector<TGuide> out;
  for (vlist::CListElem* e = Guidelines.first; e; e = e->next) {
    auto* g = static_cast<CGuideline*>(e);
    out.push_back({g->Position, g->Vertical != 0});
  }
  return out;
}

// Collects the state that the settings text holds. One zoom stands for both axes, taken from
// ZoomX, and the scroll position is stored in drawing units so that it does not depend on the
// zoom.
TViewSettings CDrawingEditor::Settings() {
  TViewSettings s;
  s.Options = ViewOptions;
  s.Grid = Grid;
  s.Zoom = ZoomX;
  s.Guides = Guides();
  if (Scroller) {
    const TRect v = VisibleArea();
    s.ScrollX = ToDrawing(v.x, ZoomX);
    s.ScrollY = ToDrawing(v.y, ZoomY);
  }
  return s;
}

void CDrawingEditor::WriteSettingsText(DWORD high, char* text) {
  if (!text) return;
  // The namespace picks the free function, as the plain name would find this method. The buffer
  // must hold high + 1 bytes: the copy includes the terminator and relies on the text keeping
  // within the limit passed.
  const std::string s = vi_cnvsi::WriteSettingsText(Settings(), std::min(high, kSettingsTextHigh));
  std::memcpy(text, s.c_str(), s.size() + 1);
}

void CDrawingEditor::ReadSettingsText(DWORD high, const char* text) {
  // The reader starts from the current settings, with the scroll position reset, and reports
  // separately whether zoom and scroll were set.
  TViewSettings s = Settings();
  s.ScrollX = s.ScrollY = 0;
  const TSettingsRead r = vi_cnvsi::ReadSettingsText(text, std::min(high, kSettingsTextHigh), Width, Height, s);
  // The settings hold their own copy of the guides, so the list can be emptied and then rebuilt
  // from them.
  ClearGuidelines();
  for (const TGuide& g : s.Guides) AddGuideline(g.Position, g.Vertical);
  ViewOptions = s.Options;
  Grid = s.Grid;
  // The zoom must come before the scrolling, which multiplies by ZoomX and ZoomY.
  if (r.ZoomSet) SetZoom(s.Zoom);
  // ReceiveEvent answers this with UpdateViewChecks, bringing menu, tool bar and zoom combo in
  // line with the new options.
  Send(this, vcore::evBroadcast, kCmdViewChecks);
  if (r.ScrollSet && Scroller) {
    // The drawing point to the top-left corner, kept within the view (a
    // position from a source never scrolls past the drawing).
    const TRect v = Scroller->ViewRect();
    // Computed in double so that a huge position can't overflow before it is limited. At zoom 2 a
    // ScrollX of 300 gives 600; with a view 1000 wide and 500 visible, it is cut to 500. A view
    // smaller than the window gets the limit 0, which keeps the clamp's bounds in order.
    const double x = double(s.ScrollX) * ZoomX, y = double(s.ScrollY) * ZoomY;
    Scroller->ScrollTo(INT(std::clamp(x, 0.0, double(std::max(0, Rect.w - v.w)))),
                       INT(std::clamp(y, 0.0, double(std::max(0, Rect.h - v.h)))));
    Scroller->InvalidateView();
  }
}

// Brings the controls in line with ViewOptions and the zoom. It changes neither, so it can be
// called at any time, with any of the controls missing.
void CDrawingEditor::UpdateViewChecks() {
  const struct {
    DWORD command, bit;
  } checks[] = {{kCmdShowGrid, kOptGrid},
                {kCmdSnapGrid, kOptSnapGrid},
                {kCmdShowGuides, kOptGuides},
                {kCmdSnapGuides, kOptSnapGuides},
                {kCmdKeepSettings, kOptKeepSettings}};
  for (const auto& c : checks) {
    const bool on = (ViewOptions & c.bit) != 0;
    if (Menu) on ? Menu->Check(c.command) : Menu->Uncheck(c.command);
    // The keep-settings command is marked in the menu only.
    if (ToolBar && c.command != kCmdKeepSettings) on ? ToolBar->Check(c.command) : ToolBar->Uncheck(c.command);
  }
  if (ZoomCombo) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", ZoomPercent(ZoomX));
    ZoomCombo->SetZoomText(text);
  }
}

void CDrawingEditor::RunSettingsDialog() {
  auto* dialog = new CEditorSettingsDialog;
  dialog->Init(Grid.SpacingX, Grid.SpacingY, Grid.OffsetX, Grid.OffsetY, GridColor, GuideColor);
  // Without an owner the background view runs the dialog; if that is missing too, the dialog is
  // discarded unshown.
  view::CNodeView* owner = Owner ? Owner : static_cast<view::CNodeView*>(view::PBackground);
  if (owner && owner->RunModal(dialog, kSettingsModalMode) == vcore::cmOK) {
    // The grid and colours change only on OK; after a cancel the members are untouched and nothing
    // is repainted.
    dialog->GetValues(Grid.SpacingX, Grid.SpacingY, Grid.OffsetX, Grid.OffsetY, GridColor, GuideColor);
    InvalidateView();
  }
  dialog->Done();
  delete dialog;
}

// --- Events --------------------------------------------------------------------------------------

void CDrawingEditor::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    switch (event->Code) {
      case kCmdZoomChanged:
        // Only the editor's own combo counts. The cast yields the address of its view part, which
        // is what the event carries and which may differ from the ZoomCombo pointer. A text of 150
        // percent becomes zoom 1.5.
        if (ZoomCombo && event->Data == dynamic_cast<view::CView*>(ZoomCombo)) {
          char text[260] = "";
          ZoomCombo->GetZoomText(sizeof text - 1, text);
          SetZoom(float(ComboTextPercent(text)) / 100.0f);
          StopEvent(event);
        }
        break;
      case kCmdToolChanged:
        ChangeTool();
        StopEvent(event);
        break;
      case kCmdModeOutline:
      case kCmdModeBorderFill:
      case kCmdModeFill:
        ChangeFillMode(event->Code == kCmdModeOutline ? vi_cnvso::kLookOutline
                       : event->Code == kCmdModeFill  ? vi_cnvso::kLookFill
                                                      : vi_cnvso::kLookBorder);
        StopEvent(event);
        break;
      case kCmdPenWidth:
        ApplyPenWidth(event->Info);
        StopEvent(event);
        break;
      case kCmdColor:
        ApplyColor(event->Info & 0xFFFF);
        StopEvent(event);
        break;
      case kCmdFillKind:
        ApplyFillKind(event->Info);
        StopEvent(event);
        break;
      case kCmdStripPen:
      case kCmdStripFill:
        // The cast gives null for a missing panel, and the command is then simply stopped.
        if (auto* panel = dynamic_cast<view::CEventHandler*>(AttributePanel)) panel->ReceiveEvent(event);
        StopEvent(event);
        break;
      case kCmdNewDrawing:
        NewDrawing();
        StopEvent(event);
        break;
      case kCmdGroup:
      case kCmdUngroup:
      case kCmdBringToFront:
      case kCmdSendToBack:
      case kCmdBringForward:
      case kCmdSendBackward:
      case kCmdDuplicate:
      case kCmdDelete:
        StopEvent(event);
        // With nothing selected the command beeps and leaves the case here, so Modified is not
        // set.
        if (!Selection) {
          vcore::MessageBeep(vcore::kSimpleBeep);
          break;
        }
        // The code is read again after StopEvent, here and below, so StopEvent has to leave it
        // unchanged.
        switch (event->Code) {
          case kCmdGroup: Group(); break;
          case kCmdUngroup: Ungroup(); break;
          case kCmdBringToFront: BringToFront(); break;
          case kCmdSendToBack: SendToBack(); break;
          case kCmdBringForward: BringForward(); break;
          case kCmdSendBackward: SendBackward(); break;
          case kCmdDuplicate: Duplicate(kDuplicateOffset, kDuplicateOffset); break;
          default: DeleteSelection(); break;
        }
        Modified = 1;
        if (event->Code == kCmdGroup || event->Code == kCmdUngroup) InvalidateView();
        break;
      case kCmdMirrorH:
      case kCmdMirrorV:
      case kCmdRotateLeft:
        Transform(event->Code == kCmdMirrorH ? kMirrorX : event->Code == kCmdMirrorV ? kMirrorY : kTurnLeft);
        StopEvent(event);
        break;
      case kCmdSelectAll:
        SelectAll();
        StopEvent(event);
        break;
      case kCmdShowGrid:
      case kCmdShowGuides:
        ToggleOverlay(event->Code == kCmdShowGrid ? kOptGrid : kOptGuides);
        StopEvent(event);
        break;
      case kCmdSnapGrid:
      case kCmdSnapGuides:
        // Snapping changes nothing that is painted, so only the check marks are updated.
        ViewOptions ^= event->Code == kCmdSnapGrid ? kOptSnapGrid : kOptSnapGuides;
        UpdateViewChecks();
        StopEvent(event);
        break;
      case kCmdProperties:
        // The object parameter window edits the selected object (a
        // selection of several has none); opening it marks the drawing
        // changed.
        StopEvent(event);
        if (!Selection || Selection->Kind == vi_cnvso::kObjectSelection) {
          vcore::MessageBeep(vcore::kSimpleBeep);
        } else {
          EditAtPoint(true, 0, 0);
          Modified = 1;
        }
        break;
      case kCmdOpenFile:
        StopEvent(event);
        OpenCommand();
        break;
      case kCmdSaveFile:
      case kCmdSaveFileAs:
        StopEvent(event);
        SaveCommand(event->Code == kCmdSaveFileAs);
        break;
      case kCmdInsertIntoLibrary:
        StopEvent(event);
        LibraryCommand();
        break;
      case kCmdRepaint:
        // Not stopped, so the base view receives this command as well.
        if (event->Data) InvalidateRect(*static_cast<const TRect*>(event->Data));
        break;
      case kCmdZoomMode:
        ZoomMode = ZoomMode ? 0 : 1;
        if (!ZoomMode) LeaveZoomMode();
        StopEvent(event);
        break;
      case kCmdKeepSettings:
        ViewOptions ^= kOptKeepSettings;
        UpdateViewChecks();
        // Stored at once rather than at the end of the view.
        StoreKeepSettings();
        StopEvent(event);
        break;
      case kCmdImportMetafile:
        StopEvent(event);
        ImportMetafile();
        // Returns instead of breaking, so the base view's handling below is skipped.
        return;
      case kCmdSettings:
        StopEvent(event);
        RunSettingsDialog();
        return;
      case kCmdSelectionState:
        SelectionChanged();
        StopEvent(event);
        break;
      case kCmdViewChecks:
        UpdateViewChecks();
        StopEvent(event);
        break;
      default:
        break;
    }
  } else if (event->Kind == vcore::evMouseWheel && ZoomMode) {
    ZoomByWheel(*event);
    StopEvent(event);
  } else if (event->Kind == vcore::evMouseMove && event->Target == this) {
    // The move is stopped only when the feedback reports it handled; otherwise it goes on to the
    // base view.
    if (PointerFeedback(event->X(), event->Y)) StopEvent(event);
  } else if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbRight)) {
    // The position is copied out before the event is stopped.
    const INT x = event->X(), y = event->Y;
    StopEvent(event);
    EditAtPoint(false, x, y);
    return;
  } else if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    // The focus comes back from another control of the window (the
    // view may still be marked selected from before).
    Select();
    const INT x = event->X(), y = event->Y;
    const DWORD modifiers = event->Modifiers() | (event->Info & vcore::kcExtend);
    StopEvent(event);
    // Zoom mode takes the press whatever tool is chosen, and it ends after one frame.
    if (ZoomMode) {
      ZoomFrame(x, y);
      LeaveZoomMode();
    } else if (Tool == kToolPicker) {
      // With Shift or the extend key the picker applies attributes at the point; without them it
      // picks them up.
      if (modifiers & (vcore::kcShift | vcore::kcExtend))
        ApplyAttributes(modifiers, x, y);
      else
        PickAttributes(modifiers, x, y);
    } else if (Tool == kToolSelect) {
      SelectionPress(x, y, modifiers);
    } else if (Tool >= kToolFirstDrawing && Tool <= kToolLastDrawing) {
      // A drawing tool first tries to drag the current selection; a new object is created only
      // when that does not happen.
      if (!TryDragSelection(false, x, y, true)) CreateObject(x, y);
    }
    return;
  } else if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_DELETE &&
             !AttributePanelHasFocus()) {
    // While the attribute panel has the focus, Delete and Escape are not taken here and go on to
    // the base view.
    DeleteSelection();
    Modified = 1;
    StopEvent(event);
  } else if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE &&
             !AttributePanelHasFocus()) {
    // Escape undoes one thing at a time: zoom mode first, and the selection only on a further
    // press.
    if (ZoomMode) {
      LeaveZoomMode();
    } else if (Selection) {
      // Invalidated before clearing, because afterwards the pointer to the object whose area must
      // be repainted is gone.
      InvalidateObject(Selection);
      ClearSelection();
      SelectionChanged();
    }
    StopEvent(event);
  }
  // Commands that end with a break come here even when they were stopped; presses and the cases
  // that return do not.
  CDrawingView::ReceiveEvent(event);
}

}  // namespace vi_cnvsi
