// The httpd instrument's content source: URL to document, access check,
// the cache's readers and writers, conditional answers and the body in
// pieces; and the instrument's side of the document cache (registration,
// expiry, the sweeper's walk).
#include "vi_websrv/content.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "httplink/httpdate.h"
#include "httplink/protocol.h"
#include "httplink/request.h"
#include "qk_comp/acl.h"
#include "qk_serv/users.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "vi_websrv/document.h"
#include "vi_websrv/forms.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv/mime.h"
#include "vi_websrv/pages.h"
#include "w32/codepage.h"
#include "w32/file.h"
#include "w32/path.h"
#include "w32/sync.h"

namespace vi_websrv {

namespace {

inline constexpr char kPathSeparator = '\\';
inline constexpr char kNoCache[] = " no-cache";
inline constexpr DWORD kDateHigh = 63;

std::string Bounded(DWORD high, const char* text) {
  if (text == nullptr) return {};
  return std::string(text, ::strnlen(text, std::size_t(high) + 1));
}

std::string DateText(const w32::SYSTEMTIME& time) {
  char text[kDateHigh + 1] = {};
  httplink::SystemTimeToString(time, kDateHigh, text);
  return text;
}

std::string Now(w32::SYSTEMTIME& time) {
  w32::GetSystemTime(&time);
  return DateText(time);
}

bool SameTime(const w32::SYSTEMTIME& a, const w32::SYSTEMTIME& b) { return httplink::CompareSystemTime(a, b) == 0; }

// OpenGet's answer when the instrument stopped before the GUI thread did
// the request's work (never handed to the server).
inline constexpr std::int32_t kAnswerStopping = -1;

// The native form of a name with every link and ".." resolved (empty when
// it cannot be had).
std::string ResolvedNative(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(w32::MapPathA(name), ec);
  return ec ? std::string() : resolved.string();
}

// Whether a file name, resolved, lies inside the resolved root folder.
bool InsideRoot(const std::string& resolvedRoot, const std::string& file) {
  if (resolvedRoot.empty()) return false;
  const std::string t = ResolvedNative(file);
  if (t == resolvedRoot) return true;
  const std::string prefix = resolvedRoot.back() == '/' ? resolvedRoot : resolvedRoot + '/';
  return t.compare(0, prefix.size(), prefix) == 0;
}

// A number that names the access list in the realm: taken from its
// ranges, so the same rights share one realm and no address is shown.
DWORD AccessListNumber(const qk_comp::TACL* acl, DWORD count) {
  DWORD h = 2166136261u;
  for (DWORD i = 0; i < count; ++i)
    for (DWORD v : {acl[i].From, acl[i].To}) {
      h ^= v;
      h *= 16777619u;
    }
  return h;
}

}  // namespace

// --- The instrument's side of the cache -------------------------------------------------------

httplink::CDataSource* CHttpd::CreateDataSource() { return utilkit::StorageNew<CHttpdDataSource>(this); }

CDocumentCache& CHttpd::DocumentCache() {
  if (Documents == nullptr) Documents = new CDocumentCache;
  return *Documents;
}

bool CHttpd::CanonicalPath(const std::string& path, std::string& canonical) const {
  namespace fs = std::filesystem;
  canonical.clear();
  // A zero byte would end the path early: the document asked for and the
  // one checked would differ.
  if (path.find('\0') != std::string::npos || path.find("%00") != std::string::npos) return false;
  char text[kPathHigh + 1] = {};
  std::snprintf(text, sizeof text, "%s", path.c_str());
  NormalizePath(kPathHigh, text);
  const std::string decoded = text;
  if (decoded.find(':') != std::string::npos) return false;
  // Components: both separators, no empty or "." ones, ".." resolved and
  // never above the root.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= decoded.size()) {
    std::size_t end = decoded.find_first_of("\\/", start);
    if (end == std::string::npos) end = decoded.size();
    const std::string part = decoded.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  // Each component as the disk spells it, as far as it is found there: the
  // platform opens a name without regard to case.
  if (RootDir[0] != '\0' && FlagBits(Flags, hfNoRoot) == 0) {
    fs::path dir = w32::MapPathA(RootDir);
    for (std::string& part : parts) {
      const std::string name = w32::Cp1250ToUtf8(part);
      std::error_code ec;
      if (fs::exists(dir / name, ec)) {
        dir /= name;
        continue;
      }
      bool found = false;
      for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (w32::SameNameIgnoringCase(entry, name)) {
          part = w32::Utf8ToCp1250(entry);
          dir /= entry;
          found = true;
          break;
        }
      }
      if (!found) break;
    }
  }
  canonical = "\\";
  for (std::size_t i = 0; i < parts.size(); ++i) canonical += (i == 0 ? "" : "\\") + parts[i];
  if (canonical.size() > kPathHigh) canonical.resize(kPathHigh);
  return true;
}

