// The httpd instrument's procedures called from a compiled procedure of a
// running application: statistics, conversions, and the request data and
// output procedures outside a page procedure, against a golden log.
#include <gtest/gtest.h>

#include "httpd_fixtures.h"

namespace {

TEST(HttpdProcedures, ConversionsStatisticsAndRequestDataOutsideARequest) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_websrv_test::StartHost(host, error)) << error;
  const auto dir = vi_websrv_test::TempFolder("procedures");
  vi_websrv_test::WriteFile(dir / "index.htm", "<html></html>");
  const int port = vi_websrv_test::FreeServerPort();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(vi_frame_test::RunUntilEnd(host, vi_websrv_test::PlaceApplication("procedures.qk", dir, port), error))
      << error;
  vi_frame_test::ExpectGoldenLines("procedures.txt", host.DebugLines);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  std::filesystem::remove_all(dir);
}

}  // namespace
