// The data viewer's failures in a running application on the test host:
// a load without its settings file logs the viewer's line and answers
// false, and an event procedure that fails stops the application with
// the run-time error under the viewer's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qk_log/output_hook.h"
#include "test_host.h"
#include "vi_deview/viewer.h"
#include "viewer_host.h"
#include "w32/codepage.h"

namespace vi_deview_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview;

// The error list's lines while it lives, passed on to the hook it found.
class CErrorLines {
 public:
  CErrorLines() : previous_(qk_log::SetOutputHook(Take)) { Current() = this; }
  ~CErrorLines() {
    qk_log::SetOutputHook(previous_);
    Current() = nullptr;
  }
  bool Has(const std::string& piece) const {
    for (const std::string& l : lines_)
      if (l.find(piece) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    return all;
  }

 private:
  static CErrorLines*& Current() {
    static CErrorLines* lines = nullptr;
    return lines;
  }
  static void Take(char list, const char* text) {
    CErrorLines* self = Current();
    if (self == nullptr) return;
    if (list == qk_log::kHookError) self->lines_.push_back(w32::Cp1250ToUtf8(text));
    if (self->previous_ != nullptr) self->previous_(list, text);
  }
  qk_log::TOutputHook previous_;
  std::vector<std::string> lines_;
};

class ViewerEventFailure : public CPluginSuite {};

TEST_F(ViewerEventFailure, MissingSectionIsLoggedAndAFailingEventStopsTheRun) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer_event_failure");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "event_failure.qk", folder / "event_failure.qk");
  CErrorLines errors;
  ASSERT_TRUE(gHost->Run((folder / "event_failure.qk").string())) << gHost->Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([] {
    for (const std::string& l : gHost->DebugLines)
      if (l == "running") return true;
    return false;
  }));
  auto* v = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(qk_main::PBackground, "dv"));
  ASSERT_NE(v, nullptr);

  // No settings file beside the application: false, the copy untouched,
  // and the viewer's line in the error log.
  ASSERT_FALSE(fs::exists(folder / "event_failure.qks"));
  {
    std::unique_ptr<CDataViewerChart> copy(v->chart.Clone());
    copy->Content = 0x5A;
    EXPECT_FALSE(v->LoadSettings(*copy));
    EXPECT_EQ(copy->Content, 0x5Au);
    copy->Done();
  }
  const std::string missing = "dv: Načítání nastavení - nenalezen záznam o přístroji.";
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return errors.Has(missing); }, 10000)) << errors.All();

  // OnBlink indexes past its array: the run stops after the error, which
  // names the viewer.
  EXPECT_FALSE(gHost->StoppedAfterError());
  v->Blink(true);
  EXPECT_TRUE(vi_basic_test::PumpUntil([] { return gHost->StoppedAfterError(); }, 20000)) << errors.All();
  EXPECT_TRUE(errors.Has("dv.OnBlink")) << errors.All();
  gHost->Stop();
}

}  // namespace
}  // namespace vi_deview_test
