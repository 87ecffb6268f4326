// The protocol vocabulary of the HTTP server library: methods, protocol
// versions, the authentication scheme, header names and values, and the
// status lines of every answer.
//
// Each constant is a fixed-capacity text: an array holding the text and its
// terminator, so sizeof(x) - 1 is its highest index. Header names end with
// their colon; a name ending in _low holds the same text in lower case, the
// form the parser compares with. Groups: rm methods, pv protocol versions,
// gh general headers, rh request and response headers, eh entity headers,
// sc status lines, as authentication scheme.
//
// Threads: constants only, readable from any thread.
#pragma once

namespace httplink {

// --- Methods -----------------------------------------------------------------
inline constexpr char rmGET[] = "GET";
inline constexpr char rmHEAD[] = "HEAD";
inline constexpr char rmPOST[] = "POST";
inline constexpr char rmPUT[] = "PUT";
inline constexpr char rmDELETE[] = "DELETE";
inline constexpr char rmOPTIONS[] = "OPTIONS";
inline constexpr char rmTRACE[] = "TRACE";

// --- Protocol versions ------------------------------------------------------------
inline constexpr char pvHTTP_1_0[] = "HTTP/1.0";
inline constexpr char pvHTTP_1_1[] = "HTTP/1.1";

// --- Authentication scheme --------------------------------------------------------
inline constexpr char asBasic[] = "basic";

// --- General headers ---------------------------------------------------------------
inline constexpr char ghCache_Control[] = "Cache-Control:";
inline constexpr char ghConnection[] = "Connection:";
inline constexpr char ghConnection_low[] = "connection:";
inline constexpr char ghDate[] = "Date:";
inline constexpr char ghPragma[] = "Pragma:";
inline constexpr char ghTransfer_Encoding[] = "Transfer-Encoding:";
inline constexpr char ghTransfer_Encoding_low[] = "transfer-encoding:";
inline constexpr char ghUpgrade[] = "Upgrade:";
inline constexpr char ghVia[] = "Via:";

// --- Request and response headers ------------------------------------------------
inline constexpr char rhAccept[] = "Accept:";
inline constexpr char rhAccept_Charset[] = "Accept-Charset:";
inline constexpr char rhAccept_Encoding[] = "Accept-Encoding:";
inline constexpr char rhAccept_Language[] = "Accept-Language:";
inline constexpr char rhAge[] = "Age:";
inline constexpr char rhAuthorization[] = "Authorization:";
inline constexpr char rhAuthorization_low[] = "authorization:";
inline constexpr char rhFrom[] = "From:";
inline constexpr char rhHost[] = "Host:";
inline constexpr char rhHost_low[] = "host:";
inline constexpr char rhIf_Match[] = "If-Match:";
inline constexpr char rhIf_Modified_Since[] = "If-Modified-Since:";
inline constexpr char rhIf_Modified_Since_low[] = "if-modified-since:";
inline constexpr char rhIf_None_Match[] = "If-None-Match:";
inline constexpr char rhIf_Range[] = "If-Range:";
inline constexpr char rhIf_Unmodified_Since[] = "If-Unmodified-Since:";
inline constexpr char rhLocation[] = "Location:";
inline constexpr char rhMax_Forwards[] = "Max-Forwards:";
inline constexpr char rhProxy_Authenticate[] = "Proxy-Authenticate:";
inline constexpr char rhProxy_Authorization[] = "Proxy-Authorization:";
inline constexpr char rhPublic[] = "Public:";
inline constexpr char rhRange[] = "Range:";
inline constexpr char rhReferer[] = "Referer:";
inline constexpr char rhRetry_After[] = "Retry-After:";
inline constexpr char rhServer[] = "Server:";
inline constexpr char rhTE[] = "TE:";
inline constexpr char rhTE_low[] = "te:";
inline constexpr char rhUser_Agent[] = "User-Agent:";
inline constexpr char rhVary[] = "Vary:";
inline constexpr char rhWWW_Authenticate[] = "WWW-Authenticate:";
inline constexpr char rhWarning[] = "Warning:";

// --- Entity headers ------------------------------------------------------------------
inline constexpr char ehAllow[] = "Allow:";
inline constexpr char ehContent_Base[] = "Content-Base:";
inline constexpr char ehContent_Disposition[] = "Content-Disposition:";
inline constexpr char ehContent_Disposition_low[] = "content-disposition:";
inline constexpr char ehContent_Encoding[] = "Content-Encoding:";
inline constexpr char ehContent_Language[] = "Content-Language:";
inline constexpr char ehContent_Length[] = "Content-Length:";
inline constexpr char ehContent_Length_low[] = "content-length:";
inline constexpr char ehContent_Location[] = "Content-Location:";
inline constexpr char ehContent_MD5[] = "Content-MD5:";
inline constexpr char ehContent_Range[] = "Content-Range:";
inline constexpr char ehContent_Type[] = "Content-Type:";
inline constexpr char ehContent_Type_low[] = "content-type:";
inline constexpr char ehETag[] = "ETag:";
inline constexpr char ehExpires[] = "Expires:";
inline constexpr char ehLast_Modified[] = "Last-Modified:";
inline constexpr char ehLast_Modified_low[] = "last-modified:";

// --- Header values ---------------------------------------------------------------------
inline constexpr char ghCache_Control_no_cache[] = "no-cache";
inline constexpr char ghPragma_no_cache[] = "no-cache";
inline constexpr char ghChunked[] = "chunked";
inline constexpr char ghTransfer_Encoding_Chunked[] = "chunked";
inline constexpr char ghConnection_Close[] = "close";
inline constexpr char ghConnection_Close_low[] = "close";
inline constexpr char ghConnection_Keep_Alive[] = "Keep-Alive";
inline constexpr char ghConnection_Keep_Alive_low[] = "keep-alive";
inline constexpr char ehContent_Type_Form[] = "application/x-www-form-urlencoded";
inline constexpr char ehContent_Type_Multipart[] = "multipart/form-data";

// --- Status lines ------------------------------------------------------------------------
inline constexpr char scContinue[] = "100 Continue";
inline constexpr char scSwitching_Protocols[] = "101 Switching Protocols";
inline constexpr char scOK[] = "200 OK";
inline constexpr char scCreated[] = "201 Created";
inline constexpr char scAccepted[] = "202 Accepted";
inline constexpr char scNon_Authoritative_Information[] = "203 Non-Authoritative Information";
inline constexpr char scNo_Content[] = "204 No Content";
inline constexpr char scReset_Content[] = "205 Reset Content";
inline constexpr char scPartial_Content[] = "206 Partial Content";
inline constexpr char scMultiple_Choices[] = "300 Multiple Choices";
inline constexpr char scMoved_Permanently[] = "301 Moved Permanently";
inline constexpr char scMoved_Temporarily[] = "302 Moved Temporarily";
inline constexpr char scSee_Other[] = "303 See Other";
inline constexpr char scNot_Modified[] = "304 Not Modified";
inline constexpr char scUse_Proxy[] = "305 Use Proxy";
inline constexpr char scBad_Request[] = "400 Bad Request";
inline constexpr char scUnauthorized[] = "401 Unauthorized";
inline constexpr char scPayment_Required[] = "402 Payment Required";
inline constexpr char scForbidden[] = "403 Forbidden";
inline constexpr char scNot_Found[] = "404 Not Found";
inline constexpr char scMethod_Not_Allowed[] = "405 Method Not Allowed";
inline constexpr char scNot_Acceptable[] = "406 Not Acceptable";
inline constexpr char scProxy_Authentication_Required[] = "407 Proxy Authentication Required";
inline constexpr char scRequest_Time_out[] = "408 Request Time-out";
inline constexpr char scConflict[] = "409 Conflict";
inline constexpr char scGone[] = "410 Gone";
inline constexpr char scLength_Required[] = "411 Length Required";
inline constexpr char scPrecondition_Failed[] = "412 Precondition Failed";
inline constexpr char scRequest_Entity_Too_Large[] = "413 Request Entity Too Large";
inline constexpr char scRequest_URI_Too_Large[] = "414 Request-URI Too Large";
inline constexpr char scUnsupported_Media_Type[] = "415 Unsupported Media Type";
inline constexpr char scInternal_Server_Error[] = "500 Internal Server Error";
inline constexpr char scNot_Implemented[] = "501 Not Implemented";
inline constexpr char scBad_Gateway[] = "502 Bad Gateway";
inline constexpr char scService_Unavailable[] = "503 Service Unavailable";
inline constexpr char scGateway_Timeout[] = "504 Gateway Timeout";
inline constexpr char scHTTP_Version_Not_Supported[] = "505 HTTP Version Not Supported";
// For callers of the library; the server never writes these.
inline constexpr char scTimeout[] = "1000 No Response From Host -- Request Timeout";
inline constexpr char scOnly_HTTP_Allowed[] = "1001 HTTP Protocol Only Allowed";
inline constexpr char scHost_Name_Too_Long[] = "1002 Host Name Too Long";
inline constexpr char scInvalid_Port[] = "1003 Invalid IP Port Number";
inline constexpr char scPath_Too_Long[] = "1004 Path Too Long";

// Response codes the server sets itself.
inline constexpr int kStatusOK = 200;
inline constexpr int kStatusNoContent = 204;
inline constexpr int kStatusForbidden = 403;
inline constexpr int kStatusServiceUnavailable = 503;

// The status line text of a response code (the sc constant whose number it
// is); a code that is not in the table gives scOK.
const char* StatusText(int code);

}  // namespace httplink
