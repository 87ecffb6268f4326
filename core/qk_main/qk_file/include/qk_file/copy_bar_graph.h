// The progress window of one file being copied. The copy moves the bytes
// on a worker thread, which reaches the window only through two messages
// posted or sent to the window's peer window: the running total of bytes
// read (moves the bar) and the end of the copy (closes the window).
//
// Ownership: whoever made the window (the file copy) registers it in the
// background view; nothing keeps a pointer to it after message
// kCopyFinished closed it. Threads: the window and ReceiveMsg live on the
// thread that created it; the copying thread only posts or sends the two
// messages to GetWndHandle().
#pragma once

#include "qk_tool/bar_graph.h"
#include "w32/message.h"

namespace qk_file {

// wParam 0, lParam the number of bytes of the file read so far (unsigned
// 32-bit).
inline constexpr qk::UINT kCopyProgress = w32::WM_USER + 1000;
// wParam 0, lParam 0: the copy of the file ended, with or without success.
inline constexpr qk::UINT kCopyFinished = w32::WM_USER + 1001;

class CCopyBarGraph : public qk_tool::CBarGraph {
 public:
  // result := 0 first; kCopyProgress moves the bar and kCopyFinished closes
  // the window (both handled); any other message is the window's.
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
};

}  // namespace qk_file
