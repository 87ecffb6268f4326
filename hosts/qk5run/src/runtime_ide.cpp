// The runtime host's own environment (qk5run/runtime_ide.h).
#include "qk5run/runtime_ide.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/status.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/project.h"
#include "qk_main/project_manager.h"
#include "qke_com/qkx.h"
#include "rtbase/str.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/handle.h"
#include "w32/sync.h"

namespace qk5run {

namespace {

using qk_main::CProjectElement;

// The longest path a module names (CP1250).
constexpr DWORD kModulePathHigh = qk_main::CLocalModule::kPathHigh;
// The longest status text of a compile message.
constexpr DWORD kStatusTextHigh = 511;

// A null element, like one without a path, gives an empty string, which callers test for.
std::string ElementPath(CProjectElement* element) {
  char path[kModulePathHigh + 1] = {};
  if (element != nullptr) element->GetFilePath(kModulePathHigh, path);
  return std::string(path, rtbase::StrLength(kModulePathHigh, path));
}

// Reads at most high characters, so a text that fills its buffer without a closing zero is not
// overrun; null gives an empty string.
std::string Bounded(DWORD high, const char* text) {
  return text != nullptr ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// Reads the whole file (CP1250 path, mapped by the platform) into text:
// 0, or the platform's error.
DWORD ReadWholeFile(const std::string& path, std::string& text) {
  w32::HANDLE file = w32::CreateFileA(path.c_str(), w32::GENERIC_READ, w32::FILE_SHARE_READ, nullptr,
                                      w32::OPEN_EXISTING, 0, nullptr);
  if (file == w32::INVALID_HANDLE_VALUE) return w32::GetLastError();
  DWORD high = 0;
  const DWORD size = w32::GetFileSize(file, &high);
  DWORD status = 0;
  // A nonzero high half means 4 GiB or more. The size is checked before memory is taken for the
  // text.
  if (high != 0 || size > kMaxSourceBytes) {
    status = w32::ERROR_NOT_ENOUGH_MEMORY;
  } else {
    text.assign(size, '\0');
    DWORD done = 0;
    while (status == 0 && done < size) {
      DWORD got = 0;
      if (!w32::ReadFile(file, text.data() + done, size - done, &got, nullptr))
        status = w32::GetLastError();
      else if (got == 0)
        text.resize(done);  // the file shrank meanwhile
      // A read of no bytes ends the loop: with 60 of 100 bytes read, the text is cut to 60 and
      // done jumps to 100. Otherwise the loop goes on, as one read may give less than asked.
      done = got == 0 ? size : done + got;
    }
  }
  w32::CloseHandle(file);
  return status;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // The rest of the message is given up when the descriptor takes no more; the compile goes on
    // without it.
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

// Whether a path names a compiled application file.
bool IsQKXPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  // A separator after the last dot means that the dot belongs to a directory, as in "v1.2/app",
  // which has no extension.
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) return false;
  const std::string ext = path.substr(dot + 1);
  // Setting bit 0x20 lowers an ASCII capital, so "QKX" and "qkx" both match.
  return ext.size() == 3 && (ext[0] | 0x20) == 'q' && (ext[1] | 0x20) == 'k' && (ext[2] | 0x20) == 'x';
}

// Opens a compiled application file as the environment does.
DWORD OpenQKX(const std::string& path, std::unique_ptr<qk_expr::CSourceTextBuffer>& buffer) {
  auto qkx = std::make_unique<qke_QKX::CQKXFileBuffer>();
  DWORD status = qkx->InitPath(DWORD(path.size()), path.c_str(), qke_QKX::kReadFlags, qke_QKX::kBlockSize);
  if (status == 0) status = qke_QKX::Load(*qkx);
  if (status != 0) return status;
  // The caller's buffer is set only after both steps succeed; on failure the new object is freed
  // and the caller's stays as it was.
  buffer = std::move(qkx);
  return 0;
}

}  // namespace

void SourceLineColumn(const std::string& text, INT offset, INT& line, INT& column) {
  line = 1;
  column = 1;
  const std::size_t end = offset < 0 ? 0 : std::min<std::size_t>(std::size_t(offset), text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

CRuntimeIDE::CRuntimeIDE() = default;
CRuntimeIDE::~CRuntimeIDE() = default;

void CRuntimeIDE::Done() {
  // This frees the texts and buffers that LoadModule handed out, so whoever reads them has to be
  // finished first; RunHost calls it after the core's Done.
  modules_.clear();
  CIDE::Done();
}

// Turns the core's events into the callbacks RunHost sets; one left empty is skipped. The
// parameters change meaning with the event: at a compile's start object carries the compile flags,
// at a stop value carries the kind of stop.
void CRuntimeIDE::NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) {
  (void)further;
  qk_main::CMainProjectManager* manager = qk_main::PProjectManager;
  if (event == kNotifyCompileStart) {
    // The project manager runs the project once it is compiled when its
    // run request event is set at the compile's start.
    if ((object & qk_main::cfRunAfterCompile) != 0 && manager != nullptr && manager->RunRequestEvent != nullptr)
      w32::SetEvent(manager->RunRequestEvent);
  } else if (event == kNotifyRunning) {
    if (OnRunning) OnRunning();
  } else if (event == kNotifyStopStart) {
    // Other kinds of stop do not end the run, so they are not passed on.
    const bool full = value == qk_main::skFull || value == qk_main::skFullAfterError;
    if (full && OnStopStart) OnStopStart();
  } else if (event == kNotifyStopped) {
    const bool full = value == qk_main::skFull || value == qk_main::skFullAfterError;
    // The flag tells a stop after a run-time error from an ordinary one; RunHost derives its exit
    // code from it.
    if (full && OnStopped) OnStopped(value == qk_main::skFullAfterError);
  }
}

// Finds a module's file, reads it as source text or as a compiled application, and keeps the
// result in modules_ under the element's address. The buffer given back still belongs to this
// object: the caller must not delete it, and it ends with Done or when the same module is loaded
// again. On failure buffer is null and the status tells why.
DWORD CRuntimeIDE::LoadModule(CProjectElement*, CProjectElement* module, qk_expr::CSourceTextBuffer*& buffer) {
  buffer = nullptr;
  if (module == nullptr) return w32::ERROR_FILE_NOT_FOUND;
  std::string path = ElementPath(module);
  if (path.empty()) return w32::ERROR_FILE_NOT_FOUND;
  std::string text;
  const auto exists = [](const std::string& p) {
    return w32::GetFileAttributesA(p.c_str()) != w32::INVALID_FILE_ATTRIBUTES;
  };
  DWORD status = exists(path) ? 0 : DWORD(w32::ERROR_FILE_NOT_FOUND);
  if (status != 0) {
    // Not where the module names it: the top module's `directories` rules.
    qk_comp::CCompiler* top = nullptr;
    // The search needs the top compiler; without one, or without a match, the module counts as not
    // found.
    char found[kModulePathHigh + 1] = {};
    if (qk_main::PProjectManager == nullptr || !qk_main::PProjectManager->GetTopCompiler(top) || top == nullptr ||
        !top->Redirection.Find(DWORD(path.size()), path.c_str(), kModulePathHigh, found))
      return w32::ERROR_FILE_NOT_FOUND;
    path.assign(found, rtbase::StrLength(kModulePathHigh, found));
  }
  // Tested on the path finally found, since the search may have replaced the one the module names.
  const bool tokens = IsQKXPath(path);
  std::unique_ptr<qk_expr::CSourceTextBuffer> opened;
  status = tokens ? OpenQKX(path, opened) : ReadWholeFile(path, text);
  if (status != 0) return status;
  // The entry is made only after the file was read, so a failed load adds nothing and leaves an
  // earlier entry alone.
  TLoaded& loaded = modules_[module];
  loaded.Path = path;
  loaded.Text = std::move(text);
  loaded.Tokens = tokens;
  if (tokens) {
    loaded.Buffer = std::move(opened);
  } else {
    auto link = std::make_unique<qk_comp::CLinkBuffer>();
    // The buffer gets the text held by the entry, not the local string, which has been moved from
    // and ends with this call.
    link->Init(loaded.Text.data(), DWORD(loaded.Text.size()));
    loaded.Buffer = std::move(link);
  }
  buffer = loaded.Buffer.get();
  return 0;
}

// Falls back in steps: the element's own module, then the top module, then the only one loaded.
// With several modules and no match the result is null, as a guess could name the wrong file.
const CRuntimeIDE::TLoaded* CRuntimeIDE::SourceOf(CProjectElement* element) {
  auto it = modules_.find(element);
  if (it != modules_.end()) return &it->second;
  qk_main::CMainProjectManager* manager = qk_main::PProjectManager;
  if (manager != nullptr && manager->TopElement != nullptr) {
    it = modules_.find(manager->TopElement);
    if (it != modules_.end()) return &it->second;
  }
  return modules_.size() == 1 ? &modules_.begin()->second : nullptr;
}

void CRuntimeIDE::AddCompileWarningInternal(bool isError, DWORD code, CProjectElement* element, INT line, INT,
                                            const char*, DWORD nameHigh, const char* name, const char*,
                                            DWORD detailHigh, const char* detail) {
  // The project manager gives the message's source offset in place of a
  // line (-1: none).
  const TLoaded* source = SourceOf(element);
  std::string where = source != nullptr ? source->Path : ElementPath(element);
  if (where.empty()) where = "qk5run";
  // A compiled application has no source text here in which to count lines, so its messages carry
  // the path alone.
  if (line >= 0 && source != nullptr && !source->Tokens) {
    INT l = 0, c = 0;
    SourceLineColumn(source->Text, line, l, c);
    where += ":" + std::to_string(l) + ":" + std::to_string(c);
  }
  std::string text = Bounded(detailHigh, detail);
  if (code != 0) {
    char status[kStatusTextHigh + 1] = {};
    qk_err::GetErrorMessage(code, kStatusTextHigh, status);
    // A status code takes precedence: its text replaces the detail text, which is used only when
    // the code is 0.
    text = Bounded(kStatusTextHigh, status);
  }
  const std::string label = Bounded(nameHigh, name);
  const std::string message = (label.empty() ? std::string() : label + ": ") + text;
  // Only the first error is kept, with its place and still in CP1250, for DisplayError to show
  // later.
  if (isError && firstError_.empty()) firstError_ = where + ": " + message;
  // The finished line has the form "path:2:5: error: name: text"; the position and the name are
  // left out when there are none.
  WriteAll(MessageFd, w32::Cp1250ToUtf8(where) + ": " + (isError ? "error" : "warning") + ": " +
                          w32::Cp1250ToUtf8(message) + "\n");
}

// A record that names nothing is shown with the first compile error as its name, so the display
// says what failed. One with a name, or any record when no compile error is kept, passes through
// unchanged.
void CRuntimeIDE::DisplayError(const qk_vinst::TErrorRecord& record, bool withObject) {
  if (record.Name[0] != '\0' || firstError_.empty()) {
    CIDE::DisplayError(record, withObject);
    return;
  }
  qk_vinst::TErrorRecord named = record;
  // Written into a copy, as the caller's record is constant; a longer text is limited to the room
  // in Name.
  rtbase::StrAssign(qk_vinst::kErrorTextHigh - 1, named.Name, DWORD(firstError_.size()), firstError_.c_str());
  CIDE::DisplayError(named, false);
}

}  // namespace qk5run
