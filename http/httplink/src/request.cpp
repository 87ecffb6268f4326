// The request record and the header field list elements.
#include "httplink/request.h"

#include "rtbase/str.h"

namespace httplink {

CRequestFieldListElem::CRequestFieldListElem() : Name{}, Value{} {}

CRequestFieldListElem::CRequestFieldListElem(const CRequestFieldListElem& other) : vlist::CListElem() {
  *this = other;
}

CRequestFieldListElem& CRequestFieldListElem::operator=(const CRequestFieldListElem& other) {
  if (this == &other) return *this;
  rtbase::StrAssign(kFieldNameHigh, Name, kFieldNameHigh, other.Name);
  rtbase::StrAssign(kFieldValueHigh, Value, kFieldValueHigh, other.Value);
  return *this;
}

CResponseFieldListElem::CResponseFieldListElem() : Line{} {}

CResponseFieldListElem::CResponseFieldListElem(const CResponseFieldListElem& other) : vlist::CListElem() {
  *this = other;
}

CResponseFieldListElem& CResponseFieldListElem::operator=(const CResponseFieldListElem& other) {
  if (this == &other) return *this;
  rtbase::StrAssign(kHeaderLineHigh, Line, kHeaderLineHigh, other.Line);
  return *this;
}

void TRequest::Reset() {
  Method = kMethodNone;
  Version = kVersionNone;
  ConnectionOption = kConnectionNotGiven;
  ContentType = kContentTypeNotGiven;
  ContentLength = -1;
  IfModifiedSince.wYear = 0;
  IfModifiedSince.wMonth = 0;
  ChunkedFlags = 0;
  HeaderLines = 0;
  HeaderBytes = 0;
  ContentLengthGiven = false;
  TransferEncodingGiven = false;
  Refused = kRefusedNone;
  Host[0] = 0;
  URI[0] = 0;
  User[0] = 0;
  Password[0] = 0;
  RequestFields.DisposeList();
}

}  // namespace httplink
