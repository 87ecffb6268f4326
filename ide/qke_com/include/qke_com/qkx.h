// Compiled application files (namespace qke_QKX): an application's token
// stream behind a 180-byte header and a table of blocks. The stream is cut
// into blocks of 131072 bytes, each enciphered on its own (RC4 under a key
// made from the key text and the block's key value); the header's bytes 28
// to 179 are enciphered (two-key DES chained from zero) under an 8-byte key
// made from the password, or from the key text for a file without one.
//
// File layout (little-endian, written and read field by field):
//   header (180 bytes; see TQKXHeader), block table (12 bytes an entry,
//   clear), R reserved records of 128 bytes (passed over), data blocks.
//
// The key text is the setting QK_QKX_KEY (20 characters, read once; its
// default is the text every stored file of the project was written with).
// A value that is not 20 characters long makes Load and Save answer 87.
// The password guards the header only: whoever holds the key text reads
// the blocks. Neither the password nor the key text is ever logged; the
// password's copies and the header key are wiped after use.
//
// Ownership: a CQKXFileBuffer owns its block table and its read buffer
// (freed by Done). Threads: a buffer belongs to one thread at a time; Load
// asks for a password on the GUI thread. Errors: 0, the qk_err codes
// ecBadQKXFileSignature, ecBadQKXFileVersion, ecUnknownQKXFileVersion and
// ecBadQKXPassword, ecGenericCompileError for a source that cannot be
// converted, or the platform's last error of a failed file operation.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_comp/buffers.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CSourceTextBuffer;
}

namespace qke_QKX {

using qk::DWORD;

// --- The format -------------------------------------------------------------------------
inline constexpr DWORD kHeaderSize = 180;
inline constexpr DWORD kClearHeaderSize = 28;      // bytes 0 to 27 are never enciphered
inline constexpr DWORD kMinimalHeaderSize = 18;    // identifier and version
inline constexpr DWORD kIdSize = 6;
inline constexpr DWORD kBlockEntrySize = 12;
inline constexpr DWORD kReservedRecordSize = 128;
inline constexpr DWORD kBlockPayload = 131072;
inline constexpr DWORD kFormatVersion = 5;
inline constexpr DWORD kOldestWrongVersion = 1;    // versions 1 to 4: "wrong"
inline constexpr std::uint32_t kMagic = 0xE92D8A76;
inline constexpr std::uint16_t kFixedWord10 = 1;
inline constexpr std::uint16_t kFixedWord12 = 5;
// Header flags.
inline constexpr std::uint32_t hfAnsiTemplate = 1u << 0;
inline constexpr std::uint32_t hfWideTemplate = 1u << 1;
inline constexpr std::uint32_t hfPassword = 1u << 8;
// Header field offsets.
inline constexpr DWORD kOffDataStart = 6;
inline constexpr DWORD kOffWord10 = 10;
inline constexpr DWORD kOffWord12 = 12;
inline constexpr DWORD kOffVersion = 14;
inline constexpr DWORD kOffFlags = 20;
inline constexpr DWORD kOffMagic = 24;
inline constexpr DWORD kOffCheckKey = 28;
inline constexpr DWORD kOffBlockCount = 164;
inline constexpr DWORD kOffReservedCount = 168;
// Ciphers of the dispatcher (utilkit/cipher.h).
inline constexpr std::uint32_t kHeaderCipher = 3;
inline constexpr std::uint32_t kBlockCipher = 8;
// Keys.
inline constexpr DWORD kKeyTextLength = 20;
inline constexpr DWORD kBlockKeyLength = 20;
inline constexpr DWORD kHeaderKeyLength = 8;
// The password the reader asks for: at most 255 characters.
inline constexpr DWORD kPasswordHigh = 255;
// How the environment and the runtime open a file for reading, and how
// Save writes one (file buffer flags of qk_comp/buffers.h and block size).
inline constexpr DWORD kReadFlags = qk_comp::fbReadBlocks | 1u;
inline constexpr DWORD kWriteFlags = qk_comp::fbReadBlocks | qk_comp::fbWritable;
inline constexpr DWORD kBlockSize = kBlockPayload;
// The setting that holds the key text.
inline constexpr const char* kKeyTextSetting = "QK_QKX_KEY";
// The answer of Load and Save when the setting is not 20 characters long.
inline constexpr DWORD kBadKeyText = 87;

// The identifier: ".QKX", 0x1A and a zero byte.
extern const char QKX_Id[kIdSize + 1];

// The header as held in memory; bytes 28 to 179 are enciphered in the file.
struct TQKXHeader {
  char Id[kIdSize] = {};
  std::uint32_t DataStart = 0;       // 180 + 12 N + 128 R
  std::uint16_t Word10 = 0;          // 1
  std::uint16_t Word12 = 0;          // 5
  std::uint32_t Version = 0;         // 5
  std::uint16_t Word18 = 0;          // 0
  std::uint32_t Flags = 0;           // hf...
  std::uint32_t Magic = 0;
  std::uint8_t CheckKey[kHeaderKeyLength] = {};
  std::uint8_t Reserved36[128] = {};
  std::uint32_t BlockCount = 0;      // N
  std::uint32_t ReservedCount = 0;   // R (written as 0)
  std::uint8_t Reserved172[8] = {};
};

// One entry of the block table.
struct TQKXBlockEntry {
  std::uint32_t StoredLength = 0;    // payload bytes, at most 131072
  std::uint32_t FileOffset = 0;
  std::uint32_t KeyValue = 0;
};

// The header templates: identifier, 1 and 5, version 5, the magic number,
// flags 1 (ANSI) or 2 (wide), zeros elsewhere.
extern const TQKXHeader TemplateHeaderA;
extern const TQKXHeader TemplateHeaderW;

// The 180 bytes of a header, and a header from them (bytes as they stand:
// enciphering is the caller's).
void PackHeader(const TQKXHeader& header, std::uint8_t bytes[kHeaderSize]);
void UnpackHeader(const std::uint8_t bytes[kHeaderSize], TQKXHeader& header);

// The key text (the setting's value or the default); empty when the
// setting is not 20 characters long.
const char* KeyText();

// Where key values of written blocks come from: the system's random source
// (distinct within a file) unless a test fixes them; null restores it.
using TKeyValueSource = std::uint32_t (*)(DWORD blockIndex);
void SetKeyValueSource(TKeyValueSource source);

class CQKXFileBuffer : public qk_comp::CFileBuffer {
 public:
  CQKXFileBuffer();
  ~CQKXFileBuffer() override;

