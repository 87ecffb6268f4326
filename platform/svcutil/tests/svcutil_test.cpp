// The service operations against a recording systemctl and a temporary
// unit folder: the unit written, the calls made, the Win32 codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_systemctl.h"
#include "svcutil/console.h"
#include "svcutil/svcutil.h"
#include "w32/errors.h"

namespace {

using qk::DWORD;
using Calls = std::vector<std::string>;

DWORD Create(const std::u16string& path, const std::u16string& description) {
  return svcutil::CreateDefaultService(static_cast<DWORD>(path.size()), path.c_str(),
                                       static_cast<DWORD>(description.size()),
                                       description.c_str());
}

TEST(Svcutil, LifeCycleWritesTheUnitAndCallsSystemctl) {
  svctest::FakeSystemctl fake;
  unsetenv("QK_SERVICE_USER");
  EXPECT_EQ(w32::ERROR_SERVICE_DOES_NOT_EXIST, svcutil::StartDefaultService(5000));
  EXPECT_EQ(w32::ERROR_SERVICE_DOES_NOT_EXIST, svcutil::StopAndDeleteDefaultService(5000));
  EXPECT_TRUE(fake.Calls().empty());

  ASSERT_EQ(0u, Create(u"/opt/q k/qksvc", u"Služba 100% \"IPC\""));
  EXPECT_EQ(
      "[Unit]\nDescription=Služba 100%% \"IPC\"\nAfter=network.target\n\n[Service]\n"
      "Type=simple\nUser=quorvik\nEnvironmentFile=/etc/quorvik/qksvc.env\n"
      "ExecStart=\"/opt/q k/qksvc\"\nRestart=on-failure\nUMask=0027\nNoNewPrivileges=yes\nPrivateTmp=yes\n"
      "ProtectSystem=strict\nReadWritePaths=\"/var/lib/quorvik\"\n\n[Install]\nWantedBy=multi-user.target\n",
      fake.UnitText());
  EXPECT_EQ((Calls{"daemon-reload", "enable QkIPCSvc.service"}), fake.Calls());
  EXPECT_EQ(w32::ERROR_SERVICE_EXISTS, Create(u"/x", u"y"));

  fake.ClearCalls();
  EXPECT_EQ(w32::ERROR_SERVICE_NOT_ACTIVE, svcutil::StopDefaultService(5000));
  EXPECT_EQ(0u, svcutil::StartDefaultService(5000));
  EXPECT_EQ(w32::ERROR_SERVICE_ALREADY_RUNNING, svcutil::StartDefaultService(5000));
  EXPECT_EQ(0u, svcutil::StopDefaultService(5000));
  EXPECT_EQ((Calls{"is-active --quiet QkIPCSvc.service", "is-active --quiet QkIPCSvc.service",
                   "start QkIPCSvc.service", "is-active --quiet QkIPCSvc.service",
                   "is-active --quiet QkIPCSvc.service", "stop QkIPCSvc.service"}),
            fake.Calls());

  fake.Flag("slow", true);
  EXPECT_EQ(w32::ERROR_SERVICE_REQUEST_TIMEOUT, svcutil::StartDefaultService(300));
  fake.Flag("slow", false);

  fake.ClearCalls();
  EXPECT_EQ(0u, svcutil::StopAndDeleteDefaultService(5000));
  EXPECT_FALSE(std::filesystem::exists(fake.Unit()));
  EXPECT_EQ((Calls{"is-active --quiet QkIPCSvc.service", "disable QkIPCSvc.service",
                   "daemon-reload"}),
            fake.Calls());
}

// The unit runs as the user the setting names when it is written; a value
// that is no user name writes no unit (a line end in it would start a
// setting of its own).
TEST(Svcutil, TheUnitRunsAsTheUserOfTheSetting) {
  svctest::FakeSystemctl fake;
  const struct {
    const char* Setting;
    const char* User;  // null: refused
  } cases[] = {
      {"", "quorvik"},
      {"op", "op"},
      {"_svc.op-2", "_svc.op-2"},
      {"a b", nullptr},
      {"-op", nullptr},
      {"2op", nullptr},
      {"op\nExecStartPre=/bin/sh", nullptr},
      {"abcdefghijklmnopqrstuvwxyz0123456", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setting);
    setenv("QK_SERVICE_USER", c.Setting, 1);
    if (c.User == nullptr) {
      EXPECT_EQ(w32::ERROR_INVALID_PARAMETER, Create(u"/x", u"y"));
      EXPECT_FALSE(std::filesystem::exists(fake.Unit()));
      continue;
    }
    ASSERT_EQ(0u, Create(u"/x", u"y"));
    EXPECT_NE(std::string::npos, fake.UnitText().find(std::string("\nUser=") + c.User + "\n"));
    std::filesystem::remove(fake.Unit());
  }
  EXPECT_EQ(6u, fake.Calls().size());  // reload and enable for each written unit
  unsetenv("QK_SERVICE_USER");
}

TEST(Svcutil, AFolderThatMayNotBeWrittenGivesAccessDenied) {
  svctest::FakeSystemctl fake;
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  std::filesystem::permissions(fake.dir / "units", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
  EXPECT_EQ(w32::ERROR_ACCESS_DENIED, Create(u"/x", u"y"));
  std::filesystem::permissions(fake.dir / "units", std::filesystem::perms::owner_all);
}

}  // namespace

// The console helpers of the service programs: a system error's text has no
// line end, and the own path names this test program.
TEST(ServiceConsole, ErrorTextAndOwnPath) {
  const std::string text = svcutil::SystemErrorText(2);
  ASSERT_FALSE(text.empty());
  EXPECT_NE('\n', text.back());
  EXPECT_NE('\r', text.back());
  EXPECT_EQ(std::string::npos, text.find('\n'));
  const std::string own = svcutil::OwnExecutablePath();
  EXPECT_NE(std::string::npos, own.find("test_svcutil")) << own;
}
