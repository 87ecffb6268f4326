// Wizard plug-ins for the environment's wizard tests: one source built as
// several libraries that differ by their flags, name and what they export
// or do (see CMakeLists.txt).
//
// Every run is written as a line "library mode" to the file that
// QK_TEST_WIZARD_LOG names (a library is loaded anew for each call, so it
// keeps nothing itself). DoWizard answers what QK_TEST_WIZARD_ANSWER says
// ("0" or "1", default "1").
//
// Variants: TEST_NO_DO and TEST_NO_INFO leave an entry point out;
// TEST_PROGRESS makes a progress manager of its own current and returns
// without resetting it; TEST_QUEUED runs a wizard whose page leaves an
// event and a timer queued when the run ends (the page writes a line
// "page ran" to the log if either ever reaches it).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_main/run_window.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/wizard.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/resource.h"

using namespace qk::literals;

namespace {

constexpr char kLogVariable[] = "QK_TEST_WIZARD_LOG";
constexpr char kAnswerVariable[] = "QK_TEST_WIZARD_ANSWER";
constexpr std::uint32_t kIconId = 1;
// The event the queued page makes for itself.
constexpr std::uint32_t kPageEventKind = 0x2000;
constexpr std::uint32_t kPageEventCode = 4321;

#if !defined(TEST_NO_DO) || defined(TEST_QUEUED)
void Log(const char* line) {
  const char* file = std::getenv(kLogVariable);
  if (file == nullptr) return;
  if (std::FILE* f = std::fopen(file, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}
#endif

#ifndef TEST_NO_INFO
int g_anchor = 0;
void* OwnModule() { return w32::ModuleOfAddress(&g_anchor); }
#endif

#ifdef TEST_PROGRESS
// A manager living in this library.
class CPluginBarGraph : public qk_main::CAbstractBarGraphManager {};
CPluginBarGraph g_bar;
#endif

#ifdef TEST_QUEUED
// The page's timer period; the test waits twice as long after the run.
constexpr std::uint32_t kQueuedPageTimerMs = 200;

class CQueuedPage : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == vcore::evTimer || (event->Kind == kPageEventKind && event->Code == kPageEventCode))
      Log("page ran");
    view::CView::ReceiveEvent(event);
  }
};

// One page that ends the run at once: Cancel is queued before the page's
// own event, and its timer is due well after the run has taken the Cancel
// (a loaded machine may take milliseconds for that), so both are still
// waiting when the run ends.
class CQueuedWizard : public qk_wiz::CWizard {
 public:
  void SetNewPage(qk::BOOLEAN) override {
    pageNumber = 1;
    DoneOldObjects();
    MakeEvent(vcore::evCommand, qk_wiz::kCmCancelWizard, 0, 0, nullptr);
    auto* page = new CQueuedPage;
    page->Init(vcore::TRect{pageLeft, 20, 100, 20});
    Register(page);
    page->MakeEvent(kPageEventKind, kPageEventCode, 0, 0, nullptr);
    view::RegisterTimer(page, kQueuedPageTimerMs);
  }
};
#endif

}  // namespace

extern "C" {

#ifndef TEST_NO_INFO
void GetWizardInfo(qk::DWORD* flags, vgr::TIcon* icon, qk::DWORD nameHigh, char* name) {
  *flags = TEST_FLAGS;
  *icon = vgr::ResIconNum(OwnModule(), kIconId);
  std::strncpy(name, TEST_WIZARD_NAME, nameHigh + 1);
}
#endif

#ifndef TEST_NO_DO
qk::BOOLEAN DoWizard(view::CNodeView* parent, qk::DWORD mode) {
  char line[128];
  std::snprintf(line, sizeof line, "%s %u", TEST_LIBRARY, unsigned(mode));
  Log(line);
#ifdef TEST_PROGRESS
  qk_wiz::SetUserBarGraphManager(&g_bar);
#endif
#ifdef TEST_QUEUED
  qk_wiz::Init_();
  qk_wiz::RunWizard(parent, new CQueuedWizard);
#else
  (void)parent;
#endif
  const char* answer = std::getenv(kAnswerVariable);
  return (answer != nullptr && answer[0] == '0') ? 0 : 1;
}
#endif

}  // extern "C"
