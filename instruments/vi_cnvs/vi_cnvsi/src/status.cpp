// The drawing editor's status line, point marker and edit notifier, the
// module's icons and its start-up chain.
#include "vi_cnvsi/status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "drawlib/manager.h"
#include "dv_note/textview.h"
#include "qk_bmp/icons.h"
#include "qk_comp/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_sdi/module.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/tool_palette.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace vi_cnvsi {

namespace {
// Provides the editor's feedback parts: a status line with position and message fields, a blinking
// point marker, and a notifier that repaints an object's old and new areas after an edit. It also
// holds the module's icon tables and the start-up chain. The marker takes both its size and its
// picture from these tables, so LoadModuleIcons has to run before a marker is initialised. The
// status line ignores text until Layout has created its two fields.
inline constexpr std::uint32_t kStatusContext = 16;
inline constexpr INT kHeightWithoutContext = 18;
inline constexpr INT kStatusPadding = 4;
inline constexpr std::uint32_t kPositionJustify = 20;
inline constexpr std::uint32_t kMessageJustify = 18;
inline constexpr std::uint32_t kPositionLayout = 8;
inline constexpr std::uint32_t kMessageLayout = 12;

// Changes the text by initialising the view again at its present rectangle, then asks for a
// repaint.
void ShowText(vcont::CStaticText* view, const char* text) {
  view->Init(view->Rect, text);
  view->InvalidateView();
}

vcont::CStaticText* MakeTextView(CEditorStatusLine* line, const vcore::TRect& r, const char* text,
                                 std::uint32_t justify, std::uint32_t layout) {
  auto* v = new vcont::CStaticText;
  v->Init(r, text);
  v->Resize = layout;
  v->MakeOwnContext(view::gckDefault)->TextJustify = justify;
  line->Register(v);
  return v;
}
}  // namespace

// --- Status line ---------------------------------------------------------------------------------

void CEditorStatusLine::Layout() {
  vgr::TGContext* gc = vcore::GCArray(kStatusContext);
  // Without a graphics context the height falls back to 18 + 4 = 22.
  const INT h = (gc ? vgr::GetTextD(gc->Font) : kHeightWithoutContext) + kStatusPadding;
  NewRect(vcore::TRect{0, 0, 100, h});
  // The null tests let Layout run again without creating the fields twice; the existing ones are
  // kept as they are.
  if (!PositionView)
    PositionView = MakeTextView(this, {0, 0, kPositionViewWidth, h}, PositionText, kPositionJustify, kPositionLayout);
  if (!MessageView)
    MessageView = MakeTextView(this, {kPositionViewWidth, 0, 20, h}, MessageText, kMessageJustify, kMessageLayout);
  // Starts the position field at "(0,0)"; this has to follow the creation of PositionView, without
  // which SetPosition returns at once.
  SetPosition(0, 0);
}

void CEditorStatusLine::SetPosition(INT x, INT y) {
  if (!PositionView) return;
  std::snprintf(PositionText, sizeof PositionText, "(%d,%d)", x, y);
  ShowText(PositionView, PositionText);
}

void CEditorStatusLine::SetMessage(DWORD length, const char* text) {
  if (!MessageView) return;
  // The copy is limited three ways: by length, by kMessageTextHigh and by the text's own end, so
  // length 50 with "abc" copies 3 bytes at most. The text must still be zero-terminated, because
  // strlen runs on it. A null text gives an empty message.
  const DWORD n = std::min<DWORD>(length, kMessageTextHigh);
  std::memcpy(MessageText, text ? text : "", text ? std::min<size_t>(n, std::strlen(text)) : 0);
  MessageText[text ? std::min<size_t>(n, std::strlen(text)) : 0] = '\0';
  ShowText(MessageView, MessageText);
}

// --- Point marker --------------------------------------------------------------------------------

CPointMarker::CPointMarker() {
  Options |= 1u << 10;
  Options &= ~view::ofSelectable;
}

void CPointMarker::Init(INT x, INT y) {
  INT w = 0, h = 0;
  // The "on" icon alone decides the size of the view, and the "off" icon is drawn into the same
  // rectangle.
  vgr::GetIconSize(MarkerIcon(true), w, h);
  CView::Init(vcore::TRect{x, y, w, h});
}

void CPointMarker::Show() {
  // Blinking records that a timer is registered, so repeated calls to Show register one timer.
  // TimerStarts and TimerStops count real registrations and removals, not calls.
  if (!Blinking) {
    view::RegisterTimer(this, kMarkerPeriodMs);
    Blinking = 1;
    ++TimerStarts;
  }
  CView::Show();
}

void CPointMarker::Hide() {
  if (Blinking) {
    view::ForgetTimer(this);
    Blinking = 0;
    ++TimerStops;
  }
  CView::Hide();
}

void CPointMarker::Done() {
  // Hiding first removes the timer, which would otherwise go on referring to a view that has been
  // shut down.
  Hide();
  CView::Done();
}

void CPointMarker::PaintView() {
  // A marker that isn't blinking paints nothing; State picks which of the two icons is drawn.
  if (Blinking) vgr::PutIcon(0, 0, MarkerIcon(State != 0));
}

void CPointMarker::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evTimer) {
    // State flips even when no drawing context can be had, so the rhythm is kept and the next
    // paint shows the current phase.
    State = State ? 0 : 1;
    if (InitGC()) {
      vgr::PutIcon(0, 0, MarkerIcon(State != 0));
      DoneGC();
    }
    StopEvent(event);
    return;
  }
  CView::ReceiveEvent(event);
}

