// The runtime host runs compiled application files: the example saved with
// Save through the core's compiler runs as its source does (start and stop
// lines, the counter rising from 1, history rows), with and without a
// password; a wrong password, "cancel" and another key text end the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "hello_output.h"
#include "history_rows.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qke_com/qkx.h"
#include "views/view.h"

namespace qkx_run_tests {

namespace fs = std::filesystem;
using qk::DWORD;
using qk5run_test::CHostChild;

using qk5run_test::kCompileStart;
using qk5run_test::kStopStart;
using qk5run_test::Qk5runCounters;
const char kBadPassword[] = "Chybné heslo QKX souboru";

class QkxRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_QKX::Init_();
  }
  void SetUp() override {
    folder = fs::temp_directory_path() / ("qke_qkx_run_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "app");
  }
  void TearDown() override {
    ::unsetenv("QK_DIALOG_ANSWERS");
    ::unsetenv("QK_QKX_KEY");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // The example saved as a QKX file in the application folder.
  fs::path SaveHello(const char* name, const char* password) {
    std::stringstream s;
    s << std::ifstream(fs::path(QK_EXAMPLES_DIR) / "hello" / "hello.qk", std::ios::binary).rdbuf();
    const std::string text = s.str();
    qk_comp::CLinkBuffer source;
    source.Init(text.data(), DWORD(text.size()));
    qk_comp::CCompiler compiler;
    const fs::path target = folder / "app" / name;
    const std::string p = target.string();
    EXPECT_EQ(0u, qke_QKX::Save(DWORD(p.size()), p.c_str(), &compiler, &source, password != nullptr,
                                password ? DWORD(std::strlen(password)) : 0, password ? password : ""));
    return target;
  }
  void Answers(const std::vector<std::string>& lines) {
    const fs::path file = folder / "answers";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << "\n";
    out.close();
    ::setenv("QK_DIALOG_ANSWERS", file.c_str(), 1);
  }
  // Runs the host on the file; its exit code.
  int Run(const fs::path& app, const char* seconds = "3") {
    CHostChild child(folder, {"--stop-after", seconds, app.string()});
    const int code = child.Wait();
    out = child.Out();
    err = child.Err();
    return code;
  }
  void ExpectRanLikeTheSource() {
    const std::size_t start = out.find(kCompileStart), stop = out.find(kStopStart);
    ASSERT_NE(std::string::npos, start) << out << err;
    ASSERT_NE(std::string::npos, stop) << out;
    const std::vector<double> counters = Qk5runCounters(out);
    ASSERT_GE(counters.size(), 2u) << out;
    for (std::size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(double(i + 1), counters[i]);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(qk5run_test::QueryRows(folder / "app" / "hello.sqlite", "SELECT \"UTC\" FROM \"history\"", rows));
    EXPECT_GE(rows.size(), 1u);
  }

  fs::path folder;
  std::string out, err;
};

TEST_F(QkxRun, HelloRunsFromItsCompiledFile) {
  const fs::path app = SaveHello("hello.qkx", nullptr);
  ASSERT_EQ(0, Run(app)) << out << err;
  ExpectRanLikeTheSource();
}

TEST_F(QkxRun, ProtectedHelloRunsWithItsPasswordAndNeverShowsIt) {
  const char* password = "Tajné-heslo-9";
  const fs::path app = SaveHello("hello.QKX", password);
  Answers({password});
  ASSERT_EQ(0, Run(app)) << out << err;
  ExpectRanLikeTheSource();
  EXPECT_NE(std::string::npos, err.find("Heslo QKX souboru")) << err;
  EXPECT_EQ(std::string::npos, out.find(password));
  EXPECT_EQ(std::string::npos, err.find(password));
}

TEST_F(QkxRun, WrongPasswordCancelAndAnotherKeyTextEndTheRun) {
  const fs::path guarded = SaveHello("guarded.qkx", "heslo");
  const fs::path open = SaveHello("open.qkx", nullptr);
  Answers({"jiné"});
  EXPECT_EQ(1, Run(guarded));
  EXPECT_NE(std::string::npos, err.find(kBadPassword)) << err;
  EXPECT_EQ(std::string::npos, err.find("jiné"));
  Answers({"cancel"});
  EXPECT_EQ(1, Run(guarded));
  EXPECT_NE(std::string::npos, err.find(kBadPassword)) << err;
  // The host reads another key text: the header no longer deciphers.
  ::setenv("QK_QKX_KEY", "another-key-text-20c", 1);
  EXPECT_EQ(1, Run(open));
  EXPECT_NE(std::string::npos, err.find(kBadPassword)) << err;
  EXPECT_EQ(std::string::npos, err.find("another-key-text-20c"));
  // A key text of another length is refused, naming the setting alone.
  ::setenv("QK_QKX_KEY", "short", 1);
  EXPECT_EQ(1, Run(open));
  EXPECT_NE(std::string::npos, err.find("QK_QKX_KEY")) << err;
  EXPECT_EQ(std::string::npos, err.find("short")) << err;
}

}  // namespace qkx_run_tests
