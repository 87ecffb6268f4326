// Compiled application files (qke_com/qkx.h): the header and table codec,
// the block keys, the QKX file buffer, Load and Save.
#include "qke_com/qkx.h"

#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_vinst/error_record.h"
#include "qke_com/password.h"
#include "qke_com/texts.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/cipher.h"
#include "utilkit/keybytes.h"
#include "w32/errors.h"
#include "w32/file.h"

namespace qke_QKX {

namespace {

// The key text every stored file of the project was written with. Stored
// files depend on it: it never changes.
constexpr char kDefaultKeyText[] = "QvLb5-QKX-Runtime-K1";
static_assert(sizeof kDefaultKeyText - 1 == kKeyTextLength);

// The prefix of temporary files, the room for the temporary folder's path
// and the room of the conversion's message.
constexpr const char* kTempPrefix = "qkx";
constexpr DWORD kTempPathRoom = 261;
constexpr DWORD kConvertErrorHigh = 511;
// The piece of the token stream copied into the file at a time.
constexpr DWORD kCopyChunk = kBlockPayload;

// The code of a malformed file.
constexpr DWORD kBadFile = qk_err::ecBadQKXFileSignature;
// The platform's error for a file past the 32-bit offsets of the format.
constexpr DWORD kFileTooLarge = 223;

std::atomic<TKeyValueSource> g_keyValueSource{nullptr};

void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint16_t GetU16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t GetU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void Wipe(void* p, std::size_t n) {
  volatile std::uint8_t* v = static_cast<std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
}

TQKXHeader MakeTemplate(std::uint32_t flags) {
  TQKXHeader h;
  std::memcpy(h.Id, QKX_Id, kIdSize);
  h.Word10 = kFixedWord10;
  h.Word12 = kFixedWord12;
  h.Version = kFormatVersion;
  h.Flags = flags;
  h.Magic = kMagic;
  return h;
}

// The setting, read once; empty when it does not hold 20 characters.
const std::string& KeyTextValue() {
  static const std::string key = [] {
    const char* v = std::getenv(kKeyTextSetting);
    if (v == nullptr || *v == 0) return std::string(kDefaultKeyText);
    std::string k(v);
    return k.size() == kKeyTextLength ? k : std::string();
  }();
  return key;
}

// The key text, or FALSE with a line on standard error naming the setting.
bool KeyTextReady() {
  if (!KeyTextValue().empty()) return true;
  std::fprintf(stderr, "qke_com: the setting %s must hold %u characters\n", kKeyTextSetting, kKeyTextLength);
  return false;
}

// The header key of a text to key with.
void HeaderKey(const char* text, DWORD length, std::uint8_t key[kHeaderKeyLength]) {
  utilkit::MakeKey8(length, reinterpret_cast<const std::uint8_t*>(text), length, key);
}

DWORD LastErrorOr(DWORD fallback) {
  const DWORD e = rtbase::FileLastError();
  return e != 0 ? e : fallback;
}

// A value of the system's random source.
std::uint32_t SystemRandom() {
  std::uint32_t v = 0;
  std::uint8_t* p = reinterpret_cast<std::uint8_t*>(&v);
  std::size_t got = 0;
  while (got < sizeof v) {
    const ssize_t n = ::getrandom(p + got, sizeof v - got, 0);
    if (n > 0) got += std::size_t(n);
  }
  return v;
}

bool HasQKXExtension(const char* path) {
  const std::size_t n = std::strlen(path);
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr || std::strpbrk(dot, "/\\") != nullptr) return false;
  return n - std::size_t(dot - path) == 4 && (dot[1] | 0x20) == 'q' && (dot[2] | 0x20) == 'k' &&
         (dot[3] | 0x20) == 'x';
}

// The folder of a path with its separator ("" for a bare name).
std::string FolderOf(const char* path) {
  const std::string p(path);
  const std::size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? std::string("./") : p.substr(0, cut + 1);
}

}  // namespace

