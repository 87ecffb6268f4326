// The drawing view: the drawing stream and its file header, painting,
// copies, insertion of another view's drawing and the drop of a drawing.
#include "vi_cnvso/drawing_view.h"

#include <cstring>

#include "qk_tool/colors.h"
#include "utilkit/storage_new.h"
#include "qk_vinst/neighbours.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vgr.h"
#include "views/vstream.h"

namespace vi_cnvso {

namespace {

int gInitRuns = 0;

// The id line is read into a text of this many characters.
constexpr std::uint32_t kIdLineHigh = 4;
// System colour words: the top byte 1 .. 30, marked resolved with bit 7.
constexpr DWORD kSystemColorFirst = 1;
constexpr DWORD kSystemColorLast = 30;
constexpr DWORD kResolvedMark = 0x80;
// The draw class, whose drawings a view takes.
constexpr char kDrawClass[] = "draw";

// The next link is read after f returns, so f must not remove or free the element. Clear has a
// loop of its own for this reason.
template <class F>
void EachObject(vlist::CBList& list, F f) {
  for (vlist::CBListElem* e = list.first; e; e = e->next) f(static_cast<CDrawObject*>(e));
}

}  // namespace

void Init_() {
  // Counts the calls and passes only the first one on.
  if (gInitRuns++ > 0) return;
  vi_cnvse::Init_();
}

// The index stays in the top byte next to the colour found. With index 5 and the colour C0C0C0,
// 0x05000000 becomes 0x85C0C0C0. The marked byte lies above 30, so a second call returns the word
// unchanged. A colour that cannot be looked up stays as it was.
DWORD ResolveColor(DWORD color) {
  const DWORD top = color >> 24;
  if (top < kSystemColorFirst || top > kSystemColorLast) return color;
  DWORD rgb = 0;
  if (!qk_tool::GetWindowsColor(top, rgb)) return color;
  return ((top | kResolvedMark) << 24) | (rgb & 0xFFFFFF);
}

CDrawingView::CDrawingView() { Options |= view::ofInstrument; }

void CDrawingView::Done() {
  Clear();
  CView::Done();
}

// Each object leaves the list before it is disposed of, so the list never holds a freed element.
void CDrawingView::Clear() {
  while (Objects.first) {
    auto* o = static_cast<CDrawObject*>(Objects.first);
    Objects.Locate(o);
    Objects.Remove();
    DisposeDrawObject(o);
  }
}

void CDrawingView::SetZoom(float zoomX, float zoomY) {
  ZoomX = zoomX;
  ZoomY = zoomY;
  EachObject(Objects, [&](CDrawObject* o) {
    o->SetZoom(zoomX, zoomY);
    // Needed even after SetZoom, which returns early for an object that already has this zoom.
    o->CalcScreenCoords();
  });
}

void CDrawingView::CopyTo(CDrawingView* target) {
  if (!target) return;
  // The target loses its own drawing first, so it has to be a view other than this one.
  target->Clear();
  target->Transparent = Transparent;
  target->Width = Width;
  target->Height = Height;
  target->NewRect({0, 0, Width, Height});
  EachObject(Objects, [&](CDrawObject* o) {
    if (CDrawObject* c = o->Clone()) {
      target->Objects.Append(c);
      c->CalcScreenCoords();
    }
  });
}

void CDrawingView::InsertFrom(CDrawingView* source, INT x, INT y, BYTE asGroup) {
  if (!source || source->Objects.IsEmpty()) return;
  // The point comes in screen pixels and is turned into drawing units: at zoom 2, 100 becomes 50.
  // The zoom must not be zero.
  x = INT(float(x) / ZoomX);
  y = INT(float(y) / ZoomY);
  // A single object is inserted as it is, since a group of one would add nothing.
  if (asGroup && source->Objects.count > 1) {
    auto* group = utilkit::StorageNew<CDrawGroup>();
    // This group does not come from CreateDrawObject, so the flag is set by hand; PaintView passes
    // over objects without it.
    group->Flags |= kObjectShown;
    EachObject(source->Objects, [&](CDrawObject* o) {
      if (CDrawObject* c = o->Clone()) {
        c->CalcScreenCoords();
        group->AddMember(c);
      }
    });
    group->SetZoom(ZoomX, ZoomY);
    group->SetOrigin({x, y});
    group->CalcScreenCoords();
    Objects.Append(group);
    return;
  }
  EachObject(source->Objects, [&](CDrawObject* o) {
    CDrawObject* c = o->Clone();
    if (!c) return;
    Objects.Append(c);
    TDrawPoint p;
    c->GetOrigin(p);
    c->Flags |= kObjectShown;
    // The offset is added to each object's own origin, which keeps the distances between them. The
    // zoom and the screen coordinates follow, as they depend on the new values.
    c->SetOrigin({p.x + x, p.y + y});
    c->SetZoom(ZoomX, ZoomY);
    c->CalcScreenCoords();
  });
}

// --- The stream ---------------------------------------------------------------------------------

bool CDrawingView::WriteHeader(vstream::CStream& stream) {
  stream.WrBin(kFileBannerSize, kFileBanner, kFileBannerSize);
  if (stream.IOresult() != 0) return false;
  stream.WrBin(kFileHeaderSize - kFileBannerSize, kFileIdLine, kFileHeaderSize - kFileBannerSize);
  return stream.IOresult() == 0;
}

bool CDrawingView::CheckHeader(vstream::CStream* stream) {
  // At least one byte must follow the header. The banner is skipped without being compared; only
  // the id decides.
  if (!stream || stream->Size() < kFileHeaderSize + 1) return false;
  stream->Seek(kFileBannerSize);
  char id[kIdLineHigh + 1] = "";
  stream->RdStr(kIdLineHigh, id);
  return std::strcmp(id, kFileId) == 0;
}

// The order of the fields is the format and must match ReadDrawing. ReadDrawing takes a kind word
// before each object, so each WriteStream has to begin with it.
bool CDrawingView::WriteDrawing(vstream::CStream& stream) {
  stream.WrInt32(Width);
  stream.WrInt32(Height);
  stream.WrCard32(Paper);
  stream.WrCard8(Transparent);
  if (stream.IOresult() != 0) return false;
  for (vlist::CBListElem* e = Objects.first; e; e = e->next)
    if (!static_cast<CDrawObject*>(e)->WriteStream(stream)) return false;
  stream.WrCard32(kDrawingEndMark);
  return stream.IOresult() == 0;
}

bool CDrawingView::ReadDrawing(vstream::CStream* stream, DWORD version) {
  if (!stream) return false;
  // The old drawing is gone even if reading fails later; objects read before a failure stay in the
  // view. The size and paper change only once all four header values have been read.
  Clear();
  DWORD width = 0, height = 0, paper = 0;
  BYTE transparent = 0;
  if (!ReadStreamWord(*stream, width) || !ReadStreamWord(*stream, height) || !ReadStreamWord(*stream, paper) ||
      stream->RdBin(1, &transparent, 1) != 1)
    return false;
  Width = INT(width);
  Height = INT(height);
  Paper = paper;
  Transparent = transparent;
  NewRect({Rect.x, Rect.y, Width, Height});
  // Ends at the end mark or at the end of the stream, so a drawing without the mark is accepted
  // too.
  while (stream->GetPos() < stream->Size()) {
    DWORD kind = 0;
    if (!ReadStreamWord(*stream, kind)) return false;
    if (kind == kDrawingEndMark) break;
    CDrawObject* o = CreateDrawObject(INT(kind));
    if (!o) return false;
    if (!o->ReadStream(*stream, version)) {
      // The object is not in the list yet, so Clear would not find it.
      DisposeDrawObject(o);
      return false;
    }
    Objects.Append(o);
    o->SetZoom(ZoomX, ZoomY);
    o->CalcScreenCoords();
  }
  return true;
}

// --- Painting and drops ---------------------------------------------------------------------------

void CDrawingView::PaintView() {
  const DWORD mode = (State & view::sfPrinting) ? kPaintPrinting : 0;
  if (!Transparent) PaintPaper(Paper, Rect.w, Rect.h);
  // A copy of the module's defaults (see CDraw::PaintView).
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  // The objects change colours and modes in this local copy. It lives on the stack, so the
  // previous context must be put back before returning.
  vgr::TGContext gc = ModuleGC();
  vgr::SetGContext(&gc);
  EachObject(Objects, [&](CDrawObject* o) {
    if (!(o->Flags & kObjectShown)) return;
    o->SelectColorSet(false);
    o->Paint(mode | kPaintShown);
  });
  vgr::SetGContext(previous);
}

void PaintPaper(DWORD paper, INT w, INT h) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  if (paper == kHatchedPaper) {
    vgr::SetGCSolidPaper(false);
    vgr::SetGCPaperColor(kHatchedPaper);
    vgr::SetGCPaperFColor(0);
    vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spGray50));
  } else {
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(paper);
  }
  vgr::Rectangle(0, 0, w, h);
}

