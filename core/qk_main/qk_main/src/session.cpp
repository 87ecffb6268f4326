// The logged-in user's level and name and the compile progress display.
#include "qk_main/session.h"

#include <atomic>
#include <mutex>

#include "qk_main/project.h"
#include "rtbase/str.h"

namespace qk_main {

// LoginName and LoginLevel are plain globals with no lock here. The published copy of the name
// below has its own mutex, and PublishLoginName is what changes it.
char LoginName[kLoginNameHigh + 1] = "none";
DWORD LoginLevel = kAdministratorLevel;

namespace {
std::atomic<TProgressSink> gProgressSink{nullptr};
std::mutex gPublishedMutex;
std::string gPublishedName = "none";
}  // namespace

// Null publishes an empty name, not the initial "none".
void PublishLoginName(const char* name) {
  std::lock_guard<std::mutex> lock(gPublishedMutex);
  gPublishedName.assign(name != nullptr ? name : "", name != nullptr ? rtbase::StrLength(kLoginNameHigh, name) : 0);
}

// Returns a copy made under the lock, so the caller holds no reference to the shared string.
std::string PublishedLoginName() {
  std::lock_guard<std::mutex> lock(gPublishedMutex);
  return gPublishedName;
}

void SetProgressSink(TProgressSink sink) { gProgressSink.store(sink); }

// The project manager comes first. The sink gets the position only while there is no manager, and
// with neither the position is dropped.
void ProgressBarUpdate(DWORD position) {
  if (CProjectManager* manager = GetProjectManager()) {
    manager->ProgressBarUpdate(position);
    return;
  }
  // Loaded once, so the test and the call use the same pointer even if SetProgressSink swaps it
  // meanwhile.
  if (const TProgressSink sink = gProgressSink.load()) sink(position);
}

}  // namespace qk_main