const char QKX_Id[kIdSize + 1] = {'.', 'Q', 'K', 'X', '\x1A', '\0', '\0'};
const TQKXHeader TemplateHeaderA = MakeTemplate(hfAnsiTemplate);
const TQKXHeader TemplateHeaderW = MakeTemplate(hfWideTemplate);

void PackHeader(const TQKXHeader& h, std::uint8_t b[kHeaderSize]) {
  std::memset(b, 0, kHeaderSize);
  std::memcpy(b, h.Id, kIdSize);
  PutU32(b + kOffDataStart, h.DataStart);
  PutU16(b + kOffWord10, h.Word10);
  PutU16(b + kOffWord12, h.Word12);
  PutU32(b + kOffVersion, h.Version);
  PutU16(b + kOffVersion + 4, h.Word18);
  PutU32(b + kOffFlags, h.Flags);
  PutU32(b + kOffMagic, h.Magic);
  std::memcpy(b + kOffCheckKey, h.CheckKey, kHeaderKeyLength);
  std::memcpy(b + kOffCheckKey + kHeaderKeyLength, h.Reserved36, sizeof h.Reserved36);
  PutU32(b + kOffBlockCount, h.BlockCount);
  PutU32(b + kOffReservedCount, h.ReservedCount);
  std::memcpy(b + kOffReservedCount + 4, h.Reserved172, sizeof h.Reserved172);
}

void UnpackHeader(const std::uint8_t b[kHeaderSize], TQKXHeader& h) {
  std::memcpy(h.Id, b, kIdSize);
  h.DataStart = GetU32(b + kOffDataStart);
  h.Word10 = GetU16(b + kOffWord10);
  h.Word12 = GetU16(b + kOffWord12);
  h.Version = GetU32(b + kOffVersion);
  h.Word18 = GetU16(b + kOffVersion + 4);
  h.Flags = GetU32(b + kOffFlags);
  h.Magic = GetU32(b + kOffMagic);
  std::memcpy(h.CheckKey, b + kOffCheckKey, kHeaderKeyLength);
  std::memcpy(h.Reserved36, b + kOffCheckKey + kHeaderKeyLength, sizeof h.Reserved36);
  h.BlockCount = GetU32(b + kOffBlockCount);
  h.ReservedCount = GetU32(b + kOffReservedCount);
  std::memcpy(h.Reserved172, b + kOffReservedCount + 4, sizeof h.Reserved172);
}

const char* KeyText() { return KeyTextValue().c_str(); }

void SetKeyValueSource(TKeyValueSource source) { g_keyValueSource.store(source); }

// --- CQKXFileBuffer ---------------------------------------------------------------------

CQKXFileBuffer::CQKXFileBuffer() : header(TemplateHeaderA) { dataStart_ = 0; }

CQKXFileBuffer::~CQKXFileBuffer() {
  FreeTables();
  Wipe(&header.CheckKey, sizeof header.CheckKey);
}

void CQKXFileBuffer::FreeTables() {
  delete[] reservedRecords;
  reservedRecords = nullptr;
  delete[] blockTable;
  blockTable = nullptr;
}

DWORD CQKXFileBuffer::GetTypeOfSourceCode() {
  const char* path = GetPath();
  if (path == nullptr || path[0] == 0) return CFileBuffer::GetTypeOfSourceCode();
  return HasQKXExtension(path) ? qk_expr::kSourceTypeTokens : qk_expr::kSourceTypeText;
}

void CQKXFileBuffer::Done() {
  FreeTables();
  readBuffer_ = false;
  CFileBuffer::Done();
}

void CQKXFileBuffer::CreateKey(std::uint8_t* key, DWORD& length, std::uint32_t keyValue) {
  const char* text = KeyText();
  for (DWORD j = 0; j < kBlockKeyLength; ++j) {
    std::uint8_t b = std::uint8_t(text[j]);
    for (DWORD k = 0; k <= std::min<DWORD>(j, 3); ++k) b ^= std::uint8_t(keyValue >> (8 * k));
    key[j] = b;
  }
  length = kBlockKeyLength;
}

