// The event procedures an instrument's view and window raise, by their
// number in the event table (qk_proc::ProcedureNames), and the values of
// the bubble help that every instrument runs over its view.
//
// Threads: GUI thread only (views and their event procedures).
#pragma once

#include "qk/types.h"

namespace qk_vinst {

using qk::DWORD;

// Event numbers (EventProcedureIds holds event e at index e - 1).
inline constexpr DWORD kEventMouseDown = 4;
inline constexpr DWORD kEventMouseDoubleClick = 5;
inline constexpr DWORD kEventMouseUp = 6;
inline constexpr DWORD kEventMouseMove = 7;
inline constexpr DWORD kEventKeyDown = 8;
inline constexpr DWORD kEventKeyRepeat = 9;
inline constexpr DWORD kEventKeyUp = 10;
inline constexpr DWORD kEventSelect = 11;
inline constexpr DWORD kEventDeselect = 12;
inline constexpr DWORD kEventShow = 13;
inline constexpr DWORD kEventHide = 14;
inline constexpr DWORD kEventNewPosition = 15;
inline constexpr DWORD kEventWindowMinimize = 16;
inline constexpr DWORD kEventWindowMaximize = 17;
inline constexpr DWORD kEventWindowRestore = 18;
inline constexpr DWORD kEventWindowClose = 19;

// Bubble help: the framework timer's id and period, and the states.
inline constexpr DWORD kBubbleTimerId = 4089;
inline constexpr DWORD kBubbleTickMs = 100;
inline constexpr DWORD kBubbleWaitTicks = 5;    // hovering before the bubble opens (0.5 s)
inline constexpr DWORD kBubbleShowTicks = 50;   // how long it stays open (5 s)
inline constexpr DWORD bsIdle = 0;
inline constexpr DWORD bsWaiting = 1;
inline constexpr DWORD bsShown = 2;
inline constexpr DWORD bsDone = 3;             // no new bubble until the mouse leaves

}  // namespace qk_vinst
