// The library manager (manager.h): search directories, the scan one
// directory per idle event, the sorted library list and its combo box
// entries; the global manager with its use count, component loading and
// the module's initialisation.
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "dbgcon/dbgcon.h"
#include "drawlib/manager.h"
#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_comp/module.h"
#include "qk_err/status.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vsplit.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin_module.h"
#include "w32/codepage.h"
#include "w32/path.h"

namespace drawlib {

namespace {

// Static storage for the global manager, aligned for its type; the placement new below constructs
// the object in it.
alignas(CGlobalLibraryManager) unsigned char gManagerStorage[sizeof(CGlobalLibraryManager)];

constexpr char kPathSeparator = ';';
constexpr char kPatternStart[] = "*.";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Lower(std::string s) {
  if (!s.empty()) rtbase::StrLower(DWORD(s.size()), s.data());
  return s;
}

// Both separators count. "a/b/c" gives "a/b", "/c" gives "/" rather than an empty text, and a bare
// "c" gives "." for the current directory.
std::string DirectoryOf(const std::string& path) {
  std::size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  if (i == 0) return ".";
  return i == 1 ? path.substr(0, 1) : path.substr(0, i - 1);
}

// Compares without regard to case, since library paths keep the case they were found with.
bool SameText(const char* a, const char* b) { return Lower(a) == Lower(b); }

}  // namespace

// Gives the one spelling by which paths are compared: full, with forward slashes and no trailing
// separator. "/x/y/" becomes "/x/y", while "/" and "C:/" keep theirs, because without it they
// would name something else.
std::string FullForm(const char* name) {
  // One element more than the indexes up to kPathHigh, so a zero remains behind a path of full
  // length.
  char full[kPathHigh + 2] = {};
  rtbase::RedFullPath(DWORD(std::strlen(name)), name, kPathHigh, full);
  std::string s(full);
  // Linux separators in what the manager keeps and shows.
  for (char& c : s)
    if (c == '\\') c = '/';
  while (s.size() > 1 && IsSeparator(s.back()) && s[s.size() - 2] != ':') s.pop_back();
  return s;
}

// An object made by placement new is not destroyed at exit. Its libraries are freed when the last
// use is released or by a call of ReleaseLibraries.
CGlobalLibraryManager& LibraryManager = *new (gManagerStorage) CGlobalLibraryManager;

// --- Path list ---------------------------------------------------------------------------------------

CPathList::~CPathList() {
  while (first) {
    // The next pointer is read before the element is deleted; Reset then clears what the list
    // still holds.
    vlist::CListElem* e = first;
    first = e->next;
    delete static_cast<CPathElem*>(e);
  }
  Reset();
}

bool CPathList::Contains(const char* path) const {
  // The comparison is exact. It finds duplicates because AddPath stores lower-case full forms and
  // asks with the same form.
  for (vlist::CListElem* e = first; e; e = e->next)
    if (std::strcmp(static_cast<CPathElem*>(e)->Path, path) == 0) return true;
  return false;
}

// --- Manager -----------------------------------------------------------------------------------------

CLibraryManager::~CLibraryManager() { Release(); }

void CLibraryManager::StopScan() {
  // The registration is withdrawn only if it was made. State is left alone, so callers decide
  // whether the scan counts as finished or as never begun.
  if (idleRegistered_) view::ForgetException(this);
  idleRegistered_ = false;
  current_ = nullptr;
}

void CLibraryManager::Release() {
  // The scan must stop first: current_ points into Paths, which is deleted below.
  StopScan();
  if (Libraries) {
    while (Libraries->first) {
      auto* e = static_cast<CLibraryElem*>(Libraries->first);
      // Remove works on the list's current element, so that is set before each call.
      Libraries->current = e;
      Libraries->Remove();
      e->Done();
      delete e;
    }
    delete Libraries;
    Libraries = nullptr;
  }
  delete Paths;
  Paths = nullptr;
  // With State zero and Paths null, the manager can be given search paths and scanned again.
  State = 0;
}

void CLibraryManager::Done() {
  Release();
  view::CEventHandler::Done();
}

bool CLibraryManager::AddPath(const char* directory, bool unchecked) {
  if (!directory || !directory[0]) return false;
  const std::string full = Lower(FullForm(directory));
  // A directory must exist and fit the element's array even when unchecked is set; that flag skips
  // only the test for duplicates. Paths must already exist when this is called.
  if (full.empty() || full.size() > kPathHigh || !rtbase::DirExists(DWORD(full.size()), full.c_str())) return false;
  if (!unchecked && Paths->Contains(full.c_str())) return false;
  auto* e = new CPathElem;
  PutText(kPathHigh, e->Path, full.c_str(), full.size());
  Paths->Append(e);
  return true;
}

void CLibraryManager::SetSearchPaths(FIOR::CRed2A* table, const char* runDirectory, const char* extra) {
  // The paths are set once; later calls change nothing until Release has dropped the list.
  if (Paths) return;
  Paths = new CPathList;
  // The run directory comes first, so it is scanned first. The list is still empty, which makes
  // the test for duplicates needless.
  AddPath(runDirectory, true);
  if (table) {
    const std::string pattern = std::string(kPatternStart) + kLibraryExtension;
    for (FIOR::TRedRule* r = table->rules; r; r = r->next) {
      // Only rules for the library extension count. Their directories keep the table's order, and
      // AddPath drops repeated or missing ones.
      if (Lower(r->pattern) != pattern) continue;
      for (FIOR::TRedDir* d = r->dirs; d; d = d->next) AddPath(d->dir, false);
    }
  }
  if (!extra) return;
  std::string rest(extra);
  std::size_t from = 0;
  // Splits at each separator and skips empty pieces: "a;;b" gives "a", an empty piece and "b", so
  // two paths are tried.
  while (from <= rest.size()) {
    const std::size_t to = rest.find(kPathSeparator, from);
    const std::string item = rest.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (!item.empty()) AddPath(item.c_str(), false);
    if (to == std::string::npos) break;
    from = to + 1;
  }
}

void CLibraryManager::StartScan() {
  // A scan that is running or complete is not started again; Release makes a new one possible.
  if (State & (kScanning | kScanComplete)) return;
  // Without paths current_ is null, and the first idle event completes the scan with an empty
  // list.
  current_ = Paths ? static_cast<CPathElem*>(Paths->first) : nullptr;
  State |= kScanning;
  view::RegisterException(this);
  idleRegistered_ = true;
}

void CLibraryManager::ReceiveEvent(vcore::TEvent* event) {
  if (!event || !(event->Kind & kIdleEventKind) || !(State & kScanning)) return;
  if (!Libraries) Libraries = new vlist::CList;
  // One directory is scanned per idle event, so the program stays responsive in between. Three
  // directories take four events: the last finds current_ null and finishes.
  if (current_) {
    CPathElem* scanned = current_;
    current_ = static_cast<CPathElem*>(current_->next);
    ScanDirectory(scanned->Path);
    return;
  }
  State = (State & ~kScanning) | kScanComplete;
  // The idle registration ends before the message goes out, so the receiver already finds the scan
  // complete and the library list ready.
  StopScan();
  if (Receiver) view::CEventHandler::Send(Receiver, kCommandKind, kScanCompleteCommand);
}

bool CLibraryManager::Known(const char* path) const {
  if (!Libraries) return false;
  for (vlist::CListElem* e = Libraries->first; e; e = e->next)
    if (SameText(static_cast<CLibraryElem*>(e)->Library.Path, path)) return true;
  return false;
}

void CLibraryManager::InsertSorted(CLibraryElem* element) {
  if (!Libraries) Libraries = new vlist::CList;
  const char* title = element->Library.Title;
  for (vlist::CListElem* e = Libraries->first; e; e = e->next) {
    const char* other = static_cast<CLibraryElem*>(e)->Library.Title;
    // The new element goes before the first title that sorts after it. Between "A" and "C" a "B"
    // is placed before "C"; equal titles stay in the order of their arrival.
    if (rtbase::StrCollate(kTitleHigh, title, kTitleHigh, other) < 0) {
      // Locate makes e the current element, the place at which Insert puts the new one.
      Libraries->Locate(e);
      Libraries->Insert(element);
      return;
    }
  }
  Libraries->Append(element);
}

void CLibraryManager::ScanDirectory(const char* directory) {
  std::error_code ec;
  const std::filesystem::path native(w32::MapPathA(directory));
  const std::string extension = std::string(".") + kLibraryExtension;
  // Errors arrive in ec instead of as exceptions, so a directory that cannot be opened or read on
  // simply ends the loop.
  for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& entry = it->path();
    if (Lower(entry.extension().string()) != extension) continue;
    // A separate error code for the single entry: a failed check skips that entry and does not end
    // the walk through the directory.
    std::error_code fileError;
    if (!std::filesystem::is_regular_file(entry, fileError)) continue;
    std::string path = directory;
    if (!path.empty() && !IsSeparator(path.back())) path += '/';
    // File names arrive as UTF-8, while the manager keeps its paths in code page 1250, so the name
    // is converted before it is joined and compared.
    path += w32::Utf8ToCp1250(entry.filename().string());
    // A library already in the list is passed over, so scanning a directory again adds only new
    // files.
    if (path.size() > kPathHigh || Known(path.c_str())) continue;
    auto* element = new CLibraryElem;
    element->Library.SetPath(DWORD(path.size()), path.c_str());
    // Only the header is loaded here; the items follow when a drawing is first wanted. A file
    // whose header cannot be read never enters the list.
    if (element->Library.LoadHeader()) {
      InsertSorted(element);
    } else {
      delete element;
    }
  }
}

