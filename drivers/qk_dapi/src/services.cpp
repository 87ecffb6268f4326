// The driver API library's services: version, time and date, checksums,
// number texts, parameter files, paths and files through the application's
// redirection, wave sounds, the log and the module frame.
#include <cstring>
#include <mutex>

#include "dapi_internal.h"
#include "qk_comp/redirection.h"
#include "qk_dapi/qk_dapi.h"
#include "qk_drv/driver.h"
#include "qk_drv/driver_abi.h"
#include "qk_main/log.h"
#include "qk_serv/wave_player.h"
#include "rtbase/case.h"
#include "rtbase/codepage.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "rtbase/textfile.h"
#include "rtbase/timing.h"
#include "utilkit/checksum.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vsound.h"
#include "views/vstock.h"

namespace qk_dapi {

namespace {

constexpr DWORD kMillisPerHundredth = 10;
constexpr DWORD kCrcA001Start = 0xFFFF;
constexpr DWORD kCrc1021Start = 0;
// Hex_DecStrToCard's working copy, SetAfterFirstBegin's items, the log's
// texts and the paths of FindPath and FindNewPath (highest indexes).
constexpr DWORD kNumberTextHigh = 255;
constexpr DWORD kItemHigh = 63;
constexpr DWORD kLogHigh = 255;
constexpr DWORD kWideLogHigh = 2047;
constexpr char kHexMark = 'H';
constexpr char kBegin[] = "BEGIN";
constexpr DWORD kDecimal = 10;
constexpr DWORD kHexadecimal = 16;

std::once_flag g_initOnce;

// The redirection's path buffer: a copy of the caller's, copied back cut
// at the caller's capacity.
template <class F>
bool WithPathBuffer(DWORD pathHigh, char* path, F&& f) {
  char buffer[kPathHigh + 1];
  rtbase::StrAssign(kPathHigh, buffer, pathHigh, path);
  const bool found = f(buffer);
  rtbase::StrAssign(pathHigh, path, kPathHigh, buffer);
  return found;
}

}  // namespace

void LogLine(const char* text, DWORD code) {
  char line[kLogHigh + 1];
  rtbase::StrAssign(kLogHigh, line, kLogHigh, text);
  if (code != kNoCode) {
    char number[16];
    bool ok = false;
    rtbase::CardToStr(code, sizeof number - 1, number, kDecimal, ok);
    rtbase::StrAppend(kLogHigh, line, sizeof number - 1, number);
  }
  qk_main::AddLogError(0, kLogHigh, line);
}

qk_comp::CQKRed* Redirection(DWORD environment) {
  void* redirection = nullptr;
  if (qk_drv::QKDriverCallback(environment, qk_drv::cbGetRedirection, &redirection) != qk_drv::kCallbackDone)
    return nullptr;
  return static_cast<qk_comp::CQKRed*>(redirection);
}

void GetDAPIVersion(DWORD& version) { version = kDAPIVersion; }

// --- Time and date -------------------------------------------------------------------------------

void GetTime(DWORD& hour, DWORD& minute, DWORD& second, DWORD& hundredths) {
  GetTimeEx(hour, minute, second, hundredths);
  hundredths /= kMillisPerHundredth;
}

void GetTimeEx(DWORD& hour, DWORD& minute, DWORD& second, DWORD& milliseconds) {
  std::int32_t h = 0, m = 0, s = 0, ms = 0;
  vcore::GetTime(h, m, s, ms);
  hour = DWORD(h), minute = DWORD(m), second = DWORD(s), milliseconds = DWORD(ms);
}

void SetTime(DWORD hour, DWORD minute, DWORD second, DWORD hundredths) {
  vcore::SetTime(hour, minute, second, hundredths);
}

void SetTimeEx(DWORD hour, DWORD minute, DWORD second, DWORD milliseconds) {
  vcore::SetTimeMS(hour, minute, second, milliseconds);
}

void GetDate(DWORD& year, DWORD& month, DWORD& day, DWORD& dayOfWeek) {
  std::int32_t y = 0, m = 0, d = 0, w = 0;
  vcore::GetDate(y, m, d, w);
  year = DWORD(y), month = DWORD(m), day = DWORD(d), dayOfWeek = DWORD(w);
}

void SetDate(DWORD year, DWORD month, DWORD day) { vcore::SetDate(year, month, day); }

DWORD GetTimeMS() { return vcore::GetTimeMS(); }

DWORD GetViewsTimeMS() { return rtbase::TickCount(); }

// --- Checksums: exactly count bytes, whatever the highest index says -------------------------------

DWORD GetCRC_A001(DWORD, const void* data, DWORD count) {
  return utilkit::ChecksumUpdate(utilkit::ckCrc16, data, count, kCrcA001Start);
}

DWORD GetCRC_1021(DWORD, const void* data, DWORD count) {
  return utilkit::ChecksumUpdate(utilkit::ckCrcCcitt, data, count, kCrc1021Start);
}

BYTE GetSUM(DWORD, const void* data, DWORD count) {
  const auto* p = static_cast<const BYTE*>(data);
  BYTE sum = 0;
  for (DWORD i = 0; i < count; ++i) sum = BYTE(sum + p[i]);
  return sum;
}

BYTE GetSUM2(DWORD high, const void* data, DWORD count) { return BYTE(0x100 - GetSUM(high, data, count)); }

BYTE GetXOR(DWORD, const void* data, DWORD count) {
  const auto* p = static_cast<const BYTE*>(data);
  BYTE x = 0;
  for (DWORD i = 0; i < count; ++i) x ^= p[i];
  return x;
}

// --- Numbers and text ------------------------------------------------------------------------------

DWORD Hex_DecStrToCard(DWORD high, const char* text, bool& ok) {
  char copy[kNumberTextHigh + 1];
  rtbase::StrAssign(kNumberTextHigh, copy, high, text);
  // A text of 256 characters fills the copy without a terminator.
  const DWORD n = rtbase::StrLength(kNumberTextHigh, copy);
  if (n > 0 && n <= kNumberTextHigh && copy[n - 1] == kHexMark) {
    copy[n - 1] = 0;
    return rtbase::StrToCard(kNumberTextHigh, copy, kHexadecimal, ok);
  }
  return rtbase::StrToCard(kNumberTextHigh, copy, kDecimal, ok);
}

void FRealToStr(double value, DWORD digits, DWORD high, char* text, bool& ok) {
  rtbase::LngRealToStr(qk::INT(digits), false, value, high, text, ok);
}

// --- Parameter files -------------------------------------------------------------------------------

TFileHandle OpenParamFile(DWORD environment, DWORD high, const char* fileName) {
  qk_comp::CQKRed* red = Redirection(environment);
  return red ? red->OpenReadLocated(high, fileName, kParamFileShare) : kInvalidFile;
}

bool SetAfterFirstBegin(TFileHandle file) {
  const auto h = static_cast<rtbase::HFILE>(file);
  char item[kItemHigh + 1];
  for (;;) {
    rtbase::RdItem(h, kItemHigh, item);
    if (rtbase::FileAtEnd(h)) return false;
    rtbase::StrUpper(kItemHigh, item);
    if (std::strcmp(item, kBegin) == 0) return true;
  }
}

void WriteLine(TFileHandle file, DWORD high, const char* text) {
  const auto h = static_cast<rtbase::HFILE>(file);
  rtbase::WrStr(h, high, text);
  rtbase::WrLn(h);
}

// --- Paths and files ---------------------------------------------------------------------------------
// Without an application the operations leave their buffers as they are
// and the files answer kInvalidFile.

void ExpandPath(DWORD environment, DWORD nameHigh, const char* name, DWORD pathHigh, char* path) {
  if (qk_comp::CQKRed* red = Redirection(environment)) red->FullPath(nameHigh, name, pathHigh, path);
}

void SplitPath(DWORD environment, DWORD pathHigh, const char* path, DWORD dirHigh, char* dir, DWORD nameHigh,
               char* name) {
  if (qk_comp::CQKRed* red = Redirection(environment)) red->SplitName(pathHigh, path, dirHigh, dir, nameHigh, name);
}

void MakePath(DWORD environment, DWORD pathHigh, char* path, DWORD dirHigh, const char* dir, DWORD nameHigh,
              const char* name) {
  if (qk_comp::CQKRed* red = Redirection(environment)) red->JoinPath(pathHigh, path, dirHigh, dir, nameHigh, name);
}

void AddExtension(DWORD environment, DWORD pathHigh, char* path, DWORD extHigh, const char* ext) {
  if (qk_comp::CQKRed* red = Redirection(environment)) red->AddExt(pathHigh, path, extHigh, ext);
}

void RemoveExtension(DWORD environment, DWORD pathHigh, char* path) {
  if (qk_comp::CQKRed* red = Redirection(environment)) red->RemoveExt(pathHigh, path);
}

void ChangeExtension(DWORD environment, DWORD pathHigh, char* path, DWORD extHigh, const char* ext) {
  if (qk_comp::CQKRed* red = Redirection(environment)) red->SetExt(pathHigh, path, extHigh, ext);
}

bool IsExtension(DWORD environment, DWORD pathHigh, const char* path, DWORD extHigh, const char* ext) {
  qk_comp::CQKRed* red = Redirection(environment);
  return red && red->HasExt(pathHigh, path, extHigh, ext);
}

bool FindPath(DWORD environment, DWORD nameHigh, const char* name, DWORD pathHigh, char* path) {
  qk_comp::CQKRed* red = Redirection(environment);
  if (red == nullptr) return false;
  return WithPathBuffer(pathHigh, path,
                        [&](char* buffer) { return red->GetFullPath(nameHigh, name, kPathHigh, buffer) != 0; });
}

bool FindNewPath(DWORD environment, DWORD nameHigh, const char* name, DWORD pathHigh, char* path) {
  qk_comp::CQKRed* red = Redirection(environment);
  if (red == nullptr) return false;
  return WithPathBuffer(pathHigh, path,
                        [&](char* buffer) { return red->Resolve(nameHigh, name, kPathHigh, buffer) != 0; });
}

TFileHandle RedOpen(DWORD environment, DWORD nameHigh, const char* name, DWORD shareMode) {
  qk_comp::CQKRed* red = Redirection(environment);
  return red ? red->OpenReadLocated(nameHigh, name, shareMode) : kInvalidFile;
}

TFileHandle RedOpenRW(DWORD environment, DWORD nameHigh, const char* name, DWORD shareMode) {
  qk_comp::CQKRed* red = Redirection(environment);
  return red ? red->OpenLocated(nameHigh, name, shareMode) : kInvalidFile;
}

TFileHandle RedCreate(DWORD environment, DWORD nameHigh, const char* name, DWORD shareMode) {
  qk_comp::CQKRed* red = Redirection(environment);
  return red ? red->Create(nameHigh, name, shareMode) : kInvalidFile;
}

void RedErase(DWORD environment, DWORD nameHigh, const char* name) {
  if (qk_comp::CQKRed* red = Redirection(environment)) red->DeleteLocated(nameHigh, name);
}

DWORD RedIOresult() { return rtbase::FileLastError(); }

// --- Sound and log -------------------------------------------------------------------------------------

DWORD PlayWaveFile(DWORD high, const char* fileName) {
  if (qk_main::WavePlayer == nullptr) return vsound::kWaveNotFound;
  return static_cast<vsound::CWavePlayer*>(qk_main::WavePlayer)->PlayWaveFile(high, fileName);
}

void StopWave() {
  if (qk_main::WavePlayer != nullptr) qk_main::WavePlayer->StopWave();
}

void AddLogMessage(DWORD kind, bool withTime, DWORD high, const char* text) {
  switch (kind) {
    case lmMessage: qk_main::AddLogMessage(withTime, high, text); break;
    case lmError: qk_main::AddLogError(withTime, high, text); break;
    case lmDebug: qk_main::AddLogDebug(withTime, high, text); break;
    default: break;
  }
}

// --- Module frame --------------------------------------------------------------------------------------

void InitModule() {
  ResetPorts();
  ResetTimers();
}

void DoneModule() { ClosePorts(); }

void Init_() {
  // The core's modules set themselves up when the core loads; the
  // framework's GUI thread and stock icons are made here when the core has
  // not made them yet (later calls do nothing).
  std::call_once(g_initOnce, [] {
    view::Init_();
    vstock::Init_();
  });
}

}  // namespace qk_dapi

extern "C" {

void AddLogMessageA(std::uint32_t kind, TDriverBool withTime, std::uint32_t high, const char* text) {
  qk_dapi::AddLogMessage(kind, withTime != 0, high, text);
}

void AddLogMessageW(std::uint32_t kind, TDriverBool withTime, std::uint32_t high, const char16_t* text) {
  char buffer[qk_dapi::kWideLogHigh + 1];
  rtbase::StrWideToAnsi(high, text, qk_dapi::kWideLogHigh, buffer);
  qk_dapi::AddLogMessage(kind, withTime != 0, qk_dapi::kWideLogHigh, buffer);
}

}  // extern "C"

namespace {

// The library's load and unload.
struct TModuleFrame {
  TModuleFrame() { qk_dapi::InitModule(); }
  ~TModuleFrame() { qk_dapi::DoneModule(); }
} g_moduleFrame;

}  // namespace
