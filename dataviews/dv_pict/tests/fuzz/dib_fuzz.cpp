// Fuzz target: the check of packed bitmaps from outside memory (the
// clipboard, OpenBitmap callers). A block it accepts is shown by an image
// view at its own size without reading past the block.
#include <cstdlib>
#include <cstring>

#include "dv_pict/imageview.h"
#include "qk_fuzz.h"
#include "rtbase/storage.h"
#include "views/view.h"

namespace {

dv_pict::CImageView* View() {
  static dv_pict::CImageView* view = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    view::Init_();
    dv_pict::Init_();
    auto* v = new dv_pict::CImageView;
    v->Init();
    v->DVFlags |= vdata::dfOriginalSize;
    return v;
  }();
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  if (!dv_pict::CheckPackedBitmap(data, size)) return 0;
  const auto* h = reinterpret_cast<const w32::BITMAPINFOHEADER*>(data);
  const std::size_t need = img_dlg::GetBitmapSize(h);
  QK_FUZZ_CHECK(need <= size);
  // Exactly the bytes the check said the block holds, so that a reader
  // going further is caught.
  img_dlg::TPackedBitmap* copy = nullptr;
  rtbase::StorageAllocate(copy, need);
  std::memcpy(copy, data, need);
  dv_pict::CImageView* v = View();
  char msg[128] = {};
  QK_FUZZ_CHECK(v->OpenBitmap(copy, 127, msg));
  QK_FUZZ_CHECK(v->GetWidth() == static_cast<std::uint32_t>(h->biWidth));
  v->Clear();
  return 0;
}
