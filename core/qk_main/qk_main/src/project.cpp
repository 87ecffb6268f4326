// The installed project manager.
#include "qk_main/project.h"

#include <atomic>

namespace qk_main {

namespace {
std::atomic<CProjectManager*> gManager{nullptr};
}

CProjectManager* GetProjectManager() { return gManager.load(); }

void SetProjectManager(CProjectManager* manager) { gManager.store(manager); }

}  // namespace qk_main
