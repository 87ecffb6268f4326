// The httpd instrument of a compiled application answering a browser's
// requests over real sockets on 127.0.0.1: files with their types and
// conditional answers, the index file, evaluated pages with live values
// and their cache, a procedure page, a protected file, form data of GET
// and POST reaching data elements and the events, an upload reaching
// OnPostFile, and the PNG picture of a panel against its golden; and the
// pages the web wizard writes (its goldens) showing their panel's picture.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "client.h"
#include "frame_fixtures.h"
#include "golden_files.h"
#include "qk_serv/users.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;

// Ports the instrument accepts lie between 5121 and 16383.
constexpr int kFirstPort = 5121;
constexpr int kLastPort = 16383;
constexpr int kResponseMs = 20000;

// The users of the test: "op" with the password "secret" has level 5.
class CTestUsers : public qk_serv::CUserManager {
 public:
  void Init(qk_comp::CCompiler*) override {}
  void ShowMinimized() override {}
  void SetInvisible(bool) override {}
  qk::DWORD ValidateUser(qk::DWORD, const char* name, qk::DWORD, const char* password) override {
    return std::string(name) == "op" && std::string(password) == "secret" ? 5 : 0xFFFFFFFF;
  }
};
qk_serv::CUserManager* MakeTestUsers() { return new CTestUsers; }

