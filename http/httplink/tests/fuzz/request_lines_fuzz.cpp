// Fuzz target: the lines of a request as a client may send them. The input
// is split at line feeds; the first line is read as the request line, the
// others as header lines, then the URI is URL-decoded as before the content
// source is asked. Every text of the record stays terminated within its
// capacity, every code stays one of its values, the content length is a
// length or -1, and every line gives one field with a lower-case name.
#include <cstdint>
#include <cstring>

#include "../../src/parse.h"
#include "httplink/request.h"
#include "qk_fuzz.h"

namespace {

bool Terminated(const char* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  httplink::TRequest request;
  const char* text = reinterpret_cast<const char*>(data);
  std::size_t pos = 0;
  qk::DWORD headerLines = 0;
  bool first = true;
  while (pos < size) {
    const void* lf = std::memchr(text + pos, '\n', size - pos);
    const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : size;
    const qk::DWORD count = static_cast<qk::DWORD>(end - pos);
    if (first) {
      httplink::detail::InterpretRequestLine(request, text + pos, count);
      first = false;
    } else {
      httplink::detail::InterpretHeaderLine(request, text + pos, count);
      ++headerLines;
    }
    pos = end + 1;
  }
  httplink::detail::UrlDecode(httplink::kURIHigh, request.URI);

  QK_FUZZ_CHECK(Terminated(request.URI, sizeof(request.URI)));
  QK_FUZZ_CHECK(Terminated(request.Host, sizeof(request.Host)));
  QK_FUZZ_CHECK(Terminated(request.User, sizeof(request.User)));
  QK_FUZZ_CHECK(Terminated(request.Password, sizeof(request.Password)));
  QK_FUZZ_CHECK(request.Method >= httplink::kMethodNone && request.Method <= httplink::kMethodPut);
  QK_FUZZ_CHECK(request.Version >= httplink::kVersionNone && request.Version <= httplink::kVersion11);
  QK_FUZZ_CHECK(request.ConnectionOption >= httplink::kConnectionNotGiven &&
                request.ConnectionOption <= httplink::kConnectionKeepAlive);
  QK_FUZZ_CHECK(request.ContentType >= httplink::kContentTypeNotGiven &&
                request.ContentType <= httplink::kContentTypeMultipart);
  QK_FUZZ_CHECK(request.ContentLength >= -1);
  QK_FUZZ_CHECK((request.ChunkedFlags & ~httplink::kChunkedAccepted) == 0);
  QK_FUZZ_CHECK(request.RequestFields.count == headerLines);
  vlist::CListElem* e = nullptr;
  for (bool more = request.RequestFields.GetFirst(e); more; more = request.RequestFields.GetNext(e)) {
    const auto* field = static_cast<const httplink::CRequestFieldListElem*>(e);
    QK_FUZZ_CHECK(Terminated(field->Name, sizeof(field->Name)));
    QK_FUZZ_CHECK(Terminated(field->Value, sizeof(field->Value)));
    for (const char* c = field->Name; *c; ++c) QK_FUZZ_CHECK(!(*c >= 'A' && *c <= 'Z'));
  }
  return 0;
}
