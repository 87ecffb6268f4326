// The draw instrument and its user: blinking with OnBlink, the event
// procedures, selection of objects, the object under the mouse, mouse
// shapes, clicks with the modal tracking of OnModalMouseMove, drawings
// dropped from the drawing library, and objects found by dotted names.
#include <algorithm>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "qk_net/value.h"
#include "qk_tool/colors.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vi_cnvs {

namespace {

using vi_cnvso::CDrawGroup;
using vi_cnvso::CDrawObject;

// The stock cursor of an object's mouse shape (its code of kMouseShapes);
// the arrow for any other code.
struct TObjectCursor {
  DWORD Shape;
  DWORD Stock;
};
constexpr TObjectCursor kObjectCursors[] = {
    {0, vgr::smArrow}, {3, vgr::smHelp},  {4, vgr::smHand},    {5, vgr::smUpArrow},
    {7, vgr::smSizeAll}, {8, vgr::smCross}, {9, vgr::smRefused},
};

DWORD StockCursorOf(DWORD shape) {
  for (const TObjectCursor& c : kObjectCursors)
    if (c.Shape == shape) return c.Stock;
  return vgr::smArrow;
}

// Accepts null and gives null for it, so callers need no check of their own. The Kind test is what
// makes the static_cast valid.
CDrawGroup* AsGroup(CDrawObject* o) {
  return o && o->Kind == vi_cnvso::kObjectGroup ? static_cast<CDrawGroup*>(o) : nullptr;
}

// The topmost shown object of a list under the point.
CDrawObject* HitIn(vlist::CBList& list, bool deep, INT x, INT y) {
  // Walks from the tail because later objects lie on top of earlier ones, so the first hit is the
  // one the user sees.
  for (vlist::CBListElem* e = list.last; e; e = e->prev) {
    auto* o = static_cast<CDrawObject*>(e);
    if (!(o->Flags & vi_cnvso::kObjectShown) || !o->HitTest(x, y)) continue;
    CDrawGroup* g = AsGroup(o);
    if (!deep || !g) return o;
    // Members are tested in coordinates relative to the group: x 50 with the group's origin at
    // screen 30 becomes 20. When no member is hit the walk goes on to the objects beneath, so a
    // deep search never returns a group itself.
    if (CDrawObject* member = HitIn(g->Members, deep, x - g->Origin[0].Screen, y - g->Origin[1].Screen)) return member;
  }
  return nullptr;
}

}  // namespace

// --- Events ------------------------------------------------------------------------------------------

bool CDraw::CallEvent(DWORD event, qk_def::TValue* arguments, bool framed, DWORD errHigh) {
  // An event without a handler counts as answered with false, so callers raise events without
  // asking first whether one exists.
  if (event >= kDrawEvents || EventIds[event] == kNoMethodId) return false;
  qk_def::TValue result{};
  // The buffer is sized for kBlinkErrorHigh, so errHigh must not be larger than that.
  char text[kBlinkErrorHigh + 1] = "";
  if (framed) PushStackFrame(true);
  const bool ran = Invoke(EventIds[event], arguments, result, errHigh, text);
  if (framed) PopStackFrame();
  if (!ran)
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(errHigh, text), text);
  // True needs a handler that ran and returned a boolean true; a result of another type counts as
  // false. It is read before DoneValue releases the result.
  const bool answer = ran && result.Type == qk_def::vtBoolean && result.Boolean;
  qk_def::DoneValue(&result);
  return answer;
}

void CDraw::Blink(bool on) {
  CInstrument::Blink(on);
  qk_def::TValue argument{};
  qk_def::SetValueBoolean(&argument, on);
  CallEvent(kEventBlink, &argument, false, kBlinkErrorHigh);
  qk_def::DoneValue(&argument);
}

