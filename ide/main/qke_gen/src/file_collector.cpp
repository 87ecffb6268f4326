// The generation's file collector and the settings of its record: walking
// the compiled application, its drivers and its instruments for data
// files, the driver library search, copying into the target directory and
// the export document.
#include "qke_gen/file_collector.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_expr/idtree.h"
#include "qk_file/file_ops.h"
#include "qk_main/run_window.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/ide_settings.h"
#include "qk_vinst/instrument.h"
#include "qke_com/instrument_services.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "utilkit/textscan.h"
#include "views/vcore.h"
#include "w32/file.h"
#include "w32/process.h"

namespace qke_gen {

namespace {

// The section and key names are the stored format: renaming one makes settings saved earlier
// unreachable under the new name.
constexpr char kSettingsSection[] = "application";
constexpr char kDestinationKey[] = "generate destination";
constexpr char kModeKey[] = "generate mode";

// The section of the compiler's drivers.
constexpr DWORD kDriverSectionKind = 0x40000012;
// The information kind of an instrument's data files, and its buffer.
constexpr DWORD kInfoDataFile = 0;
constexpr DWORD kInfoBufferHigh = 259;
// Progress steps while collecting: one for the application, three for a
// driver, one for an instrument.
constexpr DWORD kApplicationSteps = 1;
// The steps must match between the total and the positions that Collect reports. With 2 drivers
// and 5 instruments the total is 3 * 2 + 5 + 1 = 12, and the loops must advance by the same
// constants to end there.
constexpr DWORD kDriverSteps = 3;
constexpr DWORD kInstrumentSteps = 1;
// Sharing mode of the probe's opening.
constexpr DWORD kProbeShare = 2;
// Export document.
constexpr char kDocApplication[] = "application";
constexpr char kDocInstruments[] = "instruments";
constexpr char kDocClasses[] = "classes";
constexpr char kDocFiles[] = "files";
constexpr char kDocFileKey[] = "file";
constexpr char kInternalClass[] = "<internal>";
// The class-usage marks.
constexpr DWORD kUsedMark = 0;
constexpr DWORD kWrittenMark = 1;
// The marks lie in one flat array: class i has its used mark at i * 2 and its written mark at i *
// 2 + 1, so class 3 holds entries 6 and 7.
constexpr DWORD kMarksPerClass = 2;
// PATH's expansion buffer (characters used) and its separator here.
constexpr std::size_t kPathVariableMax = 2047;
constexpr char kPathVariable[] = "%PATH%";
constexpr char kPathListSeparator = ':';

DWORD N(const char* s) { return DWORD(std::strlen(s)); }

bool EndsWithSeparator(const std::string& s) {
  return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

// Either kind of slash counts as a separator already present. An empty text would become a lone
// backslash, which is why the driver search rules out empty folders before calling this.
std::string WithSeparator(std::string s) {
  if (!EndsWithSeparator(s)) s += '\\';
  return s;
}

// A path of more than 259 characters is shortened, not refused.
std::string Cut(std::string s) {
  if (s.size() > kGenPathHigh) s.resize(kGenPathHigh);
  return s;
}

std::string Lower(const std::string& s) {
  char buf[kGenPathHigh + 1] = {};
  rtbase::StrAssign(kGenPathHigh, buf, DWORD(s.size()), s.c_str());
  rtbase::StrLower(kGenPathHigh, buf);
  return buf;
}

void SetLabel(qk_main::CAbstractBarGraphManager* progress, const std::string& label, DWORD total) {
  if (progress == nullptr) return;
  progress->BarInit(DWORD(label.size()), label.c_str(), 0, "", 0, "", total);
}

void SetPosition(qk_main::CAbstractBarGraphManager* progress, DWORD position) {
  if (progress != nullptr) progress->BarUpdate(position);
}

void PutMessage(char (&message)[kGenMessageHigh + 1], const std::string& text) {
  rtbase::StrAssign(kGenMessageHigh, message, DWORD(text.size()), text.c_str());
}

}  // namespace

// When the section cannot be selected, the record keeps the values the caller gave it.
void ReadGenerateSettings(qk_tool::CIDERegistryScanner& store, TGenerateRecord& record) {
  if (!store.ISetSection(N(kSettingsSection), kSettingsSection)) return;
  store.IGetKeyStr(N(kDestinationKey), kDestinationKey, kGenPathHigh, record.Destination);
  store.IGetKeyBSet(N(kModeKey), kModeKey, record.Mode);
}

void WriteGenerateSettings(qk_tool::CIDERegistryScanner& store, const TGenerateRecord& record) {
  if (!store.ISetSection(N(kSettingsSection), kSettingsSection)) return;
  store.ISetKeyStr(N(kDestinationKey), kDestinationKey, rtbase::StrLength(kGenPathHigh, record.Destination),
                   record.Destination);
  // The library member belongs to one run. If it came back with the settings, CopiesDataFiles
  // would answer true whatever the engineer chose. Example: mode 0x10021 is stored as 0x21.
  store.ISetKeyBSet(N(kModeKey), kModeKey, record.Mode & ~GenMask(gmLibrary));
}

// The cast requires that the tree holds nothing but CGenerateFileElem. Only Path takes part in the
// order, so Source, Kind and Exists may change while an element is in the tree, but Path must not.
qk::INT CGenerateFileElem::Compare(vtree::CAVLTreeElem* other) {
  const auto* o = static_cast<CGenerateFileElem*>(other);
  return rtbase::StrCompare(kGenPathHigh, Path, kGenPathHigh, o->Path);
}

CGenerateFileCollector::~CGenerateFileCollector() { Clear(); }

// Call this before Begin or Collect: Begin sizes the usage marks from this count, and the loops
// over the classes index the marks by it. The table itself is borrowed, not copied.
void CGenerateFileCollector::SetClassTable(const qke_com::TInstrumentClassEntry* table, DWORD count) {
  classes_ = table;
  classCount_ = table != nullptr ? count : 0;
}

// Disposing of the tree invalidates the pointers that Files handed out. The record, the
// application path and the class table stay set, but the usage marks are gone, so Begin must run
// before a class is marked again.
void CGenerateFileCollector::Clear() {
  tree_.DisposeTree();
  count_ = 0;
  classUse_.clear();
  classUse_.shrink_to_fit();
  copiedNames_.clear();
}

// The record has to be in place before the first AddFile, which resolves names through its
// compiler. A null path becomes an empty application path, which AddFile then ignores.
void CGenerateFileCollector::Begin(DWORD pathHigh, const char* path, TGenerateRecord* record) {
  Clear();
  record_ = record;
  rtbase::StrAssign(kGenPathHigh, appPath_, pathHigh, path != nullptr ? path : "");
  // Assigned after Clear has emptied the marks: a table of 5 classes gives 10 zero bytes.
  classUse_.assign(std::size_t(classCount_) * kMarksPerClass, 0);
}

// Takes the application file, then the drivers, then the instruments, and passes each name to
// AddFile. The compiler's rules are emptied only at the end because AddFile needs them until the
// last name is resolved; a name added afterwards no longer sees them.
void CGenerateFileCollector::Collect(DWORD pathHigh, const char* path, TGenerateRecord* record,
                                     qk_main::CAbstractBarGraphManager* progress) {
  Begin(pathHigh, path, record);
  // Without a record or a compiler only the application file is collected, and the total is 1.
  qk_comp::CCompiler* compiler = record != nullptr ? record->Compiler : nullptr;
  qk_expr::CIdSection* drivers = nullptr;
  if (compiler != nullptr) {
    qk_expr::TSectionParseData pd;
    if (!compiler->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, kDriverSectionKind, 0, 0, 0, drivers))
      drivers = nullptr;
  }
  const DWORD driverCount = drivers != nullptr ? drivers->NumberOfElements() : 0;
  const DWORD instruments = compiler != nullptr ? compiler->Administrator.Items() : 0;
  const DWORD total = kDriverSteps * driverCount + instruments + kApplicationSteps;
  SetLabel(progress, std::to_string(total) + " objektů"_cz, total);

