// The storability checks of library components (storability.h): the
// procedure verdict with its reasons and the expression dependency check.
#include "drawlib/storability.h"

#include <cstring>

#include "drawlib/library.h"
#include "qk/cp1250.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"

namespace drawlib {

// The order of the entries is the order of the reasons in the verdict. One shared bit is enough to
// match, and a mask of several bits gives its text once: a summary of 0x68 matches 0x8 and 0x60
// and so lists two reasons.
const TStoreReason kStoreReasons[kReasonCount] = {
    {0x2, "přístup ke globální konstantě"_cz},
    {0x8, "přístup ke globální proměnné"_cz},
    {0x10, "přístup k externímu kanálu"_cz},
    {0x60, "přístup ke kanálu"_cz},
    {0x780, "přístup ke globální sekci"_cz},
    {0x101000, "volání cizí procedury"_cz},
    {0x808000, "volání vzdálené procedury"_cz},
    {0x20000, "použit 'send' pro jiný přístroj"_cz},
    {0x80000, "použit externí 'send'"_cz},
};
const char* const kProcedureStorableText = "Procedura smí být uložena."_cz;
const char* const kProcedureNotStorableText = "Nelze uložit proceduru."_cz;
const char* const kReasonHeading = "Důvod: "_cz;

namespace {

constexpr char kLineBreak[] = "\r\n";

// The limit counts the whole text, not the added part.
void AppendText(DWORD high, char* text, const char* more) {
  const std::size_t have = std::strlen(text);
  // Both lengths are unsigned, so for a text longer than the limit the difference below would wrap
  // round to a huge room.
  if (have >= high) return;
  PutText(DWORD(high - have), text + have, more);
}

}  // namespace

// The buffer must already hold a terminated string, since its first character decides whether a
// separator is due.
void AppendReason(DWORD high, char* reasons, const char* reason) {
  if (reasons[0]) AppendText(high, reasons, ", ");
  AppendText(high, reasons, reason);
}

void ProcedureVerdict(DWORD summary, DWORD high, char* text) {
  if (ProcedureStorable(summary)) {
    PutText(high, text, kProcedureStorableText);
    return;
  }
  // The reasons get a buffer of their own so that the separator test sees only them and not the
  // heading.
  char reasons[kVerdictHigh + 1] = "";
  for (const TStoreReason& r : kStoreReasons)
    if (summary & r.Mask) AppendReason(kVerdictHigh, reasons, r.Text);
  PutText(high, text, kProcedureNotStorableText);
  AppendText(high, text, kLineBreak);
  AppendText(high, text, kReasonHeading);
  AppendText(high, text, reasons);
}

DWORD ProcedureSummary(const qk_proc::CProcedureListElem* entry, vi_cnvs::CDraw* instrument) {
  DWORD summary = 0;
  if (entry && entry->Procedure && entry->Procedure->CodeSize() > 0)
    entry->Procedure->GetProcedureInfo(summary, instrument);
  return summary;
}

std::vector<qk_proc::CProcedureListElem*> ListedProcedures(vi_cnvs::CDraw* instrument) {
  std::vector<qk_proc::CProcedureListElem*> listed;
  if (!instrument) return listed;
  for (vlist::CListElem* e = instrument->Procedures.first; e; e = e->next) {
    auto* p = static_cast<qk_proc::CProcedureListElem*>(e);
    if (p->Procedure && p->Procedure->CodeSize() > 0) listed.push_back(p);
  }
  return listed;
}

bool CheckExpressionDependencies(vi_cnvso::CDrawingView* drawing, vi_cnvs::CDraw* instrument) {
  bool ok = true;
  if (drawing) {
    // The drawing's expressions are checked with a stack frame in place. A frame already there is
    // used and left; only one pushed here is popped.
    const bool pushHere = instrument && instrument->FrameDepth == 0;
    if (pushHere) instrument->PushStackFrame(false);
    // The first failure ends the loop without a return, so the pop below is still reached.
    for (vlist::CBListElem* e = drawing->Objects.first; e && ok; e = e->next)
      ok = static_cast<vi_cnvso::CDrawObject*>(e)->CheckExpressions(kStorableExpressionMask);
    if (pushHere) instrument->PopStackFrame();
  }
  // After a failed drawing the instrument is not asked. With both pointers null the answer is
  // true.
  if (instrument) ok = ok && instrument->CheckExpressions(kStorableExpressionMask);
  return ok;
}

}  // namespace drawlib
