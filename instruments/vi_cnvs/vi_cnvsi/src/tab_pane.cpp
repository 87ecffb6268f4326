// The drawing tab pane: its layout, the instrument copy it holds and the
// objects it moves between the copy and the editor, activation, the
// "drawing" section it writes, the merged menus, tool bar and status line,
// the key table and the library palette window.
#include "vi_cnvsi/tab_pane.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "drawlib/browser.h"
#include "drawlib/item_views.h"
#include "qk_comp/compiler.h"
#include "qk_sdi/editor_pages.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/attribute_panel.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/draw_object.h"
#include "views/vmenu.h"
#include "views/vscroll.h"

namespace vi_cnvsi {

using vcore::TRect;

namespace {

// Hosts the drawing editor in an inspector tab and works on its own instrument, normally a clone.
// The drawing objects live in one list at a time, either the editor's or the instrument's;
// ObjectsInEditor says which, and ExchangeObjects moves them. Activate clones the instrument and
// moves the objects into the editor, while Deactivate, WriteSelf and Done move them back. Layout
// must have built the child views before an instrument can be shown. Commands and keys arriving at
// the pane are passed on to the editor.
constexpr char kTabTitle[] = "Kresba";
constexpr char kDrawingKeyword[] = "drawing";
constexpr char kSettingsKeyword[] = "inspector_settings";
constexpr char kEndKeyword[] = "end";
constexpr INT kSectionIndent = 2;
constexpr INT kScrollStep = 16;
// The panel's place in the palette: 4 pixels in from either side and above
// the palette's bottom.
constexpr INT kPanelInset = 4;
// Both ends are included: ReceiveEvent hands every command from 6201 to 6251 to the editor.
constexpr DWORD kFirstEditorCommand = 6201;
constexpr DWORD kLastEditorCommand = 6251;
// Keeps the second byte of the key and the modifier bits and drops the low byte, so the table
// entry 0x24101 matches whatever low byte the pressed key carries.
constexpr DWORD kKeyCompared = 0xFF00 | vcore::kcShift | vcore::kcCtrl | vcore::kcAlt;

// Ends and deletes a view the pane made, wherever it is registered.
void EndChild(view::CView*& child) {
  if (!child) return;
  // The owner has to drop the view before it is deleted, or it would keep a dangling pointer.
  if (child->Owner) child->Owner->Forget(child);
  child->Done();
  delete child;
  // This clears just the variable passed in. Callers holding a more specific pointer type pass a
  // CView* copy and must null their own member as well.
  child = nullptr;
}

}  // namespace

const TDrawingKey kDrawingKeys[9] = {
    {0x24101, kCmdSelectAll},    {0x24404, kCmdDuplicate},     {0x24707, kCmdGroup},
    {0x25515, kCmdUngroup},      {0x22100, kCmdBringToFront},  {0x22200, kCmdSendToBack},
    {0x2100, kCmdBringForward},  {0x2200, kCmdSendBackward},   {0x2E00, kCmdDelete},
};

DWORD DrawingKeyCommand(DWORD key) {
  key = vcore::FoldShift(key) & kKeyCompared;
  // Compared with the key already masked, so kAltEnterKey can match only if it has no bits outside
  // kKeyCompared.
  if (key == kAltEnterKey) return kCmdProperties;
  for (const TDrawingKey& k : kDrawingKeys)
    if ((k.Key & kKeyCompared) == key) return k.Command;
  // Zero means no shortcut, and ReceiveEvent then gives the key to the base class.
  return 0;
}

CDrawingEditPane::CDrawingEditPane() { Options = kDrawingPaneOptions; }

CDrawingEditPane* MakeDrawingPane(vi_cnvs::CDraw* instrument) {
  // Null and embedded instruments get no pane, so callers must expect a null result.
  if (!instrument || (instrument->ContentFlags & vi_cnvs::kContentEmbedded)) return nullptr;
  auto* pane = new CDrawingEditPane;
  // Layout goes first because AttachInstrument sets up the canvas only if the editor exists. If
  // cloning fails, the pane is still returned, but without an instrument.
  pane->Layout();
  pane->AttachInstrument(instrument, 1);
  return pane;
}

// --- Layout --------------------------------------------------------------------------------------

void CDrawingEditPane::Layout() {
  // The editor doubles as the sign that the children are built, so a second call changes nothing.
  if (Editor) return;
  // A pane that has not been given a size yet gets a default square, so that the children have
  // something to be laid out in.
  if (Rect.w <= 0 || Rect.h <= 0) CView::Init(TRect{Rect.x, Rect.y, kDrawingPaneSize, kDrawingPaneSize});
  Editor = new CDrawingEditor;
  ToolPalette = new CToolPalette;
  ToolPalette->Init(TRect{0, 0, kPaletteWidth, Rect.h});
  ToolPalette->Receiver = Editor;
  ToolPalette->Fill();
  AttributePanel = new CAttributePanel;
  AttributePanel->Init(kPanelInset, 0, kPaletteWidth - 2 * kPanelInset, Editor, nullptr);
  ToolPalette->Register(AttributePanel);
  Register(ToolPalette);
  ToolPalette->SetData(1);
  Strip = new CColorStrip;
  Strip->Init(kPaletteWidth, Rect.h - CColorStrip::StripHeight(), std::max(0, Rect.w - kPaletteWidth), Editor);
  Register(Strip);
  Scroller = new view::CScroller;
  // The scroller's height is the strip's top edge, so the strip must be initialised before it.
  Scroller->Init(TRect{kPaletteWidth, 0, std::max(0, Rect.w - kPaletteWidth), std::max(0, Strip->Rect.y)}, Editor->Width,
                 Editor->Height, kScrollStep, kScrollStep);
  Scroller->TrackMode = true;
  Register(Scroller);
  Editor->Init(TRect{0, 0, Editor->Width, Editor->Height});
  Scroller->SetContent(Editor);
  PlaceChildren();
  LinkEditor();
}

void CDrawingEditPane::PlaceChildren() {
  // NewRect can arrive before Layout has made the children, in which case there is nothing to
  // place.
  if (!ToolPalette) return;
  // The palette sets its own height from its rows; it is given the pane's.
  ToolPalette->NewRect(TRect{0, 0, kPaletteWidth, Rect.h});
  const TRect p = ToolPalette->Rect;
  // The panel sits at the bottom of the pane. With a pane height of 400 and a panel height of 100
  // it starts at 400 - 4 - 100 = 296; in a pane too low for it, it starts at 0.
  const INT panelY = std::max(0, Rect.h - kPanelInset - AttributePanel->Rect.h);
  AttributePanel->NewRect(TRect{kPanelInset, panelY, AttributePanel->Rect.w, AttributePanel->Rect.h});
  const INT sx = p.x + p.w, sh = CColorStrip::StripHeight();
  Strip->NewRect(TRect{sx, std::max(0, Rect.h - sh), std::max(0, Rect.w - sx), sh});
  // Takes what the palette and strip leave over; the max calls keep a very small pane from
  // producing negative sizes.
  Scroller->NewRect(TRect{sx, 0, std::max(0, Rect.w - sx), std::max(0, Rect.h - sh)});
}

void CDrawingEditPane::NewRect(const TRect& rect) {
  // The base class takes the new rectangle first, since PlaceChildren works from Rect.
  qk_sdi::CTabEditPane::NewRect(rect);
  PlaceChildren();
}

void CDrawingEditPane::LinkEditor() {
  if (!Editor) return;
  Editor->Scroller = Scroller;
  Editor->Palette = ToolPalette;
  Editor->AttributePanel = AttributePanel;
  // The editor is left without an instrument until AttachInstrument sets one, so this is called
  // before attaching, not after.
  Editor->Instrument = nullptr;
}

// --- The instrument and its objects --------------------------------------------------------------

void CDrawingEditPane::AttachInstrument(vi_cnvs::CDraw* instrument, BYTE asClone) {
  vgr::SetStockMouse(vgr::smBusy);
  if (Instrument) {
    // Objects still in the editor go back first, so that they are destroyed together with the
    // instrument they belong to.
    ExchangeObjects(Instrument, 1);
    if (AttributePanel) AttributePanel->AttachInstrument(nullptr);
    if (Editor && Editor->Instrument == Instrument) Editor->Instrument = nullptr;
    qk_vinst::CInstrument* old = Instrument;
    // The member is cleared before the destruction, so nothing called from there finds the old
    // instrument through the pane.
    Instrument = nullptr;
    qk_vinst::DestroyInstrument(old);
  }
  if (instrument) {
    if (!asClone) {
      // Without asClone the pane takes over the instrument itself and will destroy it at the next
      // attach or in Done. Callers who keep theirs must ask for a clone.
      Instrument = instrument;
    } else if (instrument->PCompiler) {
      char message[kCloneMessageHigh + 1] = "";
      qk_vinst::CInstrument* clone = nullptr;
      if (instrument->PCompiler->GetInstrumentClone(kCloneMessageHigh, message, clone, instrument, true) && clone) {
        Instrument = dynamic_cast<vi_cnvs::CDraw*>(clone);
        // A clone of some other class is of no use here and is destroyed at once, leaving the pane
        // without an instrument.
        if (!Instrument) qk_vinst::DestroyInstrument(clone);
      }
    }
  }
  if (Instrument && Editor) {
    Editor->Paper = Instrument->Background;
    Editor->Transparent = 0;
    INT w = Instrument->Rect.w, h = Instrument->Rect.h;
    // A zoomable instrument is edited at its drawing size, not its size on the panel: with Rect
    // 300 by 200 and a drawing of 600 by 400, the canvas is 600 by 400 at zoom 1.
    if (Instrument->Zoomable && Instrument->DrawWidth > 0 && Instrument->DrawHeight > 0) {
      w = Instrument->DrawWidth;
      h = Instrument->DrawHeight;
    }
    Editor->Width = w;
    Editor->Height = h;
    // The qualified name calls the base view's SetZoom directly, bypassing any version the editor
    // has of its own.
    Editor->vi_cnvso::CDrawingView::SetZoom(1.0f, 1.0f);
    Editor->NewRect(TRect{Editor->Rect.x, Editor->Rect.y, w, h});
    if (Scroller) {
      Scroller->SetExtent(w, h);
      Scroller->InvalidateView();
    }
    Editor->SetInstrument(Instrument);
    Editor->ReadSettingsText(vi_cnvs::kInspectorSettingsHigh, Instrument->InspectorSettings);
  }
  vgr::SetStockMouse(vgr::smArrow);
}

namespace {

// The objects of one list become another's (its header copied, the objects
// not touched); the first list is left empty.
void MoveObjects(vlist::CBList& from, vlist::CBList& to) {
  // Whatever the target list held is overwritten, not freed, so ExchangeObjects empties the target
  // before each move.
  to.first = from.first;
  to.last = from.last;
  to.count = from.count;
  from.first = from.last = nullptr;
  from.count = 0;
}

void ZoomObjects(vlist::CBList& list, float zoomX, float zoomY) {
  for (vlist::CBListElem* e = list.first; e; e = e->next) {
    auto* o = static_cast<vi_cnvso::CDrawObject*>(e);
    // The zoom has to be set before the screen coordinates are worked out from it.
    o->SetZoom(zoomX, zoomY);
    o->CalcScreenCoords();
  }
}

}  // namespace

void CDrawingEditPane::ExchangeObjects(vi_cnvs::CDraw* instrument, BYTE toInstrument) {
  if (!Editor || !instrument) return;
  if (!toInstrument) {
    // Without this test a second call would clear the editor and destroy the very objects it
    // holds.
    if (ObjectsInEditor) return;
    Editor->Clear();
    MoveObjects(instrument->Objects, Editor->Objects);
    ObjectsInEditor = 1;
    ZoomObjects(Editor->Objects, Editor->ZoomX, Editor->ZoomY);
  } else {
    if (!ObjectsInEditor) return;
    // The selection is dropped while its objects are still in the editor, so it doesn't outlive
    // their move.
    Editor->ClearSelection();
    // Frees what the instrument's own list still holds, because MoveObjects would overwrite the
    // list header.
    instrument->Objects.DisposeList();
    MoveObjects(Editor->Objects, instrument->Objects);
    ObjectsInEditor = 0;
    // Back at the instrument's own zoom.
    ZoomObjects(instrument->Objects, instrument->ZoomX, instrument->ZoomY);
  }
  Editor->InvalidateView();
}

BOOLEAN CDrawingEditPane::Activate(qk_vinst::CInstrument* instrument, DWORD, char*) {
  LinkEditor();
  // The inspector disposes the copy it hands over once this returns: the
  // pane works on a copy of its own.
  AttachInstrument(dynamic_cast<vi_cnvs::CDraw*>(instrument), 1);
  // If the instrument was of another class or could not be cloned, Instrument is null and this
  // call does nothing.
  ExchangeObjects(Instrument, 0);
  // Reset last, so that changes made while loading don't count as the user's edits.
  if (Editor) Editor->Modified = 0;
  return true;
}

BOOLEAN CDrawingEditPane::Deactivate(DWORD, char*) {
  if (!Editor) return true;
  // After this the instrument holds the complete drawing again. The pane keeps that copy until
  // another is attached or Done runs.
  ExchangeObjects(Instrument, 1);
  if (Editor->ZoomMode) Editor->LeaveZoomMode();
  if (AttributePanel) AttributePanel->AttachInstrument(nullptr);
  return true;
}

BOOLEAN CDrawingEditPane::IsDefined() {
  if (!Editor || !Instrument) return false;
  // The list on the other side is empty after a move, so the test has to look at the side that
  // holds the objects now.
  return ObjectsInEditor ? !Editor->Objects.IsEmpty() : !Instrument->Objects.IsEmpty();
}

BOOLEAN CDrawingEditPane::IsModified() { return Editor && Editor->Modified; }

// --- The drawing section -------------------------------------------------------------------------

void CDrawingEditPane::WriteSelf(qk_desc::CPropertiesEnumerator*) {
  if (!Instrument) return;
  if (Editor) Editor->WriteSettingsText(vi_cnvs::kInspectorSettingsHigh, Instrument->InspectorSettings);
  // The section is written from the instrument's list, so objects still in the editor are brought
  // back first; they stay with the instrument afterwards.
  ExchangeObjects(Instrument, 1);
  // A stack frame is opened only if none is open, and the same flag decides whether it is closed
  // at the end, so a caller's own frame is left alone.
  const bool push = Instrument->FrameDepth == 0;
  if (push) Instrument->PushStackFrame(false);
  // An empty drawing writes no section at all, not even its settings.
  if (!Instrument->Objects.IsEmpty()) {
    Instrument->Indentation = INT(Indentation);
    Instrument->WriteIndentedLine(sizeof kDrawingKeyword - 1, kDrawingKeyword);
    Instrument->AdjustIndent(kSectionIndent);
    if (Instrument->InspectorSettings[0]) {
      // With settings abc the line reads inspector_settings = 'abc'; and it is left out when there
      // are none.
      const std::string line = std::string(kSettingsKeyword) + " = '" + Instrument->InspectorSettings + "';";
      Instrument->WriteIndentedLine(DWORD(line.size()), line.c_str());
    }
    Instrument->WriteDrawingObjects(Instrument->Objects);
    Instrument->AdjustIndent(-kSectionIndent);
    const std::string end = std::string(kEndKeyword) + ";";
    Instrument->WriteIndentedLine(DWORD(end.size()), end.c_str());
  }
  if (push) Instrument->PopStackFrame();
}

// --- The inspector window's parts ----------------------------------------------------------------

void CDrawingEditPane::GetTabInfo(DWORD high, char* title, vgr::TIcon& icon) {
  // The length passed is the last character's index, not a count: "Kresba" takes 7 bytes with its
  // terminator, giving 5.
  if (title) rtbase::StrAssign(high, title, sizeof kTabTitle - 2, kTabTitle);
  icon = EditorIcon(kDrawingTabIcon);
}

void CDrawingEditPane::MergeMenu(view::CMenuBar* bar) { MergeEditorMenus(bar, Editor); }

void CDrawingEditPane::MergeToolBar(vtool::CToolBox* box) {
  if (!box) return;
  // The merged controls are gathered in ToolBarViews, which Done frees after the editor has let go
  // of them.
  MergeEditorToolBar(box, Editor, ToolBarViews);
}

void CDrawingEditPane::ForgetBars() {
  if (Editor) Editor->ForgetBars();
}

void CDrawingEditPane::GetStatusBar(view::CView*& view) {
  if (StatusLine) {
    view::CView* old = StatusLine;
    // Both pointers to the old status line are cleared before it is deleted, so the editor can't
    // write a message into a dead view.
    StatusLine = nullptr;
    if (Editor && Editor->StatusLine == old) Editor->StatusLine = nullptr;
    EndChild(old);
  }
  StatusLine = new CEditorStatusLine;
  StatusLine->Layout();
  view = StatusLine;
  if (Editor) Editor->StatusLine = StatusLine;
}

// --- Events --------------------------------------------------------------------------------------

void CDrawingEditPane::OpenPaletteWindow() {
  // One palette window at a time, and none without an instrument, whose PRed is needed to open it.
  if (PaletteWindow || !Instrument) return;
  // The application's redirection: its library folders are searched too.
  drawlib::CLibraryPaletteWindow* w = drawlib::OpenLibraryPalette(this, Instrument->PRed);
  if (!w) return;
  view::CView* root = GetRoot();
  // The window must be registered with a root above the pane that can hold children. Without one
  // it is closed again and PaletteWindow stays null.
  auto* node = root != this ? dynamic_cast<view::CNodeView*>(root) : nullptr;
  if (!node) {
    drawlib::CloseLibraryPalette(w);
    return;
  }
  node->Register(w);
  w->Show();
  PaletteWindow = w;
}

void CDrawingEditPane::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == kCmdPaletteWindow) {
      StopEvent(event);
      OpenPaletteWindow();
      return;
    }
    if (event->Code == kCmdPaletteWindowClosed) {
      // The window has closed by itself; forgetting it keeps Done from closing it a second time
      // and lets a new one be opened.
      PaletteWindow = nullptr;
      StopEvent(event);
      return;
    }
    if (event->Code >= kFirstEditorCommand && event->Code <= kLastEditorCommand) {
      if (Editor) Editor->ReceiveEvent(event);
      // Commands in the editor's range end here even when there is no editor, so the base class
      // doesn't see them.
      StopEvent(event);
      return;
    }
  } else if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    if (const DWORD command = DrawingKeyCommand(event->Code)) {
      StopEvent(event);
      if (Editor) Send(Editor, vcore::evCommand, command);
      return;
    }
    // The base class may change the event in place, so the tests below look at its Kind after the
    // call, not at the key that came in.
    qk_sdi::CTabEditPane::ReceiveEvent(event);
    // A key the framework made a command of (a menu's key) goes on to the
    // editor when it does not have the focus.
    if ((event->Kind & vcore::evAnyCommand) && Editor && !Editor->IsSelected()) Editor->ReceiveEvent(event);
    // The inspector's own keys (F12 applies) go on to its window.
    if (event->Kind && !((event->Kind & vcore::evKeyboard) && qk_sdi::IsInspectorKey(event->Code))) StopEvent(event);
    return;
  }
  qk_sdi::CTabEditPane::ReceiveEvent(event);
}

