// Debug output: per-thread line buffers and the sink they are handed to.
#include "dbgcon/dbgcon.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "w32/codepage.h"

namespace dbgcon {

namespace {

std::atomic<bool> g_enabled{false};
std::once_flag g_init;
std::mutex g_sinkLock;
Sink g_sink;  // guarded by g_sinkLock

thread_local std::string t_line;

void ReadSetting() {
  const char* v = std::getenv("QK_DBGCON");
  if (v != nullptr && std::strcmp(v, "1") == 0) g_enabled = true;
}

}  // namespace

void Init_() { std::call_once(g_init, ReadSetting); }

bool Enabled() {
  Init_();
  return g_enabled;
}

void Enable(bool on) {
  Init_();
  g_enabled = on;
}

void WriteStr(const char* text) {
  if (!Enabled() || text == nullptr) return;
  t_line += text;
}

void WriteStrN(qk::DWORD high, const char* text) {
  if (!Enabled() || text == nullptr) return;
  std::size_t n = 0;
  while (n <= high && text[n] != 0) ++n;
  t_line.append(text, n);
}

void WriteInt(std::int64_t value) {
  if (!Enabled()) return;
  t_line += std::to_string(value);
}

void WriteCard(std::uint64_t value) {
  if (!Enabled()) return;
  t_line += std::to_string(value);
}

void WriteDelim() { WriteStr(" : "); }

void WriteLn() {
  if (!Enabled()) {
    t_line.clear();
    return;
  }
  std::string line;
  line.swap(t_line);
  std::lock_guard<std::mutex> lock(g_sinkLock);
  if (g_sink) {
    g_sink(line);
  } else {
    std::string u = w32::Cp1250ToUtf8(line);
    u += '\n';
    std::fwrite(u.data(), 1, u.size(), stderr);
  }
}

void WrStr(qk::DWORD high, const char* text) { WriteStrN(high, text); }

void Wr2Str(qk::DWORD high1, const char* first, qk::DWORD high2, const char* second) {
  WriteStrN(high1, first);
  WriteStrN(high2, second);
}

void WrInt(std::int32_t value) { WriteInt(value); }

void WrLn() { WriteLn(); }

void SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(g_sinkLock);
  g_sink = std::move(sink);
}

}  // namespace dbgcon
