// The parsed request that a connection and its content source share, and
// the elements of the request and response header field lists.
//
// Ownership: a TRequest belongs to its connection; the elements of its
// RequestFields list are allocated from the storage service
// (utilkit::StorageNew) and released by Reset, without destructors. A
// content source reads the list during the calls it is given it in and
// keeps no element beyond them. Response field lists belong to the content
// source that hands them to the server (see datasource.h).
// Threads: a request is touched only on its connection's thread.
// Errors: none; malformed input is coded (kMethodOther, kVersionOther, ...)
// and answered by the server.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "w32/time.h"

namespace httplink {

using qk::DWORD;

// Method codes.
inline constexpr std::int32_t kMethodNone = 0;  // no request line yet
inline constexpr std::int32_t kMethodOther = 1;
inline constexpr std::int32_t kMethodGet = 2;
inline constexpr std::int32_t kMethodHead = 3;
inline constexpr std::int32_t kMethodPost = 4;
inline constexpr std::int32_t kMethodPut = 5;

// Protocol version codes.
inline constexpr std::int32_t kVersionNone = 0;
inline constexpr std::int32_t kVersionOther = 1;
inline constexpr std::int32_t kVersion10 = 2;  // "HTTP/1.0"
inline constexpr std::int32_t kVersion11 = 3;  // "HTTP/1.1"

// Connection option codes.
inline constexpr std::int32_t kConnectionNotGiven = 0;
inline constexpr std::int32_t kConnectionOther = 1;
inline constexpr std::int32_t kConnectionClose = 2;
inline constexpr std::int32_t kConnectionKeepAlive = 3;

// Content type codes.
inline constexpr std::int32_t kContentTypeNotGiven = 0;
inline constexpr std::int32_t kContentTypeOther = 1;
inline constexpr std::int32_t kContentTypeForm = 2;       // application/x-www-form-urlencoded
inline constexpr std::int32_t kContentTypeMultipart = 3;  // multipart/form-data

// Bit of ChunkedFlags: the client accepts chunked transfer ("TE: chunked").
inline constexpr DWORD kChunkedAccepted = 0x1;

// Capacities (highest indices) of the request's texts.
inline constexpr DWORD kHostHigh = 63;
inline constexpr DWORD kURIHigh = 8191;
inline constexpr DWORD kUserHigh = 63;
inline constexpr DWORD kPasswordHigh = 63;
inline constexpr DWORD kFieldNameHigh = 63;
inline constexpr DWORD kFieldValueHigh = 127;
inline constexpr DWORD kHeaderLineHigh = 127;

// Bounds of one request's header block: its lines (the request line
// included) and their bytes. A request beyond either is refused.
inline constexpr DWORD kMaxHeaderLines = 128;
inline constexpr DWORD kMaxHeaderBytes = 32768;

// Why a request is refused before its content source sees it (Refused).
inline constexpr std::int32_t kRefusedNone = 0;
inline constexpr std::int32_t kRefusedHeaderTooLarge = 1;  // beyond kMaxHeaderLines or kMaxHeaderBytes
inline constexpr std::int32_t kRefusedAmbiguousLength = 2;  // two Content-Length, or one beside Transfer-Encoding

// One header field of a request: the name in lower case with its colon,
// the value as received (each cut to its capacity).
class CRequestFieldListElem : public vlist::CListElem {
 public:
  char Name[kFieldNameHigh + 1];
  char Value[kFieldValueHigh + 1];

  CRequestFieldListElem();
  // Copies the texts; the copy is linked to no list.
  CRequestFieldListElem(const CRequestFieldListElem& other);
  CRequestFieldListElem& operator=(const CRequestFieldListElem& other);
};

// One whole header line of a response, without its line end (for example
// "Expires: Sun, 06 Nov 1994 08:49:37 GMT").
class CResponseFieldListElem : public vlist::CListElem {
 public:
  char Line[kHeaderLineHigh + 1];

  CResponseFieldListElem();
  CResponseFieldListElem(const CResponseFieldListElem& other);
  CResponseFieldListElem& operator=(const CResponseFieldListElem& other);
};

struct TRequest {
  std::int32_t Method = kMethodNone;
  std::int32_t Version = kVersionNone;
  std::int32_t ConnectionOption = kConnectionNotGiven;
  std::int32_t ContentType = kContentTypeNotGiven;
  // -1 when not given; during a body transfer the bytes still expected.
  std::int32_t ContentLength = -1;
  // Year and month 0 when absent (earlier than every real date).
  w32::SYSTEMTIME IfModifiedSince{};
  DWORD ChunkedFlags = 0;
  // The header block so far: lines and bytes, and the framing fields seen.
  DWORD HeaderLines = 0;
  DWORD HeaderBytes = 0;
  bool ContentLengthGiven = false;
  bool TransferEncodingGiven = false;
  std::int32_t Refused = kRefusedNone;
  // Set before the content source is asked; the content source may change it.
  std::int32_t Status = 200;
  char Host[kHostHigh + 1] = {};
  char URI[kURIHigh + 1] = {};
  char User[kUserHigh + 1] = {};
  char Password[kPasswordHigh + 1] = {};
  vlist::CList RequestFields;  // of CRequestFieldListElem

  TRequest() = default;
  TRequest(const TRequest&) = delete;
  TRequest& operator=(const TRequest&) = delete;
  // Disposes the field list (a connection resets its request instead, as
  // it is released without destructors).
  ~TRequest() { RequestFields.DisposeList(); }

  // Back to "no request": codes 0, no content length, no date, texts empty,
  // the field list disposed. The status is kept.
  void Reset();
};

}  // namespace httplink
