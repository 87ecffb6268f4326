// Fuzz target: the tape reader. The input's first byte chooses the source
// mode and options, the rest is the text. Every token keeps its text within
// the token limit and terminated, a peeked token is the token then taken,
// positions stay within the text, and the reading ends (with the end
// token or an error) within a number of tokens bounded by the text.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_fuzz.h"
#include "views/vtape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t how = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  vtape::CStringTapeReader reader(text);
  reader.SetSourceOfCode(how & 1 ? vtape::smTokenStream : vtape::smText);
  reader.SetOptions((how >> 1) & (vtape::kLineTokens | vtape::kEndOnlyWhenPeeked));

  const std::size_t bound = 2 * text.size() + 4;
  for (std::size_t n = 0;; ++n) {
    QK_FUZZ_CHECK(n <= bound);
    std::uint32_t error = 0;
    vtape::TToken peeked, token;
    const bool peek = (how >> 3) & 1 ? (n & 1) : true;
    bool peekOk = false;
    std::string peekedText;
    if (peek) {
      peekOk = reader.ReadToken(error, peeked, true);
      if (peekOk) peekedText.assign(peeked.Text, peeked.Length);
    }
    const std::uint32_t peekError = error;
    const bool ok = reader.ReadToken(error, token, false);
    if (peek) {
      QK_FUZZ_CHECK(ok == peekOk || (peekOk && peeked.Kind == vtape::tkEnd));
      if (ok && peekOk) {
        QK_FUZZ_CHECK(token.Kind == peeked.Kind);
        QK_FUZZ_CHECK(std::string_view(token.Text, token.Length) == peekedText);
      }
      if (!ok && !peekOk) QK_FUZZ_CHECK(error == peekError);
    }
    if (!ok) break;
    QK_FUZZ_CHECK(token.Length <= vtape::kMaxTokenText);
    QK_FUZZ_CHECK(token.Text[token.Length] == 0);
    QK_FUZZ_CHECK(reader.GetTokenPosition().Offset <= text.size());
    QK_FUZZ_CHECK(reader.GetTapePosition().Offset <= text.size());
    if (token.Kind == vtape::tkEnd) {
      QK_FUZZ_CHECK(!reader.ReadToken(error, token, false) && error == vtape::teEndOfText);
      break;
    }
  }
  return 0;
}
