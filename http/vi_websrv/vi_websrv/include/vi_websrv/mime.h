// The content types the httpd instrument gives its files, chosen by the
// file name's extension (src/mime.cpp).
//
// The extension is the text from the last "." that follows the last "\",
// "/" or ":" of the name, compared without regard to case. Names without
// an extension and unknown extensions give "*/*".
//
// Threads: any. Errors: none.
#pragma once

#include <cstdint>

namespace vi_websrv {

inline constexpr char kMimeHtml[] = "text/html";
inline constexpr char kMimePng[] = "image/png";
inline constexpr char kMimeAny[] = "*/*";

// The content type of a file name of length characters; a static text.
const char* MimeTypeOfPath(std::uint32_t length, const char* path);
// Whether the name is an HTML page (".htm", ".html"), which is evaluated.
bool IsHtmlPath(std::uint32_t length, const char* path);

}  // namespace vi_websrv
