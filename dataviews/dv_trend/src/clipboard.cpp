// Copy and paste of the whole viewer through the process's private
// clipboard format: the document's stream form in one global block.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_trend/trendview.h"
#include "w32/clipboard.h"
#include "views/vstream.h"

namespace dv_trend {

namespace {

// The stream's id, version and size fields.
constexpr std::uint32_t kHeaderBytes = 12;
constexpr std::uint32_t kSizeFieldAt = 8;

}  // namespace

// Fetches the data as well as asking for the format, so Paste is offered only when a handle really
// comes back. A clipboard that another program holds open counts as not ready.
bool CTrendViewer::ClipboardDataReady() {
  if (clipFormat == 0 || !w32::IsClipboardFormatAvailable(clipFormat)) return false;
  if (!w32::OpenClipboard(GetWndHandle())) return false;
  const bool ready = w32::GetClipboardData(clipFormat) != nullptr;
  w32::CloseClipboard();
  return ready;
}

void CTrendViewer::ClipCopy() {
  if (clipFormat == 0 || !w32::OpenClipboard(GetWndHandle())) return;
  // Runs before the document is saved, so a failed save or allocation leaves the clipboard empty.
  if (!w32::EmptyClipboard()) {
    w32::CloseClipboard();
    return;
  }
  vstream::CMemoryStream s;
  s.Init(nullptr, 0);
  if (SaveDoc(&s)) {
    std::string bytes(s.Size(), '\0');
    s.Seek(0);
    s.RdBin(std::uint32_t(bytes.size()), bytes.data(), std::uint32_t(bytes.size()));
    // With a DocSize() of 520 and 500 bytes written, the block has 520 bytes and the last 20 stay
    // zero.
    const std::size_t n = std::max<std::size_t>(DocSize(), bytes.size());
    w32::HGLOBAL block = w32::GlobalAlloc(w32::GMEM_MOVEABLE | w32::GMEM_DDESHARE | w32::GMEM_ZEROINIT, n);
    if (block != nullptr) {
      void* p = w32::GlobalLock(block);
      if (p != nullptr) {
        std::memcpy(p, bytes.data(), bytes.size());
        w32::GlobalUnlock(block);
        // A successful call hands the block to the system; it is freed here only when that fails.
        if (w32::SetClipboardData(clipFormat, block) == nullptr) w32::GlobalFree(block);
      } else {
        w32::GlobalFree(block);
      }
    }
  }
  s.Done();
  w32::CloseClipboard();
  // Comes after CloseClipboard because UpdateMenu opens and closes the clipboard itself in
  // ClipboardDataReady.
  UpdateMenu();
}

bool CTrendViewer::ClipPaste() {
  if (clipFormat == 0 || !w32::IsClipboardFormatAvailable(clipFormat) || !w32::OpenClipboard(GetWndHandle()))
    return false;
  bool ok = false;
  w32::HGLOBAL block = w32::GetClipboardData(clipFormat);
  const std::size_t real = block != nullptr ? w32::GlobalSize(block) : 0;
  const auto* p = block != nullptr ? static_cast<const std::uint8_t*>(w32::GlobalLock(block)) : nullptr;
  // The stream covers the smaller of the header's size and the data's own.
  if (p != nullptr && real >= kHeaderBytes) {
    std::uint32_t size = 0;
    // Built from the highest byte down, as the field is little-endian: 10 02 00 00 gives 0x210, or
    // 528.
    for (int i = 3; i >= 0; --i) size = size << 8 | p[kSizeFieldAt + i];
    const std::size_t n = std::min<std::size_t>(size, real);
    vstream::CMemoryStream s;
    s.Init(p, std::uint32_t(n));
    ok = OpenDoc(&s);
    s.Done();
    if (ok) {
      FitReadStatistics();
      NewRect(Rect);
      InvalidateView();
    }
  }
  // The stream reads straight from p, so the lock is held until here. The clipboard still owns the
  // block, so it is not freed.
  if (p != nullptr) w32::GlobalUnlock(block);
  w32::CloseClipboard();
  return ok;
}

}  // namespace dv_trend
