// The archiver's section messages, its procedures and the edges of its
// cycle, on the test host with vi_store joined to its run directory: the
// messages of sections the compiler checks, the external resource it
// names, a start that its data source stops, and a running application of
// archivers the test activates through their procedures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_host.h"
#include "store_host.h"
#include "qk/cp1250.h"
#include "qk_log/output_hook.h"
#include "qk_serv/instrument_library.h"
#include "qk_vinst/methods.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "vi_store/archiver.h"
#include "w32/module.h"

namespace {

namespace fs = std::filesystem;
using namespace qk::literals;
using vi_store::CArchiver;

class ArchiverCases : public vi_store_test::CStoreHostSuite {
 protected:
  static std::string App(const std::string& body) {
    return "instrument\n  archiver a;\n" + body + "\n  end_archiver;\nend_instrument;\n";
  }
};

// The log lines of the messages list while a hook is installed.
std::vector<std::string>* gLog = nullptr;
void Collect(char list, const char* text) {
  if (gLog != nullptr && list == qk_log::kHookInformative) gLog->push_back(w32::Cp1250ToUtf8(text));
}

// The class map the manager's scan writes with vi_store in the run
// directory: the library's five classes in the order of its table.
TEST_F(ArchiverCases, TheScannedClassMapEqualsItsGolden) {
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "instr.ini";
  const std::string map = vi_basic_test::ReadFile(gHost->RunDir / "instr.ini");
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u != nullptr && std::string(u) == "1") {
    std::ofstream(golden, std::ios::binary) << map;
    return;
  }
  EXPECT_EQ(map, vi_basic_test::ReadFile(golden));
}

TEST_F(ArchiverCases, SectionMessages) {
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  };
  const char* item = "    item name = 'A'; type = numeric; length = 6; dec_places = 1; expression = 1; end_item;";
  const Case cases[] = {
      {"an expression before the type", "    item name = 'A'; expression = 1; type = numeric; end_item;",
       "Není definovanán typ položky"},
      {"a date item's expression", "    item name = 'D'; type = date; length = 8; expression = 1; end_item;",
       "Není definovanán typ položky"},
      {"a second expression",
       "    item name = 'A'; type = numeric; length = 6; expression = 1; expression = 2; end_item;",
       "Výraz redefinován"},
      {"a second condition", std::string(item) + " condition = true; condition = false;", "Výraz redefinován"},
      {"an unknown word of an item", "    item name = 'A'; colour = 1; end_item;", "Neznámý identifikátor"},
      {"an unknown colour", std::string(item) + " colors; paper = red; end_colors;", "Neznámé klíčové slovo"},
      {"a number for an entry", "    5;", "Očekáván identifikátor"},
      {"a word no archive knows", "    colour_of_file = 3;", "Neznámý identifikátor"},
      {"a field the engine refuses", "    item name = '1A'; type = numeric; length = 6; expression = 1; end_item;",
       "1A : Chybné jméno položky"},
  };
  for (const Case& k : cases) {
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(App(k.body))) << k.what;
    EXPECT_EQ(k.message, c.FirstMessage()) << k.what;
  }
}

// The external resource the environment asks of an archiver (kind 0,
// index 0) is its ODBC data source, when one is enabled; an archive of
// files has none and leaves the buffer, and other kinds and indexes have
// nothing to answer.
TEST_F(ArchiverCases, TheExternalResourceIsTheEnabledDataSource) {
  const fs::path dsn = fs::path(::testing::TempDir()) / ("vi_store_plant_" + std::to_string(::getpid()) + ".dsn");
  std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=plant.db\n";
  const std::string files = "    file name = 'ARC'; end_file;";
  const std::string source = " dsn = '" + dsn.string() + "'; end_odbc;";
  const struct {
    std::string body;
    qk::DWORD kind, index;
    bool answer;
    std::string buffer;
  } cases[] = {
      {files + " odbc enable;" + source, 0, 0, true, dsn.string()},
      {files + " odbc" + source, 0, 0, true, "untouched"},
      {files, 0, 0, true, "untouched"},
      {files + " odbc enable;" + source, 0, 1, false, "untouched"},
      {files + " odbc enable;" + source, 1, 0, false, "untouched"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.body + " kind " + std::to_string(k.kind) + " index " + std::to_string(k.index));
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(App(k.body))) << c.FirstMessage();
    auto* a = static_cast<CArchiver*>(c.Instrument("a"));
    ASSERT_NE(a, nullptr);
    char buffer[256] = "untouched";
    EXPECT_EQ(k.answer, a->GetInstrumentInfo(k.kind, k.index, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
    EXPECT_EQ(k.buffer, buffer);
  }
  fs::remove(dsn);
}

bool Value(CArchiver* a, const qk_expr::TDELongHandle& ref) {
  qk_def::TValue v{};
  a->GetDataElement(ref, nullptr, &v);
  const bool b = v.Type == qk_def::vtBoolean && v.Boolean;
  qk_def::DoneValue(&v);
  return b;
}

void Set(CArchiver* a, const qk_expr::TDELongHandle& ref, bool on) {
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, on);
  a->SetDataElement(ref, nullptr, v);
  qk_def::DoneValue(&v);
}

bool Call(CArchiver* a, const char* signature) {
  char declared[64] = "";
  const qk::DWORD id = a->GetIdOfName(qk::DWORD(std::strlen(signature)) - 1, signature, true, 63, declared);
  if (id == qk_vinst::kNoMethod) return false;
  EXPECT_STREQ(declared, signature);
  qk_def::TValue result{};
  char err[80] = "x";
  const bool ok = a->Invoke(id, nullptr, result, sizeof err - 1, err);
  EXPECT_STREQ(err, "") << "the error text is cleared";
  return ok;
}