void CHttpd::ResolveRoot() { ResolvedRoot = RootDir[0] == '\0' ? std::string() : ResolvedNative(RootDir); }

void CHttpd::CanonicalizeListPaths() {
  const auto put = [this](char* path, DWORD high) {
    std::string canonical;
    // A path that leaves the root names no document a request can reach.
    if (!CanonicalPath(path, canonical)) canonical = "\\..";
    std::snprintf(path, std::size_t(high) + 1, "%s", canonical.c_str());
  };
  for (TPageItem& p : Pages) put(p.Path, kPathHigh);
  for (TInstrumentItem& i : Instruments) put(i.Path, kInstrumentPathHigh);
  for (TFileEntry& f : Files) put(f.Path, kPathHigh);
  for (TFolderItem& f : Folders) put(f.Path, kPathHigh);
}

void CHttpd::LinkDocument(CDocument* doc) const {
  for (std::size_t i = 0; i < Instruments.size() && doc->InstrumentItem == kNoItem; ++i)
    if (doc->Path == Instruments[i].Path) doc->InstrumentItem = DWORD(i);
  for (std::size_t i = 0; i < Pages.size() && doc->InstrumentItem == kNoItem && doc->PageItem == kNoItem; ++i)
    if (doc->Path == Pages[i].Path) doc->PageItem = DWORD(i);
}

void CHttpd::RegisterFileEntries() {
  w32::EnterCriticalSection(&CacheLock);
  for (TFileEntry& entry : Files) {
    bool isNew = false;
    CDocument* doc = DocumentCache().FindOrAdd(DWORD(::strnlen(entry.Path, kPathHigh + 1)), entry.Path, isNew);
    // A files entry of a procedure page or a picture is that page's.
    if (isNew) LinkDocument(doc);
    doc->CacheTimeMs = entry.CacheTimeMs;
    doc->PathPos = DWORD(entry.PathPosition);
    doc->CacheTimePos = DWORD(entry.CacheTimePosition);
    if ((entry.Flags & feOwnCacheTime) != 0) doc->State |= dfOwnCacheTime;
    // The list stays the entry's: the section's reset frees it.
    doc->Access = entry.ACL;
    doc->AccessCount = entry.ACLCount;
  }
  w32::LeaveCriticalSection(&CacheLock);
}

void CHttpd::EmptyDocumentCache() {
  w32::EnterCriticalSection(&CacheLock);
  delete Documents;
  Documents = nullptr;
  w32::LeaveCriticalSection(&CacheLock);
}

void CHttpd::ExpireDocument(DWORD high, const char* path) {
  const std::string normal = Bounded(high, path);
  w32::EnterCriticalSection(&CacheLock);
  if (CDocument* doc = DocumentCache().FindPath(DWORD(normal.size()), normal.c_str())) doc->MarkExpired();
  w32::LeaveCriticalSection(&CacheLock);
}

bool CHttpd::SweepCache(w32::HANDLE stop) {
  std::string after;
  for (;;) {
    if (w32::WaitForSingleObject(stop, kSweepPauseMs) == w32::WAIT_OBJECT_0) return false;
    w32::EnterCriticalSection(&CacheLock);
    CDocument* doc = DocumentCache().NextAfter(after);
    if (doc != nullptr) after = doc->Path;
    w32::LeaveCriticalSection(&CacheLock);
    if (doc == nullptr) return true;
    // Documents live until the cache is emptied, which the instrument does
    // only after the sweeper has ended.
    SweepDocument(doc);
  }
}

// --- The content source --------------------------------------------------------------------------

void CHttpdDataSource::Init(DWORD high1, const char* text1, DWORD high2, const char* text2) {
  RootDir = Bounded(high1, text1);
  if (!RootDir.empty() && (RootDir.back() == kPathSeparator || RootDir.back() == '/')) RootDir.pop_back();
  IndexFile = Bounded(high2, text2);
}

