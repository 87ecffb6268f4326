// The commands the chart views send to the chart panel, and the
// translation of the navigation keys into them.
//
// Commands are framework events of kind vcore::evBroadcast (the cursor
// time box's show and hide are kind kAxisViewEvent). The panel carries
// them out; the views only send them. GUI thread only; no errors.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace vcore {
struct TEvent;
}
namespace view {
class CEventHandler;
}

namespace vchart {

using qk::DWORD;

inline constexpr DWORD kCmdTimeBoxShow = 2001;
inline constexpr DWORD kCmdTimeBoxHide = 2002;
inline constexpr DWORD kCmdAxesScroller = 2005;
inline constexpr DWORD kCmdStepBack = 2006;
inline constexpr DWORD kCmdStepOn = 2007;
inline constexpr DWORD kCmdPageBack = 2008;
inline constexpr DWORD kCmdPageOn = 2009;
inline constexpr DWORD kCmdJumpBack = 2010;
inline constexpr DWORD kCmdJumpOn = 2011;
inline constexpr DWORD kCmdToBeginning = 2012;
inline constexpr DWORD kCmdToEnd = 2013;
inline constexpr DWORD kCmdPageBackHeld = 2014;
inline constexpr DWORD kCmdStepBackHeld = 2015;
inline constexpr DWORD kCmdPageOnHeld = 2016;
inline constexpr DWORD kCmdStepOnHeld = 2017;
inline constexpr DWORD kCmdThumbMoved = 2018;
inline constexpr DWORD kCmdPressCancelled = 2019;
inline constexpr DWORD kCmdNoRepeat = 2020;
inline constexpr DWORD kCmdLegendToggled = 2021;
inline constexpr DWORD kCmdFrameworkBack = 2024;
inline constexpr DWORD kCmdFrameworkOn = 2025;
inline constexpr DWORD kCmdValuesClosed = 2101;

// Alt+B and Alt+C (the key codes of B and C with Alt held), which reach
// the charts as commands of these codes: browse mode and the axes'
// arrangement.
inline constexpr DWORD kKeyAltB = 0x44200;
inline constexpr DWORD kKeyAltC = 0x44300;

// Rewrites a navigation key or one of the two framework commands in place
// into a command event (kind vcore::evBroadcast); leaves every other event
// as it is. browse: the chart is in browse mode (arrows move the cursor
// then, and only then); reversed: the time axis runs backwards, so back
// and on swap. Shift (either) pages, Ctrl jumps; a held key repeats the
// page and step commands.
void TranslateNavigationKey(bool browse, bool reversed, vcore::TEvent* event);

// Hands a command event (kind: vcore::evBroadcast, or evCommand where the
// views hand it on directly) to a receiver at once, the sending view as
// its data and info (a scroll bar's position) beside it; nothing for a
// null receiver.
void SendChartCommand(view::CEventHandler* receiver, DWORD kind, DWORD code, void* sender, DWORD info = 0);

}  // namespace vchart