DWORD CQKXFileBuffer::LoadBlock(DWORD position, DWORD& start, DWORD& length) {
  if (GetFlags() & qk_comp::fbMapped) return CFileBuffer::LoadBlock(position, start, length);
  if (!(GetFlags() & qk_comp::fbReadBlocks)) return 0;
  const w32::HANDLE file = GetFileHandle();
  if (file == w32::INVALID_HANDLE_VALUE) return w32::ERROR_INVALID_HANDLE;
  const DWORD fileSize = dataSize_;
  const TQKXBlockEntry* entry = nullptr;
  if (position < dataStart_) {
    start = position;
    length = std::min(fileSize - std::min(position, fileSize), GetBlockSize());
  } else {
    const std::uint64_t index = (std::uint64_t(position) - dataStart_) / kBlockPayload;
    if (blockTable == nullptr || index >= header.BlockCount) return kBadFile;
    entry = &blockTable[index];
    if (entry->FileOffset < dataStart_ || entry->StoredLength > kBlockPayload ||
        std::uint64_t(entry->FileOffset) + entry->StoredLength > fileSize)
      return kBadFile;
    start = entry->FileOffset;
    length = entry->StoredLength;
  }
  // One read buffer of the file's size, made at the first load (the file
  // was just opened, so no block memory is held yet).
  if (!readBuffer_) {
    AllocateBuffer(fileSize);
    if (block_ == nullptr) return w32::ERROR_NOT_ENOUGH_MEMORY;
    readBuffer_ = true;
  }
  if (length == 0) return 0;
  if (rtbase::FileSeek(file, start) != start) return LastErrorOr(w32::ERROR_NEGATIVE_SEEK);
  if (rtbase::FileRead(file, fileSize - 1, block_, length) != length) return LastErrorOr(w32::ERROR_HANDLE_EOF);
  if (entry != nullptr) {
    std::uint8_t key[kBlockKeyLength];
    DWORD keyLength = 0;
    CreateKey(key, keyLength, entry->KeyValue);
    utilkit::CipherDecrypt(kBlockCipher, block_, length, keyLength, key, 0, nullptr);
    Wipe(key, sizeof key);
  }
  return 0;
}

std::uint32_t CQKXFileBuffer::NewKeyValue(DWORD blockIndex) {
  if (TKeyValueSource source = g_keyValueSource.load()) return source(blockIndex);
  // Distinct within the file: two blocks under one key stream would give
  // away the XOR of their plain texts.
  for (;;) {
    const std::uint32_t v = SystemRandom();
    bool used = false;
    for (DWORD i = 0; i < writtenBlocks_ && !used; ++i) used = blockTable[i].KeyValue == v;
    if (!used) return v;
  }
}

DWORD CQKXFileBuffer::SaveBlock(DWORD start, DWORD length) {
  if (start >= dataStart_ && dataStart_ != 0) {
    const std::uint64_t index = (std::uint64_t(start) - dataStart_) / kBlockPayload;
    if (blockTable == nullptr || index >= header.BlockCount) return w32::ERROR_INVALID_DATA;
    TQKXBlockEntry& entry = blockTable[index];
    entry.StoredLength = std::min(length, kBlockPayload);
    entry.FileOffset = start;
    entry.KeyValue = NewKeyValue(DWORD(index));
    writtenBlocks_ = std::max(writtenBlocks_, DWORD(index) + 1);
    if (entry.StoredLength > 0) {
      std::uint8_t key[kBlockKeyLength];
      DWORD keyLength = 0;
      CreateKey(key, keyLength, entry.KeyValue);
      utilkit::CipherEncrypt(kBlockCipher, block_, entry.StoredLength, keyLength, key, 0, nullptr);
      Wipe(key, sizeof key);
    }
  }
  if (length > 0 && !rtbase::FileWrite(GetFileHandle(), length - 1, block_, length))
    return LastErrorOr(w32::ERROR_WRITE_FAULT);
  return CBlockBuffer::SaveBlock(start, length);
}

