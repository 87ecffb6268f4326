// The backup storage: backups listed by id, their files, section and array
// records, the storing and fetching cursor, messages and the editor
// interface.
#include "qk_bckp/storage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "w32/errors.h"
#include "w32/file.h"

namespace qk_bckp {

using qk::BYTE;

namespace {

constexpr const char* kExtension = "sbk";
constexpr const char* kNoNameBase = "Cfb";
constexpr const char* kCorruptedInfix = ".CORRUPTED.";
constexpr const char* kNewSuffix = ".new";  // the sibling a backup is written into
constexpr const char* kBackupWord = "backup ";
// Highest index, not a size: buffers are declared with kPathHigh + 1 characters, so 259 characters
// and the terminating zero fit. kNameHigh follows the same rule, with 255 characters in a buffer
// of 256.
constexpr DWORD kPathHigh = 259;
constexpr DWORD kNameHigh = 255;

const char* TextNewBackup() { return "Nelze nahrát soubor se zálohou, bude vytvořena nová."_cz; }
const char* TextRepair() { return "Soubor se zálohou potřebuje opravu, bude proto opraven."_cz; }
const char* TextUnnamedSection() { return "Nepojmenovaná sekce nebude zálohována."_cz; }


// Name of a section or an element (with an element's alias).
std::string SectionName(qk_expr::CDataElementSection* section) {
  char buf[kNameHigh + 1] = "";
  section->GetId(kNameHigh, buf);
  return buf;
}
std::string ElementName(qk_expr::CDataElement* element) {
  char buf[kNameHigh + 1] = "";
  element->GetName(kNameHigh, buf, true);
  return buf;
}
std::u16string Wide(const std::string& s) { return ToUtf16(s.data(), s.size()); }

// The system's error of the last file call, or fallback when it gave none
// (a write cut short by a full disk).
DWORD FileError(DWORD fallback) {
  const DWORD e = rtbase::FileLastError();
  return e != 0 ? e : fallback;
}

// Writes a backup file whole: into "<path>.new", synced, then renamed over
// path, so that path holds either its old bytes or all of the new ones.
// Retained values are the application's own: the file is read by its
// owner only. 0 or the system's error; on an error the sibling is removed.
DWORD WriteWhole(const std::string& path, const std::vector<BYTE>& bytes) {
  const std::string temp = path + kNewSuffix;
  // CREATE_ALWAYS replaces a sibling left behind by an interrupted write. The sibling lies in the
  // same directory as path, so the final rename stays on one volume.
  const rtbase::HFILE f = w32::CreatePrivateFileA(temp.c_str(), w32::GENERIC_READ | w32::GENERIC_WRITE, 0,
                                                  w32::CREATE_ALWAYS, w32::FILE_ATTRIBUTE_NORMAL,
                                                  w32::TFileReaders::kOwner);
  if (f == rtbase::INVALID_FILE) return FileError(w32::ERROR_WRITE_FAULT);
  DWORD r = 0;
  if (!rtbase::FileWrite(f, DWORD(bytes.size()), bytes.data(), DWORD(bytes.size())))
    r = FileError(w32::ERROR_DISK_FULL);
  else if (!rtbase::FileFlush(f))
    r = FileError(w32::ERROR_WRITE_FAULT);
  // The close runs whatever happened before, because FileClose is the left operand. Its own error
  // counts only when nothing failed earlier, so r keeps the first cause.
  if (!rtbase::FileClose(f) && r == 0) r = FileError(w32::ERROR_WRITE_FAULT);
  // The rename comes after the close, because the handle was opened without sharing and would
  // block it. The old backup is replaced only if writing, flushing and closing all succeeded.
  if (r == 0 && !w32::MoveFileExA(temp.c_str(), path.c_str(), w32::MOVEFILE_REPLACE_EXISTING))
    r = w32::GetLastError();
  if (r != 0) w32::DeleteFileA(temp.c_str());
  return r;
}

// Reads a whole file into bytes; 0, 0xE1201493 for an empty file or the
// system's error.
DWORD ReadWhole(rtbase::HFILE f, std::vector<BYTE>& bytes) {
  const DWORD size = rtbase::FileSize(f);
  // A size query that fails gives the same code as an empty file, so the caller cannot tell the
  // two apart.
  if (size == 0 || size == rtbase::kFileSizeFailed) return qk_err::ecBackupFileCorrupted;
  bytes.assign(size, 0);
  for (DWORD got = 0; got < size;) {
    // The second argument is the highest index still free in the target, the fourth the number of
    // bytes wanted: with size 10 and got 4 they are 5 and 6. A short read just goes round again,
    // while a read of 0 bytes ends the loop with an error, so it cannot spin.
    const DWORD n = rtbase::FileRead(f, size - got - 1, bytes.data() + got, size - got);
    if (n == 0) return FileError(qk_err::ecBackupFileCorrupted);
    got += n;
  }
  return 0;
}

// The backed-up data element in a section slot, or null.
qk_expr::CDataElement* BackedUp(qk_expr::CIdTreeElem* e) {
  // The kind bits are tested before the cast, since a section slot may hold something other than a
  // data element and the static_cast checks nothing itself.
  if (e == nullptr || !(e->GetIdKind() & qk_expr::ikDataElement)) return nullptr;
  auto* d = static_cast<qk_expr::CDataElement*>(e);
  return d->IsBackuped() ? d : nullptr;
}

// The element's current value at index (kWholeElement for a scalar).
qk_def::TValue CurrentValue(qk_expr::CDataElement* d, INT index) {
  // The caller owns the result and must pass it to DoneValue. When the value cannot be read,
  // whatever was filled in is released and a zeroed value is returned; the message text is
  // dropped. CreateSection tests IsKnownValue before it stores the result.
  qk_def::TValue v{};
  char msg[qk_expr::kMessageHigh + 1] = "";
  if (!d->GetValueErrorString(qk_expr::kMessageHigh, msg, v, index)) {
    qk_def::DoneValue(&v);
    v = qk_def::TValue{};
  }
  return v;
}

}  // namespace

// --- One backup ---------------------------------------------------------------------------

void CBackup::Init(DWORD id, DWORD mode, DWORD flags, const char* name) {
  // Whatever the object held before is closed first, which may write its file, and only then do
  // the new id, mode and flags apply. Done(true) keeps the name, and a name once set is not
  // replaced, so a reopened backup goes on using the file name it started with.
  Done(true);
  Id = id;
  Mode = mode;
  Flags = flags;
  if (!HasName && name != nullptr) {
    Name = name;
    HasName = true;
  }
}

DWORD CBackup::Done(bool keepName) {
  // Only an opened, writable and altered backup produces bytes to save. One being created has no
  // View, so closing it writes nothing here; its file comes from AllCreated.
  if (View != nullptr && File.Writable && (Changed || File.Modified)) {
    Unsaved = Image;
    if (File.Modified) {
      for (const CBackupFile::TPatch& p : File.PoolPatches()) {
        // A pool patch may reach past the end of the image, and the copy then grows first, filled
        // with zeros. An image of 100 bytes with an 8-byte patch at offset 96 becomes 104 bytes
        // long.
        if (p.Offset + p.Bytes.size() > Unsaved.size()) Unsaved.resize(p.Offset + p.Bytes.size(), 0);
        std::copy(p.Bytes.begin(), p.Bytes.end(), Unsaved.begin() + std::ptrdiff_t(p.Offset));
      }
    }
  }
  // Written when an opened backup closes, and once more when the backup
  // ends with bytes that an earlier close could not write.
  DWORD r = 0;
  // Two cases write: an open view is closing, or the backup is ending for good. Closing an already
  // closed backup with keepName does not retry. After a failure Unsaved keeps its bytes, and
  // OpenFile takes them in place of the file's content.
  if (!Unsaved.empty() && (View != nullptr || !keepName)) {
    r = WriteWhole(Path, Unsaved);
    if (r == 0) Unsaved.clear();
  }
  // View points into Image, so it is dropped before the buffer is released. Unsaved is
  // deliberately not cleared here, since it may hold the bytes of a failed write.
  View = nullptr;
  Image.clear();
  Image.shrink_to_fit();
  Changed = false;
  File.Clear();
  if (!keepName) {
    Name.clear();
    HasName = false;
  }
  return r;
}

// --- The base class -------------------------------------------------------------------------

CBackupStorage::~CBackupStorage() { Backups.clear(); }

// The loop ends because the file storage's CloseBackup removes the entry when keep is false, even
// if its write failed. This has to run while the derived object still exists, so DoneStorage calls
// it before the delete.
void CBackupStorage::Done() {
  while (!Backups.empty()) CloseBackup(Backups.back()->Handle, false);
  vwthread::CMessageHandler::Done();
}

// The pointer belongs to Backups and dies when that backup is closed without keep; callers that
// need its data afterwards copy it first.
CBackup* CBackupStorage::Find(DWORD handle) const {
  if (handle == kNoBackup) return nullptr;
  for (const auto& b : Backups)
    if (b->Handle == handle) return b.get();
  return nullptr;
}

CBackup* CBackupStorage::Listed(DWORD id) const {
  for (const auto& b : Backups)
    if (b->Id == id) return b.get();
  return nullptr;
}

bool CBackupStorage::FindBackup(DWORD id, DWORD& handle) const {
  const CBackup* b = Listed(id);
  handle = b ? b->Handle : kNoBackup;
  return b != nullptr;
}

// The caller's buffer must hold high + 1 characters. A longer text is cut, and an unknown handle
// gives an empty string.
void CBackupStorage::GetBackupName(DWORD handle, DWORD high, char* text) const {
  std::string s;
  if (const CBackup* b = Find(handle)) s = kBackupWord + b->Name;
  std::snprintf(text, std::size_t(high) + 1, "%s", s.c_str());
}

// The part common to storages: an id may be listed once. 0 means that the id is free and the
// derived class may go on; handle is kNoBackup in both cases.
DWORD CBackupStorage::CreateBackup(DWORD id, DWORD, DWORD, const char*, DWORD& handle) {
  handle = kNoBackup;
  if (const CBackup* b = Listed(id))
    return b->BeingCreated() ? qk_err::ecBackupAlreadyExists : qk_err::ecBackupCreateOpenCollision;
  return 0;
}

// ecBackupAlreadyExists is not a plain failure here: it says that the id is listed in write mode
// and that handle names it, which the file storage takes as a request to reopen that entry. A
// listed backup in another mode is a collision.
DWORD CBackupStorage::OpenBackup(DWORD id, DWORD, DWORD, DWORD, const char*, DWORD& handle) {
  if (const CBackup* b = Listed(id)) {
    handle = b->Handle;
    return b->Mode == bomWrite ? qk_err::ecBackupAlreadyExists : qk_err::ecBackupCreateOpenCollision;
  }
  handle = kNoBackup;
  return 0;
}

// These are the answers of a storage that does not provide an operation. They leave the handle,
// record and value parameters untouched, so a caller must look at the result before using them.
DWORD CBackupStorage::SwitchToBackupingMode(DWORD&) { return ecNotImplemented; }
DWORD CBackupStorage::CloseBackup(DWORD, bool) { return ecNotImplemented; }
DWORD CBackupStorage::CreateSection(DWORD, qk_expr::CDataElementSection*, DWORD&) { return ecNotImplemented; }
DWORD CBackupStorage::CreateArray(DWORD, qk_expr::CDataElement*, DWORD, DWORD&) { return ecNotImplemented; }
DWORD CBackupStorage::AllCreated(DWORD) { return ecNotImplemented; }
DWORD CBackupStorage::OpenSection(DWORD, qk_expr::CDataElementSection*, bool, bool, DWORD&) {
  return ecNotImplemented;
}
DWORD CBackupStorage::OpenArray(DWORD, qk_expr::CDataElement*, DWORD, DWORD&) { return ecNotImplemented; }
DWORD CBackupStorage::AllOpened(DWORD) { return ecNotImplemented; }
DWORD CBackupStorage::StartStoringData(DWORD, DWORD) { return ecNotImplemented; }
DWORD CBackupStorage::StoreData(DWORD, const qk_def::TValue&) { return ecNotImplemented; }
DWORD CBackupStorage::StopStoringData(bool) { return ecNotImplemented; }
DWORD CBackupStorage::FlushData() { return ecNotImplemented; }
DWORD CBackupStorage::StartFetchingData(DWORD, DWORD) { return ecNotImplemented; }
DWORD CBackupStorage::FetchData(DWORD, qk_def::TValue&) { return ecNotImplemented; }
DWORD CBackupStorage::StopFetchingData() { return ecNotImplemented; }

// --- Storage lifetime -------------------------------------------------------------------------

DWORD CreateStorage(DWORD kind, CBackupStorage*& storage) {
  storage = nullptr;
  if (kind != bsFile) return ecNotImplemented;
  auto* s = new CFileBackupStorage();
  // The pointer is handed over before Init runs, so the caller owns the object even when an error
  // is returned and can end it with DoneStorage.
  storage = s;
  return s->Init();
}

DWORD DoneStorage(CBackupStorage* storage) {
  if (storage == nullptr) return qk_err::ecBackupNotFound;
  storage->Done();
  delete storage;
  return 0;
}

// --- Names and messages -------------------------------------------------------------------------

std::string CFileBackupStorage::FileName(DWORD id, const char* name) {
  // With id 26 the name "plant.old" becomes "plant_1A.sbk" and an empty name becomes "Cfb_1A.sbk".
  // With kIdByPath the name is taken as a path: "plant" becomes "plant.sbk", and an extension
  // already given is kept.
  std::string n = name ? name : "";
  // The extension: after the last dot of the last path component.
  auto extensionAt = [](const std::string& s) -> std::size_t {
    // A dot before the last slash belongs to a directory: in "dir.x\plant" the only dot is not an
    // extension, and cutting there would lose the file's own name.
    const std::size_t slash = s.find_last_of("\\/");
    const std::size_t dot = s.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : std::string::npos;
  };
  if (id != kIdByPath) {
    if (n.empty()) {
      n = kNoNameBase;
    } else if (const std::size_t dot = extensionAt(n); dot != std::string::npos) {
      n.resize(dot);
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "_%X", id);
    n += hex;
  }
  if (extensionAt(n) == std::string::npos) n = n + "." + kExtension;
  return n;
}

std::string CFileBackupStorage::Path(const std::string& name, bool existing) const {
  char path[kPathHigh + 1] = "";
  // The compiler's own redirection is used when one is attached, otherwise the global one.
  FIOR::CRed2A* red = Compiler ? static_cast<FIOR::CRed2A*>(&Compiler->Redirection) : nullptr;
  // When the file is not located, control falls through to Resolve, so a caller asking for an
  // existing file still gets a path. A successful result therefore does not prove that the file
  // exists.
  if (existing) {
    if (red ? red->Locate(DWORD(name.size()), name.c_str(), kPathHigh, path)
            : rtbase::RedLocate(DWORD(name.size()), name.c_str(), kPathHigh, path))
      return path;
  }
  if (red)
    red->Resolve(DWORD(name.size()), name.c_str(), kPathHigh, path);
  else
    rtbase::RedResolve(DWORD(name.size()), name.c_str(), kPathHigh, path);
  return path;
}

void CFileBackupStorage::Report(const CBackup* backup, DWORD code, const char* text, const std::string& detail) {
  // Without a compiler there is nowhere to report to, and the editor gets its errors as return
  // codes only.
  if (Compiler == nullptr || (backup && backup->Mode == bomEditor)) return;
  char message[qk_expr::kMessageHigh + 1] = "";
  // A given text wins over the code. For a backup named "plant" and the detail "Temp" the warning
  // has the label "backup plant" and a message ending in " (Temp)".
  if (text)
    std::snprintf(message, sizeof message, "%s", text);
  else
    qk_err::GetErrorMessage(code, qk_expr::kMessageHigh, message);
  std::string m = message;
  if (!detail.empty()) m += " (" + detail + ")";
  const std::string label = kBackupWord + (backup ? backup->Name : std::string());
  Compiler->AddCompileWarning(-1, DWORD(label.size()), label.c_str(), DWORD(m.size()), m.c_str());
}

// --- Creating and opening backups ---------------------------------------------------------------

DWORD CFileBackupStorage::CreateBackup(DWORD id, DWORD flags, DWORD period, const char* name, DWORD& handle) {
  if (const DWORD r = CBackupStorage::CreateBackup(id, flags, period, name, handle)) return r;
  // The file must be creatable where the redirection places it.
  const std::string path = Path(FileName(id, name), false);
  // The probe creates the file and deletes it again, so afterwards no file lies at this path until
  // AllCreated writes one. Anything there worth keeping must be copied beforehand, as keepCopy in
  // OpenBackup does.
  const rtbase::HFILE f = rtbase::FileCreate(DWORD(path.size()), path.c_str(), 0);
  if (f == rtbase::INVALID_FILE) return rtbase::FileLastError();
  rtbase::FileClose(f);
  rtbase::FileDelete(DWORD(path.size()), path.c_str());
  auto b = std::make_unique<CBackup>();
  // Init must come before InitNew: it goes through Done, which clears File and would wipe a
  // freshly prepared one.
  b->Init(id, bomCreate, flags, name);
  b->File.InitNew();
  b->Handle = NextHandle++;
  // The counter steps over kNoBackup when it gets there, since Find refuses that value and a
  // backup bearing it could not be reached.
  if (NextHandle == kNoBackup) NextHandle = 1;
  handle = b->Handle;
  Backups.push_back(std::move(b));
  return 0;
}

DWORD CFileBackupStorage::OpenFile(CBackup& b, const std::string& fileName) {
  const bool writable = b.Mode == bomWrite || b.Mode == bomEditor;
  // The editor passes the path of the very file it wants, so no redirection applies to it.
  const std::string path = b.Mode == bomEditor ? fileName : Path(fileName, true);
  // A backup that will be written must be writable where it lies.
  const rtbase::HFILE f = writable ? rtbase::FileOpen(DWORD(path.size()), path.c_str(), 0)
                                   : rtbase::FileOpenRead(DWORD(path.size()), path.c_str(), 0);
  if (f == rtbase::INVALID_FILE) return FileError(w32::ERROR_FILE_NOT_FOUND);
  b.Path = path;
  DWORD r = 0;
  if (!b.Unsaved.empty())
    b.Image = b.Unsaved;  // what the last close could not write is newer than the file
  else
    r = ReadWhole(f, b.Image);
  rtbase::FileClose(f);
  if (r != 0) return r;
  // View and File work on the bytes of Image from here on, so Image must not be resized or
  // reassigned until Done. For the same reason Done lays the pool patches over a separate copy.
  b.View = b.Image.data();
  return b.File.Open(b.View, b.Image.size(), writable);
}

DWORD CFileBackupStorage::OpenBackup(DWORD id, DWORD mode, DWORD flags, DWORD period, const char* name,
                                     DWORD& handle) {
  DWORD r = CBackupStorage::OpenBackup(id, mode, flags, period, name, handle);
  // Only a collision ends the call here. ecBackupAlreadyExists carries on with the listed entry,
  // which keeps its handle, id, flags and name; the arguments for flags and name then have no
  // effect on it.
  if (r != 0 && r != qk_err::ecBackupAlreadyExists) return r;
  CBackup* reused = r == qk_err::ecBackupAlreadyExists ? Find(handle) : nullptr;
  std::unique_ptr<CBackup> fresh;
  CBackup* b = reused;
  if (b == nullptr) {
    fresh = std::make_unique<CBackup>();
    b = fresh.get();
    b->Init(id, mode, flags, name);
  } else {
    b->Init(b->Id, mode, b->Flags, nullptr);  // its own id and name
  }
  const std::string fileName = FileName(b->Id, b->HasName ? b->Name.c_str() : nullptr);
  bool repairing = false;
  // The old file, when there is one, is kept beside the new backup as
  // "<name>.CORRUPTED.sbk".
  auto keepCopy = [&] {
    // "plant_1A.sbk" is copied to "plant_1A.CORRUPTED.sbk". The last argument of CopyFileA is 0,
    // so an earlier copy of that name is overwritten and just the latest is kept.
    const std::string path = b->Mode == bomEditor ? fileName : Path(fileName, true);
    if (!rtbase::FileExists(DWORD(path.size()), path.c_str())) return;
    const std::size_t slash = path.find_last_of("\\/");
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    const std::string copy = path.substr(0, dot) + kCorruptedInfix + kExtension;
    w32::CopyFileA(path.c_str(), copy.c_str(), 0);
  };
  // Repair does not try to open the file at all: it is copied aside and a new backup is created in
  // its place.
  if (mode == bomRepair) {
    repairing = true;
    keepCopy();
    Report(b, 0, TextRepair(), {});
    r = 0;
  } else {
    r = OpenFile(*b, fileName);
    if (r == 0) {
      handle = reused ? reused->Handle : NextHandle++;
      if (NextHandle == kNoBackup) NextHandle = 1;
      if (fresh) {
        b->Handle = handle;
        // Moving the owner into the list does not move the object, so b stays valid.
        Backups.push_back(std::move(fresh));
      }
      return 0;
    }
    // A listed entry that cannot be reopened stays in the list, closed, together with any unsaved
    // bytes, so a later attempt can still use them. It is not replaced by a new backup, whatever
    // the flags say.
    if (reused) {
      b->Done(true);
      return r;
    }
    if (!(flags & bfCreateOnFailure)) return r;
    // Creating anew replaces the file: a file that opened but was refused
    // is kept, so no retained value is lost.
    b->Done(true);
    keepCopy();
  }
  // Start anew: the failure reported, the failed object ended.
  if (r != 0) Report(b, r, nullptr, {});
  if (!repairing) Report(b, 0, TextNewBackup(), {});
  // The name is copied because b is destroyed just below, while CreateBackup still needs it.
  const std::string keptName = b->HasName ? b->Name : std::string();
  const bool hadName = b->HasName;
  // Only a repair gets here with a reused entry. It must leave the list first, or CreateBackup
  // would find its id taken and refuse.
  if (reused) {
    for (auto it = Backups.begin(); it != Backups.end(); ++it)
      if (it->get() == reused) {
        Backups.erase(it);
        break;
      }
  }
  fresh.reset();
  return CreateBackup(id, flags, period, hadName ? keptName.c_str() : nullptr, handle);
}

DWORD CFileBackupStorage::SwitchToBackupingMode(DWORD& handle) {
  CBackup* b = Find(handle);
  if (b == nullptr) return 0;
  // Only the mode changes; File stays as it was opened. The new mode lets a later OpenBackup with
  // this id reuse the entry instead of reporting a collision.
  if (b->Mode == bomRead) {
    b->Mode = bomWrite;
    return 0;
  }
  if (b->Mode != bomCreate) return 0;
  // A created backup is swapped for an opened one over the file that AllCreated wrote, so
  // AllCreated has to come first. The flag is removed so that a failed open returns its error
  // instead of starting another empty backup.
  const DWORD id = b->Id, flags = b->Flags & ~bfCreateOnFailure;
  const std::string name = b->Name;
  const bool hasName = b->HasName;
  CloseBackup(handle, false);
  DWORD h = kNoBackup;
  const DWORD r = OpenBackup(id, bomWrite, flags, 0, hasName ? name.c_str() : nullptr, h);
  if (r != 0) return r;
  // The entry is closed but stays listed, ready to be reopened by id. The caller's handle changes
  // to the new one, and only on success.
  CloseBackup(h, true);
  handle = h;
  return 0;
}

DWORD CFileBackupStorage::CloseBackup(DWORD handle, bool keep) {
  if (handle == kNoBackup) return 0;
  CBackup* b = Find(handle);
  if (b == nullptr) return qk_err::ecBackupNotFound;
  // The cursor is released first, as it would otherwise point to a closed or destroyed backup.
  if (Current == b) {
    Current = nullptr;
    CurrentRecord = kNoBackup;
  }
  if (keep) return b->Done(true);
  // The entry is removed even if the last write fails; the error is what the caller learns of it.
  const DWORD r = b->Done(false);
  for (auto it = Backups.begin(); it != Backups.end(); ++it)
    if (it->get() == b) {
      Backups.erase(it);
      break;
    }
  return r;
}

DWORD CFileBackupStorage::AllCreated(DWORD handle) {
  CBackup* b = Find(handle);
  if (b == nullptr) return qk_err::ecBackupBadBackupDescriptor;
  // The path is resolved the same way as for the probe in CreateBackup, so the file lands where
  // creating it was tried.
  return WriteWhole(Path(FileName(b->Id, b->HasName ? b->Name.c_str() : nullptr), false), b->File.Write());
}

DWORD CFileBackupStorage::AllOpened(DWORD handle) {
  const CBackup* b = Find(handle);
  if (b && b->BeingCreated()) return AllCreated(handle);
  return 0;
}

// --- Sections and arrays ---------------------------------------------------------------------

DWORD CFileBackupStorage::CreateArray(DWORD handle, qk_expr::CDataElement* element, DWORD sectionRecord,
                                      DWORD& record) {
  CBackup* b = Find(handle);
  record = kNoBackup;
  if (b == nullptr || !b->BeingCreated()) return qk_err::ecBackupBadBackupDescriptor;
  // The preset range is empty, so an element that leaves it alone gives 0 items. The count is
  // taken in 64 bits because the difference of two INT bounds can overflow; -5 to 10 gives 16.
  INT low = 0, high = -1;
  element->GetArrayRange(low, high);
  const DWORD count = high >= low ? DWORD(std::int64_t(high) - low + 1) : 0;
  return b->File.AddRecord(Wide(ElementName(element)), INT(sectionRecord), count, false, record);
}

DWORD CFileBackupStorage::CreateSection(DWORD handle, qk_expr::CDataElementSection* section, DWORD& record) {
  CBackup* b = Find(handle);
  record = kNoBackup;
  if (b == nullptr || !b->BeingCreated()) return qk_err::ecBackupBadBackupDescriptor;
  const std::string name = SectionName(section);
  if (name.empty()) {
    Report(b, 0, TextUnnamedSection(), {});
    return qk_err::ecBackupOpenUnnamedSectionIsNotBackuped;
  }
  CBackupFile& file = b->File;
  const DWORD n = section->NumberOfElements();
  // There is one item for each slot, including slots that are not backed up, so an item's index
  // equals its slot's index. OpenSection tries that index first.
  if (const DWORD r = file.AddRecord(Wide(name), kNone, n, true, record)) return r;
  std::vector<std::pair<qk_expr::CDataElement*, DWORD>> arrays;  // element, its record
  for (DWORD i = 0; i < n; ++i) {
    qk_expr::CDataElement* d = BackedUp(section->Slot(i));
    if (d == nullptr) {
      // An empty item holds the place of a slot that is not backed up, so the later indexes do not
      // shift. EnumerateElement passes over such items.
      file.SetItem(record, i, qk_def::vtEmpty, nullptr);
      continue;
    }
    const std::u16string itemName = Wide(ElementName(d));
    if (const DWORD r = file.SetItem(record, i, d->Type, &itemName)) return r;
    d->BackupIndex = INT(i);
    if (d->IsArray()) {
      DWORD arrayRecord = kNoBackup;
      if (const DWORD r = CreateArray(handle, d, record, arrayRecord)) return r;
      d->StoreBackupArraySectionDescriptor(arrayRecord);
      // The array's item in the section gets just a zero value of its type. The real values go
      // into the array's own record, whose number the element is given above.
      qk_def::TValue zero{};
      zero.Type = d->Type;
      if (d->Type == qk_def::vtString) qk_def::SetValueString(&zero, 0, "");
      file.Store(record, i, zero);
      qk_def::DoneValue(&zero);
      arrays.emplace_back(d, arrayRecord);
    } else {
      qk_def::TValue v = CurrentValue(d, qk_expr::kWholeElement);
      // An unknown value is not stored, but it is still released.
      if (qk_def::IsKnownValue(v)) file.Store(record, i, v);
      qk_def::DoneValue(&v);
    }
  }
  for (const auto& [d, arrayRecord] : arrays) {
    INT low = 0, high = -1;
    d->GetArrayRange(low, high);
    file.ReserveSlots(d->Type, file.ItemCount(arrayRecord));
    // The counter has 64 bits so that an array ending at the highest INT does not overflow it.
    // Items count from 0: with low -2, index 1 is item 3.
    for (std::int64_t x = low; x <= high; ++x) {
      const DWORD item = DWORD(x - low);
      if (const DWORD r = file.SetItem(arrayRecord, item, d->Type, nullptr)) return r;
      qk_def::TValue v = CurrentValue(d, INT(x));
      if (qk_def::IsKnownValue(v)) file.Store(arrayRecord, item, v);
      qk_def::DoneValue(&v);
    }
  }
  return 0;
}

DWORD CFileBackupStorage::OpenArray(DWORD handle, qk_expr::CDataElement* element, DWORD sectionRecord,
                                    DWORD& record) {
  CBackup* b = Find(handle);
  record = kNoBackup;
  if (b == nullptr) return qk_err::ecBackupBadBackupDescriptor;
  if (b->BeingCreated()) return qk_err::ecBackupOpenNotAllowedDuringCreating;
  // An array is looked up by its name under its section's record, so arrays of the same name in
  // different sections stay apart.
  const INT r = b->File.FindRecord(INT(sectionRecord), Wide(ElementName(element)));
  if (r == kNone) return qk_err::ecBackupOpenSectionNotFound;
  record = DWORD(r);
  return 0;
}

DWORD CFileBackupStorage::OpenSection(DWORD handle, qk_expr::CDataElementSection* section, bool verify, bool,
                                      DWORD& record) {
  CBackup* b = Find(handle);
  record = kNoBackup;
  if (b == nullptr) return qk_err::ecBackupBadBackupDescriptor;
  // While the backup is being created, opening a section creates it. The nonzero
  // ecBackupCreateInsteadOfOpen then comes with a valid record and tells the caller that the
  // record was made just now, not found.
  if (b->BeingCreated()) {
    const DWORD r = CreateSection(handle, section, record);
    return r == 0 ? qk_err::ecBackupCreateInsteadOfOpen : r;
  }
  const std::string name = SectionName(section);
  if (name.empty()) {
    Report(b, qk_err::ecBackupOpenUnnamedSectionIsNotBackuped, nullptr, {});
    return qk_err::ecBackupOpenUnnamedSectionIsNotBackuped;
  }
  CBackupFile& file = b->File;
  const INT found = file.FindRecord(kNone, Wide(name));
  if (found == kNone) {
    Report(b, qk_err::ecBackupOpenSectionNotFound, nullptr, name);
    return qk_err::ecBackupOpenSectionNotFound;
  }
  record = DWORD(found);
  // Without verification the elements are not visited, so their BackupIndex values stay as they
  // were.
  if (!verify) return 0;
  DWORD result = 0;
  bool byName = false;  // from the first mismatch on, items are found by name
  const DWORD count = file.ItemCount(record);
  for (DWORD i = 0; i < section->NumberOfElements(); ++i) {
    qk_expr::CDataElement* d = BackedUp(section->Slot(i));
    if (d == nullptr) continue;
    const std::string elementName = ElementName(d);
    const std::u16string wide = Wide(elementName);
    // -1 stands until the element has passed every check; each path that skips it leaves it so.
    d->BackupIndex = -1;
    // The item for this element: its own index, then by name.
    INT item = byName ? file.FindItem(record, wide) : INT(i);
    auto skip = [&](DWORD code) {
      Report(b, code, nullptr, elementName);
      // Only a missing element changes the result. A differing type or name is reported as a
      // warning, the element is skipped and the call can still return 0; record stays valid in
      // both cases.
      if (code == qk_err::ecBackupOpenElementNotFound) result = code;
    };
    // The section may have grown since the backup was made: slot 3 against a record of 3 items has
    // no item of its own, so the search by name takes over.
    if (item == kNone || DWORD(item) >= count) {
      if (!byName) {
        byName = true;
        item = file.FindItem(record, wide);
      }
      if (item == kNone || DWORD(item) >= count) {
        skip(qk_err::ecBackupOpenElementNotFound);
        continue;
      }
    }
    auto matches = [&](INT at, DWORD& code) -> bool {
      if (file.ItemType(record, DWORD(at)) != d->Type) {
        code = qk_err::ecBackupOpenInconsistentType;
        return false;
      }
      // A record without item names can be checked by position and type only.
      if (file.HasItemNames(record)) {
        std::u16string stored;
        if (!file.ItemName(record, DWORD(at), stored) || stored != wide) {
          code = qk_err::ecBackupOpenInconsistentName;
          return false;
        }
      }
      return true;
    };
    DWORD code = 0;
    if (!matches(item, code)) {
      if (byName) {
        skip(code);
        continue;
      }
      // Say the items are A, B, C and the section now holds A, C, B. Slot 1 expects C but finds B,
      // so the search by name gives item 2, and from then on slot 2 goes straight by name to item
      // 1.
      byName = true;
      const INT again = file.FindItem(record, wide);
      if (again == kNone) {
        skip(qk_err::ecBackupOpenElementNotFound);
        continue;
      }
      if (!matches(again, code)) {
        skip(code);
        continue;
      }
      item = again;
    }
    if (d->IsArray()) {
      DWORD arrayRecord = kNoBackup;
      const DWORD r = OpenArray(handle, d, record, arrayRecord);
      // An array whose record is missing gives a warning and keeps BackupIndex at -1, and the
      // other elements go on. Any other error ends the whole call.
      if (r == qk_err::ecBackupOpenSectionNotFound) {
        Report(b, r, nullptr, elementName);
        continue;
      }
      if (r != 0) return r;
      d->StoreBackupArraySectionDescriptor(arrayRecord);
    }
    d->BackupIndex = item;
  }
  return result;
}

// --- Storing and fetching -------------------------------------------------------------------------

DWORD CFileBackupStorage::StartCursor(DWORD handle, DWORD record, bool fetching) {
  if (handle == kNoBackup) return qk_err::ecBackupBadBackupDescriptor;
  CBackup* b = Find(handle);
  if (b == nullptr) return qk_err::ecBackupBadBackupDescriptor;
  // There is nothing to fetch from a backup still being created, but it may be stored into without
  // being open. A backup that is listed but closed has no bytes and is refused for both.
  if (fetching && b->BeingCreated()) return qk_err::ecBackupBadBackupDescriptor;
  if (!b->BeingCreated() && !b->IsOpen()) return qk_err::ecBackupBadBackupDescriptor;
  if (record >= b->File.RecordCount()) return qk_err::ecBackupBadSectionDescriptor;
  // The storage has one cursor, shared by storing and fetching: a successful start replaces the
  // previous position, a refused one leaves it.
  Current = b;
  CurrentRecord = record;
  return 0;
}

DWORD CFileBackupStorage::StartStoringData(DWORD handle, DWORD record) { return StartCursor(handle, record, false); }
DWORD CFileBackupStorage::StartFetchingData(DWORD handle, DWORD record) { return StartCursor(handle, record, true); }

DWORD CFileBackupStorage::StoreData(DWORD index, const qk_def::TValue& value) {
  if (!IsStoredType(value.Type)) return qk_err::ecBackupBadItemIndex;
  if (Current == nullptr) return qk_err::ecBackupBadBackupDescriptor;
  // A file opened for reading is never written.
  if (!Current->File.Writable) return qk_err::ecBackupBadBackupDescriptor;
  // This mark makes Done write the file when the backup closes. It is set before the store, so a
  // refused store also leads to a write.
  Current->Changed = true;
  return Current->File.Store(CurrentRecord, index, value);
}

DWORD CFileBackupStorage::StopStoringData(bool flush) {
  DWORD r = 0;
  if (flush) r = FlushData();
  // The cursor is released whatever the flush returned.
  Current = nullptr;
  CurrentRecord = kNoBackup;
  return r;
}

// An opened backup is written whole, and synced, when it is closed:
// nothing is written before.
DWORD CFileBackupStorage::FlushData() { return 0; }

DWORD CFileBackupStorage::FetchData(DWORD index, qk_def::TValue& value) {
  // The check asks just for a cursor, not how it was started, so values can also be read after
  // StartStoringData; EnumerateElement relies on that.
  if (Current == nullptr) return qk_err::ecBackupBadBackupDescriptor;
  return Current->File.Fetch(CurrentRecord, index, value);
}

DWORD CFileBackupStorage::StopFetchingData() {
  Current = nullptr;
  CurrentRecord = kNoBackup;
  return 0;
}

// --- Editor interface ---------------------------------------------------------------------------

void CEditorBackupInterface::Init(CBackupStorage* storage) {
  // The storage is borrowed and must outlive this object's Done, which closes the backup through
  // it. RecordBuffer gets its full size here, which EnumerateElement needs for its copy.
  Storage = storage;
  RecordBuffer.assign(kRecordSize, 0);
}

void CEditorBackupInterface::Done() {
  CloseBackup();
  RecordBuffer.clear();
  RecordBuffer.shrink_to_fit();
}

DWORD CEditorBackupInterface::OpenBackup(DWORD, const char* path) {
  if (Storage == nullptr) return qk_err::ecBackupNotFound;
  // No flags are passed, so a file that cannot be opened gives an error and is not replaced.
  // Backups opened by path share the one id kIdByPath, so a second open before CloseBackup is a
  // collision.
  return Storage->OpenBackup(kIdByPath, bomEditor, 0, 0, path, Handle);
}

void CEditorBackupInterface::CloseBackup() {
  // Values changed in the editor reach the file at this point, as nothing is written earlier.
  if (Storage && Handle != kNoBackup) Storage->CloseBackup(Handle, false);
  Handle = kNoBackup;
  CurrentRecord = kNoBackup;
}

bool CEditorBackupInterface::EnumerateSection(DWORD& cursor, TSectionInfo& info) {
  const CBackup* b = Storage ? Storage->Find(Handle) : nullptr;
  // The cursor is the record number itself: the caller starts with 0 and calls until false is
  // returned.
  if (b == nullptr || cursor >= b->File.RecordCount()) return false;
  info = TSectionInfo{};
  info.Record = cursor;
  std::snprintf(info.Name, sizeof info.Name, "%s", ToAnsi(b->File.RecordName(cursor)).c_str());
  info.Items = b->File.ItemCount(cursor);
  ++cursor;
  return true;
}

bool CEditorBackupInterface::EnumerateElement(DWORD& cursor, DWORD record, TElementInfo& info) {
  if (record == kNoBackup || Storage == nullptr) return false;
  const CBackup* b = Storage->Find(Handle);
  if (b == nullptr || record >= b->File.RecordCount()) return false;
  // The first call for a record copies its block and moves the storage's cursor there; later calls
  // for the same record go straight on. Another user of that cursor must reset CurrentRecord, as
  // StoreValue does.
  if (record != CurrentRecord) {
    std::memcpy(RecordBuffer.data(), b->File.Records.Block(record), kRecordSize);
    Storage->StopStoringData(false);
    if (Storage->StartStoringData(Handle, record) != 0) return false;
    CurrentRecord = record;
  }
  const CBackupFile& file = b->File;
  const DWORD count = file.ItemCount(record);
  // Empty items are passed over, and the cursor is left one past the item returned. With items 0
  // and 2 filled and 1 empty, the calls leave it at 1 and then 3, and the next one returns false.
  for (; cursor < count; ++cursor) {
    if (file.ItemType(record, cursor) == qk_def::vtEmpty) continue;
    info = TElementInfo{};
    info.Item = cursor;
    if (Storage->FetchData(cursor, info.Value) != 0) return false;
    std::u16string name;
    if (file.HasItemNames(record) && file.ItemName(record, cursor, name))
      std::snprintf(info.Name, sizeof info.Name, "%s", ToAnsi(name).c_str());
    else
      std::snprintf(info.Name, sizeof info.Name, "[%u]", cursor);
    ++cursor;
    return true;
  }
  // The end releases the storage's cursor and forgets the record, so that enumerating the same
  // record again sets up both anew.
  Storage->StopStoringData(false);
  CurrentRecord = kNoBackup;
  return false;
}

DWORD CEditorBackupInterface::StoreValue(DWORD record, DWORD index, const qk_def::TValue& value) {
  if (Storage == nullptr) return qk_err::ecBackupNotFound;
  if (const DWORD r = Storage->StartStoringData(Handle, record)) return r;
  const DWORD r = Storage->StoreData(index, value);
  const DWORD s = Storage->StopStoringData(false);
  // The storage's cursor was moved and released, so a running enumeration must start it again on
  // its next call; without this reset its FetchData would find no cursor.
  CurrentRecord = kNoBackup;
  return r ? r : s;
}

}  // namespace qk_bckp

