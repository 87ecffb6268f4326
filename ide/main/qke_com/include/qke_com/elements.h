// The small element classes the environment's lists and trees are made of:
// the cut list's elements (an instrument with its top and owning flags),
// the name pairs of renamed copies, the names of the three reserved name
// sets (ordered by character codes), the instrument elements of the visual
// editor's selection and layout lists, the remembered command states, the
// procedure elements of a class, and the tab control the visual editor's
// containers derive from.
//
// Ownership: elements hold instruments they do not own (a cut element
// with Owning set is the exception: the cut list ends its instrument when
// it is cleared). Elements are allocated from the storage service
// (utilkit::StorageNew); a procedure element owns its text. Threads: the
// GUI thread.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_comp/instrument_sections.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"
#include "views/vtab.h"

namespace qk_vinst {
class CInstrument;
}

namespace qke_com {

// Capacities of the names (highest index; the arrays hold one more).
inline constexpr qk::DWORD kPairNameHigh = 79;
inline constexpr qk::DWORD kReservedNameHigh = 63;

// One instrument of the cut list. Top: the instrument a cut or copy
// started from; Owning: the list ends the instrument when it is cleared.
class CCutListElem : public qk_comp::CInstrListElem {
 public:
  qk::BYTE Top = 0;
  qk::BYTE Owning = 0;
  // The copy's settings kept with a top element (WriteCutListText).
  qk::BYTE OwnStep = 0;
  qk::BYTE OwnerBackground = 0;
};

// An old and a new name of a renamed copy.
class CNamePairElem : public vlist::CListElem {
 public:
  char OldName[kPairNameHigh + 1] = {};
  char NewName[kPairNameHigh + 1] = {};
};

// One reserved name; ordered by character codes (case-sensitive).
class CNameElem : public vtree::CAVLTreeElem {
 public:
  char Name[kReservedNameHigh + 1] = {};
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

// One instrument of the visual editor's selection and layout lists.
class CInstrBListElem : public vlist::CBListElem {
 public:
  qk_vinst::CInstrument* Instrument = nullptr;
};

// A remembered command state.
class CCommandStateElem : public vlist::CListElem {
 public:
  qk::DWORD Command = 0;
  qk::BYTE Enabled = 0;
  qk::BYTE Second = 0;
};

// One procedure or event of a class: its display text (owned) and the
// kind the enumerator reported with bit 7 added (kProcedureKindMark).
inline constexpr qk::DWORD kProcedureKindMark = 1u << 7;
class CProcedureListElem : public vlist::CListElem {
 public:
  vdstr::TDStringA* Text = nullptr;
  qk::DWORD Kind = 0;
};

// The tab control of the visual editor's containers: a page change may be
// forced past the base's refusal when this answers TRUE (never here).
class CEditorTab : public vtab::CTab {
 public:
  virtual bool CheckTabChangeForced(std::int32_t from, std::int32_t to);
};

// The reserved name sets: a name is looked up, added once, and every
// element is ended with the set.
bool NameSetHolds(vtree::CAVLTree& set, const char* name);
void NameSetAdd(vtree::CAVLTree& set, const char* name);

}  // namespace qke_com
