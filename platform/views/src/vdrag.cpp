// Dragging a text from a view to a view under the mouse, in this window or
// another: the state of the one drag in progress and the turning of mouse
// input into drag-and-drop events while it lasts.
#include <optional>
#include <string>

#include "view_internal.h"

namespace view {

namespace {

std::optional<std::string>& DragText() {
  static auto* t = new std::optional<std::string>;  // GUI thread
  return *t;
}

}  // namespace

bool StartDrag(CView* source, const char* text) {
  if (!text || !source || !Alive(source) || !TopOf(source) || DragText()) return false;
  DragText() = std::string(text);
  return true;
}

bool Dragging() { return DragText().has_value(); }

void CancelDrag() { DragText().reset(); }

bool TakeDragInput(vcore::TEvent& ev, std::string& text) {
  if (!DragText()) return false;
  if (ev.Kind == vcore::evMouseMove) {
    ev.Kind = vcore::evDragDrop;
    ev.Info = vcore::ddDragging;
    ev.Data = nullptr;
    return true;
  }
  if (ev.Kind == vcore::evMouseUp && (ev.Info & vcore::mbLeft)) {
    text = std::move(*DragText());
    DragText().reset();
    ev.Kind = vcore::evDragDrop;
    ev.Info = vcore::ddTextDropped;
    ev.Data = text.data();
    return true;
  }
  return false;
}

}  // namespace view
