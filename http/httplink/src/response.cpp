// Composing the answer to a request: choosing the status from the request
// and the content source's answer, the status line, the header block, the
// authentication challenge and the size of a chunked body.
#include <algorithm>
#include <cstring>

#include "httplink/httpdate.h"
#include "httplink/protocol.h"
#include "httplink/server.h"
#include "parse.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "w32/time.h"

namespace httplink {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kServerName[] = " Quorvik Lab HTTP Server version 4.0";
constexpr char kBasicRealm[] = " Basic realm=\"";
constexpr DWORD kNumberHigh = 15;
constexpr DWORD kDateHigh = 63;

}  // namespace

void CHTTPConnection::Append(const char* text, DWORD count) {
  const DWORD room = kBufferFill - std::min(SendCount, kBufferFill);
  const DWORD n = std::min(count, room);
  std::memcpy(SendBuffer + SendCount, text, n);
  SendCount += n;
}

void CHTTPConnection::AppendText(const char* text) { Append(text, static_cast<DWORD>(std::strlen(text))); }

bool CHTTPConnection::KeptAlive() const {
  return Request.ConnectionOption == kConnectionKeepAlive && !closeAfter_;
}

void CHTTPConnection::StatusLine(const char* statusText) {
  AppendText(Request.Version == kVersion10 ? pvHTTP_1_0 : pvHTTP_1_1);
  AppendText(" ");
  AppendText(statusText);
  AppendText(kLineEnd);
}

void CHTTPConnection::HeaderBlock(bool chunked, std::int32_t contentLength, vlist::CList* responseFields) {
  char number[kNumberHigh + 1];
  bool ok = false;
  // A message is framed by its chunks or by its length, never by both.
  chunkedBody_ = chunked && KeptAlive();
  chunkOpen_ = false;
  if (contentLength != -1 && !chunkedBody_) {
    AppendText(ehContent_Length);
    AppendText(" ");
    rtbase::IntToStr(contentLength, kNumberHigh, number, 10, ok);
    AppendText(number);
    AppendText(kLineEnd);
  }
  w32::SYSTEMTIME now{};
  w32::GetSystemTime(&now);
  char date[kDateHigh + 1];
  SystemTimeToString(now, kDateHigh, date);
  AppendText(ghDate);
  AppendText(date);
  AppendText(kLineEnd);
  AppendText(rhServer);
  AppendText(kServerName);
  AppendText(kLineEnd);
  AppendText(ghConnection);
  AppendText(" ");
  AppendText(KeptAlive() ? ghConnection_Keep_Alive : ghConnection_Close);
  AppendText(kLineEnd);
  if (responseFields) {
    // Read through the links alone: the list's cursor belongs to whoever
    // writes the list, and other connections send the same list at once.
    for (const vlist::CListElem* e = responseFields->first; e != nullptr; e = e->next) {
      const auto* line = static_cast<const CResponseFieldListElem*>(e);
      Append(line->Line, rtbase::StrLength(kHeaderLineHigh, line->Line));
      AppendText(kLineEnd);
    }
  }
  if (chunkedBody_) {
    AppendText(ghTransfer_Encoding);
    AppendText(" ");
    AppendText(ghTransfer_Encoding_Chunked);
    AppendText(kLineEnd);
  }
  AppendText(kLineEnd);
}

void CHTTPConnection::ShortAnswer(const char* statusText, vlist::CList* responseFields) {
  StatusLine(statusText);
  HeaderBlock(false, 0, responseFields);
}

