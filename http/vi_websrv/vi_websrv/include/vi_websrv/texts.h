// The words and texts of the httpd instrument: the keys and list words of
// its section, the messages of the section reader, the inspector's help
// texts and the events (CP1250 records, texts.cpp), each handed out as a
// record reference (text and highest index); and the table of the lists
// in their order.
//
// Threads: any (read-only). Errors: none.
#pragma once

#include "qk_err/record.h"

namespace vi_websrv {

using qk_err::TRecordRef;

// Keys of the section and of its items, and the options of an instruments item (";"-separated, in bit order).
extern const TRecordRef kwROOT_DIR;
extern const TRecordRef kwINDEX_FILE;
extern const TRecordRef kwCONNECTIONS;
extern const TRecordRef kwIP_PORT;
extern const TRecordRef kwIP_ADDRESS;
extern const TRecordRef kwCACHE_TIME;
extern const TRecordRef kwITEM;
extern const TRecordRef kwEND_ITEM;
extern const TRecordRef kwID;
extern const TRecordRef kwEXPRESSION;
extern const TRecordRef kwMASK;
extern const TRecordRef kwSTRINGS;
extern const TRecordRef kwCALL;
extern const TRecordRef kwPATH;
extern const TRecordRef kwINSTRUMENT;
extern const TRecordRef kwOPTIONS;
extern const TRecordRef kwRECEIVERS;
extern const TRecordRef kwOUTPUT;
extern const TRecordRef kwACCESS;
extern const TRecordRef kOptionNames;

// The words of the lists and their messages.
extern const TRecordRef kwEXPRESSIONS;
extern const TRecordRef kwEND_EXPRESSIONS;
extern const TRecordRef kwCALLS;
extern const TRecordRef kwEND_CALLS;
extern const TRecordRef kwPAGES;
extern const TRecordRef kwEND_PAGES;
extern const TRecordRef kwINSTRUMENTS;
extern const TRecordRef kwEND_INSTRUMENTS;
extern const TRecordRef kwRECEIVERS_LIST;
extern const TRecordRef kwEND_RECEIVERS;
extern const TRecordRef kwFORMS;
extern const TRecordRef kwEND_FORMS;
extern const TRecordRef kwFORM_RECEIVERS;
extern const TRecordRef kwEND_FORM_RECEIVERS;
extern const TRecordRef kwFORM_CALLS;
extern const TRecordRef kwEND_FORM_CALLS;
extern const TRecordRef kwFILES;
extern const TRecordRef kwEND_FILES;
extern const TRecordRef kwFOLDERS;
extern const TRecordRef kwEND_FOLDERS;
extern const TRecordRef msExpectedExpressions;
extern const TRecordRef msExpectedCalls;
extern const TRecordRef msExpectedPages;
extern const TRecordRef msExpectedInstruments;
extern const TRecordRef msExpectedReceivers;
extern const TRecordRef msExpectedForms;
extern const TRecordRef msExpectedFormReceivers;
extern const TRecordRef msExpectedFormCalls;
extern const TRecordRef msExpectedFiles;
extern const TRecordRef msExpectedFolders;

// Messages of the section reader.
extern const TRecordRef msConnectionsRange;
extern const TRecordRef msPortRange;
extern const TRecordRef msExpectedEndItem;
extern const TRecordRef msMissingId;
extern const TRecordRef msMissingPath;
extern const TRecordRef msMissingCall;
extern const TRecordRef msMissingExpression;
extern const TRecordRef msMissingReceivers;
extern const TRecordRef msMissingOutput;
extern const TRecordRef msMissingInstrument;
extern const TRecordRef msTwoStrings;
extern const TRecordRef msExpectedCommaSemicolon;
extern const TRecordRef msExpectedCommaBrace;
extern const TRecordRef msEmptyString;
extern const TRecordRef msDuplicateId;
extern const TRecordRef msDuplicateFile;
extern const TRecordRef msExpectedCall;
extern const TRecordRef msIndexIsPage;
extern const TRecordRef msAccessWithoutLogin;
extern const TRecordRef msNoRootDir;
extern const TRecordRef msPathsDiffer;
extern const TRecordRef msIndexNotInRed;
extern const TRecordRef msDefaultIndexNotInRoot;
extern const TRecordRef msDefaultIndexNotInRed;
extern const TRecordRef msCaptureColors;
extern const TRecordRef msCapturePlanes;

// Help texts of the inspector.
extern const TRecordRef htROOT_DIR;
extern const TRecordRef htINDEX_FILE;
extern const TRecordRef htCONNECTIONS;
extern const TRecordRef htIP_PORT;
extern const TRecordRef htIP_ADDRESS;
extern const TRecordRef htCACHE_TIME;
extern const TRecordRef htEXPRESSIONS;
extern const TRecordRef htCALLS;
extern const TRecordRef htPAGES;
extern const TRecordRef htINSTRUMENTS;
extern const TRecordRef htRECEIVERS;
extern const TRecordRef htFORMS;
extern const TRecordRef htFORM_RECEIVERS;
extern const TRecordRef htFORM_CALLS;
extern const TRecordRef htFILES;
extern const TRecordRef htFOLDERS;
extern const TRecordRef htID_PAGE;
extern const TRecordRef htID_FORM;
extern const TRecordRef htEXPRESSION;
extern const TRecordRef htMASK;
extern const TRecordRef htSTRINGS;
extern const TRecordRef htCALL_CALLS;
extern const TRecordRef htPATH_PAGES;
extern const TRecordRef htCALL_PAGES;
extern const TRecordRef htPATH_INSTRUMENTS;
extern const TRecordRef htINSTRUMENT;
extern const TRecordRef htOPTIONS;
extern const TRecordRef htRECEIVERS_PAGE;
extern const TRecordRef htRECEIVERS_FORM;
extern const TRecordRef htOUTPUT;
extern const TRecordRef htCALL_FORM_CALLS;
extern const TRecordRef htPATH;
extern const TRecordRef htCACHE_TIME_FILES;
extern const TRecordRef htACCESS;

// The events: signatures and the parameter names the inspector shows.
extern const TRecordRef kOnFormData;
extern const TRecordRef kOnPostFile;
extern const TRecordRef kOnFormDataParams;
extern const TRecordRef kOnPostFileParams;

// The lists in their order.
enum TList : unsigned {
  lsExpressions = 0,
  lsCalls,
  lsPages,
  lsInstruments,
  lsReceivers,
  lsForms,
  lsFormReceivers,
  lsFormCalls,
  lsFiles,
  lsFolders,
  kListCount
};
struct TListWords {
  const TRecordRef* Word;
  const TRecordRef* EndWord;
  const TRecordRef* Expected;  // "Očekáváno item end_..."
  const TRecordRef* Help;
  bool ShortForm;
};
extern const TListWords kLists[kListCount];

}  // namespace vi_websrv
