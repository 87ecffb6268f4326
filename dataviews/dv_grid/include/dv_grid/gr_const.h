// The four-byte chunk identifiers with which every part of a table file
// (.TBW) and of the related graph and editor documents is tagged, the
// table file's extension and the head of the spreadsheet editor's settings
// file.
//
// An identifier is exactly four characters without a terminator and is
// written as four bytes; each chunk's payload belongs to the class that
// writes it. Constants only: no state, any thread.
#pragma once

#include <array>
#include <cstdint>

namespace gr_const {

// Four characters, no terminator.
using TStr3_ = std::array<char, 4>;

consteval TStr3_ Id(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

inline constexpr TStr3_ cTableId = Id(".TBW");
inline constexpr TStr3_ cTableIdA = Id(".TBW");
// The table file's extension: three characters and a terminator.
inline constexpr char cTableExt[4] = "TBW";
inline constexpr TStr3_ cTableDLLId = Id(".TBL");
inline constexpr TStr3_ cDataViewId = Id("t001");
inline constexpr TStr3_ cStyleListId = Id("t002");
inline constexpr TStr3_ cTableParamsId = Id("t003");
inline constexpr TStr3_ cLogicalId = Id("t004");
inline constexpr TStr3_ cLayerListId = Id("t005");
inline constexpr TStr3_ cLayerParamsId = Id("t006");
inline constexpr TStr3_ cUserColorsId = Id("t007");
inline constexpr TStr3_ cDataId = Id("t008");
inline constexpr TStr3_ cRowId = Id("t009");
inline constexpr TStr3_ cColId = Id("t010");
inline constexpr TStr3_ cExprId = Id("t011");
inline constexpr TStr3_ cConstId = Id("t012");
inline constexpr TStr3_ cVarId = Id("t013");
inline constexpr TStr3_ cArrayId = Id("t014");
inline constexpr TStr3_ cMacroId = Id("t015");
inline constexpr TStr3_ cFormulaId = Id("t016");
inline constexpr TStr3_ cCryptId = Id("t017");
inline constexpr TStr3_ cCryptParId = Id("t018");
inline constexpr TStr3_ cCRCId = Id("t019");
inline constexpr TStr3_ cPrintParamsId = Id("t020");
inline constexpr TStr3_ cDVStatusId = Id("t021");
inline constexpr TStr3_ cTableParams2Id = Id("t022");
inline constexpr TStr3_ cDateTimeId = Id("t023");
inline constexpr TStr3_ cFileLockId = Id("t024");
inline constexpr TStr3_ cIniBlockId = Id("t025");
inline constexpr TStr3_ cListLockId = Id("t026");
inline constexpr TStr3_ cParamListId = Id("t027");
inline constexpr TStr3_ cParamElemId = Id("t028");
inline constexpr TStr3_ cSelectListId = Id("t029");
inline constexpr TStr3_ cNumberListId2 = Id("t030");
inline constexpr TStr3_ cGraphId = Id(".GRA");
inline constexpr TStr3_ cGraphIdA = Id(".GRA");
inline constexpr TStr3_ cWGraphId = Id(".GRW");
inline constexpr TStr3_ cRectId = Id("g001");
inline constexpr TStr3_ cGraphParId = Id("g002");
inline constexpr TStr3_ cBorderParId = Id("g003");
inline constexpr TStr3_ cSheetParId = Id("g004");
inline constexpr TStr3_ cSeriesId = Id("g005");
inline constexpr TStr3_ cColorsId = Id("g006");
inline constexpr TStr3_ cDescriptYId = Id("g007");
inline constexpr TStr3_ cDescriptXId = Id("g008");
inline constexpr TStr3_ cPickId = Id("i001");
inline constexpr TStr3_ cPaintStId = Id("i002");
inline constexpr TStr3_ cFontListId = Id(".FON");
inline constexpr TStr3_ cNumberListId = Id(".FNB");
inline constexpr TStr3_ cErrId = Id(".ERR");
inline constexpr TStr3_ cNilId = Id(".NIL");

// The head of the spreadsheet editor's settings file: ".INI", 0x1A, ".TBW"
// and a terminator (ten bytes).
inline constexpr char IniHeader[10] = {'.', 'I', 'N', 'I', 0x1A, '.', 'T', 'B', 'W', 0};

// The version word handed to every chunk reader: bits 16 to 27 the major,
// bits 0 to 15 the minor format version; files of 0x10000000 and above store
// their texts as UTF-16.
inline constexpr std::uint32_t kDocVersion = 0x00030020;
inline constexpr std::uint32_t kWideTextVersion = 0x10000000;
constexpr bool WideTexts(std::uint32_t version) { return version >= kWideTextVersion; }

// Run-once module initialiser (the framework's data module first).
void Init_();

}  // namespace gr_const
