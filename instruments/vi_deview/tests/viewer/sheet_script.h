// A settings sheet run from inside its tab dialog box's modal loop: each
// step gets the sheet (of the tab's class) and the box.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "views/vtab.h"
#include "views/vtest.h"

namespace vi_deview_test {

// Runs the dialog that exec opens, its steps inside its modal loop; a step
// for a box whose tab is not a TSheet fails. The answer is exec's.
template <class TSheet>
bool RunSheet(view::CNodeView* owner, const std::function<bool()>& exec,
              std::vector<std::function<void(TSheet&, vtab::CTabDialogBox&)>> steps) {
  bool ok = false;
  std::vector<std::function<void(vtab::CTabDialogBox&)>> boxSteps;
  for (auto& s : steps)
    boxSteps.push_back([s](vtab::CTabDialogBox& box) {
      auto* tab = dynamic_cast<TSheet*>(box.Tab);
      ASSERT_NE(tab, nullptr);
      s(*tab, box);
    });
  const std::size_t count = boxSteps.size();
  const std::size_t ran =
      vtest::RunWithSteps<vtab::CTabDialogBox>([&] { ok = exec(); }, std::move(boxSteps), owner);
  EXPECT_EQ(ran, count) << "the dialog ended before its script";
  return ok;
}

}  // namespace vi_deview_test
