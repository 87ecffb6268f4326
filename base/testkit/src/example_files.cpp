// The repository's files of an example folder (example_files.h): git's
// list of what it tracks there, read through a pipe from `git ls-files -z`.
#include "testkit/example_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

extern char** environ;

namespace testkit {

namespace fs = std::filesystem;

namespace {

// What `git -C folder ls-files -z -- .` prints, or nothing where git is
// missing or the folder is not in a checkout.
std::optional<std::string> GitListing(const fs::path& folder) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string dir = folder.string();
  const char* argv[] = {"git", "-C", dir.c_str(), "ls-files", "-z", "--", ".", nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, "git", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
      if (got > 0) out.append(buffer, std::size_t(got));
      else if (got == 0 || errno != EINTR) break;
    }
  }
  ::close(fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::vector<fs::path> ExampleFiles(const fs::path& example) {
  if (!fs::is_directory(example)) throw std::runtime_error("no example folder: " + example.string());
  std::vector<fs::path> files;
  if (const std::optional<std::string> listing = GitListing(example)) {
    for (std::size_t at = 0; at < listing->size();) {
      const std::size_t end = listing->find('\0', at);
      const std::size_t stop = end == std::string::npos ? listing->size() : end;
      if (stop > at) files.emplace_back(listing->substr(at, stop - at));
      at = stop + 1;
    }
    if (files.empty()) throw std::runtime_error("the repository holds no file of " + example.string());
    return files;
  }
  static std::once_flag told;
  std::call_once(told, [&] {
    std::fprintf(stderr, "testkit: %s is not in a git checkout; every file of it is copied\n",
                 example.string().c_str());
  });
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(example))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), example));
  return files;
}

void CopyExample(const fs::path& example, const fs::path& to) {
  for (const fs::path& file : ExampleFiles(example)) {
    const fs::path target = to / file;
    fs::create_directories(target.parent_path());
    std::error_code ec;
    fs::copy_file(example / file, target, fs::copy_options::overwrite_existing, ec);
    if (ec) throw std::runtime_error("cannot copy " + (example / file).string() + ": " + ec.message());
  }
}

}  // namespace testkit
