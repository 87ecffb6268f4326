// The progress window of a file copy.
#include "qk_file/copy_bar_graph.h"

#include <cstdint>

namespace qk_file {

qk::BOOL CCopyBarGraph::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  result = 0;
  switch (msg) {
    case kCopyProgress:
      Update(static_cast<qk::DWORD>(static_cast<std::uint32_t>(lParam)));
      return 1;
    case kCopyFinished:
      Close();
      return 1;
    default:
      return vwin::CWindow::ReceiveMsg(msg, wParam, lParam, result);
  }
}

}  // namespace qk_file
