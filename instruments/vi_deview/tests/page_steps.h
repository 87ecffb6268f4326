// What the tests of the viewers' look dialogs share: the tolerance of a
// dialog's picture, a control's notification and the close box sent as
// the framework would send them inside the dialog's modal loop, and a
// dialog run by its opener over a chart with its steps, which must all
// run before the dialog ends.
//
// Threads: the GUI thread (the test's). Errors: a dialog that ended before
// its steps fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace chart_test {

// How far a dialog's picture may stray from its golden: its texts differ
// slightly between font builds.
inline constexpr int kPageTolerance = 48;
inline constexpr double kPageShare = 0.004;

// The notification code of a control (from) as it reaches the view to.
inline void Notify(view::CView& to, view::CView& from, std::uint32_t code) {
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = code;
  ev.Data = &from;
  to.ReceiveEvent(&ev);
}

inline void CloseBox(vwin::CWindow& w) {
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = vcore::cmClose;
  w.ReceiveEvent(&ev);
}

// The opener's answer (true after OK) for a dialog of class TDialog in bg
// over the chart, beside the anchor.
template <class TDialog, class TChart>
bool RunPageDialog(bool (*exec)(view::CNodeView*, TChart*, const view::TRect&), view::CNodeView& bg, TChart* chart,
                   const view::TRect& anchor, std::vector<std::function<void(TDialog&)>> steps) {
  bool ok = false;
  const std::size_t count = steps.size();
  const std::size_t ran =
      vtest::RunWithSteps<TDialog>([&] { ok = exec(&bg, chart, anchor); }, std::move(steps), &bg);
  EXPECT_EQ(ran, count) << "the dialog ended before its script";
  return ok;
}

}  // namespace chart_test
