// A recording systemctl for tests: placed first on PATH, it appends its
// arguments to calls.log beside it, answers is-active from the file
// "active", which start creates and stop removes, takes its time to
// start while the file "slow" exists, and fails disable while the file
// "disable-fails" exists and daemon-reload while "reload-fails" exists.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace svctest {

class FakeSystemctl {
 public:
  std::filesystem::path dir;

  FakeSystemctl() {
    char tmpl[] = "/tmp/qk_svc_XXXXXX";
    if (mkdtemp(tmpl) != nullptr) dir = tmpl;
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::create_directories(dir / "units");
    const auto script = dir / "bin" / "systemctl";
    std::ofstream(script) << "#!/bin/sh\n"
                             "d=$(dirname \"$0\")/..\n"
                             "echo \"$*\" >> \"$d/calls.log\"\n"
                             "case \"$1\" in\n"
                             "  is-active) [ -f \"$d/active\" ] && exit 0; exit 3 ;;\n"
                             "  start) [ -f \"$d/slow\" ] && sleep 20; touch \"$d/active\" ;;\n"
                             "  stop) rm -f \"$d/active\" ;;\n"
                             "  disable) [ -f \"$d/disable-fails\" ] && exit 1 ;;\n"
                             "  daemon-reload) [ -f \"$d/reload-fails\" ] && exit 1 ;;\n"
                             "esac\n"
                             "exit 0\n";
    chmod(script.c_str(), 0755);
    oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", ((dir / "bin").string() + ":" + oldPath_).c_str(), 1);
    setenv("QK_SYSTEMD_UNIT_DIR", (dir / "units").c_str(), 1);
  }
  ~FakeSystemctl() {
    setenv("PATH", oldPath_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    std::ifstream in(dir / "calls.log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void ClearCalls() const { std::filesystem::remove(dir / "calls.log"); }
  std::filesystem::path Unit() const { return dir / "units" / "QkIPCSvc.service"; }
  std::string UnitText() const {
    std::stringstream s;
    s << std::ifstream(Unit()).rdbuf();
    return s.str();
  }
  void Flag(const char* name, bool on) const {
    if (on) {
      std::ofstream(dir / name) << "";
    } else {
      std::filesystem::remove(dir / name);
    }
  }

 private:
  std::string oldPath_;
};

}  // namespace svctest
