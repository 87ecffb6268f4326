// Runs the runtime host on a generated application for two time steps
// (qk5run --stop-after 2) as a child process, from the application's
// folder: its exit code and what it wrote to standard error.
//
// Threads: the caller's. Errors: the child's exit code.
#pragma once

#include <filesystem>
#include <string>

namespace ide_test {

int RunGeneratedApplication(const std::filesystem::path& application, std::string& messages);

}  // namespace ide_test