std::string CHttpdDataSource::MapPath(const std::string& path) const {
  if (path.size() == 1 && path[0] == kPathSeparator) return RootDir + kPathSeparator + IndexFile;
  // A file a page procedure redirects to may be named without its
  // leading separator.
  if (path.empty() || path[0] != kPathSeparator) return RootDir + kPathSeparator + path;
  return RootDir + path;
}

void CHttpdDataSource::CloseFile() {
  if (File != nullptr) w32::CloseHandle(File);
  File = nullptr;
  FileLeft = 0;
}

bool CHttpdDataSource::OpenFile(const std::string& path, std::uint64_t& size, w32::SYSTEMTIME& time) {
  CloseFile();
  // The name as it is finally opened stays inside the root (a link inside
  // it may point elsewhere).
  if (path.empty() || !InsideRoot(Owner->ResolvedRoot, path)) return false;
  const w32::HANDLE h =
      w32::CreateFileA(path.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ, nullptr, w32::OPEN_EXISTING, 0, nullptr);
  if (h == w32::INVALID_HANDLE_VALUE || h == nullptr) return false;
  DWORD high = 0;
  const DWORD low = w32::GetFileSize(h, &high);
  w32::FILETIME written{};
  if (low == w32::INVALID_FILE_SIZE || !w32::GetFileTime(h, nullptr, nullptr, &written)) {
    w32::CloseHandle(h);
    return false;
  }
  w32::FileTimeToSystemTime(&written, &time);
  time.wMilliseconds = 0;
  size = (std::uint64_t(high) << 32) | low;
  // The answer announces its length in 31 bits.
  if (size > std::uint64_t(INT32_MAX)) {
    w32::CloseHandle(h);
    return false;
  }
  File = h;
  FileLeft = size;
  return true;
}

void CHttpdDataSource::ReleaseDocument() {
  if (Document != nullptr) {
    if (Access == kAccessWriter) Document->Publish();
    if (Access != kAccessNone) Document->End();
  }
  Document = nullptr;
  Access = kAccessNone;
  ServeFile = false;
  ReadOffset = 0;
}

bool CHttpdDataSource::RequestFromGUI(DWORD message, vlist::CList& requestFields, const std::string& query) {
  TCurrentRequest request;
  request.Document = Document;
  request.RequestFields = &requestFields;
  request.HeaderLines = &Document->HeaderLines;
  request.Status = &Document->Status;
  request.DocumentFlags = &Document->State;
  request.Time = &Document->Time;
  request.ClientAddress = Document->ClientAddress;
  request.UserLevel = Document->UserLevel;
  request.UserName = Document->UserName.c_str();
  return Owner->RequestGUI(message, request, query.empty() ? nullptr : query.data(), DWORD(query.size()), nullptr,
                           nullptr);
}

void CHttpdDataSource::KeepAnswerLines(vlist::CList** responseFields) {
  AnswerLines.DisposeList();
  if (*responseFields == nullptr) return;
  for (const vlist::CListElem* e = (*responseFields)->first; e != nullptr; e = e->next)
    AnswerLines.Append(
        utilkit::StorageNew<httplink::CResponseFieldListElem>(*static_cast<const httplink::CResponseFieldListElem*>(e)));
  *responseFields = &AnswerLines;
}

