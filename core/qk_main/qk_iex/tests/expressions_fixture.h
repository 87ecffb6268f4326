// The suite base of the expression editor's tests: the editors' test host
// (qk_sdi/tests/edit_host.h) started once for the suite with the
// expression fixture (tests/data/expressions.qk), a window on the host's
// background, and the helpers that drive a modal run from a timer inside
// its loop. A program that uses it has its own main.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "edit_host.h"
#include "qk_comp/compiler.h"
#include "qk_expr/engine.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace qk_iex_tests {

namespace fs = std::filesystem;

inline fs::path DataDir() { return fs::path(__FILE__).parent_path() / "data"; }
inline fs::path ExpressionsFixture() { return DataDir() / "expressions.qk"; }
inline std::string GoldenPath(const std::string& name) { return (DataDir() / "golden" / (name + ".png")).string(); }

class CExpressionsSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ide = new qk_edit_host::CEditorsIDE;
    host = new qk_edit_host::CEditHost(ide, qk_edit_host::EditorsSetup());
    ASSERT_TRUE(host->Start()) << host->Error;
    ASSERT_TRUE(host->Compile(ExpressionsFixture())) << host->Error;
  }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
    ide->Done();
    delete ide;
    ide = nullptr;
  }
  qk_comp::CCompiler* Compiler() { return host->Compiler(); }
  // The frames the compiler holds, the global one included.
  std::size_t Frames() {
    std::size_t n = 0;
    for (vlist::CListElem* f = Compiler()->Stack.first; f != nullptr; f = f->next) ++n;
    return n;
  }
  // Runs the steps one by one from a timer of the modal loop that run()
  // starts; true when every step ran before run() came back.
  // A run still open a while after the last step is ended by rescue (a
  // step that failed leaves its window open).
  static bool Drive(const std::function<void()>& run, std::vector<std::function<void()>> steps,
                    const std::function<void()>& rescue = {}) {
    std::size_t next = 0;
    int idle = 0;
    constexpr int kRescueTicks = 3000;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next < steps.size()) steps[next++]();
      else if (++idle == kRescueTicks && rescue) {
        ADD_FAILURE() << "the run was still open after its last step";
        rescue();
      }
    });
    timer.start(1);
    run();
    timer.stop();
    return next == steps.size();
  }
  // A point of a view in its top window's frame coordinates.
  static void At(view::CView& v, std::int32_t& x, std::int32_t& y) {
    v.ConvertToAbs(x, y);
    view::CView* top = v.GetTop();
    x -= top->Rect.x;
    y -= top->Rect.y;
  }
  static void Click(view::CView& v, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft) {
    At(v, x, y);
    vtest::Click(v.GetTop(), x, y, button);
  }
  static inline qk_edit_host::CEditorsIDE* ide = nullptr;
  static inline qk_edit_host::CEditHost* host = nullptr;
};

}  // namespace qk_iex_tests
