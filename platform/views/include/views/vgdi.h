// The graphics device interface under Win32's names, for the image code:
// information contexts on the display, the display's pixel format and
// device bitmaps made from packed device-independent bitmaps. A device
// bitmap holds an image of this layer (vgr::TImage), so whatever paints it
// paints the layer's images.
//
// Handles are values of w32's handle table, never pointers: a value that
// is unknown, already deleted or of another kind is refused (the call
// fails with ERROR_INVALID_HANDLE) and never dereferenced.
//
// The packed bitmap: a 40-byte BITMAPINFOHEADER, its colour table (2, 16
// or 256 RGBQUAD entries for 1, 4 and 8 bits per pixel; three 32-bit masks
// for 16 and 32 bits with BI_BITFIELDS) and rows padded to 4 bytes, bottom
// row first for a positive height. 16-bit pixels without masks are 5-5-5.
//
// A window context (GetDC) is a context on the area of a view whose peer
// window it was taken from, of the view's size at that moment; a blit into
// it paints into the view (its window's picture), under the views that
// lie in front of it (they are painted again over it), and the screen
// window shows it.
//
// Memory contexts hold one selected bitmap (a 1 x 1 black one at first)
// and a palette; BitBlt, StretchBlt and MaskBlt copy from a memory context
// into another or into the layer's current device (CreateCurrentDeviceDC):
// the window image being painted or the page of a print job. The display is
// true colour, so logical palettes are accepted and change no pixel.
//
// Monochrome bitmaps (CreateBitmap with one plane of one bit) hold black
// and white; a pixel drawn into one in another colour counts as white when
// its brightness is at least half. A blit from colour into monochrome
// makes the source context's background colour white and every other
// colour black; a blit from monochrome into colour makes white the
// destination's background colour and black its text colour.
//
// A context maps logical coordinates to device pixels: device = (logical -
// window origin) · viewport extent / window extent + viewport origin, with
// the extents used in MM_ANISOTROPIC and MM_ISOTROPIC (as given, not
// adjusted to square pixels) and 1 : 1 otherwise. The blits map their
// destination rectangle through the destination context and the source
// position through the source context. Drawing with vgr into a selected
// bitmap's image is in pixels and does not look at the mapping.
//
// Threads: any thread; the objects are shared through the handle table.
// Blits into the current device belong to the GUI thread, like every
// drawing of the layer. GetDC is called on the GUI thread (views live
// there); a blit into a window context from another thread copies the
// pixels at once and paints them when the GUI thread's loop next runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "views/vgr.h"
#include "w32/message.h"

