// The palette pages of the symbol classes (vi_emblem/palette.h).
#include "vi_emblem/palette.h"

#include <cstring>

#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"

namespace vi_emblem {

// Turns one palette table into a page of small pictures and gives a dropped instrument the variant
// that was picked. MakePalettePage builds the container, which makes the view in
// CreateThumbnailView, and both work from the same table. Picture and dropped instrument get their
// variant from the same SetVariant function, called with true for the picture and false for the
// drop, so the two stay in step.
void CSymbolThumbnailView::GetElemSize(qk::INT, qk::INT& width, qk::INT& height, bool& stretch) {
  width = table_.ThumbnailWidth;
  height = table_.ThumbnailHeight;
  stretch = false;
}

void CSymbolThumbnailView::GetElemText(qk::INT index, qk::DWORD high, char* text) {
  const bool has = table_.Texts != nullptr && index >= 0 && qk::DWORD(index) < table_.Count;
  const char* shown = has ? table_.Texts[index] : "";
  rtbase::StrAssign(high, text, vi_frame::TextHigh(shown), shown);
}

qk::DWORD CSymbolThumbnailView::GetElemClassHandle(qk::INT) {
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  if (manager == nullptr) return qk_pal::kNoClassHandle;
  // The length goes in as the index of the last character, so a five-letter keyword passes 4.
  return manager->GetClassHandle(qk::DWORD(std::strlen(table_.Keyword) - 1), table_.Keyword);
}

// The picture is painted by a real instrument that lives only for this call; every path after its
// creation reaches DestroyInstrument.
void CSymbolThumbnailView::RenderElem(qk::INT index) {
  const qk::DWORD handle = GetElemClassHandle(index);
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  if (handle == qk_pal::kNoClassHandle || manager == nullptr || index < 0 || qk::DWORD(index) >= table_.Count)
    return;
  qk::DWORD flags = 0;
  qk_vinst::CInstrument* sample = manager->MakeInstrument(handle, nullptr, flags);
  if (sample == nullptr) return;
  sample->NewRect({0, 0, table_.ThumbnailWidth, table_.ThumbnailHeight});
  table_.SetVariant(sample, qk::DWORD(index), true);
  // The view has pointed the graphics context at the element's picture.
  sample->PaintView();
  // Runs after PaintView, so that the overlay lands on top of the painted sample.
  if (table_.Overlay != nullptr) table_.Overlay(qk::DWORD(index));
  qk_vinst::DestroyInstrument(sample);
}

void CSymbolThumbnailView::DropCompleted(qk::INT index, qk_vinst::CInstrument* instrument) {
  if (instrument == nullptr || index < 0 || qk::DWORD(index) >= table_.Count) return;
  table_.SetVariant(instrument, qk::DWORD(index), false);
  // Without a positive DropWidth the instrument keeps its own size; otherwise only the size
  // changes and the drop position stays.
  if (table_.DropWidth > 0)
    instrument->NewRect({instrument->Rect.x, instrument->Rect.y, table_.DropWidth, table_.DropHeight});
}

void CSymbolThumbnailContainer::CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) {
  view = table_.MakeView != nullptr ? table_.MakeView(table_) : new CSymbolThumbnailView(table_);
  view->Init(rect);
}

qk_pal::CAbstractPaletteNode* MakePalettePage(const TPaletteTable& table, qk::INT x, qk::INT y, qk::INT width,
                                              qk::INT height) {
  auto* page = new CSymbolThumbnailContainer(table);
  page->Init(x, y, width, height);
  page->SetThumbnailSize(table.ThumbnailWidth, table.ThumbnailHeight);
  page->ContentUpdated();
  return page;
}

}  // namespace vi_emblem