std::int32_t CHttpdDataSource::OpenGet(DWORD uriHigh, const char* uri, DWORD peer, DWORD userHigh, const char* user,
                                       DWORD passwordHigh, const char* password,
                                       const w32::SYSTEMTIME& ifModifiedSince, vlist::CList& requestFields,
                                       std::int32_t* contentLength, DWORD realmHigh, char* realm,
                                       vlist::CList** responseFields, std::int32_t* status, bool head) {
  CloseFile();
  ReleaseDocument();
  AnswerLines.DisposeList();
  std::string target = Bounded(uriHigh, uri);
  if (target.empty()) {
    DiscardPosted();
    return httplink::kGetNotFound;
  }
  Owner->Count(scURLs);
  // A query and a fragment after it; a "#" before any "?" is part of the path.
  std::size_t q = target.find('?');
  if (q != std::string::npos) {
    const std::size_t hash = target.find('#', q);
    if (hash != std::string::npos) target.resize(hash);
  }
  std::string query;
  // The body of a POST is the request's form data; its URI's query is not.
  if (q != std::string::npos && !head && !HasPosted) {
    query = target.substr(q + 1);
    OpenPost(std::int32_t(query.size()), DWORD(target.size() - 1), target.c_str(), sizeof kFormUrlEncoded - 1,
             kFormUrlEncoded, peer);
    PostedFromQuery = true;
    Post(query.data(), DWORD(query.size()));
  }
  // One form of the path for the cache, the access lists and the open.
  std::string normal;
  if (!Owner->CanonicalPath(target.substr(0, std::min(q, target.size())), normal)) {
    DiscardPosted();
    return httplink::kGetNotFound;
  }

  // The document, registered on its first request.
  w32::EnterCriticalSection(&Owner->CacheLock);
  bool isNew = false;
  CDocument* doc = Owner->DocumentCache().FindOrAdd(DWORD(normal.size()), normal.c_str(), isNew);
  if (isNew) {
    Owner->LinkDocument(doc);
    doc->CacheTimeMs = std::uint64_t(std::max(0.0, Owner->CacheTime) * kMsPerSecond);
    Owner->InheritedACL(normal.c_str(), doc->Access, doc->AccessCount);
  }
  w32::LeaveCriticalSection(&Owner->CacheLock);

  // Access by the Basic credentials. Without a user manager nobody logs
  // in: every request has the level of nobody, so a protected document
  // stays closed.
  DWORD level = qk_comp::kNoLoginLevel;
  bool levelKnown = false;
  qk_serv::CUserManager* users = qk_serv::GetUserManager();
  const auto admitted = [&](const qk_comp::TACL* acl, DWORD count) {
    if (acl == nullptr || count == 0) return true;
    if (!levelKnown && users != nullptr) {
      const std::string name = Bounded(userHigh, user), word = Bounded(passwordHigh, password);
      level = users->ValidateUser(DWORD(name.size()), name.c_str(), DWORD(word.size()), word.c_str());
      levelKnown = true;
    }
    return qk_comp::EvaluateAccess(acl, count, level);
  };
  {
    if (!admitted(doc->Access, doc->AccessCount)) {
      DiscardPosted();
      if (realm != nullptr && realmHigh > 0)
        std::snprintf(realm, std::size_t(realmHigh) + 1, "%s%X", kRealmPrefix,
                      AccessListNumber(doc->Access, doc->AccessCount));
      return httplink::kGetUnauthorized;
    }
  }
  // Form data reach the application only once the request may see the
  // document, and only from a request that the instrument's own list
  // admits: the forms and events are the whole instrument's, whatever
  // document the data were sent to.
  if (HasPosted && !admitted(Owner->PACL, Owner->ACLCount)) DiscardPosted();
  // The form event may name another URI for the answer to a POST: that document is asked for instead (its own access applies).
  const bool posted = HasPosted && !PostedFromQuery;
  const std::string postedUri = PostedURI;
  std::string answerUri;
  ProcessPosted(&answerUri);
  if (posted && !answerUri.empty() && answerUri != postedUri)
    return OpenGet(DWORD(answerUri.size() - 1), answerUri.c_str(), peer, userHigh, user, passwordHigh, password,
                   ifModifiedSince, requestFields, contentLength, realmHigh, realm, responseFields, status, head);

  Document = doc;
  for (;;) {
    if (!doc->Begin()) {
      Access = kAccessWriter;
      doc->ClientAddress = peer;
      doc->UserName = Bounded(std::min(userHigh, kUserNameHigh), user);
      doc->UserLevel = level;
      const std::int32_t answer = Regenerate(head, requestFields, contentLength, status, responseFields, query);
      if (answer == kAnswerStopping) {
        // The instrument stops: nothing was produced.
        doc->Invalidate();
        ReleaseDocument();
        CloseFile();
        *responseFields = nullptr;
        *contentLength = 0;
        *status = httplink::kStatusServiceUnavailable;
        return httplink::kGetServe;
      }
      if (answer != httplink::kGetServe) {
        // The answer is sent after the document is let go: its lines are
        // this source's copy, which another request cannot change.
        KeepAnswerLines(responseFields);
        ReleaseDocument();
        CloseFile();
        return answer;
      }
      break;
    }
    Access = kAccessReader;
    const DWORD state = doc->LockedState();
    if ((state & (dfFromFile | dfRedirected)) != 0) {
      std::uint64_t size = 0;
      w32::SYSTEMTIME time{};
      const std::string file = (state & dfRedirected) != 0
                                   ? MapPath(std::string(doc->Content.begin(), doc->Content.end()))
                                   : MapPath(doc->Path);
      const bool opened = OpenFile(file, size, time);
      if (!opened || !SameTime(time, doc->FileTime)) {
        // Gone or changed on disk: produced anew (a missing file then
        // answers "404 Not Found").
        doc->MarkStale();
        ReleaseDocument();
        CloseFile();
        Document = doc;
        continue;
      }
      ServeFile = true;
      *contentLength = std::int32_t(size);
    } else {
      *contentLength = std::int32_t(doc->Content.size());
    }
    *responseFields = &doc->HeaderLines;
    *status = std::int32_t(doc->Status);
    break;
  }
  if (doc->InstrumentItem == kNoItem && ifModifiedSince.wYear != 0 &&
      httplink::CompareSystemTime(ifModifiedSince, doc->Time) >= 0) {
    CloseFile();
    return httplink::kGetNotModified;
  }
  Owner->AddBytes(scSentBytes, qk::ULONGLONG(std::max(0, *contentLength)));
  if (head) CloseFile();
  return httplink::kGetServe;
}

