// The procedures an application calls through the kernel's QueryProc: the
// driver's version and the versions the kernel gave to Check, consuming
// exceptions, the dial-up settings and operations, connecting and
// disconnecting remote servers by name, and the log level while it runs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "qknetdrv/net_driver.h"

namespace qknetdrv {

namespace {

// A text argument or result: a 256-character buffer.
bool IsText(const qk_def::TValue* v) { return v != nullptr && v->Type == vtString && v->DrvBuffer != nullptr; }
// A number argument or result.
bool IsNumber(const qk_def::TValue* v) { return v != nullptr && v->Type == vtLongReal; }

// A text argument stored in a setting of 256 characters.
void Take(char* setting, const qk_def::TValue* v) {
  if (!IsText(v)) return;
  const std::size_t n = strnlen(v->DrvBuffer, kTextHigh);
  std::memmove(setting, v->DrvBuffer, n);
  setting[n] = 0;
}
// The text of a text argument.
std::string TextOf(const qk_def::TValue* v) {
  return IsText(v) ? std::string(v->DrvBuffer, strnlen(v->DrvBuffer, kTextHigh)) : std::string();
}

void PutNumber(qk_def::TValue* v, DWORD number) {
  if (IsNumber(v)) v->LongReal = double(number);
}

// A number as a log level: truncated toward zero; below 0 (or not a
// number) is 0, beyond the word's range its largest value.
DWORD LevelOf(double number) {
  if (!(number > 0)) return 0;
  if (number >= 4294967295.0) return 0xFFFFFFFF;
  return DWORD(std::trunc(number));
}

enum class TProcedure {
  GetVersion,
  GetMajorVersion,
  GetMinorVersion,
  GetAPIMajorVersion,
  GetAPIMinorVersion,
  EnableException,
  SetEntryName,
  DialUp,
  HangUp,
  SetPassword,
  SetUserName,
  Connect,
  Disconnect,
  SetLogNetEvents,
};
struct TProcedureName {
  const char* Name;
  TProcedure Procedure;
};
constexpr TProcedureName kProcedures[] = {
    {"GetVersion", TProcedure::GetVersion},
    {"GetMajorVersion", TProcedure::GetMajorVersion},
    {"GetMinorVersion", TProcedure::GetMinorVersion},
    {"GetAPIMajorVersion", TProcedure::GetAPIMajorVersion},
    {"GetAPIMinorVersion", TProcedure::GetAPIMinorVersion},
    {"EnableException", TProcedure::EnableException},
    {"SetEntryName", TProcedure::SetEntryName},
    {"DialUp", TProcedure::DialUp},
    {"HangUp", TProcedure::HangUp},
    {"SetPassword", TProcedure::SetPassword},
    {"SetUserName", TProcedure::SetUserName},
    {"Connect", TProcedure::Connect},
    {"Disconnect", TProcedure::Disconnect},
    {"SetLogNetEvents", TProcedure::SetLogNetEvents},
};

}  // namespace

void CNetDriver::SetLogLevel(DWORD level) {
  LogLevel = level;
  for (vlist::CListElem* e = RemoteClients.first; e != nullptr; e = e->next)
    if (CNetConnection* c = static_cast<CRemoteClientListElem*>(e)->Connection) c->SetLogLevel(level);
  for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next)
    if (CNetConnection* c = static_cast<CRemoteServerListElem*>(e)->Connection) c->SetLogLevel(level);
}

void CNetDriver::QueryProc(const qk_def::TValue& name, qk_def::TValue* argument) {
  if (!IsText(&name)) return;
  const char* text = name.DrvBuffer;
  const TProcedureName* found = nullptr;
  for (const TProcedureName& p : kProcedures)
    if (std::strncmp(text, p.Name, kTextHigh + 1) == 0) found = &p;
  if (found == nullptr) return;
  const TCoreVersion& core = CoreVersion();
  switch (found->Procedure) {
    case TProcedure::GetVersion:
      if (IsText(argument)) {
        const char* info = DriverInfo();
        const std::size_t n = std::min<std::size_t>(std::strlen(info), kTextHigh);
        std::memcpy(argument->DrvBuffer, info, n);
        argument->DrvBuffer[n] = 0;
      }
      break;
    case TProcedure::GetMajorVersion: PutNumber(argument, core.Minor); break;
    case TProcedure::GetMinorVersion: PutNumber(argument, core.Release); break;
    case TProcedure::GetAPIMajorVersion: PutNumber(argument, core.InterfaceMajor); break;
    case TProcedure::GetAPIMinorVersion: PutNumber(argument, core.InterfaceMinor); break;
    case TProcedure::EnableException: ConsumeException(); break;
    case TProcedure::SetEntryName: Take(EntryName, argument); break;
    case TProcedure::DialUp:
      Take(DialUpServer, argument);
      DialUp();
      break;
    case TProcedure::HangUp: HangUp(); break;
    case TProcedure::SetPassword:
      if (IsText(argument)) {
        WipeSecret(Password, sizeof Password);
        Take(Password, argument);
      }
      break;
    case TProcedure::SetUserName: Take(UserName, argument); break;
    case TProcedure::Connect:
      if (CRemoteServerListElem* server = IsText(argument) ? ServerById(TextOf(argument).c_str()) : nullptr)
        ConnectServer(*server);
      break;
    case TProcedure::Disconnect:
      if (CRemoteServerListElem* server = IsText(argument) ? ServerById(TextOf(argument).c_str()) : nullptr) {
        const bool had = server->Connection != nullptr;
        if (had) ClearConnection(*server);
        AddException(exError, ecDisconnected, "", had ? server->ServerId : "");
      }
      break;
    case TProcedure::SetLogNetEvents:
      if (IsNumber(argument)) SetLogLevel(LevelOf(argument->LongReal));
      break;
  }
}

}  // namespace qknetdrv
