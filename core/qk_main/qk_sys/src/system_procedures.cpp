// The procedures of the `system` group of the system instrument served
// here: users and the login window, the mouse pointer, external programs
// (started, stopped and run to their end), the system menu and bubble
// switches, the busy window, random numbers, colours, the message log
// window and the beep.
//
// Programs start from an argument vector, never through a shell: the
// program is one word, the parameters are split by the platform's quoting
// rules. A program started here is remembered until it ends, so that
// StopProgram signals only a program of ours that still runs (process ids
// are reused).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "call_values.h"
#include "qk/cp1250.h"
#include "qk_expr/convert.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/session.h"
#include "qk_serv/apps.h"
#include "qk_serv/busy.h"
#include "qk_serv/busy_window.h"
#include "qk_serv/user_manager.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/system.h"
#include "qk_tool/colors.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "rtbase/system.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/process.h"
#include "w32/sync.h"

namespace qk_sys {

namespace {

using calls::ArgumentText;
using calls::ResultBoolean;
using calls::ResultCard32;
using calls::ResultReal;
using calls::ResultText;
using qk_def::TValue;

ILoginLink* gLoginLink = nullptr;

// --- Users and login ---------------------------------------------------------------------------

constexpr DWORD kUserTextHigh = 255;
constexpr DWORD kRefusedLevel = 0xFFFFFFFF;
enum TLoginNotice : DWORD { lnSucceeded = 2, lnFailed = 3 };

bool LoginDisabled() { return qk_serv::LoginDisabled != 0; }
bool HaveUserManager() { return gLoginLink != nullptr && gLoginLink->HasUserManager(); }

void SetLoginName(const std::string& name) {
  rtbase::StrAssign(qk_main::kLoginNameHigh, qk_main::LoginName, DWORD(name.size()), name.c_str());
}

bool UsersBody(TSystemCall& call) {
  TValue* p = call.Params;
  switch (call.Id) {
    case kIdSetNewUserLevel:
      if (LoginDisabled()) break;
      qk_main::LoginLevel = qk_def::ValueToCard32(p[0], 0);
      SetLoginName(ArgumentText(p[1], qk_main::kLoginNameHigh));
      if (HaveUserManager()) {
        gLoginLink->SetStatusText();
        gLoginLink->Notify(lnSucceeded, qk_main::LoginName, "");
      }
      break;
    case kIdSetNewUserPassword: {
      if (LoginDisabled() || !HaveUserManager()) {
        ResultBoolean(call, false);
        break;
      }
      const std::string name = ArgumentText(p[0], kUserTextHigh);
      const std::string password = ArgumentText(p[1], kUserTextHigh);
      qk_main::LoginLevel = gLoginLink->ValidateUser(name.c_str(), password.c_str());
      const bool ok = qk_main::LoginLevel != kRefusedLevel;
      SetLoginName(ok ? name : std::string());
      gLoginLink->SetStatusText();
      gLoginLink->Notify(ok ? lnSucceeded : lnFailed, name.c_str(), password.c_str());
      ResultBoolean(call, ok);
      break;
    }
    case kIdGetActualUser: {
      DWORD level = 0;
      char name[kUserTextHigh + 1] = "";
      char fullName[kUserTextHigh + 1] = "";
      if (HaveUserManager()) gLoginLink->GetActualUser(level, kUserTextHigh, name, kUserTextHigh, fullName);
      qk_expr::AssignValueCard32Ex(&p[0], level, call.Self);
      qk_expr::AssignValueStringEx(&p[1], kUserTextHigh, name, call.Self);
      qk_expr::AssignValueStringEx(&p[2], kUserTextHigh, fullName, call.Self);
      break;
    }
    case kIdGetUserLevel:
      if (call.Result == nullptr) break;
      ResultCard32(call, HaveUserManager() ? gLoginLink->ValidateUser(ArgumentText(p[0], kUserTextHigh).c_str(),
                                                                      ArgumentText(p[1], kUserTextHigh).c_str())
                                           : 0);
      break;
    case kIdShowLoginWindow:
      if (HaveUserManager()) gLoginLink->ShowLoginWindow();
      break;
    case kIdHideLoginWindow:
      if (HaveUserManager()) gLoginLink->HideLoginWindow();
      break;
    case kIdDisableLogin:
    case kIdEnableLogin:
      qk_serv::LoginDisabled = call.Id == kIdDisableLogin ? 1 : 0;
      break;
    default:
      break;
  }
  return true;
}

// --- Mouse ---------------------------------------------------------------------------------------

bool MouseBody(TSystemCall& call) {
  if (call.Id == kIdSetMouseXY) {
    vcore::SetMouseXY(qk_def::ValueToInt32(call.Params[0], 0), qk_def::ValueToInt32(call.Params[1], 0));
    return true;
  }
  std::int32_t x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  qk_expr::AssignValueInt32Ex(&call.Params[0], x, call.Self);
  qk_expr::AssignValueInt32Ex(&call.Params[1], y, call.Self);
  return true;
}

// --- External programs --------------------------------------------------------------------------

constexpr DWORD kParametersHigh = 259;
constexpr DWORD kExecutePathHigh = 4095;
constexpr DWORD kExecuteParametersHigh = 2047;
constexpr DWORD kNoThread = 0;
constexpr DWORD kAnyThread = 0xFFFFFFFF;
constexpr DWORD kInputPiece = 4096;
constexpr DWORD kOutputPiece = 2048;

// The programs started by RunProgram that may still run, by identifier.
std::map<DWORD, w32::HANDLE>& StartedPrograms() {
  static std::map<DWORD, w32::HANDLE> programs;
  return programs;
}

// Forgets the programs that have ended.
void ForgetEndedPrograms() {
  auto& programs = StartedPrograms();
  for (auto it = programs.begin(); it != programs.end();) {
    if (w32::WaitForSingleObject(it->second, 0) == w32::WAIT_OBJECT_0) {
      w32::CloseHandle(it->second);
      it = programs.erase(it);
    } else {
      ++it;
    }
  }
}

bool RunProgramBody(TSystemCall& call) {
  // The older form has ok first; its other arguments lie one place further.
  const DWORD shift = call.Id == kIdRunProgramOk ? 1 : 0;
  TValue* p = call.Params + shift;
  const std::string name = ArgumentText(p[1], qk_serv::kAppProgramHigh);
  const std::string program = qk_serv::ProgramWithExtension(DWORD(name.size()), name.c_str());
  const std::string parameters = ArgumentText(p[2], kParametersHigh);
  // Position, size and the minimised state mean nothing to a program here.
  w32::PROCESS_INFORMATION info{};
  const bool ok = w32::CreateProcessArgv(qk_serv::ProgramArguments(program, parameters), nullptr, nullptr,
                                         nullptr, &info) != 0;
  if (ok) {
    ForgetEndedPrograms();
    w32::CloseHandle(info.hThread);
    StartedPrograms()[info.dwProcessId] = info.hProcess;
    qk_expr::AssignValueCard32Ex(&p[0], info.dwThreadId, call.Self);
  }
  if (shift)
    qk_expr::AssignValueBooleanEx(&call.Params[0], ok, call.Self);
  else
    ResultBoolean(call, ok);
  return true;
}

bool StopProgramBody(TSystemCall& call) {
  const bool older = call.Id == kIdStopProgramOk;
  const DWORD id = qk_def::ValueToCard32(call.Params[older ? 1 : 0], 0);
  ForgetEndedPrograms();
  bool ok = false;
  if (id != kNoThread && id != kAnyThread) {
    auto& programs = StartedPrograms();
    auto it = programs.find(id);
    ok = it != programs.end() && w32::RequestProcessEnd(it->second);
  }
  if (older)
    qk_expr::AssignValueBooleanEx(&call.Params[0], ok, call.Self);
  else
    ResultBoolean(call, ok);
  return true;
}

// Appends a piece of output up to its first zero byte; false once the
// text would pass the limit (the piece is then dropped).
bool AppendOutput(std::string& out, const char* piece, DWORD n) {
  const void* zero = std::memchr(piece, 0, n);
  const std::size_t length = zero ? std::size_t(static_cast<const char*>(zero) - piece) : n;
  if (out.size() + length > kExecuteOutputLimit) return false;
  out.append(piece, length);
  return true;
}

// Runs the program to its end; with input and output, feeds input to its
// standard input and collects its standard output and error. 0 or the
// system's error code.
DWORD Execute(const std::vector<std::string>& argv, const std::string* input, std::string* output) {
  using w32::HANDLE;
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  const auto closeAll = [&] {
    for (HANDLE* h : {&inRead, &inWrite, &outRead, &outWrite})
      if (*h != nullptr) {
        w32::CloseHandle(*h);
        *h = nullptr;
      }
  };
  w32::STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (output != nullptr) {
    if (!w32::CreatePipe(&inRead, &inWrite, nullptr, 0) || !w32::CreatePipe(&outRead, &outWrite, nullptr, 0)) {
      const DWORD error = w32::GetLastError();
      closeAll();
      return error;
    }
    startup.dwFlags = w32::STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = outWrite;
  }
  w32::PROCESS_INFORMATION info{};
  if (!w32::CreateProcessArgv(argv, nullptr, nullptr, output ? &startup : nullptr, &info)) {
    const DWORD error = w32::GetLastError();
    closeAll();
    return error;
  }
  DWORD error = 0;
  if (output != nullptr) {
    // The program's ends are its own now; ours go: the output ends when the
    // program (and whatever it started) closes it.
    w32::CloseHandle(inRead);
    inRead = nullptr;
    w32::CloseHandle(outWrite);
    outWrite = nullptr;
    // Input is written while output is read, so neither side stalls.
    DWORD writeError = 0;
    std::thread writer([&, in = inWrite] {
      for (std::size_t at = 0; at < input->size();) {
        const DWORD piece = DWORD(std::min<std::size_t>(kInputPiece, input->size() - at));
        DWORD written = 0;
        if (!w32::WriteFile(in, input->data() + at, piece, &written, nullptr)) {
          writeError = w32::GetLastError();
          break;
        }
        at += written;
      }
      w32::CloseHandle(in);  // the end of the input
    });
    inWrite = nullptr;
    char piece[kOutputPiece];
    bool fits = true;
    for (;;) {
      DWORD n = 0;
      if (!w32::ReadFile(outRead, piece, sizeof piece, &n, nullptr)) {
        const DWORD e = w32::GetLastError();
        if (e != w32::ERROR_BROKEN_PIPE) error = e;
        break;
      }
      if (n == 0) break;
      if (fits) fits = AppendOutput(*output, piece, n);
    }
    writer.join();
    if (error == 0) error = writeError;
    if (error == 0 && !fits) error = w32::ERROR_NOT_ENOUGH_MEMORY;
  }
  w32::WaitForSingleObject(info.hProcess, w32::INFINITE);
  w32::CloseHandle(info.hProcess);
  w32::CloseHandle(info.hThread);
  closeAll();
  return error;
}

bool ExecuteProgramBody(TSystemCall& call) {
  TValue* p = call.Params;
  const std::string path = ArgumentText(p[0], kExecutePathHigh);
  const std::string parameters = ArgumentText(p[1], kExecuteParametersHigh);
  const std::vector<std::string> argv = qk_serv::ProgramArguments(path, parameters);
  DWORD error = 0;
  if (call.Id == kIdExecuteProgramPiped) {
    std::string input;
    const char* chars = nullptr;
    DWORD length = 0;
    if (qk_def::GetValueStringAdrLen(p[2], chars, length) && chars != nullptr) {
      input.assign(chars, length);
    } else {
      input = ArgumentText(p[2], kExecutePathHigh);
    }
    std::string output;
    error = path.empty() ? DWORD(w32::ERROR_FILE_NOT_FOUND) : Execute(argv, &input, &output);
    if (error == 0) qk_expr::AssignValueStringEx(&p[3], DWORD(output.size()), output.c_str(), call.Self);
    if (error != 0) qk_expr::AssignValueCard32Ex(&p[4], error, call.Self);
  } else {
    error = path.empty() ? DWORD(w32::ERROR_FILE_NOT_FOUND) : Execute(argv, nullptr, nullptr);
    if (error != 0) qk_expr::AssignValueCard32Ex(&p[2], error, call.Self);
  }
  ResultBoolean(call, error == 0);
  return true;
}

// --- Switches, busy window, random numbers, log window, beep ---------------------------------------

constexpr DWORD kBusyTextHigh = 255;

bool SwitchesBody(TSystemCall& call) {
  TValue* p = call.Params;
  switch (call.Id) {
    case kIdSystemMenuEnable:
      if (qk_main::PBackground != nullptr)
        view::CEventHandler::Send(qk_main::PBackground, kSystemMenuEventKind,
                                  qk_def::ValueToBoolean(p[0], 0) ? kSystemMenuEnableCommand
                                                                  : kSystemMenuDisableCommand);
      break;
    case kIdShowBubble:
      qk_main::ShowBubble = qk_def::ValueToBoolean(p[0], 0) ? 1 : 0;
      break;
    case kIdMakeBusyInfo:
      qk_serv::MakeBusyInfo(ArgumentText(p[0], kBusyTextHigh).c_str(), ArgumentText(p[1], kBusyTextHigh).c_str());
      break;
    case kIdMakeAutoUpdatingBusyInfo:
      qk_serv::MakeAutoUpdatingBusyInfo(ArgumentText(p[0], kBusyTextHigh).c_str(),
                                        ArgumentText(p[1], kBusyTextHigh).c_str(), qk_expr::ValueToTimeMS(p[2]));
      break;
    case kIdUpdateBusyInfo:
      qk_serv::UpdateBusyInfo();
      break;
    case kIdUpdateNewTextBusyInfo:
      qk_serv::UpdateNewTextBusyInfo(ArgumentText(p[0], kBusyTextHigh).c_str());
      break;
    case kIdSetText2BusyInfo:
      qk_serv::SetText2BusyInfo(ArgumentText(p[0], kBusyTextHigh).c_str());
      break;
    case kIdDoneBusyInfo:
      qk_serv::DoneBusyInfo();
      break;
    case kIdRandomize:
      rtbase::Randomize();
      break;
    case kIdRandOut:
      qk_expr::AssignValueLongRealEx(&p[0], rtbase::RandomReal(), call.Self);
      break;
    case kIdRand:
      if (call.Result != nullptr) ResultReal(call, rtbase::RandomReal());
      break;
    case kIdShowLogWindow:
      if (qk_main::PLog != nullptr) qk_main::PLog->ShowWindow();
      break;
    case kIdHideLogWindow:
      if (qk_main::PLog != nullptr) qk_main::PLog->HideWindow();
      break;
    case kIdBeep:
      rtbase::Beep(qk_def::ValueToCard32(p[0], 0), qk_expr::ValueToTimeMS(p[1]));
      break;
    default:
      break;
  }
  return true;
}

// --- Colours --------------------------------------------------------------------------------------

constexpr DWORD kColorTextHigh = 255;

// The colour a name gives; 0 for a name that does not parse.
DWORD ParsedColor(const TValue& v) {
  const std::string name = ArgumentText(v, kColorTextHigh);
  DWORD color = 0;
  if (!qk_tool::StringToColor(DWORD(name.size()), name.c_str(), color)) color = 0;
  return color;
}

std::string ColorText(DWORD color) {
  char text[kColorTextHigh + 1] = "";
  qk_tool::CreateColorString(color, false, kColorTextHigh, text);
  return text;
}

DWORD RGBOf(const TValue* p) {
  return vgr::MakeRGB(qk_def::ValueToCard8(p[0], 0), qk_def::ValueToCard8(p[1], 0), qk_def::ValueToCard8(p[2], 0));
}

void AssignComponents(TSystemCall& call, DWORD color) {
  qk_expr::AssignValueCard8Ex(&call.Params[1], vgr::GetRed(color), call.Self);
  qk_expr::AssignValueCard8Ex(&call.Params[2], vgr::GetGreen(color), call.Self);
  qk_expr::AssignValueCard8Ex(&call.Params[3], vgr::GetBlue(color), call.Self);
}

bool ColorsBody(TSystemCall& call) {
  const TValue* p = call.Params;
  switch (call.Id) {
    case kIdColorRGBToColor:
      ResultCard32(call, RGBOf(p));
      break;
    case kIdColorColorToRGB:
      AssignComponents(call, qk_def::ValueToCard32(p[0], 0));
      break;
    case kIdColorRGBToName:
      ResultText(call, ColorText(RGBOf(p)));
      break;
    case kIdColorNameToRGB:
      AssignComponents(call, ParsedColor(p[0]));
      break;
    case kIdColorColorToName:
      ResultText(call, ColorText(qk_def::ValueToCard32(p[0], 0)));
      break;
    case kIdColorNameToColor:
      ResultCard32(call, ParsedColor(p[0]));
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

ILoginLink* SetLoginLink(ILoginLink* link) {
  ILoginLink* previous = gLoginLink;
  gLoginLink = link;
  return previous;
}

void RegisterSystemProcedures() {
  RegisterProcedureBody(kIdSetNewUserLevel, kIdEnableLogin, UsersBody);
  RegisterProcedureBody(kIdSetMouseXY, kIdGetMouseXY, MouseBody);
  RegisterProcedureBody(kIdRunProgramOk, kIdRunProgram, RunProgramBody);
  RegisterProcedureBody(kIdStopProgramOk, kIdStopProgram, StopProgramBody);
  RegisterProcedureBody(kIdExecuteProgram, kIdExecuteProgramPiped, ExecuteProgramBody);
  RegisterProcedureBody(kIdSystemMenuEnable, kIdRand, SwitchesBody);
  RegisterProcedureBody(kIdColorRGBToColor, kIdColorNameToColor, ColorsBody);
  RegisterProcedureBody(kIdShowLogWindow, kIdBeep, SwitchesBody);
}

}  // namespace qk_sys
