// The graphics device interface of the image code: information contexts on
// the display, its pixel format, device bitmaps made from packed bitmaps
// and monochrome ones, memory contexts with their mapping and their blits
// (masked ones too), window contexts on views, and logical palettes.
// Objects live in
// w32's handle table, so every handle is checked.
#include "views/vgdi.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <strings.h>

#include "gr_internal.h"
#include "view_internal.h"
#include "views/view.h"
#include "views/vshown.h"
#include "w32/errors.h"
#include "w32/handle.h"
#include "w32/window.h"

namespace w32 {

namespace {

// CreateICA compares this without regard to case, so "display" is accepted too.
constexpr char kDisplayDevice[] = "DISPLAY";
constexpr int kDisplayFormats = 1;
constexpr int kDisplayPlanes = 1;
// Showable and BlackImage hold sides to this limit. It also makes it safe to negate a height: the
// lowest one accepted is -65535, far from the lowest 32-bit value.
constexpr std::int32_t kMaxSide = 65535;
// The layout of 16-bit pixels that carry no masks of their own: five bits a channel, with the top
// bit unused.
constexpr std::uint32_t kMask555Red = 0x7C00, kMask555Green = 0x03E0, kMask555Blue = 0x001F;
constexpr std::uint32_t kMask888Red = 0xFF0000, kMask888Green = 0x00FF00, kMask888Blue = 0x0000FF;

class DeviceBitmap : public KernelObject {
 public:
  explicit DeviceBitmap(QImage img) : image(std::move(img)) {}
  QImage image;
  // At most one memory context holds a bitmap at a time. SelectObject and CreateCompatibleDC set
  // this flag, and it is cleared when another bitmap takes its place or the context ends.
  bool selected = false;  // in a memory context
  // The pixels are 32 bits wide even in a monochrome bitmap. This flag is what makes the blits
  // convert colours and what MaskBlt asks of a mask.
  bool monochrome = false;
};

class Palette : public KernelObject {
 public:
  // Only the number of entries is kept; CreatePalette does not read the colours.
  std::uint16_t entries = 0;
};

// Information contexts, memory contexts and contexts on the current device.
class DeviceContext : public KernelObject {
 public:
  // The kind decides where DrawPixels puts pixels: the selected bitmap, the current painter or a
  // view. An information context has no target, so drawing to it returns 0.
  enum Kind { kInformation, kMemory, kCurrentDevice, kWindow };
  explicit DeviceContext(Kind k = kInformation) : kind(k) {}
  // The bitmap can outlive the context, so its flag is cleared here; otherwise no other context
  // could select it again.
  ~DeviceContext() override {
    if (bitmap) bitmap->selected = false;
  }
  Kind kind;
  int bitsPerPixel = kDisplayBitsPerPixel;
  int mapMode = MM_TEXT;
  // The context owns this handle even while another bitmap is selected, and DeleteDC closes it.
  HANDLE stock = nullptr;                 // the 1 x 1 bitmap a memory context starts with
  // Kept beside the object because SelectObject returns the previous handle and Blit passes it to
  // the read hook.
  HANDLE bitmapHandle = nullptr;          // the selected bitmap
  // A shared reference, so the pixels stay valid while selected even if the bitmap's handle is
  // closed meanwhile.
  std::shared_ptr<DeviceBitmap> bitmap;
  // A bare handle with no reference to the palette; SelectPalette hands it back as the previous
  // one.
  HANDLE palette = nullptr;
  int stretchMode = COLORONCOLOR;
  vgr::HFONT font = nullptr;
  // A window context: the view (checked alive by its serial before use on
  // the GUI thread), its window and its size when taken.
  view::CView* view = nullptr;
  // Tells this view from a later one that happens to be created at the same address.
  std::uint64_t viewSerial = 0;
  HWND window = nullptr;
  // A snapshot from GetDC, which does not follow a later resize of the view.
  std::int32_t width = 0, height = 0;
  // On a real display: the top-level window's native window as it is when
  // a frame goes out (null headless; 0 while the window is withdrawn), and
  // the view's place in it.
  view::TNativeWindow native;
  std::int32_t nativeX = 0, nativeY = 0;
  // Used when a blit goes between monochrome and colour. ContextColor keeps only the low 24 bits
  // of either colour.
  vgr::TColor bkColor = 0xFFFFFF;
  vgr::TColor textColor = 0;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  // X and Y divide by the window extent, so it starts at 1 and Replace refuses a zero.
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};