  // A file named with the extension "qkx" (any case) holds a token stream
  // (2); any other, or none, text (1).
  DWORD GetTypeOfSourceCode() override;
  // Frees the block table and the reserved records, then ends the file.
  void Done() override;
  // The block holding the position: below the data start the clear bytes
  // there; otherwise the table's block, read and deciphered in place. A
  // block at or past the table, or an entry before the data start, longer
  // than a block or reaching past the file's end: ecBadQKXFileSignature.
  DWORD LoadBlock(DWORD position, DWORD& blockStart, DWORD& blockLength) override;
  // Writes the current block; a data block is entered in the table and
  // enciphered first.
  DWORD SaveBlock(DWORD start, DWORD length) override;

  // The 20-byte block key of a key value; length := 20.
  static void CreateKey(std::uint8_t* key, DWORD& length, std::uint32_t keyValue);

  TQKXHeader header;
  std::uint8_t* reservedRecords = nullptr;  // never filled: reserved records are passed over
  TQKXBlockEntry* blockTable = nullptr;

  // Frees the block table and the reserved records.
  void FreeTables();
  // Where the data blocks begin (Load and Save set it).
  void SetDataStart(DWORD start) { dataStart_ = start; }

 private:
  std::uint32_t NewKeyValue(DWORD blockIndex);

  bool readBuffer_ = false;     // the read buffer of the file's size is made
  DWORD writtenBlocks_ = 0;     // data blocks entered while writing
};

// Checks the header of a buffer just opened for reading on a file (flags
// kReadFlags), asks for the password of a protected file (headless: the
// dialog script), and reads the block table.
DWORD Load(CQKXFileBuffer& buffer);

// Converts the source text into a QKX file at the target (CP1250 path):
// with withPassword the password guards it. A failed conversion shows its
// message through the environment's DisplayError. The target is replaced
// only by a complete file; a failed save leaves it as it was.
DWORD Save(DWORD targetHigh, const char* target, qk_comp::CCompiler* compiler, qk_expr::CSourceTextBuffer* source,
           bool withPassword, DWORD passwordHigh, const char* password);

// Run-once initialiser of the module and the modules it uses.
void Init_();

}  // namespace qke_QKX
