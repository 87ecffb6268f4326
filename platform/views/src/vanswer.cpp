// The dialog script of headless runs: answers read line by line from the
// file the setting QK_DIALOG_ANSWERS names.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "views/vdlg.h"

namespace vdlg {

namespace {

constexpr const char* kDialogScriptSetting = "QK_DIALOG_ANSWERS";

struct DialogScript {
  std::mutex mutex;
  std::string path;                 // the script being read
  std::vector<std::string> lines;   // its answers
  std::size_t next = 0;             // the next answer to give
};

DialogScript& Script() {
  static DialogScript script;
  return script;
}

std::vector<std::string> ReadAnswerLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

bool ScriptedAnswer(const char* question, std::string& answer) {
  const char* env = std::getenv(kDialogScriptSetting);
  const std::string path = env ? env : "";
  DialogScript& s = Script();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (path != s.path) {
    s.path = path;
    s.lines = path.empty() ? std::vector<std::string>{} : ReadAnswerLines(path);
    s.next = 0;
  }
  const bool have = s.next < s.lines.size();
  if (have) answer = s.lines[s.next++];
  std::fprintf(stderr, "QK dialog: %s -> %s\n", question ? question : "", have ? answer.c_str() : "(no answer)");
  return have;
}

}  // namespace vdlg
