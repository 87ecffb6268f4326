// Request parsing: splitting the receive buffer into lines, the request
// line and header lines, URL decoding, Basic credentials, and what follows
// the header block (a body transfer or the answer).
#include "parse.h"

#include <cstring>

#include "httplink/protocol.h"
#include "httplink/server.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/items.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"
#include "httplink/httpdate.h"

namespace httplink {

namespace detail {

namespace {

constexpr char kLineFeed = 10;
constexpr char kReturn = 13;
constexpr qk::DWORD kTokenHigh = 4096;   // field names and lower-cased values
constexpr qk::DWORD kWordHigh = 31;      // method and version tokens
constexpr qk::DWORD kItemHigh = 127;     // items of a stored value
constexpr qk::DWORD kDecodedMax = 126;   // bytes of decoded credentials

// Reads tokens and the rest of one line.
class CLineReader {
 public:
  CLineReader(const char* line, qk::DWORD count) : line_(line), count_(count) {}

  // The next token into dst (highest index high), cut to high characters.
  void Token(qk::DWORD high, char* dst) {
    SkipBlanks();
    qk::DWORD n = 0;
    while (pos_ < count_ && !EndsToken(line_[pos_])) {
      if (n < high) dst[n++] = line_[pos_];
      ++pos_;
    }
    dst[n] = 0;
  }
  // After the blanks, the rest of the line up to its carriage return.
  void Rest(qk::DWORD high, char* dst) {
    SkipBlanks();
    qk::DWORD n = 0;
    while (pos_ < count_ && line_[pos_] != kReturn && line_[pos_] != kLineFeed) {
      if (n < high) dst[n++] = line_[pos_];
      ++pos_;
    }
    dst[n] = 0;
  }

