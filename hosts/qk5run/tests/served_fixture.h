// Applications run by the runtime host as child processes beside the
// administration service (service_fixture.h): the host started on a
// fixture of the test data, under the serving instance's id or without
// one, its standard output appended to the fixture's .out file in the
// test's folder (a restarted server adds to what it wrote before), its
// standard error in the fixture's .err file; a server once the service
// lists its shared section; and the numbers and counts of its debug lines.
//
// Threads: the test's. Errors: StartServer fails the test with the
// server's standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "admin_table.h"
#include "program_child.h"
#include "qk_ipc/module.h"
#include "service_fixture.h"
#include "testkit/time_scale.h"

namespace admintest {

// The time limit of an application that the case ends itself (s): two
// minutes at the slowest pace the suite allows (testkit::BackstopSeconds).
inline const std::string kEndedByTheCase = std::to_string(testkit::BackstopSeconds(120));

class CServedApplicationTest : public CServiceTest {
 protected:
  // instanceText: the serving instance's id (16 hexadecimal digits).
  explicit CServedApplicationTest(const char* instanceText) : instanceText_(instanceText) {}

  // source: the test data file run under the fixture's name (the fixture
  // itself when null).
  ChildProgram StartApplication(const char* fixture, const char* stopAfter = "120", bool withId = true,
                                const char* source = nullptr) {
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / (source != nullptr ? source : fixture), folder / "app" / fixture,
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >> \"" + Out(fixture).string() + "\"", QK5RUN_PROGRAM};
    if (withId) args.push_back(std::string("/id:") + instanceText_);
    for (const std::string& a : {std::string("--stop-after"), std::string(stopAfter), (folder / "app" / fixture).string()})
      args.push_back(a);
    return ChildProgram("/bin/sh", args, folder / (std::string(fixture) + ".err"), env);
  }
  std::filesystem::path Out(const char* fixture) const { return folder / (std::string(fixture) + ".out"); }
  std::string OutText(const char* fixture) const {
    std::stringstream s;
    s << std::ifstream(Out(fixture)).rdbuf();
    return s.str();
  }
  // The serving application, once the service (started before) lists its
  // instance and its shared section.
  void StartServer(ChildProgram& server, const char* fixture, const char* source = nullptr) {
    server = StartApplication(fixture, kEndedByTheCase.c_str(), true, source);
    const TTableView table = ListedOnceStarted(server, fixture);
    ASSERT_FALSE(table.Sections.empty()) << OutText(fixture) << server.Err();
  }
  // What the service lists of the serving instance once it lists the
  // instance and a section: waited for while the application (started as
  // the fixture) runs, up to the bound of a start; the last view when it
  // ended or the bound was spent.
  TTableView ListedOnceStarted(const ChildProgram& server, const char* fixture) {
    qk_ipc::TUniqueId instance = qk_ipc::undefUniqueId;
    EXPECT_TRUE(qk_ipc::TextToUniqueId(instanceText_, std::string(instanceText_).size(), instance));
    TTableView view;
    bool ended = false;
    const bool listed = testkit::WaitFor(
        "the service's list of the serving instance and its section",
        [&] {
          view = Enumerate(*tool, instance);
          if (!view.Instances.empty() && !view.Sections.empty()) return true;
          ended = !server.Running();
          return ended;
        },
        static_cast<int>(kStartWaitMs), [&] { return OutText(fixture) + server.Err(); }, 100);
    EXPECT_TRUE(listed && !ended) << (ended ? "the server ended before the service listed it"
                                            : "the service listed no section of the server within a start's bound");
    return view;
  }

 private:
  const char* instanceText_;
};

// How often a text stands in an output.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The numbers of the debug lines that hold the text (its value after the
// text), in order.
inline std::vector<double> Numbers(const std::string& out, const std::string& text) {
  std::vector<double> numbers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(text);
    if (at != std::string::npos) numbers.push_back(std::strtod(line.c_str() + at + text.size(), nullptr));
  }
  return numbers;
}

}  // namespace admintest
