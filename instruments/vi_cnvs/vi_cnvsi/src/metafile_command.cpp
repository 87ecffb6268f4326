// The editor's metafile import: command 6205 runs the import wizard and
// InsertImported moves the group it made into the drawing, centred.
#include <algorithm>

#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/metafile_wizard.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vview.h"

namespace vi_cnvsi {

namespace {
// How the wizard is placed when it runs.
constexpr DWORD kImportModalMode = view::rmCenterScreen;
}  // namespace

void CDrawingEditor::ImportMetafile() {
  if (!Owner) return;
  view::CView* root = GetRoot();
  auto* rootNode = dynamic_cast<view::CNodeView*>(root);
  if (!rootNode) return;
  vi_cnvso::CDrawingView imported;
  vi_cnvsi::ImportMetafile(rootNode, kImportModalMode, &imported.Objects);
  InsertImported(&imported.Objects);
  imported.Done();
}

void CDrawingEditor::InsertImported(vlist::CBList* objects) {
  // A cancelled or failed import brings nothing: the drawing, its
  // selection and its modified flag stay as they were.
  if (!objects || !objects->first) return;
  // The union of the objects' painted rectangles and the origin.
  INT x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (vlist::CBListElem* e = objects->first; e; e = e->next) {
    vcore::TRect r;
    static_cast<CDrawObject*>(e)->GetPaintBounds(r);
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  const INT dx = ((Width - (x1 - x0)) >> 1) - x0;
  const INT dy = ((Height - (y1 - y0)) >> 1) - y0;
  while (objects->first) {
    auto* o = static_cast<CDrawObject*>(objects->first);
    objects->Locate(o);
    objects->Remove();
    Objects.Append(o);
    o->SetOwner(Instrument);
    o->MoveBy(dx, dy);
    o->SetZoom(ZoomX, ZoomY);
    o->CalcScreenCoords();
  }
  ClearSelection();
  SelectionChanged();
  Modified = 1;
  InvalidateView();
}

}  // namespace vi_cnvsi
