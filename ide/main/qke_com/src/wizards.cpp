// The wizard manager: the scan of the run directory's wizard plug-ins, the
// loading of one for a query or a run, the runs by command, by flag mask
// and as the default wizard, the enabling of the wizards' commands, their
// icons and menu items.
#include "qke_com/wizards.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qk_err/record.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/texts.h"
#include "qke_com/com_ide.h"
#include "qke_com/texts.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "w32/module.h"

namespace qke_com {

namespace {

// The menu text's ending after the wizard's name.
constexpr char kMenuTextEnding[] = "...";

// A library that does not export the name gives a null pointer, so the result must be tested
// before the call. It is valid only while the library stays loaded.
template <typename T>
T Bind(w32::HMODULE library, const char* name) {
  return w32::ProcAs<T>(w32::GetProcAddress(library, name));
}

// The two parts are joined with nothing between them, so the run path has to end with its
// separator.
std::string WizardPath(const char* file) { return vcore::RunPath() + file; }

}  // namespace

CWizardManager::~CWizardManager() { DisposeWizards(); }

// Empties the list in two passes, icons first and elements after, and leaves the manager ready for
// a new scan. Pointers to elements held elsewhere are invalid afterwards.
void CWizardManager::DisposeWizards() {
  vlist::CListElem* e = nullptr;
  for (bool ok = wizards.GetFirst(e); ok; ok = wizards.GetNext(e)) {
    auto* w = static_cast<CWizardListElem*>(e);
    vgr::DoneIcons(w->icon, w->greyIcon);
  }
  // Each round makes the first element current, takes it out of the list and only then deletes it;
  // e still points to it after the removal.
  while (wizards.GetFirst(e)) {
    wizards.Remove();
    delete static_cast<CWizardListElem*>(e);
  }
  // This pointed at an element of the list without owning it, so it must not outlive the loop
  // above.
  defaultWizard = nullptr;
}

// --- Loading ---------------------------------------------------------------------------------

BOOLEAN CWizardManager::LoadWizard(CcomIDE* owner, DWORD high, const char* file, w32::HMODULE& library,
                                   void*& doWizard) {
  char name[kWizardFileHigh + 1] = {};
  // Terminated C strings: one character less than the bounded capacity.
  rtbase::StrAssign(kWizardFileHigh - 1, name, high, file != nullptr ? file : "");
  // Set before the first test, so a failed load never leaves the caller's old address in place.
  doWizard = nullptr;
  const std::string path = WizardPath(name);
  // Only a regular file of the run directory is loaded: its code runs.
  const DWORD attributes = rtbase::FileGetAttr(DWORD(path.size()), path.c_str());
  // A missing file and a directory both end as a null library, just like a failed load, and so
  // share one message below.
  library = (attributes == rtbase::kNoFileAttributes || (attributes & rtbase::FILE_ATTR_DIRECTORY))
                ? nullptr
                : w32::LoadLibraryA(path.c_str());
  if (library != nullptr) doWizard = reinterpret_cast<void*>(w32::GetProcAddress(library, qk_wiz::_DoWizard));
  // On success the library stays loaded and the caller must release it with FreeWizard, after its
  // last call into it.
  if (library != nullptr && doWizard != nullptr) return 1;
  // A null owner makes the failure silent. QueryWizardInfo relies on this, so a scan passes over
  // unsuitable files without a message box for each.
  if (owner != nullptr)
    vdlg::DoMessageBox(owner, owner->WindowTitle, qke_msg_::sUnableToOpenApplicationWizard, name,
                       library == nullptr ? qke_msg_::sComponentsDLLNotFound : qke_msg_::sAppWizardDLLCorrupted,
                       vdlg::mbOK, vdlg::miStop);
  // Released only after the message, because a null library is what selects between the two texts.
  if (library != nullptr) FreeWizard(library);
  library = nullptr;
  doWizard = nullptr;
  return 0;
}

// The handle is taken by reference and cleared, so a second call with the same variable does
// nothing and returns 0.
BOOLEAN CWizardManager::FreeWizard(w32::HMODULE& library) {
  if (library == nullptr) return 0;
  const BOOLEAN ok = w32::FreeLibrary(library) ? 1 : 0;
  library = nullptr;
  return ok;
}

// Loads the plug-in, asks for its data and unloads it again. It returns 1 only if the plug-in has
// both the run entry, which LoadWizard demands, and the information entry.
BOOLEAN CWizardManager::QueryWizardInfo(const char* file, DWORD nameHigh, char* name, DWORD& flags, vgr::TIcon& icon,
                                        vgr::TIcon& greyIcon) {
  // The outputs are cleared before anything can fail, so a return of 0 leaves null icons, no flags
  // and an empty name.
  icon = nullptr;
  greyIcon = nullptr;
  flags = 0;
  if (name != nullptr) name[0] = '\0';
  w32::HMODULE library = nullptr;
  void* doWizard = nullptr;
  if (!LoadWizard(nullptr, kWizardFileHigh, file, library, doWizard)) return 0;
  auto info = Bind<qk_wiz::TGetWizardInfo>(library, qk_wiz::_GetWizardInfo);
  if (info != nullptr) {
    // The plug-in writes at most nameHigh + 1 characters; the buffer is
    // terminated here whatever it wrote.
    char buffer[kWizardInfoNameHigh + 1] = {};
    // Stays null if the plug-in offers no icon. The query still succeeds then, with both returned
    // icons null.
    vgr::TIcon own = nullptr;
    info(&flags, &own, kWizardInfoNameHigh, buffer);
    buffer[kWizardInfoNameHigh] = '\0';
    if (name != nullptr) rtbase::StrAssign(nameHigh, name, kWizardInfoNameHigh, buffer);
    // The plug-in's icon goes with its library: copies outlive it.
    if (own != nullptr) {
      icon = vgr::InitIcon(own);
      greyIcon = vgr::InitGrayIcon(own);
    }
  }
  // Must follow the copying of name and icons, since info and own belong to the library. The line
  // below only compares info with null and does not call it.
  FreeWizard(library);
  return info != nullptr ? 1 : 0;
}

// --- The scan ----------------------------------------------------------------------------------

void CWizardManager::ScanWizards() {
  // The old elements go first, so a repeated scan replaces the list instead of adding to it, and
  // defaultWizard starts as null for the choice below.
  DisposeWizards();
  paletteMode = 0;
  const std::string pattern = vcore::RunPath() + kWizardFilePattern;
  std::vector<std::string> files;
  rtbase::TFindRec rec{};
  if (rtbase::FindFirst(DWORD(pattern.size()), pattern.c_str(), kWizardSearchAttributes, rec)) {
    do {
      if (!(rec.data.dwFileAttributes & rtbase::FILE_ATTR_DIRECTORY)) files.emplace_back(rec.data.cFileName);
    } while (rtbase::FindNext(rec));
  }
  // The search returns files in an order set by the file system. Sorting fixes the order of the
  // menu items, the default wizard and the first match by flags. The comparison is by character
  // code, so "Zoo" comes before "ant".
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    // The element keeps at most kWizardFileHigh - 1 characters, and a shortened name could not be
    // loaded later, so longer ones are left out.
    if (file.size() >= kWizardFileHigh) continue;
    char name[kWizardInfoNameHigh + 1] = {};
    DWORD flags = 0;
    vgr::TIcon icon = nullptr, grey = nullptr;
    if (!QueryWizardInfo(file.c_str(), kWizardInfoNameHigh, name, flags, icon, grey)) continue;
    auto* w = new CWizardListElem;
    w->flags = flags;
    // The copies now belong to the element, and DisposeWizards releases them.
    w->icon = icon;
    w->greyIcon = grey;
    // The element's texts are terminated: 63 characters at most.
    rtbase::StrAssign(kWizardMenuTextHigh - 1, w->menuText, kWizardInfoNameHigh, name);
    // The ending shares the 63-character limit with the name: after a name of 61 characters, two
    // characters of room are left.
    rtbase::StrAppend(kWizardMenuTextHigh - 1, w->menuText, qk_err::High(kMenuTextEnding), kMenuTextEnding);
    rtbase::StrAssign(kWizardFileHigh - 1, w->file, DWORD(file.size()), file.c_str());
    wizards.Append(w);
    // The null test lets the first file in sorted order win when several carry the flag.
    if (defaultWizard == nullptr && (flags & qk_wiz::wfDefault)) defaultWizard = w;
  }
}

