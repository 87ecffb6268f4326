// Whole files as bytes for the draw library's tests: read (none when the
// file cannot be read) and written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vi_cnvs_test {

using Bytes = std::vector<std::uint8_t>;

// A whole file's bytes (none when it cannot be read), and bytes as a file.
inline Bytes FileBytes(const std::string& path) {
  Bytes b;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  std::uint8_t chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
  std::fclose(f);
  return b;
}

inline bool PutFile(const std::string& path, const Bytes& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace vi_cnvs_test
