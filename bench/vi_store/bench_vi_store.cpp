// The dBase table engine of vi_store: a table of 100,000 records of four
// fields loaded and saved again by CDBFTable, against a plain buffered
// read and write of the same bytes; and 100,000 records appended one by
// one (each in whole 64 KB units, the block moved at each unit boundary),
// against appends of the same records to a std::vector<char>.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ratio.h"
#include "vi_arxb/dbf_table.h"

namespace store_bench {

namespace fs = std::filesystem;

constexpr int kRecords = 100000;

const fs::path& Dir() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("bench_vi_store_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void Define(vi_arxb::CDBFTable& t) {
  t.SetFileRedirection(nullptr);
  const struct {
    const char* name;
    qk::INT type;
    qk::DWORD length, decimals;
  } fields[] = {{"JMENO", vi_arxb::ftCharacter, 20, 0},
                {"HODNOTA", vi_arxb::ftNumeric, 10, 3},
                {"DATUM", vi_arxb::ftDate, 8, 0},
                {"STAV", vi_arxb::ftLogical, 1, 0}};
  for (const auto& f : fields) {
    qk::INT type = f.type;
    qk::DWORD length = f.length, decimals = f.decimals;
    t.AddField(qk::DWORD(std::strlen(f.name)), f.name, type, length, decimals);
  }
  t.CheckStructure();
}

// The table's file, written once.
const std::string& TableFile() {
  static const std::string path = [] {
    vi_arxb::CDBFTable t;
    Define(t);
    for (int i = 0; i < kRecords; ++i) {
      t.AppendRecord();
      const std::string v = std::to_string(i * 0.5);
      t.SetFieldValue(qk::DWORD(i + 1), 7, "HODNOTA", qk::DWORD(v.size()), v.c_str());
      t.SetFieldValue(qk::DWORD(i + 1), 5, "JMENO", 6, "cerpadlo");
    }
    const std::string p = (Dir() / "table.dbf").string();
    t.Save(qk::DWORD(p.size()), p.c_str());
    t.Done();
    return p;
  }();
  return path;
}

void OursLoadSave() {
  const std::string& in = TableFile();
  const std::string out = (Dir() / "ours.dbf").string();
  vi_arxb::CDBFTable t;
  t.SetFileRedirection(nullptr);
  t.Open(qk::DWORD(in.size()), in.c_str());
  t.Save(qk::DWORD(out.size()), out.c_str());
  qkbench::Keep(t.GetRecordCount());
  t.Done();
}

void TheirsReadWrite() {
  std::ifstream in(TableFile(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream((Dir() / "theirs.dbf").string(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  qkbench::Keep(bytes.size());
}

void OursAppend() {
  vi_arxb::CDBFTable t;
  Define(t);
  for (int i = 0; i < kRecords; ++i) t.AppendRecord();
  qkbench::Keep(t.GetRecordCount());
  t.Done();
}

void TheirsAppend() {
  constexpr std::size_t kLength = 1 + 20 + 10 + 8 + 1;
  const std::vector<char> blank(kLength, ' ');
  std::vector<char> block;
  for (int i = 0; i < kRecords; ++i) block.insert(block.end(), blank.begin(), blank.end());
  qkbench::Keep(block.size());
}

QK_RATIO("dbf_table_load_save_vs_buffered_io", OursLoadSave, TheirsReadWrite);
QK_RATIO("dbf_append_vs_vector", OursAppend, TheirsAppend);

void BM_LoadSave(benchmark::State& state) {
  for (auto _ : state) OursLoadSave();
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond);

void BM_Append(benchmark::State& state) {
  for (auto _ : state) OursAppend();
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);

}  // namespace store_bench