void CHTTPConnection::Respond() {
  SendCount = 0;
  const std::int32_t method = Request.Method;
  if (Request.Version != kVersion10 && Request.Version != kVersion11) {
    closeAfter_ = true;
    ShortAnswer(scHTTP_Version_Not_Supported, nullptr);
    SendStep();
    return;
  }
  if (Request.Refused != kRefusedNone) {
    closeAfter_ = true;
    ShortAnswer(scBad_Request, nullptr);
    SendStep();
    return;
  }
  switch (method) {
    case kMethodNone:
      closeAfter_ = true;
      ShortAnswer(scBad_Request, nullptr);
      SendStep();
      return;
    case kMethodGet:
    case kMethodHead:
      break;
    case kMethodPost:
      if (Request.ContentLength == -1) {
        ShortAnswer(scLength_Required, nullptr);
        SendStep();
        return;
      }
      if (Request.ContentType != kContentTypeForm && Request.ContentType != kContentTypeMultipart) {
        ShortAnswer(scBad_Request, nullptr);
        SendStep();
        return;
      }
      break;  // the body has been received: the content source answers the form
    case kMethodPut:
      if (Request.ContentLength == -1) {
        ShortAnswer(scLength_Required, nullptr);
      } else {
        Request.ContentLength = -1;
        StatusLine(StatusText(Request.Status));
        HeaderBlock((Request.ChunkedFlags & kChunkedAccepted) != 0, Request.ContentLength, nullptr);
      }
      SendStep();
      return;
    default:
      closeAfter_ = true;
      ShortAnswer(scNot_Implemented, nullptr);
      SendStep();
      return;
  }

  const bool head = method == kMethodHead;
  vlist::CList* responseFields = nullptr;
  char realm[kRealmHigh + 1] = {};
  std::int32_t answer = kGetNotFound;
  if (!CloseRequested()) {
    detail::UrlDecode(kURIHigh, Request.URI);
    Request.Status = kStatusOK;
    answer = DataSource->OpenGet(kURIHigh, Request.URI, PeerAddress, kUserHigh, Request.User, kPasswordHigh,
                                 Request.Password, Request.IfModifiedSince, Request.RequestFields,
                                 &Request.ContentLength, kRealmHigh, realm, &responseFields, &Request.Status, head);
  }
  switch (answer) {
    case kGetServe: {
      const bool chunked = (Request.ChunkedFlags & kChunkedAccepted) != 0;
      StatusLine(StatusText(Request.Status));
      HeaderBlock(chunked, Request.ContentLength, responseFields);
      if (head) {
        // The header block of the GET answer, and no body at all.
        chunkedBody_ = false;
        DataSource->CloseGet();
      } else {
        BodyPending = true;
        if (chunkedBody_) {
          // The whole body goes as one chunk of the content source's length.
          char size[kNumberHigh + 1];
          bool ok = false;
          rtbase::CardToStr(static_cast<DWORD>(Request.ContentLength), kNumberHigh, size, 16, ok);
          AppendText(size);
          AppendText(kLineEnd);
          chunkOpen_ = true;
        }
        // The first piece of the body goes out with the header, in one
        // send: a small answer is one segment.
        DWORD count = 0;
        const DWORD room = kBufferFill - std::min(SendCount, kBufferFill);
        const bool last = DataSource->Get(SendBuffer + SendCount, room, &count);
        SendCount += std::min(count, room);
        if (last) {
          BodyPending = false;
          DataSource->CloseGet();
        }
      }
      break;
    }
    case kGetNotModified:
      ShortAnswer(scNot_Modified, responseFields);
      DataSource->CloseGet();
      break;
    case kGetUnauthorized:
      closeAfter_ = true;
      StatusLine(scUnauthorized);
      AppendText(rhWWW_Authenticate);
      AppendText(kBasicRealm);
      Append(realm, rtbase::StrLength(kRealmHigh, realm));
      AppendText("\"");
      AppendText(kLineEnd);
      HeaderBlock(false, 0, responseFields);
      break;
    case kGetNoContent:
      closeAfter_ = true;
      ShortAnswer(scNo_Content, responseFields);
      break;
    default:
      ShortAnswer(method == kMethodPost ? scNo_Content : scNot_Found, responseFields);
      break;
  }
  SendStep();
}

}  // namespace httplink
