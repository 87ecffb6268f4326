// The core's file operations: names from wildcard patterns, copying with a
// thread per file and its progress window, deleting, redirection paths,
// existence, directory enumeration and directories.
#include "qk_file/file_ops.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_file/copy_bar_graph.h"
#include "qk_main/core.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "utilkit/sysmsg.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vview.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/message.h"
#include "w32/path.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace qk_file {

using namespace qk::literals;

namespace {

const char* const kSameFile = "Soubor nelze kopírovat sám do sebe."_cz;
const char* const kNoSpace = "Nedostatek místa na cílovém disku."_cz;
const char* const kNoStartPath = "Není zadána počáteční cesta."_cz;
const char* const kFirstReadError = "GetFirstEntry - chyba čtení."_cz;
const char* const kBadHandle = "Špatný GetFirst/NextEntry handle"_cz;
const char* const kNextBeforeFirst = "GetNextEntry zavoláno před GetFirstEntry."_cz;
const char* const kNextReadError = "GetNextEntry - chyba čtení."_cz;
const char* const kFullPathNotFound = "GetREDFullPath - cesta nenalezena.";
const char* const kCreatePathNotFound = "GetREDCreatePath - cesta nenalezena.";
const char* const kCopyTitle = "Kopírování"_cz;
const char* const kCopying = "kopíruje se"_cz;
const char* const kCopyInto = " do ";
const char* const kAllEntries = "*.*";
constexpr DWORD kFileTimeSecond = 10'000'000;  // FILETIME units of a second
// Messages handled at most after a copy while its window closes.
constexpr int kClosePumpLimit = 10000;

using std::string;

// The caller's error triple.
struct TResult {
  DWORD& code;
  DWORD high;
  char* message;

