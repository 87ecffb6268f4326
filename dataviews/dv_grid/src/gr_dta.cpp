// The byte budget, the cipher header, cell-type families, the file version
// look-up, code-page conversions, text measuring and the initialisers of
// gr_dta, gr_const and the dialogs' data module.
#include "dv_grid/gr_dta.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dv_grid/fonts.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/texts.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin_module.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/resource.h"
#include "w32/version.h"

namespace gr_dta {

namespace {

constexpr char kTranslationPath[] = "\\VarFileInfo\\Translation";
constexpr char kFileVersionFormat[] = "\\StringFileInfo\\%04X%04X\\FileVersion";
// The private heap keeps each block's byte count in front of it.
constexpr std::size_t kHeapPrefix = 16;
constexpr std::uint32_t kTextWidthHigh = 510;

// The writes go through a volatile pointer, so the compiler cannot drop them as dead stores the
// way it may drop a memset on memory that is not read again.
void Wipe(void* p, std::size_t n) {
  volatile std::uint8_t* v = static_cast<volatile std::uint8_t*>(p);
  while (n--) *v++ = 0;
}

void WipeSecrets(TCphHeader& h) {
  Wipe(h.openPassword, sizeof h.openPassword);
  Wipe(h.editPassword, sizeof h.editPassword);
  Wipe(h.encryptSeed, sizeof h.encryptSeed);
  Wipe(h.decryptSeed, sizeof h.decryptSeed);
}

std::uint32_t initCount = 0;
std::uint32_t constInitCount = 0;

}  // namespace

// --- CHeap --------------------------------------------------------------------------------------

void CHeap::HeapInit(std::uint32_t maximum) {
  heap = 1;
  heapMaximum = maximum;
  heapUsed = 0;
}

// Only clears the flag that HeapAlloc tests. HeapFree does not look at it, so blocks still held
// can be given back afterwards.
void CHeap::HeapDone() { heap = 0; }

bool CHeap::HeapAlloc(void*& p, std::uint32_t bytes) {
  // Nulled before the checks, so a refusal leaves null. Whatever p held on entry is overwritten,
  // not freed.
  p = nullptr;
  if (!heap || bytes == 0) return false;
  // A maximum of 0 means no limit. The subtraction cannot wrap, because bytes > heapMaximum is
  // ruled out first: with a maximum of 1000 and 700 used, 300 is granted and 301 refused. The
  // prefix is not counted.
  if (heapMaximum != 0 && (bytes > heapMaximum || heapUsed > heapMaximum - bytes)) return false;
  auto* block = static_cast<std::uint8_t*>(std::malloc(kHeapPrefix + bytes));
  if (!block) return false;
  std::memcpy(block, &bytes, sizeof bytes);
  p = block + kHeapPrefix;
  heapUsed += bytes;
  return true;
}

// p must come from HeapAlloc, since the count is read from the prefix in front of it.
std::uint32_t CHeap::HeapSize(const void* p) const {
  if (!p) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, static_cast<const std::uint8_t*>(p) - kHeapPrefix, sizeof bytes);
  return bytes;
}

void CHeap::HeapFree(void*& p) {
  if (!p) return;
  const std::uint32_t bytes = HeapSize(p);
  // Clamped so that the unsigned counter stops at 0 instead of wrapping.
  heapUsed -= bytes < heapUsed ? bytes : heapUsed;
  std::free(static_cast<std::uint8_t*>(p) - kHeapPrefix);
  p = nullptr;
}

void CHeap::MemInit(std::uint32_t b) { budget = b; }

bool CHeap::MemAlloc(void*& p, std::uint32_t bytes) {
  p = nullptr;
  // Unlike heapMaximum, a budget of 0 refuses every request. The test uses the requested size
  // while the counter takes the block's real size, so budgetUsed may end above budget; later
  // requests are then refused until enough is freed.
  if (bytes == 0 || bytes > budget || budgetUsed > budget - bytes) return false;
  rtbase::StorageAllocate(p, bytes);
  if (!p) return false;
  // The block's own size, which MemFree gives back.
  budgetUsed += MemSize(p);
  return true;
}

std::uint32_t CHeap::MemSize(const void* p) const {
  return static_cast<std::uint32_t>(rtbase::StorageBlockSize(p));
}

void CHeap::MemFree(void*& p) {
  if (!p) return;
  // The size has to be read while the block still exists, so this precedes StorageFree.
  const std::uint32_t bytes = MemSize(p);
  budgetUsed -= bytes < budgetUsed ? bytes : budgetUsed;
  rtbase::StorageFree(p);
}

void ClearTRect(TRect& r) { r = TRect{}; }

// --- The cipher header --------------------------------------------------------------------------

void InitHeader(TCphHeader& h) {
  WipeSecrets(h);
  // This also zeroes the context pointer without closing it, so a header with an open context must
  // go through DoneKey first.
  std::memset(static_cast<void*>(&h), 0, sizeof h);
  h.checkKind = kCheckKindDefault;
  h.cipherKind = kCipherKindDefault;
  h.chainLength = kChainLengthShort;
}

