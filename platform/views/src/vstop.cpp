// SIGINT and SIGTERM through a self-pipe, and the recovery files' names
// (views/vstop.h).
#include "views/vstop.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace view {

namespace {

// The writing end the handler uses; -1 while no object holds the signals.
std::atomic<int> gWriteFd{-1};

extern "C" void OnStopSignal(int sig) {
  const int saved = errno;
  const int fd = gWriteFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a request: the byte may be dropped.
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

CStopSignals::CStopSignals() = default;
CStopSignals::~CStopSignals() { Uninstall(); }

bool CStopSignals::Install() {
  if (installed_ || gWriteFd.load() >= 0) return false;
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  readFd_ = fds[0];
  writeFd_ = fds[1];
  gWriteFd.store(writeFd_);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGINT, &action, &oldInt_) != 0) {
    Uninstall();
    return false;
  }
  if (::sigaction(SIGTERM, &action, &oldTerm_) != 0) {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    Uninstall();
    return false;
  }
  installed_ = true;
  return true;
}

bool CStopSignals::InstallAndWatch(std::function<void()> onStop) {
  if (!Install()) return false;
  onStop_ = std::move(onStop);
  notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    if (Take() != 0 && onStop_) onStop_();
  });
  return true;
}

int CStopSignals::Take() {
  if (readFd_ < 0) return 0;
  int last = 0;
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
    if (n > 0) {
      last = bytes[n - 1];
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return last;
  }
}

void CStopSignals::Uninstall() {
  notifier_.reset();
  if (installed_) {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    installed_ = false;
  }
  if (writeFd_ >= 0 && gWriteFd.load() == writeFd_) gWriteFd.store(-1);
  if (readFd_ >= 0) ::close(readFd_);
  if (writeFd_ >= 0) ::close(writeFd_);
  readFd_ = writeFd_ = -1;
}

std::string RecoveryPath(const std::string& document, const std::string& untitled) {
  namespace fs = std::filesystem;
  const fs::path from = document.empty() ? fs::path(untitled) : fs::path(document);
  fs::path name = from.stem();
  name += ".recovery";
  name += from.extension();
  if (document.empty()) return (fs::current_path() / name).string();
  return (from.parent_path() / name).string();
}

}  // namespace view