void CDrawingEditPane::Done() {
  if (PaletteWindow) {
    drawlib::CloseLibraryPalette(PaletteWindow);
    PaletteWindow = nullptr;
  }
  // Zoom mode is left while the editor still has its objects and controls.
  if (Editor && Editor->ZoomMode) Editor->LeaveZoomMode();
  if (ObjectsInEditor) ExchangeObjects(Instrument, 1);
  // Destroys the pane's instrument, now holding its objects again, while the editor and panel it
  // has to be detached from still exist.
  AttachInstrument(nullptr, 0);
  // The editor lets go of the tool bar's zoom combo and the other merged
  // controls before they are deleted.
  if (Editor) Editor->DetachControls();
  ToolBarViews.Free();
  if (StatusLine) {
    view::CView* s = StatusLine;
    StatusLine = nullptr;
    EndChild(s);
  }
  if (Editor) {
    Editor->Done();
    delete Editor;
    Editor = nullptr;
  }
  // The panel is registered in the tool palette, so it goes first, while its owner is still there
  // to forget it.
  view::CView* v = AttributePanel;
  EndChild(v);
  AttributePanel = nullptr;
  v = ToolPalette;
  EndChild(v);
  ToolPalette = nullptr;
  v = Strip;
  EndChild(v);
  Strip = nullptr;
  v = Scroller;
  EndChild(v);
  Scroller = nullptr;
  // The base class shuts down last, after the children have been removed from the pane.
  qk_sdi::CTabEditPane::Done();
}

}  // namespace vi_cnvsi
