// The object enumeration procedures of the `system` instrument (Items and
// Item) and the two enumerators through which they count and pick classes
// and procedures.
//
// Threads: RegisterItemProcedures runs once from the module's initialiser;
// the bodies run on the GUI thread inside CSystem::Invoke. Errors: the
// outcome is a code delivered as the result (below).
#pragma once

#include "qk/types.h"
#include "qk_desc/procedures.h"
#include "qk_serv/instrument_manager.h"

namespace qk_sys {

// Outcome codes of Items and Item.
inline constexpr qk::DWORD kItemDone = 0;
inline constexpr qk::DWORD kItemNoSuchNumber = 1;        // Item: no object with that number
inline constexpr qk::DWORD kItemTypesDoNotFit = 2;       // the object type does not fit the parent type
inline constexpr qk::DWORD kItemNoSuchParentType = 3;    // the parent type is none of the four
inline constexpr qk::DWORD kItemNotFound = 4;            // unknown object type, class or instrument
inline constexpr qk::DWORD kItemSeveralInstruments = 5;  // several instruments have that name

// A target that counts every object and captures none.
inline constexpr qk::DWORD kItemCountAll = 0xFFFFFFFF;
inline constexpr qk::DWORD kItemNameHigh = 63;
inline constexpr qk::DWORD kItemTextHigh = 511;

// Counts the classes reported while the count is below the target and
// captures the name of the target-th (1 the first; 0 captures nothing).
class CItemClassEnumerator : public qk_serv::IClassEnumerator {
 public:
  qk::DWORD Target = kItemCountAll;
  qk::DWORD Count = 0;
  bool NotFound = true;
  char Name[kItemNameHigh + 1] = {};
  void Class(qk::DWORD handle, qk::DWORD nameHigh, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon,
             qk::DWORD classFlags, qk::DWORD descriptionHigh, const char* description, qk::DWORD groupHigh,
             const char* group, vgr::TIcon groupSmallIcon, vgr::TIcon groupIcon) override;
};

// The same for procedures: captures the parameter names (Parameters), else
// the description (WithDescription), else the signature.
class CItemProcedureEnumerator : public qk_desc::CProcedureEnumerator {
 public:
  qk::DWORD Target = kItemCountAll;
  qk::DWORD Count = 0;
  bool NotFound = true;
  char Text[kItemTextHigh + 1] = {};
  bool WithDescription = false;
  bool Parameters = false;
  void EnumeratedSignature2(bool implemented, qk::DWORD kinds, qk::DWORD sigHigh, const char* signature,
                            qk::DWORD namesHigh, const char* names, const vdstr::TDStringA* description,
                            void* procedure) override;
};

void RegisterItemProcedures();

}  // namespace qk_sys
