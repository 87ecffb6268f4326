// The process-wide list of read images, the standard colour, grey and
// intensity tables, and the buffered byte and bit reader of the decoders.
//
// Ownership: the image list owns its elements and their read images
// (TOBitmap, see bitmap.h); an element is shared by use count and released
// when the count reaches 0. CDataBuffer reads from a stream it does not own.
// Threads: the image list is used on the GUI thread only (not guarded); a
// CDataBuffer belongs to the one decoder that uses it.
#pragma once

#include <array>
#include <cstdint>

#include "dv_pict/bitmap.h"
#include "views/vdata.h"
#include "views/vpalette.h"
#include "views/vstream.h"

namespace img_dlg {

// --- Image list -------------------------------------------------------------------
inline constexpr std::uint32_t kFileNameHigh = 259;

struct TImageElem {
  vdata::TStr3_ dataId = vdata::NilId;
  char fileName[kFileNameHigh + 1] = {};  // upper case
  std::uint32_t useCount = 0;
  TOBitmap* bitmap = nullptr;  // null until read
  TImageElem* next = nullptr;
};

class CImageList {
 public:
  TImageElem* head = nullptr;
  TImageElem* current = nullptr;

  // A new element (use count 1, no image) for the name, which is upper-cased
  // in place (up to nameHigh) and kept cut to 259 characters; put at the
  // head and made current.
  TImageElem* AddElem(std::uint32_t nameHigh, char* name);
  // A new unnamed element holding a new reader result that takes over the
  // bitmap; null for a null bitmap.
  TImageElem* AddBitmap(TPackedBitmap* bitmap);
  // current := the first element of that name; null for an empty name or
  // none.
  TImageElem* SetElem(std::uint32_t nameHigh, const char* name);
  // Drops one use; at 0 the element goes with its image and the caller's
  // pointer becomes null. Nothing for a null element or an empty list.
  void DeleteElem(TImageElem*& element);
  // Releases every element.
  void Done();
};

// The one list of the process.
CImageList& ImageList();

// --- Tables -------------------------------------------------------------------------
using TQRGBTable = std::array<vgr::TRGBQuad, 256>;
using TIntensityTable = std::array<std::uint8_t, 256>;

// Depth 1 black and white, 4 the framework's 16 colours, 8 its 256
// colours; other depths all zero.
void MakeColorTable(std::uint32_t depth, TQRGBTable& table);
// Depth 1 black and white, 4 sixteen grey levels (0, 15, 31 ... 239), 8
// the 256 grey levels; other depths all zero.
void MakeGrayTable(std::uint32_t depth, TQRGBTable& table);
// (77 red + 153 green + 26 blue) >> 8.
std::uint8_t CalcIntensity(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The intensity shaped by gamma: 1.0 unchanged, 0.0 gives 255, otherwise
// (v / 255) ^ gamma x 255 truncated.
std::uint8_t CalcIntensityWithGamma(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double gamma);
void MakeIntensityTable(std::uint32_t depth, TQRGBTable table, TIntensityTable& intensities);
void IntensityTableGammaCorrection(std::uint32_t depth, TIntensityTable& intensities, double gamma);
// Writes each used entry's intensity into its reserved byte.
void AddIntensity(std::uint32_t depth, TQRGBTable& table);

// --- Buffered reader ---------------------------------------------------------------
// Reads a stream through a 10,240-byte buffer, at most limit bytes (a
// reader sets it), byte by byte, bit by bit or in 16- and 32-bit words.
// Past the end of the data the reads give 0 and delivered is false.
class CDataBuffer {
 public:
  static constexpr std::uint32_t kBufferSize = 10240;
  static constexpr std::uint32_t kNoLimit = 0xFFFFFFFF;
  static constexpr std::uint32_t kNewByte = 255;  // bitIndex: take a new byte
  // Bit order: most or least significant bit first. Byte order: words
  // least or most significant byte first.
  enum : std::uint32_t { boMsbFirst = 0, boLsbFirst = 1 };
  enum : std::uint32_t { boLittleEndian = 0, boBigEndian = 1 };

  CDataBuffer();
  virtual ~CDataBuffer();
  CDataBuffer(const CDataBuffer&) = delete;
  CDataBuffer& operator=(const CDataBuffer&) = delete;

  virtual void Init(vstream::CStream* source);
  virtual void ClearBuffer();
  virtual std::uint8_t GetByte();
  virtual std::uint32_t GetBit();
  virtual std::uint32_t GetWord();
  virtual std::uint32_t GetDWord();
  virtual void BufferRead(std::uint8_t* out, std::uint32_t n);
  virtual void FillBuffer();
  virtual void SkipData(std::uint32_t n);
  void Done();

  vstream::CStream* stream = nullptr;
  std::uint8_t delivered = 0;
  std::uint32_t position = 0;
  std::uint32_t limit = kNoLimit;
  std::uint32_t bitIndex = kNewByte;
  std::uint32_t bitOrder = boMsbFirst;
  std::uint32_t byteOrder = boLittleEndian;
  std::uint32_t count = 0;
  std::uint32_t spare = 0;
  std::uint8_t* buffer = nullptr;  // kBufferSize + 1 bytes
  std::uint8_t current = 0;
};

// --- Run-length lines ------------------------------------------------------------------
// Reads the run-length code of bitmap.h line by line through a buffered
// reader: a run that passes the end of a line continues at the start of
// the next.
class CRLDecoder {
 public:
  explicit CRLDecoder(vstream::CStream* source);
  // Decodes the next length bytes into line; false when the data ended
  // first (the bytes decoded so far are in place, the rest untouched).
  bool ReadLine(std::uint8_t* line, std::uint32_t length);

 private:
  CDataBuffer in_;
  std::uint32_t run_ = 0;  // copies of value_ still due
  std::uint8_t value_ = 0;
};

}  // namespace img_dlg
