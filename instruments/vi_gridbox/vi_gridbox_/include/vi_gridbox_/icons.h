// The table library's icon module and texts: the 40 x 40 and 20 x 20 icons
// of the class and the library's second 20 x 20 icon (resources 600 to
// 602, embedded in the plug-in), loaded when the library loads and
// released when it unloads; the library record the frame's exports answer
// from; the messages of the instrument.
//
// Ownership: the icons are the library's while it is loaded. Threads: the
// thread that loads the library. Errors: a missing resource leaves its
// icon null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_gridbox_ {

inline constexpr qk::DWORD kIconLarge = 600;
inline constexpr qk::DWORD kIconSmall = 601;
inline constexpr qk::DWORD kIconEdit = 602;
inline constexpr std::size_t kIconCount = 3;
// By id: 600, 601, 602.
extern vgr::TIcon Icons[kIconCount];

void LoadIcons();
void ReleaseIcons();
// First call only: the framework's graphics module.
void Init_();

// Texts of the instrument (CP1250).
extern const char* const _LibName;           // "Tabulka"
extern const char* const _ClassDescription;  // the class's description
extern const char* const _NoDataView;        // "DataView Sheetwright nebylo nalezeno"
extern const char* const _CannotOpen;        // "Nelze otevřít DataView soubor "
extern const char* const _ReadError;         // "Chyba v přístroji - chyba při vyhodnocení výrazu"
extern const char* const _NoDataElement;     // "Nedefinován datový element"
extern const char* const _NoFirstIndex;      // "Chybí první index"
extern const char* const _NoLastIndex;       // "Chybí poslední index"
extern const char* const _LookExpected;      // "Očekáváno container | menu | tool_bar | status_bar"
extern const char* const _SeparatorExpected; // "Očekáváno ; | ,"
extern const char* const _VisibleObsolete;   // the warning of `visible`
extern const char* const _SaveFailed;        // "Tabulku se nepodařilo uložit do souboru "
extern const char* const _WrongArgumentType; // "Špatný typ parametru procedury."
extern const char* const _LoadDVError;       // "Chyba při inicializaci DataView!"

}  // namespace vi_gridbox_
