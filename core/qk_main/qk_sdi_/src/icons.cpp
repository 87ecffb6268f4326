// The inspector's icons: the records, their table and loading (qk_sdi_/sdi_.h).
#include "qk_sdi_/sdi_.h"

#include "w32/resource.h"

namespace qk_sdi_ {

// These records have static storage, so their addresses stay fixed and the table below can hold
// them. A new icon needs three things: its extern in the header, its definition here and a row in
// kPairs. Without the row it links but is never loaded or freed, because both loops go by the
// table alone.
vgr::TIcon PiconProperties, GiconProperties, PiconLocalData, GiconLocalData, PiconProcedures, GiconProcedures,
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

namespace {

// Row n must carry 2000 + n: row 36, for example, is PiconAttributes with 2036. Append new pairs
// at the end, since a row put in the middle shifts the place of those after it. PiconProperties
// stands in the first row, so the record that serves as the loaded flag is the first one filled.
const TIconPair kPairs[] = {
    {2000, &PiconProperties, &GiconProperties},
    {2001, &PiconLocalData, &GiconLocalData},
    {2002, &PiconProcedures, &GiconProcedures},
    {2003, &PiconColors, &GiconColors},
    {2004, &PiconSource, &GiconSource},
    {2005, &PiconMultiMode, &GiconMultiMode},
    {2006, &PiconSort, &GiconSort},
    {2007, &PiconDocRef, &GiconDocRef},
    {2008, &PiconDocQCL, &GiconDocQCL},
    {2009, &PiconAppendProcedure, &GiconAppendProcedure},
    {2010, &PiconDeleteProcedure, &GiconDeleteProcedure},
    {2011, &PiconAppendLine, &GiconAppendLine},
    {2012, &PiconInsertLine, &GiconInsertLine},
    {2013, &PiconDeleteLine, &GiconDeleteLine},
    {2014, &PiconFirstElem, &GiconFirstElem},
    {2015, &PiconPrevElem, &GiconPrevElem},
    {2016, &PiconNextElem, &GiconNextElem},
    {2017, &PiconLastElem, &GiconLastElem},
    {2018, &PiconAppendElem, &GiconAppendElem},
    {2019, &PiconInsertElem, &GiconInsertElem},
    {2020, &PiconDeleteElem, &GiconDeleteElem},
    {2021, &PiconDeleteList, &GiconDeleteList},
    {2022, &PiconNumPad, &GiconNumPad},
    {2023, &PiconConstGlobal, &GiconConstGlobal},
    {2024, &PiconConstLocal, &GiconConstLocal},
    {2025, &PiconConstSystem, &GiconConstSystem},
    {2026, &PiconVarLocal, &GiconVarLocal},
    {2027, &PiconVarSystem, &GiconVarSystem},
    {2028, &PiconArrayLocal, &GiconArrayLocal},
    {2029, &PiconFceBits, &GiconFceBits},
    {2030, &PiconFceConversion, &GiconFceConversion},
    {2031, &PiconFceMathematic, &GiconFceMathematic},
    {2032, &PiconFceText, &GiconFceText},
    {2033, &PiconOpArithmetic, &GiconOpArithmetic},
    {2034, &PiconOpLogical, &GiconOpLogical},
    {2035, &PiconOpRelational, &GiconOpRelational},
    {2036, &PiconAttributes, &GiconAttributes},
    {2037, &PiconPopUpPane, &GiconPopUpPane},
    {2038, &PiconThreeDots, &GiconThreeDots},
    {2039, &PiconSelectInstrument, &GiconSelectInstrument},
    {2040, &PiconSelectDSN, &GiconSelectDSN},
    {2041, &PiconExpressionEditor, &GiconExpressionEditor},
    {2042, &PiconCheckExpression, &GiconCheckExpression},
    {2043, &PiconDeleteExpression, &GiconDeleteExpression},
    {2044, &PiconSpeaker, &GiconSpeaker},
    {2045, &PiconSpeakerStop, &GiconSpeakerStop},
    {2046, &PiconBulletRed, &GiconBulletRed},
    {2047, &PiconBulletGreen, &GiconBulletGreen},
    {2048, &PiconCheckBoxOn, &GiconCheckBoxOn},
    {2049, &PiconCheckBoxOff, &GiconCheckBoxOff},
    {2050, &PiconCloseDir, &GiconCloseDir},
    {2051, &PiconOpenDir, &GiconOpenDir},
    {2052, &PiconWarning, &GiconWarning},
    {2053, &PiconError, &GiconError},
    {2054, &PiconPrevError, &GiconPrevError},
    {2055, &PiconNextError, &GiconNextError},
    {2056, &PiconStamp, &GiconStamp},
    {2057, &PiconSmallBlackX, &GiconSmallBlackX},
    {2058, &PiconTransparent, &GiconTransparent},
    {2059, &PiconAddToExpression, &GiconAddToExpression},
    {2060, &PiconDefault, &GiconDefault},
    {2061, &PiconPopUpOK, &GiconPopUpOK},
    {2062, &PiconPopUpCancel, &GiconPopUpCancel},
    {2063, &PiconExpressionButton, &GiconExpressionButton},
    {2064, &PiconIncompleteData, &GiconIncompleteData},
    {2065, &PiconFceHelp, &GiconFceHelp},
};

// Does two jobs: its value counts the calls of Init_, and its address tells CoreModule which
// module this code was linked into. Only the address matters there, so the count may have any
// value. Moved to another library, the variable would send the icon lookup to that library's
// resources.
int gInitCalls = 0;

// The core library itself.
void* CoreModule() { return w32::ModuleOfAddress(&gInitCalls); }

}  // namespace

const TIconPair* IconPairs(std::uint32_t& count) {
  // The division gives 66 and follows the table when rows are added. It works only on the array
  // itself; on a pointer to the rows sizeof would measure the pointer.
  count = static_cast<std::uint32_t>(sizeof kPairs / sizeof kPairs[0]);
  return kPairs;
}

void InitIcons() {
  // A second load would overwrite the 132 records while the icons they held were still allocated.
  if (PiconProperties != nullptr) return;
  // Looked up once for the whole loop, as each row comes from the same module.
  void* module = CoreModule();
  // Passes the pointers as they stand, so the call can fill the named globals.
  for (const TIconPair& p : kPairs) vgr::InitResIconsNum(module, p.Resource, p.Normal, p.Grey);
}

void DoneIcons() {
  // The flag is tested once, before the loop. Freeing the first row, which holds PiconProperties,
  // therefore does not keep the other 65 rows from being freed.
  if (PiconProperties == nullptr) return;
  for (const TIconPair& p : kPairs) vgr::DoneIcons(*p.Normal, *p.Grey);
}

void Init_() {
  // The first call sees 0, leaves 1 and goes on; the second sees 1, leaves 2 and returns. The
  // count rises before any work is done, so a call that came back here during vgr::Init_ would
  // return at once. Nothing lowers it again, not even DoneIcons.
  if (gInitCalls++ != 0) return;
  // The vgr:: matters: a plain Init_() would call this function again, find the count at 1 and
  // return, leaving the graphics not set up.
  vgr::Init_();
  // Resets only the flag, not the other 131 records. Init_ therefore has to run before InitIcons;
  // in the reverse order the loaded icons would count as not loaded, DoneIcons would skip them and
  // the next InitIcons would load them again.
  PiconProperties = nullptr;
}

}  // namespace qk_sdi_
