// The drawing clipboard: the selection travels between drawings as a block
// of the registered drawing format, its length (u32, the field included)
// followed by a native drawing of one object at zoom 1 with the origin at
// (0, 0) and the axes to the right and down.
#include <cstring>
#include <vector>

#include "dv_sketch/dv_sketch.h"
#include "edit.h"
#include "fields.h"
#include "w32/clipboard.h"

namespace dv_sketch {

namespace {

constexpr std::uint32_t kLengthField = 4;
// The shortest block: its length and a drawing's header.
constexpr std::uint32_t kShortestBlock = kLengthField + kHeaderSize;

// A drawing in memory for one copy or paste, ended with the scope.
struct CTemporaryDrawing {
  CPicture* Picture = new CPicture;
  explicit CTemporaryDrawing(const vdata::TRect& rect) {
    Picture->FollowFrame = Picture->FollowFrameStored = 0;
    Picture->Init(rect);
  }
  ~CTemporaryDrawing() {
    Picture->Done();
    delete Picture;
  }
  CTemporaryDrawing(const CTemporaryDrawing&) = delete;
  CTemporaryDrawing& operator=(const CTemporaryDrawing&) = delete;
};

// The clipboard opened for one copy or paste, closed with the scope.
class CClipboardOpen {
 public:
  CClipboardOpen() : open_(w32::OpenClipboard(nullptr) != 0) {}
  ~CClipboardOpen() {
    if (open_) w32::CloseClipboard();
  }
  CClipboardOpen(const CClipboardOpen&) = delete;
  CClipboardOpen& operator=(const CClipboardOpen&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

// The image of a drawing as SaveDoc writes it, with the length field in
// front; empty when the drawing could not be written whole.
std::vector<std::uint8_t> BlockOf(CPicture& p) {
  const std::uint32_t size = p.DocSize();
  vstream::CMemoryStream s;
  if (!sketch_io::WriteU32(s, size + kLengthField) || !p.SaveDoc(&s) || s.Size() != size + kLengthField) return {};
  return {s.Data(), s.Data() + s.Size()};
}

}  // namespace

bool CPicture::CopyToClipboard() {
  if (Selected == nullptr) return false;
  CClipboardOpen clipboard;
  if (!clipboard.IsOpen() || !w32::EmptyClipboard()) return false;
  bool copied = false;
  SetStockCursor(*this, kBusyCursor);
  {
    CTemporaryDrawing temp(Rect);
    CPicture& t = *temp.Picture;
    t.RulersShown = RulersShown;
    t.Unit = Unit;
    t.ToolsInColumn = ToolsInColumn;
    t.Paper = Paper;
    const auto w = static_cast<std::uint32_t>(LogDim.x), h = static_cast<std::uint32_t>(LogDim.y);
    if (draw_obj::CDrawingObject* clone = Selected->Clone(w, h, w, h)) {
      clone->State &= static_cast<std::uint8_t>(~draw_obj::stGroupMember);
      t.AppendObject(clone);
    }
    // The clone's coordinates count from this drawing's origin; they are
    // kept so, at zoom 1, under the default origin and axes, so that a
    // paste puts the object at the same coordinates from its origin.
    t.ScaleX = ScaleX, t.ScaleY = ScaleY;
    t.LogDim = LogDim;
    t.SetScale({0, 0}, 1.0f, 1.0f, false);
    const std::vector<std::uint8_t> block = BlockOf(t);
    if (!block.empty()) {
      if (w32::HGLOBAL mem = w32::GlobalAlloc(w32::GMEM_MOVEABLE | w32::GMEM_DDESHARE, block.size())) {
        void* p = w32::GlobalLock(mem);
        if (p != nullptr) std::memcpy(p, block.data(), block.size());
        w32::GlobalUnlock(mem);
        copied = p != nullptr && w32::SetClipboardData(ClipboardFormat, mem) != nullptr;
        if (!copied) w32::GlobalFree(mem);
      }
    }
  }
  OfferPaste(*this);
  SetStockCursor(*this, kArrowCursor);
  return copied;
}

void CPicture::PasteFromClipboard() {
  if (!w32::IsClipboardFormatAvailable(ClipboardFormat)) return;
  CClipboardOpen clipboard;
  if (!clipboard.IsOpen()) return;
  w32::HGLOBAL mem = w32::GetClipboardData(ClipboardFormat);
  if (mem == nullptr) return;
  // The block comes from any program: its length field must fit the block.
  const std::size_t size = w32::GlobalSize(mem);
  const auto* p = static_cast<const std::uint8_t*>(w32::GlobalLock(mem));
  if (p == nullptr) return;
  const std::uint32_t length = size >= kLengthField ? sketch_io::GetU32(p) : 0;
  if (length < kShortestBlock || length > size) {
    w32::GlobalUnlock(mem);
    return;
  }
  // The drawing follows the length field in the same stream, as it was
  // written (its offsets count from the block's start).
  vstream::CMemoryStream s;
  s.Init(p, length);
  s.Seek(kLengthField);
  w32::GlobalUnlock(mem);
  SetStockCursor(*this, kBusyCursor);
  {
    CTemporaryDrawing temp(Rect);
    CPicture& t = *temp.Picture;
    if (t.OpenDoc(&s)) {
      // At this drawing's zoom; its coordinates count from the origin.
      t.SetScale(LogPos, ScaleX, ScaleY, false);
      if (auto* first = static_cast<draw_obj::CDrawingObject*>(t.Objects.first)) {
        DropSelection();
        draw_obj::CDrawingObject* clone =
            first->Clone(static_cast<std::uint32_t>(t.LogDim.x), static_cast<std::uint32_t>(t.LogDim.y),
                         static_cast<std::uint32_t>(LogDim.x), static_cast<std::uint32_t>(LogDim.y));
        if (clone != nullptr) {
          Selected = clone;
          clone->ApplyRelative(static_cast<std::uint32_t>(LogDim.x), static_cast<std::uint32_t>(LogDim.y));
          AppendObject(clone);
          RepaintRect(GetObjectRect());
          SetSaved(false);
          EnableOpWithSelObj();
        }
      }
      InvalidateView();
    }
  }
  SetStockCursor(*this, kArrowCursor);
}

}  // namespace dv_sketch