// A compiled application with an httpd instrument running in the test
// host, and a browser's requests to it.
class WebHost : public ::testing::Test {
 protected:
  void TearDown() override {
    host_.Stop();
    qk_serv::ForgetUserManager();
    qk_serv::SetUserManagerMaker(previousUsers_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // A folder of the test with its document root "www".
  void MakeFolder(const std::string& name) {
    folder_ = fs::temp_directory_path() / ("qk_websrv_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "www");
    port_ = httptest::FreePort(kFirstPort, kLastPort);
    ASSERT_NE(port_, 0);
  }
  // Runs the application text (code page 1250) with @PORT@ replaced by the
  // test's port.
  void RunApplication(std::string text) {
    for (std::size_t at = text.find("@PORT@"); at != std::string::npos; at = text.find("@PORT@"))
      text.replace(at, 6, std::to_string(port_));
    const fs::path app = folder_ / "app.qk";
    std::ofstream(app, std::ios::binary) << text;
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_websrv.so"}, error)) << error;
    previousUsers_ = qk_serv::SetUserManagerMaker(MakeTestUsers);
    ASSERT_TRUE(host_.Run(app.string())) << host_.Error;
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / "www" / name, std::ios::binary) << bytes;
  }

  // One request on a connection of its own, answered while the test pumps
  // the GUI thread (which does the application's part of the work).
  httptest::TResponse Fetch(const std::string& request) {
    std::future<httptest::TResponse> answer = std::async(std::launch::async, [&] {
      httptest::TResponse r;
      const int fd = httptest::Connect(std::uint16_t(port_));
      if (fd < 0) return r;
      if (httptest::SendAll(fd, request)) r = httptest::ReadResponse(fd, kResponseMs);
      httptest::Close(fd);
      return r;
    });
    vi_basic_test::PumpUntil(
        [&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, kResponseMs + 5000);
    return answer.get();
  }
  httptest::TResponse Get(const std::string& uri, const std::string& headers = "") {
    return Fetch("GET " + uri + " HTTP/1.0\r\n" + headers + "\r\n");
  }
  httptest::TResponse PostForm(const std::string& uri, const std::string& type, const std::string& body) {
    return Fetch("POST " + uri + " HTTP/1.0\r\nContent-Type: " + type +
                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  // The status line of a HEAD request's answer (which has no body).
  std::string HeadStatus(const std::string& uri) {
    std::future<std::string> answer = std::async(std::launch::async, [&] {
      std::string text;
      const int fd = httptest::Connect(std::uint16_t(port_));
      if (fd < 0) return text;
      if (httptest::SendAll(fd, "HEAD " + uri + " HTTP/1.0\r\n\r\n")) httptest::WaitClosed(fd, text, kResponseMs);
      httptest::Close(fd);
      return text.substr(0, text.find("\r\n"));
    });
    vi_basic_test::PumpUntil(
        [&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, kResponseMs + 5000);
    return answer.get();
  }
  ::testing::AssertionResult LogHas(const std::string& line) {
    if (vi_basic_test::PumpUntil(
            [&] { return std::find(host_.DebugLines.begin(), host_.DebugLines.end(), line) != host_.DebugLines.end(); },
            5000))
      return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "the debug lines:";
    for (const std::string& l : host_.DebugLines) failure << "\n  [" << l << "]";
    return failure;
  }

  fs::path folder_;
  int port_ = 0;
  CTestHost host_;
  qk_serv::TUserManagerMaker previousUsers_ = nullptr;
};

class WebServing : public WebHost {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeFolder("serving"));
    Write("index.htm", "<html>start</html>");
    Write("readme.txt", "plain text");
    Write("empty.txt", "");
    Write("page.htm", "<p>TEMP_NOW|LEVEL_TEXT|RUN_STATE</p>");
    Write("count.htm", "hits=HIT_COUNT");
    Write("values.htm", "A_NOW|B_NOW");
    Write("kick.htm", "KICK KICKS_NOW");
    // "<p>TEMP_NOW</p>" in UTF-16 with its byte order mark.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("<p>TEMP_NOW</p>")) wide += std::string{c, '\0'};
    Write("wide.htm", wide);
    Write("secret.txt", "for operators");
    fs::create_directories(folder_ / "www" / "files");
    Write("files/notes.txt", "notes");
    ASSERT_NO_FATAL_FAILURE(RunApplication(vi_basic_test::ReadFile(vi_frame_test::PlaceFixture("web_plant.qk", folder_))));
  }
};

TEST_F(WebServing, FilesWithTheirTypesTheIndexConditionalAnswersAndMissingFiles) {
  httptest::TResponse r = Get("/readme.txt");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(r.Header("Content-Type"), "text/plain");
  EXPECT_EQ(r.body, "plain text");
  const std::string modified = r.Header("Last-Modified");
  ASSERT_FALSE(modified.empty());
  r = Get("/readme.txt", "If-Modified-Since: " + modified + "\r\n");
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 304 Not Modified");

  // Changed on disk: served anew. The file's time is set two seconds on
  // (HTTP dates count whole seconds) rather than waited for.
  Write("readme.txt", "new text");
  const fs::path changed = folder_ / "www" / "readme.txt";
  fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::seconds(2));
  r = Get("/readme.txt", "If-Modified-Since: " + modified + "\r\n");
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(r.body, "new text");

  r = Get("/");
  EXPECT_EQ(r.Header("Content-Type"), "text/html");
  EXPECT_EQ(r.body, "<html>start</html>");
  EXPECT_EQ(Get("/empty.txt").StatusLine(), "HTTP/1.0 404 Not Found");
  EXPECT_EQ(Get("/missing.txt").StatusLine(), "HTTP/1.0 404 Not Found");
  // Nothing above the root directory is reachable.
  Write("../outside.txt", "outside");
  EXPECT_EQ(Get("/../outside.txt").StatusLine(), "HTTP/1.0 404 Not Found");
  EXPECT_EQ(Get("/%2e%2e/outside.txt").StatusLine(), "HTTP/1.0 404 Not Found");
}

TEST_F(WebServing, EvaluatedPagesShowLiveValuesAndAreEvaluatedOncePerCacheTime) {
  // A HEAD first: the page is still evaluated for the GET after it.
  EXPECT_EQ(HeadStatus("/page.htm"), "HTTP/1.0 200 OK");
  httptest::TResponse r = Get("/page.htm");
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(r.body, "<p>21.5|low|Ano</p>");
  EXPECT_EQ(r.Header("Pragma"), "no-cache");
  EXPECT_EQ(r.Header("Expires"), r.Header("Last-Modified"));

  EXPECT_EQ(Get("/count.htm").body, "hits=1");
  EXPECT_EQ(Get("/count.htm").body, "hits=1") << "the second request within the cache time is served from the cache";
  EXPECT_EQ(Get("/expire").body, "expired");
  EXPECT_EQ(Get("/count.htm").body, "hits=2") << "an expired page is evaluated anew";
  EXPECT_EQ(Get("/count.htm").body, "hits=2");

  // UTF-16: the value in 16-bit units.
  std::string wide = "\xFF\xFE";
  for (char c : std::string("<p>21.5</p>")) wide += std::string{c, '\0'};
  EXPECT_EQ(Get("/wide.htm").body, wide);

  // The page's receivers run once, before its values are taken.
  const auto kicked = [&] { return std::count(host_.DebugLines.begin(), host_.DebugLines.end(), "kicked"); };
  const auto before = kicked();
  const std::string shown = Get("/kick.htm").body;
  EXPECT_EQ(kicked(), before + 1);
  EXPECT_EQ(shown, "KICK " + std::to_string(kicked()));

  r = Get("/report");
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(r.Header("Content-Type"), "text/html");
  EXPECT_EQ(r.body, "<p>report 21.5</p>");
  // A procedure that redirects to a file answers with the file and its type.
  for (int twice = 0; twice < 2; ++twice) {
    r = Get("/notes");
    EXPECT_EQ(r.body, "notes");
    EXPECT_EQ(r.Header("Content-Type"), "text/plain");
  }
}

TEST_F(WebServing, AProtectedFileAsksForCredentialsAndServesTheUserItAdmits) {
  httptest::TResponse r = Get("/secret.txt");
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 401 Unauthorized");
  const std::string challenge = r.Header("WWW-Authenticate");
  EXPECT_EQ(challenge.rfind("Basic realm=\"Quorvik Lab ACL ", 0), 0u) << challenge;
  // "op:secret" and "op:wrong" in Basic form.
  EXPECT_EQ(Get("/secret.txt", "Authorization: Basic b3A6d3Jvbmc=\r\n").StatusLine(), "HTTP/1.0 401 Unauthorized");
  r = Get("/secret.txt", "Authorization: Basic b3A6c2VjcmV0\r\n");
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(r.body, "for operators");
  // Form data sent to a document the request may not see change nothing.
  EXPECT_EQ(PostForm("/secret.txt", "application/x-www-form-urlencoded", "a=5").StatusLine(),
            "HTTP/1.0 401 Unauthorized");
  EXPECT_EQ(Get("/secret.txt?a=6").StatusLine(), "HTTP/1.0 401 Unauthorized");
  EXPECT_EQ(Get("/values.htm").body, "0|none");
}

TEST_F(WebServing, FormDataOfGetAndPostReachDataElementsAndTheFormEvent) {
  EXPECT_EQ(Get("/values.htm?a=7").body, "7|none");
  EXPECT_TRUE(LogHas("form /values.htm?a=7 [a=7]"));
  EXPECT_EQ(HeadStatus("/values.htm?a=9"), "HTTP/1.0 200 OK");
  EXPECT_EQ(Get("/values.htm").body, "7|none") << "a HEAD hands no form data";

  httptest::TResponse r = PostForm("/values.htm", "application/x-www-form-urlencoded", "a=1&b=x%20y+z");
  EXPECT_EQ(r.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(r.body, "1|x y z");
  EXPECT_TRUE(LogHas("form /values.htm [a=1&b=x y z]"));
}

// A form field whose value is a form receiver's id activates its
// instruments, one whose value is a form call's id runs the call; a
// field named like them, or another value, does neither.
TEST_F(WebServing, FormValuesActivateTheFormReceiversAndRunTheFormCalls) {
  const auto count = [&](const std::string& line) {
    return std::count(host_.DebugLines.begin(), host_.DebugLines.end(), line);
  };
  const auto posted = [&](const std::string& body) {
    EXPECT_EQ(PostForm("/values.htm", "application/x-www-form-urlencoded", body).StatusLine(), "HTTP/1.0 200 OK");
    EXPECT_TRUE(LogHas("form /values.htm [" + body + "]"));
  };
  posted("act=none");
  const auto kicks = count("kicked");
  posted("act=FKICK");
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return count("kicked") == kicks + 1; }, 5000))
      << ::testing::PrintToString(host_.DebugLines);
  EXPECT_EQ(count("go"), 0);
  posted("act=GO");
  EXPECT_TRUE(LogHas("go"));
  posted("FKICK=1&GO=2&act=none");
  // Nothing more was activated or called.
  EXPECT_FALSE(vi_basic_test::PumpUntil([&] { return count("kicked") > kicks + 1 || count("go") > 1; }, 500))
      << ::testing::PrintToString(host_.DebugLines);
}

TEST_F(WebServing, AnUploadReachesOnPostFileWithTheFilesBytes) {
  const std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\nContent-Type: text/plain\r\n\r\n"
      "first line\r\n----------\r\nlast\r\n--XyZ--\r\n";
  PostForm("/upload", "multipart/form-data; boundary=XyZ", body);
  // 28 bytes, without the line end before the closing delimiter (the log
  // shows line ends as blanks).
  EXPECT_TRUE(LogHas("file text/plain 28 [first line  ----------  last]"));
}

TEST_F(WebServing, ThePictureOfAPanelIsAPngOfItsLook) {
  const httptest::TResponse r = Get("/plant");
  ASSERT_EQ(r.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(r.Header("Content-Type"), "image/png");
  EXPECT_EQ(r.Header("Pragma"), "no-cache");
  EXPECT_EQ(r.Header("Expires"), r.Header("Last-Modified"));
  const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(r.body.data()), int(r.body.size()), "PNG");
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 120);
  EXPECT_EQ(picture.height(), 80);
  ExpectGolden("web_plant_panel", picture.convertToFormat(QImage::Format_RGB32), 0, 0.01);
}