void CLibraryManager::AddLibraryFile(const char* path) {
  if (!path || !path[0]) return;
  const std::string full = FullForm(path);
  // If the file's directory was not yet searched, it becomes a search path and is scanned whole,
  // which takes in its other libraries too.
  if (Paths && AddPath(DirectoryOf(full).c_str(), false)) {
    // AddPath appends, so the last element is the directory just added, in its stored form.
    ScanDirectory(static_cast<CPathElem*>(Paths->last)->Path);
    return;
  }
  // The directory is already listed, or there is no path list: only this one file is added, unless
  // it is known.
  if (full.size() > kPathHigh || !rtbase::FileExists(DWORD(full.size()), full.c_str()) || Known(full.c_str())) return;
  auto* element = new CLibraryElem;
  element->Library.SetPath(DWORD(full.size()), full.c_str());
  if (element->Library.LoadHeader())
    InsertSorted(element);
  else
    delete element;
}

INT CLibraryManager::FindIndex(const char* path) const {
  if (!Libraries || !path) return -1;
  const std::string full = FullForm(path);
  // Positions count from 1, and -1 means not found. InsertSorted can shift them, so a position
  // holds only until the next library is added.
  INT i = 1;
  for (vlist::CListElem* e = Libraries->first; e; e = e->next, ++i)
    if (SameText(static_cast<CLibraryElem*>(e)->Library.Path, full.c_str())) return i;
  return -1;
}

