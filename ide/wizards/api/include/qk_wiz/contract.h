// The contract between the development environment and a wizard plug-in
// (a library qkw_*.so in the run directory): the two exported entry points,
// the wizard's flag word and the run modes. The entry points' names are
// exported as records by qk_wiz/texts.h (qk_wiz::_GetWizardInfo,
// _DoWizard), so both sides spell them alike.
//
// The environment loads a plug-in for one call and releases it after that
// call: GetWizardInfo needs no state, and DoWizard releases everything its
// run made before it returns. Both are called on the GUI thread; DoWizard
// runs a nested modal loop.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qk_wiz {

using qk::BOOLEAN;
using qk::DWORD;

// The wizard's flag word.
enum : DWORD {
  wfOwnMenuItem = 0x1,       // a menu entry of its own (numbered from 4001)
  wfAlwaysEnabled = 0x2,
  wfInTextMode = 0x4,        // enabled only in the text editor
  wfInGraphicalMode = 0x8,   // enabled only outside the text editor
  wfDefault = 0x100,         // the first one is run by New, in mode 2
  wfBoundToCommand = 0x10000,
  wfDialogAction = 0x20000,  // run by an action of the environment's dialogs
  wfCommand3047 = 0x40000,   // run by command 3047, which shows its icon
  wfCommand3117 = 0x80000,   // run by command 3117, which shows its icon
};

// Run modes (DoWizard's second argument).
enum : DWORD {
  wmPlain = 0,           // its result is not used
  wmNewApplication = 2,  // TRUE marks the generated application text saved
};

// The environment's menu numbers of wizards with a menu entry of their own.
inline constexpr DWORD kFirstWizardCommand = 4001;
// The bound commands.
inline constexpr DWORD kWizardCommand3047 = 3047;
inline constexpr DWORD kWizardCommand3117 = 3117;
// The highest index of the name GetWizardInfo is given.
inline constexpr DWORD kWizardNameHigh = 63;

// Whether a wizard with these flags is enabled in the environment's mode.
inline bool WizardEnabled(DWORD flags, bool textMode) {
  return (flags & wfAlwaysEnabled) != 0 || ((flags & wfInTextMode) != 0 && textMode) ||
         ((flags & wfInGraphicalMode) != 0 && !textMode);
}

// The entry points, exported as plain C functions under these names.
// GetWizardInfo: the flag word, the wizard's icon (the framework's icon
// record, or null; valid only while the library is loaded) and its name
// (highest index nameHigh). DoWizard: runs the wizard modally above parent;
// TRUE when it finished, FALSE when it was cancelled or did not start.
using TGetWizardInfo = void (*)(DWORD* flags, vgr::TIcon* icon, DWORD nameHigh, char* name);
using TDoWizard = BOOLEAN (*)(view::CNodeView* parent, DWORD mode);

}  // namespace qk_wiz