// The picture of a panel holds the windows of the instruments over it (a
// panel in a window of its own, owned by it), each where it lies on the
// panel, unless the item excludes windows.
class WindowPictures : public WebHost {};

TEST_F(WindowPictures, ThePanelsPictureHoldsItsChildWindowsUnlessExcluded) {
  ASSERT_NO_FATAL_FAILURE(MakeFolder("windows"));
  Write("index.htm", "<html>start</html>");
  ASSERT_NO_FATAL_FAILURE(RunApplication(
      "instrument\n"
      "  panel desk; owner = background; position = 0, 0, 240, 180; colors; color = white; end_colors; end_panel;\n"
      "  panel pop; owner = desk; position = 60, 40, 140, 100; window = normal;\n"
      "    colors; color = red; end_colors; end_panel;\n"
      "  httpd web; ip_address = '127.0.0.1'; ip_port = @PORT@; root_dir = '" +
      (folder_ / "www").string() +
      "';\n"
      "    instruments\n"
      "      with = desk;\n"
      "    end_instruments;\n"
      "    instruments\n"
      "      item path = '/without'; instrument = desk; options = exclude_windows; end_item;\n"
      "    end_instruments;\n"
      "  end_httpd;\n"
      "end_instrument;\n"));
  auto picture = [&](const std::string& uri) {
    const httptest::TResponse r = Get(uri);
    EXPECT_EQ(r.StatusLine(), "HTTP/1.0 200 OK") << uri;
    return QImage::fromData(reinterpret_cast<const uchar*>(r.body.data()), int(r.body.size()), "PNG")
        .convertToFormat(QImage::Format_RGB32);
  };
  const QImage with = picture("/with");
  const QImage without = picture("/without");
  ASSERT_EQ(with.size(), QSize(240, 180));
  ASSERT_EQ(without.size(), QSize(240, 180));
  // The middle of the window's client area, and a point of the panel
  // beside it.
  const QPoint inside(130, 90), beside(20, 20);
  EXPECT_EQ(QColor(with.pixel(inside)), QColor(0x7F, 0, 0));  // the palette's red
  EXPECT_EQ(QColor(without.pixel(inside)), QColor(Qt::white));
  EXPECT_EQ(QColor(with.pixel(beside)), QColor(Qt::white));
  EXPECT_EQ(QColor(without.pixel(beside)), QColor(Qt::white));
  // Left out of the drawing only: the window is still there afterwards.
  EXPECT_EQ(picture("/with"), with);
}

