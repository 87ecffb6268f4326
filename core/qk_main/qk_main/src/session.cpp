// The logged-in user's level and name and the compile progress display.
#include "qk_main/session.h"

#include <atomic>

#include "qk_main/project.h"

namespace qk_main {

char LoginName[kLoginNameHigh + 1] = "none";
DWORD LoginLevel = kAdministratorLevel;

namespace {
std::atomic<TProgressSink> gProgressSink{nullptr};
}

void SetProgressSink(TProgressSink sink) { gProgressSink.store(sink); }

void ProgressBarUpdate(DWORD position) {
  if (CProjectManager* manager = GetProjectManager()) {
    manager->ProgressBarUpdate(position);
    return;
  }
  if (const TProgressSink sink = gProgressSink.load()) sink(position);
}

}  // namespace qk_main
