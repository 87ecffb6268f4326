// For the tests of the table's boxes: the three ways a box a person uses
// ends (its close box, Cancel, OK), each as the window gets it — the close
// request broadcast, or a click on the button.
#pragma once

#include <gtest/gtest.h>

#include "dv_grid/sw_dlg.h"
#include "views/vtest.h"

namespace boxend {

enum class TBoxEnd { CloseBox, Cancel, OK };
inline constexpr TBoxEnd kBoxEnds[] = {TBoxEnd::CloseBox, TBoxEnd::Cancel, TBoxEnd::OK};

inline const char* BoxEndName(TBoxEnd end) {
  return end == TBoxEnd::CloseBox ? "close box" : end == TBoxEnd::Cancel ? "Cancel" : "OK";
}

inline void EndBox(sw_dlg::CDialogBox& box, TBoxEnd end) {
  if (end == TBoxEnd::CloseBox)
    box.MakeEvent(vcore::evBroadcast, vcore::cmClose);
  else
    ASSERT_TRUE(vtest::ClickOn(box, end == TBoxEnd::OK ? *box.OK : *box.Cancel));
}

}  // namespace boxend
