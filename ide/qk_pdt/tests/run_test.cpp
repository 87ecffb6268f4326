// End to end: the channel map that the inspector writes from a fixture
// definition binds the test driver in a compiled application run by the
// runtime host, and the driver's values reach the application's channels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "child_program.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/pdt_parser.h"
#include "recording_document.h"
#include "views/view.h"

namespace qk_pdt {
namespace run_test {

namespace fs = std::filesystem;

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(InspectorMap, BindsTheDriverInACompiledApplication) {
  ASSERT_TRUE(view::Init_());
  const fs::path data = fs::path(QK_TEST_DATA_DIR) / "e2e";
  const fs::path folder = fs::temp_directory_path() / ("qk_pdt_run_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "app");
  fs::copy_file(data / "narrow.par", folder / "app" / "narrow.par");
  // The test driver opens its parameter file by the name it is given, so
  // the copy names it with its full path.
  std::string app = FileText(data / "narrow.qk");
  const std::string par = "'narrow.par'";
  app.replace(app.find(par), par.size(), "'" + (folder / "app" / "narrow.par").string() + "'");
  std::ofstream(folder / "app" / "narrow.qk", std::ios::binary) << app;

  // The table of the definition's fixed channels, saved as the map.
  CRecordingDocument doc;
  CVarScope root;
  root.SetOwner(&doc);
  doc.root = &root;
  vlist::CList sections, keywords;
  CChannelTable table;
  {
    CPdtParser parser;
    const std::string text = FileText(data / "narrow.pdt");
    parser.Init(&doc, text, &root, &sections);
    char message[kTextHigh + 1] = {};
    DWORD line = 0, position = 0;
    bool multiple = false, noChannels = false;
    ASSERT_TRUE(parser.Parse(&table, &keywords, kTextHigh, message, line, position, multiple, noChannels)) << message;
    parser.Done();
  }
  ASSERT_EQ(2u, table.GetBlockCount());
  const std::string map = (folder / "app" / "narrow.dmf").string();
  char message[kTextHigh + 1] = {};
  ASSERT_TRUE(table.SaveChannelMap(static_cast<DWORD>(map.size()), map.c_str(), kTextHigh, message)) << message;
  EXPECT_EQ("begin\r\n  1 - 2 longint input\r\n  5 real input\r\nend.\r\n", FileText(map));

  qk5run_test::CHostChild child(folder, {"--stop-after", "2", (folder / "app" / "narrow.qk").string()},
                                QK5RUN_PROGRAM, {{"TZ", "UTC"}});
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  // Each channel logs channel * 1000 + a cycle number of the driver.
  const std::string out = child.Out();
  int seen = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    for (auto [name, channel] : {std::pair{"c1 = ", 1}, std::pair{"c2 = ", 2}, std::pair{"r5 = ", 5}}) {
      const auto at = line.find(name);
      if (line.rfind("D ", 0) != 0 || at == std::string::npos) continue;
      const double v = std::stod(line.substr(at + std::string(name).size()));
      if (v == 0) continue;  // before the first cycle completed
      EXPECT_GT(v, channel * 1000.0) << line;
      EXPECT_LT(v, channel * 1000.0 + 1000) << line;
      seen++;
    }
  }
  EXPECT_GE(seen, 3) << out << child.Err();
  fs::remove_all(folder);
}

}  // namespace run_test
}  // namespace qk_pdt
