// The `files` procedures that work on names through the application's
// file-name redirection: the file operations of qk_file (FileExists,
// CopyFile, DeleteFile, CreateDir, DeleteDir, GetFirstEntry/GetNextEntry,
// the full open and create paths), RenameFile, GetTemporaryFilePath,
// SplitPath, MakePath, CryptFile and DecryptFile, GetCRCOfFile.
//
// Enciphering in place goes through a temporary file beside the source,
// which replaces the source (with the source's attributes and last-write
// time) only when the whole file was enciphered: a failure half-way leaves
// the source as it was.
#include "qk_sys/file_procedures.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/redirection.h"
#include "qk_file/file_ops.h"
#include "qk_sys/procedure_args.h"
#include "qk_sys/string_procedures.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "utilkit/checksum.h"
#include "utilkit/filecipher.h"
#include "utilkit/sysmsg.h"
#include "views/vdlg.h"
#include "w32/errors.h"
#include "w32/file.h"

namespace qk_sys {

namespace {

enum : DWORD {
  idFileExistsOld = 101,
  idFileExists,
  idCopyFileOld,
  idCopyFile,
  idCopyFileAsync,
  idDeleteFileOld,
  idDeleteFile,
  idRenameFile,
  idGetTemporaryFilePathOut,
  idGetTemporaryFilePath,
  idCreateDirOld,
  idCreateDir,
  idDeleteDirOld,
  idDeleteDir,
  idGetFirstEntryOld,
  idGetFirstEntry,
  idGetNextEntryOld,
  idGetNextEntry,
  idGetFullOpenPathOld,
  idGetFullOpenPath,
  idGetFullCreatePathOld,
  idGetFullCreatePath,
  idSplitPath,
  idMakePath,
  idCryptFileOld,
  idCryptFile,
  idDecryptFileOld,
  idDecryptFile,
  idGetCRCOfFileOld,
  idGetCRCOfFile,
  idFileBrowse,
};
static_assert(idSplitPath == 123 && idCreateDirOld == 111, "the ids of the files group");

constexpr DWORD kFileErrorHigh = 255;
constexpr DWORD kFileUnknownCRC = 0xFFFFFFFF;
constexpr DWORD kFileNotFoundCode = w32::ERROR_FILE_NOT_FOUND;
constexpr DWORD kTempPathCapacity = 261;
constexpr DWORD kBrowseListHigh = 1023;  // ExtList and ExtComment
constexpr DWORD kCipherKind1 = 1;
constexpr DWORD kCipherKind2 = 2;

const char* const kKeyTooShortText = "Heslo je příliš krátké"_cz;
const char* const kUnknownCipherText = "Neznámý typ šifry"_cz;
const char* const kCipherNoFileText = "Zdrojový nebo cílový soubor neexistuje"_cz;
const char* const kUnknownCRCText = "Neznámý typ CRC"_cz;

std::uint32_t ToolCipher(bool encrypt, std::uint32_t kind, std::uint32_t keyLength, const void* key,
                         const char* source, const char* target) {
  const auto sourceHigh = std::uint32_t(std::strlen(source)), targetHigh = std::uint32_t(std::strlen(target));
  return encrypt ? utilkit::CipherEncryptFile(kind, keyLength, key, 0, nullptr, sourceHigh, source, targetHigh,
                                              target, false)
                 : utilkit::CipherDecryptFile(kind, keyLength, key, 0, nullptr, sourceHigh, source, targetHigh,
                                              target, false);
}

std::atomic<TFileCipher> g_cipher{ToolCipher};

std::string FileErrorText(DWORD code) {
  char text[kFileErrorHigh + 1] = "";
  utilkit::GetSystemErrorText(code, kFileErrorHigh, text);
  return text;
}

// The application's redirection, or a plain one (names as given) for a
// system instrument without one.
FIOR::CRed2A& Redirection(TSystemCall& call) {
  static FIOR::CRed2A* plain = [] {
    auto* r = new FIOR::CRed2A;
    r->InitTable();
    return r;
  }();
  return call.Self->PRed != nullptr ? static_cast<FIOR::CRed2A&>(*call.Self->PRed) : *plain;
}

std::string FoundPath(TSystemCall& call, const std::string& name, bool* found = nullptr) {
  char path[kArgPathHigh + 1] = "";
  const bool ok = Redirection(call).GetFullPath(DWORD(name.size()), name.c_str(), kArgPathHigh, path) != 0;
  if (found) *found = ok;
  return ok ? std::string(path) : name;
}
std::string PlacedPath(TSystemCall& call, const std::string& name) {
  char path[kArgPathHigh + 1] = "";
  Redirection(call).Resolve(DWORD(name.size()), name.c_str(), kArgPathHigh, path);
  return path;
}

// Reports a code: the older form through ok and ErrorCode, the newer one
// through ErrorCode, ErrorText and the result.
void Report(TSystemCall& call, bool newer, DWORD firstOut, DWORD code, const std::string& text) {
  if (newer) {
    OutCard(call, firstOut, code);
    OutText(call, firstOut + 1, code == 0 ? std::string() : text);
    ResultBool(call, code == 0);
  } else {
    OutBool(call, firstOut, code == 0);
    OutCard(call, firstOut + 1, code);
  }
}

// Reports the outcome of a qk_file operation: the older form through ok and
// ErrorCode, the newer one through ErrorCode, ErrorText and the result. The
// operation's success, code and message pass on unchanged (a missing file
// is a success with the code 2).
void ReportOperation(TSystemCall& call, bool newer, DWORD firstOut, bool ok, DWORD code, const char* message) {
  if (newer) {
    OutCard(call, firstOut, code);
    OutText(call, firstOut + 1, message);
    ResultBool(call, ok);
  } else {
    OutBool(call, firstOut, ok);
    OutCard(call, firstOut + 1, code);
  }
}

// The qk_file operations: existence, copy, delete, directories, directory
// entries and the full paths through the redirection.
bool FileOperationProcedure(TSystemCall& call) {
  const DWORD id = call.Id;
  DWORD code = 0;
  char message[kFileErrorHigh + 1] = "";
  char path[qk_file::kFileNameHigh + 1] = "";
  const auto text = [&](DWORD i) { return ArgText(call, i, kArgPathHigh); };
  switch (id) {
    case idFileExistsOld:
    case idFileExists: {
      const std::string name = text(0);
      qk::BYTE exists = 0;
      const bool ok = qk_file::FileExists(&Redirection(call), DWORD(name.size()), name.c_str(), exists, code,
                                          kFileErrorHigh, message) != 0;
      OutBool(call, 1, exists != 0);
      ReportOperation(call, id == idFileExists, 2, ok, code, message);
      break;
    }
    case idCopyFileOld:
    case idCopyFile:
    case idCopyFileAsync: {
      const std::string source = text(1), target = text(2);
      const bool ok = qk_file::CopyFileA(&Redirection(call), ArgBool(call, 0), 1, id == idCopyFileAsync,
                                         DWORD(source.size()), source.c_str(), DWORD(target.size()), target.c_str(),
                                         code, kFileErrorHigh, message) != 0;
      ReportOperation(call, id != idCopyFileOld, 3, ok, code, message);
      break;
    }
    case idDeleteFileOld:
    case idDeleteFile: {
      const std::string name = text(0);
      const bool ok = qk_file::DeleteFileA(&Redirection(call), DWORD(name.size()), name.c_str(), code, kFileErrorHigh,
                                           message) != 0;
      ReportOperation(call, id == idDeleteFile, 1, ok, code, message);
      break;
    }
    case idCreateDirOld:
    case idCreateDir:
    case idDeleteDirOld:
    case idDeleteDir: {
      const std::string name = text(0);
      const bool create = id == idCreateDirOld || id == idCreateDir;
      const bool ok = (create ? qk_file::MakeDirectories(DWORD(name.size()), name.c_str(), code, kFileErrorHigh, message)
                              : qk_file::RemoveDirectories(DWORD(name.size()), name.c_str(), code, kFileErrorHigh,
                                                           message)) != 0;
      ReportOperation(call, id == idCreateDir || id == idDeleteDir, 1, ok, code, message);
      break;
    }
    case idGetFirstEntryOld:
    case idGetFirstEntry: {
      const bool shared = id == idGetFirstEntryOld;
      const std::string mask = text(0), directory = text(1);
      DWORD handle = 0;
      const bool ok = qk_file::GetFirstEntry(shared, DWORD(mask.size()), mask.c_str(), DWORD(directory.size()),
                                             directory.c_str(), handle, qk_file::kFileNameHigh, path, code,
                                             kFileErrorHigh, message) != 0;
      if (shared) {
        OutText(call, 2, path);
        ReportOperation(call, false, 3, ok, code, message);
      } else {
        OutCard(call, 2, handle);
        OutText(call, 3, path);
        ReportOperation(call, true, 4, ok, code, message);
      }
      break;
    }
    case idGetNextEntryOld:
    case idGetNextEntry: {
      const bool shared = id == idGetNextEntryOld;
      const DWORD handle = shared ? qk_file::kSharedEnumeration : ArgCard(call, 0);
      const bool ok = qk_file::GetNextEntry(shared, handle, qk_file::kFileNameHigh, path, code, kFileErrorHigh,
                                            message) != 0;
      OutText(call, shared ? 0 : 1, path);
      ReportOperation(call, !shared, shared ? 1 : 2, ok, code, message);
      break;
    }
    default: {  // the full open and create paths
      const std::string name = text(0);
      const bool open = id == idGetFullOpenPathOld || id == idGetFullOpenPath;
      const bool ok = (open ? qk_file::GetREDFullPath(&Redirection(call), DWORD(name.size()), name.c_str(),
                                                      qk_file::kFileNameHigh, path, code, kFileErrorHigh, message)
                            : qk_file::GetREDCreatePath(&Redirection(call), DWORD(name.size()), name.c_str(),
                                                        qk_file::kFileNameHigh, path, code, kFileErrorHigh,
                                                        message)) != 0;
      OutText(call, 1, ok ? path : "");
      ReportOperation(call, id == idGetFullOpenPath || id == idGetFullCreatePath, 2, ok, code, message);
      break;
    }
  }
  return true;
}

bool RenameProcedure(TSystemCall& call) {
  const std::string from = FoundPath(call, ArgText(call, 0, kArgPathHigh));
  const std::string to = PlacedPath(call, ArgText(call, 1, kArgPathHigh));
  DWORD code = 0;
  if (!w32::MoveFileA(from.c_str(), to.c_str())) code = w32::GetLastError();
  Report(call, true, 2, code, FileErrorText(code));
  return true;
}

bool TemporaryFileProcedure(TSystemCall& call) {
  char dir[kTempPathCapacity] = "";
  char name[kTempPathCapacity + 16] = "";
  DWORD code = 0;
  if (w32::GetTempPathA(kTempPathCapacity, dir) == 0)
    code = w32::GetLastError();
  else if (w32::GetTempFileNameA(dir, kTempFilePrefix, 0, name) == 0)
    code = w32::GetLastError();
  if (call.Id == idGetTemporaryFilePathOut) {
    if (code == 0) OutText(call, 0, name);
    ResultBool(call, code == 0);
  } else if (code == 0) {
    ResultText(call, name);
  }
  return true;
}

bool PathProcedure(TSystemCall& call) {
  if (call.Id == idSplitPath) {
    const std::string path = ArgText(call, 0, kArgPathHigh);
    char head[kArgPathHigh + 2] = "", tail[kArgPathHigh + 1] = "";
    rtbase::PathSplitName(DWORD(path.size()), path.c_str(), kArgPathHigh, head, kArgPathHigh, tail);
    std::string h = head;
    if (!h.empty() && h.back() != '\\') h += '\\';
    OutText(call, 1, h);
    OutText(call, 2, tail);
    return true;
  }
  const std::string head = ArgText(call, 0, kArgPathHigh), tail = ArgText(call, 1, kArgPathHigh);
  char path[kArgPathHigh + 1] = "";
  Redirection(call).JoinPath(kArgPathHigh, path, DWORD(head.size()), head.c_str(), DWORD(tail.size()), tail.c_str());
  OutText(call, 2, path);
  return true;
}

// Enciphers (deciphers) in place through a temporary file beside the source.
DWORD CipherInPlace(bool encrypt, DWORD kind, const std::string& key, const std::string& source) {
  char dir[kArgPathHigh + 1] = "", name[kArgPathHigh + 1] = "";
  rtbase::PathSplitName(DWORD(source.size()), source.c_str(), kArgPathHigh, dir, kArgPathHigh, name);
  char temp[kTempPathCapacity + 16] = "";
  if (w32::GetTempFileNameA(dir[0] != 0 ? dir : ".", kTempFilePrefix, 0, temp) == 0) return w32::GetLastError();
  DWORD code = g_cipher.load()(encrypt, kind, DWORD(key.size()), key.data(), source.c_str(), temp);
  if (code == 0) {
    // The enciphered file takes the source's attributes and time.
    const DWORD attributes = rtbase::FileGetAttr(DWORD(source.size()), source.c_str());
    qk::ULONGLONG time = 0;
    if (rtbase::HFILE h = rtbase::FileOpenRead(DWORD(source.size()), source.c_str(), 0); h != rtbase::INVALID_FILE) {
      time = rtbase::FileGetTime(h);
      rtbase::FileClose(h);
    }
    if (rtbase::HFILE h = rtbase::FileOpen(DWORD(std::strlen(temp)), temp, 0); h != rtbase::INVALID_FILE) {
      if (time != 0) rtbase::FileSetTime(h, time);
      rtbase::FileClose(h);
    }
    if (attributes != rtbase::kNoFileAttributes) rtbase::FileSetAttr(DWORD(std::strlen(temp)), temp, attributes);
    if (!w32::MoveFileExA(temp, source.c_str(), w32::MOVEFILE_REPLACE_EXISTING)) code = w32::GetLastError();
  }
  if (code != 0) w32::DeleteFileA(temp);
  return code;
}

bool CipherProcedure(TSystemCall& call) {
  const bool encrypt = call.Id == idCryptFileOld || call.Id == idCryptFile;
  const bool newer = call.Id == idCryptFile || call.Id == idDecryptFile;
  const DWORD kind = ArgCard(call, 0);
  const std::string key = [&] {
    const char* chars = nullptr;
    DWORD length = 0;
    qk_def::GetValueStringAdrLen(call.Params[3], chars, length);
    return chars != nullptr ? std::string(chars, length) : std::string();
  }();
  DWORD code = 0;
  std::string text;
  if (kind == kCipherKind1 || kind == kCipherKind2) {
    if (key.size() < (kind == kCipherKind1 ? kCipherMinKey1 : kCipherMinKey2)) code = kCipherKeyTooShort, text = kKeyTooShortText;
  } else {
    code = kCipherUnknownKind, text = kUnknownCipherText;
  }
  if (code == 0) {
    const std::string srcName = ArgText(call, 1, kArgPathHigh);
    std::string dstName = ArgText(call, 2, kArgPathHigh);
    if (dstName.empty()) dstName = srcName;
    const bool inPlace = dstName == srcName;
    bool found = false;
    const std::string source = FoundPath(call, srcName, &found);
    if (!found) {
      code = kCipherFileNotFound, text = kCipherNoFileText;
    } else {
      code = inPlace ? CipherInPlace(encrypt, kind, key, source)
                     : g_cipher.load()(encrypt, kind, DWORD(key.size()), key.data(), source.c_str(),
                                       PlacedPath(call, dstName).c_str());
      text = FileErrorText(code);
    }
  }
  Report(call, newer, 4, code, text);
  return true;
}

bool ChecksumFileProcedure(TSystemCall& call) {
  const bool newer = call.Id == idGetCRCOfFile;
  const DWORD kind = ArgCard(call, 0);
  DWORD code = 0;
  std::string text;
  std::uint32_t crc = 0;
  if (kind < kCrcFirstKind || kind > kCrcLastKind) {
    code = kFileUnknownCRC, text = kUnknownCRCText;
  } else {
    bool found = false;
    const std::string path = FoundPath(call, ArgText(call, 1, kArgPathHigh), &found);
    if (!found) {
      // A file the redirection cannot find: "file not found" with its text.
      code = kFileNotFoundCode;
    } else {
      std::uint32_t error = 0;
      crc = utilkit::ChecksumFile(ChecksumKindOf(kind), DWORD(path.size()), path.c_str(), kCrcStart, error);
      code = error;
    }
    text = FileErrorText(code);
  }
  if (code == 0) OutCard(call, 2, crc);
  if (newer) {
    OutCard(call, 3, code);
    OutText(call, 4, code == 0 ? std::string() : text);
    ResultBool(call, code == 0);
  }
  return true;
}

// The items of a ";"-separated list, each trimmed of blanks.
std::vector<std::string> BrowseItems(const std::string& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    std::string item = list.substr(start, end - start);
    const std::size_t first = item.find_first_not_of(' ');
    const std::size_t last = item.find_last_not_of(' ');
    items.push_back(first == std::string::npos ? std::string() : item.substr(first, last - first + 1));
    start = end + 1;
  }
  return items;
}

// A file-open dialog with the filters of ExtList and ExtComment; the path
// chosen goes to Path, and the result says whether one was chosen.
bool BrowseProcedure(TSystemCall& call) {
  const std::string title = ArgText(call, 0);
  const std::vector<std::string> masks = BrowseItems(ArgText(call, 1, kBrowseListHigh));
  const std::vector<std::string> comments = BrowseItems(ArgText(call, 2, kBrowseListHigh));
  std::vector<vdlg::CMaskListElem> filters;
  filters.reserve(masks.size());
  for (std::size_t i = 0; i < masks.size() && !masks[i].empty(); ++i) {
    vdlg::CMaskListElem& f = filters.emplace_back();
    rtbase::StrAssign(sizeof f.Mask - 1, f.Mask, DWORD(masks[i].size()), masks[i].c_str());
    const std::string comment = i < comments.size() ? comments[i] : std::string();
    rtbase::StrAssign(sizeof f.Comment - 1, f.Comment, DWORD(comment.size()), comment.c_str());
  }
  for (std::size_t i = 0; i + 1 < filters.size(); ++i) filters[i].Next = &filters[i + 1];
  char path[kArgPathHigh + 1] = "";
  const std::string start = ArgText(call, 3, kArgPathHigh);
  rtbase::StrAssign(kArgPathHigh, path, DWORD(start.size()), start.c_str());
  const bool chosen = vdlg::GetInFileName(nullptr, title.c_str(), kArgPathHigh, path,
                                          filters.empty() ? nullptr : filters.data()) == vdlg::cmOK;
  if (chosen) OutText(call, 3, path);
  ResultBool(call, chosen);
  return true;
}

bool FileProcedure(TSystemCall& call) {
  switch (call.Id) {
    case idRenameFile: return RenameProcedure(call);
    case idGetTemporaryFilePathOut:
    case idGetTemporaryFilePath: return TemporaryFileProcedure(call);
    case idSplitPath:
    case idMakePath: return PathProcedure(call);
    case idGetCRCOfFileOld:
    case idGetCRCOfFile: return ChecksumFileProcedure(call);
    case idFileBrowse: return BrowseProcedure(call);
    case idCryptFileOld:
    case idCryptFile:
    case idDecryptFileOld:
    case idDecryptFile: return CipherProcedure(call);
    default: return FileOperationProcedure(call);
  }
}

}  // namespace

TFileCipher SetFileCipher(TFileCipher cipher) { return g_cipher.exchange(cipher != nullptr ? cipher : ToolCipher); }

void RegisterFileProcedures() {
  RegisterProcedureBody(idFileExistsOld, idFileBrowse, FileProcedure);
}

}  // namespace qk_sys
