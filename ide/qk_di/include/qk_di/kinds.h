// The data inspectors' vocabulary (namespace qk_dicom): the eight kinds of
// data elements and sections with their mapping onto the kind bits of the
// core's identifier tree, the kinds of the navigation tree's items, the
// kind texts and icons, and the fresh identifiers the inspector proposes for new
// sections, elements, modules and drivers.
//
// Strings are passed as a highest index and a buffer of highest index + 1
// characters (CP1250); a result is cut to fit and always terminated.
//
// Threads: the GUI thread (the identifier tree is the compiler's). Errors:
// none; a kind outside the tables gives the neutral answer each operation
// names.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_ild/attributes.h"
#include "views/vgr.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
}

namespace qk_dicom {

using qk::DWORD;

enum TDataElementKind : DWORD {
  dekNone = 0,
  dekAll = 1,
  dekConstant = 2,
  dekVariable = 3,
  dekChannel = 4,
  dekExpression = 5,
  dekScheduled = 6,
  dekArchived = 7,
  dekAlarmed = 8,
  dekArchivedAndAlarmed = 9,
};
inline constexpr DWORD kDataElementKindCount = 10;

enum TTreeItemKind : DWORD {
  tikNone = 0,
  tikSettings = 1,
  tikComment = 2,
  tikDirectories = 3,
  tikModules = 4,
  tikModule = 5,
  tikAddModule = 6,
  tikDrivers = 7,
  tikDriver = 8,
  tikAddDriver = 9,
  tikDataElements = 10,
  tikKindSections = 11,
  tikSection = 12,
  tikNewSection = 13,
  tikAddSection = 14,
  tikSectionDataElements = 15,
  tikScalarDataElements = 16,
  tikArrayDataElements = 17,
  tikBufferDataElements = 18,
  tikElement = 19,
  tikNewElement = 20,
  tikAddDataElement = 21,
  tikProcedures = 22,
  tikProcedure = 23,
  tikNewProcedure = 24,
  tikAddProcedure = 25,
  tikPrograms = 26,
};

// The bits of a kind word that tell the data element kind apart.
inline constexpr DWORD kDEKindWordMask = 0x780F00;
// The section class every enumeration of data sections passes first.
inline constexpr DWORD kDataSectionClass = 0x40000022;

// The kind text ("Konstanta" ...), empty for kinds 0, 1 and unknown kinds.
void GetDataElementKindText(DWORD kind, DWORD high, char* buffer);
// The core's icons of a kind: of a new section, of a new element, of a
// list of elements, and the kind's own; null for kinds other than 2 to 9.
vgr::TIcon GetNewDataSectionIcon(DWORD kind);
vgr::TIcon GetNewDataElementIcon(DWORD kind);
vgr::TIcon GetDataElementsListIcon(DWORD kind);
vgr::TIcon GetDataElementKindIcon(DWORD kind);
// The data element kind of a section's or element's kind word; 0 when the
// word names none.
void GetDEKOfKind(DWORD kindWord, DWORD& kind);
// The kind bits an element of the kind is created with; left unchanged for
// kinds other than 2 to 9.
void GetCreateDEKindOfDEK(DWORD kind, DWORD& kindBits);
// The three masks of the section enumeration (any, none, all) for the
// kind; left unchanged for kinds above 9.
void GetEnumerateDEKindsOfDEK(DWORD kind, DWORD& anyMask, DWORD& noneMask, DWORD& allMask);

// A fresh identifier: the kind's base, "_" and the first number from 1 on
// that the compiler's global identifier tree does not hold.
void GetNewDataElemIdOfDEK(qk_comp::CCompiler* compiler, DWORD kind, DWORD high, char* buffer);
void GetNewIdentifierOfTIK(qk_comp::CCompiler* compiler, DWORD treeItemKind, DWORD high, char* buffer);

// The attribute records of the sheets: the core's enumerator and key
// under this module's names.
using qk_ild::CAttributeEnumerator;
using qk_ild::CreateAttributeKey2;

// Called for every element the inspector creates (buffer: it is created in
// a "Buffer" list); new elements keep the attributes they were made with.
void SetNewDataElementAttributes(qk_expr::CDataElement* element, bool buffer);

}  // namespace qk_dicom