CLibrary* CLibraryManager::GetLibrary(INT position) const {
  if (!Libraries || position < 1) return nullptr;
  INT i = 1;
  for (vlist::CListElem* e = Libraries->first; e; e = e->next, ++i)
    if (i == position) return &static_cast<CLibraryElem*>(e)->Library;
  return nullptr;
}

bool CLibraryManager::FindLibrary(const char* path, CLibrary*& library) {
  // The file is added first if it is new, then looked up. For a null path nothing is added,
  // FindIndex gives -1 and GetLibrary turns that into null.
  AddLibraryFile(path);
  library = GetLibrary(FindIndex(path));
  return library != nullptr;
}

void CLibraryManager::FillComboBox(vcont::CComboBox* box, bool withPaths) {
  if (!box) return;
  box->DeleteList();
  // Until the scan is complete the box stays empty, so a half-filled list is not shown.
  if ((State & kScanComplete) && Libraries) {
    for (vlist::CListElem* e = Libraries->first; e; e = e->next) {
      auto* element = static_cast<CLibraryElem*>(e);
      std::string text = element->Library.Title;
      if (withPaths) text += std::string("  <") + element->Library.Path + ">";
      // Each entry carries its element's address, by which GetSelectedLibrary and FindComboIndex
      // recognise it whatever its text or place in the box.
      box->AddString(text.c_str(), nullptr, reinterpret_cast<std::uintptr_t>(element));
    }
  }
  box->ListUpdated();
  box->DisplayUpdate();
}

