// The status line of a response code.
#include "httplink/protocol.h"

namespace httplink {

namespace {

struct TStatus {
  int code;
  const char* text;
};

constexpr TStatus kStatuses[] = {
    {100, scContinue},
    {101, scSwitching_Protocols},
    {200, scOK},
    {201, scCreated},
    {202, scAccepted},
    {203, scNon_Authoritative_Information},
    {204, scNo_Content},
    {205, scReset_Content},
    {206, scPartial_Content},
    {300, scMultiple_Choices},
    {301, scMoved_Permanently},
    {302, scMoved_Temporarily},
    {303, scSee_Other},
    {304, scNot_Modified},
    {305, scUse_Proxy},
    {400, scBad_Request},
    {401, scUnauthorized},
    {402, scPayment_Required},
    {403, scForbidden},
    {404, scNot_Found},
    {405, scMethod_Not_Allowed},
    {406, scNot_Acceptable},
    {407, scProxy_Authentication_Required},
    {408, scRequest_Time_out},
    {409, scConflict},
    {410, scGone},
    {411, scLength_Required},
    {412, scPrecondition_Failed},
    {413, scRequest_Entity_Too_Large},
    {414, scRequest_URI_Too_Large},
    {415, scUnsupported_Media_Type},
    {500, scInternal_Server_Error},
    {501, scNot_Implemented},
    {502, scBad_Gateway},
    {503, scService_Unavailable},
    {504, scGateway_Timeout},
    {505, scHTTP_Version_Not_Supported},
};

}  // namespace

const char* StatusText(int code) {
  for (const TStatus& s : kStatuses)
    if (s.code == code) return s.text;
  return scOK;
}

}  // namespace httplink
