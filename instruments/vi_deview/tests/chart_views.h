// What the chart view tests share: the framework started offscreen in UTC,
// and a receiver that keeps the commands it gets.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "views/vcore.h"
#include "views/vview.h"

namespace chart_test {

// Pictures with text: a few pixels of a font build may differ.
inline constexpr int kTextTolerance = 48;
inline constexpr double kTextShare = 0.004;

inline void StartViews() {
  ::setenv("TZ", "UTC", 1);
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ASSERT_TRUE(view::Init_());
}

// A view that keeps the codes of the commands it receives.
class CCommandRecorder : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if ((event->Kind & vcore::evAnyCommand) != 0) Codes.push_back(event->Code);
  }
  std::vector<std::uint32_t> Codes;
};

}  // namespace chart_test