// Reports each change through kEventObjectSelect. With A selected, selecting B reports A with
// false and then B with true. Null objects, objects not selectable and a repeated selection are
// ignored without an event.
void CDraw::SelectObject(CDrawObject* object, bool select) {
  if (!object || !(object->Flags & vi_cnvso::kObjectSelectable)) return;
  if (select && SelectedObject == object) return;
  if (!select && !SelectedObject) return;
  auto report = [&](CDrawObject* o, bool selected) {
    qk_def::TValue arguments[2]{};
    qk_def::SetValueCard32(&arguments[0], o->Handle);
    qk_def::SetValueBoolean(&arguments[1], selected);
    CallEvent(kEventObjectSelect, arguments, true, kEventErrorHigh);
    qk_def::DoneValue(&arguments[0]);
    qk_def::DoneValue(&arguments[1]);
  };
  if (select && SelectedObject) {
    CDrawObject* previous = SelectedObject;
    previous->Flags &= ~vi_cnvso::kObjectSelected;
    // Cleared before the report, so a handler that asks about the selection no longer finds the
    // previous object there.
    SelectedObject = nullptr;
    report(previous, false);
  }
  // The handler of the report above may itself have selected an object. SelectedObject is then set
  // again, and that choice is kept instead of the one asked for here.
  if (!SelectedObject || !select) {
    SelectedObject = object;
    if (select)
      object->Flags |= vi_cnvso::kObjectSelected;
    else
      object->Flags &= ~vi_cnvso::kObjectSelected;
    report(object, select);
  }
}

bool CDraw::FindObjectAt(bool deep, INT x, INT y, CDrawObject*& object) {
  object = HitIn(Objects, deep, x, y);
  return object != nullptr;
}

// --- Input -------------------------------------------------------------------------------------------

void CDraw::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  // The tests below use this copy, because the event itself may be rewritten as a move command
  // just below before the base class gets it.
  const vcore::TEvent copy = *event;
  if (HasSelectable && event->Kind == vcore::evMouseMove) {
    event->Kind = kMoveCommandKind;
    event->Code = kMoveCommandCode;
  }
  if (copy.Kind == vi_cnvso::kDropEventKind && copy.Info == vi_cnvso::kDropCommand) {
    vi_cnvso::TDrawingDrop* drop = nullptr;
    if (vi_cnvso::IsDrawingDrop(&copy, drop)) {
      if (drop->Source) {
        InsertObjects({&drop->Source->Objects, copy.X(), copy.Y, drop->AsGroup});
        DWORD paper = drop->Source->Paper;
        // A non-zero top byte marks a paper that GetWindowsColor has to turn into a colour; with a
        // zero top byte the value is used as it stands.
        if (paper >> 24) qk_tool::GetWindowsColor(paper >> 24, paper);
        Background = paper;
      }
      // The drop is acknowledged to its sender even when it carries no source drawing.
      drop->Receiver = this;
      drop->Pending = 0;
    }
    StopEvent(event);
    return;
  }
  CInstrument::ReceiveEvent(event);
  const bool press = copy.Kind == vcore::evMouseDown && copy.Button() == kLeftButton;
  const bool move = copy.Kind == vcore::evMouseMove;
  // Without selectable objects the base class has done all there is to do, and the event is left
  // unstopped for others.
  if (!HasSelectable || !(press || move) || !AccessAllowed()) return;
  CDrawObject* hit = nullptr;
  FindObjectAt(true, copy.X(), copy.Y, hit);
  const bool selectable = hit && (hit->Flags & vi_cnvso::kObjectSelectable);
  if (move) {
    vgr::SetStockMouse(selectable ? StockCursorOf(hit->MouseShape) : vgr::smArrow);
  } else if (selectable) {
    if (!(hit->Flags & vi_cnvso::kObjectSelected)) SelectObject(hit, true);
    qk_def::TValue argument{};
    qk_def::SetValueCard32(&argument, hit->Handle);
    // Tracking starts when the click handler returns true; without a handler CallEvent gives false
    // and the click ends here.
    const bool track = CallEvent(kEventObjectClick, &argument, true, kEventErrorHigh);
    qk_def::DoneValue(&argument);
    if (track) TrackMouse();
  }
  StopEvent(event);
}

