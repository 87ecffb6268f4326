// The sql instrument's 79 procedure records (a signature and its
// parameter names; the first 56 are listed, 56 to 78 are earlier forms of
// 23 of them, resolved and run but never listed) and their ids.
//
// Threads: the GUI thread. Errors: none (tables only).
#pragma once

#include "qk/types.h"
#include "vi_query/sql_instrument.h"

namespace vi_query {

enum : DWORD {
  spBrowseDatabase, spOpenDatabase, spCloseDatabase, spExecute, spExecCommand, spExecuteAsync, spExecCommandAsync,
  spGetStream, spOpenRecordsetSql, spOpenRecordset, spOpenRecordsetAsyncSql, spOpenRecordsetAsync, spRequery,
  spCloseRecordset, spCloseRecordsetSave, spMoveFirst, spMovePrev, spMoveNext, spMoveLast, spMoveNumber,
  spGetDataTypeName, spGetDataTypeIndex, spGetDataTypeNameName, spGetDataTypeNameIndex, spGetDataName,
  spGetDataIndex, spGetDataArray, spGetDataArrays, spSetDataName, spSetDataIndex, spSetDataArray, spSetDataArrays,
  spSetParameter, spCreateMDB, spCompactMDB, spCompactMDB2, spRepairMDB, spShowTable, spShowView, spShowRecordset,
  spSelectRow, spSelectCellNumber, spSelectCellName, spSelectColumnNumber, spSelectColumnName,
  spGetDatabaseProperty, spGetColumnProperty, spGetSheetProperty, spSetColumnPropertyNumber,
  spSetColumnPropertyName, spSetSheetProperty, spSetColor, spLoadSheetSettings, spSaveSheetSettings, spPrint,
  spSetDebug,
  kListedProcedures,
  // The earlier forms.
  spBrowseDatabaseOk = kListedProcedures, spOpenDatabaseOk, spExecuteOk, spExecCommandOk, spOpenRecordsetSqlOk,
  spOpenRecordsetOk, spRequeryOk, spMoveFirstOk, spMovePrevOk, spMoveNextOk, spMoveLastOk, spMoveNumberOk,
  spReadDataName, spReadDataIndex, spWriteDataName, spWriteDataIndex, spCreateMDBOk, spShowQuery,
  spGetDatabasePropertyOk, spGetColumnPropertyOk, spGetSheetPropertyOk, spLoadSheetSettingsOk,
  spSaveSheetSettingsOk,
  kProcedureCount,
};
static_assert(kListedProcedures == 56 && kProcedureCount == 79);

extern const TSqlProcedureRecord kProcedureRecords[kProcedureCount];

// The listed procedure an earlier form runs as (itself for a listed one).
DWORD ListedForm(DWORD id);

}  // namespace vi_query
