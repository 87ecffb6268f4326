// The server end to end: real sockets on 127.0.0.1 against a server on its
// own thread, with the base content source and a recording one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client.h"
#include "harness.h"
#include "rtbase/str.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"

namespace {

using namespace httptest;
using httplink::CHTTPServer;

using CBaseServer = CServerThread<CHTTPServer>;
using CScriptServer = CServerThread<CRecordingServer>;

std::unique_ptr<CBaseServer> BaseServer() {
  auto s = std::make_unique<CBaseServer>([] { return new CHTTPServer; });
  EXPECT_TRUE(s->Ok()) << s->Error();
  return s;
}

std::unique_ptr<CScriptServer> ScriptServer(TScript& script, std::function<void(CRecordingServer&)> setup = {},
                                            qk::DWORD max = httplink::kDefaultMaxConnections) {
  auto s = std::make_unique<CScriptServer>([&script] { return new CRecordingServer(&script); }, setup, max);
  EXPECT_TRUE(s->Ok()) << s->Error();
  return s;
}

// Sends one request on a new connection; the answer and whether the server
// closed the connection after it.
struct TExchange {
  TResponse response;
  bool closed = false;
};
TExchange Exchange(std::uint16_t port, const std::string& request) {
  TExchange x;
  int fd = Connect(port);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(SendAll(fd, request));
  x.response = ReadResponse(fd);
  std::string rest;
  x.closed = WaitClosed(fd, rest, 3000);
  Close(fd);
  return x;
}

// The names of the header lines in order.
std::vector<std::string> HeaderNames(const std::string& head) {
  std::vector<std::string> names;
  std::size_t at = head.find("\r\n") + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == at) break;
    names.push_back(head.substr(at, head.find(':', at) - at));
    at = end + 2;
  }
  return names;
}