  // The application file goes in first because a path keeps the kind of its first mention. If a
  // driver or an instrument names the same file later, it still counts as the application file,
  // and CopyFiles and the file list of the export document leave it out.
  AddFile(fkApplicationFile, kGenPathHigh, appPath_);
  DWORD position = kApplicationSteps;
  SetPosition(progress, position);

  for (DWORD i = 0; i < driverCount; ++i) {
    auto* driver = dynamic_cast<qk_data::CDriversTreeElem*>(drivers->Slot(i));
    if (driver != nullptr && driver->PReadData != nullptr) {
      const qk_data::TDriverReadData& data = *driver->PReadData;
      // A driver library that the search does not find is left out altogether, whereas parameter
      // and map files are added even when missing and merely marked so.
      char located[kGenPathHigh + 1] = {};
      if (data.DriverFile[0] != '\0' && LocateDriverLibrary(qk_data::kDriverFileHigh, data.DriverFile, located))
        AddFile(fkDriverFile, kGenPathHigh, located);
      AddFile(fkDriverFile, qk_data::kDriverFileHigh, data.ParameterFile);
      AddFile(fkDriverFile, qk_data::kDriverFileHigh, data.MapFile);
    }
    // Advances also for a slot without usable driver data, since the total counted every slot.
    position += kDriverSteps;
    SetPosition(progress, position);
  }

