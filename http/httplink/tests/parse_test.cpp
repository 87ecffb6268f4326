// Request lines, header lines, URL decoding and Basic credentials, read
// into a request record without a connection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../src/parse.h"
#include "httplink/request.h"

namespace {

using httplink::TRequest;

void Header(TRequest& r, const std::string& line) {
  httplink::detail::InterpretHeaderLine(r, line.data(), static_cast<qk::DWORD>(line.size()));
}

TEST(RequestLine, MethodsAndVersionsAreCodedCaseSensitively) {
  struct Case {
    const char* line;
    std::int32_t method;
    std::int32_t version;
    const char* uri;
  } cases[] = {
      {"GET /index.htm HTTP/1.1\r", httplink::kMethodGet, httplink::kVersion11, "/index.htm"},
      {"HEAD / HTTP/1.0", httplink::kMethodHead, httplink::kVersion10, "/"},
      {"POST /form HTTP/1.1\r", httplink::kMethodPost, httplink::kVersion11, "/form"},
      {"PUT /f HTTP/1.1", httplink::kMethodPut, httplink::kVersion11, "/f"},
      {"get / HTTP/1.0", httplink::kMethodOther, httplink::kVersion10, "/"},
      {"GETX / HTTP/1.0", httplink::kMethodOther, httplink::kVersion10, "/"},
      {"PATCH / HTTP/1.1", httplink::kMethodOther, httplink::kVersion11, "/"},
      {"DELETE /x http/1.1", httplink::kMethodOther, httplink::kVersionOther, "/x"},
      {"GET /", httplink::kMethodGet, httplink::kVersionOther, "/"},
      {" \tGET\t/a  HTTP/1.0  ", httplink::kMethodGet, httplink::kVersion10, "/a"},
      {"GET / HTTP/2.0", httplink::kMethodGet, httplink::kVersionOther, "/"},
  };
  for (const Case& c : cases) {
    TRequest r;
    httplink::detail::InterpretRequestLine(r, c.line, static_cast<qk::DWORD>(std::strlen(c.line)));
    EXPECT_EQ(r.Method, c.method) << c.line;
    EXPECT_EQ(r.Version, c.version) << c.line;
    EXPECT_STREQ(r.URI, c.uri) << c.line;
  }
}

TEST(RequestLine, AnOverlongURIIsCutAtItsCapacity) {
  std::string line = "GET /" + std::string(9000, 'x') + " HTTP/1.1";
  TRequest r;
  httplink::detail::InterpretRequestLine(r, line.data(), static_cast<qk::DWORD>(line.size()));
  EXPECT_EQ(std::strlen(r.URI), httplink::kURIHigh);  // 8191 characters and the terminator
  EXPECT_EQ(r.Version, httplink::kVersion11);
}

TEST(HeaderLine, FieldsAreKeptWithLowerCaseNamesAndValuesAsReceived) {
  TRequest r;
  Header(r, "User-Agent:   Test Browser/1.0\r");
  Header(r, "Host:x");
  Header(r, "X-Long: " + std::string(300, 'v'));
  ASSERT_EQ(r.RequestFields.count, 3u);
  auto* first = static_cast<httplink::CRequestFieldListElem*>(r.RequestFields.first);
  EXPECT_STREQ(first->Name, "user-agent:");
  EXPECT_STREQ(first->Value, "Test Browser/1.0");
  auto* second = static_cast<httplink::CRequestFieldListElem*>(first->next);
  EXPECT_STREQ(second->Name, "host:x");  // the name token runs to the blank
  EXPECT_STREQ(r.Host, "");              // so it is no Host header
  auto* third = static_cast<httplink::CRequestFieldListElem*>(second->next);
  EXPECT_EQ(std::strlen(third->Value), httplink::kFieldValueHigh);  // 127 characters
  r.Reset();
  EXPECT_EQ(r.RequestFields.count, 0u);
}

TEST(HeaderLine, TheServersOwnHeadersAreInterpreted) {
  struct Case {
    const char* line;
    std::int32_t connection;
    std::int32_t length;
    std::int32_t type;
    qk::DWORD chunked;
  } cases[] = {
      {"Connection: close", httplink::kConnectionClose, -1, 0, 0},
      {"Connection: Keep-Alive, Upgrade", httplink::kConnectionKeepAlive, -1, 0, 0},
      {"Connection: Upgrade, keep-alive", httplink::kConnectionOther, -1, 0, 0},
      {"Connection:  ", httplink::kConnectionNotGiven, -1, 0, 0},
      {"Content-Length: 12", 0, 12, 0, 0},
      {"Content-Length: 12abc", 0, -1, 0, 0},
      {"Content-Length: -5", 0, -1, 0, 0},
      {"Content-Type: Application/X-WWW-Form-Urlencoded; charset=x", 0, -1, httplink::kContentTypeForm, 0},
      {"Content-Type: multipart/form-data; boundary=--abc", 0, -1, httplink::kContentTypeMultipart, 0},
      {"Content-Type: text/plain", 0, -1, httplink::kContentTypeOther, 0},
      {"TE: deflate, Chunked ", 0, -1, 0, httplink::kChunkedAccepted},
      {"TE: trailers", 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    TRequest r;
    Header(r, c.line);
    EXPECT_EQ(r.ConnectionOption, c.connection) << c.line;
    EXPECT_EQ(r.ContentLength, c.length) << c.line;
    EXPECT_EQ(r.ContentType, c.type) << c.line;
    EXPECT_EQ(r.ChunkedFlags, c.chunked) << c.line;
    r.Reset();
  }
  TRequest r;
  Header(r, "Host: www.example.test:8080");
  Header(r, "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_STREQ(r.Host, "www.example.test:8080");
  EXPECT_EQ(r.IfModifiedSince.wYear, 1994);
  EXPECT_EQ(r.IfModifiedSince.wMonth, 11);
  EXPECT_EQ(r.IfModifiedSince.wDay, 6);
  EXPECT_EQ(r.IfModifiedSince.wSecond, 37);
  r.Reset();
  EXPECT_EQ(r.IfModifiedSince.wYear, 0);
  EXPECT_STREQ(r.Host, "");
}

TEST(HeaderLine, BasicCredentialsAreDecoded) {
  struct Case {
    const char* line;
    const char* user;
    const char* password;
  } cases[] = {
      {"Authorization: Basic dXNlcjpzZWNyZXQ=", "user", "secret"},     // user:secret
      {"Authorization: basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "Aladdin", "open sesame"},
      {"Authorization: Basic dXNlcjpzZWNyZXQ", "", ""},                // length not a multiple of 4
      {"Authorization: Basic dXNlcm5hbWU=", "", ""},                   // "username": no colon
      {"Authorization: Digest dXNlcjpzZWNyZXQ=", "", ""},
      {"Authorization: Basic OnB3", "", "pw"},                        // ":pw"
  };
  for (const Case& c : cases) {
    TRequest r;
    Header(r, c.line);
    EXPECT_STREQ(r.User, c.user) << c.line;
    EXPECT_STREQ(r.Password, c.password) << c.line;
  }
}

TEST(UrlDecoding, EscapesBecomeBytesAndUtf8BecomesTheAnsiCodePage) {
  struct Case {
    const char* uri;
    const char* decoded;
  } cases[] = {
      {"/a%20b%C3%A1", "/a b\xE1"},  // á is 0xE1 in code page 1250
      {"/a+b", "/a+b"},
      {"/%c5%99ada", "/\xF8" "ada"},  // ř
      {"/x%4", "/x%4"},               // fewer than two characters after "%"
      {"/50%", "/50%"},
      {"/%41%zz", "/A"},              // a non-digit counts as 0: the text ends there
      {"/plain", "/plain"},
  };
  for (const Case& c : cases) {
    char uri[httplink::kURIHigh + 1];
    std::snprintf(uri, sizeof(uri), "%s", c.uri);
    httplink::detail::UrlDecode(httplink::kURIHigh, uri);
    EXPECT_STREQ(uri, c.decoded) << c.uri;
  }
}

}  // namespace