// --- Runs ----------------------------------------------------------------------------------------

BOOLEAN CWizardManager::Run(CWizardListElem* elem, CcomIDE* window, DWORD mode, BOOLEAN* result,
                            view::CNodeView* data) {
  w32::HMODULE library = nullptr;
  void* address = nullptr;
  // A null element is an ordinary case, reached when no wizard matches a mask or there is no
  // default. It returns 0 without a message, and result is not written.
  if (elem == nullptr || !LoadWizard(window, kWizardFileHigh, elem->file, library, address)) return 0;
  auto doWizard = reinterpret_cast<qk_wiz::TDoWizard>(address);
  const BOOLEAN answer = doWizard(data != nullptr ? data : window, mode);
  // Whatever progress manager the wizard made current lived in its library.
  if (window != nullptr) window->RestoreBarGraphManager();
  // A wizard that finished may have changed the structures behind the
  // environment's back (the settings block, the instruments): the source is
  // written from them again.
  if (window != nullptr && answer) window->SetSaved(edStructures, false);
  // Comes after the manager is restored, so the window no longer refers to an object of the
  // library when its code is unloaded.
  FreeWizard(library);
  if (result != nullptr) *result = answer;
  // Means only that the wizard ran. Its own answer travels through result, so a wizard that
  // answered 0 still gives 1 here.
  return 1;
}