// The pages and the httpd instrument text the web wizard writes for a
// panel (its goldens), served by the instrument: the main page with the
// panel's visibility evaluated, and the picture it asks for.
class WizardPages : public WebHost {};

std::string WizardGolden(const std::string& name) {
  return vi_basic_test::ReadFile(fs::path(QK_WIZARD_GOLDEN_DIR) / name);
}

TEST_F(WizardPages, TheMainPageShowsThePanelsPicture) {
  ASSERT_NO_FATAL_FAILURE(MakeFolder("wizard"));
  for (const char* page : {"index.htm", "main.htm", "tool.htm"})
    Write(page, WizardGolden(std::string("finish_") + page));
  std::string httpd = WizardGolden("finish_httpd.txt");
  const std::string port = "ip_port = 8080;";
  ASSERT_NE(httpd.find(port), std::string::npos);
  httpd.replace(httpd.find(port), port.size(),
                "ip_port = @PORT@; ip_address = '127.0.0.1'; root_dir = '" + (folder_ / "www").string() + "';");
  ASSERT_NO_FATAL_FAILURE(RunApplication(
      "instrument\n  panel main; owner = background; position = 0, 0, 200, 100; end_panel;\n" + httpd +
      "end_instrument;\n"));

  const httptest::TResponse page = Get("/main.htm");
  ASSERT_EQ(page.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_NE(page.body.find("visibility: inherit\">"), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("win_get_visibility_1_"), std::string::npos);
  const std::size_t src = page.body.find(".src = \"/panel_image_1_\"");
  ASSERT_NE(src, std::string::npos);

  const httptest::TResponse picture = Get("/panel_image_1_");
  ASSERT_EQ(picture.StatusLine(), "HTTP/1.0 200 OK");
  EXPECT_EQ(picture.Header("Content-Type"), "image/png");
  const QImage image =
      QImage::fromData(reinterpret_cast<const uchar*>(picture.body.data()), int(picture.body.size()), "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(200, 100));
  ExpectGolden("wizard_panel_image", image.convertToFormat(QImage::Format_RGB32), 0, 0.01);
}

}  // namespace
