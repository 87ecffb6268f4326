// The log on standard output (qk5run/console_log.h).
#include "qk5run/console_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "qk_log/output_hook.h"
#include "w32/codepage.h"

namespace qk5run {

// Turns log texts into lines of list letter, space and text, and writes them to a file descriptor.
// The output hook and CConsoleLog::AddEntry both end in WriteLogLines: the hook passes on the
// letter it is given, AddEntry the one chosen here from the entry's kind. FormatLogLines converts
// and splits the whole text first, so the write loop deals only with finished UTF-8 bytes.
char LogListLetter(qk::DWORD kind) {
  switch (kind) {
    case qk_main::lkMessage: return qk_log::kHookInformative;
    case qk_main::lkError: return qk_log::kHookError;
    case qk_main::lkSystem: return qk_log::kHookSystem;
    case qk_main::lkDebug: return qk_log::kHookDebug;
    default: return '?';
  }
}

std::string FormatLogLines(char list, const char* cp1250) {
  const std::string text = w32::Cp1250ToUtf8(cp1250 != nullptr ? std::string_view(cp1250) : std::string_view());
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A text ending in a line break gives no empty line after it.
    if (!(end == std::string::npos && line.empty() && start != 0)) {
      // With the letter x, "a\r\nb\n" gives "x a" and "x b". An empty or null text still gives one
      // line, the letter and a space.
      out += list;
      out += ' ';
      out.append(line);
      out += '\n';
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

void WriteLogLines(char list, const char* cp1250, int fd) {
  const std::string lines = FormatLogLines(list, cp1250);
  std::size_t done = 0;
  while (done < lines.size()) {
    const ssize_t n = ::write(fd, lines.data() + done, lines.size() - done);
    // An interrupted write is tried again from the same byte; any other failure drops the rest of
    // the text.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

void ConsoleOutputHook(char list, const char* text) { WriteLogLines(list, text); }

void CConsoleLog::AddEntry(qk::DWORD kind, bool, const char* text) { WriteLogLines(LogListLetter(kind), text, fd_); }

}  // namespace qk5run
