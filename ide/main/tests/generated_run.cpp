// The runtime host run on a generated application (generated_run.h).
#include "generated_run.h"

#include <unistd.h>

#include "child_program.h"

namespace ide_test {

namespace fs = std::filesystem;

int RunGeneratedApplication(const fs::path& application, std::string& messages) {
  const fs::path folder = fs::temp_directory_path() / ("qk_ide_generated_" + std::to_string(::getpid()));
  // Process ids recur, so leftovers under the same name go first.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path saved = fs::current_path();
  // Changes the whole process's directory; a relative application path, passed on unchanged below,
  // would be looked up from here, so give an absolute one.
  fs::current_path(application.parent_path());
  int code = -1;
  {
    qk5run_test::CHostChild child(folder, {"--stop-after", "2", application.string()});
    code = child.Wait();
    messages = child.Err();
  }
  fs::current_path(saved);
  // The block above has already destroyed the child object given this folder.
  fs::remove_all(folder);
  return code;
}

}  // namespace ide_test
