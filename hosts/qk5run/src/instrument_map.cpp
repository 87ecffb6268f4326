// Whether the run directory's class map is current, and a new scan when it
// is not (see qk5run/instrument_map.h).
#include "qk5run/instrument_map.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "qk_main/core.h"
#include "qk_serv/instrument_library.h"
#include "qk_serv/instrument_manager.h"
#include "views/vcore.h"
#include "w32/codepage.h"
#include "w32/registry.h"

namespace qk5run {

namespace {

namespace fs = std::filesystem;

// Decides whether the class map in the run directory still matches the plug-ins beside it, and has
// a new map written to the user's settings folder when it does not. InstrumentMapIsStale compares
// file times first, then looks for unnamed libraries that export the instrument entry point,
// reading their ELF tables as plain data. RefreshInstrumentMap runs that test and the scan and
// returns the new map's path. UseInstrumentMap hands this path to the core's instrument manager,
// so it has an effect only once that manager exists.
constexpr char kPluginExtension[] = ".so";
// A symbol table or its names larger than this is no plug-in of ours.
constexpr std::uint64_t kMaxSymbolBytes = 64u << 20;
constexpr qk::DWORD kMessageHigh = 255;

bool ReadAt(std::ifstream& in, std::uint64_t offset, void* into, std::uint64_t size) {
  in.seekg(std::streamoff(offset));
  // A short read sets the stream's fail state, so true means that all the bytes arrived.
  in.read(static_cast<char*>(into), std::streamsize(size));
  return bool(in);
}

// The library defines the dynamic symbol (read from its ELF symbol table,
// without loading it: loading runs the library's code).
bool DefinesSymbol(const fs::path& file, const std::string& symbol) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header{};
  if (!ReadAt(in, 0, &header, sizeof header)) return false;
  // Only 64-bit ELF files whose section entries have the size of the structure read below go on;
  // other files count as not defining the symbol.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0)
    return false;
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(in, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return false;
  for (const Elf64_Shdr& table : sections) {
    // For a dynamic symbol table sh_link is the index of its string table; it comes from the file,
    // so it is checked before it is used.
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size()) continue;
    const Elf64_Shdr& names = sections[table.sh_link];
    // Tested before the buffers are made, since both sizes come from the file.
    if (table.sh_size > kMaxSymbolBytes || names.sh_size > kMaxSymbolBytes) return false;
    std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
    std::string text(names.sh_size, '\0');
    if (!ReadAt(in, table.sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym)) ||
        !ReadAt(in, names.sh_offset, text.data(), text.size()))
      return false;
    for (const Elf64_Sym& s : symbols) {
      // An undefined entry is only an import: the library uses the name but does not provide it.
      if (s.st_shndx == SHN_UNDEF || s.st_name >= text.size()) continue;
      // The length includes the closing zero, so a search for "Get" does not match "GetName".
      if (text.compare(s.st_name, symbol.size() + 1, symbol.c_str(), symbol.size() + 1) == 0) return true;
    }
  }
  return false;
}

// The words of the map, one a line (library names and class names).
std::set<std::string> MapWords(const fs::path& map) {
  std::set<std::string> words;
  std::ifstream in(map, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find_first_not_of(" \t");
    const auto last = line.find_last_not_of(" \t\r");
    // Blank lines are left out, and a line such as "  abc \r" is stored as "abc". A map that
    // cannot be opened gives an empty set.
    if (first != std::string::npos) words.insert(line.substr(first, last - first + 1));
  }
  return words;
}

// The library's name as the scan writes it into the map.
std::string LibraryName(const fs::path& file) {
  // The name has to be cut and lowered just as in the map, or the lookup misses it: "Gauge.so" is
  // looked up as "gauge". Only A to Z are lowered, whatever the locale.
  std::string name = file.stem().string().substr(0, qk_serv::kClassNameHigh + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
  return name;
}

}  // namespace

bool InstrumentMapIsStale(const std::string& runDir) {
  std::error_code ec;
  const fs::path map = fs::path(runDir) / qk_serv::fileInstrIni;
  const fs::file_time_type written = fs::last_write_time(map, ec);
  // With no readable map there is nothing to compare, and the answer is "not stale".
  if (ec) return false;
  std::set<std::string> named;
  bool read = false;
  for (fs::directory_iterator e(runDir, ec), end; !ec && e != end; e.increment(ec)) {
    if (e->path().extension() != kPluginExtension || !e->is_regular_file(ec)) continue;
    // Equal times do not count as newer. A time that cannot be read comes back as the smallest
    // value, so it does not either.
    if (e->last_write_time(ec) > written) return true;
    // The map is read once, and only when a plug-in passes the time test.
    if (!read) {
      named = MapWords(map);
      read = true;
    }
    // The export is looked up only for a library the map does not name. One without it is an
    // ordinary library and causes no scan.
    if (named.count(LibraryName(e->path())) == 0 && DefinesSymbol(e->path(), qk_serv::kExportGetInstrumentName))
      return true;
  }
  return false;
}

std::string RefreshInstrumentMap(std::string& message) {
  message.clear();
  // An empty result without a message means that the map in place stays in use.
  if (!InstrumentMapIsStale(vcore::RunPath())) return {};
  std::string own = w32::UserSettingsFolder() + "/" + qk_serv::fileInstrIni;
  char error[kMessageHigh + 1] = {};
  qk_serv::CInstrumentManager scanner;
  if (!scanner.ScanInstrumentsWriteIni(kMessageHigh, error, &own)) {
    message = w32::Cp1250ToUtf8(error);
    return {};
  }
  return own;
}

bool UseInstrumentMap(const std::string& map, std::string& message) {
  message.clear();
  // An empty path is the usual case of a current map and counts as success.
  if (map.empty() || qk_main::PInstrumentManager == nullptr) return true;
  char error[kMessageHigh + 1] = {}, detail[kMessageHigh + 1] = {};
  if (qk_main::PInstrumentManager->Init(kMessageHigh, error, kMessageHigh, detail, qk::DWORD(map.size()),
                                        map.c_str()))
    return true;
  message = w32::Cp1250ToUtf8(error);
  if (detail[0] != 0) message += std::string(": ") + w32::Cp1250ToUtf8(detail);
  return false;
}

}  // namespace qk5run
