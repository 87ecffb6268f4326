// The palette pages of the 3D instruments: a page container and its
// thumbnail view that show a class's variants as pictures from the
// library's resources, each at its own size, through an image DataView,
// and give a dropped instrument the variant of its thumbnail. One table a
// module says what differs (its class, pictures, thumbnail size and how a
// variant is set).
//
// Ownership: the page belongs to the caller (the development
// environment's palette), its view to the page, the DataView to the view
// (one at a time: the palette's worker prepares one thumbnail after the
// other). Threads: the palette's worker and the GUI thread. Errors: a
// picture that does not load leaves its cell empty.
#pragma once

#include "qk/types.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_vinst/instrument.h"
#include "w32/module.h"

namespace vdata {
class CDataView;
}

namespace vi_3dcommon {

struct TPaletteTable {
  const char* ClassName;
  qk::DWORD Count;
  const qk::DWORD* PictureIds;
  qk::INT ThumbnailWidth, ThumbnailHeight;
  // The library's module and the resource type of its pictures.
  const w32::HMODULE* Module;
  const char* ResourceType;
  // Gives a dropped instrument the variant of thumbnail index.
  void (*SetVariant)(qk_vinst::CInstrument* instrument, qk::DWORD index);
};

class CPaletteView : public qk_pal::CThumbnailView {
public:
  explicit CPaletteView(const TPaletteTable& table) : table_(table) {}
  ~CPaletteView() override;
  void InitElem(qk::INT index) override;
  void DoneElem(qk::INT index) override;
  void GetElemSize(qk::INT index, qk::INT& width, qk::INT& height, bool& stretch) override;
  void RenderElem(qk::INT index) override;
  qk::DWORD GetElemCount() override { return table_.Count; }
  void GetElemText(qk::INT index, qk::DWORD high, char* text) override;
  qk::DWORD GetElemClassHandle(qk::INT index) override;
  void DropCompleted(qk::INT index, qk_vinst::CInstrument* instrument) override;

private:
  void ReleasePicture();
  const TPaletteTable& table_;
  vdata::CDataView* picture_ = nullptr;
};

class CPaletteContainer : public qk_pal::CThumbnailContainer {
public:
  explicit CPaletteContainer(const TPaletteTable& table) : table_(table) {}
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) override;

private:
  const TPaletteTable& table_;
};

// A new page of the table's class in the rectangle.
qk_pal::CAbstractPaletteNode* MakePalettePage(const TPaletteTable& table, qk::INT x, qk::INT y,
                                              qk::INT width, qk::INT height);

} // namespace vi_3dcommon
