// Request parsing of the library's own: the lines of a request, URL
// decoding and Basic credentials. The connection (parse.cpp) drives them;
// the tests call them on their own.
//
// Threads: the connection's thread (pure functions on the given record).
// Errors: none; unrecognised input is coded as the request record says.
#pragma once

#include "qk/types.h"
#include "httplink/request.h"

namespace httplink::detail {

// dst := src cut to high characters, always terminated (dst holds high + 1).
// The texts of a request and of the server are always terminated, so that
// content sources may read them as plain C strings.
void CutText(qk::DWORD high, char* dst, qk::DWORD ns, const char* src);

// The first line of a request (count bytes, without its line feed).
void InterpretRequestLine(TRequest& request, const char* line, qk::DWORD count);
// A header line: appends its field to the request's list and interprets
// the fields the server needs.
void InterpretHeaderLine(TRequest& request, const char* line, qk::DWORD count);
// %XX escapes in place ("%00" stays as written: a C text cannot hold a
// zero byte); after at least one escape the text is read as UTF-8 and
// turned into the ANSI code page.
void UrlDecode(qk::DWORD high, char* uri);
// The Base64 part of "Authorization: Basic ..." into user and password;
// both empty when it cannot be decoded.
void DecodeCredentials(qk::DWORD high, const char* encoded, TRequest& request);

}  // namespace httplink::detail
