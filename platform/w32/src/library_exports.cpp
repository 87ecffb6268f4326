// The exported names of a shared library, read from its file: the ELF64
// header, the section table and the dynamic symbol table with its string
// table. Every offset, size and count is checked against the file before
// it is used; anything that is not an ELF64 little-endian x86-64 shared
// object answers false.
#include <cstdint>
#include <cstring>
#include <fstream>

#include "w32/codepage.h"
#include "w32/module.h"

namespace w32 {

namespace {

// ELF identification and header values.
constexpr unsigned char kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kDataLittleEndian = 1;
constexpr std::uint16_t kTypeShared = 3;
constexpr std::uint16_t kMachineX86_64 = 62;
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::size_t kSymbolSize = 24;
// Section types and symbol fields.
constexpr std::uint32_t kSectionDynSym = 11;
constexpr std::uint16_t kSectionUndefined = 0;
constexpr std::uint8_t kBindGlobal = 1;
constexpr std::uint8_t kBindWeak = 2;
constexpr std::uint8_t kVisibilityDefault = 0;
constexpr std::uint8_t kVisibilityProtected = 3;
// The largest file read.
constexpr std::uint64_t kMaxLibraryBytes = 512ull << 20;

class CBytes {
 public:
  // Keeps a reference, so the string passed in must outlive the object; ParseExports builds it
  // over its own argument.
  explicit CBytes(const std::string& data) : d_(data) {}
  // The size is compared with what is left after the offset, not added to it, as the sum of two
  // 64-bit values from the file could wrap round and pass. With 100 bytes, offset 90 takes size 10
  // but not 11, and offset 100 takes only size 0.
  bool Fits(std::uint64_t offset, std::uint64_t size) const {
    return offset <= d_.size() && size <= d_.size() - offset;
  }
  // Puts the bytes together lowest first, whatever the host's byte order: 3E 00 read with size 2
  // gives 62, the value of kMachineX86_64. It checks no bounds itself, so the caller must have
  // covered the range with Fits; size may be at most 8.
  std::uint64_t Get(std::uint64_t offset, unsigned size) const {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i) v |= std::uint64_t(static_cast<unsigned char>(d_[offset + i])) << (8 * i);
    return v;
  }
  const std::string& Data() const { return d_; }

 private:
  const std::string& d_;
};

bool ReadWholeFile(const std::string& path, std::string& data) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // The stream was opened at its end, so the position is the file's size; a failed tellg gives -1
  // and is refused on the next line.
  const std::streamoff size = in.tellg();
  if (size < 0 || std::uint64_t(size) > kMaxLibraryBytes) return false;
  data.resize(std::size_t(size));
  in.seekg(0);
  return bool(in.read(data.data(), size));
}

bool ParseExports(const std::string& file, std::vector<std::string>& names) {
  const CBytes b(file);
  if (!b.Fits(0, kHeaderSize) || std::memcmp(file.data(), kElfMagic, sizeof kElfMagic) != 0) return false;
  if (b.Get(4, 1) != kClass64 || b.Get(5, 1) != kDataLittleEndian) return false;
  if (b.Get(16, 2) != kTypeShared || b.Get(18, 2) != kMachineX86_64) return false;
  const std::uint64_t sectionTable = b.Get(40, 8);
  const std::uint64_t entrySize = b.Get(58, 2);
  const std::uint64_t sections = b.Get(60, 2);
  // The lambda below steps by kSectionHeaderSize, so another entry size cannot be read. The
  // product cannot overflow, as the count is a 16-bit field: at most 65535 * 64 bytes.
  if (entrySize != kSectionHeaderSize || !b.Fits(sectionTable, sections * kSectionHeaderSize)) return false;
  auto header = [&](std::uint64_t i) { return sectionTable + i * kSectionHeaderSize; };
  for (std::uint64_t i = 0; i < sections; ++i) {
    if (b.Get(header(i) + 4, 4) != kSectionDynSym) continue;
    const std::uint64_t symbols = b.Get(header(i) + 24, 8);
    const std::uint64_t symbolsSize = b.Get(header(i) + 32, 8);
    const std::uint64_t link = b.Get(header(i) + 40, 4);
    // The link is the index of the string table's section and must be in range before that header
    // is read. A size that is no multiple of 24 would let the last entry reach past the checked
    // range.
    if (link >= sections || !b.Fits(symbols, symbolsSize) || symbolsSize % kSymbolSize != 0) return false;
    const std::uint64_t strings = b.Get(header(link) + 24, 8);
    const std::uint64_t stringsSize = b.Get(header(link) + 32, 8);
    if (!b.Fits(strings, stringsSize)) return false;
    for (std::uint64_t s = symbols; s < symbols + symbolsSize; s += kSymbolSize) {
      const std::uint64_t name = b.Get(s, 4);
      const auto info = std::uint8_t(b.Get(s + 4, 1));
      const auto visibility = std::uint8_t(b.Get(s + 5, 1) & 3);
      const std::uint64_t section = b.Get(s + 6, 2);
      // The upper four bits are the binding and the lower four the symbol's type: 0x12 gives bind
      // 1, a global.
      const std::uint8_t bind = info >> 4;
      // Undefined entries are what the library itself needs from others, and local ones are not
      // visible outside it.
      if (section == kSectionUndefined || (bind != kBindGlobal && bind != kBindWeak)) continue;
      if (visibility != kVisibilityDefault && visibility != kVisibilityProtected) continue;
      if (name >= stringsSize) return false;
      const char* text = file.data() + strings + name;
      // The search stops at the end of the string table; the check above leaves it at least one
      // byte to look at.
      const void* end = std::memchr(text, 0, std::size_t(stringsSize - name));
      if (end == nullptr) return false;
      names.emplace_back(text, static_cast<const char*>(end) - text);
    }
    return true;
  }
  return true;  // a shared object without dynamic symbols exports nothing
}

}  // namespace

bool ReadLibraryExports(const char* name, std::vector<std::string>& names) {
  names.clear();
  if (name == nullptr || *name == 0) return false;
  std::string file;
  if (!ReadWholeFile(LibraryPathFor(Cp1250ToUtf8(name)), file)) return false;
  if (ParseExports(file, names)) return true;
  // A refusal in the middle of the table can come after names were added, so the list is emptied
  // again and false goes with no names.
  names.clear();
  return false;
}

bool ParseLibraryExports(const std::string& file, std::vector<std::string>& names) {
  names.clear();
  if (ParseExports(file, names)) return true;
  names.clear();
  return false;
}

}  // namespace w32
