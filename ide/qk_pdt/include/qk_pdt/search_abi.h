// The device search's contract with driver libraries: the three optional
// exports a driver gives (LoadModulesTree or LoadModulesTreeW,
// PutModulesToPar, DoneTreeData), bound by name, and the callbacks the
// inspector hands them. Every text crosses as its highest index and a
// pointer: narrow texts in code page 1250, wide ones in UTF-16.
//
// Threads: the search function runs on a thread of the inspector's and
// may call AddModule and Progress there; PutModulesToPar and DoneTreeData
// are called on the GUI thread, and IsModuleSelected may be called from
// any thread. Ownership: the driver keeps its module data from the search
// until DoneTreeData. Errors: the search answers false when it found
// nothing or was cancelled.
#pragma once
#include "qk/types.h"
#include "w32/handle.h"

namespace qk_pdt {

using qk::BYTE;
using qk::DWORD;

// The temporary path as the search function takes it, by value.
struct TSearchPath {
  char text[260];
};
struct TSearchPathW {
  char16_t text[260];
};
// AddModule (parent key, key, name, description, flags): parent key 0 is
// the top level.
using TAddModule = void (*)(DWORD parent, DWORD key, DWORD nameHigh, const char* name, DWORD descriptionHigh,
                            const char* description, DWORD flags);
using TAddModuleW = void (*)(DWORD parent, DWORD key, DWORD nameHigh, const char16_t* name,
                             DWORD descriptionHigh, const char16_t* description, DWORD flags);
// Progress: the three lines of the progress window.
using TProgress = void (*)(DWORD high1, const char* line1, DWORD high2, const char* line2, DWORD high3,
                           const char* line3);
using TProgressW = void (*)(DWORD high1, const char16_t* line1, DWORD high2, const char16_t* line2, DWORD high3,
                            const char16_t* line3);
// IsModuleSelected (key): true when the module is ticked.
using TIsModuleSelected = BYTE (*)(DWORD key);
// The exports: the search (true when modules were found; it watches the
// cancel event, a manual-reset event, and returns early when it is set),
// the writing of the ticked modules into the temporary file, the end of
// the driver's module data.
using TLoadModulesTree = BYTE (*)(TSearchPath path, TAddModule addModule, TProgress progress, w32::HANDLE cancel);
using TLoadModulesTreeW = BYTE (*)(TSearchPathW path, TAddModuleW addModule, TProgressW progress,
                                   w32::HANDLE cancel);
using TPutModulesToPar = void (*)(TIsModuleSelected isModuleSelected);
using TDoneTreeData = void (*)();

inline constexpr const char* kLoadModulesTree = "LoadModulesTree";
inline constexpr const char* kLoadModulesTreeW = "LoadModulesTreeW";
inline constexpr const char* kPutModulesToPar = "PutModulesToPar";
inline constexpr const char* kDoneTreeData = "DoneTreeData";

// AddModule's flags.
enum : DWORD {
  amTickable = 1u << 1,
  amExclusive = 1u << 2,  // tickable, and ticking it clears its siblings' ticks
};

}  // namespace qk_pdt
