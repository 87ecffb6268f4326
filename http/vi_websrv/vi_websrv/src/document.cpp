// The documents of the httpd instrument's cache, their reader/writer lock
// and the tree that finds them by path.
#include "vi_websrv/document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "httplink/request.h"

#include "qk_comp/acl.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/storage_new.h"

namespace vi_websrv {

namespace {

bool SameNameIgnoringCase(const char* line, const char* name) {
  const std::size_t n = std::strlen(name);
  if (std::strlen(line) < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char a = line[i], b = name[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// A search key of the tree: a path without a document.
class CPathKey : public vtree::CAVLTreeElem {
 public:
  CPathKey(DWORD length, const char* path) : Path(path, std::min<DWORD>(length, kPathHigh + 1)) {}
  qk::INT Compare(vtree::CAVLTreeElem* other) override {
    const std::string& p = static_cast<CDocument*>(other)->Path;
    return rtbase::StrCompare(DWORD(Path.size()), Path.data(), DWORD(p.size()), p.data());
  }
  std::string Path;
};

}  // namespace

CDocument::CDocument(DWORD pathLength, const char* path)
    : Path(path, std::min<DWORD>(pathLength, kPathHigh + 1)) {
  UpdatedEvent = w32::CreateEventW(nullptr, false, false, nullptr);
  AccessEvent = w32::CreateEventW(nullptr, true, true, nullptr);
  w32::InitializeCriticalSection(&Lock);
}

CDocument::~CDocument() {
  // An own list of the running application: its expressions go with the
  // engine, the entries are the document's.
  if ((State & dfOwnAccess) != 0) qk_comp::FreeACL(Access, AccessCount, nullptr);
  ClearHeaders();
  w32::DeleteCriticalSection(&Lock);
  if (UpdatedEvent != nullptr) w32::CloseHandle(UpdatedEvent);
  if (AccessEvent != nullptr) w32::CloseHandle(AccessEvent);
}

qk::INT CDocument::Compare(vtree::CAVLTreeElem* other) {
  const std::string& p = static_cast<CDocument*>(other)->Path;
  return rtbase::StrCompare(DWORD(Path.size()), Path.data(), DWORD(p.size()), p.data());
}

bool CDocument::ContentValid() {
  // The mark is consumed by every test, so one ExpireFileCache costs one
  // regeneration and no more.
  const bool expired = Expired.exchange(0) != 0;
  if ((State & dfFromFile) != 0) return true;
  return !Content.empty() && ExpiryTick != 0 && rtbase::TickCount64() < ExpiryTick && (State & dfInvalid) == 0 &&
         !expired;
}

bool CDocument::Begin() {
  // The first caller owns the token that the document was made without;
  // the test and its clearing are one step, so that two first callers
  // cannot both skip the wait.
  if (!FirstUse.exchange(false)) w32::WaitForSingleObject(UpdatedEvent, w32::INFINITE);
  w32::EnterCriticalSection(&Lock);
  if (ContentValid()) {
    if (Readers++ == 0) w32::ResetEvent(AccessEvent);
    w32::SetEvent(UpdatedEvent);
    w32::LeaveCriticalSection(&Lock);
    return true;
  }
  w32::LeaveCriticalSection(&Lock);
  // The writer keeps the token: new readers wait, earlier ones finish.
  w32::WaitForSingleObject(AccessEvent, w32::INFINITE);
  std::vector<std::uint8_t>().swap(Content);
  return false;
}

void CDocument::Publish() {
  w32::EnterCriticalSection(&Lock);
  if (Readers++ == 0) w32::ResetEvent(AccessEvent);
  ExpiryTick = CacheTimeMs == 0 ? 0 : rtbase::TickCount64() + CacheTimeMs;
  w32::SetEvent(UpdatedEvent);
  w32::LeaveCriticalSection(&Lock);
}

void CDocument::End() {
  w32::EnterCriticalSection(&Lock);
  if (Readers > 0 && --Readers == 0) w32::SetEvent(AccessEvent);
  w32::LeaveCriticalSection(&Lock);
}

DWORD CDocument::LockedState() {
  w32::EnterCriticalSection(&Lock);
  const DWORD state = State;
  w32::LeaveCriticalSection(&Lock);
  return state;
}

void CDocument::MarkStale() {
  w32::EnterCriticalSection(&Lock);
  State = (State & ~(dfFromFile | dfRedirected)) | dfInvalid;
  w32::LeaveCriticalSection(&Lock);
}

void CDocument::Invalidate() {
  Occurrences.clear();
  Receivers.clear();
  // The marks of what the document owns stay: its own access list is
  // released with it.
  State = dfInvalid | (State & (dfOwnAccess | dfOwnCacheTime));
}

bool CDocument::HasHeader(const char* nameWithColon) {
  for (vlist::CListElem* e = HeaderLines.first; e != nullptr; e = e->next)
    if (SameNameIgnoringCase(static_cast<httplink::CResponseFieldListElem*>(e)->Line, nameWithColon)) return true;
  return false;
}

void CDocument::AddHeaderIfAbsent(const char* nameWithColon, const std::string& value) {
  if (HasHeader(nameWithColon)) return;
  auto* line = utilkit::StorageNew<httplink::CResponseFieldListElem>();
  const std::string text = std::string(nameWithColon) + value;
  std::snprintf(line->Line, sizeof line->Line, "%s", text.c_str());
  HeaderLines.Append(line);
}

void CDocument::ClearHeaders() { HeaderLines.DisposeList(); }

CDocument* CDocumentCache::FindPath(DWORD pathLength, const char* path) {
  CPathKey key(pathLength, path);
  vtree::CAVLTreeElem* found = nullptr;
  Find(&key, found);
  return static_cast<CDocument*>(found);
}

CDocument* CDocumentCache::FindOrAdd(DWORD pathLength, const char* path, bool& isNew) {
  CDocument* doc = FindPath(pathLength, path);
  isNew = doc == nullptr;
  if (isNew) {
    doc = utilkit::StorageNew<CDocument>(pathLength, path);
    Insert(doc);
  }
  return doc;
}

CDocument* CDocumentCache::NextAfter(const std::string& path) {
  vtree::CAVLTreeElem* found = nullptr;
  if (path.empty()) {
    GetFirst(found);
  } else {
    CPathKey key(DWORD(path.size()), path.data());
    GetNext(&key, found);
  }
  return static_cast<CDocument*>(found);
}

void SweepDocument(CDocument* doc) {
  if (!doc->Begin()) doc->Publish();
  doc->End();
}

}  // namespace vi_websrv
