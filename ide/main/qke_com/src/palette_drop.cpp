// Drags off the instrument palette's thumbnail pages, taken as the
// environment's own drag records (qke_com/palette_drop.h), and the
// environment window's reading of a drag event's record.
#include "qke_com/palette_drop.h"

#include <cstring>

#include "qk_pal/palette_node.h"
#include "qk_pal/thumbnail_view.h"
#include "qke_com/com_ide.h"
#include "qke_com/instrument_services.h"

namespace qke_com {

void CPaletteDrop::Take(const qk_pal::TPaletteDragData& data, CInstrumentServices* services) {
  services_ = services;
  classHandle_ = data.ClassHandle;
  // The page names its node in the drop only; a node of an earlier drop
  // is never kept.
  node_ = data.Phase == qk_pal::dpDrop ? data.PaletteNode : nullptr;
  Record = TDragRecord{};
  switch (data.Phase) {
    case qk_pal::dpQuery:
      Record.Phase = dpOver;
      break;
    case qk_pal::dpLeave:
      Record.Phase = dpMoving;
      break;
    case qk_pal::dpDrop:
      Record.Phase = dpDropped;
      break;
    default:
      // No phase a view knows: it only looks.
      Record.Phase = dpOver;
      break;
  }
  Record.X = data.X;
  Record.Y = data.Y;
  Record.Kind = dkCreator;
  Record.Item = services != nullptr ? services->Entry(data.ClassHandle) : nullptr;
  Record.Width = data.RequestedWidth > 0 ? data.RequestedWidth : 0;
  Record.Height = data.RequestedDepth > 0 ? data.RequestedDepth : 0;
  Record.Creator = this;
}

qk_vinst::CInstrument* CPaletteDrop::Create(TDragRecord&) {
  if (services_ == nullptr || services_->Entry(classHandle_) == nullptr) return nullptr;
  return services_->CreateInstrument(classHandle_, true, false);
}

bool CPaletteDrop::Finish(qk::DWORD high, char* message, TDragRecord&, qk_vinst::CInstrument* instrument) {
  qk_pal::CAbstractPaletteNode* node = node_;
  node_ = nullptr;
  if (node == nullptr || instrument == nullptr) return true;
  return node->FillInstrumentWithSelectedData(high, message, instrument);
}

TDragRecord* CcomIDE::DragRecordOf(vcore::TEvent* event) {
  if (event == nullptr || event->Kind != vcore::evDragDrop || event->Info != kDragMessageCode || event->Data == nullptr)
    return nullptr;
  if (const qk_pal::TPaletteDragData* data = qk_pal::PaletteDragDataOf(event)) {
    PaletteDrop.Take(*data, InstrumentServices);
    return &PaletteDrop.Record;
  }
  qk::DWORD tag = 0;
  std::memcpy(&tag, event->Data, sizeof tag);
  return tag == kDragRecordTag ? static_cast<TDragRecord*>(event->Data) : nullptr;
}

}  // namespace qke_com