qk::DWORD Records(const fs::path& file) {
  const std::string b = vi_basic_test::ReadFile(file);
  if (b.size() < 8) return 0;
  return qk::DWORD(std::uint8_t(b[4])) | qk::DWORD(std::uint8_t(b[5])) << 8;
}

// DoArchive# is one cycle: nothing without items (the output untouched),
// nothing while the condition is false, a record and TRUE on the output
// otherwise; FlushBuffer# writes the cache out. An icon entry only logs,
// and a strip of 10 x 50 becomes 28 x 28.
TEST_F(ArchiverCases, DoArchiveAndFlushBufferInARunningApplication) {
  const std::string app = R"(var
  gate : boolean {init_value = false};
  mark : boolean {init_value = true};
end_var;
instrument
  panel main; owner = background; position = 0, 0, 320, 100; end_panel;
  archiver empty; owner = main; position = 0, 0, 150, 28; output = mark;
    file name = 'EMP'; end_file;
  end_archiver;
  archiver pictured; owner = main; position = 200, 0, 10, 50; icon = 'x.ico'; end_archiver;
  archiver gated; owner = main; position = 0, 30, 150, 28; condition = gate; output = gate;
    file name = 'GAT'; cache = 10; end_file;
    item name = 'N'; type = numeric; length = 6; dec_places = 1; expression = 2.5; end_item;
  end_archiver;
end_instrument;
)";
  std::vector<std::string> log;
  gLog = &log;
  const qk_log::TOutputHook previous = qk_log::SetOutputHook(Collect);
  const bool running = vi_basic_test::RunText(*gHost, "cases", app);
  const auto logged = [&] {
    for (const std::string& l : log)
      if (l.find("archiver pictured : Parameter ignorován (icon = x.ico)") != std::string::npos) return true;
    return false;
  };
  vi_basic_test::PumpUntil(logged, 5000);
  qk_log::SetOutputHook(previous);
  gLog = nullptr;
  ASSERT_TRUE(running) << gHost->Error;
  EXPECT_TRUE(logged()) << testing::PrintToString(log);
  const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(8, "archiver");
  const auto find = [&](const char* name) {
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, name);
    return i != nullptr && qk::DWORD(i->ClassHandle) == handle ? static_cast<CArchiver*>(i) : nullptr;
  };
  CArchiver* empty = find("empty");
  CArchiver* gated = find("gated");
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(gated, nullptr);
  CArchiver* pictured = find("pictured");
  ASSERT_NE(pictured, nullptr);
  EXPECT_EQ(pictured->Rect.w, vi_store::kStripHeight);
  EXPECT_EQ(pictured->Rect.h, vi_store::kStripHeight);
  char unknown[64] = "";
  EXPECT_EQ(empty->GetIdOfName(9, "Archive#", true, 63, unknown), qk_vinst::kNoMethod);

  Set(empty, empty->Output, false);
  EXPECT_TRUE(Call(empty, "DoArchive#"));
  EXPECT_FALSE(Value(empty, empty->Output)) << "no items: the output is not touched";

  EXPECT_TRUE(Call(gated, "DoArchive#"));
  EXPECT_TRUE(Call(gated, "FlushBuffer#"));
  const fs::path dir = gHost->RunDir;
  const auto gatFiles = [&] {
    std::vector<fs::path> f;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("GAT", 0) == 0) f.push_back(e.path());
    return f;
  };
  EXPECT_TRUE(gatFiles().empty()) << "a false condition writes nothing";
  EXPECT_FALSE(Value(gated, gated->Output));
  Set(gated, gated->Output, true);
  EXPECT_TRUE(Call(gated, "DoArchive#"));
  EXPECT_TRUE(Call(gated, "DoArchive#"));
  EXPECT_TRUE(Value(gated, gated->Output));
  EXPECT_TRUE(gatFiles().empty()) << "cached";
  EXPECT_TRUE(Call(gated, "FlushBuffer#"));
  ASSERT_EQ(gatFiles().size(), 1u);
  EXPECT_EQ(Records(gatFiles()[0]), 2u);
  gHost->Stop();
  EXPECT_FALSE(gHost->StoppedAfterError());
}

// An archiver whose section was never read (no engine): FlushBuffer# does
// nothing and answers TRUE; an id the class does not have answers FALSE.
TEST(ArchiverAlone, FlushBufferWithoutAnEngine) {
  const std::string path = std::string(QK_RUN_DIR) + "/vi_store.so";
  w32::HMODULE module = w32::LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  auto make = reinterpret_cast<qk_serv::TLibMakeInstrument>(
      reinterpret_cast<void*>(w32::GetProcAddress(module, qk_serv::kExportMakeInstrument)));
  ASSERT_NE(make, nullptr);
  auto* a = static_cast<CArchiver*>(make(7, "archiver"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Engine, nullptr);
  qk_def::TValue result{};
  char err[8] = "";
  EXPECT_TRUE(a->Invoke(vi_store::prFlushBuffer, nullptr, result, sizeof err - 1, err));
  EXPECT_TRUE(a->Invoke(vi_store::prDoArchive, nullptr, result, sizeof err - 1, err));
  EXPECT_FALSE(a->Invoke(7, nullptr, result, sizeof err - 1, err));
  qk_vinst::DestroyInstrument(a);
  w32::FreeLibrary(module);
}

}  // namespace
