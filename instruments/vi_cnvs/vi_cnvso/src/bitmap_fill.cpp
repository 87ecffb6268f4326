// Bitmap fills: the source, the private image view that decodes it, the
// device bitmap made from the view and the blits of the three placements.
#include "vi_cnvso/bitmap_fill.h"

#include <QImage>

#include <cmath>
#include <cstring>

#include "dv_pict/imageview.h"
#include "rtbase/storage.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vstream.h"

namespace vi_cnvso {

namespace {

// Holds one image source at a time and turns it into pixels when painting needs them. The setters
// store the source and drop what was made from the old one; a Paint that finds no bitmap prepares
// the view, lets LoadImage decode into it and has MakeBitmap copy the result. Later paints blit
// that copy. Justify and tile placement share a bitmap made without a requested size, while
// stretch placement wants one fitted to its target, so a switch between the two groups frees it.
constexpr std::uint32_t kMsgHigh = 255;
// Stretch target sizes are rounded by adding this and truncating.
constexpr double kTileRounding = 0.49999979;

// Leaves the pointer null, so a second call does nothing.
void FreeString(vdstr::TDStringA*& s) {
  if (s) rtbase::StorageFree(s);
  s = nullptr;
}

// The old string goes first, so text must not point into it.
void CopyString(vdstr::TDStringA*& to, DWORD high, const char* text) {
  FreeString(to);
  utilkit::DStrAssignArray(to, high, text);
}

// A device bitmap of its own holding a copy of another's pixels.
w32::HBITMAP CopyBitmap(w32::HBITMAP from, INT& width, INT& height) {
  const vgr::TImage* image = w32::GetBitmapImage(from);
  if (!image || image->isNull()) return nullptr;
  const w32::HBITMAP copy = w32::CreateCompatibleBitmap(nullptr, image->width(), image->height());
  if (!copy) return nullptr;
  const w32::HDC to = w32::CreateCompatibleDC(nullptr);
  // The previous object is put back before the DC is deleted, so the copy is no longer selected
  // anywhere when the caller receives it.
  const w32::HGDIOBJ old = w32::SelectObject(to, copy);
  *w32::GetSelectedBitmapImage(to) = image->convertToFormat(QImage::Format_RGB32);
  w32::SelectObject(to, old);
  w32::DeleteDC(to);
  width = image->width();
  height = image->height();
  return copy;
}

}  // namespace

// --- Source and modes ---------------------------------------------------------------------------

void CBitmapFill::Release(vi_cnvs::CDrawHost*) {
  // Clear empties the view but keeps it for reuse, so the view itself has to be dropped
  // separately.
  Clear();
  DropView();
}

bool CBitmapFill::ReadSource(vi_cnvs::CDrawHost*, DWORD, char*) { return false; }
bool CBitmapFill::WriteSource(vi_cnvs::CDrawHost*, DWORD, char*) { return false; }
bool CBitmapFill::ReadStream(vstream::CStream&, DWORD, vi_cnvs::CDrawHost*, bool) { return false; }
bool CBitmapFill::WriteStream(vstream::CStream&, vi_cnvs::CDrawHost*, bool) { return false; }

// Stores a private copy, so the caller may free its bytes afterwards. Null or empty input returns
// false, yet the previous source is already gone by then.
bool CBitmapFill::SetData(const void* data, DWORD length) {
  Clear();
  if (!data || length == 0) return false;
  void* copy = nullptr;
  rtbase::StorageAllocate(copy, length);
  std::memcpy(copy, data, length);
  Data = static_cast<std::uint8_t*>(copy);
  DataLength = length;
  SourceKind = kSourceMemory;
  if (!(Flags & kTidySource)) return true;
  // With kTidySource the bytes are dropped below, so they are decoded now, at the size last
  // requested; from here on the picture lives in the view.
  PrepareView(RequestedWidth, RequestedHeight);
  const bool ok = LoadImage();
  rtbase::StorageFree(Data);
  Data = nullptr;
  DataLength = 0;
  SourceKind = kSourceNone;
  return ok;
}

// Only records the name; true does not mean that the file exists or can be decoded.
bool CBitmapFill::SetFile(DWORD high, const char* name) {
  Clear();
  CopyString(FileName, high, name);
  SourceKind = kSourceFile;
  return true;
}

bool CBitmapFill::SetResource(DWORD pathHigh, const char* path, DWORD typeHigh, const char* typeName, DWORD type,
                              DWORD idHigh, const char* idName, DWORD id) {
  Clear();
  CopyString(ModulePath, pathHigh, path);
  CopyString(ResourceTypeName, typeHigh, typeName);
  CopyString(ResourceIdName, idHigh, idName);
  ResourceType = type;
  ResourceId = id;
  SourceKind = kSourceResource;
  return true;
}

// SetData reads this flag, so a change does not touch bytes already stored.
void CBitmapFill::SetTidySource(bool on) { Flags = on ? Flags | kTidySource : Flags & ~kTidySource; }
void CBitmapFill::SetTidyBitmap(bool on) { Flags = on ? Flags | kTidyBitmap : Flags & ~kTidyBitmap; }

void CBitmapFill::SetJustifyMode(DWORD flags) {
  // A stretch bitmap is sized for its target and would be wrong at natural size; one made for
  // tiling can stay.
  if (Mode == kPlaceStretch) FreeBitmap();
  Mode = kPlaceJustify;
  JustifyFlags = flags;
}

void CBitmapFill::SetStretchMode(float horizontalTiles, float verticalTiles, float horizontalOffset,
                                 float verticalOffset, DWORD option) {
  if (Mode != kPlaceStretch) FreeBitmap();
  Mode = kPlaceStretch;
  HorizontalTiles = horizontalTiles;
  VerticalTiles = verticalTiles;
  HorizontalOffset = horizontalOffset;
  VerticalOffset = verticalOffset;
  StretchOption = option;
}

void CBitmapFill::SetTileMode() {
  if (Mode == kPlaceStretch) FreeBitmap();
  Mode = kPlaceTile;
}

void CBitmapFill::FreeBitmap() {
  if (Bitmap) w32::DeleteObject(Bitmap);
  Bitmap = nullptr;
  BitmapWidth = BitmapHeight = 0;
}

// Back to the state without a source. The flags, the placement and the last requested size
// survive.
void CBitmapFill::Clear() {
  if (Data) rtbase::StorageFree(Data);
  Data = nullptr;
  DataLength = 0;
  FreeString(FileName);
  FreeString(ModulePath);
  FreeString(ResourceTypeName);
  FreeString(ResourceIdName);
  ResourceType = ResourceId = 0;
  SourceKind = kSourceNone;
  FreeBitmap();
  if (View) View->Clear();
  NaturalWidth = NaturalHeight = 0;
}

// --- The image view ---------------------------------------------------------------------------------

void CBitmapFill::DropView() {
  if (!View) return;
  View->Done();
  delete View;
  View = nullptr;
}

// A zero in either direction makes both fall back to kDefaultViewSide, so 0 x 200 does not keep
// the 200.
void CBitmapFill::PrepareView(INT width, INT height) {
  const bool defaulted = width == 0 || height == 0;
  const vcore::TRect rect{0, 0, defaulted ? kDefaultViewSide : width, defaulted ? kDefaultViewSide : height};
  if (View) {
    // A kept view may have been created at the image's own size; the flag must go for the new
    // rectangle to count.
    View->DVFlags &= ~vdata::dfOriginalSize;
    View->NewRect(rect);
  } else {
    dv_pict::Init_();
    View = new dv_pict::CImageView;
    // An off-screen decoder: no wait cursor and no progress while it
    // scales; at the image's own size when no size was asked for.
    View->options |= dv_pict::opNoBusyCursor | dv_pict::opNoProgress | dv_pict::opNoContainer;
    if (defaulted) View->DVFlags |= vdata::dfOriginalSize;
    View->Init();
    View->NewRect(rect);
  }
  RequestedWidth = width;
  RequestedHeight = height;
}

// Needs a view from PrepareView. The view is emptied first, and the natural size changes only on
// success.
bool CBitmapFill::LoadImage() {
  if (!View) return false;
  View->Clear();
  char msg[kMsgHigh + 1] = "";
  bool ok = false;
  if (SourceKind == kSourceMemory && Data) {
    vstream::CMemoryStream stream;
    stream.Init(Data, DataLength);
    ok = View->AddElem(0, "") && View->OpenStream(&stream, kMsgHigh, msg);
  } else if (SourceKind == kSourceFile && FileName) {
    char* name = nullptr;
    DWORD length = 0;
    utilkit::DStrCStr(FileName, name, length);
    ok = View->Open(length, name, kMsgHigh, msg);
  }
  if (ok) {
    std::int32_t w = 0, h = 0;
    View->GetOriginalSize(w, h);
    NaturalWidth = w;
    NaturalHeight = h;
  }
  return ok;
}

void CBitmapFill::MakeBitmap() {
  const w32::HDC dc = w32::CreateCurrentDeviceDC();
  const w32::HBITMAP shown = View ? View->GetBitmapHandle(dc) : nullptr;
  w32::DeleteDC(dc);
  if (!shown) return;
  // The fill keeps its own copy, so Bitmap stays valid when the view is resized or deleted.
  Bitmap = CopyBitmap(shown, BitmapWidth, BitmapHeight);
  // The view goes only after a successful copy; after a failure it stays for another try.
  if (Bitmap && (Flags & kTidyBitmap)) DropView();
}

// --- Painting -------------------------------------------------------------------------------------------

void CBitmapFill::Paint(const vcore::TRect& r, bool noBitmap) {
  if (noBitmap || !vgr::GetDC()) return;
  if (Mode == kPlaceJustify || Mode == kPlaceTile) {
    // A view kept from an earlier image serves as well as a new one.
    if (!Bitmap && !View) {
      PrepareView(0, 0);
      if (LoadImage()) MakeBitmap();
    } else if (!Bitmap && View && !View->DataEmpty()) {
      MakeBitmap();
    }
  } else {
    // 100 pixels over 3 tiles give 33.83, truncated to 33; an exact half goes down, as 100 over 8
    // gives 12. Counts up to 1 use the full side.
    INT tw = HorizontalTiles > 1.0f ? INT(double(r.w) / HorizontalTiles + kTileRounding) : r.w;
    INT th = VerticalTiles > 1.0f ? INT(double(r.h) / VerticalTiles + kTileRounding) : r.h;
    // Caps the target at the natural size, since enlarging is left to StretchBlt: a 64 pixel image
    // for a 200 pixel target stays at 64. An unknown natural size of 0 sets no cap.
    auto reduce = [&] {
      if (NaturalWidth > 0 && tw > NaturalWidth) tw = NaturalWidth;
      if (NaturalHeight > 0 && th > NaturalHeight) th = NaturalHeight;
    };
    // A bitmap of the wrong size is dropped only while a view remains to make another from.
    if (!(Flags & kTidyBitmap) && Bitmap && View) {
      reduce();
      if (BitmapWidth != tw || BitmapHeight != th) FreeBitmap();
    }
    if (!Bitmap && tw > 0 && th > 0) {
      if (View && !View->DataEmpty()) {
        reduce();
        PrepareView(tw, th);
        MakeBitmap();
      } else {
        // The natural size is known only after loading, so the view is prepared for the full
        // target first and for the reduced one afterwards.
        PrepareView(tw, th);
        if (LoadImage()) {
          reduce();
          PrepareView(tw, th);
          MakeBitmap();
        }
      }
    }
  }
  if (!Bitmap) return;
  const w32::HDC dc = w32::CreateCurrentDeviceDC();
  const w32::HDC memory = w32::CreateCompatibleDC(dc);
  const w32::HGDIOBJ old = w32::SelectObject(memory, Bitmap);
  const INT bw = BitmapWidth, bh = BitmapHeight;
  if (Mode == kPlaceJustify) {
    // Paper is painted only where the bitmap leaves part of the rectangle uncovered.
    if (bw < r.w || bh < r.h) {
      vgr::SetGCSolidPaper(true);
      vgr::SetGCPaperColor(Background);
      vgr::Rectangle(r.x, r.y, r.w, r.h);
    }
    const INT cw = bw < r.w ? bw : r.w;
    const INT ch = bh < r.h ? bh : r.h;
    INT dx = r.x, sx = 0, dy = r.y, sy = 0;
    // A smaller bitmap moves the destination, a larger one the source: in a width of 100, a bitmap
    // of 60 starts 40 to the right, and one of 130 skips its first 30 columns.
    if (JustifyFlags & kJustifyRight) {
      if (bw <= r.w) dx = r.x + r.w - bw;
      else sx = bw - r.w;
    } else if (JustifyFlags & kJustifyCentre) {
      // Odd remainders: in a width of 100, a bitmap of 61 starts at 19 and one of 131 skips 16
      // columns.
      if (bw <= r.w) dx = r.x + INT(std::floor((r.w - bw) / 2.0));
      else sx = INT(std::ceil((bw - r.w) / 2.0));
    }
    if (JustifyFlags & kJustifyBottom) {
      if (bh <= r.h) dy = r.y + r.h - bh;
      else sy = bh - r.h;
    } else if (JustifyFlags & kJustifyMiddle) {
      if (bh <= r.h) dy = r.y + INT(std::floor((r.h - bh) / 2.0));
      else sy = INT(std::ceil((bh - r.h) / 2.0));
    }
    w32::BitBlt(dc, dx, dy, cw, ch, memory, sx, sy, w32::SRCCOPY);
  } else if (Mode == kPlaceTile) {
    // Tiles at the right and bottom are cut to fit: a width of 100 with 40 pixel tiles gives 40,
    // 40 and 20. The checks for a positive size prevent an endless loop with a zero step.
    for (INT y = 0; bh > 0 && y < r.h; y += bh)
      for (INT x = 0; bw > 0 && x < r.w; x += bw) {
        const INT w = r.w - x < bw ? r.w - x : bw;
        const INT h = r.h - y < bh ? r.h - y : bh;
        w32::BitBlt(dc, r.x + x, r.y + y, w, h, memory, 0, 0, w32::SRCCOPY);
      }
  } else if (HorizontalTiles == 1.0f && VerticalTiles == 1.0f && HorizontalOffset == 0.0f &&
             VerticalOffset == 0.0f) {
    w32::SetStretchBltMode(dc, w32::HALFTONE);
    w32::StretchBlt(dc, r.x, r.y, r.w, r.h, memory, 0, 0, bw, bh, w32::SRCCOPY);
  }
  // Bitmap is deselected but not deleted; it serves the next paint.
  w32::SelectObject(memory, old);
  w32::DeleteDC(memory);
  w32::DeleteDC(dc);
}

}  // namespace vi_cnvso
