// Compiled applications of the sibling product (qke_com/dwx.h): the header
// checks of the loader, the password check and the Huffman expansion of
// the coder, kept inside the data area.
#include "qke_com/dwx.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "dv_note/textview.h"
#include "qk_err/codes.h"
#include "qk_main/core.h"
#include "qk_main/run_window.h"
#include "qke_com/password.h"
#include "qke_com/texts.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/keybytes.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "w32/errors.h"

namespace qke_huf {

namespace {

std::uint16_t Word(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Dword(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

constexpr DWORD kTreeUnit = 4;
constexpr DWORD kInnerNodeSize = 4;
constexpr DWORD kLeafSize = 8;
constexpr DWORD kStreamKeySize = 8;
constexpr DWORD kBitsPerWord = 16;

// The unit word of a byte count.
const char* ByteUnit(std::uint64_t n) {
  if (n == 0) return qke_msg_::_SpBytesE0;
  if (n == 1) return qke_msg_::_SpBytesE1;
  if (n <= 4) return qke_msg_::_SpBytesL5;
  return qke_msg_::_SpBytesOth;
}

}  // namespace

CCoder::CCoder() = default;
CCoder::~CCoder() { Done(); }

void CCoder::SetData(std::uint8_t* data, std::uint64_t length) {
  std::free(data_);
  data_ = data;
  dataLength_ = length;
}

void CCoder::Done() {
  std::free(data_);
  data_ = nullptr;
  dataLength_ = 0;
  std::free(output_);
  output_ = nullptr;
  outputCapacity_ = 0;
  outputLength_ = 0;
}

BOOL CCoder::CorrectHuge(DWORD needed, char*& buffer, DWORD& capacity) {
  if (needed < capacity) return qk::TRUE_;
  const std::uint64_t grown = (std::uint64_t(needed) / kOutputStep + 1) * kOutputStep;
  if (grown > kMaxOutput) return qk::FALSE_;
  char* bigger = static_cast<char*>(std::realloc(buffer, std::size_t(grown)));
  if (bigger == nullptr) return qk::FALSE_;
  buffer = bigger;
  capacity = DWORD(grown);
  return qk::TRUE_;
}

BOOL CCoder::DecodeText(DWORD errHigh, char* err, BOOL check, DWORD passwordHigh, const char* password,
                        view::CNodeView* owner, const char*& output, DWORD& outputLength) {
  Owner = owner;
  if (err != nullptr) err[0] = 0;
  output = nullptr;
  outputLength = 0;
  std::free(output_);
  outputLength_ = 0;
  outputCapacity_ = kOutputStep;
  output_ = static_cast<char*>(std::malloc(outputCapacity_));
  if (output_ == nullptr || data_ == nullptr) return qk::FALSE_;

  const std::uint64_t bits = Dword(Header + kOffBitCount);
  const std::uint64_t tree = Dword(Header + kOffTreeOffset);
  const std::uint64_t stream = Dword(Header + kOffStreamOffset);
  // The stream's first 8 bytes; those past the data area count as zeros
  // (the data buffer is padded with zeros past its end).
  std::uint8_t streamKey[kStreamKeySize] = {};
  for (DWORD i = 0; i < kStreamKeySize; ++i)
    if (stream + i < dataLength_) streamKey[i] = data_[stream + i];

  if (check) {
    std::uint8_t key[kStreamKeySize] = {};
    const DWORD n = password ? DWORD(::strnlen(password, passwordHigh + 1)) : 0;
    if (n == std::strlen(kNoPassword) && std::memcmp(password, kNoPassword, n) == 0)
      std::memcpy(key, streamKey, sizeof key);
    else
      utilkit::MakeKey8(passwordHigh, reinterpret_cast<const std::uint8_t*>(password), n, key);
    std::uint8_t block[kCheckBlockSize];
    std::memcpy(block, Header + kOffCheckBlock, sizeof block);
    utilkit::DesXorDecrypt(sizeof block, block, sizeof streamKey, streamKey);
    const bool same = std::memcmp(block, key, sizeof key) == 0;
    std::memset(key, 0, sizeof key);
    if (!same) {
      if (err != nullptr) std::strncpy(err, qke_msg_::sBadPassword_Sp_M_Sp_accessDenied, errHigh + 1);
      if (err != nullptr) err[errHigh] = 0;
      return qk::FALSE_;
    }
  }

  if (Bars != nullptr) {
    const std::uint64_t bytes = (bits + 7) / 8;
    const std::string total = std::to_string(bytes) + ByteUnit(bytes);
    const DWORD titleHigh = DWORD(std::strlen(qke_msg_::sExpandingText));
    Bars->SetBarMode(1);
    Bars->BarInit(titleHigh, qke_msg_::sExpandingText, titleHigh, qke_msg_::sExpandingText,
                  DWORD(total.size()), total.c_str(), DWORD(bits));
  }

  // A node of the tree: its bytes when they lie inside the data area.
  auto node = [&](std::uint64_t unit, DWORD size) -> const std::uint8_t* {
    const std::uint64_t at = tree + unit * kTreeUnit;
    return at + size <= dataLength_ ? data_ + at : nullptr;
  };
  auto isLeaf = [](const std::uint8_t* p) { return Word(p) == kLeafMark && Word(p + 2) == kLeafMark; };
  // The length of a leaf's piece; false for a piece outside the data area.
  auto pieceLength = [&](const std::uint8_t* leaf, std::size_t& n) -> bool {
    const std::uint64_t at = Dword(leaf + 4);
    if (at >= dataLength_) return false;
    const void* end = std::memchr(data_ + at, 0, std::size_t(dataLength_ - at));
    if (end == nullptr) return false;
    n = static_cast<const std::uint8_t*>(end) - (data_ + at);
    return true;
  };
  // Walks the code: with emit the pieces are appended to the output (which
  // has room) and the progress moves; without it only the length is
  // counted and the file checked, so that nothing is allocated for a file
  // that is bad or expands past the cap.
  auto walk = [&](bool emit, std::uint64_t& length) -> bool {
    length = 0;
    auto take = [&](const std::uint8_t* leaf) -> bool {
      std::size_t n = 0;
      if (leaf == nullptr || !pieceLength(leaf, n)) return false;
      if (emit) std::memcpy(output_ + length, data_ + Dword(leaf + 4), n);
      length += n;
      return length <= kMaxOutput;
    };
    const std::uint8_t* root = node(0, kInnerNodeSize);
    if (root == nullptr) return false;
    if (isLeaf(root)) return take(node(0, kLeafSize));
    const std::uint8_t* at = root;
    for (std::uint64_t k = 0; k < bits; ++k) {
      const std::uint64_t byte = stream + (k / kBitsPerWord) * 2;
      const std::uint16_t word = std::uint16_t(data_[byte] | (byte + 1 < dataLength_ ? data_[byte + 1] << 8 : 0));
      const bool one = (word >> (k % kBitsPerWord)) & 1u;
      at = node(one ? Word(at) : Word(at + 2), kInnerNodeSize);
      if (at == nullptr) return false;
      if (isLeaf(at)) {
        if (!take(node(std::uint64_t(at - data_ - tree) / kTreeUnit, kLeafSize))) return false;
        at = root;
      }
      if (emit && Bars != nullptr) Bars->BarIncrement(1);
    }
    return true;
  };

  std::uint64_t total = 0;
  bool ok = stream + (bits + 7) / 8 <= dataLength_ && walk(false, total) &&
            CorrectHuge(DWORD(total), output_, outputCapacity_) && walk(true, total);
  if (ok) outputLength_ = DWORD(total);
  if (Bars != nullptr) Bars->BarDone();
  if (!ok) return qk::FALSE_;
  output = output_;
  outputLength = outputLength_;
  return qk::TRUE_;
}

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  view::Init_();
  vgr::Init_();
  qke_msg_::Init_();
}

}  // namespace qke_huf

namespace qke_DWX {

namespace {

constexpr char kIdLetters[] = "DWX";
constexpr std::uint8_t kIdEnd = 0x1A;
constexpr char kProtectedMark = 'x';
constexpr DWORD kEmptyName = 2;
constexpr DWORD kIdSize = 6;

// The password's buffer, wiped when the loader leaves.
struct TPassword {
  char text[kPasswordHigh + 1] = {};
  ~TPassword() { std::memset(text, 0, sizeof text); }
};

DWORD Fail(rtbase::HFILE file, dv_note::CTextView* view, qke_huf::CCoder& coder, DWORD code) {
  coder.Done();
  if (file != rtbase::INVALID_FILE) rtbase::FileClose(file);
  vgr::SetStockMouse(vgr::smArrow);
  if (view != nullptr) view->Clear();
  return code;
}

bool GoodId(const std::uint8_t* h) {
  for (int i = 0; i < 3; ++i)
    if (std::toupper(h[1 + i]) != kIdLetters[i]) return false;
  return h[4] == kIdEnd && h[5] == 0;
}

}  // namespace

DWORD LoadDWX(DWORD high, const char* name, dv_note::CTextView* view, BOOL check,
              qk_main::CAbstractBarGraphManager* bars) {
  const DWORD nameLength = name ? rtbase::StrLength(high, name) : 0;
  if (nameLength == 0) return kEmptyName;
  const std::string path(name, std::min(nameLength, high + 1));
  const rtbase::HFILE file = rtbase::FileOpenRead(DWORD(path.size()), path.c_str(), rtbase::FILE_SHARE_READ_);
  if (file == rtbase::INVALID_FILE) return rtbase::FileLastError();
  qke_huf::CCoder coder;
  coder.Bars = bars;
  const DWORD fileSize = rtbase::FileSize(file);
  if (fileSize == rtbase::kFileSizeFailed) {
    const DWORD code = rtbase::FileLastError();
    rtbase::FileClose(file);
    return code;
  }
  if (fileSize == 0) return Fail(file, nullptr, coder, qk_err::ecFileIsEmpty);
  vgr::SetStockMouse(vgr::smBusy);
  if (view != nullptr) view->Clear();

  std::uint8_t* h = coder.Header;
  if (rtbase::FileRead(file, kVersion1HeaderSize - 1, h, kVersion1HeaderSize) != kVersion1HeaderSize || !GoodId(h))
    return Fail(file, view, coder, qk_err::ecBadDWXFile);

  TPassword secret;
  char* password = secret.text;
  if (check) {
    if (h[3] == kProtectedMark) {
      if (!qke_psw::GetPassword(false, qk_main::PBackground, kPasswordHigh, password))
        return Fail(file, view, coder, qk_err::ecBadPassword);
    } else {
      std::strcpy(password, qke_huf::kNoPassword);
    }
  }

  DWORD headerSize = kVersion1HeaderSize;
  switch (int(h[0]) - kVersionBase) {
    case 1:
      check = qk::FALSE_;
      break;
    case 2: {
      // The file's bytes 6 to 59 are version 3's 10 to 63; the rest follows.
      std::memmove(h + kIdSize + kVersion2Shift, h + kIdSize, kVersion1HeaderSize - kIdSize);
      const DWORD more = kVersion2HeaderSize - kVersion1HeaderSize;
      if (rtbase::FileRead(file, more - 1, h + kVersion1HeaderSize + kVersion2Shift, more) != more) {
        return Fail(file, view, coder, qk_err::ecBadDWXFile);
      }
      headerSize = kVersion2HeaderSize;
      break;
    }
    case 3: {
      const DWORD more = kVersion3HeaderSize - kVersion1HeaderSize;
      if (rtbase::FileRead(file, more - 1, h + kVersion1HeaderSize, more) != more) {
        return Fail(file, view, coder, qk_err::ecBadDWXFile);
      }
      headerSize = kVersion3HeaderSize;
      break;
    }
    default:
      return Fail(file, view, coder, qk_err::ecBadDWXVersion);
  }

  // The data area, bounded by what the file holds past its header.
  const std::uint64_t bits = std::uint64_t(h[44]) | (std::uint64_t(h[45]) << 8) | (std::uint64_t(h[46]) << 16) |
                             (std::uint64_t(h[47]) << 24);
  const std::uint64_t stream = std::uint64_t(h[56]) | (std::uint64_t(h[57]) << 8) |
                               (std::uint64_t(h[58]) << 16) | (std::uint64_t(h[59]) << 24);
  const std::uint64_t length = stream + (bits + 7) / 8;
  if (length > std::uint64_t(fileSize) - headerSize) {
    return Fail(file, view, coder, qk_err::ecBadDWXFile);
  }
  const std::size_t room = std::size_t((length + kDataSlack) & ~std::uint64_t(1));
  auto* data = static_cast<std::uint8_t*>(std::calloc(room, 1));
  if (data == nullptr) {
    return Fail(file, view, coder, qk_err::ecBadDWXFile);
  }
  coder.SetData(data, length);
  if (length > 0 && rtbase::FileRead(file, DWORD(room - 1), data, DWORD(length)) != length) {
    return Fail(file, view, coder, qk_err::ecBadDWXFile);
  }
  rtbase::FileClose(file);

  char err[256] = {};
  const char* text = nullptr;
  DWORD textLength = 0;
  const BOOL decoded = coder.DecodeText(sizeof err - 1, err, check, kPasswordHigh, password, qk_main::PBackground,
                                        text, textLength);
  if (!decoded) return Fail(rtbase::INVALID_FILE, view, coder, qk_err::ecBadDWXFile);

  if (view != nullptr) {
    view->InsertText(text, textLength);
    view->SetFileNames(path.c_str());
    char dir[vdata::kFileNameHigh + 1] = {};
    char bare[vdata::kFileNameHigh + 1] = {};
    rtbase::PathSplitName(DWORD(path.size()), path.c_str(), vdata::kFileNameHigh, dir, vdata::kFileNameHigh, bare);
    const std::string caption =
        std::string(dv_note_::_Title) + " - " + std::string(bare).substr(0, kCaptionNameLength);
    view->SetWinTitle(caption.c_str());
    view->SetLineIndex(0, 0);
    view->FitCursor();
    view->SetSaved(true);
  }
  vgr::SetStockMouse(vgr::smArrow);
  coder.Done();
  return 0;
}

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  view::Init_();
  vgr::Init_();
  qk_main::Init_();
  qke_psw::Init_();
  qke_huf::Init_();
  qke_msg_::Init_();
}

}  // namespace qke_DWX