TEST(HttpServer, TheBaseContentSourceAnswersEveryRequestAndClosesWithoutKeepAlive) {
  auto server = BaseServer();
  struct Case {
    std::string request;
    const char* status;
  } cases[] = {
      {Request("GET /index.htm HTTP/1.1"), "HTTP/1.1 404 Not Found"},
      {Request("HEAD / HTTP/1.1"), "HTTP/1.1 404 Not Found"},
      {Request("GET / HTTP/1.0"), "HTTP/1.0 404 Not Found"},
      {Request("POST /f HTTP/1.1", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n") + "a=b",
       "HTTP/1.1 204 No Content"},
      {Request("POST /f HTTP/1.1", "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 12abc\r\n"),
       "HTTP/1.1 411 Length Required"},
      {Request("POST /f HTTP/1.1", "Content-Type: text/plain\r\nContent-Length: 0\r\n"), "HTTP/1.1 400 Bad Request"},
      {Request("PUT /f HTTP/1.1", "Content-Length: 4\r\n") + "data", "HTTP/1.1 403 Forbidden"},
      {Request("PUT /f HTTP/1.1"), "HTTP/1.1 411 Length Required"},
      {Request("get / HTTP/1.0"), "HTTP/1.0 501 Not Implemented"},
      {Request("DELETE / HTTP/1.1", "Connection: keep-alive\r\n"), "HTTP/1.1 501 Not Implemented"},
      {Request("GET / HTTP/2.0", "Connection: keep-alive\r\n"), "HTTP/1.1 505 HTTP Version Not Supported"},
      {"\r\n", "HTTP/1.1 505 HTTP Version Not Supported"},
  };
  for (const Case& c : cases) {
    TExchange x = Exchange(server->Port(), c.request);
    ASSERT_TRUE(x.response.ok) << c.request;
    EXPECT_EQ(x.response.StatusLine(), c.status) << c.request;
    EXPECT_EQ(x.response.Header("Connection"), "close") << c.request;
    EXPECT_TRUE(x.closed) << c.request;
    if (c.request.rfind("PUT", 0) == 0 && x.response.StatusLine().find("403") != std::string::npos) {
      EXPECT_EQ(x.response.Header("Content-Length"), "") << "a refused PUT carries no length";
    } else {
      EXPECT_EQ(x.response.Header("Content-Length"), "0") << c.request;
    }
  }
  TExchange x = Exchange(server->Port(), Request("GET / HTTP/1.1"));
  EXPECT_EQ(HeaderNames(x.response.head), (std::vector<std::string>{"Content-Length", "Date", "Server", "Connection"}));
  EXPECT_EQ(x.response.Header("Server"), "Quorvik Lab HTTP Server version 4.0");
}

TEST(HttpServer, AKeptAliveConnectionServesOneRequestAfterAnother) {
  TScript script;
  script.bodyLength = 5;
  vlist::CList fields;
  httplink::CResponseFieldListElem expires;
  rtbase::StrAssign(httplink::kHeaderLineHigh, expires.Line, 40, "Expires: Sun, 06 Nov 1994 08:49:37 GMT");
  fields.Append(&expires);
  script.responseFields = &fields;
  auto server = ScriptServer(script);

  int fd = Connect(server->Port());
  ASSERT_TRUE(SendAll(fd, Request("GET /a%20b HTTP/1.1", "Host: here\r\nConnection: Keep-Alive\r\n")));
  TResponse r = ReadResponse(fd);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.StatusLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(HeaderNames(r.head),
            (std::vector<std::string>{"Content-Length", "Date", "Server", "Connection", "Expires"}));
  EXPECT_EQ(r.Header("Connection"), "Keep-Alive");
  EXPECT_EQ(r.Header("Content-Length"), "5");
  EXPECT_EQ(r.body, "abcde");
  w32::SYSTEMTIME date{};
  httplink::StringToSystemTime(63, r.Header("Date").c_str(), date);
  EXPECT_GE(date.wYear, 2024);
  EXPECT_EQ(script.Count("Init root dir|index.htm"), 1) << "each connection's source gets the configuration texts";
  EXPECT_EQ(script.Count("OpenGet /a b"), 1) << "the URI reaches the content source decoded";
  EXPECT_TRUE(script.WaitFor("CloseGet"));
  EXPECT_TRUE(StaysQuiet(fd, 200)) << "the connection stays open";

  // An odd status code of the content source is written as "200 OK"; the
  // HEAD answer draws no body.
  {
    std::lock_guard<std::mutex> g(script.lock);
    script.status = 299;
  }
  ASSERT_TRUE(SendAll(fd, Request("HEAD /b HTTP/1.1", "Connection: keep-alive\r\n")));
  std::string head;
  ASSERT_TRUE(ReadUntil(fd, "\r\n\r\n", head));
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "HTTP/1.1 200 OK");
  EXPECT_NE(head.find("Content-Length: 5\r\n"), std::string::npos);
  EXPECT_TRUE(StaysQuiet(fd, 200)) << "no body after a HEAD answer";
  EXPECT_EQ(script.Count("OpenGet /b HEAD"), 1);

  // "Connection: close" ends it after the answer.
  ASSERT_TRUE(SendAll(fd, Request("GET /c HTTP/1.1", "Connection: close\r\n")));
  r = ReadResponse(fd);
  EXPECT_EQ(r.Header("Connection"), "close");
  std::string rest;
  EXPECT_TRUE(WaitClosed(fd, rest));
  Close(fd);
  EXPECT_TRUE(script.WaitForCleanups(1));
  EXPECT_EQ(script.Count("Get "), 2) << "one piece each for the two GET answers";
  EXPECT_EQ(script.Count("CloseGet"), 3);
}

TEST(HttpServer, KeepAliveMustBeTheFirstConnectionOption) {
  TScript script;
  auto server = ScriptServer(script);
  for (const char* option : {"Upgrade, keep-alive", "", "close"}) {
    std::string headers = *option ? std::string("Connection: ") + option + "\r\n" : "";
    TExchange x = Exchange(server->Port(), Request("GET / HTTP/1.1", headers));
    EXPECT_EQ(x.response.Header("Connection"), "close") << option;
    EXPECT_TRUE(x.closed) << option;
  }
}

