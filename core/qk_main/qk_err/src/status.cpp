// Range tests of status codes, their texts and the error-count summary.
#include "qk_err/status.h"

#include <atomic>

#include "ipclink/libserv.h"
#include "ipclink/netstatus.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_ipc/module.h"
#include "qk_net/netbrowser.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/sysmsg.h"

namespace qk_err {

// The network layer's code of a failed link has its text here.
static_assert(resLK_Broken == vnet::stLinkBroken);

namespace {

// A 32-bit number in decimal holds at most 10 digits; the head and count
// are joined in a text of 31 characters.
constexpr qk::DWORD kCountTextHigh = 31;
constexpr qk::DWORD kDecimal = 10;
const char kUnknownError[] = "<unknown error>";
const char kOpen[] = " (";
const char kClose[] = ")";

std::atomic<qk::DWORD> g_initCalls{0};

void CardToDecimal(qk::DWORD value, qk::DWORD high, char* text) {
  bool ok = false;
  rtbase::CardToStr(value, high, text, kDecimal, ok);
  if (!ok) rtbase::StrAssign(high, text, 1, "0");
}

}  // namespace

bool GetErrorMessage(qk::DWORD code, qk::DWORD high, char* buf) {
  if (!buf) return true;
  if ((code & kOwnCodeBit) == 0) {
    utilkit::GetSystemErrorText(code, high, buf);
    return true;
  }
  if (const TRecordRef* text = FindStatusText(code)) {
    rtbase::StrAssign(high, buf, text->High, text->Text);
    return true;
  }
  char number[kCountTextHigh + 1];
  CardToDecimal(code, kCountTextHigh, number);
  rtbase::StrAssign(high, buf, High(kUnknownError), kUnknownError);
  rtbase::StrAppend(high, buf, High(kOpen), kOpen);
  rtbase::StrAppend(high, buf, kCountTextHigh, number);
  rtbase::StrAppend(high, buf, High(kClose), kClose);
  return true;
}

void FillErrorStringWithCount(qk::DWORD count, qk::DWORD high, char* buf) {
  if (!buf) return;
  TRecordRef head = QK_RECORD_REF(qk_err_::_n_Errors_found_head);
  TRecordRef tail = QK_RECORD_REF(qk_err_::_n_Errors_found_tail);
  if (count == 1) {
    head = QK_RECORD_REF(qk_err_::_1_Errors_found_head);
    tail = QK_RECORD_REF(qk_err_::_1_Errors_found_tail);
  } else if (count >= 2 && count <= 4) {
    head = QK_RECORD_REF(qk_err_::_4_Errors_found_head);
    tail = QK_RECORD_REF(qk_err_::_4_Errors_found_tail);
  }
  char number[kCountTextHigh + 1];
  CardToDecimal(count, kCountTextHigh, number);
  rtbase::StrConcat(high, buf, head.High, head.Text, kCountTextHigh, number);
  rtbase::StrAppend(high, buf, tail.High, tail.Text);
}

void Init_() {
  if (g_initCalls.fetch_add(1) != 0) return;
  // The layers whose codes the table names: the connection layer, the
  // administration protocol and the remote-data client, in that order.
  vnet::Init_();
  qk_ipc::Init_();
  qk_clnt::Init_();
}

qk::DWORD InitCallCount() { return g_initCalls.load(); }

}  // namespace qk_err