std::int32_t CHttpdDataSource::Regenerate(bool head, vlist::CList& requestFields, std::int32_t* contentLength,
                                          std::int32_t* status, vlist::CList** responseFields,
                                          const std::string& query) {
  CDocument* doc = Document;
  doc->Status = kDefaultStatus;
  doc->ClearHeaders();
  std::vector<std::uint8_t>().swap(doc->Content);
  w32::SYSTEMTIME now{};

  if (doc->InstrumentItem != kNoItem) {
    Owner->Count(scPictures);
    const std::string date = Now(now);
    doc->Time = now;
    doc->AddHeaderIfAbsent(httplink::ehLast_Modified, date);
    doc->AddHeaderIfAbsent(httplink::ehExpires, date);
    doc->AddHeaderIfAbsent(httplink::ehContent_Type, std::string(" ") + kMimePng);
    doc->AddHeaderIfAbsent(httplink::ghPragma, kNoCache);
    if (!head && !RequestFromGUI(kMsgRenderPicture, requestFields, query)) return kAnswerStopping;
    doc->Publish();
    Access = kAccessReader;
    *responseFields = &doc->HeaderLines;
    *contentLength = std::int32_t(doc->Content.size());
    return doc->Content.empty() ? httplink::kGetNoContent : httplink::kGetServe;
  }

  std::uint64_t size = 0;
  w32::SYSTEMTIME fileTime{};
  if (doc->PageItem != kNoItem) {
    Owner->Count(scScripts);
    doc->State &= ~dfRedirected;
    if (!head && !RequestFromGUI(kMsgPageProcedure, requestFields, query)) return kAnswerStopping;
    if ((doc->State & dfRedirected) != 0) {
      // The procedure's file name, up to its terminator.
      std::string name(doc->Content.begin(), doc->Content.end());
      name.resize(::strnlen(name.c_str(), name.size()));
      const bool inside = Owner->CanonicalPath(std::string(name), name);
      doc->Content.assign(name.begin(), name.end());
      if (!inside || !OpenFile(MapPath(name), size, fileTime)) {
        doc->Invalidate();
        return httplink::kGetNotFound;
      }
      doc->FileTime = fileTime;
      doc->AddHeaderIfAbsent(httplink::ehContent_Type,
                             std::string(" ") + MimeTypeOfPath(DWORD(name.size()), name.c_str()));
      if (!doc->HasHeader(httplink::ehLast_Modified)) {
        doc->Time = fileTime;
        doc->AddHeaderIfAbsent(httplink::ehLast_Modified, DateText(fileTime));
      }
      ServeFile = true;
      *contentLength = std::int32_t(size);
    } else {
      if (!doc->HasHeader(httplink::ehLast_Modified)) {
        const std::string date = Now(now);
        doc->Time = now;
        doc->AddHeaderIfAbsent(httplink::ehLast_Modified, date);
        doc->AddHeaderIfAbsent(httplink::ehExpires, date);
        doc->AddHeaderIfAbsent(httplink::ghPragma, kNoCache);
      }
      doc->AddHeaderIfAbsent(httplink::ehContent_Type, std::string(" ") + kMimeHtml);
      *contentLength = std::int32_t(doc->Content.size());
    }
  } else {
    const bool found = FlagBits(Owner->Flags, hfNoRoot) == 0 && OpenFile(MapPath(doc->Path), size, fileTime) && size > 0;
    if (!found) {
      doc->Invalidate();
      return httplink::kGetNotFound;
    }
    if (!SameTime(fileTime, doc->FileTime)) {
      doc->Occurrences.clear();
      doc->Receivers.clear();
      doc->State &= ~(dfScanned | dfReceiversScanned);
      doc->FileTime = fileTime;
    }
    doc->Time = fileTime;
    doc->State &= ~(dfInvalid | dfFromFile);
    const std::string& name = doc->Path == "\\" ? IndexFile : doc->Path;
    const char* type = MimeTypeOfPath(DWORD(name.size()), name.c_str());
    doc->AddHeaderIfAbsent(httplink::ehContent_Type, std::string(" ") + type);
    bool fromFile = true;
    if (type == kMimeHtml && !head) {
      doc->Content.resize(size);
      DWORD read = 0;
      if (size > 0 && !w32::ReadFile(File, doc->Content.data(), DWORD(size), &read, nullptr)) read = 0;
      doc->Content.resize(read);
      if (!RequestFromGUI(kMsgEvaluatePage, requestFields, query)) return kAnswerStopping;
      if (!doc->Occurrences.empty() || !doc->Receivers.empty()) {
        fromFile = false;
        const std::string date = Now(now);
        doc->Time = now;
        doc->AddHeaderIfAbsent(httplink::ehLast_Modified, date);
        doc->AddHeaderIfAbsent(httplink::ehExpires, date);
        doc->AddHeaderIfAbsent(httplink::ghPragma, kNoCache);
        doc->Content = BuildPage(doc->Content, doc->Occurrences, IsUtf16Page(doc->Content));
        CloseFile();
        *contentLength = std::int32_t(doc->Content.size());
      } else {
        // Nothing to replace: the file as it is, from the start.
        std::vector<std::uint8_t>().swap(doc->Content);
        w32::SetFilePointer(File, 0, nullptr, w32::FILE_BEGIN);
      }
    }
    if (fromFile) {
      doc->AddHeaderIfAbsent(httplink::ehLast_Modified, DateText(doc->Time));
      // A HEAD of a page has not looked for its identifiers: the next GET
      // evaluates it.
      if (type != kMimeHtml || !head || !doc->Content.empty()) doc->State |= dfFromFile;
      ServeFile = true;
      *contentLength = std::int32_t(size);
    }
  }
  doc->Publish();
  Access = kAccessReader;
  *responseFields = &doc->HeaderLines;
  *status = std::int32_t(doc->Status);
  return httplink::kGetServe;
}

