// Fuzz target: the table view's file reader (OpenData) over any bytes on a
// memory stream, headless, with a dialog script that answers every
// password prompt with the password of the protected seeds. Every input
// ends with one of the three results; what reads is saved again, and the
// saved image reads back.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dv_grid/bfstream.h"
#include "dv_grid/tableview.h"
#include "qk_fuzz.h"
#include "views/view.h"

namespace {

// The password of the protected seeds.
constexpr const char* kPassword = "Upravy-2026";
constexpr int kAnswerLines = 8;

struct THarness {
  qk_fuzz::Folder folder{"dv_grid_tbw"};
  std::string scripts[2];
  int next = 0;
  THarness() {
    setenv("QK_HEADLESS", "1", 1);
    setenv("QK_HOME", folder.dir.c_str(), 1);
    view::Init_();
    dv_grid::Init_();
    for (int i = 0; i < 2; ++i) {
      scripts[i] = folder.dir + "/answers" + std::to_string(i) + ".txt";
      std::ofstream f(scripts[i]);
      for (int k = 0; k < kAnswerLines; ++k) f << kPassword << "\n";
    }
  }
  // A script read from its first line: the setting names the other file.
  void Rewind() {
    next ^= 1;
    setenv("QK_DIALOG_ANSWERS", scripts[next].c_str(), 1);
  }
};

THarness& Harness() {
  static THarness h;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  THarness& h = Harness();
  h.Rewind();
  dv_grid::CTableView view;
  view.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
  sw_dlg::CBMemoryStream s;
  s.Init(data, static_cast<std::uint32_t>(size));
  char text[256] = {};
  const std::uint32_t r = view.OpenData(&s, 255, text);
  QK_FUZZ_CHECK(r == dv_grid::kOpenDone || r == dv_grid::kOpenCancelled || r == dv_grid::kOpenDamaged);
  QK_FUZZ_CHECK(view.ActualLayer >= 1 && view.ActualLayer <= dv_grid::kMaxLayerIndex);
  if (r == dv_grid::kOpenDone) {
    // What reads is written again as an embedded image and reads back.
    view.Options |= dv_grid::opStreamSave;
    sw_dlg::CBMemoryStream saved;
    QK_FUZZ_CHECK(view.SaveData(&saved));
    saved.Seek(0);
    dv_grid::CTableView again;
    again.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    QK_FUZZ_CHECK(again.OpenData(&saved, 255, text) == dv_grid::kOpenDone);
    again.Done();
  }
  view.Done();
  return 0;
}