TEST(HttpServer, ABodyLargerThanTheBufferIsDrawnInPieces) {
  TScript script;
  script.bodyLength = 200000;
  auto server = ScriptServer(script);
  int fd = Connect(server->Port());
  ASSERT_TRUE(SendAll(fd, Request("GET /big HTTP/1.1")));
  TResponse r = ReadResponse(fd, 10000);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.body.size(), 200000u);
  bool same = true;
  for (std::size_t i = 0; i < r.body.size() && same; ++i) same = r.body[i] == TScript::Pattern(i);
  EXPECT_TRUE(same);
  Close(fd);
  EXPECT_TRUE(script.WaitForCleanups(1));
  std::vector<std::string> gets;
  for (const std::string& c : script.Calls())
    if (c.rfind("Get ", 0) == 0) gets.push_back(c);
  // The first piece fills what the header left of the buffer, so that both
  // go out in one send; the others fill the whole buffer.
  const std::size_t first = 64511 - r.head.size();
  EXPECT_EQ(gets, (std::vector<std::string>{"Get " + std::to_string(first), "Get 64511", "Get 64511",
                                            "Get " + std::to_string(200000 - first - 2 * 64511)}));
}

TEST(HttpServer, ASlowClientSlowsTheDrawingOfPiecesDown) {
  TScript script;
  script.bodyLength = 8000000;
  auto server = ScriptServer(script);
  int fd = Connect(server->Port(), 4096);
  ASSERT_TRUE(SendAll(fd, Request("GET /slow HTTP/1.1")));
  // The client reads nothing: the socket's buffers fill and the server
  // waits for room instead of drawing more pieces.
  testkit::WaitUntil([&] { return script.Count("Get ") >= 2; }, 1000);
  // Once the buffers are full the count stands still.
  int drawn = script.Count("Get ");
  auto settled = std::chrono::steady_clock::now();
  ASSERT_TRUE(testkit::WaitFor("the drawing of pieces to stop", [&] {
    const int now = script.Count("Get ");
    if (now != drawn) {
      drawn = now;
      settled = std::chrono::steady_clock::now();
    }
    return now >= 125 || std::chrono::steady_clock::now() - settled >= std::chrono::milliseconds(200);
  }, 10000, [&] { return std::to_string(drawn) + " pieces"; }));
  EXPECT_LT(drawn, 125) << "of the 125 pieces of the body";
  w32::Sleep(200);
  EXPECT_EQ(script.Count("Get "), drawn) << "no piece is drawn while the previous one waits";
  TResponse r = ReadResponse(fd, 20000);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.body.size(), 8000000u);
  bool same = true;
  for (std::size_t i = 0; i < r.body.size() && same; ++i) same = r.body[i] == TScript::Pattern(i);
  EXPECT_TRUE(same);
  EXPECT_EQ(script.Count("Get "), 125);
  Close(fd);
}

