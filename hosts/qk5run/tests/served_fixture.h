// Applications run by the runtime host as child processes beside the
// administration service (service_fixture.h): the host started on a
// fixture of the test data, under the serving instance's id or without
// one, its standard output appended to the fixture's .out file in the
// test's folder (a restarted server adds to what it wrote before), its
// standard error in the fixture's .err file; a server once the service
// lists its shared section; and the numbers and counts of its debug lines.
//
// Every serving application listens on a data port claimed for the test
// program's run (testkit/port_claim.h), the same each time the same
// application starts again: a server left to take the default port, or
// any port when that is taken, can find a port another test program's
// server has just left, and that program's clients, reconnecting there,
// meet a stranger.
//
// Threads: the test's. Errors: StartServer fails the test with the
// server's standard error.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "admin_table.h"
#include "program_child.h"
#include "qk_ipc/module.h"
#include "service_fixture.h"
#include "testkit/port_claim.h"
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
    std::stringstream text;
    text << std::ifstream(fs::path(QK_TEST_DATA_DIR) / (source != nullptr ? source : fixture), std::ios::binary).rdbuf();
    std::ofstream(folder / "app" / fixture, std::ios::binary | std::ios::trunc) << WithDataPort(text.str(), fixture);
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >> \"" + Out(fixture).string() + "\"", QK5RUN_PROGRAM};
    if (withId) args.push_back(std::string("/id:") + instanceText_);
    for (const std::string& a : {std::string("--stop-after"), std::string(stopAfter), (folder / "app" / fixture).string()})
      args.push_back(a);
    return ChildProgram("/bin/sh", args, folder / (std::string(fixture) + ".err"), env);
  }
  // The application's text with its remote access naming the data port
  // claimed for the application (by its name), unless it names one.
  std::string WithDataPort(std::string text, const std::string& application) {
    const std::size_t policy = text.find(kAccessPolicy);
    const std::size_t end = policy == std::string::npos ? policy : text.find(';', policy);
    if (end == std::string::npos || text.find(kServerPort) != std::string::npos) return text;
    unsigned& port = dataPorts_[application];
    if (port == 0) port = testkit::ServerPort();
    text.insert(end + 1, "\n    " + std::string(kServerPort) + " = " + std::to_string(port) + ";");
    return text;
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
  static constexpr const char* kAccessPolicy = "default_access_policy";
  static constexpr const char* kServerPort = "server_port";
  const char* instanceText_;
  // The data port of each application that serves, by its name.
  std::map<std::string, unsigned> dataPorts_;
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
