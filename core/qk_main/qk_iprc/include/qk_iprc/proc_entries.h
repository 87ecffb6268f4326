// The procedure entries of the inspector's procedures page and of the data
// inspectors' procedure editors: one entry a procedure that an instrument
// (or a data section) describes or that its source defines, the procedure
// enumerator that fills a list of entries from an instrument's procedure
// description, and the pane that explains a kind of procedure.
//
// Ownership: an entry owns its text (a storage block, freed by FreeText
// and Done); the list of entries belongs to the caller, who ends and
// frees its entries. The enumerator borrows the instrument and the list
// for one DescribeProcedures call. Threads: the GUI thread. Errors: texts
// longer than their fields are cut at the field's capacity; nothing is
// reported.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_desc/procedures.h"
#include "qk_sdi/source_marks.h"
#include "utilkit/list.h"
#include "views/vview.h"

namespace qk_proc {
class CProcedureListElem;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_iprc {

using qk::DWORD;
using qk::INT;

// Flags of an entry.
inline constexpr DWORD pfDefined = 1u << 0;   // the entry holds source text
inline constexpr DWORD pfModified = 1u << 1;  // the text was changed in the editor
inline constexpr DWORD pfEnabled = 1u << 2;   // reported as enabled by the instrument
// Capacities of the entry's texts (highest indices).
inline constexpr DWORD kEntryNameHigh = 127;
inline constexpr DWORD kEntryHeaderHigh = 1023;
// No tree item yet.
inline constexpr INT kNoTreeId = -1;

class CEditorProcListElem final : public vlist::CBListElem {
 public:
  CEditorProcListElem() = default;
  ~CEditorProcListElem();
  CEditorProcListElem(const CEditorProcListElem&) = delete;
  CEditorProcListElem& operator=(const CEditorProcListElem&) = delete;

  // From a procedure description, with the source procedure that
  // implements it when there is one (see the source).
  void Init(bool enabled, qk_desc::TDescribeProcedureKind kind, DWORD nameHigh, const char* name,
            DWORD headerHigh, const char* header, qk_proc::CProcedureListElem* procedure);
  // The text of an empty procedure of the header and result type; defined,
  // not modified.
  void CreateEmptyProcedure();
  void FreeText();
  void Done() { FreeText(); }

  qk_desc::TDescribeProcedureKind Kind = qk_desc::pekNone;
  INT TreeId = kNoTreeId;
  char Name[kEntryNameHigh + 1] = {};
  char Header[kEntryHeaderHigh + 1] = {};
  DWORD ResultType = 0;
  DWORD Flags = 0;
  char* Text = nullptr;
  DWORD TextLength = 0;
  // Where the inspector's source writer wrote the text.
  qk_sdi::CMark Mark;
};

class CEditorProcEnum : public qk_desc::CProcedureEnumerator {
 public:
  void Init(qk_vinst::CInstrument* instrument, vlist::CBList* list) {
    PInstrument = instrument;
    PList = list;
  }
  // One entry a reported procedure, unless its source procedure was read
  // as hidden data. procedure: the compiled procedure (qk_proc::CProcedure)
  // the instrument reports, or null.
  void EnumeratedSignature(bool enabled, DWORD kinds, DWORD sigHigh, const char* signature,
                           const vdstr::TDStringA* description, void* procedure) override;

  qk_vinst::CInstrument* PInstrument = nullptr;
  vlist::CBList* PList = nullptr;
};

class CProcedureInfoPane : public view::CNodeView {
 public:
  CProcedureInfoPane();
  void Init(const vcore::TRect& rect, qk_desc::TDescribeProcedureKind kind);
  virtual void SetProcKind(qk_desc::TDescribeProcedureKind kind);
  void PaintView() override;

  qk_desc::TDescribeProcedureKind Kind = qk_desc::pekNone;
};

// The entries of a list in order.
CEditorProcListElem* FirstEntry(const vlist::CBList* list);
CEditorProcListElem* NextEntry(const CEditorProcListElem* entry);
// Ends and frees every entry of a list (the list stays).
void DisposeEntries(vlist::CBList& list);

}  // namespace qk_iprc