// --- Edit notifier -------------------------------------------------------------------------------

void CObjectEditNotifier::SetObject(vi_cnvso::CDrawObject* object) {
  // Setting the same object again does nothing, not even refresh the stored bounds; ObjectChanged
  // is what keeps those up to date.
  if (object == Object) return;
  Object = object;
  // A null object stops notifications, but the editor's selection is left untouched.
  if (!object) return;
  vcore::TRect r;
  object->GetPaintBounds(r);
  Rect.Init(r.x, r.y, r.w, r.h);
  if (Editor) Editor->SetSelection(object);
}

void CObjectEditNotifier::ObjectChanged() {
  if (!Object || !Editor) return;
  // Rect still holds the bounds from before the edit, so this clears the place the object has
  // left. For an object moved from x = 10 to x = 60, the area at 10 is repainted here, and only
  // afterwards does Rect take the new bounds for the next change.
  Editor->InvalidateArea(vcore::TRect{Rect.x, Rect.y, Rect.width, Rect.height});
  Editor->InvalidateOutermost(Object);
  Editor->Modified = 1;
  vcore::TRect r;
  Object->GetPaintBounds(r);
  Rect.Init(r.x, r.y, r.w, r.h);
}

// --- Icons ---------------------------------------------------------------------------------------

vgr::TIcon ModuleIcons[kModuleIconCount] = {};

namespace {
// Slot 0 is the "on" picture and slot 1 the "off" one, the reverse of the usual bool index;
// MarkerIcon does the mapping.
vgr::TIcon gMarkerIcons[2] = {};
}  // namespace

void LoadModuleIcons(void* module) {
  // Releases whatever an earlier load left, so the function can be called again without losing
  // handles.
  FreeModuleIcons();
  vgr::InitResIconsNum(module, kIconLibrary, &ModuleIcons[0], nullptr);
  vgr::InitResIconsNum(module, kIconItem, &ModuleIcons[1], nullptr);
  vgr::InitResIconsNum(module, kIconFolder, &ModuleIcons[2], nullptr);
  // Calls with two targets fill neighbouring slots, here 3 and 4. ModuleIcon returns the first of
  // such a pair, which is why its indexes skip 4, 6 and 9.
  vgr::InitResIconsNum(module, kIconAdd, &ModuleIcons[3], &ModuleIcons[4]);
  vgr::InitResIconsNum(module, kIconRemove, &ModuleIcons[5], &ModuleIcons[6]);
  vgr::InitResIconsNum(module, kIconDrawing, &ModuleIcons[7], nullptr);
  vgr::InitResIconsNum(module, kIconColours, &ModuleIcons[8], &ModuleIcons[9]);
  vgr::InitResIconsNum(module, kMarkerIconOn, &gMarkerIcons[0], nullptr);
  vgr::InitResIconsNum(module, kMarkerIconOff, &gMarkerIcons[1], nullptr);
}

void FreeModuleIcons() {
  FreeEditorIcons();
  // Slots are released two at a time as (0,1), (2,3) and so on, regardless of which were loaded
  // together. The table needs an even size for the last slot to be reached.
  for (int i = 0; i + 1 < kModuleIconCount; i += 2) vgr::DoneIcons(ModuleIcons[i], ModuleIcons[i + 1]);
  vgr::DoneIcons(gMarkerIcons[0], gMarkerIcons[1]);
}

vgr::TIcon ModuleIcon(DWORD id) {
  switch (id) {
    case kIconLibrary: return ModuleIcons[0];
    case kIconItem: return ModuleIcons[1];
    case kIconFolder: return ModuleIcons[2];
    case kIconAdd: return ModuleIcons[3];
    case kIconRemove: return ModuleIcons[5];
    case kIconDrawing: return ModuleIcons[7];
    case kIconColours: return ModuleIcons[8];
    // An unknown id gives a null icon, so callers must be ready for one.
    default: return nullptr;
  }
}

vgr::TIcon MarkerIcon(bool on) { return gMarkerIcons[on ? 0 : 1]; }

// --- Start-up ------------------------------------------------------------------------------------

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() {
  // The counter rises before the chain starts, so a call made from within one of the modules
  // returns at once instead of starting the chain again.
  if (gInitRuns++ > 0) return;
  // In the order the editor's modules were always started; the sheet
  // library is not linked into the plug-in and the icon module vi_cnvs_
  // is the plug-in's own entry, which calls this chain.
  (void)vgr::Init_();
  vcore::Init_();
  vwin::Init_();
  (void)view::Init_();
  vcont::Init_();
  vtool::Init_();
  vcolor::Init_();
  vdata::Init_();
  qk_vinst::Init_();
  dv_note::Init_();
  qk_sdi::Init_();
  qk_comp::Init_();
  vdlg::Init_();
  qk_main::Init_();
  vtab::Init_();
  qk_tool::Init_();
  qk_sdiv::Init_();
  vi_cnvs::Init_();
  vi_cnvso::Init_();
  vi_cnvse::Init_();
  vstock::Init_();
  qk_keyw::Init_();
  qk_bmp::Init_();
  qk_sdi_::Init_();
  drawlib::Init_();
  dbgcon::Init_();
}

}  // namespace vi_cnvsi
