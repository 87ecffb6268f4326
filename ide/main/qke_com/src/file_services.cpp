// The file services: the kinds and filter lists of the file dialogs, their
// starting path, the New, Open and Save commands, the questions before a
// file is dropped, and the loaders of the five kinds of application file.
#include "qke_com/file_services.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_file/file_ops.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_main/project_manager.h"
#include "qk_tool/file_paths.h"
#include "qke_com/com_ide.h"
#include "qke_com/dwx.h"
#include "qke_com/qkx.h"
#include "qke_com/redirection.h"
#include "qke_com/texts.h"
#include "qke_com/wizards.h"
#include "qke_com/text_views.h"
#include "qke_dlg/questions.h"
#include "qke_dlg/start_dialog.h"
#include "rtbase/path.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vstop.h"
#include "views/vstream.h"
#include "utilkit/sysmsg.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/handle.h"
#include "w32/path.h"

using namespace qk::literals;

namespace qke_com {

namespace {

// Both separators work; the name the window keeps, shows in its title and
// its messages is written with '/' (a wizard's path comes with backslashes).
void WithSlashes(char* path) { std::replace(path, path + std::strlen(path), '\\', '/'); }

namespace fs = std::filesystem;

// The log's word of a compiled save.
const char* const kGeneratedWord = " vygenerován"_cz;
// The suffix of the new file a save writes beside its target.
constexpr char kNewFileSuffix[] = ".qknew";
// The recovery file's name for a source that has no file yet.
constexpr char kUntitledSource[] = "untitled.qk";
constexpr char kBackupExtension[] = "BAK";
constexpr char kSourceExtension[] = "qk";
constexpr char kCompiledExtension[] = "qkx";
constexpr char kSiblingCompiledExtension[] = "dwx";
constexpr char kSiblingSourceExtension[] = "dw";
// Must stay an array: GetInitialPath takes its length as sizeof - 1, which for a pointer would
// give the size of the pointer.
constexpr char kSourceMask[] = "*.qk";
// Joined straight onto the program and run paths in GetInitialPath, with no separator put between
// them, so those paths have to end with one.
constexpr char kProgFolder[] = "prog";
// The project manager compiles a compiled application and runs it, as the
// Run command asks it.
constexpr DWORD kRunCompileFlags = 3;
// Characters the combined entry's description drops from the all-files
// text.
constexpr std::size_t kCombinedDropsChars = 6;
// The lock file that marks a source as open in an environment:
// ".NAME.lock" beside it.
constexpr char kMarkPrefix[] = ".";
constexpr char kMarkSuffix[] = ".lock";
// The box of an environment that shows a source another one has open.
const char* const kOpenElsewhere = "Aplikace je otevřena v jiném vývojovém prostředí:"_cz;
const char* const kSaveWillAsk = "Uložení se zeptá, změní-li ji mezitím."_cz;

// The lock file of a source (mapped), as a wide name for w32.
std::u16string MarkFile(const std::string& mapped) {
  // "C:/app/main.qk" gives "C:/app/.main.qk.lock". The extension stays in the name, so main.qk and
  // main.dw in one folder have separate marks.
  const fs::path source(mapped);
  return w32::Utf8ToUtf16((source.parent_path() / (kMarkPrefix + source.filename().string() + kMarkSuffix)).string());
}

// One step of a kind table: the id a walk goes by and the text shown for it. Both pointers are
// borrowed, so what they point to must outlive the call that uses the table.
struct TKind {
  const char* Id;
  const char* Desc;
};

// Copied into a string because the tables need text that ends with a zero, while this id is given
// as data and size.
std::string TextId() { return std::string(dv_note::kTextId.data(), dv_note::kTextId.size()); }

// high is the highest index of the target, not its size: the buffer needs high + 1 bytes. With
// high 3, "main.qk" becomes "mai" and the zero lands at index 3. Longer text is cut without a
// sign, and a null target is skipped. The source must not be a null pointer, as it is made into a
// string first.
void Copy(DWORD high, char* to, const std::string& from) {
  if (to == nullptr) return;
  const std::size_t n = from.size() < high ? from.size() : high;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// The kind after id in the table; the empty id starts and ends.
void NextKind(const TKind* kinds, std::size_t count, DWORD high, char* id, DWORD descHigh, char* desc) {
  // A null id counts as the empty one and so stands for the start of the walk.
  const std::string current = id != nullptr ? id : "";
  std::size_t next = count;  // none: the end
  if (current.empty()) {
    next = 0;
  } else {
    std::size_t i = 0;
    while (i < count && current != kinds[i].Id) ++i;
    // Neither id nor desc is touched here, so the caller gets back the id it passed in.
    // BuildFilters relies on seeing the same id twice to end its loop.
    if (i == count) return;  // not one of ours: left as it is
    next = i + 1;
  }
  // After the last kind both texts come back empty. Since the empty id also starts the walk, a
  // caller that does not stop here begins the table again.
  if (next >= count) {
    Copy(high, id, "");
    Copy(descHigh, desc, "");
    return;
  }
  Copy(high, id, kinds[next].Id);
  Copy(descHigh, desc, kinds[next].Desc);
}

// A null path has no extension. The length of ext is measured here, so callers pass the bare
// extension without a dot.
bool HasExtension(const char* path, const char* ext) {
  return path != nullptr && rtbase::PathHasExt(DWORD(std::strlen(path)), path, DWORD(std::strlen(ext)), ext);
}

std::string ErrorText(DWORD code) {
  char text[256] = {};
  qk_err::GetErrorMessage(code, sizeof text - 1, text);
  return text;
}

// The text view's repaint is the framework view's.
void Repaint(CSourceTextView* view) { static_cast<view::CView*>(view)->InvalidateView(); }

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// A directory of the system's settings, created with its parents when
// missing; empty when the settings name none.
std::string SystemDirectory(DWORD kind) {
  char path[CFileServices::kPathHigh + 1] = {};
  if (!qk_tool::GetSysPath(kind, CFileServices::kPathHigh, path) || path[0] == '\0') return std::string();
  std::error_code ec;
  // Only the test uses the mapped path; the path returned is the one from the settings. A failed
  // creation is not reported: the path is returned all the same, and the error and its message end
  // here.
  if (!fs::is_directory(w32::MapPathA(path), ec)) {
    DWORD error = 0;
    char message[256] = {};
    qk_file::MakeDirectories(CFileServices::kPathHigh, path, error, sizeof message - 1, message);
  }
  return path;
}

}  // namespace

// --- Kinds, masks, filter lists ---------------------------------------------------------------

void NextOpenKind(DWORD high, char* id, DWORD descHigh, char* desc) {
  static const std::string textId = TextId();
  // The order here is the order of the dialog's list when no source view supplies the kinds
  // itself.
  const TKind kinds[] = {{kIdApplications, qke_msg_::sAllQKAFiles}, {kIdSource, qke_msg_::sQKAFiles},
                         {kIdCompiled, qke_msg_::sQKXFiles},        {kIdSibling, qke_msg_::sDWFiles},
                         {kIdSiblingCompiled, qke_msg_::sDWXFiles}, {textId.c_str(), qke_msg_::sATextFiles},
                         {kIdAllFiles, vdata::_AllFiles}};
  NextKind(kinds, sizeof kinds / sizeof kinds[0], high, id, descHigh, desc);
}

void NextSaveKind(DWORD flags, DWORD high, char* id, DWORD descHigh, char* desc) {
  // The flags choose the table, so a walk must pass the same flags at each step: an id from one
  // table may be unknown to the other, and NextKind then leaves it unchanged, which ends the walk
  // early.
  static const std::string textId = TextId();
  const TKind compiled[] = {{kIdCompiled, qke_msg_::sQKXFiles}, {kIdAllFiles, vdata::_AllFiles}};
  const TKind source[] = {{kIdSource, qke_msg_::sQKAFiles}, {kIdAllFiles, vdata::_AllFiles},
                          {textId.c_str(), qke_msg_::sATextFiles}};
  // The counts 2 and 3 are the lengths of the two tables above and have to change with them.
  if (flags & svCompiled) NextKind(compiled, 2, high, id, descHigh, desc);
  else NextKind(source, 3, high, id, descHigh, desc);
}

// Puts a star before each dot: ".qk" becomes "*.qk", ".qk;.qkx" becomes "*.qk;*.qkx" and ".*"
// becomes "*.*". A null id gives an empty mask.
void MakeMaskList(const char* id, DWORD high, char* mask) {
  std::string out;
  for (const char* p = id; p != nullptr && *p != '\0'; ++p) {
    if (*p == '.') out += '*';
    out += *p;
  }
  Copy(high, mask, out);
}

void AppendSourceMask(DWORD high, char* path) {
  std::string p = path;
  // "C:\app" becomes "C:\app\*.qk", while "C:/app/" gets the mask alone. The result replaces the
  // path in its own buffer and is cut at high.
  p += EndsWithSeparator(p) ? kSourceMask : std::string("\\") + kSourceMask;
  Copy(high, path, p);
}

// Walks the kinds by handing each id back to get the next one, and appends an entry for each. An
// open list starts with an entry that combines the masks of the others, if there are enough of
// them. The caller owns the list and gives it back through FreeFilters.
vdlg::CMaskListElem* CFileServices::BuildFilters(bool open, DWORD flags) {
  vdlg::CMaskListElem* combined = nullptr;
  vdlg::CMaskListElem* first = nullptr;
  // Points at the link the next entry goes into: first the head, later the Next of the last entry.
  // That keeps the order of the kinds and needs no special case for an empty list.
  vdlg::CMaskListElem** tail = &first;
  if (open) {
    combined = new vdlg::CMaskListElem;
    std::string all = vdata::_AllFiles;
    // A text of 20 characters keeps its first 14; one of six or fewer leaves the comment empty
    // instead of wrapping below zero.
    all.resize(all.size() > kCombinedDropsChars ? all.size() - kCombinedDropsChars : 0);
    Copy(sizeof combined->Comment - 1, combined->Comment, all);
    *tail = combined;
    tail = &combined->Next;
  }
  // True while masks still go into the combined entry. A save list never combines, as one file is
  // written in one kind.
  bool filling = open;
  int combinedCount = 0;
  std::string combinedMasks;
  char id[kKindIdHigh + 1] = {};
  char desc[kKindDescHigh + 1] = {};
  // The window's source view names the kinds when there is one; the free functions' tables serve
  // only without it.
  CSourceTextView* view = Owner != nullptr ? Owner->SourceView : nullptr;
  for (;;) {
    const std::string previous = id;
    if (open) {
      if (view != nullptr) view->GetOpenId(kKindIdHigh, id, kKindDescHigh, desc);
      else NextOpenKind(kKindIdHigh, id, kKindDescHigh, desc);
    } else if (view != nullptr) {
      view->GetSaveIdFor(flags, kKindIdHigh, id, kKindDescHigh, desc);
    } else {
      NextSaveKind(flags, kKindIdHigh, id, kKindDescHigh, desc);
    }
    // Two ways to end: the empty id after the last kind, and an id that did not change, which
    // means that the giver did not know it. Without the second test such an id would be added for
    // ever.
    if (id[0] == '\0' || previous == id) break;
    auto* entry = new vdlg::CMaskListElem;
    MakeMaskList(id, sizeof entry->Mask - 1, entry->Mask);
    Copy(sizeof entry->Comment - 1, entry->Comment, desc);
    *tail = entry;
    tail = &entry->Next;
    if (filling) {
      // A mask that takes every file makes a combination pointless, so collecting stops. The entry
      // itself is already in the list, and later kinds are still appended to it.
      if (std::strcmp(entry->Mask, "*.*") == 0) {
        filling = false;
      } else {
        // Each mask brings its own semicolon, so two kinds give "*.qk;*.qkx;" with one at the end.
        combinedMasks += std::string(entry->Mask) + ";";
        ++combinedCount;
      }
    }
  }
  if (combined != nullptr) {
    Copy(sizeof combined->Mask - 1, combined->Mask, combinedMasks);
    // A list that ends with "*.*", or that combines fewer than two kinds,
    // has no use for the combined entry.
    if (!filling || combinedCount < 2) {
      // The combined entry is the head, so moving the head to its Next unlinks it before it is
      // deleted.
      first = combined->Next;
      delete combined;
    }
  }
  return first;
}

vdlg::CMaskListElem* CFileServices::BuildOpenFilters() { return BuildFilters(true, 0); }
vdlg::CMaskListElem* CFileServices::BuildSaveFilters(DWORD flags) { return BuildFilters(false, flags); }

void CFileServices::FreeFilters(vdlg::CMaskListElem* list) {
  while (list != nullptr) {
    // Read before the delete, since the entry is gone after it.
    vdlg::CMaskListElem* next = list->Next;
    delete list;
    list = next;
  }
}

// Takes the first choice that applies: the examples directory when asked for, the last opened
// file's place, the projects directory while the source has no file name, the redirection's answer
// in the visual editor, and last the program's own folders. What path held before is overwritten.
void CFileServices::GetInitialPath(bool useExamples, DWORD high, char* path) {
  std::string result;
  if (useExamples) {
    result = SystemDirectory(qk_tool::kSysPathExamples);
    Copy(high, path, result);
    AppendSourceMask(high, path);
    return;
  }
  // Filled by OpenFile after a successful load into the owner's window, so from then on the
  // dialogs start where the user last opened something.
  if (LastOpenedPath[0] != '\0') {
    Copy(high, path, LastOpenedPath);
    rtbase::PathMakeWildcard(high, path);
    return;
  }
  if (Owner == nullptr || Owner->SourceView == nullptr || Owner->SourceView->FileName[0] == '\0') {
    Copy(high, path, SystemDirectory(qk_tool::kSysPathProjects));
    AppendSourceMask(high, path);
    return;
  }
  if (Owner->GraphicalMode() && Owner->Compiler != nullptr && true) {
    char resolved[kPathHigh + 1] = {};
    // A redirection that hands back the bare "*.qk" has named no directory; that answer is passed
    // over and the folders below are tried.
    if (Owner->Compiler->Redirection.Resolve(DWORD(sizeof kSourceMask - 1), kSourceMask, kPathHigh, resolved) && std::strcmp(resolved, kSourceMask) != 0) {
      Copy(high, path, resolved);
      return;
    }
  }
  std::error_code ec;
  const std::string exec = vcore::ExecPath();
  const std::string run = vcore::RunPath();
  // The empty program path is left out, because "prog" alone would be looked up in the current
  // directory. The error code overload makes a missing folder a plain false instead of an
  // exception.
  if (!exec.empty() && fs::is_directory(w32::MapPathA(exec + kProgFolder), ec)) result = exec + kProgFolder;
  else if (fs::is_directory(w32::MapPathA(run + kProgFolder), ec)) result = run + kProgFolder;
  else result = run;
  Copy(high, path, result);
  AppendSourceMask(high, path);
  rtbase::PathMakeWildcard(high, path);
}

// --- Dialogs --------------------------------------------------------------------------------------

bool CFileServices::BrowseOpen(DWORD flags, view::CEventHandler* owner, DWORD high, char* path, const char* title) {
  // path is output only: a name passed in is replaced by the starting path before the dialog
  // shows.
  GetInitialPath((flags & ofExamplesDirectory) != 0, high, path);
  vdlg::CMaskListElem* filters = BuildOpenFilters();
  // Without an owner given, the box belongs to the environment's window or, before there is one,
  // to the background.
  if (owner == nullptr) owner = Owner != nullptr ? static_cast<view::CEventHandler*>(Owner) : qk_main::PBackground;
  const std::uint32_t answer = vdlg::GetInFileName(owner, title, high, path, filters, flags);
  // The dialog only borrows the list; it is freed whatever the answer was.
  FreeFilters(filters);
  return answer == vdlg::cmOK;
}

bool CFileServices::BrowseSave(DWORD flags, view::CEventHandler* owner, DWORD high, char* path, const char* title) {
  GetInitialPath(false, high, path);
  // The starting path usually carries the source mask, so its extension is set to the kind being
  // saved. As in BrowseOpen, a name passed in path is lost.
  rtbase::PathSetExt(high, path, 3, (flags & svCompiled) ? kCompiledExtension : kSourceExtension);
  vdlg::CMaskListElem* filters = BuildSaveFilters(flags);
  if (owner == nullptr) owner = Owner != nullptr ? static_cast<view::CEventHandler*>(Owner) : qk_main::PBackground;
  const std::uint32_t answer = vdlg::GetOutFileName(owner, title, high, path, filters, flags);
  FreeFilters(filters);
  return answer == vdlg::cmOK;
}

bool CFileServices::OpenWithDialog(DWORD flags) {
  // Asked before the dialog, so that a user who cancels the question is not made to choose a file
  // first.
  if (!CanClose()) return false;
  char path[kPathHigh + 1] = {};
  if (!BrowseOpen(flags, nullptr, kPathHigh, path, vmsg::_OpenTitle)) return false;
  rtbase::PathAddExt(kPathHigh, path, 2, kSourceExtension);
  // Owner is used without a test here, although BrowseOpen can do without it: the command needs
  // the window.
  return OpenFile(flags | kDialogOpenFlags, Owner, Owner->Compiler, nullptr, path) == 0;
}

bool CFileServices::SaveCurrent(DWORD flags, const char* path, const char* title) {
  // A source with no name yet cannot be saved in place and goes through the dialog. Otherwise no
  // dialog for the name is shown by this method.
  if (path == nullptr || *path == '\0') return SaveAs(flags, title);
  bool built = false;
  return SaveFile(Owner->PendingError.Message, flags, Owner, Owner->Compiler, Owner->SourceView, path, built);
}

bool CFileServices::SaveAs(DWORD flags, const char* title) {
  char path[kPathHigh + 1] = {};
  if (!BrowseSave(flags, nullptr, kPathHigh, path, title)) return false;
  rtbase::PathAddExt(kPathHigh, path, 3, (flags & svCompiled) ? kCompiledExtension : kSourceExtension);
  bool built = false;
  // svSaveAs tells SaveFile that the name is new, which makes it load the redirection again after
  // a saved source in the visual editor. The error text goes to the window's pending error.
  return SaveFile(Owner->PendingError.Message, flags | svSaveAs, Owner, Owner->Compiler, Owner->SourceView, path,
                  built);
}

// --- Questions ------------------------------------------------------------------------------------

DWORD CFileServices::QuerySave(DWORD kind, DWORD& reply) {
  // The answer is returned and also left in reply. cmYes means go on, with the text saved or
  // nothing to save; cmNo means go on without saving; cmCancel means stop, and also stands for a
  // save that failed or whose dialog was cancelled.
  reply = 0;
  // Done before the saved bits are read, so that a value still being typed is dealt with first. If
  // it is not taken, the whole action stops.
  if (!vdata::TakeTypedEdits(Owner)) return reply = vdlg::cmCancel;
  // In text mode the source text is what can be lost, in the visual editor the structures, so each
  // mode looks at its own bit.
  const DWORD savedBit = Owner->TextMode() ? stSourceSaved : stStructuresSaved;
  if (Owner->State & savedBit) return reply = vdlg::cmYes;
  // Stands when no box may be shown: an unsaved application is then saved without a question,
  // except for qsSilent, which asks and saves nothing.
  DWORD answer = vdlg::cmYes;
  if (kind != qsSilent && Owner->MayShowMessages()) {
    const char* file = Owner->SourceView != nullptr ? Owner->SourceView->FileName : "";
    if (kind == qsClosing)
      answer = vdlg::DoMessageBox(Owner, Owner->WindowTitle, vdata_::_NotSaved, file, vdata_::_SaveIt,
                                  vdlg::mbYesNoCancel, vdlg::miQuestion);
    else if (kind == qsRunning)
      answer = vdlg::DoMessageBox(Owner, Owner->WindowTitle, qke_msg_::sUnableToRunApplicationWithoutSaving,
                                  qke_msg_::sDoYouWantSaveAndRunApplication, nullptr, vdlg::mbYesNoCancel,
                                  vdlg::miQuestion);
    else
      answer = vdlg::DoMessageBox(Owner, Owner->WindowTitle, qke_msg_::sUnableToGenerateApplicationWithoutSaving,
                                  qke_msg_::sDoYouWantSaveAndGenerateApplication, nullptr, vdlg::mbYesNoCancel,
                                  vdlg::miQuestion);
  }
  if (answer == vdlg::cmCancel || answer == vdlg::cmNo) return reply = answer;
  // A silent query reaches the cmYes below with the text still unsaved; its caller must not take
  // that answer as proof of a save.
  if (kind != qsSilent) {
    const char* file = Owner->SourceView != nullptr ? Owner->SourceView->FileName : "";
    const char* title = kind == qsGenerating ? qke_msg_::sGenerateQKXTitle : vmsg::_SaveAsTitle;
    // The flags are 0 because SaveFile finds out from the extension whether the file is a compiled
    // one. An empty name leads to the Save As dialog under this title.
    if (!SaveCurrent(0, file, title)) return reply = vdlg::cmCancel;
  }
  return reply = vdlg::cmYes;
}

bool CFileServices::CanClose() {
  // Set by New once the user has agreed, so the opens it leads to do not ask a second time.
  if (CloseAgreed) return true;
  DWORD reply = 0;
  const DWORD answer = QuerySave(qsClosing, reply);
  // No is an agreement too: the changes are given up and the file may close.
  return answer == vdlg::cmYes || answer == vdlg::cmNo;
}

bool CFileServices::New() {
  if (!CanClose()) return false;
  // The answer holds for what the start question leads to (the default
  // wizard's file or text), not for later replacements.
  struct TAgreed {
    // The value found is put back, not false, so a New that runs inside another one leaves the
    // outer agreement standing. The destructor does this on every return below.
    bool& flag;
    const bool was;
    explicit TAgreed(bool& f) : flag(f), was(f) { flag = true; }
    ~TAgreed() { flag = was; }
  } agreed(CloseAgreed);
  char path[kPathHigh + 1] = {};
  const std::uint32_t answer = qke_dlg::AskStart(kPathHigh, path);
  if (answer == qke_dlg::saOpenExisting) {
    // A recent application opens as its entry's command does (with its
    // cursor); another path opens here.
    for (std::size_t i = 0; i < Owner->RecentFiles.size(); ++i)
      if (Owner->RecentFiles[i].Path[0] != '\0' && std::strncmp(Owner->RecentFiles[i].Path, path, kPathHigh) == 0) {
        // The third entry, i = 2, posts cmRecentFirst + 2, so the recent commands must be numbered
        // in the order of the list. True means here that the command was posted, not that the file
        // has been opened.
        Owner->PostCommand(DWORD(cmRecentFirst + i), 0);
        return true;
      }
    // OpenFile calls CanClose again, which answers yes at once from the agreement held above.
    return OpenFile(ofReportFailure, Owner, Owner->Compiler, nullptr, path) == 0;
  }
  if (answer == qke_dlg::saSample) return OpenWithDialog(ofExamplesDirectory);
  if (answer == qke_dlg::saCreateNew) {
    BOOLEAN created = 0;
    // A failed wizard returns before the flags, the message list and the mark below are touched.
    if (Owner->Wizards == nullptr || !Owner->Wizards->RunDefaultWizard(Owner, created)) return false;
    if (created && Owner->SourceView != nullptr) Owner->SourceView->SetSaved(true);
  } else if (Owner->SourceView != nullptr) {
    // Any other answer starts an empty application.
    Owner->SourceView->Clear();
  }
  // ConfirmSourceFormat asks while stDashwellSource is set; the new application must not inherit
  // the question from the one before it.
  Owner->State &= ~(stDashwellSource | stDashwellOther);
  if (Owner->MessageView != nullptr) Owner->MessageView->Clear();
  Owner->OpenMessageList();
  Owner->Notify(ncOpened, reinterpret_cast<std::uintptr_t>(Owner->SourceView ? Owner->SourceView->FileName : ""));
  // Comes after the text was replaced, so that the mark follows the name the view has now.
  MarkShownSource();
  Owner->SetSaved(edStructures, true);
  if (Owner->GraphicalMode()) return Owner->BuildFromActivePage();
  if (Owner->SourceView != nullptr) Repaint(Owner->SourceView);
  return true;
}

bool CFileServices::ReplaceText(DWORD flags, CSourceTextView* target, dv_note::CTextEngine* source) {
  if (!(flags & ofNoCloseQuestion) && !CanClose()) return false;
  if (target == nullptr || source == nullptr) return false;
  // The window's view is emptied unless it is itself the source, whose text would then be gone
  // before it is read below.
  if (Owner->SourceView != nullptr && Owner->SourceView != source) Owner->SourceView->Clear();
  const char* chars = nullptr;
  DWORD length = 0;
  source->GetTextBlock(chars, length);
  // A copy, because source and target may be the same view, and inserting would then change the
  // characters while they are being read.
  const std::string text(chars != nullptr ? chars : "", length);
  target->InsertText(text.data(), DWORD(text.size()));
  Owner->OpenMessageList();
  Owner->Notify(ncOpened, reinterpret_cast<std::uintptr_t>(Owner->SourceView ? Owner->SourceView->FileName : ""));
  if (target == Owner->SourceView) MarkShownSource();
  // The text has come from another view and not from the file, so the source counts as changed,
  // while the structures are about to be built from it.
  Owner->SetSaved(edSource, false);
  Owner->SetSaved(edStructures, true);
  if (Owner->GraphicalMode()) return Owner->BuildFromActivePage();
  if (Owner->SourceView != nullptr) Repaint(Owner->SourceView);
  return true;
}

// --- Opening ----------------------------------------------------------------------------------------

DWORD CFileServices::OpenFile(DWORD flags, CcomIDE* target, qk_comp::CCompiler* compiler,
                              qk_expr::CSourceTextBuffer** slot, const char* path) {
  // A load into a buffer leaves the window as it is: no close question, no change to the recent
  // cursor, the format flags, the mark or the page.
  const bool intoBuffer = (flags & ofIntoBuffer) != 0;
  // Only a load into a given buffer goes without a window.
  if (path == nullptr || (target == nullptr && !(intoBuffer && slot != nullptr && *slot != nullptr)))
    return kStatusNoBuffer;
  if (!(flags & ofNoCloseQuestion) && !intoBuffer && !CanClose()) return kStatusCancelled;
  // Stored before the load, which moves the cursor of the view. The first recent entry gets the
  // position in the text that is being left.
  if (!(flags & ofKeepRecentCursor) && !intoBuffer && !target->RecentFiles.empty() && target->SourceView != nullptr) {
    target->RecentFiles[0].Column = INT(target->SourceView->Column);
    target->RecentFiles[0].Line = INT(target->SourceView->Line);
  }
  if (!intoBuffer) target->State &= ~(stDashwellSource | stDashwellOther);
  char file[kPathHigh + 1] = {};
  // A private copy, since the redirection and the change of separators rewrite it. Names longer
  // than kPathHigh are cut.
  Copy(kPathHigh, file, path);
  if (compiler != nullptr) {
    char full[kPathHigh + 1] = {};
    // When the redirection finds no full path, the name stays as it was given.
    if (compiler->Redirection.GetFullPath(DWORD(std::strlen(file)), file, kPathHigh, full)) Copy(kPathHigh, file, full);
  }
  WithSlashes(file);
  qk_expr::CSourceTextBuffer* local = nullptr;
  if (slot == nullptr) slot = &local;
  // target is not null here: the first test lets a null one through only when the caller's slot
  // already holds a buffer. A caller with an empty slot gets the buffer back in it.
  if (*slot == nullptr) target->GetSystemSourceBuffer(intoBuffer ? qk_main::sbEnvironment : qk_main::sbMainText, *slot);

  // The extension alone chooses the loader: "qkx" is compiled, "dwx" is the sibling's compiled
  // file, and anything else, even a name without extension, is read as source.
  const bool compiled = HasExtension(file, kCompiledExtension);
  DWORD status = 0;
  if (compiled) {
    if (target != nullptr && target->Running()) status = qk_err::ecUnableToRunQKX_AppIsRunning;
    else if (intoBuffer) status = LoadCompiled(*slot, file);
    else if (flags & ofRefuseCompiled) status = qk_err::ecUnableToRunQKX_AppIsRunning;
    // The project manager's answer is the status: a file it cannot load
    // or run is not reported as opened.
    else if (qk_main::PProjectManager != nullptr)
      status = qk_main::PProjectManager->CompileProject(kRunCompileFlags, DWORD(std::strlen(file)), file);
  } else if (HasExtension(file, kSiblingCompiledExtension)) {
    // LoadSiblingCompiled writes into a text view, so this kind is refused for a load into a
    // buffer.
    status = intoBuffer ? qk_err::ecUnableToRunDWX : LoadSiblingCompiled(*slot, file);
  } else {
    status = LoadSource(*slot, file);
  }

  if (target == Owner && Owner != nullptr) {
    std::string line = std::string(qke_msg_::_lOpen1) + file + qke_msg_::_lOpen2 +
                       (status == 0 ? qke_msg_::_lOpen3 : qke_msg_::_lOpen4);
    // The line includes a whole path and can outgrow the log's limit; the end, with the result's
    // words, is cut first.
    if (line.size() > kLogLineHigh) line.resize(kLogLineHigh);
    Owner->LogIDEAction(laPlain, "", line.c_str(), Owner->Running(), !Owner->Running());
    // A compiled file's run has listed its own messages (a failed one its
    // errors): they stay.
    if (!intoBuffer && !compiled && !(flags & ofKeepMessages)) Owner->OpenMessageList();
  }
  if (status != 0 && (flags & ofReportFailure) && !(flags & ofNoFailureBox) && Owner != nullptr &&
      Owner->MayShowMessages())
    vdlg::DoMessageBox(Owner, Owner->WindowTitle, vdata_::_OpenFailed, file, ErrorText(status).c_str(), vdlg::mbOK,
                       vdlg::miInformation);
  // From here on only a load into a window that succeeded: failed loads leave the last path, the
  // mark and the page alone.
  if (status == 0 && !intoBuffer) {
    if (target == Owner) {
      Owner->Notify(ncOpened, reinterpret_cast<std::uintptr_t>(file));
      Copy(kPathHigh, LastOpenedPath, file);
      MarkShownSource();
    }
    // Set before the build. A build that fails afterwards turns the result into kStatusCancelled,
    // without a box from this method, though the file was already announced as opened.
    target->SetSaved(edStructures, true);
    if (!compiled && target->GraphicalMode())
      status = target->BuildFromActivePage() ? 0 : kStatusCancelled;
    else if (target->SourceView != nullptr)
      Repaint(target->SourceView);
  }
  return status;
}

// Serves the two kinds of buffer: a text buffer is filled through its view, a file buffer is only
// set to the path. Any other kind, or a text buffer without a text view, is a collision.
DWORD CFileServices::LoadSource(qk_expr::CSourceTextBuffer* buffer, const char* path) {
  if (buffer == nullptr) return kStatusNoBuffer;
  if (buffer->GetBufferId() == qk_expr::kTextBufferId) {
    auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer);
    auto* view = text != nullptr ? dynamic_cast<dv_note::CTextView*>(text->GetView()) : nullptr;
    if (view == nullptr) return qk_err::ecFileFormatSourceBufferCollision;
    char err[256] = {};
    // Cleared so that a code left by an earlier call is not taken for this failure. If the open
    // fails without setting one, kStatusFileNotFound is returned, so a failure never comes back as
    // 0.
    w32::SetLastError(0);
    if (view->Open(DWORD(std::strlen(path)), path, sizeof err - 1, err)) return 0;
    const DWORD error = w32::GetLastError();
    return error != 0 ? error : kStatusFileNotFound;
  }
  if (buffer->GetBufferId() == qk_expr::kFileBufferId) {
    auto* file = dynamic_cast<qk_comp::CFileBuffer*>(buffer);
    return file != nullptr ? file->InitPath(DWORD(std::strlen(path)), path, kSourceFileMode, 0)
                           : qk_err::ecFileFormatSourceBufferCollision;
  }
  return qk_err::ecFileFormatSourceBufferCollision;
}

DWORD CFileServices::LoadCompiled(qk_expr::CSourceTextBuffer* buffer, const char* path) {
  if (buffer == nullptr) return kStatusNoBuffer;
  // The id is shared with plain file buffers, so it does not prove the class; the cast decides
  // whether this one can read a compiled file.
  auto* file = buffer->GetBufferId() == qk_expr::kFileBufferId ? dynamic_cast<qke_QKX::CQKXFileBuffer*>(buffer)
                                                               : nullptr;
  if (file == nullptr) return qk_err::ecFileFormatSourceBufferCollision;
  const DWORD status = file->InitPath(DWORD(std::strlen(path)), path, qke_QKX::kReadFlags, qke_QKX::kBlockSize);
  // The contents are read only after the path was set up without error; otherwise the first status
  // is the answer.
  return status != 0 ? status : qke_QKX::Load(*file);
}

DWORD CFileServices::LoadSiblingCompiled(qk_expr::CSourceTextBuffer* buffer, const char* path) {
  if (buffer == nullptr) return kStatusNoBuffer;
  auto* text = buffer->GetBufferId() == qk_expr::kTextBufferId ? dynamic_cast<qk_comp::CTextBuffer*>(buffer) : nullptr;
  auto* view = text != nullptr ? dynamic_cast<dv_note::CTextView*>(text->GetView()) : nullptr;
  // The decoded text needs a view to go into, so a file buffer or a text buffer without a text
  // view is refused before anything is read.
  if (view == nullptr) return qk_err::ecFileFormatSourceBufferCollision;
  const DWORD status = qke_DWX::LoadDWX(DWORD(std::strlen(path)), path, view, true,
                                        Owner != nullptr ? Owner->BarGraphManager : nullptr);
  if (Owner != nullptr) ShowInStatusBar(Owner->SourceView, path);
  return status;
}

void CFileServices::ShowInStatusBar(dv_note::CTextView* view, const char* path) {
  // Callers may pass a null view or one without a status bar; both are passed over.
  if (view == nullptr || view->FriendStatusBar == nullptr) return;
  dv_note::CStatusBar* bar = view->FriendStatusBar;
  Copy(vdata::kFileNameHigh, bar->FileName, path);
  bar->Line = view->Line + 1;
  bar->Column = view->Column + 1;
  bar->InvalidateView();
}

// --- Saving ------------------------------------------------------------------------------------------

bool CFileServices::ConfirmSourceFormat(DWORD flags, DWORD high, char* path) {
  // Only a source of the sibling product asks how it is to be saved.
  if (!(Owner->State & stDashwellSource)) return true;
  // path is the caller's buffer and may come back changed. For a new application "main.dw" becomes
  // "main.qk" and "main.dwx" becomes "main.qkx"; for Save As it holds the name chosen in the
  // dialog. SaveFile goes on with whatever stands there.
  std::uint32_t answer = qke_dlg::AskFormatChange(Owner, high, path);
  if (answer == qke_dlg::fcSaveAs && !BrowseSave(flags, Owner, high, path, vmsg::_SaveAsTitle))
    answer = qke_dlg::qaCancelled;
  else if (answer == qke_dlg::fcNewApplication)
    rtbase::PathSetExt(high, path, 3, HasExtension(path, kSiblingSourceExtension) ? kSourceExtension : kCompiledExtension);
  // The flags stay set after a cancel, so the next save asks again. Once the user has agreed they
  // are cleared and later saves go straight through.
  if (answer == qke_dlg::qaCancelled) return false;
  Owner->State &= ~(stDashwellSource | stDashwellOther);
  return true;
}

bool CFileServices::WriteSource(CSourceTextView* view, const char* path, bool backup, char* errorText) {
  // A failed write leaves the view's name, saved state and title as they were, so nothing claims a
  // file that was not written.
  if (!WriteText(view, w32::MapPathA(path), backup, errorText)) return false;
  view->SetFileNames(path);
  view->NoteFileOnDisk(path);
  // Has to follow WriteText, which puts back the unsaved state it found.
  view->SetSaved(true);
  ShowInStatusBar(view, path);
  if (Owner != nullptr && view == Owner->SourceView) Owner->UpdateTitle(path, true);
  return true;
}

// The text goes first to a new file beside the target, which takes the target's name only when it
// is complete; a failure while writing leaves the previous file whole. target is already mapped.
// errorText must hold kErrorTextHigh + 1 bytes and start as a valid string, because an existing
// text is kept.
bool CFileServices::WriteText(CSourceTextView* view, const std::string& target, bool backup, char* errorText) {
  // "main.qk" is written as "main.qk.qknew". It lies in the same folder, so the final step is a
  // rename and not a copy between drives.
  const std::string fresh = target + kNewFileSuffix;
  std::error_code ec;
  bool ok = false;
  const bool wasSaved = view->Saved;
  // A failure that gave no text of its own is told by the system's text of
  // its code ("Přístup byl odepřen." in a read-only folder).
  const auto because = [&](DWORD code) {
    if (errorText[0] == '\0' && code != 0) utilkit::GetSystemErrorText(code, kErrorTextHigh, errorText);
  };
  {
    vstream::CFileStream stream;
    if (stream.Open(fresh, vstream::CFileStream::omCreate)) {
      ok = view->SaveStream(&stream, kErrorTextHigh, errorText) && stream.IOresult() == 0;
      if (!ok) because(stream.IOresult());
      // The stream must be closed before the renames below, as Windows does not rename a file that
      // is open without shared deletion.
      stream.Done();
    } else {
      because(stream.IOresult());
    }
  }
  std::string backupPath;
  // A first save has no previous file, so there is nothing to back up.
  if (ok && backup && fs::exists(target, ec)) {
    char bak[kPathHigh + 1] = {};
    Copy(kPathHigh, bak, target);
    // "main.qk" is kept as "main.BAK", with the extension replaced and not added.
    rtbase::PathSetExt(kPathHigh, bak, 3, kBackupExtension);
    backupPath = bak;
    // The previous file replaces the older backup only now that the new
    // text is complete; a backup that cannot be made fails the save.
    fs::rename(target, backupPath, ec);
    if (ec) {
      ok = false;
      because(w32::ErrnoToWin32(ec.value()));
      backupPath.clear();
    }
  }
  if (ok) {
    // Replaces a target that is still there, which is the case when no backup was made.
    fs::rename(fresh, target, ec);
    if (ec) {
      ok = false;
      because(w32::ErrnoToWin32(ec.value()));
      // The previous file was moved away above, so it is put back under its own name; otherwise a
      // failed save would leave no file there. The reason was taken from ec before this call
      // overwrites it.
      if (!backupPath.empty()) fs::rename(backupPath, target, ec);
    }
  }
  // Clears away a half-written or unused new file. One that was never created is no error here.
  if (!ok) fs::remove(fresh, ec);
  // Writing the stream marks the text saved; the caller says whether it is.
  if (!wasSaved) view->SetSaved(false);
  return ok;
}

bool CFileServices::SaveRecovery(std::string& path, std::string& error) {
  path.clear();
  error.clear();
  if (Owner == nullptr || Owner->SourceView == nullptr) return false;
  CSourceTextView* view = Owner->SourceView;
  // In the visual editor the text in the view can lag behind the structures, so it is generated
  // first; if that fails, nothing is written.
  if (Owner->GraphicalMode() && Owner->Compiler != nullptr &&
      !Owner->GenerateSource(kModeGenerate, Owner->Compiler, view, view, qke_msg_::_lGenerateSaveOK,
                             qke_msg_::_lGenerateSaveNOK)) {
    // path and error of this method are UTF-8, while the message texts are in code page 1250.
    error = w32::Cp1250ToUtf8(vdata_::_SaveFailed);
    return false;
  }
  // The recovery path is made from the source's own mapped path, or from an empty path and
  // kUntitledSource when the source has no name.
  const std::string beside =
      view::RecoveryPath(view->FileName[0] != '\0' ? w32::MapPathA(view->FileName) : std::string(), kUntitledSource);
  return view::WriteRecoveryFile(
      beside,
      [&](const std::string& target, std::string& reason) {
        // A new empty buffer for each call, so the reason of one target does not carry over to the
        // next.
        char errorText[kErrorTextHigh + 1] = {};
        // WriteText alone, not WriteSource: the view keeps its name and its unsaved state, and the
        // user's own file is not marked as saved. No backup is made of a recovery file.
        if (WriteText(view, target, false, errorText)) return true;
        reason = w32::Cp1250ToUtf8(errorText[0] != '\0' ? errorText : vdata_::_SaveFailed);
        return false;
      },
      path, error);
}

DWORD CFileServices::SaveCompiled(const char* path, char* errorText, CSourceTextView* given) {
  // Nothing inside asks the user, so the busy pointer never stands over a box.
  vgr::SetStockMouse(vgr::smBusy);
  CSourceTextView* view = given != nullptr ? given : Owner->SourceView;
  // Compiling reads the text through the view's buffer, so the cursor is remembered here and put
  // back at the end, on success and on failure alike.
  const DWORD line = view != nullptr ? view->Line : 0, column = view != nullptr ? view->Column : 0;
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  // Another view than the window's own is read through the unbound text
  // buffer.
  if (view != Owner->SourceView) {
    // The window's main buffer belongs to its own view; another view is attached to the separate
    // one with Init.
    Owner->GetSystemSourceBuffer(qk_main::sbText, buffer);
    if (auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer)) text->Init(view);
    else buffer = nullptr;
  } else {
    Owner->GetSystemSourceBuffer(qk_main::sbMainText, buffer);
  }
  DWORD status = kStatusNoBuffer;
  if (buffer != nullptr) {
    status = buffer->PrepareRead();
    // ReadFinished is the counterpart of a PrepareRead that succeeded and is called whatever Save
    // returned; after a failed PrepareRead neither Save nor ReadFinished runs.
    if (status == 0) {
      // Stands in when the window has no compiler and lives only for this save.
      qk_comp::CCompiler own;
      qk_comp::CCompiler* compiler = Owner->Compiler != nullptr ? Owner->Compiler : &own;
      status = qke_QKX::Save(DWORD(std::strlen(path)), path, compiler, buffer, false, 0, "");
      buffer->ReadFinished();
    }
  }
  if (view != nullptr) {
    view->SetLineIndex(line, column);
    view->FitCursor();
  }
  vgr::SetStockMouse(vgr::smArrow);
  if (status != 0 && errorText != nullptr) Copy(kErrorTextHigh, errorText, ErrorText(status));
  return status;
}