  // In the other modes a logical unit is one pixel: the extents are ignored, but the origins still
  // count.
  bool Scaled() const { return mapMode == MM_ANISOTROPIC || mapMode == MM_ISOTROPIC; }
  // Logical to device, by axis.
  std::int64_t X(std::int64_t x) const {
    // With a window origin of 10, extents of 100 to 50 and a viewport origin of 5, x = 30 becomes
    // 20 * 50 / 100 + 5 = 15. The 64-bit product keeps large coordinates from overflowing, and the
    // division truncates toward zero.
    x -= windowOrg.x;
    return (Scaled() ? x * viewportExt.cx / windowExt.cx : x) + viewportOrg.x;
  }
  std::int64_t Y(std::int64_t y) const {
    y -= windowOrg.y;
    return (Scaled() ? y * viewportExt.cy / windowExt.cy : y) + viewportOrg.y;
  }
  // A logical rectangle in device pixels (a mirrored one turned right way).
  QRect Map(int x, int y, int w, int h) const {
    // Both edges are mapped, rather than one edge and a size, so neighbouring rectangles meet
    // without gaps or overlaps. The width may round to 0: with extents of 3 to 2, x = 0 and w = 1
    // give 0 to 0, while x = 1 and w = 1 give 0 to 1.
    std::int64_t x0 = X(x), x1 = X(std::int64_t(x) + w), y0 = Y(y), y1 = Y(std::int64_t(y) + h);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
  }
  bool Monochrome() const { return kind == kMemory && bitmap && bitmap->monochrome; }
};

std::atomic<BitmapReadHook> g_readHook{nullptr};

void BeforeRead(HANDLE bitmap) {
  // The hook is loaded once into a local, so a change from another thread cannot come between the
  // test and the call.
  if (BitmapReadHook hook = g_readHook.load()) hook(reinterpret_cast<HBITMAP>(bitmap));
}

// Paints a picture into a window context's view, at (x, y) of the view,
// then what lies over the view there again (view::PaintWhatLiesOver), and
// tells the top-flushed hook. GUI thread; nothing when the view has ended
// or lost that window.
void PaintIntoView(view::CView* v, std::uint64_t serial, HWND window, int x, int y, const QImage& picture) {
  // Alive must come first, since the other two tests read through the pointer. A queued paint may
  // arrive long after the context was taken, so all three are repeated for every paint.
  if (!view::Alive(v) || v->Serial() != serial || v->GetHWnd() != window) return;
  // Once InitGC has succeeded, DoneGC must follow, with or without a painter.
  if (!v->InitGC()) return;
  if (QPainter* p = vgr::CurrentPainter()) {
    // The painter is shared with other drawing, so its mode is put back afterwards. An opaque
    // picture replaces what is there; one with alpha is laid over it, which is how masked blits
    // leave pixels alone.
    const QPainter::CompositionMode mode = p->compositionMode();
    p->setCompositionMode(picture.hasAlphaChannel() ? QPainter::CompositionMode_SourceOver
                                                    : QPainter::CompositionMode_Source);
    p->drawImage(x, y, picture);
    p->setCompositionMode(mode);
  }
  v->DoneGC();
  // As the window's own painting: what lies over the view stays in front.
  view::PaintWhatLiesOver(v, view::TRect{x, y, picture.width(), picture.height()});
  // The hook is told only when the view still sits in a top window that has a widget.
  const view::TopWindow* top = view::TopOf(v);
  if (top != nullptr && top->widget != nullptr) view::TopPainted();
}

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;
constexpr qk::DWORD kDefaultBatchLimit = 20;
// Only stored and reported: no drawing here waits for it.
std::atomic<qk::DWORD> batchLimit{kDefaultBatchLimit};

// The black picture of a new bitmap; a null one, with the error set, for a
// side out of range or without memory.
QImage BlackImage(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return QImage();
  }
  QImage img(w, h, QImage::Format_RGB32);
  if (img.isNull()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return img;
  }
  img.fill(kBlack);
  return img;
}

// A pixel of a monochrome bitmap: white when at least half bright.
bool IsWhite(QRgb p) { return qGray(p) >= 128; }
// The result is opaque (alpha 255), so code that compares colours must strip the top byte first.
QRgb ToQRgb(vgr::TColor c) { return qRgb(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

std::shared_ptr<DeviceContext> Dc(HDC dc) {
  // The shared reference keeps the context alive for the length of a call, even if its handle is
  // closed on another thread. Callers must test for null, which also covers a handle to another
  // type of object.
  return ReferenceHandleAs<DeviceContext>(reinterpret_cast<HANDLE>(dc));
}

// A channel of a pixel by its mask, widened to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    // A zero mask has no set bit for the loop below to stop at. With bits left at 0, Of returns 0
    // for this channel.
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  // Widens so that a full field gives 255 and an empty one 0, which a plain shift to the left
  // would not: 31 << 3 is only 248.
  std::uint8_t Of(std::uint32_t v) const {
    if (!bits) return 0;
    const std::uint32_t f = (v & mask) >> shift;
    // A field of 8 bits or more keeps its top eight: 1023 in 10 bits becomes 255.
    if (bits >= 8) return static_cast<std::uint8_t>(f >> (bits - 8));
    // Repeat the field's top bits into the low bits.
    std::uint32_t out = 0;
    // For a 5-bit field of 16 two rounds give 10000 10000, or 528. The total is 10 bits, so the
    // shift by 2 below leaves 132.
    for (int have = 0; have < 8; have += bits) out = (out << bits) | f;
    const int total = ((8 + bits - 1) / bits) * bits;
    return static_cast<std::uint8_t>(out >> (total - 8));
  }
};

bool Showable(const BITMAPINFOHEADER* h) {
  // The height may be negative, which means that the rows run from the top down. The width may
  // not.
  if (!h || h->biWidth <= 0 || h->biWidth > kMaxSide || h->biHeight == 0 || h->biHeight < -kMaxSide ||
      h->biHeight > kMaxSide)
    return false;
  switch (h->biBitCount) {
    case 1: case 4: case 8: case 24:
      return h->biCompression == BI_RGB;
    case 16: case 32:
      // Only 16-bit and 32-bit pixels can bring their own channel masks.
      return h->biCompression == BI_RGB || h->biCompression == BI_BITFIELDS;
    default:
      return false;
  }
}

}  // namespace