// Runs a nested event loop until the left button is released, the program terminates or
// WaitForEvent gives false. Each of these exits releases the mouse capture taken here.
void CDraw::TrackMouse() {
  BeginCaptureMouse();
  view::QueueCapturedInput(true);
  INT lastX = 0, lastY = 0;
  bool moved = false;
  vcore::TEvent e;
  while (WaitForEvent(e)) {
    if (view::Terminating()) break;
    // Events for other views are handed on, so they keep working while this loop holds the thread.
    if (e.Target && e.Target != this) {
      e.Target->ReceiveEvent(&e);
      continue;
    }
    if (e.Kind == vcore::evMouseUp && e.Button() == kLeftButton) {
      EndCaptureMouse();
      CInstrument::ReceiveEvent(&e);
      return;
    }
    if (e.Kind & vcore::evKeyboard) {
      view::GiveBackKey(e);
      continue;
    }
    if (e.Kind != vcore::evMouseMove) continue;
    const INT x = e.X(), y = e.Y;
    // Repeated positions raise no event. The moved flag lets the first one through even at 0, 0,
    // which equals the starting values of lastX and lastY.
    if (moved && x == lastX && y == lastY) continue;
    moved = true;
    lastX = x;
    lastY = y;
    qk_def::TValue arguments[2]{};
    // The cast drops the fraction: x 15 with ZoomX 1.5 is reported as 22.
    qk_def::SetValueInt32(&arguments[0], INT(float(x) * ZoomX));
    qk_def::SetValueInt32(&arguments[1], INT(float(y) * ZoomY));
    CallEvent(kEventModalMouseMove, arguments, true, kEventErrorHigh);
    qk_def::DoneValue(&arguments[0]);
    qk_def::DoneValue(&arguments[1]);
  }
  EndCaptureMouse();
}

// --- Dropped drawings --------------------------------------------------------------------------------

void CDraw::InsertObjects(TObjectInsertion insertion) {
  if (!insertion.Source || insertion.Source->IsEmpty()) return;
  // Hands a fresh clone of each source object to f and skips those that Clone cannot make. Source
  // must not be Objects itself, as the clones are appended there while the list is being walked.
  auto each = [&](const std::function<void(CDrawObject*)>& f) {
    for (vlist::CBListElem* e = insertion.Source->first; e; e = e->next)
      if (CDrawObject* c = static_cast<CDrawObject*>(e)->Clone()) f(c);
  };
  // A single object is inserted ungrouped even when a group was asked for.
  if (insertion.AsGroup && insertion.Source->count > 1) {
    auto* group = utilkit::StorageNew<CDrawGroup>();
    group->SetOwner(this);
    group->Flags |= vi_cnvso::kObjectShown;
    each([&](CDrawObject* c) {
      c->SetOwner(this);
      c->CalcScreenCoords();
      group->AddMember(c);
    });
    group->SetOrigin({insertion.X, insertion.Y});
    group->SetZoom(ZoomX, ZoomY);
    group->CalcScreenCoords();
    Objects.Append(group);
    return;
  }
  each([&](CDrawObject* c) {
    c->SetOwner(this);
    vi_cnvso::TDrawPoint p;
    c->GetOrigin(p);
    // Source coordinates count from the drop point: an object at 10, 20 dropped at 100, 50 lands
    // at 110, 70.
    c->SetOrigin({p.x + insertion.X, p.y + insertion.Y});
    c->CalcScreenCoords();
    c->SetZoom(ZoomX, ZoomY);
    Objects.Append(c);
  });
}

// --- Objects by name ---------------------------------------------------------------------------------

