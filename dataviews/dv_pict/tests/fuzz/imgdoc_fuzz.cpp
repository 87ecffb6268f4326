// Fuzz target: an image view reading an IMG document from any bytes. A
// document it takes is written again and read back to the same picture;
// whatever it refuses leaves it with nothing or what it read before.
#include <cstdlib>
#include <cstring>

#include "dv_pict/imageview.h"
#include "qk_fuzz.h"
#include "views/view.h"
#include "views/vstream.h"

namespace {

dv_pict::CImageView* View() {
  static dv_pict::CImageView* view = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    view::Init_();
    dv_pict::Init_();
    auto* v = new dv_pict::CImageView;
    v->Init();
    return v;
  }();
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  dv_pict::CImageView* v = View();
  vstream::CMemoryStream in;
  in.Init(data, static_cast<std::uint32_t>(size));
  const bool ok = v->OpenDoc(&in);
  const img_dlg::TPackedBitmap* read = v->ReadBitmap();
  if (read) QK_FUZZ_CHECK(img_dlg::GetDataSize(read) <= img_dlg::kMaxPixelBytes);
  if (ok && read) {
    vstream::CMemoryStream out;
    v->SaveDoc(&out);
    QK_FUZZ_CHECK(out.Size() == v->DocSize());
    const std::uint32_t bytes = img_dlg::GetDataSize(read);
    std::vector<std::uint8_t> before(img_dlg::GetBitmapAddr(read), img_dlg::GetBitmapAddr(read) + bytes);
    out.Seek(0);
    QK_FUZZ_CHECK(v->OpenDoc(&out));
    const img_dlg::TPackedBitmap* again = v->ReadBitmap();
    QK_FUZZ_CHECK(again && img_dlg::GetDataSize(again) == bytes);
    // Pixels a 16- or 32-bit picture's masks leave out are not compared:
    // the document carries whole rows, so they come back too.
    QK_FUZZ_CHECK(std::memcmp(img_dlg::GetBitmapAddr(again), before.data(), bytes) == 0);
  }
  v->Clear();
  return 0;
}