// One shared bit is enough: mask 6 matches flags 2. A mask of 0 matches nothing.
CWizardListElem* CWizardManager::FirstWithFlags(DWORD mask) {
  vlist::CListElem* e = nullptr;
  for (bool ok = wizards.GetFirst(e); ok; ok = wizards.GetNext(e))
    if (static_cast<CWizardListElem*>(e)->flags & mask) return static_cast<CWizardListElem*>(e);
  return nullptr;
}

BOOLEAN CWizardManager::RunWizardByFlags(DWORD mask, CcomIDE* window) {
  return Run(FirstWithFlags(mask), window, qk_wiz::wmPlain, nullptr);
}

BOOLEAN CWizardManager::RunWizardByFlags(DWORD mask, CcomIDE* window, view::CNodeView* data) {
  return Run(FirstWithFlags(mask), window, qk_wiz::wmPlain, nullptr, data);
}

// With no default wizard this returns 0 and leaves result unchanged, so the caller should set it
// beforehand or test the return value.
BOOLEAN CWizardManager::RunDefaultWizard(CcomIDE* window, BOOLEAN& result) {
  return Run(defaultWizard, window, qk_wiz::wmNewApplication, &result);
}

// Finds the wizard by the number AddWizardMenuItems gave it; before the menu is built no number
// has been assigned there.
void CWizardManager::RunWizardCommand(DWORD command, DWORD, CcomIDE* window) {
  vlist::CListElem* e = nullptr;
  for (bool ok = wizards.GetFirst(e); ok; ok = wizards.GetNext(e)) {
    auto* w = static_cast<CWizardListElem*>(e);
    // The marker for "no command" is excluded before the conversion to unsigned, so it cannot
    // match a command by its converted value.
    if (w->command != kNoWizardCommand && DWORD(w->command) == command) {
      Run(w, window, qk_wiz::wmPlain, nullptr);
      return;
    }
  }
}

// --- Commands, icons and menus ---------------------------------------------------------------

// The tool-box query adjusting an editor's commands asks the window.
void CcomIDE::UpdateWizardCommands(DWORD editorKind, bool inTextEditor) {
  if (Wizards != nullptr) Wizards->UpdateWizardCommands(inTextEditor, editorKind, this);
}

// Works out one command per wizard, or none, and switches it for the given editor kind. A wizard
// not bound to a command uses its menu number; a bound one uses a fixed command, unless it is a
// dialog action.
void CWizardManager::UpdateWizardCommands(bool inTextEditor, DWORD editorKind, CcomIDE* window) {
  if (window == nullptr) return;
  vlist::CListElem* e = nullptr;
  for (bool ok = wizards.GetFirst(e); ok; ok = wizards.GetNext(e)) {
    const auto* w = static_cast<const CWizardListElem*>(e);
    const bool enabled = qk_wiz::WizardEnabled(w->flags, inTextEditor);
    DWORD command = 0;
    if (!(w->flags & qk_wiz::wfBoundToCommand)) {
      if (w->command != kNoWizardCommand) command = DWORD(w->command);
    } else if (!(w->flags & qk_wiz::wfDialogAction)) {
      // If both flags are set, the first one tested wins and the other command is not touched for
      // this wizard.
      if (w->flags & qk_wiz::wfCommand3047)
        command = qk_wiz::kWizardCommand3047;
      else if (w->flags & qk_wiz::wfCommand3117)
        command = qk_wiz::kWizardCommand3117;
    }
    // Zero stands for "nothing to switch": no menu number yet, a dialog action, or a bound wizard
    // with neither command flag.
    if (command == 0) continue;
    if (enabled)
      window->Enable(editorKind, 0, command);
    else
      window->Disable(editorKind, 0, command);
  }
}

// The icons are lent, not copied: they still belong to the list element and end with the next
// DisposeWizards. They may be null even when 1 is returned.
BOOLEAN CWizardManager::GetWizardIcons(DWORD mask, vgr::TIcon& icon, vgr::TIcon& greyIcon) {
  const CWizardListElem* w = FirstWithFlags(mask);
  if (w == nullptr) return 0;
  icon = w->icon;
  greyIcon = w->greyIcon;
  return 1;
}

void CWizardManager::AddWizardMenuItems(view::CAbstractMenu* menu) {
  if (menu == nullptr) return;
  DWORD next = qk_wiz::kFirstWizardCommand;
  vlist::CListElem* e = nullptr;
  for (bool ok = wizards.GetFirst(e); ok; ok = wizards.GetNext(e)) {
    auto* w = static_cast<CWizardListElem*>(e);
    if (!(w->flags & qk_wiz::wfOwnMenuItem)) continue;
    // next still has its first value only before the first item, so the line is drawn once, and
    // not at all when no wizard wants an item.
    if (next == qk_wiz::kFirstWizardCommand) menu->AddLine();
    // Stored so that RunWizardCommand and UpdateWizardCommands can find the wizard again. Skipped
    // wizards use up no number: if the first and third of three want an item, they get
    // kFirstWizardCommand and the number after it.
    w->command = std::int32_t(next);
    menu->AddItem(w->menuText, nullptr, -1, nullptr, nullptr, next);
    ++next;
  }
}

}  // namespace qke_com
