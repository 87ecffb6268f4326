// A parameter scanner over a text given to the test: the smallest derived
// scanner, supplying the data through GetDataSize and ReadBlockData; and
// the listing of everything a scanner finds, as the corpus goldens hold it.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "qk_pdt/par_scanner.h"

namespace par_test {

class CTextParScanner : public par_scanner::CParScanner {
 public:
  explicit CTextParScanner(std::string_view text, bool readable = true) : text_(text), readable_(readable) {}
  qk::DWORD GetDataSize() override { return static_cast<qk::DWORD>(text_.size()); }
  bool ReadBlockData(char* block) override {
    if (!readable_) return false;
    if (!text_.empty()) std::memcpy(block, text_.data(), text_.size());
    return true;
  }

 private:
  std::string text_;
  bool readable_;
};

// Every section with its line, every key with its line, its raw text and
// its parameters with the separator kind before each.
inline std::string Listing(par_scanner::CParScanner& s) {
  std::string out;
  char name[256], text[256];
  for (bool sec = s.GetFirstSection(255, name); sec; sec = s.GetNextSection(255, name)) {
    out += "[" + std::string(name) + "] line " + std::to_string(s.GetSectionLine()) + "\n";
    for (bool key = s.GetFirstKey(255, name); key; key = s.GetNextKey(255, name)) {
      out += "  " + std::string(name) + " line " + std::to_string(s.GetKeyLine());
      if (!s.GetKeyPars(255, text)) {
        out += " (no value)\n";
        continue;
      }
      out += " raw <" + std::string(text) + ">\n";
      if (!s.GetFirstPar(255, text)) continue;
      out += "    <" + std::string(text) + ">";
      qk::DWORD sep = 0;
      while (s.GetNextPar(255, text, sep)) out += (sep == 11 ? " , <" : sep == 40 ? " _ <" : " ? <") + std::string(text) + ">";
      out += "\n";
    }
  }
  return out;
}

}  // namespace par_test
