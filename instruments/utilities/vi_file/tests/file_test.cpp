// The file instrument in a running application, in a temporary folder:
// every procedure once against a golden log and the bytes it wrote, the
// share mode against a second writer, and the faults of its section.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qk/cp1250.h"
#include "rtbase/file.h"
#include "section_compiler.h"
#include "system_host.h"
#include "vi_file/file.h"
#include "w32/errors.h"

namespace {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;
using vi_basic_test::NewTempFolder;
using vi_basic_test::ReadFile;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(char(b));
  return s;
}

TEST(FileInstrument, EveryProcedureOnceWritesAndReadsItsLayout) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  const fs::path dir = NewTempFolder("file");
  ASSERT_TRUE(vi_system_test::RunUntilEnd(host, vi_system_test::PlaceFixture("file_procedures.qk", dir), error))
      << error;
  vi_system_test::ExpectGoldenLines("file_procedures.txt", host.DebugLines);
  // The layouts: bool, card8, card16, card32, int8, int16, int32 (-2 is
  // FE FF FF FF), single, double, the text lines, then "abc" with its
  // length byte; the file was cut at 31 and "whole" replaced it, then
  // Append added "+".
  EXPECT_EQ(ReadFile(dir / "all.bin"), "whole+");
  EXPECT_TRUE(fs::exists(dir / "second.bin"));
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  fs::remove_all(dir);
}

TEST(FileInstrument, BinaryValuesHaveTheMachineLayout) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  const fs::path dir = NewTempFolder("file");
  // Larger than one dynamic string holds (sparse: nothing is written).
  {
    std::ofstream(dir / "big.bin").put('x');
  }
  fs::resize_file(dir / "big.bin", std::uintmax_t(vi_file::kMaxFileText) + 1);
  ASSERT_TRUE(vi_system_test::RunUntilEnd(host, vi_system_test::PlaceFixture("file_layouts.qk", dir), error))
      << error;
  EXPECT_EQ(ReadFile(dir / "int.bin"), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ReadFile(dir / "size.bin"), Bytes({0x03, 0x61, 0x62, 0x63}));
  EXPECT_EQ(ReadFile(dir / "short.bin"), Bytes({0x34, 0x12}));
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  EXPECT_EQ(ReadFile(dir / "bytes.bin"), all);
  vi_system_test::ExpectGoldenLines("file_layouts.txt", host.DebugLines);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  fs::remove_all(dir);
}

// The compatibility form IOresult#n keeps the low 16 bits of a code the
// platform reports (such codes come from outside: 0x12345 stands for one).
TEST(FileInstrument, IOresultThroughItsArgumentKeepsTheLow16Bits) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  const qk::DWORD handle = manager->GetClassHandle(3, "file");
  qk::DWORD flags = 0;
  qk_vinst::CInstrument* made = manager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  auto* file = static_cast<vi_file::CFile*>(made);
  file->IOResult = 0x12345;
  qk_def::TValue argument{}, result{};
  qk_def::SetValueInt32(&argument, 7);
  char text[256] = "";
  EXPECT_TRUE(file->Invoke(vi_file::prIOresultCompat, &argument, result, sizeof text - 1, text));
  EXPECT_EQ(argument.Type, qk_def::vtInt32);
  EXPECT_EQ(argument.Int32, 0x2345);
  EXPECT_TRUE(file->Invoke(vi_file::prIOresult, nullptr, result, sizeof text - 1, text));
  EXPECT_EQ(result.Card32, 0x12345u);
  EXPECT_FALSE(file->Invoke(vi_file::kFileProcedures, nullptr, result, sizeof text - 1, text));
  qk_def::DoneValue(&result);
  qk_vinst::DestroyInstrument(made);
  manager->DoneInstrument(handle);
  host.Stop();
}

TEST(FileInstrument, SectionTakesOnlySystemKeywords) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"", ""},
      {"rem = 'poznámka';", ""},
      {"path = 'a';", "Neznámý identifikátor"},
      {"7;", "Očekáván identifikátor"},
  };
  for (const TCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(std::string("instrument\n  file f; ") + k.Body + " end_file;\nend_instrument;\n");
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message) << k.Body;
  }
  host.Stop();
}

}  // namespace
