// A program for the desktop test of the alarm table: it runs the fixture
// tests/data/alarms.qk on the test host, shows the current alarm table of
// an alarm viewer in a window "Alarmy" and drives the fixture's level
// across its high alarm limit and back. It writes to its standard output,
// one line each and at once: "rows N" when the table's rows change,
// "ready row1 X Y" (window coordinates of the first row's name cell) once
// the alarm rose and finished, "confirmed" when the core's confirmation
// came back. With the argument "denied" the operator's login level is
// above the viewer's access level. It ends after the seconds given as its
// first argument, or when its window is closed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk_comp/acl.h"
#include "qk_expr/element.h"
#include "qk_main/session.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "vi_alrm_/icons.h"
#include "vi_dlg/names.h"
#include "views/vwin.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool closed = false;

class CAlarmWindow : public vwin::CWindow {
 public:
  void Done() override {
    closed = true;
    vwin::CWindow::Done();
  }
};

bool SetStep(qk_expr::CExpressionEngine* engine, float step) {
  qk_expr::CDataElement* e = vi_dlg::IdentifyElement(engine, "step");
  if (e == nullptr) return false;
  qk_def::TValue v;
  qk_def::InitValue(&v);
  qk_def::SetValueReal(&v, step);
  const bool ok = e->SetValueIndex(v, 0, vi_alarmview::kAttrValue, nullptr);
  qk_def::DoneValue(&v);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const bool denied = argc > 2 && std::string(argv[2]) == "denied";
  ::setenv("TZ", "UTC", 1);
  vi_basic_test::CTestHost host;
  if (!host.Start()) {
    std::fprintf(stderr, "%s\n", host.Error.c_str());
    return 1;
  }
  const std::string app = vi_basic_test::ReadFile(vi_basic_test::FixturePath("alarms.qk"));
  if (!vi_basic_test::RunText(host, "alarms", w32::Cp1250ToUtf8(app))) {
    std::fprintf(stderr, "%s\n", host.Error.c_str());
    return 1;
  }
  vi_alrm_::SetIconModule(nullptr);
  vi_alrm_::LoadIcons();
  qk_comp::CCompiler* engine = host.TopInstrument("main")->PCompiler;
  auto* viewer = new vi_alarmview::CAlarmViewer;
  viewer->PCompiler = engine;
  vi_aldlg::CAlarmViewerModel& m = viewer->Model;
  m.Engine = engine;
  m.RunState |= 1u << 1;
  auto* g = new vi_dlg::CViewerGroup;
  vchtool::SetText(g->Name, "nadrz");
  auto* item = new vchart::CGroupItem;
  vchtool::SetText(item->Name, "tank.high");
  g->EnsureItems().Append(item);
  m.Groups.Append(g);
  m.Prepare();
  qk_comp::TACL acl{0, 5};
  if (denied) {
    viewer->PACL = &acl;
    viewer->ACLCount = 1;
    qk_main::LoginLevel = 10;
  }
  auto* frame = new vi_alarmview::CAlarmTableFrame;
  frame->Init(0, 0, 560, 220, &m, viewer, 0, 0);
  viewer->UpperFrame = frame;
  view::CBackground bg;
  auto* win = new CAlarmWindow;
  win->Init(view::TRect{40, 40, 580, 240}, 0, "Alarmy");
  win->Register(frame);
  bg.Register(win);
  win->Show();
  m.RegisterAlarmList();
  vi_alarmview::CAlarmSheet& table = *frame->Table;
  INT rows = 0;
  bool confirmed = false, ready = false;
  SetStep(engine, 10);
  const auto watch = [&] {
    if (table.Count != rows) {
      rows = table.Count;
      Say("rows " + std::to_string(rows));
    }
    if (!ready && rows >= 1 && table.Row(1).EventKind == vi_alarmview::kEventRise) SetStep(engine, -10);
    if (!ready && rows >= 2) {
      ready = true;
      const dv_leaf::CColumnListElem* c = table.ColumnAt(2);
      std::int32_t cx = 0, cy = 0;
      win->GetClientOffset(cx, cy);
      const int x = cx + frame->Rect.x + table.Rect.x + (c != nullptr ? c->x + c->width / 2 : 40);
      const int y = cy + frame->Rect.y + table.Rect.y + table.rowHeight / 2;
      Say("ready row1 " + std::to_string(x) + " " + std::to_string(y));
    }
    for (INT i = 1; i <= rows && !confirmed; ++i)
      if (table.Row(i).EventKind == vi_alarmview::kEventConfirm) {
        confirmed = true;
        Say("confirmed");
      }
    return closed;
  };
  vi_basic_test::PumpUntil(watch, seconds * 1000);
  m.ForgetAlarmList();
  m.Release();
  viewer->UpperFrame = nullptr;
  if (!closed) win->Done();
  frame->Done();
  delete frame;
  delete win;
  m.Clear();
  delete viewer;
  vi_alrm_::ReleaseIcons();
  host.Stop();
  return 0;
}
