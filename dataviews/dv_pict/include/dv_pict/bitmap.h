// The image form of the image library and the functions every reader,
// writer and view use on it.
//
// A packed bitmap is one heap block from rtbase::StorageAllocate: a 40-byte
// BITMAPINFOHEADER, its colour table, then the pixel rows. The table is
// always full for its depth (biClrUsed is never read): 1 bit 2 entries,
// 4 bits 16, 8 bits 256 (4 bytes each: blue, green, red, 0); 16 and 32
// bits with biCompression BI_BITFIELDS three 32-bit masks; nothing
// otherwise. Rows are stored bottom-up, each padded to a multiple of 4
// bytes; within a byte the leftmost pixel has the highest bits.
//
// Records: a reader returns a TOBitmap (its first image a TBmpRec, further
// frames in a list); the view keeps its screen copy in a TBitmap. These
// records live in memory only. A record owns its bitmaps and frame records
// (ClearBMPRec, DoneBMPList release them); a function that returns a new
// bitmap gives it to the caller, who frees it with rtbase::StorageFree.
//
// Outside input: a packed bitmap made from a file, the clipboard or a peer
// holds at most kMaxPixelBytes of pixel data; AllocPackedBitmap refuses
// larger ones before allocating, and readers then answer their
// "Neplatný formát obrázku." (dv_pict_::_NotValidImage).
//
// Threads: plain functions on the caller's data; the device functions
// (GetScreenBPP, GetGreenBits, the band caches) and the progress bar they
// advance belong to the GUI thread. Allocation failure ends the process
// (rtbase); nothing here reports it.
#pragma once

#include <cstdint>

#include "views/vgdi.h"
#include "views/vstream.h"

namespace img_dlg {

using TPackedBitmap = w32::BITMAPINFOHEADER;

// Size of the header, and of one colour table entry.
inline constexpr std::uint32_t kHeaderSize = 40;
inline constexpr std::uint32_t kEntrySize = 4;
// Size of the three bit-field masks.
inline constexpr std::uint32_t kMaskTableSize = 12;
// The most pixel data a packed bitmap from outside input may hold.
inline constexpr std::uint64_t kMaxPixelBytes = 256ull << 20;
// Transparent index of a record without one.
inline constexpr std::int32_t kNoTransparentIndex = -1;

// --- Records -----------------------------------------------------------------
inline constexpr int kBandCount = 16;

// One band of the device bitmaps of an image.
struct TBand {
  std::int32_t y = 0;       // rows of the image above the band
  std::int32_t height = 0;  // rows
  w32::HBITMAP bitmap = nullptr;
};
struct TABMPHandle {
  TBand bands[kBandCount];
};

// One image or frame. Standing alone it copies as a whole record: the
// record's 433 bytes mean all of it.
struct TBmpRec {
  std::int32_t left = 0;   // place inside the logical screen (GIF frames)
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t delay = 0;  // hundredths of a second
  std::uint8_t flags = 0;   // GIF graphic-control flags; disposal = flags >> 2
  TABMPHandle bands;
  TABMPHandle maskBands;
  TPackedBitmap* mask = nullptr;    // 1 bit, set bits transparent
  TPackedBitmap* bitmap = nullptr;  // null once its device bitmaps exist
  void* logPalette = nullptr;       // logical palette block (storage)
  w32::HGDIOBJ palette = nullptr;   // palette handle
  std::int32_t transparentIndex = kNoTransparentIndex;
  std::uint32_t transparentColour = 0;
  TBmpRec* next = nullptr;
};

// An image as a reader returns it (a record of 457 bytes: all of it).
struct TOBitmap {
  std::uint32_t count = 1;         // images: 1, and one more a further frame
  std::uint32_t bitsPerPixel = 0;  // of the source file
  TBmpRec first;
  TBmpRec* frames = nullptr;       // further frames in file order
  std::uint32_t dataSize = 0;      // packed size where a producer records it
  std::uint32_t fileSize = 0;      // the source stream's size
  std::uint32_t compression = 0;   // the source format's compression code
};

// The display record of an image view (465 bytes).
struct TBitmap {
  std::uint32_t displayBitsPerPixel = 0;
  TBmpRec first;  // its bitmap is the screen copy
  std::uint32_t unused = 0;
  TBmpRec* frames = nullptr;  // head of the display frame list
  std::uint32_t spare[2] = {};
};

// --- Geometry (a null bitmap gives 0 or null) ---------------------------------
std::uint32_t CalcBPL(std::uint32_t width, std::uint32_t bits);    // padded to 4
std::uint32_t CalcBPL16(std::uint32_t width, std::uint32_t bits);  // padded to 2
std::uint32_t CalcDataSize(std::uint32_t width, std::uint32_t height, std::uint32_t bits);
std::uint32_t GetBPP(const TPackedBitmap* bitmap);
std::uint32_t GetWidth(const TPackedBitmap* bitmap);
std::uint32_t GetDepth(const TPackedBitmap* bitmap);  // the height
std::uint32_t GetBPL(const TPackedBitmap* bitmap);
std::uint32_t GetBPL16(const TPackedBitmap* bitmap);
std::uint32_t GetDataSize(const TPackedBitmap* bitmap);
std::uint32_t GetColorSize(const TPackedBitmap* bitmap);
std::uint32_t GetBitmapSize(const TPackedBitmap* bitmap);
// The colour table (or the masks); null when the bitmap has none.
std::uint8_t* GetColorAddr(const TPackedBitmap* bitmap);
std::uint8_t* GetBitmapAddr(const TPackedBitmap* bitmap);
TPackedBitmap* CopyBitmap(const TPackedBitmap* bitmap);

// The size of the colour table of a depth and compression by the rule above.
std::uint32_t ColorTableSize(std::uint32_t bits, std::uint32_t compression);
// The pixel bytes of a bitmap of that size, computed in 64 bits.
std::uint64_t PixelBytes(std::uint32_t width, std::uint32_t height, std::uint32_t bits);
// A new packed bitmap for outside input: the header filled as the readers
// fill it (size 40, 1 plane, the compression given, the rest 0), table and
// pixels zero. Null, with nothing allocated, when the width or height is 0,
// the bit count is not 1, 4, 8, 16, 24 or 32, or the pixel data would
// exceed kMaxPixelBytes.
TPackedBitmap* AllocPackedBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                 std::uint32_t compression = w32::BI_RGB);

