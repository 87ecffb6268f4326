// Palette pages whose variants are pictures: the thumbnail view that shows
// each variant of a class as a JPEG picture from the library's own
// resources (type "JPEGBinary") through an image DataView, and the page
// (thumbnail container) that makes that view.
//
// A class's page derives its thumbnail view from CPictureThumbnailView,
// giving it the table of its variants (picture and caption) and the class
// name, and overrides DropCompleted to configure an instrument dropped
// from a variant; its page is CPalettePage<its view>, made through
// MakePalettePage.
//
// The view prepares one element at a time, as the palette asks: InitElem
// makes the image DataView and opens the element's picture, RenderElem
// paints it into the current graphics context at its natural size with
// its top-left corner at 0, 0, DoneElem ends it.
//
// Ownership: the page owns its view, the view the DataView it holds; the
// variant table is static data of the class. Threads: the GUI thread.
// Errors: a picture that cannot be opened leaves the element empty (size
// 0 x 0, nothing painted); its message is dropped.
//
// Pages whose variants are drawn live derive their view from
// CSampleThumbnailView: while an element is prepared the view makes a
// sample instrument of the class through the instrument manager, has the
// page configure it as the variant (ConfigureSample), paints it whole with
// RenderSample at its own size and ends it with the element. The sample
// stands in no window, so its face and its child controls are painted as a
// window would paint them.
#pragma once

#include "qk/types.h"
#include "qk_err/record.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "views/vcore.h"

namespace vdata {
class CDataView;
}
namespace view {
class CView;
}
namespace qk_vinst {
class CInstrument;
}

namespace vi_basic {

using qk::DWORD;
using qk::INT;

// The resource type of the pictures, and the thumbnail size of every page.
inline constexpr char kPaletteResourceType[] = "JPEGBinary";
inline constexpr INT kPaletteThumbnailSize = 100;
// The command the pages give the image DataView before it opens a picture
// (no wait cursor while opening).
inline constexpr DWORD kPictureQuietCommand = 573;

// One variant of a page: its picture's resource id and its caption.
struct TPictureVariant {
  DWORD ResourceId;
  const char* Text;
  DWORD TextHigh;
};

class CPictureThumbnailView : public qk_pal::CThumbnailView {
 public:
  // The class the variants make (a name of the class table, with its
  // highest index) and the variants, count entries of static data.
  CPictureThumbnailView(const char* className, DWORD classNameHigh, const TPictureVariant* variants, DWORD count);
  ~CPictureThumbnailView() override;

  void InitElem(INT index) override;
  void DoneElem(INT index) override;
  void GetElemSize(INT index, INT& width, INT& height, bool& stretch) override;
  void RenderElem(INT index) override;
  DWORD GetElemCount() override;
  void GetElemText(INT index, DWORD high, char* text) override;
  // The instrument manager's handle of the class, the same for every
  // element (qk_pal::kNoClassHandle without a manager or for an unknown
  // class).
  DWORD GetElemClassHandle(INT index) override;

  // The prepared element's DataView (null when none).
  vdata::CDataView* Picture() const { return picture_; }

 private:
  void ReleasePicture();

  const char* className_;
  DWORD classNameHigh_;
  const TPictureVariant* variants_;
  DWORD count_;
  vdata::CDataView* picture_ = nullptr;
};

// A page whose thumbnail view is a TView (a CPictureThumbnailView or
// CSampleThumbnailView subclass that can be made without arguments).
template <class TView>
class CPalettePage : public qk_pal::CThumbnailContainer {
 public:
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) override {
    TView* made = new TView;
    made->Init(rect);
    view = made;
  }
};

// A page of live samples: the class the variants make (a name of the class
// table, with its highest index) and the captions of its count variants
// (static data).
class CSampleThumbnailView : public qk_pal::CThumbnailView {
 public:
  CSampleThumbnailView(const char* className, DWORD classNameHigh, const qk_err::TRecordRef* captions, DWORD count);
  ~CSampleThumbnailView() override;

  // The sample of the element, made through the instrument manager at 0, 0
  // and configured; none without a manager, for an index outside the
  // variants or when the page refuses the instrument.
  void InitElem(INT index) override;
  void DoneElem(INT index) override;
  // The sample's size, never stretched (0 x 0 without a sample).
  void GetElemSize(INT index, INT& width, INT& height, bool& stretch) override;
  void RenderElem(INT index) override;
  DWORD GetElemCount() override;
  void GetElemText(INT index, DWORD high, char* text) override;
  // The instrument manager's handle of the class for every element
  // (qk_pal::kNoClassHandle without a manager or for an unknown class).
  DWORD GetElemClassHandle(INT index) override;
  // An instrument dropped from an element is configured as its variant at
  // its own place.
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;

  // The sample of the prepared element (null when none).
  qk_vinst::CInstrument* Sample() const { return sample_; }

 protected:
  // Makes the instrument the variant index (0 .. count - 1): for a
  // thumbnail's sample (sample true, at 0, 0) or for a dropped instrument
  // (at its place); false for an instrument the page does not configure.
  virtual bool ConfigureSample(DWORD index, qk_vinst::CInstrument* instrument, bool sample) = 0;

 private:
  void ReleaseSample();
  bool IsVariant(INT index) const { return index >= 0 && DWORD(index) < count_; }

  const char* className_;
  DWORD classNameHigh_;
  const qk_err::TRecordRef* captions_;
  DWORD count_;
  qk_vinst::CInstrument* sample_ = nullptr;
};

// Paints a sample made for a thumbnail (in no window) whole: its face, then
// its shown children over it (the first child in front), each in its own
// graphics context and clipped to its rectangle within its owner, into the
// current device's image with the sample's top-left corner at the image's
// 0, 0 (the element image RenderElem draws into). The current context is
// kept. Nothing is painted without a device or for a hidden sample.
void RenderSample(view::CView* sample);

// Initialises a new page on the rectangle, sets the thumbnail size to
// 100 x 100 points and takes its elements; answers the page.
qk_pal::CAbstractPaletteNode* MakePalettePage(qk_pal::CThumbnailContainer* page, INT x, INT y, INT width,
                                                 INT height);

}  // namespace vi_basic
