// The archive engine on its own: a dBase engine bound to a descriptor and
// to an instrument of the instrument base whose directories block places
// every file in a temporary folder of the test. The test gives the
// expression values the instrument evaluates (the mask, delete, date and
// time expressions), sets the clock the engine reads, and reads what the
// instrument writes to the message log.
//
// Threads: the test's. Errors: assertions of the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "qk_comp/redirection.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "views/vcore.h"

namespace qk_odbc_test {

namespace fs = std::filesystem;

// An instrument whose evaluations answer what the test gives (type 1, a
// failed evaluation, when it gives nothing) and whose log lines are kept.
class CProbeInstrument : public qk_vinst::CInstrument {
 public:
  std::function<bool(qk_expr::TExprTreeRecord*, double&)> Evaluate;
  std::vector<std::string> Log;

  void EvaluateExpression(qk_expr::TExprTreeRecord* tree, qk::DWORD type, qk_def::TValue& value) override {
    double v = 0;
    if (Evaluate && Evaluate(tree, v)) {
      if (type == qk_def::vtBoolean) qk_def::SetValueBoolean(&value, v != 0);
      else qk_def::SetValueLongReal(&value, v);
    } else {
      value.Type = qk_def::vtNotAValue;
    }
  }
  void AddLogMessage(qk::DWORD kind, bool, qk::DWORD high, const char* text) override {
    if (kind == qk_vinst::lkError) Log.emplace_back(text, ::strnlen(text, high + 1));
  }
};

// The local clock the engine reads. The test sets it on its thread while
// the engine's threads read it: the time is kept under a lock.
class CTestClock : public vcore::IClock {
 public:
  CTestClock() { previous_ = vcore::SetClock(this); }
  ~CTestClock() override { vcore::SetClock(previous_); }
  void Now(w32::SYSTEMTIME& local) override {
    std::lock_guard<std::mutex> hold(lock_);
    local = time_;
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }
  void At(int year, int month, int day, int hour, int minute, int second = 0) {
    std::lock_guard<std::mutex> hold(lock_);
    time_ = {};
    time_.wYear = qk::WORD(year), time_.wMonth = qk::WORD(month), time_.wDay = qk::WORD(day);
    time_.wHour = qk::WORD(hour), time_.wMinute = qk::WORD(minute), time_.wSecond = qk::WORD(second);
  }
  void SetMilliseconds(int ms) {
    std::lock_guard<std::mutex> hold(lock_);
    time_.wMilliseconds = qk::WORD(ms);
  }

 private:
  std::mutex lock_;
  w32::SYSTEMTIME time_{};
  vcore::IClock* previous_ = nullptr;
};

// Symbolic tree addresses the probe's evaluation tells apart.
inline qk_expr::TExprTreeRecord* Tree(int which) {
  static char trees[8];
  return reinterpret_cast<qk_expr::TExprTreeRecord*>(&trees[which]);
}

inline std::string FileBytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EngineTest : public ::testing::Test {
 protected:
  fs::path Dir;
  qk_comp::CQKRed Red;
  CProbeInstrument Instrument;
  qk_odbc::CFileDescriptor Descriptor;
  qk_odbc::CDBF* Engine = nullptr;

  void SetUp() override {
    static int counter = 0;
    Dir = fs::temp_directory_path() / ("qk_odbc_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    const std::string d = Dir.string() + "/";
    std::strncpy(Red.defaultDir, d.c_str(), sizeof Red.defaultDir - 1);
    std::strncpy(Red.baseDir, d.c_str(), sizeof Red.baseDir - 1);
    Instrument.PRed = &Red;
    std::strcpy(Instrument.Name.Text, "archiv");
    std::strcpy(Descriptor.FileExtension, "DBF");
  }
  void TearDown() override {
    Drop();
    Descriptor.MaskExpression = Descriptor.DeleteExpression = nullptr;
    Descriptor.DateItem.Expression = Descriptor.TimeItem.Expression = nullptr;
    Descriptor.DisposeData(nullptr);
    Instrument.PRed = nullptr;
    fs::remove_all(Dir);
  }
  // A new engine bound to the descriptor.
  qk_odbc::CDBF* Make() {
    Drop();
    Engine = static_cast<qk_odbc::CDBF*>(qk_odbc::CreateDataEngine(qk_odbc::kEngineDBF));
    EXPECT_TRUE(Engine->Init(&Descriptor, &Instrument)) << Engine->LastError;
    return Engine;
  }
  void Drop() {
    if (Engine == nullptr) return;
    Engine->Done();
    void* p = Engine;
    rtbase::StorageFree(p);
    Engine = nullptr;
  }
  // The name part of a path the engine gives (either separator).
  static std::string NamePart(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
  }
  // A path the engine gives, with the separators of this system.
  static std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  std::string Name(unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi) {
    char path[qk_odbc::kPathHigh + 1] = {};
    Engine->CreateFileName(y, mo, d, h, mi, qk_odbc::kPathHigh, path);
    return NamePart(path);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Bytes(const fs::path& f) { return FileBytes(f); }
};

}  // namespace qk_odbc_test
