// Small parts of the drawing editor: the status line the drawing tab shows
// (the pointer's position and a message), the blinking marker over a point
// whose coordinates are being edited, the notifier through which the object
// parameter window keeps the editor informed, the module's icons and the
// module's run-once initialiser.
//
// Ownership: the status line owns its two text views once laid out; the
// marker owns nothing (its icons are the module's); the notifier refers to
// the object and the editor without owning them. Threads: the GUI thread.
// Errors: a status line not laid out ignores its setters; a missing icon
// resource leaves a null icon, which paints nothing.
#pragma once

#include "qk/types.h"
#include "utilkit/rect.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vcont {
class CStaticText;
}
namespace vi_cnvso {
class CDrawObject;
}

namespace vi_cnvsi {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CDrawingEditor;

inline constexpr DWORD kPositionTextHigh = 31;
inline constexpr DWORD kMessageTextHigh = 79;
inline constexpr INT kPositionViewWidth = 80;

class CEditorStatusLine : public view::CNodeView {
 public:
  vcont::CStaticText* PositionView = nullptr;
  vcont::CStaticText* MessageView = nullptr;
  char PositionText[kPositionTextHigh + 1] = "";
  char MessageText[kMessageTextHigh + 1] = "";

  // The height from the font of context 16 (18 without) plus 4; the two
  // text views made once; the position shown as (0,0).
  void Layout();
  void SetPosition(INT x, INT y);
  void SetMessage(DWORD length, const char* text);
};

// The marker's icons and its blinking period.
inline constexpr DWORD kMarkerIconOn = 670;
inline constexpr DWORD kMarkerIconOff = 671;
inline constexpr DWORD kMarkerPeriodMs = 250;

class CPointMarker : public view::CView {
 public:
  BYTE State = 0;
  BYTE Blinking = 0;

  CPointMarker();
  // The view at (x, y) with the size of icon 670.
  void Init(INT x, INT y);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Show() override;
  void Hide() override;
  void PaintView() override;
  // How often the marker started and stopped its timer.
  DWORD TimerStarts = 0;
  DWORD TimerStops = 0;
};

class CObjectEditNotifier {
 public:
  vi_cnvso::CDrawObject* Object = nullptr;
  CDrawingEditor* Editor = nullptr;
  vcom::CRect Rect;

  virtual ~CObjectEditNotifier() = default;
  virtual void SetObject(vi_cnvso::CDrawObject* object);
  virtual void ObjectChanged();
};

// The module's icons (803 to 810 and the colour table's 640), loaded when
// the plug-in loads.
enum : DWORD {
  kIconColours = 640,
  kIconLibrary = 803,
  kIconItem = 806,
  kIconFolder = 807,
  kIconAdd = 808,
  kIconRemove = 809,
  kIconDrawing = 810,
};
inline constexpr int kModuleIconCount = 10;
// The handles in order: 803, 806, 807, 808 and its grey form, 809 and its
// grey form, 810, 640 and its grey form.
extern vgr::TIcon ModuleIcons[kModuleIconCount];
// The handle of one of the icons above by its number (null for another
// number, or before the icons are loaded).
vgr::TIcon ModuleIcon(DWORD id);
void LoadModuleIcons(void* module);
void FreeModuleIcons();
// The marker's two icons (null until loaded).
vgr::TIcon MarkerIcon(bool on);

// First call only: the modules the editor builds on, in their order.
void Init_();

}  // namespace vi_cnvsi