namespace w32 {

struct HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
struct HBITMAP__ : HGDIOBJ__ {};
using HBITMAP = HBITMAP__*;
struct HDC__ {};
using HDC = HDC__*;

struct BITMAPINFOHEADER {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  std::uint8_t rgbBlue;
  std::uint8_t rgbGreen;
  std::uint8_t rgbRed;
  std::uint8_t rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// The 40-byte pixel format descriptor.
struct PIXELFORMATDESCRIPTOR {
  std::uint16_t nSize;
  std::uint16_t nVersion;
  std::uint32_t dwFlags;
  std::uint8_t iPixelType;
  std::uint8_t cColorBits;
  std::uint8_t cRedBits;
  std::uint8_t cRedShift;
  std::uint8_t cGreenBits;
  std::uint8_t cGreenShift;
  std::uint8_t cBlueBits;
  std::uint8_t cBlueShift;
  std::uint8_t cAlphaBits;
  std::uint8_t cAlphaShift;
  std::uint8_t cAccumBits;
  std::uint8_t cAccumRedBits;
  std::uint8_t cAccumGreenBits;
  std::uint8_t cAccumBlueBits;
  std::uint8_t cAccumAlphaBits;
  std::uint8_t cDepthBits;
  std::uint8_t cStencilBits;
  std::uint8_t cAuxBuffers;
  std::uint8_t iLayerType;
  std::uint8_t bReserved;
  std::uint32_t dwLayerMask;
  std::uint32_t dwVisibleMask;
  std::uint32_t dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

// Compression codes of the header.
inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint32_t BI_BITFIELDS = 3;
// GetDeviceCaps indexes.
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
// Logical pixels per inch of the display, horizontally and vertically
// (96 headless; the display's pixels are square).
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
// CreateDIBitmap: the bits are given; the colour table holds colours.
inline constexpr qk::DWORD CBM_INIT = 0x4;
inline constexpr qk::UINT DIB_RGB_COLORS = 0;
// Pixel format flags and type.
inline constexpr qk::DWORD PFD_DRAW_TO_WINDOW = 0x4;
inline constexpr qk::DWORD PFD_DRAW_TO_BITMAP = 0x8;
inline constexpr qk::DWORD PFD_SUPPORT_GDI = 0x10;
inline constexpr std::uint8_t PFD_TYPE_RGBA = 0;

// The display's depth: the layer's window images are 32-bit true colour
// (8 bits of red, green and blue), one plane.
inline constexpr int kDisplayBitsPerPixel = 32;

// An information context on a device: only "DISPLAY" (any case) is known;
// other devices give null with ERROR_INVALID_PARAMETER. The other
// arguments are not used.
HDC CreateICA(const char* driver, const char* device, const char* port, const void* devMode);
// BITSPIXEL, PLANES, LOGPIXELSX and LOGPIXELSY of the device; 0 for other indexes and for a bad
// handle.
int GetDeviceCaps(HDC dc, int index);
// The display has one pixel format (1). Fills up to bytes bytes of the
// descriptor of format 1 (when descriptor is not null) and gives the number
// of formats; 0 for a bad handle or another format number.
int DescribePixelFormat(HDC dc, int format, qk::UINT bytes, PIXELFORMATDESCRIPTOR* descriptor);
// A device bitmap of the header's size. With CBM_INIT the pixels come from
// bits, read by the header of info (its colour table or masks following
// it); otherwise the bitmap is black. Null for a bad handle
// (ERROR_INVALID_HANDLE) and for a header this layer cannot show (width
// or height 0 or above 65535, a bit count other than 1, 4, 8, 16, 24, 32,
// a compression other than BI_RGB and BI_BITFIELDS) with
// ERROR_INVALID_PARAMETER.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, qk::DWORD init, const void* bits,
                       const BITMAPINFO* info, qk::UINT usage);
// Deletes a bitmap or a palette; FALSE for a bad handle.
qk::BOOL DeleteObject(HGDIOBJ object);
// Deletes a context; FALSE for a bad handle.
qk::BOOL DeleteDC(HDC dc);

// --- Memory contexts and blits ------------------------------------------------------
// Mapping modes: MM_TEXT maps by the origins alone, the two others by the
// extents as well.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;
// Raster operation of the blits: the source is copied.
inline constexpr qk::DWORD SRCCOPY = 0x00CC0020;
// The one operation of MaskBlt: the source where the mask is white, the
// destination left where it is black.
inline constexpr qk::DWORD kMaskCopyRop = 0xAACC0020;

struct SIZE {
  qk::LONG cx;
  qk::LONG cy;
};

struct PALETTEENTRY {
  std::uint8_t peRed;
  std::uint8_t peGreen;
  std::uint8_t peBlue;
  std::uint8_t peFlags;
};
// A logical palette: version 0x300, the count, then the entries.
struct LOGPALETTE {
  std::uint16_t palVersion;
  std::uint16_t palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
inline constexpr std::uint16_t kPaletteVersion = 0x300;

// A memory context (the device argument is not used; null is allowed).
HDC CreateCompatibleDC(HDC dc);
// A context on the layer's current device as it is at each call that
// draws; mapping mode MM_TEXT.
HDC CreateCurrentDeviceDC();
// Selects a bitmap (memory contexts) or a palette into a context; gives
// the object it replaces, null for a bad handle or an object the context
// cannot take (a bitmap already selected elsewhere among them).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Selects a font into a context of any kind (the font is not copied: it
// must live while selected); gives the font it replaces, null for the
// default font and for a bad handle.
vgr::HFONT SelectObject(HDC dc, vgr::HFONT font);
// The font selected into a context (null: the default font or a bad handle).
vgr::HFONT GetCurrentFont(HDC dc);
// The mapping mode (0 for a bad handle); SetMapMode gives the previous one.
int GetMapMode(HDC dc);
int SetMapMode(HDC dc, int mode);
// A black device bitmap of w x h pixels in the display's format (the
// context is not used; null is allowed). Null with ERROR_INVALID_PARAMETER
// for a side of 0 or less or above 65535.
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
// A bitmap of w x h pixels from rows of planes x bitsPerPixel bits, each
// row padded to 16 bits, top row first (null bits: black). Only one plane
// of one bit is made (a monochrome bitmap, bit 1 white); null with
// ERROR_INVALID_PARAMETER otherwise or for a side of 0 or less or above
// 65535.
HBITMAP CreateBitmap(int w, int h, qk::UINT planes, qk::UINT bitsPerPixel, const void* bits);
// The picture of the bitmap selected into a memory context, to draw into
// with vgr::InitDeviceGC; null for a bad handle or another kind of
// context. Valid while the bitmap stays selected there.
vgr::TImage* GetSelectedBitmapImage(HDC dc);
// Stretch modes: COLORONCOLOR takes the nearest source pixel, HALFTONE
// averages the source pixels under each destination pixel (smooth
// reductions). A context starts with COLORONCOLOR; SetStretchBltMode gives
// the previous mode, 0 for a bad handle or an unknown mode.
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
// Copies w x h pixels from (sx, sy) of the source's selected bitmap to
// (x, y) of the destination; StretchBlt scales sw x sh to w x h by the
// destination's stretch mode. Only SRCCOPY. FALSE for a bad handle, a source without a
// bitmap, another operation, or a current device that is not open.
qk::BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, qk::DWORD rop);
qk::BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                    qk::DWORD rop);
// Copies as BitBlt where the monochrome mask (its pixel (mx, my) under the
// destination's (x, y)) is white and leaves the destination where it is
// black. Only kMaskCopyRop. Without a mask it is BitBlt with SRCCOPY.
// FALSE as BitBlt, and for a mask that is not a monochrome bitmap or does
// not cover the rectangle.
qk::BOOL MaskBlt(HDC dest, int x, int y, int w, int h, HDC source, int sx, int sy, HBITMAP mask, int mx, int my,
                 qk::DWORD rop);
// Background and text colours of a context (for the monochrome
// conversions of the blits); both start at white and black. The setters
// give the previous colour, CLR_INVALID for a bad handle.
inline constexpr vgr::TColor CLR_INVALID = 0xFFFFFFFF;
vgr::TColor SetBkColor(HDC dc, vgr::TColor color);
vgr::TColor GetBkColor(HDC dc);
vgr::TColor SetTextColor(HDC dc, vgr::TColor color);
vgr::TColor GetTextColor(HDC dc);
// The mapping of a context (see the opening comment); each setter gives
// the previous value when previous is not null; FALSE for a bad handle and
// for an extent of 0.
qk::BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
qk::BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
qk::BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
qk::BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
qk::BOOL GetWindowOrgEx(HDC dc, POINT* origin);
qk::BOOL GetWindowExtEx(HDC dc, SIZE* extent);
qk::BOOL GetViewportExtEx(HDC dc, SIZE* extent);
// Maps count points from logical to device coordinates in place.
qk::BOOL LPtoDP(HDC dc, POINT* points, int count);
// The batch of drawing calls a thread keeps before it is flushed: drawing
// here is never batched, so these only keep the limit (20 at first; 0
// sets the default) and answer.
qk::DWORD GdiGetBatchLimit();
qk::DWORD GdiSetBatchLimit(qk::DWORD limit);  // the previous limit
qk::BOOL GdiFlush();
// A logical palette; null for a null block, another version or no entries.
HGDIOBJ CreatePalette(const LOGPALETTE* palette);
// Selects a palette (the background flag is not used); gives the previous.
HGDIOBJ SelectPalette(HDC dc, HGDIOBJ palette, qk::BOOL background);
// The entries mapped into the system palette: none on a true-colour
// display (0; GDI_ERROR for a bad handle).
qk::UINT RealizePalette(HDC dc);
inline constexpr qk::UINT GDI_ERROR = 0xFFFFFFFF;
// The bitmap selected into a memory context (null when none or a bad handle).
HBITMAP GetSelectedBitmap(HDC dc);

// Whether a block of size bytes holds a packed bitmap this layer shows: a
// 40-byte header that CreateDIBitmap accepts, one plane, and the colour
// table and rows within the block.
bool PackedBitmapFits(const void* block, std::size_t size);
// A packed bitmap of a picture: 24 bits, bottom row first (empty for a null
// image).
std::vector<std::uint8_t> PackedBitmapOfImage(const vgr::TImage& image);

// --- Window contexts ------------------------------------------------------------------
// A context on the view whose peer window hwnd is (GUI thread); null with
// ERROR_INVALID_WINDOW_HANDLE for a window of no view. The context keeps
// the view's size of this moment.
HDC GetDC(HWND hwnd);
// Gives a window context back: 1, or 0 when dc is no context of hwnd.
int ReleaseDC(HWND hwnd, HDC dc);
// The window of a window context (null for another context).
HWND WindowFromDC(HDC dc);
// The pixel size of what a context draws on: a window context's view, a
// memory context's selected bitmap. FALSE for another context.
qk::BOOL GetDCExtent(HDC dc, std::int32_t& width, std::int32_t& height);
// Where a window context's view lies on a real display: the native window
// its top-level window shows in now (a window hidden and shown again shows
// in a new one) and the view's place in it as it was when the context was
// taken. FALSE headless, while the window is hidden and for another
// context. Any thread.
qk::BOOL GetWindowDCPlace(HDC dc, std::uintptr_t& nativeWindow, std::int32_t& x, std::int32_t& y);

// Reads rows of a device bitmap into a packed bitmap's rows. With bits
// null, fills the header of info (40 bytes, the bitmap's width and height,
// 32 bits, BI_RGB) and gives the number of rows. Otherwise rows start ..
// start + lines - 1 (counted from the bottom row, or from the top for a
// negative height) go into bits in the format of info's header (24 or 32
// bits, BI_RGB, rows padded to 4 bytes); gives the rows written, 0 for a bad
// handle or another format (ERROR_INVALID_PARAMETER). The context is not
// used.
int GetDIBits(HDC dc, HBITMAP bitmap, qk::UINT start, qk::UINT lines, void* bits, BITMAPINFO* info,
              qk::UINT usage);

// Called before a blit reads a memory context's bitmap and before GetDIBits
// reads one, so that a renderer drawing into that bitmap (the OpenGL
// contexts) brings its pixels up to date first. One hook; null removes it.
using BitmapReadHook = void (*)(HBITMAP bitmap);
void SetBitmapReadHook(BitmapReadHook hook);

// The image of a device bitmap (null for a bad handle); valid until the
// bitmap is deleted.
const vgr::TImage* GetBitmapImage(HBITMAP bitmap);
// Replaces the pixels of a device bitmap by an image of its size (kept in
// the bitmap's format): how the bits of a DIB section written by their
// owner reach the bitmap. FALSE for a bad handle or another size.
qk::BOOL SetBitmapPixels(HBITMAP bitmap, const vgr::TImage& image);
// The image of a packed bitmap as the device bitmaps show it (a null image
// for a header CreateDIBitmap refuses).
vgr::TImage ImageFromPackedBitmap(const BITMAPINFOHEADER* header, const void* colors, const void* bits);

// --- Metafiles --------------------------------------------------------------------------
// An enhanced metafile (EMF) is a sequence of records, each a 32-bit type,
// a 32-bit size in bytes (nSize) and its parameters; the first is the
// header (type 1, at least 80 bytes: bounds, frame, the signature " EMF",
// version, nBytes, nRecords, the 16-bit nHandles ...), the last the end
// record (type 14). A metafile handle holds a checked copy of the bytes:
// the header must be a header of at least 80 bytes with the signature and
// an nBytes that is a multiple of 4, covers the header and lies within the
// data; the data past nBytes are dropped. The records after the header are
// checked by the enumeration, one by one, as it reaches them.
//
// A Windows metafile (WMF) is a header of 9 16-bit words (type 1 or 2, the
// header size 9, version, size, objects, largest record, 0) and records of
// a 32-bit size in words, a 16-bit function and 16-bit parameters.
// SetWinMetaFileBits translates it into EMF records: the state records
// (mapping mode, window and viewport origins, extents and their scaling,
// text alignment and colours, saved contexts), the pens, brushes and fonts
// with their selection and deletion (objects take the lowest free index,
// as the format numbers them; palettes, pattern brushes and regions take
// an index and give no record), moves and lines, polylines, polygons and
// poly-polygons (as the 16-bit EMF records), rectangles, rounded
// rectangles, ellipses, arcs, chords, pies and both text outputs (as ANSI
// texts). Other WMF records give no EMF record. A record whose size or
// parameters leave the data ends the translation there, as the end record
// does; the metafile made holds what came before.
struct HENHMETAFILE__ {};
using HENHMETAFILE = HENHMETAFILE__*;

// One record as the enumeration hands it: aligned to 4 bytes, nSize bytes
// readable from iType on.
struct ENHMETARECORD {
  qk::DWORD iType;
  qk::DWORD nSize;
  qk::DWORD dParm[1];
};
// The handle table of an enumeration: this layer keeps no objects of a
// metafile, so its entries are null.
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
// Called once for each record in file order; 0 stops the enumeration.
using ENHMFENUMPROC = int (*)(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles,
                              qk::LPARAM data);

// Record types and sizes the layer itself looks at.
inline constexpr qk::DWORD EMR_HEADER = 1;
inline constexpr qk::DWORD EMR_EOF = 14;
inline constexpr qk::DWORD ENHMETA_SIGNATURE = 0x464D4520;
inline constexpr qk::DWORD kEmfHeaderMinSize = 80;
inline constexpr qk::DWORD kEmfRecordMinSize = 8;

// The metafile of a file (null for a missing or unreadable file and for
// data that are no enhanced metafile, ERROR_INVALID_DATA for the latter).
HENHMETAFILE GetEnhMetaFileA(const char* fileName);
// The metafile of size bytes of EMF data; null (ERROR_INVALID_DATA) when
// they are none.
HENHMETAFILE SetEnhMetaFileBits(qk::UINT size, const std::uint8_t* data);
// The metafile translated from size bytes of WMF data; the reference
// context and the picture description are not used. Null
// (ERROR_INVALID_DATA) for a header that is none.
HENHMETAFILE SetWinMetaFileBits(qk::UINT size, const std::uint8_t* data, HDC reference, const void* picture);
// Calls proc for every record from the header on, with the header's
// nHandles as handles and data passed through; dc and rect are not used.
// Stops at the end record (TRUE), at the end of nBytes (TRUE), when proc
// gives 0 (FALSE) and at the first record whose nSize is no multiple of
// 4, below 8 or reaches past nBytes (FALSE, ERROR_INVALID_DATA; proc does
// not see it). FALSE for a bad handle or a null proc.
qk::BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC proc, void* data, const RECT* rect);
// The metafile's bytes (size of them at most into data; data null: the
// size only); 0 for a bad handle.
qk::UINT GetEnhMetaFileBits(HENHMETAFILE metafile, qk::UINT size, std::uint8_t* data);
// FALSE for a bad handle.
qk::BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// Stock object numbers. The pens, brushes and the palette are no objects
// of this layer; the stock fonts are the layer's stock fonts.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;
// The stock font of a font number (the fixed ones: vgr::FixedFont, the
// others vgr::DefaultFont; never released); null for every other number.
vgr::HFONT GetStockObject(int number);

}  // namespace w32
