// The dialog script of headless runs: answers read line by line from the
// file the setting QK_DIALOG_ANSWERS names.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vdlg.h"

namespace vdlg {

namespace {

constexpr const char* kDialogScriptSetting = "QK_DIALOG_ANSWERS";

// What tells one script from another: its path, and the time and size of
// the file when it was read (a script written anew starts again).
struct ScriptIdentity {
  std::string path;
  std::filesystem::file_time_type written{};
  std::uintmax_t size = 0;
  bool operator==(const ScriptIdentity&) const = default;
};

ScriptIdentity IdentityOf(const std::string& path) {
  ScriptIdentity id;
  id.path = path;
  if (path.empty()) return id;
  std::error_code ec;
  id.written = std::filesystem::last_write_time(path, ec);
  id.size = std::filesystem::file_size(path, ec);
  return id;
}

// CP1250 to UTF-8 for the log.
std::string LogText(const char* cp1250) {
  std::string out;
  for (const char* p = cp1250; p && *p; ++p) {
    const char32_t u = qk::Cp1250ToUnicode(static_cast<unsigned char>(*p));
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

struct DialogScript {
  std::mutex mutex;
  ScriptIdentity identity;          // the script being read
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

// The next answer of the script; secret: the log leaves the answer out.
bool NextAnswer(const char* question, std::string& answer, bool secret) {
  const char* env = std::getenv(kDialogScriptSetting);
  const std::string path = env ? env : "";
  DialogScript& s = Script();
  std::lock_guard<std::mutex> lock(s.mutex);
  const ScriptIdentity identity = IdentityOf(path);
  if (!(identity == s.identity)) {
    s.identity = identity;
    s.lines = path.empty() ? std::vector<std::string>{} : ReadAnswerLines(path);
    s.next = 0;
  }
  const bool have = s.next < s.lines.size();
  if (have) answer = s.lines[s.next++];
  const std::string shown = !have ? "(no answer)" : secret ? "(answer given)" : LogText(answer.c_str());
  std::fprintf(stderr, "QK dialog: %s -> %s\n", LogText(question).c_str(), shown.c_str());
  return have;
}

}  // namespace

bool ScriptedAnswer(const char* question, std::string& answer) { return NextAnswer(question, answer, false); }

bool ScriptedSecret(const char* question, std::string& answer) { return NextAnswer(question, answer, true); }

}  // namespace vdlg
