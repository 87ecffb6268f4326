// Test helpers: the token form of a text (one kind byte a token; kinds 1 to
// 3 followed by their length, a byte or 255 and a 16-bit length, and their
// text) with the offsets of each token in both forms, and a link buffer
// that presents its text as token form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "qk_comp/buffers.h"
#include "views/vtape.h"

namespace qk_comp_test {

struct TTokenForm {
  std::string Stream;
  std::map<std::uint32_t, std::uint32_t> Starts;  // text offset of a token -> its stream offset
  std::map<std::uint32_t, std::uint32_t> Ends;    // text offset after a token -> stream offset after it
};

// Converts a text that reads without lexical errors.
inline TTokenForm ToTokenForm(std::string_view text) {
  TTokenForm out;
  vtape::CStringTapeReader r(text);
  for (;;) {
    std::uint32_t error = 0;
    vtape::TToken t;
    if (!r.ReadToken(error, t, false) || t.Kind == vtape::tkEnd) break;
    out.Starts[r.GetTokenPosition().Offset] = std::uint32_t(out.Stream.size());
    out.Stream += char(t.Kind);
    if (t.Kind >= vtape::tkIdentifier && t.Kind <= vtape::tkNumber) {
      if (t.Length < 255) {
        out.Stream += char(t.Length);
      } else {
        out.Stream += char(255);
        out.Stream += char(t.Length & 0xFF);
        out.Stream += char(t.Length >> 8);
      }
      out.Stream.append(t.Text, t.Length);
    }
    out.Ends[r.GetTapePosition().Offset] = std::uint32_t(out.Stream.size());
  }
  return out;
}

// A link buffer whose text is the token form of a source.
class CTokenLinkBuffer : public qk_comp::CLinkBuffer {
 public:
  qk::DWORD GetTypeOfSourceCode() override { return qk_expr::kSourceTypeTokens; }
};

}  // namespace qk_comp_test
