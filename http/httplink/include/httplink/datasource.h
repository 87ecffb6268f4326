// The content source: the boundary between the HTTP server and whoever
// serves content. The server makes one for every accepted connection
// (CHTTPServer::CreateDataSource) and calls it for every request of that
// connection; it never interprets URIs, files or forms itself. The base
// class answers every GET "404 Not Found" and refuses every PUT, so that a
// derived class overrides only what it serves.
//
// Per request the server calls one of the sequences
//   OpenGet [Get ... CloseGet]             GET, HEAD
//   OpenPost Post ... ClosePost, then the OpenGet sequence for the answer
//   OpenPut [Put ... ClosePut]             PUT
// and Cleanup once when the connection ends.
//
// Ownership: a content source is allocated from the storage service
// (utilkit::StorageNew) by CreateDataSource and released by its connection
// with rtbase::StorageFree, without a destructor call: it holds nothing that
// needs more than Cleanup to release. A response field list handed out by
// OpenGet belongs to the content source and stays valid and unchanged until
// CloseGet (or, for answers without CloseGet, until the next call).
// Threads: Init runs on the server's thread before the connection's thread
// starts; every other call runs on the connection's thread, one at a time.
// A content source that touches shared application state synchronises
// itself.
// Errors: reported through the answers below; nothing throws.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "w32/time.h"

namespace httplink {

using qk::DWORD;

// Answers of OpenGet.
inline constexpr std::int32_t kGetServe = 0;         // status line, header block, body through Get
inline constexpr std::int32_t kGetNotModified = 1;   // "304 Not Modified"
inline constexpr std::int32_t kGetNotFound = 2;      // "404 Not Found" ("204 No Content" after a POST); any other value too
inline constexpr std::int32_t kGetUnauthorized = 3;  // "401 Unauthorized" with the realm; the connection closes
inline constexpr std::int32_t kGetNoContent = 4;     // "204 No Content"; the connection closes

// Answers of OpenPut.
inline constexpr std::int32_t kPutAccept = 0;
inline constexpr std::int32_t kPutRefuse = 1;  // any value but kPutAccept refuses ("403 Forbidden")

// Capacities the server passes (highest indices, and Get's buffer).
inline constexpr DWORD kConfigTextHigh = 259;
inline constexpr DWORD kRealmHigh = 63;
inline constexpr DWORD kContentTypeHigh = 127;
inline constexpr DWORD kLogMessageHigh = 4095;
inline constexpr DWORD kGetCapacity = 64511;

class CDataSource {
 public:
  CDataSource() = default;
  CDataSource(const CDataSource&) = delete;
  CDataSource& operator=(const CDataSource&) = delete;

  // The server's two configuration texts, once, right after creation.
  virtual void Init(DWORD high1, const char* text1, DWORD high2, const char* text2);

  // Asked for GET, HEAD and the answer to a POST whose body was received.
  //   uri            URL-decoded
  //   peer           the client's IPv4 address, host byte order
  //   user, password from Basic credentials, empty without them
  //   ifModifiedSince year 0 when the request had none
  //   requestFields  the request's CRequestFieldListElem list
  //   contentLength  set after kGetServe: the exact number of bytes Get
  //                  delivers, or -1 to send no Content-Length
  //   realm          written for kGetUnauthorized
  //   responseFields null on entry; may be set to a list of
  //                  CResponseFieldListElem lines for the header block
  //   status         200 on entry; may be set to any code of the status table
  //   head           a HEAD request (no body is drawn)
  // Base: kGetNotFound.
  virtual std::int32_t OpenGet(DWORD uriHigh, const char* uri, DWORD peer, DWORD userHigh, const char* user,
                               DWORD passwordHigh, const char* password, const w32::SYSTEMTIME& ifModifiedSince,
                               vlist::CList& requestFields, std::int32_t* contentLength, DWORD realmHigh,
                               char* realm, vlist::CList** responseFields, std::int32_t* status, bool head);
  // The next piece of the body: at most capacity bytes into buffer, their
  // number into *count; true with the last piece (a piece of 0 bytes with
  // false is allowed). Asked again only once the previous piece has been
  // sent. Base: 0 bytes, true.
  virtual bool Get(char* buffer, DWORD capacity, DWORD* count);
  // After the last Get; directly after kGetServe to HEAD and after
  // kGetNotModified. Base: nothing.
  virtual void CloseGet();

  // A form POST with a Content-Length: uri as received (not decoded), the
  // Content-Type value as received (with its parameters). Base: nothing.
  virtual void OpenPost(std::int32_t contentLength, DWORD uriHigh, const char* uri, DWORD typeHigh,
                        const char* contentType, DWORD peer);
  // Every piece of the body in order; the pieces add up to the length.
  virtual void Post(const char* data, DWORD count);
  // After the last piece, before OpenGet asks for the answer.
  virtual void ClosePost(DWORD uriHigh, const char* uri);

  // A PUT with a Content-Length; status is 204 on entry. kPutAccept takes
  // the body. Base: kPutRefuse.
  virtual std::int32_t OpenPut(DWORD uriHigh, const char* uri, DWORD peer, vlist::CList& requestFields,
                               std::int32_t* contentLength, std::int32_t* status);
  virtual void Put(const char* data, DWORD count);
  virtual void ClosePut();

  // Once, on the connection's thread, when the connection ends.
  virtual void Cleanup();
  // A report of the server about this connection (the abuse guard).
  virtual void LogMessage(DWORD high, const char* text);
};

}  // namespace httplink