 private:
  static bool EndsToken(char c) { return c == ' ' || c == '\t' || c == kReturn || c == kLineFeed; }
  void SkipBlanks() {
    while (pos_ < count_ && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }
  const char* line_;
  qk::DWORD count_;
  qk::DWORD pos_ = 0;
};

template <qk::DWORD N>
bool Is(const char* text, const char (&constant)[N]) {
  return rtbase::StrEqual(kTokenHigh, text, N - 1, constant);
}

// Item index of the value (separated by the characters of seps), lower-cased
// and trimmed; false when the value has fewer items.
bool Item(const char* value, const char* seps, qk::DWORD index, char (&item)[kItemHigh + 1]) {
  rtbase::StrItem(kItemHigh, item, kFieldValueHigh, value, static_cast<qk::DWORD>(std::strlen(seps)), seps, index);
  if (item[0] == 0) return false;
  rtbase::StrLower(kItemHigh, item);
  rtbase::StrTrim(kItemHigh, item);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

}  // namespace

void CutText(qk::DWORD high, char* dst, qk::DWORD ns, const char* src) {
  rtbase::StrAssign(high - 1, dst, ns, src);
  dst[high] = 0;
}

void InterpretRequestLine(TRequest& request, const char* line, qk::DWORD count) {
  CLineReader reader(line, count);
  char word[kWordHigh + 1];
  reader.Token(kWordHigh, word);
  request.Method = kMethodOther;
  switch (word[0]) {
    case 'G':
      if (Is(word, rmGET)) request.Method = kMethodGet;
      break;
    case 'H':
      if (Is(word, rmHEAD)) request.Method = kMethodHead;
      break;
    case 'P':
      if (Is(word, rmPOST)) request.Method = kMethodPost;
      else if (Is(word, rmPUT)) request.Method = kMethodPut;
      break;
    default:
      break;
  }
  reader.Token(kURIHigh, request.URI);
  reader.Token(kWordHigh, word);
  if (Is(word, pvHTTP_1_0)) request.Version = kVersion10;
  else if (Is(word, pvHTTP_1_1)) request.Version = kVersion11;
  else request.Version = kVersionOther;
}

void InterpretHeaderLine(TRequest& request, const char* line, qk::DWORD count) {
  CLineReader reader(line, count);
  static thread_local char name[kTokenHigh + 1];
  static thread_local char lower[kTokenHigh + 1];
  reader.Token(kTokenHigh, name);
  rtbase::StrLower(kTokenHigh, name);
  auto* field = utilkit::StorageNew<CRequestFieldListElem>();
  CutText(kFieldNameHigh, field->Name, kTokenHigh, name);
  reader.Rest(kTokenHigh, lower);
  CutText(kFieldValueHigh, field->Value, kTokenHigh, lower);
  rtbase::StrLower(kTokenHigh, lower);
  request.RequestFields.Append(field);
  const char* value = field->Value;
  char item[kItemHigh + 1];

  if (Is(name, ghConnection_low)) {
    if (Item(value, ",", 0, item)) {
      if (item[0] == 0) return;
      if (Is(item, ghConnection_Close_low)) request.ConnectionOption = kConnectionClose;
      else if (Is(item, ghConnection_Keep_Alive_low)) request.ConnectionOption = kConnectionKeepAlive;
      else request.ConnectionOption = kConnectionOther;
    }
  } else if (Is(name, rhHost_low)) {
    CutText(kHostHigh, request.Host, kFieldValueHigh, value);
  } else if (Is(name, ehContent_Length_low)) {
    // A second length would let this server and a proxy in front of it
    // read one request two ways: refused.
    if (request.ContentLengthGiven) request.Refused = kRefusedAmbiguousLength;
    request.ContentLengthGiven = true;
    bool ok = false;
    qk::LONG length = rtbase::StrToInt(kFieldValueHigh, value, 10, ok);
    // A negative length would make the body transfer run backwards: it is
    // refused like any other value that is not a length.
    if (ok && length >= 0) request.ContentLength = length;
  } else if (Is(name, ehContent_Type_low)) {
    int semicolon = rtbase::StrFindChar(kTokenHigh, lower, ';');
    if (semicolon >= 0) lower[semicolon] = 0;
    rtbase::StrTrim(kTokenHigh, lower);
    if (Is(lower, ehContent_Type_Form)) request.ContentType = kContentTypeForm;
    else if (Is(lower, ehContent_Type_Multipart)) request.ContentType = kContentTypeMultipart;
    else request.ContentType = kContentTypeOther;
  } else if (Is(name, rhAuthorization_low)) {
    if (Item(value, " ", 0, item) && Is(item, asBasic)) {
      rtbase::StrItem(kItemHigh, item, kFieldValueHigh, value, 1, " ", 1);
      DecodeCredentials(kItemHigh, item, request);
    }
  } else if (Is(name, ghTransfer_Encoding_low)) {
    request.TransferEncodingGiven = true;
  } else if (Is(name, rhTE_low)) {
    for (qk::DWORD i = 0; Item(value, ",", i, item); ++i) {
      if (Is(item, ghChunked)) {
        request.ChunkedFlags |= kChunkedAccepted;
        break;
      }
    }
  } else if (Is(name, rhIf_Modified_Since_low)) {
    StringToSystemTime(kTokenHigh, lower, request.IfModifiedSince);
  }
}

void UrlDecode(qk::DWORD high, char* uri) {
  qk::DWORD length = rtbase::StrLength(high, uri);
  qk::DWORD out = 0;
  bool escaped = false;
  for (qk::DWORD in = 0; in < length;) {
    // "%" followed by two more characters.
    // "%00" stays as written: a zero byte would end the text early and
    // make the content source see another path than the one asked for.
    if (uri[in] == '%' && length - in > 2 && !(uri[in + 1] == '0' && uri[in + 2] == '0')) {
      uri[out++] = static_cast<char>(HexDigit(uri[in + 1]) * 16 + HexDigit(uri[in + 2]));
      in += 3;
      escaped = true;
    } else {
      uri[out++] = uri[in++];
    }
  }
  if (out <= high) uri[out] = 0;
  if (!escaped) return;
  static thread_local char16_t wide[kURIHigh + 1];
  qk::DWORD decoded = rtbase::StrLength(high, uri);
  int n = w32::MultiByteToWideChar(w32::CP_UTF8, 0, uri, static_cast<int>(decoded), wide, kURIHigh + 1);
  if (n <= 0) return;
  int written = w32::WideCharToMultiByte(w32::CP_ACP, w32::WC_COMPOSITECHECK, wide, n, uri,
                                         static_cast<int>(high), nullptr, nullptr);
  if (written < 0) written = 0;
  uri[written] = 0;
}

void DecodeCredentials(qk::DWORD high, const char* encoded, TRequest& request) {
  request.User[0] = 0;
  request.Password[0] = 0;
  qk::DWORD length = rtbase::StrLength(high, encoded);
  if (length % 4 != 0) return;
  char decoded[kDecodedMax + 1];
  qk::DWORD n = 0;
  for (qk::DWORD i = 0; i + 4 <= length && n + 3 <= kDecodedMax; i += 4) {
    std::uint32_t group = 0;
    for (int k = 0; k < 4; ++k) group = (group << 6) | static_cast<std::uint32_t>(Base64Digit(encoded[i + k]));
    decoded[n++] = static_cast<char>((group >> 16) & 0xFF);
    decoded[n++] = static_cast<char>((group >> 8) & 0xFF);
    decoded[n++] = static_cast<char>(group & 0xFF);
  }
  decoded[n] = 0;  // the text ends at its first zero byte ("=" decodes as 0)
  int colon = rtbase::StrFindChar(kDecodedMax, decoded, ':');
  if (colon < 0) return;
  decoded[colon] = 0;
  CutText(kUserHigh, request.User, kDecodedMax, decoded);
  CutText(kPasswordHigh, request.Password, kDecodedMax, decoded + colon + 1);
}

}  // namespace detail

}  // namespace httplink

namespace httplink {

void CHTTPConnection::Parse() {
  // A request header has begun: it is bounded from its first byte on.
  if (!deadlineArmed_) ArmDeadline(kHeaderTimeoutMs);
  DWORD pos = 0;
  for (;;) {
    const char* from = RecvBuffer + pos;
    const void* found = std::memchr(from, detail::kLineFeed, RecvCount - pos);
    if (!found) {
      if (pos == 0 && RecvCount >= kBufferFill) {
        AbuseGuard();
        return;
      }
      std::memmove(RecvBuffer, RecvBuffer + pos, RecvCount - pos);
      RecvCount -= pos;
      return;
    }
    const DWORD lineEnd = static_cast<DWORD>(static_cast<const char*>(found) - RecvBuffer);
    const DWORD count = lineEnd - pos;
    const DWORD next = lineEnd + 1;
    if (count == 0 || (count == 1 && RecvBuffer[pos] == detail::kReturn)) {
      std::memmove(RecvBuffer, RecvBuffer + next, RecvCount - next);
      RecvCount -= next;
      EndOfHeader();
      return;
    }
    // A header block beyond its bounds is answered at once and the rest of
    // what the client sends is dropped unread.
    Request.HeaderBytes += next - pos;
    if (++Request.HeaderLines > kMaxHeaderLines || Request.HeaderBytes > kMaxHeaderBytes) {
      Request.Refused = kRefusedHeaderTooLarge;
      RecvCount = 0;
      discarding_ = true;
      EndOfHeader();
      return;
    }
    if (Request.Method == kMethodNone) detail::InterpretRequestLine(Request, from, count);
    else detail::InterpretHeaderLine(Request, from, count);
    pos = next;
  }
}

void CHTTPConnection::EndOfHeader() {
  StopDeadline();
  if (Request.TransferEncodingGiven && Request.ContentLengthGiven) Request.Refused = kRefusedAmbiguousLength;
  if (Request.Refused != kRefusedNone) {
    Respond();
    return;
  }
  const bool form = Request.ContentType == kContentTypeForm || Request.ContentType == kContentTypeMultipart;
  if (Request.Method == kMethodPost && form && Request.ContentLength != -1) {
    Posting = true;
    const char* type = "";
    vlist::CListElem* e = nullptr;
    for (bool ok = Request.RequestFields.GetFirst(e); ok; ok = Request.RequestFields.GetNext(e)) {
      auto* field = static_cast<CRequestFieldListElem*>(e);
      if (rtbase::StrEqual(kFieldNameHigh, field->Name, sizeof(ehContent_Type_low) - 1, ehContent_Type_low)) {
        type = field->Value;
        break;
      }
    }
    DataSource->OpenPost(Request.ContentLength, kURIHigh, Request.URI, kContentTypeHigh, type, PeerAddress);
    ReceiveBody();
  } else if (Request.Method == kMethodPut && Request.ContentLength != -1) {
    Request.Status = kStatusNoContent;
    if (DataSource->OpenPut(kURIHigh, Request.URI, PeerAddress, Request.RequestFields, &Request.ContentLength,
                            &Request.Status) == kPutAccept) {
      Putting = true;
      ReceiveBody();
    } else {
      Request.Status = kStatusForbidden;
      Respond();
    }
  } else {
    Respond();
  }
}

}  // namespace httplink
