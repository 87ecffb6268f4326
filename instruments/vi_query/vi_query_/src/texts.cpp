// The SQL instrument's user texts and the library's icons.
#include "vi_query_/texts.h"

#include <cassert>

#include "qk/cp1250.h"
#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_query_ {

// Holds the instrument's fixed texts, maps its error codes to messages, and loads and frees the
// library's icons. Init_ prepares graphics and empties the single icons once, LoadIcons then fills
// the icon arrays, and FreeIcons empties them again. PairIcon reads those arrays, so it has a
// loaded icon to give only between the last two.
const char* const _ConnectionLost = "Ztráta spojení se zdrojem dat"_cz;
const char* const _ExpectedIdentifierOrString = "Očekáván identifikátor nebo řetězec"_cz;
const char* const _CommandExists = "Jméno příkazu již existuje"_cz;
const char* const _CannotOpenFile = "Nelze otevřít soubor"_cz;
// Plain ASCII, the same bytes in code page 1250, so no _cz conversion is needed.
const char* const _NodeTables = "Tabulky";
const char* const _NodeViews = "Pohledy";
const char* const _NodeRecordsets = "Sady záznamů"_cz;
const char* const _LibName = "SQL";
const char* const _ClassHint = "Přístup k databázím přes ODBC a zpracování dat pomocí SQL příkazů"_cz;

// The result is never null: a code without a text, such as 1009, gives an empty string.
const char* ErrorText(std::uint32_t code) {
  switch (code) {
    case kErrUnknownCommand: return "Neznámé jméno příkazu"_cz;
    case kErrUnknownRecordset: return "Neznámé jméno sady záznamů"_cz;
    case kErrUnknownCommandOrRecordset: return "Neznámé jméno příkazu nebo sady záznamů"_cz;
    case kErrRecordsetExists: return "Jméno sady záznamů již existuje"_cz;
    case kErrUnknownColumn: return "Neznámé jméno sloupce"_cz;
    case kErrBadColumnNumber: return "Neplatné číslo sloupce"_cz;
    case kErrBadParameterNumber: return "Neplatné číslo parametru"_cz;
    case kErrBadData: return "Neplatná hodnota dat"_cz;
    case kErrNoData: return "Žádná data"_cz;
    case kErrBusy: return "Přístroj je zaneprázdněn"_cz;
    case kErrConnectionLost: return _ConnectionLost;
    default: return "";
  }
}

vgr::TIcon LibraryIcons[2] = {};
vgr::TIcon PairIcons[kPairCount] = {};
vgr::TIcon PairGrayIcons[kPairCount] = {};

namespace {
int gIconRuns = 0;
}  // namespace

// The id must be 1002 to 1006; 1004, for instance, gives index 2. The assert vanishes when NDEBUG
// is defined, so callers must keep to the range themselves.
vgr::TIcon PairIcon(DWORD id) {
  assert(id >= kFirstPair && id < kFirstPair + kPairCount);
  return PairIcons[id - kFirstPair];
}

void Init_() {
  if (!vi_frame::FirstRun(gIconRuns)) return;
  (void)vgr::Init_();
  vi_frame::ClearIcons(LibraryIcons, 2);
}

void LoadIcons() {
  // The address of a variable in this library finds the module whose resources hold the icons,
  // rather than that of the host program.
  void* module = w32::ModuleOfAddress(LibraryIcons);
  for (DWORD i = 0; i < 2; ++i) LibraryIcons[i] = vgr::ResIconNum(module, kFirstIcon + i);
  for (std::size_t i = 0; i < kPairCount; ++i)
    vgr::InitResIconsNum(module, DWORD(kFirstPair + i), &PairIcons[i], &PairGrayIcons[i]);
}

void FreeIcons() {
  // The pairs must be released before the arrays are cleared, or their handles would be lost. The
  // single icons are only cleared.
  for (std::size_t i = 0; i < kPairCount; ++i) vgr::DoneIcons(PairIcons[i], PairGrayIcons[i]);
  vi_frame::ClearIcons(LibraryIcons, 2);
  vi_frame::ClearIcons(PairIcons, kPairCount);
  vi_frame::ClearIcons(PairGrayIcons, kPairCount);
}

}  // namespace vi_query_
