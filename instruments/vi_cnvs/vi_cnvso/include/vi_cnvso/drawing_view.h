// A drawing outside a draw instrument: the window-less view that holds a
// drawing in memory (the drawing editor's files, the raw drawings of the
// component libraries), reads and writes the drawing stream and its file
// header, paints the drawing, copies it to another view and accepts a
// drawing dropped onto it.
//
// The drawing stream: the view record (width, height, paper, transparent
// byte), the records of the top-level objects (kind code first, see
// draw_object.h and each class's tail) and the end mark kDrawingEndMark.
// A drawing file is the 38-byte header (stream_format.h) and the stream.
//
// Ownership: the view owns its objects; they have no owning instrument, so
// their expressions are not bound (references in a stream are skipped and
// written empty). Threads: the GUI thread. Errors: every stream fault
// answers false; reading stops at the first bad record (the objects read
// before it stay in the view) and never reads or seeks past the end.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vview.h"

namespace vstream {
class CStream;
}

namespace vi_cnvso {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The paper that is painted with the framework's hatch.
inline constexpr DWORD kHatchedPaper = 0xBFBFBF;
// The drop of a drawing: an event of this kind whose Info is the command,
// with a TDrawingDrop record as its Data.
inline constexpr std::uint32_t kDropEventKind = 0x800;
inline constexpr std::uint32_t kDropCommand = 320;
// Paint mode of the objects while the view prints.
inline constexpr DWORD kPaintPrinting = 2;

class CDrawingView;

struct TDrawingDrop {
  INT ClassHandle = -1;              // the instrument class of the drawing
  CDrawingView* Source = nullptr;    // the dropped drawing
  BYTE AsGroup = 0;                  // inserted as one group
  view::CView* Receiver = nullptr;   // set by the view that took it
  BYTE Pending = 1;                  // cleared by the view that took it
};

class CDrawingView : public view::CView {
 public:
  vlist::CBList Objects;  // of CDrawObject, owned, in painting order
  INT Width = 0;
  INT Height = 0;
  DWORD Paper = 0xFFFFFF;
  float ZoomX = 1.0f;
  float ZoomY = 1.0f;
  BYTE Transparent = 0;
  BYTE AcceptsDrop = 0;

  CDrawingView();

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;

  // Ends every object.
  virtual void Clear();
  // The target becomes a copy: its objects cleared, size and transparency
  // taken, a clone of each object appended (objects without clone skipped).
  virtual void CopyTo(CDrawingView* target);
  // Clones of the source's objects at (x, y) in screen units of this view;
  // as one new group when asGroup and the source holds more than one.
  virtual void InsertFrom(CDrawingView* source, INT x, INT y, BYTE asGroup);

  bool WriteHeader(vstream::CStream& stream);
  // The id line at offset 32 is ".VD0"; the stream then stands after it.
  bool CheckHeader(vstream::CStream* stream);
  bool WriteDrawing(vstream::CStream& stream);
  // Replaces the drawing by the one of the stream, read as the container's
  // version gives it; true also when the stream ends without its end mark.
  bool ReadDrawing(vstream::CStream* stream, DWORD version);
  void GetDrawingSize(INT& width, INT& height) const {
    width = Width;
    height = Height;
  }
  void SetZoom(float zoomX, float zoomY);
};

// The paper of a drawing over (0, 0, w, h): kHatchedPaper hatched with the
// fine grey pattern, any other colour solid.
void PaintPaper(DWORD paper, INT w, INT h);
// Whether a drop event carries a drawing of the draw class (its record
// then in drop).
bool IsDrawingDrop(const vcore::TEvent* event, TDrawingDrop*& drop);

// A system colour word (top byte 1 to 30) as the current RGB of that
// system colour with the top byte's bit 7 set; any other word unchanged.
DWORD ResolveColor(DWORD color);

// First call only: the modules the object model builds on.
void Init_();

}  // namespace vi_cnvso
