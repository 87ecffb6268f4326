// Small services of the table engine's base module gr_dta: the byte-budget
// allocator of undo memory, the cipher header of a protected table file,
// the cell-type families, a component's file version, code-page
// conversions, text measuring and the module initialiser.
//
// Ownership: a CHeap owns what it allocates until it is freed through it; a
// TCphHeader is a plain record that owns its cipher context (InitKey makes
// it, DoneKey ends it). Threads: everything runs on the thread of the view
// that owns the table; nothing here locks. Errors are false results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utilkit/cipher.h"
#include "views/vgr.h"
#include "views/vstream.h"

namespace gr_dta {

using TStr31_ = char[32];

// A byte budget (MemAlloc) and a private heap (HeapAlloc), each counting
// the bytes it has handed out.
class CHeap {
 public:
  CHeap() = default;
  CHeap(const CHeap&) = delete;
  CHeap& operator=(const CHeap&) = delete;

  // The private heap: blocks from the process heap with their byte count
  // kept; a maximum of 0 lets it grow.
  void HeapInit(std::uint32_t maximum);
  void HeapDone();
  bool HeapAlloc(void*& p, std::uint32_t bytes);
  std::uint32_t HeapSize(const void* p) const;
  void HeapFree(void*& p);

  void MemInit(std::uint32_t budget);
  void MemDone() {}
  // Null and false for 0 bytes and for more than the budget leaves; the
  // block comes from the storage service.
  bool MemAlloc(void*& p, std::uint32_t bytes);
  std::uint32_t MemSize(const void* p) const;
  void MemFree(void*& p);

  std::uint32_t heap = 0;  // 1 while the private heap is open
  std::uint32_t heapMaximum = 0;
  std::uint32_t heapUsed = 0;
  std::uint32_t budget = 0;
  std::uint32_t budgetUsed = 0;
};

struct TRect {
  std::int32_t a = 0, b = 0, c = 0, d = 0;
};
void ClearTRect(TRect& r);

// The password protection of a table file. The first 45 bytes (up to the
// open password) are stored as chunk "t017"; the rest is working state
// that is never stored. The record lies packed at these offsets; the
// context pointer at its end is 8 bytes here.
#pragma pack(push, 1)
struct TCphHeader {
  double passwordDate;            // 0: day number with time of day
  std::uint32_t passwordSalt;     // 8
  std::uint32_t checkKind;        // 12: cipher kind of the check codes
  std::uint32_t openLength;       // 16: length of the open password, 0: none
  std::uint32_t openCheck;        // 20
  std::uint32_t editCheck1;       // 24
  std::uint32_t editCheck2;       // 28: 0 without an edit password
  std::uint8_t enciphered;        // 32: the body after the plain header is enciphered
  std::uint32_t cipherKind;       // 33
  std::uint32_t fileLength;       // 37
  std::uint32_t fileChecksum;     // 41: CRC-32 after the plain header
  TStr31_ openPassword;           // 45: the body cipher's key (never stored)
  TStr31_ editPassword;           // 77 (never stored)
  std::uint32_t chainLength;      // 109: 8, or 16 for kinds 11 to 13
  std::uint8_t encryptSeed[256];  // 113
  std::uint8_t decryptSeed[256];  // 369
  utilkit::TCipherContext* context;  // 625
};
#pragma pack(pop)
static_assert(offsetof(TCphHeader, openPassword) == 45 && offsetof(TCphHeader, context) == 625);

inline constexpr std::uint32_t kCphStoredSize = 45;
inline constexpr std::uint32_t kCheckKindDefault = 4;
inline constexpr std::uint32_t kCipherKindDefault = 9;
inline constexpr std::uint32_t kChainLengthShort = 8;
inline constexpr std::uint32_t kChainLengthLong = 16;

// 0 everywhere, then check kind 4, cipher kind 9, chaining length 8. The
// passwords and seeds are wiped so that no compiler drops the clearing.
void InitHeader(TCphHeader& h);
// Both seeds 0 (the context's own chaining restarts from them anyway).
void ClearIniBlock(TCphHeader& h);
// The body cipher: a context of the cipher kind keyed by the open password
// (also an empty one); false for an unknown kind.
bool InitKey(bool encrypt, TCphHeader& h);
// Ends the context and wipes both passwords and both seeds.
void DoneKey(TCphHeader& h);
// The chaining length of a cipher kind: 16 for kinds 11 to 13, else 8.
std::uint32_t ChainLengthOf(std::uint32_t cipherKind);
// The stored 45 bytes, field by field at their offsets (the chunk's
// payload after its end position); false when the stream fails.
bool SaveCphHeader(vstream::CStream& s, const TCphHeader& h);
bool OpenCphHeader(vstream::CStream& s, TCphHeader& h);

// Whether two cell types belong to one family: empty (0, 1), numeric (2, 5,
// 6, 8, 11), text (3, 10, 13), logical (4, 9, 12), error (15). 7, 14 and
// types above 15 match nothing, not even themselves.
bool DataCompatible(std::uint32_t a, std::uint32_t b);

// The "FileVersion" text of the version block of the named file in the
// folder of the loaded framework library, under the block's first
// translation; false without the library, a block, a translation or the
// text.
bool GetVersionInfo(std::uint32_t fileHigh, const char* file, std::uint32_t high, char* out);

// Narrow text of a code page to UTF-16 and back; length: in the capacity
// (units or bytes), out the number written; terminated when there is room.
void A2UP(std::uint32_t codePage, const char* src, std::uint32_t srcBytes, char16_t* dst, std::uint32_t& length);
void U2AP(std::uint32_t codePage, const char16_t* src, std::uint32_t srcUnits, char* dst, std::uint32_t& length);

// The text's width in the font, the text cut to 511 characters.
std::int32_t GetTextW(vgr::HFONT font, std::uint32_t textHigh, const char* text);

// Draws the text at (x, y) on the current device as the context places it,
// clipped to the rectangle (left, top, width, height); the background stays
// (the framework's text never paints one). Nothing without a device.
void OutTextXYWDEx(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t width,
                   std::int32_t height, std::uint32_t textHigh, const char* text);
// The same one character under the other in the font: character i at
// (x - its width / 2, y + i x the font's line height).
void OutVTextXYWDEx(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t width,
                    std::int32_t height, vgr::HFONT font, std::uint32_t textHigh, const char* text);

// Run-once module initialiser: the framework's modules, gr_const, the text
// module, the dialogs' data module; then the process-wide script and family
// lists are emptied.
void Init_();

}  // namespace gr_dta

namespace sw_dlg {
// Run-once initialiser of the table dialogs (sw_dlg.h): the framework's
// modules and the table's.
void Init_();
}  // namespace sw_dlg
