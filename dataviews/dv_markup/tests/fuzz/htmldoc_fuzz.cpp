// Fuzz target: the viewer's embedded record. The input is read by OpenDoc
// from a memory stream; what it opens is compiled and laid out (the
// pictures it names are not loaded), and then the paragraphs lie in order
// inside the text, the logical position inside the document, and the
// record saved again opens again to the same text.
#include <cstdint>
#include <cstdlib>

#include "../fuzz_viewer.h"
#include "dv_markup/viewer.h"
#include "qk_fuzz.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vstream.h"

namespace {

using namespace dv_markupb;

// Idle events a compile and layout of the largest input may take.
constexpr int kMaxIdleEvents = 1 << 20;

// Runs the viewer's idle work until it rests.
void Settle(dv_markup::CHTMLViewer& v) {
  for (int i = 0; i < kMaxIdleEvents && v.State != dv_markup::stIdle; ++i) v.IdleWork();
  QK_FUZZ_CHECK(v.State == dv_markup::stIdle);
}

bool Open(dv_markup::CHTMLViewer& v, const std::uint8_t* data, std::size_t size) {
  vstream::CMemoryStream s;
  s.Init(data, static_cast<std::uint32_t>(size));
  const bool opened = v.OpenDoc(&s);
  Settle(v);
  return opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dv_markup::CHTMLViewer& v = dv_markup::testing::FuzzViewer();
  // The pictures a record names are not loaded.
  v.LoadDataViews = 0;
  v.Clear();
  if (!Open(v, data, size)) return 0;
  // A hidden formatting pass ends with a paint; lay the page out at once.
  v.FormatDocument(true, v.Rect.w);
  std::uint32_t previousEnd = 0;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = v.Paragraphs.GetFirst(e); ok && e; ok = v.Paragraphs.GetNext(e, e)) {
    auto* p = static_cast<CParagraphTreeElem*>(e);
    QK_FUZZ_CHECK(p->Start >= previousEnd && p->Start <= p->End && p->End <= v.TextLength);
    previousEnd = p->End;
  }
  QK_FUZZ_CHECK(v.LogPos.y >= 0 && v.LogPos.y <= std::max(0, v.LogDim.y));
  QK_FUZZ_CHECK(v.Settings.Wallpaper.back() == '\0');

  vstream::CMemoryStream saved;
  saved.Init(nullptr, 0);
  QK_FUZZ_CHECK(v.SaveDoc(&saved));
  QK_FUZZ_CHECK(saved.Size() == v.DocSize());
  const std::uint32_t length = v.TextLength;
  std::string record(saved.Size(), '\0');
  saved.Seek(0);
  saved.RdBin(static_cast<std::uint32_t>(record.size()), record.data(), static_cast<std::uint32_t>(record.size()));
  QK_FUZZ_CHECK(Open(v, reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
  QK_FUZZ_CHECK(v.TextLength == length);
  return 0;
}
