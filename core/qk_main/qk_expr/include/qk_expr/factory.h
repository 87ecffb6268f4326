// The classes of data elements and sections that the expression engine
// creates by kind. The modules that own the classes (data elements,
// history database) enter a creator for each class they provide; a kind
// whose class has no creator is refused like an unknown kind.
//
// Threads: creators are entered at module initialisation, before any
// engine creates elements; lookups take no lock. Errors: none (a missing
// creator gives null).
#pragma once

#include "qk/types.h"

namespace qk_expr {

using qk::DWORD;

class CDataElement;
class CIdSection;
class CExpressionEngine;

// The classes chosen by kind.
enum TDataClass : DWORD {
  dcConstant,
  dcVariable,
  dcSystemVariable,
  dcChannel,
  dcDataModeChannel,
  dcExpression,
  dcScheduledExpression,
  dcArchivedExpression,
  dcAlarmedExpression,
  kDataClassCount
};
enum TSectionClass : DWORD {
  scDataElementSection,
  scScheduledSection,
  scArchiverDatabaseSection,
  scAlarmDatabaseSection,
  kSectionClassCount
};

// A new element (or section) of the class, owned by the caller; the
// creator runs the class's constructor only and allocates with
// utilkit::StorageNew, as the trees release their elements. The base
// section class needs no creator.
using TElementCreator = CDataElement* (*)();
using TSectionCreator = CIdSection* (*)();

// Enters (or, with null, removes) the creator of a class; the previous one
// is returned.
TElementCreator SetElementCreator(TDataClass cls, TElementCreator creator);
TSectionCreator SetSectionCreator(TSectionClass cls, TSectionCreator creator);
CDataElement* NewElementOfClass(TDataClass cls);
CIdSection* NewSectionOfClass(TSectionClass cls);

// The element class of a kind word (kind AND 0x780F00; dataMode: the
// engine's data-mode bit); false for a kind without a class.
bool ElementClassOfKind(DWORD kind, bool dataMode, TDataClass& cls);
TSectionClass SectionClassOfKind(DWORD kind);

}  // namespace qk_expr
