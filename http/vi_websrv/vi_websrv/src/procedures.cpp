// The procedures of the httpd instrument (vi_websrv/httpd.h): the table,
// their resolution, their description and what each one does: server
// statistics, the output of procedure pages and replacement texts, the
// status and header lines of the answer, the request's data and a few
// conversions.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "httplink/httpdate.h"
#include "httplink/request.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/file.h"
#include "rtbase/julian.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv/texts.h"
#include "w32/winsock.h"

namespace vi_websrv {

namespace {

using qk_def::TValue;

// Resolves, lists and carries out the procedures that scripts call on the instrument. A signature
// is looked up in one table, its index becomes the method id, and Invoke switches on that id,
// converting arguments only where a case asks for them. The cases share the state of the answer
// being built: Current with its document, header list and status, the output buffer, and
// Generating, which RedirectToFile clears so that several later calls do nothing. The header
// procedures all end in SetHeaderLine, which keeps one line per name that it sets.
struct THttpdProcedure {
  const char* Signature;
  const char* Names;
};

// Procedure ids (the table's indexes).
enum : DWORD {
  // The order must be that of the rows in kProcedures, because an id indexes the table directly:
  // prPutCRLF is 12 and so is the row of "PutCRLF#". A procedure inserted in one place only would
  // shift the meaning of those after it.
  prGetCurrentConnections = 0,
  prGetTotalURLs,
  prGetURLsPerSecond,
  prGetTotalInstruments,
  prGetInstrumentsPerSecond,
  prGetTotalScripts,
  prGetScriptsPerSecond,
  prGetTotalSentBytes,
  prGetSentBytesPerSecond,
  prGetTotalReceivedBytes,
  prGetReceivedBytesPerSecond,
  prPutText,
  prPutCRLF,
  prPutFile,
  prRedirectToFile,
  prSetStatusCode,
  prSetContentType,
  prSetLastModified,
  prSetLastModifiedJulian,
  prPutHeader,
  prGetHeader,
  prGetURLData,
  prGetClientIP,
  prGetClientLoginName,
  prGetClientUID,
  prDateToString,
  prStringToDate,
  prIPAddressToString,
  prStringToIPAddress,
  prDecodeURL,
  prStripTags,
  prExpireFileCache,
  prPutBMPasPNG,
  // From here on the ids are second forms of the getters above, under the same names: they store
  // the number in an argument instead of returning it as the result.
  prStoreCurrentConnections,
  prStoreTotalURLs,
  prStoreTotalInstruments,
  prStoreTotalScripts,
  kProcedureCount
};
// Invoke checks ids against kLastProcedure before it indexes the table, so the two counts have to
// move together.
static_assert(kProcedureCount == kLastProcedure + 1);

// A signature is the name, "#", the parameters and, when there is a result, "#" and its type. An
// "&" marks a parameter that the procedure assigns, as in "GetHeader#s&s#l", where Invoke fills
// arguments[1]. Names holds the parameter names separated by blanks.
const THttpdProcedure kProcedures[kProcedureCount] = {
    {"GetCurrentConnections##R", ""},
    {"GetTotalURLs##R", ""},
    {"GetURLsPerSecond##R", ""},
    {"GetTotalInstruments##R", ""},
    {"GetInstrumentsPerSecond##R", ""},
    {"GetTotalScripts##R", ""},
    {"GetScriptsPerSecond##R", ""},
    {"GetTotalSentBytes##R", ""},
    {"GetSentBytesPerSecond##R", ""},
    {"GetTotalReceivedBytes##R", ""},
    {"GetReceivedBytesPerSecond##R", ""},
    {"PutText#s", "text"},
    {"PutCRLF#", ""},
    {"PutFile#s", "file_path"},
    {"RedirectToFile#s", "file_path"},
    {"SetStatusCode#C", "status_code"},
    {"SetContentType#s", "content_type"},
    {"SetLastModified#cccccc", "year month day hour minute second"},
    {"SetLastModified#R", "julian_date"},
    {"PutHeader#s", "name_value"},
    {"GetHeader#s&s#l", "name value"},
    {"GetURLData#&s#l", "data"},
    {"GetClientIP##C", ""},
    {"GetClientLoginName##s", ""},
    {"GetClientUID##C", ""},
    {"DateToString#cccccc#s", "year month day hour minute second"},
    {"StringToDate#s&c&c&c&c&c&c", "date_string year month day hour minute second"},
    {"IPAddressToString#C#s", "IP"},
    {"StringToIPAddress#s#C", "IP_string"},
    {"DecodeURL#s#s", "url_encoded_string"},
    {"StripTags#s#s", "tagged_string"},
    {"ExpireFileCache#s", "file_name"},
    {"PutBMPasPNG#s", ""},
    {"GetCurrentConnections#n", ""},
    {"GetTotalURLs#n", ""},
    {"GetTotalInstruments#n", ""},
    {"GetTotalScripts#n", ""},
};

// The second name of PutText.
constexpr char kPutHTML[] = "PutHTML#s";

// Limits of the procedures' texts.
constexpr DWORD kHeaderNameMin = 2;
// The highest index, not a count: GetHeader accepts names of up to 64 characters.
constexpr DWORD kHeaderNameHigh = 63;
constexpr DWORD kShortestHeaderLine = 2;  // a line this short or shorter is ignored
constexpr DWORD kPutFileLimit = 262144;  // PutFile appends only smaller files
constexpr DWORD kDateTextHigh = 63;
constexpr DWORD kAddressTextHigh = 15;
constexpr char kCRLF[] = "\r\n";
constexpr char kContentTypeHead[] = "Content-Type: ";
// No blank after the colon, unlike the line above, because DateText brings its own.
constexpr char kLastModifiedHead[] = "Last-Modified:";
// Lower case is enough, since it is compared through EqualNoCase. Its length, 14 with the colon,
// is compared with nameLength in SetHeaderLine.
constexpr char kLastModifiedName[] = "last-modified:";
constexpr double kHoursPerDay = 24, kMinutesPerDay = 1440, kSecondsPerDay = 86400;

// A string argument as bytes (the whole string, zero bytes included).
std::string Bytes(const TValue& value, CHttpd* caller) {
  // The conversion hands over storage that has to be freed here once the bytes are copied; a null
  // pointer gives an empty string.
  vdstr::TDStringA* text = nullptr;
  qk_expr::ValueToDStringEx(value, text, caller);
  std::string bytes;
  if (text != nullptr) {
    bytes.assign(text->Chars(), text->length);
    rtbase::StorageFree(text);
  }
  return bytes;
}

// Does not stop at a zero byte, so callers first make sure that both texts have n characters. The
// casts are needed because tolower is undefined for negative char values.
bool EqualNoCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Seconds since midnight of a date record as a Julian date.
double JulianOf(INT year, INT month, INT day, INT hour, INT minute, INT second) {
  // The time of day is passed as a fraction of a day: 18:00:00 gives 0.75 and 06:30:00 gives about
  // 0.2708. The double constants keep the divisions from being done in integers.
  return rtbase::DateToJulian(year, month, day, hour / kHoursPerDay + minute / kMinutesPerDay + second / kSecondsPerDay);
}

// The HTTP date text of a Julian date (with its leading blank).
std::string DateText(double julian) {
  w32::SYSTEMTIME st{};
  rtbase::JulianToSystemTime(st, julian);
  char text[kDateTextHigh + 1] = "";
  httplink::SystemTimeToString(st, kDateTextHigh, text);
  return text;
}

// Removes every tag (from "<" to its matching ">", nesting counted); each
// outermost tag that closes becomes one blank unless nothing was written
// yet or the text so far ends with one.
std::string StripTags(const std::string& tagged) {
  // Traced: "a<b<c>d>e" goes to depth 2 and back to 0 at the second ">", giving "a e". After a "<"
  // that is never closed the rest of the text is dropped, while a ">" outside a tag is copied.
  std::string out;
  int depth = 0;
  for (char c : tagged) {
    if (c == '\0') break;
    if (c == '<') {
      ++depth;
      continue;
    }
    if (depth > 0) {
      // The depth is lowered only for ">", and the tests for the blank run only when that brings
      // it to 0.
      if (c == '>' && --depth == 0 && !out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  return out;
}

std::string DottedAddress(DWORD hostOrder) {
  char text[kAddressTextHigh + 1] = "";
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (hostOrder >> 24) & 0xFF, (hostOrder >> 16) & 0xFF,
                (hostOrder >> 8) & 0xFF, hostOrder & 0xFF);
  return text;
}

}  // namespace

DWORD CHttpd::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The inherited methods are searched first, so one with the same signature wins over a row of
  // the table.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  const DWORD own = vi_frame::FindProcedure(kProcedures, kProcedureCount, nameHigh, signature, sigHigh, declared);
  if (own != qk_vinst::kNoMethod) return own;
  // PutHTML has no row or id of its own; it resolves to prPutText, and Invoke cannot tell the two
  // names apart.
  if (vi_frame::MatchSignature(kPutHTML, nameHigh, signature, sigHigh, declared)) return prPutText;
  return qk_vinst::kNoMethod;
}

void CHttpd::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr) return;
  // The listing ends at kLastListedProcedure, and rows after it can still be resolved by
  // GetIdOfName. PutHTML, not being in the table, is not listed either.
  if (flags & qk_vinst::dpMethods)
    for (DWORD i = 0; i <= kLastListedProcedure; ++i)
      e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(kProcedures[i].Signature), kProcedures[i].Signature,
                   vi_frame::TextHigh(kProcedures[i].Names), kProcedures[i].Names);
  if (flags & qk_vinst::dpEvents) {
    // Events are reported whether or not they have a procedure; the first argument tells if one is
    // attached.
    e->Signature(OnFormDataId != qk_vinst::kNoEventProcedure, qk_desc::pekEvent, kOnFormData.High,
                 kOnFormData.Text, kOnFormDataParams.High, kOnFormDataParams.Text);
    e->Signature(OnPostFileId != qk_vinst::kNoEventProcedure, qk_desc::pekEvent, kOnPostFile.High,
                 kOnPostFile.Text, kOnPostFileParams.High, kOnPostFileParams.Text);
  }
}