bool CFileServices::SaveFile(char* errorText, DWORD flags, CcomIDE* target, qk_comp::CCompiler* compiler,
                             CSourceTextView* sourceView, const char* path, bool& built) {
  // Set for every return. It tells whether the source was generated from the structures, not
  // whether the file was written: it stays true when the user cancels later or the write fails.
  built = false;
  // Lets the code below write and read an error text without testing for null.
  char fallback[kErrorTextHigh + 1] = {};
  if (errorText == nullptr) errorText = fallback;
  errorText[0] = '\0';
  if (path == nullptr || *path == '\0' || sourceView == nullptr) return false;
  char file[kPathHigh + 1] = {};
  Copy(kPathHigh, file, path);
  if (target != nullptr && compiler != nullptr && target->GraphicalMode()) {
    const DWORD mode = (flags & svFullGenerate) ? kModeFullGenerate : kModeGenerate;
    // Runs before any question about the file, since the text to be saved must exist first. A
    // failed generation returns with no log line and no box from this method.
    if (!target->GenerateSource(mode, compiler, target->SourceView, target->SourceView,
                                qke_msg_::_lGenerateSaveOK, qke_msg_::_lGenerateSaveNOK))
      return false;
    built = true;
  }
  // May replace the name in file, so it has to come before the redirection and the test of the
  // extension below.
  if (target == Owner && !ConfirmSourceFormat(flags, kPathHigh, file)) return false;
  if (compiler != nullptr) {
    char full[kPathHigh + 1] = {};
    if (compiler->Redirection.GetFullPath(DWORD(std::strlen(file)), file, kPathHigh, full)) Copy(kPathHigh, file, full);
  }
  WithSlashes(file);
  const bool backup = Owner != nullptr && (Owner->Options & opBakFiles) != 0;
  // A name ending in "qkx" is compiled even if the caller did not ask for it, so source text is
  // not written under a compiled file's name.
  if (HasExtension(file, kCompiledExtension)) flags |= svCompiled;
  std::string line = std::string(qke_msg_::_lSave1) + file;
  bool ok = false;
  if (!(flags & svCompiled)) {
    // Another program (another environment) saved the source since it was
    // read: written over only when the user says so; No writes nothing.
    if (!sourceView->MayOverwrite(file, Owner != nullptr ? Owner->WindowTitle : nullptr)) return false;
    line += qke_msg_::_lSave2;
    ok = WriteSource(sourceView, file, backup, errorText);
  } else {
    line += kGeneratedWord;
    std::error_code ec;
    const std::string mapped = w32::MapPathA(file);
    ok = true;
    if (backup && fs::exists(mapped, ec)) {
      char bak[kPathHigh + 1] = {};
      Copy(kPathHigh, bak, mapped);
      rtbase::PathSetExt(kPathHigh, bak, 3, kBackupExtension);
      // A copy and not a rename as in WriteText: the target stays in its place while the compiled
      // file is generated. If the copy fails, the save is given up before the target is touched.
      fs::copy_file(mapped, bak, fs::copy_options::overwrite_existing, ec);
      ok = !ec;
    }
    if (ok) ok = SaveCompiled(file, errorText, sourceView) == 0;
  }
  if (ok) {
    // Only after a successful save, so a failed one still leads to the question when the window
    // closes.
    if (target != nullptr) target->SetSaved(edStructures, true);
    if (target == Owner) {
      MarkShownSource();
      Owner->Notify(ncSaved, reinterpret_cast<std::uintptr_t>(file));
      // A source saved under a new name in the visual editor compiles with
      // the compiler's redirection from now on; the old file's no longer
      // holds.
      if ((flags & svSaveAs) && !(flags & svCompiled) && Owner->GraphicalMode()) {
        LoadRedirection(Owner->Compiler, file, Owner->TextMode(), true, true);
        Owner->Notify(ncOpened, reinterpret_cast<std::uintptr_t>(file));
      }
    }
    line += qke_msg_::_lSave3;
  } else {
    line += qke_msg_::_lSave4;
  }
  if (target == Owner) {
    if (line.size() > kLogLineHigh) line.resize(kLogLineHigh);
    Owner->LogIDEAction(laPlain, "", line.c_str(), Owner->Running(), !Owner->Running());
  }
  if (!ok && !(flags & svNoFailureBox) && Owner->MayShowMessages()) {
    // Some failures, such as a backup copy that could not be made, leave no text of their own; the
    // general one is shown then.
    if (errorText[0] == '\0') Copy(kErrorTextHigh, errorText, vdata_::_SaveFailed);
    vdlg::DoMessageBox(Owner, Owner->WindowTitle, vdata_::_SaveFailed, file, errorText, vdlg::mbOK, vdlg::miStop);
  }
  return ok;
}

