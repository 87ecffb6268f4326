// Editing at a point of the drawing editor: a right press on a handle of the
// selection opens the coordinate editor for that point (with the blinking
// marker over it); a right press elsewhere, or the properties command,
// selects the object and opens its parameter window.
#include <cstring>

#include "vi_cnvsi/coord_editor.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/param_window.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "views/vcore.h"

namespace vi_cnvsi {

using vcore::TRect;
using vi_cnvso::TDrawPoint;

TObjectDialogRunner ObjectDialogRunner = &RunParameterWindow;

namespace {
inline constexpr DWORD kHandleCaptionHigh = 127;
}  // namespace

void CDrawingEditor::EditAtPoint(bool properties, INT x, INT y) {
  if (Selection && !properties && HitHandle(Selection, x, y)) {
    CDrawObject* o = Selection;
    TDrawPoint p;
    o->GetHandleScreenPoint(p);
    INT dx = 0, dy = 0;
    GroupOffset(o, dx, dy);
    p.x += dx;
    p.y += dy;
    INT idX = -1, idY = -1;
    char caption[kHandleCaptionHigh + 1] = "";
    if (o->GetHandleProperties(idX, idY, kHandleCaptionHigh, caption)) {
      INT sx = p.x, sy = p.y;
      ConvertToAbs(sx, sy);
      auto* root = dynamic_cast<view::CNodeView*>(GetRoot());
      auto* marker = new CPointMarker;
      marker->Init(sx, sy);
      marker->MoveView(sx - marker->Rect.w / 2, sy - marker->Rect.h / 2);
      if (root) root->RegisterFirst(marker);
      marker->Show();
      CDrawObject* top = Outermost(o);
      TRect before;
      ObjectArea(top, before);
      const std::uint32_t answer =
          RunCoordinateEditor(root, 0, TRect{sx, sy, 1, 1}, o, idX, idY, DWORD(std::strlen(caption)), caption);
      if (answer == vcore::cmOK) {
        o->CalcScreenCoords();
        if (top != o) top->CalcScreenCoords();
        if (top == o) SelectionChanged();
        InvalidateArea(before);
        TRect after;
        ObjectArea(top, after);
        if (after.x != before.x || after.y != before.y || after.w != before.w || after.h != before.h)
          InvalidateArea(after);
        Modified = 1;
      }
      marker->Done();
      delete marker;
    }
    o->ReleaseHandle();
    return;
  }
  CDrawObject* found = nullptr;
  if (properties) {
    found = Selection;
  } else if (Selection) {
    // A nested selection stays itself when the press is on it.
    CDrawObject* deep = nullptr;
    if (HitTest(x, y, true, deep) && deep == Selection)
      found = deep;
    else
      HitTest(x, y, false, found);
  } else {
    HitTest(x, y, false, found);
  }
  if (!found) return;
  if (found != Selection) {
    CDrawObject* old = Selection;
    if (old) InvalidateObject(old);
    Selection = nullptr;
    DropContainer(old);
    Selection = found;
    InvalidateObject(found);
  }
  SelectionChanged();
  if (!found->Attributes || !Owner || !ObjectDialogRunner) return;
  CObjectEditNotifier notifier;
  notifier.Editor = this;
  notifier.SetObject(found);
  ObjectDialogRunner(notifier, Objects, found);
}

}  // namespace vi_cnvsi
