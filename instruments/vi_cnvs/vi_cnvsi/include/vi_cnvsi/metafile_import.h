// The two long steps of the metafile import wizard on the drawing it
// imports: loading (the file converted by a CMetafileReader into the
// objects of a drawing view of its own, measured, moved to non-negative
// coordinates, its size chosen from the picture frame or the objects'
// bounds) and finishing (the objects gathered into one group, named, moved
// to the origin, scaled to the chosen size, repeated vertices dropped).
// The wizard window keeps one CMetafileImport for its pages; when it
// completes, TakeObjects hands the group to the caller's list.
//
// Ownership: the import owns the drawing view, its objects until they are
// taken, the message list of the last load and, during the load, the
// reader. Threads: the GUI thread. Errors: a failed load leaves no drawing.
#pragma once

#include <cstdint>
#include <functional>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vgdi.h"

namespace vcont {
class CListBox;
}
namespace vi_cnvso {
class CDrawingView;
class CDrawGroup;
}

namespace vi_cnvsi {

class CMetafileReader;

inline constexpr qk::DWORD kImportFileHigh = 259;
inline constexpr qk::DWORD kGroupNameHigh = 63;
// The mouse pointers of a long step.
inline constexpr std::uint32_t kBusyPointer = 10;
inline constexpr std::uint32_t kNormalPointer = 0;

class CMetafileImport {
 public:
  vi_cnvso::CDrawingView* Drawing = nullptr;
  CMetafileReader* Reader = nullptr;
  vcont::CListBox* Messages = nullptr;
  char FileName[kImportFileHigh + 1] = "";
  qk::DWORD Read = 0;
  qk::DWORD Ignored = 0;
  qk::DWORD Errors = 0;
  vcom::CRect Frame;
  qk::INT ChosenWidth = 0;
  qk::INT ChosenHeight = 0;
  char GroupName[kGroupNameHigh + 1] = "";
  // Receives the reader's progress messages (the wizard's window).
  w32::HWND ProgressWindow = nullptr;

  CMetafileImport() = default;
  CMetafileImport(const CMetafileImport&) = delete;
  CMetafileImport& operator=(const CMetafileImport&) = delete;
  ~CMetafileImport() { Dispose(); }

  // Loads FileName; false (no drawing) when the reader fails.
  bool LoadDrawing();
  // The union of the objects' painted rectangles; empty without objects.
  void GetDrawingBounds(vcom::CRect& bounds);
  void MoveDrawing(qk::INT dx, qk::INT dy);
  void SetDrawingZoom(float zoomX, float zoomY);
  // The target list takes every object of the drawing (nothing without
  // one); the drawing's list is left empty.
  void TakeObjects(vlist::CBList* target);
  // The finishing pass over a loaded drawing (nothing without one): the
  // progress callback, when given, gets the range (3 x the objects) with
  // every position from 0 on.
  void Finish(const std::function<void(qk::INT range, qk::INT position)>& progress = {});
  // The group the finishing pass made (null before it).
  vi_cnvso::CDrawGroup* Group() const;
  // Ends the drawing with its objects and the message list.
  void Dispose();
};

}  // namespace vi_cnvsi