namespace {

// Component `depth` of a dotted path (empty past its end); last tells
// whether no component follows it.
bool PathComponent(DWORD nameHigh, const char* name, std::size_t depth, char (&out)[kNameComponentHigh + 1],
                   bool& last) {
  // For "a.bc.d", depth 1 gives "bc" with last false and depth 2 gives "d" with last true. When
  // the path has no such component, out and last are left untouched and the caller must set them.
  const std::size_t n = rtbase::StrLength(nameHigh, name);
  std::size_t at = 0;
  for (std::size_t d = 0; d < depth; ++d) {
    while (at < n && name[at] != '.') ++at;
    if (at >= n) return false;
    ++at;
  }
  std::size_t end = at;
  while (end < n && name[end] != '.') ++end;
  // A longer component is cut to the buffer, while last is still judged from the component's real
  // end.
  const std::size_t length = std::min<std::size_t>(end - at, kNameComponentHigh);
  std::memcpy(out, name + at, length);
  out[length] = '\0';
  last = end >= n;
  return true;
}

}  // namespace

bool CDraw::FindFirstByName(DWORD nameHigh, const char* name, CDrawObject*& object) {
  object = nullptr;
  // There is one search state per instrument, so starting a second search drops the position of
  // the first.
  if (!NameSearch) NameSearch = new TNameSearch;
  NameSearch->Stack.clear();
  const std::size_t n = rtbase::StrLength(nameHigh, name);
  if (n > 0 && name[n - 1] == '.') return false;
  NameSearch->List = &Objects;
  NameSearch->Current = nullptr;
  NameSearch->Restart = true;
  return FindNextByName(nameHigh, name, object);
}

bool CDraw::FindNextByName(DWORD nameHigh, const char* name, CDrawObject*& object) {
  object = nullptr;
  if (!NameSearch || !NameSearch->List) return false;
  TNameSearch& s = *NameSearch;
  // The stack's size is the index of the path component being matched. For "g.a" the top list is
  // searched for "g", its members for "a", and then the search resumes behind "g", so further
  // groups of that name are entered too. The name must stay the same between calls, since it is
  // read again each time.
  for (;;) {
    char component[kNameComponentHigh + 1] = "";
    bool last = true;
    if (!PathComponent(nameHigh, name, s.Stack.size(), component, last)) last = true, component[0] = '\0';
    vlist::CBListElem* e = s.Restart ? s.List->first : (s.Current ? s.Current->next : nullptr);
    s.Restart = false;
    bool entered = false;
    for (; e; e = e->next) {
      s.Current = e;
      auto* o = static_cast<CDrawObject*>(e);
      if (std::strcmp(o->GetName(), component) != 0 || component[0] == '\0') continue;
      if (last) {
        object = o;
        return true;
      }
      CDrawGroup* g = AsGroup(o);
      if (g && !g->Members.IsEmpty()) {
        s.Stack.push_back({s.List, s.Current});
        s.List = &g->Members;
        s.Current = nullptr;
        s.Restart = true;
        entered = true;
        break;
      }
    }
    if (entered) continue;
    // The top list is exhausted: the state is freed, and a further call returns false until a new
    // search starts.
    if (s.Stack.empty()) {
      delete NameSearch;
      NameSearch = nullptr;
      return false;
    }
    s.List = s.Stack.back().List;
    s.Current = s.Stack.back().Current;
    s.Stack.pop_back();
  }
}

// A plain name is looked up among the top-level objects, a dotted one through the groups. f must
// leave the object in its list and must not start another name search, because the walk continues
// from that object afterwards.
void CDraw::EachNamedObject(DWORD nameHigh, const char* name, const std::function<void(CDrawObject*)>& f) {
  const std::size_t n = rtbase::StrLength(nameHigh, name);
  if (n == 0) return;
  if (!std::memchr(name, '.', n)) {
    for (vlist::CBListElem* e = Objects.first; e; e = e->next) {
      auto* o = static_cast<CDrawObject*>(e);
      if (rtbase::StrEqual(vi_cnvso::kObjectNameHigh, o->GetName(), DWORD(n), name)) f(o);
    }
    return;
  }
  CDrawObject* o = nullptr;
  for (bool found = FindFirstByName(nameHigh, name, o); found; found = FindNextByName(nameHigh, name, o)) f(o);
}

}  // namespace vi_cnvs
