// Binary files by handle, names, directory searches, directories and drives.
#include "rtbase/file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "path_util.h"
#include "rtbase/codepage.h"
#include "rtbase/str.h"
#include "w32/errors.h"
#include "w32/time.h"

namespace rtbase {

namespace {

using pathutil::kMaxPathChars;

// A name as the platform call gets it: at most 259 characters and a
// terminator. A longer name is refused before any platform call.
struct TName {
  char buf[kMaxPathChars + 1];
  bool ok;
  TName(DWORD n, const char* name) {
    buf[0] = 0;
    ok = name && StrAssignTerminated(n, name, kMaxPathChars, buf);
    if (!ok) w32::SetLastError(w32::ERROR_FILENAME_EXCED_RANGE);
  }
  TName(DWORD n, const char16_t* name) {
    buf[0] = 0;
    ok = name && StrLengthW(n, name) <= kMaxPathChars;
    if (ok) StrWideToAnsi(n, name, kMaxPathChars, buf);
    else w32::SetLastError(w32::ERROR_FILENAME_EXCED_RANGE);
  }
};

HFILE OpenName(const TName& name, DWORD access, DWORD shareMode, DWORD disposition) {
  if (!name.ok) return INVALID_FILE;
  w32::SetLastError(0);
  HFILE h = w32::CreateFileA(name.buf, access, shareMode, nullptr, disposition,
                             w32::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_FILE) w32::SetLastError(0);  // "already exists" is no error here
  return h;
}

constexpr DWORD kReadWrite = w32::GENERIC_READ | w32::GENERIC_WRITE;

HFILE Append(const TName& name, DWORD shareMode) {
  HFILE h = OpenName(name, kReadWrite, shareMode, w32::OPEN_EXISTING);
  if (h != INVALID_FILE) {
    qk::LONG high = 0;
    w32::SetFilePointer(h, 0, &high, w32::FILE_END);
  }
  return h;
}

// Current directory of the process, as the platform gives it.
std::string CurrentDir() {
  char buf[4096];
  DWORD k = w32::GetCurrentDirectoryA(DWORD(sizeof buf), buf);
  if (k == 0 || k >= sizeof buf) return {};
  return std::string(buf, k);
}

bool Accepted(const w32::WIN32_FIND_DATAA& d, DWORD mask) {
  return d.dwFileAttributes == 0 || (d.dwFileAttributes & mask) != 0;
}

}  // namespace

HFILE FileOpen(DWORD n, const char* name, DWORD shareMode) {
  return OpenName(TName(n, name), kReadWrite, shareMode, w32::OPEN_EXISTING);
}
HFILE FileOpenW(DWORD n, const char16_t* name, DWORD shareMode) {
  return OpenName(TName(n, name), kReadWrite, shareMode, w32::OPEN_EXISTING);
}
HFILE FileOpenRead(DWORD n, const char* name, DWORD shareMode) {
  return OpenName(TName(n, name), w32::GENERIC_READ, shareMode, w32::OPEN_EXISTING);
}
HFILE FileOpenReadW(DWORD n, const char16_t* name, DWORD shareMode) {
  return OpenName(TName(n, name), w32::GENERIC_READ, shareMode, w32::OPEN_EXISTING);
}
HFILE FileCreate(DWORD n, const char* name, DWORD shareMode) {
  return OpenName(TName(n, name), kReadWrite, shareMode, w32::CREATE_ALWAYS);
}
HFILE FileCreateW(DWORD n, const char16_t* name, DWORD shareMode) {
  return OpenName(TName(n, name), kReadWrite, shareMode, w32::CREATE_ALWAYS);
}
HFILE FileCreateNew(DWORD n, const char* name, DWORD shareMode) {
  return OpenName(TName(n, name), kReadWrite, shareMode, w32::CREATE_NEW);
}
HFILE FileAppend(DWORD n, const char* name, DWORD shareMode) { return Append(TName(n, name), shareMode); }
HFILE FileAppendW(DWORD n, const char16_t* name, DWORD shareMode) {
  return Append(TName(n, name), shareMode);
}

BOOL FileClose(HFILE h) {
  w32::SetLastError(0);
  return w32::CloseHandle(h) ? 1 : 0;
}

DWORD FileSize(HFILE h) {
  w32::SetLastError(0);
  return w32::GetFileSize(h, nullptr);
}

DWORD FileGetPos(HFILE h) {
  w32::SetLastError(0);
  qk::LONG high = 0;
  return w32::SetFilePointer(h, 0, &high, w32::FILE_CURRENT);
}

DWORD FileSeek(HFILE h, DWORD pos) {
  w32::SetLastError(0);
  qk::LONG high = 0;  // pos is unsigned: up to 4 GB - 1
  return w32::SetFilePointer(h, static_cast<qk::LONG>(pos), &high, w32::FILE_BEGIN);
}

BOOL FileTruncate(HFILE h) {
  w32::SetLastError(0);
  return w32::SetEndOfFile(h) ? 1 : 0;
}

BOOL FileFlush(HFILE h) { return w32::FlushFileBuffers(h) ? 1 : 0; }

BOOL FileAtEnd(HFILE h) {
  DWORD pos = FileGetPos(h);
  DWORD size = FileSize(h);
  return pos == size ? 1 : 0;
}

BOOL FileWrite(HFILE h, DWORD /*n*/, const void* buffer, DWORD count) {
  w32::SetLastError(0);
  DWORD written = 0;
  if (!w32::WriteFile(h, buffer, count, &written, nullptr)) return 0;
  return written == count ? 1 : 0;
}

DWORD FileRead(HFILE h, DWORD n, void* buffer, DWORD count) {
  w32::SetLastError(0);
  // Never beyond the buffer's highest index.
  if (std::uint64_t(count) > std::uint64_t(n) + 1) count = n + 1;
  DWORD read = 0;
  if (!w32::ReadFile(h, buffer, count, &read, nullptr)) return 0;
  return read;
}

BOOL FileIsUnicode(HFILE h) {
  FileSeek(h, 0);
  unsigned char b[2] = {0, 0};
  DWORD k = FileRead(h, 1, b, 2);
  if (k == 2 && b[0] == 0xFF && b[1] == 0xFE) return 1;
  FileSeek(h, 0);
  return (k == 2 && b[1] == 0) ? 1 : 0;
}

ULONGLONG FileGetTime(HFILE h) {
  w32::SetLastError(0);
  w32::FILETIME ft{};
  if (!w32::GetFileTime(h, nullptr, nullptr, &ft)) return 0;
  return w32::FileTimeToU64(ft);
}

BOOL FileSetTime(HFILE h, ULONGLONG fileTime) {
  w32::SetLastError(0);
  w32::FILETIME ft = w32::U64ToFileTime(fileTime);
  return w32::SetFileTime(h, &ft, &ft, &ft) ? 1 : 0;
}

void FileGetDateTime(HFILE h, INT& year, INT& month, INT& day, INT& hour, INT& minute, INT& second,
                     INT& millisecond) {
  w32::FILETIME ft{};
  w32::SYSTEMTIME st{};
  if (w32::GetFileTime(h, nullptr, nullptr, &ft)) w32::FileTimeToSystemTime(&ft, &st);
  year = st.wYear;
  month = st.wMonth;
  day = st.wDay;
  hour = st.wHour;
  minute = st.wMinute;
  second = st.wSecond;
  millisecond = st.wMilliseconds;
}

BOOL FileSetDateTime(HFILE h, INT year, INT month, INT day, INT hour, INT minute, INT second,
                     INT millisecond) {
  w32::SYSTEMTIME st{};
  st.wYear = static_cast<qk::WORD>(year);
  st.wMonth = static_cast<qk::WORD>(month);
  st.wDay = static_cast<qk::WORD>(day);
  st.wHour = static_cast<qk::WORD>(hour);
  st.wMinute = static_cast<qk::WORD>(minute);
  st.wSecond = static_cast<qk::WORD>(second);
  st.wMilliseconds = static_cast<qk::WORD>(millisecond);
  w32::FILETIME ft{};
  if (!w32::SystemTimeToFileTime(&st, &ft)) return 0;
  return w32::SetFileTime(h, &ft, &ft, &ft) ? 1 : 0;
}

ULONGLONG GetSystemFileTime() {
  w32::FILETIME ft{};
  w32::GetSystemTimeAsFileTime(&ft);
  return w32::FileTimeToU64(ft);
}

DWORD FileLastError() { return w32::GetLastError(); }

namespace {

DWORD Attributes(const TName& name) {
  if (!name.ok) return w32::INVALID_FILE_ATTRIBUTES;
  w32::SetLastError(0);
  return w32::GetFileAttributesA(name.buf);
}

BOOL IsFile(DWORD attr) {
  return attr != w32::INVALID_FILE_ATTRIBUTES && !(attr & w32::FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

}  // namespace

BOOL FileExists(DWORD n, const char* name) { return IsFile(Attributes(TName(n, name))); }
BOOL FileExistsW(DWORD n, const char16_t* name) { return IsFile(Attributes(TName(n, name))); }

BOOL DirExists(DWORD n, const char* name) {
  DWORD attr = Attributes(TName(n, name));
  return attr != w32::INVALID_FILE_ATTRIBUTES && (attr & w32::FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

BOOL FileDelete(DWORD n, const char* name) {
  TName nm(n, name);
  if (!nm.ok) return 0;
  w32::SetLastError(0);
  return w32::DeleteFileA(nm.buf) ? 1 : 0;
}

BOOL FileRename(DWORD no, const char* oldName, DWORD nn, const char* newName) {
  TName from(no, oldName);
  if (!from.ok) return 0;
  TName to(nn, newName);
  if (!to.ok) return 0;
  w32::SetLastError(0);
  return w32::MoveFileExA(from.buf, to.buf, w32::MOVEFILE_COPY_ALLOWED) ? 1 : 0;
}

DWORD FileGetAttr(DWORD n, const char* name) { return Attributes(TName(n, name)); }

BOOL FileSetAttr(DWORD n, const char* name, DWORD attributes) {
  TName nm(n, name);
  if (!nm.ok) return 0;
  w32::SetLastError(0);
  return w32::SetFileAttributesA(nm.buf, attributes) ? 1 : 0;
}

BOOL FindFirst(DWORD n, const char* pattern, DWORD attrMask, TFindRec& rec) {
  TName nm(n, pattern);
  if (!nm.ok) return 0;
  w32::SetLastError(0);
  w32::WIN32_FIND_DATAA data{};
  w32::HANDLE h = w32::FindFirstFileA(nm.buf, &data);
  if (h == w32::INVALID_HANDLE_VALUE) return 0;
  rec.data = data;
  rec.handle = h;
  rec.attrMask = attrMask;
  if (Accepted(rec.data, attrMask)) return 1;
  return FindNext(rec);
}

BOOL FindNext(TFindRec& rec) {
  if (rec.handle == w32::INVALID_HANDLE_VALUE) return 0;
  w32::SetLastError(0);
  while (w32::FindNextFileA(rec.handle, &rec.data)) {
    if (Accepted(rec.data, rec.attrMask)) return 1;
  }
  DWORD err = w32::GetLastError();
  w32::FindClose(rec.handle);
  rec.handle = w32::INVALID_HANDLE_VALUE;
  w32::SetLastError(err);
  return 0;
}

BOOL FindClose(TFindRec& rec) {
  if (rec.handle == w32::INVALID_HANDLE_VALUE) return 0;
  w32::SetLastError(0);
  BOOL ok = w32::FindClose(rec.handle) ? 1 : 0;
  rec.handle = w32::INVALID_HANDLE_VALUE;
  return ok;
}

BOOL ChangeDir(DWORD n, const char* dir) {
  TName nm(n, dir);
  if (!nm.ok) return 0;
  w32::SetLastError(0);
  return w32::SetCurrentDirectoryA(nm.buf) ? 1 : 0;
}

BOOL MakeDir(DWORD n, const char* dir) {
  TName nm(n, dir);
  if (!nm.ok) return 0;
  w32::SetLastError(0);
  return w32::CreateDirectoryA(nm.buf, nullptr) ? 1 : 0;
}

BOOL RemoveDir(DWORD n, const char* dir) {
  TName nm(n, dir);
  if (!nm.ok) return 0;
  w32::SetLastError(0);
  return w32::RemoveDirectoryA(nm.buf) ? 1 : 0;
}

void GetDir(DWORD drive, DWORD n, char* dir) {
  w32::SetLastError(0);
  if (drive == 0) {
    pathutil::Put(n, dir, CurrentDir());
    return;
  }
  if (drive > 26) {
    w32::SetLastError(w32::ERROR_INVALID_DRIVE);
    pathutil::Put(n, dir, {});
    return;
  }
  std::string remembered = CurrentDir();
  char root[3] = {static_cast<char>('A' + drive - 1), ':', 0};
  if (!w32::SetCurrentDirectoryA(root)) {
    pathutil::Put(n, dir, {});  // no such drive: no directory
    return;
  }
  pathutil::Put(n, dir, CurrentDir());
  if (!remembered.empty()) w32::SetCurrentDirectoryA(remembered.c_str());
}

DWORD GetDrive() {
  std::string cur = CurrentDir();
  if (cur.size() >= 2 && cur[1] == ':') {
    char c = cur[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return static_cast<DWORD>(static_cast<unsigned char>(c)) - 64;
  }
  // A native path: the drive whose folder (QK_DRIVE_X) holds it, the
  // longest such folder winning; otherwise the root drive C:.
  DWORD best = 3;
  std::size_t bestLen = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string var = std::string("QK_DRIVE_") + letter;
    const char* folder = std::getenv(var.c_str());
    if (!folder || !*folder) continue;
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    bool inside = cur == f || (cur.size() > f.size() && cur.compare(0, f.size(), f) == 0 &&
                               (f == "/" || cur[f.size()] == '/'));
    if (inside && f.size() > bestLen) {
      best = static_cast<DWORD>(letter - 64);
      bestLen = f.size();
    }
  }
  return best;
}

BOOL SetDrive(DWORD drive) {
  if (drive > 25) {
    w32::SetLastError(w32::ERROR_INVALID_DRIVE);
    return 0;
  }
  char root[3] = {static_cast<char>('A' + drive), ':', 0};
  w32::SetLastError(0);
  return w32::SetCurrentDirectoryA(root) ? 1 : 0;
}

}  // namespace rtbase
