// Form data: the media type of a Content-Type value, converting a
// field's text to a data element's type, and the first part of a
// multipart upload.
#include <gtest/gtest.h>

#include <string>

#include "qk_net/value.h"
#include "vi_websrv/forms.h"

namespace {

using qk::DWORD;

TEST(FormData, MediaTypeIsTheTextBeforeItsParameters) {
  EXPECT_EQ(vi_websrv::MediaType(" multipart/form-data ; boundary=x"), "multipart/form-data");
  EXPECT_EQ(vi_websrv::MediaType("application/x-www-form-urlencoded"), "application/x-www-form-urlencoded");
}

TEST(FormData, FieldTextsConvertToTheOutputsType) {
  const struct {
    DWORD type;
    const char* text;
    bool converts;
    double value;  // as a long real, for the numbers and booleans
  } cases[] = {
      {qk_def::vtBoolean, "on", true, 1},     {qk_def::vtBoolean, "TRUE", true, 1},
      {qk_def::vtBoolean, "Off", true, 0},    {qk_def::vtBoolean, "0", true, 0},
      {qk_def::vtBoolean, "yes", false, 0},   {qk_def::vtCard8, "255", true, 255},
      {qk_def::vtCard8, "256", false, 0},     {qk_def::vtCard16, "-1", false, 0},
      {qk_def::vtCard32, "4000000000", true, 4000000000.0},
      {qk_def::vtInt8, "-128", true, -128},   {qk_def::vtInt8, "128", false, 0},
      {qk_def::vtInt16, "-32768", true, -32768}, {qk_def::vtInt32, "12x", false, 0},
      {qk_def::vtInt32, "", false, 0},        {qk_def::vtLongReal, "2.5E1", true, 25},
      {qk_def::vtReal, "0.5", true, 0.5},     {qk_def::vtLongReal, "abc", false, 0},
      {qk_def::vtBuffer, "1", false, 0},
  };
  for (const auto& c : cases) {
    qk_def::TValue v{};
    EXPECT_EQ(vi_websrv::ConvertFormValue(c.type, c.text, v), c.converts) << c.type << " " << c.text;
    if (c.converts) {
      EXPECT_EQ(v.Type, c.type);
      EXPECT_DOUBLE_EQ(qk_def::ValueToLongReal(v, 0), c.value) << c.text;
    } else {
      EXPECT_EQ(v.Type, qk_def::vtEmpty) << "a text that does not convert sets nothing";
    }
    qk_def::DoneValue(&v);
  }
  qk_def::TValue s{};
  ASSERT_TRUE(vi_websrv::ConvertFormValue(qk_def::vtString, "x y z", s));
  char text[16] = {};
  ASSERT_TRUE(qk_def::GetValueString(s, sizeof text - 1, text));
  EXPECT_STREQ(text, "x y z");
  qk_def::DoneValue(&s);
}

TEST(FormData, FirstMultipartPartExactlyWithItsHeaders) {
  const std::string type = "multipart/form-data; boundary=----XyZ";
  // The file holds a line of dashes and a CR LF of its own at its end.
  const std::string file = "line 1\r\n--------------------\r\n\x00\x01 end\r\n";
  const std::string body = "------XyZ\r\n"
                           "Content-Disposition: form-data; name=\"f\"; filename=\"a.bin\"\r\n"
                           "content-type:  application/octet-stream \r\n"
                           "X-Other: ignored\r\n"
                           "\r\n" +
                           std::string(file.data(), file.size()) +
                           "\r\n------XyZ\r\n"
                           "Content-Disposition: form-data; name=\"second\"\r\n\r\nnot delivered\r\n"
                           "------XyZ--\r\n";
  vi_websrv::TUploadPart part;
  ASSERT_TRUE(vi_websrv::ParseMultipart(type, body, part));
  EXPECT_EQ(part.Data, file);
  EXPECT_EQ(part.ContentType, "application/octet-stream");
  EXPECT_EQ(part.ContentDisposition, "form-data; name=\"f\"; filename=\"a.bin\"");

  const struct {
    const char* type;
    std::string body;
  } refused[] = {
      {"multipart/form-data", body},                                  // no boundary
      {"multipart/form-data; boundary=other", body},                  // no delimiter in the body
      {"multipart/form-data; boundary=----XyZ", "------XyZ\r\nA: b\r\n\r\nno end"},  // no closing delimiter
      {"multipart/form-data; boundary=----XyZ", "------XyZ\r\nA: b\r\n\r\n\r\n------XyZ--"},  // empty data
  };
  for (const auto& c : refused) EXPECT_FALSE(vi_websrv::ParseMultipart(c.type, c.body, part)) << c.type;
}

}  // namespace
