// The scripted dial-up library of the network driver's tests: the seven
// functions answer from the script the test sets (scripted_ras.h), with the
// records' sizes checked as the published interface checks them.
#include "scripted_ras.h"

// One script object, created at first use, holds both the answers the test sets and the record of
// what was asked, so the pointer from ScriptedRas and the driver's calls meet in the same state. A
// dial stores the caller's window there, and events from the dial or from PostDialEvent go to that
// window. They are posted, not sent, so the driver handles them only when it next takes messages,
// after the call has returned.
#define SCRIPTED_EXPORT extern "C" __attribute__((visibility("default")))

using qk::BOOL;
using qk::DWORD;
using scripted_ras::TScript;

namespace {

TScript& Script() {
  static TScript script;
  return script;
}

// Fails until a dial has stored a window, and again after a dial that passed a null notifier. The
// state travels as the first message parameter and the error as the second.
bool Posted(DWORD state, DWORD error) {
  const TScript& s = Script();
  const qk::UINT message = w32::RegisterWindowMessageA(ras::RASDIALEVENT);
  return s.Window != nullptr && w32::PostMessageW(s.Window, message, state, error) != 0;
}

}  // namespace

SCRIPTED_EXPORT TScript* ScriptedRas() { return &Script(); }

SCRIPTED_EXPORT BOOL PostDialEvent(DWORD state, DWORD error) { return Posted(state, error) ? 1 : 0; }

SCRIPTED_EXPORT DWORD RasEnumEntriesA(const char*, const char*, ras::RASENTRYNAMEA* entries, DWORD* size,
                                      DWORD* count) {
  std::vector<ras::RASENTRYNAMEA> names;
  for (const std::string& n : Script().PhoneBook) {
    ras::RASENTRYNAMEA e{};
    ras::PutText(e.szEntryName, n.c_str());
    names.push_back(e);
  }
  return ras::AnswerList(names, entries, size, count);
}

SCRIPTED_EXPORT DWORD RasEnumConnectionsA(ras::RASCONNA* connections, DWORD* size, DWORD* count) {
  return ras::AnswerList(Script().Connections, connections, size, count);
}

SCRIPTED_EXPORT DWORD RasGetEntryDialParamsA(const char*, ras::RASDIALPARAMSA* params, BOOL* password) {
  if (params == nullptr || password == nullptr) return ras::ERROR_INVALID_PARAMETER;
  return ras::SizeIs(params) ? 0 : ras::ERROR_INVALID_SIZE;
}

SCRIPTED_EXPORT DWORD RasDialA(ras::RASDIALEXTENSIONS*, const char*, ras::RASDIALPARAMSA* params, DWORD notifierType,
                               void* notifier, ras::HRASCONN* connection) {
  if (params == nullptr || connection == nullptr) return ras::ERROR_INVALID_PARAMETER;
  if (!ras::SizeIs(params)) return ras::ERROR_INVALID_SIZE;
  TScript& s = Script();
  // Counted only once the arguments have passed the checks, so a malformed dial leaves the record
  // untouched while a refused one is still recorded.
  ++s.Dials;
  s.LastDial = *params;
  s.NotifierType = notifierType;
  s.Window = static_cast<w32::HWND>(notifier);
  *connection = s.DialHandle;
  // A refusal returns before any event is posted, but the handle has already been handed out.
  if (s.DialAnswer != 0) return s.DialAnswer;
  for (const scripted_ras::TEvent& e : s.DialEvents) Posted(e.State, e.Error);
  return 0;
}

SCRIPTED_EXPORT DWORD RasHangUpA(ras::HRASCONN connection) {
  TScript& s = Script();
  // A null handle is counted and recorded too, although it is answered with an error.
  ++s.HangUps;
  s.HungUp.push_back(connection);
  return connection != nullptr ? 0 : ras::ERROR_INVALID_HANDLE;
}

SCRIPTED_EXPORT DWORD RasGetConnectStatusA(ras::HRASCONN, ras::RASCONNSTATUSA* status) {
  if (status == nullptr) return ras::ERROR_BUFFER_INVALID;
  if (!ras::SizeIs(status)) return ras::ERROR_INVALID_SIZE;
  TScript& s = Script();
  // Calls rejected above use up no answer. With two scripted answers, the first two valid queries
  // take entries 0 and 1 and the third falls through to KeepConnected.
  const std::size_t at = std::size_t(s.StatusQueries++);
  if (at < s.StatusAnswers.size()) {
    status->rasconnstate = s.StatusAnswers[at].State;
    return s.StatusAnswers[at].Answer;
  }
  if (!s.KeepConnected) return ras::ERROR_INVALID_HANDLE;
  status->rasconnstate = ras::RASCS_Connected;
  return 0;
}

SCRIPTED_EXPORT DWORD RasGetProjectionInfoA(ras::HRASCONN, DWORD projection, void* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr) return ras::ERROR_BUFFER_INVALID;
  // The length is compared before the buffer is treated as a record, and the caller gets back the
  // size needed for a second call.
  if (*size < sizeof(ras::RASPPPIPA)) {
    *size = sizeof(ras::RASPPPIPA);
    return ras::ERROR_BUFFER_TOO_SMALL;
  }
  auto* ip = static_cast<ras::RASPPPIPA*>(buffer);
  if (!ras::SizeIs(ip)) return ras::ERROR_INVALID_SIZE;
  const TScript& s = Script();
  if (projection != ras::RASP_PppIp || !s.ProjectionGiven) return ras::ERROR_PROTOCOL_NOT_CONFIGURED;
  ip->dwError = 0;
  ras::PutText(ip->szIpAddress, s.LocalIp.c_str());
  ras::PutText(ip->szServerIpAddress, s.ServerIp.c_str());
  return 0;
}