bool CLibraryManager::GetSelectedLibrary(vcont::CComboBox* box, CLibrary*& library) const {
  library = nullptr;
  if (!box || !box->List || !Libraries) return false;
  const vcont::TListItem* item = box->List->Item(box->GetSel());
  if (!item) return false;
  // The stored address is looked up among the present elements and not simply cast back, so an
  // entry whose element has gone yields null. The address was stored from a CLibraryElem pointer
  // and is compared with a list pointer, so both must be equal.
  for (vlist::CListElem* e = Libraries->first; e; e = e->next)
    if (reinterpret_cast<std::uintptr_t>(e) == item->Data) library = &static_cast<CLibraryElem*>(e)->Library;
  return library != nullptr;
}

INT CLibraryManager::FindComboIndex(vcont::CComboBox* box, const char* path) const {
  if (!box || !box->List || !Libraries) return -1;
  const INT position = FindIndex(path);
  INT i = 1;
  vlist::CListElem* element = nullptr;
  for (vlist::CListElem* e = Libraries->first; e && !element; e = e->next, ++i)
    if (i == position) element = e;
  if (!element) return -1;
  // Entries are read from 0 but reported from 1: a match at k = 2 returns 3. The box is searched
  // because its order need not be that of the list.
  for (INT k = 0; k < box->Count(); ++k) {
    const vcont::TListItem* item = box->List->Item(k);
    if (item && item->Data == reinterpret_cast<std::uintptr_t>(element)) return k + 1;
  }
  return -1;
}

void CLibraryManager::GetPathsText(DWORD high, char* text) const {
  std::string joined;
  if (Paths)
    for (vlist::CListElem* e = Paths->first; e; e = e->next) {
      // The separator goes between paths only, so SetSearchPaths can split the text again.
      if (!joined.empty()) joined += kPathSeparator;
      joined += static_cast<CPathElem*>(e)->Path;
    }
  PutText(high, text, joined.c_str(), joined.size());
}

void CGlobalLibraryManager::ReleaseUse() {
  // A release without a matching use is ignored, so the count cannot drop below zero. The
  // libraries go with the last use.
  if (Uses == 0) return;
  if (--Uses == 0) ReleaseLibraries();
}

// --- Entry points ---------------------------------------------------------------------------------------

void AddManagerUse() { LibraryManager.AddUse(); }
void ReleaseManagerUse() { LibraryManager.ReleaseUse(); }
void ReleaseLibraries() { LibraryManager.ReleaseLibraries(); }

bool LoadLibraryDrawing(DWORD high, char* message, const char* libraryPath, const char* identifier,
                        vi_cnvs::CDraw* instrument) {
  // The general text is set first, so every early return below leaves a message. It stays there on
  // success too; the result alone tells the outcome.
  PutText(high, message, kBadLibraryText);
  if (!instrument) return false;
  CLibrary* library = nullptr;
  if (!LibraryManager.FindLibrary(libraryPath, library)) return false;
  // A library found by the scan has only its header, so its items are loaded at first use and kept
  // for later calls.
  if (!library->Items && !library->Load()) return false;
  TUuid id = {};
  if (!CLibrary::UuidFromText(identifier, id) || !library->Items || library->Items->IsEmpty()) return false;
  CLibraryItem* item = library->FindItem(id);
  if (!item) {
    PutText(high, message, kItemNotFoundText);
    return false;
  }
  // The constants and the item's data are put into the instrument before its procedures and
  // drawing are loaded.
  instrument->EnsureObjectConstants();
  item->MergeDataInto(instrument, nullptr, false);
  // Procedures and drawing are loaded between the start and stop calls. Nothing between them
  // returns, so the stop call is reached; keep it so when adding a check.
  instrument->StartReadHiddenData();
  item->MergeProceduresInto(instrument, nullptr, false);
  item->LoadDrawingInto(instrument);
  instrument->StopReadHiddenData();
  return true;
}

void Init_() {
  static int runs = 0;
  // The count goes up before the other modules start, so if one of them calls back into this
  // function, it returns at once instead of running the chain again.
  if (runs++ > 0) return;
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_pal::Init_();
  qk_vinst::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  dv_note::Init_();
  qk_err::Init_();
  vstock::Init_();
  vdlg::Init_();
  vsplit::Init_();
  vtab::Init_();
  qk_main::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  vi_cnvs::Init_();
  vi_cnvso::Init_();
  vi_cnvse::Init_();
  // The icon module vi_cnvs_ is the plug-in's entry, which starts this
  // chain: it is built around this code and not called from it.
  vi_cnvsi::Init_();
  dbgcon::Init_();
}

}  // namespace drawlib
