// The navigation keys of the chart views turned into chart commands, and
// the handing of a command to its receiver.
#include "vchart/commands.h"

#include "views/vcore.h"
#include "views/vview.h"

namespace vchart {

namespace {

enum class Dir { None, Back, On, Home, End };

// Home and End return before the reversal, so a reversed time axis swaps only the two step
// directions.
Dir Direction(std::uint32_t key, bool reversed) {
  Dir d = Dir::None;
  switch (key) {
    case vcore::VK_LEFT:
    case vcore::VK_UP: d = Dir::Back; break;
    case vcore::VK_RIGHT:
    case vcore::VK_DOWN: d = Dir::On; break;
    case vcore::VK_HOME: return Dir::Home;
    case vcore::VK_END: return Dir::End;
    default: return Dir::None;
  }
  // Any other key has already returned, so d is Back or On here; None would otherwise turn into
  // Back.
  if (reversed) d = d == Dir::Back ? Dir::On : Dir::Back;
  return d;
}

// Rewrites the event in place. Info and Data keep what the key event carried.
void Become(vcore::TEvent* event, DWORD code) {
  event->Kind = vcore::evBroadcast;
  event->Code = code;
}

bool FrameworkCommand(vcore::TEvent* event) {
  if (event->Code == kKeyAltB) {
    Become(event, kCmdFrameworkBack);
    return true;
  }
  if (event->Code == kKeyAltC) {
    Become(event, kCmdFrameworkOn);
    return true;
  }
  return false;
}

}  // namespace

// In browse mode Shift or Extend wins over Ctrl: Shift+Ctrl+Left pages back, or on if reversed.
// Home and End are translated only without modifiers. Outside browse mode only the two framework
// keys are handled. A key with no meaning here leaves the event as it was.
void TranslateNavigationKey(bool browse, bool reversed, vcore::TEvent* event) {
  if (event == nullptr) return;
  const std::uint32_t kind = event->Kind;
  const bool command = (kind & vcore::evAnyCommand) != 0;
  if (!browse) {
    if (command) FrameworkCommand(event);
    return;
  }
  const std::uint32_t code = event->Code;
  const bool page = (code & (vcore::kcShift | vcore::kcExtend)) != 0;
  const bool jump = (code & vcore::kcCtrl) != 0;
  const Dir d = Direction(vcore::KeyVirtual(code), reversed);
  if (kind == vcore::evKeyDown) {
    if (page) {
      if (d == Dir::Back) Become(event, kCmdPageBack);
      else if (d == Dir::On) Become(event, kCmdPageOn);
    } else if (jump) {
      if (d == Dir::Back) Become(event, kCmdJumpBack);
      else if (d == Dir::On) Become(event, kCmdJumpOn);
    } else {
      switch (d) {
        case Dir::Back: Become(event, kCmdStepBack); break;
        case Dir::On: Become(event, kCmdStepOn); break;
        case Dir::Home: Become(event, kCmdToBeginning); break;
        case Dir::End: Become(event, kCmdToEnd); break;
        case Dir::None: break;
      }
    }
  } else if (command) {
    FrameworkCommand(event);
  } else if (kind == vcore::evKeyRepeat) {
    // Held keys know steps and pages only; with Ctrl held down they step.
    if (d == Dir::Back) Become(event, page ? kCmdPageBackHeld : kCmdStepBackHeld);
    else if (d == Dir::On) Become(event, page ? kCmdPageOnHeld : kCmdStepOnHeld);
  }
}

// The event lives on this call's stack, so a receiver must not keep its address after ReceiveEvent
// returns. A null receiver drops the command.
void SendChartCommand(view::CEventHandler* receiver, DWORD kind, DWORD code, void* sender, DWORD info) {
  if (receiver == nullptr) return;
  vcore::TEvent e;
  e.Kind = kind;
  e.Code = code;
  e.Info = info;
  e.Data = sender;
  receiver->ReceiveEvent(&e);
}

}  // namespace vchart