void ClearIniBlock(TCphHeader& h) {
  std::memset(h.encryptSeed, 0, sizeof h.encryptSeed);
  std::memset(h.decryptSeed, 0, sizeof h.decryptSeed);
}

// Reopens the cipher context from the header's cipherKind and openPassword, which must both be set
// beforehand. On failure h.context is null, so the closed context is never left behind in the
// header.
bool InitKey(bool encrypt, TCphHeader& h) {
  utilkit::TCipherContext* old = h.context;
  utilkit::CipherClose(old);
  // A password that fills the whole array needs no terminator, as the count stops at the array's
  // size.
  const std::uint32_t length = static_cast<std::uint32_t>(strnlen(h.openPassword, sizeof h.openPassword));
  h.context = utilkit::CipherOpen(encrypt, h.cipherKind, length, h.openPassword, 0, nullptr);
  return h.context != nullptr;
}

void DoneKey(TCphHeader& h) {
  utilkit::TCipherContext* c = h.context;
  utilkit::CipherClose(c);
  h.context = nullptr;
  // The password goes too, so it must be filled in again before another InitKey.
  WipeSecrets(h);
}

std::uint32_t ChainLengthOf(std::uint32_t kind) {
  // Kinds 11, 12 and 13 use the long chain; 10 and 14 already fall back to the short one.
  return kind >= 11 && kind <= 13 ? kChainLengthLong : kChainLengthShort;
}

// The order and widths of these writes are the stored layout and must stay in step with
// OpenCphHeader. Passwords, seeds, the context and chainLength are not written.
bool SaveCphHeader(vstream::CStream& s, const TCphHeader& h) {
  s.WrLngReal(h.passwordDate);
  s.WrCard32(h.passwordSalt);
  s.WrCard32(h.checkKind);
  s.WrCard32(h.openLength);
  s.WrCard32(h.openCheck);
  s.WrCard32(h.editCheck1);
  s.WrCard32(h.editCheck2);
  s.WrCard8(h.enciphered);
  s.WrCard32(h.cipherKind);
  s.WrCard32(h.fileLength);
  s.WrCard32(h.fileChecksum);
  return s.IOresult() == 0;
}

bool OpenCphHeader(vstream::CStream& s, TCphHeader& h) {
  h.passwordDate = s.RdLngReal();
  h.passwordSalt = s.RdCard32();
  h.checkKind = s.RdCard32();
  h.openLength = s.RdCard32();
  h.openCheck = s.RdCard32();
  h.editCheck1 = s.RdCard32();
  h.editCheck2 = s.RdCard32();
  h.enciphered = s.RdCard8();
  h.cipherKind = s.RdCard32();
  h.fileLength = s.RdCard32();
  h.fileChecksum = s.RdCard32();
  // Not stored, so it is derived again from the kind just read.
  h.chainLength = ChainLengthOf(h.cipherKind);
  // The fields are already overwritten by now, so on false the caller must not rely on h.
  return s.IOresult() == 0;
}

// --- Cell types, versions, code pages, text ------------------------------------------------------

bool DataCompatible(std::uint32_t a, std::uint32_t b) {
  auto family = [](std::uint32_t t) -> int {
    switch (t) {
      case 0: case 1: return 1;
      case 2: case 5: case 6: case 8: case 11: return 2;
      case 3: case 10: case 13: return 3;
      case 4: case 9: case 12: return 4;
      case 15: return 5;
      default: return 0;
    }
  };
  const int fa = family(a);
  // Unlisted types get family 0 and match nothing, not even themselves: 7 with 7 is false, while 2
  // with 11 is true.
  return fa != 0 && fa == family(b);
}

bool GetVersionInfo(std::uint32_t fileHigh, const char* file, std::uint32_t high, char* out) {
  if (!file || !out) return false;
  // The framework library is linked, not loaded by name: its module is the
  // one that holds its code.
  w32::HMODULE views = w32::ModuleOfAddress(reinterpret_cast<const void*>(&vgr::DefaultFont));
  if (!views) return false;
  char modulePath[261] = {};
  if (w32::GetModuleFileNameA(views, modulePath, sizeof modulePath) == 0) return false;
  char dir[261] = {}, name[261] = {}, path[261] = {};
  rtbase::PathSplitName(sizeof modulePath - 1, modulePath, sizeof dir - 1, dir, sizeof name - 1, name);
  // The file is looked up in the directory of the framework library's module, not in the current
  // directory.
  rtbase::RedJoinPath(sizeof path - 1, path, sizeof dir - 1, dir, fileHigh, file);
  w32::DWORD handle = 0;
  const w32::DWORD size = w32::GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!w32::GetFileVersionInfoA(path, handle, size, block.data())) return false;
  void* value = nullptr;
  w32::UINT length = 0;
  // The translation entry starts with two 16-bit words, language and code page, hence the minimum
  // of 4 bytes. Only the first pair is used.
  if (!w32::VerQueryValueA(block.data(), kTranslationPath, &value, &length) || length < 4) return false;
  const auto* words = static_cast<const std::uint8_t*>(value);
  // The words are little-endian: bytes 09 04 E4 04 give 0409 and 04E4, so the query names the
  // block 040904E4.
  char query[64];
  std::snprintf(query, sizeof query, kFileVersionFormat, unsigned(words[0] | words[1] << 8),
                unsigned(words[2] | words[3] << 8));
  if (!w32::VerQueryValueA(block.data(), query, &value, &length)) return false;
  const char* text = static_cast<const char*>(value);
  std::uint32_t n = 0;
  // high is the last index of out, which therefore needs high + 1 bytes. With high 3, three
  // characters are copied and the terminator lands in out[3].
  while (n < high && n < length && text[n]) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
  return true;
}

