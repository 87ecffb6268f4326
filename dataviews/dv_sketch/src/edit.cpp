// The editor's event dispatch: every event of the drawing view, the command
// vocabulary with the commands' consumption and modification rules, the key
// table; and the selection housekeeping the commands share (the selection's
// rectangle, deleting it, its fill mode and the commands that need it).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_pro.h"
#include "edit.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "w32/clipboard.h"

namespace dv_sketch {

namespace {

// What a command does to the event after its action (each action marks
// the drawing modified itself when it changes it).
enum : std::uint8_t {
  cfStop = 1u << 0,  // consumed (StopEvent)
};

struct TCommandRule {
  std::uint32_t Command;
  std::uint8_t Flags;
};

// The commands the editor consumes once it has acted on them (each action
// marks the drawing modified itself when it changes it).
constexpr TCommandRule kCommands[] = {
    {cmEditCut, cfStop},
    {cmEditCopy, cfStop},
    {cmEditPaste, cfStop},
    {cmEditDelete, cfStop},
    {cmGroup, cfStop},
    {cmColours, cfStop},
    {cmFont, cfStop},
    {cmZoomPopup, cfStop},
    {cmTool, cfStop},
    {cmFillMode, cfStop},
    {cmVertexCount, cfStop},
    {cmInsertFirst + 0, cfStop}, {cmInsertFirst + 1, cfStop}, {cmInsertFirst + 2, cfStop},
    {cmInsertFirst + 3, cfStop}, {cmInsertFirst + 4, cfStop}, {cmInsertFirst + 5, cfStop},
    {cmInsertFirst + 6, cfStop}, {cmInsertFirst + 7, cfStop}, {cmInsertFirst + 8, cfStop},
    {cmInsertFirst + 9, cfStop}, {cmInsertFirst + 10, cfStop}, {cmInsertFirst + 11, cfStop},
    {cmInsertFirst + 12, cfStop}, {cmInsertLast, cfStop},
    {cmToolPlace, cfStop},
    {cmUnitsDialog, cfStop},
    {cmShowRulers, cfStop},
    {cmGroupAll, cfStop},
    {cmSplitGroup, cfStop},
    {cmShowPalette, cfStop},
    {cmShowColourBand, cfStop},
    {cmCoordinates, cfStop},
    {cmPageSetup, cfStop},
    {cmPrintOptions, cfStop},
    {cmAbout, cfStop},
};

// Returns null for a command absent from the table, such as cmToFront or cmFitPage. Command still
// runs such a command but leaves its event alive, so a new command needs a row here only if its
// event is to be consumed.
const TCommandRule* FindRule(std::uint32_t command) {
  for (const TCommandRule& r : kCommands)
    if (r.Command == command) return &r;
  return nullptr;
}

// The key table: the whole code for the first rows, the character only for
// the clipboard keys.
constexpr std::uint32_t kKeyDelete = vcore::MakeKeyCode(vcore::VK_DELETE, 0);
constexpr std::uint32_t kKeyCtrlPgUp = vcore::MakeKeyCode(vcore::VK_PRIOR, 0, vcore::kcCtrl);
constexpr std::uint32_t kKeyCtrlPgDn = vcore::MakeKeyCode(vcore::VK_NEXT, 0, vcore::kcCtrl);
constexpr std::uint32_t kKeyPgUp = vcore::MakeKeyCode(vcore::VK_PRIOR, 0);
constexpr std::uint32_t kKeyPgDn = vcore::MakeKeyCode(vcore::VK_NEXT, 0);
// The clipboard keys are matched as ASCII control characters: Ctrl+X gives 24 (X is the 24th
// letter), Ctrl+C gives 3 and Ctrl+V gives 22.
constexpr std::uint32_t kCharCut = 0x18;
constexpr std::uint32_t kCharCopy = 0x03;
constexpr std::uint32_t kCharPaste = 0x16;

// The commands that need a selection.
constexpr std::uint32_t kEditCommands[] = {cmEditDelete, cmEditCut, cmEditCopy};
constexpr std::uint32_t kOrderCommands[] = {cmToFront, cmToBack, cmOneDown, cmOneUp};

// Line widths and the selection rectangle's margin.
constexpr std::uint32_t kThinLine = 1;
constexpr std::uint32_t kTextThickLine = 7;
constexpr std::int32_t kTextMargin = 4;
constexpr std::int32_t kMarginExtra = 3;
constexpr std::int32_t kRectLead = 2;
constexpr std::int32_t kRectGrowth = 5;

// Space to leave around an object for its line, by width and kind. Width 0 or 1 gives 1 for every
// kind. Text of width 5 gives 4 and of width 9 gives 9. Any other kind takes half the width,
// rounded, plus 3: width 4 gives 5 and width 5 gives 6.
std::int32_t SelectionMargin(const draw_obj::CDrawingObject& o) {
  const std::uint32_t w = o.Attributes.LineWidth;
  if (w <= kThinLine) return 1;
  if (o.Kind == draw_obj::kText) return w < kTextThickLine ? kTextMargin : static_cast<std::int32_t>(w);
  // The cast truncates, so the added 0.5 rounds halves up: width 5 gives 2.5 + 0.5 = 3, where
  // integer division would give 2.
  return static_cast<std::int32_t>(w / 2.0 + 0.5) + kMarginExtra;
}

// Compares addresses, so it finds this very element and not an equal one. The walk is linear in
// the list's length.
bool InList(vlist::CBList& list, vlist::CBListElem* e) {
  for (vlist::CBListElem* i = list.first; i != nullptr; i = i->next)
    if (i == e) return true;
  return false;
}

// Remove takes no argument and relies on the position Locate has just set, so it may run only
// after Locate has succeeded. An element that is not in the list leaves the list as it was.
void Unlink(vlist::CBList& list, vlist::CBListElem* e) {
  if (list.Locate(e)) list.Remove();
}

}  // namespace

// --- Selection housekeeping ------------------------------------------------------

vcore::TRect CPicture::GetObjectRect() {
  // The empty rectangle is a usable answer: RepaintRect returns at once on it, so callers need not
  // test for a selection first.
  if (Selected == nullptr) return {0, 0, 0, 0};
  const std::int64_t m = SelectionMargin(*Selected);
  // The subtraction is done unsigned because signed overflow is undefined in C++; here an extreme
  // scroll position or origin just wraps.
  const std::int32_t offX = static_cast<std::int32_t>(static_cast<std::uint32_t>(LogPos.x) - static_cast<std::uint32_t>(OriginX));
  const std::int32_t offY = static_cast<std::int32_t>(static_cast<std::uint32_t>(LogPos.y) - static_cast<std::uint32_t>(OriginY));
  // An object far off the view (an empty group has no corner, a selection
  // of everything may span the whole range) gives a rectangle whose both
  // edges lie within the coordinates' range.
  const auto span = [](std::int64_t from, std::int64_t length, std::int32_t& at, std::int32_t& size) {
    // Both edges are clamped before the size is taken, so the size fits the clamped position. With
    // from 3 below INT32_MIN and length 10, the edges become INT32_MIN and INT32_MIN + 7, and the
    // size is 7 instead of 10.
    const std::int64_t a = std::clamp<std::int64_t>(from, INT32_MIN, INT32_MAX);
    const std::int64_t b = std::clamp<std::int64_t>(from + length, INT32_MIN, INT32_MAX);
    at = static_cast<std::int32_t>(a);
    size = static_cast<std::int32_t>(b - a);
  };
  vcore::TRect r{};
  // Worked in 64 bits so that margins added near the ends of the range cannot overflow. An object
  // at relative X 100, 50 wide, with line width 1 has m = 1: x is 100 - 1 - 2 = 97 and w is 50 + 2
  // + 5 = 57. The rectangle thus reaches 3 units before the object and 4 beyond it.
  span(std::int64_t{draw_pro::RelCoord(Selected->X, offX)} - m - kRectLead, std::int64_t{Selected->Width} + 2 * m + kRectGrowth,
       r.x, r.w);
  span(std::int64_t{draw_pro::RelCoord(Selected->Y, offY)} - m - kRectLead, std::int64_t{Selected->Height} + 2 * m + kRectGrowth,
       r.y, r.h);
  return r;
}

// Paints at once instead of invalidating, so callers must have finished changing the drawing.
// DoneGC pairs only with an InitGCRect that succeeded.
void CPicture::RepaintRect(const vcore::TRect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (!InitGCRect(rect)) return;
  PaintView();
  DoneGC();
}

void CPicture::DropSelection() {
  if (Selected == nullptr) return;
  // Taken before the selection goes, because GetObjectRect works from Selected. The repaint
  // follows the change so that PaintView draws the new state.
  const vcore::TRect r = GetObjectRect();
  DissolveSelection();
  RepaintRect(r);
}

void CPicture::DeleteSelected() {
  if (!Editable || Selected == nullptr) return;
  const vcore::TRect r = GetObjectRect();
  // A group can be selected without being an element of Objects itself. Its members are then what
  // the drawing holds, and they are unlinked one by one. A group that is in Objects is a single
  // element and takes the other branch.
  if (Selected->Kind == draw_obj::kGroup && !InList(Objects, Selected)) {
    auto* group = static_cast<draw_obj::CGroupObject*>(Selected);
    for (vlist::CBListElem* e = group->Members.first; e != nullptr; e = e->next) {
      draw_obj::CDrawingObject* member = static_cast<draw_obj::CGroupMember*>(e)->Object;
      if (InList(Objects, member)) Unlink(Objects, member);
    }
  } else {
    Unlink(Objects, Selected);
  }
  // The order matters: the object leaves Objects before it is disposed, and Selected is cleared
  // before the repaint. Otherwise PaintView could reach an object that is gone.
  Selected->Dispose();
  Selected = nullptr;
  // Recomputed from the list, since the deletion may have taken the last object. It is up to date
  // before PaintView runs.
  Empty = Objects.IsEmpty() ? 1 : 0;
  RepaintRect(r);
  SetSaved(false);
  DisableOpWithSelObj();
}

// Copies the view's current fill and outline flags to the selection. For a group the members
// receive them and the group object's own flags stay untouched. Repainting is left to the caller,
// as FillModeChosen does.
void CPicture::UpdateFillBorder() {
  if (!Editable || Selected == nullptr) return;
  if (Selected->Kind == draw_obj::kGroup) {
    auto* group = static_cast<draw_obj::CGroupObject*>(Selected);
    for (vlist::CBListElem* e = group->Members.first; e != nullptr; e = e->next) {
      draw_obj::CDrawingObject* member = static_cast<draw_obj::CGroupMember*>(e)->Object;
      member->FillOn = FillOn;
      member->OutlineOn = OutlineOn;
    }
    return;
  }
  Selected->FillOn = FillOn;
  Selected->OutlineOn = OutlineOn;
}

void CPicture::EnableOpWithSelObj() {
  if (Selected == nullptr) return;
  for (std::uint32_t c : kEditCommands) {
    if (FriendToolBox != nullptr) FriendToolBox->Enable(c);
    if (FriendMenuBar != nullptr) FriendMenuBar->Enable(c);
    if (Menu != nullptr) Menu->Enable(c);
  }
  // Past this point only the menu bar is concerned; the tool box and the pop-up menu carry just
  // the edit commands.
  if (FriendMenuBar == nullptr) return;
  const bool group = Selected->Kind == draw_obj::kGroup;
  // While TemporaryGroup() returns a group, a selected group gets cut, copy and delete only:
  // neither splitting nor the order commands are switched on.
  if (group && TemporaryGroup() != nullptr) return;
  FriendMenuBar->Enable(group ? cmSplitGroup : cmObjectParameters);
  for (std::uint32_t c : kOrderCommands) FriendMenuBar->Enable(c);
}

// Switches off more than EnableOpWithSelObj switches on: both cmObjectParameters and cmSplitGroup,
// whichever applied, and cmGroup too. It never reads Selected, so DeleteSelected can call it after
// clearing the selection.
void CPicture::DisableOpWithSelObj() {
  for (std::uint32_t c : kEditCommands) {
    if (FriendToolBox != nullptr) FriendToolBox->Disable(c);
    if (FriendMenuBar != nullptr) FriendMenuBar->Disable(c);
    if (Menu != nullptr) Menu->Disable(c);
  }
  if (FriendMenuBar == nullptr) return;
  FriendMenuBar->Disable(cmObjectParameters);
  for (std::uint32_t c : kOrderCommands) FriendMenuBar->Disable(c);
  FriendMenuBar->Disable(cmGroup);
  FriendMenuBar->Disable(cmSplitGroup);
}

// The status bar's flag is the inverse of the argument: saved true gives Modified 0. The base
// class is told first, and that happens even without a status bar.
void CPicture::SetSaved(bool saved) {
  vdata::CDataView::SetSaved(saved);
  if (FriendStatusBar == nullptr) return;
  FriendStatusBar->Modified = saved ? 0 : 1;
  FriendStatusBar->InvalidateView();
}

void OfferPaste(CPicture& d) {
  const bool offered = w32::IsClipboardFormatAvailable(d.ClipboardFormat);
  // A generic lambda because the three owners have different types; each of them may be missing.
  auto set = [offered](auto* owner) {
    if (owner == nullptr) return;
    if (offered) owner->Enable(cmEditPaste);
    else owner->Disable(cmEditPaste);
  };
  set(d.FriendMenuBar);
  set(d.Menu);
  set(d.FriendToolBox);
}

// --- Dispatch ----------------------------------------------------------------------

namespace {

void ToolChosen(CPicture& d) {
  const vcore::TRect r = d.GetObjectRect();
  if (d.ToolsInColumn) d.Tool = draw_fv::GetColumnTool(d.ToolColumn);
  else if (d.ToolWindow != nullptr) d.Tool = d.ToolWindow->GetTool();
  // Repainted after Tool has changed, so PaintView works with the new tool. With nothing selected
  // the rectangle is empty and this does nothing.
  d.RepaintRect(r);
  if (d.FriendStatusBar != nullptr && d.FriendStatusBar->InitGC()) {
    d.FriendStatusBar->PaintToolSample();
    d.FriendStatusBar->DoneGC();
  }
}

// Reads the mode from wherever the tools live now, then passes it on. UpdateFillBorder must come
// before the final repaint, or the selection would be drawn with its former flags. If the tools
// are neither in the column nor in a window, the current flags are kept and applied again.
void FillModeChosen(CPicture& d) {
  if (d.ToolsInColumn) {
    d.FillOn = draw_fv::GetColumnFillOn(d.FillModeColumn);
    d.OutlineOn = draw_fv::GetColumnOutlineOn(d.FillModeColumn);
  } else if (d.ToolWindow != nullptr) {
    d.FillOn = d.ToolWindow->GetFillOn();
    d.OutlineOn = d.ToolWindow->GetOutlineOn();
  }
  d.UpdateFillBorder();
  if (d.ColourBand != nullptr) d.ColourBand->InvalidateView();
  if (d.FriendStatusBar != nullptr) d.FriendStatusBar->InvalidateView();
  d.RepaintRect(d.GetObjectRect());
}

void FollowFrameEditable(CPicture& d) {
  // Only the stored setting and the menu marks change here; the editable view does not call
  // SetFollowFill. The view that is not editable does so in ReceiveEvent.
  d.FollowFrameStored = d.FollowFrameStored ? 0 : 1;
  auto mark = [&d](auto* owner) {
    if (owner == nullptr) return;
    if (d.FollowFrameStored) owner->Check(cmFollowFrame);
    else owner->Uncheck(cmFollowFrame);
  };
  mark(d.Menu);
  mark(d.FriendMenuBar);
}

// Command 1264: the tools move between the column and the floating
// window, which is made on the first move.
void SwitchToolPlace(CPicture& d) {
  // Runs once: the window is kept in ToolWindow afterwards and later moves only show or hide it.
  if (d.ToolWindow == nullptr) {
    auto* w = new draw_fv::CToolWindow;
    w->Init();
    w->Document = &d;
    // The window is put on top by a made-up settings event handed straight to its ReceiveEvent, so
    // the local event needs to live only for that call.
    vcore::TEvent e;
    e.Kind = vcore::evAnyCommand | vcore::evSettings;
    e.Code = vcore::cmStayOnTop;
    w->ReceiveEvent(&e);
    d.ToolWindow = w;
    if (view::CView* root = d.GetRoot(); root != nullptr)
      if (auto* node = dynamic_cast<view::CNodeView*>(root)) node->RegisterFirst(w);
    // Starts hidden; the switch below alone decides whether it shows.
    w->Hide();
  }
  // The flag is flipped first, so the tests below describe the new place. From 1 it becomes 0: the
  // window receives the current tool and fill mode and is shown. On the way back the column
  // receives them and the window is hidden. Either way the choice survives the move.
  d.ToolsInColumn = d.ToolsInColumn ? 0 : 1;
  if (!d.ToolsInColumn) {
    d.ToolWindow->SetTool(d.Tool);
    d.ToolWindow->SetFillMode(d.FillOn, d.OutlineOn);
    d.ToolWindow->Show();
  } else {
    draw_fv::SetColumnTool(d.Tool, d.ToolColumn);
    draw_fv::SetColumnFillMode(d.FillOn, d.OutlineOn, d.FillModeColumn);
    d.ToolWindow->Hide();
  }
  // The column offers the tools only while they live there.
  if (d.ToolColumn != nullptr) d.ToolColumn->SetDisable(!d.ToolsInColumn);
  d.InvalidateView();
}

// Commands 34 and 38 go on to the palette and tool windows while shown.
void PassWindowCommand(CPicture& d, vcore::TEvent* event) {
  if (d.ColourPalette != nullptr && d.PaletteShown && d.ColourPalette->IsVisible())
    d.ColourPalette->ReceiveEvent(event);
  if (d.ToolWindow != nullptr && !d.ToolsInColumn && d.ToolWindow->IsVisible()) d.ToolWindow->ReceiveEvent(event);
}

// A cut deletes only what went on the clipboard.
void Cut(CPicture& d) {
  if (d.CopyToClipboard()) d.DeleteSelected();
}

// The print options, then printing through the framework's print command.
void PrintCommand(TEditContext& c) {
  if (!PrintSetup(c)) return;
  c.Event->Code = vdata::cmFilePrintTool;
  // The qualified call goes straight to the base class, so the rewritten event does not pass
  // through this class's dispatch again.
  c.Document->vdata::CDataView::ReceiveEvent(c.Event);
}

// The command's action.
void RunCommand(TEditContext& c, std::uint32_t command) {
  CPicture& d = *c.Document;
  switch (command) {
    case cmEditCut: Cut(d); break;
    case cmEditCopy: d.CopyToClipboard(); break;
    case cmEditPaste: d.PasteFromClipboard(); break;
    case cmEditDelete: d.DeleteSelected(); break;
    case cmClipboardChanged: OfferPaste(d); break;
    case cmGroup: GroupSelection(c); break;
    case cmSelectNext: SelectNext(c); break;
    case cmColours: ChangeColours(c, false, false); break;
    case cmFont: ChangeFont(c); break;
    case cmObjectParameters:
      if (d.Selected != nullptr) EditObjectParameters(c);
      break;
    case cmZoomPopup: ZoomMenu(c); break;
    case cmTool: ToolChosen(d); break;
    case cmFillMode: FillModeChosen(d); break;
    case cmFitPage:
    case cmZoomOut:
    case cmZoomIn:
    case cmScaleDialog: ZoomCommand(c, command); break;
    case cmVertexCount: AskVertexCount(c); break;
    case cmAlignLeft:
    case cmAlignRight:
    case cmAlignCentreH: SetTextAlignH(c, command); break;
    case cmAlignTop:
    case cmAlignBottom:
    case cmAlignCentreV: SetTextAlignV(c, command); break;
    case cmGridDialog: GridSetup(c); break;
    case cmPointInsert:
    case cmPointDelete:
    case cmPointSymmetric:
    case cmPointBroken: PointCommand(c, command); break;
    case cmToFront: BringToFront(c); break;
    case cmToBack: SendToBack(c); break;
    case cmOneUp: MoveOneUp(c); break;
    case cmOneDown: MoveOneDown(c); break;
    case cmToolPlace: SwitchToolPlace(d); break;
    case cmUnitsDialog: ChangeUnits(c); break;
    case cmShowRulers: ShowRulers(d); break;
    case cmFollowFrame: FollowFrameEditable(d); break;
    case cmGroupAll: GroupAll(c); break;
    case cmSplitGroup: SplitGroup(c); break;
    case cmBandColour: BandColour(c); break;
    case cmBandFill: BandFill(c); break;
    case cmShowPalette: ShowPalette(d); break;
    case cmShowColourBand: ShowColourBand(d); break;
    case cmFlipH:
    case cmFlipV: FlipSelection(c, command); break;
    case cmPickOrigin: PickOrigin(c); break;
    case cmFlipXAxis: FlipAxis(c, true); break;
    case cmFlipYAxis: FlipAxis(c, false); break;
    case cmCoordinates: CoordinateSetup(c); break;
    case cmPageSetup: PageSetup(c); break;
    case cmPrintOptions: PrintCommand(c); break;
    case cmAbout: ShowAbout(c); break;
    case cmPaletteWindow:
    case cmPaletteWindow2: PassWindowCommand(d, c.Event); break;
    case vdata::cmTrackToX:
      // Tracking moves a ruler only while the rulers are shown; the position travels in the
      // event's Info.
      if (d.RulersShown && d.HorizontalRuler != nullptr)
        d.HorizontalRuler->SetScroll(static_cast<std::int32_t>(c.Event->Info));
      break;
    case vdata::cmTrackToY:
      if (d.RulersShown && d.VerticalRuler != nullptr)
        d.VerticalRuler->SetScroll(static_cast<std::int32_t>(c.Event->Info));
      break;
    default:
      // The insert commands form one contiguous range and InsertObject tells them apart. Any other
      // unknown command falls through without effect.
      if (command >= cmInsertFirst && command <= cmInsertLast) InsertObject(c, command);
      break;
  }
}

void Command(TEditContext& c) {
  // The code is copied and the rule looked up before the action runs, because an action may
  // rewrite the event: PrintCommand replaces Code. The event is then still stopped by the rule of
  // the command that arrived.
  const std::uint32_t command = c.Event->Code;
  const TCommandRule* rule = FindRule(command);
  RunCommand(c, command);
  if (rule != nullptr && (rule->Flags & cfStop)) view::CEventHandler::StopEvent(c.Event);
}

void Key(TEditContext& c) {
  CPicture& d = *c.Document;
  // The key constants are built without kcExtend, so the flag is removed first; a key carrying it
  // would otherwise match none of them.
  const std::uint32_t code = c.Event->Code & ~vcore::kcExtend;
  if (code == kKeyDelete) {
    // DeleteSelected returns early with no selection, yet the key is consumed either way.
    d.DeleteSelected();
    view::CEventHandler::StopEvent(c.Event);
    return;
  }
  // The arranging keys reorder as their commands do and leave the event
  // to others; where the friend menu offers the key as its item's
  // shortcut, the menu's command does it.
  const bool arranging = code == kKeyCtrlPgUp || code == kKeyCtrlPgDn || code == kKeyPgUp || code == kKeyPgDn;
  if (arranging && d.FriendMenuBar != nullptr && d.FriendMenuBar->CommandOfKey(code) != 0) return;
  if (code == kKeyCtrlPgUp) return BringToFront(c);
  if (code == kKeyCtrlPgDn) return SendToBack(c);
  if (code == kKeyPgUp) return MoveOneUp(c);
  if (code == kKeyPgDn) return MoveOneDown(c);
  // The clipboard keys: the character alone counts; the event is consumed.
  const std::uint32_t ch = vcore::KeyChar(code);
  if (ch != kCharCut && ch != kCharCopy && ch != kCharPaste) return;
  view::CEventHandler::StopEvent(c.Event);
  if (ch == kCharCut) Cut(d);
  else if (ch == kCharCopy) d.CopyToClipboard();
  else d.PasteFromClipboard();
}

void Press(TEditContext& c) {
  CPicture& d = *c.Document;
  if (!(c.Event->Button() & vcore::mbLeft)) return;
  // The adding modifiers win over the tool: with one held, a left press changes the selection even
  // while a drawing tool is chosen.
  if (c.Modifiers() & kAddModifiers) ToggleInSelection(c);
  else if (d.Tool == kPointerTool) PointerDown(c, c.Centred());
  else if (d.Tool == draw_obj::kText) TextToolDown(c);
  else CreateByTool(c, c.Centred());
}

}  // namespace

void CPicture::ReceiveEvent(vcore::TEvent* event) {
  // Kind 0 means there is nothing left to handle. The same test after the base class call tells
  // whether the framework used up the event.
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) && (event->Code == cmHelpContents || event->Code == cmHelpIndex)) {
    // Read before StopEvent, so the choice of page does not depend on what the event holds
    // afterwards. Help comes before the Editable tests and so works in a view that cannot be
    // edited.
    const bool contents = event->Code == cmHelpContents;
    StopEvent(event);
    ShowHelp(contents ? kHelpContentsPage : kHelpIndexPage);
    return;
  }
  TEditContext c;
  c.Document = this;
  c.Event = event;
  if ((event->Kind & vcore::evMouseMove) && Editable && !(DVFlags2 & vdata::df2Fixed)) {
    HoverFeedback(c);
    StopEvent(event);
    return;
  }
  // A right press on the selection opens its parameters; the framework
  // would take every right press for the view's own pop-up menu.
  if (Editable && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbRight)) {
    // GetDocPoint supplies the PointX and PointY that HitTest reads, so it has to run first. A
    // right press that misses the selection goes on to the base class.
    if (Selected != nullptr) GetDocPoint(c);
    if (Selected != nullptr && Selected->HitTest(c.PointX, c.PointY)) {
      StopEvent(event);
      EditObjectParameters(c);
      return;
    }
  }
  // The framework goes first and the editor acts only on what it leaves. Hover moves, help and a
  // right press on the selection are settled above because they must not reach it.
  vdata::CDataView::ReceiveEvent(event);
  if (event->Kind == 0) return;
  if (!Editable) {
    if ((event->Kind & vcore::evAnyCommand) && event->Code == cmFollowFrame) {
      // Derived from FollowFrame, the state in force, and not from the stored value: if the view
      // follows the frame now, 0 is stored and following is switched off.
      FollowFrameStored = FollowFrame ? 0 : 1;
      SetFollowFill(FollowFrameStored != 0);
      InvalidateView();
    }
    return;
  }
  // Tested with == where the branches below test bits, so Press runs only when the mouse press is
  // the event's sole kind.
  if (event->Kind == vcore::evMouseDown) Press(c);
  else if (event->Kind & (vcore::evAnyCommand | vcore::evSettings)) Command(c);
  else if (event->Kind & vcore::evKeyDown) Key(c);
}

}  // namespace dv_sketch
