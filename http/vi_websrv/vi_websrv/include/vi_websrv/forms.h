// The parsing of HTML form data for the httpd instrument (src/forms.cpp):
// the conversion of a field's text to a data
// element's value type, and the first part of a multipart upload.
//
// Threads: any (the functions keep no state). Errors: text that does not
// parse gives no field, no value or no part; nothing is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qk/types.h"

namespace qk_def {
struct TValue;
}

namespace vi_websrv {

using qk::DWORD;

inline constexpr char kFormUrlEncoded[] = "application/x-www-form-urlencoded";
inline constexpr char kFormMultipart[] = "multipart/form-data";
inline constexpr char kPartContentType[] = "content-type:";
inline constexpr char kPartContentDisposition[] = "content-disposition:";
// URL-encoded data shorter than this is ignored.
inline constexpr std::size_t kMinFormData = 2;
// Bounds of the texts compared with the configuration.
inline constexpr std::size_t kFormCallIdChars = 127;
inline constexpr std::size_t kFormIdChars = 63;
inline constexpr std::size_t kBoundaryChars = 127;
inline constexpr std::size_t kPartLineBytes = 256;
inline constexpr std::size_t kPartValueChars = 255;

// The media type of a Content-Type value: the text before its first ";",
// without surrounding blanks.
std::string MediaType(std::string_view contentType);
// A field's text as a value of the type (qk_def type codes): boolean from
// "TRUE", "1", "ON" / "FALSE", "0", "OFF" in any case, the integer types
// from decimal numbers in their range, the reals from a real number, a
// string as it is. False, with the value untouched, for a text that does
// not convert and for every other type.
bool ConvertFormValue(DWORD type, const std::string& text, qk_def::TValue& value);

struct TUploadPart {
  std::string ContentType;
  std::string ContentDisposition;
  std::string Data;
};
// The first part of a multipart body whose Content-Type value (with its
// boundary parameter) is given: its two headers and its bytes, without the
// line end before the next delimiter. False when the body has no complete
// first part.
bool ParseMultipart(std::string_view contentType, std::string_view body, TUploadPart& part);

}  // namespace vi_websrv
