// The procedures of data sections as the data inspector edits them
// (namespace qk_diprc): creating a procedure from its header, removing
// one, replacing one by a newly compiled text at the old one's place, the
// texts of a procedure's signature and tree item, and the enumerator that
// collects the signatures of one procedure kind into rows of a list.
//
// All procedures of an application lie in one list, the compiler's
// scheduler's Procedures; the procedures of one section are the run of that
// list from the section's FirstProcedure to its LastProcedure (both null
// when it has none). Every operation here keeps that invariant and tells the
// scheduler to renumber its procedures after it moved any.
//
// Ownership: the procedures belong to the scheduler; RemoveProcedure and a
// successful ReplaceProcedure release the procedure they take out. The rows
// of a CSignatureEnumerator's list are allocated from the storage service
// and owned by the list's owner (DisposeList). Threads: the GUI thread.
// Errors: CreateProcedure and ReplaceProcedure answer false with the
// scheduler's or the compiler's message in the caller's buffer.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_desc/procedures.h"
#include "utilkit/list.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElementSection;
}
namespace qk_proc {
class CProcedureListElem;
}

namespace qk_diprc {

using qk::DWORD;

// The longest header CreateProcedure takes and the longest signature text
// of a row (highest indexes).
inline constexpr DWORD kProcedureTextHigh = 1023;
// Procedure kinds of the describing interface.
inline constexpr DWORD kEventProcedure = 1;
inline constexpr DWORD kUserProcedure = 2;

// Creates a procedure of the section from a header that begins with the
// procedure's name ("Reset(): boolean"): the header, ";" unless it ends
// with one, "begin", a return line by the result type (numeric "return 0",
// boolean "return false", string "return ''", none otherwise) and
// "end_procedure;", compiled by the scheduler into the section (appended to
// the section's run). True only when reading succeeded without compile
// errors; it undoes nothing itself on failure.
bool CreateProcedure(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section, DWORD headerLength,
                     const char* header, DWORD resultType, DWORD high, char* message);
// The text CreateProcedure compiles (CR LF between lines).
void CreateProcedureText(DWORD headerLength, const char* header, DWORD resultType, DWORD high, char* text);
// Moves a procedure of the section's run before another procedure of that
// run (nothing when either is null, they are the same, or before is not in
// the list). The section's first becomes the procedure when before was
// the first; its last stays as it was, unless the procedure moved was the
// last, which makes the one before it in the list the last: the run stays
// one stretch of the list holding the same procedures.
void MoveProcedureBefore(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section,
                         qk_proc::CProcedureListElem* procedure, qk_proc::CProcedureListElem* before);
// Takes the procedure out of the section and the scheduler's list, releases
// it and sets the variable to null; nothing when it is null.
void RemoveProcedure(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section,
                     qk_proc::CProcedureListElem*& procedure);

// What ReplaceProcedure did.
enum TReplaceResult : DWORD {
  rrReplaced = 0,  // procedure is the new one, at the old one's place
  rrEmpty = 1,     // the text holds nothing but blanks and comments
  rrFailed = 2,    // nothing changed; the message says why
};
// Compiles a procedure's whole text ("procedure Name...end_procedure;")
// into the section and puts the new procedure where the old one (may be
// null: an event procedure being defined) stood; without an old one just
// after the section's former last. The old procedure is released on
// success and stays unchanged in place on failure. errors is set to the
// compile errors counted for the text (not 0 also means failure).
TReplaceResult ReplaceProcedure(qk_comp::CCompiler* compiler, qk_expr::CDataElementSection* section,
                                qk_proc::CProcedureListElem*& procedure, DWORD length, const char* text,
                                DWORD high, char* message, DWORD& errors);

// The name up to its first "#" followed by the parameters and result type
// ("Spare.Reset(): boolean;"), cut at high.
void GetProcedureSignature(qk_proc::CProcedureListElem* procedure, DWORD high, char* buffer);
// The signature without everything up to its first "." and without one
// final ";": the text of the procedure's tree item.
void GetProcedureDisplayName(qk_proc::CProcedureListElem* procedure, DWORD high, char* buffer);
// A signature as rows show it: without the section prefix and final ";".
void ShortSignature(DWORD length, const char* signature, DWORD high, char* buffer);

// One row of a procedures list.
class CSignatureListElem : public vlist::CListElem {
 public:
  bool defined = false;
  char text[kProcedureTextHigh + 1] = {};
};

// Collects the signatures of one procedure kind into a list, in the order
// the section reports them.
class CSignatureEnumerator : public qk_desc::CProcedureEnumerator {
 public:
  qk_desc::TDescribeProcedureKind wantedKind = qk_desc::TDescribeProcedureKind(kEventProcedure);
  vlist::CList* list = nullptr;  // not owned

  void Init(vlist::CList* rows, bool user);
  void EnumeratedSignature(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                           const vdstr::TDStringA* description, void* procedure) override;
};

}  // namespace qk_diprc