  void Clear() {
    code = 0;
    if (message != nullptr) message[0] = 0;
  }
  BYTE Own(const char* text) {
    code = kOwnError;
    if (message != nullptr) rtbase::StrAssign(high, message, rtbase::StrLength(0xFFFF, text), text);
    return 0;
  }
  BYTE System(DWORD error) {
    code = error;
    if (message != nullptr) utilkit::GetSystemErrorText(error, high, message);
    return 0;
  }
};

// A bounded name as a text of at most 259 characters.
string Name(DWORD high, const char* text) {
  if (text == nullptr) return {};
  string s(text, rtbase::StrLength(high, text));
  if (s.size() > kFileNameHigh) s.resize(kFileNameHigh);
  return s;
}

void Put(const string& s, DWORD high, char* out) {
  if (out != nullptr) rtbase::StrAssign(high, out, DWORD(s.size()), s.c_str());
}

bool HasWildcards(const string& s) { return s.find_first_of("*?") != string::npos; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits at the last separator; a non-empty directory keeps a trailing
// backslash.
void SplitDirName(const string& path, string& dir, string& name) {
  char d[kFileNameHigh + 1] = {};
  char n[kFileNameHigh + 1] = {};
  rtbase::PathSplitName(DWORD(path.size()), path.c_str(), kFileNameHigh - 1, d, kFileNameHigh - 1, n);
  dir = d;
  name = n;
  if (!dir.empty() && !IsSeparator(dir.back())) dir += '\\';
}

string WithSeparator(string dir) {
  if (!dir.empty() && !IsSeparator(dir.back())) dir += '\\';
  return dir;
}

// --- Names from patterns ---------------------------------------------------------------------------

string BuildPart(const string& source, const string& pattern) {
  string out;
  bool copying = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (i >= pattern.size()) {
      if (copying) out += source.substr(i);
      break;
    }
    const char p = pattern[i];
    if (p == '*') {
      copying = true;
      out += source[i];
    } else if (p == '?' || copying) {
      out += source[i];
    } else {
      out += p;
    }
  }
  return out;
}

void SplitExtension(const string& s, string& base, string& ext) {
  const std::size_t dot = s.rfind('.');
  if (dot == string::npos) {
    base = s;
    ext.clear();
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

// --- Paths through the redirection -------------------------------------------------------------

string FullPathOf(FIOR::CRed2A* red, const string& name) {
  char path[kFileNameHigh + 1] = {};
  if (red != nullptr && red->GetFullPath(DWORD(name.size()), name.c_str(), kFileNameHigh - 1, path)) return path;
  if (red == nullptr && rtbase::RedLocate(DWORD(name.size()), name.c_str(), kFileNameHigh - 1, path)) return path;
  return name;
}

string CreatePathOf(FIOR::CRed2A* red, const string& name) {
  char path[kFileNameHigh + 1] = {};
  if (red != nullptr) {
    red->Resolve(DWORD(name.size()), name.c_str(), kFileNameHigh - 1, path);
  } else {
    rtbase::RedResolve(DWORD(name.size()), name.c_str(), kFileNameHigh - 1, path);
  }
  return path[0] != 0 ? string(path) : name;
}

// Whether two names reach the same file: the same file when both exist,
// else the same mapped path.
bool SameFile(const string& a, const string& b) {
  const string ma = w32::MapPathA(a);
  const string mb = w32::MapPathA(b);
  struct stat sa {};
  struct stat sb {};
  if (::stat(ma.c_str(), &sa) == 0 && ::stat(mb.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return ma == mb;
}

// --- Copying one file --------------------------------------------------------------------------------

struct TCopyJob {
  DWORD Error = 0;
  w32::HANDLE Source = w32::INVALID_HANDLE_VALUE;
  w32::HANDLE Target = w32::INVALID_HANDLE_VALUE;
  w32::FILETIME WriteTime{};
  w32::HWND Progress = nullptr;
  w32::HANDLE Thread = nullptr;
  BYTE Background = 0;
  CCopyBarGraph* Bar = nullptr;  // the progress window (GUI thread only)
};

void CloseJobFiles(TCopyJob* job) {
  if (job->Source != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(job->Source);
  if (job->Target != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(job->Target);
  job->Source = job->Target = w32::INVALID_HANDLE_VALUE;
}

DWORD CopyThread(void* p) {
  auto* job = static_cast<TCopyJob*>(p);
  std::vector<char> buffer(kCopyBufferSize);
  DWORD total = 0;
  // The first block is told even when the file is empty (a total of 0);
  // the end of the file after that is not.
  bool first = true;
  for (;;) {
    DWORD got = 0;
    if (!w32::ReadFile(job->Source, buffer.data(), kCopyBufferSize, &got, nullptr)) {
      job->Error = w32::GetLastError();
      break;
    }
    if (got == 0 && !first) break;
    first = false;
    total += got;
    if (job->Progress != nullptr) {
      if (job->Background != 0)
        w32::PostMessageW(job->Progress, kCopyProgress, 0, qk::LPARAM(total));
      else
        w32::SendMessageW(job->Progress, kCopyProgress, 0, qk::LPARAM(total));
    }
    if (got == 0) break;
    DWORD written = 0;
    if (!w32::WriteFile(job->Target, buffer.data(), got, &written, nullptr) || written != got) {
      job->Error = w32::GetLastError();
      if (job->Error == 0) job->Error = w32::ERROR_DISK_FULL;
      break;
    }
  }
  // The target takes the source's time of last write, whole seconds.
  w32::FILETIME t = job->WriteTime;
  qk::ULONGLONG v = (qk::ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  v -= v % kFileTimeSecond;
  t.dwLowDateTime = DWORD(v);
  t.dwHighDateTime = DWORD(v >> 32);
  w32::SetFileTime(job->Target, &t, &t, &t);
  CloseJobFiles(job);
  if (job->Progress != nullptr) w32::PostMessageW(job->Progress, kCopyFinished, 0, 0);
  if (job->Background != 0) delete job;
  return 0;
}

// The progress windows made, freed once they have closed themselves
// (outside their own message handling).
struct TClosedBars {
  std::mutex Lock;
  std::vector<CCopyBarGraph*> Bars;
};
TClosedBars& ClosedBars() {
  static TClosedBars* bars = new TClosedBars;  // lives for the process
  return *bars;
}

TCopyBarMaker copyBarMaker = nullptr;

// The progress window of one file, registered first in the background.
void OpenProgress(TCopyJob* job, const string& source, const string& target, qk::ULONGLONG size) {
  string sd, sn, td, tn;
  SplitDirName(source, sd, sn);
  SplitDirName(target, td, tn);
  const string first = string(kCopying) + " " + sn + kCopyInto + tn;
  const string second = std::to_string(size);
  CCopyBarGraph* bar = copyBarMaker != nullptr ? copyBarMaker() : new CCopyBarGraph;
  bar->Init(DWORD(std::char_traits<char>::length(kCopyTitle)), kCopyTitle, DWORD(first.size()), first.c_str(),
            DWORD(second.size()), second.c_str(), DWORD(size));
  vcore::TRect r = bar->Rect;
  r.x = (vcore::ScreenWidth - r.w) / 2;
  r.y = (vcore::ScreenDepth - r.h) / 2;
  bar->NewRect(r);
  view::CNodeView* owner = qk_main::PBackground != nullptr ? qk_main::PBackground : view::PBackground;
  if (owner != nullptr) owner->RegisterFirst(bar);
  bar->Select();
  bar->Show();
  bar->Paint();
  job->Progress = bar->GetWndHandle();
  job->Bar = bar;
  std::lock_guard guard(ClosedBars().Lock);
  ClosedBars().Bars.push_back(bar);
}

BYTE CopyOne(FIOR::CRed2A* red, BYTE progress, BYTE background, const string& sourceName,
             const string& targetName, TResult& r) {
  const string source = FullPathOf(red, sourceName);
  const string target = CreatePathOf(red, targetName);
  if (SameFile(source, target)) return r.Own(kSameFile);

  auto job = std::make_unique<TCopyJob>();
  job->Background = background;
  job->Source = w32::CreateFileA(source.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ, nullptr,
                                 w32::OPEN_EXISTING, 0, nullptr);
  if (job->Source == w32::INVALID_HANDLE_VALUE) return r.System(w32::GetLastError());
  w32::FILETIME created{}, accessed{};
  DWORD high = 0;
  const DWORD low = w32::GetFileSize(job->Source, &high);
  if (!w32::GetFileTime(job->Source, &created, &accessed, &job->WriteTime) ||
      (low == w32::INVALID_FILE_SIZE && w32::GetLastError() != 0)) {
    const DWORD e = w32::GetLastError();
    CloseJobFiles(job.get());
    return r.System(e);
  }
  const qk::ULONGLONG size = (qk::ULONGLONG(high) << 32) | low;

  // Free space of the file system the target lies on; only the growth of
  // an existing target counts.
  string targetDir, targetFile;
  SplitDirName(target, targetDir, targetFile);
  w32::ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
  const string spaceOf = targetDir.empty() ? string(".") : targetDir;
  if (!w32::GetDiskFreeSpaceExA(spaceOf.c_str(), &freeToCaller, &total, &totalFree)) {
    const DWORD e = w32::GetLastError();
    CloseJobFiles(job.get());
    return r.System(e);
  }
  qk::ULONGLONG growth = size;
  w32::HANDLE existing =
      w32::CreateFileA(target.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ, nullptr, w32::OPEN_EXISTING, 0, nullptr);
  if (existing != w32::INVALID_HANDLE_VALUE) {
    DWORD th = 0;
    const DWORD tl = w32::GetFileSize(existing, &th);
    w32::CloseHandle(existing);
    const qk::ULONGLONG targetSize = (qk::ULONGLONG(th) << 32) | tl;
    growth = size > targetSize ? size - targetSize : 0;
  } else if (const DWORD e = w32::GetLastError(); e != w32::ERROR_FILE_NOT_FOUND) {
    CloseJobFiles(job.get());
    return r.System(e);
  }
  if (growth > freeToCaller.QuadPart) {
    CloseJobFiles(job.get());
    return r.Own(kNoSpace);
  }

  job->Target = w32::CreateFileA(target.c_str(), w32::GENERIC_WRITE, 0, nullptr, w32::CREATE_ALWAYS, 0, nullptr);
  if (job->Target == w32::INVALID_HANDLE_VALUE) {
    const DWORD e = w32::GetLastError();
    CloseJobFiles(job.get());
    return r.System(e);
  }
  if (progress != 0) OpenProgress(job.get(), source, target, size);

  DWORD id = 0;
  TCopyJob* running = job.get();
  if (background != 0) job.release();  // the thread owns the job from its start
  const w32::HANDLE thread = w32::CreateThread(nullptr, 0, &CopyThread, running, 0, &id);
  if (thread == nullptr) {
    const DWORD e = w32::GetLastError();
    if (running->Progress != nullptr) w32::PostMessageW(running->Progress, kCopyFinished, 0, 0);
    CloseJobFiles(running);
    if (background != 0) delete running;
    return r.System(e);
  }
  if (background != 0) {
    w32::CloseHandle(thread);
    return 1;
  }
  running->Thread = thread;
  view::EnterDispatchLoop();
  for (;;) {
    w32::MSG msg{};
    while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&msg);
    if (w32::MsgWaitForMultipleObjects(1, &running->Thread, 0, w32::INFINITE, w32::QS_ALLINPUT) ==
        w32::WAIT_OBJECT_0)
      break;
  }
  // The end of the copy closes the window: the message is queued already.
  if (running->Bar != nullptr) {
    for (int i = 0; i < kClosePumpLimit && running->Bar->Owner != nullptr; ++i) {
      w32::MSG msg{};
      if (!view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) break;
      view::DispatchMessageA(&msg);
    }
  }
  view::LeaveDispatchLoop();
  w32::CloseHandle(running->Thread);
  ReapProgressWindows();
  if (running->Error != 0) return r.System(running->Error);
  return 1;
}

// Every non-directory entry of dir matching the pattern, in search order.
std::vector<string> MatchingEntries(const string& dir, const string& pattern) {
  std::vector<string> out;
  const string search = dir + kAllEntries;
  rtbase::TFindRec rec{};
  rec.handle = rtbase::INVALID_FILE;
  for (bool ok = rtbase::FindFirst(DWORD(search.size()), search.c_str(), kSearchAttributes, rec); ok;
       ok = rtbase::FindNext(rec)) {
    if ((rec.data.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const string name = rec.data.cFileName;
    if (rtbase::StrMatch(DWORD(name.size()), name.c_str(), DWORD(pattern.size()), pattern.c_str()))
      out.push_back(name);
  }
  if (rec.handle != rtbase::INVALID_FILE) rtbase::FindClose(rec);
  return out;
}

// --- Enumerations ---------------------------------------------------------------------------------------

struct TEnumRecord {
  rtbase::TFindRec Find{};
  string Directory;  // with a trailing separator
  TEnumRecord() { Find.handle = rtbase::INVALID_FILE; }
  ~TEnumRecord() {
    if (Find.handle != rtbase::INVALID_FILE) rtbase::FindClose(Find);
  }
};

struct TEnumTable {
  std::mutex Lock;
  std::map<DWORD, std::unique_ptr<TEnumRecord>> Live;
  DWORD Next = kSharedEnumeration + 1;
  TEnumRecord Shared;
  bool SharedStarted = false;
};

TEnumTable& Enumerations() {
  static TEnumTable* table = new TEnumTable;  // lives for the process
  return *table;
}

// Skips directories; true with a file entry.
bool SkipDirectories(rtbase::TFindRec& rec, bool found) {
  while (found && (rec.data.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0) found = rtbase::FindNext(rec);
  return found;
}

}  // namespace

// --- Operations ----------------------------------------------------------------------------------------

TCopyBarMaker SetCopyBarMaker(TCopyBarMaker maker) {
  const TCopyBarMaker previous = copyBarMaker;
  copyBarMaker = maker;
  return previous;
}

DWORD ReapProgressWindows() {
  std::vector<CCopyBarGraph*> closed;
  {
    TClosedBars& bars = ClosedBars();
    std::lock_guard guard(bars.Lock);
    std::vector<CCopyBarGraph*> open;
    for (CCopyBarGraph* bar : bars.Bars) (bar->Owner == nullptr ? closed : open).push_back(bar);
    bars.Bars.swap(open);
  }
  for (CCopyBarGraph* bar : closed) delete bar;
  return DWORD(closed.size());
}

void CreateName(DWORD sourceHigh, const char* source, DWORD patternHigh, const char* pattern, DWORD outHigh,
                char* out) {
  string sb, se, pb, pe;
  SplitExtension(Name(sourceHigh, source), sb, se);
  SplitExtension(Name(patternHigh, pattern), pb, pe);
  const string result = BuildPart(sb, pb) + "." + BuildPart(se, pe);
  Put(result.size() > kFileNameHigh ? result.substr(0, kFileNameHigh) : result, outHigh, out);
}

BYTE CopyFileA(FIOR::CRed2A* red, BYTE progress, BYTE wildcards, BYTE background, DWORD sourceHigh,
               const char* source, DWORD targetHigh, const char* target, DWORD& error, DWORD messageHigh,
               char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  ReapProgressWindows();
  const string s = Name(sourceHigh, source);
  const string t = Name(targetHigh, target);
  string sd, sn, td, tn;
  SplitDirName(s, sd, sn);
  SplitDirName(t, td, tn);
  const bool targetPattern = HasWildcards(t);
  auto targetFor = [&](const string& name) {
    if (!targetPattern) return td + tn;
    char built[kFileNameHigh + 1] = {};
    CreateName(DWORD(name.size()), name.c_str(), DWORD(tn.size()), tn.c_str(), kFileNameHigh - 1, built);
    return td + built;
  };
  if (!HasWildcards(s)) return CopyOne(red, progress, background, s, targetFor(sn), r);
  if (wildcards == 0) return 1;
  for (const string& entry : MatchingEntries(sd, sn))
    if (!CopyOne(red, progress, background, sd + entry, targetFor(entry), r)) return 0;
  return 1;
}

BYTE DeleteFileA(FIOR::CRed2A* red, DWORD nameHigh, const char* name, DWORD& error, DWORD messageHigh,
                 char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  const string n = Name(nameHigh, name);
  auto deleteOne = [&](const string& one) -> BYTE {
    const string located = FullPathOf(red, one);
    w32::SetFileAttributesA(located.c_str(), 0);
    const bool ok = red != nullptr ? red->DeleteLocated(DWORD(one.size()), one.c_str()) != 0
                                   : rtbase::RedDelete(DWORD(one.size()), one.c_str()) != 0;
    if (!ok) return r.System(w32::GetLastError());
    return 1;
  };
  if (!HasWildcards(n)) return deleteOne(n);
  string dir, pattern;
  SplitDirName(n, dir, pattern);
  for (const string& entry : MatchingEntries(dir, pattern))
    if (!deleteOne(dir + entry)) return 0;
  return 1;
}

BYTE GetREDFullPath(FIOR::CRed2A* red, DWORD nameHigh, const char* name, DWORD pathHigh, char* path,
                    DWORD& error, DWORD messageHigh, char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  const string n = Name(nameHigh, name);
  char found[kFileNameHigh + 1] = {};
  const bool ok = red != nullptr ? red->GetFullPath(DWORD(n.size()), n.c_str(), kFileNameHigh - 1, found) != 0
                                 : rtbase::RedLocate(DWORD(n.size()), n.c_str(), kFileNameHigh - 1, found) != 0;
  if (!ok || found[0] == 0) {
    Put("", pathHigh, path);
    return r.Own(kFullPathNotFound);
  }
  Put(found, pathHigh, path);
  return 1;
}

BYTE GetREDCreatePath(FIOR::CRed2A* red, DWORD nameHigh, const char* name, DWORD pathHigh, char* path,
                      DWORD& error, DWORD messageHigh, char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  const string n = Name(nameHigh, name);
  char placed[kFileNameHigh + 1] = {};
  const bool ok = red != nullptr ? red->Resolve(DWORD(n.size()), n.c_str(), kFileNameHigh - 1, placed) != 0
                                 : rtbase::RedResolve(DWORD(n.size()), n.c_str(), kFileNameHigh - 1, placed) != 0;
  if (!ok || placed[0] == 0) {
    Put("", pathHigh, path);
    return r.Own(kCreatePathNotFound);
  }
  Put(placed, pathHigh, path);
  return 1;
}

BYTE FileExists(FIOR::CRed2A* red, DWORD nameHigh, const char* name, BYTE& exists, DWORD& error,
                DWORD messageHigh, char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  string n = Name(nameHigh, name);
  char found[kFileNameHigh + 1] = {};
  if (red != nullptr && red->GetFullPath(DWORD(n.size()), n.c_str(), kFileNameHigh - 1, found) && found[0] != 0)
    n = found;
  const DWORD attributes = w32::GetFileAttributesA(n.c_str());
  if (attributes == w32::INVALID_FILE_ATTRIBUTES) {
    exists = 0;
    const DWORD e = w32::GetLastError();
    if (e != 0 && e != w32::ERROR_FILE_NOT_FOUND) return r.System(e);
    error = e;
    return 1;
  }
  exists = (attributes & w32::FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
  return 1;
}

BYTE GetFirstEntry(BYTE shared, DWORD maskHigh, const char* mask, DWORD directoryHigh, const char* directory,
                   DWORD& handle, DWORD nameHigh, char* name, DWORD& error, DWORD messageHigh, char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  handle = 0;
  Put("", nameHigh, name);
  const string dir = Name(directoryHigh, directory);
  if (dir.empty()) return r.Own(kNoStartPath);
  TEnumTable& table = Enumerations();
  std::lock_guard guard(table.Lock);
  std::unique_ptr<TEnumRecord> own;
  TEnumRecord* rec = &table.Shared;
  if (shared == 0) {
    own = std::make_unique<TEnumRecord>();
    rec = own.get();
  } else if (rec->Find.handle != rtbase::INVALID_FILE) {
    rtbase::FindClose(rec->Find);
    rec->Find.handle = rtbase::INVALID_FILE;
  }
  rec->Directory = WithSeparator(dir);
  const string search = rec->Directory + Name(maskHigh, mask);
  w32::SetLastError(0);
  const bool found =
      SkipDirectories(rec->Find, rtbase::FindFirst(DWORD(search.size()), search.c_str(), kSearchAttributes, rec->Find));
  const DWORD searchError = found ? 0 : w32::GetLastError();
  if (found) {
    Put(rec->Directory + rec->Find.data.cFileName, nameHigh, name);
    if (shared != 0) {
      table.SharedStarted = true;
      handle = kSharedEnumeration;
    } else {
      handle = table.Next++;
      if (table.Next == 0 || table.Next == kSharedEnumeration) table.Next = kSharedEnumeration + 1;
      table.Live[handle] = std::move(own);
    }
    return 1;
  }
  if (searchError != 0) return r.System(searchError);
  return r.Own(kFirstReadError);
}

BYTE GetNextEntry(BYTE shared, DWORD handle, DWORD nameHigh, char* name, DWORD& error, DWORD messageHigh,
                  char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  Put("", nameHigh, name);
  TEnumTable& table = Enumerations();
  std::lock_guard guard(table.Lock);
  TEnumRecord* rec = nullptr;
  if (shared != 0) {
    if (!table.SharedStarted) return r.Own(kNextBeforeFirst);
    rec = &table.Shared;
  } else {
    const auto it = table.Live.find(handle);
    if (it == table.Live.end()) return r.Own(kBadHandle);
    rec = it->second.get();
  }
  w32::SetLastError(0);
  const bool found = rec->Find.handle != rtbase::INVALID_FILE && SkipDirectories(rec->Find, rtbase::FindNext(rec->Find));
  if (found) {
    Put(rec->Directory + rec->Find.data.cFileName, nameHigh, name);
    return 1;
  }
  const DWORD searchError = w32::GetLastError();
  if (shared == 0) table.Live.erase(handle);
  if (searchError != 0) return r.System(searchError);
  return r.Own(kNextReadError);
}

BYTE MakeDirectories(DWORD pathHigh, const char* path, DWORD& error, DWORD messageHigh, char* message) {
  TResult r{error, messageHigh, message};
  r.Clear();
  string p = Name(pathHigh, path);
  if ((p.size() <= 3 && p.size() >= 3 && p[1] == ':' && p[2] == '\\') ||
      (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])))
    return 1;
  while (!p.empty() && IsSeparator(p.back())) p.pop_back();
  if (p.empty() || (p.size() == 2 && p[1] == ':')) return 1;  // a root
  if (rtbase::DirExists(DWORD(p.size()), p.c_str())) return 1;
  const std::size_t cut = p.find_last_of("\\/");
  if (cut != string::npos && cut > 0) {
    const string parent = p.substr(0, cut + 1);
    if (!MakeDirectories(DWORD(parent.size()), parent.c_str(), error, messageHigh, message)) return 0;
  }
  if (!w32::CreateDirectoryA(p.c_str(), nullptr)) {
    const DWORD e = w32::GetLastError();
    if (e == w32::ERROR_ALREADY_EXISTS && rtbase::DirExists(DWORD(p.size()), p.c_str())) return 1;
    return r.System(e);
  }
  return 1;
}

BYTE RemoveDirectories(DWORD pathHigh, const char* path, DWORD& error, DWORD messageHigh, char* message) {
  TResult r{error, messageHigh, message};
  BYTE exists = 0;
  if (!FileExists(nullptr, pathHigh, path, exists, error, messageHigh, message)) return 0;
  r.Clear();
  const string p = Name(pathHigh, path);
  if (!w32::RemoveDirectoryA(p.c_str())) return r.System(w32::GetLastError());
  return 1;
}

void Init_() {
  TEnumTable& table = Enumerations();
  std::lock_guard guard(table.Lock);
  table.SharedStarted = false;
}

DWORD OpenEnumerations() {
  TEnumTable& table = Enumerations();
  std::lock_guard guard(table.Lock);
  return DWORD(table.Live.size());
}

}  // namespace qk_file
