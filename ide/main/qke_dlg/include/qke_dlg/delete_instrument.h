// The confirmation asked before an instrument is deleted (namespace
// qke_dlg): a small modal dialog with the instrument's name and four
// buttons. The caller walks the instruments to delete and goes by the
// answer: delete this one, keep it and ask about the next, delete it and
// all the rest without asking, or stop.
//
// Ownership: AskDeleteInstrument makes and ends its window. Threads: the
// GUI thread. Errors: none; the frame's close is an answer (cancel).
#pragma once

#include <cstdint>
#include <string>

#include "views/vcont.h"
#include "views/vwin.h"

namespace qke_dlg {

// Answers.
enum : std::uint32_t { daCancel = 5, daYes = 6, daNext = 9, daYesForAll = 10 };
// The joined name and "?" hold at most this many characters (highest
// index), so the end of an overlong name and the "?" are cut off.
inline constexpr std::uint32_t kDeleteTextHigh = 79;

class CDeleteInstrumentDialog : public vwin::CWindow {
 public:
  // The window in design units (455 x 106), not yet shown.
  CDeleteInstrumentDialog(const char* name, bool nextAllowed, bool yesForAllAllowed);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs the framework's Exec until it gives one of the answers.
  std::uint32_t Exec() override;

  vcont::CIconView Icon;
  vcont::CStaticText Question;
  vcont::CStaticText Name;
  vcont::CShadedLine Line;
  vcont::CButton Yes, Next, YesForAll, Cancel;
  std::string Text;  // the name and "?", bounded
};

// Asks about one instrument (name of nameHigh + 1 characters at most),
// centred on the owner; one of the answers above.
std::uint32_t AskDeleteInstrument(view::CNodeView* owner, std::uint32_t nameHigh, const char* name, bool nextAllowed,
                                  bool yesForAllAllowed);

}  // namespace qke_dlg