// --- Load -------------------------------------------------------------------------------

DWORD Load(CQKXFileBuffer& buffer) {
  if (!KeyTextReady()) return kBadKeyText;
  const w32::HANDLE file = buffer.GetFileHandle();
  if (file == w32::INVALID_HANDLE_VALUE) return w32::ERROR_INVALID_HANDLE;
  std::uint8_t raw[kHeaderSize] = {};
  // The clear part first: identifier, version and magic number.
  if (rtbase::FileSeek(file, 0) != 0) return LastErrorOr(w32::ERROR_NEGATIVE_SEEK);
  const DWORD clear = rtbase::FileRead(file, kClearHeaderSize - 1, raw, kClearHeaderSize);
  if (clear == rtbase::kFileSizeFailed || clear < kMinimalHeaderSize) return kBadFile;
  if (std::memcmp(raw, QKX_Id, kIdSize) != 0) return kBadFile;
  const std::uint32_t version = GetU32(raw + kOffVersion);
  if (version == 0 || version > kFormatVersion) return qk_err::ecUnknownQKXFileVersion;
  if (version < kFormatVersion) return qk_err::ecBadQKXFileVersion;
  if (clear < kClearHeaderSize || GetU32(raw + kOffMagic) != kMagic) return kBadFile;
  if (rtbase::FileSeek(file, 0) != 0) return LastErrorOr(w32::ERROR_NEGATIVE_SEEK);
  if (rtbase::FileRead(file, kHeaderSize - 1, raw, kHeaderSize) != kHeaderSize) return kBadFile;

  // The text to key with: the password of a protected file, else the key text.
  std::uint8_t key[kHeaderKeyLength];
  if (GetU32(raw + kOffFlags) & hfPassword) {
    char password[kPasswordHigh + 1] = {};
    if (!qke_psw::GetPassword(false, qk_main::PBackground, kPasswordHigh, password)) return qk_err::ecBadQKXPassword;
    HeaderKey(password, rtbase::StrLength(kPasswordHigh, password), key);
    Wipe(password, sizeof password);
  } else {
    HeaderKey(KeyText(), kKeyTextLength, key);
  }
  utilkit::CipherDecrypt(kHeaderCipher, raw + kClearHeaderSize, kHeaderSize - kClearHeaderSize, kHeaderKeyLength,
                         key, 0, nullptr);
  const bool right = std::memcmp(raw + kOffCheckKey, key, kHeaderKeyLength) == 0;
  Wipe(key, sizeof key);
  if (!right) {
    Wipe(raw, sizeof raw);
    return qk_err::ecBadQKXPassword;
  }
  UnpackHeader(raw, buffer.header);
  Wipe(raw, sizeof raw);
  Wipe(buffer.header.CheckKey, sizeof buffer.header.CheckKey);

  // The table and the reserved records must lie inside the file.
  const std::uint64_t n = buffer.header.BlockCount, r = buffer.header.ReservedCount;
  const std::uint64_t dataStart = kHeaderSize + kBlockEntrySize * n + kReservedRecordSize * r;
  if (dataStart > buffer.GetDataSize()) return kBadFile;
  buffer.FreeTables();
  if (n > 0) {
    std::vector<std::uint8_t> table(std::size_t(n * kBlockEntrySize));
    const DWORD bytes = DWORD(table.size());
    if (rtbase::FileRead(file, bytes - 1, table.data(), bytes) != bytes) return kBadFile;
    buffer.blockTable = new TQKXBlockEntry[std::size_t(n)];
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* e = table.data() + i * kBlockEntrySize;
      buffer.blockTable[i] = {GetU32(e), GetU32(e + 4), GetU32(e + 8)};
    }
  }
  // The reserved records are passed over.
  buffer.SetDataStart(DWORD(dataStart));
  return 0;
}

// --- Save -------------------------------------------------------------------------------

