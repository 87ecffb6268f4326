// Form field texts converted to data element values, and the first part
// of multipart uploads.
#include "vi_websrv/forms.h"

#include <cmath>
#include <limits>

#include "qk_net/value.h"
#include "rtbase/convert.h"

namespace vi_websrv {

namespace {

// Strips spaces and tabs only, so a CR or LF at either end stays. The result is a view into the
// caller's characters and must not outlive them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Changes ASCII letters only; bytes of accented or multibyte characters pass through as they are,
// whatever the locale.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Writes out only on success. The narrower types are bounded by low and high: "200" with -128 to
// 127 is refused instead of wrapping to a negative number.
bool ParseSigned(const std::string& text, std::int64_t low, std::int64_t high, std::int32_t& out) {
  bool ok = true;
  const std::int32_t n = static_cast<std::int32_t>(rtbase::StrToInt(DWORD(text.size()), text.data(), 10, ok));
  if (!ok || text.empty() || n < low || n > high) return false;
  out = n;
  return true;
}

bool ParseUnsigned(const std::string& text, std::uint64_t high, std::uint32_t& out) {
  bool ok = true;
  const std::uint32_t n = rtbase::StrToCard(DWORD(text.size()), text.data(), 10, ok);
  if (!ok || text.empty() || n > high) return false;
  out = n;
  return true;
}

// The boundary parameter of a Content-Type value.
std::string Boundary(std::string_view contentType) {
  const std::size_t at = contentType.find("boundary");
  if (at == std::string_view::npos) return {};
  std::string_view rest = contentType.substr(at + 8);
  const std::size_t eq = rest.find('=');
  if (eq == std::string_view::npos) return {};
  rest = rest.substr(eq + 1);
  const std::size_t semi = rest.find(';');
  if (semi != std::string_view::npos) rest = rest.substr(0, semi);
  rest = Trim(rest);
  // Quotes are removed after the cut at the semicolon and the trim, so that they stand at the very
  // ends: from = "AB" ; charset=x the steps leave "AB" in quotes, then AB. A lone quote is kept
  // because two characters are required.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
  if (rest.size() > kBoundaryChars) rest = rest.substr(0, kBoundaryChars);
  return std::string(rest);
}

}  // namespace

// Without a semicolon, find gives npos and substr takes the whole text. Letter case is kept, and
// CHttpdDataSource compares the result exactly when it picks the size bound and the kind of
// processing.
std::string MediaType(std::string_view contentType) {
  return std::string(Trim(contentType.substr(0, contentType.find(';'))));
}

// On false the value has not been touched, so a field that does not convert leaves an earlier
// pending value in place and ProcessPosted sets no hfFormValues bit for it.
bool ConvertFormValue(DWORD type, const std::string& text, qk_def::TValue& value) {
  switch (type) {
    case qk_def::vtBoolean: {
      // Comparing in upper case accepts any spelling, including the "on" that browsers send for a
      // ticked checkbox without a value of its own.
      const std::string u = Upper(text);
      if (u == "TRUE" || u == "1" || u == "ON")
        qk_def::SetValueBoolean(&value, true);
      else if (u == "FALSE" || u == "0" || u == "OFF")
        qk_def::SetValueBoolean(&value, false);
      else
        return false;
      return true;
    }
    case qk_def::vtCard8:
    case qk_def::vtCard16:
    case qk_def::vtCard32: {
      // The bound follows the target type, which keeps the casts below lossless: "300" for vtCard8
      // exceeds 255 and fails before the cast could turn it into 44.
      const std::uint64_t high = type == qk_def::vtCard8    ? std::numeric_limits<std::uint8_t>::max()
                                 : type == qk_def::vtCard16 ? std::numeric_limits<std::uint16_t>::max()
                                                            : std::numeric_limits<std::uint32_t>::max();
      std::uint32_t n = 0;
      if (!ParseUnsigned(text, high, n)) return false;
      if (type == qk_def::vtCard8)
        qk_def::SetValueCard8(&value, static_cast<std::uint8_t>(n));
      else if (type == qk_def::vtCard16)
        qk_def::SetValueCard16(&value, static_cast<std::uint16_t>(n));
      else
        qk_def::SetValueCard32(&value, n);
      return true;
    }
    case qk_def::vtInt8:
    case qk_def::vtInt16:
    case qk_def::vtInt32: {
      std::int64_t low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
      if (type == qk_def::vtInt8) low = -128, high = 127;
      if (type == qk_def::vtInt16) low = -32768, high = 32767;
      std::int32_t n = 0;
      if (!ParseSigned(text, low, high, n)) return false;
      if (type == qk_def::vtInt8)
        qk_def::SetValueInt8(&value, static_cast<std::int8_t>(n));
      else if (type == qk_def::vtInt16)
        qk_def::SetValueInt16(&value, static_cast<std::int16_t>(n));
      else
        qk_def::SetValueInt32(&value, n);
      return true;
    }
    case qk_def::vtReal:
    case qk_def::vtLongReal: {
      if (text.empty()) return false;
      bool ok = true;
      const double x = rtbase::StrToReal(DWORD(text.size()), text.data(), ok);
      // Infinity and NaN are refused even if the converter accepts their text.
      if (!ok || !std::isfinite(x)) return false;
      if (type == qk_def::vtReal)
        qk_def::SetValueReal(&value, static_cast<float>(x));
      else
        qk_def::SetValueLongReal(&value, x);
      return true;
    }
    case qk_def::vtString:
      // An empty text is a valid string here, whereas the numeric and boolean types refuse it.
      qk_def::SetValueString(&value, DWORD(text.size()), text.c_str());
      return true;
    default:
      return false;
  }
}

// On false, ProcessPosted raises no OnPostFile event and keeps the posted URL. The part may
// already be reset or partly filled by then, so its fields count only after true.
bool ParseMultipart(std::string_view contentType, std::string_view body, TUploadPart& part) {
  const std::string boundary = Boundary(contentType);
  if (boundary.empty()) return false;
  const std::string delimiter = "--" + boundary;
  const std::size_t first = body.find(delimiter);
  if (first == std::string_view::npos) return false;
  // Steps over the delimiter and the two bytes of its line end. With boundary AB and a body
  // starting with --AB, first is 0, the delimiter has 4 bytes and begin is 6.
  const std::size_t begin = first + delimiter.size() + 2;
  if (begin > body.size()) return false;
  // The part ends at the next delimiter line; its bytes end before the
  // line end in front of it. Only a delimiter at the start of a line
  // counts, so data holding the boundary's dashes stay whole.
  const std::size_t end = body.find("\r\n" + delimiter, begin);
  // A body cut off before the next delimiter is refused as a whole, so a partial upload is not
  // delivered as a complete one.
  if (end == std::string_view::npos) return false;
  std::string_view rest = body.substr(begin, end - begin);
  part = TUploadPart{};
  for (;;) {
    const std::size_t eol = rest.find("\r\n");
    if (eol == std::string_view::npos) return false;
    std::string_view line = rest.substr(0, eol);
    // Advances by the full line before the empty-line test and before the length cut. At the
    // break, rest therefore starts at the first data byte, and an overlong header line is still
    // skipped entirely.
    rest.remove_prefix(eol + 2);
    if (line.empty()) break;
    if (line.size() > kPartLineBytes) line = line.substr(0, kPartLineBytes);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // The name keeps its colon and is lowered, so the two header constants must be lower case and
    // end in a colon to match.
    const std::string name = Lower(line.substr(0, colon + 1));
    std::string_view v = Trim(line.substr(colon + 1));
    if (v.size() > kPartValueChars) v = v.substr(0, kPartValueChars);
    if (name == kPartContentType)
      part.ContentType = std::string(v);
    else if (name == kPartContentDisposition)
      part.ContentDisposition = std::string(v);
  }
  part.Data = std::string(rest);
  // A part without data, as sent when no file was chosen, counts as no upload.
  return !part.Data.empty();
}

}  // namespace vi_websrv
