// The local data frame of an edited instrument: its local constants,
// variables and static variables read anew into a frame of their own, as
// the inspector prepares one instrument's data for its pages (the local
// data page and the cell editors that name local elements).
//
// Ownership: the caller owns the frame it gets (DisposeLocalData ends it).
// Threads: the GUI thread. Errors: an instrument without a compiler, a
// compiler without the read-write source buffer, or local sections that
// cannot be written give no frame (null); faults of the reading are the
// compiler's messages.
#pragma once

namespace qk_expr {
class CStackFrame;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_sdi {

// The instrument's local sections written into the compiler's source
// buffer 7 and read back into a new frame.
qk_expr::CStackFrame* ReadLocalData(qk_vinst::CInstrument* instrument);
// Ends a frame ReadLocalData made (nothing for null); frame := null.
void DisposeLocalData(qk_expr::CStackFrame*& frame);

}  // namespace qk_sdi