// Sets one header line of the answer, replacing the line with the same name or appending a new
// one. A line without a colon is ignored, as is any call while there is no header list.
void CHttpd::SetHeaderLine(DWORD high, const char* line) {
  if (Current.HeaderLines == nullptr || line == nullptr) return;
  const DWORD length = rtbase::StrLength(high, line);
  const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
  if (length <= kShortestHeaderLine || colon == nullptr) return;
  // With the colon included, a name cannot match a longer one that merely begins with it.
  // "Content-Type: text/html" has a nameLength of 13 and replaces "content-type: text/plain".
  const std::size_t nameLength = std::size_t(colon - line) + 1;  // with its colon
  httplink::CResponseFieldListElem* target = nullptr;
  for (vlist::CListElem* e = Current.HeaderLines->first; e != nullptr; e = e->next) {
    auto* field = static_cast<httplink::CResponseFieldListElem*>(e);
    if (std::strlen(field->Line) >= nameLength && EqualNoCase(field->Line, line, nameLength)) {
      target = field;
      break;
    }
  }
  if (target == nullptr) {
    target = utilkit::StorageNew<httplink::CResponseFieldListElem>();
    Current.HeaderLines->Append(target);
  }
  // The whole line is overwritten, name included, so the spelling of the latest call is kept. The
  // lengths passed here are highest indexes, hence the - 1.
  rtbase::StrAssign(httplink::kHeaderLineHigh, target->Line, length - 1, line);
  // A Last-Modified line also updates the time kept for the document, whether it comes from
  // SetLastModified or from PutHeader, so that header and time agree.
  if (Current.Time != nullptr && nameLength == sizeof kLastModifiedName - 1 &&
      EqualNoCase(line, kLastModifiedName, nameLength))
    httplink::StringToSystemTime(length - DWORD(nameLength) - 1, colon + 1, *Current.Time);
}

