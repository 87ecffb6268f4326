// The httpd instrument's content source, vi_websrv::CHttpdDataSource
// (src/content.cpp): one per connection, it maps a URL to a document of
// the instrument's cache (a disk file, an evaluated HTML page, a page made
// by a procedure or the picture of an instrument), checks the document's
// access list against the Basic credentials, serves cached content while
// it is valid, answers conditional requests and hands the work that
// touches the application to the GUI thread through the instrument's
// request protocol. Form data (the query of a GET, the body of a form
// POST) are collected here and processed once the request's access is
// granted (src/form_results.cpp).
//
// URL paths are brought to one form (CHttpd::CanonicalPath: decoded, one
// separator, no empty or "." components, ".." resolved, each component as
// the disk spells it) that names the document in the cache, picks its
// access list and is opened; a path that would leave the root directory
// ("..", a drive, a zero byte, a link pointing out) is answered
// "404 Not Found".
//
// Ownership: made by CHttpd::CreateDataSource with utilkit::StorageNew and
// freed by the server with rtbase::StorageFree without a destructor:
// Cleanup releases everything it holds (the document it reads or writes,
// the open file, the posted data). The instrument outlives its server's
// connections.
// Threads: the connection's thread (Init on the server's); documents and
// the cache are shared with other connections under their locks.
// Errors: answers of OpenGet (httplink::kGet...); nothing throws.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "httplink/datasource.h"
#include "qk/types.h"
#include "w32/handle.h"
#include "w32/time.h"

namespace vi_websrv {

using qk::DWORD;

class CHttpd;
class CDocument;

// The most bytes of an upload one request may hand in, and of URL-encoded
// form data (a query or a form body).
inline constexpr std::size_t kMaxPostedBytes = std::size_t(64) << 20;
inline constexpr std::size_t kMaxFormBytes = std::size_t(1) << 20;

// The realm of a protected document: this text and the list's number in
// upper-case hexadecimal.
inline constexpr char kRealmPrefix[] = "Quorvik Lab ACL ";

// The instrument's flag bits are set and taken atomically: connection
// threads and the GUI thread change different bits of the one word.
inline void SetFlagBits(DWORD& flags, DWORD bits) { std::atomic_ref<DWORD>(flags).fetch_or(bits); }
inline DWORD TakeFlagBits(DWORD& flags, DWORD bits) { return std::atomic_ref<DWORD>(flags).fetch_and(~bits) & bits; }
inline DWORD FlagBits(const DWORD& flags, DWORD bits) {
  return std::atomic_ref<DWORD>(const_cast<DWORD&>(flags)).load() & bits;
}

class CHttpdDataSource : public httplink::CDataSource {
 public:
  explicit CHttpdDataSource(CHttpd* owner) : Owner(owner) {}

  void Init(DWORD high1, const char* text1, DWORD high2, const char* text2) override;
  std::int32_t OpenGet(DWORD uriHigh, const char* uri, DWORD peer, DWORD userHigh, const char* user,
                       DWORD passwordHigh, const char* password, const w32::SYSTEMTIME& ifModifiedSince,
                       vlist::CList& requestFields, std::int32_t* contentLength, DWORD realmHigh, char* realm,
                       vlist::CList** responseFields, std::int32_t* status, bool head) override;
  bool Get(char* buffer, DWORD capacity, DWORD* count) override;
  void CloseGet() override;
  void OpenPost(std::int32_t contentLength, DWORD uriHigh, const char* uri, DWORD typeHigh,
                const char* contentType, DWORD peer) override;
  void Post(const char* data, DWORD count) override;
  void ClosePost(DWORD uriHigh, const char* uri) override;
  void Cleanup() override;
  void LogMessage(DWORD high, const char* text) override;

  // --- Fields ---------------------------------------------------------------------------
  std::string RootDir;    // without a trailing "\"
  std::string IndexFile;
  CHttpd* Owner = nullptr;
  w32::HANDLE File = nullptr;  // null: none
  CDocument* Document = nullptr;
  DWORD Access = 0;            // kAccessNone, kAccessReader, kAccessWriter
  std::size_t ReadOffset = 0;
  std::uint64_t FileLeft = 0;  // bytes of the open file still to send
  bool ServeFile = false;      // this answer's body comes from File
  // Posted data: the body of a form POST or the query of a GET.
  std::string Posted;
  std::int64_t PostedExpected = 0;
  bool HasPosted = false;
  bool PostedFromQuery = false;  // the query of a GET, not a POST's body
  std::string PostedURI;
  std::string PostedType;
  DWORD Peer = 0;
  // The header lines of an answer given without its document (204, 404):
  // a copy, this source's until its next OpenGet or Cleanup.
  vlist::CList AnswerLines;  // of httplink::CResponseFieldListElem

  // The disk file of a normalised URL path: "\" alone is the index file,
  // any other path lies under the root directory. Empty for a path that
  // would leave it.
  std::string MapPath(const std::string& path) const;

 private:
  // Ends the current document's read (a writer publishes first).
  void ReleaseDocument();
  void CloseFile();
  bool OpenFile(const std::string& path, std::uint64_t& size, w32::SYSTEMTIME& time);
  // Processes the posted data (when any) as the form processing does and
  // forgets it; uri receives the URI an event may have changed.
  void ProcessPosted(std::string* uri);
  void DiscardPosted();
  // The work of a writer; the OpenGet answer.
  std::int32_t Regenerate(bool head, vlist::CList& requestFields, std::int32_t* contentLength,
                          std::int32_t* status, vlist::CList** responseFields, const std::string& query);
  // False when the instrument stopped before the GUI thread did the work.
  bool RequestFromGUI(DWORD message, vlist::CList& requestFields, const std::string& query);
  // The lines *responseFields points to copied into AnswerLines, which it
  // then points to.
  void KeepAnswerLines(vlist::CList** responseFields);
};

}  // namespace vi_websrv
