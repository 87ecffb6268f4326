// The log window's output hook: a host that wants the log's lines elsewhere
// too (the runtime host prints them) sets one function that receives every
// line a list of the log window takes, after the window's own filtering
// (a disabled window and dropped repetitions give no line), with the list
// as one letter and the line's CP1250 text as the window shows it.
//
// Threads: the log window calls the hook on the GUI thread; setting it is
// safe from any thread (the pointer is atomic), but a host sets it once,
// before Init, and clears it after Done. Default: none.
#pragma once

namespace qk_log {

// The letters of the lists.
inline constexpr char kHookError = 'E';
inline constexpr char kHookInformative = 'I';
inline constexpr char kHookSystem = 'S';
inline constexpr char kHookDebug = 'D';

// list: one of the letters above; text: the line, zero-terminated.
using TOutputHook = void (*)(char list, const char* text);

// Installs the hook (null: none); gives the one installed before.
TOutputHook SetOutputHook(TOutputHook hook);
// Passes a line to the hook when there is one.
void CallOutputHook(char list, const char* text);

}  // namespace qk_log