// --- Scale matrices -----------------------------------------------------------
// 3 x 3 signed integers, row by row; factors with 10 fraction bits.
struct TScale {
  std::int32_t m[3][3];
};
inline constexpr std::int32_t kScaleOne = 1024;
inline constexpr int kScaleShift = 10;
void MakeScale(TScale& matrix);                           // identity (1, not 1024)
void MakeTrans(TScale& a, TScale b);                      // a := a x b
void ChangeScale(TScale& a, float sx, float sy);          // a := a x diag(sx·1024, sy·1024, 1)

// --- Transforms ---------------------------------------------------------------
// Nearest-neighbour resize to a new size (1, 4, 8, 16, 24 and 32 bits);
// null for a null source or a new size of 0.
TPackedBitmap* ZoomBitmap(const TPackedBitmap* bitmap, std::uint32_t width, std::uint32_t height);
// A 1-bit mask whose set bits mark the pixels of the colour index (4- and
// 8-bit sources; other depths give an empty mask).
TPackedBitmap* MakeMask(const TPackedBitmap* bitmap, std::uint32_t index);
// Paints the pixels of the image whose mask bit is set in the colour index
// (4- and 8-bit images; the mask must have the image's size).
void ChangeColor(const TPackedBitmap* mask, TPackedBitmap* image, std::uint32_t index);
std::uint8_t ROR8(std::uint8_t b);
void ChangeRB(std::uint8_t* pixels, std::uint32_t count);
void ChangeRB32(std::uint8_t* pixels, std::uint32_t count, double gamma);

// --- Run-length code ----------------------------------------------------------
// Code bytes above kRLEscape are runs of (byte - 192) copies of the next
// byte; kRLEscape takes the next byte once; anything below is itself.
inline constexpr std::uint8_t kRLEscape = 192;
inline constexpr std::uint32_t kRLMaxRun = 63;
inline constexpr std::uint32_t kRLBufferSize = 10240;
// Rows from firstRow downwards in memory by stride; count bytes a row.
bool WrRLcode(vstream::CStream* stream, const std::uint8_t* firstRow, std::uint32_t rows, std::uint32_t stride,
              std::uint32_t count);
// Three planes (red, green, blue) of lineLength bytes a row, from 16-bit
// (5-5-5 without masks, by the masks with BI_BITFIELDS: pass them), 24-bit
// or 32-bit pixels (blue, green, red and a spare byte; by the masks with
// BI_BITFIELDS).
bool WrRLcode3(vstream::CStream* stream, const std::uint8_t* firstRow, std::uint32_t lineLength,
               std::uint32_t rows, std::uint32_t bits, std::uint32_t stride, const std::uint32_t* masks = nullptr);
std::uint32_t SizeRLcode(const std::uint8_t* firstRow, std::uint32_t rows, std::uint32_t stride,
                         std::uint32_t count);
// Decodes into rows of count bytes from firstRow downwards by stride; a
// run is clipped at the end of the last row, and decoding stops there or at
// the end of the data. Of several rows each takes at most stride bytes.
// The caller's rows must exist.
void RdRLcode(vstream::CStream* stream, std::uint8_t* firstRow, std::uint32_t rows, std::uint32_t count,
              std::uint32_t stride);

// --- Display ------------------------------------------------------------------
// Bits per pixel times planes of the display.
std::uint32_t GetScreenBPP();
// Green bits of the display's pixel format 1 (6 when it cannot be told).
std::uint32_t GetGreenBits();

// --- Records and their device bitmaps -------------------------------------------
void ClearBMPHandle(TABMPHandle& cache);
void DoneBMPHandle(TABMPHandle& cache);
void ClearBMPRec(TBmpRec* rec);
void DoneBMPHandleList(TBmpRec* rec);
void DoneBMPList(TBmpRec* rec);
// A new reader result: count 1, transparent index -1, the rest 0 (storage).
TOBitmap* InitBitmap();
// Releases a reader result: its first image, its frames, the record.
void DoneBitmap(TOBitmap*& bitmap);

// Run-once initialiser of the module.
void Init_();

}  // namespace img_dlg
