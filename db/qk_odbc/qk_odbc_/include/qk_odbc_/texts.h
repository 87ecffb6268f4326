// The fixed texts of the archive engine (namespace qk_odbc_): its
// messages, the keywords of the archive configuration sections (kw and the
// keyword in capitals) and the inspector's hints of their entries (_hs_).
// Each record is exactly its code page 1250 text and a terminator, a
// bounded string whose highest index is its length (qk_err::High);
// constant data, never changed, readable from any thread.
#pragma once

#include "qk_err/record.h"

namespace qk_odbc_ {

// Messages.
extern const char (&_CantCreateFile)[22];
extern const char (&_CantWriteFile)[24];
extern const char (&_RecordLost)[16];
extern const char (&_RecordsLost)[19];
extern const char (&_CantOpenFile)[21];
extern const char (&_NoItemName)[30];
extern const char (&_BadItemName)[21];
extern const char (&_BadItemChar)[40];
extern const char (&_ItemNameUsed)[29];
extern const char (&_TooManyDecimals)[30];
extern const char (&_UnknownItemType)[20];
extern const char (&_BadItemLength)[21];
extern const char (&_CacheTooBig)[20];
extern const char (&_CacheFull)[48];
extern const char (&_IncompatibleStructure)[34];
extern const char (&_NotPreparedForRead)[49];
// A read of an ODBC archive while records ahead of it still wait.
extern const char (&_DatabaseBusy)[51];
extern const char (&_BadAbsoluteLength)[33];
extern const char (&_BadDsnFile)[39];
extern const char (&_CantConnect)[27];
extern const char (&_SeeLogWindowBracket)[26];
extern const char (&_SeeLogWindow)[36];
extern const char (&_SqlInvalidHandle)[19];
extern const char (&_SqlInternalError)[25];
extern const char (&_InvalidStatementHandle)[40];
extern const char (&_InternalError_CantCreateDVTmpFile)[59];
extern const char (&_DataViewNotFound)[36];
extern const char (&_Warning)[11];
extern const char (&_ErrorFileText)[15];
extern const char (&_DataFromText)[9];
extern const char (&_ErrorFileKey)[11];
extern const char (&_DataFromKey)[10];
extern const char (&_MessageSection)[8];
// The archive file box.
extern const char (&_SelectArchiveFileKey)[19];
extern const char (&_SelectArchiveFile)[25];
extern const char (&_ArchiveFilesKey)[14];
extern const char (&_ArchiveFiles)[17];
extern const char (&_PresentationKey)[14];
extern const char (&_PresentationPKey)[15];
extern const char (&_Presentation)[14];
extern const char (&_ShowKey)[6];
extern const char (&_ShowPKey)[7];
extern const char (&_Show)[7];
extern const char (&_CloseKey)[7];
extern const char (&_ClosePKey)[8];
extern const char (&_Close)[8];
extern const char (&_CopyDotKey)[9];
extern const char (&_CopyPKey)[7];
extern const char (&_CopyDot)[13];
extern const char (&_NoAccessRight)[39];
extern const char (&_Error)[6];
extern const char (&_NoFileSelected)[22];
extern const char (&_CopyFileTitle)[19];
extern const char (&_CopySameName)[52];

// Keywords.
extern const char (&kwFILE)[5];
extern const char (&kwNAME)[5];
extern const char (&kwTYPE)[5];
extern const char (&kwRELATIVE)[9];
extern const char (&kwABSOLUTE)[9];
extern const char (&kwPERMANENT)[10];
extern const char (&kwLENGTH)[7];
extern const char (&kwMINUTE)[7];
extern const char (&kwHOUR)[5];
extern const char (&kwDAY)[4];
extern const char (&kwMONTH)[6];
extern const char (&kwYEAR)[5];
extern const char (&kwSTART_AT)[9];
extern const char (&kwHISTORY)[8];
extern const char (&kwACCESS)[7];
extern const char (&kwNAME_TYPE)[10];
extern const char (&kwOLD_CODE)[9];
extern const char (&kwNEW_CODE)[9];
extern const char (&kwLONG_NAME)[10];
extern const char (&kwMASK_EXPRESSION)[16];
extern const char (&kwDELETE)[7];
extern const char (&kwCACHE)[6];
extern const char (&kwEND_FILE)[9];
extern const char (&kwDATE_ITEM)[10];
extern const char (&kwEND_DATE_ITEM)[14];
extern const char (&kwTIME_ITEM)[10];
extern const char (&kwEND_TIME_ITEM)[14];
extern const char (&kwEXPRESSION)[11];
extern const char (&kwDISABLE)[8];
extern const char (&kwODBC)[5];
extern const char (&kwENABLE)[7];
extern const char (&kwDSN)[4];
extern const char (&kwUSER_NAME)[10];
extern const char (&kwPASSWORD)[9];
extern const char (&kwFILE_EXTENSION)[15];
extern const char (&kwEND_ODBC)[9];
extern const char (&kwFILE_NAME)[10];
extern const char (&kwFILE_TYPE)[10];
extern const char (&kwFILE_LENGTH)[12];
extern const char (&kwFILE_START)[11];
extern const char (&kwFILE_HISTORY)[13];
extern const char (&kwFILE_ACCESS)[12];
extern const char (&kwOLD_FILE_NAME)[14];
extern const char (&kwFILE_NAME_TYPE)[15];
extern const char (&kwFILE_MASK_EXPRESSION)[21];
extern const char (&kwFILE_DELETE)[12];
extern const char (&kwCHARACTER)[10];
extern const char (&kwNUMERIC)[8];
extern const char (&kwLOGICAL)[8];
extern const char (&kwDATE)[5];

// Hints.
extern const char (&_hs_File)[30];
extern const char (&_hs_FileName)[49];
extern const char (&_hs_FileType)[55];
extern const char (&_hs_FileLenKind)[87];
extern const char (&_hs_FileStart)[46];
extern const char (&_hs_FileStartMin)[7];
extern const char (&_hs_FileStartHour)[7];
extern const char (&_hs_FileStartDay)[4];
extern const char (&_hs_FileStartMonth)[6];
extern const char (&_hs_FileHistory)[47];
extern const char (&_hs_FileAccess)[47];
extern const char (&_hs_FileNameType)[30];
extern const char (&_hs_FileMaskExpression)[38];
extern const char (&_hs_FileDeleteExpression)[55];
extern const char (&_hs_FileCache)[36];
extern const char (&_hs_DateItem)[32];
extern const char (&_hs_DateItemName)[23];
extern const char (&_hs_DateExpression)[81];
extern const char (&_hs_DateDisabled)[19];
extern const char (&_hs_TimeItem)[30];
extern const char (&_hs_TimeItemName)[21];
extern const char (&_hs_TimeExpression)[80];
extern const char (&_hs_TimeDisabled)[17];
extern const char (&_hs_ODBC)[19];
extern const char (&_hs_ODBC_ENABLE)[14];
extern const char (&_hs_ODBC_DSN)[17];
extern const char (&_hs_ODBC_USER_NAME)[29];
extern const char (&_hs_ODBC_PASSWORD)[6];
extern const char (&_hs_ODBC_FILE_EXTENSION)[16];

}  // namespace qk_odbc_
