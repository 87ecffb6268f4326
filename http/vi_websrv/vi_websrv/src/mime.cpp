// The table of content types by file extension.
#include "vi_websrv/mime.h"

#include <cstring>

namespace vi_websrv {

namespace {

// Maps a path to a content type by its extension alone: ExtensionStart finds the last dot of the
// name, SameUpper compares from there without regard to case, and a path that matches no row gets
// kMimeAny.
struct TMimeEntry {
  const char* Extension;  // upper case, with its "."
  const char* Type;
};

constexpr TMimeEntry kMimeTable[] = {
    {".HTM", kMimeHtml},          {".HTML", kMimeHtml},         {".TXT", "text/plain"},
    {".GIF", "image/gif"},        {".PNG", kMimePng},           {".JPG", "image/jpeg"},
    {".JPEG", "image/jpeg"},      {".WRL", "model/vrml"},       {".WRB", "model/vrml"},
    {".WRZ", "model/vrml"},       {".VRLM", "model/vrml"},      {".SGM", "text/x-sgml"},
    {".SGLM", "text/x-sgml"},     {".MPG", "video/mpeg"},       {".MPE", "video/mpeg"},
    {".MPEG", "video/mpeg"},      {".QT", "video/quicktime"},   {".MOV", "video/quicktime"},
    {".AVI", "video/x-msvideo"},
};

// The extension's start in the name, or length when it has none.
std::uint32_t ExtensionStart(std::uint32_t length, const char* path) {
  // Scans backwards and stops at a separator, so a dot in a folder name does not count: "a.b/c"
  // yields 5, its length, and the extension is empty.
  for (std::uint32_t i = length; i > 0; --i) {
    const char c = path[i - 1];
    if (c == '.') return i - 1;
    if (c == '\\' || c == '/' || c == ':') break;
  }
  return length;
}

bool SameUpper(const char* ext, std::uint32_t n, const char* upper) {
  if (std::strlen(upper) != n) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    char c = ext[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

}  // namespace

const char* MimeTypeOfPath(std::uint32_t length, const char* path) {
  const std::uint32_t start = ExtensionStart(length, path);
  for (const TMimeEntry& e : kMimeTable)
    if (SameUpper(path + start, length - start, e.Extension)) return e.Type;
  return kMimeAny;
}

// The types are compared by address, so the HTML rows must hold kMimeHtml itself, not a literal
// with the same text.
bool IsHtmlPath(std::uint32_t length, const char* path) { return MimeTypeOfPath(length, path) == kMimeHtml; }

}  // namespace vi_websrv
