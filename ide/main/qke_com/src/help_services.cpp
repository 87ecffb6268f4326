// Help and the documentation of components: the Help menu's commands, the
// reference pages of instrument classes and drivers, and the two
// documentation controls that show them.
#include "qke_com/help_services.h"

#include <string>

#include "qk_serv/driver_manager.h"
#include "qk_serv/instrument_manager.h"
#include "qke_com/com_ide.h"

namespace qke_com {

namespace {

// Serves help requests by creating documentation controls on demand and telling them which help
// name or file, and which page, to show. Menu commands reach the main help through ShowMainHelp.
// Requests about a component go to ShowReferenceHelp, which works out a file and page and ends in
// ShowFileHelp, or in the main help's overview topic if the lookup fails. Both ways take their
// control from GetDocControl, so they share the Controls array that Done empties. HelpText turns
// null into an empty string and cuts longer text; its input must be zero-terminated, because the
// length is measured before the cut.
std::string HelpText(DWORD high, const char* text) {
  if (text == nullptr) return {};
  std::string t(text);
  if (t.size() > high) t.resize(high);
  return t;
}

bool HelpStartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

CHelpServices::~CHelpServices() { Done(); }

// Can run repeatedly: a deleted control's slot is nulled, so the destructor's call after an
// explicit one finds nothing to free, and a later GetDocControl would build a new control.
void CHelpServices::Done() {
  for (vhelp::CLegacyDocControl*& control : Controls) {
    if (control == nullptr) continue;
    control->Done();
    delete control;
    control = nullptr;
  }
}

// The control stays owned by Controls, so callers must not delete it. A kind outside the array
// gives null, which both callers check.
vhelp::CLegacyDocControl* CHelpServices::GetDocControl(DWORD kind) {
  if (kind >= kHelpControls) return nullptr;
  if (Controls[kind] == nullptr) {
    auto* control = new vhelp::CLegacyDocControl;
    control->Init();
    control->SetContents(kind);
    Controls[kind] = control;
  }
  return Controls[kind];
}

bool CHelpServices::ShowHelpCommand(DWORD kind) {
  switch (kind) {
    case hkContents: ShowMainHelp(hcMain, kMainHelp, "", kMainContentsCode); break;
    case hkIndex: ShowMainHelp(hcMain, kMainHelp, "", hmIndex); break;
    case hkSearch: ShowMainHelp(hcMain, kMainHelp, "", hmSearch); break;
    case hkEnvironment: ShowMainHelp(hcMain, kMainHelp, kEnvironmentPage, hmTopic); break;
    default: break;
  }
  return true;
}

void CHelpServices::ShowMainHelp(DWORD controlKind, const char* helpName, const char* page, DWORD command) {
  vhelp::CLegacyDocControl* control = GetDocControl(controlKind);
  if (control == nullptr) return;
  switch (command) {
    case hmTopic: control->ShowTopic(helpName, page); break;
    case hmIndex: control->ShowIndex(helpName, ""); break;
    case hmSearch: control->ShowSearch(helpName, ""); break;
    // A command that is none of the three above is itself the contents code passed on, so a new
    // command value needs its own case or it would be taken for such a code.
    default: control->ShowContents(helpName, command); break;
  }
}

void CHelpServices::ShowFileHelp(DWORD controlKind, const char* helpFile, const char* page) {
  vhelp::CLegacyDocControl* control = GetDocControl(controlKind);
  if (control == nullptr) return;
  const std::string file = HelpText(vhelp::kHelpFileHigh, helpFile);
  const std::string shown = HelpText(vhelp::kHelpPageHigh, page);
  control->ShowFile(file.c_str(), shown.c_str());
}

void CHelpServices::ShowReferenceHelp(bool isInstrument, DWORD classIndex, const char* name, bool procedurePart) {
  DWORD status = hsFound;
  std::string page, file;
  // (1) The page's name: the given one, or the class's.
  if (classIndex == kNoClassIndex) {
    page = HelpText(vhelp::kHelpPageHigh, name);
    if (page.empty()) status = hsNotFound;
  } else if (isInstrument) {
    // One byte longer than the length passed and zero-filled, so without a manager the name stays
    // empty and the status becomes hsNotFound.
    char className[vhelp::kHelpPageHigh + 1] = {};
    vgr::TIcon smallIcon = nullptr, icon = nullptr;
    DWORD flags = 0;
    if (qk_main::PInstrumentManager != nullptr)
      qk_main::PInstrumentManager->GetClassInfoA(vhelp::kHelpPageHigh, className, smallIcon, icon, flags, 0, nullptr,
                                                 classIndex);
    page = className;
    if (page.empty()) status = hsNotFound;
  }
  if (isInstrument && status == hsFound) {
    // (2) The class's own help file beside the help "Instruments".
    char found[vhelp::kHelpFileHigh + 1] = {};
    // The length passed leaves out the terminating zero that sizeof counts.
    status = Finder != nullptr ? Finder(sizeof kInstrumentsHelp - 1, kInstrumentsHelp, vhelp::kHelpFileHigh, found)
                               : hsNotFound;
    if (status == hsFound) {
      std::string directory = found;
      // A result with a wildcard is cut back to its directory, one without is taken as the
      // directory itself: "C:\Help\*.x" gives "C:\Help", then "C:\Help\" once the separator is
      // added. A wildcard with no separator leaves an empty directory, and the file name stays
      // relative.
      if (directory.find('*') != std::string::npos) {
        const std::size_t cut = directory.find_last_of("\\/");
        directory = cut == std::string::npos ? std::string() : directory.substr(0, cut);
      }
      if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') directory += '\\';
      file = HelpText(vhelp::kHelpFileHigh, (directory + page + vhelp::kHelpFileExtension).c_str());
      // The prefix is added only now because the file name above needs the bare class name. A
      // missing file changes the status, which sends the request to the overview in step (4).
      if (vhelp::HelpFileExists(file.c_str())) page = kInstrumentPagePrefix + page;
      else status = hsNoHelpFile;
    }
    page += kPageExtension;
    // The anchor must follow the extension: prefix, class name, extension, anchor.
    if (procedurePart) page += kProceduresAnchor;
  } else if (!isInstrument && status == hsFound) {
    // (3) The driver component's documentation reference.
    char reference[vhelp::kHelpFileHigh + 1] = {};
    if (qk_serv::GetComponentDocumentation(DWORD(page.size()), page.c_str(), vhelp::kHelpFileHigh, reference)) {
      std::string doc = reference;
      page += kPageExtension;
      // The start of the reference selects the page prefix and is then stripped, so that only the
      // remainder serves as the file.
      if (HelpStartsWith(doc, kSystemReference)) {
        doc.erase(0, sizeof kSystemReference - 1);
        page = kSystemPagePrefix + page;
      } else if (HelpStartsWith(doc, kStandaloneReference)) {
        doc.erase(0, sizeof kStandaloneReference - 1);
        page = kStandalonePagePrefix + page;
      } else {
        // With neither known start, the whole reference is the file and it is opened without a
        // page.
        page.clear();
      }
      file = doc;
    } else {
      // No documentation reference: the status stays hsFound, so ShowFileHelp is still called,
      // with an empty file and the given name as the page.
      page = HelpText(vhelp::kHelpPageHigh, name);
    }
  }
  // (4) The page found, or the main help's overview of the kind.
  if (status == hsFound) ShowFileHelp(hcComponents, file.c_str(), page.c_str());
  else ShowMainHelp(hcMain, kMainHelp, isInstrument ? kInstrumentsOverview : kDriversOverview, hmTopic);
}

// --- The main window's part ------------------------------------------------------------------

void CcomIDE::DoReferenceHelp(bool isInstrument, DWORD classIndex, DWORD, DWORD nameHigh, const char* name,
                              bool procedurePart) {
  if (Help == nullptr) return;
  const std::string text = HelpText(nameHigh, name);
  Help->ShowReferenceHelp(isInstrument, classIndex, text.c_str(), procedurePart);
}

}  // namespace qke_com