bool CFileServices::LoadRedirection(qk_comp::CCompiler* compiler, const char* path, bool first, bool second,
                                    bool useCompilers) {
  qk::BOOL found = 0;
  char redirection[kPathHigh + 1] = {};
  if (compiler != nullptr && useCompilers) {
    // With useCompilers the path is not used, and found stays 0, so the owner's stRedirectionFile
    // bit is cleared below.
    compiler->Redirection.InitForCompile(*compiler);
  } else if (compiler != nullptr && path != nullptr && *path != '\0') {
    qke_RED::LoadRED(&compiler->Redirection, nullptr, DWORD(std::strlen(path)), path, kPathHigh, redirection, found);
  }
  // The answer is the migration's: FALSE only when the user cancels it
  // (it has nothing to do while no file was found).
  if (Owner == nullptr) return true;
  if (found) Owner->State |= stRedirectionFile;
  else Owner->State &= ~stRedirectionFile;
  // redirection is still the empty string when no file was loaded.
  return Owner->MigrateRedirectionFile(redirection, first, second);
}

// --- The mark of the shown source ---------------------------------------------------------------

void CFileServices::MarkShownSource() {
  // To be called whenever the shown file may have changed; it compares names itself, so repeated
  // calls cost little. A view without a file name only gives up the old mark.
  CSourceTextView* view = Owner != nullptr ? Owner->SourceView : nullptr;
  const std::string file = view != nullptr ? std::string(view->FileName) : std::string();
  const std::string mapped = file.empty() ? std::string() : w32::MapPathA(file);
  // A source whose mark could not be taken passes this test and is tried again at the next call.
  if (mark_ != nullptr && mapped == markedPath_) return;
  DropSourceMark();
  // shownPath_ outlives the mark: saving the same source again, or trying again in a folder that
  // takes no file, does not repeat the box.
  const bool shownBefore = mapped == shownPath_;
  shownPath_ = mapped;
  if (mapped.empty()) return;
  const std::u16string lock = MarkFile(mapped);
  // Every environment that shows the source holds the mark, sharing it
  // for reading alone: a probe that would write it fails while any other
  // holds it.
  bool elsewhere = false;
  // Our own mark has been dropped by now; still held, it would make this open fail just as another
  // environment's does. OPEN_ALWAYS creates the lock file if it is missing.
  w32::HANDLE probe = w32::CreateFileW(lock.c_str(), w32::GENERIC_WRITE, w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE | w32::FILE_SHARE_DELETE,
                                       nullptr,
                                       w32::OPEN_ALWAYS, 0, nullptr);
  // Closed at once, because the open below shares reading only and would fail against a handle
  // that may write. Only a sharing violation means another holder; a folder that refuses access
  // does not.
  if (probe != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(probe);
  else elsewhere = w32::GetLastError() == w32::ERROR_SHARING_VIOLATION;
  // A folder that takes no file leaves the source unmarked.
  w32::HANDLE h = w32::CreateFileW(lock.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ, nullptr, w32::OPEN_ALWAYS,
                                   0, nullptr);
  if (h != w32::INVALID_HANDLE_VALUE) {
    // Only a valid handle is stored, so null is the one sign of having no mark.
    mark_ = h;
    markedPath_ = mapped;
  }
  // Said once for a source.
  if (elsewhere && !shownBefore && Owner->MayShowMessages())
    vdlg::DoMessageBox(Owner, Owner->WindowTitle, kOpenElsewhere, file.c_str(), kSaveWillAsk, vdlg::mbOK,
                       vdlg::miInformation);
}

void CFileServices::DropSourceMark() {
  if (mark_ == nullptr) return;
  // Closed before the delete, which our own handle would block as well.
  w32::CloseHandle(static_cast<w32::HANDLE>(mark_));
  mark_ = nullptr;
  // While another environment holds the mark, it stays: a file whose
  // holder refuses to share its deletion is not deleted.
  w32::DeleteFileW(MarkFile(markedPath_).c_str());
  // Cleared last, as the lock file's name is made from it. shownPath_ stays as it is.
  markedPath_.clear();
}

// Gives up the mark at the end; without it the lock file would be left beside the source.
void CFileServices::Done() { DropSourceMark(); }

}  // namespace qke_com