bool CHttpdDataSource::Get(char* buffer, DWORD capacity, DWORD* count) {
  *count = 0;
  if (Document == nullptr) return true;
  if (ServeFile) {
    DWORD read = 0;
    const DWORD want = DWORD(std::min<std::uint64_t>(capacity, FileLeft));
    if (File == nullptr || want == 0 || !w32::ReadFile(File, buffer, want, &read, nullptr)) read = 0;
    FileLeft -= std::min<std::uint64_t>(FileLeft, read);
    *count = read;
    if (read < capacity || FileLeft == 0) {
      CloseGet();
      return true;
    }
    return false;
  }
  const std::vector<std::uint8_t>& content = Document->Content;
  const std::size_t left = content.size() > ReadOffset ? content.size() - ReadOffset : 0;
  const std::size_t n = std::min<std::size_t>(left, capacity);
  if (n > 0) std::memcpy(buffer, content.data() + ReadOffset, n);
  ReadOffset += n;
  *count = DWORD(n);
  if (ReadOffset >= content.size()) {
    CloseGet();
    return true;
  }
  return false;
}

void CHttpdDataSource::CloseGet() {
  ReleaseDocument();
  CloseFile();
}

void CHttpdDataSource::Cleanup() {
  ReleaseDocument();
  AnswerLines.DisposeList();
  CloseFile();
  DiscardPosted();
  std::string().swap(RootDir);
  std::string().swap(IndexFile);
}

void CHttpdDataSource::LogMessage(DWORD high, const char* text) {
  const std::string message = Bounded(high, text);
  Owner->AddLogMessage(qk_vinst::lkMessage, false, DWORD(message.size()), message.c_str());
}

}  // namespace vi_websrv
