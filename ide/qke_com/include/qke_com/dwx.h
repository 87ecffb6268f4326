// Compiled applications of the sibling product (DWX files): their header,
// the Huffman decoder of their text (namespace qke_huf) and the loader that
// expands a file into a text view (namespace qke_DWX).
//
// File layout (little-endian): a header of 60 (version 1), 72 (version 2)
// or 76 bytes (version 3), then the data area of S + (B + 7) / 8 bytes:
// text pieces ending with a zero byte, the code tree at T (inner nodes of
// two 16-bit child references counted in 4-byte units from the tree's
// start; a leaf is 0xFFFF 0xFFFF and the 32-bit offset of its piece in the
// data area) and the coded stream at S (16-bit words, bits 0 to 15, B bits).
// A bit 1 steps to the first child, 0 to the second. Offsets below are those
// of version 3; version 2's fields after byte 5 lie 4 bytes earlier in the
// file, and version 1 ends before the check block.
//
// The check block is the only use of the password: the text itself is only
// Huffman-coded, so a protected file's text can be read without it.
//
// A DWX file is outside input: every tree reference, piece offset and
// stream position is checked against the data area, the data area is
// bounded by the file's size before it is allocated, and the expanded text
// is capped at kMaxOutput; a file that breaks any of these is a bad file.
//
// Ownership: a CCoder owns its data area and its output (until Done).
// Threads: the GUI thread (the password dialog, the text view). Errors:
// 0, 2 for an empty name, the platform's last error of a file that cannot
// be opened, or qk_err::ecBadPassword, ecFileIsEmpty, ecBadDWXVersion and
// ecBadDWXFile.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace dv_note {
class CTextView;
}
namespace qk_main {
class CAbstractBarGraphManager;
}
namespace view {
class CNodeView;
}

namespace qke_huf {

using qk::BOOL;
using qk::DWORD;

inline constexpr DWORD kHeaderRecordSize = 76;
inline constexpr DWORD kOffBitCount = 44;
inline constexpr DWORD kOffTreeOffset = 52;
inline constexpr DWORD kOffStreamOffset = 56;
inline constexpr DWORD kOffCheckBlock = 60;
inline constexpr DWORD kCheckBlockSize = 8;
// The output grows in steps of this many bytes.
inline constexpr DWORD kOutputStep = 65536;
// The longest text a file may expand to (the largest source the runtime
// host loads).
inline constexpr DWORD kMaxOutput = 64u << 20;
// A leaf of the code tree: both references all ones.
inline constexpr std::uint16_t kLeafMark = 0xFFFF;
// The pseudo-password of an unprotected file: control characters, which
// the password dialog's box refuses, so no typed password equals it.
inline constexpr char kNoPassword[] = "\x01\x02";

class CCoder {
 public:
  CCoder();
  ~CCoder();
  CCoder(const CCoder&) = delete;
  CCoder& operator=(const CCoder&) = delete;

  // Expands the data area into the output. With check the password (or
  // kNoPassword) is checked against the check block first: a mismatch puts
  // "Nesprávné heslo - přístup znemožněn" into err and answers FALSE. A
  // tree or stream that points outside the data area, or an output past
  // kMaxOutput, answers FALSE as well. The output stays the coder's.
  BOOL DecodeText(DWORD errHigh, char* err, BOOL check, DWORD passwordHigh, const char* password,
                  view::CNodeView* owner, const char*& output, DWORD& outputLength);
  // Makes room for needed bytes: when needed reaches capacity the buffer is
  // replaced by one of (needed / 65536 + 1) × 65536 bytes holding the old
  // contents. FALSE when that would pass kMaxOutput.
  BOOL CorrectHuge(DWORD needed, char*& buffer, DWORD& capacity);
  // Releases the data area and the output.
  void Done();

  // Hands the coder the data area (length bytes; it owns it from now on).
  void SetData(std::uint8_t* data, std::uint64_t length);

  view::CNodeView* Owner = nullptr;  // not used
  qk_main::CAbstractBarGraphManager* Bars = nullptr;
  // The header in version 3's layout.
  std::uint8_t Header[kHeaderRecordSize] = {};

 private:
  std::uint8_t* data_ = nullptr;
  std::uint64_t dataLength_ = 0;
  char* output_ = nullptr;
  DWORD outputCapacity_ = 0;
  DWORD outputLength_ = 0;
};

// Run-once initialiser of the coder and the modules it uses.
void Init_();

}  // namespace qke_huf

namespace qke_DWX {

using qk::BOOL;
using qk::DWORD;

inline constexpr DWORD kVersion1HeaderSize = 60;
inline constexpr DWORD kVersion2HeaderSize = 72;
inline constexpr DWORD kVersion3HeaderSize = 76;
// Version 2 lacks the 4 bytes at 6 to 9 that the others have.
inline constexpr DWORD kVersion2Shift = 4;
// The version character's code minus this is the version.
inline constexpr int kVersionBase = 45;
inline constexpr DWORD kPasswordHigh = 79;
// The caption's file name is cut to this many characters.
inline constexpr DWORD kCaptionNameLength = 13;
// The data buffer is its length plus this much, rounded down to even.
inline constexpr DWORD kDataSlack = 17;

// Reads the DWX file name (CP1250, highest index high) and puts its text
// into view; with check a protected file asks for its password (owner
// qk_main::PBackground) and the password is checked; bars shows the
// progress when not null. Every failure leaves the view empty.
DWORD LoadDWX(DWORD high, const char* name, dv_note::CTextView* view, BOOL check,
              qk_main::CAbstractBarGraphManager* bars);

// Run-once initialiser of the module and the modules it uses.
void Init_();

}  // namespace qke_DWX
