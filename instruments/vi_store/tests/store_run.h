// What the library's tests of running applications share: the local
// clock of a run, set and moved on by the test; an environment variable
// set for one test; a file's bytes; the records of a dBase file read
// field by field; and the instrument of a class and the data element the
// running application names.
//
// Threads: the test's. Errors: an unreadable file gives no bytes and no
// records.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk/types.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_main/core.h"
#include "views/vcore.h"
#include "w32/codepage.h"

namespace vi_store_test {

namespace fs = std::filesystem;

// The local clock of a run (UTC), set and moved on by the test while the
// run's threads read it: the time is kept in an atomic.
class CSetClock : public vcore::IClock {
 public:
  CSetClock(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
    now_ = timegm(&t);
    previous_ = vcore::SetClock(this);
  }
  ~CSetClock() override { vcore::SetClock(previous_); }
  void Advance(int seconds) { now_ += seconds; }
  void Now(w32::SYSTEMTIME& local) override {
    std::tm t{};
    const std::time_t now = now_.load();
    gmtime_r(&now, &t);
    local = {};
    local.wYear = qk::WORD(t.tm_year + 1900), local.wMonth = qk::WORD(t.tm_mon + 1), local.wDay = qk::WORD(t.tm_mday);
    local.wDayOfWeek = qk::WORD(t.tm_wday);
    local.wHour = qk::WORD(t.tm_hour), local.wMinute = qk::WORD(t.tm_min), local.wSecond = qk::WORD(t.tm_sec);
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }
  // The clock's time of the day in milliseconds.
  qk::DWORD DayMs() const {
    std::tm t{};
    const std::time_t now = now_.load();
    gmtime_r(&now, &t);
    return qk::DWORD(((t.tm_hour * 60 + t.tm_min) * 60 + t.tm_sec) * 1000);
  }

 private:
  std::atomic<std::time_t> now_{0};
  vcore::IClock* previous_ = nullptr;
};

// The records of a dBase file as field name -> text (blanks at the end cut).
inline std::vector<std::map<std::string, std::string>> DbfRecords(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::map<std::string, std::string>> out;
  if (b.size() < 32) return out;
  const auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(b[at])) | std::size_t(std::uint8_t(b[at + 1])) << 8; };
  const std::size_t count = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
  std::vector<std::pair<std::string, std::size_t>> fields;
  for (std::size_t at = 32; at + 32 <= header && b[at] != '\r'; at += 32)
    fields.emplace_back(std::string(b.c_str() + at), std::size_t(std::uint8_t(b[at + 16])));
  for (std::size_t r = 0; r < count && header + (r + 1) * length <= b.size(); ++r) {
    std::size_t at = header + r * length + 1;
    std::map<std::string, std::string> record;
    for (const auto& [name, width] : fields) {
      std::string v = b.substr(at, width);
      while (!v.empty() && v.back() == ' ') v.pop_back();
      while (!v.empty() && v.front() == ' ') v.erase(0, 1);
      record[name] = w32::Cp1250ToUtf8(v);
      at += width;
    }
    out.push_back(record);
  }
  return out;
}

// The environment of one test: a variable set and restored.
class CSetEnv {
 public:
  CSetEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~CSetEnv() {
    if (had_) ::setenv(name_, saved_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The background's instrument of that name when it is of the class (null
// otherwise).
template <class T>
T* InstrumentOfClass(const char* className, const char* name) {
  qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, name);
  const qk::DWORD handle =
      qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(std::strlen(className)) - 1, className);
  return i != nullptr && qk::DWORD(i->ClassHandle) == handle ? static_cast<T*>(i) : nullptr;
}

// The data element of that name in the instrument's compiler.
inline qk_expr::TDELongHandle ElementOf(qk_vinst::CInstrument* instrument, const char* name) {
  qk_expr::CIdTreeElem* e = nullptr;
  if (instrument == nullptr || instrument->PCompiler == nullptr ||
      !instrument->PCompiler->SearchId(qk::DWORD(std::strlen(name)) - 1, name, e) || e == nullptr)
    return qk_expr::kEmptyReference;
  return qk_expr::DEToLongHandle(static_cast<qk_expr::CDataElement*>(e));
}

}  // namespace vi_store_test
