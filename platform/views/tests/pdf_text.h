// The text pdftotext finds in a PDF file (UTF-8; each page ends with a
// form feed), for the printing tests.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>

inline std::string PdfText(const std::string& path) {
  const std::string cmd = "pdftotext -enc UTF-8 '" + path + "' - 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get())) out.append(buf.data(), n);
  return out;
}
