// What may travel with a drawing into a component library: whether a
// procedure of a draw instrument may be stored (and, when not, the
// reasons, in a fixed order), and whether the expressions of a drawing and
// of its instrument use only the instrument's own local items. Both rest
// on the core's access summaries (qk_proc::CProcedure::GetProcedureInfo
// and the expression information of the draw instrument's checks).
//
// Ownership: nothing is kept; the lists handed out point into the
// instrument's own procedure list. Threads: the GUI thread. Errors: none;
// a procedure without compiled code counts as not listed.
#pragma once

#include <vector>

#include "qk/types.h"

namespace qk_proc {
class CProcedureListElem;
}
namespace vi_cnvs {
class CDraw;
}
namespace vi_cnvso {
class CDrawingView;
}

namespace drawlib {

using qk::DWORD;

// A procedure whose summary meets this mask may not be stored.
inline constexpr DWORD kUnstorableProcedureMask = 0x9A97FA;
// The summary bits an expression of a stored drawing may have: local
// constants and variables, calls of the instrument's own procedures.
inline constexpr DWORD kStorableExpressionMask = 0x6005;
// Highest index of the verdict text.
inline constexpr DWORD kVerdictHigh = 255;
inline constexpr DWORD kReasonCount = 9;

struct TStoreReason {
  DWORD Mask;
  const char* Text;  // CP1250
};
// The reasons, in the order they are listed.
extern const TStoreReason kStoreReasons[kReasonCount];
extern const char* const kProcedureStorableText;
extern const char* const kProcedureNotStorableText;
extern const char* const kReasonHeading;

inline bool ProcedureStorable(DWORD summary) { return (summary & kUnstorableProcedureMask) == 0; }
// Appends ", " (when reasons is not empty) and the reason; reasons holds
// high characters and is cut there.
void AppendReason(DWORD high, char* reasons, const char* reason);
// The verdict on a summary: "Procedura smí být uložena." or the refusal,
// a line break, "Důvod: " and the reasons joined; cut at high characters.
void ProcedureVerdict(DWORD summary, DWORD high, char* text);
// The summary of an entry's compiled code with the instrument (0 without).
DWORD ProcedureSummary(const qk_proc::CProcedureListElem* entry, vi_cnvs::CDraw* instrument);
// The instrument's procedures that have compiled code, in its order.
std::vector<qk_proc::CProcedureListElem*> ListedProcedures(vi_cnvs::CDraw* instrument);
// The expressions of the drawing's objects (with the instrument's frame
// pushed when it is not) and the instrument's own objects, expression and
// colour entries use only kStorableExpressionMask.
bool CheckExpressionDependencies(vi_cnvso::CDrawingView* drawing, vi_cnvs::CDraw* instrument);

}  // namespace drawlib
