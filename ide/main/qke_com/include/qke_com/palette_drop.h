// A drag off a thumbnail page of the instrument palette, as the
// environment's views take it. A page's thumbnails send the framework's
// drag event with qk_pal::TPaletteDragData; the layout editor, the trees
// and the source view read the environment's TDragRecord. CPaletteDrop
// turns the page's record into a dkCreator record of its own whose
// creator is itself: Create makes a new instrument of the page's class
// (the class handle is the instrument services' index), Finish has the
// page fill it in with the chosen variant (FillInstrumentWithSelectedData)
// once the instrument has its place and the requested size.
//
// Ownership: one per environment window (CcomIDE::PaletteDrop). The page
// node is the palette window's; it is taken only from a drop's record and
// used only during that event. Threads: the GUI thread. Errors: Create
// answers null for a class the services do not know (the view that takes
// the drop checks the placement as for any new instrument); Finish
// answers the page's FALSE with its text.
#pragma once

#include "qk/types.h"
#include "qke_com/drag_record.h"

namespace qk_pal {
class CAbstractPaletteNode;
struct TPaletteDragData;
}  // namespace qk_pal

namespace qke_com {

class CInstrumentServices;

class CPaletteDrop : public CDragCreator {
 public:
  // Takes the page's record: the phase (query, leave, drop map to over,
  // moving, dropped), the position, the class and its requested size;
  // the record's answers start cleared.
  void Take(const qk_pal::TPaletteDragData& data, CInstrumentServices* services);

  qk_vinst::CInstrument* Create(TDragRecord& record) override;
  bool Finish(qk::DWORD high, char* message, TDragRecord& record, qk_vinst::CInstrument* instrument) override;

  TDragRecord Record;

 private:
  CInstrumentServices* services_ = nullptr;
  qk::DWORD classHandle_ = 0xFFFFFFFF;
  qk_pal::CAbstractPaletteNode* node_ = nullptr;
};

}  // namespace qke_com
