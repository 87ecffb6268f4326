// The application manager: records of external programs, their start from
// an argument vector and the quit request when the records end.
#include "qk_serv/apps.h"

#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/str.h"
#include "w32/codepage.h"
#include "w32/process.h"

namespace qk_serv {

namespace {

const char* const kCannotStart = "Nelze spustit aplikační program"_cz;
constexpr char kExtension[] = ".EXE";
// The word the parameters are split behind: the quoting rules treat the
// first word of a command line (the program) differently.
constexpr char16_t kProgramPlaceholder[] = u"x ";

// A null text gives an empty string. Otherwise the copy is cut at the smaller of high and limit,
// so a field never receives more than its own limit even when the caller passes a larger high.
std::string Bounded(qk::DWORD high, const char* text, qk::DWORD limit) {
  if (text == nullptr) return {};
  return std::string(text, rtbase::StrLength(high < limit ? high : limit, text));
}

}  // namespace

std::string ProgramWithExtension(qk::DWORD high, const char* program) {
  std::string name = Bounded(high, program, kAppProgramHigh);
  const std::size_t slash = name.find_last_of("\\/");
  const std::size_t dot = name.find_last_of('.');
  // A dot counts as an extension only when it stands after the last separator: "C:\a.b\prog" has
  // its dot at 4 and its slash at 6, so it becomes "C:\a.b\prog.EXE", while "prog.com" stays as it
  // is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += kExtension;
  return name;
}

std::vector<std::string> ProgramArguments(const std::string& program, const std::string& params) {
  std::vector<std::string> argv{w32::Cp1250ToUtf8(program)};
  const std::vector<std::u16string> words =
      w32::SplitCommandLine(kProgramPlaceholder + w32::Cp1250ToUtf16(params));
  // Word 0 is the placeholder and is skipped, since the real program already stands in argv[0].
  // Parameters "-a b" split into x, -a, b and give program, -a, b.
  for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(w32::Utf16ToUtf8(words[i]));
  return argv;
}

CAppManager::~CAppManager() { DoneApplications(); }

bool CAppManager::GetNextApp(qk::DWORD& cursor, TAppInfo& info) {
  // The caller starts with cursor 0 and passes it back unchanged; at the end info is cleared and
  // the cursor stays put.
  if (cursor >= records_.size()) {
    info = TAppInfo{};
    return false;
  }
  info = records_[cursor++].Info;
  return true;
}

bool CAppManager::StartProgram(const std::string& program, const std::string& params,
                               w32::PROCESS_INFORMATION& info) {
  return w32::CreateProcessArgv(ProgramArguments(program, params), nullptr, nullptr, nullptr, &info) != 0;
}

bool CAppManager::MakeApplication(qk::DWORD fileHigh, const char* file, qk::DWORD paramsHigh, const char* params,
                                  const TAppRect& rect, bool minimized, bool run, qk::DWORD high,
                                  char* errorText) {
  TAppRecord record;
  record.Info.File = ProgramWithExtension(fileHigh, file);
  record.Info.Params = Bounded(paramsHigh, params, kAppTextHigh);
  record.Info.Rect = rect;
  record.Info.Minimized = minimized;
  if (run) {
    w32::PROCESS_INFORMATION info{};
    if (!StartProgram(record.Info.File, record.Info.Params, info)) {
      if (errorText != nullptr) rtbase::StrAssign(high, errorText, qk::DWORD(std::strlen(kCannotStart)), kCannotStart);
      return false;
    }
    record.Process = info.hProcess;
    record.Thread = info.hThread;
    record.ProcessId = info.dwProcessId;
    record.ThreadId = info.dwThreadId;
  }
  // Reached only when the start succeeded or none was asked for, so a failed start leaves the list
  // as it was. From here the record holds the process and thread handles until EndRecord closes
  // them.
  records_.push_back(std::move(record));
  return true;
}

void CAppManager::EndRecord(TAppRecord& record, bool quit) {
  // Only a program this manager started and that still runs gets the
  // request: the platform refuses a process that has ended.
  if (quit && record.Process != nullptr) w32::RequestProcessEnd(record.Process);
  if (record.Thread != nullptr) w32::CloseHandle(record.Thread);
  if (record.Process != nullptr) w32::CloseHandle(record.Process);
  // Cleared handles make a second EndRecord on the same record do nothing.
  record.Process = record.Thread = nullptr;
}

bool CAppManager::RemoveApp(const TAppInfo& app, bool quit) {
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    // The whole info must be equal, and only the first equal record goes; a duplicate stays in the
    // list.
    if (!(it->Info == app)) continue;
    EndRecord(*it, quit);
    records_.erase(it);
    return true;
  }
  return false;
}

bool CAppManager::UpdateApp(qk::DWORD index, const TAppInfo& app, bool locked) {
  // Indexes count from 1, so 1 is records_[0] and 0 is refused. A locked call changes nothing.
  if (locked || index == 0 || index > records_.size()) return false;
  TAppInfo& info = records_[index - 1].Info;
  info.File = Bounded(qk::DWORD(app.File.size()), app.File.c_str(), kAppTextHigh);
  info.Params = Bounded(qk::DWORD(app.Params.size()), app.Params.c_str(), kAppTextHigh);
  info.Rect = app.Rect;
  info.Minimized = app.Minimized;
  return true;
}

void CAppManager::DoneApplications() {
  for (TAppRecord& record : records_) EndRecord(record, true);
  records_.clear();
}

const TAppRecord* CAppManager::Record(qk::DWORD index) const {
  if (index == 0 || index > records_.size()) return nullptr;
  // The pointer is into the vector and holds only until a record is added or removed.
  return &records_[index - 1];
}

}  // namespace qk_serv