bool IsDrawingDrop(const vcore::TEvent* event, TDrawingDrop*& drop) {
  // The drop is handed out as soon as the event is of the right kind, even if the class then does
  // not match. Callers must go by the result, not by the pointer.
  drop = nullptr;
  if (!event || event->Kind != kDropEventKind || event->Info != kDropCommand) return false;
  drop = static_cast<TDrawingDrop*>(event->Data);
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  // The first argument is the index of the last character, not the length: sizeof is 5 with the
  // terminator, which gives 3 for "draw".
  const INT drawClass = manager ? manager->FindClass(sizeof kDrawClass - 2, kDrawClass) : -1;
  return drop && drawClass >= 0 && drop->ClassHandle == drawClass;
}

void CDrawingView::ReceiveEvent(vcore::TEvent* event) {
  TDrawingDrop* drop = nullptr;
  if (AcceptsDrop && event && event->Kind == kDropEventKind && event->Info == kDropCommand) {
    if (IsDrawingDrop(event, drop)) {
      if (drop->Source) InsertFrom(drop->Source, event->X(), event->Y, drop->AsGroup);
      drop->Receiver = this;
      drop->Pending = 0;
    }
    // Any drop of this kind is stopped here, including one whose class does not fit. Only a
    // fitting one gets a receiver and has Pending cleared.
    StopEvent(event);
  }
  CView::ReceiveEvent(event);
}

}  // namespace vi_cnvso