QImage ImageFromPackedBitmap(const BITMAPINFOHEADER* h, const void* colors, const void* bits) {
  // A null image means a refused header or no memory; a good header without bits gives a black
  // picture instead.
  if (!Showable(h)) return QImage();
  const int w = h->biWidth;
  const bool bottomUp = h->biHeight > 0;
  const int rows = bottomUp ? h->biHeight : -h->biHeight;
  QImage img(w, rows, QImage::Format_RGB32);
  if (img.isNull()) return img;
  img.fill(0xFF000000u);
  if (!bits) return img;
  // Packed rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) >> 5 is 3 words,
  // so the row takes 12 bytes for 9 of data.
  const std::size_t stride = ((static_cast<std::size_t>(w) * h->biBitCount + 31) >> 5) << 2;
  const auto* table = static_cast<const RGBQUAD*>(colors);
  std::uint32_t masks[3] = {kMask555Red, kMask555Green, kMask555Blue};
  if (h->biBitCount == 32) {
    masks[0] = kMask888Red;
    masks[1] = kMask888Green;
    masks[2] = kMask888Blue;
  }
  // With BI_BITFIELDS three masks stand where the colour table would be. They are copied out with
  // memcpy because the block need not be aligned.
  if (h->biCompression == BI_BITFIELDS && colors) std::memcpy(masks, colors, sizeof masks);
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  // Without a table every index shows as black. With one, it must have an entry for each index the
  // bit count can express, since the index is not checked.
  auto entry = [&](unsigned i) -> QRgb {
    if (!table) return qRgb(0, 0, 0);
    return qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
  };
  for (int y = 0; y < rows; ++y) {
    const auto* src = static_cast<const std::uint8_t*>(bits) + stride * static_cast<std::size_t>(y);
    auto* dst = reinterpret_cast<QRgb*>(img.scanLine(bottomUp ? rows - 1 - y : y));
    for (int x = 0; x < w; ++x) {
      switch (h->biBitCount) {
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
        case 1: dst[x] = entry((src[x >> 3] >> (7 - (x & 7))) & 1); break;
        // Two pixels share a byte, the even one in the high half.
        case 4: dst[x] = entry((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)); break;
        case 8: dst[x] = entry(src[x]); break;
        case 16: {
          // Built from single bytes, low byte first, so neither the alignment of the source nor
          // the byte order of the machine matters.
          const std::uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
          dst[x] = qRgb(red.Of(v), green.Of(v), blue.Of(v));
          break;
        }
        // Stored as blue, green, red.
        case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
        default: {
          const std::uint8_t* p = src + 4 * x;
          // The last byte is widened to unsigned before the shift, since a shift by 24 could
          // otherwise reach the sign bit of an int.
          const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
          dst[x] = qRgb(red.Of(v), green.Of(v), blue.Of(v));
          break;
        }
      }
    }
  }
  return img;
}

