// The files of an example application that the repository holds, copied
// for a test. A run of an example (scripts/run, a user's qk5run in its
// folder) leaves its history databases, archives, saved tables and logs
// beside it; a test that copied the whole folder started from what that
// run left (a saved shift table, a full database) instead of the example.
// The list is the repository's: `git ls-files` in the clone the examples
// come from. Outside a git checkout there is no such list, and every
// regular file of the folder is taken, which standard error says once.
//
//   testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", folder / "plant");
//
// Threads: any; git is started with an argument vector (no shell) and
// waited for. Errors: a file that cannot be copied, or a folder that holds
// no example, throws std::runtime_error naming it; the copy made so far
// stays.
#pragma once

#include <filesystem>
#include <vector>

namespace testkit {

// The example's files, relative to its folder, subfolders included.
std::vector<std::filesystem::path> ExampleFiles(const std::filesystem::path& example);

// Copies those files into `to` (made where missing), keeping subfolders.
void CopyExample(const std::filesystem::path& example, const std::filesystem::path& to);

}  // namespace testkit