namespace {

// The conversion's message through the environment.
void ShowConversionError(const char* message) {
  if (qk_main::PIDE == nullptr) return;
  qk_vinst::TErrorRecord record;
  rtbase::StrAssign(qk_vinst::kErrorTextHigh, record.Message, kConvertErrorHigh, message);
  qk_main::PIDE->DisplayError(record, true);
}

// The token stream of a source, in memory.
DWORD ConvertToTokens(qk_comp::CCompiler* compiler, qk_expr::CSourceTextBuffer* source, std::string& stream) {
  qk_comp::CRWBuffer tokens;
  tokens.Init(0);
  DWORD code = tokens.PrepareWrite(true);
  if (code != 0) return code;
  char message[kConvertErrorHigh + 1] = {};
  if (compiler == nullptr || !compiler->ConvertTextToTokens(kConvertErrorHigh, message, source, &tokens)) {
    if (compiler == nullptr) qk_err::GetErrorMessage(qk_err::ecGenericCompileError, kConvertErrorHigh, message);
    ShowConversionError(message);
    return qk_err::ecGenericCompileError;
  }
  code = tokens.WrittingFinished();
  if (code != 0) return code;
  stream.resize(tokens.GetDataSize());
  tokens.PrepareRead();
  if (!stream.empty() && !tokens.GetSourceText(0, DWORD(stream.size()), stream.data()))
    return w32::ERROR_NOT_ENOUGH_MEMORY;
  tokens.Done();
  return 0;
}

// Writes the file at path (a temporary file): header, table and blocks.
DWORD WriteFile(const char* path, const std::string& stream, DWORD sourceSize, bool withPassword,
                const char* keyText, DWORD keyLength) {
  const w32::HANDLE file = w32::CreateFileA(path, w32::GENERIC_READ | w32::GENERIC_WRITE, 0, nullptr,
                                            w32::TRUNCATE_EXISTING, 0, nullptr);
  if (file == w32::INVALID_HANDLE_VALUE) return LastErrorOr(w32::ERROR_OPEN_FAILED);
  CQKXFileBuffer buffer;
  // The buffer does not own the handle, so finishing the writes leaves the
  // file open for the table.
  DWORD code = buffer.InitFile(file, kWriteFlags, kBlockSize);
  if (code == 0) code = buffer.PrepareWrite(true);
  if (code == 0) {
    // N: the source's size in blocks plus one, and never fewer blocks than
    // the stream fills.
    const std::uint64_t needed = (std::uint64_t(stream.size()) + kBlockPayload - 1) / kBlockPayload;
    const std::uint64_t n = std::max<std::uint64_t>(sourceSize / kBlockPayload + 1, needed);
    const std::uint64_t dataStart = kHeaderSize + kBlockEntrySize * n;
    if (dataStart + stream.size() > 0xFFFFFFFFu) code = kFileTooLarge;
    TQKXHeader& h = buffer.header;
    h = TemplateHeaderA;
    if (withPassword) h.Flags |= hfPassword;
    h.BlockCount = DWORD(n);
    h.ReservedCount = 0;
    h.DataStart = DWORD(dataStart);
    if (code == 0) {
      buffer.blockTable = new TQKXBlockEntry[std::size_t(n)]();
      std::uint8_t key[kHeaderKeyLength];
      HeaderKey(keyText, keyLength, key);
      std::memcpy(h.CheckKey, key, kHeaderKeyLength);
      std::uint8_t raw[kHeaderSize];
      PackHeader(h, raw);
      utilkit::CipherEncrypt(kHeaderCipher, raw + kClearHeaderSize, kHeaderSize - kClearHeaderSize,
                             kHeaderKeyLength, key, 0, nullptr);
      Wipe(key, sizeof key);
      Wipe(h.CheckKey, sizeof h.CheckKey);
      code = buffer.StoreBinaryBlock(raw, kHeaderSize);
      const std::vector<std::uint8_t> placeholder(std::size_t(n * kBlockEntrySize), 0);
      if (code == 0) code = buffer.StoreBinaryBlock(placeholder.data(), DWORD(placeholder.size()));
      // The header and the placeholder lie below the data start: written
      // as they are, and the first data block starts at the data start.
      buffer.SetDataStart(DWORD(dataStart));
      if (code == 0) code = buffer.SaveBlock(buffer.GetBlockStart(), buffer.GetBlockLength());
    }
    for (std::size_t at = 0; code == 0 && at < stream.size(); at += kCopyChunk) {
      const DWORD piece = DWORD(std::min<std::size_t>(kCopyChunk, stream.size() - at));
      code = buffer.StoreBinaryBlock(stream.data() + at, piece);
    }
    if (code == 0) code = buffer.WrittingFinished();
    if (code == 0) {
      std::vector<std::uint8_t> table(std::size_t(n * kBlockEntrySize));
      for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* e = table.data() + i * kBlockEntrySize;
        PutU32(e, buffer.blockTable[i].StoredLength);
        PutU32(e + 4, buffer.blockTable[i].FileOffset);
        PutU32(e + 8, buffer.blockTable[i].KeyValue);
      }
      if (rtbase::FileSeek(file, kHeaderSize) != kHeaderSize ||
          !rtbase::FileWrite(file, DWORD(table.size()) - 1, table.data(), DWORD(table.size())))
        code = LastErrorOr(w32::ERROR_WRITE_FAULT);
    }
  }
  buffer.Done();
  if (!w32::CloseHandle(file) && code == 0) code = LastErrorOr(w32::ERROR_WRITE_FAULT);
  return code;
}

