// The httpd instrument's life on the GUI thread: Initialize starts its
// server on the loopback and a real socket request is answered, a second
// start after Finalize serves again, Finalize ends a connected browser,
// and a port that is taken makes Initialize fail with the server's
// message. The instrument is compiled for running by the real compiler;
// its operations are reached through their virtual slots. The client runs
// on a thread of its own while the test's GUI thread serves the messages.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "client.h"
#include "httpd_fixtures.h"
#include "vi_websrv/server.h"

namespace {

using vi_websrv_test::CWebCompiler;
using vi_websrv_test::TMode;
using vi_websrv_test::WebApplication;

constexpr int kWaitMs = 10000;

class HttpdLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_websrv_test::StartHost(host_, error)) << error;
    dir_ = vi_websrv_test::TempFolder("lifecycle");
    vi_websrv_test::WriteFile(dir_ / "index.htm", "<html>index</html>");
    port_ = vi_websrv_test::FreeServerPort();
    ASSERT_NE(port_, 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The instrument of a section listening on the test's port.
  vi_websrv::CHttpd* Compile(CWebCompiler& c) {
    c.Compile(WebApplication("ip_address = '127.0.0.1'; ip_port = " + std::to_string(port_) + "; root_dir = '" +
                             dir_.string() + "';"),
              TMode::Run);
    EXPECT_TRUE(c.Errors.empty()) << c.Errors[0];
    return c.Web();
  }

  // The future's value once it is there, the GUI thread served meanwhile.
  template <class T>
  T Await(std::future<T>& f) {
    EXPECT_TRUE(vi_basic_test::PumpUntil(
        [&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kWaitMs));
    return f.get();
  }

  // One request on a connection of its own; the status line of the answer.
  std::string StatusOf(const std::string& request) {
    auto answer = std::async(std::launch::async, [port = port_, request] {
      const int fd = httptest::Connect(std::uint16_t(port));
      if (fd < 0) return std::string("no connection");
      httptest::SendAll(fd, request);
      const httptest::TResponse r = httptest::ReadResponse(fd, kWaitMs);
      httptest::Close(fd);
      return r.ok ? r.StatusLine() : std::string("no answer");
    });
    return Await(answer);
  }

  vi_basic_test::CTestHost host_;
  std::filesystem::path dir_;
  int port_ = 0;
};

TEST_F(HttpdLifecycle, TheServerAnswersOnTheLoopbackAndAgainAfterARestart) {
  CWebCompiler c;
  vi_websrv::CHttpd* web = Compile(c);
  ASSERT_NE(web, nullptr);
  char err[256] = "";
  qk::DWORD state = 0;
  ASSERT_TRUE(web->Initialize(state, sizeof err - 1, err)) << err;
  EXPECT_NE(web->SweeperThread, nullptr);
  EXPECT_EQ(StatusOf("GET /missing.htm HTTP/1.0\r\n\r\n"), "HTTP/1.0 404 Not Found");
  web->Finalize(false);
  EXPECT_EQ(web->PServer, nullptr);
  EXPECT_EQ(web->SweeperThread, nullptr);
  // Started again: the sweeper is made anew and the port is served again.
  ASSERT_TRUE(web->Initialize(state, sizeof err - 1, err)) << err;
  EXPECT_NE(web->SweeperThread, nullptr);
  EXPECT_EQ(StatusOf("GET /missing.htm HTTP/1.0\r\n\r\n"), "HTTP/1.0 404 Not Found");
  web->Finalize(false);
}

TEST_F(HttpdLifecycle, FinalizeEndsAConnectedBrowser) {
  CWebCompiler c;
  vi_websrv::CHttpd* web = Compile(c);
  ASSERT_NE(web, nullptr);
  char err[256] = "";
  qk::DWORD state = 0;
  ASSERT_TRUE(web->Initialize(state, sizeof err - 1, err)) << err;
  // A browser that connects and sends nothing yet.
  std::promise<void> connected;
  auto connectedFuture = connected.get_future();
  auto closed = std::async(std::launch::async, [port = port_, &connected] {
    const int fd = httptest::Connect(std::uint16_t(port));
    connected.set_value();
    if (fd < 0) return false;
    std::string rest;
    const bool ended = httptest::WaitClosed(fd, rest, kWaitMs);
    httptest::Close(fd);
    return ended;
  });
  connectedFuture.wait();
  // The server has taken the connection once it counts it.
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return web->PServer->ConnectionCount == 1; }, kWaitMs));
  web->Finalize(false);
  EXPECT_TRUE(Await(closed));
  EXPECT_EQ(web->SweeperThread, nullptr);
}

TEST_F(HttpdLifecycle, APortInUseFailsTheStartWithTheServersMessage) {
  CWebCompiler c;
  vi_websrv::CHttpd* web = Compile(c);
  ASSERT_NE(web, nullptr);
  char err[256] = "";
  qk::DWORD state = 0;
  ASSERT_TRUE(web->Initialize(state, sizeof err - 1, err)) << err;
  CWebCompiler second;
  vi_websrv::CHttpd* other = Compile(second);
  ASSERT_NE(other, nullptr);
  char otherErr[256] = "";
  EXPECT_FALSE(other->Initialize(state, sizeof otherErr - 1, otherErr));
  EXPECT_STREQ(otherErr, "bind: The specified address is already in use.");
  other->Finalize(false);
  web->Finalize(false);
}

// The instrument of a running application, started by the kernel, answers
// a browser on its port; stopping the application ends it cleanly.
TEST_F(HttpdLifecycle, ARunningApplicationAnswersABrowser) {
  std::string error;
  ASSERT_TRUE(vi_frame_test::RunUntilEnd(host_, vi_websrv_test::PlaceApplication("serve.qk", dir_, port_), error))
      << error;
  EXPECT_EQ(StatusOf("GET /missing.htm HTTP/1.1\r\nHost: plant\r\nConnection: close\r\n\r\n"),
            "HTTP/1.1 404 Not Found");
  host_.Stop();
  EXPECT_FALSE(host_.StoppedAfterError());
}

}  // namespace