// A client that accepts chunks on a kept-alive connection: each answer is
// framed by its chunks or by its Content-Length, never by both, and
// nothing follows where its framing ends, so the next answer on the
// connection begins at once with its status line. Deliberately so: the
// last chunk once followed every such answer, also a HEAD answer, a 304
// and a 404 framed by their length, and the client read those bytes as
// the start of its next answer.
TEST(HttpServer, AKeptAliveAnswerIsFramedByItsChunksOrByItsLengthNeverBoth) {
  TScript script;
  script.bodyLength = 26;
  auto server = ScriptServer(script);
  int fd = Connect(server->Port());
  const std::string headers = "Connection: keep-alive\r\nTE: trailers, chunked\r\n";
  struct Case {
    std::int32_t answer;
    const char* line;
    const char* status;
    bool chunked;      // Transfer-Encoding: chunked, else Content-Length: 0
    const char* body;  // every byte behind the header block
  } cases[] = {
      {httplink::kGetServe, "GET /chunked HTTP/1.1", "HTTP/1.1 200 OK", true,
       "1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n"},
      {httplink::kGetNotModified, "GET /same HTTP/1.1", "HTTP/1.1 304 Not Modified", false, ""},
      {httplink::kGetServe, "HEAD /head HTTP/1.1", "HTTP/1.1 200 OK", true, ""},
      {httplink::kGetNotFound, "GET /none HTTP/1.1", "HTTP/1.1 404 Not Found", false, ""},
      {httplink::kGetServe, "GET /again HTTP/1.1", "HTTP/1.1 200 OK", true,
       "1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    {
      std::lock_guard<std::mutex> g(script.lock);
      script.answer = c.answer;
    }
    ASSERT_TRUE(SendAll(fd, Request(c.line, headers)));
    std::string data;
    ASSERT_TRUE(ReadUntil(fd, "\r\n\r\n", data)) << data;
    const std::size_t split = data.find("\r\n\r\n") + 4;
    const std::string head = data.substr(0, split);
    EXPECT_EQ(head.substr(0, head.find("\r\n")), c.status);
    const std::vector<std::string> names = HeaderNames(head);
    const bool length = std::find(names.begin(), names.end(), "Content-Length") != names.end();
    const bool chunks = head.find("\r\nTransfer-Encoding: chunked\r\n") != std::string::npos;
    EXPECT_EQ(c.chunked, chunks) << head;
    EXPECT_NE(c.chunked, length) << head;
    if (!c.chunked) {
      EXPECT_NE(head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << head;
    }
    const std::string body = c.body;
    ASSERT_TRUE(data.size() >= split + body.size() || ReadBytes(fd, split + body.size() - data.size(), data))
        << data;
    EXPECT_EQ(data.substr(split), body);
    EXPECT_TRUE(StaysQuiet(fd, 100)) << "nothing behind the answer's framing";
  }
  Close(fd);
  EXPECT_TRUE(script.WaitForCleanups(1));
  EXPECT_EQ(script.Count("CloseGet"), 4) << "after the served GETs, the 304 and the HEAD answer";
}

TEST(HttpServer, UnauthorisedAndNoContentAnswersCloseTheConnection) {
  TScript script;
  script.answer = httplink::kGetUnauthorized;
  script.realm = "plant";
  auto server = ScriptServer(script);
  // "operator:s3cret"
  TExchange x = Exchange(server->Port(), Request("GET /secure HTTP/1.1",
                                                 "Connection: keep-alive\r\nAuthorization: Basic b3BlcmF0b3I6czNjcmV0\r\n"));
  EXPECT_EQ(x.response.StatusLine(), "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(HeaderNames(x.response.head),
            (std::vector<std::string>{"WWW-Authenticate", "Content-Length", "Date", "Server", "Connection"}));
  EXPECT_EQ(x.response.Header("WWW-Authenticate"), "Basic realm=\"plant\"");
  EXPECT_EQ(x.response.Header("Connection"), "close");
  EXPECT_TRUE(x.closed);
  {
    std::lock_guard<std::mutex> g(script.lock);
    EXPECT_EQ(script.user, "operator");
    EXPECT_EQ(script.password, "s3cret");
    script.answer = httplink::kGetNoContent;
  }
  x = Exchange(server->Port(), Request("GET /empty HTTP/1.1", "Connection: keep-alive\r\n"));
  EXPECT_EQ(x.response.StatusLine(), "HTTP/1.1 204 No Content");
  EXPECT_EQ(x.response.Header("Content-Length"), "0");
  EXPECT_TRUE(x.closed);
}

TEST(HttpServer, APostBodyInSeveralSegmentsReachesPostInPieces) {
  TScript script;
  script.answer = httplink::kGetNotFound;
  auto server = ScriptServer(script);
  int fd = Connect(server->Port());
  const std::string body = "name=value&second=" + std::string(40, 'x');
  ASSERT_TRUE(SendAll(fd, Request("POST /form?x=%41 HTTP/1.1",
                                  "Connection: keep-alive\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                  "Content-Length: " + std::to_string(body.size()) + "\r\n") +
                              body.substr(0, 10)));
  ASSERT_TRUE(script.WaitFor("Post 10"));
  ASSERT_TRUE(SendAll(fd, body.substr(10, 20)));
  ASSERT_TRUE(script.WaitFor("Post 20"));
  // The rest of the body and the start of the next request in one segment.
  ASSERT_TRUE(SendAll(fd, body.substr(30) + "GET /next HTTP/1.1\r\nConnection: keep-alive\r\n\r\n"));
  // Both answers come back to back: read as one stream.
  std::string both;
  EXPECT_TRUE(ReadUntil(fd, "HTTP/1.1 404 Not Found", both));
  EXPECT_EQ(both.rfind("HTTP/1.1 204 No Content\r\n", 0), 0u) << "the answer to a form the source does not serve";
  EXPECT_NE(both.substr(0, both.find("\r\n\r\n")).find("Connection: Keep-Alive"), std::string::npos);
  {
    std::lock_guard<std::mutex> g(script.lock);
    EXPECT_EQ(script.posted, body);
  }
  std::vector<std::string> calls = script.Calls();
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls[1], "OpenPost " + std::to_string(body.size()) + " /form?x=%41 application/x-www-form-urlencoded");
  EXPECT_EQ(calls[4], "Post " + std::to_string(body.size() - 30));
  EXPECT_EQ(calls[5], "ClosePost /form?x=%41");
  EXPECT_EQ(script.Count("OpenGet /form?x=A"), 1) << "the answer is asked with the decoded URI";
  // The request behind the body is answered without more data (a
  // pipelining client sends nothing more until it has its answers).
  EXPECT_EQ(script.Count("OpenGet /next"), 1);
  Close(fd);
}

TEST(HttpServer, AnAcceptedPutBodyReachesPutAndIsAnsweredWithTheStatus) {
  TScript script;
  script.putAnswer = httplink::kPutAccept;
  auto server = ScriptServer(script);
  int fd = Connect(server->Port());
  ASSERT_TRUE(SendAll(fd, Request("PUT /file.txt HTTP/1.1", "Content-Length: 6\r\n") + "abc"));
  ASSERT_TRUE(script.WaitFor("Put 3"));
  EXPECT_TRUE(StaysQuiet(fd, 200)) << "no answer before the whole body";
  ASSERT_TRUE(SendAll(fd, "def"));
  TResponse r = ReadResponse(fd);
  EXPECT_EQ(r.StatusLine(), "HTTP/1.1 204 No Content");
  EXPECT_EQ(r.Header("Content-Length"), "");
  Close(fd);
  EXPECT_EQ(script.Count("OpenPut /file.txt 6 204"), 1);
  EXPECT_TRUE(script.WaitFor("ClosePut"));
}

TEST(HttpServer, ALineLongerThanTheBufferIsReportedAsAHackAttempt) {
  TScript script;
  auto server = ScriptServer(script);
  int fd = Connect(server->Port());
  // More than the buffer holds, without a line feed; the server may close
  // before it has read everything.
  SendAll(fd, "GET /" + std::string(70000, 'A'));
  std::string rest;
  EXPECT_TRUE(WaitClosed(fd, rest));
  EXPECT_EQ(rest, "") << "no answer";
  Close(fd);
  EXPECT_TRUE(script.WaitFor("Log HTTPD: hack attempt from 127.0.0.1"));
  EXPECT_EQ(script.Count("OpenGet"), 0);
}

TEST(HttpServer, TheConnectionAfterTheMaximumWaitsUntilOneEnds) {
  TScript script;
  auto server = ScriptServer(script);
  std::vector<int> clients;
  for (int i = 0; i < 32; ++i) {
    int fd = Connect(server->Port());
    ASSERT_GE(fd, 0);
    clients.push_back(fd);
  }
  auto connections = [&] { return server->OnServer([](CRecordingServer& s) { return s.ConnectionCount; }); };
  testkit::WaitFor("32 connections initialised", [&] { return script.Count("Init") >= 32; }, 5000);
  ASSERT_EQ(script.Count("Init"), 32);
  int late = Connect(server->Port());
  ASSERT_GE(late, 0);
  ASSERT_TRUE(SendAll(late, Request("GET /late HTTP/1.1")));
  EXPECT_TRUE(StaysQuiet(late, 300)) << "the 33rd client waits in the listen queue";
  EXPECT_EQ(connections(), 32);
  EXPECT_TRUE(server->OnServer([](CRecordingServer& s) { return s.AcceptPending; }));

  Close(clients.front());
  TResponse r = ReadResponse(late);
  EXPECT_EQ(r.StatusLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(script.Count("OpenGet /late"), 1);
  for (std::size_t i = 1; i < clients.size(); ++i) Close(clients[i]);
  Close(late);
  EXPECT_TRUE(script.WaitForCleanups(33));
  testkit::WaitFor("no connection left", [&] { return connections() == 0; }, 5000,
                   [&] { return std::to_string(connections()); });
  EXPECT_EQ(connections(), 0);
}

TEST(HttpServer, IdleConnectionsAreClosedAfterTheirTimeOut) {
  EXPECT_EQ(httplink::kIdleTimeoutMs, 300000u);
  EXPECT_EQ(httplink::kKeptAliveTimeoutMs, 150000u);
  TScript script;
  auto server = ScriptServer(script, [](CRecordingServer& s) {
    s.IdleTimeoutMs = 400;
    s.KeptAliveTimeoutMs = 200;
  });
  // A client that stops in the middle of its request.
  int partial = Connect(server->Port());
  ASSERT_TRUE(SendAll(partial, "GET / HTTP/1.1\r\nHost: x"));
  // A kept-alive client that sends nothing after its answer.
  int kept = Connect(server->Port());
  ASSERT_TRUE(SendAll(kept, Request("GET / HTTP/1.1", "Connection: keep-alive\r\n")));
  ASSERT_TRUE(ReadResponse(kept).ok);
  std::string rest;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitClosed(kept, rest, 5000));
  const auto keptMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(WaitClosed(partial, rest, 5000));
  const auto partialMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(keptMs.count(), 150);
  EXPECT_GE(partialMs.count(), 250);
  Close(partial);
  Close(kept);
  EXPECT_TRUE(script.WaitForCleanups(2));
}

TEST(HttpServer, InitReportsTheFailingStep) {
  auto first = BaseServer();
  // A second server on the first one's port, made on this thread.
  CHTTPServer taken;
  char error[300] = {};
  EXPECT_FALSE(taken.Init(first->Port(), 0x0100007F, 32, 0, "", 0, "", sizeof(error) - 1, error));
  EXPECT_STREQ(error, "bind: The specified address is already in use.");
  taken.Done();
  char shortError[8] = {};
  CHTTPServer again;
  EXPECT_FALSE(again.Init(first->Port(), 0x0100007F, 32, 0, "", 0, "", 5, shortError));
  EXPECT_STREQ(shortError, "bind: ");
  again.Done();
}

TEST(HttpServer, DoneEndsLiveConnectionsAndCleansTheirSources) {
  TScript script;
  auto server = ScriptServer(script);
  int a = Connect(server->Port());
  int b = Connect(server->Port());
  ASSERT_TRUE(SendAll(b, Request("GET / HTTP/1.1", "Connection: keep-alive\r\n")));
  ASSERT_TRUE(ReadResponse(b).ok);
  testkit::WaitFor("two connections initialised", [&] { return script.Count("Init") >= 2; }, 5000);
  server.reset();
  std::string rest;
  EXPECT_TRUE(WaitClosed(a, rest));
  EXPECT_TRUE(WaitClosed(b, rest));
  Close(a);
  Close(b);
  EXPECT_EQ(script.Count("Cleanup"), 2);
}

// A connection's end waits for its thread while dispatching messages; one
// of them (here: the application stopping) ends and frees the server. The
// server's own call goes back through nothing of it (the sanitizer build
// stops on a read of the freed server).
TEST(HttpServer, AServerFreedWhileAConnectionEndsIsNotTouchedAgain) {
  TScript script;
  script.cleanupDelayMs = 200;  // the connection's thread is still running while its end is handled
  w32::MSG m{};
  w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);
  CCallWindow calls;
  calls.CreatePeerWindow();
  auto* server = new CRecordingServer(&script);
  char error[256] = {};
  ASSERT_TRUE(server->Init(0, 0x0100007F, 32, 0, "", 0, "", sizeof error - 1, error)) << error;
  const int fd = Connect(static_cast<std::uint16_t>(server->Port));
  ASSERT_GE(fd, 0);
  testkit::WaitFor("the connection initialised", [&] {
    while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageW(&m);
    return script.Count("Init") >= 1;
  }, 5000);
  vlist::CListElem* e = nullptr;
  ASSERT_TRUE(server->Connections.GetFirst(e));
  httplink::CHTTPConnection* connection = &static_cast<httplink::TConnectionElem*>(e)->Connection;
  std::function<void()> stop = [&server] {
    server->Done();
    delete server;
    server = nullptr;
  };
  ASSERT_TRUE(w32::PostMessageW(calls.GetHWnd(), CCallWindow::kMsgCall, reinterpret_cast<qk::WPARAM>(&stop), 0));
  qk::LRESULT result = 1;
  EXPECT_TRUE(server->ReceiveMsg(httplink::kMsgEnded, 0, reinterpret_cast<qk::LPARAM>(connection), result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(server, nullptr) << "the stop ran inside the connection's end";
  EXPECT_EQ(script.Count("Cleanup"), 1);
  std::string rest;
  EXPECT_TRUE(WaitClosed(fd, rest));
  Close(fd);
  calls.Done();
}

}  // namespace
