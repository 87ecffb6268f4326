// Test helpers shared by the source buffer tests: a generated source with
// every kind of token, and the tokens a tape reader reads from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "views/vtape.h"

namespace qk_comp_test {

// Every token up to the end (or the first lexical error) as "kind:text",
// with the error code last when reading stopped on one.
inline std::vector<std::string> Tokens(vtape::CTapeReader& reader) {
  std::vector<std::string> out;
  for (;;) {
    std::uint32_t error = 0;
    vtape::TToken token;
    const bool ok = reader.ReadToken(error, token, false);
    out.push_back(std::to_string(token.Kind) + ":" + std::string(token.Text, token.Length));
    if (!ok) {
      out.push_back("error " + std::to_string(error));
      if (error == vtape::teEndOfText || out.size() > 2000000) return out;
      continue;
    }
    if (token.Kind == vtape::tkEnd) return out;
  }
}

// A source of about size bytes with every kind of token, tokens crossing
// any block boundary.
inline std::string MakeSource(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  const char* pieces[] = {"begin ", "x := y + 12.5e3;", " (* a (* nested *) comment *) ", "'text ''quoted'''",
                          "\r\n", "a[1..5] <> b;", "end_procedure", "\t", "{ ", " }", "value_real = 3;",
                          "Příliš"};
  std::string s;
  while (s.size() < size) {
    s += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    s += "id" + std::to_string(rng() % 100000) + " ";
  }
  return s;
}

}  // namespace qk_comp_test
