// The httpd instrument's document cache: one CDocument for every URL path
// that was asked for (or registered in advance), kept in a balanced tree
// ordered by path (src/document.cpp).
//
// A document holds what was last produced for its path (the content, its
// header lines, its time and status) and a lock that lets many readers
// send that content together while one writer produces it anew:
//   Begin      -> true: the content is valid and the caller is a reader;
//                 false: the caller is the only writer, the old content is
//                 gone and every earlier reader has ended.
//   Publish    the writer becomes a reader; the content stays valid for the
//              document's cache time.
//   End        a reader is done.
//   Invalidate the content no longer counts; the page's scan results go.
// The lock token (UpdatedEvent, auto-reset) is taken by Begin and handed
// back by Begin (reader) or Publish (writer); the no-readers event
// (AccessEvent, manual reset) is set while no reader is left.
//
// Ownership: documents are allocated with utilkit::StorageNew and ended by
// the tree (Done runs the destructor, which releases the events, the lock,
// the content and the lists; the tree then frees the storage). A document's
// own access list (dfOwnAccess) is the document's; otherwise the list
// belongs to the instrument's settings.
// Threads: Begin, Publish, End and Invalidate run on connection threads and
// the cache sweeper; the fields other than the lock's are written only by
// the writer. The tree itself is guarded by the instrument's cache lock,
// held by the caller of CDocumentCache's operations.
// Errors: none; a failed wait is treated as the event's signal.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "vi_websrv/httpd.h"
#include "w32/handle.h"
#include "w32/sync.h"
#include "w32/time.h"

namespace qk_comp {
struct TACL;
}

namespace vi_websrv {

using qk::DWORD;

// State flags of a document.
inline constexpr DWORD dfInvalid = 1u << 0;           // content invalid
inline constexpr DWORD dfFromFile = 1u << 1;          // served from its disk file
inline constexpr DWORD dfScanned = 1u << 2;           // identifier occurrences found
inline constexpr DWORD dfReceiversScanned = 1u << 3;  // page receivers found
inline constexpr DWORD dfOwnAccess = 1u << 4;         // has its own access list
inline constexpr DWORD dfOwnCacheTime = 1u << 5;      // has its own cache time
inline constexpr DWORD dfRedirected = kDocRedirected; // the content is a file name

// Access state of a content source on its current document.
inline constexpr DWORD kAccessNone = 0;
inline constexpr DWORD kAccessReader = 1;
inline constexpr DWORD kAccessWriter = 2;

inline constexpr std::uint64_t kDefaultCacheTimeMs = 500;
inline constexpr DWORD kDefaultStatus = 200;
inline constexpr DWORD kUserNameHigh = 63;  // 64 characters
// A document designates no item of the instruments or pages lists.
inline constexpr DWORD kNoItem = 0xFFFFFFFF;

// Kinds of identifier occurrences on an HTML page.
inline constexpr DWORD okExpression = 0;
inline constexpr DWORD okCall = 1;

// One identifier found on one page: where it stands and what replaces it.
struct TOccurrence {
  DWORD Kind = okExpression;
  DWORD Item = 0;                   // index into the expressions or calls list
  DWORD IdLength = 0;               // characters
  std::vector<DWORD> Positions;     // byte offsets into the page, ascending
  std::string Replacement;          // bytes (UTF-16 on a UTF-16 page)
};

class CDocument final : public vtree::CAVLTreeElem {
 public:
  // The path is cut to its 260 characters; the events and the lock exist
  // from here to Done.
  CDocument(DWORD pathLength, const char* path);
  ~CDocument();
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override { this->~CDocument(); }

  bool Begin();
  void Publish();
  void End();
  void Invalidate();
  // The ExpireFileCache mark: the next validity test fails once.
  void MarkExpired() { Expired.store(1); }
  // For readers, which share the document: the state flags read, and the
  // content given up (its file is gone or changed), under the document's
  // own lock. The next Begin makes a writer.
  DWORD LockedState();
  void MarkStale();

  // --- The lock ---------------------------------------------------------------------------------
  w32::HANDLE UpdatedEvent = nullptr;  // the lock token
  w32::CRITICAL_SECTION Lock{};
  DWORD Readers = 0;
  w32::HANDLE AccessEvent = nullptr;   // no readers
  std::atomic<DWORD> Expired{0};
  // The first Begin takes the token that the document was made without.
  std::atomic<bool> FirstUse{true};
  DWORD State = 0;

  // --- The request that last produced it ----------------------------------------------------------
  DWORD ClientAddress = 0;
  std::string UserName;
  DWORD UserLevel = 0;

  // --- What it is -----------------------------------------------------------------------------------
  std::string Path;
  DWORD PathPos = 0;       // source positions for the development environment
  DWORD CacheTimePos = 0;
  w32::SYSTEMTIME Time{};      // Last-Modified
  w32::SYSTEMTIME FileTime{};  // the disk file's modification time when it was last read
  DWORD InstrumentItem = kNoItem;
  DWORD PageItem = kNoItem;

  // --- What it holds ------------------------------------------------------------------------------
  std::vector<std::uint8_t> Content;
  vlist::CList HeaderLines;              // httplink::CResponseFieldListElem, the response's lines
  std::uint64_t CacheTimeMs = kDefaultCacheTimeMs;
  std::uint64_t ExpiryTick = 0;          // 0: none
  DWORD Status = kDefaultStatus;
  std::string UrlData;                   // decoded form data of the request
  qk_comp::TACL* Access = nullptr;
  DWORD AccessCount = 0;
  std::vector<TOccurrence> Occurrences;
  std::vector<DWORD> Receivers;          // receiver handles of the page's receivers items, each once

  // Whether a header line of the name (with its colon, without regard
  // to case) is there.
  bool HasHeader(const char* nameWithColon);
  // Adds "name" and value (value starts with its blank) unless a line of
  // that name is there; the line is cut to its capacity.
  void AddHeaderIfAbsent(const char* nameWithColon, const std::string& value);
  void ClearHeaders();

 private:
  bool ContentValid();
};

// The documents by path. The caller holds the instrument's cache lock.
class CDocumentCache final : public vtree::CAVLTree {
 public:
  ~CDocumentCache() { DisposeTree(); }
  // The document of the path, or null.
  CDocument* FindPath(DWORD pathLength, const char* path);
  // The document of the path, registered when there is none (isNew tells).
  CDocument* FindOrAdd(DWORD pathLength, const char* path, bool& isNew);
  // The documents in path order (the sweeper's walk): the first after the
  // given path, or null.
  CDocument* NextAfter(const std::string& path);
};

// One pass of the sweeper over a document: expired content is released
// without a request.
void SweepDocument(CDocument* doc);

}  // namespace vi_websrv
