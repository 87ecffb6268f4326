// Help and the documentation of components (namespace qke_com):
// CHelpServices, the main window's Help, shows the main help "Main" (its
// contents, index, search and topic pages) and the reference pages of an
// instrument class or a driver, through two documentation controls: kind
// 0 (contents set 0) for the main help and kind 1 (contents set 1) for the
// component documentation files, each made on its first use.
//
// An instrument class's page is "instr/" and the class name in the class's
// own help file, found beside the help "Instruments"; a driver's page and
// file come from its component's "Doc" reference ("SYSTEM:" pages are
// under "driver/", "STANDALONE:" pages under "components/"). A lookup that
// fails shows the main help's overview page of the kind instead
// (kInstrumentsOverview, kDriversOverview); nothing is reported.
//
// Ownership: the services own their two controls (Done ends them); the
// main window owns the services. Threads: the GUI thread. Errors: none
// reported; failed lookups fall back as said.
#pragma once

#include <string>

#include "qk/types.h"
#include "views/vhelp.h"
#include "views/view.h"

namespace qke_com {

using qk::DWORD;

// The two controls.
enum : DWORD { hcMain = 0, hcComponents = 1, kHelpControls = 2 };
// ShowHelpCommand's kinds (the Help menu's contents, index, search and
// development environment commands).
enum : DWORD { hkContents = 0, hkIndex = 1, hkSearch = 2, hkEnvironment = 3 };
// ShowMainHelp's commands besides a contents code.
enum : DWORD { hmTopic = 0, hmIndex = 3, hmSearch = 4 };
inline constexpr DWORD kMainContentsCode = 2;
// The class index of a request without a class.
inline constexpr DWORD kNoClassIndex = 0xFFFFFFFF;
// ShowReferenceHelp's statuses.
enum : DWORD { hsFound = 0, hsNotFound = 1, hsNoHelpFile = 2 };

inline constexpr char kMainHelp[] = "Main";
inline constexpr char kInstrumentsHelp[] = "Instruments";
inline constexpr char kEnvironmentPage[] = "core/c5-02.htm";
inline constexpr char kInstrumentsOverview[] = "core/c3-05.htm";
inline constexpr char kDriversOverview[] = "driver/c4-00.htm";
inline constexpr char kInstrumentPagePrefix[] = "instr/";
inline constexpr char kPageExtension[] = ".htm";
inline constexpr char kProceduresAnchor[] = "#procNative";
inline constexpr char kSystemReference[] = "SYSTEM:";
inline constexpr char kSystemPagePrefix[] = "driver/";
inline constexpr char kStandaloneReference[] = "STANDALONE:";
inline constexpr char kStandalonePagePrefix[] = "components/";

// The help finder's signature (vhelp::FindHelp's).
using THelpFinder = DWORD (*)(DWORD nameHigh, const char* name, DWORD fileHigh, char* file);

class CHelpServices : public view::CEventHandler {
 public:
  CHelpServices() = default;
  ~CHelpServices() override;

  // Ends and frees both controls.
  void Done() override;

  // A Help menu command of hkContents ... hkEnvironment on the main help;
  // other kinds do nothing. TRUE.
  bool ShowHelpCommand(DWORD kind);
  // The reference page of an instrument class (by its index, or the name
  // with kNoClassIndex) or of a driver (its module name).
  void ShowReferenceHelp(bool isInstrument, DWORD classIndex, const char* name, bool procedurePart);
  // command hmTopic: the page; hmIndex; hmSearch; any other: the contents
  // with that code.
  void ShowMainHelp(DWORD controlKind, const char* helpName, const char* page, DWORD command);
  // A page (at most vhelp::kHelpPageHigh characters) of a help file (at
  // most vhelp::kHelpFileHigh).
  void ShowFileHelp(DWORD controlKind, const char* helpFile, const char* page);
  // The control of a kind, made on first use; null for another kind.
  vhelp::CLegacyDocControl* GetDocControl(DWORD kind);

  vhelp::CLegacyDocControl* Controls[kHelpControls] = {};
  // Looks a named help up.
  THelpFinder Finder = vhelp::FindHelp;
};

}  // namespace qke_com