// Tells whether a block holds all that ImageFromPackedBitmap would read from it when the table and
// the bits follow the header directly.
bool PackedBitmapFits(const void* block, std::size_t size) {
  if (!block || size < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h{};
  // Copied out because the block may lie at any address, aligned or not.
  std::memcpy(&h, block, sizeof h);
  // Only the plain header is taken; a longer variant has another biSize and is refused.
  if (h.biSize != sizeof h || h.biPlanes != 1 || !Showable(&h)) return false;
  const std::uint64_t rows = h.biHeight > 0 ? h.biHeight : -static_cast<std::int64_t>(h.biHeight);
  // In 64 bits, because the largest accepted picture needs about 17 billion bytes, more than 32
  // bits can count.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(h.biWidth) * h.biBitCount + 31) >> 5) << 2;
  std::uint64_t table = 0;
  // The full table is required, 256 entries for 8 bits, because a pixel may hold any index.
  if (h.biBitCount <= 8) table = (std::uint64_t{1} << h.biBitCount) * sizeof(RGBQUAD);
  else if (h.biCompression == BI_BITFIELDS) table = 3 * sizeof(std::uint32_t);
  // A 2 x 2 picture of 24 bits needs 40 bytes of header, no table and 2 rows of 8 bytes, so 56 in
  // all.
  return sizeof h + table + stride * rows <= size;
}

// Writes the plainest form that ImageFromPackedBitmap reads back: 24 bits, no table, rows from the
// bottom up. Alpha is dropped, and a null image gives an empty vector.
std::vector<std::uint8_t> PackedBitmapOfImage(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const int w = rgb.width(), rows = rgb.height();
  const std::size_t stride = ((static_cast<std::size_t>(w) * 24 + 31) >> 5) << 2;
  // Filled with zeros, so the padding at the end of each row has a fixed value.
  std::vector<std::uint8_t> out(sizeof(BITMAPINFOHEADER) + stride * rows, 0);
  const BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), w, rows, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(out.data(), &h, sizeof h);
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* src = rgb.constScanLine(rows - 1 - y);
    std::uint8_t* dst = out.data() + sizeof h + stride * y;
    for (int x = 0; x < w; ++x) {
      // Red and blue change places: the image has red first, the packed form blue.
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return out;
}

HDC CreateICA(const char* driver, const char*, const char*, const void*) {
  if (!driver || strcasecmp(driver, kDisplayDevice) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HDC>(AllocHandle(std::make_shared<DeviceContext>()));
}

int GetDeviceCaps(HDC dc, int index) {
  const auto c = Dc(dc);
  if (!c) return 0;
  if (index == BITSPIXEL) return c->bitsPerPixel;
  if (index == PLANES) return kDisplayPlanes;
  if (index == LOGPIXELSX || index == LOGPIXELSY) return vgr::GetResolution();
  // An index not handled above gives 0, the same as a bad context.
  return 0;
}

int DescribePixelFormat(HDC dc, int format, qk::UINT bytes, PIXELFORMATDESCRIPTOR* descriptor) {
  const auto c = Dc(dc);
  if (!c) return 0;
  // Formats are counted from 1, and there is just one.
  if (format != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (descriptor) {
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof d;
    d.nVersion = 1;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI;
    d.iPixelType = PFD_TYPE_RGBA;
    d.cColorBits = static_cast<std::uint8_t>(c->bitsPerPixel);
    d.cRedBits = d.cGreenBits = d.cBlueBits = 8;
    d.cRedShift = 16;
    d.cGreenShift = 8;
    d.cBlueShift = 0;
    // A shorter buffer gets only the first part, while nSize still tells the full size. The
    // descriptor may be null when only the number of formats is wanted.
    std::memcpy(descriptor, &d, bytes < sizeof d ? bytes : sizeof d);
  }
  return kDisplayFormats;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, qk::DWORD init, const void* bits,
                       const BITMAPINFO* info, qk::UINT) {
  if (!Dc(dc)) return nullptr;
  // Two headers play a part: header sets the size of the new bitmap, form tells how the given bits
  // are laid out.
  const BITMAPINFOHEADER* form = (init & CBM_INIT) && info ? &info->bmiHeader : header;
  if (!Showable(header) || !Showable(form)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QImage img;
  if (init & CBM_INIT) {
    // The colour table or the masks are taken from directly behind the header in info.
    img = ImageFromPackedBitmap(form, info ? reinterpret_cast<const std::uint8_t*>(info) + sizeof(BITMAPINFOHEADER)
                                           : nullptr,
                                bits);
    const int rows = header->biHeight > 0 ? header->biHeight : -header->biHeight;
    // When the two sizes differ the picture is cut or extended from its top left corner, not
    // scaled; the added area is black.
    if (!img.isNull() && (img.width() != header->biWidth || img.height() != rows))
      img = img.copy(0, 0, header->biWidth, rows);
  } else {
    img = QImage(header->biWidth, header->biHeight > 0 ? header->biHeight : -header->biHeight,
                 QImage::Format_RGB32);
    if (!img.isNull()) img.fill(0xFF000000u);
  }
  if (img.isNull()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<HBITMAP>(AllocHandle(std::make_shared<DeviceBitmap>(std::move(img))));
}

qk::BOOL DeleteObject(HGDIOBJ object) {
  const HANDLE h = reinterpret_cast<HANDLE>(object);
  // Contexts have their own ways out, DeleteDC and ReleaseDC, so a handle to anything but a bitmap
  // or a palette is left open.
  if (!ReferenceHandleAs<DeviceBitmap>(h) && !ReferenceHandleAs<Palette>(h)) return 0;
  return CloseHandle(h);
}

HDC CreateCompatibleDC(HDC) {
  auto c = std::make_shared<DeviceContext>(DeviceContext::kMemory);
  QImage one(1, 1, QImage::Format_RGB32);
  one.fill(0xFF000000u);
  auto stock = std::make_shared<DeviceBitmap>(std::move(one));
  // Marked as taken from the start, so no other context can select the stock bitmap.
  stock->selected = true;
  c->bitmap = stock;
  c->stock = c->bitmapHandle = AllocHandle(stock);
  return reinterpret_cast<HDC>(AllocHandle(std::move(c)));
}

HDC CreateCurrentDeviceDC() {
  return reinterpret_cast<HDC>(AllocHandle(std::make_shared<DeviceContext>(DeviceContext::kCurrentDevice)));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  const auto c = Dc(dc);
  const HANDLE h = reinterpret_cast<HANDLE>(object);
  if (!c) return nullptr;
  // Palettes work with any kind of context, so they are sorted out before the tests that apply to
  // bitmaps.
  if (ReferenceHandleAs<Palette>(h)) return SelectPalette(dc, object, 0);
  auto b = ReferenceHandleAs<DeviceBitmap>(h);
  // A bitmap held by another context is refused, but selecting the one already held here is
  // allowed.
  if (!b || c->kind != DeviceContext::kMemory || (b->selected && b != c->bitmap)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HANDLE previous = c->bitmapHandle;
  // Clear first, then set: when the same bitmap is selected again both lines touch one object, and
  // the other order would leave it marked free.
  if (c->bitmap) c->bitmap->selected = false;
  b->selected = true;
  c->bitmap = std::move(b);
  c->bitmapHandle = h;
  return reinterpret_cast<HGDIOBJ>(previous);
}

vgr::HFONT SelectObject(HDC dc, vgr::HFONT font) {
  const auto c = Dc(dc);
  if (!c) return nullptr;
  vgr::HFONT previous = c->font;
  // The context only notes the font. A null result can mean a bad context or that no font was
  // selected before.
  c->font = font;
  return previous;
}

vgr::HFONT GetCurrentFont(HDC dc) {
  const auto c = Dc(dc);
  return c ? c->font : nullptr;
}

HBITMAP GetSelectedBitmap(HDC dc) {
  const auto c = Dc(dc);
  return c && c->kind == DeviceContext::kMemory ? reinterpret_cast<HBITMAP>(c->bitmapHandle) : nullptr;
}

int GetMapMode(HDC dc) {
  const auto c = Dc(dc);
  return c ? c->mapMode : 0;
}

int SetMapMode(HDC dc, int mode) {
  const auto c = Dc(dc);
  if (!c) return 0;
  const int previous = c->mapMode;
  c->mapMode = mode;
  return previous;
}

namespace {

// The source's pixels of a part, in the destination's kind of pixels.
QImage SourcePixels(const DeviceContext& s, const DeviceContext& d, const QRect& part) {
  // A copy, so the recolouring below never touches the source bitmap. Where the part reaches past
  // the image, copy supplies zero pixels.
  QImage img = s.bitmap->image.copy(part).convertToFormat(QImage::Format_RGB32);
  const bool fromMono = s.bitmap->monochrome;
  const bool toMono = d.Monochrome();
  if (fromMono == toMono) return img;
  // The two directions take their colours from different contexts: toward monochrome the source's
  // background counts, toward colour the destination's background and text colours.
  const QRgb bk = ToQRgb(s.bkColor) & 0xFFFFFF;
  const QRgb white = ToQRgb(d.bkColor) | kBlack;
  const QRgb black = ToQRgb(d.textColor) | kBlack;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Only an exact match with the background turns white, so with a white background even a
      // very light grey becomes black.
      if (toMono) line[x] = (line[x] & 0xFFFFFF) == bk ? kWhite : kBlack;
      else line[x] = IsWhite(line[x]) ? white : black;
    }
  }
  return img;
}

// Orders a paint queued from another thread after the writes of its
// captures (DrawPixels).
std::mutex& QueuedPaintLock() {
  static std::mutex mu;
  return mu;
}

// Draws pixels (already at the target's size) into the destination; with
// a cover, only where the cover is opaque.
qk::BOOL DrawPixels(DeviceContext& d, const QRect& target, const QImage& pixels) {
  QPainter* p = nullptr;
  std::unique_ptr<QPainter> own;
  if (d.kind == DeviceContext::kMemory) {
    if (!d.bitmap) return 0;
    // A painter for this one call; it ends when own goes out of scope at the return.
    own = std::make_unique<QPainter>(&d.bitmap->image);
    p = own.get();
  } else if (d.kind == DeviceContext::kCurrentDevice) {
    p = vgr::CurrentPainter();
  } else if (d.kind == DeviceContext::kWindow) {
    // Into the view's picture: at once on the GUI thread, otherwise when
    // the GUI thread next runs its loop.
    if (view::IsGuiThread()) {
      // Only the position is passed on, since the pixels already have the target's size.
      PaintIntoView(d.view, d.viewSerial, d.window, target.x(), target.y(), pixels);
    } else if (QCoreApplication* app = QCoreApplication::instance()) {
      // Qt's queue orders the call after its captures are written, but
      // through a lock of its own that the race detector cannot see: the
      // call is queued under QueuedPaintLock, and the GUI thread takes
      // the same lock before it reads the captures.
      std::lock_guard<std::mutex> queued(QueuedPaintLock());
      // The call carries values and not the context, so the context may be released before it
      // runs. The serial and the window let PaintIntoView drop it if the view has gone by then.
      QMetaObject::invokeMethod(
          app,
          [v = d.view, serial = d.viewSerial, window = d.window, x = target.x(), y = target.y(), pixels] {
            { std::lock_guard<std::mutex> seen(QueuedPaintLock()); }
            PaintIntoView(v, serial, window, x, y, pixels);
          },
          Qt::QueuedConnection);
    }
    // For a window, 1 does not promise that pixels appeared: a queued paint is still to come, and
    // PaintIntoView reports nothing back.
    return 1;
  }
  if (!p) return 0;
  const QPainter::CompositionMode mode = p->compositionMode();
  p->setCompositionMode(pixels.hasAlphaChannel() ? QPainter::CompositionMode_SourceOver
                                                 : QPainter::CompositionMode_Source);
  // Scaling has been done by Blit, so nothing is smoothed here.
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->drawImage(target, pixels);
  p->setCompositionMode(mode);
  return 1;
}

// The blits' common path: the source part scaled to the target by the
// destination's stretch mode, then, with a mask, made transparent where
// the mask is black.
qk::BOOL Blit(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
              const DeviceBitmap* mask, int mx, int my) {
  const auto d = Dc(dest);
  const auto s = Dc(source);
  // Pixels can be read only from a memory context; a window or the current device serves only as a
  // destination.
  if (!d || !s || s->kind != DeviceContext::kMemory || !s->bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // An empty or negative size draws nothing and counts as success.
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return 1;
  // The hook runs after the checks but before any pixel is read, and it gets the handle of the
  // source bitmap.
  BeforeRead(s->bitmapHandle);
  // Each rectangle goes through the mapping of its own context, so a copy of equal logical sizes
  // may still need scaling.
  const QRect target = d->Map(x, y, w, h);
  const QRect part = s->Map(sx, sy, sw, sh);
  if (target.isEmpty() || part.isEmpty()) return 1;
  // Equal sizes mean no scaling, and two colour bitmaps mean no conversion. The part must lie
  // inside the image because its rows are read directly here, without the padding that copy gives
  // in SourcePixels.
  if (mask && part.size() == target.size() && !s->bitmap->monochrome && !d->Monochrome() &&
      s->bitmap->image.rect().contains(part)) {
    // The common masked copy in one pass: the source's pixels, opaque where
    // the mask is white and clear elsewhere.
    QImage cover(target.size(), QImage::Format_ARGB32_Premultiplied);
    if (cover.isNull()) return 0;
    const QImage& from = s->bitmap->image;
    const int w = cover.width(), h = cover.height();
    for (int j = 0; j < h; ++j) {
      const auto* src = reinterpret_cast<const QRgb*>(from.constScanLine(part.y() + j)) + part.x();
      const auto* m = reinterpret_cast<const QRgb*>(mask->image.constScanLine(my + j)) + mx;
      auto* out = reinterpret_cast<QRgb*>(cover.scanLine(j));
      for (int i = 0; i < w; ++i) out[i] = IsWhite(m[i]) ? (src[i] | kBlack) : 0;
    }
    return DrawPixels(*d, target, cover);
  }
  // Colours are converted before scaling, so the comparison with the background sees the source's
  // own pixels and not averaged ones.
  QImage pixels = SourcePixels(*s, *d, part);
  if (pixels.size() != target.size()) {
    // A halftone reduction averages the source pixels under each target
    // pixel; the other mode takes the nearest one.
    const bool smooth = d->stretchMode == HALFTONE;
    pixels = pixels.scaled(target.size(), Qt::IgnoreAspectRatio,
                           smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
  }
  // Applied after scaling, because the mask is counted in the target's pixels.
  if (mask) {
    // RGB32 has no alpha to clear. The new format also makes DrawPixels lay the picture over the
    // target instead of replacing it.
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    const int w = pixels.width(), h = pixels.height();
    for (int j = 0; j < h; ++j) {
      auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(j));
      const auto* m = reinterpret_cast<const QRgb*>(mask->image.constScanLine(my + j)) + mx;
      for (int i = 0; i < w; ++i)
        if (!IsWhite(m[i])) line[i] = 0;
    }
  }
  return DrawPixels(*d, target, pixels);
}

}  // namespace

qk::BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                    qk::DWORD rop) {
  if (rop != SRCCOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Blit(dest, x, y, w, h, source, sx, sy, sw, sh, nullptr, 0, 0);
}

qk::BOOL MaskBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, HBITMAP mask, int mx, int my,
                 qk::DWORD rop) {
  // Without a mask this is a plain copy at the same logical size.
  if (!mask) return StretchBlt(dest, x, y, w, h, source, sx, sy, w, h, SRCCOPY);
  const auto m = ReferenceHandleAs<DeviceBitmap>(reinterpret_cast<HANDLE>(static_cast<HGDIOBJ>(mask)));
  const auto d = Dc(dest);
  // The mask offsets are in the mask's own pixels and pass through no mapping, so they must not be
  // negative.
  if (rop != kMaskCopyRop || !m || !m->monochrome || !d || mx < 0 || my < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The mask lies under the destination's device pixels.
  const QRect target = d->Map(x, y, w, h);
  // Blit reads the mask's rows without a check of its own, so this test keeps it inside. A mask 32
  // wide with a target of 20 allows mx up to 12. The sums are in 64 bits so that a large offset
  // cannot wrap.
  if (std::int64_t(mx) + target.width() > m->image.width() || std::int64_t(my) + target.height() > m->image.height()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Blit(dest, x, y, w, h, source, sx, sy, w, h, m.get(), mx, my);
}

HBITMAP CreateBitmap(int w, int h, qk::UINT planes, qk::UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || bitsPerPixel != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QImage img = BlackImage(w, h);
  if (img.isNull()) return nullptr;
  if (bits) {
    // Rows here are padded to 2 bytes, not to 4 as in a packed bitmap: a width of 17 takes 4
    // bytes, a width of 9 takes 2. They run from the top down.
    const std::size_t stride = ((std::size_t(w) + 15) / 16) * 2;
    for (int y = 0; y < h; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(bits) + stride * std::size_t(y);
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      // A set bit is white, the leftmost pixel being the highest bit of its byte.
      for (int x = 0; x < w; ++x) line[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? kWhite : kBlack;
    }
  }
  auto b = std::make_shared<DeviceBitmap>(std::move(img));
  b->monochrome = true;
  return reinterpret_cast<HBITMAP>(AllocHandle(std::move(b)));
}

namespace {

// Sets one of a context's colours (with a colour) and gives the one before.
vgr::TColor ContextColor(HDC dc, vgr::TColor DeviceContext::*field, const vgr::TColor* color) {
  const auto c = Dc(dc);
  if (!c) return CLR_INVALID;
  // Read before the store, so the setters return the old colour. The getters pass no colour and
  // change nothing.
  const vgr::TColor previous = (*c).*field;
  if (color) (*c).*field = *color & 0xFFFFFF;
  return previous;
}

}  // namespace

vgr::TColor SetBkColor(HDC dc, vgr::TColor color) { return ContextColor(dc, &DeviceContext::bkColor, &color); }
vgr::TColor GetBkColor(HDC dc) { return ContextColor(dc, &DeviceContext::bkColor, nullptr); }
vgr::TColor SetTextColor(HDC dc, vgr::TColor color) { return ContextColor(dc, &DeviceContext::textColor, &color); }
vgr::TColor GetTextColor(HDC dc) { return ContextColor(dc, &DeviceContext::textColor, nullptr); }

namespace {

template <class T>
qk::BOOL Replace(HDC dc, T DeviceContext::*field, T value, T* previous, bool extent) {
  const auto c = Dc(dc);
  if (!c) return 0;
  // The test is compiled only for SIZE, since a POINT has no cx or cy.
  if constexpr (std::is_same_v<T, SIZE>) {
    // A zero window extent would make X and Y divide by zero. On refusal neither the context nor
    // previous is changed.
    if (extent && (value.cx == 0 || value.cy == 0)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  if (previous) *previous = (*c).*field;
  (*c).*field = value;
  return 1;
}

}  // namespace

qk::BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return Replace(dc, &DeviceContext::windowOrg, POINT{x, y}, previous, false);
}
qk::BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  return Replace(dc, &DeviceContext::viewportOrg, POINT{x, y}, previous, false);
}
qk::BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  return Replace(dc, &DeviceContext::windowExt, SIZE{x, y}, previous, true);
}
qk::BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
  return Replace(dc, &DeviceContext::viewportExt, SIZE{x, y}, previous, true);
}

qk::BOOL GetWindowOrgEx(HDC dc, POINT* origin) {
  const auto c = Dc(dc);
  if (!c || !origin) return 0;
  *origin = c->windowOrg;
  return 1;
}

qk::BOOL GetWindowExtEx(HDC dc, SIZE* extent) {
  const auto c = Dc(dc);
  if (!c || !extent) return 0;
  *extent = c->windowExt;
  return 1;
}

qk::BOOL GetViewportExtEx(HDC dc, SIZE* extent) {
  const auto c = Dc(dc);
  if (!c || !extent) return 0;
  *extent = c->viewportExt;
  return 1;
}

qk::BOOL LPtoDP(HDC dc, POINT* points, int count) {
  const auto c = Dc(dc);
  if (!c || (count > 0 && !points)) return 0;
  // Converts in place with the same mapping as the blits. A count of 0 or less succeeds without
  // touching the points, which may then be null.
  for (int i = 0; i < count; ++i) {
    points[i].x = qk::LONG(c->X(points[i].x));
    points[i].y = qk::LONG(c->Y(points[i].y));
  }
  return 1;
}

qk::DWORD GdiGetBatchLimit() { return batchLimit; }

qk::DWORD GdiSetBatchLimit(qk::DWORD limit) {
  const qk::DWORD previous = batchLimit;
  // A limit of 0 brings back the default of 20.
  batchLimit = limit ? limit : kDefaultBatchLimit;
  return previous;
}

// Nothing is batched here, so there is nothing to flush. It does not wait for paints that
// DrawPixels queued for the GUI thread.
qk::BOOL GdiFlush() { return 1; }

HBITMAP CreateCompatibleBitmap(HDC, int w, int h) {
  // The context is not consulted: the result is a colour bitmap, black at first.
  QImage img = BlackImage(w, h);
  if (img.isNull()) return nullptr;
  return reinterpret_cast<HBITMAP>(AllocHandle(std::make_shared<DeviceBitmap>(std::move(img))));
}

vgr::TImage* GetSelectedBitmapImage(HDC dc) {
  const auto c = Dc(dc);
  if (!c || c->kind != DeviceContext::kMemory || !c->bitmap) return nullptr;
  // The object stays alive in the table while it is selected.
  return &c->bitmap->image;
}

int SetStretchBltMode(HDC dc, int mode) {
  const auto c = Dc(dc);
  // A result of 0 means failure, for a bad context as well as for an unknown mode.
  if (!c || (mode != COLORONCOLOR && mode != HALFTONE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int previous = c->stretchMode;
  c->stretchMode = mode;
  return previous;
}

int GetStretchBltMode(HDC dc) {
  const auto c = Dc(dc);
  return c ? c->stretchMode : 0;
}

qk::BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, qk::DWORD rop) {
  return StretchBlt(dest, x, y, w, h, source, sx, sy, w, h, rop);
}

HGDIOBJ CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != kPaletteVersion || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Palette>();
  p->entries = palette->palNumEntries;
  return reinterpret_cast<HGDIOBJ>(AllocHandle(std::move(p)));
}

HGDIOBJ SelectPalette(HDC dc, HGDIOBJ palette, qk::BOOL) {
  const auto c = Dc(dc);
  const HANDLE h = reinterpret_cast<HANDLE>(palette);
  // Null is returned on failure and also when no palette was selected before, so the first
  // successful selection looks the same as a failed one.
  if (!c || !ReferenceHandleAs<Palette>(h)) return nullptr;
  const HANDLE previous = c->palette;
  c->palette = h;
  return reinterpret_cast<HGDIOBJ>(previous);
}

// No entries are ever remapped, so a good context gives 0.
qk::UINT RealizePalette(HDC dc) { return Dc(dc) ? 0 : GDI_ERROR; }

qk::BOOL DeleteDC(HDC dc) {
  const HANDLE h = reinterpret_cast<HANDLE>(dc);
  const auto c = Dc(dc);
  if (!c) return 0;
  // The local reference c keeps the context readable while the handles are closed. A bitmap the
  // caller selected keeps its own handle, and becomes free for other contexts when this one is
  // destroyed.
  if (c->stock) CloseHandle(c->stock);
  return CloseHandle(h);
}

HDC GetDC(HWND hwnd) {
  // The thread is tested first, so the window's user data is read and followed only on the GUI
  // thread.
  auto* handler = view::IsGuiThread() && IsWindow(hwnd)
                      ? reinterpret_cast<view::CEventHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))
                      : nullptr;
  // Gives null both for no handler and for a handler that is not a view.
  auto* v = dynamic_cast<view::CView*>(handler);
  if (v == nullptr || v->GetHWnd() != hwnd) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto c = std::make_shared<DeviceContext>(DeviceContext::kWindow);
  c->view = v;
  c->viewSerial = v->Serial();
  c->window = hwnd;
  c->width = v->Rect.w;
  c->height = v->Rect.h;
  view::TopWindow* top = view::TopOf(v);
  // PosInTop comes last because it fills in the place within the top window. The native window is
  // taken only when that succeeded, so GetWindowDCPlace never reports one without the other.
  if (!view::IsHeadless() && top && top->widget && v->PosInTop(c->nativeX, c->nativeY))
    c->native = top->widget->Native();
  return reinterpret_cast<HDC>(AllocHandle(std::move(c)));
}

int ReleaseDC(HWND hwnd, HDC dc) {
  const auto c = Dc(dc);
  // The window must be the one the context was taken for; otherwise the context stays open.
  if (!c || c->kind != DeviceContext::kWindow || c->window != hwnd) return 0;
  return CloseHandle(reinterpret_cast<HANDLE>(dc)) ? 1 : 0;
}

HWND WindowFromDC(HDC dc) {
  const auto c = Dc(dc);
  return c && c->kind == DeviceContext::kWindow ? c->window : nullptr;
}

qk::BOOL GetDCExtent(HDC dc, std::int32_t& width, std::int32_t& height) {
  const auto c = Dc(dc);
  if (c && c->kind == DeviceContext::kWindow) {
    // A window's size is the one from GetDC, a memory context's that of the bitmap selected now.
    // On failure the two outputs are left as they were.
    width = c->width;
    height = c->height;
    return 1;
  }
  if (c && c->kind == DeviceContext::kMemory && c->bitmap) {
    width = c->bitmap->image.width();
    height = c->bitmap->image.height();
    return 1;
  }
  return 0;
}

qk::BOOL GetWindowDCPlace(HDC dc, std::uintptr_t& nativeWindow, std::int32_t& x, std::int32_t& y) {
  const auto c = Dc(dc);
  // Loaded once, because the value can turn to 0 at any time when the window is withdrawn: the
  // value tested must be the value returned.
  const std::uintptr_t now = c && c->kind == DeviceContext::kWindow && c->native ? c->native->load() : 0;
  if (now == 0) return 0;
  nativeWindow = now;
  x = c->nativeX;
  y = c->nativeY;
  return 1;
}

int GetDIBits(HDC, HBITMAP bitmap, qk::UINT start, qk::UINT lines, void* bits, BITMAPINFO* info, qk::UINT) {
  const HANDLE handle = reinterpret_cast<HANDLE>(bitmap);
  const auto b = ReferenceHandleAs<DeviceBitmap>(handle);
  if (!b || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = info->bmiHeader;
  // Without a buffer this is a question about the format. The header is overwritten, and the
  // caller can use it as it stands for the second call that fetches the rows.
  if (bits == nullptr) {
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = b->image.width();
    h.biHeight = b->image.height();
    h.biPlanes = 1;
    h.biBitCount = kDisplayBitsPerPixel;
    h.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding: 10 x 5 gives 200 bytes.
    h.biSizeImage = static_cast<std::uint32_t>(h.biWidth) * 4u * static_cast<std::uint32_t>(h.biHeight);
    return b->image.height();
  }
  const std::int32_t rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Rows are neither scaled nor cut here, so the header must repeat the bitmap's exact size. A
  // negative height only asks for rows from the top down.
  if (h.biWidth != b->image.width() || rows != b->image.height() || h.biCompression != BI_RGB ||
      (h.biBitCount != 24 && h.biBitCount != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BeforeRead(handle);
  const QImage image = b->image.convertToFormat(QImage::Format_RGB32);
  const std::size_t bytesPerPixel = h.biBitCount / 8u;
  // Padded to 4 bytes: 5 pixels of 24 bits are 15 bytes, and 18 & ~3 gives 16.
  const std::size_t stride = (static_cast<std::size_t>(h.biWidth) * bytesPerPixel + 3) & ~std::size_t{3};
  auto* out = static_cast<std::uint8_t*>(bits);
  int written = 0;
  for (qk::UINT i = 0; i < lines && start + i < static_cast<qk::UINT>(rows); ++i, ++written) {
    const int line = static_cast<int>(start + i);  // counted in the order of the rows in bits
    const int y = h.biHeight < 0 ? line : rows - 1 - line;
    const auto* from = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    // The first row asked for goes to the beginning of bits, whatever start is.
    std::uint8_t* to = out + static_cast<std::size_t>(i) * stride;
    for (int x = 0; x < h.biWidth; ++x, to += bytesPerPixel) {
      to[0] = static_cast<std::uint8_t>(qBlue(from[x]));
      to[1] = static_cast<std::uint8_t>(qGreen(from[x]));
      to[2] = static_cast<std::uint8_t>(qRed(from[x]));
      if (bytesPerPixel == 4) to[3] = 0;
    }
  }
  return written;
}

// A null hook turns the notice off, since BeforeRead tests for it.
void SetBitmapReadHook(BitmapReadHook hook) { g_readHook.store(hook); }

const vgr::TImage* GetBitmapImage(HBITMAP bitmap) {
  const auto b = ReferenceHandleAs<DeviceBitmap>(reinterpret_cast<HANDLE>(static_cast<HGDIOBJ>(bitmap)));
  // The object stays alive in the table until DeleteObject.
  return b ? &b->image : nullptr;
}

qk::BOOL SetBitmapPixels(HBITMAP bitmap, const vgr::TImage& image) {
  const auto b = ReferenceHandleAs<DeviceBitmap>(reinterpret_cast<HANDLE>(static_cast<HGDIOBJ>(bitmap)));
  // The size of a bitmap never changes, so contexts that hold it and masks made from it keep their
  // dimensions.
  if (!b || b->image.size() != image.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  // The bitmap keeps its own format, because the blits read its rows directly as 32-bit pixels. A
  // monochrome bitmap keeps its flag too, and IsWhite sorts whatever greys it is given.
  b->image = image.format() == b->image.format() ? image : image.convertToFormat(b->image.format());
  return qk::TRUE_;
}

}  // namespace w32
