// Fuzz target: a settings file of any bytes, loaded and its section read
// into a copy of an alarm viewer's model, which the viewer then takes over
// (the keys, the viewer's data group blocks, the family's print_setup
// block). Nothing crashes; a file without the section reads nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qk_fuzz.h"
#include "vchtool/settings.h"
#include "vi_alarmview/viewer.h"
#include "views/view.h"

namespace {

struct TSettingsFuzzSetup {
  std::string Path;
  TSettingsFuzzSetup() {
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QK_FUZZ_CHECK(view::Init_());
    vi_alarmview::Init_();
    Path = (std::filesystem::temp_directory_path() / ("qk_fuzz_alarm_" + std::to_string(::getpid()) + ".qks")).string();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TSettingsFuzzSetup* setup = new TSettingsFuzzSetup;
  {
    std::ofstream out(setup->Path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  vi_alarmview::CAlarmViewer viewer;
  std::snprintf(viewer.Name.Text, sizeof viewer.Name.Text, "%s", "av");
  viewer.InitInstrument();
  vchtool::CSettingsFile file;
  vi_aldlg::CAlarmViewerModel* copy = viewer.Model.Clone();
  QK_FUZZ_CHECK(copy != nullptr);
  if (file.Load(setup->Path.c_str()) && viewer.ReadSettingsSection(file, "av", *copy)) {
    QK_FUZZ_CHECK(copy->ActiveGroup >= 1);
    viewer.ApplyModel(copy);
  } else {
    vi_alarmview::DisposeSettingsModel(copy);
  }
  viewer.Done();
  std::filesystem::remove(setup->Path);
  return 0;
}