// length is the room in dst in UTF-16 units on entry and the units written on return. Text that
// does not fit is not cut: the conversion fails and length becomes 0.
void A2UP(std::uint32_t codePage, const char* src, std::uint32_t srcBytes, char16_t* dst, std::uint32_t& length) {
  const std::uint32_t room = length;
  length = 0;
  if (srcBytes > 0 && room > 0) {
    const int n = w32::MultiByteToWideChar(codePage, w32::MB_PRECOMPOSED, src, int(srcBytes),
                                           reinterpret_cast<w32::WCHAR*>(dst), int(room));
    length = n > 0 ? std::uint32_t(n) : 0;
  }
  // The terminator is written only if a unit is left over. Five units into a room of 5 end without
  // one, so callers must go by length.
  if (length < room) dst[length] = 0;
}

void U2AP(std::uint32_t codePage, const char16_t* src, std::uint32_t srcUnits, char* dst, std::uint32_t& length) {
  // Room is counted in bytes here, and in a multi-byte code page one unit can need more than one.
  const std::uint32_t room = length;
  length = 0;
  if (srcUnits > 0 && room > 0) {
    const int n = w32::WideCharToMultiByte(codePage, w32::WC_COMPOSITECHECK, reinterpret_cast<const w32::WCHAR*>(src),
                                           int(srcUnits), dst, int(room), nullptr, nullptr);
    length = n > 0 ? std::uint32_t(n) : 0;
  }
  if (length < room) dst[length] = 0;
}

std::int32_t GetTextW(vgr::HFONT font, std::uint32_t textHigh, const char* text) {
  // Caps the last index passed on, so a textHigh of 4000 is measured as 510.
  return vgr::GetTextW(font, textHigh < kTextWidthHigh ? textHigh : kTextWidthHigh, text);
}

void OutTextXYWDEx(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t width,
                   std::int32_t height, std::uint32_t textHigh, const char* text) {
  // Returning before the push keeps the clip stack balanced.
  if (!text) return;
  vgr::PushClipRect(left, top, width, height);
  vgr::OutTextXY(x, y, textHigh, text);
  vgr::PopClipRect();
}

void OutVTextXYWDEx(std::int32_t x, std::int32_t y, std::int32_t left, std::int32_t top, std::int32_t width,
                    std::int32_t height, vgr::HFONT font, std::uint32_t textHigh, const char* text) {
  if (!text) return;
  const vgr::HFONT previous = vgr::GetGCFont();
  vgr::SetGCFont(font);
  vgr::PushClipRect(left, top, width, height);
  const std::int32_t line = vgr::GetTextD(font);
  // textHigh is an inclusive index: 2 draws up to three characters, at y, y + line and y + 2 *
  // line. A terminator ends the text earlier.
  for (std::uint32_t i = 0; i <= textHigh && text[i]; ++i) {
    const std::int32_t w = vgr::GetTextW2(font, 1, text + i);
    // Centres each character on x; one 9 pixels wide starts at x - 4.
    vgr::OutTextXY2(x - w / 2, y + std::int32_t(i) * line, 1, text + i);
  }
  vgr::PopClipRect();
  vgr::SetGCFont(previous);
}

void Init_() {
  // The counter rises before the calls below, so a repeated or nested call returns at once.
  if (initCount++ > 0) return;
  view::Init_();
  vcore::Init_();
  vgr::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  vdata::Init_();
  vdate::Init_();
  gr_const::Init_();
  dv_grid_::Init_();
  vstock::Init_();
  vdlg::Init_();
  sw_dlg::Init_();
  CharSetList.DisposeList();
  FamilyList.DisposeList();
}

}  // namespace gr_dta

namespace gr_const {
void Init_() {
  // Counted separately from gr_dta::Init_, so this module can also be initialised on its own.
  if (gr_dta::constInitCount++ > 0) return;
  vdata::Init_();
}
}  // namespace gr_const