namespace qk_bckp {

// --- The sections' link -------------------------------------------------------------------------

DWORD CStorageLink::OpenSection(DWORD handle, qk_expr::CDataElementSection* section, bool read, bool create,
                                DWORD& position) {
  // The flag called read here arrives as the storage's verify, and the file storage makes no use
  // of create.
  return Storage.OpenSection(handle, section, read, create, position);
}
DWORD CStorageLink::StartFetchingData(DWORD handle, DWORD position) {
  return Storage.StartFetchingData(handle, position);
}
DWORD CStorageLink::FetchData(DWORD index, qk_def::TValue& value) { return Storage.FetchData(index, value); }
DWORD CStorageLink::StopFetchingData() { return Storage.StopFetchingData(); }
DWORD CStorageLink::AllOpened(DWORD handle) { return Storage.AllOpened(handle); }

void AttachStorage(qk_comp::CCompiler& compiler, CBackupStorage* storage) {
  // The link runs both ways: the compiler reaches the storage directly and through Link, and the
  // storage uses the compiler for redirection and warnings. Neither owns the other here. A null
  // storage clears the compiler's two pointers.
  compiler.PBackupStorage = storage;
  compiler.Links.BackupStorage = storage ? &storage->Link : nullptr;
  if (storage) storage->Compiler = &compiler;
}

}  // namespace qk_bckp
