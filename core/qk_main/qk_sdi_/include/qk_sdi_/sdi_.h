// The inspector's icons and texts (namespace qk_sdi_): what the user sees
// of the instrument inspector, its pages and the property editors that is
// not code. The icons come in 66 pairs, Picon... the normal image and
// Gicon... the greyed one for a disabled command, loaded from the core
// library's icon resources 2000 + n (n the pair's place in the table of
// src/icons.cpp) by InitIcons and freed by DoneIcons; PiconProperties
// doubles as the loaded flag (null: not loaded), so a second InitIcons
// loads nothing and DoneIcons before InitIcons frees nothing. The texts
// are constant CP1250 records (qk_err/record.h), exactly their text and a
// terminator.
//
// Threads: the GUI thread. Errors: an icon that cannot be loaded stays null.
#pragma once

#include <cstdint>

#include "qk_err/record.h"
#include "views/vgr.h"

namespace qk_sdi_ {

// --- Icons ------------------------------------------------------------------------------------
extern vgr::TIcon PiconProperties, GiconProperties, PiconLocalData, GiconLocalData, PiconProcedures, GiconProcedures,
    PiconColors, GiconColors, PiconSource, GiconSource, PiconMultiMode, GiconMultiMode, PiconSort, GiconSort,
    PiconDocRef, GiconDocRef, PiconDocQCL, GiconDocQCL, PiconAppendProcedure, GiconAppendProcedure,
    PiconDeleteProcedure, GiconDeleteProcedure, PiconAppendLine, GiconAppendLine, PiconInsertLine, GiconInsertLine,
    PiconDeleteLine, GiconDeleteLine, PiconFirstElem, GiconFirstElem, PiconPrevElem, GiconPrevElem,
    PiconNextElem, GiconNextElem, PiconLastElem, GiconLastElem, PiconAppendElem, GiconAppendElem,
    PiconInsertElem, GiconInsertElem, PiconDeleteElem, GiconDeleteElem, PiconDeleteList, GiconDeleteList,
    PiconNumPad, GiconNumPad, PiconConstGlobal, GiconConstGlobal, PiconConstLocal, GiconConstLocal,
    PiconConstSystem, GiconConstSystem, PiconVarLocal, GiconVarLocal, PiconVarSystem, GiconVarSystem,
    PiconArrayLocal, GiconArrayLocal, PiconFceBits, GiconFceBits, PiconFceConversion, GiconFceConversion,
    PiconFceMathematic, GiconFceMathematic, PiconFceText, GiconFceText, PiconOpArithmetic, GiconOpArithmetic,
    PiconOpLogical, GiconOpLogical, PiconOpRelational, GiconOpRelational, PiconAttributes, GiconAttributes,
    PiconPopUpPane, GiconPopUpPane, PiconThreeDots, GiconThreeDots, PiconSelectInstrument, GiconSelectInstrument,
    PiconSelectDSN, GiconSelectDSN, PiconExpressionEditor, GiconExpressionEditor,
    PiconCheckExpression, GiconCheckExpression, PiconDeleteExpression, GiconDeleteExpression,
    PiconSpeaker, GiconSpeaker, PiconSpeakerStop, GiconSpeakerStop, PiconBulletRed, GiconBulletRed,
    PiconBulletGreen, GiconBulletGreen, PiconCheckBoxOn, GiconCheckBoxOn, PiconCheckBoxOff, GiconCheckBoxOff,
    PiconCloseDir, GiconCloseDir, PiconOpenDir, GiconOpenDir, PiconWarning, GiconWarning, PiconError, GiconError,
    PiconPrevError, GiconPrevError, PiconNextError, GiconNextError, PiconStamp, GiconStamp,
    PiconSmallBlackX, GiconSmallBlackX, PiconTransparent, GiconTransparent,
    PiconAddToExpression, GiconAddToExpression, PiconDefault, GiconDefault, PiconPopUpOK, GiconPopUpOK,
    PiconPopUpCancel, GiconPopUpCancel, PiconExpressionButton, GiconExpressionButton,
    PiconIncompleteData, GiconIncompleteData, PiconFceHelp, GiconFceHelp;

// One pair of the table: its resource and its two records.
struct TIconPair {
  // The number is looked up in the core library and is 2000 plus the row's place: row 0 has 2000,
  // row 65 has 2065. One number serves both images, so a single call loads the normal and the grey
  // icon of a pair.
  std::uint32_t Resource;
  // Points at the named global, not at an image. Loading fills the global through this pointer, so
  // code that reads PiconSort by name and code that walks the table see the same icon. The pair
  // owns neither record.
  vgr::TIcon* Normal;
  // The greyed counterpart, under the same rule. Each row of the table sets both pointers, so only
  // the icon behind them can be null, and it takes one dereference to find out.
  vgr::TIcon* Grey;
};
// Overwrites count, whatever it held, and returns the first row of a constant table that callers
// neither free nor change. With a count of 66 the valid indexes are 0 to 65. The call loads
// nothing, so before InitIcons the rows lead to null icons.
const TIconPair* IconPairs(std::uint32_t& count);
// The rows in src/icons.cpp spell their numbers out and do not use this constant. Changing it
// alone moves no resource; change both together, or code that computes kFirstIconResource + n no
// longer agrees with row n.
inline constexpr std::uint32_t kFirstIconResource = 2000;

// Loads every pair when PiconProperties is null; otherwise nothing.
void InitIcons();
// Frees every icon when PiconProperties is set; otherwise nothing.
void DoneIcons();
// Run-once: the framework's graphics, and the set marked not loaded.
void Init_();

// --- Texts ------------------------------------------------------------------------------------
extern const char (&_InstrumentInspector)[20];
// The bound is part of the type: 33 means 32 characters and the terminator, and sizeof yields 33
// without a strlen. A text reworded to another length needs its bound changed here too, because a
// definition that sees this header with a different bound does not compile. Sources that use the
// record must then be rebuilt.
extern const char (&_PrepareInspectorData)[33];
extern const char (&_Tab_Properties)[10];
extern const char (&_Tab_LocalData)[13];
extern const char (&_Tab_Procedures)[10];
extern const char (&_Tab_Colors)[6];
extern const char (&_Tab_Source)[14];
extern const char (&_Tab_Help)[9];
extern const char (&_Inspector)[10];
// CP1250 takes one byte for a character, so a bound less one is also the number of characters,
// here 6. Output that has to be UTF-8 needs a conversion first, as the cell tests do with
// w32::Cp1250ToUtf8 for their dumps.
extern const char (&_Accept)[7];
extern const char (&_AcceptTool)[13];
extern const char (&_AcceptAndClose)[17];
extern const char (&_Close)[8];
extern const char (&_Settings)[10];
extern const char (&_SettingsDot)[13];
extern const char (&_Transparent)[15];
extern const char (&_Parameters)[10];
extern const char (&_Undo)[5];
extern const char (&_PrevError)[16];
extern const char (&_NextError)[12];
// Has the same bound as _Tab_LocalData, 13, and so the same type. The compiler cannot notice when
// one of two such names is used for the other; only names with different bounds differ in type,
// and even those become plain const char* once they decay.
extern const char (&_LocalData)[13];
extern const char (&_Procedure)[10];
extern const char (&_Append)[7];
extern const char (&_Remove)[10];
extern const char (&_SortByName)[18];
extern const char (&_AppendProcedure)[17];
extern const char (&_RemoveProcedure)[20];
extern const char (&_SortProcedures)[28];
extern const char (&_Columns)[8];
extern const char (&_SortDataElems)[22];
extern const char (&_SortKeywords)[20];
extern const char (&_Reference)[17];
extern const char (&_QCLMethods)[18];
extern const char (&_Update)[8];
extern const char (&_Insert)[7];
extern const char (&_Delete)[7];
extern const char (&_DeleteAll)[11];
extern const char (&_IndexExpression)[6];
extern const char (&_GoToFirstElem)[6];
extern const char (&_GoToPrevElem)[10];
extern const char (&_GoToNextElem)[10];
extern const char (&_GoToLastElem)[9];
extern const char (&_AppendElem)[7];
extern const char (&_InsertElem)[7];
extern const char (&_DeleteElem)[7];
extern const char (&_CB_DELETE)[9];
extern const char (&_CB_UNDEFINED)[14];
extern const char (&_Property)[9];
extern const char (&_Value)[8];
extern const char (&_Description)[6];
extern const char (&_KeywordOrDataElement)[20];
extern const char (&_InstrumentsGroup)[18];
extern const char (&_EditInstrumentsGroup)[48];
// More than a caption: in a collected tree, the block cell right after the class keyword carries
// exactly this text, and the cell tests compare against it. Rewording it also changes the golden
// dumps of the trees.
extern const char (&_CommonParams)[9];
extern const char (&_CommonDescr)[29];
extern const char (&_InstrumentName)[16];
extern const char (&_Remark)[9];
extern const char (&_Bubble)[14];
extern const char (&_Owner)[19];
extern const char (&_TimeStep)[25];
extern const char (&_InstrumentGroup)[54];
extern const char (&_DriverException)[20];
extern const char (&_InstrumentInWindow)[16];
extern const char (&_WindowDisable)[24];
// At 125 characters and the terminator this is far longer than the sgr texts that follow, so a
// buffer sized for those does not hold it.
extern const char (&descGravity)[126];
// The nine sgr texts have bounds from 6 (sgrCenter) to 13 (this one). A buffer that must take
// whichever of them is chosen needs 13 bytes.
extern const char (&sgrHorizontal)[13];
extern const char (&sgrVertical)[11];
extern const char (&sgrNone)[9];
extern const char (&sgrLeft)[11];
extern const char (&sgrRight)[12];
extern const char (&sgrCenter)[6];
extern const char (&sgrTop)[12];
extern const char (&sgrBottom)[12];
extern const char (&sgrPreview)[7];
extern const char (&_WindowTitle)[13];
extern const char (&_Access)[39];
extern const char (&_Ascend)[18];
extern const char (&_Descend)[18];
extern const char (&_Visibility)[22];
extern const char (&_Select)[16];
extern const char (&_TabSelect)[46];
extern const char (&_InstrumentPosition)[17];
extern const char (&_InstrumentPosAndDim)[27];
extern const char (&_SendSameData)[38];
extern const char (&_StartupOptions)[38];
extern const char (&_CallProcedures)[40];
extern const char (&_ActivateReceivers)[34];
extern const char (&_OutputAction)[45];
extern const char (&_QCLMethodParameters)[21];
extern const char (&_DefinedReceivers)[17];
extern const char (&_DataElement)[15];
extern const char (&_Undefined)[12];
extern const char (&_Infinite)[10];
extern const char (&_UseFixedFontDPI)[37];
extern const char (&_SmallFont)[14];
extern const char (&_LargeFont)[16];
extern const char (&_CustomFont)[5];
extern const char (&_FontSizeDPI)[15];
extern const char (&_InvalidFont)[15];
extern const char (&_Instrument)[9];
extern const char (&_InstrumentsList)[17];
// The two flag texts have bounds 5 and 6, hence different types. An expression such as on ?
// _FlagTRUE : _FlagFALSE still compiles, but both sides decay to const char*, so sizeof on the
// result gives the size of a pointer and the length has to come from strlen.
extern const char (&_FlagTRUE)[5];
extern const char (&_FlagFALSE)[6];
extern const char (&_AddRepeatItem)[9];
extern const char (&_FromAccessLevel)[10];
extern const char (&_ToAccessLevel)[10];
extern const char (&_AccessLevelList)[14];
extern const char (&_InvalidAccessLevelRange)[34];
extern const char (&_SAE_ServerName)[29];
extern const char (&_SAE_ClientName)[29];
extern const char (&_SAE_Module)[13];
extern const char (&_SAE_Section)[12];
extern const char (&_SAE_ServerList)[19];
extern const char (&_SAE_NoOfClients)[14];
extern const char (&_AAE_Permission)[18];
extern const char (&_AAE_AccessLevel)[17];
extern const char (&_AAE_DefinedList)[7];
// The four _HE texts have bounds 7, 4, 7 and 5. C++ has no arrays of references, so a list of them
// has to be an array of const char*, which loses the bounds.
extern const char (&_HE_Hours)[7];
extern const char (&_HE_Days)[4];
extern const char (&_HE_Months)[7];
extern const char (&_HE_Years)[5];
extern const char (&_ISB_InspectorSettings)[21];
extern const char (&_ISB_AutoAccept)[49];
extern const char (&_ISB_OpenInProperties)[51];
extern const char (&_ISB_RememberClassSettings)[50];
extern const char (&_ISB_CellEditor3dEffect)[31];
extern const char (&_ISB_ShowOneSubtable)[34];
extern const char (&_ISB_AutoAlignColumns)[31];
extern const char (&_ISB_CopyData)[40];
// With three characters and the terminator this ties with _HE_Days as the shortest text in the
// header.
extern const char (&_ISB_SampleText)[4];
extern const char (&_ISB_DefinedValue)[31];
extern const char (&_ISB_ModifiedValue)[39];
extern const char (&_ISB_WarningValue)[30];
extern const char (&_ISB_ErrorValue)[43];
extern const char (&_ISB_DefaultSettings)[18];
extern const char (&_ISB_DeleteClassSettings)[31];
extern const char (&_EventProcedures)[20];
extern const char (&_UserProcedures)[22];
extern const char (&_NewProcedureTree)[17];
// The longest text in the header: 193 characters and the terminator. A fixed buffer meant for
// whichever text comes along needs at least 194 bytes, and a longer wording here raises that
// limit.
extern const char (&_EventProcDescription)[194];
extern const char (&_UserProcDescription)[155];
extern const char (&_ProcedureBrowser)[19];
extern const char (&_NewProcedure)[15];
extern const char (&_SystemProcedureName)[26];
extern const char (&_UserProcedureName)[28];
extern const char (&_ProcedureType)[22];
extern const char (&_ProcedureParameters)[20];
extern const char (&_ParameterName)[16];
extern const char (&_ParameterType)[14];
extern const char (&_ParameterValue)[18];
extern const char (&_AutoParamName)[6];
extern const char (&_ParameterRedefined)[29];
extern const char (&_ExpectedParamName)[32];
extern const char (&_InvalidParamName)[38];
extern const char (&_ExpectedProcedureName)[32];
extern const char (&_InvalidProcedureName)[38];
extern const char (&_Sample)[8];
extern const char (&_SelectColor)[12];
extern const char (&_NormalColors)[9];
extern const char (&_AlternateColors)[13];
extern const char (&_Reset)[8];
extern const char (&_Default)[9];
extern const char (&_NoData)[11];
extern const char (&_DirSelect)[15];
extern const char (&_FileSelect)[14];
extern const char (&_VirtualInstrumentFile)[20];
extern const char (&_Error)[6];
extern const char (&_Warning)[11];
extern const char (&_ExpressionNotDefined)[21];
extern const char (&_YouWantToDeleteSelectedItem)[26];
extern const char (&_InstrumentWillBeDisplayedAtDefaultMode)[45];
extern const char (&_CantCreateSampleInstrument)[25];
extern const char (&_ColorsCouldNotBeDefined)[34];
extern const char (&_CantSwitchToTab)[26];
extern const char (&_CantSwitchFromTab)[26];
extern const char (&_ReceiverAlreadyDefined)[28];
extern const char (&_YouWantToDeleteSelectedReceiver)[34];
extern const char (&_YouWantToDeleteAllDefinedReceivers)[33];
extern const char (&_YouWantToRemoveProcedure)[20];
extern const char (&_Expected_identifier_procedure)[35];
extern const char (&_Expected_procedure_name)[26];
// The longest of the messages in this group, 63 characters before the terminator; the next longest
// has 44. Check this one first when a message field gets a fixed width.
extern const char (&_CantChangeParametersOfSystemProcedure)[64];
extern const char (&_CantChangeNameOfSystemProcedure)[43];
extern const char (&_ProcedureAlreadyExists)[23];
extern const char (&_SQLError_SeeLogWindow)[34];
extern const char (&_ExpressionEditor)[14];
extern const char (&_Expression)[6];
extern const char (&_ConstantsList)[10];
extern const char (&_VariablesList)[9];
extern const char (&_ArraysList)[5];
extern const char (&_ChannelsList)[7];
extern const char (&_NumericType)[10];
extern const char (&_NameMask)[6];
extern const char (&_Operators)[10];
extern const char (&_Functions)[7];
extern const char (&_NumericPad)[11];
extern const char (&_Backspace)[12];
extern const char (&_AddSpace)[7];
extern const char (&_SysVar)[8];
// The last of the 200 records. A text added or removed changes that number, so the declaration,
// its definition and the table behind Texts have to change together.
extern const char (&kwBLINK_RATEc)[18];

// The 200 texts in the catalogue's order (name, record).
struct TTextEntry {
  // A C string, so compare it with strcmp; equal names held at different places in memory need not
  // have equal addresses.
  const char* Name;
  // Records with different bounds have different types, and no single array reference could stand
  // for them all. This common reference type lets one table hold a text of 3 characters beside one
  // of 193.
  qk_err::TRecordRef Record;
};
// Use count as the limit when walking the entries. Nothing here ties an entry's index to the order
// of the declarations above, so find a text by its Name and not by a place counted in this header.
const TTextEntry* Texts(std::uint32_t& count);

}  // namespace qk_sdi_
