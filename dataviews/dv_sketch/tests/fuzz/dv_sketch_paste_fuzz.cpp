// Fuzz target: drawing clipboard blocks from other programs. Any bytes go
// on the clipboard in the drawing format and are pasted into an empty
// drawing; what pastes is one object on top, what does not leaves the
// drawing empty and unchanged.
#include "sketch_fuzz.h"
#include "w32/clipboard.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sketch_fuzz::StartViews();
  sketch_fuzz::Drawing target;
  dv_sketch::CPicture& p = *target.picture;
  p.Init({0, 0, 300, 300});
  if (!w32::OpenClipboard(nullptr)) return 0;
  w32::EmptyClipboard();
  if (w32::HGLOBAL mem = w32::GlobalAlloc(w32::GMEM_MOVEABLE, size)) {
    if (void* block = w32::GlobalLock(mem)) {
      if (size > 0) std::memcpy(block, data, size);
      w32::GlobalUnlock(mem);
    }
    if (w32::SetClipboardData(p.ClipboardFormat, mem) == nullptr) w32::GlobalFree(mem);
  }
  w32::CloseClipboard();
  p.PasteFromClipboard();
  QK_FUZZ_CHECK(p.Objects.count <= 1);
  QK_FUZZ_CHECK((p.Objects.count == 1) == (p.Selected != nullptr));
  QK_FUZZ_CHECK(p.Saved == (p.Objects.count == 0));
  return 0;
}