// Puts the complete file in place of the target: a copy beside the target,
// renamed over it, so that a failure leaves the old target as it was.
DWORD ReplaceTarget(const char* temp, const char* target) {
  char sibling[w32::MAX_PATH + 1] = {};
  if (w32::GetTempFileNameA(FolderOf(target).c_str(), kTempPrefix, 0, sibling) == 0)
    return LastErrorOr(w32::ERROR_ACCESS_DENIED);
  DWORD code = 0;
  if (!w32::CopyFileA(temp, sibling, 0) || !w32::MoveFileExA(sibling, target, w32::MOVEFILE_REPLACE_EXISTING)) {
    code = LastErrorOr(w32::ERROR_WRITE_FAULT);
    w32::DeleteFileA(sibling);
  }
  return code;
}

}  // namespace

DWORD Save(DWORD targetHigh, const char* target, qk_comp::CCompiler* compiler, qk_expr::CSourceTextBuffer* source,
           bool withPassword, DWORD passwordHigh, const char* password) {
  if (!KeyTextReady()) return kBadKeyText;
  char targetPath[qk_comp::kMaxPathHigh + 1] = {};
  rtbase::StrAssign(qk_comp::kMaxPathHigh, targetPath, targetHigh, target);
  if (targetPath[0] == 0) return w32::ERROR_INVALID_NAME;

  // The stream first: its length decides the table's size.
  std::string stream;
  DWORD code = ConvertToTokens(compiler, source, stream);
  if (code != 0) return code;

  char folder[kTempPathRoom] = {};
  char temp[w32::MAX_PATH + 1] = {};
  if (w32::GetTempPathA(kTempPathRoom, folder) == 0 || w32::GetTempFileNameA(folder, kTempPrefix, 0, temp) == 0)
    return LastErrorOr(w32::ERROR_PATH_NOT_FOUND);

  char secret[kPasswordHigh + 1] = {};
  DWORD secretLength = 0;
  if (withPassword) {
    rtbase::StrAssign(kPasswordHigh, secret, passwordHigh, password);
    secretLength = rtbase::StrLength(kPasswordHigh, secret);
  }
  code = WriteFile(temp, stream, source != nullptr ? source->GetDataSize() : 0, withPassword,
                   withPassword ? secret : KeyText(), withPassword ? secretLength : kKeyTextLength);
  Wipe(secret, sizeof secret);
  if (code == 0) code = ReplaceTarget(temp, targetPath);
  w32::DeleteFileA(temp);
  return code;
}

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  qk_main::Init_();
  qke_msg_::Init_();
  qke_psw::Init_();
}

}  // namespace qke_QKX