  if (compiler != nullptr) {
    qk_vinst::CInstrument* instrument = nullptr;
    for (bool more = compiler->Administrator.GetFirst(instrument); more;
         more = compiler->Administrator.GetNext(instrument)) {
      if (instrument == nullptr) continue;
      // Asks for file 0, 1, 2 and so on until the instrument answers false. The buffer is new and
      // zeroed for each question, so no text is left over from the previous name; an empty name is
      // ignored by AddFile and the questions go on.
      for (DWORD index = 0;; ++index) {
        char name[kInfoBufferHigh + 1] = {};
        if (!instrument->GetInstrumentInfo(kInfoDataFile, index, kInfoBufferHigh,
                                           *reinterpret_cast<qk::BYTE*>(name)))
          break;
        // The instrument fills the buffer through a bare byte reference, so the last position is
        // forced to zero before the name is read as text.
        name[kInfoBufferHigh] = '\0';
        AddFile(fkInstrumentFile, kInfoBufferHigh, name);
      }
      MarkClassUsed(instrument->ClassHandle);
      position += kInstrumentSteps;
      SetPosition(progress, position);
    }
    // The generated application gets a "directories" section of its own,
    // holding only what the engineer adds in the wizard.
    compiler->Redirection.Clear();
  }
}

// Handle 3 sets entry 6 of the marks. With no class table the count is 0 and every handle is
// ignored.
void CGenerateFileCollector::MarkClassUsed(qk::INT classHandle) {
  if (classHandle < 0 || DWORD(classHandle) >= classCount_) return;
  classUse_[std::size_t(classHandle) * kMarksPerClass + kUsedMark] = 1;
}

// Resolves the name through the directory rules, makes it absolute, and looks up its lower-case
// form in the tree. A new path becomes an element; a known one can only gain a spelling that
// opens. Null and empty names are dropped here, so callers need not test for them.
void CGenerateFileCollector::AddFile(DWORD kind, DWORD nameHigh, const char* name) {
  if (name == nullptr || name[0] == '\0') return;
  char given[kGenPathHigh + 1] = {};
  rtbase::StrAssign(kGenPathHigh, given, nameHigh, name);
  char path[kGenPathHigh + 1] = {};
  FIOR::CRed2A* red = record_ != nullptr && record_->Compiler != nullptr ? &record_->Compiler->Redirection : nullptr;
  if (red == nullptr || !red->GetFullPath(kGenPathHigh, given, kGenPathHigh, path))
    rtbase::StrAssign(kGenPathHigh, path, kGenPathHigh, given);
  // A rule's folder may be relative: the key is the absolute path, so one
  // file named through two routes is one element.
  if (red != nullptr) {
    char full[kGenPathHigh + 1] = {};
    red->FullPath(kGenPathHigh, path, kGenPathHigh, full);
    if (full[0] != '\0') rtbase::StrAssign(kGenPathHigh, path, kGenPathHigh, full);
  }

  // This element serves the search only and never enters the tree; Compare needs nothing but its
  // Path.
  CGenerateFileElem key;
  rtbase::StrAssign(kGenPathHigh, key.Path, kGenPathHigh, path);
  rtbase::StrLower(kGenPathHigh, key.Path);
  vtree::CAVLTreeElem* found = nullptr;
  if (tree_.Find(&key, found)) {
    // A path already present keeps its first kind. The file system here
    // tells case apart: a spelling that opens replaces one that did not.
    auto* known = static_cast<CGenerateFileElem*>(found);
    // Example: "Data.txt" does not open and is kept as missing; when "data.txt" is added later and
    // opens, it becomes the Source. The key is the same for both, so the order and the count stay
    // as they are.
    if (!known->Exists && ProbeFile(kGenPathHigh, path)) {
      rtbase::StrAssign(kGenPathHigh, known->Source, kGenPathHigh, path);
      known->Exists = 1;
    }
    return;
  }
  auto* elem = utilkit::StorageNew<CGenerateFileElem>();
  // Path must be filled before Insert, which places the element by it. From then on the tree holds
  // the element until Clear disposes of it.
  rtbase::StrAssign(kGenPathHigh, elem->Path, kGenPathHigh, key.Path);
  rtbase::StrAssign(kGenPathHigh, elem->Source, kGenPathHigh, path);
  elem->Kind = kind;
  elem->Exists = ProbeFile(kGenPathHigh, elem->Source) ? 1 : 0;
  tree_.Insert(elem);
  ++count_;
}

// Existence here means that the file can be opened for reading, so a file that is present but
// refuses to open counts as missing. A name with "*" is turned down before any opening is tried.
BOOL CGenerateFileCollector::ProbeFile(DWORD pathHigh, const char* path) {
  if (path == nullptr) return 0;
  const DWORD length = rtbase::StrLength(pathHigh, path);
  if (std::memchr(path, '*', length) != nullptr) return 0;
  rtbase::HFILE h = rtbase::FileOpenRead(pathHigh, path, kProbeShare);
  if (h == rtbase::INVALID_FILE) return 0;
  rtbase::FileClose(h);
  return 1;
}

BOOL CGenerateFileCollector::LocateDriverLibrary(DWORD nameHigh, const char* name,
                                                 char (&result)[kGenPathHigh + 1]) {
  if (name == nullptr) return 0;
  const std::string given(name, rtbase::StrLength(nameHigh, name));
  if (given.empty()) return 0;
  // Writes the result only once a candidate exists, which is what leaves it unchanged when the
  // whole search fails.
  auto tryCandidate = [&](const std::string& candidate) {
    const std::string cut = Cut(candidate);
    if (!rtbase::FileExists(DWORD(cut.size()), cut.c_str())) return false;
    rtbase::StrAssign(kGenPathHigh, result, DWORD(cut.size()), cut.c_str());
    return true;
  };
  if (tryCandidate(given)) return 1;
  // The name is appended directly here and in the next step, so both folders must end with a
  // separator.
  if (tryCandidate(vcore::RunPath() + given)) return 1;
  if (tryCandidate(vcore::ExecPath() + given)) return 1;
  const std::string app(appPath_);
  const std::size_t slash = app.find_last_of("\\/");
  // The cut keeps the separator: "a/b.x" gives the folder "a/". An application path without any
  // separator skips this step.
  if (slash != std::string::npos && tryCandidate(app.substr(0, slash + 1) + given)) return 1;
  char folder[kGenPathHigh + 1] = {};
  // The call returns the size it needs when the buffer is too small, so only an answer below the
  // buffer's size means that the folder was written whole.
  if (w32::GetWindowsDirectoryA(folder, sizeof folder) < sizeof folder && folder[0] != '\0' &&
      tryCandidate(WithSeparator(folder) + given))
    return 1;
  if (w32::GetSystemDirectoryA(folder, sizeof folder) < sizeof folder && folder[0] != '\0' &&
      tryCandidate(WithSeparator(folder) + given))
    return 1;
  // PATH expanded into a buffer of its fixed size; a longer one gives
  // nothing.
  char expanded[kPathVariableMax + 1] = {};
  const DWORD stored = w32::ExpandEnvironmentStringsA(kPathVariable, expanded, sizeof expanded);
  // The returned count includes the closing zero: 2047 characters give 2048, which still fits, and
  // anything above is refused. Zero means that the expansion failed.
  if (stored == 0 || stored > sizeof expanded) return 0;
  const std::string list(expanded);
  std::size_t start = 0;
  // The last entry has no separator after it, so its end is the list's size and the next start
  // lies one past that, which ends the loop. For "a:b" the starts are 0, 2 and 4.
  while (start <= list.size()) {
    std::size_t end = list.find(kPathListSeparator, start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    // Moves on before the test for an empty entry; otherwise skipping one would repeat it forever.
    start = end + 1;
    // An empty entry names no folder and is skipped.
    if (entry.empty()) continue;
    const std::string candidate = entry == "." ? given : WithSeparator(entry) + given;
    if (tryCandidate(candidate)) return 1;
  }
  return 0;
}

// The pointers are borrowed from the tree and hold only until the next Clear, Begin or Collect.
std::vector<const CGenerateFileElem*> CGenerateFileCollector::Files() {
  std::vector<const CGenerateFileElem*> out;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = tree_.GetFirst(e); more; more = tree_.GetNext(e, e))
    out.push_back(static_cast<CGenerateFileElem*>(e));
  return out;
}

bool CGenerateFileCollector::CopiesDataFiles() const {
  // Library mode copies the data files even when the copy member is not set.
  return record_ != nullptr && (record_->Mode & (GenMask(gmLibrary) | GenMask(gmCopyDataFiles))) != 0;
}

// Makes the destination absolute, creates it unless this is a dry run, and then copies in path
// order. When creating the directory fails, only the message is set and failedFile stays as it
// was.
BOOL CGenerateFileCollector::CopyFiles(BOOL dryRun, char (&message)[kGenMessageHigh + 1],
                                       char (&failedFile)[kGenPathHigh + 1],
                                       qk_main::CAbstractBarGraphManager* progress) {
  message[0] = '\0';
  // Each call starts with no names taken, so a real run after a dry run does not collide with the
  // names the dry run noted.
  copiedNames_.clear();
  SetLabel(progress, std::to_string(count_) + " souborů"_cz, count_);
  const char* dest = record_ != nullptr ? record_->Destination : "";
  FIOR::CRed2A* red = record_ != nullptr && record_->Compiler != nullptr ? &record_->Compiler->Redirection : nullptr;
  if (red != nullptr)
    red->FullPath(kGenPathHigh, dest, kGenPathHigh, destination_);
  else
    rtbase::RedFullPath(kGenPathHigh, dest, kGenPathHigh, destination_);
  DWORD error = 0;
  if (!dryRun && !qk_file::MakeDirectories(kGenPathHigh, destination_, error, kGenMessageHigh, message)) return 0;
  const bool copyData = CopiesDataFiles();
  DWORD handled = 0;
  for (const CGenerateFileElem* e : Files()) {
    if (e->Exists && e->Kind != fkApplicationFile && copyData) {
      if (!CopyOneFile(dryRun, e->Source, error, message)) {
        rtbase::StrAssign(kGenPathHigh, failedFile, kGenPathHigh, e->Source);
        return 0;
      }
    }
    // Files that are not copied move the bar too, because its total is the count of all collected
    // files.
    SetPosition(progress, handled);
    ++handled;
  }
  return 1;
}

BOOL CGenerateFileCollector::CopyOneFile(BOOL dryRun, const char* path, DWORD& error,
                                         char (&message)[kGenMessageHigh + 1]) {
  char dir[kGenPathHigh + 1] = {}, name[kGenPathHigh + 1] = {};
  rtbase::PathSplitName(kGenPathHigh, path, kGenPathHigh, dir, kGenPathHigh, name);
  // Every file lands in the destination by its name alone: a second file
  // of that name from another folder would overwrite the first.
  const std::string key = Lower(name);
  for (const auto& [copied, from] : copiedNames_) {
    // Names are compared in lower case, so "Map.txt" and "map.txt" from two folders collide even
    // where the file system could hold both.
    if (copied == key && from != path) {
      PutMessage(message, "Soubor stejného jména již byl zkopírován z jiného adresáře: "_cz + from);
      return 0;
    }
  }
  // Noted before the dry run returns, so that a dry run meets the same collisions as a real one.
  copiedNames_.emplace_back(key, path);
  if (dryRun) return 1;
  // Only the bare name is joined to the destination: "C:\data\map.txt" with the destination
  // "D:\out" becomes "D:\out\map.txt".
  const std::string target = Cut(WithSeparator(destination_) + name);
  FIOR::CRed2A* red = record_ != nullptr && record_->Compiler != nullptr ? &record_->Compiler->Redirection : nullptr;
  return qk_file::CopyFileA(red, 0, 0, 0, kGenPathHigh, path, DWORD(target.size()), target.c_str(), error,
                            kGenMessageHigh, message) != 0;
}

// Needs a finished collection, since it reads the tree and the usage marks. The sections are
// created in the order application, instruments, classes, files, and the application section is
// selected again at the end to receive its key.
void CGenerateFileCollector::WriteExportDocument(vscan::CTextScanner& document, BOOL compiled) {
  document.Done();
  document.Create(0, "", 0, "");
  std::string appFile;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = tree_.GetFirst(e); more; more = tree_.GetNext(e, e)) {
    const auto* f = static_cast<CGenerateFileElem*>(e);
    // A missing application file leaves the name empty, and the key at the end is then written
    // with an empty text.
    if (f->Kind == fkApplicationFile && f->Exists) appFile = f->Source;
  }
  if (!appFile.empty() && compiled) {
    char buf[kGenPathHigh + 1] = {};
    rtbase::StrAssign(kGenPathHigh, buf, DWORD(appFile.size()), appFile.c_str());
    // Only the name in the document changes, for example "main.txt" to "main.qkx"; the collected
    // element keeps its path.
    rtbase::PathSetExt(kGenPathHigh, buf, N(kCompiledExt), kCompiledExt);
    appFile = buf;
  }
  document.CreateSection(N(kDocApplication), kDocApplication);
  document.CreateSection(N(kDocInstruments), kDocInstruments);
  for (DWORD i = 0; i < classCount_; ++i) {
    if (!classUse_[std::size_t(i) * kMarksPerClass + kUsedMark]) continue;
    const qke_com::TInstrumentClassEntry& c = classes_[i];
    // A class without a library still gets its line, under the internal name, but adds nothing to
    // the section of libraries below.
    const char* library = c.Library != nullptr ? c.Library->Name : kInternalClass;
    document.AddKeyStr(rtbase::StrLength(qke_com::kClassNameHigh, c.Name), c.Name,
                       rtbase::StrLength(kGenPathHigh, library), library);
  }
  document.CreateSection(N(kDocClasses), kDocClasses);
  for (DWORD i = 0; i < classCount_; ++i) {
    const std::size_t at = std::size_t(i) * kMarksPerClass;
    // Each library is described once. If classes 0 and 2 share one, class 0 writes it and the
    // inner loop marks both, so class 2 is passed over.
    if (!classUse_[at + kUsedMark] || classUse_[at + kWrittenMark]) continue;
    const qk_serv::TInstrumentLibrary* library = classes_[i].Library;
    if (library == nullptr) continue;
    document.AddKeyStr(N(library->Name), library->Name, N(library->Description), library->Description);
    for (DWORD j = 0; j < classCount_; ++j)
      if (classes_[j].Library == library) classUse_[std::size_t(j) * kMarksPerClass + kWrittenMark] = 1;
  }
  document.CreateSection(N(kDocFiles), kDocFiles);
  DWORD key = 0;
  for (bool more = tree_.GetFirst(e); more; more = tree_.GetNext(e, e)) {
    const auto* f = static_cast<CGenerateFileElem*>(e);
    if (!f->Exists || f->Kind == fkApplicationFile) continue;
    char hex[16];
    // The keys are hexadecimal numbers without gaps, because only listed files advance the
    // counter: the first file is "0" and the eleventh is "A".
    std::snprintf(hex, sizeof hex, "%X", unsigned(key++));
    document.AddKeyStr(N(hex), hex, N(f->Source), f->Source);
  }
  // The application's file is written last, into its section.
  document.SetSection(N(kDocApplication), kDocApplication);
  document.SetKeyStr(N(kDocFileKey), kDocFileKey, DWORD(appFile.size()), appFile.c_str());
}

}  // namespace qke_gen