// Ids above 0x7FFFFFFF belong to the base class and the low ones to kProcedures. False means an id
// outside the table or missing arguments; errText is not written for either.
bool CHttpd::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (methodId > 0x7FFFFFFF) return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId > kLastProcedure) return false;
  // Points just behind the first "#". A second "#" or the end of the text there means no
  // parameters, as in "GetTotalURLs##R" and "PutCRLF#", and only then may arguments be null.
  const char* parameters = std::strchr(kProcedures[methodId].Signature, '#') + 1;
  if (*parameters != '#' && *parameters != '\0' && arguments == nullptr) return false;
  // Both helpers convert when called, so a case that breaks off early never touches its arguments.
  const auto card = [&](DWORD i) { return qk_expr::ValueToCard32Ex(arguments[i], this); };
  const auto text = [&](DWORD i) { return Bytes(arguments[i], this); };
  const TStatistics& s = Statistics;
  switch (methodId) {
    // Total holds the running counts and LastSecond the rates; what the procedures call
    // instruments is counted under scPictures.
    case prGetCurrentConnections: qk_def::SetValueLongReal(&result, CurrentConnections()); break;
    case prGetTotalURLs: qk_def::SetValueLongReal(&result, s.Total[scURLs]); break;
    case prGetURLsPerSecond: qk_def::SetValueLongReal(&result, s.LastSecond[scURLs]); break;
    case prGetTotalInstruments: qk_def::SetValueLongReal(&result, s.Total[scPictures]); break;
    case prGetInstrumentsPerSecond: qk_def::SetValueLongReal(&result, s.LastSecond[scPictures]); break;
    case prGetTotalScripts: qk_def::SetValueLongReal(&result, s.Total[scScripts]); break;
    case prGetScriptsPerSecond: qk_def::SetValueLongReal(&result, s.LastSecond[scScripts]); break;
    case prGetTotalSentBytes: qk_def::SetValueLongReal(&result, s.Total[scSentBytes]); break;
    case prGetSentBytesPerSecond: qk_def::SetValueLongReal(&result, s.LastSecond[scSentBytes]); break;
    case prGetTotalReceivedBytes: qk_def::SetValueLongReal(&result, s.Total[scReceivedBytes]); break;
    case prGetReceivedBytesPerSecond: qk_def::SetValueLongReal(&result, s.LastSecond[scReceivedBytes]); break;
    case prStoreCurrentConnections: qk_expr::AssignValueLongRealEx(&arguments[0], CurrentConnections(), this); break;
    case prStoreTotalURLs: qk_expr::AssignValueLongRealEx(&arguments[0], s.Total[scURLs], this); break;
    case prStoreTotalInstruments: qk_expr::AssignValueLongRealEx(&arguments[0], s.Total[scPictures], this); break;
    case prStoreTotalScripts: qk_expr::AssignValueLongRealEx(&arguments[0], s.Total[scScripts], this); break;
    case prPutText: {
      const std::string bytes = text(0);
      AppendOutput(bytes.data(), DWORD(bytes.size()));
      break;
    }
    case prPutCRLF: AppendOutput(kCRLF, sizeof kCRLF - 1); break;
    case prPutFile: {
      // Tested before the file is opened, so nothing is read from disk once Generating is off.
      if (!Generating) break;
      const std::string path = text(0);
      const rtbase::HFILE file =
          rtbase::FileOpenRead(DWORD(path.size()), path.c_str(), rtbase::FILE_SHARE_READ_);
      if (file == rtbase::INVALID_FILE) break;
      const DWORD size = rtbase::FileSize(file);
      // The limit is exclusive: 262143 bytes are still appended, 262144 are not. An empty file, a
      // larger one or a failed size query adds nothing, and the script gets no error.
      if (size != rtbase::kFileSizeFailed && size > 0 && size < kPutFileLimit) {
        std::string content(std::size_t(size), '\0');
        const DWORD read = rtbase::FileRead(file, DWORD(size) - 1, content.data(), DWORD(size));
        // Appends the count actually read, so a short read does not add the zero bytes that
        // content was filled with.
        AppendOutput(content.data(), read);
      }
      rtbase::FileClose(file);
      break;
    }
    case prPutBMPasPNG: {
      if (!Generating) break;
      // The bitmap travels as a string argument; Bytes goes by the length, so zero bytes inside it
      // do not cut it short. A block that cannot be encoded adds nothing to the output.
      const std::string bitmap = text(0);
      (void)AppendBitmapAsPNG(reinterpret_cast<const BYTE*>(bitmap.data()), DWORD(bitmap.size()));
      break;
    }
    case prRedirectToFile: {
      if (Current.Document == nullptr || !Generating) break;
      const std::string path = text(0);
      // What was written so far is discarded, so that the output holds nothing but the path.
      ClearOutput();
      AppendOutput(path.c_str(), DWORD(path.size()) + 1);  // with its terminating zero
      // Ends the generation: a later PutFile, PutBMPasPNG or RedirectToFile does nothing and
      // GetHeader returns false. The first redirect therefore stands.
      Generating = false;
      if (Current.DocumentFlags != nullptr) *Current.DocumentFlags |= kDocRedirected;
      break;
    }
    case prSetStatusCode:
      if (Current.Document != nullptr && Current.Status != nullptr) *Current.Status = card(0);
      break;
    case prSetContentType: {
      const std::string line = kContentTypeHead + text(0);
      SetHeaderLine(DWORD(line.size()), line.c_str());
      break;
    }
    case prSetLastModified:
    case prSetLastModifiedJulian: {
      // Both forms of SetLastModified meet here in one Julian date, and the rest is shared.
      const double julian = methodId == prSetLastModifiedJulian
                                ? qk_expr::ValueToLongRealEx(arguments[0], this)
                                : JulianOf(INT(card(0)), INT(card(1)), INT(card(2)), INT(card(3)), INT(card(4)),
                                           INT(card(5)));
      const std::string line = kLastModifiedHead + DateText(julian);
      SetHeaderLine(DWORD(line.size()), line.c_str());
      break;
    }
    case prPutHeader: {
      const std::string line = text(0);
      SetHeaderLine(DWORD(line.size()), line.c_str());
      break;
    }
    case prGetHeader: {
      std::string name = text(0);
      // The name may be given with or without its colon: "Host:" is searched as "Host".
      if (!name.empty() && name.back() == ':') name.pop_back();
      bool found = false;
      if (Generating && Current.RequestFields != nullptr && name.size() >= kHeaderNameMin &&
          name.size() <= kHeaderNameHigh + 1) {
        for (vlist::CListElem* e = Current.RequestFields->first; e != nullptr && !found; e = e->next) {
          const auto* field = static_cast<const httplink::CRequestFieldListElem*>(e);
          if (std::strlen(field->Name) >= name.size() && EqualNoCase(field->Name, name.c_str(), name.size())) {
            // The first matching field is taken and ends the loop. When none is found,
            // arguments[1] keeps its value and the result is false.
            qk_expr::AssignValueStringEx(&arguments[1], httplink::kFieldValueHigh, field->Value, this);
            found = true;
          }
        }
      }
      qk_def::SetValueBoolean(&result, found ? 1 : 0);
      break;
    }
    case prGetURLData:
      // The flag, not the length, tells whether there is data: present but empty data assigns an
      // empty string and returns true.
      if (HasURLData) {
        vdstr::TDStringA* data = nullptr;
        utilkit::DStrCreate(data, DWORD(URLData.size()) + 1);
        std::memcpy(data->Chars(), URLData.data(), URLData.size());
        // The length is set by hand, since memcpy only fills the characters; without this the
        // string would not report the bytes copied. The string is freed here after the assignment.
        data->length = DWORD(URLData.size());
        qk_expr::AssignValueDStringEx(&arguments[0], data, this);
        rtbase::StorageFree(data);
      }
      qk_def::SetValueBoolean(&result, HasURLData ? 1 : 0);
      break;
    case prGetClientIP:
      // Without a current document the client's address is 0, the login name below is empty and
      // the user level is kNoUserLevel.
      qk_def::SetValueCard32(&result, Current.Document != nullptr ? Current.ClientAddress : 0);
      break;
    case prGetClientLoginName: {
      const char* user = Current.Document != nullptr && Current.UserName != nullptr ? Current.UserName : "";
      qk_def::SetValueString(&result, rtbase::StrLength(httplink::kUserHigh, user), user);
      break;
    }
    case prGetClientUID:
      qk_def::SetValueCard32(&result, Current.Document != nullptr ? Current.UserLevel : kNoUserLevel);
      break;
    case prDateToString: {
      // The text keeps the leading blank that DateText produces.
      const std::string date = DateText(
          JulianOf(INT(card(0)), INT(card(1)), INT(card(2)), INT(card(3)), INT(card(4)), INT(card(5))));
      qk_def::SetValueString(&result, DWORD(date.size()), date.c_str());
      break;
    }
    case prStringToDate: {
      const std::string date = text(0);
      // Starts as zeros, so any part the conversion leaves unset is stored as 0.
      w32::SYSTEMTIME st{};
      httplink::StringToSystemTime(DWORD(date.size()), date.c_str(), st);
      const qk::WORD parts[6] = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
      // arguments[0] is the text, so the six parts go to arguments[1] to arguments[6], in the
      // order of the signature.
      for (DWORD i = 0; i < 6; ++i) qk_expr::AssignValueCard16Ex(&arguments[i + 1], parts[i], this);
      break;
    }
    case prIPAddressToString: {
      const std::string address = DottedAddress(card(0));
      qk_def::SetValueString(&result, DWORD(address.size()), address.c_str());
      break;
    }
    case prStringToIPAddress: {
      const std::string address = text(0);
      const DWORD network = DWORD(w32::inet_addr(address.c_str()));
      // inet_addr gives network byte order, while scripts see host order, the form
      // IPAddressToString expects. The failure value is returned as it is, so a script can compare
      // it with kInvalidAddress.
      qk_def::SetValueCard32(&result, network == kInvalidAddress ? kInvalidAddress : DWORD(w32::ntohl(network)));
      break;
    }
    case prDecodeURL: {
      const std::string encoded = text(0);
      std::string decoded;
      DecodeFormData(encoded.data(), DWORD(encoded.size()), decoded);
      vdstr::TDStringA* out = nullptr;
      utilkit::DStrCreate(out, DWORD(decoded.size()) + 1);
      std::memcpy(out->Chars(), decoded.data(), decoded.size());
      out->length = DWORD(decoded.size());
      qk_def::SetValueDString(&result, out);
      rtbase::StorageFree(out);
      break;
    }
    case prStripTags: {
      const std::string stripped = StripTags(text(0));
      qk_def::SetValueString(&result, DWORD(stripped.size()), stripped.c_str());
      break;
    }
    case prExpireFileCache: {
      std::string canonical;
      // ExpireDocument gets the canonical form of the path; when none can be made, nothing is
      // expired.
      if (CanonicalPath(text(0), canonical)) ExpireDocument(DWORD(canonical.size()), canonical.c_str());
      break;
    }
    default: break;
  }
  // True means that the procedure was known and was called, not that it had an effect: PutFile
  // with a file that cannot be opened ends here too.
  return true;
}

}  // namespace vi_websrv
