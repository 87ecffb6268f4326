// The SQL instrument's user texts (code page 1250) and its own error codes,
// and the library's icon module (vi_query_: the icons 1000 to 1006 of the
// library's resources).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_query_ {

// The second report of a failure that lost the data source.
inline constexpr std::uint32_t kErrConnectionLost = 2001;
extern const char* const _ConnectionLost;  // "Ztráta spojení se zdrojem dat"

// The procedures' own error codes and their texts.
enum : std::uint32_t {
  kErrUnknownCommand = 1001,
  kErrUnknownRecordset = 1002,
  kErrUnknownCommandOrRecordset = 1003,
  kErrRecordsetExists = 1004,
  kErrUnknownColumn = 1005,
  kErrBadColumnNumber = 1006,
  kErrBadParameterNumber = 1007,
  kErrBadData = 1008,
  kErrNoData = 1010,
  kErrBusy = 1011,
};
// The text of an own error code (empty for any other).
const char* ErrorText(std::uint32_t code);

// Texts of the section.
extern const char* const _ExpectedIdentifierOrString;  // "Očekáván identifikátor nebo řetězec"
extern const char* const _CommandExists;               // "Jméno příkazu již existuje"
extern const char* const _CannotOpenFile;              // "Nelze otevřít soubor"
// The default texts of the sheet's tree nodes.
extern const char* const _NodeTables;      // "Tabulky"
extern const char* const _NodeViews;       // "Pohledy"
extern const char* const _NodeRecordsets;  // "Sady záznamů"
// The library's texts.
extern const char* const _LibName;      // "SQL"
extern const char* const _ClassHint;    // the class's description

// --- Icons ----------------------------------------------------------------------------------
using qk::DWORD;
inline constexpr DWORD kFirstIcon = 1000;
inline constexpr DWORD idLibrary40 = 1000, idLibrary20 = 1001;
// The tree's pairs: data source, table, loaded, open folder, closed folder.
inline constexpr DWORD idDataSource = 1002, idTable = 1003, idLoaded = 1004, idFolderOpen = 1005,
                       idFolderClosed = 1006;
inline constexpr DWORD kFirstPair = idDataSource;
inline constexpr std::size_t kPairCount = 5;
// The single icons 1000 and 1001; the pairs [id - 1002].
extern vgr::TIcon LibraryIcons[2];
extern vgr::TIcon PairIcons[kPairCount];
extern vgr::TIcon PairGrayIcons[kPairCount];
vgr::TIcon PairIcon(DWORD id);

// Run once: the framework's graphics, the library icons set to none.
void Init_();
// Attach: the single icons and the pairs; detach: the pairs released.
void LoadIcons();
void FreeIcons();

}  // namespace vi_query_
